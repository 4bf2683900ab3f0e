#include "mixer/base/logging/error_box.h"
#include "mixer/recall/edit_lists/advanced_timeline.h"
#include "mixer/recall/memories/files/memo_file_streams.h"
#include "mixer/recall/memories/object/memo_parts.h"
#include "platform/io/console.h"
#include "platform/io/directory.h"

#include <array>
#include <cstdio>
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

std::string Hex(std::uint8_t value)
{
    std::array<char, 3> text{};
    std::snprintf(text.data(), text.size(), "%02x", value);
    return text.data();
}

}  // namespace

int CMemo::GetDirectoryName(std::span<char> name) const
{
    if (name.empty()) {
        return -1;
    }
    const int written = std::snprintf(name.data(), name.size(), "%s/", GetPathName());
    return written >= 0 && static_cast<std::size_t>(written) < name.size() ? 0 : -1;
}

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

// A store, a copy or an undo writes a register under its half-written name beside it and renames it when
// whole; a kill or a power cut in between leaves that file, while the register keeps its file from before.
// Such files are looked for in the memory's own folder and in the shared folders of the reset and undo
// registers; the RAM device with the copies is made anew at every start. The shared folders hold other files
// too: only a half-written register's own name goes.
void CMemo::RemoveHalfWrittenRegisters() const
{
    for (const std::string& folder :
         {std::string(m_registerPath.data()), ResetRegisterPath(), std::string(UndoRegisterPath)}) {
        for (const std::string& name : os::listDirectory(folder.c_str())) {
            if (COutputStreamMemo::IsHalfWrittenRegister(name)) {
                os::remove((folder + "/" + name).c_str());
            }
        }
    }
}

}  // namespace mixer

namespace mixer {
namespace {

// What the check of a register's content reports.
namespace RegisterCheck {
constexpr int NotInOrder = 0x01;
constexpr int StateTooSmall = 0x04;
constexpr int ObjectNotFound = 0x08;
constexpr int Changed = 0x10;
constexpr int Fatal = 0x80;
}  // namespace RegisterCheck

bool Has(int bits, int bit)
{
    return (bits & bit) != 0;
}

}  // namespace

// The content is read into a timeline of its own, whatever kind it is, and checked object by object; a
// repaired content is written back when asked to. The check is no recall: the working register's effect
// duration and play scale stay as they are, and a repaired register keeps its own duration.
int CMemo::CheckRegister(std::uint8_t reg, std::uint8_t save, std::uint8_t print)
{
    namespace C = RegisterCheck;
    CAdvancedTimeline timeline(this, 0, nullptr, kAnyId, nullptr);
    if (ReadNestedRegister(timeline, reg) != 0) {
        return 0;
    }
    const int bits = timeline.Check(save);
    bool saved = false;
    if (save != 0 && Has(bits, C::Changed) && !Has(bits, C::Fatal)) {
        saved = WriteOwnRegister(timeline, reg, 0) == 0;
    }
    if (print == 0) {
        return bits;
    }
    std::string line =
        "Check: memo " + Hex(m_tCdCo.cd) + " " + Hex(m_tCdCo.co) + " register " + std::to_string(reg) + " is";
    if (Has(bits, C::Fatal) && Has(bits, C::NotInOrder)) {
        line += " fatally";
    } else if (Has(bits, C::Changed)) {
        line += " changed";
        if (save != 0) {
            line += saved ? " and saved" : " but not saved";
        }
    }
    if (!Has(bits, C::Changed)) {
        line += Has(bits, C::NotInOrder) ? " not ok" : " ok";
    }
    if (Has(bits, C::StateTooSmall) || Has(bits, C::ObjectNotFound)) {
        const bool bad = (Has(bits, C::NotInOrder) || Has(bits, C::Fatal)) && !Has(bits, C::Changed);
        line += bad ? " and" : " but";
        if (Has(bits, C::StateTooSmall)) {
            line += " some state was too small";
            if (Has(bits, C::ObjectNotFound)) {
                line += " and";
            }
        }
        if (Has(bits, C::ObjectNotFound)) {
            line += " some object was not found";
        }
    }
    os::printf("%s.\n", line.c_str());
    return bits;
}

}  // namespace mixer
