#include "mixer/recall/sequences/transitions/seq_transition.h"

#include "mixer/base/logging/debug_output.h"
#include "mixer/core/messaging/command_sender.h"
#include "mixer/recall/sequences/elements/element_fields.h"
#include "mixer/recall/sequences/elements/element_kinds.h"
#include "mixer/recall/sequences/elements/seq_memo_ifc.h"
#include "mixer/recall/sequences/elements/seq_trace.h"
#include "mixer/recall/sequences/keyframes/seq_dataframe.h"
#include "mixer/recall/sequences/sequence_object_record.h"
#include "mixer/recall/sequences/structure/seq_loop.h"
#include "mixer/recall/sequences/transitions/seq_trans_s_linear.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace mixer {
namespace {

// A transition may drive and dissolve, but never recalls on its own.
constexpr std::uint8_t kDrive = 1;
constexpr std::uint8_t kRecall = 0;
constexpr std::uint8_t kInterpolate = 1;

// The elapsed time with which a transition executes its target at the switch point.
constexpr std::uint32_t kAtSwitchPoint = 0xFFFFFFFF;

constexpr SeqRecallSwitches kPrepareReversedTarget{1, 1, 1, 1, 0, 0, 0, 0};
constexpr SeqRecallSwitches kDriveOnce{1, 0, 0, 0, 0, 0, 1, 0};
constexpr SeqRecallSwitches kRelease{1, 0, 0, 0, 0, 0, 0, 1};
// The end of a forward run that switched inside it: the background buses, which the keyframe left to the
// mix, are taken with the rest, and the bank rests on the keyframe's program as after a whole transition.
constexpr SeqRecallSwitches kTakeAndRelease{1, 0, 0, 0, 1, 0, 1, 1};
// The first step of a reverse run that switches inside it: the mix runs back from the far end on the
// buses of the keyframe it goes back to, and the rest of that keyframe comes at the switch point.
constexpr SeqRecallSwitches kTakeBuses{1, 0, 0, 0, 1, 0, 0, 0, SeqRecallBuses::Only};

std::uint32_t MarkOf(EPlayDirection direction)
{
    return direction == PLAY_FORWARD ? kForwardMark : kReverseMark;
}

enum ETransitionCurve : std::uint32_t
{
    CurveNone = 0,
    CurveLinear = 1,
    CurveSLinear = 2,
    CurveTcb = 3,
};

}  // namespace

CSeqTransition::CSeqTransition(CSeqMemoIfc* memo)
    : CSequenceObject(memo), CSeqInterpolator(kDrive, kRecall, kInterpolate)
{
    CSequenceObject::TraceCall("CSeqTransition::CSeqTransition (CMemo *)");
}

CSeqTransition::CSeqTransition(CSeqMemoIfc* memo, std::uint32_t frames) : CSeqTransition(memo, frames, frames)
{
}

CSeqTransition::CSeqTransition(CSeqMemoIfc* memo, std::uint32_t frames, std::uint32_t switchPoint)
    : CSequenceObject(memo), CSeqInterpolator(kDrive, kRecall, kInterpolate), m_duration(frames),
      m_switchPoint(switchPoint), m_unscaledDuration(kUndetermined), m_unscaledSwitchPoint(kUndetermined)
{
    CSeqTransition::Rescale();
}

CSeqTransition::CSeqTransition(const CSeqTransition& other)
    : CSequenceObject(other), CSeqInterpolator(kDrive, kRecall, kInterpolate), m_duration(other.m_duration),
      m_switchPoint(other.m_duration), m_unscaledDuration(other.m_unscaledDuration),
      m_unscaledSwitchPoint(other.m_unscaledDuration)
{
}

const char* CSeqTransition::GetName() const
{
    std::snprintf(s_buffer, sizeof s_buffer, "STRANSI");
    return s_buffer;
}

CSequenceObject& CSeqTransition::Read(CInputStream& stream, std::uint8_t withSize)
{
    return ReadElement(*this, stream, withSize);
}

