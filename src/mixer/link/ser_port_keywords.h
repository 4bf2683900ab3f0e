// The keywords of a serial port object. Its co is the port's number.
#pragma once

#include <cstdint>

namespace mixer {

inline constexpr std::uint8_t kSerPortCd = 0x17;

enum class SerPortKeyword : std::uint8_t
{
    Null = 0,
    SessionStatus = 1,
    Type = 2,
    Enable = 16,
    Kill = 17,
    Last = 19,
};

// The first byte of a session status. The start state, the object's name and the protocol follow.
enum class PortUse : std::uint8_t
{
    Unused,
    NotActivated,
    Activated
};

}  // namespace mixer
