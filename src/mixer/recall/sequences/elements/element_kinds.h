// The table of the element kinds that a memory file can hold, by type code: which class each code builds.
// The element factory and the shell read it.
#pragma once

#include <cstdint>
#include <span>

namespace mixer {

class CSeqMemoIfc;
class CSequenceObject;

// The element kinds as the panel knows them: the first byte of an element's description, the kind that an
// edit command asks for, and what old memory files hold in place of the type code.
namespace SeqObjKind {
inline constexpr std::uint8_t None = 0;
inline constexpr std::uint8_t SequenceStart = 1;
inline constexpr std::uint8_t SequenceEnd = 2;
inline constexpr std::uint8_t Keyframe = 3;
inline constexpr std::uint8_t ExternSnapshot = 4;
inline constexpr std::uint8_t ExternSequence = 5;
inline constexpr std::uint8_t LoopBegin = 6;
inline constexpr std::uint8_t LoopEnd = 7;
inline constexpr std::uint8_t TransitionLinear = 8;
inline constexpr std::uint8_t TransitionLinear2 = 9;
inline constexpr std::uint8_t TransitionSLinear = 10;
inline constexpr std::uint8_t TransitionTcb = 11;
inline constexpr std::uint8_t TriggerGpo = 12;
inline constexpr std::uint8_t WaitGpi = 13;
inline constexpr std::uint8_t WaitUser = 14;
inline constexpr std::uint8_t WaitTime = 15;
inline constexpr std::uint8_t WaitTimeOfDay = 16;
inline constexpr std::uint8_t WaitMasterTrack = 17;
inline constexpr std::uint8_t Trackframe = 18;
inline constexpr std::uint8_t TriggerTmc = 19;
inline constexpr std::uint8_t WaitTimecode = 20;
inline constexpr std::uint8_t TriggerMakeMemo = 21;
inline constexpr std::uint8_t TriggerPBus = 22;
inline constexpr std::uint8_t TriggerCommand = 23;
}  // namespace SeqObjKind

struct SeqElementKind
{
    std::uint8_t typeCode = 0;
    const char* className = "";
    CSequenceObject* (*make)(CSeqMemoIfc* memo) = nullptr;
};

std::span<const SeqElementKind> SeqElementKinds();

// A new element of the type code for the memory, or null for a code that names no element.
CSequenceObject* MakeSeqElement(std::uint8_t typeCode, CSeqMemoIfc* memo);

}  // namespace mixer
