/*
 * Reads and writes the fixed-size texts of a recorder record and stamps its date. Writing leaves a
 * terminator in the field, while reading does not rely on one.
 */
#include "mixer/devices/ram_recorder/ram_rec_meta.h"

#include "platform/board/calendar.h"

#include <algorithm>
#include <cstring>

namespace mixer {
namespace {

// Names and remarks come from the recorder and from files: a full field has no terminator.
std::string_view Bounded(std::span<const char> field)
{
    // Without a zero in the field the search stops at its end, so a full 32-character name comes
    // back whole.
    const auto end = std::find(field.begin(), field.end(), '\0');
    return {field.data(), static_cast<std::size_t>(end - field.begin())};
}

void Store(std::span<char> field, std::string_view text)
{
    // Wipes what a longer earlier text left behind and supplies the terminator. The new text must
    // not lie in this same field, since it would be gone before the copy.
    std::fill(field.begin(), field.end(), '\0');
    // A 40-character name is cut to 31. The field must have at least one byte, or the subtraction
    // wraps.
    const std::size_t count = std::min(text.size(), field.size() - 1);
    std::memcpy(field.data(), text.data(), count);
}

}  // namespace

std::string_view TRamRecClipRecord::Name() const
{
    return Bounded(name);
}

std::string_view TRamRecClipRecord::Remark() const
{
    return Bounded(remark);
}

void TRamRecClipRecord::Clear()
{
    name.fill('\0');
    remark.fill('\0');
    std::fill(Date().begin(), Date().end(), 0);
    version = 0;
}

void TRamRecClipRecord::StampNow()
{
    int yearNow = 0;
    int monthNow = 0;
    int dayNow = 0;
    int hourNow = 0;
    int minuteNow = 0;
    int secondNow = 0;
    os::sysDateGet(&yearNow, &monthNow, &dayNow);
    os::sysTimeGet(&hourNow, &minuteNow, &secondNow);
    day = static_cast<std::uint8_t>(dayNow);
    month = static_cast<std::uint8_t>(monthNow);
    year = static_cast<std::uint16_t>(yearNow);
    hour = static_cast<std::uint8_t>(hourNow);
    minute = static_cast<std::uint8_t>(minuteNow);
    second = static_cast<std::uint8_t>(secondNow);
}

void TRamRecClipRecord::SetName(std::string_view text)
{
    Store(name, text);
}

void TRamRecClipRecord::SetRemark(std::string_view text)
{
    Store(remark, text);
}

}  // namespace mixer
