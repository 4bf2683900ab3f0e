// An effects processor's keyword table, its life cycle, its memories and its colour generator.
#include "mixer/video/picture/effects/mp_mont_proc.h"

#include "mixer/application/settings/app_set.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/actuation/interpolator.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/messaging/command_sender.h"
#include "mixer/core/objects/video_object_interpolator.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/storage/state/state_areas.h"
#include "mixer/system/environment/mf_environment.h"
#include "mixer/video/buses/single_bus.h"
#include "mixer/video/tally/tally_walk.h"
#include "platform/board/reset.h"
#include "platform/io/console.h"

#include <algorithm>

namespace mixer {
namespace {

constexpr std::array kForwardWhenCoupled{MontProcKeyword::OutputMode, MontProcKeyword::PositionOn,
                                         MontProcKeyword::PositionH, MontProcKeyword::PositionV,
                                         MontProcKeyword::PositionCenter};

constexpr std::array nOutput{"frame", "field1", "field2"};
constexpr std::array nLatch{"horiz", "vert", "horiz+vert", "horiz+vert+inv"};

void PrintNumber(const char* label, int value)
{
    os::printf("  %-13s=%d\n", label, value);
}

void PrintFlag(const char* label, std::uint8_t flag)
{
    os::printf("  %-13s=%s\n", label, flag != 0 ? "true" : "false");
}

void PrintPicture(const _TMontProc& state)
{
    PrintNumber("freezeIndex", state.freezeIndex);
    for (const EPictureItem item : kPictureItems) {
        PrintFlag(os::format("freezeOn[%d]", item).c_str(), state.freezeOn[item]);
    }
    os::printf("  outputMode   =%d (%s)\n", state.outputMode,
               state.outputMode < nOutput.size() ? nOutput[state.outputMode] : "?");
    PrintNumber("grab", state.grab);
    PrintFlag("positionOn", state.positionOn);
    PrintNumber("positionH", state.positionH);
    PrintNumber("positionV", state.positionV);
    os::printf("  source.input =0x%-2.2x\n", state.source.input);
}

void PrintEffects(const _TMontProc& state)
{
    PrintNumber("strobeLive", state.strobeLive);
    PrintNumber("strobeFreeze", state.strobeFreeze);
    PrintNumber("latchWidth", state.latchWidth);
    PrintNumber("solarization", state.solarization);
    PrintNumber("posterization", state.posterization);
    PrintNumber("palette", state.palette);
    PrintNumber("modLuminance", state.modLuminance);
    PrintNumber("modSaturation", state.modSaturation);
    PrintNumber("hueShift", state.hueShift);
    PrintFlag("coupled", state.coupled);
    PrintFlag("strobeOn", state.strobeOn);
    os::printf("  latchMode    =%d (%s)\n", state.latchMode, nLatch[state.latchMode % nLatch.size()]);
    PrintFlag("latchOn", state.latchOn);
    PrintFlag("crop", state.crop);
    PrintFlag("pixManOn", state.pixManOn);
    PrintFlag("lumInvert", state.lumInvert);
    PrintFlag("satInvert", state.satInvert);
    PrintFlag("hueInvert", state.hueInvert);
    PrintFlag("lumKill", state.lumKill);
    PrintFlag("satKill", state.satKill);
    PrintFlag("hueKill", state.hueKill);
    PrintFlag("effectsOn", state.effectsOn);
}

}  // namespace

constexpr KeywordTable<CMpMontProc> CMpMontProc::MakeKeywordTable()
{
    KeywordTable<CMpMontProc> table{
        {Kw::Null, Setting::Operational, &CMpMontProc::KwNull},
        {Kw::Source, Setting::Operational, &CMpMontProc::KwSource},
        {Kw::OutputMode, Setting::Operational, &CMpMontProc::KwOutputMode},
        {Kw::Freeze, Setting::Operational, &CMpMontProc::KwFreeze},
        {Kw::Grab, Setting::Operational, &CMpMontProc::KwGrab},
        {Kw::PositionOn, Setting::Operational, &CMpMontProc::KwPositionOn},
        {Kw::PositionH, Setting::Operational, &CMpMontProc::KwPositionH},
        {Kw::PositionV, Setting::Operational, &CMpMontProc::KwPositionV},
        {Kw::PositionCenter, Setting::Operational, &CMpMontProc::KwPositionCenter},
        {Kw::SetExtAux, Setting::Operational, &CMpMontProc::KwSetExtAux},
        {Kw::Coupled, Setting::Operational, &CMpMontProc::KwCoupled},
        {Kw::StrobeOn, Setting::Operational, &CMpMontProc::KwStrobeOn},
        {Kw::StrobeLive, Setting::Operational, &CMpMontProc::KwStrobeLive},
        {Kw::StrobeFreeze, Setting::Operational, &CMpMontProc::KwStrobeFreeze},
        {Kw::LatchMode, Setting::Operational, &CMpMontProc::KwLatchMode},
        {Kw::LatchWidth, Setting::Operational, &CMpMontProc::KwLatchWidth},
        {Kw::LatchOn, Setting::Operational, &CMpMontProc::KwLatchOn},
        {Kw::Crop, Setting::Operational, &CMpMontProc::KwCrop},
        {Kw::PixmanOn, Setting::Operational, &CMpMontProc::KwPixmanOn},
        {Kw::LumInvert, Setting::Operational, &CMpMontProc::KwLumInvert},
        {Kw::SatInvert, Setting::Operational, &CMpMontProc::KwSatInvert},
        {Kw::HueInvert, Setting::Operational, &CMpMontProc::KwHueInvert},
        {Kw::LumKill, Setting::Operational, &CMpMontProc::KwLumKill},
        {Kw::SatKill, Setting::Operational, &CMpMontProc::KwSatKill},
        {Kw::HueKill, Setting::Operational, &CMpMontProc::KwHueKill},
        {Kw::Solarization, Setting::Operational, &CMpMontProc::KwSolarization},
        {Kw::Posterization, Setting::Operational, &CMpMontProc::KwPosterization},
        {Kw::Palette, Setting::Operational, &CMpMontProc::KwPalette},
        {Kw::ModLum, Setting::Operational, &CMpMontProc::KwModLum},
        {Kw::ModSat, Setting::Operational, &CMpMontProc::KwModSat},
        {Kw::HueShift, Setting::Operational, &CMpMontProc::KwHueShift},
        {Kw::LumManipOn, Setting::Operational, &CMpMontProc::KwLumManipOn},
        {Kw::SatManipOn, Setting::Operational, &CMpMontProc::KwSatManipOn},
        {Kw::HueManipOn, Setting::Operational, &CMpMontProc::KwHueManipOn},
        {Kw::EffectsOn, Setting::Operational, &CMpMontProc::KwEffectsOn},
    };
    AddColorKeywords(table, kFillColorKeywords);
    return table;
}

constinit const KeywordTable<CMpMontProc> CMpMontProc::kwFuncMontProc = MakeKeywordTable();

CMpMontProc::CMpMontProc(std::uint8_t id) : CLimitedColorObject(true)
{
    if (ASSERT(id < NUM_MONTAGE_PROCESSORS)) {
        pcTheInstanceArray[id] = this;
    }
    SetDebug(kDefaultDebugMask);
    UseKeywords(kwFuncMontProc);
}

CMpMontProc::~CMpMontProc()
{
    std::ranges::replace(pcTheInstanceArray, this, nullptr);
}

bool CMpMontProc::Init(_TCmdDestObj cdCo, CVideoState* state)
{
    CVideoObject::Init(cdCo);
    const bool stored = BindState(m_pState, state, cdCo, "MontProc");
    m_pcMontProcDrv = std::make_unique<CMontProcDriver>(cdCo);
    m_pcMatte = std::make_unique<CMatteDriver>(cdCo, &m_pState->colGen);

    Listen<&CMpMontProc::EvMemoRecallListener>(SystemEvent::MemoryRecalled, this);
    Listen<&CMpMontProc::AppSettingsChanged>(SystemEvent::AppSettingsChanged, this);
    Listen<&CMpMontProc::TakeLimiterSettings>(SystemEvent::ColorLimiterChanged, this);
    Listen<&CMpMontProc::SetVideoStandard>(SystemEvent::VideoStandardChanged, this);
    Listen<&CMpMontProc::EvAuxCrosspointChangedListener>(SystemEvent::AuxCrosspointChanged, this);

    // The frozen picture went with the power.
    if ((os::sysResetIdent() & os::kResetPowerOn) != 0) {
        m_pState->freezeOn = {};
    }
    return stored;
}

bool CMpMontProc::CheckStateDataConsistence(bool andInit)
{
    if (andInit && m_pcMontProcDrv) {
        m_pcMontProcDrv->DriveInit();
    }
    return true;
}

void CMpMontProc::DriveState()
{
    RestoreLimiter();
    m_pcMontProcDrv->Drive();
    m_pcMatte->DriveRecall();
    TriggerCrosspointEvent(0);
    // A recalled state may bring another source.
    public_TriggerTally = true;
}

// A ramp's steps stay here: the message that began it has begun one for each processor. So does the check of
// a stored copy, which says nothing about the others.
bool CMpMontProc::GoesToAllProcessors(const CVideoObjectMsg& msg) const
{
    return m_pState->coupled != 0 && std::ranges::count(kForwardWhenCoupled, Kw{msg.keyword}) != 0 &&
           !CInterpolator::InpolActive() && !msg.bfd.checkStored;
}

void CMpMontProc::ParseMessage(CVideoObjectMsg& msg)
{
    if (Traces()) {
        os::printf("CMpMontProc::ParseMessage()  : kw=0x%-2.2x\n", msg.keyword);
    }
    if (msg.bfd.fromMemo) {
        RestoreLimiter();
    }
    if (!GoesToAllProcessors(msg)) {
        CVideoObject::ParseMessage(msg);
        return;
    }
    for (CMpMontProc* processor : pcTheInstanceArray) {
        if (processor != nullptr) {
            processor->CVideoObject::ParseMessage(msg);
        }
    }
}

void CMpMontProc::EvMemoRecallListener(RecallPhase phase)
{
    if (phase == RecallPhase::Idle) {
        m_recalled = false;
    }
}

void CMpMontProc::AppSettingsChanged(std::uint16_t application, const TAppSet* settings, _TCmdDestObj meant)
{
    if (TakeLimiterSettings(application, settings, meant)) {
        m_commandDelay.SetFieldDominancePreset(settings->FieldDominance);
    }
}

// The processor works in standard definition only.
void CMpMontProc::SetVideoStandard(int changed)
{
    if (!ASSERT_TEXT(changed != 0, "FALSE")) {
        return;
    }
    const bool is525 = GetCurrentStandard() == EVideoStandard::Sd525_59i;
    m_pcMatte->SetVideoStandard(is525 ? EVideoStandard::Sd525_59i : EVideoStandard::Sd625_50i);
    m_pcMatte->Drive(CMatteDriver::ALL_SECTIONS);
    m_pcMontProcDrv->DriveInit();
}

void CMpMontProc::ReportLimited(int color, bool)
{
    const auto send = [&](ColorItem item, auto value) {
        m_pCommandSender->Send(Route::Panels, AC_ANSWER, m_tCdCo, KeywordOf(OfColor(color, item)), value);
    };
    const _TColorMatte& block = m_pState->colGen;
    if (block.limitOn != 0) {
        send(ColorItem::Hue1, block.tMatte[color].hue);
        send(ColorItem::Chroma1, block.tMatte[color].chroma);
        send(ColorItem::Lum1, block.tMatte[color].lum);
    }
    send(ColorItem::Illegal1, block.illegal[color]);
}

void CMpMontProc::DriveSuperBlack(int color)
{
    m_pcMatte->DriveSuperBlack(CMatteDriver::SectionOf(color));
    CColorObject::DriveSuperBlack(color);
}

// A frozen picture does not put its source on air.
void CMpMontProc::MakeTally(int colour, std::uint8_t)
{
    const auto mark = [this](Keyword keyword) { return SetTally(m_tCdCo, keyword); };
    if (mark(Kw::Null) && !m_pcMontProcDrv->IsFrozen() && mark(Kw::Source)) {
        MakeTallyOfSource(m_pState->source, colour);
    }
}

int CMpMontProc::SaveExtra(Block dst)
{
    return dst.size() < sizeof(_TMontProc) ? 0 : SaveBlock(dst, BytesOf(*m_pState));
}

int CMpMontProc::RecallExtra(ByteSpan src, std::uint16_t)
{
    return RecallKeepingLimiter(src, WritableBytesOf(*m_pState));
}

int CMpMontProc::RecallExtraFrom(ByteSpan src, std::uint16_t options, _TCmdDestObj /*memory*/)
{
    m_recalled = true;
    return RecallExtra(src, options);
}

int CMpMontProc::PrepareInterpolation(CVideoObjectInterpolator* interpolator)
{
    interpolator->BeginRegister(m_pState);
    RegisterColorBlock(*interpolator);
    interpolator->RegisterAnalog(m_pState->positionH, Kw::PositionH);
    interpolator->RegisterAnalog(m_pState->positionV, Kw::PositionV);
    interpolator->RegisterAnalog(m_pState->strobeLive, Kw::StrobeLive);
    interpolator->RegisterAnalog(m_pState->strobeFreeze, Kw::StrobeFreeze);
    interpolator->RegisterAnalog(m_pState->latchWidth, Kw::LatchWidth);
    interpolator->RegisterAnalog(m_pState->solarization, Kw::Solarization);
    interpolator->RegisterAnalog(m_pState->posterization, Kw::Posterization);
    interpolator->RegisterAnalog(m_pState->palette, Kw::Palette);
    interpolator->RegisterAnalog(m_pState->modLuminance, Kw::ModLum);
    interpolator->RegisterAnalog(m_pState->modSaturation, Kw::ModSat);
    interpolator->RegisterAnalog(m_pState->hueShift, Kw::HueShift);
    return interpolator->EndRegister();
}

bool CMpMontProc::OnShowState()
{
    os::printf("CMpMontProc : OnShowState()\n-----------------------------\nState :\n");
    PrintPicture(*m_pState);
    PrintEffects(*m_pState);
    m_pcMontProcDrv->OnShowState();
    os::printf("-----------------------------\n");
    return true;
}

}  // namespace mixer
