// The play engine of a sequence: it walks the element list in time. The caller hands it a relative time that
// grows from step to step (or shrinks, for reverse play in fade and timeline modes); elements are prepared,
// executed and finished so that each starts when the relative time reaches the sum of the durations before
// it. Late transitions are compressed so that they still end on time. Times are fields with a fraction.
#include "mixer/recall/mix_description/nodes/mix_descr_trace.h"
#include "mixer/recall/sequences/elements/seq_memo_ifc.h"
#include "mixer/recall/sequences/elements/seq_trace.h"
#include "mixer/recall/sequences/elements/sequence_object.h"
#include "mixer/recall/sequences/sequence/sequence.h"
#include "mixer/recall/sequences/sequence/sequence_chain.h"
#include "mixer/recall/sequences/sequence_client.h"
#include "mixer/recall/sequences/structure/seq_extern_sequence.h"
#include "mixer/recall/sequences/structure/seq_loop.h"
#include "platform/io/console.h"
#include "platform/kernel/clock.h"

#include <array>

namespace mixer {

namespace {

using namespace sequence_chain;

constexpr std::size_t kMaxLoopDepth = 100;

const char* NameOf(const CSequenceObject* element)
{
    return element == nullptr ? "" : element->GetName();
}

// An extern sequence that has its list is no place to stand: play goes into the list, and the time of the
// step says how far.
bool PlaysNestedList(const CSequenceObject& element)
{
    const auto* plays = dynamic_cast<const CSeqExternSequence*>(&element);
    return plays != nullptr && plays->Nested() != nullptr;
}

}  // namespace

CSequenceObject* CSequence::Reset(CSeqMemoIfc* memo, EPlayDirection direction, std::uint32_t tlid,
                                  std::uint8_t attach)
{
    m_tlid = tlid;
    m_followPending = 0;
    ForgetFollowWay();
    for (CSequenceObject* element = m_pFirstObject; element != nullptr; element = element->GetNextObject(0)) {
        element->SetState(CSequenceObject::STOPPED);
        element->Reset(memo);
    }
    m_pCurrentObject = direction == PLAY_REVERSE ? m_pLastObject : m_pFirstObject;
    m_pPrevStopKeyframe = nullptr;
    m_pNextStopKeyframe = nullptr;
    m_leaveStopFirst = 0;
    m_totalTime = GetDuration(memo, 1);
    m_playLength = m_totalTime;
    m_playStartTick = kEndless;
    m_pFirstPlayed = nullptr;
    m_exeTick = 0;
    m_exeFrac = CFixpoint();
    m_delayTicks = 0;
    m_delayFrac = CFixpoint();
    m_waitPending = 0;
    m_playEnded = 0;
    m_direction = direction;
    m_lastRelTick = 0;
    m_lastRelFrac = CFixpoint();
    m_reversed = 0;
    // A run backwards starts at the end of the track. The halt that play put behind the first keyframe waits
    // for the operator, which leaves the track's length open, but it takes none of the track's time: the end
    // lies where the other elements put it, not at time 0, and the tape time stops there, at either end, when
    // the run comes to it.
    m_cursorEnd = m_totalTime;
    if (m_cursorEnd == kEndless && m_pFirstKeyframeStop != nullptr) {
        m_cursorEnd = GetDuration(memo, 1, m_pFirstKeyframeStop);
    }
    m_cursorTime = direction != PLAY_FORWARD && m_cursorEnd != kEndless ? m_cursorEnd : 0;
    m_cursorFrac = CFixpoint();
    CSequenceClient::Reset(m_pClient);
    if (attach != 0) {
        AttachTree(1);
    }
    return m_pCurrentObject;
}

// Loops nest in a stack of running sums: a loop end multiplies the time of its body by its count.
std::uint32_t CSequence::GetDuration(CSeqMemoIfc* memo, std::uint8_t strict, const CSequenceObject* timeless)
{
    std::array<std::uint32_t, kMaxLoopDepth> sums{};
    std::size_t depth = 0;
    bool known = true;
    WalkSlices slices(m_pFirstKeyframeStop);
    for (CSequenceObject* element = m_pFirstObject; element != nullptr; element = element->GetNextObject(0)) {
        slices.Element(element);
        element->SetAbsoluteTime(sums[depth]);
        const std::uint32_t frames = element == timeless ? 0 : element->GetDuration(memo);
        if (frames != kEndless) {
            sums[depth] += 2 * frames;
        } else {
            known = false;
        }
        if (element->IsLoopBegin(PLAY_FORWARD)) {
            if (depth < kMaxLoopDepth - 1) {
                sums[depth + 1] = sums[depth];
                ++depth;
            }
        } else if (element->IsLoopEnd(PLAY_FORWARD) && depth > 0) {
            const auto* loop = dynamic_cast<const CSeqLoop*>(element);
            const std::uint32_t count = loop == nullptr ? 1 : loop->LoopCount();
            const std::uint32_t body = sums[depth] - sums[depth - 1];
            if (count != 0) {
                sums[depth - 1] += count * body;
            } else {
                known = false;
                if (strict == 0) {
                    sums[depth - 1] += body;
                }
            }
            --depth;
        }
    }
    return strict != 0 && !known ? kEndless : sums[0];
}

std::uint32_t CSequence::UpdateTotalTime(CSeqMemoIfc* memo)
{
    const std::uint32_t total = GetDuration(memo, 0);
    TotalTime(total);
    UpdateCursorTime();
    return total;
}

bool CSequence::IsStopKeyframe(const CSequenceObject* element, std::uint8_t stopAtKeyframe) const
{
    if (stopAtKeyframe == 0) {
        return false;
    }
    if (m_reversed != 0) {
        return element == m_pPrevStopKeyframe;
    }
    return element == m_pNextStopKeyframe && (m_leaveStopFirst == 0 || element != m_pCurrentObject);
}

// One call of Play: what it was asked, and how far it has come.
struct CSequence::PlayStep
{
    // Read for every track of an edit list in each field: a plain read, which takes no look at the host's
    // clock.
    std::uint32_t Now() const { return os::tickNow() + static_cast<std::uint32_t>(tickOffset); }

