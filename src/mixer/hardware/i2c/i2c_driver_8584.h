// An I2C driver on the controller board's own I2C controller chip.
#pragma once

#include "mixer/hardware/i2c/i2c_driver.h"

namespace mixer {

class CI2CDriver8584 : public CI2CDriver
{
public:
    explicit CI2CDriver8584(const char* name) : CI2CDriver(name, true, false) {}

protected:
    bool ReadBytes(std::uint8_t device, std::uint16_t address, void* buffer, std::uint16_t length) override;
    bool WriteBytes(std::uint8_t device, std::uint16_t address, const void* data,
                    std::uint16_t length) override;
    bool ResetController() override;
};

}  // namespace mixer
