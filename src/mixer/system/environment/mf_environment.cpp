// The environment object's life cycle, and the keywords for standard, genlock and reference.
#include "mixer/system/environment/mf_environment.h"

#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/base/time/binary_time.h"
#include "mixer/core/actuation/keyword_values.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/objects/operation_phase.h"
#include "mixer/hardware/options/sys_config.h"
#include "mixer/storage/state/state_areas.h"
#include "mixer/system/environment/mf_environment_driver.h"
#include "mixer/system/system.h"
#include "platform/io/console.h"
#include "platform/kernel/clock.h"

#include <algorithm>
#include <cstdarg>

namespace mixer {
namespace {

using Kw = EnvironmentKeyword;

// The whole range of the stored 16-bit value, so the phase has no narrower limit here.
constexpr Range kGenlockPhase{INT16_MIN, INT16_MAX};
constexpr std::uint8_t kSyncInputs[] = {SYNC_ANALOG, SYNC_ANALOG_RP154, SYNC_DIGITAL, SYNC_RESERVED};
constexpr std::uint8_t kWhiteMatteReplacements[] = {0, 1, 2, 3, 4};

constexpr int kFieldRate525 = 60;
constexpr std::uint32_t kFieldsPerTimingUpdate = 4;

// The codes of the driver's wipe assignment: a generator's number, plus this when it serves bank ME1.
constexpr int kWipeOfME1 = 2;

// In the order in which a panel steps through them.
constexpr EVideoStandard kKnownStandards[] = {
    EVideoStandard::Automatic,   EVideoStandard::Sd625_50i,   EVideoStandard::Sd525_59i,
    EVideoStandard::Sd525_59iLB, EVideoStandard::Hd720_50p,   EVideoStandard::Hd720_59p,
    EVideoStandard::Hd720_60p,   EVideoStandard::Hd1080_23p,  EVideoStandard::Hd1080_24p,
    EVideoStandard::Hd1080_23sF, EVideoStandard::Hd1080_24sF, EVideoStandard::Hd1080_25p,
    EVideoStandard::Hd1080_50i,  EVideoStandard::Hd1080_29p,  EVideoStandard::Hd1080_30p,
    EVideoStandard::Hd1080_59i,  EVideoStandard::Hd1080_60i,  EVideoStandard::Hd1035_59i,
    EVideoStandard::Hd1035_60i,  EVideoStandard::Hd1080_25sF, EVideoStandard::Hd1080_29sF,
    EVideoStandard::Hd1080_30sF,
};

// Stands in for a standard while no environment object can be asked: 60 ticks per second mean 525
// lines, any other rate 625.
EVideoStandard StandardOfClockRate()
{
    return os::sysClkRateGet() == kFieldRate525 ? EVideoStandard::Sd525_59i : EVideoStandard::Sd625_50i;
}

// A code without an entry in the standards table yields a fixed text, so the printing code never
// receives a null pointer.
const char* NameOf(std::uint16_t standard)
{
    const VideoStandardData* data = GetVideoStandardData(EVideoStandard{standard});
    return data != nullptr ? data->name : "unknown";
}

const char* YesOrNo(std::uint8_t flag)
{
    return flag != 0 ? "yes" : "no";
}

}  // namespace

// Callers get a usable standard even while the object is not registered.
EVideoStandard GetCurrentStandard()
{
    const auto* environment = FindObject<CMfEnvironment>(kEnvironmentObject);
    return environment != nullptr ? environment->GetCurrentStandard() : StandardOfClockRate();
}

// The keywords marked Operational keep their values in members of the object; those marked
// Environment work on the block that AnnounceEnvSettings hands out.
constinit const KeywordTable<CMfEnvironment> CMfEnvironment::kwFuncMfEnvrm{
    {Kw::Null, Setting::None},
    {Kw::GenlockPhase, Setting::Environment, &CMfEnvironment::KwGenlockPhase},
    {Kw::Standard, Setting::Environment, &CMfEnvironment::KwStandard},
    {Kw::ExternRef, Setting::Operational, &CMfEnvironment::KwExternRef},
    {Kw::Timing, Setting::Operational, &CMfEnvironment::KwTiming},
    {Kw::WipGenInstall, Setting::Environment, &CMfEnvironment::KwWipGenInstall},
    {Kw::LoadEnvironment, Setting::None, &CMfEnvironment::KwLoadEnvironment},
    {Kw::StoreEnvironment, Setting::None, &CMfEnvironment::KwStoreEnvironment},
    {Kw::SyncInputSelect, Setting::Environment, &CMfEnvironment::KwSyncInputSelect},
    {Kw::PhasingRange, Setting::Operational, &CMfEnvironment::KwPhasingRange},
    {Kw::InputSubstitution, Setting::Environment, &CMfEnvironment::KwInputSubstitution},
    {Kw::InputPatchPanelActivate, Setting::Environment, &CMfEnvironment::KwInputPatchPanelActivate},
    {Kw::InputPatchPanelSet, Setting::Environment, &CMfEnvironment::KwInputPatchPanelSet},
    {Kw::InputPatchPanelSetAll, Setting::Environment, &CMfEnvironment::KwInputPatchPanelSetAll},
    {Kw::SegmentedFrame, Setting::Environment, &CMfEnvironment::KwSegmentedFrame},
    {Kw::Enhanced525VBlanking, Setting::Environment, &CMfEnvironment::KwEnhanced525VBlanking},
    {Kw::DigitalRefInputSDStandard, Setting::Environment, &CMfEnvironment::KwDigitalRefInputSDStandard},
    {Kw::CurrentStandard, Setting::Operational, &CMfEnvironment::KwCurrentStandard},
    {Kw::InputSubstitutionArray, Setting::Environment, &CMfEnvironment::KwInputSubstitutionArray},
    {Kw::DigitalRefInputHDStandard, Setting::Environment, &CMfEnvironment::KwDigitalRefInputHDStandard},
    {Kw::AutoStandardPreselectIsHD, Setting::Environment, &CMfEnvironment::KwAutoStandardPreselectIsHD},
    {Kw::SyncInputSelectMultiStandardHD, Setting::Environment,
     &CMfEnvironment::KwSyncInputSelectMultiStandardHD},
    {Kw::WhiteMatteReplacement, Setting::Operational, &CMfEnvironment::KwWhiteMatteReplacement},
    {Kw::SerialTallyOutAssignActive, Setting::Environment, &CMfEnvironment::KwSerialTallyOutAssignActive},
    {Kw::SerialTallyOutAssign, Setting::Environment, &CMfEnvironment::KwSerialTallyOutAssign},
    {Kw::SerialTallyOutAssignAll, Setting::Environment, &CMfEnvironment::KwSerialTallyOutAssignAll},
    {Kw::SerialTallyInAssignActive, Setting::Environment, &CMfEnvironment::KwSerialTallyInAssignActive},
    {Kw::SerialTallyInAssign, Setting::Environment, &CMfEnvironment::KwSerialTallyInAssign},
    {Kw::SerialTallyInAssignAll, Setting::Environment, &CMfEnvironment::KwSerialTallyInAssignAll},
};

CMfEnvironment::CMfEnvironment()
{
    UseKeywords(kwFuncMfEnvrm);
    // Gives the current standard and the raster totals valid values before Init hands them to the
    // driver.
    TakeRaster(StandardOfClockRate());
}

CMfEnvironment::~CMfEnvironment() = default;

// The settings block has to be found first, because the driver is constructed with a pointer to
// it. A failed allocation is reported but does not fail Init.
bool CMfEnvironment::Init(_TCmdDestObj cdCo, CVideoState*)
{
    m_tCdCo = cdCo;
    CEnvironmentState* area = CEnvironmentState::FindInstance();
    if (ASSERT_TEXT(area != nullptr, "CEnvironmentState :: GetInstance () != NULL")) {
        m_ptMfEnvrnm = area->Allocate<_TMfEnvrnmEnvironment>(cdCo);
    }
    if (m_ptMfEnvrnm == nullptr) {
        SYSTEM_ERROR("State allocation error for moduleMfEnvrnm\n");
        // The fallback record keeps the pointer valid, so the handlers need no null test; its
        // settings simply lie outside the state area.
        m_ptMfEnvrnm = &m_unstored;
    }
    Listen<&CMfEnvironment::SysOptionsChanged>(SystemEvent::SysOptionsChanged, this);

    m_pcMfEnvironmentDrv = std::make_unique<CMfEnvironmentDriver>(
        m_status, m_ptMfEnvrnm, m_totalPixelsPerLine, m_totalLinesPerFrame, m_genlockInternals);
    m_pcMfEnvironmentDrv->UpdateTiming(true);
    m_genlockInternals.pxlperline = m_totalPixelsPerLine;
    return true;
}

// The order counts: the blanking flag and the list of valid standards must be settled before the
// stored standard is checked, and the standard must be checked before it is driven.
void CMfEnvironment::DriveEnvirAndAppli()
{
    // The block may hold 0 from storage, and WantedStandard reads this flag when DriveStandard
    // runs below.
    m_ptMfEnvrnm->enh525VBlanking = 1;
    UpdateValidStandards();
    // The stored standard may belong to an option that the system does not have now, so it is held
    // against the fresh list.
    m_pActuate->WEnumCheck(m_ptMfEnvrnm->standard, m_validStandards, false);
    DriveStandard();
    m_pcMfEnvironmentDrv->DriveGenlockPhase();
    OutWipeAssign();
    DrivePatchPanel();
    // False, because the block is only being put into effect: listeners receive it, but
    // EnvironmentChanged is not triggered.
    AnnounceEnvSettings(false);
}

// Counts its own calls and does two jobs at different intervals. The reference is looked up once
// in as many calls as the clock has ticks per second, such as every 50th at a rate of 50; the aux
// 1 timing is looked at in every fourth call.
void CMfEnvironment::UpdateStatus()
{
    ++m_statusCounter;
    // Also at once when the main board begins to report, at the start or after it was started again: the
    // standard the frame runs meanwhile is the one that the start drove.
    const bool readable = m_pcMfEnvironmentDrv->IsReferenceReadable();
    const bool firstLook = readable && !m_referenceReadable;
    // Remembered for the next call, so the early look happens once; if the reference becomes
    // unreadable, the next return triggers it again.
    m_referenceReadable = readable;
    if (firstLook || m_statusCounter % static_cast<std::uint32_t>(os::sysClkRateGet()) == 0) {
        // Saved before UpdateExtRef, which may replace it; the comparison further down needs the
        // old value.
        const std::uint16_t reference = m_status.extRef;
        m_pcMfEnvironmentDrv->UpdateExtRef();
        // The driver may have followed a new reference, and times must count in the fields of its standard.
        TBinaryTime::FieldsPerSecondInit(GetVideoStandardData(GetCurrentStandard())->fieldsPerSecond);
        SetFeedbackBits({Kw::ExternRef, Kw::CurrentStandard});
        // The phasing window is that of the reference, also while the signal on aux 1 stays where it was.
        if (m_status.extRef != reference && m_pcMfEnvironmentDrv->UpdateTiming(true)) {
            SetFeedbackBits({Kw::Timing, Kw::PhasingRange});
        }
        if (m_debugLevel > 3) {
            Trace("\n%s - UpdateExtRef\n", __func__);
        }
    }
    // Due when the count leaves a remainder of 3, so at 3, 7, 11 and so on. Multiples of 50 or 60
    // are even, so at those rates the regular reference look never falls into the same call.
    const bool timingDue = m_statusCounter % kFieldsPerTimingUpdate == kFieldsPerTimingUpdate - 1;
    // The driver is asked only when the timing is due, and feedback is marked only if it reports
    // true.
    if (timingDue && m_pcMfEnvironmentDrv->UpdateTiming(false)) {
        SetFeedbackBits({Kw::Timing, Kw::PhasingRange});
        Trace("\n%s - UpdateTiming\n", __func__);
    }
}

// Answers to known keywords are dropped here, so that a value reported by another sender is not
// taken as a set. An answer with a keyword beyond the last one still goes to the base class.
void CMfEnvironment::ParseMessage(CVideoObjectMsg& msg)
{
    const bool isAnswer = msg.bfd.actuate && msg.argumentClass == AC_ANSWER;
    if (!isAnswer || msg.keyword > GetLastKeyword()) {
        CVideoObject::ParseMessage(msg);
    }
}

void CMfEnvironment::OnUnsupportedKeyword(const CVideoObjectMsg& msg)
{
    SYSTEM_ERROR("   SYSTEM_ERROR");
    os::printf("Keyword not supported %s \n  ...CD=0x%x CO=0x%x KW=0x%x\n", GetName(), msg.tCdCo.cd,
               msg.tCdCo.co, msg.keyword);
}

bool CMfEnvironment::OnShowState()
{
    const _TMfEnvrnmEnvironment& settings = *m_ptMfEnvrnm;
    os::printf("\n*** CMfEnvironment  this=%p***\n", static_cast<void*>(this));
    os::printf("sizeof(TMfEnvrnmEnvironment)=%zu\n", sizeof(settings));
    os::printf("genlockPhase    : %d\n", settings.genlockPhase.Get());
    os::printf("standard        : 0x%-4.4x (%s)\n", settings.standard.Get(), NameOf(settings.standard));
    os::printf("autoStandardPreselectIsHD (MERLO-HD) : 0x%-2.2x\n", settings.autoStandardPreselectIsHD);
    os::printf("extRef          : 0x%-4.4x (%s)\n", m_status.extRef.Get(), NameOf(m_status.extRef));
    os::printf("aux1Timing      : v=%d h=%d\n", m_status.aux1Timing.v.Get(), m_status.aux1Timing.h.Get());
    os::printf("currentStandard           : 0x%-2.2x (%s)\n", m_status.currentStandard.Get(),
               NameOf(m_status.currentStandard));
    os::printf("syncInputSelect           : 0x%-2.2x\n", settings.syncInputSelect);
    os::printf("syncInputSelectMultiStdHD : 0x%-2.2x (QHD)\n", settings.syncInputSelectMultiStdHD);
    os::printf("digitalRefInput     (MERLO-ALL) : 0x%-2.2x\n", settings.digitalRefInput);
    os::printf("digitalRefInputHDStd(MERLO-HD ) : 0x%-2.2x\n", settings.digitalRefInputHDStd);
    os::printf("m_WhiteMatteReplacement : 0x%-2.2x\n", m_WhiteMatteReplacement);
    os::printf("segmentedFrame  : %s\n", YesOrNo(settings.segmentedFrame));
    os::printf("enh525VBlanking : %s\n", YesOrNo(settings.enh525VBlanking));
    ShowTables();
    os::print("\nValid Video Standards:\n");
    int number = 0;
    for (const std::uint16_t standard : m_validStandards) {
        os::printf("%d: 0x%02x\n", ++number, standard);
    }
    os::print("\n**********************\n");
    return true;
}

// Nothing is formatted while the trace level is off. The finished text is passed as an argument to
// "%s", so a percent sign in it is not taken for a format.
void CMfEnvironment::Trace(const char* format, ...) const
{
    if (!Debugs(kTraceValues)) {
        return;
    }
    std::va_list arguments;
    va_start(arguments, format);
    DebugPrint("%s", os::vformat(format, arguments).c_str());
    va_end(arguments);
}

// Listeners of the first event get a pointer to the live block, not a copy. That event goes out in
// either case; the second one only tells that something was set.
void CMfEnvironment::AnnounceEnvSettings(bool changed)
{
    Trigger(SystemEvent::EnvSettingsAnnounced, m_tCdCo, m_ptMfEnvrnm, kAllObjects);
    if (changed) {
        Trigger(SystemEvent::EnvironmentChanged);
    }
}

void CMfEnvironment::SysOptionsChanged()
{
    // Before this phase the assertion reports the call and the list stays as it is;
    // DriveEnvirAndAppli builds it in any case.
    if (ASSERT_TEXT(operationPhase >= OP_DRIVE_ENVIR_AND_APPLI, "FALSE")) {
        UpdateValidStandards();
    }
}

void CMfEnvironment::UpdateValidStandards()
{
    // Emptied first, so a repeated call does not enter standards twice. The loop keeps the order
    // of kKnownStandards.
    m_validStandards.clear();
    for (const EVideoStandard standard : kKnownStandards) {
        if (CSystem::GetInstance()->GetSysOptionVideoStandard(standard)) {
            m_validStandards.push_back(static_cast<std::uint16_t>(standard));
        }
    }
}

// The selected standard, or in automatic mode that of the reference; 625 lines when neither names one.
EVideoStandard CMfEnvironment::WantedStandard(EVideoStandard reference) const
{
    EVideoStandard standard{m_ptMfEnvrnm->standard.Get()};
    if (standard == EVideoStandard::Automatic) {
        // The segmented and blanking flags shape only what automatic mode takes from the
        // reference; a standard selected by hand is used as it stands.
        standard = SetVideoStandardSegmentedFrame(reference, m_ptMfEnvrnm->segmentedFrame != 0);
        standard = SetVideoStandardEnhanced525VBlanking(standard, m_ptMfEnvrnm->enh525VBlanking != 0);
    }
    // Ensures that the result has an entry in the standards table. TakeRaster, DriveStandard and
    // TakeFieldRateOfStart dereference that entry without a test of their own.
    const bool usable = standard != EVideoStandard::Automatic && GetVideoStandardData(standard) != nullptr;
    return usable ? standard : EVideoStandard::Sd625_50i;
}

void CMfEnvironment::TakeFieldRateOfStart()
{
    // Without a driver there is no reference to ask; a selected standard still counts, and
    // automatic mode ends at 625 lines.
    const EVideoStandard reference = m_pcMfEnvironmentDrv != nullptr
                                         ? m_pcMfEnvironmentDrv->ReferenceAtStart()
                                         : EVideoStandard::Automatic;
    TBinaryTime::FieldsPerSecondInit(GetVideoStandardData(WantedStandard(reference))->fieldsPerSecond);
}

// The standard must have an entry in the table, since the pointer is dereferenced unchecked.
// WantedStandard and StandardOfClockRate supply the values passed here.
void CMfEnvironment::TakeRaster(EVideoStandard standard)
{
    const VideoStandardData& data = *GetVideoStandardData(standard);
    m_status.currentStandard = static_cast<std::uint16_t>(standard);
    m_totalPixelsPerLine = data.totalPixels;
    m_totalLinesPerFrame = data.totalLines;
}

void CMfEnvironment::DriveStandard()
{
    const EVideoStandard standard = WantedStandard(EVideoStandard{m_status.extRef.Get()});
    const int fieldRate = GetVideoStandardData(standard)->fieldsPerSecond;
    // Comes before the event and the driver call, so that the current standard and the totals
    // already describe the new raster when listeners and driver go to work.
    TakeRaster(standard);
    // The clock rate follows the field rate, which is what lets UpdateStatus measure its interval
    // in calls.
    os::sysClkRateAnnounce(fieldRate);
    Trigger(SystemEvent::VideoStandardChanged, 1, standard);
    m_pcMfEnvironmentDrv->DriveStandard();
    m_genlockInternals.pxlperline = m_totalPixelsPerLine;
    TBinaryTime::FieldsPerSecondInit(fieldRate);
}

// Writes all assignable generators each time, so a caller need not say which one changed, and
// tells CSysConfig the same assignment as the driver.
void CMfEnvironment::OutWipeAssign()
{
    for (std::uint8_t generator = 0; generator < kNumAssignableWipeGenerators; ++generator) {
        const std::uint8_t bank = m_ptMfEnvrnm->wipGenInstall[generator];
        // Generator 1 is driven as 1 when it serves bank PP and as 1 + 2 = 3 when it serves ME1.
        m_pcMfEnvironmentDrv->DriveAssignWipe(generator + (bank != 0 ? kWipeOfME1 : 0), generator);
        CSysConfig::GetInstance()->WipeToME(generator, bank);
    }
}

// The usual path for a setting in the block. The after step announces a change without comparing
// old and new value.
void CMfEnvironment::HandleSetting(CVideoObjectMsg& msg, const KeywordValue& value, Step drive)
{
    Handle(msg, value, {.after = [this] { AnnounceEnvSettings(true); }, .drive = drive});
}

// Shared by the SD and HD reference inputs. A stored value can lie below the lowest input, so
// after a check it is raised to kFirst; higher values are left to the Index check.
void CMfEnvironment::HandleDigitalRefInput(CVideoObjectMsg& msg, std::uint8_t& input, Step drive)
{
    constexpr std::uint8_t kFirst = GetMinDigRefInputValue();
    Handle(msg, Index{input, GetMaxDigRefInputValue(), kFirst}.From(kFirst),
           {.after = [this] { AnnounceEnvSettings(true); },
            .afterCheck = [&] { input = std::max(input, std::uint8_t{kFirst}); },
            .drive = drive});
}

// The data of the message is never looked at, so a set leaves the value alone and a request for
// feedback gets the present one.
void CMfEnvironment::HandleReadOnly(CVideoObjectMsg& msg, ByteSpan value)
{
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
    Answer(msg, value);
}

void CMfEnvironment::KwGenlockPhase(CVideoObjectMsg& msg)
{
    HandleSetting(msg, Analog{m_ptMfEnvrnm->genlockPhase, kGenlockPhase}, [this] {
        m_pcMfEnvironmentDrv->DriveGenlockPhase();
        Trace("genlockPhase %i \n", m_ptMfEnvrnm->genlockPhase.Get());
    });
}

void CMfEnvironment::KwStandard(CVideoObjectMsg& msg)
{
    // Older panels, and the genlock console, send the standard in one byte.
    std::array<std::uint8_t, 2> widened{};
    const ByteSpan value = msg.data;
    if (value.size() == 1) {
        // The value is little-endian, so the single byte goes first and the zero behind it: 0x05
        // becomes 05 00 and is read as 0x0005.
        widened.front() = value.front();
        msg.data = widened;
    }
    HandleSetting(msg, WordChoice{m_ptMfEnvrnm->standard, m_validStandards}, [this] {
        DriveStandard();
        Trace("standard %x \n", m_ptMfEnvrnm->standard.Get());
    });
    // The message must get its own bytes back, because widened ends with this function and the
    // span would point to a dead array.
    msg.data = value;
}

void CMfEnvironment::KwExternRef(CVideoObjectMsg& msg)
{
    // Answers the reference as detected now, which is 0 when there is none. Automatic mode works
    // with extRef instead, which keeps the last one detected.
    HandleReadOnly(msg, BytesOf(m_status.extRef_0));
}

void CMfEnvironment::KwTiming(CVideoObjectMsg& msg)
{
    HandleReadOnly(msg, BytesOf(m_status.aux1Timing));
}

void CMfEnvironment::KwCurrentStandard(CVideoObjectMsg& msg)
{
    HandleReadOnly(msg, BytesOf(m_status.currentStandard));
}

void CMfEnvironment::KwPhasingRange(CVideoObjectMsg& msg)
{
    // A set cannot change the measured window, but it marks the keyword for feedback, so a sender
    // can have it reported again.
    if (msg.IsSet()) {
        MarkFeedback(msg);
    }
    HandleReadOnly(msg, BytesOf(m_status.phasingRange));
}

// A message names one generator and its bank, while check, answer and drive deal with the whole
// array; hence the steps are written out here instead of going through HandleSetting.
void CMfEnvironment::KwWipGenInstall(CVideoObjectMsg& msg)
{
    auto& banks = m_ptMfEnvrnm->wipGenInstall;
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        const std::uint8_t generator = reader.U8();
        const std::uint8_t bank = reader.U8();
        if (!reader.Ok()) {
            return;
        }
        // A generator number outside the array stores and announces nothing, yet feedback is still
        // marked, so the present assignment can be reported.
        if (generator < banks.size()) {
            m_pActuate->Bool(banks[generator], bank, msg.argumentClass);
            AnnounceEnvSettings(true);
        }
        MarkFeedback(msg);
    }
    const FlagArray value{banks, true};
    if (msg.bfd.check) {
        msg.result = value.Check(msg.bfd.andInit);
    }
    value.Answer(msg, *this);
    if (msg.bfd.drive) {
        OutWipeAssign();
        Trace("wipGenInstall %x %x \n", banks[0], banks[1]);
    }
}

