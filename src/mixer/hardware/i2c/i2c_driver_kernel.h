// An I2C driver that hands every operation to one of the board support's drivers, which then also keeps the
// caches and the lock. Without such an interface everything fails. All drivers of this frame are of this
// kind.
#pragma once

#include "mixer/hardware/i2c/i2c_driver.h"

namespace mixer {

class CI2CDriverKernel : public CI2CDriver
{
public:
    explicit CI2CDriverKernel(const char* name);
    CI2CDriverKernel(const char* name, int id);
    CI2CDriverKernel(const char* name, const char* ifcName);
    CI2CDriverKernel(const char* name, const char* ifcName, std::uint32_t clockRegister,
                     std::uint32_t dataRegister, std::uint16_t clockMask, std::uint16_t dataMask);

    bool OnShowState() override;

    bool HasIfc() const { return m_pcIfc != nullptr; }
    bool IsInitialized() const override { return HasIfc(); }

    bool Read(std::uint8_t device, std::uint16_t address, void* buffer, std::uint16_t length) override;
    bool Write(std::uint8_t device, std::uint16_t address, const void* data, std::uint16_t length) override;
    int ReadDataDecimal(std::uint8_t device, std::uint16_t address, std::uint16_t length,
                        int fallback) override;
    int ReadDataStringTable(std::uint8_t device, std::uint16_t address, std::uint16_t length,
                            std::span<const char* const> table, bool caseSensitive, int fallback) override;
    void EnableCache(std::uint8_t device, const char* fileName, bool checksumEnabled) override;
    void ClearCache(std::uint8_t device) override;
    void ClearAllCaches() override;
    bool ReloadCache(std::uint8_t device) override;
    void EnableChecksum(std::uint8_t device, bool on) override;
    bool ResetChecksum(std::uint8_t device) override;
    bool SetPlausibilityCheckFunc(std::uint8_t device, CheckFunction check) override;
    bool IsPlausibilityCheckOK(std::uint8_t device) const override;
    void SemTake() override;
    void SemGive() override;
    void SetNumRetries(int attempts) override;
    using CI2CDriver::Show;
    bool Show(std::uint8_t device, std::uint16_t address, std::uint16_t length) override;

private:
    // Without an interface the result is false, 0 or nothing.
    template <typename Method, typename... Args>
    auto Forward(Method method, Args... args) const
    {
        using Result = decltype((m_pcIfc->*method)(args...));
        return HasIfc() ? (m_pcIfc->*method)(args...) : Result();
    }

    os::CI2CDriverIfc* m_pcIfc = nullptr;
    int m_driverID = 0;
};

}  // namespace mixer
