// What the drivers of a bank's wipes and of its keyers' wipes have in common. Each drive computes its part
// from the whole record, so their order does not matter.
#pragma once

#include "mixer/base/time/video_standard.h"
#include "mixer/video/wipe/drivers/wipe_driver.h"
#include "mixer/video/wipe/generator/wipe_images.h"

namespace mixer {

// 0 stops the per-field refresh of all wipes.
extern int nWipePeriodic;

class CPatternWipeDriver : public CWipeDriver
{
public:
    eWipeSolid GetOrvanePatternVal() const override;
    void DriveEveryField() override;

    void DrivePosition() override { DrvShapeParams(); }
    void DrivePositionH() override { DrvShapeParams(); }
    void DrivePositionV() override { DrvShapeParams(); }
    void DriveRotationOn() override { DrvShapeParams(); }
    void DriveRotationAngle() override { DrvShapeParams(); }
    void DriveMultiH() override { DrvShapeParams(); }
    void DriveMultiV() override { DrvShapeParams(); }
    void DriveOMulti() override;

    void DriveModulationAmplitudeAndDirection() override { DrvModulation(); }
    void DriveModulationFrequency() override { DrvModulation(); }
    void DriveModulationLock() override { DrvModulation(); }
    void DriveModulationShape() override { DrvModulation(); }
    void DriveModulationShift() override { DrvModulation(); }
    void DriveModulationSpeed() override { DrvModulation(); }

protected:
    // `standard` is the wipe object's.
    CPatternWipeDriver(_TCmdDestObj cdco, const _TWipe* state, const EVideoStandard* standard)
        : CWipeDriver(cdco, state), m_pStandard(standard)
    {
    }

    virtual CPatternWipe& Image() = 0;
    // Adds what is not in the record, at least the amount.
    virtual void CompleteShapeParams(TWipeShapeParams& params) const = 0;

    void DrvShapeParams();
    void DrvModulation();
    void DrvSplit();

    static bool IsFirstField();

private:
    bool Is625() const { return *m_pStandard == EVideoStandard::Sd625_50i; }

    const EVideoStandard* m_pStandard = nullptr;
};

// The pattern's angle in turns.
float RotationOf(const _TWipe& wipe);

}  // namespace mixer
