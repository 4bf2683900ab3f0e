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
#include <vector>

namespace mixer {
namespace {

bool Takes(std::uint8_t kind, std::uint8_t name)
{
    return kind == ALL_NAMES || kind == name;
}

void PutNames(CFileInfoMemo& names, std::uint8_t kind, std::string_view shortName, std::string_view normName,
              std::string_view longName, std::string_view text)
{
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
}

// What a rename changes of a register's file: the information block and the names in front of the record,
// and where the rest of the record starts behind them.
struct TRegisterHead
{
    CFileInfo info;
    CFileInfoMemo names;
    std::int64_t recordAt = 0;
    std::int64_t sizeOnDisk = 0;
};

// What the register list takes for a size that it reads from the file itself.
constexpr std::uint32_t kSizeFromFile = 0xFFFFFFFF;

// Only a file of the newest version keeps the rest of its record through a rename: a reader converts an
// older record as it takes it, so a rewrite of one writes it converted. False also where the head holds no
// whole information block and names, or no type that a register reads.
bool ReadRegisterHead(CSeqMemoIfc* memo, const char* path, TRegisterHead& head)
{
    CInputStreamMemo reader(memo, path, kRegisterHeadBytes);
    CMemoObject names(0);
    reader.Read(names);
    const std::uint8_t type = reader.Info().type;
    if (reader.Fail() || reader.FileVersionIndex() != kMemoFileVersions - 1 ||
        (type != REG_TYPE_SNAPSHOT && type != REG_TYPE_SEQUENCE && type != REG_TYPE_TIMELINE)) {
        return false;
    }
    head.info = reader.Info();
    names.GetNames(head.names.shortName.data(), head.names.shortName.size(), head.names.normName.data(),
                   head.names.normName.size(), head.names.longName.data(), head.names.longName.size(),
                   head.names.text.data(), head.names.text.size());
    head.recordAt = reader.FileSize() - static_cast<std::int64_t>(reader.Remaining());
    head.sizeOnDisk = reader.SizeOnDisk();
    return true;
}

}  // namespace

// Gives a register new names; a protected register keeps its file. The file is written anew as a writer of
// the register's object would write it, but of the newest version only the head is made under the lock: the
// drive copies the rest of the record behind it, and a long register costs the memory's play no field.
int CMemo::RenameFile(std::uint8_t reg, std::uint8_t kind, std::string_view shortName,
                      std::string_view normName, std::string_view longName, std::string_view text,
                      bool unprotect)
{
    std::array<char, 300> name{};
    if (GetFileName(reg, name, true) != 0) {
        return -1;
    }
    const int named =
        WriteNamedHead(name.data(), reg, name.data(), kind, shortName, normName, longName, text, unprotect);
    if (named < 0) {
        SYSTEM_ERROR("in CMemo::RenameFile.\n");
        return -1;
    }
    if (named > 0) {
        return 0;
    }
    std::uint8_t unprotected = 0;
    if (unprotect && FileProtect(reg, AC_ABSOLUTE, unprotected) != 0) {
        return -1;
    }
    return RewriteNamed(reg, name.data(), kind, shortName, normName, longName, text);
}

// The file at `from` with its head made anew for register `reg` and put in place at `to`: 1 when done, -1
// when refused or the drive failed (the register at `to` then keeps its file), 0 when the file is not one of
// the newest version and must be read and written whole.
int CMemo::WriteNamedHead(const char* from, std::uint8_t reg, const char* to, std::uint8_t kind,
                          std::string_view shortName, std::string_view normName, std::string_view longName,
                          std::string_view text, bool unprotect)
{
    TRegisterHead head;
    if (!ReadRegisterHead(this, from, head)) {
        return 0;
    }
    CFileInfoMemo names = head.names;
    if (names.normName[0] == '\0') {
        names.ResetNames(reg, head.info.type);
    }
    PutNames(names, kind, shortName, normName, longName, text);
    if (unprotect) {
        // The block as a protect's rewrite leaves it for the rename after it: read, its names converted.
        head.info.protection = 0;
        head.info.ConvertNames();
    }
    if (head.info.protection != 0) {
        return -1;
    }
    CMemoObject renamed(1);
    renamed.SetNames(names.shortName.data(), names.normName.data(), names.longName.data(), names.text.data());
    renamed.SetAmericanized(head.info.americanized);
    renamed.SetDualModeEdit(head.info.dualModeEdit);
    renamed.SetEffectDuration(head.info.effectDuration);
    const std::vector<std::uint8_t> bytes =
        COutputStreamMemo::RewrittenHead(head.info, renamed, head.info.type);
    if (bytes.empty() || !COutputStreamMemo::ReplaceHead(from, to, bytes, head.recordAt, DriveWork())) {
        return -1;
    }
    // The size is known: a look at the file just written would wait for the drive under the lock.
    const auto size =
        static_cast<std::uint32_t>(static_cast<std::int64_t>(bytes.size()) + head.sizeOnDisk - head.recordAt);
    Renamed(reg, head.info.type, names, to, size);
    return 1;
}

// The rename of a file of an older version: the register's object read whole and written again.
int CMemo::RewriteNamed(std::uint8_t reg, const char* path, std::uint8_t kind, std::string_view shortName,
                        std::string_view normName, std::string_view longName, std::string_view text)
{
    std::unique_ptr<CMemoObject> object;
    int versionIndex = 0;
    {
        CInputStreamMemo reader(this, path);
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
    PutNames(names, kind, shortName, normName, longName, text);
    object->SetNames(names.shortName.data(), names.normName.data(), names.longName.data(), names.text.data());
    COutputStreamMemo writer(this, path, kMemoFileBuffer, 1);
    if (writer.Good()) {
        writer.Write(*object);
    }
    if (!writer.Good() || writer.Close() != 0) {
        SYSTEM_ERROR("in CMemo::RenameFile.\n");
        return -1;
    }
    Renamed(reg, object->Type(), names, path, kSizeFromFile);
    return 0;
}

// The list, the working timeline and the copy on the RAM device follow a register's new names.
void CMemo::Renamed(std::uint8_t reg, std::uint8_t type, const CFileInfoMemo& names, const std::string& path,
                    std::uint32_t size)
{
    UpdateRegisterList(reg, type, 0, NameView(names.shortName), NameView(names.normName),
                       NameView(names.longName), NameView(names.text), size);
    NameWorkingTimeline(reg, names);
    SendSpaceUpdate();
    MirrorWrittenFile(path);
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
int CMemo::RenameFile(std::uint8_t reg, std::string_view text, bool unprotect)
{
    return RenameFile(reg, ALL_NAMES, text, text, text, text, unprotect);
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
