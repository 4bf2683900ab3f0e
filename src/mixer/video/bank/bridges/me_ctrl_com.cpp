#include "mixer/video/bank/bridges/me_ctrl_com.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/hardware/registers/bank/log_transi.h"
#include "mixer/hardware/registers/bank/log_wipe.h"
#include "mixer/hardware/registers/log_in_out_map.h"
#include "mixer/video/bank/control/me_ctrl.h"
#include "mixer/video/bank/control/me_ctrl_trace.h"
#include "mixer/video/transition/state/ats_check.h"

#include <algorithm>

namespace mixer {
namespace {

constexpr EComponentStatus Fading(int direction)
{
    return static_cast<EComponentStatus>(direction);
}

// MulDiv with the same 16-bit operands, and the quotient left whole.
long WideMulDiv(int a, int b, int c)
{
    const std::uint32_t divisor = static_cast<std::uint16_t>(c);
    if (divisor == 0) {
        return MulDiv(a, b, c);
    }
    return static_cast<long>(std::uint32_t{static_cast<std::uint16_t>(a)} * static_cast<std::uint16_t>(b) /
                             divisor);
}

}  // namespace

void CMeCtrlCom::SetInterface(CMeCtrl* pcMeCtrl, _TCmdDestObj cmdDest, EHwVersion)
{
    if (!ASSERT_TEXT(pcMeCtrl != nullptr, "pcMeCtrl != 0")) {
        return;
    }
    const CLogInOutMap& map = *CLogInOutMap::GetInstance();
    pcMeCtrl->Init(cmdDest.cd, map.GetNode<TLogTransi>(cmdDest),
                   map.GetNode<TLogWipe>({cmdDest.cd, TransiCo::Wipe1}));
    m_pcMeInterface = pcMeCtrl->GetInterface();
}

bool CMeCtrlCom::IsConnected() const
{
    return ASSERT(m_pcTransiParam) && ASSERT(m_pcMeInterface);
}

void CMeCtrlCom::Actuate()
{
    if (!IsConnected()) {
        return;
    }
    SetFade();
    CAtsCheck().AnalyseAtsArchitecture(m_pcTransiParam);
    switch (m_pcTransiParam->GetArchitecture()) {
    case TransiArchitecture::Standard:
    case TransiArchitecture::Extended:
        FollowTransition();
        SetHardware();
        break;
    case TransiArchitecture::Initial:
        SetHardware();
        break;
    default:
        break;
    }
}

void CMeCtrlCom::Drive()
{
    if (IsConnected()) {
        m_pcMeInterface->Drive();
    }
}

void CMeCtrlCom::DriveAll()
{
    if (IsConnected()) {
        m_pcMeInterface->DriveAll(m_pcTransiParam->GetRecallCalled());
        m_pcTransiParam->SetRecallCalled(false);
    }
}

bool CMeCtrlCom::IsDelayActive() const
{
    return IsConnected() && m_pcMeInterface->IsDelayActive();
}

EMeOutput CMeCtrlCom::GetVideoSendOut() const
{
    return CMeCtrlInterface::GetVideoSendOutput();
}

EMeOutput CMeCtrlCom::GetKeySendOut() const
{
    return CMeCtrlInterface::GetKeySendOutput();
}

void CMeCtrlCom::SetComponentAmount(int comp, Amount amount)
{
    if (m_pcTransiParam->GetTransitionPreview() != 0) {
        m_pcMeInterface->SetComponentAmountPvw(comp, amount);
    } else {
        m_pcMeInterface->SetComponentAmount(comp, amount);
    }
}

void CMeCtrlCom::SetComponentStatus(int comp, EComponentStatus status)
{
    if (m_pcTransiParam->GetTransitionPreview() != 0) {
        m_pcMeInterface->SetComponentStatusPvw(comp, status);
    } else {
        m_pcMeInterface->SetComponentStatus(comp, status);
    }
}

// Moves the amount of the whole transition once the transition value has moved.
void CMeCtrlCom::FollowTransition()
{
    CTransiCoreParam& param = *m_pcTransiParam;
    if (param.GetTransition() == m_nLastTransition) {
        return;
    }
    m_nLastTransition = param.GetTransition();
    // A limit set below the point that a running transition has passed leaves the line's arithmetic, which
    // wraps, without a sound result: the amount stays within its range all the same.
    const Amount amount =
        std::max(param.GetLimitFlag() != 0 ? LimitedWholeAmount() : WholeAmount(), Amount{VC_AMOUNT_MIN});

    const std::uint8_t direction = param.GetTranDir(Comp::Whole);
    if (param.GetTransitionPreview() == 0) {
        param.SetCompAmount(amount, Comp::Whole);
    } else {
        if (direction <= TransDir::FadeIn) {
            param.SetCompAmount(direction == TransDir::FadeOut ? Inverse(amount) : amount, Comp::Whole);
        }
        param.SetPreviewAtsCompSet(false);
    }
    if (param.GetLimitCut()) {
        param.SetLimitCut(false);
        param.SetCompAmountOn(param.GetCompAmount(Comp::Whole), Comp::Whole);
        param.SetCompTransOn(param.GetTransition(), Comp::Whole);
    }
}

// In a straight line from the on point to whichever end the transition is heading for.
Amount CMeCtrlCom::WholeAmount() const
{
    const int transOn = m_pcTransiParam->GetCompTransOn(Comp::Whole);
    const int amountOn = m_pcTransiParam->GetCompAmountOn(Comp::Whole);
    const int moved = m_pcTransiParam->GetTransition() - transOn;
    return static_cast<Amount>(moved > 0 ? amountOn + MulDiv(moved, Inverse(amountOn), Inverse(transOn))
                                         : amountOn - MulDiv(-moved, amountOn, transOn));
}

// With a limit the transition value runs between 0 and the limit, and the amount between the limit and one of
// its own ends.
Amount CMeCtrlCom::LimitedWholeAmount() const
{
    const CTransiCoreParam& param = *m_pcTransiParam;
    const int limit = param.GetLimit();
    const Amount lowest = param.GetLimitAmountMin(Comp::Whole);
    if (param.GetLimitCut()) {
        return param.GetCompAmount(Comp::Whole) == limit ? lowest : param.GetLimitAmountMax(Comp::Whole);
    }

    const int transOn = param.GetCompTransOn(Comp::Whole);
    const int amountOn = param.GetCompAmountOn(Comp::Whole);
    const int moved = param.GetTransition() - transOn;
    // A limit set below the point that a running transition has passed carries the line past its ends: the
    // step is taken whole and the amount held at the end it ran past, where narrowing first would wrap it.
    const auto onLine = [&](long step) {
        return static_cast<Amount>(std::clamp<long>(amountOn + step, VC_AMOUNT_MIN, VC_AMOUNT_MAX));
    };
    const auto rise = [&](int way, int by, int over) { return onLine(WideMulDiv(way, by, over)); };
    const auto fall = [&](int way, int by, int over) { return onLine(-WideMulDiv(way, by, over)); };
    const bool fromStart = transOn <= 0;
    const bool fromLimit = transOn == limit;

    // The amount stands at the limit and leaves it for the end that it came from.
    if (amountOn == limit && (fromStart || fromLimit)) {
        if (lowest <= VC_AMOUNT_MIN) {
            return fromStart ? fall(moved, amountOn, limit - transOn) : fall(-moved, limit, transOn);
        }
        if (lowest >= VC_AMOUNT_MAX) {
            return fromStart ? rise(moved, Inverse(amountOn), limit) : rise(-moved, Inverse(limit), transOn);
        }
    }
    // It stands at an end and heads for the limit.
    if (fromStart && amountOn >= VC_AMOUNT_MAX) {
        return fall(moved, Inverse(limit), limit);
    }
    if (fromLimit && amountOn <= VC_AMOUNT_MIN) {
        return rise(-moved, limit - amountOn, transOn);
    }
    const bool beyondLimit = amountOn > limit;
    if (moved > 0) {
        return rise(moved, (beyondLimit ? VC_AMOUNT_MAX : limit) - amountOn, limit - transOn);
    }
    return fall(-moved, amountOn - (beyondLimit ? limit : VC_AMOUNT_MIN), transOn);
}

void CMeCtrlCom::SetFade()
{
    CTransiCoreParam& param = *m_pcTransiParam;
    if (!param.GetEventArray()[TransiEvent::FadeStatus]) {
        return;
    }
    param.GetEventArray().Reset(TransiEvent::FadeStatus);
    TraceMeCtrl(2, "ceTransNextBits %x pointer ich %p param  %p\n", param.GetNextTransition(),
                static_cast<void*>(this), static_cast<void*>(&param));

    int first = Comp::Master;
    if (param.GetDskOption() == kDskExtension) {
        SetComponentStatus(Comp::BgndB, COMP_FADE_IN);
        SetComponentStatus(Comp::BgndA, COMP_FADE_OUT);
        first = Comp::Key1;
    }
    for (int comp = first; comp < VID_COMP_COUNT; ++comp) {
        if (const auto status = FadeStatus(comp)) {
            SetComponentStatus(comp, *status);
        }
    }
    param.SetMemoInterpolation(false);
}

std::optional<EComponentStatus> CMeCtrlCom::FadeStatus(int comp) const
{
    CTransiCoreParam& param = *m_pcTransiParam;
    const bool selected = param.IsSelected(comp);
    const std::uint8_t direction = param.GetTranDir(comp);
    if (param.GetMemoInterpolation()) {
        if (selected) {
            return Fading(direction);
        }
        const bool underWay = comp != Comp::BgndA && !AtEdgeUnipolar12(param.GetCompAmount(comp));
        return underWay || direction == TransDir::FadeOut ? COMP_IN : COMP_OUT;
    }

    const bool independent = param.GetAutoTransi(comp)->GetBelongTo() == AutoOwner::Independent;
    if (!selected && !independent && param.GetCompFvFade(comp) == 0) {
        return direction == TransDir::FadeIn ? COMP_OUT : COMP_IN;
    }
    if (param.GetBlackPresetPhase() != BlackPhase::Off && Comp::IsKeyer(comp)) {
        return KeyStatusViaBlack(comp, selected, independent);
    }
    return Fading(direction);
}

// Keys leave on the way to black and come on the way back.
std::optional<EComponentStatus> CMeCtrlCom::KeyStatusViaBlack(int comp, bool selected, bool independent) const
{
    const CTransiCoreParam& param = *m_pcTransiParam;
    const std::uint8_t direction = param.GetTranDir(comp);
    const std::uint8_t phase = param.GetBlackPresetPhase();
    const bool toBlack = phase == BlackPhase::ToBlack || phase == BlackPhase::BackToBlack;

    if (param.GetCompFvFade(comp) == 0) {
        if (selected) {
            return direction == (toBlack ? TransDir::FadeIn : TransDir::FadeOut) ? COMP_OUT
                                                                                 : Fading(direction);
        }
        return toBlack && independent ? std::optional(Fading(direction)) : std::nullopt;
    }
    if (param.GetMethod(0) < TransMethod::ViaWithKeys) {
        return Fading(direction);
    }
    if (direction != TransDir::FadeOut) {
        return std::nullopt;
    }
    return toBlack ? COMP_FADE_OUT : COMP_FADE_IN;
}

}  // namespace mixer
