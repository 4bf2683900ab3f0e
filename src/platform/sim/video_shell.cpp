// Shell commands that look at the simulated boards, and break them.
#include "platform/io/console.h"
#include "platform/shell/command.h"
#include "platform/sim/video_frame.h"

namespace os::sim {

namespace {

// Slot 0 is the main board, so this is also the highest slot number.
constexpr int kNumBanks = 2;
constexpr int kNumAuxBuses = 10;

// Both limits are allowed. The callers chain these checks with ||, so only the first bad argument
// is reported and later checks may rely on the earlier ones.
bool InRange(const char* what, int value, int lowest, int highest)
{
    const bool inRange = value >= lowest && value <= highest;
    if (!inRange) {
        printf("%s must be %d to %d\n", what, lowest, highest);
    }
    return inRange;
}

bool IsSlot(int slot)
{
    return InRange("slot", slot, 0, kNumBanks);
}

bool IsSignal(int signal)
{
    return InRange("signal", signal, 0, static_cast<int>(Signal::Missing));
}

int simRegister(int slot, int address)
{
    // 0xFFFE is the last address whose 16 bits still lie below the second window at 0x10000.
    if (!IsSlot(slot) || !InRange("address", address, 0, 0xFFFE)) {
        return ERROR;
    }
    return Frame().Board(slot)->Read16(static_cast<std::uint32_t>(address));
}

STATUS simReference(int lines)
{
    if (lines != 0 && lines != 525 && lines != 625) {
        printf("lines must be 625, 525 or 0\n");
        return ERROR;
    }
    Main().SetReference(lines == 625   ? Reference::Lines625
                        : lines == 525 ? Reference::Lines525
                                       : Reference::None);
    return OK;
}

// Plugging a board back in does not restore it: its registers are blank and its FPGAs empty.
STATUS simBoard(int slot, bool plugged)
{
    if (!IsSlot(slot)) {
        return ERROR;
    }
    (Frame().Board(slot)->*(plugged ? &VideoBoard::Plug : &VideoBoard::Pull))();
    return OK;
}

STATUS simDropDone(int slot, int fpga)
{
    // The slot must be checked first, because Board() gives null for a slot out of range and the
    // FPGA limit is read through that pointer.
    if (!IsSlot(slot) || !InRange("fpga", fpga, 0, Frame().Board(slot)->NumFpgas() - 1)) {
        return ERROR;
    }
    Frame().Board(slot)->Fpga(fpga).DropDone();
    return OK;
}

STATUS simFanFailed(int fan, bool failed)
{
    if (!InRange("fan", fan, 1, 2)) {
        return ERROR;
    }
    Main().FailFan(fan, failed);
    return OK;
}

STATUS simTemperature(int sensor, std::uint16_t degrees)
{
    if (!InRange("sensor", sensor, 1, MainBoard::kNumSensors)) {
        return ERROR;
    }
    // The shell counts sensors from 1 and SetTemperature from 0, so sensor 1 becomes 0. Fan and
    // aux numbers are passed on unchanged.
    Main().SetTemperature(sensor - 1, degrees);
    return OK;
}

STATUS simBusSignal(int bank, int bus, int signal)
{
    if (!InRange("bank", bank, 0, kNumBanks - 1) ||
        !InRange("bus", bus, 0, static_cast<int>(BankBus::Utility)) || !IsSignal(signal)) {
        return ERROR;
    }
    Bank(bank).SetSignal(static_cast<BankBus>(bus), static_cast<Signal>(signal));
    return OK;
}

STATUS simAuxSignal(int aux, int signal)
{
    if (!InRange("aux", aux, 1, kNumAuxBuses) || !IsSignal(signal)) {
        return ERROR;
    }
    Main().SetAuxSignal(aux, static_cast<Signal>(signal));
    return OK;
}

SHELL_COMMAND(simRegister, "slot, address  the 16 bits that a board really holds there");
SHELL_COMMAND(simReference, "lines  apply a reference of 625 or 525 lines, or with 0 none");
SHELL_COMMAND(simBoard, "slot, plugged  pull a board, or plug it in");
SHELL_COMMAND(simDropDone, "slot, fpga  let an FPGA lose its configuration");
SHELL_COMMAND(simFanFailed, "fan, failed  stop a rack fan, or mend it");
SHELL_COMMAND(simTemperature, "sensor, degrees  what a sensor of the main board measures");
// The digits are the positions in the Signal enumeration, which the command casts directly.
// Reordering Signal changes what they mean here and in simAuxSignal.
SHELL_COMMAND(simBusSignal, "bank, bus, signal  0 synchronous, 1 asynchronous, 2 missing");
SHELL_COMMAND(simAuxSignal, "aux, signal  0 synchronous, 1 asynchronous, 2 missing");

}  // namespace

}  // namespace os::sim
