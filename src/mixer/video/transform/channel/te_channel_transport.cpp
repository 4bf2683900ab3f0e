// A channel driven like a tape machine: each transport operation of the device part becomes one tape-motion
// command of the bank's master on the channel's timeline level, and the master's run-state and timecode
// reports reach the device part's status (keyword 79). Also the sources that the key hands over.
#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/base/time/binary_time.h"
#include "mixer/core/messaging/command_sender.h"
#include "mixer/transport/vtr_keywords.h"
#include "mixer/video/transform/channel/te_channel_vid_obj.h"
#include "mixer/video/transform/master/te_master.h"
#include "mixer/video/transform/timelines/level/timeline_if.h"
#include "mixer/video/transform/timelines/time/tl_run_state.h"
#include "platform/io/console.h"

#include <cstdio>

namespace mixer {
namespace {

using Kw = TEChannelKeyword;

// Compared with the raw speed after its shift by 8, so winding at full speed begins at a raw value
// of 7994 * 256 = 2046464.
constexpr float kFastShuttle = 7994.0F;
// Divides the shifted shuttle speed: 250 gives 1.0, and 7993, the highest value below the wind
// threshold, gives 31.972.
constexpr float kShuttleUnits = 250.0F;
// Raw variable speeds are 16.16 fixed point, so 65536 is 1.0 and 32768 is half speed.
constexpr float kNormalSpeed = 65536.0F;

}  // namespace

// Common route of the transport operations to the master. Without a master it returns false and
// leaves m_runState and the device status as they were. A caller passes showState as false when
// the status is to be refreshed elsewhere, or not by this command.
bool CTEChannelVidObj::SendTapeMotion(std::uint8_t code, float speed, const TBinaryTime* time, bool showState)
{
    if (mpTEMaster == nullptr) {
        return false;
    }
    const CTLRunState& state =
        mpTEMaster->executeTapeMotionCmd(code, CTLConvert::convertCOToLevel(m_tCdCo.co), speed, time);
    // The run state that the master returns is taken over at once, so ShowTmcState below
    // translates the state after this command and not the one before it.
    m_runState = static_cast<std::int32_t>(state.getVal());
    if (showState) {
        ShowTmcState();
    }
    return true;
}

void CTEChannelVidObj::ShowTmcState()
{
    // m_runState indexes the lookup table, so it must lie from 0 to kStateCount - 1. With a value
    // outside that range, or with no device status, the previous tmcState stays.
    if (ptVtrCtl != nullptr && m_runState >= 0 && m_runState < CTLRunState::kStateCount) {
        ptVtrCtl->tmcState =
            static_cast<std::uint8_t>(CTLRunState::m_vtrLookUp[static_cast<std::size_t>(m_runState)]);
    }
}

void CTEChannelVidObj::DriveStop()
{
    if (Traces(0)) {
        DebugPrint(" CTEChannelVidObj::DriveStop ");
    }
    SendTapeMotion(kTMStop, 1.0F, nullptr, true);
}

void CTEChannelVidObj::DrivePause()
{
    if (Traces(0)) {
        DebugPrint(" CTEChannelVidObj::DrivePause ");
    }
    SendTapeMotion(kTMPause, 1.0F, nullptr, true);
}

void CTEChannelVidObj::DrivePlay()
{
    if (Traces(0)) {
        DebugPrint(" CTEChannelVidObj::DrivePlay ");
    }
    SendTapeMotion(kTMPlay, 1.0F, nullptr, true);
}

void CTEChannelVidObj::DriveRecord()
{
    if (Traces(0)) {
        DebugPrint(" CTEChannelVidObj::DriveRecord is a no-op in TEChannelVidObj ");
    }
}

void CTEChannelVidObj::DriveReady(std::uint8_t /*standby*/)
{
    if (Traces(1)) {
        DebugPrint(" CTEChannelVidObj::DriveReady is a no-op ");
    }
}

void CTEChannelVidObj::DriveVariable(std::int32_t speed)
{
    // -1 to 3 times normal speed; at -1 and below the level plays backwards at normal speed.
    float v = static_cast<float>(speed) / kNormalSpeed;
    // After both limits a raw 131072 stays 2.0, 262144 falls from 4.0 to 3.0, and -98304 rises
    // from -1.5 to -1.0.
    v = std::min(v, 3.0F);
    v = std::max(v, -1.0F);
    // The exact comparison is reliable here because the limit above yields precisely -1.0F for
    // anything at or below it. Zero and slower reverse speeds go out as variable motion.
    if (v == -1.0F) {
        SendTapeMotion(kTMReversePlay, 1.0F, nullptr, true);
    } else {
        SendTapeMotion(kTMVariable, v, nullptr, true);
    }
}

void CTEChannelVidObj::DriveShuttle(std::int32_t speed)
{
    // The arithmetic shift rounds down, so a raw -1 becomes -1 and not 0, which ends as a shuttle
    // speed of -0.004.
    const auto f = static_cast<float>(speed >> 8);
    if (f >= kFastShuttle) {
        SendTapeMotion(kTMFastForward, 1.0F, nullptr, true);
    } else if (f <= -kFastShuttle) {
        SendTapeMotion(kTMRewind, 1.0F, nullptr, true);
    } else {
        // A raw speed of 128000 is 500 after the shift and leaves here as 2.0.
        const float shuttle = f / kShuttleUnits;
        os::printf("calling TEMaster with float shSpeed=%g", double{shuttle});
        SendTapeMotion(kTMShuttle, shuttle, nullptr, true);
    }
}

void CTEChannelVidObj::DriveJog(std::int32_t speed)
{
    // One jog unit is 4096 raw, so 65536 gives 16. Positive values below 4096 give 0, while small
    // negative ones round down to -1.
    const auto jog = static_cast<float>(speed >> 12);
    os::printf("CTEChannelVidObj::DriveJog, speed = %x jogspeed = %g\n", static_cast<unsigned>(speed),
               double{jog});
    SendTapeMotion(kTMJog, jog, nullptr, true);
}

void CTEChannelVidObj::DriveStep(std::int32_t direction)
{
    if (Traces(1)) {
        DebugPrint("\nCTEChannelVidObj::DriveStep, steps = %d ", static_cast<int>(direction));
    }
    // Just a single step in either direction moves the level; 0 or a larger count sends nothing.
    // The state is not shown by the command because the call below does it in both cases, then
    // from the last known run state.
    if (direction == 1 || direction == -1) {
        SendTapeMotion(kTMJog, static_cast<float>(direction), nullptr, false);
    }
    ShowTmcState();
}

void CTEChannelVidObj::GoTo(const BcdTime& timecode, const char* operation)
{
    if (Traces(2)) {
        DebugPrint(" CTEChannelVidObj::%s with tc = %d, %d, %d, %d", operation, timecode[0], timecode[1],
                   timecode[2], timecode[3]);
    }
    const TBinaryTime time(timecode, false);
    // The master receives a pointer to a local time, which is valid only until this call returns.
    SendTapeMotion(kTMGoToTimecode, 0.0F, &time, true);
}

void CTEChannelVidObj::DriveTargetSearch(const BcdTime& timecode)
{
    GoTo(timecode, "DriveTargetSearch");
}

// A mark is kept by the device part: setting one moves nothing, or an editor's or a panel's mark would send
// the effect on air to it. Only a goto or a cue goes there.
void CTEChannelVidObj::DriveMarkIn(const BcdTime& timecode)
{
    if (Traces(2)) {
        DebugPrint(" CTEChannelVidObj::DriveMarkIn with tc = %d, %d, %d, %d", timecode[0], timecode[1],
                   timecode[2], timecode[3]);
    }
}

void CTEChannelVidObj::DriveMarkOut(const BcdTime& timecode)
{
    if (Traces(2)) {
        DebugPrint(" CTEChannelVidObj::DriveMarkOut with tc = %d, %d, %d, %d", timecode[0], timecode[1],
                   timecode[2], timecode[3]);
    }
}

// Timeline commands update m_runState but leave tmcState alone, because each passes showState as
// false; the device status follows when the master reports through setTLRunStateChange. The result
// is 0 for unknown commands and for a missing master too.
int CTEChannelVidObj::TimelineTMC_VOV(std::uint32_t command, const TBinaryTime& time)
{
    if (Traces(4)) {
        DebugPrint(" TimelineTMC tmc=");
    }
    switch (static_cast<TimelineTmc>(command)) {
    case TimelineTmc::Stop:
        SendTapeMotion(kTMStop, 1.0F, nullptr, false);
        break;
    case TimelineTmc::Play:
        SendTapeMotion(kTMPlay, 1.0F, nullptr, false);
        break;
    // The time serves only as a direction: above 0x7FFFFF winds forward, while that value itself
    // and anything below it rewinds.
    case TimelineTmc::Shuttle:  // winds to the end that the time points to
        SendTapeMotion(time > TBinaryTime(std::int32_t{0x7FFFFF}) ? kTMFastForward : kTMRewind, 1.0F, nullptr,
                       false);
        break;
    case TimelineTmc::Reverse:
        SendTapeMotion(kTMReversePlay, 1.0F, nullptr, false);
        break;
    default:
        break;
    }
    return 0;
}

void CTEChannelVidObj::TimelineTMC(std::uint32_t command, const TBinaryTime& time)
{
    TimelineTMC_VOV(command, time);
}

// Stores the timecode and flags the keyword for later feedback, whereas setTLRunStateChange sends
// its report immediately.
void CTEChannelVidObj::setVTRtimecode(const TBinaryTime& time)
{
    if (ptVtrCtl == nullptr) {
        return;
    }
    ptVtrCtl->tc = time.ToBcd();
    setFeedbackBit(static_cast<std::uint8_t>(Kw::VtrState));
}

// Reports are dropped unless the device status is marked connected, which Init does for the status
// it creates.
void CTEChannelVidObj::setTLRunStateChange(const CTLRunState& state)
{
    if (ptVtrCtl == nullptr || ptVtrCtl->connected != 1) {
        return;
    }
    m_runState = static_cast<std::int32_t>(state.getVal());
    // The translated state and the speed must both be in the status before VtrState() is read for
    // the message below, or the panels would get the old values.
    ShowTmcState();
    ptVtrCtl->setSpeed = GetSetSpeed();
    // From the field tick there is no sender to answer: the panels hear the state.
    if (m_pCommandSender != nullptr) {
        m_pCommandSender->Send(Route::Panels, AC_ANSWER, m_tCdCo, Kw::VtrState, ptVtrCtl->VtrState());
    }
}

void CTEChannelVidObj::SetFillSource(CVideoInputNumber source)
{
    const std::uint32_t input = source.Packed();
    if (isBackNear()) {
        m_pKeyerData->mBackVideoSource = input;
        setFeedbackBit(static_cast<std::uint8_t>(Kw::BackVideoSource));
    } else {
        m_pKeyerData->mFrontVideoSource = input;
        setFeedbackBit(static_cast<std::uint8_t>(Kw::FrontVideoSource));
    }
    // Remembering the input makes the comparison in HandSourcesToKey find no change, so a source
    // set through here is not handed back to the key at the next field.
    m_lastFillSource = input;
}

// Counterpart of SetFillSource for the key signal: the near side decides which stored field takes
// the input, and the far side keeps its own.
void CTEChannelVidObj::SetKeySource(CVideoInputNumber source)
{
    const std::uint32_t input = source.Packed();
    if (isBackNear()) {
        m_pKeyerData->mBackVideoKey = input;
        setFeedbackBit(static_cast<std::uint8_t>(Kw::BackVideoKey));
    } else {
        m_pKeyerData->mFrontVideoKey = input;
        setFeedbackBit(static_cast<std::uint8_t>(Kw::FrontVideoKey));
    }
    // HandSourcesToKey compares fill and key together, so this value has to be kept up to date as
    // well as the fill.
    m_lastKeySource = input;
}

}  // namespace mixer
