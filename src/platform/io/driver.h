// Installable device drivers. A path goes to the device whose name is its longest plain prefix, and the
// driver is given the rest. Driver routines run in the calling task and may wait.
#pragma once

#include "platform/kernel/status.h"

#include <cstddef>

namespace os {

// The head of a driver's device record: derive from it, and cast back in the routines.
struct DEV_HDR
{
    int drvNum = 0;
    const char* name = nullptr;  // set by iosDevAdd, valid until iosDevDelete
};

// Create and open return a value of the driver's choice that the other routines get back, or ERROR.
// `creat` and O_CREAT use the create routine where there is one. Any routine may be null.
using DriverCreate = Arg (*)(DEV_HDR* device, const char* rest, int flags);
using DriverDelete = STATUS (*)(DEV_HDR* device, const char* rest);
using DriverOpen = Arg (*)(DEV_HDR* device, const char* rest, int flags, int mode);
using DriverClose = STATUS (*)(Arg file);
using DriverRead = int (*)(Arg file, char* buffer, std::size_t size);
using DriverWrite = int (*)(Arg file, const char* data, std::size_t size);
using DriverIoctl = int (*)(Arg file, int request, Arg argument);

// The driver number, which is positive.
int iosDrvInstall(DriverCreate create, DriverDelete remove, DriverOpen open, DriverClose close,
                  DriverRead read, DriverWrite write, DriverIoctl ioctl);
// Deletes the driver's devices too. ERROR while one is open, unless `forceClose`.
STATUS iosDrvRemove(int driver, bool forceClose);

// ERROR for a name that is taken. The record must stay until iosDevDelete.
STATUS iosDevAdd(DEV_HDR* device, const char* name, int driver);
// Descriptors that are still open on the device fail from now on, and reach the driver no more.
void iosDevDelete(DEV_HDR* device);
// The device that a path leads to, or null; `rest` (may be null) points into `path`.
DEV_HDR* iosDevFind(const char* path, const char** rest);

}  // namespace os
