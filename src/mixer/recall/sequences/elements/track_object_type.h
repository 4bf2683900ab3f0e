// The types of the track objects into which the elements of a sequence flatten for the edit-list editor.
// The numbers travel in the editor's answers.
#pragma once

#include <cstdint>

namespace mixer {

// What an element's track objects are to the editor.
namespace TrackObjectType {
constexpr std::uint8_t None = 0;
constexpr std::uint8_t Transition = 1;
constexpr std::uint8_t TranSLinear = 2;
constexpr std::uint8_t Timed = 3;           // no element answers it; it counts as timed
constexpr std::uint8_t ExternSequence = 4;  // also the timed segment of a merged answer
constexpr std::uint8_t KeyframePoint = 5;
constexpr std::uint8_t KeyframeHold = 6;
constexpr std::uint8_t LoopBegin = 7;
constexpr std::uint8_t LoopEnd = 8;
constexpr std::uint8_t TriggerGpo = 9;
constexpr std::uint8_t WaitGpi = 10;
constexpr std::uint8_t WaitUser = 11;
constexpr std::uint8_t WaitTime = 12;
constexpr std::uint8_t WaitTimeOfDay = 13;
constexpr std::uint8_t SequenceStart = 14;
constexpr std::uint8_t SequenceEnd = 15;
constexpr std::uint8_t ExternSnapshotPoint = 16;
constexpr std::uint8_t Trigger = 17;
constexpr std::uint8_t TriggerTmc = 18;
constexpr std::uint8_t TimeValue = 19;  // the second object of a TMC trigger or of a timecode wait
constexpr std::uint8_t WaitTimecode = 20;
constexpr std::uint8_t TriggerMakeMemo = 21;
constexpr std::uint8_t TriggerPBus = 22;
constexpr std::uint8_t TriggerCommand = 23;
}  // namespace TrackObjectType

}  // namespace mixer
