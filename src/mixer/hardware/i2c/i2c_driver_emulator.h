// An I2C driver that works the clock and data lines itself, through two registers, and knows from a table how
// each kind of device wants to be addressed. It busy-waits, for 10 ms with every byte that it writes.
#pragma once

#include "mixer/hardware/i2c/i2c_driver.h"

namespace mixer {

class CI2CDriverEmulator : public CI2CDriver
{
public:
    // Writing a line's mask releases it; writing 0 pulls it low.
    struct Lines
    {
        std::uint32_t clockRegister = 0;
        std::uint32_t dataRegister = 0;
        std::uint16_t clockMask = 0;
        std::uint16_t dataMask = 0;
        int bitDelay = 0;  // microseconds
    };

    CI2CDriverEmulator(const char* name, const Lines& lines, bool logErrors, bool shareSemaphore);

    bool OnShowState() override;
    std::uint16_t GetDataSize(std::uint8_t device) const override;

protected:
    bool ReadBytes(std::uint8_t device, std::uint16_t address, void* buffer, std::uint16_t length) override;
    bool WriteBytes(std::uint8_t device, std::uint16_t address, const void* data,
                    std::uint16_t length) override;

private:
    struct DevConfig
    {
        std::uint8_t address = 0;
        std::uint8_t addressMask = 0;
        std::uint16_t dataSize = 0;
        std::uint16_t readPageSize = 0;
        std::uint16_t writePageSize = 0;
        bool hasSubAddress = false;
        bool paged = false;
        bool splitAddress = false;  // the bits outside the mask travel in a byte of their own

        std::uint8_t BusAddress(std::uint8_t device) const
        {
            return splitAddress ? device & addressMask : device;
        }
    };

    static const DevConfig s_devConfigTable[];
    static const DevConfig& GetDevConfigFromDevAddr(std::uint8_t device);

    bool ReadPage(std::uint8_t device, std::uint16_t address, std::span<std::uint8_t> buffer);
    bool WritePage(std::uint8_t device, std::uint16_t address, ByteSpan data);
    bool SelectForWriting(const char* transfer, std::uint8_t device, std::uint16_t address);
    bool Send(std::uint8_t byte, const char* transfer, const std::string& step);

    void StartCondition();
    void StopCondition();
    void PutByte(std::uint8_t byte);
    std::uint8_t GetByte();
    bool ReadAck(bool stopOnNak);
    void WriteAck() { WriteAnswer(false); }
    void WriteNAck() { WriteAnswer(true); }
    void WriteAnswer(bool high);

    void SetClock(bool high) const;
    void SetData(bool high) const;
    bool DataIsHigh() const;
    void Wait() const;

    Lines m_lines;
    int m_ackDelay = 0;  // microseconds, for the transfer in progress
};

}  // namespace mixer
