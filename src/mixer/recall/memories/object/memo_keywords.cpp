#include "mixer/base/logging/error_box.h"
#include "mixer/core/actuation/actuate.h"
#include "mixer/core/messaging/command_sender.h"
#include "mixer/core/messaging/msg_dispatcher.h"
#include "mixer/core/scheduling/command_delay.h"
#include "mixer/core/scheduling/field_slices.h"
#include "mixer/recall/edit_lists/advanced_timeline.h"
#include "mixer/recall/memories/object/memo_parts.h"
#include "mixer/recall/sequences/elements/sequence_object.h"
#include "mixer/recall/sequences/sequence/sequence.h"
#include "mixer/recall/sequences/sequencer.h"
#include "mixer/system/system.h"

#include <cstring>

namespace mixer {
namespace {

using Parts = CMemo::KeywordParts;
using Kind = Parts::Kind;

constexpr Range kFaderRange{0, 0x7FFF};
constexpr Range kCurveRange{-2048, 2047};
constexpr Range kFrameCount{0, 9999};
constexpr Range kCursorRange{1, 9999};

constexpr Parts Flag(MemoKeyword keyword, std::uint8_t TMemo::*field, int def = 0)
{
    return {.keyword = keyword, .kind = Kind::Flag, .flag = field, .def = static_cast<std::int16_t>(def)};
}

constexpr Parts Curve(MemoKeyword keyword, Le<std::int16_t> TMemo::*field)
{
    return {.keyword = keyword, .kind = Kind::Analog, .analog = field, .range = kCurveRange, .wraps = true};
}

}  // namespace

const CMemo::KeywordParts& CMemo::PartsOf(std::uint8_t keyword)
{
    static constexpr Parts kTBar{.keyword = MemoKeyword::TBar,
                                 .kind = Kind::Analog,
                                 .analog = &TMemo::tBarPosition,
                                 .range = kFaderRange,
                                 .actuate = &CMemo::KwTBarActuate};

    static constexpr Parts kRows[] = {
        {.keyword = MemoKeyword::Select,
         .postpone = &CMemo::KwSelectPostpone,
         .actuate = &CMemo::KwSelectActuate,
         .check = &CMemo::KwSelectCheck,
         .feedback = &CMemo::KwSelectFeedback},
        {.keyword = MemoKeyword::Operation,
         .postpone = &CMemo::KwOperationPostpone,
         .actuate = &CMemo::KwOperationActuate,
         .check = &CMemo::KwOperationCheck,
         .feedback = &CMemo::KwOperationFeedback},
        {.keyword = MemoKeyword::RecallSnapshot,
         .postpone = &CMemo::KwRecallSnapshotPostpone,
         .actuate = &CMemo::KwRecallSnapshotActuate},
        {.keyword = MemoKeyword::StoreSnapshot, .actuate = &CMemo::KwStoreSnapshotActuate},
        {.keyword = MemoKeyword::StoreAccumulate, .actuate = &CMemo::KwStoreSnapshotActuate},
        {.keyword = MemoKeyword::ModifyAllKeyframes,
         .actuate = &CMemo::KwModifyAllKeyframesActuate,
         .check = &CMemo::KwModifyAllKeyframesCheck},
        {.keyword = MemoKeyword::Undo, .postpone = &CMemo::KwUndoPostpone, .actuate = &CMemo::KwUndoActuate},
        {.keyword = MemoKeyword::DefineMemo,
         .actuate = &CMemo::KwDefineMemoActuate,
         .feedback = &CMemo::KwDefineMemoFeedback},
        Flag(MemoKeyword::BgdXptDisable, &TMemo::bgdXptDisable),
        Flag(MemoKeyword::KeyXptDisable, &TMemo::keyXptDisable),
        {.keyword = MemoKeyword::WholeDefineMemo, .settable = false, .check = &CMemo::KwWholeDefineMemoCheck},
        Flag(MemoKeyword::Relocate, &TMemo::relocate),
        {.keyword = MemoKeyword::DefineRelocation,
         .actuate = &CMemo::KwDefineRelocationActuate,
         .check = &CMemo::KwDefineRelocationCheck,
         .feedback = &CMemo::KwDefineRelocationFeedback},
        kTBar,
        Flag(MemoKeyword::TBarDirection, &TMemo::tBarDirection),
        Flag(MemoKeyword::PlayDirection, &TMemo::playDirection),
        Flag(MemoKeyword::Reverse, &TMemo::reverse),
        Flag(MemoKeyword::FlipFlop, &TMemo::flipFlop),
        {.keyword = MemoKeyword::StopNextKFrame,
         .kind = Kind::Flag,
         .flag = &TMemo::stopNextKFrame,
         .actuate = &CMemo::KwStopNextKFrameActuate},
        {.keyword = MemoKeyword::Pause,
         .postpone = &CMemo::KwPausePostpone,
         .actuate = &CMemo::KwPauseActuate,
         .check = &CMemo::KwPauseCheck,
         .feedback = &CMemo::KwPauseFeedback},
        {.keyword = MemoKeyword::Loop, .kind = Kind::Flag, .flag = &TMemo::loop, .settable = false},
        {.keyword = MemoKeyword::AutoTime,
         .kind = Kind::Analog,
         .word = &TMemo::autoTime,
         .range = kFrameCount,
         .actuate = &CMemo::KwAutoTimeActuate,
         .check = &CMemo::KwAutoTimeCheck},
        Curve(MemoKeyword::Tension, &TMemo::tension),
        Curve(MemoKeyword::Bias, &TMemo::bias),
        Curve(MemoKeyword::Continuity, &TMemo::continuity),
        Curve(MemoKeyword::Weight, &TMemo::weight),
        {.keyword = MemoKeyword::Countdown,
         .kind = Kind::Analog,
         .word = &TMemo::countdown,
         .range = kFrameCount,
         .settable = false,
         .check = &CMemo::KwCountdownCheck},
        {.keyword = MemoKeyword::InitRegisterList, .actuate = &CMemo::KwInitRegisterListActuate},
        {.keyword = MemoKeyword::SeqObjectRequest,
         .actuate = &CMemo::KwSeqObjectRequestActuate,
         .check = &CMemo::KwModifyAllKeyframesCheck},
        {.keyword = MemoKeyword::SequenceObject,
         .actuate = &CMemo::KwSeqObjectActuate,
         .check = &CMemo::KwSeqObjectCheck},
        {.keyword = MemoKeyword::TotalObjects,
         .kind = Kind::Analog,
         .word = &TMemo::numSeqObjects,
         .range = kFrameCount,
         .check = &CMemo::KwTotalObjectsCheck,
         .feedback = &CMemo::KwTotalObjectsFeedback},
        {.keyword = MemoKeyword::TotalTime,
         .actuate = &CMemo::KwNoActuate,
         .check = &CMemo::KwTotalTimeCheck,
         .feedback = &CMemo::KwTotalTimeFeedback},
        {.keyword = MemoKeyword::CursorIndex,
         .kind = Kind::Analog,
         .word = &TMemo::seqObjectIndex,
         .range = kCursorRange,
         .actuate = &CMemo::KwCursorIndexActuate,
         .check = &CMemo::KwCursorIndexCheck,
         .feedback = &CMemo::KwCursorIndexFeedback},
        {.keyword = MemoKeyword::CursorTime,
         .actuate = &CMemo::KwCursorTimeActuate,
         .check = &CMemo::KwCursorTimeCheck,
         .feedback = &CMemo::KwCursorTimeFeedback},
        {.keyword = MemoKeyword::View,
         .kind = Kind::Flag,
         .flag = &TMemo::show,
         .def = 1,
         .actuate = &CMemo::KwViewActuate},
        {.keyword = MemoKeyword::Space,
         .actuate = &CMemo::KwSpaceActuate,
         .check = &CMemo::KwSpaceCheck,
         .feedback = &CMemo::KwSpaceFeedback},
        {.keyword = MemoKeyword::FileInfo, .actuate = &CMemo::KwFileInfoActuate},
        {.keyword = MemoKeyword::Dir, .actuate = &CMemo::KwDirActuate, .check = &CMemo::KwDirCheck},
        {.keyword = MemoKeyword::Delete, .actuate = &CMemo::KwDeleteActuate},
        {.keyword = MemoKeyword::Name, .actuate = &CMemo::KwNameActuate},
        {.keyword = MemoKeyword::Rename, .actuate = &CMemo::KwRenameActuate},
        {.keyword = MemoKeyword::Reassign, .actuate = &CMemo::KwReassignActuate},
        {.keyword = MemoKeyword::Copy, .actuate = &CMemo::KwCopyActuate},
        {.keyword = MemoKeyword::DeleteProtect, .actuate = &CMemo::KwDeleteProtectActuate},
        Flag(MemoKeyword::UndoEnable, &TMemo::undoEnable, 1),
        Flag(MemoKeyword::DefMemoAutoRecall, &TMemo::recallDefineMemo, 1),
        Flag(MemoKeyword::AutoRun, &TMemo::autoRun, 1),
        {.keyword = MemoKeyword::UndoEdit, .actuate = &CMemo::KwUndoEditActuate},
        Flag(MemoKeyword::EffectDissolve, &TMemo::effectDissolve, 1),
        {.keyword = MemoKeyword::EffectDuration,
         .actuate = &CMemo::KwEffectDurationActuate,
         .check = &CMemo::KwEffectDurationCheck,
         .feedback = &CMemo::KwEffectDurationFeedback},
        {.keyword = MemoKeyword::CopyRegFromTo, .actuate = &CMemo::KwCopyRegFromToActuate},
    };
    static constexpr std::array<Parts, kMemoKeywordCount> kParts = [] {
        std::array<Parts, kMemoKeywordCount> parts{};
        for (std::size_t keyword = 0; keyword < parts.size(); ++keyword) {
            parts[keyword].keyword = static_cast<MemoKeyword>(keyword);
        }
        for (const Parts& row : kRows) {
            parts[static_cast<std::size_t>(row.keyword)] = row;
        }
        parts[static_cast<std::size_t>(MemoKeyword::DeviceTBar)] = kTBar;
        return parts;
    }();
    return kParts[keyword < kParts.size() ? keyword : 0];
}

const KeywordTable<CMemo>& CMemo::kwFuncMemo()
{
    // Every keyword counts as operational. Keyword 0 answers the state image; 25 does nothing at all; the
    // device keywords but the fader go to the device part.
    static constexpr KeywordTable<CMemo> kTable = [] {
        KeywordTable<CMemo> table{};
        for (int keyword = 0; keyword < kMemoKeywordCount; ++keyword) {
            table.Add({keyword, Setting::Operational, &CMemo::KwParts});
        }
        table.Add({MemoKeyword::Null, Setting::Operational, &CMemo::KwStateImage});
        table.Add({MemoKeyword::Trajectory, Setting::Operational, &CMemo::KwTrajectory});
        for (int keyword = kFirstVtrKeyword; keyword < kMemoKeywordCount; ++keyword) {
            table.Add({keyword, Setting::Operational});  // to the device part, through KwDefault
        }
        table.Add({MemoKeyword::DeviceTBar, Setting::Operational, &CMemo::KwParts});
        return table;
    }();
    return kTable;
}

void CMemo::KwParts(CVideoObjectMsg& msg)
{
    const KeywordParts& parts = PartsOf(msg.keyword);
    if (parts.postpone != nullptr && (this->*parts.postpone)(msg)) {
        return;
    }
    const bool acted = parts.actuate != nullptr ? (this->*parts.actuate)(msg) : ActuateValue(msg, parts);
    if (!acted) {
        return;
    }
    if (parts.check != nullptr) {
        (this->*parts.check)(msg);
    } else {
        CheckValue(msg, parts);
    }
    if (parts.feedback != nullptr) {
        (this->*parts.feedback)(msg);
    } else {
        AnswerValue(msg, parts);
    }
}

// The plain actuate: nothing to do is success; a value too short or a number that did not move ends the
// keyword.
bool CMemo::ActuateValue(CVideoObjectMsg& msg, const KeywordParts& parts)
{
    if (!msg.IsSet() || !parts.settable || parts.kind == Kind::None) {
        return true;
    }
    CActuate& actuate = *CActuate::GetInstance();
    ByteReader reader = msg.Reader();
    if (parts.kind == Kind::Flag) {
        const std::uint8_t value = reader.U8();
        if (reader.Ok()) {
            actuate.Bool(m_ptMemo->*parts.flag, value, msg.argumentClass);
        }
        return reader.Ok();
    }
    const std::int16_t value = reader.I16();
    if (!reader.Ok()) {
        return false;
    }
    const Ref<std::int16_t> member = AnalogOf(parts);
    const std::int16_t previous = member.Get();
    const AnalogAddress address{m_tCdCo, msg.keyword, -1, &msg.senderAddr};
    const AnalogStatus status = actuate.Analog(address, member, value, msg.argumentClass, parts.range,
                                               {.wrap = parts.wraps ? Wrap::Yes : Wrap::No});
    return status == AnalogStatus::Applied && member.Get() != previous;
}

Ref<std::int16_t> CMemo::AnalogOf(const KeywordParts& parts)
{
    if (parts.word != nullptr) {
        return m_ptMemo->*parts.word;
    }
    return m_ptMemo->*parts.analog;
}

void CMemo::CheckValue(CVideoObjectMsg& msg, const KeywordParts& parts)
{
    if (!msg.bfd.check) {
        return;
    }
    CActuate& actuate = *CActuate::GetInstance();
    switch (parts.kind) {
    case Kind::Flag:
        msg.result =
            actuate.BoolCheck(m_ptMemo->*parts.flag, msg.bfd.andInit, static_cast<std::uint8_t>(parts.def));
        break;
    case Kind::Analog:
        msg.result = actuate.AnalogCheck(AnalogOf(parts), parts.range, msg.bfd.andInit, parts.def);
        break;
    case Kind::None:
        msg.result = CHK_NONE;
        break;
    }
}

void CMemo::AnswerValue(const CVideoObjectMsg& msg, const KeywordParts& parts)
{
    if (!msg.AnyFeedback()) {
        return;
    }
    if (parts.kind == Kind::Flag) {
        Answer(msg, m_ptMemo->*parts.flag);
    } else if (parts.kind == Kind::Analog) {
        Answer(msg, Le<std::int16_t>(AnalogOf(parts).Get()));
    }
}

// An outside message waits for its field; a held one is asked again, so that the delay lets it go. A select,
// operation, recall or undo may read a register, which for a long track or edit list goes in slices: the tick
// of its field only marks it due, and the command task runs it, where the read may hand the lock over. The
// recall that it arms waits for the next dominant field, as one that came in the dominant field does.
bool CMemo::Postponed(CVideoObjectMsg& msg)
{
    CCommandDelay* const delay = m_pcFDKw[msg.keyword].get();
    if (delay == nullptr) {
        return false;
    }
    if (delay->IsDelayedExecution()) {
        return !delay->ExecuteNow(msg);
    }
    if (msg.command.empty()) {
        return false;
    }
    const bool readsRegisters = msg.keyword != static_cast<std::uint8_t>(MemoKeyword::Pause);
    return !delay->ExecuteNow(msg, readsRegisters ? EDelayedRun::ByCommandTask : EDelayedRun::InTheTick);
}

CCommandDelay* CMemo::HeldRequest() const
{
    for (const std::unique_ptr<CCommandDelay>& delay : m_pcFDKw) {
        if (delay != nullptr && delay->Holds()) {
            return delay.get();
        }
    }
    return nullptr;
}

// An operator's requests act in the order he sent them: one from outside that comes behind a request held for
// its field waits behind it, and behind every other that waits. Only a request that comes directly behind the
// held one and that its delay takes in its place goes on: a later one of the same keyword replaces it, and a
// STOP takes a held operation away. The memory's own messages, and the held one when it runs, carry no
// command and never wait.
bool CMemo::WaitsBehindAHeldRequest(const CVideoObjectMsg& msg) const
{
    if (msg.command.empty()) {
        return false;
    }
    const CMsgDispatcher& dispatcher = *CMsgDispatcher::GetInstance();
    if (!dispatcher.IsHandedBack(msg) && dispatcher.KeepsBack(m_tCdCo)) {
        return true;
    }
    const CCommandDelay* const held = HeldRequest();
    if (held == nullptr) {
        return false;
    }
    const bool ownKeyword = msg.keyword < m_pcFDKw.size() && m_pcFDKw[msg.keyword].get() == held;
    return !(ownKeyword && CCommandDelay::CanReplace(msg));
}

// A request to the memory acts on the picture at the editor's cursor, never on one that the video passes on
// its way there: a follow still catching up comes all the way first.
void CMemo::ParseMessage(CVideoObjectMsg& msg)
{
    if (WaitsBehindAHeldRequest(msg)) {
        CMsgDispatcher::GetInstance()->KeepBack(msg);
        return;
    }
    if (msg.bfd.actuate && msg.argumentClass != AC_READ && msg.argumentClass != AC_ANSWER &&
        m_pMemoSequencer != nullptr) {
        if (CAdvancedTimeline* timeline = m_pMemoSequencer->GetCurrentTimeline()) {
            timeline->CompleteFollow();
        }
    }
    CMemoBase::ParseMessage(msg);
}

void CMemo::SendSelf(MemoKeyword keyword, std::initializer_list<std::uint8_t> value)
{
    const std::vector<std::uint8_t> bytes(value);
    CVideoObjectMsg msg;
    msg.argumentClass = AC_ABSOLUTE;
    msg.keyword = static_cast<std::uint8_t>(keyword);
    msg.tCdCo = m_tCdCo;
    msg.bfd.actuate = true;
    msg.bfd.feedbackMulticast = true;
    msg.bfd.drive = true;
    msg.data = bytes;
    ParseMessage(msg);
}

void CMemo::AnswerPanels(MemoKeyword keyword, std::initializer_list<ByteSpan> value)
{
    CVideoObjectMsg msg;
    msg.bfd.feedbackMulticast = true;
    SendAnswer(msg, AC_ANSWER, keyword, value);
}

// ---- Settings of the play that need more than their value ----

bool CMemo::KwStopNextKFrameActuate(CVideoObjectMsg& msg)
{
    if (m_ptMemo->operationMode != OP_MODE_STOP) {
        return true;
    }
    return ActuateValue(msg, PartsOf(msg.keyword));
}

bool CMemo::KwAutoTimeActuate(CVideoObjectMsg& msg)
{
    if (!msg.IsSet()) {
        return true;
    }
    m_defaultAutoTime = 0;
    if (!ActuateValue(msg, PartsOf(msg.keyword))) {
        return false;
    }
    // The countdown starts again from the new time. A play that runs goes on: a cut or an auto under way
    // would otherwise stand still in its mode, telling a play that nothing moves, until it was stopped. An
    // auto keeps the length it began with.
    m_ptMemo->countdown = 0;
    SetFeedbackBit(MemoKeyword::Countdown);
    return true;
}

// One second in frames.
void CMemo::KwAutoTimeCheck(CVideoObjectMsg& msg)
{
    if (msg.bfd.check) {
        const auto def = static_cast<std::int16_t>(GetClockRateFromEnv() / 2);
        msg.result =
            CActuate::GetInstance()->AnalogCheck(m_ptMemo->autoTime, kFrameCount, msg.bfd.andInit, def);
        if (msg.result != CHK_OK) {
            m_defaultAutoTime = static_cast<std::uint16_t>(def);
        }
    }
}

// The event comes before the standard's field rate is taken for times, so the rate is the event's standard's.
void CMemo::FollowStandard(int /*changed*/, EVideoStandard standard)
{
    const VideoStandardData* data = GetVideoStandardData(standard);
    if (data == nullptr || data->fieldsPerSecond == 0) {
        return;
    }
    const auto def = static_cast<std::uint16_t>(data->fieldsPerSecond / 2);
    if (m_ptMemo == nullptr || m_defaultAutoTime == 0 || m_ptMemo->autoTime.Get() != m_defaultAutoTime) {
        m_defaultAutoTime = 0;
        return;
    }
    if (def != m_defaultAutoTime) {
        m_ptMemo->autoTime = def;
        m_defaultAutoTime = def;
        SetFeedbackBit(MemoKeyword::AutoTime);
    }
}

// The element count, the total time and the cursor time also follow the sequence under edit.
void CMemo::KwTotalObjectsCheck(CVideoObjectMsg& msg)
{
    if (msg.bfd.check) {
        m_ptMemo->numSeqObjects = 0;
        msg.result = CHK_OK;
    }
}

void CMemo::KwTotalObjectsFeedback(CVideoObjectMsg& msg)
{
    Answer(msg, m_ptMemo->numSeqObjects);
}

bool CMemo::KwNoActuate(CVideoObjectMsg& /*msg*/)
{
    return true;
}

void CMemo::KwTotalTimeCheck(CVideoObjectMsg& msg)
{
    if (msg.bfd.check) {
        m_ptMemo->totalTimecode = TBinaryTime();
        msg.result = CHK_OK;
    }
}

void CMemo::KwTotalTimeFeedback(CVideoObjectMsg& msg)
{
    Answer(msg, m_ptMemo->totalTimecode.ToBcd());
}

// A run of elements to the sender. A run that reaches past the count is cut there and then runs on to the
// track's end symbol; it stops at the first element the track does not have, whatever the count says.
bool CMemo::KwSeqObjectRequestActuate(CVideoObjectMsg& msg)
{
    if (!msg.bfd.actuate ||
        (msg.argumentClass != AC_ABSOLUTE && msg.argumentClass != AC_EVENT && msg.argumentClass != AC_READ)) {
        return true;
    }
    // Both fields are needed: a request without them, empty or short, asks for nothing that can be answered.
    ByteReader reader = msg.Reader();
    const std::uint16_t wanted = reader.U16();
    const bool counted = reader.Ok();
    const std::uint16_t first = reader.U16();
    if (!reader.Ok()) {
        SYSTEM_ERROR("can't parse TUInt16 %s in ParseSeqObjRequestMsg.\n",
                     counted ? "obj.seqObjIndex" : "numObjects");
        SYSTEM_ERROR("memo - parse seq obj request msg error\n");
        ERROR_LOG("parser error in parse sequence object request message...\n");
        return false;
    }
    const std::uint16_t count = m_ptMemo->numSeqObjects.Get();
    CSequence* track = m_pMemoSequencer != nullptr ? m_pMemoSequencer->GetCurrentTrack() : nullptr;
    if (first >= count || track == nullptr || m_pCommandSender == nullptr || wanted == 0) {
        return true;
    }
    const bool cut = wanted > count - first;
    const std::uint32_t last = first + static_cast<std::uint32_t>(cut ? count - first : wanted) - 1;
    // A long run goes in slices between fields, every answer to the panel that asked. The run names the
    // track, not the memory, so that the play goes on in the gaps: it changes no element but the stop that it
    // put behind the first keyframe, which it takes out when it passes there. Where the run is to answer that
    // stop, the play waits in the gaps until it has, so that the answers are those of the track at the
    // request's start, and the run never holds an element across a gap that the play may take out.
    CFieldSlices slices(kUnitsPerSlice, track);
    if (const CSequenceObject* stop = track->FirstKeyframeStop();
        stop != nullptr && track->IndexOf(stop) >= static_cast<int>(first)) {
        CFieldSlices::HoldUntil(SlicesSubject(), stop);
    }
    const CSequenceObject* element = track->GetObject(first);
    for (std::uint32_t index = first; element != nullptr && index <= kLastElementIndex; ++index) {
        slices.Step(kUnitsPerAnswer);
        SendElement(*element, index, Route::Sender);
        CFieldSlices::Reached(element);
        if (index >= last && (!cut || element->IsSequenceEnd(PLAY_FORWARD))) {
            break;
        }
        element = element->GetNextObject(0);
    }
    return true;
}

// Outside edit mode the cursor moves only in the americanized mode, which first starts an edit of the preset
// register unless it is protected.
bool CMemo::KwCursorIndexActuate(CVideoObjectMsg& msg)
{
    if (!msg.IsSet()) {
        return true;
    }
    if (m_ptMemo->operationMode != OP_MODE_EDIT) {
        const CSystem* const system = CSystem::FindInstance();
        if (system == nullptr || !system->IsAmericanizedTMem() ||
            FileProtected(m_ptMemo->prstRegisterIndex) != 0) {
            return false;
        }
        RequestEdit();
    }
    if (!ActuateValue(msg, PartsOf(msg.keyword))) {
        return false;
    }
    const std::uint16_t count = m_ptMemo->numSeqObjects.Get();
    if (m_ptMemo->seqObjectIndex.Get() >= count) {
        m_ptMemo->seqObjectIndex = static_cast<std::uint16_t>(count > 0 ? count - 1 : 0);
    }
    if (m_pMemoSequencer != nullptr) {
        if (CSequence* track = m_pMemoSequencer->GetCurrentTrack()) {
            track->SetCursor(static_cast<int>(m_ptMemo->seqObjectIndex.Get()));
        }
    }
    return true;
}

void CMemo::KwCursorIndexCheck(CVideoObjectMsg& msg)
{
    if (msg.bfd.check) {
        m_ptMemo->seqObjectIndex = 1;
        msg.result = CHK_OK;
    }
}

void CMemo::KwCursorIndexFeedback(CVideoObjectMsg& msg)
{
    Answer(msg, m_ptMemo->seqObjectIndex);
}

bool CMemo::KwCursorTimeActuate(CVideoObjectMsg& msg)
{
    if (!msg.IsSet()) {
        return true;
    }
    ByteReader reader = msg.Reader();
    const BcdTime time = reader.Read<BcdTime>();
    if (reader.Ok()) {
        CActuate::GetInstance()->BinaryTime(m_ptMemo->cursorTimecode, TBinaryTime(time), msg.argumentClass);
    }
    return true;
}

void CMemo::KwCursorTimeCheck(CVideoObjectMsg& msg)
{
    if (msg.bfd.check) {
        m_ptMemo->cursorTimecode = TBinaryTime();
        msg.result = CHK_OK;
    }
}

void CMemo::KwCursorTimeFeedback(CVideoObjectMsg& msg)
{
    Answer(msg, m_ptMemo->cursorTimecode.ToBcd());
}

// In edit mode the track's cursor goes back to the cursor index when the view changes.
bool CMemo::KwViewActuate(CVideoObjectMsg& msg)
{
    if (!ActuateValue(msg, PartsOf(msg.keyword))) {
        return false;
    }
    if (msg.IsSet() && m_ptMemo->operationMode == OP_MODE_EDIT && m_pMemoSequencer != nullptr) {
        if (CSequence* track = m_pMemoSequencer->GetCurrentTrack()) {
            track->SetCursor(static_cast<int>(m_ptMemo->seqObjectIndex.Get()));
        }
    }
    return true;
}

void CMemo::KwModifyAllKeyframesCheck(CVideoObjectMsg& msg)
{
    if (msg.bfd.check) {
        msg.result = 255;
    }
}

// The countdown is the player's: only an impossible one goes, with or without the initialisation.
void CMemo::KwCountdownCheck(CVideoObjectMsg& msg)
{
    if (msg.bfd.check) {
        CActuate::GetInstance()->AnalogCheck(m_ptMemo->countdown, kFrameCount, false);
        msg.result = CHK_OK;
    }
}

bool CMemo::KwEffectDurationActuate(CVideoObjectMsg& msg)
{
    if (!msg.IsSet()) {
        return true;
    }
    ByteReader reader = msg.Reader();
    const BcdTime time = reader.Read<BcdTime>();
    if (!reader.Ok()) {
        return false;
    }
    const TBinaryTime before = m_ptMemo->effectDuration;
    CActuate::GetInstance()->BinaryTime(m_ptMemo->effectDuration, TBinaryTime(time), msg.argumentClass);
    // The working timeline, with its new duration, is what an undo of the next edit goes back to. A duration
    // that stays as it was leaves the undo register to the last edit.
    if (msg.argumentClass != AC_READ && m_pMemoSequencer != nullptr) {
        CAdvancedTimeline* const timeline = m_pMemoSequencer->GetCurrentTimeline();
        if (timeline != nullptr && m_ptMemo->effectDuration != before) {
            WriteRegister(*timeline, kUndoEditRegister, 0);
        }
        UpdateScaling(true);
    }
    return true;
}

void CMemo::KwEffectDurationCheck(CVideoObjectMsg& msg)
{
    if (msg.bfd.check) {
        m_ptMemo->effectDuration = TBinaryTime();
        msg.result = CHK_OK;
    }
}

void CMemo::KwEffectDurationFeedback(CVideoObjectMsg& msg)
{
    Answer(msg, m_ptMemo->effectDuration.ToBcd());
}

}  // namespace mixer
