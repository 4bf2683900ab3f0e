// A report that every start would make again while its cause stands, as a damaged file that the start passes
// over or a full drive: the error log takes it once, and again only when its text changes or its cause has
// gone in between. Otherwise a frame that starts often fills its log with one report and loses the others.
// The texts last written live on the RAM disk beside the log, so a log that is lost loses them too.
// Called by the start-up's tasks, one at a time.
#pragma once

#include "mixer/base/logging/error_box.h"
#include "platform/io/console.h"

#include <string>
#include <string_view>

// A system error under `key` that is written only when its text is new for that key.
#define SYSTEM_ERROR_STANDING(key, ...)                                                                      \
    do {                                                                                                     \
        const std::string standingText = ::os::format(__VA_ARGS__);                                          \
        if (::mixer::TakeStandingReport(key, standingText)) {                                                \
            SYSTEM_ERROR("%s", standingText.c_str());                                                        \
        }                                                                                                    \
    } while (false)

namespace mixer {

inline constexpr const char* kStandingReportsFile = "/ramdisk/error.std";

// True when `text` is not the report last written under `key`, which it then becomes.
bool TakeStandingReport(std::string_view key, const std::string& text);

// The cause has gone: the next report under `key` is written whatever its text.
void ForgetStandingReport(std::string_view key);

}  // namespace mixer
