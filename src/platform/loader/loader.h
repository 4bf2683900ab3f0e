// Loading modules, which are shared objects, and finding their symbols.
#pragma once

#include "platform/kernel/status.h"

#include <string>

// Marks what a module offers to `symFindByName`: MODULE_ENTRY int startMixer();
#define MODULE_ENTRY extern "C" [[gnu::visibility("default")]]

namespace os {

using MODULE_ID = struct Module*;
using SYMTAB_ID = struct SymbolTable*;
using SYM_TYPE = unsigned char;

inline constexpr int LOAD_NO_SYMBOLS = 2;
inline constexpr int LOAD_GLOBAL_SYMBOLS = 8;
inline constexpr int LOAD_ALL_SYMBOLS = 12;

inline constexpr SYM_TYPE SYM_TEXT = 0x04;
inline constexpr SYM_TYPE SYM_DATA = 0x08;

// The exported symbols of the loaded modules (latest first) and of the program, then the shell's names.
extern const SYMTAB_ID sysSymTbl;

// Loads a module from a frame path. `symbols`: 0 global, 1 all, -1 none. On failure prints why, aborts a
// running script unless `noAbort`, and returns null. The module's name is the last part of the path.
MODULE_ID ld(int symbols, bool noAbort, const char* path);
// Loads what can be read from an open descriptor, under the name that FIOGETNAME gives.
MODULE_ID loadModule(int fd, int symbolFlags);
// For the start-up script: loads one of the modules that were built with the platform, such as "mixerapp".
MODULE_ID loadBuiltModule(const std::string& name);
// Puts the files of a host folder into /flash/appli, where they are missing or older.
STATUS installPlugins(const std::string& hostFolder);
// The same for the plug-ins that were built with the platform.
STATUS installBuiltPlugins();
// Forgets a module. Its code stays mapped, because tasks and callbacks may still point into it.
STATUS unldByModuleId(MODULE_ID module, int options = 0);

MODULE_ID moduleFindByName(const char* name);
const char* moduleNameGet(MODULE_ID module);

// `type` may be null. A name that ends in "__Fv" (a function without parameters) also matches without it.
STATUS symFindByName(SYMTAB_ID table, const char* name, void** value, SYM_TYPE* type = nullptr);
// The readable name of the function or variable that holds `address`, hidden ones too. `value` gets its
// start.
STATUS symFindByValue(SYMTAB_ID table, const void* address, std::string* name, void** value = nullptr);

}  // namespace os