void CMfEnvironment::KwSyncInputSelect(CVideoObjectMsg& msg)
{
    HandleSetting(msg, Choice{m_ptMfEnvrnm->syncInputSelect, kSyncInputs}, [this] {
        m_pcMfEnvironmentDrv->DriveSyncInputSelect();
        Trace("snycInputSelect %x \n", m_ptMfEnvrnm->syncInputSelect);
    });
}

void CMfEnvironment::KwSyncInputSelectMultiStandardHD(CVideoObjectMsg& msg)
{
    // Has no drive step: the value is stored and announced, and the driver is not called.
    HandleSetting(msg, Choice{m_ptMfEnvrnm->syncInputSelectMultiStdHD, kSyncInputs});
}

void CMfEnvironment::KwSegmentedFrame(CVideoObjectMsg& msg)
{
    // The flag has its effect through WantedStandard, so the standard is driven again. With a
    // standard selected by hand that gives the same one as before.
    HandleSetting(msg, Flag{m_ptMfEnvrnm->segmentedFrame}, [this] { DriveStandard(); });
}

// This frame knows 525 lines only with the enhanced blanking, so every set switches it on.
void CMfEnvironment::KwEnhanced525VBlanking(CVideoObjectMsg& msg)
{
    // As for any flag, only a step may come without a value.
    if (msg.IsSet() && msg.data.empty() && !IsStepClass(msg.argumentClass)) {
        return;
    }
    // The set step writes 1 whatever the message brings, so a set to 0 also leaves the flag on, is
    // announced, and can be answered with the true state.
    Handle(msg, Flag{m_ptMfEnvrnm->enh525VBlanking},
           {.set = [this] { m_ptMfEnvrnm->enh525VBlanking = 1; },
            .after = [this] { AnnounceEnvSettings(true); },
            .drive = [this] { DriveStandard(); }});
}

