#include "mixer/base/logging/error_box.h"
#include "mixer/recall/memories/object/memo_parts.h"
#include "platform/io/console.h"
#include "platform/io/directory.h"

#include <string>

namespace mixer {
namespace {

constexpr const char* kFlashDisk = "/flash3";
constexpr const char* kRamDisk = "/ramdisk";

// The shared places of the reset registers and of the undo registers 240 to 254. The reset directory falls
// back to the undo directory when the application memory cannot make it.
std::string& ResetRegisterPath()
{
    static std::string path = "/flash/preset";
    return path;
}

const char* const UndoRegisterPath = kRamDisk;

}  // namespace

int CMemo::GetFileName(std::uint8_t reg, std::span<char> name, bool shared) const
{
    if (!ASSERT(!name.empty())) {
        return -1;
    }
    const char* const path = m_registerPath.data();
    int written = -1;
    if (reg >= kFirstUndoRegister) {
        const bool inShared = shared && reg >= kFirstSharedUndoRegister && reg <= kLastSharedUndoRegister;
        written =
            std::snprintf(name.data(), name.size(), "%s/undo.%d", inShared ? UndoRegisterPath : path, reg);
    } else if (isResetRegister(reg)) {
        written = std::snprintf(name.data(), name.size(), "%s/reg.%d",
                                shared ? ResetRegisterPath().c_str() : path, reg);
    } else if (isUserRegister(reg)) {
        written = std::snprintf(name.data(), name.size(), "%s/reg.%i", path, reg);
    }
    return written < 0 || static_cast<std::size_t>(written) >= name.size() ? -1 : 0;
}

// The directory's copy on the RAM device, made once.
void CMemo::MirrorDirectory(const std::string& path) const
{
    if (m_pDiskBuffer != nullptr &&
        !os::isDirectory(m_pDiskBuffer->GetDevFileName(CDiskBuffer::kDevice2, path).c_str())) {
        m_pDiskBuffer->MakeDir(CDiskBuffer::kDevice2, path);
    }
}

int CMemo::MakeDirectory(_TCmdDestObj cdCo)
{
    const char* disk = kFlashDisk;
    if (!os::isDirectory(kFlashDisk)) {
        SYSTEM_ERROR("memo: appdisk not found, trying ramdisk\n");
        if (!os::isDirectory(kRamDisk)) {
            SYSTEM_ERROR("memo: ramdisk not found.\n");
            return -1;
        }
        disk = kRamDisk;
    }
    std::snprintf(m_diskName.data(), m_diskName.size(), "%s", disk);

    std::string path;
    if (cdCo.cd == CD_APP_MEMO) {
        if (cdCo.co == kAppMemoCo && !os::isDirectory(ResetRegisterPath().c_str()) &&
            os::mkdir(ResetRegisterPath().c_str()) != os::OK) {
            SYSTEM_ERROR("memo: can't create reset register directory\n");
            ResetRegisterPath() = UndoRegisterPath;
        }
        path = os::format("%s/app%hu", disk, static_cast<unsigned short>(cdCo.co));
        if (!os::isDirectory(path.c_str()) && os::mkdir(path.c_str()) != os::OK) {
            return -1;
        }
        MirrorDirectory(path);
        path += "/tmem";
    } else if (cdCo.cd <= CD_HALF_ME && cdCo.co == kMemoCo) {
        path = os::format("%s/tmem_me%hu", disk, static_cast<unsigned short>(cdCo.cd));
    } else {
        return -1;
    }
    std::snprintf(m_registerPath.data(), m_registerPath.size(), "%s", path.c_str());
    MirrorDirectory(path);
    if (os::isDirectory(path.c_str())) {
        return 0;
    }
    return os::mkdir(path.c_str()) == os::OK ? 0 : -1;
}

}  // namespace mixer
