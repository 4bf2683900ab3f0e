/*
 * Builds the frames of the MPK bus as byte vectors. Commands go through MpkControllerFrame, which
 * adds address, count and checksum, while a poll has neither count nor checksum. A tributary's
 * frame is completed in a copy.
 */
#include "framework/mpk/mpk_messages.h"

#include <numeric>

namespace rse {

std::uint8_t CalcChecksum(ByteSpan bytes)
{
    // Only the low byte of the sum matters: 0x10 and 0x20 add up to 0x30 and give 0xD0.
    return static_cast<std::uint8_t>(0U - std::accumulate(bytes.begin(), bytes.end(), 0U));
}

MpkFrame MpkControllerFrame(std::uint8_t logAdr, ByteSpan body)
{
    // The count includes the checksum, hence the 1. A reset for address 5 becomes 05 02 01 F8.
    MpkFrame frame{logAdr, static_cast<std::uint8_t>(body.size() + 1)};
    for (const std::uint8_t byte : body) {
        frame.push_back(byte);
    }
    frame.push_back(CalcChecksum(frame));
    return frame;
}

MpkFrame MpkAssignAddressFrame(std::uint32_t physAdr, std::uint8_t logAdr)
{
    const auto byte = [physAdr](int shift) { return static_cast<std::uint8_t>(physAdr >> shift); };
    const std::uint8_t body[] = {MpkCommandCode::AssignAddress, byte(24), byte(16), byte(8), byte(0), logAdr};
    // Sent to all, since the device may not have a logical address yet; it recognises itself by
    // the physical one.
    return MpkControllerFrame(kMpkNoAddress, body);
}

MpkFrame MpkInitResponseFrame(std::uint8_t logAdr)
{
    constexpr std::uint8_t body[] = {MpkCommandCode::InitResponse, 1, 0, 0, 0};
    return MpkControllerFrame(logAdr, body);
}

MpkFrame MpkResetFrame(std::uint8_t logAdr)
{
    constexpr std::uint8_t body[] = {MpkCommandCode::Reset};
    return MpkControllerFrame(logAdr, body);
}

MpkFrame MpkPollFrame(std::uint8_t logAdr)
{
    constexpr std::uint8_t kPoll = 0xFF;
    return {logAdr, kPoll};
}

MpkFrame MpkTributaryFrame(std::uint8_t logAdr, ByteSpan frame)
{
    MpkFrame complete(frame.begin(), frame.end());
    if (complete.size() > 2) {
        complete[1] = logAdr;
        // Leaves out the lead byte and the old checksum. The address must be in place before this,
        // as it is part of the sum.
        complete.back() = CalcChecksum(ByteSpan(complete).subspan(1, complete.size() - 2));
    }
    return complete;
}

}  // namespace rse
