// Sequence editing by keyword: a panel reads one element of the track under edit, or inserts, changes,
// deletes, cuts, copies and pastes elements through the memory's three clipboards; and the undo of the last
// edit or the last store.
#include "mixer/base/logging/error_box.h"
#include "mixer/core/messaging/command_sender.h"
#include "mixer/core/scheduling/field_slices.h"
#include "mixer/recall/edit_lists/advanced_timeline.h"
#include "mixer/recall/memories/editing/memo_clipboard.h"
#include "mixer/recall/memories/files/memo_file_streams.h"
#include "mixer/recall/memories/object/memo_parts.h"
#include "mixer/recall/sequences/elements/element_kinds.h"
#include "mixer/recall/sequences/elements/sequence_object.h"
#include "mixer/recall/sequences/sequence/sequence.h"
#include "mixer/recall/sequences/sequence_object_record.h"
#include "mixer/recall/sequences/sequencer.h"
#include "platform/io/directory.h"
#include "platform/io/stream.h"

#include <algorithm>
#include <cstring>

namespace mixer {
namespace {

// The edit operations of keyword 33.
namespace SeqEdit {
constexpr std::uint8_t Nothing = 0;
constexpr std::uint8_t Insert = 1;
constexpr std::uint8_t Delete = 3;
constexpr std::uint8_t Cut = 5;
constexpr std::uint8_t Copy = 6;
constexpr std::uint8_t Paste = 7;
constexpr std::uint8_t InsertAfter = 8;
constexpr std::uint8_t PasteAfter = 9;
}  // namespace SeqEdit

constexpr std::uint16_t kWholeClipboard = 0xFFFF;
constexpr std::uint16_t kNoCursor = 0xFFFF;
constexpr std::size_t kCommandNameLength = 31;

bool UsesClipboard(std::uint8_t mode)
{
    return mode == SeqEdit::Cut || mode == SeqEdit::Copy || mode == SeqEdit::Paste ||
           mode == SeqEdit::PasteAfter;
}

// Reads the request field by field; the first field that is missing is reported under its name and ends it.
class SeqObjectParser
{
public:
    explicit SeqObjectParser(ByteReader& reader) : m_reader(reader) {}

    bool Ok() const { return m_ok; }

    template <typename T>
    T Field(const char* name)
    {
        const T value = m_reader.Read<T>();
        if (m_ok && !m_reader.Ok()) {
            m_ok = false;
            SYSTEM_ERROR("can't parse %s in ParseSequenceObjectMsg.\n", name);
        }
        return value;
    }

    // Four BCD digits pairs; a masked time drops the flag bits before it is read.
    TBinaryTime Time(const char* name, bool masked) { return TBinaryTime(Field<BcdTime>(name), masked); }

    ByteSpan Bytes(std::size_t count, const char* name)
    {
        const ByteSpan bytes = m_reader.Bytes(count);
        if (m_ok && !m_reader.Ok()) {
            m_ok = false;
            SYSTEM_ERROR("can't parse %s in ParseSequenceObjectMsg.\n", name);
        }
        return bytes;
    }

