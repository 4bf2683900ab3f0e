#include "mixer/startup/compressed_loader.h"

#include "platform/io/driver.h"
#include "platform/io/io.h"
#include "platform/io/stream.h"
#include "platform/shell/command.h"
#include "platform/shell/shell.h"

#include <cstdio>
#include <string>

namespace mixer {
namespace {

constexpr int kReadOnlyMode = 0444;

struct CompressedDevice : os::DEV_HDR
{
    os::gzFile file = nullptr;
    std::string path;
};

CompressedDevice gzldData;

// Serves as create, delete, open, close and write routine.
template <typename Result, typename... Arguments>
Result IODevDummy(Arguments...)
{
    return 0;
}

int IODevRead(os::Arg, char* buffer, std::size_t count)
{
    return gzldData.file != nullptr ? os::gzread(gzldData.file, buffer, count) : 0;
}

int IODevIoctl(os::Arg, int function, os::Arg argument)
{
    switch (function) {
    case os::FIOSEEK:
        os::gzseek(gzldData.file, static_cast<int>(argument), SEEK_SET);
        return 0;
    case os::FIOWHERE:
        return os::gztell(gzldData.file);
    case os::FIOGETNAME:
        std::snprintf(reinterpret_cast<char*>(argument), os::kMaxPathSize, "%s", gzldData.path.c_str());
        return 0;
    default:
        return 0;
    }
}

int SymbolFlags(int symbols)
{
    switch (symbols) {
    case 0:
        return os::LOAD_GLOBAL_SYMBOLS;
    case 1:
        return os::LOAD_ALL_SYMBOLS;
    default:
        return os::LOAD_NO_SYMBOLS;
    }
}

os::MODULE_ID LoadThroughDevice(int symbolFlags)
{
    const int driver =
        os::iosDrvInstall(IODevDummy, IODevDummy, IODevDummy, IODevDummy, IODevRead, IODevDummy, IODevIoctl);
    if (driver == os::ERROR) {
        return nullptr;
    }
    os::MODULE_ID module = nullptr;
    const std::string deviceName = "/" + gzldData.path.substr(gzldData.path.rfind('/') + 1);
    if (os::iosDevAdd(&gzldData, deviceName.c_str(), driver) == os::OK) {
        if (const os::UniqueFd fd(os::open(deviceName.c_str(), O_RDONLY, kReadOnlyMode)); fd) {
            module = os::loadModule(fd.Get(), symbolFlags);
        }
        os::iosDevDelete(&gzldData);
    }
    os::iosDrvRemove(driver, true);
    return module;
}

}  // namespace

os::MODULE_ID gzld(int symbols, bool noAbort, const char* fileName)
{
    os::MODULE_ID module = nullptr;
    gzldData.file = fileName != nullptr ? os::gzopen(fileName, "rb") : nullptr;
    if (gzldData.file != nullptr) {
        gzldData.path = fileName;
        module = LoadThroughDevice(SymbolFlags(symbols));
        os::gzclose(gzldData.file);
        gzldData.file = nullptr;
    }
    if (module == nullptr && !noAbort) {
        os::shellScriptAbort();
    }
    return module;
}

SHELL_COMMAND(gzld, "symbols, noAbort, file  load a gzip-compressed module");

}  // namespace mixer
