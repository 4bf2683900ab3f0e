/*
 * Loads shared objects through the host's loader and finds symbols in them by name. ld and
 * loadModule first copy the module into a memory file, while loadBuiltModule takes it straight
 * from the library's folder; all three end in Load, which puts the module at the front of the
 * shared list. FindExported walks that list, so the latest module with visible symbols wins, and
 * symFindByName turns to the shell's names last. A MODULE_ID is the address of a list entry and is
 * valid until that entry is removed.
 */
#include "platform/loader/loader.h"

#include "platform/io/console.h"
#include "platform/io/name_space.h"
#include "platform/kernel/handle_table.h"
#include "platform/kernel/lifecycle.h"
#include "platform/kernel/task.h"
#include "platform/shell/shell.h"
#include "platform/shell/symbol_table.h"

#include <cerrno>
#include <dlfcn.h>
#include <filesystem>
#include <list>
#include <sys/mman.h>
#include <unistd.h>

namespace os {

struct Module
{
    std::string name;
    void* handle = nullptr;
    bool symbolsVisible = false;
};

struct SymbolTable
{
    // A list, because a MODULE_ID points at its entry, which must not move when others are added
    // or removed.
    std::list<Module> modules;  // latest first
};

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kNoParametersSuffix = "__Fv";

const Service kService{Stage::Kernel, nullptr, [] { Immortal<SymbolTable>().modules.clear(); }};

// Where the platform's own library lies, and the modules beside it.
fs::path LibraryFolder()
{
    Dl_info library{};
    dladdr(&kService, &library);
    return fs::path(library.dli_fname).parent_path();
}

std::string LastComponent(const std::string& path)
{
    // Without a slash, rfind gives npos, and npos + 1 wraps to 0, so the whole path is the name.
    return path.substr(path.rfind('/') + 1);
}

MODULE_ID Load(const std::string& hostPath, const std::string& name, int symbolFlags, int binding)
{
    // The module's static objects may call the platform, and the host's loader must not be entered twice.
    const TaskLockGuard noSwitches;
    const bool symbolsVisible = symbolFlags != LOAD_NO_SYMBOLS;
    // dlopen runs the module's static objects, so the name must be in place before it. The
    // previous name is put back rather than cleared, so a load nested in another leaves the outer
    // name as it was.
    const std::string previous = shell::SetRegisteringModule(name);
    void* handle = dlopen(hostPath.c_str(), binding | (symbolsVisible ? RTLD_GLOBAL : RTLD_LOCAL));
    shell::SetRegisteringModule(previous);
    if (!handle) {
        printErr("Cannot load %s: %s\n", name.c_str(), dlerror());
        errno = ENOEXEC;
        return nullptr;
    }
    return &Immortal<SymbolTable>().modules.emplace_front(name, handle, symbolsVisible);
}

bool CopyToHost(int fd, int hostFd)
{
    char block[16 * 1024];
    for (;;) {
        const int count = read(fd, block, sizeof block);
        if (count <= 0) {
            return count == 0;
        }
        if (::write(hostFd, block, static_cast<std::size_t>(count)) != count) {
            return false;
        }
    }
}

MODULE_ID LoadCopy(int fd, const std::string& name, int symbolFlags)
{
    const int image = memfd_create(name.c_str(), MFD_CLOEXEC);
    if (image < 0) {
        return nullptr;
    }
    MODULE_ID module = nullptr;
    if (CopyToHost(fd, image)) {
        // RTLD_NOW resolves every function at once, so a module that needs a missing one fails
        // here and not at the first call.
        module = Load("/proc/self/fd/" + std::to_string(image), name, symbolFlags, RTLD_NOW);
    } else {
        printErr("Cannot read %s: %s\n", name.c_str(), errorText(errno));
    }

    // The host's loader knows a module by its path, so a loaded one keeps its descriptor number.
    if (!module) {
        ::close(image);
    }
    return module;
}

void* FindExported(const std::string& name)
{
    for (const Module& module : Immortal<SymbolTable>().modules) {
        if (void* address = module.symbolsVisible ? dlsym(module.handle, name.c_str()) : nullptr) {
            return address;
        }
    }
    return dlsym(RTLD_DEFAULT, name.c_str());
}

void ShowModules()
{
    // The loop walks a copy, so a change to the list while a line is printed cannot invalidate it.
    for (const Module& module : std::list(Immortal<SymbolTable>().modules)) {
        puts(module.name.c_str());
    }
}
SHELL_COMMAND_AS("moduleShow", &ShowModules, "the loaded modules, latest first");

}  // namespace

