// The record chain that a state area and a state file share: records back to back, each a header and its
// data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "mixer/base/le.h"

namespace mixer {

struct StateRecordHeader
{
    std::uint8_t cd = 0;
    std::uint8_t co = 0;
    Le<std::uint32_t> size;
};
static_assert(sizeof(StateRecordHeader) == 6);

struct StateRecord
{
    std::uint8_t cd = 0;
    std::uint8_t co = 0;
    std::span<std::uint8_t> data;
};

struct StateRecordChain
{
    std::vector<StateRecord> records;  // those that lie wholly inside the bytes
    bool intact = false;               // the last record ends exactly where the bytes do
};

StateRecordChain WalkStateRecords(std::span<std::uint8_t> bytes);

}  // namespace mixer