std::uint32_t CSeqTransition::Write(COutputStream& stream, std::uint8_t withHeader) const
{
    return WriteElement(*this, stream, withHeader);
}

CSequenceObject& CSeqTransition::Rescale()
{
    _Rescale(m_unscaledDuration, m_duration, 1);
    _Rescale(m_unscaledSwitchPoint, m_switchPoint, 0);
    return *this;
}

CSeqTransition& CSeqTransition::PrepareInterpolation(std::uint32_t elapsed, CFixpoint fraction)
{
    m_factor.fraction(elapsed, 2 * m_duration, fraction.Raw());
    return *this;
}

bool CSeqTransition::SwitchesInside(EPlayDirection direction) const
{
    return direction == PLAY_FORWARD ? m_switchPoint < m_duration : m_switchPoint != 0;
}

bool CSeqTransition::TransitionBefore(const CSequenceObject& target, EPlayDirection direction,
                                      bool withLength, bool* closesLoop)
{
    // The walk that finds the keyframe, going as play goes: into the list of an extern sequence, and back
    // where a loop takes play back, as the keyframe walk does, each loop once.
    __GetNextKeyframe walk{GetNextObject(direction, 1), direction, 0, nullptr, 0};
    std::vector<const CSeqLoop*> jumped;
    bool met = false;
    while (walk.current != nullptr && walk.result == nullptr) {
        CSequenceObject* const element = walk.current;
        if (element == &target) {
            return met;
        }
        met = met || (element->IsTransition() && (!withLength || element->GetDuration(nullptr) != 0));
        if (const auto* loop = dynamic_cast<const CSeqLoop*>(element); loop != nullptr) {
            if (closesLoop != nullptr && loop->Partner() != nullptr && loop->IsLoopEnd(direction)) {
                *closesLoop = true;
            }
            if (CSeqLoop* const back = loop->JumpsBackTo(direction);
                back != nullptr && std::find(jumped.begin(), jumped.end(), loop) == jumped.end()) {
                jumped.push_back(loop);
                walk.current = back->GetNextObject(direction, 1);
                continue;
            }
        }
        element->_GetNextKeyframe(walk);
    }
    return false;
}

bool CSeqTransition::LeavesItsKeyframe(EPlayDirection direction)
{
    if (m_duration != 0) {
        return false;
    }
    const CSequenceObject* const target = GetNextKeyframe(direction, 1, nullptr);
    return target != nullptr && TransitionBefore(*target, direction);
}

bool CSeqTransition::Holds(EPlayDirection direction)
{
    if (m_duration == 0) {
        return false;
    }
    CSequenceObject* const ahead = GetNextKeyframe(PLAY_FORWARD, 1, nullptr);
    // Backwards the loops' passes are those that reverse play counts, not forward play's: past the end of a
    // loop the way ahead is not known, and this transition runs back into its keyframe, as alone.
    bool closesLoop = false;
    return ahead != nullptr && TransitionBefore(*ahead, PLAY_FORWARD, true, &closesLoop) &&
           (direction == PLAY_FORWARD || !closesLoop);
}

bool CSeqTransition::WaitBefore(EPlayDirection direction)
{
    // Only the plain run up to the next keyframe, loops that lie wholly on it included: play goes round
    // those and comes out ahead of the keyframe. The end of a loop that the transition lies in takes play
    // back ahead of the transition, and an extern sequence brings elements of its own: either ends the look.
    int loops = 0;
    for (CSequenceObject* at = GetNextObject(direction, 1); at != nullptr && !at->IsKeyframe();
         at = at->GetNextObject(direction, 1)) {
        if (at->IsWait()) {
            return true;
        }
        if (at->IsLoopBegin(direction)) {
            ++loops;
        } else if (at->IsLoopEnd(direction)) {
            if (loops == 0) {
                return false;
            }
            --loops;
        } else if (!at->IsTransition() && at->GetDuration(nullptr) != 0) {
            return false;
        }
    }
    return false;
}

