// Which of the keyer's drivers each drive operation needs. An operation that can change what the keyer shows
// of its sources also asks for a new tally.
#include "mixer/video/keyer/object/key.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/objects/operation_phase.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/system/environment/mf_environment.h"
#include "mixer/video/buses/crosspoint_changed.h"
#include "mixer/video/keyer/borderliner_driver.h"
#include "mixer/video/keyer/drive/key_driver.h"
#include "mixer/video/keyer/object/key_trace.h"
#include "mixer/video/keyer/stores/shadow_store_driver.h"
#include "mixer/video/picture/correction/bus_correction.h"
#include "mixer/video/picture/correction/rgb_bus_correction.h"
#include "mixer/video/transition/object/transi.h"
#include "platform/io/console.h"
#include "platform/shell/command.h"

namespace mixer {
namespace {

constexpr std::uint8_t kKeyBus = 1;

int invertCurrentVideoField = 1;
SHELL_VARIABLE(invertCurrentVideoField, "not 0: the keyers' stores count the two fields the other way round");

int IPL = 0;
SHELL_VARIABLE(IPL, "1: a keyer's store that shows one field interpolates the other");

int syncPulseDebug = -1;
SHELL_VARIABLE(syncPulseDebug, "set to 79: print the next 80 store settings of the keyers");

// How a store is read in one field.
struct StoreRead
{
    int field = 0;
    int interpolate = 0;
};

// A running store is read in the field that is passed in. A frozen store with the readout Field1
// or Field2 stays on that one field, and IPL decides whether it is interpolated; with another
// readout it goes on following the passed field.
StoreRead ReadOf(bool frozen, StoreReadout readout, int field)
{
    if (frozen && readout == StoreReadout::Field1) {
        return {0, IPL};
    }
    if (frozen && readout == StoreReadout::Field2) {
        return {1, IPL};
    }
    return {field, 0};
}

struct SyncRecord
{
    int field = 0;
    StoreRead key;
    StoreRead fill;
};
// Filled from the index in syncPulseDebug downwards, so the printout starts with the newest record
// and ends with the oldest.
std::array<SyncRecord, 80> SPD;

// Printing each field would disturb the timing that is being looked at.
void RecordSync(const SyncRecord& record)
{
    if (syncPulseDebug < 0 || syncPulseDebug >= static_cast<int>(SPD.size())) {
        return;
    }
    SPD[static_cast<std::size_t>(syncPulseDebug)] = record;
    // The counter is also the switch: when it falls below 0 the records are printed once, and
    // recording stops until the shell variable is set again.
    if (--syncPulseDebug < 0) {
        os::printf("\n");
        for (const SyncRecord& each : SPD) {
            os::printf("\n%i K%i%i F%i%i", each.field, each.key.field, each.key.interpolate, each.fill.field,
                       each.fill.interpolate);
        }
    }
}

// Just raises a flag, so a pass that runs many drives can ask repeatedly and in any order.
void RequestTally()
{
    public_TriggerTally = true;
}

}  // namespace

void CKey::DriveState()
{
    // In earlier phases neither the key mode is determined nor a register written.
    if (operationPhase < OP_DRIVE_VIDEO_OBJECTS) {
        return;
    }
    // Coupling and key mode are settled before the first register is written, because the drives
    // below choose many of their values by the key mode.
    DetermineCoupled(CouplingReason::Recheck);
    DetermineKeyMode();

    DriveSourcesAndKeyMode();
    DriveKeyOpacity();
    DrivePatternKeyParam();
    m_pcBorderliner->DriveOpacity();
    m_pcFillMatte->DriveRecall();
    m_pcBorderMatte->DriveRecall();
    DrivePreview();
    DriveNoiseReduction();
    DrivePssComplete();
    DriveRectMask();
    DriveFringe();
    DriveCoring();
    DriveCkShadowOn();
    DriveVovOn();
}

void CKey::DriveInitHardware()
{
    m_pcKeyDriver->DriveInitHardware();
    m_pcFarShadow->InitHardware(GetCurrentStandard());
}

// Nearly every register depends on the key mode.
void CKey::DriveKeyMode(bool /*levelChanged*/)
{
    const _TKey& key = *m_state;
    TriggerEventEvMeAdditive(operationPhase > OP_CHECK_DATA_CONSISTENCE);
    Trigger(m_tCdCo.cd, BankEvent::KeyModeDriven, m_tCdCo, key.fillMatte, key.KeysFromPattern());

    m_pcKeyDriver->DriveKeyMode();
    DriveSShapeMode();
    DriveKeyerWipe(&CKeyWipeDriver::DriveAll);
    DriveClipGainCleanupDensity();

    // A chroma key that outputs its background shows black as its fill. CKeyDriver::DriveFillMatte
    // selects the matte under this same condition, so the two must stay in step: if just one were
    // changed, the fill would show the matte's colour or the video instead of black.
    m_pcFillMatte->SetMatteToBlack(key.keyMode == MODE_CHROMA && key.outputMode == KeyOutputMode::Background);
    DriveFillMatte();
    m_pcFillMatte->Drive(CMatteDriver::BOTH_COLORS);

    DriveForceMaskOpacity();
    DriveInhibitMaskOpacity();
    DriveChromaKeyFinish();
    m_pcBorderMatte->Drive(CMatteDriver::BOTH_COLORS);
}

// Runs in every key mode, not just for a chroma key. In the other modes the suppression drives
// write neutral values, so leaving chroma key without this call would keep the old suppression
// working on the new key.
void CKey::DriveChromaKeyFinish()
{
    DriveCkShadowOn();
    DriveShadowOpacity();
    DriveCkShadowClipGain();
    DrivePrimarySuppression();
    DriveFlareSuppression();
    DriveSecondarySuppression();
}

// While the alignment cursor is shown, the fill shows the picture that the key is taken from.
void CKey::DriveFillSource()
{
    const _TVideoInputNumber shown =
        m_state->autoAlign == AA_CURSOR ? m_state->keySource : m_state->fillSource;
    // An extended fill input ends the method here, before a crosspoint, a correction, an event or
    // the tally is touched.
    if (!ASSERT_TEXT(!shown.IsExtended(), "FALSE")) {
        return;
    }
    m_pcKeyDriver->DriveFillSource(GetRealInputFromVirtualInput(shown.input));
    // The corrections belong to the input on the fill bus, so a new crosspoint needs both of them
    // applied again.
    DriveColCorrection();
    DriveRgbBusCorrection();
    m_pcCrspCanged->VideoCrosspointChanged(m_tCdCo);
    TriggerCrosspointEvent(kFillBus);
    RequestTally();
}

void CKey::DriveKeySource()
{
    // An extended key source leaves the key crosspoint as it was and sends no event, but the tally
    // is still requested.
    if (!m_state->keySource.IsExtended()) {
        m_pcKeyDriver->DriveKeySource(GetRealInputFromVirtualInput(m_state->keySource.input));
        TriggerCrosspointEvent(kKeyBus);
    }
    RequestTally();
}

void CKey::DriveColCorrection()
{
    KEY_TRACE(kTraceCalls, "%s\n", __func__);
    if (ASSERT_TEXT(m_pcBusCorrection != nullptr, "FALSE") &&
        !m_pcBusCorrection->ApplyCorrection(corrBusTab[KeyerIndex()], m_state->fillSource)) {
        SYSTEM_ERROR("unable to drive FILL color correction\n");
    }
}

void CKey::DriveRgbBusCorrection()
{
    KEY_TRACE(kTraceCalls, "%s\n", __func__);
    // Unlike the corrector in DriveColCorrection, this one may be missing; then nothing is driven
    // and no error is reported.
    if (m_pcRgbBusCorrection != nullptr &&
        !m_pcRgbBusCorrection->ApplyCorrection(corrBusTab[KeyerIndex()], m_state->fillSource)) {
        SYSTEM_ERROR("unable to drive FILL RGB color correction\n");
    }
}

// Sets for one field how the key store and the fill store are read and whether they go on
// recording. Both share the readout mode but are frozen separately, the key by colorCancel2 and
// the fill by colorCancel1.
void CKey::SynchronizeStoreWriteMode(int field)
{
    if (invertCurrentVideoField != 0) {
        field = field == 0 ? 1 : 0;
    }
    // The freeze switches are taken over in field 0 alone, and the other field works with the
    // latched values. A store therefore doesn't change between the two fields of a frame, even if
    // the setting does. With invertCurrentVideoField set, the caller's field 1 is the one that
    // latches.
    if (field == 0) {
        m_latchedKeyStoreOn = m_state->colorCancel2 != 0;
        m_latchedFillStoreOn = m_state->colorCancel1 != 0;
    }
    const StoreRead key = ReadOf(m_latchedKeyStoreOn, m_state->frameStoreReadoutMode, field);
    const StoreRead fill = ReadOf(m_latchedFillStoreOn, m_state->frameStoreReadoutMode, field);
    m_pcKeyDriver->DriveStoreReadWriteMode(true, m_latchedKeyStoreOn, key.field, key.interpolate);
    m_pcKeyDriver->DriveStoreReadWriteMode(false, m_latchedFillStoreOn, fill.field, fill.interpolate);
    RecordSync({field, key, fill});
}

// Translates a stored choice into the generator's source and may change the stored choice too:
// SpecialBus2 is replaced by SpecialBus1 in the key's own state. An unknown value selects the
// keyer's own wipe and stays stored as it is.
void CKey::ConvertWashGenSource(std::uint8_t& generatorSource, std::uint8_t& stored)
{
    if (stored == KeyGenSource::SpecialBus2) {
        stored = KeyGenSource::SpecialBus1;
    }
    switch (stored) {
    case KeyGenSource::SpecialBus1:
        generatorSource = GEN_SOURCE_UTILITY;
        break;
    case KeyGenSource::Box:
        generatorSource = GEN_SOURCE_BOX;
        break;
    case KeyGenSource::Wipe1:
        generatorSource = GEN_SOURCE_WIPE1;
        break;
    case KeyGenSource::Wipe2:
        generatorSource = GEN_SOURCE_WIPE2;
        break;
    default:
        generatorSource = GEN_SOURCE_KEY_WIPE;
        break;
    }
}

// Derives all five generator sources from the state again, so code that changes one of these
// settings need not update its source as well.
void CKey::ConvertKeyWipeParams()
{
    ConvertWashGenSource(inhibitGenSource, m_state->inhibitMaskType);
    ConvertWashGenSource(forceGenSource, m_state->maskType);
    ConvertWashGenSource(fillWashGenSource, m_state->fillColGen.floating);
    ConvertWashGenSource(borderWashGenSource, m_state->borderColGen.floating);
    ConvertWashGenSource(patternGenSource, m_state->presetPatternType);
}

// The one way to the wipe driver: the sources are converted first, so the chosen drive finds them
// up to date. Without a wipe driver the conversion still runs and nothing is driven.
void CKey::DriveKeyerWipe(void (CKeyWipeDriver::*drive)())
{
    ConvertKeyWipeParams();
    if (m_pcKeyWipeDriver != nullptr) {
        (m_pcKeyWipeDriver->*drive)();
    }
}

void CKey::DriveRectMask()
{
    DriveKeyerWipe(&CKeyWipeDriver::DriveBoxEdges);
}

void CKey::DrivePatternKeyParam()
{
    DriveKeyerWipe(&CKeyWipeDriver::DrivePatternKeyParam);
    RequestTally();
}

void CKey::DriveForceMask()
{
    DriveKeyerWipe(&CKeyWipeDriver::DriveForceMask);
    RequestTally();
}

void CKey::DriveInhibitMask()
{
    DriveKeyerWipe(&CKeyWipeDriver::DriveInhibitMask);
    RequestTally();
}

void CKey::DriveBorderWidth()
{
    // In the other key modes the width causes no register access here, just the tally request.
    if (m_state->keyMode == MODE_PATTERN_PRESET) {
        DriveKeyerWipe(&CKeyWipeDriver::DrivePatternKeyParam);
    }
    RequestTally();
}

// The pattern generator also wants to know whether the border can be seen.
void CKey::DriveKeyOpacity()
{
    m_pcKeyDriver->DriveKeyOpacity();
    DriveBorderWidth();
}

void CKey::DriveFillWash()
{
    // The generator's wash is driven before the matte's two colours; a change of a single border
    // colour takes the shorter way through DriveColorBorderWashSource1 or
    // DriveColorBorderWashSource2.
    DriveKeyerWipe(&CKeyWipeDriver::DriveFillWash);
    m_pcFillMatte->Drive(CMatteDriver::BOTH_COLORS);
    RequestTally();
}

void CKey::DriveBorderWash()
{
    DriveKeyerWipe(&CKeyWipeDriver::DriveBorderWash);
    m_pcBorderMatte->Drive(CMatteDriver::BOTH_COLORS);
    RequestTally();
}

void CKey::DriveColorBorderWashSource1()
{
    m_pcBorderMatte->Drive(CMatteDriver::COLOR_1);
    RequestTally();
}

void CKey::DriveColorBorderWashSource2()
{
    m_pcBorderMatte->Drive(CMatteDriver::COLOR_2);
    RequestTally();
}

void CKey::DriveVovOn()
{
    // If the bank has no transition object, the switch is skipped and the tally is requested all
    // the same.
    if (auto* transition = FindObject<CTransi>({m_tCdCo.cd, BankCo::Transi})) {
        transition->SetVovOn(m_tCdCo.co, m_state->vovOn);
    }
    RequestTally();
}

// The flare suppression works against the key colour's hue.
void CKey::DriveChromaKeyHue()
{
    // The primary suppression turns its axes to the same hue. The secondary suppression has a hue
    // of its own and need not be driven here.
    DrivePrimarySuppression();
    DriveFlareSuppression();
}

void CKey::DriveColorPickProlog()
{
    m_pcKeyDriver->DriveColorPickProlog();
}

void CKey::DriveColorPickEpilog()
{
    KEY_TRACE(kTraceCalls, "%s\n", __func__);
    DriveChromaKeyLuminance();
}

void CKey::DriveActivateMerloAkaCursor(bool on)
{
    m_pcKeyDriver->DriveActivateMerloAkaCursor(on);
}

void CKey::DriveFillMatte()
{
    m_pcKeyDriver->DriveFillMatte();
    RequestTally();
}

void CKey::DriveForceMaskOpacity()
{
    m_pcKeyDriver->DriveForceMaskOpacity();
    RequestTally();
}

void CKey::DriveInhibitMaskOpacity()
{
    m_pcKeyDriver->DriveInhibitMaskOpacity();
    RequestTally();
}

void CKey::DriveShadowOpacity()
{
    m_pcKeyDriver->DriveShadowOpacity();
    RequestTally();
}

// From here on the drives hand straight over to the key driver and don't request a tally. A caller
// that needs one gets it from another drive, as DriveChromaKeyFinish does through
// DriveShadowOpacity.
void CKey::DriveSShapeMode()
{
    m_pcKeyDriver->DriveSShapeMode();
}

void CKey::DriveNoiseReduction()
{
    m_pcKeyDriver->DriveNoiseReduction();
}

void CKey::DrivePssComplete()
{
    m_pcKeyDriver->DrivePssComplete();
}

void CKey::DriveClipGainCleanupDensity()
{
    m_pcKeyDriver->DriveClipGainCleanupDensity();
}

void CKey::DriveCkShadowOn()
{
    m_pcKeyDriver->DriveCkShadowOn();
}

void CKey::DrivePreview()
{
    m_pcKeyDriver->DrivePreview();
}

void CKey::DriveCkShadowClipGain()
{
    m_pcKeyDriver->DriveCkShadowClipGain();
}

void CKey::DriveCoring()
{
    m_pcKeyDriver->DriveCoring();
}

void CKey::DriveFringe()
{
    m_pcKeyDriver->DriveFringe();
}

void CKey::DriveFlareSuppression()
{
    m_pcKeyDriver->DriveFlareSuppression();
}

void CKey::DrivePrimarySuppression()
{
    m_pcKeyDriver->DrivePrimarySuppression();
}

void CKey::DriveSecondarySuppression()
{
    m_pcKeyDriver->DriveSecondarySuppression();
}

void CKey::DriveQsdCursor()
{
    m_pcKeyDriver->DriveQsdCursor();
}

}  // namespace mixer
