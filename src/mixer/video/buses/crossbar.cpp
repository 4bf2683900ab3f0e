// A crossbar's keyword table and life cycle, and how it takes its buses to the hardware.
#include "mixer/video/buses/crossbar.h"

#include "mixer/application/settings/app_set.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/objects/operation_phase.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/storage/state/state_areas.h"
#include "mixer/video/buses/crosspoint_changed.h"
#include "mixer/video/buses/led_diagnosis.h"
#include "mixer/video/picture/correction/bus_correction.h"
#include "mixer/video/picture/correction/rgb_bus_correction.h"
#include "mixer/video/sources/video_input.h"
#include "mixer/video/tally/tally_walk.h"
#include "mixer/video/transition/object/transi.h"
#include "platform/io/console.h"

namespace mixer {
namespace {

// By side.
constexpr const char* kBusNames[] = {"PGM", "PST"};
// Indexed by side like kBusNames, so the order has to stay program, then preset.
constexpr EColCorrBus kCorrectionBuses[] = {EColCorrBus::PGM, EColCorrBus::PST};

bool Covers(EColCorrBus asked, int side)
{
    return asked == EColCorrBus::All || asked == kCorrectionBuses[side];
}

}  // namespace

constinit const KeywordTable<CCrossbar> CCrossbar::kwFuncCrsbar{
    {CrossbarKeyword::Null, Setting::Operational, &CCrossbar::KwNull},
    {CrossbarKeyword::Program, Setting::Operational, &CCrossbar::KwSetProgram},
    {CrossbarKeyword::Preset, Setting::Operational, &CCrossbar::KwSetPreset},
    {CrossbarKeyword::FillSource, Setting::Operational, &CCrossbar::KwFillSource},
    {CrossbarKeyword::KeySource, Setting::Operational, &CCrossbar::KwKeySource},
    {CrossbarKeyword::MemoPgmHold, Setting::Operational, &CCrossbar::KwMemoPgmHold},
    {CrossbarKeyword::MemoPstHold, Setting::Operational, &CCrossbar::KwMemoPstHold},
};

// A number beyond the banks gives null before an address is built from it.
CCrossbar* FindCrossbar(std::uint8_t bank)
{
    return bank < kBankCount ? FindObject<CCrossbar>({bank, BankCo::Crossbar}) : nullptr;
}

CCrossbar::CCrossbar()
{
    UseKeywords(kwFuncCrsbar);
}

// The transition and the correction objects are looked up here, so they must be in the data base
// before the crossbar is initialised. A missing one is only asserted, which is why the methods
// that use them test for null again. The state record is bound last.
bool CCrossbar::Init(_TCmdDestObj cdCo, CVideoState* state)
{
    CVideoObject::Init(cdCo);
    m_driver.emplace(cdCo);
    m_transi = FindObject<CTransi>({cdCo.cd, BankCo::Transi});
    m_pcBusCorrection = FindObject<CBusCorrection>({cdCo.cd, kBusCorrectionCo});
    ASSERT_TEXT(m_transi != nullptr, "m_pcTransi != NULL");
    ASSERT_TEXT(m_pcBusCorrection != nullptr, "m_pcBusCorrection != NULL");
    // A bank may run without RGB correction.
    m_pcRgbBusCorrection = FindObject<CRgbBusCorrection>({cdCo.cd, kRgbBusCorrectionCo});

    Listen<&CCrossbar::UpdateInputCorrection>(SystemEvent::InputCorrectionChanged, this);
    Listen<&CCrossbar::AppSettingsChanged>(SystemEvent::AppSettingsChanged, this);
    Listen<&CCrossbar::EvMemoRecallListener>(SystemEvent::MemoryRecalled, this);
    // These three events are tied to the bank's own cd. The ones above are not, so
    // UpdateInputCorrection and AppSettingsChanged test for themselves whether this crossbar is
    // meant.
    Listen<&CCrossbar::SwapProgramPreset>(cdCo.cd, BankEvent::SwapProgramPreset, this);
    Listen<&CCrossbar::LayeredOnChanged>(cdCo.cd, BankEvent::LayeredOnChanged, this);
    Listen<&CCrossbar::MeSettingsChanged>(cdCo.cd, BankEvent::SettingsAnnounced, this);
    return BindState(m_state, state, cdCo, "Crsbar");
}

// Checks only that both buses have correction data; nothing is repaired here, whatever the
// argument says.
bool CCrossbar::CheckStateDataConsistence(bool /*correct*/)
{
    if (!ASSERT_TEXT(m_pcBusCorrection != nullptr, "m_pcBusCorrection != NULL")) {
        return false;
    }
    return (m_pcBusCorrection->GiveBusCorrectionPtr(EColCorrBus::PGM) != nullptr &&
            m_pcBusCorrection->GiveBusCorrectionPtr(EColCorrBus::PST) != nullptr);
}

void CCrossbar::ParseMessage(CVideoObjectMsg& msg)
{
    CVideoObject::ParseMessage(msg);
    // The message is handled here first and then passed to DoMeCouple; a keyword above the table's
    // last one is not passed on.
    if (msg.keyword <= GetLastKeyword()) {
        DoMeCouple(msg);
    }
}

void* CCrossbar::GetInterface(int number)
{
    // The cast must come before the pointer turns into void*: a caller casts it back to
    // CCrossbarIfc, and that part of the object need not begin at the object's own address.
    return number == CCrossbarIfc::kInterfaceNumber ? static_cast<CCrossbarIfc*>(this) : nullptr;
}

// The background buses have no fill and no key of their own, but panels send these along with the keyers'.
void CCrossbar::KwFillSource(CVideoObjectMsg& msg)
{
    HandleCommand(msg, [&] { MarkFeedback(msg); });
}

void CCrossbar::DriveState()
{
    // With a background delay the transition is given this object, and the buses are not driven in
    // this call.
    if (m_transi != nullptr && m_transi->DoBgndDelay() != 0) {
        m_transi->SetObject(this);
        return;
    }
    DriveSetProgram();
    DriveSetPreset();
}

// The crosspoint is switched to realInput, which must be up to date by then, while the corrections
// and the announcement use the source in the state. Listeners are told last, when the crosspoint
// and its corrections have been driven.
void CCrossbar::DriveBus(Side side)
{
    const bool program = side == kProgram;
    const EVideoInputNumber input = m_buses[side].realInput;
    if (program) {
        m_driver->DriveProgram(input);
        // Driven with false as well, so that a change from kBlackInput to a picture takes the
        // black away.
        m_driver->DriveProgramBlack(input == kBlackInput);
    } else {
        m_driver->DrivePreset(input);
        m_driver->DrivePresetBlack(input == kBlackInput);
    }
    DriveColCorrection(kCorrectionBuses[side]);
    DriveRgbBusCorrection(kCorrectionBuses[side]);
    CCrosspointChanged::GetInstance()->VideoCrosspointChanged(
        m_tCdCo, program ? eVideoCpChangedBusExt::Program : eVideoCpChangedBusExt::Preset);
    Announce(side);
    public_TriggerTally = true;
    ToggleDiagnosisLed(program ? DiagnosisLed::Program : DiagnosisLed::Preset);
}

// Reports the source as selected, not the real input behind it.
void CCrossbar::Announce(Side side) const
{
    Trigger(SystemEvent::BankCrosspointChanged, m_tCdCo.cd, side, m_state->source[side]);
}

// `bus` names one side or both. A side that fails is logged and the other one is still tried. With
// All in a layered bank, just the program side is applied.
void CCrossbar::DriveColCorrection(EColCorrBus bus)
{
    if (m_pcBusCorrection == nullptr) {
        return;
    }
    for (const Side side : kSides) {
        // A layered bank uses the preset bus, and its correction stage, for a keyer.
        const bool ours = Covers(bus, side) && !(side == kPreset && m_layeredOn);
        if (ours && !m_pcBusCorrection->ApplyCorrection(kCorrectionBuses[side], m_state->source[side])) {
            SYSTEM_ERROR("unable to drive %s color correction\n", kBusNames[side]);
        }
    }
    m_pcBusCorrection->GenerateUncalFeedback();
}

// Works like DriveColCorrection, except that layering makes no difference: the preset side is
// applied in a layered bank too.
void CCrossbar::DriveRgbBusCorrection(ERgbCorrBus bus)
{
    if (m_pcRgbBusCorrection == nullptr) {
        return;
    }
    for (const Side side : kSides) {
        if (Covers(bus, side) &&
            !m_pcRgbBusCorrection->ApplyCorrection(kCorrectionBuses[side], m_state->source[side])) {
            SYSTEM_ERROR("unable to drive %s RGB color correction\n", kBusNames[side]);
        }
    }
}

// Both sides are tested, since one source can be on both: with input 5 on program and preset, a
// ProcAmp change calls DriveColCorrection once for each. `change` can carry ProcAmp and Rgb
// together, so the two tests are independent.
void CCrossbar::UpdateInputCorrection(std::uint8_t cd, std::uint8_t co, CorrectionChange change)
{
    for (const Side side : kSides) {
        if (cd != Cd::Input || co != m_state->source[side].input) {
            continue;
        }
        if (Includes(change, CorrectionChange::ProcAmp)) {
            DriveColCorrection(kCorrectionBuses[side]);
        }
        if (Includes(change, CorrectionChange::Rgb)) {
            DriveRgbBusCorrection(kCorrectionBuses[side]);
        }
    }
}

// Sources, real inputs and corrections change sides together, so that a picture keeps its
// correction on the other bus. Holds, memory holds and field delays stay with their side. Without
// `drive` the records are swapped but the crosspoints are not written.
void CCrossbar::SwapProgramPreset(bool drive)
{
    std::swap(m_state->source[kProgram], m_state->source[kPreset]);
    std::swap(m_buses[kProgram].realInput, m_buses[kPreset].realInput);
    if (ASSERT_TEXT(m_pcBusCorrection != nullptr, "m_pcBusCorrection != NULL")) {
        m_pcBusCorrection->SwapProgramPreset();
    }
    if (m_pcRgbBusCorrection != nullptr) {
        m_pcRgbBusCorrection->SwapProgramPreset();
    }
    SetFeedbackBits({CrossbarKeyword::Program, CrossbarKeyword::Preset});
    if (drive) {
        DriveSetProgram();
        DriveSetPreset();
    }
}

void CCrossbar::AppSettingsChanged(std::uint16_t application, const TAppSet* settings, _TCmdDestObj meant)
{
    ASSERT(operationPhase > OP_CHECK_DATA_CONSISTENCE);
    // Settings for another application or another object leave the delays as they are.
    if (!ConcernsObject(*this, application, meant)) {
        return;
    }
    m_preRollDelay.SetFieldDominancePreset(settings->FieldDominance);
    for (Bus& bus : m_buses) {
        bus.fieldDelay.SetFieldDominancePreset(settings->FieldDominance);
    }
}

void CCrossbar::MeSettingsChanged(int, int, const TAppMeMisc* settings)
{
    // Only bit 0 counts: a value of 3 enables the pre-roll, a value of 2 does not.
    m_preRollEnabled = (settings->enableCutBusEvent & 1) != 0;
}

void CCrossbar::LayeredOnChanged(bool drive, bool layered, bool nonLayeredKey3)
{
    // A call that drives must come after the consistency check of the start-up; one that only
    // reports the setting may come earlier.
    ASSERT_TEXT(!drive || operationPhase > OP_CHECK_DATA_CONSISTENCE, "FALSE");
    m_layeredOn = layered;
    if (layered) {
        DriveColCorrection(EColCorrBus::PST);
    }
    m_nonLayeredKey3 = nonLayeredKey3;
}

void CCrossbar::MakeTally(int colour, std::uint8_t kw)
{
    // The order of the test matters: a wrong keyword does not reach SetTally, and the source gets
    // its tally only when SetTally returns true.
    if (ASSERT((kw == TALLY_PROGRAM_KW) || (kw == TALLY_PRESET_KW)) && SetTally(m_tCdCo, kw)) {
        MakeTallyOfSource(GetVideoSource(kw), colour);
    }
}

bool CCrossbar::OnShowState()
{
    os::printf("\n----- %s STATE, bank %d -----\n", GetName(), m_tCdCo.cd);
    for (const Side side : kSides) {
        const _TVideoInputNumber source = m_state->source[side];
        const CVideoInput* input = FindVideoInput(source.input);
        // The selected source and the real input stand side by side, so that a difference between
        // the selection and what DriveBus switches can be seen. A source without an input object
        // is shown as "---".
        os::printf("%s  source %08x (%s)  real input %02x\n", kBusNames[side], source.Packed(),
                   input != nullptr ? input->GetName() : "---", m_buses[side].realInput);
        os::printf("     hold %d  memory hold: bank %d, master %d\n", m_buses[side].hold,
                   m_state->memoHold[side].bank, m_state->memoHold[side].master);
        // The correction values are left out when the bank has none; the other lines still appear.
        if (const _TColCorr* correction =
                m_pcBusCorrection != nullptr ? m_pcBusCorrection->GiveBusCorrectionPtr(kCorrectionBuses[side])
                                             : nullptr) {
            os::printf(
                "     brightness %d  contrast %d  saturation %d  balance %d  off %d  uncalibrated %d\n",
                correction->corrBrightness.Get(), correction->corrContrast.Get(),
                correction->corrSaturation.Get(), correction->corrBalance.Get(), correction->corrColOff,
                correction->corrUncalibrate);
        }
    }
    os::printf("pre-roll enabled %d\n", m_preRollEnabled);
    return true;
}

}  // namespace mixer
