/*
 * Drives the register block that FPGAs are loaded through, and extends its status checks to a
 * group of boards. A group takes masks and status width from one shared TLcaRegisters but reads
 * each member at its own base, so the block that is written to may lie at a different address from
 * those that are read.
 */
#include "mixer/hardware/boards/lca/lca_registers.h"

#include "mixer/hardware/boards/video_board_base.h"
#include "platform/io/console.h"
#include "platform/kernel/task.h"

#include <algorithm>

namespace mixer {

void TLcaRegisters::SelectAndReset(int ticks) const
{
    // The group stays selected after the reset, because the data writes that follow need it;
    // Deselect ends that.
    os::busWrite16(base + kGroupSelect, groupSelect);
    // A reset drives the mask's bits low and then high again: with a mask of 0x01 the register
    // gets 0xFE, then 0x01. The cast cuts the complement, which is an int, back to the register's
    // width.
    os::busWrite8(base + kReset, static_cast<std::uint8_t>(~resetMask));
    os::taskDelay(ticks);
    os::busWrite8(base + kReset, resetMask);
}

std::uint16_t TLcaRegisters::ReadStatus(std::uint32_t address) const
{
    // A byte status is widened with zeros, so on such a block a mask with a bit above 0xFF can
    // never be met.
    return statusWidth == os::BusWidth::Byte ? os::busRead8(address) : os::busRead16(address);
}

void TLcaRegisters::ShowAddresses() const
{
    os::printf("regGroupSelect = 0x%-8.8x\n", base + kGroupSelect);
    os::printf("regInit        = 0x%-8.8x\n", base + kInit);
    os::printf("regDone        = 0x%-8.8x\n", base + kDone);
    os::printf("regReset       = 0x%-8.8x\n", base + kReset);
}

void TLcaRegisters::ShowMasks() const
{
    // Two hex digits for each byte of the status; this relies on the BusWidth values being byte
    // counts.
    const int digits = 2 * static_cast<int>(statusWidth);
    os::printf("groupSelect    = 0x%-4.4x\n", groupSelect);
    os::printf("initMask       = 0x%.*x\n", digits, initMask);
    os::printf("doneMask       = 0x%.*x\n", digits, doneMask);
    os::printf("resetMask      = 0x%-2.2x\n", resetMask);
}

bool CLcaBoardGroup::AwaitInit(const TLcaRegisters& registers, int polls) const
{
    return Await(registers, &TLcaRegisters::InitIsHigh, polls);
}

bool CLcaBoardGroup::AwaitDone(const TLcaRegisters& registers, int polls) const
{
    return Await(registers, &TLcaRegisters::DoneIsHigh, polls);
}

bool CLcaBoardGroup::Await(const TLcaRegisters& registers, bool (TLcaRegisters::*isHigh)(std::uint32_t) const,
                           int polls) const
{
    bool allHigh = false;
    for (; polls > 0 && !allHigh; --polls) {
        // All boards must be high in the same look: one that was high earlier but is low now
        // counts as not ready. Members without a board pass, so a group without boards succeeds at
        // its first look.
        allHigh = std::ranges::all_of(m_members, [&](const Member& member) {
            return member.board == nullptr || (registers.*isHigh)(member.base);
        });
        os::taskDelay(1);
    }
    return allHigh;
}

bool CLcaBoardGroup::AnyPresent() const
{
    return std::ranges::any_of(m_members, [](const Member& member) {
        return member.board != nullptr && member.board->IsBoardPresent();
    });
}

void CLcaBoardGroup::Start(const CDeviceFile* device) const
{
    for (const Member& member : m_members) {
        if (member.board != nullptr) {
            member.board->LCAStart(device);
        }
    }
}

void CLcaBoardGroup::Show(const char* className) const
{
    os::printf("****** %s *******\n", className);
    for (std::size_t position = 0; position < m_members.size(); ++position) {
        if (m_members[position].board != nullptr) {
            os::printf("board%zu : regInit = 0x%-8.8x\n", position,
                       m_members[position].base + TLcaRegisters::kInit);
            os::printf("board%zu : regDone = 0x%-8.8x\n", position,
                       m_members[position].base + TLcaRegisters::kDone);
        }
    }
}

}  // namespace mixer