void CMfEnvironment::KwDigitalRefInputSDStandard(CVideoObjectMsg& msg)
{
    HandleDigitalRefInput(msg, m_ptMfEnvrnm->digitalRefInput, [this] {
        m_pcMfEnvironmentDrv->SetDigReferenceSource(m_ptMfEnvrnm->digitalRefInput);
        Trace("digitalRefInput %x \n", m_ptMfEnvrnm->digitalRefInput);
    });
}

void CMfEnvironment::KwDigitalRefInputHDStandard(CVideoObjectMsg& msg)
{
    // Unlike the SD input, this one is only stored and announced, without a call to the driver.
    HandleDigitalRefInput(msg, m_ptMfEnvrnm->digitalRefInputHDStd);
}

void CMfEnvironment::KwAutoStandardPreselectIsHD(CVideoObjectMsg& msg)
{
    HandleSetting(msg, Flag{m_ptMfEnvrnm->autoStandardPreselectIsHD, true});
}

void CMfEnvironment::KwWhiteMatteReplacement(CVideoObjectMsg& msg)
{
    // Uses Handle directly and announces nothing, because the value is a member of the object and
    // not part of the settings block.
    Handle(msg, Choice{m_WhiteMatteReplacement, kWhiteMatteReplacements}, [this] {
        m_pcMfEnvironmentDrv->DriveWhiteMatteReplacement(m_WhiteMatteReplacement);
        Trace("m_WhiteMatteReplacement %x \n", m_WhiteMatteReplacement);
    });
}

}  // namespace mixer
