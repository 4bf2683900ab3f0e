// The messages of the MPK bus, on which several devices share one serial port. The bus controller gives each
// device a logical address, polls it and sends it commands. Start characters, timing and acknowledgements on
// the line are the business of the port's protocol driver.
//
// A controller's frame is: logical address, count of the bytes that follow, command, data, checksum.
#pragma once

#include "framework/base/types.h"

#include <array>
#include <vector>

namespace rse {

// "None" in the supervisor's tables, "all devices" in a frame.
constexpr std::uint8_t kMpkNoAddress = 0xFF;

constexpr std::size_t kMpkMaxFrame = 20;
constexpr std::size_t kMpkMaxReceived = 32;

namespace MpkCommandCode {
enum : std::uint8_t
{
    AssignAddress = 0,
    Reset = 1,
    InitRequest = 3,  // from a device, like the one after next
    InitResponse = 4,
    Restarted = 5,
};
}

enum class MpkControl : std::uint8_t
{
    Message = 2,
    Ack = 4,
    Nack = 5
};

// What a port in controller mode delivers.
struct TMpkMessage
{
    MpkControl control{};
    std::uint8_t logAdr = 0;
    std::uint8_t count = 0;  // data bytes
    std::uint8_t command = 0;
    std::array<std::uint8_t, 12> data{};
};
static_assert(sizeof(TMpkMessage) == 16);

// What a port in tributary mode delivers: the outside controller's frame.
struct TMpkCommand
{
    std::uint8_t logAdr = 0;
    std::uint8_t count = 0;
    std::uint8_t command = 0;
    std::array<std::uint8_t, kMpkMaxReceived - 3> data{};
};
static_assert(sizeof(TMpkCommand) == kMpkMaxReceived);

using MpkFrame = std::vector<std::uint8_t>;

// The byte that brings the sum of `bytes` to 0.
std::uint8_t CalcChecksum(ByteSpan bytes);

// `body` is the command and its data.
MpkFrame MpkControllerFrame(std::uint8_t logAdr, ByteSpan body);

MpkFrame MpkAssignAddressFrame(std::uint32_t physAdr, std::uint8_t logAdr);
MpkFrame MpkInitResponseFrame(std::uint8_t logAdr);
MpkFrame MpkResetFrame(std::uint8_t logAdr);
MpkFrame MpkPollFrame(std::uint8_t logAdr);

// A tributary's frame is a lead byte, its address, data and a checksum that leaves the lead byte out. This
// fills in address and checksum, unless the frame is too short to have them.
MpkFrame MpkTributaryFrame(std::uint8_t logAdr, ByteSpan frame);

}  // namespace rse