int CSeqTransition::PrepareExecute(CSeqMemoIfc* memo, EPlayDirection direction)
{
    CSequenceObject::TraceCall("int CSeqTransition::PrepareExecute (CMemo *, EPlayDirection)");
    auto* const target = static_cast<CSeqDataframe*>(GetNextKeyframe(direction, 1, nullptr));
    if (target == nullptr) {
        m_state = EXECUTED;
        return 0;
    }
    if (m_duration == 0 && TransitionBefore(*target, direction)) {
        // A cut with another transition between it and its keyframe leaves the keyframe to that one, which
        // prepares it for its own run and takes it at its own switch point. Prepared here for a cut, the
        // keyframe would come as a cut (taken at once backwards, at the far end forwards) where the other
        // direction of play, which meets the other transition first, dissolves into it.
        m_switched = 0;
        m_preparedDirection = direction;
        m_currentDirection = direction;
        m_state = EXECUTED;
        return 0;
    }
    m_standing = false;
    m_busesOfStart = false;
    if (Holds(direction)) {
        // Two transitions with a length side by side ahead of one keyframe: the one next to the keyframe
        // carries the change, and this one holds the picture for its length. Run here too, the change would
        // be made twice forward, the mix falling back to its start where the second begins. It holds in
        // both directions, so that a play turned round inside it goes on holding: backwards the other one
        // has made the change already, and a run here toward the keyframe ahead, turned forward, would make
        // it again.
        m_standing = true;
        m_switched = 0;
        m_preparedDirection = direction;
        m_currentDirection = direction;
        m_state = PREPARED;
        return 0;
    }
    target->SetTransitionDuration(2 * m_duration);
    if (target->PrepareExecute(memo, direction) == 0) {
        m_switched = 0;
        m_preparedDirection = direction;
        m_currentDirection = direction;
        m_state = PREPARED;
    } else {
        m_state = EXECUTED;
    }
    target->SetTransitionDuration(0);
    return 0;
}

