// The board's real-time clock. Setting it moves the frame's calendar, never the host's, and outlives a reset.
#pragma once

#include <cstdint>

#include "platform/kernel/status.h"

namespace os {

struct DateAndTime
{
    std::uint16_t year = 0;
    std::uint8_t month = 0;  // 1 to 12
    std::uint8_t day = 0;    // 1 to 31
    std::uint8_t hour = 0;
    std::uint8_t minute = 0;
    std::uint8_t second = 0;
};

// OK if that day and time exist, in 1970 or later.
STATUS sysDateCheck(const DateAndTime& value);

STATUS sysDateAndTimeSet(const DateAndTime& value);
DateAndTime sysDateAndTimeGet();

STATUS sysDateGet(int* year, int* month, int* day);
STATUS sysTimeGet(int* hour, int* minute, int* second);

}  // namespace os
