// The keyword handlers of a bank's options.
#include "mixer/video/bank/me_misc.h"

#include "mixer/base/logging/debug_output.h"
#include "mixer/core/actuation/keyword_values.h"
#include "mixer/core/feedback/warning_dialog.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/hardware/options/sys_config.h"
#include "mixer/video/transition/object/transi.h"

namespace mixer {
namespace {

constexpr int kLastCleanFeedLayer = 4;
constexpr int kLastLookAhead = 2;
constexpr int kLastFxSend = 3;
constexpr int kLastAuxBus = 48;
constexpr int kLastFieldDominance = 2;
constexpr int kLastSelectedDve = 6;
constexpr int kLastDeviceControl = 2;
constexpr int kAllKeyDrops = 0x7F;
constexpr int kAllDvxChannels = 0x0F;
constexpr int kLastSubstitutionTable = 15;
constexpr int kBusEventBits = 6;

// The frame types above this one have no effect send.
constexpr int kLastTypeWithFxSend = 3;
constexpr std::uint8_t kBlockedDialogType = 1;

constexpr std::array<std::uint8_t, 8> kLoopDevices{0, 1, 2, 3, 4, 5, 6, RECEIVER_EFFECTS_PROCESSOR_LOOP};
constexpr std::array<std::uint8_t, 6> kLeaders{Cd::PP, Cd::ME1, Cd::ME2, Cd::ME3, CD_HALF_ME, kNoBank};

// From utility output A to the key output.
constexpr std::array<std::uint8_t, 6> kFreeOutputDefaults{OUT_FN_PROGRAM, OUT_FN_PROGRAM, OUT_FN_VIDEO_SEND,
                                                          OUT_FN_PROGRAM, OUT_FN_PROGRAM, OUT_FN_KEY_SEND};

constexpr bool IsCleanFeed(int function)
{
    return function >= OUT_FN_CLEAN && function <= OUT_FN_CLEAN2_LAST;
}

// The clean feed behind the bank's last keyer.
std::uint8_t DefaultCleanFeed(std::uint8_t bank)
{
    const CSysConfig& config = *CSysConfig::GetInstance();
    const int banksWithKey4 = config.GetSOVecIdx(SysOption::KEY4_FB) | config.GetSOVecIdx(SysOption::HD_KEY4);
    const int keyers = (banksWithKey4 >> bank & 1) != 0 ? KEY_COUNT : KEY_COUNT - 1;
    return static_cast<std::uint8_t>(OUT_FN_CLEAN + keyers);
}

}  // namespace

constinit const KeywordTable<CMeMisc> CMeMisc::kwFuncMeMisc{
    {Kw::Null, Setting::None, &CMeMisc::KwNull},
    {Kw::ReplaceAsync, Setting::Operational, &CMeMisc::KwReplaceAsync},
    {Kw::ReEntryFeed, Setting::Application, &CMeMisc::KwReEntryFeed},
    {Kw::VIntervalBlack, Setting::Operational, &CMeMisc::KwVIntervalBlack},
    {Kw::OutputRound8PGM, Setting::Environment, &CMeMisc::KwOutputRound8PGM},
    {Kw::OutputRound8PST, Setting::Environment, &CMeMisc::KwOutputRound8PST},
    {Kw::LookAheadPVW, Setting::Application, &CMeMisc::KwLookAheadPVW},
    {Kw::FxSend, Setting::Environment, &CMeMisc::KwFxSend},
    {Kw::AuxPvwBus, Setting::Operational, &CMeMisc::KwAuxPvwBus},
    {Kw::AuxPvwMode, Setting::Operational, &CMeMisc::KwAuxPvwMode},
    {Kw::FieldDominance, Setting::Operational, &CMeMisc::KwFieldDominance},
    {Kw::OperationMode, Setting::Application, &CMeMisc::KwOperationMode},
    {Kw::Clean2Out, Setting::Application, &CMeMisc::KwClean2Out},
    {Kw::DefaultPreview, Setting::Application, &CMeMisc::KwDefaultPreview},
    {Kw::PermDSK_PVW, Setting::Operational, &CMeMisc::KwPermDSK_PVW},
    {Kw::PGM_Connector, Setting::Environment, &CMeMisc::KwPGM_Connector},
    {Kw::SelectedDve, Setting::Operational, &CMeMisc::KwSelectedDve},
    {Kw::LoopOver, Setting::Operational, &CMeMisc::KwLoopOver},
    {Kw::AttachedGPOEnable, Setting::Operational, &CMeMisc::KwAttachedGPOEnable},
    {Kw::KeyDrop, Setting::Application, &CMeMisc::KwKeyDrop},
    {Kw::BlackPstAbort, Setting::Application, &CMeMisc::KwBlackPstAbort},
    {Kw::TransitionAbort, Setting::Application, &CMeMisc::KwTransitionAbort},
    {Kw::FtbCancel, Setting::Application, &CMeMisc::KwFtbCancel},
    {Kw::Format16To9, Setting::Operational, &CMeMisc::KwFormat16To9},
    {Kw::MeCoupleTo, Setting::Application, &CMeMisc::KwMeCoupleTo},
    {Kw::MeCoupleSubstPgmPst, Setting::Application, &CMeMisc::KwMeCoupleSubstPgmPst},
    {Kw::MeCoupleSubstKey, Setting::Application, &CMeMisc::KwMeCoupleSubstKey},
    {Kw::MeCoupleKeyEnable, Setting::Operational, &CMeMisc::KwMeCoupleKeyEnable},
    {Kw::MeCoupleTransEnable, Setting::Operational, &CMeMisc::KwMeCoupleTransEnable},
    {Kw::SelectedDveControl, Setting::Operational, &CMeMisc::KwSelectedDveControl},
    {Kw::SetMeOutputConfig, Setting::Application, &CMeMisc::KwSetMeOutputConfig},
    {Kw::DvxChannelAvailable, Setting::Operational, &CMeMisc::KwDvxChannelAvailable},
    {Kw::AutoTransitionAbort, Setting::Application, &CMeMisc::KwAutoTransitionAbort},
    {Kw::DskOptionEnable, Setting::Application, &CMeMisc::KwDskOptionEnable},
    {Kw::EnableBusEvent, Setting::Application, &CMeMisc::KwEnableBusEvent},
    {Kw::EnableCutBusEvent, Setting::Application, &CMeMisc::KwEnableCutBusEvent},
};

void CMeMisc::HandleSetting(CVideoObjectMsg& msg, const std::uint8_t& member, const KeywordValue& value,
                            Step drive)
{
    const std::uint8_t before = member;
    const auto announce = [&] {
        if (member != before) {
            AnnounceSettings();
        }
    };
    Handle(msg, value, {.after = announce, .drive = drive});
}

void CMeMisc::HandleEnvSetting(CVideoObjectMsg& msg, const std::uint8_t& member, const KeywordValue& value)
{
    const std::uint8_t before = member;
    const auto announce = [&] {
        if (member != before) {
            AnnounceEnvSettings(true);
        }
    };
    Handle(msg, value, {.after = announce});
}

void CMeMisc::KwReplaceAsync(CVideoObjectMsg& msg)
{
    HandleSetting(msg, ptMeMisc->replaceAsync, Flag{ptMeMisc->replaceAsync});
}

void CMeMisc::KwReEntryFeed(CVideoObjectMsg& msg)
{
    std::uint8_t& feed = ptAppMeMisc->reEntryFeed;
    HandleSetting(msg, feed, Index{feed, kLastCleanFeedLayer, m_meNo == Cd::PP ? 1 : 0},
                  [] { public_TriggerTally = true; });
}

void CMeMisc::KwVIntervalBlack(CVideoObjectMsg& msg)
{
    HandleSetting(msg, ptMeMisc->vIntervalBlack, Flag{ptMeMisc->vIntervalBlack});
}

void CMeMisc::KwOutputRound8PGM(CVideoObjectMsg& msg)
{
    HandleEnvSetting(msg, ptEnvMeMisc->round8PGM, Flag{ptEnvMeMisc->round8PGM});
}

void CMeMisc::KwOutputRound8PST(CVideoObjectMsg& msg)
{
    HandleEnvSetting(msg, ptEnvMeMisc->round8PST, Flag{ptEnvMeMisc->round8PST});
}

void CMeMisc::KwLookAheadPVW(CVideoObjectMsg& msg)
{
    std::uint8_t& lookAhead = ptAppMeMisc->lookAheadPreview;
    HandleSetting(msg, lookAhead, Index{lookAhead, kLastLookAhead, 1});
}

void CMeMisc::KwFxSend(CVideoObjectMsg& msg)
{
    std::uint8_t& fxSend = ptEnvMeMisc->fxSend;
    const std::uint8_t before = fxSend;
    const auto settle = [&] {
        RefuseBlockedFxSend(before);
        if (fxSend != before) {
            AnnounceEnvSettings(true);
        }
    };
    const auto dropWithoutHardware = [&] {
        if (CSysConfig::GetInstance()->GetSOVecIdx(SysOption::MF_TYPE) > kLastTypeWithFxSend) {
            fxSend = 0;
            msg.result = CHK_OK;
        }
    };
    Handle(msg, Index{fxSend, kLastFxSend}, {.after = settle, .afterCheck = dropWithoutHardware});
}

void CMeMisc::RefuseBlockedFxSend(std::uint8_t previous)
{
    const CTransi* transition = Transition();
    const bool loopBlocked = transition != nullptr && transition->DveLoopBlocked(false, false);
    if (ptEnvMeMisc->fxSend != 0 && (loopBlocked || ptMeMisc->selectedDve != 0 || ptMeMisc->loopOver != 0)) {
        ptEnvMeMisc->fxSend = previous;
        DebugPrint("\nCMeMisc :: KwFxSend : selection blocked by DVE or LOOP!\n");
    }
}

// Tells the operator when it is.
bool CMeMisc::BlockedByFxSend(const char* keyword, const char* selection)
{
    if (ptEnvMeMisc->fxSend == 0) {
        return false;
    }
    DebugPrint("\nCMeMisc :: %s : blocked by ptEnvMeMisc->fxSend!\n", keyword);
    CWarningDialog dialog;
    dialog.New(kBlockedDialogType, "WARNING!", selection, "is blocked by FX-Send option");
    dialog.Execute();
    return true;
}

void CMeMisc::KwAuxPvwBus(CVideoObjectMsg& msg)
{
    HandleSetting(msg, ptMeMisc->myAuxPvwBus, Index{ptMeMisc->myAuxPvwBus, kLastAuxBus});
}

void CMeMisc::KwAuxPvwMode(CVideoObjectMsg& msg)
{
    HandleSetting(msg, ptMeMisc->autoAuxPvw, Flag{ptMeMisc->autoAuxPvw});
}

void CMeMisc::KwFieldDominance(CVideoObjectMsg& msg)
{
    Handle(msg, Index{ptMeMisc->fieldDominance, kLastFieldDominance});
}

// Only the program/preset bank works as such, whatever is asked for.
void CMeMisc::KwOperationMode(CVideoObjectMsg& msg)
{
    std::uint8_t& mode = ptAppMeMisc->operationMode;
    const std::uint8_t before = mode;
    const auto force = [&] { mode = m_meNo == Cd::PP ? 1 : 0; };
    const auto forceAndAnnounce = [&] {
        force();
        if (mode != before) {
            AnnounceSettings();
        }
    };
    Handle(msg, Index{mode, 1}, {.after = forceAndAnnounce, .afterCheck = force});
}

void CMeMisc::KwClean2Out(CVideoObjectMsg& msg)
{
    HandleSetting(msg, ptAppMeMisc->clean2Out, Index{ptAppMeMisc->clean2Out, kLastCleanFeedLayer});
}

void CMeMisc::KwDefaultPreview(CVideoObjectMsg& msg)
{
    HandleSetting(msg, ptAppMeMisc->defaultPreview, Index{ptAppMeMisc->defaultPreview, 1}.Wrapping());
}

void CMeMisc::KwPermDSK_PVW(CVideoObjectMsg& msg)
{
    HandleSetting(msg, ptMeMisc->permDSK_PVW, Index{ptMeMisc->permDSK_PVW, UINT8_MAX});
}

void CMeMisc::KwPGM_Connector(CVideoObjectMsg& msg)
{
    HandleEnvSetting(msg, ptEnvMeMisc->PGM_Connector, Index{ptEnvMeMisc->PGM_Connector, 1});
}

void CMeMisc::KwSelectedDve(CVideoObjectMsg& msg)
{
    const auto select = [this] {
        if (BlockedByFxSend("KwSelectedDve", "DVE-Selection")) {
            ptMeMisc->selectedDve = 0;
        }
        if (CTransi* transition = Transition()) {
            transition->DveHasChanged();
        }
    };
    Handle(msg, Index{ptMeMisc->selectedDve, kLastSelectedDve}, {.after = select});
}

void CMeMisc::KwLoopOver(CVideoObjectMsg& msg)
{
    const auto refuseIfBlocked = [this] {
        if (BlockedByFxSend("KwLoopOver", "Loop-Selection")) {
            ptMeMisc->loopOver = 0;
        }
    };
    // A bad value is corrected without counting against the object.
    Handle(msg, Choice{ptMeMisc->loopOver, kLoopDevices},
           {.after = refuseIfBlocked,
            .afterCheck = [&] { msg.result = CHK_NONE; },
            .drive = [this] { AnnounceLoopOver(); }});
}

void CMeMisc::KwSelectedDveControl(CVideoObjectMsg& msg)
{
    const auto refuseIfBlocked = [this] {
        if (BlockedByFxSend("KwSelectedDve", "DVE-Selection")) {
            ptMeMisc->selectedDve = 0;
            ptMeMisc->deviceControl = 0;
        }
    };
    // SetDeviceControl stores any selected device here, and that must survive a restart.
    Handle(msg, Index{ptMeMisc->deviceControl, kLastDeviceControl}.CheckedUpTo(kLastSelectedDve),
           {.after = refuseIfBlocked});
}

void CMeMisc::KwDvxChannelAvailable(CVideoObjectMsg& msg)
{
    Handle(msg, Index{ptMeMisc->dvxArchi, kAllDvxChannels, kAllDvxChannels});
}

void CMeMisc::KwAttachedGPOEnable(CVideoObjectMsg& msg)
{
    Handle(msg, Flag{ptMeMisc->attachedGPOEnable});
}

void CMeMisc::KwKeyDrop(CVideoObjectMsg& msg)
{
    Handle(msg, Index{ptAppMeMisc->keyDrop, kAllKeyDrops}.Wrapping());
}

void CMeMisc::KwBlackPstAbort(CVideoObjectMsg& msg)
{
    Handle(msg, Flag{ptAppMeMisc->blackPstAbort});
}

void CMeMisc::KwTransitionAbort(CVideoObjectMsg& msg)
{
    Handle(msg, Flag{ptAppMeMisc->transitionAbort});
}

void CMeMisc::KwFtbCancel(CVideoObjectMsg& msg)
{
    Handle(msg, Flag{ptAppMeMisc->ftbCancel});
}

void CMeMisc::KwAutoTransitionAbort(CVideoObjectMsg& msg)
{
    Handle(msg, Flag{ptAppMeMisc->autoAbort});
}

void CMeMisc::KwFormat16To9(CVideoObjectMsg& msg)
{
    HandleSetting(msg, ptMeMisc->format16To9, Flag{ptMeMisc->format16To9});
}

void CMeMisc::KwDskOptionEnable(CVideoObjectMsg& msg)
{
    HandleSetting(msg, ptMeMisc->dskOptionEnable, Flag{ptMeMisc->dskOptionEnable});
}

void CMeMisc::KwMeCoupleTo(CVideoObjectMsg& msg)
{
    const std::uint8_t previous = GetCoupledME();
    Handle(msg, Choice{ptAppMeMisc->couple.meCoupleTo, kLeaders, kNoBank},
           {.after = [&] { CheckMeCoupleTo(m_meNo, previous); },
            .afterCheck = [this] { CheckMeCoupleTo(m_meNo, kNoBank); }});
}

void CMeMisc::KwMeCoupleSubstPgmPst(CVideoObjectMsg& msg)
{
    Handle(msg, Index{ptAppMeMisc->couple.meCoupleSubstPgmPst, kLastSubstitutionTable});
}

void CMeMisc::KwMeCoupleSubstKey(CVideoObjectMsg& msg)
{
    Handle(msg, Index{ptAppMeMisc->couple.meCoupleSubstKey, kLastSubstitutionTable});
}

void CMeMisc::KwMeCoupleKeyEnable(CVideoObjectMsg& msg)
{
    Handle(msg, Flag{ptMeMisc->meCoupleKeyEnable},
           [this] { SetMeCoupleKeyEnable(m_meNo, ptMeMisc->meCoupleKeyEnable != 0); });
}

void CMeMisc::KwMeCoupleTransEnable(CVideoObjectMsg& msg)
{
    Handle(msg, Flag{ptMeMisc->meCoupleTransEnable},
           [this] { SetMeCoupleTransEnable(m_meNo, ptMeMisc->meCoupleTransEnable != 0); });
}

void CMeMisc::KwSetMeOutputConfig(CVideoObjectMsg& msg)
{
    if (msg.IsSet()) {
        const auto before = ptAppMeMisc->out;
        if (!ApplyOutputConfig(msg)) {
            return;
        }
        if (ptAppMeMisc->out != before) {
            AnnounceSettings();
        }
        MarkFeedback(msg);
    }
    if (msg.bfd.check) {
        msg.result = CheckOutputConfig(msg.bfd.andInit);
    }
    for (std::uint8_t output = 0; output < eOutMax; ++output) {
        Answer(msg, output, ptAppMeMisc->out[output]);
    }
}

// Program and preset output are fixed. False when the message is too short.
bool CMeMisc::ApplyOutputConfig(const CVideoObjectMsg& msg)
{
    ByteReader reader = msg.Reader();
    const std::uint8_t output = reader.U8();
    const std::uint8_t value = reader.U8();
    if (!reader.Ok()) {
        return false;
    }
    if (output == ME_OUT_CLEAN && IsCleanFeed(value)) {
        ptAppMeMisc->out[output] = value;
    } else if (output > ME_OUT_CLEAN && output < eOutMax) {
        m_pActuate->BIndexArray(ptAppMeMisc->out, output, value, msg.argumentClass, OUT_FN_VIDEO_SEND,
                                Wrap::Yes);
    }
    return true;
}

int CMeMisc::CheckOutputConfig(bool init)
{
    auto& out = ptAppMeMisc->out;
    out[ME_OUT_PGM] = OUT_FN_PROGRAM;
    out[ME_OUT_PST] = OUT_FN_PREVIEW;
    if (!IsCleanFeed(out[ME_OUT_CLEAN])) {
        out[ME_OUT_CLEAN] = DefaultCleanFeed(m_meNo);
    }
    return m_pActuate->BIndexArrayCheck(std::span(out).subspan(ME_OUT_UTIL_A), OUT_FN_VIDEO_SEND, init,
                                        kFreeOutputDefaults);
}

void CMeMisc::HandleBusEventMask(CVideoObjectMsg& msg, std::uint8_t& mask)
{
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        const std::uint8_t bit = reader.U8();
        const bool on = reader.U8() != 0;
        if (!reader.Ok()) {
            return;
        }
        if (bit < kBusEventBits && on != ((mask >> bit & 1) != 0)) {
            mask ^= static_cast<std::uint8_t>(1U << bit);
            AnnounceSettings();
        }
        MarkFeedback(msg);
    }
    if (msg.bfd.check) {
        msg.result = m_pActuate->BIndexCheck(mask, (1U << kBusEventBits) - 1, msg.bfd.andInit);
    }
    std::array<std::uint8_t, kBusEventBits> bits{};
    for (int bit = 0; bit < kBusEventBits; ++bit) {
        bits[bit] = mask >> bit & 1;
    }
    Answer(msg, bits);
}

}  // namespace mixer
