// The driver of a keyer's wipe object. It owns the generator's image and drives its pattern; it lends the
// image to the keyer's CKeyWipeDriver for the masks and washes.
#pragma once

#include "mixer/video/wipe/drivers/pattern_wipe_driver.h"

namespace mixer {

class CKeyWipeDriver;

class CKeyerWipeVoDriver final : public CPatternWipeDriver
{
public:
    CKeyerWipeVoDriver(_TCmdDestObj cdco, const _TWipe* state, const EVideoStandard* standard);
    ~CKeyerWipeVoDriver() override;

    void DrivePattern(const SPattern*) override { DrvShapeParams(); }

private:
    CPatternWipe& Image() override { return m_keyerWipe; }
    void CompleteShapeParams(TWipeShapeParams& params) const override;

    CKeyerWipe m_keyerWipe;
    CKeyWipeDriver* m_pKeyWipeDrv = nullptr;
};

}  // namespace mixer
