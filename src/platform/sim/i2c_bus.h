// A simulated I2C bus and the devices on it. A device is 256 bytes of registers: an EEPROM or a sensor.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>

namespace os::sim {

class I2cDevice
{
public:
    static constexpr std::size_t kSize = 256;

    // Direct access, which no failure affects.
    std::span<const std::uint8_t, kSize> Bytes() const { return m_bytes; }
    std::uint16_t Word(std::uint8_t offset) const;
    void SetByte(std::uint8_t offset, std::uint8_t value);
    void SetWord(std::uint8_t offset, std::uint16_t value);

    // Stores the checksum of all other bytes in the last two.
    void SealChecksum();

    void FailReads(bool fail) { m_failReads = fail; }
    void FailWrites(bool fail) { m_failWrites = fail; }

    // Keeps the contents in a host file from now on. A complete file replaces the present contents.
    void KeepIn(std::string hostPath);

    // Transfers over the bus; the offset wraps round as in a real EEPROM.
    bool Read(std::uint8_t offset, std::span<std::uint8_t> buffer) const;
    bool Write(std::uint8_t offset, std::span<const std::uint8_t> data);

private:
    void Save() const;

    std::array<std::uint8_t, kSize> m_bytes{};
    std::string m_hostPath;
    bool m_failReads = false;
    bool m_failWrites = false;
};

class I2cBus
{
public:
    // The device at an 8-bit address, fitted on first use.
    I2cDevice& Device(std::uint8_t address) { return m_devices[address & kAddressMask]; }

    // Null if nothing would acknowledge the address.
    I2cDevice* Find(std::uint8_t address);

    void SetPowered(bool powered) { m_powered = powered; }

    bool Read(std::uint8_t address, std::uint8_t offset, std::span<std::uint8_t> buffer);
    bool Write(std::uint8_t address, std::uint8_t offset, std::span<const std::uint8_t> data);

private:
    static constexpr std::uint8_t kAddressMask = 0xFE;

    std::map<std::uint8_t, I2cDevice> m_devices;
    bool m_powered = true;
};

// The devices' side of a bus whose clock and data lines software drives bit by bit.
class I2cLines
{
public:
    explicit I2cLines(I2cBus& bus) : m_bus(bus) {}

    void SetClock(bool high);
    void SetData(bool high);

    // The data line is low while either side pulls it.
    bool Data() const { return m_masterData && m_deviceData; }

private:
    enum class Phase
    {
        Idle,
        Address,
        Offset,
        Writing,
        Reading
    };

    void ClockRose();
    void ClockFell();
    bool TakeByte();
    void LoadNextByte();

    I2cBus& m_bus;
    I2cDevice* m_device = nullptr;
    Phase m_phase = Phase::Idle;
    Phase m_nextPhase = Phase::Idle;
    int m_clocks = 0;  // of the current byte; the ninth is the acknowledgment
    std::uint8_t m_shift = 0;
    std::uint8_t m_offset = 0;
    bool m_clock = true;
    bool m_masterData = true;
    bool m_deviceData = true;
};

}  // namespace os::sim
