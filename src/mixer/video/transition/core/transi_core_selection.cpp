// When the selection may change, the preview modes, the bank's settings, and the ways to stop a transition.
#include "mixer/video/transition/core/transi_core.h"

#include "mixer/core/messaging/command_sender.h"
#include "mixer/core/objects/source_numbers.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/video/bank/me_misc.h"
#include "platform/io/console.h"
#include "platform/kernel/clock.h"

namespace mixer {
namespace {

using Kw = TransiKeyword;

constexpr std::uint8_t kAuxCd = 0x10;
constexpr std::uint8_t kAuxSourceKeyword = 1;

// The bank option "default preview".
enum DefaultPreviewSetting
{
    kDefaultPreviewPicture = 0,
    kDefaultPreviewKey = 1
};

// By bit of the bank option "key drop".
constexpr std::array kDroppedKeys{Comp::Key1,    Comp::Key2,    Comp::Key3, Comp::ExtKey1,
                                  Comp::ExtKey2, Comp::ExtKey3, Comp::Key4};

// The order counts: ChoosePreview tests for a held class below KeySetup.
enum class PreviewClass
{
    Program,
    LookAhead,
    Chosen,
    KeySetup,  // holds the preview output until it ends
    Fixed,
};

PreviewClass ClassOf(int mode)
{
    if (mode == PVW_PROGRAM) {
        return PreviewClass::Program;
    }
    if (mode == PVW_AUTOMATIC) {
        return PreviewClass::LookAhead;
    }
    if (mode >= PVW_PERMANENT_KEY && mode < PVW_COUPLED_KEY) {
        return PreviewClass::Fixed;
    }
    return IsAkaPreview(mode) ? PreviewClass::KeySetup : PreviewClass::Chosen;
}

// A clean feed with more key layers than the bank has keyers to give.
bool IsBlockedFunction(int function, bool key4NonReturn)
{
    // While keyer 4 returns the effect device, blocking begins at OUT_FN_CLEAN + 3 and
    // OUT_FN_CLEAN2 + 4; otherwise both limits move up by one.
    const int spared = key4NonReturn ? 1 : 0;
    return (function >= OUT_FN_CLEAN + 3 + spared && function <= OUT_FN_CLEAN_LAST) ||
           (function >= OUT_FN_CLEAN2 + 4 + spared && function <= OUT_FN_CLEAN2_LAST);
}

void CopyBit(std::uint16_t& bits, int from, int to)
{
    // The target bit ends equal to the source bit, so a clear source also clears the target.
    bits = (bits & Comp::Bit(from)) != 0 ? bits | Comp::Bit(to) : bits & ~Comp::Bit(to);
}

}  // namespace

// Both bounds belong to the range. A single component in the middle of its move is enough for
// false.
bool CTransiCore::AllAtEdge(int first, int last) const
{
    for (int comp = first; comp <= last; ++comp) {
        if (!AtEdgeUnipolar12(m_param->GetCompAmount(comp))) {
            return false;
        }
    }
    return true;
}

// Changing the selection is refused while a selected component is part of the way through its
// move. Background B is left out because it follows background A.
bool CTransiCore::AllowToSetNextBits() const
{
    for (int comp = 0; comp < VID_COMP_COUNT; ++comp) {
        if (comp != Comp::BgndB && m_param->IsSelected(comp) && !AllAtEdge(comp, comp)) {
            return false;
        }
    }
    return true;
}

void CTransiCore::CheckType()
{
    const Amount transition = m_param->GetTransition();
    if (AtEdgeUnipolar12(transition) || (m_param->GetLimitFlag() != 0 && transition == m_param->GetLimit())) {
        std::uint16_t bits = m_param->GetNextTransition();
        Checker().CheckNextTransitionBits(bits, false, false);
    }
}

void CTransiCore::SetNextBgndPst(std::uint16_t& bits)
{
    CopyBit(bits, Comp::BgndA, Comp::BgndB);
}

void CTransiCore::SetNextBgndPstToBgnd(std::uint16_t& bits)
{
    CopyBit(bits, Comp::BgndB, Comp::BgndA);
}

// A returning keyer 4 and a layered keyer 3 take no part in the next transition, so their bits are
// cleared.
void CTransiCore::ResetKeyNTB(std::uint16_t& bits) const
{
    if (m_param->GetKey4NonReturn() == 0) {
        bits &= ~Comp::Bit(Comp::Key4);
    }
    if (m_param->GetNonLayerKey3() == 0) {
        bits &= ~Comp::Bit(Comp::Key3);
    }
}

bool CTransiCore::IsSetMethodPossible(std::uint8_t method) const
{
    if (method > TransMethod::Last) {
        return true;
    }
    // While the picture comes back from black, only the direct method gets as far as the test of
    // the amounts.
    if (method != TransMethod::Direct && m_param->GetBlackPresetPhase() == BlackPhase::FromBlack) {
        return false;
    }
    return AllAtEdge(Comp::BgndA, Comp::Key4);
}

// A function can be in only one of the two sets.
bool CTransiCore::IsSetMiscFunctionPossible(int index, std::uint8_t function) const
{
    // Zero stands for no function, which both sets may hold at once.
    if (function == 0) {
        return true;
    }
    const bool known = std::ranges::find(kMiscFunctions, function) != kMiscFunctions.end();
    return known && function != m_param->GetMiscFunction(index == 0 ? 1 : 0);
}

bool CTransiCore::IsSetMiscFunctionExtPossible(int index, ByteSpan functions) const
{
    // An empty span passes. Each function other than zero is held against the other set's
    // extensions first and then against that set's main function.
    return std::ranges::all_of(functions, [&](std::uint8_t function) {
        for (int entry = 0; entry < kMiscExtensions; ++entry) {
            if (function != 0 && function == m_param->GetMiscFunctionExtension(index == 0 ? 1 : 0, entry)) {
                return false;
            }
        }
        return IsSetMiscFunctionPossible(index, function);
    });
}

bool CTransiCore::CheckTypeResource(int comp)
{
    const int type = m_param->GetType(comp);
    if (TransType::IsWipe(type)) {
        return Checker().CheckTypeResourceWipe(comp, Comp::Master, Comp::BgndA);
    }
    // Types that are neither wipe nor effect need nothing from the checker and pass.
    return !TransType::IsVov(type) || Checker().CheckTypeResourceDevice(comp, Comp::Master, Comp::BgndA);
}

bool CTransiCore::SetPreview(EPvwMode mode, bool on)
{
    if (mode > PVW_COUPLED_KEY || m_param->GetPreviewMode() > PVW_COUPLED_KEY) {
        return false;
    }
    const bool changed = ChoosePreview(mode, on);
    // The aux bus follows a request to switch on even if ChoosePreview merely noted the mode for
    // later.
    if (on && !m_param->IsHalfMeCoupled(HALF_ME_DOWNSTREAM)) {
        AutoAuxPreview();
    }
    return changed;
}

bool CTransiCore::ChoosePreview(EPvwMode mode, bool on)
{
    const EPvwMode current = m_param->GetPreviewMode();
    const EPvwMode standard = m_param->GetDefaultPreview();
    const PreviewClass held = ClassOf(current);
    // Transition preview does not come back by itself.
    const auto remember = [&](EPvwMode wanted) {
        m_param->SetBackupPreviewMode(wanted == PVW_TRANSITION ? standard : wanted);
    };
    // The flag and the mode are set together because ProcCrosspointChanged goes by the flag and
    // does not look at the mode.
    const auto show = [&](EPvwMode wanted) {
        m_param->SetTransitionPreview(wanted == PVW_TRANSITION);
        m_param->SetPreviewMode(wanted);
    };

    switch (ClassOf(mode)) {
    case PreviewClass::Program:
        // Program only takes over from look-ahead. With another mode held the request changes
        // nothing and still counts as handled.
        if (on && held == PreviewClass::LookAhead) {
            m_param->SetPreviewMode(mode);
            remember(standard);
        }
        return true;
    case PreviewClass::LookAhead:
    case PreviewClass::Chosen:
        // A key setup keeps the output, so the request only alters the mode to return to:
        // switching on stores the new mode, and switching off the stored one puts the default
        // back.
        if (held == PreviewClass::KeySetup) {
            if (on || mode == m_param->GetBackupPreviewMode()) {
                remember(on ? mode : standard);
            }
            return false;
        }
        if (on) {
            show(mode);
            remember(standard);
        } else if (mode == current || current == PVW_COUPLED_KEY) {
            show(standard);
        }
        return true;
    case PreviewClass::KeySetup:
        if (on) {
            // Going from one key setup to another keeps the first return mode. With an ordinary
            // mode X shown, setups K1 and then K2 switched on, and K2 switched off again, the
            // preview is back at X and not at K1.
            if (held < PreviewClass::KeySetup) {
                remember(current);
            }
            show(mode);
        } else if (mode == current) {
            show(m_param->GetBackupPreviewMode());
        }
        return true;
    default:
        return false;
    }
}

void CTransiCore::AutoAuxPreview()
{
    const CTransiCoreParam::PreviewAutoAux bus = m_param->GetPreviewAutoAux();
    // Aux 0 means that no bus follows the preview; MeSettingsChanged stores it when the option is
    // off.
    if (bus.aux != 0) {
        // An aux bus takes a whole source number and drops anything shorter.
        const _TVideoInputNumber preview{static_cast<std::uint8_t>(IN_PREVIEW_PP + m_cmdDest.cd)};
        CCommandSender().Send(Route::Local, AC_ABSOLUTE, {bus.cd, bus.aux}, kAuxSourceKeyword, preview);
    }
}

bool CTransiCore::MeSettingsChanged()
{
    const CMeMisc* misc = Resources().GetMeMiscSource();
    if (misc == nullptr) {
        return false;
    }
    m_param->SetPreviewAutoAux(kAuxCd, Resources().IsAutoAuxPreview() ? Resources().GetAuxPreviewBus() : 0);
    m_param->SetVIntervalBlack(misc->GetVIntervalBlackHD(), misc->GetVIntervalBlackHD2());
    m_param->SetDskOptionEnable(misc->GetDskOptionEnable() != 0);
    m_param->SetBusEnableFlags(misc->GetEnableBusEvent());

    // The setting only permits multi-mix mode; the operator switches it on for each bank.
    bool changed = misc->GetMerloMultiMixMode() == 0 && m_param->GetMerloMultiMixMode() != 0;
    // The mode must be both withdrawn by the settings and switched on in this bank, so that other
    // setting changes do not kill a transition.
    if (changed) {
        m_param->SetMerloMultiMixMode(0);
        DropMultiMixMode();
    }
    m_param->SetPermKeyPreview(Resources().GetPermKeyPreviewKeyers());
    // The compound assignment calls TakeDefaultPreview even when the flag is already true, which a
    // short-circuit would not do.
    changed |= TakeDefaultPreview();
    TakeOutputConfig();
    m_param->SetReplaceAsync(Resources().GetReplaceAsync());
    m_param->SetLookAhead(Resources().GetLookAhead());
    m_param->SetHalfMeCoupledMode(misc->GetHalfMeCoupleMode());
    m_param->SetHalfMeCoupledTo(misc->GetHalfMeCoupledTo());
    m_param->GetFlagArrayCtrl().Set(CtrlFlag::DveChanged);
    return changed;
}

bool CTransiCore::TakeDefaultPreview()
{
    const int setting = Resources().GetDefaultPreview();
    // This stays in force for the picture setting without look-ahead and for settings not named
    // below.
    EPvwMode wanted = PVW_PROGRAM;
    if (setting == kDefaultPreviewKey) {
        wanted = PVW_PERMANENT_KEY_BW;
    } else if (setting == kDefaultPreviewPicture && Resources().GetLookAhead() != 0) {
        wanted = PVW_AUTOMATIC;
    }

    const EPvwMode before = m_param->GetDefaultPreview();
    if (wanted == before) {
        return false;
    }
    m_param->SetDefaultPreview(wanted);
    // The output follows only if it still shows the old default, so another mode chosen by the
    // operator survives. The new default is stored beforehand because ChoosePreview reads it for
    // the mode to return to.
    return m_param->GetPreviewMode() == before && SetPreview(wanted, true);
}

// What an output carries decides what its tally shows.
void CTransiCore::TakeOutputConfig()
{
    for (int output = ME_OUT_PGM; output < eOutMax; ++output) {
        const std::uint8_t function = Resources().GetOutputConfig(static_cast<EMeOutput>(output));
        // A blocked clean feed carries the program instead. Outputs before ME_OUT_CLEAN are not
        // tested at all.
        const bool blocked =
            output >= ME_OUT_CLEAN && IsBlockedFunction(function, m_param->GetKey4NonReturn() != 0);
        if (m_param->SetOutputConfig(output, blocked ? std::uint8_t{OUT_FN_PROGRAM} : function)) {
            public_TriggerTally = true;
        }
    }
}

bool CTransiCore::ProcCrosspointChanged(int bank, int bus)
{
    // The settings pointer is tested here once. The abort, drop and cancel methods called below
    // use it without a test of their own, so they rely on this one.
    if (bank != m_cmdDest.cd || bus != BankBus::Program || !m_param->GetAllowedToAbort() ||
        m_param->GetTransitionPreview() != 0 || m_param->GetLayerMode() != 0 ||
        Resources().GetMeMiscSource() == nullptr) {
        return false;
    }
    bool acted = BlackPstAbort();
    acted |= TransitionAbort();
    // Tested before the keys are dropped, so that a dropped key or a cancelled fade to black alone
    // does not reach the fader step.
    if (acted) {
        TransformFaderToTransi();
    }
    acted |= KeyDrop();
    acted |= FtbCancel();
    if (acted) {
        m_processing.SetResetTransCurve();
        m_param->SetBlackPresetPhase(BlackPhase::Off);
        m_param->SetFeedbackFlags({Kw::VCAmount, Kw::Countdown, Kw::SetPrev});
    }
    return acted;
}

bool CTransiCore::TransitionAbort()
{
    return Resources().GetMeMiscSource()->GetTransitionAbort() != 0 &&
           AbortTransition(m_param->GetNextTransition());
}

bool CTransiCore::BlackPstAbort()
{
    const int method = m_param->GetMethod(0);
    if (Resources().GetMeMiscSource()->GetBlackPstAbort() == 0 || method == TransMethod::Direct) {
        return false;
    }
    constexpr std::uint16_t kWithKeys =
        Comp::kBackgroundBits | Comp::Bit(Comp::Key1) | Comp::Bit(Comp::Key2) | Comp::Bit(Comp::Key3);
    // From ViaWithKeys upwards, keys 1 to 3 are aborted with the backgrounds even if they are not
    // selected. The bits are taken before CancelViaBlack runs, so nothing that it changes can
    // alter the choice.
    const std::uint16_t bits = method >= TransMethod::ViaWithKeys ? kWithKeys : m_param->GetNextTransition();
    m_param->CancelViaBlack();
    const bool acted = AbortTransition(bits);
    m_param->SetDskWipeCut(true);
    return acted;
}

bool CTransiCore::KeyDrop()
{
    const unsigned keys = Resources().GetMeMiscSource()->GetKeyDrop();
    bool acted = false;
    for (std::size_t bit = 0; bit < kDroppedKeys.size(); ++bit) {
        // Bits 0 and 3 set, for example, drop Key1 and ExtKey1; Key4 comes last, at bit 6.
        if ((keys >> bit & 1U) != 0) {
            acted |= DropSingleKey(kDroppedKeys[bit]);
        }
    }
    return acted;
}

bool CTransiCore::FtbCancel()
{
    return Resources().GetMeMiscSource()->GetFtbCancel() != 0 && DropSingleKey(Comp::FadeToBlack);
}

void CTransiCore::StopMainAuto()
{
    CAutoTransi& ramp = *m_param->GetAutoTransi(Comp::Master);
    // An idle ramp is left alone, and with it the run flag and the countdown.
    if (ramp.GetStarted() != AutoState::Idle) {
        ramp.Stop();
        m_param->SetAutoRun(false);
        m_param->SetCountDown(0, Comp::Master);
    }
}

void CTransiCore::StopIndependentAuto(int comp)
{
    CAutoTransi& ramp = *m_param->GetAutoTransi(comp);
    if (ramp.GetStarted() != AutoState::Idle) {
        ramp.Stop();
        m_param->SetDskAutoRun(false, false);
        m_param->SetCountDown(0, comp);
    }
}

// The components go back to where the transition found them.
bool CTransiCore::AbortTransition(std::uint16_t bits)
{
    // Read before the ramp is stopped, as afterwards its state no longer tells whether there was
    // an auto to abort.
    bool acted = m_param->GetAutoTransi(Comp::Master)->GetStarted() != AutoState::Idle;
    StopMainAuto();
    for (int comp = Comp::BgndA; comp < Comp::Whole; ++comp) {
        if ((bits & Comp::Bit(comp)) == 0) {
            continue;
        }
        acted = true;
        CAutoTransi& ramp = *m_param->GetAutoTransi(comp);
        // A key on an independent move goes on undisturbed, while background A is reset whoever
        // owns its ramp.
        if (comp == Comp::BgndA || ramp.GetBelongTo() != AutoOwner::Independent) {
            // A component that was fading in had been off and returns to the minimum. One that was
            // fading out had been on and returns to full, as background A does.
            const bool wasOff = comp != Comp::BgndA && m_param->GetTranDir(comp) == TransDir::FadeIn;
            ramp.SetBelongTo(AutoOwner::Free);
            m_param->SetCompAmount(wasOff ? VC_AMOUNT_MIN : VC_AMOUNT_MAX, comp);
        }
    }
    return acted;
}

// With keep set only the movement ends: ramps stop and lose their owners, while types, directions
// and amounts stay. Otherwise background A is left full, the others at the minimum, and their
// types go back to mix. Comp::Whole is not touched either way.
bool CTransiCore::KillTransition(bool keep)
{
    StopMainAuto();
    if (!keep) {
        m_param->SetType(TransType::Mix, Comp::Master);
    }
    for (int comp = Comp::BgndA; comp < Comp::Whole; ++comp) {
        // The backgrounds' own move stops too: left running, it would swap the buses after the stop.
        StopIndependentAuto(comp);
        m_param->GetAutoTransi(comp)->SetBelongTo(AutoOwner::Free);
        if (keep) {
            continue;
        }
        if (comp >= Comp::Key1) {
            m_param->SetTranDir(TransDir::FadeIn, comp);
        }
        m_param->SetCompAmount(comp == Comp::BgndA ? VC_AMOUNT_MAX : VC_AMOUNT_MIN, comp);
        m_param->SetType(TransType::Mix, comp);
    }
    if (!keep && Checker().GetDveNum() > 0) {
        m_param->SetFxComponent(0);
    }
    Checker().ClearTypes();
    return true;
}

bool CTransiCore::DropSingleKey(int comp)
{
    if (comp < Comp::Key1 || comp > Comp::ExtKey3) {
        return false;
    }
    m_param->GetAutoTransi(comp)->SetBelongTo(m_param->GetAutoRun() ? AutoOwner::IndependentDone
                                                                    : AutoOwner::Free);
    StopIndependentAuto(comp);
    m_param->SetCompAmount(VC_AMOUNT_MIN, comp);
    // The direction goes with the amount: a key at the minimum must be set to fade in, or
    // AbortTransition would take it for one that had been on and bring it to full.
    m_param->SetTranDir(TransDir::FadeIn, comp);
    m_param->SetEventFlag(TransiEvent::FadeStatus);
    m_param->SetDskWipeCut(true);
    CheckTypeResource(comp);
    return true;
}

bool CTransiCore::DropMultiMixMode()
{
    if (!KillTransition(false)) {
        return false;
    }
    // KillTransition stops short of Whole, so its amount and type are reset here.
    m_param->SetCompAmount(VC_AMOUNT_MIN, Comp::Whole);
    m_param->SetType(TransType::Mix, Comp::Whole);
    m_param->SetLimitFlag(0);
    m_param->SetOffsetActivate(0);
    return true;
}

bool CTransiCore::DropKey4NonReturn()
{
    if (m_param->GetKey4NonReturn() != 0) {
        RemoveDvx();
        // Keyer 4 gives up the top, and a layered keyer 3 takes it: the check of the lists at the next start
        // would otherwise find them wrong and clear the transition.
        if (m_param->GetNonLayerKey3() == 0) {
            MoveKeyerInBothLists(Comp::KeyerOf(Comp::Key3), KEY_COUNT - 1);
        }
        return true;
    }
    // Keyer 4 now brings the effect device's picture back, on top of everything.
    m_param->SetNextTransition(m_param->GetNextTransition() & ~Comp::Bit(Comp::Key4));
    if (CTransiCoreParam::GetKey5Option()) {
        TakeKeyerOutOfEffects(Comp::Key4, Comp::Key4);
    } else {
        m_param->SetFxComponent(0);
        SwitchLoopOff();
    }
    // Lifting keyer 4 to the top pushes the keyers above it down by one, so a layered keyer 3 that
    // was on top lands just below, where IsOrderAllowed wants it.
    MoveKeyerInBothLists(Comp::KeyerOf(Comp::Key4), KEY_COUNT - 1);
    DropSingleKey(Comp::Key4);
    return true;
}

bool CTransiCore::CheckForWipeRelease(int comp, int type)
{
    if (!TransType::IsWipe(type)) {
        return false;
    }
    // Part of the way through, the wipe is not released, and its reach-offset mark is cleared.
    if (!AtEdgeUnipolar12(m_param->GetCompAmount(comp))) {
        m_param->SetReachOffsetEnd(0, TransType::WipeOf(type));
        return false;
    }
    if (comp == Comp::Whole) {
        return false;
    }
    m_param->SetWipeEndFlags(type, comp, true);
    return true;
}

void CTransiCore::SwapPgmPst(bool presetOn)
{
    if (delayTestPrint != 0) {
        os::printf("SwapPgmPst tick %x\n", os::tickGet());
    }
    const Amount preset = presetOn ? VC_AMOUNT_MAX : VC_AMOUNT_MIN;
    // The two amounts are complementary, so when one background is full the other is at the
    // minimum.
    SetBackgrounds(Inverse(preset), preset);
    m_param->SetFeedbackFlags({Kw::VCAmount, Kw::PanelSwitchPgmPst});
    m_processing.SetSwapPgmPst();
    m_param->SetPgmPstSwap(m_param->GetPgmPstSwap() == 0);
    // Opens the way for ProcCrosspointChanged, which does nothing while this is off.
    m_param->SetAllowedToAbort(true);
}

}  // namespace mixer
