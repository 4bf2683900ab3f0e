// What the host and a video-server session say to each other after the kind byte HostKind::Device.
#pragma once

#include <cstdint>

namespace vsrv {

enum class Topic : std::uint8_t
{
    Command = 0,      // a letter and its arguments; also the answers about clips
    DeviceFlags = 1,  // eight flags, "connected" first
    Timecodes = 2,    // LTC, VITC and timer 1, each hours first
    Transport = 3,    // the letter of the state, and the speed
};

// The commands. The transport letters also name the state that they lead to.
enum class Letter : std::uint8_t
{
    None = 0,
    Stop = 'A',
    Variable = 'B',  // speed
    Play = 'C',
    Step = 'D',     // signed count
    Shuttle = 'F',  // speed
    Ready = 'H',    // standby on (1) or off (0)
    Record = 'K',
    TargetSearch = 'N',  // timecode, hours first
    ListClips = 'P',
    Duration = 'R',    // counted identifier; answered with the identifier and its duration, frames first
    SelectClip = 'S',  // counted identifier
    LastSelectedClip = 'T',
};

}  // namespace vsrv
