// How a plug-in tells the framework what it offers. The module manager finds the descriptors by scanning the
// bytes of the file, without loading it. At namespace scope, once in a module:
//
//     RSE_MODULE_DESCRIPTORS(
//         RSE_MODULE_MARKER "/vtr/one#/app/vtr#/app/vtr/one#Version0.1#Created: 15.02.2001#&"
//         RSE_MODULE_MARKER "/vtr/two#/app/vtr#/app/vtr/two#Version0.1#Created: 15.02.2001##");
//
// The fields are the configuration name, the protocol name, the end point of the module's application, a
// version, a date and, optionally, the end point name of a driver module that must be loaded first. Each ends
// with '#'. Then '&' announces another descriptor and '#' closes the last.
//
// The file "abc.12" is started through `MODULE_ENTRY void abc_V12Start()`, or that name in capitals.
#pragma once

#include "platform/loader/loader.h"

// Use it nowhere else in a plug-in: every occurrence in the file counts.
#define RSE_MODULE_MARKER "@(RSE)Module-v01#"

// One array that the linker must keep although nothing refers to it. The leading blank keeps whatever lies
// before it in the file from running into the marker.
#define RSE_MODULE_DESCRIPTORS(text)                                                                         \
    [[gnu::used, gnu::retain]] static const char kModuleDescriptors[] = " " text
