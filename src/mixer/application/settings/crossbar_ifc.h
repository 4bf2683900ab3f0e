// What the half-bank coupling asks of a bank's crossbar.
#pragma once

#include <cstdint>

namespace mixer {

class CCrossbarIfc
{
public:
    static constexpr int kInterfaceNumber = 0x1830C8;

    // False when coupling the half bank to `bank` in that mode would make a bank feed itself.
    virtual bool IsCoupledModeValid(std::uint8_t mode, std::uint8_t bank) = 0;

protected:
    ~CCrossbarIfc() = default;
};

}  // namespace mixer
