// The parameters of one sequence element as the panel edits them and as the memory state keeps the element
// under the cursor. The 36-byte form is also how old memory files begin an element, so it is a record. The
// command trigger's text follows it in the two longer forms, which only live in memory.
#pragma once

#include "mixer/base/le.h"
#include "mixer/base/time/binary_time.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace mixer {

struct TSequenceObject
{
    Le<std::uint16_t> seqObjIndex;  // counted by the sequence
    std::uint8_t seqObjType = 0;    // the element kind
    std::uint8_t spare3 = 0;
    Le<std::uint32_t> holdTime;  // of a keyframe or an extern snapshot
    Le<std::uint32_t> duration;  // in frames: of a transition, of a timed wait
    TBinaryTime absoluteTime;    // a time of day or a timecode
    std::uint8_t loopCount = 0;  // of a loop; the byte parameter of a P-Bus trigger
    std::uint8_t spare17 = 0;
    Le<std::uint16_t> objectIdentity;  // device, GPI or GPO, register, extern sequence
    Le<std::uint16_t> tension;
    Le<std::uint16_t> bias;
    Le<std::uint16_t> continuity;
    Le<std::uint16_t> weight;
    std::array<std::uint8_t, 4> spare28{};
    Le<std::uint32_t> tmc;  // the command of a tape-motion trigger; the value of a P-Bus trigger
};
static_assert(Record<TSequenceObject> && sizeof(TSequenceObject) == 36);
static_assert(offsetof(TSequenceObject, holdTime) == 4 && offsetof(TSequenceObject, duration) == 8);
static_assert(offsetof(TSequenceObject, absoluteTime) == 12 && offsetof(TSequenceObject, loopCount) == 16);
static_assert(offsetof(TSequenceObject, objectIdentity) == 18 && offsetof(TSequenceObject, tension) == 20);
static_assert(offsetof(TSequenceObject, weight) == 26 && offsetof(TSequenceObject, tmc) == 32);

struct TSequenceObjectTriggerCmdName : TSequenceObject
{
    std::array<char, 32> name{};  // zero-terminated
    Le<std::uint32_t> ip;
    Le<std::uint16_t> port;
    std::uint8_t destination = 0;
};

struct TSequenceObjectTriggerCmd : TSequenceObjectTriggerCmdName
{
    static constexpr std::uint16_t kLongestCommand = 1023;

    Le<std::uint16_t> cmdlen;
    std::array<std::uint8_t, 1024> cmd{};
};

}  // namespace mixer
