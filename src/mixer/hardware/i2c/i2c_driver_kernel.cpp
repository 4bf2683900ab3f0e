#include "mixer/hardware/i2c/i2c_driver_kernel.h"

#include "platform/board/eeprom_driver_factory.h"
#include "platform/io/console.h"

namespace mixer {

using Factory = os::CEepromDriverFactory;
using Ifc = os::CI2CDriverIfc;

CI2CDriverKernel::CI2CDriverKernel(const char* name) : CI2CDriver(name, true, false) {}

CI2CDriverKernel::CI2CDriverKernel(const char* name, int id) : CI2CDriverKernel(name)
{
    m_driverID = id;
    if (Factory* factory = Factory::GetInstance()) {
        m_pcIfc = factory->GetEepromDriverIfc(static_cast<std::uint8_t>(id));
    }
    if (!HasIfc()) {
        os::printf("CI2CDriverKernel : Error : can't get interface (%d)\n", id);
    }
}

CI2CDriverKernel::CI2CDriverKernel(const char* name, const char* ifcName) : CI2CDriverKernel(name)
{
    if (Factory* factory = Factory::GetInstance()) {
        m_pcIfc = factory->GetI2CDriverIfc(ifcName);
    }
    if (!HasIfc()) {
        os::printf("CI2CDriverKernel : Error : can't get interface (\"%s\")\n", ifcName);
    }
}

CI2CDriverKernel::CI2CDriverKernel(const char* name, const char* ifcName, std::uint32_t clockRegister,
                                   std::uint32_t dataRegister, std::uint16_t clockMask,
                                   std::uint16_t dataMask)
    : CI2CDriverKernel(name)
{
    if (Factory* factory = Factory::GetInstance()) {
        m_pcIfc = factory->GetI2CDriverIfc(ifcName, clockRegister, dataRegister, clockMask, dataMask);
    }
    if (!HasIfc()) {
        os::printf(
            "CI2CDriverKernel : Error : can't get interface (\"%s\",0x%-8.8x,0x%-8.8x,0x%-4.4x,0x%-4.4x)\n",
            ifcName, clockRegister, dataRegister, clockMask, dataMask);
    }
}

bool CI2CDriverKernel::OnShowState()
{
    os::printf("******* CI2CDriverKernel *******\n");
    os::printf("pcIfc=%p\n", static_cast<void*>(m_pcIfc));
    os::printf("driverID=%d\n", m_driverID);
    Forward(&Ifc::ShowCaches);
    os::printf("********************************\n");
    return true;
}

bool CI2CDriverKernel::Read(std::uint8_t device, std::uint16_t address, void* buffer, std::uint16_t length)
{
    return Forward(&Ifc::Read, device, address, buffer, length);
}

bool CI2CDriverKernel::Write(std::uint8_t device, std::uint16_t address, const void* data,
                             std::uint16_t length)
{
    return Forward(&Ifc::Write, device, address, data, length);
}

int CI2CDriverKernel::ReadDataDecimal(std::uint8_t device, std::uint16_t address, std::uint16_t length,
                                      int fallback)
{
    return Forward(&Ifc::ReadDataDecimal, device, address, length, fallback);
}

int CI2CDriverKernel::ReadDataStringTable(std::uint8_t device, std::uint16_t address, std::uint16_t length,
                                          std::span<const char* const> table, bool caseSensitive,
                                          int fallback)
{
    return Forward(&Ifc::ReadDataStringTable, device, address, length, table, caseSensitive, fallback);
}

void CI2CDriverKernel::EnableCache(std::uint8_t device, const char* fileName, bool checksumEnabled)
{
    Forward(&Ifc::EnableCache, device, fileName, checksumEnabled);
}

void CI2CDriverKernel::ClearCache(std::uint8_t device)
{
    Forward(&Ifc::ClearCache, device);
}

void CI2CDriverKernel::ClearAllCaches()
{
    Forward(&Ifc::ClearAllCaches);
}

bool CI2CDriverKernel::ReloadCache(std::uint8_t device)
{
    return Forward(&Ifc::ReloadCache, device);
}

void CI2CDriverKernel::EnableChecksum(std::uint8_t device, bool on)
{
    Forward(&Ifc::EnableChecksum, device, on);
}

bool CI2CDriverKernel::ResetChecksum(std::uint8_t device)
{
    return Forward(&Ifc::ResetChecksum, device);
}

bool CI2CDriverKernel::SetPlausibilityCheckFunc(std::uint8_t device, CheckFunction check)
{
    return Forward(&Ifc::SetPlausibilityCheckFunc, device, check);
}

bool CI2CDriverKernel::IsPlausibilityCheckOK(std::uint8_t device) const
{
    return Forward(&Ifc::IsPlausibilityCheckOK, device);
}

void CI2CDriverKernel::SemTake()
{
    Forward(&Ifc::SemTake);
}

void CI2CDriverKernel::SemGive()
{
    Forward(&Ifc::SemGive);
}

void CI2CDriverKernel::SetNumRetries(int attempts)
{
    Forward(&Ifc::SetNumRetries, attempts);
}

bool CI2CDriverKernel::Show(std::uint8_t device, std::uint16_t address, std::uint16_t length)
{
    return HasIfc() && m_pcIfc->Show(device, address, length);
}

}  // namespace mixer