int CSeqTransition::Execute(CSeqMemoIfc* memo, std::uint32_t /*tick*/, std::uint32_t elapsedFields,
                            CFixpoint elapsedFraction, EPlayDirection direction)
{
    CSequenceObject::TraceCall(
        "int CSeqTransition::Execute (CMemo *, unsigned int, unsigned int, CFixpoint, EPlayDirection)");
    std::uint32_t elapsed = elapsedFields;
    CFixpoint fraction = elapsedFraction;
    const std::uint64_t fields = 2 * std::uint64_t{m_duration};
    m_driveAllowed = 1;
    bool atItsStart = false;
    bool passedItsStart = false;
    bool passedItsEnd = false;
    const bool firstStep = m_state == PREPARED;
    if (m_state == PREPARED) {
        m_state = EXECUTING;
    }
    if (!m_standing && m_state == EXECUTING && direction == PLAY_FORWARD && direction != m_currentDirection &&
        Holds(direction)) {
        // A play backwards that ran it back into its keyframe, where its way ahead passes a loop's end, and
        // turned forward inside it: forward it holds the picture as forward play does there, and the change
        // is left to the transition ahead. Run on toward the keyframe ahead, the mix would cross here and
        // fall back where that one begins.
        if (CSequenceObject* old = GetNextKeyframe(m_currentDirection, 1, nullptr); old != nullptr) {
            old->SetState(STOPPED);
        }
        m_standing = true;
    }
    if (m_standing && m_state == EXECUTING) {
        // A hold takes no keyframe and moves nothing: it ends when its length has passed, either way.
        m_currentDirection = direction;
        if (elapsed < fields) {
            return 0;
        }
        m_standing = false;
        m_state = EXECUTED;
        return 1;
    }
    if (m_state == EXECUTING) {
        if (direction != m_currentDirection) {
            if (CSequenceObject* old = GetNextKeyframe(m_currentDirection, 1, nullptr); old != nullptr) {
                old->SetState(STOPPED);
            }
            m_switched = m_switched != 0 ? 0 : 1;
            m_currentDirection = direction;
            if (auto* target = static_cast<CSeqDataframe*>(GetNextKeyframe(direction, 1, nullptr));
                target != nullptr) {
                if (m_switched == 0) {
                    if (memo != nullptr) {
                        memo->Recall(kDefineMemoObjects, target, MarkOf(direction), kPrepareReversedTarget);
                    }
                    target->SetState(PREPARED);
                } else {
                    if (m_busesOfStart && memo != nullptr) {
                        // Turned forward with the buses of the keyframe behind and the rest of the one ahead
                        // on air, as after the switch point: the end takes the buses of the one ahead, which
                        // the memory reads again for it.
                        memo->Recall(kDefineMemoObjects, target, MarkOf(direction), kPrepareReversedTarget);
                    }
                    target->SetState(EXECUTED);
                }
            }
        }
        if (direction != m_preparedDirection) {
            if (sPrintRel != 0) {
                DebugPrint("CSeqTransition::Execute %d convert play direction ...",
                           static_cast<int>(elapsed));
            }
            if (elapsed < fields) {
                // The same place from the other end; a whole field has no fraction to borrow from.
                elapsed = static_cast<std::uint32_t>(fields - elapsed - (fraction.Raw() != 0 ? 1 : 0));
                fraction = -fraction;
                if (sPrintRel != 0) {
                    DebugPrint(" now %d.\n", static_cast<int>(elapsed));
                }
            } else {
                elapsed = 0;
                fraction = CFixpoint();
                m_state = EXECUTED;
                // A run back that came past the start of a transition that forward play began, or a reverse
                // play turned forward that came past its end.
                passedItsStart = direction == PLAY_REVERSE;
                passedItsEnd = direction == PLAY_FORWARD;
                if (sPrintRel != 0) {
                    DebugPrint(" now %d, finish transition.\n", static_cast<int>(elapsed));
                }
            }
        }
        // A duration edited below the switch point leaves the switch at the end of the transition.
        const std::uint32_t switchPoint = std::min(m_switchPoint, m_duration);
        // Backwards, a transition that switches at its very start switches where the run back comes to its
        // start: the keyframe it came from may stand behind a wait, which the run back passes only later. So
        // does a forward play turned back inside it, whose run back came past that start above, and a cut
        // (a transition of no length), whose start the run back comes to in its first step.
        atItsStart = direction == PLAY_REVERSE && m_switchPoint == 0 && (elapsed >= fields || passedItsStart);
        const bool insideBackwards =
            m_switchPoint != 0 && 2 * std::uint64_t{m_duration - switchPoint} <= elapsed;
        const bool insideForwards = m_switchPoint < m_duration && 2 * std::uint64_t{m_switchPoint} <= elapsed;
        const bool reachedSwitch = direction == PLAY_FORWARD ? insideForwards : insideBackwards || atItsStart;
        if (m_switched == 0 && reachedSwitch) {
            if (CSequenceObject* target = GetNextKeyframe(direction, 1, nullptr); target != nullptr) {
                target->Execute(memo, 0, kAtSwitchPoint, direction);
                m_switched = 1;
                // Forward the keyframe leaves the buses to the mix, backwards it takes all of itself.
                m_busesOfStart = direction == PLAY_FORWARD;
                m_driveAllowed = 0;
            }
        } else if (m_switched == 0 && firstStep && direction == PLAY_REVERSE &&
                   direction == m_preparedDirection && switchPoint < m_duration) {
            // Backwards a transition that switches inside it mixes from the far end, where forward play
            // leaves the program of the keyframe ahead on air, back to the keyframe it goes to: on the buses
            // of that keyframe, taken here, while the rest of it waits for the switch point.
            if (GetNextKeyframe(direction, 1, nullptr) != nullptr && memo != nullptr) {
                memo->Recall(kDefineMemoObjects, nullptr, 0, kTakeBuses);
                m_busesOfStart = true;
                m_driveAllowed = 0;
            }
        }
        const bool drivesOnce = m_driveAllowed == 0;
        if (m_duration != 0 && elapsed >= fields) {
            passedItsEnd = direction == PLAY_FORWARD;
            elapsed = static_cast<std::uint32_t>(fields - 1);
            fraction = CFixpoint(0xFFFFFFFF);
            m_state = EXECUTED;
            // A step that passes the switch point and the end at once, as a goto or a late step does,
            // drives the last field of the dissolve as a play that came to it field by field does: that
            // drive is what finishes the transition, and without it the mix would stay at the far end.
            m_driveAllowed = 1;
        }
        if (elapsed < fields) {
            PrepareInterpolation(elapsed, fraction);
            if (memo != nullptr) {
                memo->Dissolve(*this);
            }
        } else {
            m_state = EXECUTED;
        }
        if (drivesOnce && memo != nullptr) {
            memo->Recall(kDefineMemoObjects, nullptr, 0, kDriveOnce);
        }
    }
    if (m_state != EXECUTED) {
        return 0;
    }
    if (sPrintRel != 0) {
        DebugPrint("Finish transition.\n");
    }
    if (memo != nullptr) {
        memo->FinishTransition(m_switched);
        if (SwitchesInside(m_currentDirection) || (atItsStart && m_switched != 0)) {
            memo->Recall(kDefineMemoObjects, nullptr, 0,
                         m_busesOfStart && m_switched != 0 ? kTakeAndRelease : kRelease);
        }
    }
    m_busesOfStart = false;
    // Forward, a transition that switches at its end leaves its keyframe to play, which takes it next. A wait
    // between them would hold the bank at the far end of the mix, which the bank gives up, and show the
    // picture the mix came from until the keyframe comes: the keyframe is taken here, as play takes it right
    // after a transition, and play passes it on after the wait.
    if (passedItsEnd && m_switched == 0 && WaitBefore(PLAY_FORWARD)) {
        if (CSequenceObject* target = GetNextKeyframe(PLAY_FORWARD, 1, nullptr);
            target != nullptr && target->Prepared()) {
            target->Execute(memo, 0, 0, PLAY_FORWARD);
        }
    }
    return 1;
}

