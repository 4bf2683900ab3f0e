#include "mixer/video/bank/me_misc.h"

#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/objects/operation_phase.h"
#include "mixer/storage/ini/setting_text.h"
#include "mixer/storage/state/state_areas.h"
#include "mixer/video/transition/object/transi.h"
#include "platform/io/console.h"

namespace mixer {
namespace {

constexpr std::uint32_t kTraceLevel = 9;
constexpr std::uint8_t kAllDvxChannels = 0x0F;

const TSettingList& EnvSettings()
{
    static const auto s_pEnvSettings =
        TSettingList::Of<_TEnvMeMisc>([](TSettingList& list, const _TEnvMeMisc& env) {
            list.AddSetting("Round8PGM", env.round8PGM, Decimal{.maximum = 1});
            list.AddSetting("Round8PST", env.round8PST, Decimal{.maximum = 1});
            list.AddSetting("FxSend", env.fxSend, Decimal{.maximum = 3});
            list.AddSetting("PGMConnector", env.PGM_Connector, Named{{"PGM", 0}, {"Clean", 1}});
        });
    return s_pEnvSettings;
}

void Show(const _TMeMisc& state)
{
    os::printf("selectedDve=%d loopOver=%d deviceControl=%d dvxArchi=0x%x attachedGPOEnable=%d\n",
               state.selectedDve, state.loopOver, state.deviceControl, state.dvxArchi,
               state.attachedGPOEnable);
    os::printf("replaceAsync=%d fieldDominance=%d format16To9=%d dskOptionEnable=%d\n", state.replaceAsync,
               state.fieldDominance, state.format16To9, state.dskOptionEnable);
    os::printf("myAuxPvwBus=%d autoAuxPvw=%d permDSK_PVW=0x%x\n", state.myAuxPvwBus, state.autoAuxPvw,
               state.permDSK_PVW);
    os::printf("vIntervalBlack=%d vIntervalBlackHd=0x%08x vIntervalBlackHd2=0x%08x\n", state.vIntervalBlack,
               state.vIntervalBlackHd.Get(), state.vIntervalBlackHd2.Get());
    os::printf("meCoupleKeyEnable=%d meCoupleTransEnable=%d\n", state.meCoupleKeyEnable,
               state.meCoupleTransEnable);
}

void Show(const _TEnvMeMisc& env)
{
    os::printf("round8PGM=%d round8PST=%d fxSend=%d PGM_Connector=%d\n", env.round8PGM, env.round8PST,
               env.fxSend, env.PGM_Connector);
}

void Show(const TAppMeMisc& app)
{
    os::printf("operationMode=%d reEntryFeed=%d clean2Out=%d lookAheadPreview=%d defaultPreview=%d\n",
               app.operationMode, app.reEntryFeed, app.clean2Out, app.lookAheadPreview, app.defaultPreview);
    os::printf("keyDrop=0x%x blackPstAbort=%d transitionAbort=%d autoAbort=%d ftbCancel=%d\n", app.keyDrop,
               app.blackPstAbort, app.transitionAbort, app.autoAbort, app.ftbCancel);
    os::printf("meCoupleTo=%d meCoupleSubstPgmPst=%d meCoupleSubstKey=%d\n", app.couple.meCoupleTo,
               app.couple.meCoupleSubstPgmPst, app.couple.meCoupleSubstKey);
    os::printf("halfMeCoupleMode=%d halfMeCoupledTo=%d\n", app.halfMeCoupleMode, app.halfMeCoupledTo);
    os::printf("enableBusEvent=0x%x enableCutBusEvent=0x%x\nout=", app.enableBusEvent, app.enableCutBusEvent);
    for (const std::uint8_t function : app.out) {
        os::printf("%d ", function);
    }
    os::printf("\n");
}

}  // namespace

CMeMisc* FindMeMisc(std::uint8_t bank)
{
    return bank <= CD_HALF_ME ? FindObject<CMeMisc>({bank, kMeMiscCo}) : nullptr;
}

CMeMisc::CMeMisc()
{
    UseKeywords(kwFuncMeMisc);
}

CMeMisc::~CMeMisc()
{
    ForgetCoupleData(m_meNo);
}

bool CMeMisc::Init(_TCmdDestObj cdCo, CVideoState* state)
{
    m_tCdCo = cdCo;
    m_meNo = cdCo.cd;
    SetMeCoupleAppNo(m_meNo, static_cast<std::uint8_t>(GetApplication()));

    ptMeMisc = state->Allocate<_TMeMisc>(cdCo);
    if (ptMeMisc == nullptr) {
        SYSTEM_ERROR("State allocation error for module  MeMisc");
        return false;
    }
    ptEnvMeMisc = CEnvironmentState::GetInstance()->Allocate<_TEnvMeMisc>(cdCo);
    if (ptEnvMeMisc == nullptr) {
        SYSTEM_ERROR("Environment allocation error for module  MeMisc");
        return false;
    }
    if (m_meNo != CD_HALF_ME) {
        Listen<&CMeMisc::LayeredOnChanged>(m_meNo, BankEvent::LayeredOnChanged, this);
    }
    Listen<&CMeMisc::AppSettingsChanged>(SystemEvent::AppSettingsChanged, this);
    return true;
}

void CMeMisc::InitEnvironmentSettings()
{
    if (ptEnvMeMisc != nullptr) {
        ReadEnvironmentSection(GetName(), EnvSettings(), *ptEnvMeMisc);
    }
}

int CMeMisc::SaveEnvironmentSettings(FILE* file)
{
    return WriteEnvironmentSection(file, GetName(), EnvSettings(), Environment()) < 0 ? -1 : 1;
}

void CMeMisc::InitApplicationSettings()
{
    TAppSet* settings = FindAppSet(GetApplication());
    if (ASSERT_TEXT(settings != nullptr, "pcApplication != NULL")) {
        BindApplication(settings);
    }
}

void CMeMisc::BindApplication(TAppSet* settings)
{
    m_pAppSettings = settings;
    ptAppMeMisc = &settings->meMisc[m_meNo];
    SetCoupleData(m_meNo, &ptAppMeMisc->couple);
}

void CMeMisc::SetApplication(std::uint16_t application)
{
    CVideoObject::SetApplication(application);
    if (operationPhase > OP_INIT) {
        SetMeCoupleAppNo(m_meNo, static_cast<std::uint8_t>(application));
    }
}

void CMeMisc::ParseMessage(CVideoObjectMsg& msg)
{
    // The failed allocation has been reported.
    if (ptEnvMeMisc != nullptr && ptAppMeMisc != nullptr) {
        CVideoObject::ParseMessage(msg);
    }
}

void CMeMisc::OnUnsupportedKeyword(const CVideoObjectMsg& msg)
{
    SYSTEM_ERROR("illegal keyword");
    CVideoObject::OnUnsupportedKeyword(msg);
}

Setting CMeMisc::KeywordType(int keyword) const
{
    const bool known = ASSERT_TEXT(keyword >= 0 && keyword <= m_lastKeyword, "keyword <= LAST_KW_MEMISC");
    return known ? kwFuncMeMisc.SettingOf(keyword) : Setting::None;
}

CTransi* CMeMisc::Transition() const
{
    return m_meNo != CD_HALF_ME ? FindObject<CTransi>({m_meNo, BankCo::Transi}) : nullptr;
}

void CMeMisc::AppSettingsChanged(std::uint16_t application, TAppSet* settings, _TCmdDestObj meant)
{
    if (application != GetApplication() || (meant != kAllObjects && meant != m_tCdCo)) {
        return;
    }
    if (Traces(kTraceLevel)) {
        os::printf("Application%x Settings changed: p=%p\n", application, static_cast<void*>(settings));
    }
    BindApplication(settings);
    CheckStateData(Setting::Application);
    TakeGlobalSettings(*settings);

    CheckMeCoupleTo(m_meNo, GetCoupledME());
    for (const Kw keyword :
         {Kw::ReEntryFeed, Kw::LookAheadPVW, Kw::OperationMode, Kw::Clean2Out, Kw::DefaultPreview,
          Kw::KeyDrop, Kw::BlackPstAbort, Kw::TransitionAbort, Kw::FtbCancel}) {
        DriveKeyword(keyword);
        SetFeedbackBit(keyword);
    }
    SetFeedbackBits({Kw::MeCoupleTo, Kw::Format16To9});
    AnnounceSettings();
}

void CMeMisc::TakeGlobalSettings(const TAppSet& settings)
{
    TakeGlobalSetting(ptMeMisc->replaceAsync, settings.ReplaceAsync, Kw::ReplaceAsync);
    if (ptMeMisc->dskOptionEnable != settings.DskOptionEnable) {
        SetFeedbackBit(Kw::DskOptionEnable);
    }
    ptMeMisc->dskOptionEnable = m_meNo == Cd::PP ? settings.DskOptionEnable : 0;
    ptAppMeMisc->halfMeCoupleMode = settings.HalfMeCoupleMode;
    ptAppMeMisc->halfMeCoupledTo = settings.HalfMeCoupledTo;
    TakeGlobalSetting(ptMeMisc->vIntervalBlack, settings.VIntervalBlack, Kw::VIntervalBlack);
    ptMeMisc->vIntervalBlackHd = settings.VIntervalBlackHD[0];
    ptMeMisc->vIntervalBlackHd2 = settings.VIntervalBlackHD[1];
    TakeGlobalSetting(ptMeMisc->myAuxPvwBus, settings.AuxPvwBus, Kw::AuxPvwBus);
    TakeGlobalSetting(ptMeMisc->autoAuxPvw, settings.AuxPvwMode, Kw::AuxPvwMode);
    TakeGlobalSetting(ptMeMisc->fieldDominance, settings.FieldDominance, Kw::FieldDominance);
    ptMeMisc->format16To9 = settings.Format16To9;
}

void CMeMisc::TakeGlobalSetting(std::uint8_t& own, std::uint8_t global, Kw keyword)
{
    if (own != global) {
        own = global;
        DriveKeyword(keyword);
        SetFeedbackBit(keyword);
    }
}

void CMeMisc::DriveKeyword(Kw keyword)
{
    CVideoObjectMsg msg;
    msg.tCdCo = m_tCdCo;
    msg.keyword = Keyword(keyword);
    msg.bfd = {.drive = true, .check = true};
    ParseMessage(msg);
}

void CMeMisc::AnnounceSettings()
{
    Trigger(m_meNo, BankEvent::SettingsAnnounced, 1, ptEnvMeMisc, ptAppMeMisc);
}

void CMeMisc::AnnounceEnvSettings(bool notify)
{
    Trigger(SystemEvent::EnvSettingsAnnounced, m_tCdCo, ptEnvMeMisc, kAllObjects);
    AnnounceSettings();
    if (notify) {
        Trigger(SystemEvent::EnvironmentChanged);
    }
}

void CMeMisc::AnnounceLoopOver()
{
    Trigger(m_meNo, BankEvent::LoopOver, !m_layeredOn, ptMeMisc->loopOver, kAllObjects);
}

int CMeMisc::SaveExtra(Block dst)
{
    return dst.size() >= sizeof(_TMeMisc) ? SaveBlock(dst, BytesOf(*ptMeMisc)) : 0;
}

// What describes the studio rather than the picture stays as it is.
int CMeMisc::RecallExtra(ByteSpan src, std::uint16_t)
{
    const _TMeMisc before = *ptMeMisc;
    const int taken = RecallBlock(src, WritableBytesOf(*ptMeMisc), kNoFill);
    for (const auto member : {&_TMeMisc::replaceAsync, &_TMeMisc::vIntervalBlack, &_TMeMisc::myAuxPvwBus,
                              &_TMeMisc::autoAuxPvw, &_TMeMisc::fieldDominance, &_TMeMisc::permDSK_PVW}) {
        ptMeMisc->*member = before.*member;
    }
    ptMeMisc->vIntervalBlackHd = before.vIntervalBlackHd;
    ptMeMisc->vIntervalBlackHd2 = before.vIntervalBlackHd2;
    CheckStateDataConsistence(false);
    return taken;
}

// A recall can bring back a device and a loop together; both go in one pass, so that the next start finds
// nothing left to drop.
bool CMeMisc::DropSelectionBlockedByFxSend()
{
    if (GetFxSend() == 0 || ptMeMisc == nullptr) {
        return false;
    }
    bool dropped = false;
    for (const auto& [field, name] :
         {std::pair{&_TMeMisc::selectedDve, "selectedDve"}, std::pair{&_TMeMisc::loopOver, "loopOver"}}) {
        if (ptMeMisc->*field != 0) {
            ptMeMisc->*field = 0;
            DebugPrint("\n CMeMisc :: CheckStateDataConsistence: ptMeMisc->%s is deselected in ME %d \n",
                       name, m_meNo);
            dropped = true;
        }
    }
    return dropped;
}

bool CMeMisc::CheckStateDataConsistence(bool)
{
    bool consistent = !DropSelectionBlockedByFxSend();
    CTransi* transition = Transition();
    if (m_meNo == CD_HALF_ME || !ASSERT_TEXT(transition != nullptr, "pCTransi != NULL")) {
        return consistent;
    }
    if (transition->DveLoopBlocked(false, false) && GetFxSend() != 0) {
        ptEnvMeMisc->fxSend = 0;
        DebugPrint("\nCMeMisc::CheckStateDataConsistence: ptEnvMeMisc->fxSend is set to NORM in ME %d \n",
                   m_meNo);
        consistent = false;
    }
    transition->MeSettingsChanged();
    return consistent;
}

std::uint8_t CMeMisc::GetMerloMultiMixMode() const
{
    return m_pAppSettings != nullptr ? m_pAppSettings->MerloMultiMixMode : 0;
}

std::uint8_t CMeMisc::GetOutputConfig(int output) const
{
    return output >= 0 && output < eOutMax ? Application().out[output] : 0;
}

void CMeMisc::SetFxOver(std::uint8_t device)
{
    ptMeMisc->loopOver = device;
    SetFeedbackBit(Kw::LoopOver);
}

void CMeMisc::SetDeviceControl()
{
    ptMeMisc->deviceControl = ptMeMisc->selectedDve;
    SetFeedbackBit(Kw::SelectedDveControl);
}

void CMeMisc::SetLoopOver()
{
    if (m_meNo != CD_HALF_ME) {
        SetFxOver();
        AnnounceLoopOver();
    }
}

void CMeMisc::SetDvxDevices(std::uint16_t channels)
{
    _TMeMisc& state = *ptMeMisc;
    state.dvxArchi = static_cast<std::uint8_t>(channels);
    if (state.dvxArchi < kAllDvxChannels && IsDvxReceiver(state.selectedDve) &&
        (state.dvxArchi >> (state.selectedDve - RECEIVER_DVX1) & 1) == 0) {
        state.selectedDve = 0;
        state.loopOver = 0;
        state.deviceControl = 0;
    }
    SetFeedbackBits({Kw::SelectedDveControl, Kw::LoopOver, Kw::SelectedDve, Kw::DvxChannelAvailable});
}

bool CMeMisc::OnShowState()
{
    os::printf("\nMeMisc state  %s  CD=0x%x CO=0x%x\n", GetName(), m_tCdCo.cd, m_tCdCo.co);
    os::printf("\nOperational\n");
    Show(State());
    os::printf("\nEnvironment\n");
    Show(Environment());
    os::printf("\nApplication\n");
    Show(Application());
    return true;
}

}  // namespace mixer
