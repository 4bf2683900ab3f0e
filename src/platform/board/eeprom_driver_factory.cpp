#include "platform/board/eeprom_driver_factory.h"

#include "platform/kernel/lifecycle.h"
#include "platform/sim/video_frame.h"

namespace os {

namespace {

constexpr BusAddress kSlotBits = 0x000F0000;
constexpr int kSlotShift = 16;
constexpr BusAddress kClockRegister = 0xA0800210;
constexpr BusAddress kDataRegister = 0xA0800200;
constexpr std::uint16_t kLineMask = 0x0001;

class BusDriver : public CI2CDriverIfc
{
public:
    BusDriver(const char* name, sim::I2cBus& bus) : CI2CDriverIfc(name, true, false), m_bus(bus) {}

private:
    bool ReadBytes(std::uint8_t device, std::uint16_t address, void* buffer, std::uint16_t length) override
    {
        return m_bus.Read(device, static_cast<std::uint8_t>(address),
                          {static_cast<std::uint8_t*>(buffer), length});
    }

    bool WriteBytes(std::uint8_t device, std::uint16_t address, const void* data,
                    std::uint16_t length) override
    {
        return m_bus.Write(device, static_cast<std::uint8_t>(address),
                           {static_cast<const std::uint8_t*>(data), length});
    }

    sim::I2cBus& m_bus;
};

std::unique_ptr<CEepromDriverFactory> theFactory;

const Service kService{Stage::Hardware, [] { theFactory = std::make_unique<CEepromDriverFactory>(); },
                       [] { theFactory.reset(); }};

}  // namespace

CEepromDriverFactory* CEepromDriverFactory::GetInstance()
{
    return theFactory.get();
}

CI2CDriverIfc* CEepromDriverFactory::GetEepromDriverIfc(std::uint8_t id)
{
    return id == kControllerIfc ? DriverFor("controller", &sim::Frame().ControllerI2c()) : nullptr;
}

CI2CDriverIfc* CEepromDriverFactory::GetI2CDriverIfc(const char* name)
{
    return name != nullptr ? DriverFor(name, sim::Frame().FindI2cBus(name)) : nullptr;
}

CI2CDriverIfc* CEepromDriverFactory::GetI2CDriverIfc(const char* name, BusAddress clockRegister,
                                                     BusAddress dataRegister, std::uint16_t clockMask,
                                                     std::uint16_t dataMask)
{
    const BusAddress slotBits = clockRegister & kSlotBits;
    sim::VideoBoard* board = sim::Frame().Board(static_cast<int>(slotBits >> kSlotShift));
    const bool wired = clockRegister == (kClockRegister | slotBits) &&
                       dataRegister == (kDataRegister | slotBits) && clockMask == kLineMask &&
                       dataMask == kLineMask;
    return name != nullptr && board != nullptr && wired ? DriverFor(name, &board->I2c()) : nullptr;
}

CI2CDriverIfc* CEepromDriverFactory::DriverFor(const char* name, sim::I2cBus* bus)
{
    if (bus == nullptr) {
        return nullptr;
    }
    std::unique_ptr<CI2CDriverIfc>& driver = m_drivers[bus];
    if (driver == nullptr) {
        driver = std::make_unique<BusDriver>(name, *bus);
    }
    return driver.get();
}

}  // namespace os
