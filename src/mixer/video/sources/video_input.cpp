// A video input's keyword table, its life cycle and its settings.
#include "mixer/video/sources/video_input.h"

#include "mixer/application/settings/input_table.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/actuation/actuate.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/objects/video_object_interpolator.h"
#include "mixer/storage/ini/setting_text.h"
#include "mixer/storage/state/state_areas.h"
#include "mixer/system/system.h"
#include "mixer/video/tally/tally_walk.h"
#include "mixer/video/transition/resources/transi_dve_ifc.h"
#include "platform/io/console.h"

namespace mixer {
namespace {

// The addressee of AnnounceRouterIdent. Naming this one object instead of kAllObjects keeps a
// router ident announcement from being a general one.
constexpr _TCmdDestObj kRouter{0x1B, 1};

// SetEnvSettingsCopy drops an announcer with any other cd before it looks the object up.
constexpr std::uint8_t kExternalDveCd = 0x13;

// Shared by both setting lists. A source that stores only its key data therefore uses the same
// names and limits as one that stores everything, and a key setting added here appears in both.
void AddKeyData(TSettingList& list, const _TVidInpEnv& env)
{
    list.AddSetting("keyCoupled", env.keyCoupled, Hex{kNoCoupledKey, 0xFF});
    list.AddSetting("shapedVideo", env.shapedVideo, Named{{"Unshaped", 0}, {"Shaped", 1}});
    list.AddSetting("keyKnown", env.keyKnown, Named{{"KeySrcUnknown", 0}, {"KeySrcKnown", 1}});
    list.AddSetting("clipHi", env.clipHi, Hex{0x800, 0xFFF});
    list.AddSetting("clipLo", env.clipLo, Hex{0x800, 0xFFF});
}

void AddAllSettings(TSettingList& list, const _TVidInpEnv& env)
{
    list.AddSetting("PrerollDuration", env.PrerollDuration, Decimal{.maximum = 255});
    list.AddSetting("IdentXBarLevel", env.IdentXBarLevel, Decimal{.maximum = 255});
    list.AddSetting("IdentXBarOutput", env.IdentXBarOutput, Decimal{.maximum = 65535});
    list.AddSetting("IdentXBarActive", env.IdentXBarActive, Named{{"No", 0}, {"Yes", 1}});
    list.AddSetting("Command", env.Command, ByteList{});
    list.AddSetting("spare", env.spare, Named{{"0", 0}, {"1", 1}});
    AddKeyData(list, env);
    list.AddSetting("videoIdent", env.videoIdent, Text{});
    list.AddSetting("longIdent", env.longIdent, Text{});
}

const TSettingList& EnvSettingList()
{
    // Built on the first call and kept until the program ends, so StoredSettingsOf can hand out
    // its address.
    static const auto envSettingList = TSettingList::Of<_TVidInpEnv>(AddAllSettings);
    return envSettingList;
}

// The settings that the environment file holds for a source, or null for none.
const TSettingList* StoredSettingsOf(std::uint8_t co)
{
    static const auto keyData = TSettingList::Of<_TVidInpEnv>(AddKeyData);
    // External sources are tested first because their full list already contains the key data. The
    // shorter list is left for the other sources that have key data. Null means that the source
    // neither reads nor writes a section.
    if (IsExternalSource(co)) {
        return &EnvSettingList();
    }
    return InputContainsAmericanizeKeyData(co) ? &keyData : nullptr;
}

void PrintIdent(const char* label, std::span<const char> name)
{
    const std::string_view text = TextOf(name);
    // The first element is printed as a number beside the text, so the span must not be empty. The
    // text goes out with an explicit length, since a string_view promises no terminating zero.
    os::printf("  %-12s (%d) %.*s\n", label, name[0], static_cast<int>(text.size()), text.data());
}

}  // namespace

// A table handler takes only the message, so the colour has to be part of the handler's type. For
// RGB_RED and RgbItem::Gain the entry is ForColor<RGB_RED, &CVideoInput::KwRgbCorrGain>, which
// calls KwRgbCorrGain(msg, RGB_RED).
template <ERgbCorrColors Color>
constexpr void CVideoInput::AddRgbKeywords(KeywordTable<CVideoInput>& table)
{
    const auto add = [&table](RgbItem item, KeywordTable<CVideoInput>::Handler handler) {
        table.Add({InputRgbKeyword(Color, item), Setting::Operational, handler});
    };
    add(RgbItem::Reset, &CVideoInput::ForColor<Color, &CVideoInput::KwRgbCorrReset>);
    add(RgbItem::On, &CVideoInput::ForColor<Color, &CVideoInput::KwRgbCorrOn>);
    add(RgbItem::Black, &CVideoInput::ForColor<Color, &CVideoInput::KwRgbCorrBlack>);
    add(RgbItem::White, &CVideoInput::ForColor<Color, &CVideoInput::KwRgbCorrWhite>);
    add(RgbItem::Gain, &CVideoInput::ForColor<Color, &CVideoInput::KwRgbCorrGain>);
    add(RgbItem::Gamma, &CVideoInput::ForColor<Color, &CVideoInput::KwRgbCorrGamma>);
    add(RgbItem::Uncalibrate, &CVideoInput::ForColor<Color, &CVideoInput::KwRgbCorrUncalibrate>);
    add(RgbItem::Lift, &CVideoInput::ForColor<Color, &CVideoInput::KwRgbCorrLift>);
}

// The setting kind beside each keyword has consequences elsewhere: ParseMessage announces the
// environment record for Setting::Environment, and AppSettingsChanged checks and reports the
// keywords of Setting::Application. A keyword filed under the wrong kind would still reach its
// handler but miss those steps.
constexpr KeywordTable<CVideoInput> CVideoInput::MakeKeywordTable()
{
    KeywordTable<CVideoInput> table{
        {InputKeyword::Null, Setting::None, &CVideoInput::KwNull},
        {InputKeyword::CorrBrightness, Setting::Operational, &CVideoInput::KwCorrBrightness},
        {InputKeyword::CorrContrast, Setting::Operational, &CVideoInput::KwCorrContrast},
        {InputKeyword::CorrSaturation, Setting::Operational, &CVideoInput::KwCorrSaturation},
        {InputKeyword::CorrBalance, Setting::Operational, &CVideoInput::KwCorrBalance},
        {InputKeyword::CorrOff, Setting::Operational, &CVideoInput::KwCorrOff},
        {InputKeyword::CorrReset, Setting::Operational, &CVideoInput::KwCorrReset},
        {InputKeyword::VideoIdent, Setting::Application, &CVideoInput::KwVideoIdent},
        {InputKeyword::KeyCoupled, Setting::Application, &CVideoInput::KwKeyCoupled},
        {InputKeyword::LongVideoIdent, Setting::Application, &CVideoInput::KwLongVideoIdent},
        {InputKeyword::RealInput, Setting::Application, &CVideoInput::KwRealInput},
        {InputKeyword::PrerollDuration, Setting::Environment, &CVideoInput::KwPrerollDuration},
        {InputKeyword::TriggerEnable, Setting::None, &CVideoInput::KwTriggerEnable},
        {InputKeyword::TriggerCommand, Setting::Environment, &CVideoInput::KwTriggerCommand},
        {InputKeyword::IdentXBarOutput, Setting::Environment, &CVideoInput::KwIdentXBarOutput},
        {InputKeyword::IdentXBarActive, Setting::Environment, &CVideoInput::KwIdentXBarActive},
        {InputKeyword::Uncalibrate, Setting::Operational, &CVideoInput::KwUncalibrate},
        {InputKeyword::IdentXBarLevel, Setting::Environment, &CVideoInput::KwIdentXBarLevel},
        {InputKeyword::EnvShortVideoIdent, Setting::Environment, &CVideoInput::KwEnvShortVideoIdent},
        {InputKeyword::EnvLongVideoIdent, Setting::Environment, &CVideoInput::KwEnvLongVideoIdent},
        {InputKeyword::EnvKeyCoupled, Setting::Environment, &CVideoInput::KwEnvKeyCoupled},
        {InputKeyword::EnvKeyKnown, Setting::Environment, &CVideoInput::KwEnvKeyKnown},
        {InputKeyword::EnvShapedVideo, Setting::Environment, &CVideoInput::KwEnvShapedVideo},
        {InputKeyword::EnvClipHi, Setting::Environment, &CVideoInput::KwEnvClipHi},
        {InputKeyword::EnvClipLo, Setting::Environment, &CVideoInput::KwEnvClipLo},
        {InputKeyword::EnvSetClipLoHiUnity, Setting::Environment, &CVideoInput::KwEnvSetClipLoHiUnity},
        {InputKeyword::RgbCorrSyncMask, Setting::Operational, &CVideoInput::KwRgbCorrSyncMask},
    };
    AddRgbKeywords<RGB_RED>(table);
    AddRgbKeywords<RGB_GREEN>(table);
    AddRgbKeywords<RGB_BLUE>(table);
    return table;
}

// constinit forces the table to be computed at compile time, so it is complete before any
// constructor passes it to UseKeywords, whatever the order of static initialization.
constinit const KeywordTable<CVideoInput> CVideoInput::kwFuncVidInp = MakeKeywordTable();

CVideoInput* FindVideoInput(std::uint8_t input)
{
    return FindObject<CVideoInput>({Cd::Input, input});
}

CVideoInput::CVideoInput()
{
    UseKeywords(kwFuncVidInp);
}

// Sets up the operational and the environment record. The application record is not fetched here:
// ptVidInpApp stays null until InitApplicationSettings or AppSettingsChanged sets it, and
// ParseMessage refuses messages until then.
bool CVideoInput::Init(_TCmdDestObj cdCo, CVideoState* state)
{
    CVideoObject::Init(cdCo);
    m_appIndex = GetInputIndexForTAppset(cdCo.co);
    ptVidInp = AllocateState<_TVidInp>(state, cdCo, "VidInp");
    // The environment record is taken from the environment state, not from the state passed in, so
    // it does not belong to the block that holds the corrections.
    ptVidInpEnv = AllocateState<_TVidInpEnv>(CEnvironmentState::GetInstance(), cdCo, "VidInp");
    // A failure returns before the Listen calls, so no event reaches an object that lacks one of
    // its records.
    if (ptVidInp == nullptr || ptVidInpEnv == nullptr) {
        SYSTEM_ERROR("State allocation error for module VidInp\n");
        return false;
    }
    Listen<&CVideoInput::SetEnvSettingsCopy>(SystemEvent::EnvSettingsAnnounced, this);
    Listen<&CVideoInput::AppSettingsChanged>(SystemEvent::AllocationChanged, this);
    return true;
}

// Fills the record in three layers: defaults, then the file's section, then generated names. The
// order matters, since each layer may only replace what the one before left open.
void CVideoInput::InitEnvironmentSettings()
{
    if (!ASSERT(ptVidInpEnv != nullptr)) {
        return;
    }
    // Runs over the full list even if the source stores only key data or nothing, so that each
    // listed setting has a defined value before the file is read.
    for (const TSetting& setting : EnvSettingList()) {
        SetStructElementWithSetting(*ptVidInpEnv, setting, setting.DefaultText());
    }
    if (const TSettingList* stored = StoredSettingsOf(m_tCdCo.co)) {
        ReadEnvironmentSection(GetName(), *stored, *ptVidInpEnv);
    }
    // Comes after the file, so a name stored there wins. Only an empty name is replaced, and the
    // short and the long one are judged separately: with a stored short name and no long one, just
    // the long one is made from GetName().
    for (const std::span<char> ident :
         {std::span<char>(ptVidInpEnv->videoIdent), std::span<char>(ptVidInpEnv->longIdent)}) {
        if (TextOf(ident).empty()) {
            CActuate::GetInstance()->BNamePCString(ident, GetName(), AC_ABSOLUTE);
        }
    }
}

// Returns 0 if there is nothing to write, 1 after a successful write and -1 after a failed one. It
// takes its list from StoredSettingsOf, as the reading does, so both sides agree on the settings
// in the section.
int CVideoInput::SaveEnvironmentSettings(FILE* file)
{
    const TSettingList* stored = StoredSettingsOf(m_tCdCo.co);
    if (stored == nullptr || ptVidInpEnv == nullptr) {
        return 0;
    }
    return WriteEnvironmentSection(file, GetName(), *stored, *ptVidInpEnv) < 0 ? -1 : 1;
}

void CVideoInput::InitApplicationSettings()
{
    TAppSet* settings = FindAppSet(GetApplication());
    if (ASSERT(settings != nullptr)) {
        // This points into the application's set and is no copy. When the set moves, the pointer
        // has to be taken again, which AppSettingsChanged does. Without a set it keeps its old
        // value.
        ptVidInpApp = &settings->videoInput[m_appIndex];
    }
}

void CVideoInput::AppSettingsChanged(std::uint16_t application, TAppSet* settings, _TCmdDestObj meant)
{
    // The event must be for this input's application and be meant for all objects or for exactly
    // this one. For an event that passes, settings must point to a set, as it is used directly
    // below.
    if (application != GetApplication() || (meant != kAllObjects && meant != m_tCdCo)) {
        return;
    }
    if (m_debugLevel > 9 && Debugs(kDebugInput)) {
        os::printf("%s:Application%x Settings changed: p=%p\n", GetName(), application,
                   static_cast<void*>(settings));
    }
    // The pointer is replaced before the check, because the application handlers work through
    // ptVidInpApp and would otherwise look at the previous record. The feedbacks follow last, so
    // that they tell the values that the check left.
    ptVidInpApp = &settings->videoInput[m_appIndex];
    CheckStateData(Setting::Application);
    SetFeedbacksForKeywordType(Setting::Application);
}

void CVideoInput::DriveEnvirAndAppli()
{
    if (IsExternalSource(m_tCdCo.co)) {
        // Passes false because nothing was edited here: listeners get the record, but
        // EnvironmentChanged is not raised.
        AnnounceEnvSettings(false);
    }
}

void CVideoInput::AnnounceEnvSettings(bool changed)
{
    // The namespace has to be written out, since the member function Trigger() would otherwise
    // hide the free function of that name.
    mixer::Trigger(SystemEvent::EnvSettingsAnnounced, m_tCdCo, ptVidInpEnv, kAllObjects);
    if (changed) {
        mixer::Trigger(SystemEvent::EnvironmentChanged);
    }
}

void CVideoInput::AnnounceRouterIdent()
{
    // The same event and record as in AnnounceEnvSettings, but for the router alone and without
    // EnvironmentChanged.
    mixer::Trigger(SystemEvent::EnvSettingsAnnounced, m_tCdCo, ptVidInpEnv, kRouter);
}

void CVideoInput::AnnounceCorrection(CorrectionChange change)
{
    // The event names the source and the part that changed but carries no values. A receiver can
    // read those through GetInpCorrPtr and GetRgbInpCorrPtr.
    mixer::Trigger(SystemEvent::InputCorrectionChanged, m_tCdCo.cd, m_tCdCo.co, change);
}

// Of the effects devices only the external DVEs return on inputs. Their return inputs are asked of the
// device itself, since the other devices of its address announce records of other sizes.
void CVideoInput::SetEnvSettingsCopy(_TCmdDestObj announcer, const std::uint8_t* /*record*/)
{
    if (announcer.cd != kExternalDveCd) {
        return;
    }
    // The cast gives null if the object is not found or does not offer the interface. Either case
    // then counts as "does not return on this input".
    const auto* dve = dynamic_cast<const CExtDveReturnIfc*>(FindObject<CVideoObject>(announcer));
    if (dve != nullptr && (dve->GetVidInput() == m_tCdCo.co || dve->GetKeyInput() == m_tCdCo.co)) {
        m_dveUser = announcer;
    } else if (m_dveUser == announcer) {
        // Only the remembered device can clear the entry. If device A returns here and device B
        // announces other inputs, A stays; once A announces that it has moved, the entry is
        // emptied.
        m_dveUser = {};
    }
}

void CVideoInput::ParseMessage(CVideoObjectMsg& msg)
{
    // The handlers use these records without testing them, so all three must exist before the
    // message is passed on.
    if (!ASSERT(ptVidInp != nullptr && ptVidInpApp != nullptr && ptVidInpEnv != nullptr)) {
        return;
    }
    // The handler runs before the announcement, so that listeners find the new value in the
    // record. A set is announced as a change, a drive without a set only as a record, and a plain
    // check or feedback request not at all.
    CVideoObject::ParseMessage(msg);
    if (kwFuncVidInp.SettingOf(msg.keyword) == Setting::Environment && (msg.IsSet() || msg.bfd.drive)) {
        AnnounceEnvSettings(msg.IsSet());
    }
}

void CVideoInput::OnUnsupportedKeyword(const CVideoObjectMsg& msg)
{
    if (m_debugLevel > 2 && Debugs(kDebugInput)) {
        os::printf("Keyword not supported %s \n  ...CD=0x%x CO=0x%x KW=0x%x\n", GetName(), m_tCdCo.cd,
                   m_tCdCo.co, msg.keyword);
    }
}

std::uint8_t CVideoInput::GetCoupledKey(bool force) const
{
    // In this mode the application decides alone, and force makes no difference.
    if (!CSystem::GetInstance()->IsAmericanizedKey()) {
        return ptVidInpApp->keyCoupled;
    }
    // The condition reads as (known or forced). With keyCoupled 0x12 and keyKnown 0 the result is
    // kNoCoupledKey, but 0x12 if force is given.
    return GetEnvKeyKnown() || force ? ptVidInpEnv->keyCoupled : kNoCoupledKey;
}

// The view refers to the text in the record, so it should not be kept across a change of names or
// of the application set.
std::string_view CVideoInput::GetIdent() const
{
    const std::string_view ident = TextOf(ptVidInpApp->videoIdent);
    return !ident.empty() ? ident : TextOf(ptVidInpEnv->videoIdent);
}

std::string_view CVideoInput::GetLongIdent() const
{
    // The application's short name goes before the environment's long one. With an empty
    // application long name, the short name "CAM1" and the environment's "CAMERA 1", the result is
    // "CAM1".
    for (const std::string_view ident : {TextOf(ptVidInpApp->longIdent), TextOf(ptVidInpApp->videoIdent)}) {
        if (!ident.empty()) {
            return ident;
        }
    }
    return TextOf(ptVidInpEnv->longIdent);
}

void CVideoInput::MakeTally(int colour, std::uint8_t /*keyword*/)
{
    if (Debugs(kDebugInput)) {
        os::printf("%s->%s\n", GetName(), __func__);
    }
    // A false from SetTally ends the walk here, so neither the real input nor the effects device
    // is visited.
    if (!SetTally(m_tCdCo)) {
        return;
    }
    std::uint8_t output = kTallyWholeObject;
    if (IsVirtualInput()) {
        // Called for its output argument; the return value is not used. It has to come before the
        // device's tally below, which passes that output on. A source that is not virtual passes
        // kTallyWholeObject.
        GetCoCdOfInput({GetRealInput()}, output);
        MakeTallyOfSource({GetRealInput()}, colour);
    }
    if (auto* dve = FindObject<CVideoObject>(m_dveUser)) {
        dve->MakeTally(colour, output);
    }
}

int CVideoInput::RecallExtra(ByteSpan src, std::uint16_t /*options*/)
{
    return RecallBlock(src, WritableBytesOf(*ptVidInp), 0);
}

// Only the analog levels are registered. Flags such as corrColOff and on, and the sync mask, have
// no values in between. TieInterpolated brings white back in line after the levels were moved
// singly.
int CVideoInput::PrepareInterpolation(CVideoObjectInterpolator* interpolator)
{
    const _TColCorr& procAmp = ptVidInp->correction;
    const _TRgbCorr& rgb = ptVidInp->rgb;
    interpolator->BeginRegister(ptVidInp);
    interpolator->RegisterAnalog(procAmp.corrBrightness, InputKeyword::CorrBrightness);
    interpolator->RegisterAnalog(procAmp.corrContrast, InputKeyword::CorrContrast);
    interpolator->RegisterAnalog(procAmp.corrSaturation, InputKeyword::CorrSaturation);
    interpolator->RegisterAnalog(procAmp.corrBalance, InputKeyword::CorrBalance);
    for (const ERgbCorrColors color : kRgbColors) {
        // Lift stands for black too, since both keywords work on rgb.lift.
        interpolator->RegisterAnalog(rgb.lift[color], InputRgbKeyword(color, RgbItem::Lift));
        interpolator->RegisterAnalog(rgb.white[color], InputRgbKeyword(color, RgbItem::White));
        interpolator->RegisterAnalog(rgb.gain[color], InputRgbKeyword(color, RgbItem::Gain));
        interpolator->RegisterAnalog(rgb.gamma[color], InputRgbKeyword(color, RgbItem::Gamma));
    }
    return interpolator->EndRegister();
}

bool CVideoInput::OnShowState()
{
    // The display may be asked for before the application settings are there; it then prints
    // nothing and returns false.
    if (ptVidInp == nullptr || ptVidInpApp == nullptr || ptVidInpEnv == nullptr) {
        return false;
    }
    const _TColCorr& procAmp = ptVidInp->correction;
    const _TRgbCorr& rgb = ptVidInp->rgb;
    os::printf("\n%s  CD=0x%x CO=0x%x\n", GetName(), m_tCdCo.cd, m_tCdCo.co);
    os::printf("  brightness %d  contrast %d  saturation %d  balance %d  colour off %d\n",
               procAmp.corrBrightness.Get(), procAmp.corrContrast.Get(), procAmp.corrSaturation.Get(),
               procAmp.corrBalance.Get(), procAmp.corrColOff);
    for (const ERgbCorrColors color : kRgbColors) {
        // The letter is picked by using the colour as an index, so red, green and blue must keep
        // the values 0, 1 and 2.
        os::printf("  %c: on %x  lift %04hx  white %04hx  gain %04hx  gamma %04hx\n", "RGB"[color],
                   rgb.on[color], rgb.lift[color].Get(), rgb.white[color].Get(), rgb.gain[color].Get(),
                   rgb.gamma[color].Get());
    }
    os::printf("  sync mask %x  remote enable %d  spare %d %d\n", rgb.colorSyncMask, ptVidInp->remoteEnable,
               ptVidInp->spare[0], ptVidInp->spare[1]);

    os::printf("Application %d, record %d at %p\n", GetApplication(), m_appIndex,
               static_cast<void*>(ptVidInpApp));
    PrintIdent("ident", ptVidInpApp->videoIdent);
    PrintIdent("long ident", ptVidInpApp->longIdent);
    os::printf("  coupled key 0x%02x  real input 0x%02x\n", ptVidInpApp->keyCoupled, ptVidInpApp->realInput);
    if (const TAppSet* first = FindAppSet(kDefaultApplication)) {
        PrintIdent("in default", first->videoInput[m_appIndex].videoIdent);
    }

    os::printf("Environment\n");
    // Shows the full list, including settings that this source does not store in the file.
    for (const TSetting& setting : EnvSettingList()) {
        os::printf("  %-16s %s\n", setting.name.c_str(),
                   FormatStructElement(BytesOf(*ptVidInpEnv), setting).c_str());
    }
    os::printf("DVE user CD=0x%x CO=0x%x\n", m_dveUser.cd, m_dveUser.co);
    return true;
}

}  // namespace mixer
