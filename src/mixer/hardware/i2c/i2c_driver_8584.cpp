#include "mixer/hardware/i2c/i2c_driver_8584.h"

#include "platform/board/i2c.h"

namespace mixer {

bool CI2CDriver8584::ReadBytes(std::uint8_t device, std::uint16_t address, void* buffer, std::uint16_t length)
{
    // The base class marks the buffer as unread.
    return os::I2C_Read(device, buffer, length, static_cast<std::uint8_t>(address)) == os::OK ||
           CI2CDriver::ReadBytes(device, address, buffer, length);
}

bool CI2CDriver8584::WriteBytes(std::uint8_t device, std::uint16_t address, const void* data,
                                std::uint16_t length)
{
    return os::I2C_Write(device, data, length, static_cast<std::uint8_t>(address)) == os::OK;
}

bool CI2CDriver8584::ResetController()
{
    return os::I2C_Init() == os::OK;
}

}  // namespace mixer
