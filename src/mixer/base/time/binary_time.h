// A field-accurate time of day or duration. Its four bytes lie in state records as they are; messages and
// devices carry the BCD form. Arithmetic wraps at midnight and checks nothing: ask IsValid.
#pragma once

#include "mixer/base/time/bcd.h"
#include "mixer/base/time/video_standard.h"

#include <compare>
#include <cstdint>

namespace mixer {

class TBinaryTime
{
public:
    constexpr TBinaryTime() = default;

    constexpr TBinaryTime(int hour, int minute, int second, int field)
        : hours(static_cast<std::uint8_t>(hour)), minutes(static_cast<std::uint8_t>(minute)),
          seconds(static_cast<std::uint8_t>(second)), fields(static_cast<std::uint8_t>(field))
    {
    }

    // Without `masked` every bit is a digit and the time is in whole frames.
    explicit TBinaryTime(const BcdTime& bcd, bool masked = true);

    // A negative count gives an invalid time.
    explicit TBinaryTime(std::int32_t fieldCount);
    explicit TBinaryTime(std::uint32_t fieldCount);
    TBinaryTime& operator=(std::int32_t fieldCount) { return *this = TBinaryTime(fieldCount); }
    TBinaryTime& operator=(std::uint32_t fieldCount) { return *this = TBinaryTime(fieldCount); }

    TBinaryTime& operator+=(const TBinaryTime& other) { return Move(other.Fields()); }
    TBinaryTime& operator-=(const TBinaryTime& other) { return Move(-std::int64_t{other.Fields()}); }
    TBinaryTime& operator+=(std::int32_t fieldCount) { return Move(fieldCount); }
    TBinaryTime& operator-=(std::int32_t fieldCount) { return Move(-std::int64_t{fieldCount}); }
    TBinaryTime& operator+=(std::uint32_t fieldCount) { return Move(fieldCount); }
    TBinaryTime& operator-=(std::uint32_t fieldCount) { return Move(-std::int64_t{fieldCount}); }

    auto operator<=>(const TBinaryTime&) const = default;

    bool IsValid() const;
    bool operator!() const { return !IsValid(); }

    // Hours, minutes, seconds and frames; bit 7 of the seconds marks an odd field.
    BcdTime ToBcd() const;

    // Fields since 00:00:00.
    std::uint32_t Fields() const;

    // The four bytes read as a TBinaryTimeSpeed, in signed 16.16 fixed point.
    std::int32_t Speed() const;

    // The rate of the current standard. Read by every task without a lock.
    static int FieldsPerSecond();

    // The environment stores the rate whenever it drives a standard.
    static int FieldsPerSecondInit(int rate);

    // Until then the rate is that of the standard that this function reports, and 50 without one.
    static void SetStandardSource(EVideoStandard (*currentStandard)());
    static int FieldsPerSecondInit();

    std::uint8_t hours = 0;
    std::uint8_t minutes = 0;
    std::uint8_t seconds = 0;
    std::uint8_t fields = 0;

private:
    static TBinaryTime FromCount(std::int64_t fieldCount);
    TBinaryTime& Move(std::int64_t fieldCount);
};

// A play speed in the same four bytes. Its eight BCD digits are the number hhmm.ssff with 5000 added, so
// 5001.0000 is normal speed and 4999.5000 half speed backwards.
class TBinaryTimeSpeed : public TBinaryTime
{
public:
    constexpr TBinaryTimeSpeed() = default;
    constexpr explicit TBinaryTimeSpeed(const TBinaryTime& digits) : TBinaryTime(digits) {}
    explicit TBinaryTimeSpeed(const BcdTime& bcd) : TBinaryTime(bcd, false) {}

    BcdTime ToBcd() const;
};

static_assert(sizeof(TBinaryTime) == 4 && alignof(TBinaryTime) == 1);

}  // namespace mixer
