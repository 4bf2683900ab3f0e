// The records that the RAM recorder keeps with its pictures, as the recorder's controller and the metadata
// file lay them out: the memory map, the clip lengths and trims, and one record for each clip and each still
// slot. The metadata block lies over the board's metadata image, so every field is little-endian with
// alignment 1.
#pragma once

#include "mixer/base/bytes.h"
#include "mixer/base/le.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace mixer {

inline constexpr std::uint8_t kRamRecCd = 0x1D;
inline constexpr std::uint8_t kRamRecFirstChannelCo = 0x10;
inline constexpr std::uint8_t kRamRecCommonCo = 0x20;
inline constexpr int kRamRecChannelCount = 4;

inline constexpr std::uint16_t kRamRecFirstClip = 1;
inline constexpr std::uint16_t kRamRecLastClip = 250;
inline constexpr std::uint16_t kRamRecStillClip = 255;  // the clip that holds the stills, two fields each
inline constexpr std::uint16_t kRamRecStillSlots = 100;
inline constexpr std::uint16_t kRamRecLastStill = kRamRecStillSlots - 1;
inline constexpr std::uint16_t kRamRecNone = 0xFFFF;
inline constexpr std::size_t kRamRecNameSize = 32;
inline constexpr std::size_t kRamRecRemarkSize = 80;

inline constexpr bool IsRamRecClip(std::uint32_t clip)
{
    return clip >= kRamRecFirstClip && clip <= kRamRecLastClip;
}

// The common head of a clip record and a still record.
struct TRamRecClipRecord
{
    static constexpr std::uint32_t kStillReadOut = 0x3;
    static constexpr std::uint32_t kPlayReadOutShift = 2;
    static constexpr std::uint32_t kPlayReadOut = 0x3 << kPlayReadOutShift;
    static constexpr std::uint32_t kOutputBlack = 0x100;

    std::array<char, kRamRecNameSize> name{};
    std::uint8_t version = 0;
    std::uint8_t day = 0;
    std::uint8_t month = 0;
    Le<std::uint16_t> year;
    std::uint8_t hour = 0;
    std::uint8_t minute = 0;
    std::uint8_t second = 0;
    std::array<char, kRamRecRemarkSize> remark{};
    Le<std::uint32_t> mode;
    Le<std::uint32_t> options;
    Le<std::uint32_t> position;
    Le<std::uint32_t> markIn;
    Le<std::uint32_t> markOut;
    Le<std::uint32_t> offset;
    Le<std::uint32_t> loopCount;

    static constexpr std::size_t kDateSize = 7;
    ByteSpan Date() const { return BytesOf(*this).subspan(offsetof(TRamRecClipRecord, day), kDateSize); }
    std::span<std::uint8_t> Date()
    {
        return WritableBytesOf(*this).subspan(offsetof(TRamRecClipRecord, day), kDateSize);
    }
    // The name as far as its field holds it, terminator or not.
    std::string_view Name() const;
    std::string_view Remark() const;
    bool IsUsed() const { return name[0] != 0; }
    // Empties the name, date, remark and version.
    void Clear();
    // Stamps the creation date and time from the board clock.
    void StampNow();
    void SetName(std::string_view text);
    void SetRemark(std::string_view text);
};
static_assert(Record<TRamRecClipRecord> && sizeof(TRamRecClipRecord) == 148);
static_assert(offsetof(TRamRecClipRecord, year) == 35 && offsetof(TRamRecClipRecord, remark) == 40);
static_assert(offsetof(TRamRecClipRecord, mode) == 120 && offsetof(TRamRecClipRecord, loopCount) == 144);

struct TRamRecStillRecord : TRamRecClipRecord
{
    Le<std::uint16_t> virtualStill;
    Le<std::uint16_t> relation;  // the slot of the paired fill or key
    std::uint8_t isKey = 0;
    std::array<std::uint8_t, 3> spare{};
};
static_assert(Record<TRamRecStillRecord> && sizeof(TRamRecStillRecord) == 156);

struct _TRamRecCommonMeta
{
    static constexpr std::size_t kMapEntries = 256;
    static constexpr std::size_t kCheckedSize = 1280;
    static constexpr std::uint16_t kClipLengthMask = 0x1FFF;

    std::array<std::array<std::uint8_t, 2>, kMapEntries> ramMapping{};  // sequence, owner
    std::array<Le<std::uint16_t>, kMapEntries> clipLength{};            // frames, and the recorder's flags
    std::array<std::uint8_t, kMapEntries> trimInfo{};
    Le<std::uint32_t> checksum;
    std::uint8_t changed = 0;  // asks the board to write the block back to the recorder
    std::array<std::uint8_t, 123> unused{};
    std::array<TRamRecClipRecord, 252> clips{};
    std::array<TRamRecStillRecord, kRamRecStillSlots> stills{};

    std::uint16_t ClipFrames(std::uint32_t clip) const
    {
        return clip < kMapEntries ? static_cast<std::uint16_t>(clipLength[clip] & kClipLengthMask) : 0;
    }
    bool HasClip(std::uint32_t clip) const { return IsRamRecClip(clip) && ClipFrames(clip) != 0; }
    void MarkChanged() { changed = 1; }
};
static_assert(Record<_TRamRecCommonMeta> && sizeof(_TRamRecCommonMeta) == 54304);
// The still records make the block a derived layout, so its offsets are checked through the sizes before
// them.
static_assert(sizeof(_TRamRecCommonMeta::ramMapping) + sizeof(_TRamRecCommonMeta::clipLength) +
                  sizeof(_TRamRecCommonMeta::trimInfo) ==
              _TRamRecCommonMeta::kCheckedSize);
static_assert(_TRamRecCommonMeta::kCheckedSize + 4 + 1 + sizeof(_TRamRecCommonMeta::unused) == 1408);
static_assert(1408 + sizeof(_TRamRecCommonMeta::clips) == 38704);

}  // namespace mixer
