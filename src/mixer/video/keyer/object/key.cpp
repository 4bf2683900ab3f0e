// The keyer's start-up, and its answers to the events of the frame and of its bank.
#include "mixer/video/keyer/object/key.h"

#include "mixer/application/settings/app_set.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/objects/operation_phase.h"
#include "mixer/core/scheduling/command_delay.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/system/environment/mf_environment.h"
#include "mixer/system/system.h"
#include "mixer/video/buses/crosspoint_changed.h"
#include "mixer/video/keyer/borderliner_driver.h"
#include "mixer/video/keyer/drive/key_driver.h"
#include "mixer/video/keyer/matte/matte_me_driver.h"
#include "mixer/video/keyer/object/key_trace.h"
#include "mixer/video/keyer/stores/shadow_store_driver.h"
#include "mixer/video/picture/correction/bus_correction.h"
#include "mixer/video/picture/correction/rgb_bus_correction.h"
#include "mixer/video/transform/vov_key_ifc.h"
#include "mixer/video/wipe/object/wipe_keywords.h"
#include "platform/io/console.h"

namespace mixer {
namespace {

using Kw = KeyKeyword;

// Despite its name, this table is what the constructor installs as the range of mask types.
constexpr std::array pWashGenSourceRangeQSD{KeyGenSource::SpecialBus1, KeyGenSource::SpecialBus2,
                                            KeyGenSource::Box,         KeyGenSource::Wipe1,
                                            KeyGenSource::Wipe2,       KeyGenSource::KeyerWipe};
// Unlike the table above, this one admits Off and leaves out Box.
constexpr std::array pColorFloatRangeQSD{KeyGenSource::Off,         KeyGenSource::SpecialBus1,
                                         KeyGenSource::SpecialBus2, KeyGenSource::Wipe1,
                                         KeyGenSource::Wipe2,       KeyGenSource::KeyerWipe};
constexpr std::array akaRangeQSD{AA_OFF, AA_CURSOR, AA_FULL_PICTURE, AA_UNDER_CURSOR, AA_SELECTIVITY};
constexpr std::array keyModeRangeQSD{MODE_CHROMA, MODE_LUMINANCE, MODE_ADDITIVE, MODE_PATTERN_PRESET};
// Finer than the range of key modes: the one luminance mode, for instance, can be shown as
// Luminance, LuminanceSelf, LinearLuminance or LinearLuminanceSelf.
constexpr std::array keyModeDisplayRangeQSD{EKeyModes::Chroma,
                                            EKeyModes::ChromaSelf,
                                            EKeyModes::ChromaSelfFaded,
                                            EKeyModes::Luminance,
                                            EKeyModes::LuminanceSelf,
                                            EKeyModes::LinearLuminance,
                                            EKeyModes::LinearLuminanceSelf,
                                            EKeyModes::Additive,
                                            EKeyModes::AdditiveModified,
                                            EKeyModes::LinearAdditive,
                                            EKeyModes::LinearAdditiveModified,
                                            EKeyModes::PatternPreset};

// The keyer's index is added to this co, so the keyer with index 2 looks for its channel at 0xA3.
constexpr std::uint8_t kFirstTransformChannelCo = 0xA1;

// Event handlers that touch the hardware call this first: the stored state must have passed its
// consistency check before anything is driven from it.
void AssertStateIsChecked()
{
    ASSERT(operationPhase > OP_CHECK_DATA_CONSISTENCE);
}

}  // namespace

CKey::CKey() : m_pcCrspCanged(CCrosspointChanged::GetInstance())
{
    // The base constructor has already set narrow default ranges. This body runs after it, so
    // these assignments are the ones that last.
    m_pMaskTypeRange = pWashGenSourceRangeQSD;
    m_pAkaModeRange = akaRangeQSD;
    m_pKeyModeDisplayRange = keyModeDisplayRangeQSD;
    m_pKeyModeRange = keyModeRangeQSD;
    m_pColorFloatRange = pColorFloatRangeQSD;
    m_defaultPssSize = kBipolar.max;
}

CKey::~CKey() = default;

// The base's Init must come before the rest, because it sets the address and binds m_state, which
// the listeners and drivers below rely on. The result tells whether the state was allocated, so
// false is also a normal outcome and not just the answer to a refused co.
bool CKey::Init(_TCmdDestObj cdCo, CVideoState* state)
{
    // Tested ahead of everything else, so a refused co leaves neither listeners nor drivers
    // behind.
    if (!ASSERT_TEXT(cdCo.co >= CO_KEY1 && cdCo.co < CO_KEY1 + kKeyersPerBank, "FALSE")) {
        return false;
    }
    const bool allocated = CKeyBase::Init(cdCo, state);
    ListenToEvents();

    const auto channelCo = static_cast<std::uint8_t>(kFirstTransformChannelCo + KeyerIndex());
    // A bank may lack this channel. The pointer then stays null, which CallVovInterface tests for.
    if (auto* channel = FindObject<CVideoObject>({cdCo.cd, channelCo})) {
        m_pcVovKeyIfc = static_cast<CVovKeyIfc*>(channel->GetInterface(CVovKeyIfc::kInterfaceId));
    }
    // One keyer does this on behalf of its bank, so the other three skip it.
    if (cdCo.co == CO_KEY1) {
        BlackenFillMatte();
    }
    InitStateValues();
    InstallHWDrivers();
    return allocated;
}

// These come on top of the listeners that the base's Init registers. The system events are not
// tied to a bank, so their handlers have to sort out what concerns this keyer; the preview event
// is already limited to the keyer's own bank.
void CKey::ListenToEvents()
{
    Listen<&CKey::AppSettingsChanged>(SystemEvent::AppSettingsChanged, this);
    Listen<&CKey::AppSettingsChangedColorLimiter>(SystemEvent::ColorLimiterChanged, this);
    Listen<&CKey::SetVideoStandard>(SystemEvent::VideoStandardChanged, this);
    Listen<&CKey::InputCorrChanged>(SystemEvent::InputCorrectionChanged, this);
    Listen<&CKey::EvMemoRecallListener>(SystemEvent::MemoryRecalled, this);
    Listen<&CKey::SetPreview>(m_tCdCo.cd, BankEvent::TransitionPreview, this);
}

// Works on a local matte through a temporary driver, so the hardware turns black while the fill
// colours stored in the state stay as they are. The driver is gone at the end of its statement,
// before the matte it points to.
void CKey::BlackenFillMatte()
{
    _TColorMatte black;
    CMatteMeDriver(m_tCdCo, EMatteType::KeyFillAtInit, &black).Drive(CMatteDriver::ALL_SECTIONS);
}

// No preview and no alignment outlives a restart.
void CKey::InitStateValues()
{
    m_state->autoCurSize = kInitialCursorSize;
    m_state->autoAlign = AA_OFF;
    m_state->keyPreview = 0;
    m_state->maskPreview = 0;
}

// Needs m_state, so it can run only after the base's Init. The event handlers use these drivers
// and delays without a null test, so all of them must exist before the first event is delivered.
void CKey::InstallHWDrivers()
{
    m_pcKeyDriver = std::make_unique<CKeyDriver>(m_tCdCo, m_state, m_additiveMix);
    m_fillDelays.dominance = std::make_unique<CCommandDelay>(this);
    m_keyDelays.dominance = std::make_unique<CCommandDelay>(this);
    // The wipe state has to be filled with its pointers before its address goes to the wipe driver
    // in the next statement.
    BindKeyerWipeState();
    m_pcKeyWipeDriver = CKeyWipeDriver::GetInstance(m_tCdCo, &keyerWipeState);
    m_pcBorderMatte =
        std::make_unique<CMatteMeDriver>(m_tCdCo, EMatteType::KeyBorder, &m_state->borderColGen);
    m_pcFillMatte = std::make_unique<CMatteMeDriver>(m_tCdCo, EMatteType::KeyFill, &m_state->fillColGen);
    m_pcBorderliner = std::make_unique<CBorderlinerDriver>(m_tCdCo);
    m_pcFarShadow = std::make_unique<CShadowStoreDriver>();
    m_pcFarShadow->Init(m_tCdCo);
}

// Stores addresses, not values: a later change in the key state is visible through keyerWipeState
// without binding again. In return, m_state must not be pointed at another block while the wipe
// driver is in use, or the driver would go on reading the old one.
void CKey::BindKeyerWipeState()
{
    const _TKey& key = *m_state;
    TKeyerWipe& wipe = keyerWipeState;

    wipe.patternOn = &patternOn;
    wipe.patternGenSource = &patternGenSource;
    wipe.patternSize = &key.presetPatternSize;
    wipe.patternInvert = &key.keyInvert;
    wipe.borderOn = &key.borderOn;
    wipe.borderWidth = &key.borderWidth;
    wipe.borderOpacity = &key.borderOpacity;
    wipe.softnessOn = &key.maskBoxSoftOn;
    wipe.softness = &key.maskBoxSoft;
    wipe.symmetry = &key.presetPatternBorderSoftSymmetry;

    wipe.forceOn = &key.maskOn;
    wipe.forceGenSource = &forceGenSource;
    wipe.forceSize = &key.forceMaskSize;
    // The force mask keeps its softness in a field named for colour selectivity, so any other use
    // of keyColorSelY would also alter this mask.
    wipe.forceSoftness = &key.keyColorSelY;
    wipe.forceSoftnessOn = &key.forceMaskSoftOn;
    wipe.forceInvert = &key.maskInvert;

    wipe.inhibitOn = &key.inhibitMaskOn;
    wipe.inhibitGenSource = &inhibitGenSource;
    // The inhibit mask borrows two elements of selLeft in the same way, one for its size and one
    // for its softness.
    wipe.inhibitSize = &key.selLeft[_TKey::kInhibitSize];
    wipe.inhibitSoftness = &key.selLeft[_TKey::kInhibitSoftness];
    wipe.inhibitSoftnessOn = &key.inhibitMaskSoftOn;
    wipe.inhibitInvert = &key.inhibitMaskInvert;

    wipe.fillWashGenSource = &fillWashGenSource;
    wipe.fillWashSoftness = &key.fillColGen.soft;
    wipe.fillWashPosition = &key.fillColGen.position;

    wipe.borderWashGenSource = &borderWashGenSource;
    wipe.borderWashSoftness = &key.borderColGen.soft;
    wipe.borderWashPosition = &key.borderColGen.position;
    // The border wash takes its offset from the matte's angle; the fill wash above has no such
    // entry.
    wipe.borderWashOffset = &key.borderColGen.angle;

    wipe.boxLeft = &key.maskLeft;
    wipe.boxRight = &key.maskRight;
    wipe.boxTop = &key.maskTop;
    wipe.boxBottom = &key.maskBottom;
}

// Checks only that settings exist for the application. Their values are taken over later, in
// AppSettingsChanged.
void CKey::InitApplicationSettings()
{
    ASSERT_TEXT(FindAppSet(m_application) != nullptr, "pcApplication != NULL");
}

// Uses the matte drivers, so InstallHWDrivers must have run. The answer is true in every case,
// even when a correction object is not found.
bool CKey::CheckStateDataConsistence(bool setDefaults)
{
    constexpr int kBorderGenerator = 1;
    constexpr int kFillGenerator = 2;
    if (setDefaults) {
        m_pcBorderMatte->SetDefaultColors(kBorderGenerator);
        m_pcFillMatte->SetDefaultColors(kFillGenerator);
    }
    // Both lookups can give null, but only the bus correction is asserted below; a bank without
    // the RGB correction passes silently.
    m_pcBusCorrection = FindObject<CBusCorrection>({m_tCdCo.cd, kBusCorrectionCo});
    m_pcRgbBusCorrection = FindObject<CRgbBusCorrection>({m_tCdCo.cd, kRgbBusCorrectionCo});
    ASSERT_TEXT(m_pcBusCorrection != nullptr, "m_pcBusCorrection != NULL");
    return true;
}

// The options are read afresh before the three keywords are driven, so that the drive already
// works with the new values. The base calls this from SysOptionsChanged.
void CKey::UpdateOptionsChanged()
{
    wip1Opt = m_pcSystem->GetSysOptionWipe(m_tCdCo.cd, BankCo::Wipe1);
    wip2Opt = m_pcSystem->GetSysOptionWipe(m_tCdCo.cd, BankCo::Wipe2);
    ShadStoOpt = m_pcSystem->GetSysOptionShadowStore(m_tCdCo.cd);
    MaskStoOpt = m_pcSystem->GetSysOptionMaskStore(m_tCdCo.cd);
    DriveKeyword(Kw::MaskType);
    DriveKeyword(Kw::KeyMode);
    DriveKeyword(Kw::BorderType);
}

// Lets settings through when they are present, belong to this keyer's application and are
// addressed either to all objects or to exactly this one. The phase is asserted before that
// filter, so an event that comes too early is reported even if it was meant for another keyer.
bool CKey::SettingsAreMeant(std::uint16_t application, const TAppSet* settings, _TCmdDestObj meant) const
{
    AssertStateIsChecked();
    if (settings == nullptr || application != m_application || (meant != kAllObjects && meant != m_tCdCo)) {
        return false;
    }
    KEY_TRACE(kTraceSteps, "Application%x Settings changed: p=%p\n", application,
              static_cast<const void*>(settings));
    return true;
}

void CKey::TakeColorLimits(const TAppSet& settings)
{
    // Both mattes share one limit. Nothing is driven when both already have the value; if just one
    // differs, both are set and driven. With the fill at 90, the border at 100 and a new limit of
    // 100, the border is driven again too.
    const auto take = [this](auto& ofFill, auto& ofBorder, auto value, ColorItem item) {
        if (ofFill == value && ofBorder == value) {
            return;
        }
        ofFill = value;
        ofBorder = value;
        // The limits that follow from the new value are worked out for both mattes before either
        // keyword is driven, so that no drive uses outdated ones.
        DetermineFillMatteLimits();
        DetermineBorderMatteLimits();
        DriveKeyword(FillMatte().KeywordOf(item));
        DriveKeyword(BorderMatte().KeywordOf(item));
    };
    _TKey& key = *m_state;
    take(key.fillColGen.limitOn, key.borderColGen.limitOn, settings.ColorLimitOn, ColorItem::LimitOn);
    take(key.fillColGen.limit, key.borderColGen.limit, settings.ColorLimit.Get(), ColorItem::Limit);
}

void CKey::AppSettingsChanged(std::uint16_t application, const TAppSet* settings, _TCmdDestObj meant)
{
    if (SettingsAreMeant(application, settings, meant)) {
        TakeColorLimits(*settings);
        m_keyMemoryAutoSave = settings->KeyMemoryAutoSave != 0;
        m_fillDelays.dominance->SetFieldDominancePreset(settings->FieldDominance);
        m_keyDelays.dominance->SetFieldDominancePreset(settings->FieldDominance);
    }
}

// The narrow variant of AppSettingsChanged: automatic saving to the key memory and the field
// dominance keep their present values.
void CKey::AppSettingsChangedColorLimiter(std::uint16_t application, const TAppSet* settings,
                                          _TCmdDestObj meant)
{
    if (SettingsAreMeant(application, settings, meant)) {
        TakeColorLimits(*settings);
    }
}

// A call without drive is reported by the assertion and has no other effect. The standard itself
// is not in the event but is asked for here.
void CKey::SetVideoStandard(bool drive)
{
    if (ASSERT_TEXT(drive, "FALSE")) {
        AssertStateIsChecked();
        m_pcKeyDriver->DriveSetVideoStandard(GetCurrentStandard());
    }
}

// Answers only for an input that this keyer uses now, as key or as fill.
void CKey::InputCorrChanged(std::uint8_t cd, std::uint8_t input, int kind)
{
    if (cd != Cd::Input || (input != m_state->keySource.input && input != m_state->fillSource.input)) {
        return;
    }
    // The kind is a set of bits, so one event can lead to both drives.
    if ((kind & static_cast<int>(CorrectionChange::ProcAmp)) != 0) {
        DriveColCorrection();
    }
    if ((kind & static_cast<int>(CorrectionChange::Rgb)) != 0) {
        DriveRgbBusCorrection();
    }
}

// Every call starts from None, so a code that belongs to another keyer, or to none, ends the
// preview of this one.
void CKey::SetPreview(bool drive, int previewCode)
{
    using enum KeyPreviewKind;
    m_previewMode = None;
    for (const KeyPreviewKind kind : {Key, SecondKey, Alignment, Mask}) {
        if (previewCode == KeyPreviewCode(KeyerIndex(), kind)) {
            m_previewMode = kind;
        }
    }
    KEY_TRACE(kTraceSteps, "\nCKey::SetPreview drive=%2x  pvwcode=%2x  m_previewMode=%2x\n", drive,
              previewCode, static_cast<unsigned>(m_previewMode));

    _TKey& key = *m_state;
    const bool showsKey = m_previewMode == Key || m_previewMode == SecondKey;
    // One is added to the kind because zero has to remain the sign for no key preview.
    key.keyPreview = showsKey ? static_cast<std::uint8_t>(m_previewMode) + 1 : 0;
    key.maskPreview = m_previewMode == Mask;
    key.autoAlign = m_previewMode == Alignment ? AA_CURSOR : AA_OFF;
    KEY_TRACE(kTraceSteps, "  -keyPreview=%2x  maskPreview=%2x  autoAlign=%2x\n", key.keyPreview,
              key.maskPreview, key.autoAlign);
    // The key mode and the feedback follow the preview even without drive; only the hardware is
    // left alone then.
    DetermineKeyMode();
    SetFeedbackBits({Kw::KeyPreview, Kw::MaskPreview, Kw::AutoAlign});

    if (drive) {
        AssertStateIsChecked();
        DrivePreview();
        DriveRectMask();
        // The argument is false because a preview moves none of the levels.
        DriveKeyMode(false);
        DriveFillSource();
        // The alignment shows the key at full opacity.
        DriveKeyOpacity();
    }
}

// Each cast happens before the conversion to void*, because the interfaces are separate bases
// whose address may differ from that of the keyer. The caller must cast the result back to exactly
// the interface it asked for, and must expect null for an unknown number.
void* CKey::GetInterface(int number)
{
    switch (number) {
    case CKeyTransiIfc::kInterfaceId:
        return static_cast<CKeyTransiIfc*>(this);
    case CKey4DveIfc::kInterfaceId:
        return static_cast<CKey4DveIfc*>(this);
    default:
        return nullptr;
    }
}

// Drives nothing itself: it stores the flag, reports it and requests a new tally.
void CKey::SetVovFlag(bool on)
{
    m_state->vovOn = on;
    SetFeedbackBit(Kw::VovOn);
    public_TriggerTally = true;
}

void CKey::SetSources(CVideoInputNumber fill, CVideoInputNumber key)
{
    // The keyer follows the channel only while the effect is on and the use of its sources is
    // selected; otherwise its own selection stays untouched.
    if (m_state->vovOn == 0 || m_state->useVovSource == 0) {
        return;
    }
    VovSourceHandling(fill, key);
    for (const auto& [label, source] : {std::pair{"Fill", fill}, std::pair{"Key ", key}}) {
        os::printf("%s: input %#x cd %#x co %#x keyw %#x\n", label, source.input, source.tCdCo.cd,
                   source.tCdCo.co, source.keyword);
    }
}

// The channel's sources come from panels and effect files: the keyer takes only what its own selection would
// keep, so that the next start finds nothing to clear.
void CKey::VovSourceHandling(CVideoInputNumber fill, CVideoInputNumber key)
{
    // Both sources must pass both tests before either is stored, so the keyer never ends up with a
    // new fill beside an old key.
    if (!PassesSourceCheck(fill) || !PassesSourceCheck(key)) {
        return;
    }
    if (!CanBeTimed(FillBusSlot(KeyerIndex()), fill) || !CanBeTimed(KeyBusSlot(KeyerIndex()), key)) {
        return;
    }
    m_state->fillSource = fill;
    m_state->keySource = key;
    // Fill and key arrive as two independent sources, hence the split mode. It is set before the
    // key mode is determined, so that the decision sees the new sources and the new coupling
    // together.
    m_state->coupledMode = COUPLED_MODE_SPLIT;
    DetermineKeyMode();
    SetFeedbackBits({Kw::CoupledMode, Kw::FillSource, Kw::KeySource});
    DriveSourcesAndKeyMode();
}

// The opposite direction to SetSources: here the keyer tells the channel which sources it has.
// Without a channel there is nobody to tell.
void CKey::CallVovInterface()
{
    if (m_pcVovKeyIfc != nullptr) {
        m_pcVovKeyIfc->SetFillSource(m_state->fillSource);
        m_pcVovKeyIfc->SetKeySource(m_state->keySource);
    }
}

}  // namespace mixer
