// The key memories as they lie in the application state area and in "keymem.bin": one slot for each input.
#pragma once

#include "mixer/application/settings/input_table.h"
#include "mixer/base/bytes.h"
#include "mixer/base/le.h"
#include "mixer/core/objects/cmd_dest_obj.h"

#include <array>

namespace mixer {

// In a slot's save area, in front of each object's settings.
struct TKeyMemRecordHead
{
    _TCmdDestObj cdCo;
    Le<std::uint32_t> size;
};

struct TKeyMemEntryHeader
{
    std::uint8_t input = 0;
    std::array<std::uint8_t, 3> reserved{};
    Le<std::uint32_t> storedObjs;
    Le<std::uint32_t> usedSize;
    Le<std::uint32_t> spare;
};

struct TKeyMemEntry
{
    static constexpr std::size_t kSaveAreaSize = 432;

    TKeyMemEntryHeader entryHeader;
    std::array<std::uint8_t, kSaveAreaSize> saveArea{};
};

struct TKeyMemHeader
{
    Le<std::uint32_t> inputs = kSpareInputIndex;
    Le<std::uint32_t> saveAreaSize = TKeyMemEntry::kSaveAreaSize;
    std::array<std::uint8_t, 40> reserved{};
    std::array<char, 4> marker{'Y', 'R', 'T', '\0'};
};

struct TKeyMemFrame
{
    TKeyMemHeader header;
    std::array<TKeyMemEntry, kSpareInputIndex> memEntry{};
};
static_assert(Record<TKeyMemFrame> && sizeof(TKeyMemFrame) == 79796 && sizeof(TKeyMemEntry) == 448);

}  // namespace mixer
