#include "mixer/base/logging/error_box.h"
#include "mixer/core/feedback/warning_dialog.h"
#include "mixer/core/scheduling/field_slices.h"
#include "mixer/recall/edit_lists/advanced_timeline.h"
#include "mixer/recall/memories/files/memo_file_streams.h"
#include "mixer/recall/memories/object/memo_parsing.h"
#include "mixer/recall/memories/object/memo_parts.h"
#include "mixer/recall/sequences/sequencer.h"
#include "platform/io/console.h"

#include <cstring>

namespace mixer {
namespace {

// The elements of a track given up in one slice: about half a millisecond.
constexpr int kElementsDeletedPerSlice = 4000;

constexpr int kYearBase = 1900;

enum TmField : std::size_t
{
    TM_SEC = 0,
    TM_MIN = 1,
    TM_HOUR = 2,
    TM_MDAY = 3,
    TM_MON = 4,
    TM_YEAR = 5,
};

ByteSpan TextBytes(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

bool IsEvent(const CVideoObjectMsg& msg)
{
    return msg.bfd.actuate && msg.argumentClass == AC_EVENT;
}

}  // namespace

int CMemo::FileProtect(std::uint8_t reg, std::uint8_t mode, std::uint8_t& value)
{
    std::array<char, 300> name{};
    if (GetFileName(reg, name, true) != 0) {
        return -1;
    }
    CInputStreamMemo reader(this, name.data(), kRegisterHeadBytes);
    if (reader.Bad() || reader.Protect(mode, value, DriveWork()) < 0) {
        return -1;
    }
    if (mode == AC_ABSOLUTE || mode == AC_INCREMENT) {
        MirrorWrittenFile(name.data());
    }
    return 0;
}

void CMemo::ReportRegisterFailure(const CVideoObjectMsg& msg, const char* title, const std::string& text)
{
    CWarningDialog dialog;
    dialog.New(1, "ERROR!", title, text);
    dialog.Execute(msg.senderAddr.sin_addr.s_addr);
}

// As far as the register list tells; what is left is the drive's refusal of the register's files.
std::string CMemo::RegisterRefusal(std::uint8_t reg)
{
    if (!isUserRegister(reg)) {
        return os::format("there is no register %d", reg);
    }
    const TRegisterListEntry* const entry = RegisterListEntry(reg);
    if (entry == nullptr || entry->type == REG_TYPE_EMPTY) {
        return os::format("register %d is empty", reg);
    }
    if (entry->protection != 0) {
        return os::format("register %d is delete-protected", reg);
    }
    return "the drive refused the register's files";
}

bool CMemo::KwInitRegisterListActuate(CVideoObjectMsg& msg)
{
    if (!IsEvent(msg)) {
        return true;
    }
    // Without a register the whole list is rebuilt.
    ByteReader reader = msg.Reader();
    const std::uint8_t reg = reader.Remaining() > 0 ? reader.U8() : kNoRegister;
    InitRegisterList(0, 0, reg);
    AnswerPanels(MemoKeyword::InitRegisterList, {BytesOf(reg)});
    return true;
}

bool CMemo::KwFileInfoActuate(CVideoObjectMsg& msg)
{
    if (!msg.bfd.actuate || msg.argumentClass != AC_READ) {
        return true;
    }
    ByteReader reader = msg.Reader();
    const std::uint8_t reg = reader.U8();
    CFileInfoMemo info;
    std::uint32_t size = 0;
    if (!reader.Ok() || !isUserRegister(reg) || GetFileInfo(reg, info, false, &size) != 0) {
        SYSTEM_ERROR("Can't get file info of register.\n");
        ERROR_LOG("Can't get file info of register %d.\n", reg);
        return false;
    }
    const auto& time = info.info.created.fields;
    const Le<std::uint16_t> year = static_cast<std::uint16_t>(time[TM_YEAR].Get() + kYearBase);
    const std::array<std::uint8_t, 5> clock{
        static_cast<std::uint8_t>(time[TM_MON].Get() + 1), static_cast<std::uint8_t>(time[TM_MDAY].Get()),
        static_cast<std::uint8_t>(time[TM_HOUR].Get()), static_cast<std::uint8_t>(time[TM_MIN].Get()),
        static_cast<std::uint8_t>(time[TM_SEC].Get())};
    const std::string_view field = NameView(info.info.name2);
    const auto fieldLength = static_cast<std::uint8_t>(field.size());
    const std::array<std::uint8_t, 4> noNames{};
    const Le<std::uint32_t> fileSize = size;
    CVideoObjectMsg toSender = msg;
    toSender.bfd.feedbackUnicast = true;
    toSender.bfd.feedbackMulticast = false;
    SendAnswer(toSender, AC_ANSWER, MemoKeyword::FileInfo,
               {BytesOf(reg), BytesOf(info.info.type), BytesOf(year), BytesOf(clock),
                BytesOf(info.info.protection), BytesOf(fieldLength), TextBytes(field), BytesOf(noNames),
                BytesOf(fileSize)});
    return true;
}

bool CMemo::KwDeleteActuate(CVideoObjectMsg& msg)
{
    if (!IsEvent(msg)) {
        return true;
    }
    // The drive's copy for the undo and its removal of the file leave the boards their fields, and a long
    // track is given up in slices; the memory's own play and the requests behind this one wait for its end.
    const CFieldSlices request(kElementsDeletedPerSlice, static_cast<const CSeqMemoIfc*>(this));
    ByteReader reader = msg.Reader();
    std::uint8_t reg = 0;
    if (!ParseMemoBytes(reader, "ParseDeleteMsg", {{"regIndex", &reg}})) {
        SYSTEM_ERROR("Delete register failed.\n");
        ERROR_LOG("Delete register %d failed.\n", reg);
        return false;
    }
    if (!isUserRegister(reg) || SaveUndoStoreRegister(reg) != 0 || DeleteFile(reg) != 0) {
        SYSTEM_ERROR("Delete register failed.\n");
        ERROR_LOG("Delete register %d failed.\n", reg);
        ReportRegisterFailure(
            msg, "Delete failed",
            os::format("Register %d was not deleted: %s.", reg, RegisterRefusal(reg).c_str()));
        return false;
    }
    // Only a memory at rest gives up its working timeline: an edit is written back when it ends, and a
    // sequence that plays goes on to its end.
    if (m_ptMemo->operationMode == OP_MODE_STOP && m_pMemoSequencer != nullptr &&
        m_pMemoSequencer->GetCurrentTimeline() != nullptr) {
        m_pMemoSequencer->GetCurrentTimeline()->RemoveTracks();
    }
    SendDirectoryUpdate(reg, PanelsMessage());
    return true;
}

bool CMemo::KwDeleteProtectActuate(CVideoObjectMsg& msg)
{
    const EArgClass argClass = msg.argumentClass;
    if (!msg.bfd.actuate || (argClass != AC_ABSOLUTE && argClass != AC_INCREMENT && argClass != AC_READ)) {
        return true;
    }
    // A read may leave the protection out: it is answered, not applied.
    ByteReader reader = msg.Reader();
    std::uint8_t reg = 0;
    std::uint8_t value = 0;
    const bool readOnly = argClass == AC_READ && msg.GetDataSize() == 1;
    const bool parsed = readOnly ? ParseMemoBytes(reader, "ParseDeleteProtectMsg", {{"regIndex", &reg}})
                                 : ParseMemoBytes(reader, "ParseDeleteProtectMsg",
                                                  {{"regIndex", &reg}, {"deleteProtection", &value}});
    if (!parsed || !isUserRegister(reg) || GetRegisterType(reg) == REG_TYPE_EMPTY ||
        FileProtect(reg, argClass, value) != 0) {
        SYSTEM_ERROR("Protect register failed.\n");
        ERROR_LOG("Protect register %d protection %d failed.\n", reg, value);
        // A read of a register that holds nothing has nothing to answer; a change that fails is told.
        if (parsed && argClass != AC_READ) {
            const std::string why = isUserRegister(reg) && GetRegisterType(reg) != REG_TYPE_EMPTY
                                        ? "the drive refused the register's file"
                                        : RegisterRefusal(reg);
            ReportRegisterFailure(
                msg, "Protect failed",
                os::format("The protection of register %d was not changed: %s.", reg, why.c_str()));
        }
        return false;
    }
    AnswerPanels(MemoKeyword::DeleteProtect, {BytesOf(reg), BytesOf(value)});
    CFileInfoMemo info;
    std::uint32_t size = 0;
    if (GetFileInfo(reg, info, true, &size) == 0) {
        UpdateRegisterList(reg, info.info.type, value, NameView(info.shortName), NameView(info.normName),
                           NameView(info.longName), NameView(info.text), size);
    }
    SendDirectoryUpdate(reg, PanelsMessage());
    return true;
}

}  // namespace mixer
