// How play is steered from outside its time steps: a change of direction moves the cursor time and the
// pivot, the tape control stops at keyframes and reports its speed, and the follow step takes play to where
// the editor's track cursor stands.
#include "mixer/recall/memories/shell/memo_trace.h"
#include "mixer/recall/sequences/elements/seq_memo_ifc.h"
#include "mixer/recall/sequences/elements/sequence_object.h"
#include "mixer/recall/sequences/sequence/sequence.h"
#include "mixer/recall/sequences/sequence/sequence_chain.h"
#include "mixer/recall/sequences/structure/seq_extern_sequence.h"
#include "mixer/recall/sequences/waits/seq_wait_user.h"
#include "platform/io/console.h"
#include "platform/kernel/clock.h"

#include <utility>

namespace mixer {

namespace {

using namespace sequence_chain;

// A time of whole fields and a fraction as one 64-bit number, for sums with carry.
std::uint64_t Join(std::uint32_t tick, CFixpoint frac)
{
    return std::uint64_t{tick} << 32 | frac.Raw();
}

void Split(std::uint64_t value, std::uint32_t& tick, CFixpoint& frac)
{
    tick = static_cast<std::uint32_t>(value >> 32);
    frac = CFixpoint(static_cast<std::uint32_t>(value));
}

// The element that a walk in the play direction comes to after `element`: the list that an extern sequence
// plays stands in its place, as play goes through it.
CSequenceObject* WalkedInto(CSequenceObject* element, EPlayDirection direction)
{
    if (const auto* plays = dynamic_cast<const CSeqExternSequence*>(element)) {
        if (const CSequence* nested = plays->Nested();
            nested != nullptr && nested->GetFirstObject() != nullptr) {
            return direction == PLAY_REVERSE ? nested->GetLastObject() : nested->GetFirstObject();
        }
    }
    return element->GetNextObject(direction, 1);
}

// The element that play meets after `element`. The symbol that closes the list of an extern sequence ends
// nothing: play goes on behind the element that plays the list, so that is where it looks.
CSequenceObject* NextPlayed(CSequenceObject* element, EPlayDirection direction)
{
    CSequenceObject* next = element->GetNextObject(direction, 0);
    while (next != nullptr && next->Exit() != nullptr && next->IsSequenceEnd(direction)) {
        next = next->GetNextObject(direction, 1);
    }
    return next;
}

// A transition may take its keyframe before play comes to it, where a wait or a trigger stands between them:
// forward at its end, backwards where a cut switches at its start. Play that turns round in between never
// comes to that keyframe, which stays taken. It is stopped again, so that the next transition to run into it
// prepares and recalls it afresh: taken, it would be neither recalled nor switched to, and the bank would
// keep the picture from the transition's other side. A transition or keyframe that play stands in turns its
// own keyframes round.
void LeaveKeyframeAhead(CSequenceObject* current, EPlayDirection direction)
{
    if (current == nullptr || current->IsTransition() || current->IsKeyframe()) {
        return;
    }
    CSequenceObject* const ahead = current->GetNextKeyframe(direction, 1, nullptr);
    if (ahead != nullptr && (ahead->Executing() || ahead->Executed())) {
        ahead->SetState(CSequenceObject::STOPPED);
    }
}

}  // namespace

bool CSequence::ControlPlayDirection(CSeqMemoIfc* memo, std::uint32_t& relTick, CFixpoint& relFrac, int mode,
                                     EPlayDirection direction)
{
    const bool forwardCursor = (m_direction == PLAY_FORWARD) != (m_reversed != 0);
    if (direction == kEffectiveDirection) {
        // The time stands while the track waits with no end of its own and the tape runs on. A tape stopped
        // to be stepped or cued lets the wait through: the track goes on from where the tape stood when the
        // wait let go, and the move's time counts from there, so that the picture and the time go the same
        // way.
        const bool holds = m_pCurrentObject != nullptr && m_pCurrentObject->Waiting() &&
                           m_pCurrentObject->GetDuration(memo) == kEndless;
        const bool letThrough = holds && memo != nullptr && memo->GetCurrentTMCStatus() == 0;
        if (letThrough) {
            std::uint32_t heldTick = m_lastRelTick;
            CFixpoint heldFrac = m_lastRelFrac;
            if (m_reversed != 0) {
                Split(2 * Join(m_pivotTick, m_pivotFrac) - Join(heldTick, heldFrac), heldTick, heldFrac);
            }
            const auto ahead = static_cast<std::int32_t>(heldTick - m_exeTick);
            if (ahead > 0 || (ahead == 0 && heldFrac > m_exeFrac)) {
                m_exeTick = heldTick;
                m_exeFrac = heldFrac;
            }
        }
        const bool waitsEndless = holds && !letThrough;
        if (!waitsEndless) {
            const auto old = static_cast<std::int32_t>(m_cursorTime);
            const bool finite = m_cursorEnd != kEndless;
            if (forwardCursor) {
                m_cursorTime += relTick - m_lastRelTick;
                m_cursorFrac.addc(relFrac, m_cursorTime);
                SubtractFraction(m_cursorFrac, m_lastRelFrac, m_cursorTime);
                const auto now = static_cast<std::int32_t>(m_cursorTime);
                if (finite && old < 0 && now >= 0) {
                    m_cursorTime = 0;
                    m_cursorFrac = CFixpoint();
                } else if (finite && now >= 0 && m_cursorTime >= m_cursorEnd) {
                    m_cursorTime = m_cursorEnd;
                    m_cursorFrac = CFixpoint();
                }
            } else {
                m_cursorTime -= relTick - m_lastRelTick;
                SubtractFraction(m_cursorFrac, relFrac, m_cursorTime);
                m_cursorFrac.addc(m_lastRelFrac, m_cursorTime);
                const auto now = static_cast<std::int32_t>(m_cursorTime);
                if (finite && old >= 0 && now < 0) {
                    m_cursorTime = 0;
                    m_cursorFrac = CFixpoint();
                } else if (finite && now < 0 &&
                           static_cast<std::uint32_t>(-static_cast<std::int64_t>(now)) >= m_cursorEnd) {
                    m_cursorTime = 0 - m_cursorEnd;
                    m_cursorFrac = CFixpoint();
                }
            }
            TapeTime(m_cursorTime);
        }
    }

    bool change = false;
    if (direction != kEffectiveDirection) {
        change = direction != m_direction;
    } else if (m_reversed == 0) {
        change = relTick < m_lastRelTick || (relTick == m_lastRelTick && relFrac < m_lastRelFrac);
    } else {
        change = relTick > m_lastRelTick || (relTick == m_lastRelTick && relFrac > m_lastRelFrac);
    }
    const std::uint64_t pivot = Join(m_pivotTick, m_pivotFrac);
    if (!change) {
        m_lastRelTick = relTick;
        m_lastRelFrac = relFrac;
        if (m_reversed != 0) {
            Split(2 * pivot - Join(relTick, relFrac), relTick, relFrac);
        }
        return true;
    }
    m_lastRelTick = relTick;
    m_lastRelFrac = relFrac;
    if (!FollowsTime(mode)) {
        return false;
    }
    if (sPrintDir != 0) {
        os::printf("change dir, objExeTime was %d.%08x\n", static_cast<int>(m_exeTick), m_exeFrac.Raw());
    }
    LeaveKeyframeAhead(m_pCurrentObject, m_direction);
    m_direction = m_direction == PLAY_FORWARD ? PLAY_REVERSE : PLAY_FORWARD;
    if (m_reversed == 0) {
        m_pivotTick = relTick;
        m_pivotFrac = relFrac;
    }
    m_reversed ^= 1;
    const std::uint64_t newPivot = Join(m_pivotTick, m_pivotFrac);
    if (m_reversed != 0) {
        Split(2 * newPivot - Join(relTick, relFrac), relTick, relFrac);
    }
    std::uint32_t frames = 0;
    if (m_pCurrentObject != nullptr) {
        frames = m_pCurrentObject->GetDuration(memo);
        if (frames == kEndless) {
            frames = 0;
        }
    }
    Split(2 * newPivot - Join(m_exeTick, m_exeFrac) - (std::uint64_t{2 * frames} << 32), m_exeTick,
          m_exeFrac);
    if (sPrintDir != 0) {
        os::printf("change dir, objExeTime now %d.%08x\n", static_cast<int>(m_exeTick), m_exeFrac.Raw());
    }
    if (m_pCurrentObject != nullptr && m_pCurrentObject->Executed()) {
        m_pCurrentObject->FinishExecute(memo, PLAY_FORWARD);
    }
    return true;
}

CSequence& CSequence::ControlPlayDirection(CSeqMemoIfc* memo, int mode, EPlayDirection direction)
{
    if (direction == kEffectiveDirection) {
        direction = m_reversed != 0 ? Opposite(m_direction) : m_direction;
    }
    if (direction == m_direction) {
        return *this;
    }
    std::uint32_t relTick = m_lastRelTick;
    CFixpoint relFrac = m_lastRelFrac;
    ControlPlayDirection(memo, relTick, relFrac, mode, direction);
    return *this;
}

int CSequence::TimecodeDirection() const
{
    return (m_direction == PLAY_FORWARD) != (m_reversed != 0) ? 1 : -1;
}

std::uint32_t CSequence::Eot(std::uint8_t next, std::uint8_t restore)
{
    if (sPrintPos != 0) {
        os::printf("CSequence::Eot %d %d %p dir %c.\n", next, restore, static_cast<void*>(m_pCurrentObject),
                   Sign(m_direction != PLAY_FORWARD));
    }
    if (next == 0) {
        if (restore != 0) {
            m_pNextStopKeyframe = m_pPrevStopKeyframe;
            m_leaveStopFirst = 0;
            return m_totalTime;
        }
        return m_pNextStopKeyframe != nullptr ? 0 : m_totalTime;
    }
    if (m_pCurrentObject == nullptr) {
        return m_totalTime;
    }
    m_pPrevStopKeyframe = m_pNextStopKeyframe;
    std::uint32_t frames = 0;
    m_pNextStopKeyframe = m_pCurrentObject->GetNextKeyframe(m_direction, 1, &frames);
    if (m_pNextStopKeyframe != nullptr) {
        // The last keyframe needs no stop: play runs on to the end.
        CSequenceObject* after = NextPlayed(m_pNextStopKeyframe, m_direction);
        if (after != nullptr && after->IsTransition() && after->GetDuration(nullptr) == 0) {
            after = NextPlayed(after, m_direction);
        }
        if (after != nullptr && after->IsSequenceEnd(m_direction)) {
            m_pNextStopKeyframe = nullptr;
        }
    }
    // Only a loop leads back to the keyframe that play stands on: that is its stop in the next pass.
    m_leaveStopFirst = m_pNextStopKeyframe != nullptr && m_pNextStopKeyframe == m_pCurrentObject ? 1 : 0;
    return 2 * frames + m_exeTick;
}

// Play halts right after the first keyframe: a user wait that holds once is linked in behind it.
void CSequence::StopAtFirstKeyframe(CSeqMemoIfc* memo, EPlayDirection direction)
{
    // A run that ended before its stop leaves it behind: each run has one stop of its own.
    DropFirstKeyframeStop();
    const bool americanized = AmericanizedTMem();
    CSequenceObject* element = direction == PLAY_REVERSE ? m_pLastObject : m_pFirstObject;
    while (element != nullptr && !element->IsKeyframe()) {
        if (element->IsLoopBegin(direction) && !americanized) {
            break;
        }
        element = WalkedInto(element, direction);
    }
    if (element != nullptr && element->IsKeyframe()) {
        element = element->GetNextObject(direction, 0);
        if (direction == PLAY_REVERSE && element != nullptr && element->IsLoopBegin(direction)) {
            element = element->GetPreviousObject(direction, 0);
        }
    }
    if (element != nullptr) {
        m_pFirstKeyframeStop = new CSeqWaitUser(memo, 1);
        element->Insert(m_pFirstKeyframeStop, 0);
    }
}

void CSequence::DropFirstKeyframeStop()
{
    CSequenceObject* const wait = std::exchange(m_pFirstKeyframeStop, nullptr);
    if (wait == nullptr) {
        return;
    }
    // Not counted among the elements when it came, so not when it goes.
    CSequenceObject* const neighbour = UnlinkElement(wait);
    if (wait == m_pCursorObject) {
        m_pCursorObject = neighbour;
    }
    delete wait;
}

bool CSequence::IsPlayingFirstZeroTransition() const
{
    const CSequenceObject* first = m_pFirstPlayed;
    if (m_reversed != 0 || first == nullptr) {
        return false;
    }
    if (!(first->IsTransition() && first->GetDuration(nullptr) == 0) && !first->IsKeyframe()) {
        return false;
    }
    const CSequenceObject* current = m_pCurrentObject;
    if (current == nullptr) {
        return false;
    }
    return current == first || (current->IsKeyframe() && current->GetPreviousObject(0) == first);
}

int CSequence::TapeSpeed() const
{
    constexpr std::uint32_t kNormalSpeed = 256;
    if (m_totalTime == 0) {
        return static_cast<int>(kNormalSpeed);
    }
    if (m_playLength == 0) {
        return -1;
    }
    return static_cast<int>(m_totalTime * kNormalSpeed / m_playLength);
}

void CSequence::PlayOffset(int fields)
{
    const auto offset = static_cast<std::uint32_t>(fields);
    m_exeTick += offset;
    m_lastRelTick += offset;
    m_pivotTick += offset;
}

namespace {

std::uint32_t MemoFrames(const CSequenceObject* element, CSeqMemoIfc* memo)
{
    const std::uint32_t frames = element->GetDuration(memo);
    return frames == CSequence::kEndless ? 0 : frames;
}

bool TracesTrack()
{
    return sPrintRel != 0 && sPrintTrk != 0;
}

}  // namespace

int CSequence::FollowCursor(CSeqMemoIfc* memo, int mode, CSequenceObject* object)
{
    m_followPending = 0;
    m_followingCursor = 1;
    const int result = Play(memo, 2 * m_trackPosition, CFixpoint(), kFollowWindow, mode, 0, object, 0);
    m_followingCursor = 0;
    if (m_followPending != 0) {
        StandWherePlayStands(memo);
    }
    if (m_followPending == 0) {
        ForgetFollowWay();
    }
    return result;
}

bool CSequence::FramesOnKnownWay(CSeqMemoIfc* memo, const CSequenceObject* prev,
                                 const CSequenceObject* object, std::int64_t& between, bool& ahead) const
{
    // The stretch that play runs in one field, every pass of it, with room to spare; a way that leads
    // further is walked whole again.
    constexpr int kStretch = 8 * kFollowElementsPerField;
    constexpr std::uint32_t kFields = 4;
    if (m_followWayFrom == nullptr || m_followPending == 0 || m_followWayTo != object ||
        m_followWayElements != m_numObjects || os::tickNow() - m_followWayTick > kFields) {
        return false;
    }
    ahead = m_followWayAhead;
    if (prev == m_followWayFrom) {
        between = m_followWayBetween;
        return true;
    }
    // The elements from the old place up to the new one, which lies between it and the cursor's element.
    std::int64_t passed = 0;
    int steps = 0;
    for (const CSequenceObject* e = m_followWayFrom->GetNextObject(ahead ? PLAY_FORWARD : PLAY_REVERSE, 0);
         e != nullptr && e != object && steps < kStretch;
         e = e->GetNextObject(ahead ? PLAY_FORWARD : PLAY_REVERSE, 0), ++steps) {
        if (e == prev) {
            between = m_followWayBetween - passed - MemoFrames(prev, memo);
            return true;
        }
        passed += MemoFrames(e, memo);
    }
    return false;
}

// A cue or a step that halts at a keyframe on its way stands at the keyframe's time, not at the time the
// move took the tape to: the tape's time goes back to the keyframe by as much as the move went past it, the
// way the time runs, and the run on from the halt counts from there. Forward, play halts where the keyframe
// begins; backwards it comes to the keyframe's hold first and halts at its far end, the keyframe's own time.
// A track that turned round on the way keeps the time the move gave it.
void CSequence::HoldCursorAtStopKeyframe()
{
    if (m_reversed != 0 || m_pCurrentObject == nullptr) {
        return;
    }
    std::uint64_t halt = Join(m_exeTick, m_exeFrac);
    if (m_direction != PLAY_FORWARD) {
        const std::uint32_t hold = m_pCurrentObject->GetDuration(nullptr);
        if (hold == kEndless) {
            return;
        }
        halt += std::uint64_t{2 * hold} << 32;
    }
    const auto past = static_cast<std::int64_t>(Join(m_lastRelTick, m_lastRelFrac) - halt);
    if (past <= 0) {
        return;
    }
    const std::uint64_t cursor = Join(m_cursorTime, m_cursorFrac);
    const auto back = static_cast<std::uint64_t>(past);
    Split(m_direction == PLAY_FORWARD ? cursor - back : cursor + back, m_cursorTime, m_cursorFrac);
    Split(halt, m_lastRelTick, m_lastRelFrac);
    TapeTime(m_cursorTime);
}

// A follow that stopped short of the cursor takes the tape back to where play stands, on the element that it
// runs next, so that the next field goes on from there: a cursor moved meanwhile is measured from that
// place, whichever side of it the cursor lies on, as it is after a follow that came all the way.
void CSequence::StandWherePlayStands(CSeqMemoIfc* memo)
{
    CSequenceObject* const next = m_pCurrentObject;
    if (next == nullptr) {
        m_followPending = 0;
        return;
    }
    const std::uint32_t target = 2 * m_trackPosition;
    std::uint32_t reached = m_exeTick;
    CFixpoint fraction = m_exeFrac;
    if (m_reversed != 0) {
        Split(2 * Join(m_pivotTick, m_pivotFrac) - Join(m_exeTick, m_exeFrac), reached, fraction);
    }
    const bool forwardCursor = (m_direction == PLAY_FORWARD) != (m_reversed != 0);
    m_cursorTime = forwardCursor ? m_cursorTime - (target - reached) : m_cursorTime + (target - reached);
    m_cursorFrac = CFixpoint();
    m_lastRelTick = reached;
    m_lastRelFrac = CFixpoint();
    TapeTime(m_cursorTime);
    m_trackPosition = reached / 2;
    // Forward, play stands at the start of the element that it runs next; backward, at its end.
    m_pTrackPrevObject = next;
    m_trackPrevTime = m_trackPosition;
    m_trackPrevStart = m_reversed != 0 ? m_trackPosition - MemoFrames(next, memo) : m_trackPosition;
}

// The follow step: play moves to where the editor's track cursor stands, by the distance that the cursor
// moved since the last step.
int CSequence::Play(CSeqMemoIfc* memo, int mode, std::uint8_t forced)
{
    CSequenceObject* const object = m_pTrackCursorObject;
    if (forced != 0) {
        return FollowCursor(memo, mode, object);
    }
    const std::uint32_t offset = m_trackCursorTime - m_trackCursorObjectStart;
    const std::uint32_t prevOffset = m_trackPrevTime - m_trackPrevStart;
    if (TracesTrack()) {
        os::printf("Play FollowATL %d, Obj %p, prevObj %p, tc %d, prevTc %d\n", int{m_trackUpdateVideo},
                   static_cast<void*>(object), static_cast<void*>(m_pTrackPrevObject),
                   static_cast<int>(offset), static_cast<int>(prevOffset));
    }
    if (object == nullptr || m_trackUpdateVideo == 0 || m_defineMemoView == 0) {
        return 0;
    }
    // Play that stopped short of the cursor in an earlier field goes on, even where it stands on the
    // cursor's own element, which it has still to run.
    if (object == m_pTrackPrevObject && offset == prevOffset) {
        return m_followPending != 0 ? FollowCursor(memo, mode, object) : 0;
    }

    CSequenceObject* from = m_pFirstObject;
    std::int64_t distance = 0;
    CSequenceObject* const prev = m_pTrackPrevObject;
    if (m_pCurrentObject == nullptr || m_pCurrentObject != prev) {
        if (TracesTrack()) {
            os::printf("Play prev not pcActualSeqObject.\n");
        }
    } else if (object == prev) {
        from = prev;
        distance = static_cast<std::int64_t>(m_trackCursorTime) - m_trackPrevTime;
    } else {
        // Where does the previous element lie: before the cursor element or after it? A follow that goes
        // on from an earlier field knows the way already, up to the stretch that play ran since.
        std::int64_t between = 0;
        bool ahead = true;
        bool found = FramesOnKnownWay(memo, prev, object, between, ahead);
        if (!found) {
            for (CSequenceObject* e = prev->GetNextObject(0); e != nullptr && !found;
                 e = e->GetNextObject(0)) {
                found = e == object;
                between += found ? 0 : MemoFrames(e, memo);
            }
        }
        if (!found) {
            between = 0;
            ahead = false;
            for (CSequenceObject* e = object->GetNextObject(0); e != nullptr && !found;
                 e = e->GetNextObject(0)) {
                found = e == prev;
                between += found ? 0 : MemoFrames(e, memo);
            }
        }
        if (found) {
            from = prev;
            distance = ahead ? (MemoFrames(prev, memo) - std::int64_t{prevOffset}) + between + offset
                             : -((MemoFrames(object, memo) - std::int64_t{offset}) + between + prevOffset);
            m_followWayFrom = prev;
            m_followWayTo = object;
            m_followWayBetween = between;
            m_followWayAhead = ahead;
            m_followWayElements = m_numObjects;
            m_followWayTick = os::tickNow();
        } else if (TracesTrack()) {
            os::printf("Play prev not found.\n");
        }
    }

    if (from == m_pFirstObject && distance == 0) {
        Reset(memo, PLAY_FORWARD, m_tlid, 0);
        m_trackPosition = m_trackCursorTime;
        if (TracesTrack()) {
            os::printf("Play reset timeline.\n");
        }
    } else {
        if (TracesTrack()) {
            os::printf("Play offset %d.\n", static_cast<int>(distance));
        }
        m_trackPosition += static_cast<std::uint32_t>(distance);
        if (m_trackPosition != m_trackCursorTime) {
            const std::uint32_t error = m_trackCursorTime - m_trackPosition;
            if (TracesTrack()) {
                os::printf("Adjust timescale %d.\n", static_cast<int>(error));
            }
            m_lastRelTick -= 2 * error;
            m_pivotTick -= 2 * error;
            m_exeTick = m_reversed != 0 ? m_exeTick + 2 * error : m_exeTick - 2 * error;
            m_trackPosition = m_trackCursorTime;
        }
    }
    if (TracesTrack()) {
        os::printf("Play from %p to %p, tc %d\n", static_cast<void*>(m_pCurrentObject),
                   static_cast<void*>(object), static_cast<int>(m_trackPosition));
    }
    const int result = FollowCursor(memo, mode, object);
    if (m_followPending == 0) {
        m_pTrackPrevObject = object;
        m_trackPrevStart = m_trackCursorObjectStart;
        m_trackPrevTime = m_trackCursorTime;
    }
    return result;
}

}  // namespace mixer
