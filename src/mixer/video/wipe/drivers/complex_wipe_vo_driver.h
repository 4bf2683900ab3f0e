// The driver of one of a bank's two wipes. Its shape follows the transition: the bank's transition wipe
// driver asks it for pattern and rotation and has it drive again with each new amount.
#pragma once

#include "mixer/video/wipe/drivers/pattern_wipe_driver.h"

namespace mixer {

class CTransitionWipeDriver;

class CComplexWipeVoDriver final : public CPatternWipeDriver
{
public:
    CComplexWipeVoDriver(_TCmdDestObj cdco, const _TWipe* state, const EVideoStandard* standard);
    ~CComplexWipeVoDriver() override;

    void DrivePattern(const SPattern*) override { DriveAll(); }
    void DriveAll() override;
    void DriveCombine() override { DrvPatternMix(true); }
    void DriveMatrixHMulti() override { DrvShapeParams(); }
    void DriveMatrixVMulti() override { DrvShapeParams(); }
    void DriveRotationAngle() override;

    void DriveTransitionAmount() { DrvShapeParams(); }

    CTransitionWipeDriver* GetTransitionWipeDrv() const { return m_pTransitionWipeDrv; }

private:
    CPatternWipe& Image() override { return m_complexWipe; }
    void CompleteShapeParams(TWipeShapeParams& params) const override;
    void DrvPatternMix(bool on);
    int Number() const;

    CComplexWipe m_complexWipe;
    CTransitionWipeDriver* m_pTransitionWipeDrv = nullptr;
};

}  // namespace mixer
