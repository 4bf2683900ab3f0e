// The three windows through which the software and the RAM recorder's FPGA talk: commands, status, and the
// metadata that survives with the clips. The main board moves them through the recorder's ports.
#pragma once

#include "mixer/hardware/registers/field.h"

#include <array>
#include <cstddef>

namespace mixer {

constexpr int kRamRecorderChannels = 4;

// The word and its flags share storage: outputBlack is bit 8 (0x100) and sourceBlack is bit 9
// (0x200). TLogRamRecChannel::SetSrc sets the latter.
union BFD_RAM_REC_Options
{
    std::uint32_t word;
    Field<8, 1, std::uint32_t> outputBlack;
    Field<9, 1, std::uint32_t> sourceBlack;
};

// Member order and sizes are the layout of the window itself, and PrintState also walks them as
// consecutive words, so a member cannot be moved or resized alone.
struct TLogRamRecOutQSD
{
    struct Channel
    {
        std::uint32_t TMCCounter;
        std::uint32_t TMC;
        std::uint32_t clipId;
        std::uint32_t mode;
        BFD_RAM_REC_Options options;
        std::uint32_t speed;
        std::uint32_t position;
        std::uint32_t markIn;
        std::uint32_t markOut;
        std::uint32_t offset;
        std::uint32_t loopCount;
        std::uint32_t recordLength;
    };

    std::uint32_t videoStandard;
    std::uint32_t SODIMMConfig_0;
    std::uint32_t SODIMMConfig_1;
    std::uint32_t spare_0;
    std::uint32_t CommandCounter;
    std::uint32_t Command;
    std::uint32_t CommandClipId;
    std::uint32_t CommandClipLength;
    std::array<Channel, kRamRecorderChannels> channel;
};

// Eight words make 32 bytes, and four channels of 48 bytes add 192.
static_assert(sizeof(TLogRamRecOutQSD) == 224);

// How the recorder's memory is shared out among the clips.
struct TRamRecClipTables
{
    static constexpr std::size_t kEntries = 256;

    // The length fills bits 0 to 12, at most 8191, and the kind bits 13 to 15: 0x2005 is length 5
    // of kind 1.
    union ClipLength
    {
        std::uint16_t word;
        Field<0, 13> length;
        Field<13, 3> kind;
    };

    std::array<std::array<std::uint8_t, 2>, kEntries> ramMapping;
    std::array<ClipLength, kEntries> clipLength;
    std::array<std::uint8_t, 0x100> reserved;
};

struct TLogRamRecInQSD
{
    struct Channel
    {
        std::uint32_t updateCounter;
        std::uint32_t currentNewClipID;
        std::uint32_t currentState;
        std::uint32_t currentPosition;
    };

    TRamRecClipTables tables;
    std::uint32_t ramMappingUpdateCounter;
    std::uint32_t clipLengthUpdateCounter;
    // Holds the place of a word, which keeps framesPerRamAllocUnit at offset 0x50C.
    std::uint32_t reserved;
    std::uint32_t framesPerRamAllocUnit;
    std::uint32_t numRamAllocationUntits;
    std::uint32_t createdClipID;
    std::uint32_t HostMemoryStartAddress;
    std::uint32_t spare_0;
    std::array<Channel, kRamRecorderChannels> channel;
};

// The tables take 0x500 bytes and the eight words 0x20, so the channels start at 0x520; four of 16
// bytes bring the total to 1376.
static_assert(sizeof(TLogRamRecInQSD) == 1376 && offsetof(TLogRamRecInQSD, channel) == 0x520);

struct TLogRamRecMetaQSD
{
    TRamRecClipTables tables;
    std::array<std::uint8_t, 0xD000> driverData;
};

// The tables' 1280 bytes plus the 53248 of driverData. The tables come first here as in the
// in-window, so PrintClipTables serves both.
static_assert(sizeof(TLogRamRecMetaQSD) == 54528);

}  // namespace mixer
