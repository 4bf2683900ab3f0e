#include "mixer/recall/sequences/sequencer.h"

#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/base/time/binary_time.h"
#include "mixer/core/objects/video_object.h"
#include "mixer/core/scheduling/field_slices.h"
#include "mixer/recall/memories/memo_keywords.h"
#include "mixer/recall/memories/memo_state.h"
#include "mixer/recall/memories/memo_state_buffer.h"
#include "mixer/recall/memories/shell/memo_trace.h"
#include "mixer/recall/mix_description/nodes/mix_descr_trace.h"
#include "mixer/recall/sequences/elements/seq_memo_ifc.h"
#include "mixer/recall/sequences/elements/sequence_object.h"
#include "mixer/recall/sequences/sequence/sequence.h"
#include "mixer/recall/sequences/transitions/seq_transition.h"
#include "mixer/system/system.h"
#include "platform/io/console.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <limits>
#include <utility>

namespace mixer {
namespace {

constexpr std::uint32_t kNone = 0xFFFFFFFF;
constexpr std::uint32_t kDebugCalls = 0x1000;
constexpr int kPositionShift = 8;  // the tape position counts 1/256 field
constexpr int kWrapFields = 0x10000;
constexpr int kWrapPosition = kWrapFields << kPositionShift;
constexpr int kPositionLimit = 2 * kWrapPosition;
constexpr int kFramePosition = 2 << kPositionShift;
constexpr std::uint32_t kSecondsPerDay = 86400;

// The position moves in 64 bits and stops at the ends of its 32, so that cues which pile up before the
// player next runs cannot turn it round.
int MovedPosition(int position, std::int64_t by)
{
    return static_cast<int>(std::clamp<std::int64_t>(position + by, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

// Which way the tape position runs in timecode: +1 where it counts up, -1 where track 0 plays backwards.
int TimecodeDirection(const CAdvancedTimeline& timeline)
{
    const CSequence* track0 = timeline.GetTrack(0);
    return track0 == nullptr ? 1 : track0->TimecodeDirection();
}

// The play cursor is signed: a tape played back past its start shows the time of the day before, as a
// tape machine's timecode does.
TBinaryTime TimeOfDay(std::uint32_t fields)
{
    auto time = static_cast<std::int32_t>(fields);
    if (time < 0) {
        const auto rate = static_cast<std::uint32_t>(TBinaryTime::FieldsPerSecond()) & 0xFF;
        time += static_cast<std::int32_t>(rate * kSecondsPerDay);
    }
    return TBinaryTime(static_cast<std::uint32_t>(time));
}

bool Americanized()
{
    const CSystem* system = CSystem::FindInstance();
    return system != nullptr && system->IsAmericanizedTMem();
}

void PrintTime(bool total, std::uint32_t fields)
{
    const TBinaryTime time(fields);
    const int frames = time.fields / 2;
    const int field = time.fields % 2;
    if (total) {
        DebugPrint("Sequence total time: %02d:%02d:%02d:%02d.%01d\r\n", time.hours, time.minutes,
                   time.seconds, frames, field);
    } else {
        DebugPrint("Sequence cursor time: %02d:%02d:%02d:%02d.%01d\r\n", time.hours, time.minutes,
                   time.seconds, frames, field);
    }
}

}  // namespace

CSequencer::CSequencer(CSeqMemoIfc* memo, const char* name)
    : m_pMemo(memo), m_ownTimeline(memo, 0, name, kNone, nullptr)
{
    if (m_pMemo != nullptr) {
        m_pMemo->MemoState().numSeqObjects = 0;
        m_pMemo->MemoFeedback(static_cast<std::uint8_t>(MemoKeyword::TotalObjects));
    }
    m_ownTimeline.Attach(*this);
    TraceCall("CSequencer::CSequencer (CMemo *, const char *)");
}

CSequencer::~CSequencer()
{
    // Its tracks go in one piece: a destructor is not left between two slices.
    const CFieldSlices::InOnePiece onePiece;
    TraceCall("CSequencer::~CSequencer ()");
    m_pCurrentTimeline->RemoveTracks();
    m_pCurrentTimeline->Detach(*this);
    if (m_pCurrentTimeline != &m_ownTimeline) {
        m_ownTimeline.Detach(*this);
    }
}

const char* CSequencer::GetName() const
{
    static std::array<char, 64> s_name{};
    const CVideoObject* memo = m_pMemo == nullptr ? nullptr : m_pMemo->AsVideoObject();
    std::snprintf(s_name.data(), s_name.size(), "%s_SEQ", memo == nullptr ? "" : memo->GetName());
    return s_name.data();
}

bool CSequencer::OnShowState()
{
    TraceCall("TBool CSequencer::OnShowState ()");
    os::printf("------------------------------- CSequencer -----------------------------------\n");
    os::printf("Current sequence:\n");
    if (const CSequence* track = GetCurrentTrack()) {
        for (const CSequenceObject* element = track->GetFirstObject(); element != nullptr;
             element = element->GetNextObject(0)) {
            element->Printf();
        }
    }
    os::printf("End current sequence.\n");
    os::printf("------------------------------------------------------------------------------\n");
    return true;
}

void CSequencer::TraceCall(const char* signature) const
{
    constexpr std::uint32_t kCallsLevel = 3;
    if (GetDebugLevel() > kCallsLevel && (GetDebug() & kDebugCalls) != 0) {
        DebugPrint("%s\n", signature);
    }
}

void CSequencer::AccessDenied(CSequence*, std::uint16_t) {}

CSequence* CSequencer::GetCurrentTrack()
{
    CSequence* track = m_pCurrentTimeline->GetTrack(-1);
    ASSERT_TEXT(track != nullptr, "m_pCurrentTimeline->GetTrack ()");
    return track;
}

const CSequence* CSequencer::GetCurrentTrack() const
{
    const CSequence* track = std::as_const(*m_pCurrentTimeline).GetTrack(-1);
    ASSERT_TEXT(track != nullptr, "m_pCurrentTimeline->GetTrack ()");
    return track;
}

bool CSequencer::IsCurrentTrack(const CSequence& sequence) const
{
    return std::as_const(*m_pCurrentTimeline).GetTrack(-1) == &sequence;
}

bool CSequencer::Detach(CAdvancedTimeline& timeline)
{
    if (&timeline != m_pCurrentTimeline) {
        return false;
    }
    timeline.Detach(*this);
    m_pCurrentTimeline = &m_ownTimeline;
    m_ownTimeline.Attach(*this);
    TellCurrentTrack();
    return true;
}

int CSequencer::Play()
{
    const std::uint8_t mode =
        m_pMemo == nullptr ? std::uint8_t{OP_MODE_ATL} : m_pMemo->MemoState().operationMode;
    return m_pCurrentTimeline->Play(m_pMemo, mode);
}

int CSequencer::Play(std::uint32_t relTick, CFixpoint relFrac, std::uint32_t window,
                     std::uint8_t stopAtKeyframe)
{
    std::uint8_t mode = m_pMemo == nullptr ? std::uint8_t{OP_MODE_AUTO} : m_pMemo->MemoState().operationMode;
    if (mode == OP_MODE_CUT && m_tapeMode != 0) {
        mode = OP_MODE_FADE;
    }
    return m_pCurrentTimeline->Play(m_pMemo, relTick, relFrac, window, mode, stopAtKeyframe);
}

int CSequencer::Play(std::uint32_t now, std::uint32_t window)
{
    CSequence* track = GetCurrentTrack();
    if (track == nullptr) {
        return 0;
    }
    if (track->PlayStartTick() == kNone) {
        track->SetPlayStartTick(now);
    }
    const std::uint32_t elapsed = now - track->PlayStartTick();
    m_elapsedTicks = elapsed;
    std::uint32_t rel = elapsed;
    CFixpoint frac;
    const std::uint32_t length = track->PlayLength();
    const std::uint32_t total = track->Eot();
    if (length != total && length != 0) {
        // The sequence is played in its play length: the time runs at total / length.
        CFixpoint part;
        const std::uint32_t whole = part.fraction(elapsed, length, 0);
        const std::uint64_t scaled = std::uint64_t{part.Raw()} * total;
        rel = whole * total + static_cast<std::uint32_t>(scaled >> 32);
        frac = CFixpoint(static_cast<std::uint32_t>(scaled));
    }
    return Play(rel, frac, window, m_stopKeyframeNumber >= 0 ? 1 : 0);
}

int CSequencer::Play(std::uint32_t now, int, std::uint32_t window)
{
    if (m_tapeMode == 0) {
        return Play(now, window);
    }
    if (m_tapeLastTick == kNone) {
        m_tapeLastTick = now;
    }
    if (m_tapeSpeed == 0 && m_tapeCuePending == 0) {
        m_tapeLastTick = now;
        return 0;
    }
    m_tapePosition += static_cast<int>((now - m_tapeLastTick) & 0x7FFFFFFF) * m_tapeSpeed;
    m_tapeLastTick = now;
    m_tapeCuePending = 0;
    if (m_tapeSpeed != 0) {
        m_tapeRan = 1;
    }
    if (m_tapeEot != kNone) {
        const int end = static_cast<int>(m_tapeEot << kPositionShift);
        if (m_tapePosition < 0) {
            m_tapePosition = 0;
            TurnAtRunStart();
        } else if (m_tapePosition > end) {
            m_tapePosition = end;
        }
    }
    // Positions stay small: the track's time base moves instead.
    CSequence* track0 = m_pCurrentTimeline->GetTrack(0);
    if (m_tapePosition < 0) {
        if (track0 != nullptr) {
            track0->PlayOffset(kWrapFields);
        }
        m_tapePosition += kWrapPosition;
        m_rangeStart += kWrapFields;
        m_rangeEnd += kWrapFields;
    } else if (m_tapePosition > kPositionLimit) {
        if (track0 != nullptr) {
            track0->PlayOffset(-kWrapFields);
        }
        m_tapePosition -= kWrapPosition;
        m_rangeStart -= kWrapFields;
        m_rangeEnd -= kWrapFields;
    }
    if (sPrintPos != 0) {
        os::printf("pos %08x\n", static_cast<unsigned>(m_tapePosition));
    }
    const auto position = static_cast<std::uint32_t>(m_tapePosition);
    return Play(position >> kPositionShift, CFixpoint(position << (32 - kPositionShift)), window,
                m_stopKeyframeNumber >= 0 ? 1 : 0);
}

int CSequencer::Play(CFixpoint position, std::uint32_t window)
{
    const bool stepping = m_stopKeyframeNumber >= 0;
    std::uint32_t length = m_rangeEnd - m_rangeStart;
    if (!stepping) {
        const CSequence* track = GetCurrentTrack();
        length = track == nullptr ? 0 : track->Eot();
    }
    std::uint32_t time = length;
    CFixpoint frac;
    if (position != CFixpoint(kNone)) {
        const std::uint64_t product = std::uint64_t{position.Raw()} * length;
        time = static_cast<std::uint32_t>(product >> 32);
        frac = CFixpoint(static_cast<std::uint32_t>(product));
    }
    if (stepping && time <= kNone - m_rangeStart) {
        time += m_rangeStart;
    }
    return Play(time, frac, window, stepping ? 1 : 0);
}

// A wait with no time of its own in the range (for the operator, a GPI, a time of day or a timecode) holds
// the run's clock while the track stands in it, so that the run goes on from the wait to the next keyframe in
// the time that is left; a wait for a time is counted in the range and runs with the clock.
bool CSequencer::HeldOutsideRange() const
{
    if (m_pMemo == nullptr) {
        return false;
    }
    const TMemo& state = m_pMemo->MemoState();
    return state.waitStatus != WAIT_STATE_RUNNING && state.waitForWhat != WAIT_TIME;
}

int CSequencer::Play(CFixpoint, std::uint32_t now, std::uint32_t window)
{
    if (m_stopKeyframeNumber < 0 || m_rangeStartTick == kNone) {
        return 0;
    }
    if (m_rangeLastTick != kNone && HeldOutsideRange()) {
        m_rangeStartTick += now - m_rangeLastTick;
    }
    m_rangeLastTick = now;
    const std::uint32_t elapsed = now - m_rangeStartTick;
    const std::uint32_t length = m_rangeEnd - m_rangeStart;
    if (elapsed < length) {
        return Play(CFixpoint(elapsed, length, 0), window);
    }
    if (elapsed == length) {
        return Play(CFixpoint(kNone), window);
    }
    // A wait on the way may have put the keyframe behind the range: the run goes on at normal speed until
    // the track halts there, or ends.
    return Play(m_rangeStart + elapsed, CFixpoint(), window, 1);
}

int CSequencer::PreparePlay(EPlayDirection direction, std::uint8_t stopAtFirstKeyframe)
{
    TraceCall("int CSequencer::PreparePlay (EPlayDirection, unsigned char)");
    if (m_pMemo == nullptr) {
        return -1;
    }
    const TMemo& state = m_pMemo->MemoState();
    const int mode = state.operationMode;
    // The look for keyframes walks every track of a big edit list, as the reset below does: the two go in
    // one sequence of slices, so that the look does not add to the reset's first slice. The memory waits
    // meanwhile.
    CFieldSlices slices(CAdvancedTimeline::kTracksResetPerSlice, m_pMemo);
    const bool hasKeyframes = m_pCurrentTimeline->HasKeyframes(&slices);
    const bool dissolve = Americanized() && state.effectDissolve != 0;
    CSequence* track0 = m_pCurrentTimeline->GetTrack(0);
    if (track0 != nullptr && m_pCurrentTimeline->IsSnapshot()) {
        if (mode == OP_MODE_AUTO || mode == OP_MODE_FADE || dissolve) {
            if (auto* transition = dynamic_cast<CSeqTransition*>(track0->GetTransition(0))) {
                const std::uint32_t frames =
                    mode == OP_MODE_AUTO ? std::uint32_t{state.autoTime}
                                         : static_cast<std::uint32_t>(TBinaryTime::FieldsPerSecond()) / 2;
                transition->ChangeTransitionTime(frames);
            }
        }
    } else if (track0 != nullptr) {
        if (dissolve) {
            auto* transition = dynamic_cast<CSeqTransition*>(
                direction == PLAY_FORWARD ? track0->GetFirstTransition() : track0->GetLastTransition());
            if (transition != nullptr && transition->GetDuration(m_pMemo) == 0) {
                transition->ChangeTransitionTime(state.autoTime);
            }
        }
        if (hasKeyframes && stopAtFirstKeyframe != 0) {
            track0->StopAtFirstKeyframe(m_pMemo, direction);
        }
    }
    m_pCurrentTimeline->Reset(m_pMemo, direction);
    m_elapsedTicks = 0;
    m_stopKeyframeNumber = -1;
    m_rangeStart = 0;
    m_rangeEnd = 0;
    m_rangeStartTick = kNone;
    m_rangeLastTick = kNone;
    CSequence* track = GetCurrentTrack();
    if (track != nullptr && mode == OP_MODE_AUTO) {
        track->SetPlayLength(2 * std::uint32_t{state.autoTime});
    }
    if (track != nullptr && (mode == OP_MODE_AUTO || mode == OP_MODE_FADE) && track->Eot() == kNone) {
        if (!(m_pMemo->StopAtNextKeyframeLatch() != 0 && hasKeyframes)) {
            return -1;
        }
    }
    if (hasKeyframes) {
        m_pMemo->AutoRecallInit();
    }
    m_tapeMode = 0;
    m_tapeDirection = direction;
    m_tapeSpeed = 0;
    m_tapePosition = 0;
    m_tapeLastTick = kNone;
    m_tapeRan = 0;
    m_tapeEot = m_pCurrentTimeline->Eot();
    ReportTapeStatus();
    return 0;
}

int CSequencer::Continue()
{
    TraceCall("int CSequencer::Continue ()");
    CSequence* track0 = m_pCurrentTimeline->GetTrack(0);
    return track0 == nullptr ? 0 : track0->Continue(m_pMemo);
}

void CSequencer::StopAtNextKeyframe(std::uint32_t now)
{
    ++m_stopKeyframeNumber;
    m_rangeStart = m_rangeEnd;
    if (CSequence* track0 = m_pCurrentTimeline->GetTrack(0)) {
        track0->ControlPlayDirection(nullptr, OP_MODE_FADE, CSequence::kEffectiveDirection);
        m_rangeEnd = track0->Eot(1, 0);
    }
    m_rangeStartTick = now;
    m_rangeLastTick = kNone;
    if (sPrintPos != 0) {
        os::printf("CSequencer::StopAtNextKeyframe #%d start %d stop %d eot %d.\n", m_stopKeyframeNumber,
                   static_cast<int>(m_rangeStart), static_cast<int>(m_rangeEnd), static_cast<int>(m_tapeEot));
    }
}

void CSequencer::StopAtPreviousKeyframe()
{
    --m_stopKeyframeNumber;
    m_rangeEnd = m_rangeStart;
    if (CSequence* track0 = m_pCurrentTimeline->GetTrack(0)) {
        track0->Eot(0, 1);
    }
    if (sPrintPos != 0) {
        os::printf("CSequencer::StopAtPreviousKeyframe #%d start %d stop %d eot %d.\n", m_stopKeyframeNumber,
                   static_cast<int>(m_rangeStart), static_cast<int>(m_rangeEnd), static_cast<int>(m_tapeEot));
    }
}

bool CSequencer::StoppedAtKeyframe() const
{
    auto* track0 = const_cast<CSequence*>(std::as_const(*m_pCurrentTimeline).GetTrack(0));
    const bool stopped = m_stopKeyframeNumber >= 0 && track0 != nullptr && track0->Eot(0, 0) == 0;
    if (sPrintPos != 0) {
        os::printf("CSequencer::StoppedAtKeyframe #%d start %d stop %d eot %d.\n", m_stopKeyframeNumber,
                   static_cast<int>(m_rangeStart), static_cast<int>(m_rangeEnd), static_cast<int>(m_tapeEot));
    }
    return stopped;
}

void CSequencer::ReportTapeStatus()
{
    if (m_pMemo != nullptr) {
        m_pMemo->TapeStatus(m_tapeMode, m_tapeDirection, m_tapeSpeed, m_tapeSavedSpeed);
    }
}

void CSequencer::TapeSpeed(int speed, std::uint8_t tapeMode)
{
    if (sPrintPos != 0) {
        os::printf("CSequencer::TapeSpeed %d (%d)\n", speed, tapeMode);
    }
    m_tapeSpeed = m_tapeDirection == PLAY_REVERSE ? -speed : speed;
    m_tapeSavedSpeed = 0;
    m_tapeMode |= tapeMode;
    ReportTapeStatus();
}

// A pause keeps the running speed, a second one resumes it, and a pause while stopped starts at `speed`.
void CSequencer::TapePause(int speed)
{
    if (m_tapeSpeed == 0 && m_tapeSavedSpeed == 0) {
        m_tapeSavedSpeed = speed;
    }
    std::swap(m_tapeSpeed, m_tapeSavedSpeed);
    ReportTapeStatus();
}

// A step is played at once, as a cue is, so that each step shows its field. It counts in timecode, as a cue
// does: a step forward goes on in the sequence's time also while the track plays backwards.
void CSequencer::TapeStep(int fields)
{
    m_tapeSpeed = 0;
    m_tapeCuePending = 1;
    const int direction = TimecodeDirection(*m_pCurrentTimeline);
    m_tapePosition = MovedPosition(m_tapePosition, std::int64_t{direction} * fields * (1 << kPositionShift));
    if (m_tapePosition < 0) {
        m_tapePosition = 0;
        TurnAtRunStart();
    }
    ReportTapeStatus();
}

void CSequencer::TapeCue(int frames)
{
    m_tapeSpeed = 0;
    m_tapeCuePending = 1;
    const int direction = TimecodeDirection(*m_pCurrentTimeline);
    m_tapePosition = MovedPosition(m_tapePosition, std::int64_t{direction} * frames * (1 << kPositionShift));
    m_tapePosition -= m_tapePosition % kFramePosition;
    if (m_tapePosition < 0) {
        m_tapePosition = 0;
        TurnAtRunStart();
    }
    ReportTapeStatus();
}

// The tape position cannot go below the place where the run began, the end of the track that the run started
// from. A tape that has run there and is moved on past it has come to the end of its travel: track 0 turns
// round where it stands, the transition it stands in finishes into its keyframe and the play runs into that
// end and stops, as a move onto the end does. A run that has come back to its start from further on turned
// when its time went back, and stops there without this.
void CSequencer::TurnAtRunStart()
{
    // A run that the transport did not start (a select of the register to program) plays in real time, not
    // from the tape position: a step does not drive it, and it runs on as it ran.
    if (m_tapeMode == 0) {
        return;
    }
    // A run that steps or a goto brought to its start, and that has not run from there, stands at the start
    // as they left it: turned there, it would end without putting more of its register on air, and more
    // steps back would stop and start it by turns.
    if (m_tapeRan == 0) {
        return;
    }
    CSequence* track0 = m_pCurrentTimeline->GetTrack(0);
    if (track0 != nullptr && track0->HasPlayedAnElement()) {
        // The move runs against the way the tape position counts.
        const EPlayDirection towards = track0->TimecodeDirection() < 0 ? PLAY_FORWARD : PLAY_REVERSE;
        track0->ControlPlayDirection(m_pMemo, OP_MODE_FADE, towards);
    }
}

std::uint32_t CSequencer::ElapsedTicks()
{
    return ++m_elapsedTicks;
}

void CSequencer::DoAutoDissolve(const CSeqInterpolator& interpolator)
{
    TraceCall("void CSequencer::DoAutoDissolve (const CSeqInterpolator &)");
    if (CMemoStateBuffer* buffer = CMemoStateBuffer::GetInstance(1)) {
        buffer->Dissolve(interpolator, this, GetCurrentTrack());
    }
}

void CSequencer::_NumSeqObjects(CSequence& sequence, int count)
{
    if (m_pMemo == nullptr || !IsCurrentTrack(sequence)) {
        return;
    }
    m_pMemo->MemoState().numSeqObjects = static_cast<std::uint16_t>(count);
    m_pMemo->MemoFeedback(static_cast<std::uint8_t>(MemoKeyword::TotalObjects));
}

void CSequencer::_TotalTime(CSequence& sequence, std::uint32_t fields)
{
    if (m_pMemo == nullptr || !IsCurrentTrack(sequence)) {
        return;
    }
    TMemo& state = m_pMemo->MemoState();
    const TBinaryTime total(fields);
    state.totalTimecode = total;
    m_pMemo->MemoFeedback(static_cast<std::uint8_t>(MemoKeyword::TotalTime));
    if (state.effectDuration.Fields() != 0 && state.effectDuration != total) {
        state.effectDuration = total;
        m_pMemo->MemoFeedback(static_cast<std::uint8_t>(MemoKeyword::EffectDuration));
    }
    if (Traces(2)) {
        PrintTime(true, fields);
    }
}

void CSequencer::_CursorIndex(CSequence& sequence, int index, CSequenceObject* element)
{
    if (m_pMemo == nullptr || !IsCurrentTrack(sequence)) {
        return;
    }
    TMemo& state = m_pMemo->MemoState();
    state.seqObjectIndex = static_cast<std::uint16_t>(index);
    m_pMemo->MemoFeedback(static_cast<std::uint8_t>(MemoKeyword::CursorIndex));
    if (state.operationMode == OP_MODE_EDIT && state.show != 0) {
        if (element == nullptr) {
            element = sequence.GetObject(index);
        }
        if (element != nullptr && (element != m_pLastViewed || state.show != m_lastShow)) {
            element->View(m_pMemo);
        }
        m_pLastViewed = element;
    }
    m_lastShow = state.show;
}

void CSequencer::_CursorTime(CSequence& sequence, std::uint32_t fields)
{
    if (m_pMemo == nullptr || !IsCurrentTrack(sequence)) {
        return;
    }
    m_pMemo->MemoState().cursorTimecode = TimeOfDay(fields);
    m_pMemo->MemoFeedback(static_cast<std::uint8_t>(MemoKeyword::CursorTime));
    if (Traces(2)) {
        PrintTime(false, fields);
    }
}

void CSequencer::_TapeTime(CSequence& sequence, std::uint32_t fields)
{
    if (m_pMemo == nullptr || !IsCurrentTrack(sequence)) {
        return;
    }
    // Each track tells its time as it is stepped, and the memory shows the last one told. A track behind
    // the first that holds no time, as one that an edit left empty, always stands at 0: it would hold the
    // memory's tape time there while the timeline's own time runs.
    if (sequence.Eot() == 0 && std::as_const(*m_pCurrentTimeline).GetTrack(0) != &sequence) {
        return;
    }
    m_pMemo->MemoState().vtrCtl.tc = TimeOfDay(fields).ToBcd();
    m_pMemo->MemoFeedback(static_cast<std::uint8_t>(MemoKeyword::Last));
}

void CSequencer::_InsideLoop(CSequence& sequence, std::uint8_t inside)
{
    if (m_pMemo == nullptr || !IsCurrentTrack(sequence)) {
        return;
    }
    m_pMemo->MemoState().loop = inside;
    m_pMemo->MemoFeedback(static_cast<std::uint8_t>(MemoKeyword::Loop));
}

void CSequencer::_StopSequencePlay(CSequence& sequence, std::uint8_t keep)
{
    if (sPrintAtl != 0) {
        os::printf("StopSequencePlay %d\n", keep);
    }
    TraceCall("void CSequencer::_StopSequencePlay (CSequence &, unsigned char)");
    if (m_pMemo == nullptr || !IsCurrentTrack(sequence) || keep != 0) {
        return;
    }
    m_pMemo->StopOperation();
}

bool CSequencer::_Synchronize(CSequence& sequence, int units)
{
    TraceCall("TBool CSequencer::_Synchronize (CSequence &, int)");
    if (units == 0 || std::as_const(*m_pCurrentTimeline).GetTrack(0) != &sequence) {
        return false;
    }
    if (sPrintAtl != 0) {
        os::printf("CSequencer::Synchronize %d\n", units);
    }
    m_pCurrentTimeline->SyncContinue(units);
    return true;
}

// The timeline held before lets go of the player track by track, within the slices of the request that
// attaches the new one: a memory at rest may hold a working edit list of thousands of tracks. A task
// unwound from a gap on the way finishes the change in one piece, so that the player never stays between
// two timelines, held by neither.
void CSequencer::_Attach(CAdvancedTimeline& timeline)
{
    ChangeTimeline(*m_pCurrentTimeline, timeline);
}

// The player goes back to its own timeline, the tracks of both let go and taken in the slices of the request
// that gives the timeline back (a big edit's end); as above, a task unwound from a gap finishes in one piece.
void CSequencer::_Detach(CAdvancedTimeline& timeline)
{
    if (&timeline != m_pCurrentTimeline) {
        return;
    }
    if (m_pMemo != nullptr) {
        m_pMemo->Detach(timeline, 1);
    }
    ChangeTimeline(timeline, m_ownTimeline);
}

void CSequencer::ChangeTimeline(CAdvancedTimeline& before, CAdvancedTimeline& after)
{
    const auto change = [this, &before, &after] {
        before.Detach(*this);
        m_pCurrentTimeline = &after;
        after.Attach(*this);
        TellCurrentTrack();
    };
    struct FinishOnUnwind
    {
        ~FinishOnUnwind()
        {
            if (std::uncaught_exceptions() > unwinding) {
                const CFieldSlices::InOnePiece onePiece;
                finish();
            }
        }
        const decltype(change)& finish;
        int unwinding = std::uncaught_exceptions();
    };
    const FinishOnUnwind guard{change};
    change();
}

// Another timeline became current: the memory counts, places its cursor and times by its track from now on,
// not by the one it held before. The bank stays as it stands; an edit's view of the element at the cursor
// waits for the operator's next move.
void CSequencer::TellCurrentTrack()
{
    CSequence* const track = m_pCurrentTimeline->GetTrack(-1);
    if (m_pMemo == nullptr || track == nullptr) {
        return;
    }
    TMemo& state = m_pMemo->MemoState();
    const std::uint8_t show = std::exchange(state.show, 0);
    track->TellElements(m_pMemo);
    state.show = show;
}

void CSequencer::_Reset()
{
    m_pLastViewed = nullptr;
    m_lastShow = 0;
}

}  // namespace mixer
