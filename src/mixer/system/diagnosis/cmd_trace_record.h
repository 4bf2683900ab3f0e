// The command trace as it lies in the state area, where it survives a restart and is saved with the state
// files.
#pragma once

#include "mixer/base/bytes.h"
#include "mixer/base/le.h"

#include <array>
#include <cstddef>

namespace mixer {

struct _TCmdTraceEntry
{
    // The length of the whole message, which may be more than the entry holds.
    std::size_t Length() const;
    ByteSpan HeldBytes() const;
    bool IsComplete() const { return Length() <= msgBytes.size(); }
    const char* ArgClassStr(bool longForm) const;

    Le<std::uint32_t> timeStamp;              // calendar seconds
    std::array<std::uint8_t, 20> msgBytes{};  // the start of the wire form
};

struct CmdTraceRecord
{
    static constexpr int kEntries = 100;

    // The stored index may be damaged, so it is only ever used through this.
    int NextIndex() const { return actIndex % kEntries; }
    bool HasWrapped() const { return static_cast<std::uint32_t>(NextIndex()) < logCount; }
    int Count() const { return HasWrapped() ? kEntries : NextIndex(); }

    // From 0 for the oldest.
    const _TCmdTraceEntry& ByAge(int number) const
    {
        return entries[(HasWrapped() ? NextIndex() + number : number) % kEntries];
    }

    std::array<std::uint8_t, 4> unused{};
    Le<std::uint16_t> actIndex;  // the entry that is written next
    Le<std::uint32_t> logCount;  // messages recorded since the last clear
    Le<std::uint32_t> cmdCount;  // messages seen, recorded or not
    std::array<_TCmdTraceEntry, kEntries> entries{};
    std::array<std::uint8_t, 2> padding{};
};

static_assert(Record<CmdTraceRecord> && sizeof(CmdTraceRecord) == 2416);
static_assert(offsetof(CmdTraceRecord, entries) == 14);

}  // namespace mixer
