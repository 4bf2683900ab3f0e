// The command destinations and objects under which the register map finds its nodes.
#pragma once

#include "mixer/core/objects/cmd_dest_obj.h"

#include <array>
#include <cstddef>

namespace mixer::node_address {

// Within a bank.
constexpr std::uint8_t kBusCorrection = 0x02;
constexpr std::uint8_t kRgbCorrection = 0x04;
constexpr std::uint8_t kComplexWipe1 = 0x10;
constexpr std::uint8_t kComplexWipe2 = 0x11;
constexpr std::uint8_t kFirstKeyWipe = 0x18;
constexpr std::uint8_t kBankBackground = 0x50;
constexpr std::uint8_t kSpecialBus1 = 0x60;

// Groups whose objects count from 1.
constexpr std::uint8_t kAuxBuses = 0x10;
constexpr std::uint8_t kColorBackgrounds = 0x12;

// Groups whose objects count from kFirstChannel.
constexpr std::uint8_t kEffects = 0x13;
constexpr std::uint8_t kRamRecorder = 0x1D;
constexpr std::uint8_t kFirstChannel = 0x10;
constexpr int kChannels = 4;

constexpr _TCmdDestObj kGlobalEffectsChannel{kEffects, 0x18};
constexpr _TCmdDestObj kEffectsProcessor{kEffects, 0x20};
constexpr _TCmdDestObj kAsyncDetector{0x22, 0x11};

constexpr bool IsComplexWipe(std::uint8_t co)
{
    return co == kComplexWipe1 || co == kComplexWipe2;
}

// Null for an index outside the array.
template <typename Node, std::size_t Count>
Node* Element(std::array<Node, Count>& nodes, int index)
{
    return index >= 0 && index < static_cast<int>(Count) ? &nodes[index] : nullptr;
}

}  // namespace mixer::node_address
