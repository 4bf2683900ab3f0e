#include "mixer/hardware/i2c/i2c_driver_emulator.h"

#include "mixer/base/logging/debug_output.h"
#include "platform/board/bus.h"
#include "platform/io/console.h"
#include "platform/kernel/clock.h"
#include "platform/shell/command.h"

#include <algorithm>

namespace mixer {

namespace {

int i2cDbgW = 0;
int i2cDbgR = 0;
int i2cDbgA = 0;
int avrDelay = 10;
int ackDelay = 10;

SHELL_VARIABLE(i2cDbgW, "not 0: print the bytes that the I2C line driver writes");
SHELL_VARIABLE(i2cDbgR, "not 0: print the bytes that the I2C line driver reads");
SHELL_VARIABLE(i2cDbgA, "not 0: the I2C line driver takes every acknowledgment for granted");
SHELL_VARIABLE(avrDelay, "microseconds that a microcontroller on an I2C bus gets between transfers");
SHELL_VARIABLE(ackDelay, "microseconds that a microcontroller on an I2C bus gets after each byte");

constexpr std::uint8_t kReadBit = 0x01;
constexpr int kSplitReadDelay = 10;       // microseconds
constexpr int kWriteTimePerByte = 10000;  // microseconds

void Delay(int microseconds)
{
    if (microseconds > 0) {
        os::sysUSecDelay(static_cast<std::uint32_t>(microseconds));
    }
}

void TraceStart()
{
    if (i2cDbgW != 0) {
        os::printf("--\n");
    }
}

}  // namespace

// The first record serves every address that no other claims.
const CI2CDriverEmulator::DevConfig CI2CDriverEmulator::s_devConfigTable[] = {
    {0x00, 0x00, 256, 1, 1, false, true, false},  {0x30, 0xF0, 256, 1, 1, true, true, false},
    {0x40, 0xF0, 1, 1, 1, false, true, false},     // port expanders
    {0x70, 0xF0, 1, 1, 1, false, true, false},     // port expanders
    {0x90, 0xF0, 256, 2, 1, true, false, false},   // temperature sensors
    {0xA0, 0xF0, 256, 256, 8, true, true, false},  // EEPROMs
    {0xB0, 0xF0, 256, 0, 0, true, false, true},    // microcontrollers
};

const CI2CDriverEmulator::DevConfig& CI2CDriverEmulator::GetDevConfigFromDevAddr(std::uint8_t device)
{
    for (const DevConfig& config : std::span(s_devConfigTable).subspan(1)) {
        if ((device & config.addressMask) == config.address) {
            return config;
        }
    }
    return s_devConfigTable[0];
}

CI2CDriverEmulator::CI2CDriverEmulator(const char* name, const Lines& lines, bool logErrors,
                                       bool shareSemaphore)
    : CI2CDriver(name, logErrors, shareSemaphore), m_lines(lines)
{
}

bool CI2CDriverEmulator::OnShowState()
{
    os::printf("*** CI2CDriverEmulator ***\n");
    os::printf("clkAddr=0x%-8.8x\n", m_lines.clockRegister);
    os::printf("dtaAddr=0x%-8.8x\n", m_lines.dataRegister);
    os::printf("clkMask=0x%-4.4x\n", m_lines.clockMask);
    os::printf("dtaMask=0x%-4.4x\n", m_lines.dataMask);
    os::printf("delay  =%d usec\n", m_lines.bitDelay);
    return true;
}

std::uint16_t CI2CDriverEmulator::GetDataSize(std::uint8_t device) const
{
    return GetDevConfigFromDevAddr(device).dataSize;
}

bool CI2CDriverEmulator::ReadBytes(std::uint8_t device, std::uint16_t address, void* buffer,
                                   std::uint16_t length)
{
    const DevConfig& config = GetDevConfigFromDevAddr(device);
    std::span rest(static_cast<std::uint8_t*>(buffer), length);
    while (!rest.empty()) {
        const std::size_t count =
            config.paged ? std::min<std::size_t>(rest.size(), config.readPageSize) : length;
        if (!ReadPage(device, address, rest.first(count))) {
            return false;
        }
        address += static_cast<std::uint16_t>(count);
        rest = rest.subspan(count);
    }
    return true;
}

// A write must not cross a page boundary: the device would wrap round within the page.
bool CI2CDriverEmulator::WriteBytes(std::uint8_t device, std::uint16_t address, const void* data,
                                    std::uint16_t length)
{
    const DevConfig& config = GetDevConfigFromDevAddr(device);
    ByteSpan rest(static_cast<const std::uint8_t*>(data), length);
    if (!config.paged) {
        return WritePage(device, address, rest);
    }
    while (!rest.empty()) {
        const int room = config.writePageSize - address % config.writePageSize;
        const int count = std::min(static_cast<int>(rest.size()), room);
        if (config.writePageSize > 1) {
            Trace(os::format("WriteBytes() : %s data : bytesToWrite=%d\n",
                             rest.size() == length ? "misaligned" : "aligned", count));
        }
        if (!WritePage(device, address, rest.first(static_cast<std::size_t>(count)))) {
            return false;
        }
        address += static_cast<std::uint16_t>(count);
        rest = rest.subspan(static_cast<std::size_t>(count));
    }
    return true;
}

bool CI2CDriverEmulator::ReadPage(std::uint8_t device, std::uint16_t address, std::span<std::uint8_t> buffer)
{
    if (Traces(1)) {
        DebugPrint("ReadPage(\"%s\", 0x%-2.2x, %d, %p, %zu)\n", GetName(), device, address, buffer.data(),
                   buffer.size());
    }
    const DevConfig& config = GetDevConfigFromDevAddr(device);
    m_ackDelay = config.splitAddress ? ackDelay : 0;
    if (config.hasSubAddress && !SelectForWriting(__func__, device, address)) {
        return false;
    }
    Delay(config.splitAddress ? avrDelay : 0);
    StartCondition();
    if (!Send(config.BusAddress(device) | kReadBit, __func__, "#4")) {
        return false;
    }
    Delay(config.splitAddress ? kSplitReadDelay : 0);
    for (std::uint8_t& byte : buffer) {
        byte = GetByte();
        if (&byte == &buffer.back()) {
            WriteNAck();
        } else {
            WriteAck();
        }
    }
    Delay(config.splitAddress ? avrDelay : 0);
    StopCondition();
    return true;
}

bool CI2CDriverEmulator::WritePage(std::uint8_t device, std::uint16_t address, ByteSpan data)
{
    const DevConfig& config = GetDevConfigFromDevAddr(device);
    m_ackDelay = config.splitAddress ? ackDelay : 0;
    if (!SelectForWriting(__func__, device, address)) {
        return false;
    }
    for (std::size_t index = 0; index < data.size(); ++index) {
        if (!Send(data[index], __func__, os::format("#4 i=%zu", index))) {
            return false;
        }
    }
    Delay(config.splitAddress ? avrDelay : 0);
    StopCondition();
    Delay(static_cast<int>(data.size()) * kWriteTimePerByte);
    return true;
}

// Opens a transfer and tells the device, if it has registers, which one is meant.
bool CI2CDriverEmulator::SelectForWriting(const char* transfer, std::uint8_t device, std::uint16_t address)
{
    const DevConfig& config = GetDevConfigFromDevAddr(device);
    TraceStart();
    StartCondition();
    if (!Send(config.BusAddress(device) & ~kReadBit, transfer, "#1")) {
        return false;
    }
    if (!config.hasSubAddress) {
        return true;
    }
    if (config.splitAddress && !Send(device & ~config.addressMask, transfer, "#2")) {
        return false;
    }
    return Send(static_cast<std::uint8_t>(address), transfer, "#3");
}

bool CI2CDriverEmulator::Send(std::uint8_t byte, const char* transfer, const std::string& step)
{
    PutByte(byte);
    if (ReadAck(true)) {
        return true;
    }
    Trace(os::format("CI2CDriver::%s() : ACK failed %s\n", transfer, step.c_str()));
    return false;
}

void CI2CDriverEmulator::StartCondition()
{
    SetData(true);
    Wait();
    SetClock(true);
    Wait();
    SetData(false);
    Wait();
}

void CI2CDriverEmulator::StopCondition()
{
    SetData(false);
    Wait();
    SetClock(true);
    Wait();
    SetData(true);
    Wait();
}

void CI2CDriverEmulator::PutByte(std::uint8_t byte)
{
    if (i2cDbgW != 0) {
        os::printf("%02x\n", byte);
    }
    SetClock(false);
    for (int bit = 7; bit >= 0; --bit) {
        Wait();
        SetData((byte >> bit & 1) != 0);
        Wait();
        SetClock(true);
        Wait();
        SetClock(false);
    }
    Wait();
}

std::uint8_t CI2CDriverEmulator::GetByte()
{
    SetClock(false);
    Wait();
    SetData(true);
    std::uint8_t byte = 0;
    for (int bit = 7; bit >= 0; --bit) {
        Wait();
        SetClock(true);
        Wait();
        byte |= DataIsHigh() ? 1 << bit : 0;
        SetClock(false);
    }
    Wait();
    if (i2cDbgR != 0) {
        os::printf("%02x\n", byte);
    }
    return byte;
}

bool CI2CDriverEmulator::ReadAck(bool stopOnNak)
{
    if (i2cDbgA != 0) {
        return true;
    }
    SetClock(false);
    Wait();
    SetData(true);
    Wait();
    SetClock(true);
    Wait();
    const bool received = !DataIsHigh();
    SetClock(false);
    if (!received && stopOnNak) {
        StopCondition();
    }
    Delay(m_ackDelay);
    return received;
}

void CI2CDriverEmulator::WriteAnswer(bool high)
{
    SetClock(false);
    Wait();
    SetData(high);
    Wait();
    SetClock(true);
    Wait();
    SetClock(false);
}

void CI2CDriverEmulator::SetClock(bool high) const
{
    os::busWrite16(m_lines.clockRegister, high ? m_lines.clockMask : 0);
}

void CI2CDriverEmulator::SetData(bool high) const
{
    os::busWrite16(m_lines.dataRegister, high ? m_lines.dataMask : 0);
}

bool CI2CDriverEmulator::DataIsHigh() const
{
    return (os::busRead16(m_lines.dataRegister) & m_lines.dataMask) != 0;
}

void CI2CDriverEmulator::Wait() const
{
    Delay(m_lines.bitDelay);
}

}  // namespace mixer
