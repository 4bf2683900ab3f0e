// The outside of the simulated controller board: what an engineer could switch, break or measure on it.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

namespace os::sim {

// A healthy mainframe by default. Identity and switches should be set before the modules start.
struct ControllerBoard
{
    int modelId = 0x82;
    std::string model = "Frame controller";
    int deviceGroup = 1;
    int deviceType = 0x200;
    int rackType = 5;
    bool networkDevicePresent = false;

    int dilSwitches = 0;
    bool testSwitch = false;

    std::uint16_t powerStatus = 0;
    bool temperatureTooHigh = false;
    bool batteryLow = false;
    std::uint32_t gpiLevels = 0;

    // Outputs.
    std::uint32_t gpoLevels = 0;
    bool alarm = false;
};

ControllerBoard& Controller();

// Overrides what sysResetIdent reports for this run.
void SetResetIdent(int ident);

struct SnmpNotification
{
    enum class Kind
    {
        Device,
        Module,
        PowerSupply,
        Fan,
        Temperature,
        Reference
    };

    Kind kind = Kind::Device;
    int target = 0;
    int severity = 0;
    int status = 0;
    int index = 0;
    int unit = 0;  // of a module: its type index
    std::string text;
};

// The most recent notifications, oldest first, whether their target is active or not.
std::deque<SnmpNotification>& SnmpNotifications();

}  // namespace os::sim
