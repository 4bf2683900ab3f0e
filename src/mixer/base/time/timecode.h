// Tape timecode, as edit controllers and recorders exchange it: a count of fields at 50 or 60 a second, with
// drop-frame numbering at 60. A frame is two fields.
#pragma once

#include "mixer/base/time/bcd.h"

#include <string>
#include <string_view>

namespace mixer {

class CTimecode
{
public:
    // In binary. The hours are not limited to a day.
    struct HMS
    {
        std::uint32_t hours = 0;
        std::uint8_t minutes = 0;
        std::uint8_t seconds = 0;
        std::uint8_t frames = 0;
        bool secondField = false;

        bool operator==(const HMS&) const = default;
    };

    // The low form of the ES bus and two bytes that are carried along.
    using EsHigh = std::array<std::uint8_t, 6>;

    // The parts of a text.
    static constexpr std::uint16_t FHour = 0x01;
    static constexpr std::uint16_t FMin = 0x02;
    static constexpr std::uint16_t FSec = 0x04;
    static constexpr std::uint16_t FFrame = 0x08;
    static constexpr std::uint16_t FFreeForm = 0x20;  // SetText reads nothing without it

    // The rate is in fields a second. Drop frame counts only at 60.
    CTimecode(const HMS& time, std::uint8_t rate, bool dropFrame);

    // From BCD hours, minutes, seconds and frames.
    static CTimecode FromBcd(const BcdTime& time, std::uint8_t rate, bool dropFrame);

    std::int32_t Fields() const { return m_count; }
    HMS getHMS() const;

    // Hours (modulo 99), minutes, seconds and frames.
    BcdTime getBcdHMS() const;

    // From binary hours, minutes, seconds and fields within the second.
    void putHMS(const std::array<std::uint8_t, 4>& time, std::uint8_t rate, bool dropFrame);

    // The byte forms of the protocols; their hours wrap at 24. Reading one makes the timecode valid.
    void putSONY(const BcdTime& bytes, std::uint8_t rate);
    void putESlow(const BcdTime& bytes, std::uint8_t rate);
    void putEShigh(const EsHigh& bytes, std::uint8_t rate);
    BcdTime getSONY() const;
    BcdTime getESlow() const;
    EsHigh getEShigh() const;

    // Two digits for each selected part, or two blanks when the timecode is invalid, with colons between.
    std::string GetText(std::uint16_t format) const;

    // Reads the selected parts from the end of the text backwards; ':' and '.' separate them.
    void SetText(std::string_view text, std::uint16_t format);

    bool getDrpFrm() const { return m_dropFrame; }
    void setDrpFrm(bool on);
    bool getValid() const { return m_valid; }
    void setValid(bool valid) { m_valid = valid; }

private:
    void Put(const HMS& time, std::uint8_t rate, bool dropFrame);
    void Encode(std::uint32_t hours, std::uint32_t minutes, std::uint32_t seconds, std::uint32_t fields);
    BcdTime TimeOfDay() const;

    std::int32_t m_count = 0;  // fields since 00:00:00:00
    std::array<std::uint8_t, 2> m_extra{};
    std::uint8_t m_rate = 50;
    bool m_dropFrame = false;
    bool m_valid = true;
};

}  // namespace mixer
