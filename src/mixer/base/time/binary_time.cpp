/*
 * Converts a time between its four binary bytes, a count of fields and BCD. Arithmetic goes
 * through the count: Fields makes it from the bytes, Move shifts it within one day and FromCount
 * splits it again. These steps share one cached field rate, so the same bytes stand for another
 * count once the rate changes.
 */
#include "mixer/base/time/binary_time.h"

namespace mixer {
namespace {

constexpr int kFallbackRate = 50;
constexpr int kSecondsPerDay = 24 * 60 * 60;

int fieldsPerSecond = 0;  // 0 until it is first needed or set
EVideoStandard (*standardSource)() = nullptr;

}  // namespace

TBinaryTime::TBinaryTime(const BcdTime& bcd, bool masked)
{
    if (!masked) {
        *this = TBinaryTime(bcd2bin(bcd[0]), bcd2bin(bcd[1]), bcd2bin(bcd[2]), 2 * bcd2bin(bcd[3]));
        return;
    }
    const int secondField = (bcd[2] & kBcdSecondField) != 0 ? 1 : 0;
    *this =
        TBinaryTime(bcd2bin(bcd[0] & kBcdHoursMask), bcd2bin(bcd[1] & kBcdMinutesMask),
                    bcd2bin(bcd[2] & kBcdSecondsMask), 2 * bcd2bin(bcd[3] & kBcdFramesMask) + secondField);
}

TBinaryTime::TBinaryTime(std::int32_t fieldCount) : TBinaryTime(FromCount(fieldCount)) {}

TBinaryTime::TBinaryTime(std::uint32_t fieldCount) : TBinaryTime(FromCount(fieldCount)) {}

TBinaryTime TBinaryTime::FromCount(std::int64_t fieldCount)
{
    const int rate = FieldsPerSecond();
    // Whole days drop out here. A negative count leaves negative parts, which the byte members
    // turn into large numbers: -1 becomes 255 fields, which IsValid rejects.
    const auto secondOfDay = static_cast<int>(fieldCount / rate % kSecondsPerDay);
    return {secondOfDay / 3600, secondOfDay / 60 % 60, secondOfDay % 60, static_cast<int>(fieldCount % rate)};
}

TBinaryTime& TBinaryTime::Move(std::int64_t fieldCount)
{
    const std::int64_t day = std::int64_t{kSecondsPerDay} * FieldsPerSecond();
    // The first remainder can be negative, so a day is added before the second. At 50 fields,
    // midnight minus 1 gives -1, then 4319999, which is 23:59:59:49.
    return *this = FromCount(((Fields() + fieldCount) % day + day) % day);
}

bool TBinaryTime::IsValid() const
{
    return hours < 24 && minutes < 60 && seconds < 60 && fields < FieldsPerSecond();
}

BcdTime TBinaryTime::ToBcd() const
{
    const auto flaggedSeconds = static_cast<std::uint8_t>(bin2bcd(seconds) | fields % 2 * kBcdSecondField);
    return {bin2bcd(hours), bin2bcd(minutes), flaggedSeconds, bin2bcd(fields / 2)};
}

std::uint32_t TBinaryTime::Fields() const
{
    return ((hours * 60U + minutes) * 60U + seconds) * FieldsPerSecond() + fields;
}

std::int32_t TBinaryTime::Speed() const
{
    constexpr int kOne = 65536;
    constexpr int kStandstill = 5000;
    const int whole = hours * 100 + minutes - kStandstill;
    const int tenThousandths = seconds * 100 + fields / 2;
    // The fraction is added even below standstill: 4999.5000 gives -65536 + 32768 = -32768.
    return whole * kOne + tenThousandths * kOne / 10000;
}

int TBinaryTime::FieldsPerSecond()
{
    // Zero or less counts as unset, so the divisions by the rate never see it.
    if (fieldsPerSecond <= 0) {
        fieldsPerSecond = FieldsPerSecondInit();
    }
    return fieldsPerSecond;
}

int TBinaryTime::FieldsPerSecondInit(int rate)
{
    fieldsPerSecond = rate;
    return rate;
}

void TBinaryTime::SetStandardSource(EVideoStandard (*currentStandard)())
{
    standardSource = currentStandard;
    fieldsPerSecond = 0;
}

int TBinaryTime::FieldsPerSecondInit()
{
    const VideoStandardData* data =
        standardSource != nullptr ? GetVideoStandardData(standardSource()) : nullptr;
    return data != nullptr ? data->fieldsPerSecond : kFallbackRate;
}

BcdTime TBinaryTimeSpeed::ToBcd() const
{
    // Bit 7 of the seconds belongs to a digit here, not to a field flag, since the digits run to
    // 99.
    return {bin2bcd(hours), bin2bcd(minutes), bin2bcd(seconds), bin2bcd(fields / 2)};
}

}  // namespace mixer
