/*
 * Keeps a wipe moving while nobody sends it messages. On each field tick it turns a continuous
 * rotation one step further in the state record, has the driver send what changed, and lets the
 * driver do its own field work. It also lists the record's values that an interpolator may change,
 * and makes the driver that fits the kind of wipe.
 */
#include "mixer/video/wipe/object/wipe.h"

#include "mixer/core/events/event_manager.h"
#include "mixer/core/objects/video_object_interpolator.h"
#include "mixer/hardware/options/sys_config.h"
#include "mixer/video/wipe/drivers/complex_wipe_vo_driver.h"
#include "mixer/video/wipe/drivers/key_wipe_driver.h"
#include "mixer/video/wipe/drivers/keyer_wipe_vo_driver.h"
#include "mixer/video/wipe/drivers/transition_wipe_driver.h"
#include "mixer/video/wipe/files/user_wipe_manager.h"

namespace mixer {
namespace {

// The division drops the remainder, so a speed between -15 and 15 does not turn the pattern, and
// 40 turns it by 2 a tick.
constexpr int kSpeedPerAngleStep = 16;

// The two ends of the angle's range are the same angle.
constexpr int kAngleWrap = kBipolar.max - kBipolar.min;

bool WaveRuns(std::uint8_t on, std::uint8_t lock, int amplitude)
{
    return on == 1 && lock == 0 && amplitude > 0;
}

}  // namespace

// Init reaches this through RegisterCallbacks, after the record and the driver exist; XTick uses
// both without a test. If the option reads 0 for this bank, the wipe gets no ticks.
void CWipe::RegisterAutoRotation()
{
    if (CSysConfig::GetInstance()->GetSOVecIdx(SysOption::PP__PRSNT + m_tCdCo.cd) != 0) {
        Listen<&CWipe::XTick>(SystemEvent::FieldTick, this);
    }
}

void CWipe::XTick()
{
    if (m_ptWipe->rotationMode == WIPE_ROTATION_CONTINUOUS) {
        AdvanceRotation();
        m_pcWipeDrv->DriveRotationAngle();
        SetFeedbackBit(WipeKeyword::RotationAngle);
    }
    if (ModulationRuns()) {
        m_pcWipeDrv->DriveModulationSpeed();
    }
    m_pcWipeDrv->DriveEveryField();
}

void CWipe::AdvanceRotation()
{
    _TWipe& wipe = *m_ptWipe;
    // The sum is stored in the 16-bit field before it is tested, so a step past either end still
    // has to fit there. One wrap is enough while a step is shorter than the range.
    wipe.rotationAngle += wipe.rotationSpeed / kSpeedPerAngleStep;
    if (wipe.rotationSpeed > 0 && wipe.rotationAngle > kBipolar.max) {
        wipe.rotationAngle -= kAngleWrap;
    } else if (wipe.rotationSpeed < 0 && wipe.rotationAngle < kBipolar.min) {
        wipe.rotationAngle += kAngleWrap;
    }
}

bool CWipe::ModulationRuns() const
{
    const _TWipe& wipe = *m_ptWipe;
    return WaveRuns(wipe.modulationOn, wipe.modulationLock, wipe.modulationAmplitude) ||
           WaveRuns(wipe.modulationOnV, wipe.modulationLockV, wipe.modulationAmplitudeV);
}

int CWipe::PrepareInterpolation(CVideoObjectInterpolator* interpolator)
{
    using enum WipeKeyword;
    const _TWipe& wipe = *m_ptWipe;
    // The two bytes from modulationShape on go out as one 16-bit value under a single keyword, so
    // the layout of _TWipe matters here.
    const auto* const bothShapes = reinterpret_cast<const Le<std::int16_t>*>(&wipe.modulationShape);
    const std::pair<const Le<std::int16_t>*, WipeKeyword> values[] = {
        {&wipe.rotationCouple, RotationCouple},
        {&wipe.rotationAngle, RotationAngle},
        {&wipe.rotationSpeed, RotationSpeed},
        {&wipe.positionH, PositionH},
        {&wipe.positionV, PositionV},
        {&wipe.splitOffset, SplitOffset},
        {&wipe.hMulti, HMulti},
        {&wipe.vMulti, VMulti},
        {&wipe.ratio, Ratio},
        {&wipe.stretchH, StretchH},
        {&wipe.stretchV, StretchV},
        {&wipe.modulationFrequency, ModulationFrequency},
        {&wipe.modulationMulti, ModulationMulti},
        {bothShapes, ModulationShape},
        {&wipe.modulationShift, ModulationShift},
        {&wipe.modulationSpeed, ModulationSpeed},
        {&wipe.modulationAmplitude, ModulationAmplitude},
        {&wipe.modulationShiftV, ModulationShiftV},
        {&wipe.modulationSpeedV, ModulationSpeedV},
        {&wipe.modulationFrequencyV, ModulationFrequencyV},
        {&wipe.modulationAmplitudeV, ModulationAmplitudeV},
        {&wipe.matrixHMulti, MatrixHMulti},
        {&wipe.matrixVMulti, MatrixVMulti},
        {&wipe.matrixBlockSize, MatrixBlockSize},
        {&wipe.combine, Combine},
    };
    interpolator->BeginRegister(m_ptWipe);
    // RegisterAnalog is handed the field inside the record that BeginRegister was given, not a
    // local copy.
    for (const auto& [value, keyword] : values) {
        interpolator->RegisterAnalog(*value, keyword);
    }
    return interpolator->EndRegister();
}

std::unique_ptr<CWipeDriver> CComplexWipeVO::NewWipeDriver(_TCmdDestObj cdCo)
{
    // The driver gets the address of m_standard, because SetVideoStandard fills it in only after
    // the driver is made.
    return std::make_unique<CComplexWipeVoDriver>(cdCo, m_ptWipe, &m_standard);
}

std::unique_ptr<CWipeDriver> CKeyerWipeVO::NewWipeDriver(_TCmdDestObj cdCo)
{
    return std::make_unique<CKeyerWipeVoDriver>(cdCo, m_ptWipe, &m_standard);
}

// The wipe objects keep a plain pointer to their user wipe manager, so they must be gone before
// this runs.
void DeleteWipeServices()
{
    CTransitionWipeDriver::DeleteInstances();
    CKeyWipeDriver::DeleteInstances();
    CUserWipeManager::DeleteAll();
    CWipeModulation::ResetPhases();
}

}  // namespace mixer