    CSeqMemoIfc* memo = nullptr;
    std::uint32_t relTick = 0;
    CFixpoint relFrac;
    std::uint32_t window = 0;
    int mode = 0;
    int tickOffset = 0;
    CSequenceObject* stopAt = nullptr;
    std::uint8_t stopAtKeyframe = 0;
    std::uint32_t cur = 0;  // the tick now, moved by the offset
    std::uint32_t end = 0;
    PlayStop stop = PlayStop::None;
    bool go = true;
    int result = 0;
};

int CSequence::Play(CSeqMemoIfc* memo, std::uint32_t relTick, CFixpoint relFrac, std::uint32_t window,
                    int mode, int tickOffset, CSequenceObject* stopAt, std::uint8_t stopAtKeyframe)
{
    PlayStep step{.memo = memo,
                  .relTick = relTick,
                  .relFrac = relFrac,
                  .window = window,
                  .mode = mode,
                  .tickOffset = tickOffset,
                  .stopAt = stopAt,
                  .stopAtKeyframe = stopAtKeyframe};
    step.cur = step.Now();
    step.end = step.cur + window;
    if (!BeginPlayStep(step)) {
        return 0;
    }
    // The share of a field counts every pass of the field's follow: the tracks that wait for each other
    // make several.
    if (m_followingCursor != 0 && m_followTick != os::tickNow()) {
        m_followTick = os::tickNow();
        m_followedInField = 0;
    }
    while (m_pCurrentObject != nullptr && step.go) {
        if (m_followingCursor != 0 && m_followWhole == 0 && ++m_followedInField > kFollowElementsPerField) {
            m_followPending = 1;
            break;
        }
        CSequenceObject* element = m_pCurrentObject;
        TakeEndedWait(step);
        step.stop = PlayStopBefore(step);
        if (step.stop != PlayStop::None) {
            break;
        }
        bool waitedBefore = StartElement(step, *element);
        RunElement(step, *element, waitedBefore);
        const bool finished = FinishElements(step, element, waitedBefore);
        // An element that neither finished nor moved on cannot get further at the same relative time: one
        // more pass would only run it again, with the video lock held. A command trigger that has nothing to
        // send stayed prepared this way.
        if (!finished && m_pCurrentObject == element && !element->Executed()) {
            step.go = false;
        }
        step.cur = step.Now();
    }
    return EndPlayStep(step);
}

bool CSequence::BeginPlayStep(PlayStep& step)
{
    if (sPrintAtl != 0) {
        os::printf("CSequence::Play %p %s rel %d, curr %d, end %d, exe %d\n",
                   static_cast<void*>(m_pCurrentObject), NameOf(m_pCurrentObject),
                   static_cast<int>(step.relTick), static_cast<int>(step.cur), static_cast<int>(step.end),
                   static_cast<int>(m_exeTick));
    }
    const bool tracesRel = sPrintRel != 0 && m_pCurrentObject != nullptr && !m_pCurrentObject->Waiting();
    if (tracesRel) {
        os::printf("relTick %d.%08x\n", static_cast<int>(step.relTick), step.relFrac.Raw());
    }
    if (!ControlPlayDirection(step.memo, step.relTick, step.relFrac, step.mode, kEffectiveDirection)) {
        return false;
    }
    if (tracesRel) {
        os::printf("relTick %d.%08x %c obj %p exeTick %d\n", static_cast<int>(step.relTick),
                   step.relFrac.Raw(), Sign(m_reversed != 0), static_cast<void*>(m_pCurrentObject),
                   static_cast<int>(m_exeTick));
    }
    return true;
}

// A wait that ended under tape control lets the next element start now. This comes before the time gate:
// the wait's own time may have run ahead of the tape, which stops at the end of the track, and the element
// behind it would never be due.
void CSequence::TakeEndedWait(const PlayStep& step)
{
    if (m_waitPending == 0) {
        return;
    }
    if (sPrintRel != 0 && static_cast<std::int32_t>(step.relTick - m_exeTick) > 0) {
        os::printf("Wait finished %d fields too late\n", static_cast<int>(step.relTick - m_exeTick));
    }
    m_exeTick = step.relTick;
    m_exeFrac = step.relFrac;
    m_waitPending = 0;
}

// Why the step goes no further before the current element: it is not due yet, or the step's time is up.
CSequence::PlayStop CSequence::PlayStopBefore(const PlayStep& step) const
{
    const bool due = static_cast<std::int32_t>(step.relTick) > static_cast<std::int32_t>(m_exeTick) ||
                     (step.relTick == m_exeTick && step.relFrac >= m_exeFrac);
    if (!due) {
        return PlayStop::Time;
    }
    if (!(step.cur <= step.end && step.cur + step.window >= step.end)) {
        return PlayStop::Window;
    }
    return PlayStop::None;
}

// Prepares an element that has not run yet. True when it was waiting already.
bool CSequence::StartElement(PlayStep& step, CSequenceObject& element)
{
    if (m_pFirstPlayed == nullptr && (element.IsTransition() || element.IsKeyframe())) {
        m_pFirstPlayed = &element;
    }
    if (sPrintRel != 0 && !element.Waiting()) {
        os::printf("Play %d %s state %d\n", static_cast<int>(Register()), element.GetName(), element.State());
    }
    if (element.Stopped()) {
        element.PrepareExecute(step.memo, m_direction);
    }
    const bool waitedBefore = element.Waiting();
    step.go = element.Executed() && !IsStopKeyframe(&element, step.stopAtKeyframe);
    if (sPrintRel != 0 && element.Executed() && IsStopKeyframe(&element, step.stopAtKeyframe)) {
        os::printf("Stopped at keyframe (%c).\n", Sign(m_reversed != 0));
    }
    return waitedBefore;
}

// Lets a prepared or waiting element through the synchronisation of the tracks, runs it for the time that
// has elapsed, and notes when a wait begins.
void CSequence::RunElement(PlayStep& step, CSequenceObject& element, bool& waitedBefore)
{
    if (element.Prepared() && !FollowsTime(step.mode)) {
        AdjustTransitionStartDelay(step.relTick, step.relFrac);
    }
    if (element.Prepared() || element.Waiting()) {
        const int granted = element.SyncContinue(m_synchronize != 0 ? m_syncCount : 1);
        m_syncCount -= granted;
        if (!element.Prepared() && !element.Waiting()) {
            step.go = true;
            waitedBefore = false;
        }
    }
    if (element.Prepared() || element.Waiting() || element.Executing()) {
        ExecuteElement(step, element);
    }
    if (element.Waiting() && !waitedBefore) {
        m_waitStartTick = step.cur - static_cast<std::uint32_t>(step.tickOffset);
        if (sPrintRel != 0) {
            os::printf("WaitStart at %d - %d = %d (%d)\n", static_cast<int>(step.cur), step.tickOffset,
                       static_cast<int>(m_waitStartTick), static_cast<int>(os::tickGet()));
        }
    }
}

void CSequence::ExecuteElement(PlayStep& step, CSequenceObject& element)
{
    int ela = 0;
    CFixpoint elaFrac;
    GetElapsedTime(step.relTick, step.relFrac, ela, elaFrac);
    if (ela >= 0) {
        if ((sPrintRel != 0 || sPrintAtl != 0) && !element.Waiting()) {
            os::printf("elaTick %d.%08x.\n", ela, elaFrac.Raw());
        }
        CursorTime(m_cursorTime);
        m_pExecuting = &element;
        const int executed =
            element.Execute(step.memo, step.cur, static_cast<std::uint32_t>(ela), elaFrac, m_direction);
        m_pExecuting = nullptr;
        step.go = executed != 0 && !IsStopKeyframe(&element, step.stopAtKeyframe);
        if (sPrintRel != 0 && !element.Waiting()) {
            os::printf("Execute was %d\n", step.go ? 1 : 0);
        }
    }
    if (!FollowsTime(step.mode)) {
        AdjustTransitionDelay(step.Now() - step.cur, static_cast<std::uint32_t>(ela), elaFrac);
    }
}

// Moves on past every element that has finished, from `element` on, until one has not or the step is to
// stop; `element` is left on the current one. True when at least one had finished.
bool CSequence::FinishElements(PlayStep& step, CSequenceObject*& element, bool waitedBefore)
{
    bool finished = false;
    while (element != nullptr && element->Executed() && !IsStopKeyframe(element, step.stopAtKeyframe)) {
        finished = true;
        if (sPrintRel != 0) {
            os::printf("Executed %d\n", step.go ? 1 : 0);
        }
        if (CSequenceClient::Synchronize(m_pClient, *this, element->SyncTracks(PLAY_FORWARD)) && step.go) {
            if (sPrintAtl != 0) {
                os::printf("Synchronize -> stop.\n");
            }
            step.result = 1;
            step.go = false;
        }
        if (element == step.stopAt && !PlaysNestedList(*element)) {
            if (sPrintAtl != 0) {
                os::printf("Stop at cursor object.\n");
            }
            step.result = 0;
            step.go = false;
            break;
        }
        if (!AdvancePastElement(step, *element, waitedBefore)) {
            break;
        }
        if (const int index = GetObjectIndex(m_pCurrentObject); index >= 0) {
            CursorIndex(index, m_pCurrentObject);
        }
        if (sPrintRel != 0) {
            os::printf("Executed %d\n", step.go ? 1 : 0);
        }
        element = m_pCurrentObject;
        if (!step.go) {
            break;
        }
    }
    return finished;
}

// Advances the track by the time of a finished element: a wait's time as the tape ran, another element's
// own duration. False when play stands still there, at the end of the sequence.
bool CSequence::AdvancePastElement(PlayStep& step, CSequenceObject& element, bool waitedBefore)
{
    std::uint32_t frames = 0;
    // A wait that the tape, stopped to be stepped or cued, let through has waited out none of its time: it
    // keeps its place on the track, as a wait that never began does.
    const bool letThrough = element.IsWait() && step.memo != nullptr && step.memo->GetCurrentTMCStatus() == 0;
    if (waitedBefore && !letThrough) {
        frames = FollowsTime(step.mode)
                     ? 0
                     : ((step.cur - static_cast<std::uint32_t>(step.tickOffset)) - m_waitStartTick) >> 1;
        if (sPrintRel != 0) {
            os::printf("WaitEnd at %d - %d = %d (%d)\n", static_cast<int>(step.cur), step.tickOffset,
                       static_cast<int>(step.cur - static_cast<std::uint32_t>(step.tickOffset)),
                       static_cast<int>(os::tickGet()));
        }
    } else {
        frames = element.GetDuration(nullptr);
    }
    const bool cued = step.memo != nullptr && step.memo->KeepPlayingAfterCue();
    // A cue that reaches the end of the sequence leaves the memory standing on it, still playing: the end
    // stays the current element, so that the next motion moves from there. Past it no element would be left
    // to move from, and that motion would stop the memory.
    const bool parks =
        cued && step.stopAt == nullptr && step.mode != OP_MODE_ATL && element.IsSequenceEnd(m_direction);
    const bool keep = (cued || step.stopAt != nullptr) && !parks;
    // Under a tape, a wait for a time that ran out ends at its own time, however late the step that saw it: a
    // step that turned play round beyond its end would start the element behind it late and leave the
    // picture behind the time for the rest of the run. So does a cut that runs in real time and sees the end
    // late (its steps were held meanwhile, by a request in slices, say): the element behind the wait keeps
    // its own time, a transition there is late and runs faster to end on time, and the rest of the run
    // comes at its times, where starting it at the step that saw the end put the whole rest of the run
    // behind its time by the fields that the step came late. An auto run starts it where it came to it.
    const std::uint32_t own = element.GetDuration(nullptr);
    const std::uint32_t startTick = m_exeTick;
    const CFixpoint startFrac = m_exeFrac;
    const std::int64_t waited = static_cast<std::int32_t>(step.relTick - startTick);
    const std::int64_t ownFields = 2 * std::int64_t{own};
    const bool keepsItsTime = FollowsTime(step.mode) || step.mode == OP_MODE_CUT;
    const bool ranOut = keepsItsTime && element.IsWait() && own != kEndless && own != 0 &&
                        (waited > ownFields || (waited == ownFields && step.relFrac >= startFrac));
    PlayAdvance(step.memo, frames == kEndless ? 0 : 2 * frames, keep ? 1 : 0);
    if (m_pCurrentObject != &element) {
        if (ranOut && m_waitPending != 0) {
            m_exeTick = startTick + 2 * own;
            m_exeFrac = startFrac;
            m_waitPending = 0;
        }
        return true;
    }
    if (sPrintAtl != 0) {
        os::printf("Stop m_pCurrentObject == pPrevObject\n");
    }
    // An edit timeline stays where it ends; any other play is over at its end, but for a cue's.
    if (step.mode != OP_MODE_ATL && element.IsSequenceEnd(m_direction) && !parks) {
        m_playEnded = 1;
    }
    step.result = 0;
    step.go = false;
    return false;
}

int CSequence::EndPlayStep(const PlayStep& step)
{
    if (m_pCurrentObject == nullptr) {
        if (sPrintAtl != 0) {
            os::printf("Stop !m_pCurrentObject\n");
        }
        return 0;
    }
    if (sPrintAtl != 0) {
        if (step.stop == PlayStop::Time) {
            os::printf("Stop reltick\n");
        } else if (step.stop == PlayStop::Window) {
            os::printf("Stop currtick %d\n", static_cast<int>(step.cur));
        } else if (!step.go) {
            os::printf("Stop !execute %s\n", m_pCurrentObject->GetName());
        }
        if (step.result == 1) {
            os::printf("Continue ...\n");
        }
    }
    if (m_pCurrentObject->Executed() && IsStopKeyframe(m_pCurrentObject, step.stopAtKeyframe) &&
        step.memo != nullptr) {
        // A cue, and a step of the stopped tape, that halts here stands at the keyframe, not where the move
        // would have taken the tape.
        const std::uint8_t mode = step.memo->GetOperationMode();
        const bool stepped =
            step.memo->GetCurrentTMCStatus() == 0 && (mode == OP_MODE_CUT || mode == OP_MODE_AUTO);
        if (step.memo->KeepPlayingAfterCue() || stepped) {
            HoldCursorAtStopKeyframe();
        }
        step.memo->StopAtKeyframe();
    }
    return step.result;
}

CSequenceObject* CSequence::PlayAdvance(CSeqMemoIfc* memo, std::uint32_t ticks, std::uint8_t keep)
{
    CSequenceObject* const finished = m_pCurrentObject;
    if (finished != nullptr) {
        finished->FinishExecute(memo, PLAY_FORWARD);
    }
    // Asked once: a loop counts its passes as it answers, and an extern sequence enters its list. Where play
    // follows the track cursor, a loop marker is only passed.
    CSequenceObject* next = nullptr;
    if (finished != nullptr) {
        const bool marker = finished->IsLoopBegin(PLAY_FORWARD) || finished->IsLoopEnd(PLAY_FORWARD);
        next = m_followingCursor != 0 && marker ? finished->GetNextObject(m_direction, 1)
                                                : finished->GetNextExecutionObject(m_direction);
    }
    if (keep == 0 && next == nullptr) {
        return finished;
    }
    m_delayTicks = 0;
    m_delayFrac = CFixpoint();
    m_playEnded = 0;
    m_leaveStopFirst = 0;
    m_exeTick += ticks;
    // Kept until the next pass takes it: the elements of no time that follow the wait move on first. A run on
    // to the next keyframe holds its clock while a wait with no time of its own holds it, so that wait takes
    // none of the run's time: the elements behind it keep their places, where starting them at the time of
    // the next step put the track behind its run by the field it took to come to the wait and the field that
    // ended it, so that it halted at the keyframe two fields after the run's end and the next run began
    // behind it, turned back to it and halted there again.
    if (memo != nullptr && memo->GetCurrentTMCStatus() != 0 && finished != nullptr && finished->IsWait() &&
        !(memo->GetOperationMode() == OP_MODE_FADE && finished->GetDuration(memo) == kEndless)) {
        m_waitPending = 1;
    }
    if (finished != nullptr && finished == m_pFirstKeyframeStop) {
        DropFirstKeyframeStop();
    }
    m_pCurrentObject = next;
    return m_pCurrentObject;
}

int CSequence::Continue(CSeqMemoIfc* memo)
{
    // A wait that ends itself tells the memory so, and the memory continues its player: the step that runs
    // the wait moves past it, once.
    if (m_pCurrentObject == nullptr || !m_pCurrentObject->Waiting() || m_pCurrentObject == m_pExecuting) {
        return 0;
    }
    const int mode = memo == nullptr ? int{OP_MODE_CUT} : int{memo->GetOperationMode()};
    if (sPrintRel != 0) {
        os::printf("WaitEnd at %d\n", static_cast<int>(os::tickGet()));
    }
    PlayAdvance(memo, FollowsTime(mode) ? 0 : os::tickGet() - m_waitStartTick, 0);
    return 0;
}

bool CSequence::Stopped() const
{
    if (m_defineMemoView == 0 || m_pCurrentObject == nullptr || m_playEnded != 0) {
        return true;
    }
    return m_pCurrentObject->State() > CSequenceObject::WAITING;
}

void CSequence::GetElapsedTime(std::uint32_t relTick, CFixpoint relFrac, int& ticks, CFixpoint& frac) const
{
    ticks = static_cast<int>(relTick - m_exeTick - m_delayTicks);
    frac = relFrac;
    SubtractFraction(frac, m_exeFrac, ticks);
    SubtractFraction(frac, m_delayFrac, ticks);
    if (m_delayTicks == 0) {
        return;
    }
    // Stretched by (1 + s).
    CFixpoint rest;
    const int whole = m_delayScale.times(ticks, rest);
    ticks += whole;
    const CFixpoint part = frac * m_delayScale;
    frac.addc(part, ticks);
    frac.addc(rest, ticks);
}

// A transition that starts late by less than half its length begins at its start all the same, and its
// elapsed time runs faster, so that it ends when it would have ended on time.
void CSequence::AdjustTransitionStartDelay(std::uint32_t relTick, CFixpoint relFrac)
{
    const CSequenceObject* transition = m_pCurrentObject;
    if (transition == nullptr || !transition->IsTransition() ||
        static_cast<std::int32_t>(relTick) <= static_cast<std::int32_t>(m_exeTick)) {
        return;
    }
    const std::uint32_t late = relTick - m_exeTick;
    const std::uint32_t frames = transition->GetDuration(m_pMemo);
    if (static_cast<std::int32_t>(late) >= static_cast<std::int32_t>(frames)) {
        return;
    }
    std::uint32_t delay = late;
    CFixpoint delayFrac = relFrac;
    SubtractFraction(delayFrac, m_exeFrac, delay);
    const std::uint32_t rest = 2 * frames - delay - 2;
    // A factor of 2 or more cannot be held: such a transition plays late rather than not at all.
    if (delay >= rest) {
        return;
    }
    m_delayTicks = delay;
    m_delayFrac = delayFrac;
    m_delayScale = CFixpoint(m_delayTicks, rest, m_delayFrac.Raw());
}

// A step that took real time while the transition ran compresses the rest of it.
void CSequence::AdjustTransitionDelay(std::uint32_t lag, std::uint32_t ticks, CFixpoint)
{
    const CSequenceObject* transition = m_pCurrentObject;
    if (transition == nullptr || !transition->IsTransition() || lag == 0) {
        return;
    }
    const std::uint32_t length = 2 * transition->GetDuration(m_pMemo);
    if (!(ticks + 2 * lag + 1 < length)) {
        return;
    }
    if (m_delayTicks == 0) {
        m_delayScale = CFixpoint();
    }
    const CFixpoint f(lag, length - ticks - lag - 1, 0);
    CFixpoint g = f;
    unsigned carry = 0;
    if (m_delayScale != CFixpoint()) {
        g.addc(f * m_delayScale, carry);
        g.addc(m_delayScale, carry);
    }
    if (carry != 0) {
        return;
    }
    m_delayScale = g;
    CFixpoint h(f.Raw() / 2, (g.Raw() / 2) | 0x80000000u, 0);
    CFixpoint rest;
    m_delayTicks += static_cast<std::uint32_t>(h.times(static_cast<std::int32_t>(length), rest));
    m_delayFrac.addc(rest, m_delayTicks);
}
}  // namespace mixer
