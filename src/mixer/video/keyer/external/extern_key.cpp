// An external keyer's life cycle, its settings, its session and what memories keep of it.
#include "mixer/video/keyer/external/extern_key.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/objects/recall_modifiers.h"
#include "mixer/core/objects/source_numbers.h"
#include "mixer/core/objects/video_object_interpolator.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/storage/ini/setting_text.h"
#include "mixer/storage/state/state_areas.h"
#include "mixer/video/buses/aux_crosspoint.h"
#include "platform/io/console.h"

namespace mixer {
namespace {

// Follows the blocks at the start of a session.
constexpr std::uint8_t kAllDataSent = 7;

constexpr CVideoObject::EPartOfVideoObject kColorPart{0};

// The modes of a transition amount, from the bank and to the device.
enum TransitionMode : std::uint8_t
{
    kNoMove,
    kJump,
    kAutoStart,
    kFollow
};

const TSettingList& EnvSettingList()
{
    static const auto list =
        TSettingList::Of<_TExternKeyEnv>([](TSettingList& list, const _TExternKeyEnv& env) {
            const Named noYes{{"No", 0}, {"Yes", 1}};
            list.AddSetting("PortNumber", env.PortNo, Decimal{.maximum = 15});
            list.AddSetting("Type", env.ExtKeyType, Text{"None"});
            list.AddSetting("AuxBusKey", env.auxBusKey, Decimal{.maximum = 48});
            list.AddSetting("AuxBusFill", env.auxBusFill, Decimal{.maximum = 48});
            list.AddSetting("BgdSource", env.BgdSrc, Decimal{.maximum = _TExternKeyEnv::ExternKey3});
            list.AddSetting("ReturnProgram", env.RetProgram, Decimal{.maximum = IN_LAST_EXTERNAL});
            list.AddSetting("ReturnPreset", env.ReturnPst, Decimal{.maximum = IN_LAST_EXTERNAL});
            list.AddSetting("Tally", env.TallyExt, Named{{"Intern", 0}, {"Extern", 1}});
            list.AddSetting("OptionMask", env.OptMask, noYes);
            list.AddSetting("OptionWipe", env.OptWipe, noYes);
            list.AddSetting("OptionFillMatte", env.OptFillMatte, noYes);
            list.AddSetting("OptionChromaKey", env.OptChrKey, noYes);
            list.AddSetting("OptionKeyOpacity", env.OptOpac, noYes);
            list.AddSetting("OptionFtbExtAutoOnly", env.OptFtbAuto, Named{{"Yes", 1}, {"No", 0}});
            list.AddSetting("OptionKeyExtAutoOnly", env.OptionKeyExtAutoOnly, noYes);
            // A panel switches between "Off" and "On"; the other two come only from the file.
            list.AddSetting("Wmx307InpCfg", env.Wmx307InpCfg,
                            Named{{"Off", 0}, {"Dig", 1}, {"Add", 2}, {"On", 4}});
        });
    return list;
}

template <typename... Values>
std::vector<std::uint8_t> BlockOf(ExtKeyBlock block, const Values&... values)
{
    std::vector<std::uint8_t> bytes;
    for (const ByteSpan value : {BytesOf(kExtKeyBlockMark), BytesOf(block), BytesOf(values)...}) {
        bytes.insert(bytes.end(), value.begin(), value.end());
    }
    return bytes;
}

// A device that can only run its own automatic transitions is told when one starts, and when the frame's has
// reached an end; any other follows the frame's amount step by step.
std::uint8_t DeviceMode(std::uint8_t mode, std::int16_t amount, bool autoOnly)
{
    if (mode == kJump || mode == (autoOnly ? kAutoStart : kFollow)) {
        return mode;
    }
    const bool atEnd = amount == 0 || amount == INT16_MAX;
    return mode == kFollow && atEnd ? kJump : kNoMove;
}

bool IsFillMatte(CVideoObject::EPartOfVideoObject part, std::uint8_t keyword, std::size_t size)
{
    return part == kColorPart && keyword == Keyword(ExternKeyKeyword::ColFill1Hue) &&
           size >= sizeof(_TExternKey::FillMatte);
}

}  // namespace

CExternKey::CExternKey()
{
    UseKeywords(kwFuncExternKey);
}

bool CExternKey::Init(_TCmdDestObj cdCo, CVideoState* state)
{
    CVideoObject::Init(cdCo);
    m_menuType = os::format("Ext.DSK %d", cdCo.co - BankCo::Key1);
    auto* record = AllocateState<_TExternKey>(state, cdCo, "ExternKey");
    auto* environment = AllocateState<_TExternKeyEnv>(CEnvironmentState::GetInstance(), cdCo, "ExternKey");
    const bool allocated = ASSERT_TEXT(record != nullptr, "ptExternKey != NULL") &&
                           ASSERT_TEXT(environment != nullptr, "ptExternKeyEnv != NULL");
    if (allocated) {
        m_state = record;
        m_env = environment;
    }
    InitSession();
    InitSessionPointer(T_EXT_DSK, {.folder = "/dsk/",
                                   .type = m_env->ExtKeyType,
                                   .ports = {&m_env->PortNo, 1},
                                   .typeKeyword = ExternKeyKeyword::ExtKeyerType,
                                   .portKeyword = ExternKeyKeyword::PortNumber,
                                   .portCharacteristic = kPortRs485});
    return allocated;
}

void CExternKey::InitEnvironmentSettings()
{
    ReadEnvironmentSection(GetName(), EnvSettingList(), *m_env);
}

int CExternKey::SaveEnvironmentSettings(FILE* file)
{
    return WriteEnvironmentSection(file, GetName(), EnvSettingList(), *m_env) < 0 ? -1 : 1;
}

void CExternKey::AnnounceEnvSettings(bool save)
{
    Trigger(SystemEvent::EnvSettingsAnnounced, m_tCdCo, m_env, kAllObjects);
    public_TriggerTally = true;
    if (save) {
        Trigger(SystemEvent::EnvironmentChanged);
    }
}

void CExternKey::DriveEnvirAndAppli()
{
    AllocateAuxForExtKeyBus(m_env->auxBusKey, ExternKeyKeyword::KeySource, 0, false);
    AllocateAuxForExtKeyBus(m_env->auxBusFill, ExternKeyKeyword::FillSource, 0, false);
    AnnounceEnvSettings(false);
}

void CExternKey::DriveState()
{
    // The environment may have been put in place whole, and name other aux buses than the keyer holds.
    CAuxCrosspoint::HoldOnly(m_tCdCo, Keyword(ExternKeyKeyword::KeySource), m_env->auxBusKey, false);
    CAuxCrosspoint::HoldOnly(m_tCdCo, Keyword(ExternKeyKeyword::FillSource), m_env->auxBusFill, false);
    ReportSourcesToAsyncDetector();
    DetermineCoupled(CouplingCause::Check);
    DetermineKeyMode();
    AllBlocksToRse(ExtKeyBlock::ChromaKey);
    DriveKeyAndFillSource();
}

void CExternKey::ParseMessage(CVideoObjectMsg& msg)
{
    CRseSession::ParseMessage(msg);
    if (kwFuncExternKey.SettingOf(msg.keyword) == Setting::Environment && (msg.IsSet() || msg.bfd.drive)) {
        AnnounceEnvSettings(msg.IsSet());
    }
}

void CExternKey::OnUnsupportedKeyword(const CVideoObjectMsg& msg)
{
    SYSTEM_ERROR("   SYSTEM_ERROR");
    os::printf("Keyword not supported %s \n  ...CD=0x%x CO=0x%x KW=0x%x\n", GetName(), m_tCdCo.cd, m_tCdCo.co,
               msg.keyword);
}

// An aux bus names what it is used for by these.
const char* CExternKey::GetKeywordName(int keyword) const
{
    if (keyword == Keyword(ExternKeyKeyword::FillSource)) {
        return "Video Send";
    }
    return keyword == Keyword(ExternKeyKeyword::KeySource) ? "Key Send" : "";
}

void* CExternKey::GetInterface(int number)
{
    return number == CTransiExtKeyIfc::kInterfaceNumber ? static_cast<CTransiExtKeyIfc*>(this) : nullptr;
}

std::vector<std::uint8_t> CExternKey::MakeBlock(ExtKeyBlock block) const
{
    const _TExternKey& s = *m_state;
    const _TExternKeyEnv& env = *m_env;
    switch (block) {
    case ExtKeyBlock::KeyMode:
        return BlockOf(block, s.KeyMode, s.KeyInv, s.FillMatOn, s.Coupled, s.FgdFade);
    case ExtKeyBlock::Fader:
        // Each amount is followed by the time and the mode of the other half.
        return BlockOf(block, m_keyFader.amount, m_ftbFader.time, m_ftbFader.mode, m_ftbFader.amount,
                       m_keyFader.time, m_keyFader.mode);
    case ExtKeyBlock::ClipGain:
        return BlockOf(block, s.AddClip, s.LumClip, s.ChrClip, s.AddGain, s.LumGain, s.ChrGain, s.Opac);
    case ExtKeyBlock::Mask:
        return BlockOf(block, s.MskOn, s.MaskInv, s.HPos, s.VPos, s.Left, s.Right, s.Top, s.Bottom);
    case ExtKeyBlock::FillMatte:
        return BlockOf(block, s.fillMatte);
    case ExtKeyBlock::ChromaKey:
        return BlockOf(block, s.CKeyHue, s.CKeyChroma, s.CKeyLuminance);
    case ExtKeyBlock::Option:
        return BlockOf(block, env.OptMask, env.OptWipe, env.OptFillMatte, env.OptChrKey, env.OptOpac,
                       env.OptFtbAuto, env.OptionKeyExtAutoOnly);
    case ExtKeyBlock::InputConfiguration:
        break;
    }
    return BlockOf(block, env.Wmx307InpCfg);
}

void CExternKey::AllBlocksToRse(ExtKeyBlock last)
{
    for (int block = static_cast<int>(ExtKeyBlock::KeyMode); block <= static_cast<int>(last); ++block) {
        SendBlock(static_cast<ExtKeyBlock>(block));
    }
}

// Nothing is kept for a session that is not running, so a new one gets everything.
void CExternKey::SessionInitCallback(std::uint8_t)
{
    AllBlocksToRse(ExtKeyBlock::InputConfiguration);
    SessionMsg(T_EXT_DSK, BytesOf(kAllDataSent));
}

// The value goes through its keyword's check and on to the panels, but not back to the device.
void CExternKey::TakeFromDevice(ExternKeyKeyword keyword, std::uint8_t& member, std::uint8_t value)
{
    if (std::exchange(member, value) == value) {
        return;
    }
    CVideoObjectMsg check;
    check.tCdCo = m_tCdCo;
    check.keyword = Keyword(keyword);
    check.bfd.check = true;
    ParseMessage(check);
    SetFeedbackBit(keyword);
    public_TriggerTally = true;
}

void CExternKey::SessionMsgCallback(std::uint8_t type, const HapContent& message)
{
    ASSERT(type == T_EXT_DSK);
    ByteReader reader(message.data);
    if (!ASSERT_TEXT(reader.U8() == kExtKeyBlockMark, "FALSE")) {
        return;
    }
    const auto block = reader.Read<ExtKeyBlock>();
    if (block == ExtKeyBlock::KeyMode && reader.Remaining() >= 3) {
        TakeFromDevice(ExternKeyKeyword::KeyMode, m_state->KeyMode, reader.U8());
        TakeFromDevice(ExternKeyKeyword::KeyInvert, m_state->KeyInv, reader.U8());
        TakeFromDevice(ExternKeyKeyword::FillMatteOn, m_state->FillMatOn, reader.U8());
    } else if (block == ExtKeyBlock::Mask && reader.Remaining() >= 2) {
        TakeFromDevice(ExternKeyKeyword::MaskOn, m_state->MskOn, reader.U8());
        TakeFromDevice(ExternKeyKeyword::MaskInvert, m_state->MaskInv, reader.U8());
    }
}

void CExternKey::SetAmount(Fader& fader, Fader wanted, bool autoOnly)
{
    fader = {wanted.amount, wanted.time, DeviceMode(wanted.mode, wanted.amount, autoOnly)};
    if (fader.mode != kNoMove) {
        SendBlock(ExtKeyBlock::Fader);
    }
}

void CExternKey::SetKeyCompAmount(std::int16_t amount, std::int16_t time, std::uint8_t mode)
{
    SetAmount(m_keyFader, {amount, time, mode}, m_env->OptionKeyExtAutoOnly != 0);
}

void CExternKey::SetFtbCompAmount(std::int16_t amount, std::int16_t time, std::uint8_t mode)
{
    SetAmount(m_ftbFader, {amount, time, mode}, m_env->OptFtbAuto != 0);
}

int CExternKey::RecallExtra(ByteSpan src, std::uint16_t options)
{
    const _TExternKey before = *m_state;
    const int size = RecallBlock(src, WritableBytesOf(*m_state), kNoFill);
    if (CRecallModifiers(options).Has(CRecallModifiers::KeyXptDisable)) {
        m_state->FillSrc = before.FillSrc;
        m_state->KeySrc = before.KeySrc;
        m_state->Coupled = before.Coupled;
    }
    return size;
}

int CExternKey::SavePartOfObject(EPartOfVideoObject part, std::uint8_t keyword, Block dst)
{
    const int saved =
        IsFillMatte(part, keyword, dst.size()) ? SaveBlock(dst, BytesOf(m_state->fillMatte)) : 0;
    ASSERT(saved > 0);
    return saved;
}

int CExternKey::RecallPartOfObject(EPartOfVideoObject part, std::uint8_t keyword, ByteSpan src)
{
    if (!IsFillMatte(part, keyword, src.size())) {
        return 0;
    }
    m_state->fillMatte = ByteReader(src).Read<_TExternKey::FillMatte>();
    SetFeedbackBits(
        {ExternKeyKeyword::ColFill1Hue, ExternKeyKeyword::ColFill1Chroma, ExternKeyKeyword::ColFill1Lum});
    SendBlock(ExtKeyBlock::FillMatte);
    return sizeof(_TExternKey::FillMatte);
}

int CExternKey::PrepareInterpolation(CVideoObjectInterpolator* interpolator)
{
    using Kw = ExternKeyKeyword;
    const _TExternKey& s = *m_state;
    const std::pair<const Le<std::int16_t>&, Kw> values[] = {
        {s.fillMatte.Hue, Kw::ColFill1Hue},
        {s.fillMatte.Chr, Kw::ColFill1Chroma},
        {s.fillMatte.Lum, Kw::ColFill1Lum},
        {s.Opac, Kw::KeyOpacity},
        {s.CKeyHue, Kw::Hue},
        {s.CKeyChroma, Kw::Chroma},
        {s.CKeyLuminance, Kw::VexaLuminance},
        {s.AddClip, Kw::ClipAddKey},
        {s.LumClip, Kw::ClipLumKey},
        {s.ChrClip, Kw::ClipChrKey},
        {s.AddGain, Kw::GainAddKey},
        {s.LumGain, Kw::GainLumKey},
        {s.ChrGain, Kw::GainChrKey},
        {s.HPos, Kw::MaskPosH},
        {s.VPos, Kw::MaskPosV},
        {s.Left, Kw::MaskLeft},
        {s.Right, Kw::MaskRight},
        {s.Top, Kw::MaskTop},
        {s.Bottom, Kw::MaskBottom},
    };
    interpolator->BeginRegister(m_state);
    for (const auto& [value, keyword] : values) {
        interpolator->RegisterAnalog(value, keyword);
    }
    return interpolator->EndRegister();
}

bool CExternKey::OnShowState()
{
    const _TExternKey& s = *m_state;
    os::printf("\n----------------- ExtDsk state ----------------------");
    os::printf("\n%s  this=%p", GetName(), static_cast<void*>(this));
    os::printf("\n----------------- Operational -----------------------");
    os::printf("\nFillSrc=%08x KeySrc=%08x Coupled=%d", s.FillSrc.Packed(), s.KeySrc.Packed(), s.Coupled);
    os::printf("\nKeyMode=%d KeyModeDisp=0x%02x KeyInv=%d FgdFade=%d KeyPvw=%d Opac=%d", s.KeyMode,
               s.KeyModeDisp, s.KeyInv, s.FgdFade, s.KeyPvw, s.Opac.Get());
    os::printf("\nFillMatOn=%d FillMatteHue=%d FillMatteChr=%d FillMatteLum=%d", s.FillMatOn,
               s.fillMatte.Hue.Get(), s.fillMatte.Chr.Get(), s.fillMatte.Lum.Get());
    os::printf("\nCKeyHue=%d CKeyChroma=%d CKeyLuminance=%d", s.CKeyHue.Get(), s.CKeyChroma.Get(),
               s.CKeyLuminance.Get());
    os::printf("\nAddClip=%d LumClip=%d ChrClip=%d AddGain=%d LumGain=%d ChrGain=%d", s.AddClip.Get(),
               s.LumClip.Get(), s.ChrClip.Get(), s.AddGain.Get(), s.LumGain.Get(), s.ChrGain.Get());
    os::printf("\nMskOn=%d MaskInv=%d HPos=%d VPos=%d Left=%d Right=%d Top=%d Bottom=%d", s.MskOn, s.MaskInv,
               s.HPos.Get(), s.VPos.Get(), s.Left.Get(), s.Right.Get(), s.Top.Get(), s.Bottom.Get());

    os::printf("\n\n----------------- Environment -----------------------");
    for (const TSetting& setting : EnvSettingList()) {
        os::printf("\n%s=%s", setting.name.c_str(), FormatStructElement(BytesOf(*m_env), setting).c_str());
    }
    os::printf("\nwmx307KeyModeAuto=%d", m_env->wmx307KeyModeAuto);

    os::printf("\n\n----------------- Transfer to RSE ----------------------\n");
    for (int block = static_cast<int>(ExtKeyBlock::KeyMode);
         block <= static_cast<int>(ExtKeyBlock::InputConfiguration); ++block) {
        PrintBuffer(MakeBlock(static_cast<ExtKeyBlock>(block)));
    }
    return true;
}

}  // namespace mixer
