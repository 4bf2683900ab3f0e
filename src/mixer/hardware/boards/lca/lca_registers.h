// The register block through which a board's FPGAs are loaded byte by byte, and a group of boards that are
// loaded through one such block at once.
#pragma once

#include "platform/board/bus.h"

#include <array>

namespace mixer {

class CDeviceFile;
class CVideoBoardBase;

struct TLcaRegisters
{
    static constexpr std::uint32_t kGroupSelect = 0x00;
    static constexpr std::uint32_t kInit = 0x10;
    static constexpr std::uint32_t kDone = 0x20;
    static constexpr std::uint32_t kReset = 0x30;
    static constexpr std::uint32_t kData = 0x100;

    std::uint32_t base = 0;
    std::uint16_t groupSelect = 0;
    std::uint16_t initMask = 0;
    std::uint16_t doneMask = 0;
    std::uint8_t resetMask = 0;  // the reset register's value outside a reset
    os::BusWidth statusWidth = os::BusWidth::Word;

    void SelectAndReset(int ticks) const;
    void Deselect() const { os::busWrite16(base + kGroupSelect, 0); }
    std::uint16_t ReadStatus(std::uint32_t address) const;

    // Whether all bits of the mask are set in the block at `blockBase`.
    bool InitIsHigh(std::uint32_t blockBase) const
    {
        return (ReadStatus(blockBase + kInit) & initMask) == initMask;
    }
    bool DoneIsHigh(std::uint32_t blockBase) const
    {
        return (ReadStatus(blockBase + kDone) & doneMask) == doneMask;
    }

    void ShowAddresses() const;
    void ShowMasks() const;
};

class CLcaBoardGroup
{
public:
    // A member without a board is not used.
    struct Member
    {
        std::uint32_t base = 0;
        CVideoBoardBase* board = nullptr;
    };
    using Members = std::array<Member, 4>;

    explicit CLcaBoardGroup(const Members& members) : m_members(members) {}

    // Whether every board shows the status on one of `polls` looks. Each look is followed by a tick's wait.
    bool AwaitInit(const TLcaRegisters& registers, int polls) const;
    bool AwaitDone(const TLcaRegisters& registers, int polls) const;

    bool AnyPresent() const;
    void Start(const CDeviceFile* device) const;
    void Show(const char* className) const;

private:
    bool Await(const TLcaRegisters& registers, bool (TLcaRegisters::*isHigh)(std::uint32_t) const,
               int polls) const;

    Members m_members;
};

}  // namespace mixer
