#include "mixer/base/logging/error_box.h"
#include "mixer/recall/edit_lists/advanced_timeline.h"
#include "mixer/recall/memories/object/memo_parts.h"
#include "mixer/recall/sequences/sequencer.h"
#include "platform/io/directory.h"

#include <cstring>
#include <string>

namespace mixer {
namespace {

template <std::size_t N>
std::string_view View(const std::array<char, N>& field)
{
    return {field.data(), strnlen(field.data(), N)};
}

}  // namespace

// Copies a register's file to another number, a user or a reset register; the copy is unprotected, and a user
// copy is named anew or keeps the names that were the source's own.
int CMemo::CopyFile(std::uint8_t from, std::uint8_t to, std::string_view newName)
{
    if (isUserRegister(from) && from == to) {
        return -1;
    }
    std::array<char, 300> source{};
    std::array<char, 300> destination{};
    if (GetFileName(from, source, false) != 0 || GetFileName(to, destination, true) != 0) {
        return -1;
    }
    CFileInfoMemo info;
    if (isUserRegister(from) && GetFileInfo(from, info, true, nullptr) != 0) {
        return -1;
    }
    if (isUserRegister(to) && FileProtected(to) != 0) {
        return -1;
    }
    if (os::copy(source.data(), destination.data()) != os::OK) {
        return -1;
    }
    std::uint8_t unprotected = 0;
    if (!isResetRegister(to) && FileProtect(to, AC_ABSOLUTE, unprotected) != 0) {
        return -1;
    }
    if (!isUserRegister(to)) {
        return 0;
    }
    if (!newName.empty()) {
        return RenameFile(to, newName);
    }
    info.UpdateNames(from, to, info.info.type, info.info.type);
    return RenameFile(to, ALL_NAMES, View(info.shortName), View(info.normName), View(info.longName),
                      View(info.text));
}

bool CMemo::KwCopyActuate(CVideoObjectMsg& msg)
{
    if (!msg.bfd.actuate || msg.argumentClass != AC_EVENT) {
        return true;
    }
    ByteReader reader = msg.Reader();
    const std::uint8_t from = reader.U8();
    const std::uint8_t to = reader.U8();
    const std::string_view name = reader.Ok() && reader.Remaining() > 0 ? reader.CountedText() : "";
    const bool good = reader.Ok() && isUserRegister(from) && (isUserRegister(to) || isResetRegister(to)) &&
                      (!isUserRegister(to) || SaveUndoStoreRegister(to) == 0) &&
                      CopyFile(from, to, name) == 0;
    if (!good) {
        SYSTEM_ERROR("Copy register failed.\n");
        ERROR_LOG("Copy register %d to %d failed.\n", from, to);
        return false;
    }
    if (m_pMemoSequencer != nullptr && m_pMemoSequencer->GetCurrentTimeline() != nullptr) {
        ReadRegister(*m_pMemoSequencer->GetCurrentTimeline(), m_ptMemo->pgmRegisterIndex, 1);
    }
    if (isUserRegister(to)) {
        SendDirectoryUpdate(to, PanelsMessage());
    }
    return true;
}

}  // namespace mixer