int CSeqTransition::View(CSeqMemoIfc* memo)
{
    CSequenceObject* const next = GetNextKeyframe(PLAY_FORWARD, 1, nullptr);
    return next != nullptr ? next->View(memo) : 0;
}

const CSequenceObject& CSeqTransition::AppendTo(CCommandSender& sender) const
{
    sender.Append(SeqObjKind::TransitionLinear, m_duration);
    return *this;
}

int CSeqTransition::ChangeParameters(TSequenceObject& record)
{
    CSequenceObject::TraceCall("int CSeqTransition::ChangeParameters (TSequenceObject &)");
    ChangeTransitionTime(record.duration);
    return 0;
}

CSeqTransition& CSeqTransition::ChangeTransitionTime(std::uint32_t frames)
{
    m_duration = frames;
    m_switchPoint = frames;
    m_unscaledDuration = kUndetermined;
    m_unscaledSwitchPoint = kUndetermined;
    Rescale();
    return *this;
}

CSeqTransition& CSeqTransition::ChangeTransitionParameters(int /*count*/, std::uint32_t* /*values*/)
{
    return *this;
}

CSeqTransition& CSeqTransition::ChangeTransitionType(TSequenceObject& record)
{
    switch (record.seqObjType) {
    case SeqObjKind::TransitionLinear:
    case SeqObjKind::TransitionLinear2:
        return ChangeTransitionType(CurveLinear);
    case SeqObjKind::TransitionSLinear:
        return ChangeTransitionType(CurveSLinear);
    case SeqObjKind::TransitionTcb:
        return ChangeTransitionType(CurveTcb);
    default:
        return ChangeTransitionType(CurveNone);
    }
}

