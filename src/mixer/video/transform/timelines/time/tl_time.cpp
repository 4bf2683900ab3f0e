/*
 * Converts between the unit count of a time and hours, minutes, seconds, frames and fields. Whole
 * seconds count 300 units in either standard, and only the part within a second depends on the
 * field rate. The rate must therefore be set before a timecode is written or read, since changing
 * it later leaves the stored units as they are.
 */
#include "mixer/video/transform/timelines/time/tl_time.h"

#include "mixer/base/time/binary_time.h"
#include "platform/io/console.h"

#include <cmath>

namespace mixer {

void CTLTime::fieldIncrementVariable(float speed)
{
    // Example: half a field at 60 Hz adds 300 * 0.5 / 60 = 2.5 units, at 50 Hz 3 units. A negative
    // speed moves the time back.
    const double fieldsPerSecond = mIs60Hz ? 60 : 50;
    mTime += kUnitsPerSecond * speed / fieldsPerSecond;
}

void CTLTime::setTimecode(std::uint16_t hours, std::uint16_t minutes, std::uint16_t seconds,
                          std::uint16_t frames, std::uint16_t field)
{
    // In 64 bits: 32 would overflow from about 1,989 hours on.
    const std::int64_t wholeSeconds = (std::int64_t{hours} * 60 + minutes) * 60 + seconds;
    // A frame is two fields. 1 second, 10 frames, field 1 makes 21 fields: 300 + 21 * 5 = 405
    // units at 60 Hz, 300 + 21 * 6 = 426 at 50 Hz. The parts are not range-checked; too many
    // frames simply run on into the next second.
    const std::int64_t fields = 2 * std::int64_t{frames} + field;
    mTime = static_cast<double>(wholeSeconds * 300 + fields * fieldUnits());
}

void CTLTime::setTimecodeShort(std::uint16_t seconds, std::uint16_t frames, std::uint16_t field)
{
    setTimecode(0, 0, seconds, frames, field);
}

void CTLTime::setTimecode(const TBinaryTime& time)
{
    const std::int64_t wholeSeconds = (std::int64_t{time.hours} * 60 + time.minutes) * 60 + time.seconds;
    // Here the fields already count through the whole second, so they are not doubled as frames
    // are.
    mTime = static_cast<double>(wholeSeconds * 300 + std::int64_t{time.fields} * fieldUnits());
}

void CTLTime::getTimecode(std::uint16_t& hours, std::uint8_t& minutes, std::uint8_t& seconds,
                          std::uint8_t& frames, std::uint8_t& field) const
{
    // The half unit makes the truncation round: 104.9 units count as 105, which is field 21 at 60
    // Hz, where plain truncation would give field 20.
    const auto unitsIntoSecond = static_cast<std::int32_t>(std::fmod(mTime + 0.5, kUnitsPerSecond));
    const std::int32_t fields = unitsIntoSecond / fieldUnits();
    frames = static_cast<std::uint8_t>(fields / 2);
    field = static_cast<std::uint8_t>(fields % 2);
    const auto wholeSeconds = static_cast<std::uint32_t>(mTime / kUnitsPerSecond);
    const std::uint32_t second = wholeSeconds % 60;
    seconds = static_cast<std::uint8_t>(second);
    // Example: 3725 seconds leave second 5; 3720 / 60 = 62 gives minute 2, and the next line gives
    // hour 1.
    minutes = static_cast<std::uint8_t>(((wholeSeconds - second) / 60) % 60);
    hours = static_cast<std::uint16_t>((wholeSeconds - second) / 60 / 60);
}

void CTLTime::getTimecode(TBinaryTime& time) const
{
    std::uint16_t hours = 0;
    std::uint8_t frames = 0;
    std::uint8_t field = 0;
    getTimecode(hours, time.minutes, time.seconds, frames, field);
    time.hours = static_cast<std::uint8_t>(hours);
    time.fields = static_cast<std::uint8_t>(2 * frames + field);
}

void CTLTime::showTimecode() const
{
    std::uint16_t hours = 0;
    std::uint8_t minutes = 0;
    std::uint8_t seconds = 0;
    std::uint8_t frames = 0;
    std::uint8_t field = 0;
    getTimecode(hours, minutes, seconds, frames, field);
    os::printf("\t%u\t%u\t%u\t%u\t%u\n", hours, minutes, seconds, frames, field);
    os::printf("mTime=%f\n", mTime);
}

// Overwrites the time and leaves it at the last step, so it must not run on a time still in use.
void CTLTime::testTimecode()
{
    os::printf(mIs60Hz ? "**********CTLTime TEST 60HZ********\n" : "**********CTLTime TEST 50HZ********\n");
    os::printf("ticks     hours     min     sec     frames     fields\n");
    const int fieldsPerSecond = mIs60Hz ? 60 : 50;
    struct Mark
    {
        const char* title;
        int seconds;
    };
    constexpr Mark kMarks[] = {
        {"Sec 2", 2}, {"Min 1", 60}, {"Min 2", 120}, {"Hour 1", 3600}, {"Hour 2", 7200}};
    constexpr int kStepsShown = 4;
    mTime = 0;
    // Two hours at 60 Hz are 432000 fields; the 3 extra steps carry the loop past the last mark.
    // At 50 Hz it runs beyond two hours.
    for (int step = 0; step < 432003; ++step) {
        fieldIncrement();
        bool show = step < fieldsPerSecond + 3;
        for (const Mark& mark : kMarks) {
            // The time is stepped before it is shown, so step n shows n + 1 fields. For 2 seconds
            // at 60 Hz, steps 117 to 120 show fields 118 to 121, with the carry at step 119.
            const int first = mark.seconds * fieldsPerSecond - 3;
            if (step == first) {
                os::printf("%s\n", mark.title);
            }
            show = show || (step >= first && step < first + kStepsShown);
        }
        if (show) {
            os::printf("%d", step);
            showTimecode();
        }
    }
}

}  // namespace mixer
