#include "mixer/base/logging/error_box.h"
#include "mixer/recall/edit_lists/advanced_timeline.h"
#include "mixer/recall/memories/files/memo_file_streams.h"
#include "mixer/recall/memories/object/memo_parsing.h"
#include "mixer/recall/memories/object/memo_parts.h"
#include "mixer/recall/sequences/sequencer.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace mixer {
namespace {

bool Takes(std::uint8_t kind, std::uint8_t name)
{
    return kind == ALL_NAMES || kind == name;
}

}  // namespace

// Gives a register's object new names and writes it back; a protected register fails at the writer.
int CMemo::RenameFile(std::uint8_t reg, std::uint8_t kind, std::string_view shortName,
                      std::string_view normName, std::string_view longName, std::string_view text)
{
    std::array<char, 300> name{};
    if (GetFileName(reg, name, true) != 0) {
        return -1;
    }
    std::unique_ptr<CMemoObject> object;
    int versionIndex = 0;
    {
        CInputStreamMemo reader(this, name.data());
        object.reset(reader.Bad() ? nullptr : reader.Read());
        versionIndex = reader.FileVersionIndex();
        if (object == nullptr || reader.Bad()) {
            return -1;
        }
    }
    CFileInfoMemo names;
    object->GetNames(names.shortName.data(), names.shortName.size(), names.normName.data(),
                     names.normName.size(), names.longName.data(), names.longName.size(), names.text.data(),
                     names.text.size());
    if (versionIndex <= 1 || names.normName[0] == '\0') {
        names.ResetNames(reg, object->Type());
    }
    if (Takes(kind, SHORT_NAME)) {
        PutName(names.shortName, shortName);
    }
    if (Takes(kind, NORMAL_NAME)) {
        PutName(names.normName, normName);
    }
    if (Takes(kind, LONG_NAME)) {
        PutName(names.longName, longName);
    }
    if (Takes(kind, TEXT_NAME)) {
        PutName(names.text, text);
    }
    object->SetNames(names.shortName.data(), names.normName.data(), names.longName.data(), names.text.data());
    COutputStreamMemo writer(this, name.data(), kMemoFileBuffer, 1);
    if (writer.Good()) {
        writer.Write(*object);
    }
    if (!writer.Good() || writer.Close() != 0) {
        SYSTEM_ERROR("in CMemo::RenameFile.\n");
        return -1;
    }
    UpdateRegisterList(reg, object->Type(), 0, NameView(names.shortName), NameView(names.normName),
                       NameView(names.longName), NameView(names.text), 0xFFFFFFFF);
    NameWorkingTimeline(reg, names);
    SendSpaceUpdate();
    MirrorWrittenFile(name.data());
    return 0;
}

// The timeline that the memory edits or plays from the register carries the new names too, so that the end
// of an edit, which writes it back, does not bring the old ones back.
void CMemo::NameWorkingTimeline(std::uint8_t reg, const CFileInfoMemo& names)
{
    CAdvancedTimeline* timeline =
        m_pMemoSequencer != nullptr ? m_pMemoSequencer->GetCurrentTimeline() : nullptr;
    const bool edited = m_ptMemo->operationMode == OP_MODE_EDIT && m_ptMemo->prstRegisterIndex == reg;
    if (timeline != nullptr && (edited || timeline->Register() == reg)) {
        timeline->SetNames(names.shortName.data(), names.normName.data(), names.longName.data(),
                           names.text.data());
    }
}

// Only a memory at rest takes its program register anew. The edit's timeline, or the editor's, is the
// operator's work until the edit ends; the timeline that plays would start again from its first element, and
// the next play reads the register anyway.
void CMemo::ReloadProgramRegister()
{
    CAdvancedTimeline* timeline =
        m_pMemoSequencer != nullptr ? m_pMemoSequencer->GetCurrentTimeline() : nullptr;
    if (timeline != nullptr && m_ptMemo->operationMode == OP_MODE_STOP) {
        ReadRegister(*timeline, m_ptMemo->pgmRegisterIndex, 1);
    }
}

// The one text for all four names.
int CMemo::RenameFile(std::uint8_t reg, std::string_view text)
{
    return RenameFile(reg, ALL_NAMES, text, text, text, text);
}

bool CMemo::KwNameActuate(CVideoObjectMsg& msg)
{
    if (!msg.bfd.actuate || msg.argumentClass != AC_ABSOLUTE) {
        return true;
    }
    ByteReader reader = msg.Reader();
    std::uint8_t reg = 0;
    std::uint8_t kind = 0;
    const bool parsed = ParseMemoBytes(reader, "ParseNameMsg", {{"regIndex", &reg}, {"nameType", &kind}});
    const std::string_view text =
        parsed && reader.Remaining() > 0 ? reader.CountedText().substr(0, kTextNameSize - 1) : "";
    const bool kindKnown = kind == ALL_NAMES || kind <= TEXT_NAME;
    if (!parsed || !reader.Ok() || !kindKnown || !isUserRegister(reg) ||
        RenameFile(reg, kind, text.substr(0, kShortNameSize - 1), text.substr(0, kNormalNameSize - 1),
                   text.substr(0, kLongNameSize - 1), text) != 0) {
        SYSTEM_ERROR("Can't change names of register.");
        ERROR_LOG("Can't change names %d of register %d.\n", kind, reg);
        return false;
    }
    SendDirectoryUpdate(reg, PanelsMessage());
    return true;
}

bool CMemo::KwRenameActuate(CVideoObjectMsg& msg)
{
    if (!msg.bfd.actuate || msg.argumentClass != AC_EVENT) {
        return true;
    }
    ByteReader reader = msg.Reader();
    std::uint8_t reg = 0;
    const bool parsed = ParseMemoBytes(reader, "ParseRenameMsg", {{"regIndex", &reg}});
    const std::string_view text = parsed && reader.Remaining() > 0 ? reader.CountedText() : "";
    if (!parsed || !reader.Ok() || !isUserRegister(reg) || RenameFile(reg, text) != 0) {
        SYSTEM_ERROR("Rename register failed.\n");
        ERROR_LOG("Rename register %d failed.\n", reg);
        return false;
    }
    SendDirectoryUpdate(reg, PanelsMessage());
    return true;
}

}  // namespace mixer