CSeqTransition& CSeqTransition::ChangeTransitionType(std::uint32_t curve)
{
    CSeqTransition* replacement = nullptr;
    if (curve == CurveLinear) {
        replacement = new CSeqTransition(*this);
    } else if (curve == CurveSLinear) {
        replacement = new CSeqTranSLinear(*this);
    } else {
        return *this;
    }
    // Play may stand in this transition: the new one goes on with its run where it is.
    replacement->m_switched = m_switched;
    replacement->m_preparedDirection = m_preparedDirection;
    replacement->m_currentDirection = m_currentDirection;
    replacement->m_standing = m_standing;
    ReplaceWith(*replacement);
    delete this;
    return *replacement;
}

CSequenceObject* CSeqTransition::CopyTrack(const CMixDescrPtr& /*subtree*/) const
{
    return new CSeqTransition(*this);
}

std::uint8_t CSeqTransition::TrackObjectType(int index) const
{
    return index == 0 ? TrackObjectType::Transition : TrackObjectType::None;
}

std::uint32_t CSeqTransition::TrackObjectParameter(int index) const
{
    return index == 0 ? m_duration : kNoTrackObject;
}

CSeqTransition* CSeqTransition::MakePiece(std::uint32_t frames, std::uint32_t switchPoint) const
{
    return new CSeqTransition(m_pMemo, frames, switchPoint);
}

CSequenceObject* CSeqTransition::TrackInsert(std::uint32_t time)
{
    if (time == 0) {
        return this;
    }
    CSequenceObject* const next = GetNextObject(0);
    if (time >= m_duration || next == nullptr || !next->IsKeyframe()) {
        return nullptr;
    }
    CSeqTransition* const rest =
        MakePiece(m_duration - time, m_switchPoint > time ? m_switchPoint - time : 0);
    CSequenceObject* const copy = static_cast<CSeqDataframe*>(next)->CopyKeyframe();
    m_duration = time;
    if (m_switchPoint > time) {
        m_switchPoint = time;
    }
    Append(copy, 1);
    copy->Append(rest, 0);
    return rest;
}

CSequenceObject* CSeqTransition::TrackObjectModify(std::uint32_t id, std::uint32_t value)
{
    if (id == TrackObjectId(0)) {
        m_duration = value;
    }
    return this;
}

CSequenceObject* CSeqTransition::TrackObjectClip(std::uint32_t start, std::uint32_t rest, std::uint8_t cut)
{
    if (cut != 0 && start == 0 && rest == 0) {
        Remove();
        return this;
    }
    const std::uint32_t frames = m_duration - start - rest;
    // A switch point before the window switches the piece at its start.
    std::uint32_t switchPoint = m_switchPoint > start ? m_switchPoint - start : 0;
    if (m_switchPoint > m_duration - rest) {
        switchPoint -= rest;
    }
    switchPoint = std::min(switchPoint, frames);
    CSeqTransition* const piece = MakePiece(frames, switchPoint);
    if (cut != 0) {
        m_duration = start + rest;
        m_switchPoint = std::min(m_switchPoint, m_duration);
    }
    return piece;
}

void CSeqTransition::_SubtractAddTime(__SubtractAddTime& walk)
{
    if (walk.subtract != 0) {
        if (walk.subtract < m_duration) {
            m_duration -= walk.subtract;
            walk.subtract = 0;
            m_switchPoint = std::min(m_switchPoint, m_duration);
            if (walk.add == 0) {
                walk.current = nullptr;
                walk.result = this;
                return;
            }
        } else {
            walk.subtract = walk.subtract - m_duration + 1;
            m_duration = 1;
            m_switchPoint = std::min(m_switchPoint, std::uint32_t{1});
        }
        CSequenceObject::_SubtractAddTime(walk);
        return;
    }
    if (walk.add != 0) {
        if (m_switchPoint == m_duration) {
            m_switchPoint += walk.add;
        }
        m_duration += walk.add;
        walk.add = 0;
        walk.current = nullptr;
        walk.result = this;
        return;
    }
    CSequenceObject::_SubtractAddTime(walk);
}

}  // namespace mixer
