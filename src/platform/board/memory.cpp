#include "platform/board/memory.h"

#include "platform/board/controller_store.h"
#include "platform/board/mapped_file.h"
#include "platform/io/console.h"
#include "platform/io/directory.h"
#include "platform/kernel/lifecycle.h"
#include "platform/shell/command.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <set>
#include <unistd.h>

namespace os {

std::uint8_t* pBufferedSRAMStart = nullptr;
std::uint8_t* SRAM = nullptr;

namespace {

// The file holds the buffered area, then the non-volatile partition.
constexpr std::size_t kPartitionSize = 1024 * 1024;
constexpr std::size_t kSramSize = kBufferedSRAMSize + kPartitionSize;

std::optional<MappedFile> g_sram;
PART_ID g_partition = nullptr;
std::set<std::string> g_ramDisks;

SHELL_COMMAND(sysSRAMStateClear, "clear the battery-backed state; reset the frame afterwards");
SHELL_COMMAND(sysSRAMRamdiskFormat, "empty /ramdisk");
SHELL_COMMAND(sysSRAMAppdiskFormat, "empty /appdisk");

}  // namespace

void board::StartMemory()
{
    g_sram.emplace("sram.bin", kSramSize);
    pBufferedSRAMStart = g_sram->Data();
    SRAM = g_sram->Data();
    g_partition = memPartCreate(SRAM + kBufferedSRAMSize, kPartitionSize);
}

void board::StopMemory()
{
    g_ramDisks.clear();
    g_partition = nullptr;
    pBufferedSRAMStart = nullptr;
    SRAM = nullptr;
    g_sram.reset();
}

PART_ID sysNVMemPartID()
{
    return g_partition;
}

STATUS sysSRAMStateClear(int value)
{
    std::memset(g_sram->Data() + kBufferedSRAMSize, value, kPartitionSize);
    return OK;
}

STATUS sysSRAMRamdiskFormat()
{
    return dosFsVolFormat("/ramdisk", 0);
}

STATUS sysSRAMAppdiskFormat()
{
    return dosFsVolFormat("/appdisk", 0);
}

STATUS sysSRAMClearAll(int value)
{
    std::memset(g_sram->Data(), value, kSramSize);
    return OK;
}

STATUS sysSRAMInit(int format, int verbose)
{
    if (verbose != 0) {
        os::printf("SRAM: %zu bytes buffered, %zu bytes of state\n", kBufferedSRAMSize, kPartitionSize);
    }
    if (format == 0) {
        return OK;
    }
    const STATUS ramdisk = sysSRAMRamdiskFormat();
    return sysSRAMAppdiskFormat() == OK ? ramdisk : ERROR;
}

// A folder takes what room it needs, so the geometry is of no consequence.
STATUS sysRAMDiskCreate(const char* name, std::size_t size, int, int)
{
    if (name == nullptr || size == 0) {
        return failWith(EINVAL);
    }
    if (driveExists(name)) {
        return failWith(EEXIST);
    }
    if (driveMount(name) != OK) {
        return ERROR;
    }
    g_ramDisks.insert(name);

    // The folder may still hold what an earlier run had there.
    return dosFsVolFormat(name, 0);
}

STATUS sysRAMDiskDestroy(const char* name)
{
    if (name == nullptr || g_ramDisks.erase(name) == 0) {
        return failWith(ENODEV);
    }
    dosFsVolFormat(name, 0);
    const STATUS status = driveUnmount(name);
    ::rmdir(rootPath(name + 1).c_str());
    return status;
}

}  // namespace os
