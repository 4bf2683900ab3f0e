// The driver of a DVx effects channel. This frame has no such hardware: every drive is empty and every query
// gives 0 or false.
#pragma once

#include "mixer/base/time/binary_time.h"
#include "mixer/hardware/registers/node_addresses.h"
#include "mixer/video/buses/xbar_base_driver.h"
#include "platform/io/console.h"

namespace mixer {

struct _TDVxFrame;

class CDVxChannelDriver : public CXBarBaseDriver
{
public:
    explicit CDVxChannelDriver(const _TCmdDestObj& cmdDest)
        : CXBarBaseDriver(cmdDest, os::format("DVXCHANNEL%c_DRV", Letter(cmdDest.co)))
    {
    }

    bool OnShowState() override
    {
        os::printf("*** CDVxChannelBaseDriver ***\nchannelIdx=%d\n", 0);
        return true;
    }

    void DriveChannelMode() {}
    void DriveEditAcceleration(std::uint16_t, std::uint16_t) {}
    void DriveEditAppendDVxFrame() {}
    void DriveEditApplyGlobalChannel(std::uint8_t) {}
    void DriveEditAutoKey(std::uint8_t) {}
    void DriveEditClearDVxLine() {}
    void DriveEditDeleteDVxFrame() {}
    void DriveEditFreeze(std::uint8_t) {}
    void DriveEditGotoDVxFrame(std::uint32_t) {}
    void DriveEditInsertDVxFrame() {}
    void DriveEditMirrorSource(std::uint8_t) {}
    void DriveEditMirrorSourceFar(std::uint8_t) {}
    void DriveEditPageTurn(std::uint8_t) {}
    void DriveEditPause(std::uint8_t) {}
    void DriveEditPriorityRotation(std::int16_t) {}
    void DriveEditReadOut(std::uint8_t) {}
    void DriveEditRemoveDVxFrame() {}
    void DriveEditResetDVxFrame() {}
    void DriveEditRestoreDVxFrame() {}
    void DriveEditScaleDVxLine(const TBinaryTime&) {}
    void DriveEditSetTimecode(const TBinaryTime&) {}
    void DriveEditShiftTimecodes(const TBinaryTime&) {}
    void DriveEditStoreDVxFrame() {}
    void DriveEditWashMode(std::uint8_t) {}
    void DriveEffectNo(std::uint8_t) {}
    void DrivePlay(std::uint8_t) {}
    void DrivePlayFader() {}
    void DrivePlayFaderRelative(int) {}
    void DrivePlayGoto(const TBinaryTime&) {}
    void DrivePlayJog(int) {}
    void DrivePlayShuttle(int) {}
    void DrivePlayVariable(int) {}
    void DriveGeometricParams() {}
    void DriveTransTypes() {}
    void DriveSource() {}
    void DriveSourceFar() {}
    void DSPSetTrigger() {}
    void SetChannelModeEdit() {}
    void SetChannelModePlay() {}
    void SetGeometricParamAbs(std::uint8_t, float) {}
    void SetGeometricParamInc(std::uint8_t, int) {}
    void SetTransType(std::uint8_t, std::uint8_t) {}
    void DriveSourceCrossbarRamRec(_TVideoInputNumber) {}
    void ResetDVxFrameUpdateCounter() {}
    void DriveSourceCrossbar() {}

    int CheckFeedback() { return 0; }

    bool GetAutoKey() { return false; }
    bool GetFreeze() { return false; }
    bool GetMirrorSource() { return false; }
    bool GetMirrorSourceFar() { return false; }
    bool GetPageTurn() { return false; }
    bool GetPause() { return false; }
    bool GetReadOut() { return false; }
    bool GetWashMode() { return false; }

    int GetGeometricParams() { return 0; }
    int GetTransTypes() { return 0; }

    int ReadDVxFrames(std::uint32_t, std::uint32_t, _TDVxFrame*) { return 0; }
    int WriteDVxFrames(std::uint32_t, std::uint32_t, const _TDVxFrame*) { return 0; }

private:
    static char Letter(std::uint8_t co)
    {
        using namespace node_address;
        if (co >= kFirstChannel && co < kFirstChannel + kChannels) {
            return static_cast<char>('1' + co - kFirstChannel);
        }
        return co == kGlobalEffectsChannel.co ? 'G' : '?';
    }
};

}  // namespace mixer
