// The information block of a memory file, behind its text header and in front of the register's record: what
// kind of object the register holds, its flags, when it was written, its protection and its effect duration.
// A file format: 144 bytes, little-endian, no alignment. The memory keeps a larger copy with the register's
// names (CFileInfoMemo).
#pragma once

#include "mixer/base/le.h"
#include "mixer/base/time/binary_time.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>

namespace mixer {

// The creation time as the calendar breaks it down: seconds, minutes, hours, day of the month, month (0 to
// 11), years since 1900, day of the week, day of the year, daylight saving.
struct TFileTime
{
    std::array<Le<std::int32_t>, 9> fields{};

    static TFileTime From(const std::tm& time);
};
static_assert(Record<TFileTime> && sizeof(TFileTime) == 36);

struct CFileInfo
{
    static constexpr std::size_t kNameField = 32;

    std::array<std::uint8_t, 12> magic{};  // the same in every file; no reader looks at it
    std::uint8_t type = 0;                 // 1 snapshot, 2 sequence, 3 advanced timeline
    std::uint8_t americanized = 0;
    std::uint8_t dualModeEdit = 0;
    std::uint8_t reserved15 = 0;
    TFileTime created;
    std::array<std::uint8_t, 12> reserved52{};
    std::uint8_t protection = 0;  // 0: not protected
    std::array<char, kNameField> name1{};
    std::array<char, kNameField> name2{};
    std::array<std::uint8_t, 7> reserved129{};
    TBinaryTime effectDuration;
    std::array<std::uint8_t, 4> reserved140{};

    // The name fields as C strings: a field that starts with its length (0 to 31) is converted in place, one
    // without a terminator, or with a first byte of 128 or more, reads as empty.
    void ConvertNames();
};
static_assert(Record<CFileInfo> && sizeof(CFileInfo) == 144);
static_assert(offsetof(CFileInfo, type) == 12 && offsetof(CFileInfo, created) == 16);
static_assert(offsetof(CFileInfo, protection) == 64 && offsetof(CFileInfo, name1) == 65);
static_assert(offsetof(CFileInfo, name2) == 97 && offsetof(CFileInfo, effectDuration) == 136);

// A register's information with its names, as the memory keeps it.
struct CFileInfoMemo
{
    CFileInfo info;
    std::array<char, 5> shortName{};
    std::array<char, 9> normName{};
    std::array<char, 32> longName{};
    std::array<char, 128> text{};

    // The default names of register `reg` holding an object of `type`; the text is cleared.
    void ResetNames(std::uint8_t reg, std::uint8_t type);
    // Each of the first three names that is still the old register's default becomes the new one's.
    void UpdateNames(std::uint8_t oldReg, std::uint8_t newReg, std::uint8_t oldType, std::uint8_t newType);
};

}  // namespace mixer
