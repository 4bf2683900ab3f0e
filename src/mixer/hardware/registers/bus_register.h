// A 16-bit register that bypasses the images: every access reaches the board at once, and the refresh never
// repeats it. Until it has an address it reads 0 and ignores writes.
#pragma once

#include "mixer/hardware/registers/board_addresses.h"
#include "platform/board/bus.h"

#include <cstdint>

namespace mixer {

class BusRegister
{
public:
    BusRegister() = default;
    explicit BusRegister(std::uint32_t backplaneAddress) : m_address(board_address::kBus + backplaneAddress)
    {
    }

    std::uint32_t BusAddress() const { return m_address; }

    std::uint16_t Read() const { return ReadAt(0); }

    void Write(std::uint16_t value) const { WriteAt(0, value); }

    // For a window of consecutive words that starts at this register.
    std::uint16_t ReadAt(std::uint32_t word) const
    {
        return m_address != 0 ? os::busRead16(m_address + 2 * word) : 0;
    }

    void WriteAt(std::uint32_t word, std::uint16_t value) const
    {
        if (m_address != 0) {
            os::busWrite16(m_address + 2 * word, value);
        }
    }

private:
    std::uint32_t m_address = 0;
};

}  // namespace mixer
