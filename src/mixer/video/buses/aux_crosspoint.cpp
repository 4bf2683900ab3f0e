// An aux bus's keyword table, its life cycle, its settings and its colour correction.
#include "mixer/video/buses/aux_crosspoint.h"

#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/actuation/keyword_values.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/objects/operation_phase.h"
#include "mixer/hardware/options/sys_config.h"
#include "mixer/storage/ini/setting_text.h"
#include "mixer/storage/state/state_areas.h"
#include "mixer/system/system.h"
#include "mixer/video/picture/correction/aux_bus_correction.h"
#include "mixer/video/tally/tally_walk.h"
#include "platform/io/console.h"

namespace mixer {
namespace {

// Compared with the bus number, which counts from 1: buses 1 to 5 can be bypassed, bus 6 is the
// first that can't.
constexpr int kLastBypassableAux = 5;

// The mainframe types below this are of the family that has no links for effects streams.
constexpr int kFirstTypeWithFxLinks = 0x10;

// The oldest memories hold less than the correction values, and nothing of them can be used.
constexpr std::size_t kShortestUsableBlock = 9;

// Built once, on the first call. Reading and writing the environment section share this one list,
// so the names and value ranges of both directions can't drift apart.
const TSettingList& EnvSettingList()
{
    static const auto envSettingList =
        TSettingList::Of<TAuxCrspEnvironment>([](TSettingList& list, const TAuxCrspEnvironment& env) {
            list.AddSetting("Round8", env.OutputRound8, Decimal{.maximum = 1});
            list.AddSetting("PhaserBypass", env.bypass, Named{{"Phased", 0}, {"Bypass", 1}});
            // The default is the packed "none" marker 0xFFFFFFFF, the same value that Init puts in
            // the record. An ordinary input number here would make a bus look as if it had a
            // permanent input.
            list.AddSetting("PermanentInput", env.permanentInput,
                            ByteList{.defaultValue = TAuxCrspEnvironment::kNoPermanentInput.Packed()});
        });
    return envSettingList;
}

}  // namespace

// Each row ties a keyword to its class of setting and its handler. The table is constinit, so it
// is complete before any constructor runs and UseKeywords can take it at any time, even for an
// object with static storage.
constinit const KeywordTable<CAuxCrosspoint> CAuxCrosspoint::kwFuncAuxCrsp{
    {AuxKeyword::Null, Setting::None, &CAuxCrosspoint::KwNull},
    {AuxKeyword::SetAux, Setting::Operational, &CAuxCrosspoint::KwSetAux},
    {AuxKeyword::PermanentInput, Setting::Environment, &CAuxCrosspoint::KwPermanentInput},
    {AuxKeyword::OutputRound8, Setting::Environment, &CAuxCrosspoint::KwOutputRound8},
    {AuxKeyword::CoupledTo, Setting::Application, &CAuxCrosspoint::KwCoupledTo},
    {AuxKeyword::CoupleMode, Setting::Application, &CAuxCrosspoint::KwCoupleMode},
    {AuxKeyword::Bypass, Setting::Environment, &CAuxCrosspoint::KwBypass},
    {AuxKeyword::SetExtAux, Setting::Operational, &CAuxCrosspoint::KwSetExtAux},
    {AuxKeyword::AuxBusRange, Setting::None, &CAuxCrosspoint::KwAuxBusRange},
    {AuxKeyword::CorrBrightness, Setting::Operational, &CAuxCrosspoint::KwCorrBrightness},
    {AuxKeyword::CorrContrast, Setting::Operational, &CAuxCrosspoint::KwCorrContrast},
    {AuxKeyword::CorrSaturation, Setting::Operational, &CAuxCrosspoint::KwCorrSaturation},
    {AuxKeyword::CorrBalance, Setting::Operational, &CAuxCrosspoint::KwCorrBalance},
    {AuxKeyword::CorrOff, Setting::Operational, &CAuxCrosspoint::KwCorrOff},
    {AuxKeyword::CorrReset, Setting::Operational, &CAuxCrosspoint::KwCorrReset},
    {AuxKeyword::TitleOn, Setting::Application, &CAuxCrosspoint::KwTitleOn},
    {AuxKeyword::TitleDefault, Setting::None, &CAuxCrosspoint::KwTitleDefault},
    {AuxKeyword::TitleLeft, Setting::Application, &CAuxCrosspoint::KwTitleLeft},
    {AuxKeyword::TitleRight, Setting::Application, &CAuxCrosspoint::KwTitleRight},
    {AuxKeyword::TitleTop, Setting::Application, &CAuxCrosspoint::KwTitleTop},
    {AuxKeyword::TitleBottom, Setting::Application, &CAuxCrosspoint::KwTitleBottom},
    {AuxKeyword::CenterCrossOn, Setting::Application, &CAuxCrosspoint::KwCenterCrossOn},
    {AuxKeyword::CenterCrossDefault, Setting::None, &CAuxCrosspoint::KwCenterCrossDefault},
    {AuxKeyword::CenterCrossHPos, Setting::Application, &CAuxCrosspoint::KwCenterCrossHPos},
    {AuxKeyword::CenterCrossVPos, Setting::Application, &CAuxCrosspoint::KwCenterCrossVPos},
};

CAuxCrosspoint* FindAuxBus(int number)
{
    // The range is checked on the int, before the cast to eight bits. Without that, 257 would be
    // cut to 1 and find the first bus. Zero, which stands for no bus in HoldOnly, gives null here.
    if (number < 1 || number > kAuxBusCount) {
        return nullptr;
    }
    return FindObject<CAuxCrosspoint>({kAuxBusCd, static_cast<std::uint8_t>(number)});
}

CAuxCrosspoint::CAuxCrosspoint()
{
    UseKeywords(kwFuncAuxCrsp);
}

bool CAuxCrosspoint::Init(_TCmdDestObj cdCo, CVideoState* state)
{
    InitBus(cdCo);
    // Bus 1 uses record 0 and bus 48 record 47. A number outside the range is reported and falls
    // back to record 0, so that the index stays valid for every later use.
    m_indexInTAppset = ASSERT(cdCo.co >= 1 && cdCo.co <= kAuxBusCount) ? cdCo.co - 1 : 0;
    const bool stateStored = BindState(ptAuxCrsp, state, cdCo, "AuxCrsp");
    const bool environmentStored = BindState(ptAuxCrspEnv, CEnvironmentState::GetInstance(), cdCo, "AuxCrsp");
    // Whatever the bound record held, the bus starts without a permanent input;
    // InitEnvironmentSettings reads the configured one afterwards.
    ptAuxCrspEnv->permanentInput = TAuxCrspEnvironment::kNoPermanentInput;

    m_driver.emplace(cdCo, MainSource());
    m_driver->DriveInitHardware();
    m_banksHaveFxLinks = CSysConfig::GetInstance()->GetMainframeType() >= kFirstTypeWithFxLinks;

    // Subscribing comes last, so that no event reaches a bus that still lacks its records or its
    // driver.
    Listen<&CAuxCrosspoint::SetVideoStandard>(SystemEvent::VideoStandardChanged, this);
    Listen<&CAuxCrosspoint::EvMeCrosspointChangedListener>(SystemEvent::BankCrosspointChanged, this);
    Listen<&CAuxCrosspoint::EvAuxCrosspointChangedListener>(SystemEvent::AuxCrosspointChanged, this);
    Listen<&CAuxCrosspoint::InputCorrChanged>(SystemEvent::InputCorrectionChanged, this);
    Listen<&CAuxCrosspoint::SysOptionsChanged>(SystemEvent::SysOptionsChanged, this);
    return stateStored && environmentStored;
}

void CAuxCrosspoint::InitEnvironmentSettings()
{
    ReadEnvironmentSection(GetName(), EnvSettingList(), *ptAuxCrspEnv);
    // Overrules the section just read: an entry "Bypass" for bus 6 ends up as 0, in line with
    // KwBypass, which doesn't let that bus be set either.
    if (m_tCdCo.co > kLastBypassableAux) {
        ptAuxCrspEnv->bypass = 0;
    }
}

int CAuxCrosspoint::SaveEnvironmentSettings(FILE* file)
{
    return WriteEnvironmentSection(file, GetName(), EnvSettingList(), *ptAuxCrspEnv) < 0 ? -1 : 1;
}

// Sends the settings to all objects in either case. Only the keyword handlers pass true, which
// adds the event that the environment has changed; the drive at start passes false, as it only
// repeats what is in force.
void CAuxCrosspoint::AnnounceEnvSettings(bool changed)
{
    Trigger(SystemEvent::EnvSettingsAnnounced, m_tCdCo, ptAuxCrspEnv, kAllObjects);
    if (changed) {
        Trigger(SystemEvent::EnvironmentChanged);
    }
}

void CAuxCrosspoint::InitApplicationSettings()
{
    if (TAppSet* ptAppSet = FindAppSet(GetApplication()); ASSERT(ptAppSet != NULL)) {
        ptAuxCrspApp = &ptAppSet->auxBus[m_indexInTAppset];
    }
}

void CAuxCrosspoint::TakeAppSettings(TAppSet& settings)
{
    CSingleBus::TakeAppSettings(settings);
    // The pointer has to move before the title and cross are driven: those calls take no arguments
    // and work from the bus's own records, so they would otherwise draw the previous application's
    // markers.
    ptAuxCrspApp = &settings.auxBus[m_indexInTAppset];
    m_driver->DriveVTransparency(settings.VIntervalBlackHD.front());
    DriveTitle();
    DriveCenterCross();
}

// The result tells only whether the correction object could be bound. A bus missing from the frame
// is made black and its permanent input isn't enforced, but neither that nor a dropped coupling
// counts as a failure.
bool CAuxCrosspoint::CheckStateDataConsistence(bool /*correct*/)
{
    if (CheckOptionAuxOk()) {
        EnforcePermanentInput();
    }
    // A bus can't be delegated and follow another bus at once; the delegation wins and the
    // coupling is cleared.
    if (m_AssignedBus) {
        ptAuxCrspApp->coupled = {};
    }
    return BindCorrection();
}

// Brings the hardware in line with the records. The effects streams are released, so the main
// source is shown as it is.
void CAuxCrosspoint::DriveEnvirAndAppli()
{
    m_driver->DriveRound8(ptAuxCrspEnv->OutputRound8 != 0);
    m_driver->DriveBypass(ptAuxCrspEnv->bypass != 0);
    DriveCenterCross();
    DriveTitle();
    DriveSetAux(Streams::Release);
    AnnounceEnvSettings(false);
}

void CAuxCrosspoint::SysOptionsChanged()
{
    // An event that comes before this phase is reported and ignored; both availability flags then
    // keep their values, which are true from construction.
    if (!ASSERT_TEXT(operationPhase >= OP_DRIVE_ENVIR_AND_APPLI, "FALSE")) {
        return;
    }
    const CSystem& system = *CSystem::GetInstance();
    m_auxCorrAvailable = system.GetSOVecIdx(SysOption::AUX_BUS_CORR) != 0;
    m_auxOptionAvailable = system.GetSysOptionAuxBus(static_cast<std::uint8_t>(m_indexInTAppset));
}

bool CAuxCrosspoint::CheckOptionAuxOk()
{
    // Clears the main source in the record only and drives nothing. Callers use the result to skip
    // steps that make sense only for a bus the frame has.
    if (!m_auxOptionAvailable) {
        MainSource() = {};
    }
    return m_auxOptionAvailable;
}

void CAuxCrosspoint::KwOutputRound8(CVideoObjectMsg& msg)
{
    // Both callbacks work from the record, not from the message, so the value driven is the one
    // that was accepted and stored.
    Handle(msg, Flag{ptAuxCrspEnv->OutputRound8},
           {.after = [this] { AnnounceEnvSettings(true); },
            .drive = [this] { m_driver->DriveRound8(ptAuxCrspEnv->OutputRound8 != 0); }});
}

// Only the first aux buses have a phaser to bypass; the others stay phased, as every start would make them.
void CAuxCrosspoint::KwBypass(CVideoObjectMsg& msg)
{
    Handle(msg, Flag{ptAuxCrspEnv->bypass},
           {.settable = m_tCdCo.co <= kLastBypassableAux,
            .after = [this] { AnnounceEnvSettings(true); },
            .drive = [this] { m_driver->DriveBypass(ptAuxCrspEnv->bypass != 0); }});
}

// No drive action is passed, here or in the handlers for contrast, saturation, balance and colour
// off: a new value changes the record and nothing else.
void CAuxCrosspoint::KwCorrBrightness(CVideoObjectMsg& msg)
{
    Handle(msg, Analog{ptAuxCrsp->busCorr.corrBrightness, kBipolar});
}

void CAuxCrosspoint::KwCorrContrast(CVideoObjectMsg& msg)
{
    Handle(msg, Analog{ptAuxCrsp->busCorr.corrContrast, kBipolar});
}

void CAuxCrosspoint::KwCorrSaturation(CVideoObjectMsg& msg)
{
    Handle(msg, Analog{ptAuxCrsp->busCorr.corrSaturation, kBipolar});
}

void CAuxCrosspoint::KwCorrBalance(CVideoObjectMsg& msg)
{
    Handle(msg, Analog{ptAuxCrsp->busCorr.corrBalance, kBipolar});
}

void CAuxCrosspoint::KwCorrOff(CVideoObjectMsg& msg)
{
    Handle(msg, Flag{ptAuxCrsp->busCorr.corrColOff});
}

// Looks up the correction object with this bus's number. The pointer is kept even when the object
// has no correction data to give, and the result is then false.
bool CAuxCrosspoint::BindCorrection()
{
    m_pcAuxBusCorrection = FindObject<CAuxBusCorrection>({kAuxCorrectionCd, m_tCdCo.co});
    if (!ASSERT_TEXT(m_pcAuxBusCorrection != nullptr, "m_pcAuxBusCorrection != NULL")) {
        return false;
    }
    return m_pcAuxBusCorrection->GiveBusCorrectionPtr() != nullptr;
}

void CAuxCrosspoint::DriveColCorrection()
{
    if (Traces()) {
        DebugPrint("%s->%s\n", GetName(), __func__);
    }
    // Also covers calls that arrive before BindCorrection has found the object, for example from
    // an input's correction event.
    if (!m_auxCorrAvailable || m_pcAuxBusCorrection == nullptr) {
        return;
    }
    // A bank's bus brings its own correction; the panels still hear that this stage is unchanged.
    if (MainSource().IsExtended()) {
        m_pcAuxBusCorrection->GenerateUncalFeedback();
    } else if (!m_pcAuxBusCorrection->ApplyCorrection(MainSource())) {
        SYSTEM_ERROR("unable to drive AUX color correction\n");
    }
}

void CAuxCrosspoint::InputCorrChanged(std::uint8_t cd, std::uint8_t co, CorrectionChange change)
{
    // Only the main source counts. If the bus shows input 7, a processing-amplifier change on
    // input 7 drives the correction again, while one on an input carried as a further stream does
    // not.
    if (Includes(change, CorrectionChange::ProcAmp) && cd == Cd::Input && co == MainSource().input) {
        DriveColCorrection();
    }
}

void CAuxCrosspoint::MakeTally(int colour, std::uint8_t /*keyword*/)
{
    // SetTally decides whether the walk goes on through this bus; on false, none of its sources is
    // marked. Otherwise the colour goes to all sources in use, further streams included.
    if (!SetTally(m_tCdCo)) {
        return;
    }
    for (const _TVideoInputNumber source : Sources()) {
        MakeTallyOfSource(source, colour);
    }
}

int CAuxCrosspoint::SaveExtra(Block dst)
{
    // All or nothing: a block shorter than the 48-byte record gets no bytes, and 0 is returned.
    return dst.size() >= sizeof(*ptAuxCrsp) ? SaveBlock(dst, BytesOf(*ptAuxCrsp)) : 0;
}

int CAuxCrosspoint::CheckExtra(Block stored, bool init)
{
    // A stored block of 8 bytes or fewer is initialised even if the caller asked only for a check.
    return CheckBlock(stored, ptAuxCrsp, init || stored.size() < kShortestUsableBlock, 0);
}

int CAuxCrosspoint::RecallExtra(ByteSpan src, std::uint16_t /*options*/)
{
    // Declared outside the branch because src may be made to view it, and RecallBlock reads
    // through src further down. A 4-byte memory is replaced by 4 bytes of defaults, so the count
    // returned still fits the length of the caller's block.
    std::array<std::uint8_t, kShortestUsableBlock> defaults{};
    if (src.size() < defaults.size()) {
        const Block block = Block(defaults).first(src.size());
        CheckExtra(block, true);
        src = block;
    }
    const int used = RecallBlock(src, WritableBytesOf(*ptAuxCrsp), kNoFill);
    // The recalled source gives way to the permanent input before anything is driven, so a recall
    // can't switch a locked bus.
    if (SourceLocked) {
        MainSource() = ptAuxCrspEnv->permanentInput;
    }
    // The count must be 1 to 6, since it sets how many sources are used. A recalled 0 or 7 becomes
    // 1, which leaves the main source alone; a locked bus carries no further streams either.
    if (SourceLocked || ptAuxCrsp->extNum == 0 || ptAuxCrsp->extNum > kMaxStreams) {
        ptAuxCrsp->extNum = 1;
    }
    if (CheckOptionAuxOk()) {
        DveBusActuate();
    }
    return used;
}

// Prints the records as they stand, without changing anything, and ends with the driver's
// registers. Sources appear in packed hexadecimal form.
bool CAuxCrosspoint::OnShowState()
{
    const _TColCorr& correction = ptAuxCrsp->busCorr;
    const TAuxCrspApplication& app = *ptAuxCrspApp;
    os::printf("\n----- %s STATE ---------------------------------------", GetName());
    os::printf("\nsources (%d):", ptAuxCrsp->extNum);
    for (const _TVideoInputNumber source : Sources()) {
        os::printf(" %08x", source.Packed());
    }
    os::printf("\nbrightness %d  contrast %d  saturation %d  balance %d  colour off %d\n",
               correction.corrBrightness.Get(), correction.corrContrast.Get(),
               correction.corrSaturation.Get(), correction.corrBalance.Get(), correction.corrColOff);
    os::printf("coupled to %02x %02x %02x  table %d  mode %d\n", app.coupled.cdCo.cd, app.coupled.cdCo.co,
               app.coupled.kw, app.coupled.substTable, app.CoupleMode);
    os::printf("round to 8 bits %d  bypass %d  permanent input %08x  locked %d\n", ptAuxCrspEnv->OutputRound8,
               ptAuxCrspEnv->bypass, ptAuxCrspEnv->permanentInput.Packed(), SourceLocked);
    os::printf("delegated to %04x(%02x)  passes no tally %d\n", m_AssignedBus.object.Word(),
               m_AssignedBus.keyw, m_AssignedBus.dontPassTally);
    os::printf("title on %d  left %d  right %d  top %d  bottom %d\n", app.TitleOn, app.TitleLeft.Get(),
               app.TitleRight.Get(), app.TitleTop.Get(), app.TitleBottom.Get());
    os::printf("centre cross on %d  h %d  v %d\n", app.CenterCrossOn, app.CenterCrossHPos.Get(),
               app.CenterCrossVPos.Get());
    os::printf("application record %zu  bus available %d  correction available %d\n", m_indexInTAppset,
               m_auxOptionAvailable, m_auxCorrAvailable);
    return m_driver->OnShowState();
}

}  // namespace mixer
