// The keywords that every tape-style device shares, its transport commands and the status that sequences
// read. The numbers are part of the panel protocol.
#pragma once

#include <cstdint>

namespace mixer {

enum class VtrKeyword : std::uint8_t
{
    Tmc = 65,
    StandBy = 66,
    TrackBall = 67,
    TBar = 68,
    Goto = 69,
    InMark = 70,
    OutMark = 71,
    AutoCue = 74,
    VtrState = 79,
    GetAllFileID = 80,
    FileID = 81,
    Duration = 82,
    StartFile = 83,
    ActiveFilename = 84,
    IsFileHandling = 85,
};

// The first byte of a goto: where the device cues to.
enum class GotoTarget : std::uint8_t
{
    InMark = 0,
    OutMark = 1,
    Timecode = 2,  // the four bytes that follow
};

// The first byte of an in or out mark.
enum class MarkMode : std::uint8_t
{
    CurrentTime = 0,
    Timecode = 1,  // the four bytes that follow
    Clear = 2,
};

inline constexpr std::uint8_t kFirstVtrKeyword = 65;
inline constexpr std::uint8_t kLastVtrKeyword = 85;

// The tape-motion commands of keyword 65, kept in tmcState.
enum ETmcCommand : std::uint8_t
{
    VTRCTL_STOP = 0,
    VTRCTL_PLAY = 1,
    VTRCTL_REV_PLAY = 2,
    VTRCTL_FAST_FORWARD = 3,
    VTRCTL_REWIND = 4,
    VTRCTL_STILL = 5,
    VTRCTL_SHUTTLE = 6,   // the speed follows the T-bar
    VTRCTL_JOG = 7,       // the speed follows the track ball
    VTRCTL_VARIABLE = 8,  // the speed follows the T-bar
    VTRCTL_RECORD = 9,
    VTRCTL_PAUSE = 10,
    VTRCTL_STEP_FORWARD = 14,
    VTRCTL_STEP_BACK = 15,
    VTRCTL_DELAY_LINE = 16,
    VTRCTL_RECORD_NEW_CLIP = 17,
    VTRCTL_TRIM_CLIP = 18,
    VTRCTL_TRIM_IN_CLIP = 19,
    VTRCTL_LAST = 20,
};

// The commands with which sequences and timelines move a device.
enum class TimelineTmc : std::uint32_t
{
    Stop = 0,
    Play = 1,
    Variable = 2,
    Shuttle = 3,
    Jog = 4,
    Step = 5,
    Search = 6,  // to the time that comes with the command
    SearchIn = 7,
    SearchOut = 8,
    Record = 9,
    Reverse = 10,
};

// What GetCurrentTMCStatus reports: the command, and for the lever modes the direction of the speed.
enum ETmcStatus : std::uint8_t
{
    TMC_STATUS_STOP = 0,
    TMC_STATUS_PLAY = 1,
    TMC_STATUS_REV_PLAY = 2,
    TMC_STATUS_STILL = 3,
    TMC_STATUS_FAST_FORWARD = 4,
    TMC_STATUS_REWIND = 5,
    TMC_STATUS_SHUTTLE = 6,  // + 0 stand still, + 1 forward, + 2 backward
    TMC_STATUS_JOG = 9,
    TMC_STATUS_VARIABLE = 12,
    TMC_STATUS_RECORD = 15,
    TMC_STATUS_UNKNOWN = 255,
};

// Which time GetTimecode gives: the current one, or one of the marks, by the keyword that sets it.
enum class VtrTime : int
{
    Current = 0,
    CueUp = 69,
    In = 70,
    Out = 71,
};

// Speeds in 16.16 fixed point.
inline constexpr std::int32_t kVtrNormalSpeed = 0x10000;
inline constexpr std::int32_t kVtrWindSpeed = 0x7FFFFF;
inline constexpr std::int32_t kVtrSlowestSpeed = -0x800000;

}  // namespace mixer
