// Hands out the board support's driver for each I2C bus of the frame. Drivers last until the platform stops,
// and everyone who asks for one bus gets the same driver, with the same caches and the same mutex.
#pragma once

#include "platform/board/bus.h"
#include "platform/board/i2c_driver_ifc.h"

#include <map>

namespace os {

namespace sim {
class I2cBus;
}

class CEepromDriverFactory
{
public:
    static constexpr std::uint8_t kControllerIfc = 0;

    // Null while the platform is not running.
    static CEepromDriverFactory* GetInstance();

    // Each gives null where there is no such bus.
    CI2CDriverIfc* GetEepromDriverIfc(std::uint8_t id);
    CI2CDriverIfc* GetI2CDriverIfc(const char* name);

    // A bus that has no name yet, known by the line registers in its slot.
    CI2CDriverIfc* GetI2CDriverIfc(const char* name, BusAddress clockRegister, BusAddress dataRegister,
                                   std::uint16_t clockMask, std::uint16_t dataMask);

private:
    CI2CDriverIfc* DriverFor(const char* name, sim::I2cBus* bus);

    std::map<const sim::I2cBus*, std::unique_ptr<CI2CDriverIfc>> m_drivers;
};

}  // namespace os
