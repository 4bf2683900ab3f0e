// A simulated video board: its registers, FPGAs and I2C bus. No picture is processed.
// Tests name a register by its board address: below 0x8000 the control space, from 0x8000 the register
// window. Status registers keep what the board or a test puts there, whatever software writes over them.
#pragma once

#include "platform/board/bus.h"
#include "platform/sim/fpga.h"
#include "platform/sim/i2c_bus.h"

#include <cstdint>
#include <vector>

namespace os::sim {

enum class Signal
{
    Synchronous,
    Asynchronous,
    Missing
};

class VideoBoard
{
public:
    // Added to a board address to reach the second window, which the test adaptor uses.
    static constexpr std::uint32_t kSecondWindow = 0x10000;

    VideoBoard(const VideoBoard&) = delete;
    VideoBoard& operator=(const VideoBoard&) = delete;
    virtual ~VideoBoard() = default;

    // What the board holds. Unlike a bus cycle, looking has no side effect.
    std::uint8_t Read8(std::uint32_t address) const { return Peek<std::uint8_t>(address); }
    std::uint16_t Read16(std::uint32_t address) const { return Peek<std::uint16_t>(address); }
    std::uint32_t Read32(std::uint32_t address) const { return Peek<std::uint32_t>(address); }

    // Sets any register from the board's side, also a status register.
    void Set16(std::uint32_t address, std::uint16_t value);
    void SetBits16(std::uint32_t address, std::uint16_t bits, bool on);

    int NumFpgas() const { return static_cast<int>(m_fpgas.size()); }
    sim::Fpga& Fpga(int index) { return m_fpgas.at(static_cast<std::size_t>(index)); }

    I2cBus& I2c() { return m_i2c; }
    I2cDevice& Eeprom();

    // Out of its slot the board answers nothing. It comes back with blank registers and empty FPGAs.
    void Pull();
    void Plug();
    bool IsPlugged() const { return m_plugged; }

    // The backplane's side: `size` bytes at consecutive addresses, in cycles of `width`.
    void BusRead(std::uint32_t address, std::uint8_t* buffer, std::size_t size, BusWidth width);
    void BusWrite(std::uint32_t address, const std::uint8_t* data, std::size_t size, BusWidth width);

    // The same with every cycle at the one address.
    void PortRead(std::uint32_t address, std::uint8_t* buffer, std::size_t size, BusWidth width);
    void PortWrite(std::uint32_t address, const std::uint8_t* data, std::size_t size, BusWidth width);

protected:
    struct Range
    {
        std::uint32_t start = 0;
        std::uint32_t size = 0;
    };

    explicit VideoBoard(int numFpgas);

    void AddStatusRegisters(Range range) { m_status.push_back(range); }

    // Every cycle that starts inside a port range goes through ReadPort or WritePort.
    void AddPorts(Range range) { m_ports.push_back(range); }
    virtual std::uint32_t ReadPort(std::uint32_t address, BusWidth width);
    virtual void WritePort(std::uint32_t address, std::uint32_t value, BusWidth width);

private:
    template <typename T>
    T Peek(std::uint32_t address) const
    {
        T value = 0;
        Load(address, &value, sizeof value);
        return value;
    }

    void Load(std::uint32_t address, void* buffer, std::size_t size) const;
    void Store(std::uint32_t address, const void* data, std::size_t size);
    // How many bytes from `address` on, at most `size`, lie before the first cycle of `step` bytes that
    // starts in a port.
    std::size_t PlainBytes(std::size_t address, std::size_t size, std::size_t step) const;
    std::uint16_t FpgaBits(bool (sim::Fpga::*flag)() const) const;
    void WriteSelectedFpgas(std::uint32_t address, std::uint8_t value);

    std::vector<std::uint8_t> m_registers;
    std::vector<Range> m_status;  // in ascending order
    std::vector<Range> m_ports;
    std::vector<sim::Fpga> m_fpgas;
    I2cBus m_i2c;
    I2cLines m_i2cLines{m_i2c};
    bool m_plugged = true;
    bool m_resetAll = false;
};

}  // namespace os::sim
