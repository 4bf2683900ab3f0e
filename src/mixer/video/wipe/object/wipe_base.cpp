// A wipe object's life cycle, the events that it follows, its full drive and its colour border.
#include "mixer/video/wipe/object/wipe_base.h"

#include "mixer/application/settings/app_set.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/scheduling/tick_scheduler.h"
#include "mixer/hardware/options/sys_config.h"
#include "mixer/storage/state/state_areas.h"
#include "mixer/system/environment/mf_environment.h"
#include "mixer/video/bank/me_misc.h"
#include "mixer/video/picture/background/color_background.h"
#include "mixer/video/wipe/drivers/wipe_driver.h"
#include "mixer/video/wipe/files/user_wipe_manager.h"

namespace mixer {
namespace {

constexpr std::uint32_t kTicksToGrab = 2;

constexpr int kPositionAdjustH = -14;

// In the flags of a keyer's AdditiveKey event.
constexpr unsigned kKeyModeShift = 8;
constexpr std::uint32_t kKeyBorderOn = 1U << 17;
constexpr std::uint8_t kKeyModeWipe1 = 4;  // wipe 2 follows
constexpr int kKeyers = 4;

}  // namespace

// The default manager has to exist before Init, which falls back on it when the wipe's own
// application has none.
CWipeBase::CWipeBase() : CColorObject(WipeKeyword::ColBorderLimit)
{
    UseKeywords(kwFuncWipeBase);
    CUserWipeManager::CreateDefault();
}

CWipeBase::~CWipeBase() = default;

// The order matters: the driver is built on the record, the event handlers use the driver without
// a test, and InitHw follows the InitNorm call inside SetVideoStandard. A false result means that
// the state area had no room, but the object still works on its volatile record.
bool CWipeBase::Init(_TCmdDestObj cdCo, CVideoState* state)
{
    m_tCdCo = cdCo;
    m_mainframeType = CSysConfig::GetInstance()->GetMainframeType();
    m_pcUserWipeMng = CUserWipeManager::GetObject(m_application);
    if (!ASSERT_TEXT(m_pcUserWipeMng != nullptr, "m_pcUserWipeMng != NULL")) {
        m_pcUserWipeMng = CUserWipeManager::GetObject(kDefaultApplication);
    }
    FindColorBackground();

    const bool allocated = AllocateState(state);
    if (allocated && s_clearState) {
        ClearState();
    }
    m_pcWipeDrv = NewWipeDriver(cdCo);
    RegisterCallbacks();
    // The argument 0 sets up the standard without driving the state, which has not been checked
    // yet.
    SetVideoStandard(0);
    m_pcWipeDrv->InitHw();
    return allocated;
}

bool CWipeBase::AllocateState(CVideoState* state)
{
    m_ptWipe = state->Allocate<_TWipe>(m_tCdCo);
    if (m_ptWipe != nullptr) {
        return true;
    }
    SYSTEM_ERROR("State allocation error");
    // From here on m_ptWipe is not null, whichever way the allocation went.
    m_ptWipe = &m_volatileState;
    return false;
}

void CWipeBase::ClearState()
{
    CVideoObjectMsg msg;
    msg.tCdCo = m_tCdCo;
    for (int keyword = 1; keyword <= m_lastKeyword; ++keyword) {
        // ParseMessage may change the message, so the flags are set anew for each keyword. Drive
        // is left out, as the driver does not exist yet when Init calls this.
        msg.bfd = {.check = true, .andInit = true};
        msg.keyword = static_cast<std::uint8_t>(keyword);
        ParseMessage(msg);
    }
    SetAllFeedbackBits();
}

void CWipeBase::FindColorBackground()
{
    // GetMyPhysME counts PP as ME1, so the wipes of both banks find the background. For the others
    // the pointer stays null, and the texture methods test it.
    if (GetMyPhysME() == Cd::ME1) {
        m_pcColorBackground = FindObject<CColorBackground>(kColorBackground1);
        ASSERT(m_pcColorBackground);
    }
}

void CWipeBase::RegisterCallbacks()
{
    Listen<&CWipeBase::SetVideoStandard>(SystemEvent::VideoStandardChanged, this);
    Listen<&CWipeBase::AppSettingsChanged>(SystemEvent::AppSettingsChanged, this);
    Listen<&CWipeBase::MeSettingsChanged>(m_tCdCo.cd, BankEvent::SettingsAnnounced, this);
    Listen<&CWipeBase::AppSettingsChanged>(SystemEvent::ColorLimiterChanged, this);
    Listen<&CWipeBase::OnKeyModeChanged>(m_tCdCo.cd, BankEvent::AdditiveKey, this);
    // This is virtual and so is called from Init's path: in the base constructor the subclass's
    // version would not be reached.
    RegisterAutoRotation();
    Listen<&CWipeBase::OnAllocationChanged>(SystemEvent::AllocationChanged, this);
    Listen<&CWipeBase::OnUserWipeNameChanged>(SystemEvent::UserWipeNamesChanged, this);
}

// The stored limit and bend point are checked before other data is derived from the record. Only
// then is m_stateChecked set, which ParseMessage wants to see before a message may drive.
bool CWipeBase::CheckStateDataConsistence(bool correct)
{
    CheckLimit(correct);
    CheckBendPoint(correct);
    DetermineAll();
    m_stateChecked = true;
    return true;
}

void CWipeBase::DetermineAll()
{
    DeterminePatternData();
    m_pcWipeDrv->DetermineOMulti();
    m_pcWipeDrv->DetermineAndDriveMultiX(false);
    CouplePositions();
    DetermineBorderMatteLimits();
}

void CWipeBase::ParseMessage(CVideoObjectMsg& msg)
{
    ASSERT_TEXT(!msg.bfd.drive || m_stateChecked, "FALSE");
    TraceMessage(msg);
    CColorObject::ParseMessage(msg);
}

void CWipeBase::OnUnsupportedKeyword(const CVideoObjectMsg& msg)
{
    SYSTEM_ERROR("Keyword not supported");
    ERROR_LOG("CD=0x%x CO=0x%x KW=0x%x\n", m_tCdCo.cd, m_tCdCo.co, msg.keyword);
}

void CWipeBase::SetVideoStandard(int changed)
{
    m_standard = GetCurrentStandard();
    InitConstants();
    m_pcWipeDrv->InitNorm();
    if (changed != 0) {
        // A real change of standard sends the whole state again, after the driver has taken over
        // the new standard.
        DriveState();
    }
}

void CWipeBase::InitConstants()
{
    // Both adjustments are static, so a call for one wipe sets them for all wipes.
    m_positionAdjustH = kPositionAdjustH;
    m_positionAdjustV = m_standard == EVideoStandard::Sd625_50i ? 0 : 1;
}

void CWipeBase::AppSettingsChanged(int application, const TAppSet* settings, _TCmdDestObj target)
{
    // Settings count only if they are meant for all objects or this one, and for the application
    // this wipe belongs to.
    if ((target != kAllObjects && target != m_tCdCo) || application != m_application || settings == nullptr) {
        return;
    }
    _TColorMatte& border = m_ptWipe->colBorder;
    // Each value is compared first, so that an announcement without a change causes no drive and
    // no feedback.
    if (border.limitOn != settings->ColorLimitOn) {
        border.limitOn = settings->ColorLimitOn;
        DetermineBorderMatteLimits();
        DriveKeyword(WipeKeyword::ColBorderLimitOn);
    }
    if (border.limit != settings->ColorLimit) {
        border.limit = settings->ColorLimit;
        DetermineBorderMatteLimits();
        DriveKeyword(WipeKeyword::ColBorderLimit);
    }
}

void CWipeBase::MeSettingsChanged()
{
    const CMeMisc* const settings = FindMeMisc(m_tCdCo.cd);
    if (settings == nullptr) {
        SYSTEM_ERROR("MeMisc not found");
        return;
    }
    // The record is updated before the driver is called, since the driver was built on that
    // record.
    m_ptWipe->format16To9 = settings->IsFormat16To9();
    SetFeedbackBit(WipeKeyword::Format16To9);
    m_pcWipeDrv->DriveFormat16To9();
    m_pcWipeDrv->DriveRotationAngle();
}

void CWipeBase::OnKeyModeChanged(int, _TCmdDestObj key, std::uint32_t keyFlags)
{
    const int keyer = key.co - BankCo::Key1;
    const bool isBankWipe = m_tCdCo.co == BankCo::Wipe1 || m_tCdCo.co == BankCo::Wipe2;
    if (!isBankWipe || keyer < 0 || keyer >= kKeyers) {
        return;
    }
    // The cast cuts off the border flag in bit 17. Flags 0x20500 give mode 5, which is wipe 2, but
    // the border flag is set, so the key does not count as a user of the pattern.
    const auto keyMode = static_cast<std::uint8_t>(keyFlags >> kKeyModeShift);
    const bool usesThisWipe = keyMode == kKeyModeWipe1 + GetMyWipeIndex() && (keyFlags & kKeyBorderOn) == 0;
    const unsigned bit = 1U << keyer;
    const unsigned others = m_transiSize.patternKey & ~bit;
    // The keyer's bit is always cleared first, so a key that changes from wipe 1 to wipe 2 leaves
    // the one and joins the other. The third keyer has bit 0x04.
    m_transiSize.patternKey = static_cast<std::uint8_t>(usesThisWipe ? others | bit : others);
    DriveSizeAndSoftness();
}

void CWipeBase::Announce(BankEvent event, int value)
{
    Trigger(m_tCdCo.cd, event, 1, m_tCdCo, value);
}

// Has the keyword's handler check the stored value and drive it.
void CWipeBase::DriveKeyword(WipeKeyword keyword)
{
    CVideoObjectMsg msg;
    msg.tCdCo = m_tCdCo;
    msg.keyword = Keyword(keyword);
    // The new value is already in the record, so the message asks only for a check and a drive.
    msg.bfd = {.drive = true, .check = true};
    ParseMessage(msg);
    SetFeedbackBit(keyword);
}

void CWipeBase::DriveState()
{
    CWipeDriver& driver = *m_pcWipeDrv;
    // The pattern data, the multiplication and the clip are worked out first, and the drive calls
    // follow.
    DeterminePatternData();
    driver.DetermineOMulti();
    driver.DetermineAndDriveMultiX(false);
    // Edge is used here because Restart would make the transition's curve straight again.
    ActuateTransitionSize(ClipChange::Edge);

    driver.DrivePattern(GetPattern(static_cast<std::uint16_t>(m_ptWipe->patternNo)));
    driver.DriveOutnam();
    driver.DrivePosition();
    DriveModulation();
    driver.DriveStretchH();
    driver.DriveStretchV();
    driver.DriveRotationOn();
    DriveMultiplication();
    driver.DriveCombine();
    driver.DriveMatrixModifOn();
    driver.DriveBorderOpacity();
    driver.SubDriveSpecialWash();

    DriveWipeDirection();
    // Size and softness follow the pattern and its modifiers, and the rotation angle comes after
    // them.
    DriveSizeAndSoftness();
    driver.DriveRotationAngle();
    driver.DriveRotationSpeed();
    DriveTextureOn();
    driver.DriveVideoInBorderOn();
    Announce(BankEvent::WipeBorderOn, m_ptWipe->borderOn);
}

void CWipeBase::DriveSizeAndSoftness()
{
    m_pcWipeDrv->DriveSize();
    m_pcWipeDrv->DriveSoftness();
}

void CWipeBase::DriveModulation()
{
    m_pcWipeDrv->DriveModulationShape();
    m_pcWipeDrv->DriveModulationSpeed();
    m_pcWipeDrv->DriveModulationShift();
    m_pcWipeDrv->DriveModulationAmplitudeAndDirection();
    m_pcWipeDrv->DriveModulationFrequency();
    m_pcWipeDrv->DriveModulationLock();
}

void CWipeBase::DriveMultiplication()
{
    m_pcWipeDrv->DriveMultiH();
    m_pcWipeDrv->DriveMultiV();
    m_pcWipeDrv->DriveOMulti();
    m_pcWipeDrv->DetermineAndDriveMultiX(true);
}

void CWipeBase::DriveWipeDirection()
{
    // No driver call is made here: the direction goes to the bank as an event.
    Announce(BankEvent::WipeDirection, m_ptWipe->directionWipe);
}

void CWipeBase::DriveTextureOn()
{
    // Only switching on has an effect here. The index tells the background which of the bank's two
    // wipes it serves.
    if (m_ptWipe->textureOn == 1 && m_pcColorBackground != nullptr) {
        m_pcColorBackground->SetSource(GetMyWipeIndex());
    }
}

// The store runs for one whole frame, and then keeps it.
void CWipeBase::TextureGrab()
{
    // The freeze is scheduled before the store is released. If the scheduler refuses, the store is
    // left alone, so it cannot run on without a freeze to end it.
    if (m_pcColorBackground != nullptr &&
        CTickScheduler::GetInstance()->ScheduleAfter<&CWipeBase::FreezeTexture>(kTicksToGrab, this) == 0) {
        m_pcColorBackground->SetSource(GetMyWipeIndex());
        m_pcColorBackground->SetFreeze(false);
    }
}

void CWipeBase::FreezeTexture()
{
    // No null test is needed, because TextureGrab schedules this only when there is a background.
    m_pcColorBackground->SetFreeze(true);
}

// A wipe's border takes the transition's matte on this frame. The colours here are only kept and answered.
_TColorMatte CWipeBase::ColorDefaults() const
{
    return {.limit = kUnipolar.max, .limitOn = 1};
}

void CWipeBase::OnColorSet(ColorItem item)
{
    if (item == ColorItem::Limit || item == ColorItem::LimitOn) {
        DetermineBorderMatteLimits();
    }
    for (int color = 0; color < kMatteColors; ++color) {
        // This relies on Hue1 to Lum1 lying together in ColorItem. A change to any item in that
        // span marks the illegal flag of the same colour for feedback.
        if (item >= OfColor(color, ColorItem::Hue1) && item <= OfColor(color, ColorItem::Lum1)) {
            SetFeedbackBit(KeywordOf(OfColor(color, ColorItem::Illegal1)));
        }
    }
}

void CWipeBase::DriveColor(ColorItem item, const CVideoObjectMsg&)
{
    // Softness and position are the only colour items that reach the driver, through the special
    // wash.
    if (item == ColorItem::Soft || item == ColorItem::Position) {
        m_pcWipeDrv->SubDriveSpecialWash();
    }
}

void CWipeBase::OnColorBlockRecalled(const _TColorMatte& before)
{
    // The limits follow the application settings, as AppSettingsChanged shows, so a recalled
    // colour block must not replace them.
    m_ptWipe->colBorder.limit = before.limit;
    m_ptWipe->colBorder.limitOn = before.limitOn;
}

// Nothing is calculated here; the illegal flags of both colours are only marked to be answered
// again.
void CWipeBase::DetermineBorderMatteLimits()
{
    SetFeedbackBits({WipeKeyword::ColBorder1Illegal, WipeKeyword::ColBorder2Illegal});
}

}  // namespace mixer
