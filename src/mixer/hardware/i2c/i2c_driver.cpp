#include "mixer/hardware/i2c/i2c_driver.h"

#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"

namespace mixer {

CI2CDriver::CI2CDriver(const char* name, bool logErrors, bool shareSemaphore)
    : CI2CDriverIfc(name != nullptr ? name : "", logErrors, shareSemaphore)
{
}

bool CI2CDriver::OnShowState()
{
    ShowCaches();
    return true;
}

void CI2CDriver::LogLine(const std::string& line)
{
    ERROR_LOG("%s", line.c_str());
}

void CI2CDriver::ReportSystemError(const std::string& text)
{
    SYSTEM_ERROR("%s", text.c_str());
}

void CI2CDriver::Trace(const std::string& line)
{
    if (Traces()) {
        DebugPrint("%s", line.c_str());
    }
}

}  // namespace mixer
