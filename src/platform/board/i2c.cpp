#include "platform/board/i2c.h"

#include "platform/sim/video_frame.h"

#include <zlib.h>

namespace os {

namespace {

sim::I2cBus* BoardBus(int slot)
{
    sim::VideoBoard* board = sim::Frame().Board(slot);
    return board != nullptr ? &board->I2c() : nullptr;
}

bool IsValidTransfer(const sim::I2cBus* bus, const void* bytes, int length, int offset)
{
    return bus != nullptr && bytes != nullptr && length >= 0 && offset >= 0 &&
           offset < static_cast<int>(sim::I2cDevice::kSize);
}

STATUS Read(sim::I2cBus* bus, std::uint8_t device, void* buffer, int length, int offset)
{
    const bool done = IsValidTransfer(bus, buffer, length, offset) &&
                      bus->Read(device, static_cast<std::uint8_t>(offset),
                                {static_cast<std::uint8_t*>(buffer), static_cast<std::size_t>(length)});
    return done ? OK : ERROR;
}

STATUS Write(sim::I2cBus* bus, std::uint8_t device, const void* data, int length, int offset)
{
    const bool done = IsValidTransfer(bus, data, length, offset) &&
                      bus->Write(device, static_cast<std::uint8_t>(offset),
                                 {static_cast<const std::uint8_t*>(data), static_cast<std::size_t>(length)});
    return done ? OK : ERROR;
}

}  // namespace

STATUS i2cRead(int bus, std::uint8_t device, void* buffer, int length, int offset)
{
    return Read(BoardBus(bus), device, buffer, length, offset);
}

STATUS i2cWrite(int bus, std::uint8_t device, const void* data, int length, int offset)
{
    return Write(BoardBus(bus), device, data, length, offset);
}

// The simulated controller keeps no state between transfers, so it cannot hang.
STATUS I2C_Init()
{
    return OK;
}

STATUS I2C_Read(std::uint8_t device, void* buffer, int length, std::uint8_t offset)
{
    return Read(&sim::Frame().ControllerI2c(), device, buffer, length, offset);
}

STATUS I2C_Write(std::uint8_t device, const void* data, int length, std::uint8_t offset)
{
    return Write(&sim::Frame().ControllerI2c(), device, data, length, offset);
}

std::uint16_t sysComputeChecksum(const void* data, int length)
{
    const std::uint32_t wide = sysComputeChecksum32(data, length);
    return static_cast<std::uint16_t>(wide ^ wide >> 16);
}

std::uint32_t sysComputeChecksum32(const void* data, int length)
{
    const uInt size = length > 0 ? static_cast<uInt>(length) : 0;
    return static_cast<std::uint32_t>(crc32(0, static_cast<const Bytef*>(data), size));
}

}  // namespace os
