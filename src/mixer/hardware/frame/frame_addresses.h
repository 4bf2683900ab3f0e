// The frame's address space. Bits 16 to 19 of a backplane address select the slot.
#pragma once

#include <cstdint>

namespace mixer {

inline constexpr std::uint32_t kBackplaneStart = 0xA0000000;
inline constexpr std::uint32_t kBackplaneEnd = 0xAFFFFFFF;
inline constexpr std::uint32_t kControllerStart = 0xC0000000;
inline constexpr std::uint32_t kControllerEnd = 0xCFFFFFFF;
inline constexpr std::uint32_t kAllBoardsAddress = 0xFFFFFFFF;

// Three windows show the same backplane. A pipelined read returns what the read eight cycles earlier fetched;
// a read of the drain window collects such a word without fetching a new one.
inline constexpr std::uint32_t kTransparentWindow = 0xA0000000;
inline constexpr std::uint32_t kDrainWindow = 0xA2000000;
inline constexpr std::uint32_t kPipelinedWindow = 0xA3000000;
inline constexpr std::uint32_t kWindowOffsetMask = 0x00FFFFFF;

// Selects a slot's control registers and its first register window.
inline constexpr std::uint32_t kSlotControlSpace = 0x00800000;

inline constexpr int kSlotShift = 16;

constexpr std::uint32_t SlotOffset(int slot)
{
    return static_cast<std::uint32_t>(slot) << kSlotShift;
}

}  // namespace mixer
