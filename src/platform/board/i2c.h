// Plain transfers on the frame's I2C buses, and the checksums that guard EEPROMs and recorder metadata.
// Bus n belongs to the board in slot n and carries its EEPROM; bus 0 also has the temperature sensors.
// EEPROM contents outlive a reset. For cached access see eeprom_driver_factory.h.
#pragma once

#include "platform/kernel/status.h"

#include <cstdint>

namespace os {

inline constexpr std::uint8_t kI2cEepromDevice = 0xA0;

// `offset` is the first register or EEPROM byte; a device without registers takes 0.
STATUS i2cRead(int bus, std::uint8_t device, void* buffer, int length, int offset);
STATUS i2cWrite(int bus, std::uint8_t device, const void* data, int length, int offset);

// The same through the controller board's own I2C controller.
STATUS I2C_Init();
STATUS I2C_Read(std::uint8_t device, void* buffer, int length, std::uint8_t offset);
STATUS I2C_Write(std::uint8_t device, const void* data, int length, std::uint8_t offset);

std::uint16_t sysComputeChecksum(const void* data, int length);
std::uint32_t sysComputeChecksum32(const void* data, int length);

}  // namespace os
