// The mixer bridge's answer to each change flag.
#include "mixer/video/bank/bridges/me_ctrl_com.h"

#include "mixer/video/bank/bridges/effect_index.h"
#include "mixer/video/bank/control/me_ctrl_interface.h"
#include "mixer/video/bank/control/me_ctrl_state.h"
#include "mixer/video/bank/me_misc.h"
#include "mixer/video/transition/state/transi_core_param.h"
#include "platform/io/console.h"
#include "platform/kernel/clock.h"

namespace mixer {
namespace {

constexpr int kLastCleanFeed = 3;

// The member of the group of flags at `base` that `flag` stands for, if it is one from `first` to `last`.
std::optional<std::uint8_t> Member(int flag, int base, int first, int last)
{
    // Flag base + 2 gives member 2. A flag below the base gives a negative number, which a `first`
    // of 0 rejects before the value is narrowed to a byte.
    const int member = flag - base;
    return member >= first && member <= last ? std::optional<std::uint8_t>(member) : std::nullopt;
}

// Whatever is neither black nor white counts as video.
std::uint8_t BlackPresetViaOf(std::uint8_t via)
{
    if (via == FadeVia::Black) {
        return BlackPresetVia::Black;
    }
    return via == FadeVia::White ? BlackPresetVia::White : BlackPresetVia::Video;
}

}  // namespace

void CMeCtrlCom::SetHardware()
{
    // Lives for one drain of the first array and is shared by its flags: SendLoop and
    // SendFxComponent write it, and SendFxComponent acts on it. Each call starts again from 0.
    int fxCount = 0;
    DrainFlags(m_pcTransiParam->GetFlagArray(), [&](int flag) { ActOnFlag(flag, fxCount); });
    DrainFlags(m_pcTransiParam->GetFlagArrayCtrl(), [this](int flag) { ActOnControlFlag(flag); });
}

void CMeCtrlCom::ActOnFlag(int flag, int& fxCount)
{
    CTransiCoreParam& param = *m_pcTransiParam;
    CMeCtrlInterface& mixer = *m_pcMeInterface;
    switch (flag) {
    case MeFlag::CompAmount + int{Comp::Misc1}:
    case MeFlag::CompAmount + int{Comp::Misc2}:
        // These two amounts are not sent to the mixer from here. They are passed on as an event
        // whose offset from VovComponent is the component number.
        return param.SetEventFlag(TransiEvent::VovComponent + (flag - MeFlag::CompAmount));
    case MeFlag::CompAmount + int{Comp::Whole}:
        return SetComponentAmount(Comp::Whole, param.GetCompAmount(Comp::Whole));
    case MeFlag::CompType + int{Comp::Whole}:
        return mixer.SetTransitionType(Comp::Whole, param.GetType(Comp::Whole));
    case MeFlag::VFadeBgnd:
        return mixer.SetBlackPresetVia(BlackPresetViaOf(param.GetVFadeBgnd()));
    case MeFlag::KeyerPri:
        return mixer.SetKeyAssign(param.GetKeyerPriList(false));
    // While no separate preview priority is active, the preview side gets the same list as the
    // main one.
    case MeFlag::KeyerPriPrev:
        return mixer.SetKeyAssignPvw(param.GetKeyPriActive() != 0 ? param.GetKeyerPriPrevList(false)
                                                                  : param.GetKeyerPriList(false));
    case MeFlag::LoopOn:
        return SendLoop(fxCount);
    case MeFlag::TransitionPreview:
        return mixer.SetTransitionPvwOn(param.GetTransitionPreview());
    case MeFlag::PreviewMode:
        return mixer.SetPreviewMode(param.GetPreviewMode());
    case MeFlag::BlackPresetPhase:
        return mixer.SetBlackPresetPhase(param.GetBlackPresetPhase());
    default:
        break;
    }
    // Reached only by flags without a case of their own above. Amounts run up to the fade to
    // black, types and effect components only up to keyer 4; a flag outside all three groups is
    // dropped without a call.
    if (const auto comp = Member(flag, MeFlag::CompAmount, Comp::Master, Comp::FadeToBlack)) {
        SetComponentAmount(*comp, param.GetCompAmount(*comp));
    } else if (const auto typed = Member(flag, MeFlag::CompType, Comp::Master, Comp::Key4)) {
        mixer.SetTransitionType(*typed, param.GetType(*typed));
    } else if (const auto sent = Member(flag, MeFlag::FxComponent, Comp::Master, Comp::Key4)) {
        SendFxComponent(*sent, fxCount);
    }
}

int CMeCtrlCom::CountFxComponents() const
{
    int count = 0;
    for (int comp = Comp::BgndA; comp <= Comp::Key4; ++comp) {
        // A component counts once, whatever its nonzero value is.
        count += m_pcTransiParam->GetFxComponent(comp) != 0 ? 1 : 0;
    }
    return count;
}

void CMeCtrlCom::SendLoop(int& fxCount)
{
    CTransiCoreParam& param = *m_pcTransiParam;
    // Capped at 1, so the loop flag alone never lets SendFxComponent switch the effect send on.
    // With three effect components the count becomes 1 here, and 3 only once a background's flag
    // recounts it.
    fxCount = std::min(CountFxComponents(), 1);
    if (delayTestPrint != 0) {
        os::printf("ceLoop me %x fxNo %x\n", param.GetResourceHandler()->GetCdCo().cd, fxCount);
    }
    // Without an effect component the loop setting is not sent, and a pending DelayInactive is
    // kept for a later loop flag.
    if (fxCount == 0) {
        return;
    }
    // DelayInactive holds for one send: it is read here and cleared after SetLoopOn, so the next
    // loop goes out with its delay active unless the flag is set again.
    const bool delayActive = !param.GetDelayInactive();
    if (delayTestPrint != 0) {
        os::printf("loop %x delay %x tick %x\n", param.GetLoopOn(), delayActive,
                   static_cast<unsigned>(os::tickGet()));
    }
    m_pcMeInterface->SetLoopOn(param.GetLoopOn(), delayActive);
    param.SetDelayInactive(false);
}

// The count is taken with the backgrounds, and holds for the keys of the same drive.
void CMeCtrlCom::SendFxComponent(int comp, int& fxCount)
{
    const CTransiCoreParam& param = *m_pcTransiParam;
    m_pcMeInterface->SetComponentFxReturn(comp, param.GetFxComponent(comp));
    m_pcMeInterface->SetComponentFxSend(comp, param.GetFxComponent(comp), param.GetDveSwapPgmPst());
    // A background flag with two effect components sets the count to 2, and the send is switched
    // on if the loop is nonzero. If only key flags are drained, the count is still 0 and
    // SetFxSendOn is not called.
    if (Comp::IsBackground(comp)) {
        fxCount = CountFxComponents();
    }
    if (fxCount > 1 && param.GetLoop() != 0) {
        if (delayTestPrint != 0) {
            os::printf("SetFxSendOn %x\n", 1);
        }
        m_pcMeInterface->SetFxSendOn(1);
    }
}

void CMeCtrlCom::ActOnControlFlag(int flag)
{
    const CTransiCoreParam& param = *m_pcTransiParam;
    CMeCtrlInterface& mixer = *m_pcMeInterface;
    switch (flag) {
    case CtrlFlag::PgmConnector:
        return mixer.SetConnector(param.GetPgmConnector());
    case CtrlFlag::PermKeyPreview:
        // The setting takes a whole byte, but a bank has only KEY_COUNT keyers to show.
        return mixer.SetPermKeyPreview(param.GetPermKeyPreview() & ((1U << KEY_COUNT) - 1));
    case CtrlFlag::AsyncStatus:
        return mixer.OnAsyncChanged();
    case CtrlFlag::MiscFxSend:
        return mixer.SetMiscFxSend(param.GetMiscFxSend());
    case CtrlFlag::CleanFeed:
        return mixer.SetCleanFeed(param.GetCleanFeed(0));
    case CtrlFlag::ReplaceAsync:
        return mixer.SetReplaceAsyncOn(param.GetReplaceAsync());
    case CtrlFlag::DveChanged:
        return SendLoopDelay();
    case CtrlFlag::VIntervalBlack:
        return mixer.SetVIntervalBlack(param.GetVIntervalBlack());
    case CtrlFlag::LookAhead:
        return mixer.SetLookAhead(param.GetLookAhead());
    default:
        return ActOnControlGroup(flag);
    }
}

void CMeCtrlCom::ActOnControlGroup(int flag)
{
    const CTransiCoreParam& param = *m_pcTransiParam;
    CMeCtrlInterface& mixer = *m_pcMeInterface;
    // Filled by the last test of the chain below. It has a value only inside the branch whose test
    // succeeded, since each failed test empties it again. The first matching group wins, so the
    // ranges must not overlap.
    std::optional<std::uint8_t> n;
    const auto in = [&](int base, int first, int last) {
        return (n = Member(flag, base, first, last)).has_value();
    };
    const auto ofWipe = [&](int base) { return in(base, 0, ceWipeNum - 1); };

    if (ofWipe(CtrlFlag::WipeBorderOn)) {
        mixer.SetWipeBorderOn(*n, param.GetWipeBorderOn(*n));
    } else if (ofWipe(CtrlFlag::WipeBorderPolarity)) {
        mixer.SetWipeBorderPolarityNegativ(*n, param.GetWipeBorderPolarity(*n));
    } else if (ofWipe(CtrlFlag::WipeDirection)) {
        mixer.SetWipeDirection(*n, param.GetWipeDirection(*n));
    } else if (ofWipe(CtrlFlag::WipeVideoInBorder)) {
        mixer.SetWipeBorderSource(*n, param.GetWipeVideoInBorderOn(*n));
    } else if (in(CtrlFlag::CleanFeed, 1, kLastCleanFeed)) {
        // Starts at 1 because clean feed 0 has its own case in ActOnControlFlag.
        mixer.SetCleanFeed(*n, param.GetCleanFeed(*n));
    } else if (in(CtrlFlag::OutputConfig, ME_OUT_PGM, ME_OUT_KEY)) {
        mixer.ConfigOutput(*n, param.GetOutputConfig(*n), 0);
    } else if (in(CtrlFlag::SyntheticKey, Comp::Key1, Comp::Key4)) {
        // The flag counts in components but the mixer wants a keyer number here. The VovOn group
        // is the other way round: its flags count keyers and the call takes a component.
        mixer.SetSyntheticKey(Comp::KeyerOf(*n), param.GetSyntheticKeyFill(*n),
                              param.GetSyntheticKeyFill(*n));
    } else if (in(CtrlFlag::KeyMode, Comp::Key1, Comp::Key4)) {
        SendKeyMode(*n);
    } else if (in(CtrlFlag::VovOn, 0, KEY_COUNT - 1)) {
        mixer.SetComponentVov(Comp::OfKeyer(*n), param.GetVovOn(*n));
    }
}

// A keyer announces three bytes in one number.
void CMeCtrlCom::SendKeyMode(int comp)
{
    // The low byte is isAdd, the next the mode, the third the flags: 0x030201 gives isAdd 1, mode
    // 2 and flags 3. The call takes the mode before isAdd, unlike the packing.
    const int packed = m_pcTransiParam->GetKeyMode(comp);
    const auto isAdd = static_cast<std::uint8_t>(packed);
    const auto mode = static_cast<std::uint8_t>(packed >> 8);
    const auto flags = static_cast<std::uint8_t>(packed >> 16);
    m_pcMeInterface->SetKeyMode(comp, mode, isAdd, flags);
}

void CMeCtrlCom::SendLoopDelay()
{
    // With no effect selected, or no parameters for its receiver, no delay is sent at all, not a
    // delay of zero.
    const int receiver = GetEffectIndex();
    if (receiver == kNoEffect) {
        return;
    }
    if (const CEffectParameter* device = m_pcTransiParam->GetResourceHandler()->GetVideoParameter(receiver)) {
        m_pcMeInterface->SetLoopDelayTime(device->GetDelay());
    }
}

// Goes by the device in GetSelectDve and accepts RECEIVER_VOV, whereas the key bridge's function
// of the same name reads GetFxOver and leaves that receiver out.
int CMeCtrlCom::GetEffectIndex() const
{
    const CMeMisc* options = m_pcTransiParam->GetResourceHandler()->GetMeMiscSource();
    return options != nullptr ? EffectIndexOf(options->GetSelectDve()) : kNoEffect;
}

}  // namespace mixer
