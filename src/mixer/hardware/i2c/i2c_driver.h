// The base of the application's I2C drivers. Caches, checksums and retries are those of the board support's
// drivers; this class sends their reports to the error log and their traces to the debug output.
// Any task may call a driver.
#pragma once

#include "mixer/core/objects/object.h"
#include "platform/board/i2c_driver_ifc.h"

namespace mixer {

class CI2CDriver : public CObject, public os::CI2CDriverIfc
{
public:
    CI2CDriver(const char* name, bool logErrors, bool shareSemaphore);

    const char* GetName() const override { return Name().c_str(); }
    bool OnShowState() override;

protected:
    void LogLine(const std::string& line) override;
    void ReportSystemError(const std::string& text) override;
    void Trace(const std::string& line) override;
    void Dump(ByteSpan bytes, int offset) override { PrintBuffer(bytes, offset); }
};

// A length from the shell or the network, in the range that a driver takes.
constexpr std::uint16_t I2CLength(int length)
{
    return static_cast<std::uint16_t>(length < 0 ? 0 : length > UINT16_MAX ? UINT16_MAX : length);
}

}  // namespace mixer
