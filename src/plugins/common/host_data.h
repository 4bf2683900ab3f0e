// The first byte of a session's data, in both directions.
#pragma once

#include <cstdint>

namespace plugins {

enum class HostKind : std::uint8_t
{
    Configuration = 2,
    Device = 3,  // commands for the device, and what it reports
    Options = 9,
    Automation = 15,
};

}  // namespace plugins
