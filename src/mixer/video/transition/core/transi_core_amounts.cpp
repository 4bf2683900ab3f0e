// From the fader to the transition value, and from that to the amount of each component. A component runs
// through its on point: linearly from there to either end of the transition, so that a change of selection or
// a take-over in the middle never makes the picture jump.
#include "mixer/video/transition/core/transi_core.h"

#include "mixer/base/logging/error_box.h"
#include "platform/io/console.h"

namespace mixer {
namespace {

using Kw = TransiKeyword;

// A first touch this close to an end counts as that end.
constexpr Amount kSnapToLowerEnd = 256;
// Both comparisons in FirstFaderTouch are strict: 255 snaps to the lower end and 256 stays as it
// is, 32497 snaps to the upper end and 32496 stays.
constexpr Amount kSnapToUpperEnd = 32496;

}  // namespace

// Turns the stored amount into progress, which grows from 0 to the maximum whichever way the
// component fades. It undoes the mirroring in CalculateKeyAmount: with the full scale taken as
// 100, a key fading out that stands at 70 has a progress of 30. An index out of range yields 0.
Amount CTransiCore::FadeInAmount(int vc) const
{
    if (!ASSERT((vc >= 0) && (vc < VID_COMP_COUNT))) {
        return 0;
    }
    const Amount amount = m_param->GetCompAmount(vc);
    return (m_param->GetTranDir(vc) & TransDir::FadeIn) != 0 ? amount : Inverse(amount);
}

// A finished transition is the starting point of the next one, so the maximum reads as 0 here.
Amount CTransiCore::TransitionAsStart() const
{
    const Amount transition = m_param->GetTransition();
    return transition == VC_AMOUNT_MAX ? 0 : transition;
}

bool CTransiCore::FaderChanged()
{
    // Until the status is 1 the fader only counts strokes, and its position does not reach the
    // transition.
    if (m_param->GetFaderStatus() != 1) {
        HandleFaderCounter();
        return false;
    }
    // Under a limit the end of the fader does not complete anything, so there is no swap and no
    // turn of direction. LeaveLimit catches up on that for components that have come to their end.
    if (AtEdgeUnipolar12(m_param->GetFaderPos())) {
        m_processing.SetResetTransCurve();
        if (m_param->GetLimitFlag() == 0) {
            FaderReachedEnd();
        }
    }
    // Has to follow FaderReachedEnd, whose direction and reset flag it reads. At the upper end the
    // direction has just been turned, so without the reset flag the position would be mirrored to
    // 0 and the last step would jump back to the start.
    TransformFaderToTransi();
    return true;
}

void CTransiCore::FaderReachedEnd()
{
    // The new direction depends only on the end reached. A fader that starts at 0, goes half way
    // up and returns to 0 gets the direction it already had: nothing was completed, and the method
    // leaves before the swap. Going on to the maximum turns the direction, and that counts as a
    // complete transition.
    const std::uint8_t before = m_param->GetFaderDir();
    m_param->SetFaderDir(m_param->GetFaderPos() < VC_AMOUNT_MAX);
    m_processing.SetTypeSetting();
    if (m_param->GetFaderDir() == before) {
        m_param->SetFaderEdge(FADER_UPPER, true);
        m_processing.SetFaderSameEdge();
        return;
    }

    m_param->SetFeedbackFlags({Kw::SetPrev, Kw::FaderDirection});
    m_processing.SetResetTrans();
    // The buses swap only when the background took part; a transition of keys alone leaves them as
    // they are.
    if (m_param->IsSelected(Comp::BgndA)) {
        RequestSwap(false);
    }
    // CalculateKeyAmount reads this flag and turns a key after writing its final amount, so that
    // the next stroke takes it back.
    m_processing.SetCheckDir();
    ReverseOffsetsForNext();
}

// Each call toggles the stored swap state, so a completed transition must come here once; a second
// call would undo the first.
void CTransiCore::RequestSwap(bool cut)
{
    m_processing.SetSwapPgmPst();
    m_param->SetPgmPstSwap(m_param->GetPgmPstSwap() == 0);
    SetTypeDveSwap(cut);
}

// Marks the end that the fader has reached and passes on the opposite one, where the stroke must
// have begun. Positions between the ends change nothing.
void CTransiCore::HandleFaderCounter()
{
    const Amount position = m_param->GetFaderPos();
    if (position <= VC_AMOUNT_MIN) {
        m_param->SetFaderEdge(FADER_LOWER, true);
        HandleFaderCounterReduce(FADER_UPPER);
    } else if (position >= VC_AMOUNT_MAX) {
        m_param->SetFaderEdge(FADER_UPPER, true);
        HandleFaderCounterReduce(FADER_LOWER);
    }
}

// `edge` is the end that the stroke came from.
void CTransiCore::HandleFaderCounterReduce(EFaderParam edge)
{
    // A stroke counts only when both ends are marked, so trembling at one end is not counted. With
    // a count of 2 and the lower end marked, reaching the upper end leaves 1 and clears the lower
    // mark. The upper mark stays as the start of the way back, which then brings the count to 0.
    if (m_param->GetFaderEdge() != FADER_BOTH) {
        return;
    }
    const int strokesLeft = m_param->GetFaderCount() - 1;
    m_param->SetFaderCount(strokesLeft);
    if (strokesLeft > 0) {
        m_param->SetFaderEdge(edge, false);
        return;
    }
    // The status must be 1 before the call, or FaderChanged would lead back to the counter instead
    // of moving the transition.
    m_param->SetFaderStatus(1);
    m_param->SetFaderEdge(FADER_BOTH, false);
    FaderChanged();
}

// Takes hold of the fader where it stands and does so once, until the flag is set again.
void CTransiCore::FirstFaderTouch()
{
    if (!m_param->GetFirstFaderTouch()) {
        return;
    }
    const Amount position = m_param->GetFaderPos();
    // The direction is chosen so that the transition starts from the nearer end. On a scale of
    // 100, position 30 counts as it is and gives 30, while position 80 is mirrored and gives 20.
    // Under a limit the present direction stays.
    if (m_param->GetLimitFlag() == 0) {
        m_param->SetFaderDir(2 * position < VC_AMOUNT_MAX);
    }
    if (position < kSnapToLowerEnd) {
        m_param->SetFaderPos(VC_AMOUNT_MIN);
    } else if (position > kSnapToUpperEnd) {
        m_param->SetFaderPos(VC_AMOUNT_MAX);
    }
    // The on points set below take the current transition, so it has to be worked out from the
    // snapped position first.
    TransformFaderToTransi();

    if (m_param->GetAutoTransi(Comp::Master)->GetStarted() == AutoState::Idle) {
        if (m_param->GetLimitFlag() != 0) {
            // The exchange clears the request as it is read, so the selected components take their
            // on point once per request. While the master's automatic transition is not idle the
            // request stays pending.
            SetLimitValues();
        } else if (std::exchange(m_firstTouchCapture, false)) {
            for (int vc = 0; vc < VID_COMP_COUNT; ++vc) {
                if (m_param->IsSelected(vc)) {
                    ActuateSelectedCompTrans(vc);
                }
            }
            RebaseAtAmount(Comp::Whole);
        }
    }
    m_param->SetFirstFaderTouch(false);
}

// Mirrors the position if the direction asks for it, then scales it to the limit. On a scale of
// 100, position 70 with direction 0 gives 30, and a limit of 40 makes that 12. The reset replaces
// the value before the scaling, so under the limit it ends at the limit and not at the maximum.
bool CTransiCore::TransformFaderToTransi()
{
    const Amount position = m_param->GetFaderPos();
    Amount transition = m_param->GetFaderDir() == 1 ? position : Inverse(position);
    if (m_processing.GetResetTrans()) {
        transition = VC_AMOUNT_MAX;
    }
    if (m_param->GetLimitFlag() == 1) {
        transition = MulDiv(transition, m_param->GetLimit(), VC_AMOUNT_MAX);
    }
    m_param->SetTransition(transition);
    return true;
}

Amount CTransiCore::CalculateCorrectLimitation(Amount value) const
{
    Amount limit = m_param->GetFaderDir() == 1 ? value : Inverse(value);
    if (m_param->GetLimitFlag() != 0) {
        limit = MulDiv(value, m_param->GetLimit(), VC_AMOUNT_MAX);
    }
    // The same rule as in TransitionAsStart: a full value is returned as 0.
    return limit == VC_AMOUNT_MAX ? 0 : limit;
}

Amount CTransiCore::TransformRange(int vc)
{
    if (m_param->GetCurve(vc) != 0) {
        os::printf("version 1 curve\n");
        return m_param->GetCompAmount(vc);
    }
    // The limit is asked before the offsets, because TransformLimitedRange deals with offsets
    // itself in multi mix mode.
    if (m_param->GetLimitFlag() != 0) {
        return TransformLimitedRange(vc);
    }
    if (m_param->GetOffsetActivate() != 0) {
        return TransformOffestRange(vc);
    }

    const int now = m_param->GetTransition();
    const int on = m_param->GetCompTransOn(vc);
    const int amountOn = m_param->GetCompAmountOn(vc);
    // The Add window applies only to a run from the very start. Once a component has an on point
    // in the middle, it takes the straight line below, so that it goes on from its present amount.
    if (m_param->GetType(vc) == TransType::Add && on == 0 && amountOn == 0) {
        return TransformAddRange(vc);
    }
    // On a scale of 100, an on point at transition 40 with amount 20 gives 20 + 30 * 80 / 60 = 60
    // at transition 70, and 100 at the end. Backwards, transition 20 gives 20 - 20 * 20 / 40 = 10,
    // and 0 gives 0.
    if (now > on) {
        return static_cast<Amount>(amountOn + MulDiv(now - on, Inverse(amountOn), Inverse(on)));
    }
    return static_cast<Amount>(amountOn - MulDiv(on - now, amountOn, on));
}

// Under a limit the on point holds the plain amount, which runs to one end of the component's window as the
// transition goes to the limit, and to the other as it goes to 0.
Amount CTransiCore::TransformLimitedRange(int vc)
{
    const bool fadesOut = m_param->GetTranDir(vc) == TransDir::FadeOut;
    const int max = m_param->GetLimitAmountMax(vc);
    const int min = m_param->GetLimitAmountMin(vc);
    // ActuateSelectedCompTrans stores progress, not the plain amount, which for a component fading
    // out can lie below its window. The stored amount replaces it, before amountOn is read below.
    if (fadesOut && m_param->GetCompAmountOn(vc) < min) {
        m_param->SetCompAmountOn(m_param->GetCompAmount(vc), vc);
    }

    const int now = m_param->GetTransition();
    const int on = m_param->GetCompTransOn(vc);
    const int amountOn = m_param->GetCompAmountOn(vc);
    const bool forward = on < now;
    const int way = forward ? now - on : on - now;
    const int room = forward ? m_param->GetLimit() - on : on;
    // Forwards, a component fading in rises and one fading out falls, unless it already stands at
    // that end of its window; then it takes the other way. Backwards the choice is reversed.
    const bool rises = forward ? !(amountOn == max || (fadesOut && amountOn != min))
                               : amountOn == min || (fadesOut && amountOn != max);
    // With a window from 0 to 40, a limit of 40 and an on point at transition 20 with amount 10,
    // transition 30 gives 10 + 10 * 30 / 20 = 25 for a component that rises.
    int amount =
        rises ? amountOn + MulDiv(way, max - amountOn, room) : amountOn - MulDiv(way, amountOn - min, room);
    // The limit can be moved below a running transition, which takes the line out of the scale.
    amount = std::clamp<int>(amount, VC_AMOUNT_MIN, VC_AMOUNT_MAX);

    // In this mode the line above is discarded, but a corrected on amount still counts, as the
    // called method reads it.
    if (m_param->GetOffsetActivate() != 0 && m_param->GetMerloMultiMixMode() != 0) {
        return TransformMultiMixOffsetRange(vc);
    }
    // Callers expect progress and mirror it again for a component fading out, so the plain amount
    // is mirrored here to survive that.
    return fadesOut ? Inverse(amount) : static_cast<Amount>(amount);
}

Amount CTransiCore::TransformAddRange(int vc)
{
    const int now = m_param->GetTransition();
    const int start = CTransiCoreParam::GetAddStart(vc);
    const int end = CTransiCoreParam::GetAddEnd(vc);
    const int on = m_param->GetCompTransOn(vc);
    if (now < start) {
        return VC_AMOUNT_MIN;
    }
    if (now > end || (start < on && on < end)) {
        return VC_AMOUNT_MAX;
    }
    // A window from 25 to 75 with an on amount of 0 gives 15 * 100 / 50 = 30 at transition 40.
    // Before the window the component waits at the minimum, after it at the maximum.
    const int amountOn = m_param->GetCompAmountOn(vc);
    return static_cast<Amount>(amountOn + MulDiv(now - start, Inverse(amountOn), end - start));
}

// With the offsets reversed, the window lies mirrored within the transition.
Amount CTransiCore::WithinOffsetWindow(int vc, int position) const
{
    // A window from 20 to 50 on a scale of 100 lies from 50 to 80 when reversed. Position 65 is
    // then 15 into a length of 30 and gives 50.
    const int length = m_param->GetOffsetEnd(vc) - m_param->GetOffsetStart(vc);
    const int start =
        m_param->GetOffsetDirection() == 0 ? m_param->GetOffsetStart(vc) : Inverse(m_param->GetOffsetEnd(vc));
    if (position < start) {
        return VC_AMOUNT_MIN;
    }
    return position > start + length ? VC_AMOUNT_MAX : MulDiv(position - start, VC_AMOUNT_MAX, length);
}

Amount CTransiCore::TransformOffestRange(int vc)
{
    int position = m_param->GetTransition() - m_param->GetCompTransOn(vc);
    // Moves the position so that the transition of the on point falls on the place in the window
    // that matches its amount. With a window from 20 to 60 and an on point at 50 with amount 25,
    // transition 50 becomes 0 + 10 + 20 = 30, which the window turns back into 25. Transition 60
    // becomes 40 and gives 50.
    if (const int amountOn = m_param->GetCompAmountOn(vc); amountOn != 0) {
        const int start = m_param->GetOffsetStart(vc);
        const int end = m_param->GetOffsetEnd(vc);
        position += MulDiv(amountOn, end - start, VC_AMOUNT_MAX);
        position += m_param->GetOffsetDirection() == 0 ? start : Inverse(end);
    }
    return WithinOffsetWindow(vc, static_cast<std::uint16_t>(position));
}

Amount CTransiCore::TransformMultiMixOffsetRange(int vc) const
{
    const int on = m_param->GetCompTransOn(vc);
    const int amountOn = m_param->GetCompAmountOn(vc);
    const int max = m_param->GetLimitAmountMax(vc);
    const int min = m_param->GetLimitAmountMin(vc);
    // If the on point shows that the run began at the far end, the transition falls while the
    // progress has to rise, so the position is mirrored within the window. For a window at the
    // upper end, Inverse(min) is its length: with a min of 70 that is 30, and transition 10
    // becomes position 20.
    int position = m_param->GetTransition();
    if (m_param->GetTranDir(vc) == TransDir::FadeIn) {
        if (amountOn == 0 ? on == max : on == min) {
            position = max - position;
        }
    } else if (amountOn == VC_AMOUNT_MAX ? on == Inverse(min) : on == 0) {
        position = Inverse(min) - position;
    }
    return WithinOffsetWindow(vc, position);
}

// BgndB has no branch of its own, since the calculation for BgndA writes both backgrounds.
void CTransiCore::CalculateAmount(int vc)
{
    if (vc == Comp::BgndA) {
        CalculateBgndAmount(vc, true);
    } else if (vc == Comp::Whole) {
        CalculateAtsAmount(vc, true);
    } else if (vc >= Comp::Key1 && vc < Comp::Whole) {
        CalculateKeyAmount(vc);
    }
}

void CTransiCore::SetBackgrounds(Amount a, Amount b)
{
    m_param->SetCompAmount(b, Comp::BgndB);
    m_param->SetCompAmount(a, Comp::BgndA);
}

// At the end of a transition the buses swap, so the backgrounds are where they were at its start.
bool CTransiCore::CalculateBgndAmount(int vc, bool calc)
{
    // Without `calc` the backgrounds are set at once, with no run in between, and the result is
    // true only if no limit is on.
    const bool limited = m_param->GetLimitFlag() != 0;
    if (!calc) {
        if (limited) {
            CutBackgroundsToLimit(vc);
        } else {
            SetBackgrounds(VC_AMOUNT_MAX, VC_AMOUNT_MIN);
        }
        return !limited;
    }

    const Amount amount = TransformRange(vc);
    // With Add or offsets each background has its own window, so one of them being complete does
    // not mean that the transition is. The pending swap marks the end then, and until it comes
    // each background gets its own TransformRange. Otherwise B simply mirrors A.
    const bool separate =
        !limited && (m_param->GetType(vc) == TransType::Add || m_param->GetOffsetActivate() != 0);
    if (separate ? m_processing.GetSwapPgmPst() : !limited && amount == VC_AMOUNT_MAX) {
        SetBackgrounds(VC_AMOUNT_MAX, VC_AMOUNT_MIN);
    } else if (separate) {
        m_param->SetCompAmount(Inverse(amount), vc);
        m_param->SetCompAmount(TransformRange(Comp::BgndB), Comp::BgndB);
    } else {
        SetBackgrounds(Inverse(amount), amount);
    }
    return true;
}

void CTransiCore::CutBackgroundsToLimit(int vc)
{
    if (m_param->GetOffsetActivate() != 0) {
        SetLimitCutAmountFadeIn(Comp::BgndB);
        SetLimitCutAmountFadeOut(Comp::BgndA);
    } else if (m_param->GetBlackPresetPhase() != BlackPhase::Off &&
               m_param->GetCompAmountOn(vc) != VC_AMOUNT_MAX) {
        SetBackgrounds(VC_AMOUNT_MAX, VC_AMOUNT_MIN);
    } else if (m_param->GetLimitAmountMax(Comp::BgndB) > m_param->GetCompAmount(Comp::BgndB)) {
        SetBackgrounds(m_param->GetLimitAmountMin(Comp::BgndA), m_param->GetLimitAmountMax(Comp::BgndB));
    } else {
        SetBackgrounds(m_param->GetLimitAmountMax(Comp::BgndA), m_param->GetLimitAmountMin(Comp::BgndB));
    }
}

// The amount is written with the old direction and the turn comes after it. A key that has faded
// in ends at the maximum; turned, it starts the next run at progress 0, which mirrors to the same
// maximum. Turning first would make it vanish at the end.
bool CTransiCore::CalculateKeyAmount(int vc)
{
    const Amount amount = TransformRange(vc);
    m_param->SetCompAmount((m_param->GetTranDir(vc) & TransDir::FadeIn) != 0 ? amount : Inverse(amount), vc);
    if (m_processing.GetCheckDir()) {
        CheckDirection(vc);
    }
    return true;
}

// Completion wraps the amount to the minimum and restores the fade-in direction, so this component
// starts each run from 0 instead of alternating like a key.
bool CTransiCore::CalculateAtsAmount(int vc, bool calc)
{
    const Amount amount = calc ? TransformRange(vc) : VC_AMOUNT_MIN;
    const bool complete = amount == VC_AMOUNT_MAX;
    m_param->SetCompAmount(complete ? VC_AMOUNT_MIN : amount, vc);
    if (complete) {
        m_param->SetTranDir(TransDir::FadeIn, vc);
    }
    return true;
}

void CTransiCore::CheckDirection(int vc)
{
    if (vc != Comp::Whole) {
        // The result of the comparison is itself the new direction, which is a turn as long as
        // FadeOut is 0 and FadeIn is 1. LeaveLimit relies on the same.
        m_param->SetTranDir(m_param->GetTranDir(vc) == TransDir::FadeOut, vc);
    }
}

// Stores progress, which is what the unlimited ranges work with; RebaseAtAmount stores the plain
// amount for the limited ones and for Comp::Whole.
void CTransiCore::ActuateSelectedCompTrans(int vc)
{
    m_param->SetOnPoint(m_param->GetTransition(), FadeInAmount(vc), vc);
}

bool CTransiCore::ActuateCompTrans(std::uint16_t bits)
{
    // Must run before the new bits are stored, as it compares them with the selection in force.
    // Going from 0011 to 0110 gives 0101: the component that leaves and the one that joins get a
    // new on point, the one that stays keeps its own.
    const std::uint16_t changed = bits ^ m_param->GetNextTransition();
    for (int vc = 0; vc < VID_COMP_COUNT; ++vc) {
        if ((changed & Comp::Bit(vc)) != 0) {
            ActuateSelectedCompTrans(vc);
        }
    }
    return true;
}

void CTransiCore::RebaseAtAmount(int vc)
{
    m_param->SetOnPoint(m_param->GetTransition(), m_param->GetCompAmount(vc), vc);
}

void CTransiCore::ResetAtsTransitionParameter()
{
    m_param->SetOnPoint(0, 0, Comp::Whole);
}

void CTransiCore::ResetTransitionParameter()
{
    if (m_param->GetLimitFlag() == 0) {
        ResetAtsTransitionParameter();
    }
    if (m_param->GetTransitionPreview() != 0 || m_param->GetKeyPriActive() == 0) {
        return;
    }
    // The key priority was part of the transition.
    for (int keyer = 0; keyer < KEY_COUNT; ++keyer) {
        // Both priorities are read before either is written, so that they change places. The
        // feedback goes out even if no keyer differed.
        const std::uint8_t program = m_param->GetKeyerPri(keyer);
        const std::uint8_t preview = m_param->GetKeyerPriPrev(keyer);
        if (program != preview) {
            m_param->SetKeyerPri(preview, keyer);
            m_param->SetKeyerPriPrev(program, keyer);
        }
    }
    m_param->SetFeedbackFlags({Kw::KeyPriority, Kw::KeyPreviewPriority});
}

void CTransiCore::SetLimitValues()
{
    const bool limited = m_param->GetLimitFlag() != 0;
    bool anyBetweenWindows = false;
    for (int vc = 0; vc <= Comp::ExtKey3; ++vc) {
        if (limited) {
            anyBetweenWindows |= EnterLimit(vc);
        } else {
            LeaveLimit(vc);
        }
    }
    RebaseAtAmount(Comp::Whole);

    // Under the limit FaderReachedEnd was not called, so a fader resting at an end gets the
    // direction for its next stroke here.
    if (!limited && AtEdgeUnipolar12(m_param->GetFaderPos())) {
        m_param->SetFaderDir(m_param->GetFaderPos() < VC_AMOUNT_MAX);
        m_processing.SetResetTransCurve();
        m_param->SetLimitOff(true);
    }
    m_param->SetLimitBorderSet(anyBetweenWindows);
}

// A component that has come to the end of its run under the limit completes it now.
void CTransiCore::LeaveLimit(int vc)
{
    m_param->SetLimitAmountMin(VC_AMOUNT_MIN, vc);
    m_param->SetLimitAmountMax(VC_AMOUNT_MAX, vc);
    if (FadeInAmount(vc) == VC_AMOUNT_MAX) {
        if (vc == Comp::BgndA) {
            RequestSwap(false);
            SetBackgrounds(VC_AMOUNT_MAX, VC_AMOUNT_MIN);
        } else if (vc >= Comp::Key1) {
            m_param->SetTranDir(m_param->GetTranDir(vc) == TransDir::FadeOut, vc);
        }
    }
    // Comes last because it needs the turned direction: a key that has just completed its fade-in
    // now has progress 0 and starts its way out from there.
    ActuateSelectedCompTrans(vc);
}

// The window is as long as the limit, at the end where the component stands. True when it stands in neither.
bool CTransiCore::EnterLimit(int vc)
{
    // With a limit of 30, amount 10 gets the window 0 to 30 and amount 85 the window 70 to 100.
    // Amount 50 fits neither, keeps the full range and returns true. The lower window is tried
    // first, so it wins where a large limit makes both fit. FadeToBlack keeps the full range and
    // returns false.
    const Amount limit = m_param->GetLimit();
    const Amount amount = m_param->GetCompAmount(vc);
    const bool limitable = vc != Comp::FadeToBlack;
    const bool low = limitable && amount <= limit;
    const bool high = limitable && !low && amount >= Inverse(limit);
    m_param->SetLimitAmountMin(high ? Inverse(limit) : VC_AMOUNT_MIN, vc);
    m_param->SetLimitAmountMax(low ? limit : VC_AMOUNT_MAX, vc);
    RebaseAtAmount(vc);
    return limitable && !low && !high;
}

}  // namespace mixer
