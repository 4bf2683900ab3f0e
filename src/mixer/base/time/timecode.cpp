/*
 * Keeps a tape time as one count of fields and derives the numbers from it on demand. The put
 * functions decode byte order and flags, then go through Put, which settles the rate and drop
 * frame before Encode makes the count. getHMS reverses Encode, and the byte and text getters build
 * on it. SetText calls Encode directly and so keeps the rate and the drop-frame setting.
 */
#include "mixer/base/time/timecode.h"

#include <algorithm>

namespace mixer {
namespace {

constexpr std::uint8_t kRate50 = 50;
constexpr std::uint8_t kRate60 = 60;
constexpr std::uint8_t kDropFrameBit = 0x40;

// Drop frame skips the numbers of two frames at the start of every minute but each tenth.
constexpr std::uint32_t kDroppedFields = 4;
constexpr std::uint32_t kFieldsPerShortMinute = 60 * kRate60 - kDroppedFields;
// A short minute has 3596 fields and ten minutes have 35964, as the first of the ten keeps all
// 3600.
constexpr std::uint32_t kFieldsPerTenMinutes = 10 * kFieldsPerShortMinute + kDroppedFields;

// The order in a text and in the low ES form. The 9-pin form runs the other way.
enum Unit
{
    Hours,
    Minutes,
    Seconds,
    Frames
};

constexpr std::array kFormatBits{CTimecode::FHour, CTimecode::FMin, CTimecode::FSec, CTimecode::FFrame};

// The 9-pin form keeps the field flag in another place at each rate.
Unit FieldFlagUnit(std::uint8_t rate)
{
    return rate == kRate50 ? Hours : Seconds;
}

BcdTime Reversed(const BcdTime& bytes)
{
    return {bytes[3], bytes[2], bytes[1], bytes[0]};
}

CTimecode::HMS FromFlaggedBcd(const BcdTime& bytes, Unit fieldFlag)
{
    return {bcd2bin(bytes[Hours] & kBcdHoursMask), bcd2bin(bytes[Minutes] & kBcdMinutesMask),
            bcd2bin(bytes[Seconds] & kBcdSecondsMask), bcd2bin(bytes[Frames] & kBcdFramesMask),
            (bytes[fieldFlag] & kBcdSecondField) != 0};
}

std::uint32_t DigitsOf(std::string_view text)
{
    std::uint32_t value = 0;
    for (const char character : text) {
        if (character >= '0' && character <= '9') {
            value = value * 10 + (character - '0');
        }
    }
    return value;
}

}  // namespace

CTimecode::CTimecode(const HMS& time, std::uint8_t rate, bool dropFrame)
{
    Put(time, rate, dropFrame);
}

CTimecode CTimecode::FromBcd(const BcdTime& time, std::uint8_t rate, bool dropFrame)
{
    return {{bcd2bin(time[Hours]), bcd2bin(time[Minutes]), bcd2bin(time[Seconds]), bcd2bin(time[Frames])},
            rate,
            dropFrame};
}

void CTimecode::setDrpFrm(bool on)
{
    // The count stays as it is and only its numbering changes: field 3600 at rate 60 reads
    // 00:01:00:00 without drop frame and 00:01:00:02 with it.
    m_dropFrame = on && m_rate == kRate60;
}

void CTimecode::Put(const HMS& time, std::uint8_t rate, bool dropFrame)
{
    // getHMS divides by the rate, so 0 is replaced. The rate must be set before setDrpFrm, which
    // tests it, and both before Encode.
    m_rate = rate != 0 ? rate : kRate50;
    setDrpFrm(dropFrame);
    Encode(time.hours, time.minutes, time.seconds, 2 * time.frames + (time.secondField ? 1 : 0));
}

void CTimecode::Encode(std::uint32_t hours, std::uint32_t minutes, std::uint32_t seconds,
                       std::uint32_t fields)
{
    const std::uint32_t allMinutes = hours * 60 + minutes;
    // Each minute so far, except every tenth, has skipped four numbers. One hour has 60 - 6 = 54
    // such minutes, so 216 fields are taken off.
    const std::uint32_t dropped = m_dropFrame ? (allMinutes - allMinutes / 10) * kDroppedFields : 0;
    m_count = static_cast<std::int32_t>((allMinutes * 60 + seconds) * m_rate + fields - dropped);
    m_valid = true;
}

CTimecode::HMS CTimecode::getHMS() const
{
    auto number = static_cast<std::uint32_t>(m_count);
    if (m_dropFrame) {
        // The first minute of the ten is four fields longer, hence the subtraction below; the
        // lower limit keeps that from wrapping for fields 0 to 3. Field 3599 is still in minute 0,
        // while 3600 counts one short minute and becomes number 3604.
        const std::uint32_t intoTenMinutes = std::max(number % kFieldsPerTenMinutes, kDroppedFields);
        const std::uint32_t shortMinutes =
            9 * (number / kFieldsPerTenMinutes) + (intoTenMinutes - kDroppedFields) / kFieldsPerShortMinute;
        number += shortMinutes * kDroppedFields;
    }
    const std::uint32_t seconds = number / m_rate;
    const std::uint32_t field = number % m_rate;
    return {seconds / 3600, static_cast<std::uint8_t>(seconds / 60 % 60),
            static_cast<std::uint8_t>(seconds % 60), static_cast<std::uint8_t>(field / 2), field % 2 != 0};
}

BcdTime CTimecode::getBcdHMS() const
{
    const HMS time = getHMS();
    return {bin2bcd(time.hours % 99), bin2bcd(time.minutes), bin2bcd(time.seconds), bin2bcd(time.frames)};
}

void CTimecode::putHMS(const std::array<std::uint8_t, 4>& time, std::uint8_t rate, bool dropFrame)
{
    const auto [hours, minutes, seconds, fields] = time;
    Put({hours, minutes, seconds, static_cast<std::uint8_t>(fields / 2), fields % 2 != 0}, rate, dropFrame);
}

void CTimecode::putSONY(const BcdTime& bytes, std::uint8_t rate)
{
    const BcdTime time = Reversed(bytes);
    Put(FromFlaggedBcd(time, FieldFlagUnit(rate)), rate, (time[Frames] & kDropFrameBit) != 0);
}

void CTimecode::putESlow(const BcdTime& bytes, std::uint8_t rate)
{
    Put(FromFlaggedBcd(bytes, Seconds), rate, (bytes[Frames] & kDropFrameBit) != 0);
}

void CTimecode::putEShigh(const EsHigh& bytes, std::uint8_t rate)
{
    putESlow({bytes[0], bytes[1], bytes[2], bytes[3]}, rate);
    // putESlow leaves these two bytes alone, so they last until SetText clears them or another
    // high form arrives.
    m_extra = {bytes[4], bytes[5]};
}

// With the drop-frame flag, but not yet the field flag.
BcdTime CTimecode::TimeOfDay() const
{
    BcdTime bytes = getBcdHMS();
    // Up to 23 the hours leave the two top bits free for flags, which the modulo 99 of getBcdHMS
    // would not.
    bytes[Hours] = bin2bcd(getHMS().hours % 24);
    bytes[Frames] |= m_dropFrame ? kDropFrameBit : 0;
    return bytes;
}

BcdTime CTimecode::getSONY() const
{
    BcdTime bytes = TimeOfDay();
    // The flag goes in before the bytes are reversed, because Unit counts from the hours.
    bytes[FieldFlagUnit(m_rate)] |= getHMS().secondField ? kBcdSecondField : 0;
    return Reversed(bytes);
}

BcdTime CTimecode::getESlow() const
{
    BcdTime bytes = TimeOfDay();
    bytes[Seconds] |= getHMS().secondField ? kBcdSecondField : 0;
    return bytes;
}

CTimecode::EsHigh CTimecode::getEShigh() const
{
    const BcdTime low = getESlow();
    return {low[0], low[1], low[2], low[3], m_extra[0], m_extra[1]};
}

std::string CTimecode::GetText(std::uint16_t format) const
{
    const BcdTime time = getBcdHMS();
    std::string text;
    for (const Unit unit : {Hours, Minutes, Seconds, Frames}) {
        if ((format & kFormatBits[unit]) == 0) {
            continue;
        }
        text += text.empty() ? "  " : ":  ";
        if (m_valid) {
            bcdToAscii(&text[text.size() - 2], time[unit]);
        }
    }
    return text;
}

void CTimecode::SetText(std::string_view text, std::uint16_t format)
{
    if ((format & FFreeForm) == 0) {
        // The selected parts then all read as 0, and the time is still set to zero and made valid.
        text = {};
    }
    std::array<std::uint32_t, 4> values{};
    for (const Unit unit : {Frames, Seconds, Minutes, Hours}) {
        if ((format & kFormatBits[unit]) == 0) {
            continue;
        }
        const std::size_t separator = text.find_last_of(":.");
        // Without a separator find_last_of gives npos, and npos + 1 is 0, so the whole rest is
        // taken and the parts further left become 0. With all parts selected, "12:30" is 12
        // seconds and 30 frames.
        values[unit] = DigitsOf(text.substr(separator + 1));
        text = text.substr(0, separator != text.npos ? separator : 0);
    }
    m_extra = {};
    Encode(values[Hours], values[Minutes], values[Seconds], 2 * values[Frames]);
}

}  // namespace mixer