const SYMTAB_ID sysSymTbl = &Immortal<SymbolTable>();

// Loads a copy: the file may be overwritten, by a transfer or an installation, while the module runs.
MODULE_ID ld(int symbols, bool noAbort, const char* path)
{
    const int symbolFlags = symbols == 0   ? LOAD_GLOBAL_SYMBOLS
                            : symbols == 1 ? LOAD_ALL_SYMBOLS
                                           : LOAD_NO_SYMBOLS;
    const UniqueFd file(open(path, O_RDONLY));
    if (!file) {
        printErr("Cannot load %s: %s\n", path ? path : "", errorText(errno));
    }
    const MODULE_ID module = file ? LoadCopy(file.Get(), LastComponent(path), symbolFlags) : nullptr;
    if (!module && !noAbort) {
        shellScriptAbort();
    }
    return module;
}
SHELL_COMMAND(ld, "symbols, noAbort, \"file\"  load a module");

MODULE_ID loadModule(int fd, int symbolFlags)
{
    char path[kMaxPathSize] = "";
    ioctl(fd, FIOGETNAME, path);
    return LoadCopy(fd, LastComponent(path), symbolFlags);
}

MODULE_ID loadBuiltModule(const std::string& name)
{
    // RTLD_LAZY leaves functions to be resolved at their first call, so a missing one need not
    // stop the load.
    return Load(LibraryFolder() / (name + ".so"), name, LOAD_GLOBAL_SYMBOLS, RTLD_LAZY);
}

STATUS installBuiltPlugins()
{
    return installPlugins(LibraryFolder() / "plugins");
}

STATUS installPlugins(const std::string& hostFolder)
{
    // The copy is made outside the plug-in directory, where a scan would take half of it for a module.
    const fs::path unfinished = rootPath("flash/plugin.tmp");
    try {
        if (!fs::is_directory(hostFolder)) {
            return OK;
        }
        const fs::path installed = rootPath("flash/appli");
        fs::create_directories(installed);
        for (const fs::directory_entry& plugin : fs::directory_iterator(hostFolder)) {
            const fs::path target = installed / plugin.path().filename();
            // A copy is dated by when it was made, so it counts as current until the host's file
            // becomes newer.
            if (fs::exists(target) && fs::last_write_time(target) >= plugin.last_write_time()) {
                continue;
            }
            fs::copy_file(plugin, unfinished, fs::copy_options::overwrite_existing);
            // The rename replaces the target in one step, so a scan meets the old file or the
            // whole new one. Both paths must lie on one file system.
            fs::rename(unfinished, target);
        }
        return OK;
    } catch (const fs::filesystem_error& error) {
        printErr("Cannot install the plug-ins: %s\n", error.what());
        return failWith(error.code().value());
    }
}

STATUS unldByModuleId(MODULE_ID module, int)
{
    // Only addresses are compared, so a null or unknown id removes nothing and gives the error.
    const auto removed = Immortal<SymbolTable>().modules.remove_if(
        [module](const Module& loaded) { return &loaded == module; });
    return removed > 0 ? OK : failWith(S_objLib_OBJ_ID_ERROR);
}

MODULE_ID moduleFindByName(const char* name)
{
    for (Module& module : Immortal<SymbolTable>().modules) {
        if (name && module.name == name) {
            return &module;
        }
    }
    return nullptr;
}

const char* moduleNameGet(MODULE_ID module)
{
    return module ? module->name.c_str() : nullptr;
}

STATUS symFindByName(SYMTAB_ID, const char* given, void** value, SYM_TYPE* type)
{
    std::string name = given ? given : "";
    void* address = FindExported(name);
    // "startMixer__Fv" is tried as it stands and then as "startMixer". The shortened name is also
    // the one that goes to shell::FindSymbol.
    if (!address && name.ends_with(kNoParametersSuffix)) {
        name.resize(name.size() - kNoParametersSuffix.size());
        address = FindExported(name);
    }
    const shell::Symbol* symbol = address ? nullptr : shell::FindSymbol(name);
    if (!address && !symbol) {
        return failWith(S_symLib_SYMBOL_NOT_FOUND);
    }

    *value = symbol ? symbol->target : address;
    // dlsym does not tell functions from data, so an address it finds is reported as SYM_TEXT;
    // only a shell variable gives SYM_DATA.
    if (type) {
        *type = symbol && symbol->IsVariable() ? SYM_DATA : SYM_TEXT;
    }
    return OK;
}

}  // namespace os
