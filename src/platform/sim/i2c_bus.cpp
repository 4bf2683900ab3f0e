/*
 * Offers two ways to the same devices: whole transfers through I2cBus, and single line changes
 * through I2cLines, which decodes clock and data edges into address, offset and data bytes and
 * passes them on one at a time. Device contents live in memory, and each change is copied to a
 * host file once KeepIn has named one.
 */
#include "platform/sim/i2c_bus.h"

#include "platform/board/i2c.h"

#include <fcntl.h>
#include <unistd.h>

namespace os::sim {

namespace {

constexpr int kBitsPerByte = 8;
constexpr std::uint8_t kReadBit = 0x01;
constexpr std::uint8_t kTopBit = 0x80;

}  // namespace

// Low byte first: 0x34 at offset 4 and 0x12 at 5 read as 0x1234. At offset 255 the high byte comes
// from offset 0.
std::uint16_t I2cDevice::Word(std::uint8_t offset) const
{
    return static_cast<std::uint16_t>(m_bytes[offset] | m_bytes[(offset + 1) % kSize] << 8);
}

void I2cDevice::SetByte(std::uint8_t offset, std::uint8_t value)
{
    m_bytes[offset] = value;
    Save();
}

void I2cDevice::SetWord(std::uint8_t offset, std::uint16_t value)
{
    m_bytes[offset] = static_cast<std::uint8_t>(value);
    m_bytes[(offset + 1) % kSize] = static_cast<std::uint8_t>(value >> 8);
    Save();
}

// Sums bytes 0 to 253 and stores the result at 254 and 255, so any later change to the data needs
// another call.
void I2cDevice::SealChecksum()
{
    constexpr std::uint8_t kChecksumOffset = kSize - 2;
    SetWord(kChecksumOffset, sysComputeChecksum(m_bytes.data(), kChecksumOffset));
}

void I2cDevice::KeepIn(std::string hostPath)
{
    m_hostPath = std::move(hostPath);
    std::array<std::uint8_t, kSize> stored{};
    const int fd = ::open(m_hostPath.c_str(), O_RDONLY | O_CLOEXEC);
    // A separate buffer keeps a short read from damaging the present contents, which are then
    // written out instead.
    const bool complete = fd >= 0 && ::read(fd, stored.data(), kSize) == kSize;
    if (fd >= 0) {
        ::close(fd);
    }
    if (complete) {
        m_bytes = stored;
    } else {
        Save();
    }
}

// Overwrites in place, so that a kill never leaves a short file. A host that refuses the write costs only the
// memory across a reset; the device itself goes on working.
void I2cDevice::Save() const
{
    if (m_hostPath.empty()) {
        return;
    }
    const int fd = ::open(m_hostPath.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd >= 0) {
        [[maybe_unused]] const auto written = ::write(fd, m_bytes.data(), kSize);
        ::close(fd);
    }
}

bool I2cDevice::Read(std::uint8_t offset, std::span<std::uint8_t> buffer) const
{
    if (m_failReads) {
        return false;
    }
    for (std::uint8_t& byte : buffer) {
        byte = m_bytes[offset++];
    }
    return true;
}

bool I2cDevice::Write(std::uint8_t offset, std::span<const std::uint8_t> data)
{
    if (m_failWrites) {
        return false;
    }
    for (const std::uint8_t byte : data) {
        m_bytes[offset++] = byte;
    }
    // Saves once per transfer; through I2cLines every data byte is a transfer of its own.
    Save();
    return true;
}

// Masking drops the read bit, so 0x91 finds the device at 0x90. Without power nothing answers,
// though Device() still reaches the contents.
I2cDevice* I2cBus::Find(std::uint8_t address)
{
    const auto found = m_devices.find(address & kAddressMask);
    return m_powered && found != m_devices.end() ? &found->second : nullptr;
}

bool I2cBus::Read(std::uint8_t address, std::uint8_t offset, std::span<std::uint8_t> buffer)
{
    const I2cDevice* device = Find(address);
    return device != nullptr && device->Read(offset, buffer);
}

bool I2cBus::Write(std::uint8_t address, std::uint8_t offset, std::span<const std::uint8_t> data)
{
    I2cDevice* device = Find(address);
    return device != nullptr && device->Write(offset, data);
}

void I2cLines::SetClock(bool high)
{
    // Setting the same level again is no edge and must not count as a bit.
    if (high == m_clock) {
        return;
    }
    m_clock = high;
    if (m_phase == Phase::Idle) {
        return;
    }
    if (high) {
        ClockRose();
    } else {
        ClockFell();
    }
}

// While the clock is high, a falling data line is a start condition and a rising one a stop condition.
void I2cLines::SetData(bool high)
{
    // A start is accepted in any phase, which allows a repeated start without a stop. The device
    // lets go of the data line, and the bit count begins anew.
    if (m_clock && high != m_masterData) {
        m_phase = high ? Phase::Idle : Phase::Address;
        m_clocks = 0;
        m_deviceData = true;
    }
    m_masterData = high;
}

void I2cLines::ClockRose()
{
    ++m_clocks;
    if (m_clocks <= kBitsPerByte) {
        // Bits come in top first. During a read this also shifts the device's own byte along,
        // bringing its next bit to the top.
        m_shift = static_cast<std::uint8_t>(m_shift << 1 | (Data() ? 1 : 0));
    } else if (Data()) {
        m_nextPhase = Phase::Idle;  // not acknowledged, by whichever side had to
    }
}

void I2cLines::ClockFell()
{
    if (m_clocks == kBitsPerByte) {
        // After the eighth bit the device pulls the line low to acknowledge a received byte; after
        // a byte it sent, it releases the line for the master's answer.
        m_deviceData = m_phase == Phase::Reading || !TakeByte();
        return;
    }
    if (m_clocks > kBitsPerByte) {
        m_clocks = 0;
        // The phase must change before the next byte is loaded, and the byte must be loaded before
        // its top bit is put on the line below.
        m_phase = m_nextPhase;
        LoadNextByte();
    }
    m_deviceData = m_phase != Phase::Reading || (m_shift & kTopBit) != 0;
}

// Returns whether the device acknowledges the byte just received.
bool I2cLines::TakeByte()
{
    if (m_phase == Phase::Address) {
        m_device = m_bus.Find(m_shift);
        // 0xA1 leads straight to reading, 0xA0 to an offset byte first. A read continues from the
        // offset left by earlier transfers, so a random read writes the offset and then sends a
        // repeated start.
        m_nextPhase = (m_shift & kReadBit) != 0 ? Phase::Reading : Phase::Offset;
        return m_device != nullptr;
    }
    m_nextPhase = Phase::Writing;
    if (m_phase == Phase::Offset) {
        m_offset = m_shift;
        return true;
    }
    return m_device->Write(m_offset++, {&m_shift, 1});
}

void I2cLines::LoadNextByte()
{
    if (m_phase == Phase::Reading && !m_device->Read(m_offset++, {&m_shift, 1})) {
        // A failed read looks like a line that nobody pulls low: all ones.
        m_shift = 0xFF;
    }
}

}  // namespace os::sim
