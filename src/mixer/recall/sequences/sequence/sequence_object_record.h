// The parameters of one sequence element as a panel edits it: the memory's sequence-object keyword parses a
// message into this record, and the sequence's edit commands build, find and change elements with it. Each
// element kind takes the fields it needs and answers its own kind code to the panel. A plain record of the
// command task; it is never stored as it stands.
#pragma once

#include "mixer/base/time/binary_time.h"

#include <array>
#include <cstdint>

namespace mixer {

// The element kinds as the panel names them.
namespace SeqObjKind {
constexpr std::uint8_t None = 0;
constexpr std::uint8_t SequenceStart = 1;
constexpr std::uint8_t SequenceEnd = 2;
constexpr std::uint8_t Keyframe = 3;
constexpr std::uint8_t ExternSnapshot = 4;
constexpr std::uint8_t ExternSequence = 5;
constexpr std::uint8_t LoopBegin = 6;
constexpr std::uint8_t LoopEnd = 7;
constexpr std::uint8_t TransitionLinear = 8;
constexpr std::uint8_t TransitionLinear2 = 9;
constexpr std::uint8_t TransitionSLinear = 10;
constexpr std::uint8_t TransitionTcb =
    11;  // tension, bias, continuity and weight: no element draws this curve
constexpr std::uint8_t TriggerGpo = 12;
constexpr std::uint8_t WaitGpi = 13;
constexpr std::uint8_t WaitUser = 14;
constexpr std::uint8_t WaitTime = 15;
constexpr std::uint8_t WaitTimeOfDay = 16;
constexpr std::uint8_t WaitMasterTrack = 17;
constexpr std::uint8_t Trackframe = 18;
constexpr std::uint8_t TriggerTmc = 19;
constexpr std::uint8_t WaitTimecode = 20;
constexpr std::uint8_t TriggerMakeMemo = 21;
constexpr std::uint8_t TriggerPBus = 22;
constexpr std::uint8_t TriggerCommand = 23;
}  // namespace SeqObjKind

// The edit commands of the sequence-object keyword.
namespace SeqObjOp {
constexpr std::uint8_t Insert = 1;
constexpr std::uint8_t Modify = 2;  // parameters, and a keyframe's data taken anew
constexpr std::uint8_t Delete = 3;
constexpr std::uint8_t ChangeParameters = 4;
constexpr std::uint8_t SEQ_OBJ_OP_CUT = 5;
constexpr std::uint8_t SEQ_OBJ_OP_COPY = 6;
constexpr std::uint8_t Paste = 7;
constexpr std::uint8_t InsertBehind = 8;  // the memory turns it into Insert behind the cursor
constexpr std::uint8_t PasteBehind = 9;   // the memory turns it into Paste behind the cursor
}  // namespace SeqObjOp

// The clipboard number that stands for none: what is deleted is gone.
constexpr std::uint8_t kNoClipboard = 0xFF;

struct TSequenceObject
{
    std::uint16_t seqObjIndex = 0;
    std::uint8_t seqObjType = SeqObjKind::None;
    std::uint32_t holdTime = 0;  // frames
    std::uint32_t duration = 0;  // frames
    TBinaryTime absoluteTime;
    std::uint8_t loopCount = 0;
    std::uint16_t objectIdentity = 0;  // kinds that take a byte use the low byte
    std::uint16_t tension = 0;
    std::uint16_t bias = 0;
    std::uint16_t continuity = 0;
    std::uint16_t weight = 0;
    std::uint32_t tmc = 0;
};

struct TSequenceObjectTriggerCmdName : TSequenceObject
{
    static constexpr std::size_t kNameSize = 32;

    std::array<char, kNameSize> name{};  // terminated
    std::uint32_t ip = 0;
    std::uint16_t port = 0;
    std::uint8_t destination = 0;
};

struct TSequenceObjectTriggerCmd : TSequenceObjectTriggerCmdName
{
    static constexpr std::size_t kCommandSize = 1024;
    // A command trigger's record holds one byte less than the array.
    static constexpr std::size_t kMaxCommandLength = kCommandSize - 1;

    std::uint16_t cmdlen = 0;
    std::array<std::uint8_t, kCommandSize> cmd{};
};

}  // namespace mixer
