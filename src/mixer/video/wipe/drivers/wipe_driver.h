// The interface through which a wipe object hands each change of its record to the hardware. Wipe objects
// know more modifiers than this frame's generators have, so every drive is empty unless a driver needs it.
// The driver of a bank's first wipe also loads that bank's matrix RAM. Runs under the video-object lock.
#pragma once

#include "mixer/hardware/registers/video_hardware_driver.h"
#include "mixer/video/wipe/generator/wipe_common.h"
#include "mixer/video/wipe/object/wipe_state.h"

namespace mixer {

class BusRegister;
class TLogWipe;
struct SPattern;

class CWipeDriver : public CVideoHardwareDriver
{
public:
    // The clip values at size 0 and at full size, for a generator that the wipe object clips.
    struct InnerOuterClip
    {
        int inner = 0;
        int outer = 0;
    };

    static constexpr const char* kMatrixFile = "/flash/firmware/matrix.pak";

    CWipeDriver(_TCmdDestObj cdco, const _TWipe* state);

    bool OnShowState() override { return true; }

    const _TWipe* GetVideoState() const { return m_pWipeState; }
    virtual eWipeSolid GetOrvanePatternVal() const = 0;
    virtual int CurrentSize() const { return kNominalSize; }
    virtual InnerOuterClip GetInnerOuterClip() const { return {}; }

    virtual void InitHw() {}
    virtual void InitNorm() {}
    virtual void SaveExtra() {}
    virtual void RecallExtra() {}
    virtual void DriveEveryField() {}

    virtual void DriveAll() {}
    virtual void DrivePattern(const SPattern* /*pattern*/) {}
    virtual void DriveOutnam() {}
    virtual void DriveCombine() {}
    virtual void DriveFormat16To9() {}

    virtual void DriveSize() {}
    virtual void DriveActualClip(bool /*transitionActive*/) {}
    virtual void DriveSoftness() {}
    virtual void DriveBorderOpacity() {}
    virtual void DriveVideoInBorderOn() {}
    virtual void SubDriveSpecialWash() {}

    virtual void DrivePosition() {}
    virtual void DrivePositionH() {}
    virtual void DrivePositionV() {}
    virtual void DriveRotationOn() {}
    virtual void DriveRotationAngle() {}
    virtual void DriveRotationSpeed() {}
    virtual void DriveStretchH() {}
    virtual void DriveStretchV() {}

    virtual void DriveMultiH() {}
    virtual void DriveMultiV() {}
    virtual void DetermineOMulti() {}
    virtual void DriveOMulti() {}
    virtual void DetermineAndDriveMultiX(bool /*drive*/) {}

    virtual void DriveModulationAmplitudeAndDirection() {}
    virtual void DriveModulationFrequency() {}
    virtual void DriveModulationLock() {}
    virtual void DriveModulationShape() {}
    virtual void DriveModulationShift() {}
    virtual void DriveModulationSpeed() {}

    virtual void DriveMatrixModifOn() {}
    virtual void DriveMatrixHMulti() {}
    virtual void DriveMatrixVMulti() {}
    virtual void DriveMatrixBlockSize() {}

    // The file holds the pages one after the other, without any header. Both reach the board at once.
    static bool LoadMatrixRam(const char* path, const BusRegister& window, const BusRegister& page);
    static bool VerifyMatrixRam(const char* path, const BusRegister& window, const BusRegister& page);

protected:
    const _TWipe* m_pWipeState = nullptr;
    TLogWipe* m_pLogWipe = nullptr;

private:
    static constexpr int kNominalSize = 256;

    void SetUpBoard();
};

}  // namespace mixer
