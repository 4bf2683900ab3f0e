#include "mixer/base/logging/error_box.h"
#include "mixer/core/scheduling/field_slices.h"
#include "mixer/recall/edit_lists/advanced_timeline.h"
#include "mixer/recall/memories/object/memo_parsing.h"
#include "mixer/recall/memories/object/memo_parts.h"
#include "mixer/recall/sequences/sequencer.h"
#include "platform/io/console.h"
#include "platform/io/directory.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>

namespace mixer {
namespace {

constexpr std::string_view kSwapPrefix = "~swap.";

// The name under which a swap keeps the register that it set aside, with that register's number first and the
// other's behind it: "~swap.7.5" while register 5 moves to 7.
std::string SwapName(std::uint8_t aside, std::uint8_t other)
{
    return std::string(kSwapPrefix) + std::to_string(aside) + "." + std::to_string(other);
}

bool RegisterNumber(std::string_view text, std::uint8_t& number)
{
    if (text.empty() || text.size() > 3 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    const int value = std::stoi(std::string(text));
    number = static_cast<std::uint8_t>(value);
    return value <= 255;
}

bool IsSwapName(std::string_view name, std::uint8_t& aside, std::uint8_t& other)
{
    if (!name.starts_with(kSwapPrefix)) {
        return false;
    }
    name.remove_prefix(kSwapPrefix.size());
    const std::size_t dot = name.find('.');
    return dot != std::string_view::npos && RegisterNumber(name.substr(0, dot), aside) &&
           RegisterNumber(name.substr(dot + 1), other) && aside != other;
}

}  // namespace

// What a kill or a power cut between the renames of a swap leaves: the register set aside goes back under its
// own number when that has no file (the swap had not begun its second rename), or else under the other one
// (it had), so the swap is undone or done whole. Where both numbers hold files it is kept and reported.
void CMemo::FinishCutSwaps() const
{
    std::array<char, 300> folder{};
    if (GetDirectoryName(folder) != 0) {
        return;
    }
    for (const std::string& name : os::listDirectory(folder.data())) {
        std::uint8_t aside = 0;
        std::uint8_t other = 0;
        std::array<char, 300> own{};
        std::array<char, 300> moved{};
        if (!IsSwapName(name, aside, other) || GetFileName(aside, own, true) != 0 ||
            GetFileName(other, moved, true) != 0) {
            continue;
        }
        const std::string path = std::string(folder.data()) + name;
        const char* const back = !os::fileExists(own.data()) ? own.data() : moved.data();
        if (os::fileExists(back)) {
            os::printf("memo: \"%s\" left beside two registers\n", path.c_str());
        } else if (os::rename(path.c_str(), back) != os::OK) {
            os::printf("memo: \"%s\" not put back\n", path.c_str());
        }
    }
}

void CMemo::ListFromInfo(std::uint8_t reg, const CFileInfoMemo& info, bool present)
{
    if (!present) {
        CFileInfoMemo blank;
        blank.ResetNames(reg, REG_TYPE_EMPTY);
        UpdateRegisterList(reg, REG_TYPE_EMPTY, 0, NameView(blank.shortName), NameView(blank.normName),
                           NameView(blank.longName), NameView(blank.text), 0);
        return;
    }
    UpdateRegisterList(reg, info.info.type, info.info.protection, NameView(info.shortName),
                       NameView(info.normName), NameView(info.longName), NameView(info.text), 0xFFFFFFFF);
}

// Moves a register to another number; an occupied number gives its register the old one. The occupant waits
// under a temporary name that holds both numbers, and goes back to its own when the move fails, so that no
// register is lost; after a cut, the next start puts it where one of the two numbers has no file.
int CMemo::ReassignFile(std::uint8_t from, std::uint8_t to)
{
    std::array<char, 300> source{};
    std::array<char, 300> destination{};
    if (GetFileName(from, source, true) != 0 || GetFileName(to, destination, true) != 0) {
        return -1;
    }
    CFileInfoMemo moving;
    if (GetFileInfo(from, moving, true, nullptr) != 0 || moving.info.protection != 0) {
        return -1;
    }
    CFileInfoMemo occupant;
    const bool occupied = GetFileInfo(to, occupant, true, nullptr) == 0;
    if (occupied && occupant.info.protection != 0) {
        return -1;
    }
    std::array<char, 300> folder{};
    if (GetDirectoryName(folder) != 0) {
        return -1;
    }
    const std::string aside = std::string(folder.data()) + SwapName(to, from);
    if (occupied && os::rename(destination.data(), aside.c_str()) != os::OK) {
        return -1;
    }
    if (os::rename(source.data(), destination.data()) != os::OK) {
        if (occupied) {
            os::rename(aside.c_str(), destination.data());
        }
        return -1;
    }
    if (occupied && os::rename(aside.c_str(), source.data()) != os::OK) {
        os::rename(destination.data(), source.data());
        os::rename(aside.c_str(), destination.data());
        return -1;
    }
    // The copies on the RAM device are the drive's work alone, each put in place whole: the memory plays on.
    if (m_pDiskBuffer != nullptr) {
        CFieldSlices::Outside(
            [&] {
                m_pDiskBuffer->CopyFile(CDiskBuffer::kDevice2, destination.data());
                if (occupied) {
                    m_pDiskBuffer->CopyFile(CDiskBuffer::kDevice2, source.data());
                } else {
                    m_pDiskBuffer->Delete(CDiskBuffer::kDevice2, source.data());
                }
            },
            DriveWork());
    }
    ListFromInfo(to, moving, true);
    ListFromInfo(from, occupant, occupied && occupant.info.type != REG_TYPE_EMPTY);
    FollowUndoStore(from, to, occupied);
    SendSpaceUpdate();
    return 0;
}

// The undo of the last store belongs to the register that the store replaced, wherever it now lies; at its
// old number it would overwrite the register that came there.
void CMemo::FollowUndoStore(std::uint8_t from, std::uint8_t to, bool swapped)
{
    if (m_undoStoreRegister == from) {
        m_undoStoreRegister = to;
    } else if (m_undoStoreRegister == to && swapped) {
        m_undoStoreRegister = from;
    }
}

// The end of an edit writes the number under edit: a register moved there meanwhile would be overwritten.
bool CMemo::UnderEdit(std::uint8_t reg) const
{
    const std::uint8_t mode = m_ptMemo->operationMode;
    return (mode == OP_MODE_EDIT || mode == OP_MODE_ATL) && reg == m_ptMemo->prstRegisterIndex;
}

bool CMemo::KwReassignActuate(CVideoObjectMsg& msg)
{
    if (!msg.bfd.actuate || msg.argumentClass != AC_EVENT) {
        return true;
    }
    ByteReader reader = msg.Reader();
    std::uint8_t from = 0;
    std::uint8_t to = 0;
    if (!ParseMemoBytes(reader, "ParseReassignMsg", {{"regIndex", &from}, {"newRegIndex", &to}}) ||
        !isUserRegister(from) || !isUserRegister(to) || from == to || UnderEdit(from) || UnderEdit(to) ||
        ReassignFile(from, to) != 0) {
        SYSTEM_ERROR("Reassign register failed.\n");
        ERROR_LOG("Reassign register %d to %d failed.\n", from, to);
        return false;
    }
    ReloadProgramRegister();
    SendDirectoryUpdate(from, PanelsMessage());
    SendDirectoryUpdate(to, PanelsMessage());
    return true;
}

}  // namespace mixer
