// How the PP bank moves an external keyer: its key, and its fade to black. Amounts run from 0 to 32767, times
// are those of the automatic transition. Mode 1 is a jump, 2 the start of an automatic transition, 3 one step
// of a move.
#pragma once

#include <cstdint>

namespace mixer {

class CTransiExtKeyIfc
{
public:
    static constexpr int kInterfaceNumber = 0x4338F;

    virtual void SetKeyCompAmount(std::int16_t amount, std::int16_t time, std::uint8_t mode) = 0;
    virtual void SetFtbCompAmount(std::int16_t amount, std::int16_t time, std::uint8_t mode) = 0;

protected:
    ~CTransiExtKeyIfc() = default;
};

}  // namespace mixer
