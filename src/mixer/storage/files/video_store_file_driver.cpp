/*
 * Serves both video-store file types with a driver that keeps no state for the transfer: opening
 * succeeds, reading yields no bytes, and written bytes are counted as taken.
 */
#include "mixer/storage/files/video_store_file_driver.h"

#include "mixer/base/logging/debug_output.h"
#include "mixer/storage/files/object_file.h"
#include "platform/board/status.h"

namespace mixer {
namespace {

constexpr unsigned kDebugCalls = 0x10;

std::shared_ptr<CFileDriver> CreateDriver(const ObjectDeviceSpec&)
{
    return std::make_shared<CVideoStoreFileDriver>();
}

// Both types share one factory. It ignores the device's spec, since the driver touches no memory
// area.
const FileDriverRegistration kVideoStore1Files{kVideoStore1FileType, CreateDriver};
const FileDriverRegistration kVideoStore2Files{kVideoStore2FileType, CreateDriver};

}  // namespace

CVideoStoreFileDriver::CVideoStoreFileDriver()
{
    SetDebug(kDefaultDebugMask);
    SetDebugLevel(static_cast<unsigned>(os::sysDebugLevel));
}

int CVideoStoreFileDriver::Open(const FileOpenRequest& request)
{
    if (Debugs(kDebugCalls)) {
        DebugPrint("CVideoStoreFileDriver :: Open(mode %i)\n", static_cast<int>(request.mode));
    }
    return 0;
}

int CVideoStoreFileDriver::Read(std::span<std::uint8_t> buffer)
{
    if (Debugs(kDebugCalls)) {
        DebugPrint("CVideoStoreFileDriver :: Read(%p,%d)\n", buffer.data(), static_cast<int>(buffer.size()));
    }
    // Zero adds no content; ObjectTransfer has delivered any header before it calls this.
    return 0;
}

}  // namespace mixer
