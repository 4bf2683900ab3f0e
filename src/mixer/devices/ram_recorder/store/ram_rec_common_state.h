// The records of the RAM recorder store: its settings in the state area, the recorder's network address in
// the environment, and what it knows only while it runs (the transfer selections and the virtual still
// table).
#pragma once

#include "mixer/base/le.h"
#include "mixer/base/time/bcd.h"
#include "mixer/devices/ram_recorder/ram_rec_meta.h"

#include <array>

namespace mixer {

struct _TRamRecCommonOperational
{
    std::array<std::uint8_t, 8> outputCrossbar{};
    std::array<std::uint8_t, 4> architectureGroup{};
    std::array<std::uint8_t, 2> reserved12{};
    std::uint8_t pixTransferChannel = 0;
    std::uint8_t videoKeyMode1 = 0;
    std::uint8_t videoKeyMode2 = 0;
    std::uint8_t videoKeyMode3 = 0;
    std::array<std::uint8_t, 2> reserved18{};
};
static_assert(Record<_TRamRecCommonOperational> && sizeof(_TRamRecCommonOperational) == 20);

struct TRamRecCommonEnvironment
{
    std::array<std::uint8_t, 4> ipAddr{};  // in network order
};
static_assert(Record<TRamRecCommonEnvironment> && sizeof(TRamRecCommonEnvironment) == 4);

// One entry for each still number that the operator sees.
struct TRamRecVirtualStill
{
    Le<std::uint16_t> hwIdx{kRamRecNone};       // the slot of the fill
    Le<std::uint16_t> hwRelation{kRamRecNone};  // the slot of its key
};
static_assert(Record<TRamRecVirtualStill> && sizeof(TRamRecVirtualStill) == 4);

struct _TRamRecCommonOperationalVolatile
{
    std::uint16_t deleteClip = 0;
    std::uint16_t deletedStill = 0;
    std::array<char, kRamRecNameSize> pixTransferWriteClip{};
    std::uint16_t writeClipLength = 0;  // fields
    std::uint16_t pixTransferReadClip = 0;
    std::uint16_t pixTransferReadStill = kRamRecNone;
    std::array<char, kRamRecNameSize> pixTransferWriteStill{};
    std::uint16_t writeStillSlot = kRamRecStillClip;  // 255 while a clip is written
    std::uint16_t renameClip = 0;
    std::uint16_t renameStill = 0;
    std::uint16_t parameterA = 0;
    std::uint16_t parameterB = 0;
    BcdTime freeMem{};
    std::array<TRamRecVirtualStill, kRamRecStillSlots> virtualStills{};

    // The slot of still v, or none for a still number outside the table.
    std::uint16_t HwIdx(std::uint32_t v) const
    {
        return v < kRamRecStillSlots ? virtualStills[v].hwIdx.Get() : kRamRecNone;
    }
    std::uint16_t HwRelation(std::uint32_t v) const
    {
        return v < kRamRecStillSlots ? virtualStills[v].hwRelation.Get() : kRamRecNone;
    }
};

}  // namespace mixer
