// The driver of a bank's paintable mask store. This frame has no such hardware, so every drive is empty.
#pragma once

#include "mixer/base/time/video_standard.h"
#include "mixer/hardware/registers/video_hardware_driver.h"

namespace mixer {

class CMaskStoreDriver : public CVideoHardwareDriver
{
public:
    explicit CMaskStoreDriver(const _TCmdDestObj& cmdDest);

    // Lets a wipe find the store that it paints into; there is none.
    static CMaskStoreDriver* GetInstance(std::uint8_t /*bank*/) { return nullptr; }

    bool OnShowState() override;

    void Init() {}
    void Drive() {}
    void DriveAfoWipe(int, int) {}
    void DriveFreeze() {}
    void DriveOutputMode() {}
    void DrivePaintClear() {}
    void DrivePaintCursor(std::uint8_t /*keyer*/) {}
    void DrivePaintMode() {}
    void DrivePosition() {}
    void DriveSource() {}
    void DriveTriggerDSP() {}
    void ResetPosition() {}
    void SetOldPaintMode(std::uint8_t /*mode*/) {}
    void SetPaintMode(std::uint8_t /*mode*/) {}
    void SetVideoStandard(EVideoStandard) {}
    void ClearTask() {}
    void CopyAfterShiftTask() {}
};

}  // namespace mixer
