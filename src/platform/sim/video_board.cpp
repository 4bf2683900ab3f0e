/*
 * Models a board as a flat array of registers, with side effects on the addresses that are
 * declared as ports. BusRead and BusWrite cut a block into plain stretches, copied whole by Load
 * and Store, and port cycles, which go one at a time through the virtual ReadPort and WritePort.
 * Those drive the FPGAs' reset and data inputs and the two I2C lines. Status registers are
 * read-only from the bus: Store steps around them, and Set16 is the way to change them.
 */
#include "platform/sim/video_board.h"

#include "platform/board/i2c.h"

#include <algorithm>
#include <cstring>

namespace os::sim {

namespace {

constexpr std::size_t kAddressSpace = 0x20000;

constexpr std::uint32_t kFpgaSelect = 0x000;
constexpr std::uint32_t kFpgaInit = 0x010;
constexpr std::uint32_t kFpgaDone = 0x020;
constexpr std::uint32_t kFpgaReset = 0x030;
constexpr std::uint32_t kFpgaData = 0x100;
constexpr std::uint32_t kI2cData = 0x200;
constexpr std::uint32_t kI2cClock = 0x210;
constexpr std::uint32_t kBoardStatus = 0x240;
constexpr std::uint32_t kPresence = 0x242;
constexpr std::uint32_t kStatusAndPresenceSize = 6;

constexpr std::uint8_t kNotInReset = 0x80;
constexpr std::uint16_t kI2cLineBit = 0x0001;
constexpr std::uint16_t kFirstPositionPresent = 0x02;

}  // namespace

VideoBoard::VideoBoard(int numFpgas) : m_registers(kAddressSpace), m_fpgas(static_cast<std::size_t>(numFpgas))
{
    // One range spans all the ports, from the FPGA selection through the I2C clock word. Addresses
    // in between without an effect of their own still behave as registers, by way of ReadPort and
    // WritePort.
    AddPorts({kFpgaSelect, kI2cClock + 2 - kFpgaSelect});
    AddStatusRegisters({kBoardStatus, kStatusAndPresenceSize});
    // Set16 is needed here, since this word lies among the status registers that Store skips.
    Set16(kPresence, kFirstPositionPresent);
}

// Stores the low byte first and bypasses both ports and status protection. An address outside the
// register space throws.
void VideoBoard::Set16(std::uint32_t address, std::uint16_t value)
{
    m_registers.at(address) = static_cast<std::uint8_t>(value);
    m_registers.at(address + 1) = static_cast<std::uint8_t>(value >> 8);
}

void VideoBoard::SetBits16(std::uint32_t address, std::uint16_t bits, bool on)
{
    const std::uint16_t value = Read16(address);
    Set16(address, static_cast<std::uint16_t>(on ? value | bits : value & ~bits));
}

I2cDevice& VideoBoard::Eeprom()
{
    return m_i2c.Device(kI2cEepromDevice);
}

// Blanking goes through Store, so the status registers keep their values while the rest becomes 0.
void VideoBoard::Pull()
{
    m_plugged = false;
    m_i2c.SetPowered(false);
    for (sim::Fpga& fpga : m_fpgas) {
        fpga.HoldInReset();
    }
    const std::vector<std::uint8_t> blank(kAddressSpace);
    Store(0, blank.data(), blank.size());
}

// Restores power only: the registers stay blank and the FPGAs stay in reset until the bus writes
// to them.
void VideoBoard::Plug()
{
    m_plugged = true;
    m_i2c.SetPowered(true);
}

// The cycles of a block run in address order; the stretches between those that start in a port are plain
// registers, and go as one copy.
void VideoBoard::BusRead(std::uint32_t address, std::uint8_t* buffer, std::size_t size, BusWidth width)
{
    const auto step = static_cast<std::size_t>(width);
    for (std::size_t done = 0; done < size;) {
        // Zero means that a port cycle is due right here; otherwise the stretch ends where the
        // next one starts.
        const std::size_t plain = PlainBytes(address + done, size - done, step);
        if (plain > 0) {
            Load(static_cast<std::uint32_t>(address + done), buffer + done, plain);
            done += plain;
        } else {
            PortRead(static_cast<std::uint32_t>(address + done), buffer + done, step, width);
            done += step;
        }
    }
}

void VideoBoard::BusWrite(std::uint32_t address, const std::uint8_t* data, std::size_t size, BusWidth width)
{
    const auto step = static_cast<std::size_t>(width);
    for (std::size_t done = 0; done < size;) {
        const std::size_t plain = PlainBytes(address + done, size - done, step);
        if (plain > 0) {
            Store(static_cast<std::uint32_t>(address + done), data + done, plain);
            done += plain;
        } else {
            PortWrite(static_cast<std::uint32_t>(address + done), data + done, step, width);
            done += step;
        }
    }
}

// The address stays the same for the whole block, so each cycle reads the same port again.
void VideoBoard::PortRead(std::uint32_t address, std::uint8_t* buffer, std::size_t size, BusWidth width)
{
    const auto step = static_cast<std::size_t>(width);
    for (std::size_t done = 0; done < size; done += step) {
        const std::uint32_t value = ReadPort(address, width);
        // Takes the low-order bytes of the value, which relies on a little-endian host.
        std::memcpy(buffer + done, &value, step);
    }
}

// Repeats on one address, as PortRead does; a block written to the FPGA data port thus feeds its
// bytes in order.
void VideoBoard::PortWrite(std::uint32_t address, const std::uint8_t* data, std::size_t size, BusWidth width)
{
    const auto step = static_cast<std::size_t>(width);
    for (std::size_t done = 0; done < size; done += step) {
        std::uint32_t value = 0;
        std::memcpy(&value, data + done, step);
        WritePort(address, value, width);
    }
}

std::uint32_t VideoBoard::ReadPort(std::uint32_t address, BusWidth width)
{
    switch (address) {
    case kFpgaInit:
        return FpgaBits(&sim::Fpga::Init);
    case kFpgaDone:
        return FpgaBits(&sim::Fpga::Done);
    case kI2cData:
        return m_i2cLines.Data() ? kI2cLineBit : 0;
    default:
        // Starts at 0 because Load leaves the value untouched when the address lies outside the
        // register space.
        std::uint32_t value = 0;
        Load(address, &value, static_cast<std::size_t>(width));
        return value;
    }
}

void VideoBoard::WritePort(std::uint32_t address, std::uint32_t value, BusWidth width)
{
    // The value is stored before it takes effect, so that ports without a read of their own read
    // back what was written, and the FPGA selection is there for later writes.
    Store(address, &value, static_cast<std::size_t>(width));
    if (address == kFpgaSelect) {
        // A byte written here is the first reset register: while it is set, the second one reaches every
        // FPGA of the board, not only the selected ones. A word is the group selection alone.
        m_resetAll = width == BusWidth::Byte && static_cast<std::uint8_t>(value) != 0;
    } else if (address == kFpgaReset || address == kFpgaData) {
        WriteSelectedFpgas(address, static_cast<std::uint8_t>(value));
    } else if (address == kI2cData) {
        m_i2cLines.SetData((value & kI2cLineBit) != 0);
    } else if (address == kI2cClock) {
        m_i2cLines.SetClock((value & kI2cLineBit) != 0);
    }
}

void VideoBoard::Load(std::uint32_t address, void* buffer, std::size_t size) const
{
    if (address + size <= kAddressSpace) {
        std::memcpy(buffer, m_registers.data() + address, size);
    }
}

// Copies the stretches between the status registers.
void VideoBoard::Store(std::uint32_t address, const void* data, std::size_t size)
{
    // Whatever reaches past the register space is cut off; a write that starts beyond it copies
    // nothing.
    const std::size_t end = std::min(address + size, kAddressSpace);
    std::size_t position = address;
    const auto copyUpTo = [&](std::size_t limit) {
        if (limit > position) {
            std::memcpy(m_registers.data() + position,
                        static_cast<const std::uint8_t*>(data) + (position - address), limit - position);
        }
    };
    // Needs m_status in ascending address order, as the loop stops at the first range past the
    // end. Sixteen bytes written at 0x238 land in 0x238 to 0x23F and 0x246 to 0x247, leaving out
    // the status registers at 0x240 to 0x245.
    for (const Range& status : m_status) {
        if (status.start >= end) {
            break;
        }
        if (status.start + status.size > position) {
            copyUpTo(status.start);
            position = status.start + status.size;
        }
    }
    copyUpTo(end);
}

std::size_t VideoBoard::PlainBytes(std::size_t address, std::size_t size, std::size_t step) const
{
    // Counts the bytes before the first cycle that starts in a port. With 4-byte cycles and a port
    // 10 bytes ahead, that cycle starts at (10 + 3) / 4 * 4 = 12, provided the port is longer than
    // 2 bytes. A cycle that merely runs into a port's start still counts as plain.
    std::size_t plain = size;
    for (const Range& ports : m_ports) {
        // The first cycle from `address` on that starts at or after the port's start.
        const std::size_t first =
            ports.start <= address ? address : address + (ports.start - address + step - 1) / step * step;
        if (first < ports.start + ports.size) {
            plain = std::min(plain, first - address);
        }
    }
    return plain;
}

// Bit n stands for FPGA n: with the flag set on 0 and 2 the result is 5.
std::uint16_t VideoBoard::FpgaBits(bool (sim::Fpga::*flag)() const) const
{
    unsigned bits = 0;
    for (std::size_t index = 0; index < m_fpgas.size(); ++index) {
        bits |= (m_fpgas[index].*flag)() ? 1U << index : 0;
    }
    return static_cast<std::uint16_t>(bits);
}

void VideoBoard::WriteSelectedFpgas(std::uint32_t address, std::uint8_t value)
{
    // Only a reset can reach the whole board; data goes to the selected FPGAs even while
    // m_resetAll is set.
    unsigned selected = address == kFpgaReset && m_resetAll ? ~0U : Read16(kFpgaSelect);
    // The selection moves down one bit per FPGA, so bit 0 belongs to the current one, and the loop
    // ends once no selected ones remain. A selection of 6 reaches FPGAs 1 and 2.
    for (std::size_t index = 0; index < m_fpgas.size() && selected != 0; ++index, selected >>= 1) {
        if ((selected & 1) == 0) {
            continue;
        }
        if (address == kFpgaData) {
            m_fpgas[index].Feed(value);
        } else if ((value & kNotInReset) != 0) {
            m_fpgas[index].ReleaseReset();
        } else {
            m_fpgas[index].HoldInReset();
        }
    }
}

}  // namespace os::sim
