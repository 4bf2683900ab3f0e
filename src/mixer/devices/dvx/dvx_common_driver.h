// The driver of what the DVx effects channels share. This frame has no such hardware: every drive is empty,
// and the queries say that there is no DVx.
#pragma once

#include "mixer/hardware/registers/video_hardware_driver.h"

namespace mixer {

// Takes the calls with which the store passes its settings on to hardware and does nothing with
// them, so that a keyword handler can change its records and then drive in the same way whether or
// not a DVx exists. The queries answer with constants. The class adds no state of its own, so its
// calls may come in any order.
struct _TDVxFrame;

class CDVxCommonDriver : public CVideoHardwareDriver
{
public:
    explicit CDVxCommonDriver(const _TCmdDestObj& cmdDest) : CVideoHardwareDriver(cmdDest, "DVXCOMMON_DRV") {}

    bool OnShowState() override { return true; }

    void PostWriteCB() {}
    void StartVideoCB() {}
    void DriveArchitectureGlobal() {}
    void DriveArchitectureGroup() {}
    void DriveArchitectureInput() {}
    void DriveArchitectureOutput() {}
    void DriveEditCharGenSize() {}
    void DriveEditSlaveMask() {}
    void DriveOutputCrossbar() {}
    void DriveOutputCrossbarRamRec(std::uint8_t*) {}
    void DrivePlaybackOptions() {}
    void DriveCopyDVxEffect(std::uint8_t, std::uint8_t) {}
    void DriveDeleteDVxEffect(std::uint8_t) {}
    void DriveMoveDVxEffect(std::uint8_t, std::uint8_t) {}
    void DriveSwapDVxEffects(std::uint8_t, std::uint8_t) {}
    void DriveLoadEffectNo(std::uint8_t) {}
    void DriveSaveEffectNo(std::uint8_t) {}
    void DriveSysOptions() {}
    void DriveVideoStandard(std::uint8_t) {}
    void DSPSetTrigger() {}
    void InitOutputCrossbar() {}
    // Leaves the caller's buffer as it was, so nothing may be read from it that the caller did not
    // put there.
    void InitOutputCrossbarRamRec(std::uint8_t*) {}
    void MakeTally(int, std::uint8_t, const _TCmdDestObj&) {}
    void SysOptionsChanged() {}

    bool DriveStartLoadAllDVxEffects() { return false; }
    bool DriveEndLoadAllDVxEffects() { return false; }
    bool IsDVxPresent() { return false; }
    bool IsVideoProcessing() { return false; }

    int CheckFeedback() { return 0; }
    // The 0 goes with a frame buffer that is left untouched: a caller must not use the frames
    // after this call.
    int ReadDVxFramesFromCache(std::uint8_t, std::uint32_t, std::uint32_t, _TDVxFrame*) { return 0; }

    std::uint32_t GetStartFrameWorkBufferAbsolute() { return 0x1000; }
};

}  // namespace mixer