    // A field that was there but holds what the element cannot take.
    void Refuse(const char* name)
    {
        if (m_ok) {
            m_ok = false;
            SYSTEM_ERROR("can't parse %s in ParseSequenceObjectMsg.\n", name);
        }
    }

private:
    ByteReader& m_reader;
    bool m_ok = true;
};

// The kind's fields, in the order that the element's description also gives them.
void ParseElementFields(SeqObjectParser& parser, TSequenceObjectTriggerCmd& record)
{
    namespace K = SeqObjKind;
    switch (record.seqObjType) {
    case K::None:
    case K::SequenceStart:
    case K::SequenceEnd:
    case K::WaitUser:
        break;
    case K::Keyframe:
    case K::ExternSnapshot:
    case K::ExternSequence:
        record.holdTime = parser.Field<std::uint32_t>("TUInt32 obj.holdTime");
        record.objectIdentity = parser.Field<std::uint16_t>("TUInt16 obj.objectIdentity");
        break;
    case K::LoopBegin:
    case K::LoopEnd:
        record.loopCount = parser.Field<std::uint8_t>("TByte obj.loopCount");
        break;
    case K::TransitionLinear:
    case K::TransitionLinear2:
    case K::TransitionSLinear:
    case K::WaitTime:
        record.duration = parser.Field<std::uint32_t>("TUInt32 obj.duration");
        break;
    case K::TransitionTcb:
        record.duration = parser.Field<std::uint32_t>("TUInt32 obj.duration");
        record.tension = parser.Field<std::uint16_t>("TUInt16 obj.tension");
        record.bias = parser.Field<std::uint16_t>("TUInt16 obj.bias");
        record.continuity = parser.Field<std::uint16_t>("TUInt16 obj.continuity");
        record.weight = parser.Field<std::uint16_t>("TUInt16 obj.weight");
        break;
    case K::TriggerGpo:
    case K::WaitGpi:
    case K::TriggerMakeMemo:
        record.objectIdentity = parser.Field<std::uint16_t>("TUInt16 obj.objectIdentity");
        break;
    case K::WaitTimeOfDay:
        record.absoluteTime = parser.Time("TTime obj.absoluteTime", true);
        break;
    case K::TriggerTmc:
        record.tmc = parser.Field<std::uint32_t>("TUInt32 obj.tmc");
        record.absoluteTime = parser.Time("TTime obj.absoluteTime", false);
        record.objectIdentity = parser.Field<std::uint16_t>("TUInt16 obj.objectIdentity");
        break;
    case K::WaitTimecode:
        record.absoluteTime = parser.Time("TTime obj.absoluteTime", true);
        record.objectIdentity = parser.Field<std::uint16_t>("TUInt16 obj.objectIdentity");
        break;
    case K::TriggerPBus:
        record.tmc = parser.Field<std::uint32_t>("TUInt32 obj.tmc");
        record.loopCount = parser.Field<std::uint8_t>("TByte obj.loopCount");
        record.objectIdentity = parser.Field<std::uint16_t>("TUInt16 obj.objectIdentity");
        break;
    case K::TriggerCommand: {
        const std::uint8_t length = parser.Field<std::uint8_t>("String obj.name");
        const ByteSpan name = parser.Bytes(length, "String obj.name");
        std::copy_n(name.begin(), std::min(name.size(), kCommandNameLength), record.name.begin());
        record.ip = parser.Field<std::uint32_t>("TUInt32 obj.ip");
        record.port = parser.Field<std::uint16_t>("TUInt16 obj.port");
        record.destination = parser.Field<std::uint8_t>("TByte obj.destination");
        record.cmdlen = parser.Field<std::uint16_t>("TUInt16 obj.cmdlen");
        // The element keeps at most this many bytes; a longer command would be cut and sent wrong.
        if (record.cmdlen > TSequenceObjectTriggerCmd::kLongestCommand) {
            parser.Refuse("TUInt16 obj.cmdlen");
            break;
        }
        const ByteSpan command = parser.Bytes(record.cmdlen, "TByte obj.cmd");
        std::ranges::copy(command, record.cmd.begin());
        break;
    }
    default:
        // The wait for the master track and the trackframe are answered, never asked for.
        parser.Refuse("TByte obj.seqObjType");
        break;
    }
}

}  // namespace

void CMemo::RequestEdit()
{
    const std::array<std::uint8_t, 1> edit{OP_MODE_EDIT};
    CVideoObjectMsg operation = OwnSet(static_cast<std::uint8_t>(MemoKeyword::Operation), edit);
    KwParts(operation);
}

void CMemo::StartEditClipboards()
{
    for (auto clipboard = m_clipboards.rbegin(); clipboard != m_clipboards.rend(); ++clipboard) {
        (*clipboard)->StartEdit();
    }
}

// Reading an element needs edit mode as much as changing one does: a memory that stands still enters it
// first.
bool CMemo::KwSeqObjectActuate(CVideoObjectMsg& msg)
{
    if (!msg.bfd.actuate ||
        (msg.argumentClass != AC_ABSOLUTE && msg.argumentClass != AC_EVENT && msg.argumentClass != AC_READ)) {
        return true;
    }
    TMemo& memo = *m_ptMemo;
    if (memo.operationMode != OP_MODE_EDIT) {
        const std::uint8_t view = memo.show;
        memo.show = 0;
        RequestEdit();
        memo.show = view;
        if (memo.operationMode != OP_MODE_EDIT) {
            return false;
        }
    }
    const bool read = msg.argumentClass == AC_READ;
    TSequenceObjectTriggerCmd record;
    std::uint8_t mode = SeqEdit::Nothing;
    std::uint8_t clipboard = 0;
    ByteReader reader = msg.Reader();
    SeqObjectParser parser(reader);
    record.seqObjIndex = parser.Field<std::uint16_t>("TUInt16 obj.seqObjIndex");
    if (!read) {
        mode = parser.Field<std::uint8_t>("TByte obj.operationMode");
        if (parser.Ok() && UsesClipboard(mode)) {
            clipboard = parser.Field<std::uint8_t>("TByte obj.clipBoardIndex");
        } else if (parser.Ok() && mode != SeqEdit::Delete) {
            record.seqObjType = parser.Field<std::uint8_t>("TByte obj.seqObjType");
            if (parser.Ok()) {
                ParseElementFields(parser, record);
            }
        }
    }
    if (!parser.Ok()) {
        SYSTEM_ERROR("memo - parse seq obj msg error\n");
        ERROR_LOG("parser error in parse sequence object message...\n");
        return false;
    }
    CAdvancedTimeline* const timeline =
        m_pMemoSequencer == nullptr ? nullptr : m_pMemoSequencer->GetCurrentTimeline();
    std::optional<std::string> undoBefore;
    const bool saved = !read && mode != SeqEdit::Copy && timeline != nullptr;
    // The save for the undo, the edit and its purge count into one run of slices: the end of one loop and
    // the start of the next share a slice.
    std::optional<CFieldSlices> slices;
    if (saved) {
        slices.emplace(kUnitsPerSlice, SlicesSubject());
        undoBefore = SaveUndoEdit(*timeline);
        slices->Step(WalkUnits());
    }
    std::uint8_t insertBefore = 1;
    if (mode == SeqEdit::InsertAfter || mode == SeqEdit::PasteAfter) {
        mode = mode == SeqEdit::InsertAfter ? SeqEdit::Insert : SeqEdit::Paste;
        insertBefore = 0;
    }
    CSequence* const track = m_pMemoSequencer == nullptr ? nullptr : m_pMemoSequencer->GetCurrentTrack();
    const std::uint16_t index = record.seqObjIndex;
    if (read) {
        if (index >= memo.numSeqObjects.Get()) {
            return false;
        }
        const CSequenceObject* element = track == nullptr ? nullptr : track->GetObject(index);
        if (element != nullptr && m_pCommandSender != nullptr) {
            m_pCommandSender->New(AC_ANSWER, m_tCdCo, MemoKeyword::SequenceObject, index, std::uint8_t{0});
            element->AppendTo(*m_pCommandSender);
            m_pCommandSender->DoSend(Route::Sender);
        }
        return true;
    }
    if (mode == SeqEdit::Cut && index == kWholeClipboard) {
        if (CMemoClipboard* const emptied = Clipboard(clipboard)) {
            emptied->Purge();
        }
        if (saved) {
            RestoreUndoEdit(undoBefore);
        }
        return false;
    }
    if (mode == SeqEdit::Copy && index == kWholeClipboard) {
        record.seqObjIndex = memo.seqObjectIndex;
    }
    if (track == nullptr ||
        track->Modify(mode, record, insertBefore, this, memo.autoTime.Get(), clipboard) != 0) {
        if (saved) {
            RestoreUndoEdit(undoBefore);
        }
        return false;
    }
    if (mode == SeqEdit::Copy) {
        return true;
    }
    memo.seqObject = static_cast<const TSequenceObject&>(record);
    std::uint8_t reported = mode;
    if (mode == SeqEdit::Cut) {
        reported = SeqEdit::Delete;
    } else if (mode == SeqEdit::Paste) {
        reported = SeqEdit::Insert;
    }
    // The panels hear the request as it came, behind the index and the operation.
    const ByteSpan rest = msg.data.size() > 3 ? ByteSpan(msg.data).subspan(3) : ByteSpan();
    if (m_pCommandSender != nullptr) {
        m_pCommandSender->New(AC_ANSWER, m_tCdCo, MemoKeyword::SequenceObject, record.seqObjIndex.Get(),
                              reported);
        m_pCommandSender->Append(rest);
        m_pCommandSender->DoSend(Route::Panels);
    }
    return true;
}

void CMemo::KwSeqObjectCheck(CVideoObjectMsg& msg)
{
    if (msg.bfd.check) {
        m_ptMemo->seqObject = TSequenceObject();
        msg.result = CHK_OK;
    }
}

// In edit mode the last edit is dropped; otherwise the register that the last store, copy or delete replaced
// comes back.
bool CMemo::KwUndoEditActuate(CVideoObjectMsg& msg)
{
    if (!msg.bfd.actuate || msg.argumentClass != AC_EVENT) {
        return true;
    }
    if (m_ptMemo->operationMode == OP_MODE_EDIT) {
        UndoLastEdit();
    } else {
        UndoLastStore();
    }
    return true;
}

// The file that stands is kept for a refused edit to put back; on a long track its read is a wait on the
// drive that leaves the boards their fields.
std::optional<std::string> CMemo::SaveUndoEdit(CMemoObject& timeline)
{
    const std::string path = WritePath(kUndoEditRegister);
    std::optional<std::string> before;
    if (!path.empty()) {
        CFieldSlices::Outside([&] { before = os::readFile(path.c_str()); }, SlicesSubject());
    }
    WriteRegister(timeline, kUndoEditRegister, 0);
    return before;
}

// The file goes back as it was, or goes again when there was none: the edit changed nothing to undo.
void CMemo::RestoreUndoEdit(const std::optional<std::string>& before)
{
    const std::string path = WritePath(kUndoEditRegister);
    if (path.empty()) {
        return;
    }
    if (before.has_value()) {
        if (os::writeFile(path.c_str(), *before) != os::OK) {
            SYSTEM_ERROR("memo - can't put back the undo register\n");
        }
    } else {
        os::remove(path.c_str());
    }
    SendSpaceUpdate();
}

// The read, the panels' elements and the walks between them count into one run of slices.
void CMemo::UndoLastEdit()
{
    TMemo& memo = *m_ptMemo;
    CAdvancedTimeline* const timeline =
        m_pMemoSequencer == nullptr ? nullptr : m_pMemoSequencer->GetCurrentTimeline();
    if (timeline == nullptr) {
        return;
    }
    CFieldSlices slices(kUnitsPerSlice, SlicesSubject());
    const int cursor = memo.seqObjectIndex.Get() < kNoCursor ? memo.seqObjectIndex.Get() : 1;
    ReadRegister(*timeline, kUndoEditRegister, 0);
    timeline->Reset(this, PLAY_FORWARD);
    slices.Step(WalkUnits());
    StartEditClipboards();
    memo.seqObjectIndex = static_cast<std::uint16_t>(cursor);
    if (CSequence* track = m_pMemoSequencer->GetCurrentTrack()) {
        track->SetCursor(cursor);
    }
    slices.Step(WalkUnits());
    SetFeedbackBit(MemoKeyword::CursorIndex);
    SendTrackElements();
}

int CMemo::WalkUnits() const
{
    return m_ptMemo->numSeqObjects.Get() / kElementsWalkedPerUnit;
}

// Every element of the track under edit, from its start symbol on, to the panels.
void CMemo::SendTrackElements()
{
    const CSequence* const track =
        m_pMemoSequencer == nullptr ? nullptr : m_pMemoSequencer->GetCurrentTrack();
    if (track == nullptr || m_pCommandSender == nullptr) {
        return;
    }
    SendElementRange(*track, 0, kLastElementIndex, Route::Panels);
}

// The register gets back its file from register 239 and its names. A register protected since the store is
// left as it is: a protection holds against every rewrite.
void CMemo::UndoLastStore()
{
    const std::uint8_t reg = m_undoStoreRegister;
    if (!isUserRegister(reg) || FileProtected(reg) != 0) {
        return;
    }
    std::array<char, 300> name{};
    const std::string saved = WritePath(kUndoStoreRegister);
    if (GetFileName(reg, name, true) != 0 || saved.empty() || !os::fileExists(saved.c_str())) {
        return;
    }
    const CFileInfoMemo& names = m_undoStoreFileInfo;
    // Of a file of the newest version the register comes back with its names in one write, so a drive that
    // refuses it leaves the register as it stands, listed as it is; an older file is copied, then named.
    const int named =
        WriteNamedHead(saved.c_str(), reg, name.data(), ALL_NAMES, NameView(names.shortName),
                       NameView(names.normName), NameView(names.longName), NameView(names.text), false);
    if (named < 0) {
        SYSTEM_ERROR("in CMemo::RenameFile.\n");
        return;
    }
    if (named == 0) {
        if (!COutputStreamMemo::CopyInPlace(saved.c_str(), name.data(), DriveWork())) {
            return;
        }
        RenameFile(reg, ALL_NAMES, NameView(names.shortName), NameView(names.normName),
                   NameView(names.longName), NameView(names.text));
    }
    // A play goes on with what it read; the next one takes the register as it now is. A timeline that the
    // editor holds is the editor's: its edit and the ids it was told of stay, whatever the file holds.
    if (reg == m_ptMemo->pgmRegisterIndex && !PlaysNow() && !HeldByEditor() && m_pMemoSequencer != nullptr &&
        m_pMemoSequencer->GetCurrentTimeline() != nullptr) {
        ReadRegister(*m_pMemoSequencer->GetCurrentTimeline(), reg, 1);
    }
    SendDirectoryUpdate(reg, PanelsMessage());
}

}  // namespace mixer
