#include "platform/board/calendar.h"

#include "platform/board/controller_store.h"
#include "platform/kernel/clock.h"

#include <cerrno>
#include <chrono>

namespace os {

namespace {

constexpr int kFirstYear = 1970;
constexpr int kTmBaseYear = 1900;

// A board leaves the factory with a date that an installation master accepts, whatever the host believes.
constexpr int kFirstFactoryYear = 2004;
constexpr int kLastFactoryYear = 2029;
constexpr DateAndTime kFactoryDate{2020, 1, 1};

}  // namespace

void board::StartCalendar()
{
    const std::int64_t offset = Store().calendarOffset;
    if (offset != 0) {
        timeSet(os::time() + offset);
    }

    // Nobody has set a clock without an offset, so its date is still the factory's business.
    const int year = sysDateAndTimeGet().year;
    if (offset == 0 && (year < kFirstFactoryYear || year > kLastFactoryYear)) {
        sysDateAndTimeSet(kFactoryDate);
    }
}

STATUS sysDateCheck(const DateAndTime& value)
{
    using namespace std::chrono;
    const bool dayExists = value.year >= kFirstYear && value.year <= static_cast<int>(year::max()) &&
                           year_month_day(year(value.year), month(value.month), day(value.day)).ok();
    return dayExists && value.hour < 24 && value.minute < 60 && value.second < 60 ? OK : failWith(EINVAL);
}

STATUS sysDateAndTimeSet(const DateAndTime& value)
{
    if (sysDateCheck(value) != OK) {
        return ERROR;
    }

    std::tm fields{};
    fields.tm_year = value.year - kTmBaseYear;
    fields.tm_mon = value.month - 1;
    fields.tm_mday = value.day;
    fields.tm_hour = value.hour;
    fields.tm_min = value.minute;
    fields.tm_sec = value.second;
    const std::time_t seconds = os::mktime(&fields);

    board::Store().calendarOffset += seconds - os::time();
    timeSet(seconds);
    return OK;
}

DateAndTime sysDateAndTimeGet()
{
    const std::time_t now = os::time();
    std::tm fields{};
    os::localtime_r(&now, &fields);
    return {static_cast<std::uint16_t>(fields.tm_year + kTmBaseYear),
            static_cast<std::uint8_t>(fields.tm_mon + 1),
            static_cast<std::uint8_t>(fields.tm_mday),
            static_cast<std::uint8_t>(fields.tm_hour),
            static_cast<std::uint8_t>(fields.tm_min),
            static_cast<std::uint8_t>(fields.tm_sec)};
}

STATUS sysDateGet(int* year, int* month, int* day)
{
    const DateAndTime now = sysDateAndTimeGet();
    *year = now.year;
    *month = now.month;
    *day = now.day;
    return OK;
}

STATUS sysTimeGet(int* hour, int* minute, int* second)
{
    const DateAndTime now = sysDateAndTimeGet();
    *hour = now.hour;
    *minute = now.minute;
    *second = now.second;
    return OK;
}

}  // namespace os
