// A point on a timeline, in three-hundredths of a second, so that a field is a whole number of units in
// either standard: 5 at 60 Hz, 6 at 50 Hz. The value carries the field rate of the standard it belongs to.
// Copying passes the value only: a time that its owner has given a rate keeps it through every assignment.
// A plain value without a lock.
#pragma once

#include <cmath>
#include <cstdint>

namespace mixer {

class TBinaryTime;

class CTLTime
{
public:
    static constexpr double kUnitsPerSecond = 300;

    constexpr CTLTime() = default;
    constexpr CTLTime(double time) : mTime(time) {}
    constexpr CTLTime(const CTLTime& other) : mTime(other.mTime) {}
    constexpr CTLTime& operator=(const CTLTime& other)
    {
        mTime = other.mTime;
        return *this;
    }

    constexpr double get() const { return mTime; }
    constexpr explicit operator double() const { return mTime; }

    constexpr bool is60Hz() const { return mIs60Hz; }
    constexpr void setIs60Hz(bool is60Hz) { mIs60Hz = is60Hz; }
    // Units in one field at this time's rate.
    constexpr int fieldUnits() const { return mIs60Hz ? 5 : 6; }

    // Values closer than about a thousandth of a unit are the same time.
    friend bool operator==(const CTLTime& a, const CTLTime& b) { return a.key() == b.key(); }
    friend bool operator!=(const CTLTime& a, const CTLTime& b) { return a.key() != b.key(); }
    friend bool operator<(const CTLTime& a, const CTLTime& b) { return a.key() < b.key(); }
    friend bool operator<=(const CTLTime& a, const CTLTime& b) { return a.key() <= b.key(); }
    friend bool operator>(const CTLTime& a, const CTLTime& b) { return a.key() > b.key(); }
    friend bool operator>=(const CTLTime& a, const CTLTime& b) { return a.key() >= b.key(); }

    // Plain arithmetic on the values; the result has the default rate.
    friend CTLTime operator+(const CTLTime& a, const CTLTime& b) { return CTLTime(a.mTime + b.mTime); }
    friend CTLTime operator-(const CTLTime& a, const CTLTime& b) { return CTLTime(a.mTime - b.mTime); }

    void fieldIncrement() { mTime += fieldUnits(); }
    void fieldDecrement() { mTime -= fieldUnits(); }
    // `speed` fields; 0.5 is half a field.
    void fieldIncrementVariable(float speed);

    void setTimecode(std::uint16_t hours, std::uint16_t minutes, std::uint16_t seconds, std::uint16_t frames,
                     std::uint16_t field);
    void setTimecodeShort(std::uint16_t seconds, std::uint16_t frames, std::uint16_t field);
    void setTimecode(const TBinaryTime& time);
    // For times of zero or more; the units into a second are rounded to the nearest one.
    void getTimecode(std::uint16_t& hours, std::uint8_t& minutes, std::uint8_t& seconds, std::uint8_t& frames,
                     std::uint8_t& field) const;
    void getTimecode(TBinaryTime& time) const;

    void showTimecode() const;
    // Steps through two hours field by field and prints the timecode around each carry.
    void testTimecode();

private:
    // The key that all comparisons use: thousandths of a unit, rounded. Every search of a keyframe line
    // compares through it.
    double key() const { return std::trunc((mTime + 0.0005) * 1000); }

    double mTime = 0;
    bool mIs60Hz = true;
};

}  // namespace mixer
