/*
 * Translates a wipe record into the shape, split and modulation settings of the image that the
 * derived driver supplies through Image(). Each Drv method reads the record afresh, sets its part
 * and refreshes the image. For the shape, the derived class completes the parameters before they
 * are set.
 */
#include "mixer/video/wipe/drivers/pattern_wipe_driver.h"

#include "platform/kernel/clock.h"
#include "platform/shell/command.h"

namespace mixer {
namespace {

constexpr double kPositionOfPictureEdge = 1023;
constexpr int kStepsPerRepetition = 64;
constexpr double kHighestFrequency = 10;

// The divisor is a double, so the fraction survives: 1023 gives 1, and -1023 gives -1.
float PositionOf(int value)
{
    return static_cast<float>(value / kPositionOfPictureEdge);
}

CWipeModulation::Wave WaveOf(bool on, bool lock, int amplitude, int frequency, int shape)
{
    // A wave that is switched off still passes on its lock, frequency and waveform; only the
    // amplitude becomes zero. A frequency fraction of 0.5 comes out as 5.
    return {.lock = lock,
            .amplitude = on ? ConvertPosTInt16ToFloat(amplitude) : 0,
            .frequency = static_cast<float>(ConvertTInt16ToFloat(frequency) * kHighestFrequency),
            .waveform = CWipeCommon::ConvertShapeToOrvaneWaveform(shape)};
}

}  // namespace

int nWipePeriodic = 1;
SHELL_VARIABLE(nWipePeriodic, "0: the wipes keep the vertical start of one field");

float RotationOf(const _TWipe& wipe)
{
    // The stored angle is ignored only in the off mode; every other mode, continuous rotation
    // included, reads it.
    return wipe.rotationMode == WIPE_ROTATION_OFF ? 0 : ConvertTInt16ToFloat(wipe.rotationAngle);
}

bool CPatternWipeDriver::IsFirstField()
{
    // Any value but 1 counts as the first field.
    return os::sysClkField() != 1;
}

eWipeSolid CPatternWipeDriver::GetOrvanePatternVal() const
{
    return CWipeCommon::ConvertPatternNoToOrvane(m_pWipeState->patternNo);
}

void CPatternWipeDriver::DriveEveryField()
{
    if (nWipePeriodic != 0) {
        Image().refreshHwImageField(IsFirstField());
    }
}

void CPatternWipeDriver::DriveOMulti()
{
    DrvSplit();
    DrvShapeParams();
}

void CPatternWipeDriver::DrvShapeParams()
{
    const _TWipe& wipe = *m_pWipeState;
    TWipeShapeParams params{.shape = GetOrvanePatternVal(),
                            .aspect = wipe.aspectOn != 0 ? ConvertTInt16ToFloat(wipe.ratio) : 0,
                            .rotation = RotationOf(wipe),
                            .borderWidth = ConvertTInt16ToFloat(wipe.borderWidth),
                            .softness = ConvertPosTInt16ToFloat(wipe.softness),
                            .is625 = Is625(),
                            .format16To9 = wipe.format16To9 != 0};
    // With the switch off, the position keeps the defaults of TWipeShapeParams; the same goes for
    // the repetitions below.
    if (wipe.positionOn != 0) {
        params.positionX = PositionOf(wipe.positionH);
        params.positionY = PositionOf(wipe.positionV);
    }
    if (wipe.multiOn != 0) {
        // Integer division adds whole repetitions to the default: 63 adds none, 130 adds two.
        params.multiH += wipe.hMulti / kStepsPerRepetition;
        params.multiV += wipe.vMulti / kStepsPerRepetition;
    }
    // Has to come before the parameters are set, since the amount is still missing. The derived
    // class sees all the values above and may replace them.
    CompleteShapeParams(params);
    Image().shape.SetShapeParams(params);
    Image().refreshHwImage();
}

// The horizontal modulation moves an edge sideways as the lines go by, so it is the wave along Y.
void CPatternWipeDriver::DrvModulation()
{
    const _TWipe& wipe = *m_pWipeState;
    const auto horizontal = WaveOf(wipe.modulationOn != 0, wipe.modulationLock != 0, wipe.modulationAmplitude,
                                   wipe.modulationFrequency, wipe.modulationShape);
    const auto vertical = WaveOf(wipe.modulationOnV != 0, wipe.modulationLockV != 0,
                                 wipe.modulationAmplitudeV, wipe.modulationFrequencyV, wipe.modulationShapeV);
    Image().modulation.setModulation(horizontal, vertical, Is625(), false);
    Image().refreshHwImage();
}

void CPatternWipeDriver::DrvSplit()
{
    // The offset is passed on even when the split is off.
    Image().shape.setSplit(m_pWipeState->splitOn != 0, ConvertTInt16ToFloat(m_pWipeState->splitOffset));
    Image().refreshHwImage();
}

}  // namespace mixer
