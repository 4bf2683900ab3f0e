// The driver of a DVx effects channel. It is handed the channel's operational and volatile records. This
// frame has no such hardware: every drive is empty and every query gives 0 or false.
#pragma once

#include "mixer/base/time/binary_time.h"
#include "mixer/hardware/registers/node_addresses.h"
#include "mixer/video/buses/xbar_base_driver.h"
#include "platform/io/console.h"

namespace mixer {

struct _TDVxFrame;
struct _TDVxChannelOperational;
struct _TDVxChannelVolatile;

class CDVxChannelDriver : public CXBarBaseDriver
{
public:
    explicit CDVxChannelDriver(const _TCmdDestObj& cmdDest, _TDVxChannelOperational* operational = nullptr,
                               _TDVxChannelVolatile* volatileState = nullptr, std::uint8_t channelIdx = 0)
        : CXBarBaseDriver(cmdDest, os::format("DVXCHANNEL%c_DRV", Letter(cmdDest.co))),
          m_operational(operational), m_volatile(volatileState), m_channelIdx(channelIdx)
    {
    }

    bool OnShowState() override
    {
        os::printf("*** CDVxChannelBaseDriver ***\nchannelIdx=%d\n", m_channelIdx);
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

    std::uint8_t GetAutoKey() { return 0; }
    std::uint8_t GetFreeze() { return 0; }
    std::uint8_t GetMirrorSource() { return 0; }
    std::uint8_t GetMirrorSourceFar() { return 0; }
    std::uint8_t GetPageTurn() { return 0; }
    std::uint8_t GetPause() { return 0; }
    std::uint8_t GetReadOut() { return 0; }
    std::uint8_t GetWashMode() { return 0; }

    int GetGeometricParams() { return 0; }
    int GetTransTypes() { return 0; }

    int ReadDVxFrames(std::uint32_t, std::uint32_t, _TDVxFrame*) { return 0; }
    int WriteDVxFrames(std::uint32_t, std::uint32_t, const _TDVxFrame*) { return 0; }

private:
    _TDVxChannelOperational* m_operational = nullptr;
    _TDVxChannelVolatile* m_volatile = nullptr;
    std::uint8_t m_channelIdx = 0;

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
