// The shell commands of the frame hardware.
#include "mixer/hardware/firmware/device_directory.h"
#include "mixer/hardware/frame/mainframe_hardware_base.h"
#include "platform/io/console.h"
#include "platform/shell/command.h"

#include <type_traits>

namespace mixer {

namespace {

using Hardware = CMainframeHardwareBase;

// Looks the frame up on each call, as a command can be typed before Init has run. The message is
// printed here, so callers only have to test for null.
Hardware* InitializedHardware()
{
    if (Hardware::GetInitialized() == nullptr) {
        os::printf("MainframeHardware not initialized\n");
    }
    return Hardware::GetInitialized();
}

// A command with the parameters of a member function. Before Init it gives false or -1.
template <auto Method, typename Result, typename... Parameters>
struct ForwardTo
{
    // A static function with the method's own parameters, because a pointer to a member function
    // can't be called without an object. The object is found when the command runs, not when it is
    // registered.
    static Result Command(Parameters... arguments)
    {
        if (Hardware* hardware = InitializedHardware()) {
            return (hardware->*Method)(arguments...);
        }
        // The bool case is needed because -1 converted to bool would be true and read as success.
        // For a void method the cast discards the number, so the same line compiles for it too.
        return static_cast<Result>(std::is_same_v<Result, bool> ? 0 : -1);
    }
};

// The argument is used only for its type, from which Result and Parameters are deduced.
// EnableDMABlockTransfer, which takes a bool and returns nothing, becomes ForwardTo<Method, void,
// bool>::Command.
template <auto Method, typename Result, typename... Parameters>
constexpr auto CommandFor(Result (Hardware::*)(Parameters...))
{
    return &ForwardTo<Method, Result, Parameters...>::Command;
}

// A pointer to a const method is a type of its own and does not match the overload above.
template <auto Method, typename Result, typename... Parameters>
constexpr auto CommandFor(Result (Hardware::*)(Parameters...) const)
{
    return &ForwardTo<Method, Result, Parameters...>::Command;
}

// The template argument sets the width of the access: std::uint8_t hands PutData one byte and
// std::uint16_t two. The value is a local copy, so its address is good only during the call.
template <typename Value>
void Put(std::uint32_t address, Value value, bool testAdaptor)
{
    if (Hardware* hardware = InitializedHardware()) {
        hardware->PutData(address, &value, sizeof value, OutmapIdx(testAdaptor));
    }
}

// Address 0 stands for a missing argument and gets the usage text. This is tested before the frame
// is looked up, so the usage can be printed before Init as well.
void ShowMap(const char* command, std::uint32_t address, int numBytes, EMapIdx idx)
{
    if (address == 0) {
        os::printf("Usage : %s <boardAddr> [,<numBytes> [,<testAdaptor>]]\n", command);
    } else if (const Hardware* hardware = InitializedHardware()) {
        hardware->ShowMap(address, numBytes, idx);
    }
}

void MainframeShowInmap(std::uint32_t address, int numBytes, bool testAdaptor)
{
    // __func__ has to be taken here and not in ShowMap, so that the usage text shows the name of
    // the command that was typed.
    ShowMap(__func__, address, numBytes, InmapIdx(testAdaptor));
}

void MainframeShowOutmap(std::uint32_t address, int numBytes, bool testAdaptor)
{
    ShowMap(__func__, address, numBytes, OutmapIdx(testAdaptor));
}

}  // namespace

// Works on the frame that InitializedHardware finds, not on an object of the caller's. Before Init
// it prints the message and does nothing else. The two functions below behave the same way.
void CMainframeHardwareBase::MainframeCreateLogInOutMap()
{
    ForwardTo<&Hardware::CreateLogInOutMap, void>::Command();
}

void CMainframeHardwareBase::MainframeDeleteLogInOutMap()
{
    ForwardTo<&Hardware::DeleteLogInOutMap, void>::Command();
}

void CMainframeHardwareBase::MainframeScrambleBackward()
{
    ForwardTo<&Hardware::ScrambleBackward, void>::Command();
}

// The method is named twice: as the template value that Command calls, and as the argument that
// gives CommandFor its signature. An overloaded method can't be registered this way, since its
// address alone would be ambiguous.
#define HARDWARE_COMMAND(name, method, help)                                                                 \
    SHELL_COMMAND_AS(name, CommandFor<&Hardware::method>(&Hardware::method), help)

HARDWARE_COMMAND("MainframeCreateLogInOutMap", CreateLogInOutMap,
                 "bind the register map and store its defaults");
HARDWARE_COMMAND("MainframeDeleteLogInOutMap", DeleteLogInOutMap,
                 "delete the register map; only with the application stopped");
// Registered directly, because the function already goes through ForwardTo and makes the check
// itself.
SHELL_COMMAND_AS("MainframeScrambleBackward", &Hardware::MainframeScrambleBackward,
                 "convert a scrambled map back; this frame has none");

// This function belongs to the device directory, so it is called without the test for an
// initialized frame.
SHELL_COMMAND_AS("MainframeDevCopy", &CDeviceDirectory::DeviceCopy,
                 "source, destination, force  copy to or from a device");
HARDWARE_COMMAND("MainframeDevReset", DeviceReset, "path  reset a device");
HARDWARE_COMMAND("MainframeLcaCopy", LcaCopy, "file, device, force  load an FPGA");
HARDWARE_COMMAND("MainframeDspCopy", DspCopy, "file, device, force  load a DSP");
HARDWARE_COMMAND("MainframeDspReset", DSPReset, "address, dsp  reset a board's DSP, or with -1 all");
HARDWARE_COMMAND("MainframeReconfigureHardware", ReconfigureHardware,
                 "reset every board and load all firmware again");
HARDWARE_COMMAND("MainframeResetHardware", ResetHardware, "address  reset a board, or with -1 all");
HARDWARE_COMMAND("MainframeResetLoadRetryCount", ResetLoadRetryCount,
                 "address  let a board, or with -1 all, try its FPGAs again");

HARDWARE_COMMAND("MainframeEnableHWCheckTask", EnableHWCheckTask, "on  watch the boards");
HARDWARE_COMMAND("MainframeEnableHWDoInOutMapAllBoards", EnableHWDoInOutMapAllBoards,
                 "on  also move the maps of absent boards");
HARDWARE_COMMAND("MainframeEnableHWPipelinedMode", EnableHWPipelinedMode,
                 "address, on  use the pipelined backplane window");
HARDWARE_COMMAND("MainframeEnableHWRefresh", EnableHWRefresh, "on  read and write the boards every field");
HARDWARE_COMMAND("MainframeEnableHWRefreshIn", EnableHWRefreshIn, "on  read the boards every field");
HARDWARE_COMMAND("MainframeEnableHWRefreshOut", EnableHWRefreshOut, "on  write the boards every field");
HARDWARE_COMMAND("MainframeEnablePeriodicDSPTrigger", EnablePeriodicDSPTrigger,
                 "on  trigger the DSPs with every refresh");
HARDWARE_COMMAND("MainframeEnableTestAdaptor", EnableTestAdaptor, "on  also move the second maps");
// Switching off and on again rebuilds the descriptors, while a second on does not. An off does not
// last: CheckHardware switches DMA on again once all checked boards process video.
HARDWARE_COMMAND("MainframeEnableDMABlockTransfer", EnableDMABlockTransfer, "on  move the maps by DMA");
HARDWARE_COMMAND("MainframeSetHWCheckTaskDelay", SetHWCheckTaskDelay,
                 "seconds  time between two checks of the boards");
HARDWARE_COMMAND("MainframeSetHWRefreshMaxDelay", SetHWRefreshMaxDelay,
                 "microseconds  latest start of a refresh; 0 for the default");
HARDWARE_COMMAND("MainframeSetWOSize", SetWOSize, "address, size  set a board's write access width");

HARDWARE_COMMAND("MainframeI2CRead", I2CRead,
                 "address, bus, device, register, buffer, length  read an I2C device");
HARDWARE_COMMAND("MainframeI2CWrite", I2CWrite,
                 "address, bus, device, register, data, length  write an I2C device");
HARDWARE_COMMAND("MainframeI2CFill", I2CFill,
                 "address, bus, device, register, value, length  fill an I2C device");
HARDWARE_COMMAND("MainframeI2CResetChecksum", I2CResetChecksum,
                 "address, bus, device  write a cached device's checksum anew");
HARDWARE_COMMAND("MainframeI2CShow", I2CShow, "address, bus, device  dump an I2C device");

SHELL_COMMAND_AS("MainframePutByte", &Put<std::uint8_t>, "address, byte, testAdaptor  write into an out-map");
SHELL_COMMAND_AS("MainframePutWord", &Put<std::uint16_t>,
                 "address, word, testAdaptor  write into an out-map");
// The command takes the name of its function, and so does the usage text through __func__.
// Renaming the function changes both.
SHELL_COMMAND(MainframeShowInmap, "address, bytes, testAdaptor  dump an in-map");
SHELL_COMMAND(MainframeShowOutmap, "address, bytes, testAdaptor  dump an out-map");

}  // namespace mixer
