/*
 * Gives the shell commands that dump, fill and refresh the boards' images and reset the crossbar.
 * Most of them look up the frame hardware, do nothing or report an error where there is none, and
 * pass the work on to it. Commands that change out-map data also need HWAccess to have been called
 * with a value other than 0. To keep others out of a sequence, the user brackets it with HWSecure
 * and HWRelease.
 */
#include "mixer/hardware/registers/register_access.h"

#include "mixer/hardware/boards/video_board_base.h"
#include "mixer/hardware/frame/mainframe_hardware.h"
#include "mixer/hardware/registers/log_in_out_map.h"
#include "platform/io/console.h"
#include "platform/io/io.h"
#include "platform/io/stream.h"
#include "platform/shell/command.h"

namespace mixer {
namespace {

constexpr int kByte = 1;
constexpr int kWord = 2;
constexpr int kUnitsPerLine = 16;

// Writes are refused until HWAccess has allowed them.
bool hwAccessEnabled = false;

CMainframeHardware* Hardware()
{
    // Looked up at each use and not kept, so the commands may be entered before the frame hardware
    // exists.
    return CMainframeHardware::FindInstance();
}

bool MayWrite()
{
    return hwAccessEnabled && Hardware() != nullptr;
}

int Status(bool succeeded)
{
    return succeeded ? os::OK : os::ERROR;
}

bool SetConsoleSpeed(int baud)
{
    constexpr int kSettlingTicks = 10;
    const int console = os::ioTaskStdGet(0, os::STD_IN);
    // The order matters: without a valid descriptor the speed request is not attempted.
    if (console == os::ERROR || os::ioctl(console, os::FIOBAUDRATE, baud) == os::ERROR) {
        os::printf("\nError in %s line %d. errno = %s\n", "HWAccess", __LINE__,
                   os::errorText(os::errnoGet()));
        return false;
    }
    // Gives the line ten ticks at the new speed before the caller prints again.
    os::taskDelay(kSettlingTicks);
    return true;
}

int HWAccess(int enable, int baud)
{
    // The permission changes before the speed is tried, so it stands even if the speed change
    // fails and ERROR is returned.
    hwAccessEnabled = enable != 0;
    if (Hardware() != nullptr) {
        // Preprocessing of the map runs only while manual writing is off, so the two are switched
        // in opposite directions.
        Hardware()->EnableMapPreProcessing(!hwAccessEnabled);
    }

    // Leaving out the baud argument gives 0 and so selects 9600. A speed that is not one of the
    // three, such as 4800, leaves the console as it is and still returns OK.
    const int speed = baud == 0 ? 9600 : baud;
    if ((speed == 9600 || speed == 19200 || speed == 38400) && !SetConsoleSpeed(speed)) {
        return os::ERROR;
    }
    os::printf("\n");
    return os::OK;
}
SHELL_COMMAND(HWAccess, "enable [, baud]  allow the register commands to write, and set the console's speed");

void HWSetRefreshIn(int on)
{
    if (Hardware() != nullptr) {
        Hardware()->EnableHWRefreshIn(on != 0);
    }
}
SHELL_COMMAND(HWSetRefreshIn, "on  read the in-maps every field");

void HWSetRefreshOut(int on)
{
    if (Hardware() != nullptr) {
        Hardware()->EnableHWRefreshOut(on != 0);
    }
}
SHELL_COMMAND(HWSetRefreshOut, "on  write the out-maps every field");

// Map and width are template arguments, so one function backs three commands that take the same
// two arguments in the shell.
template <EMapIdx Map, int Width>
int Dump(std::uint32_t address, int count)
{
    return Status(Hardware() != nullptr && Hardware()->PrintData(address, count, Width, kUnitsPerLine, Map));
}
SHELL_COMMAND_AS("HWD", &Dump<eOutmap0, kWord>, "address, count  print words of an out-map");
SHELL_COMMAND_AS("HWI", &Dump<eInmap0, kWord>, "address, count  print words of an in-map");
SHELL_COMMAND_AS("HWIB", &Dump<eInmap0, kByte>, "address, count  print bytes of an in-map");

template <int Width>
int Fill(std::uint32_t address, int count, std::uint32_t value)
{
    // The command takes the count before the value, but FillData wants the value first. MayWrite
    // must come first, since it also makes sure that the hardware exists.
    return Status(MayWrite() && Hardware()->FillData(address, value, count, Width, eOutmap0));
}
SHELL_COMMAND_AS("HWO", &Fill<kWord>, "address, count, value  fill words of an out-map");
SHELL_COMMAND_AS("HWOB", &Fill<kByte>, "address, count, value  fill bytes of an out-map");

int HWOS(std::uint32_t address, int count)
{
    // The prompt appears even when the write is then refused.
    os::printf("=");
    if (!MayWrite()) {
        return os::ERROR;
    }
    const os::UniqueFile input = os::openStandardInput();
    if (!input || !Hardware()->PutDataFromFile(address, input.get(), count, kWord, eOutmap0)) {
        return os::ERROR;
    }

    // Surplus values and the character that ends them must not reach the shell as a command.
    unsigned surplus = 0;
    // With a count of 2 and the input "1 2 3 4.", this loop takes 3 and 4 and stops at the point,
    // which stays in the stream for fgetc.
    while (std::fscanf(input.get(), "%x", &surplus) == 1) {
    }
    std::fgetc(input.get());
    return os::OK;
}
SHELL_COMMAND(HWOS,
              "address, count  write hexadecimal words, typed next and ended by a point, to an out-map");

int HWOutputByte(std::uint32_t address, std::uint8_t value)
{
    return Status(MayWrite() && Hardware()->PutData(address, &value, kByte, eOutmap0));
}
SHELL_COMMAND(HWOutputByte, "address, value  write a byte of an out-map");

std::uint32_t HWIOMapSize()
{
    return Hardware() != nullptr ? Hardware()->GetIOMapSize() : 0;
}
SHELL_COMMAND(HWIOMapSize, "the size of the boards' I/O map");

std::uint32_t HWIOMapStart()
{
    return Hardware() != nullptr ? Hardware()->GetIOMapStart() : 0;
}
SHELL_COMMAND(HWIOMapStart, "the start of the boards' I/O map");

int HWBoardStatus(std::uint32_t address)
{
    CVideoBoardBase* board = Hardware() != nullptr ? Hardware()->GetBoardFromBackplaneAddr(address) : nullptr;
    if (board == nullptr) {
        return os::ERROR;
    }
    // Must precede the output below, which prints the presence that the board object holds.
    board->CheckBoardPresent();
    os::printf("%-2.2x %-2.2x %-2.2x %-2.2x\n", board->IsBoardPresent(0), board->GetBoardType(),
               board->GetHardwareIndex(), board->GetFirmwareIndex());
    return os::OK;
}
SHELL_COMMAND(HWBoardStatus, "address  print presence, type, hardware index and firmware index of a board");

int HWStartDSP(int)
{
    return os::OK;
}
SHELL_COMMAND(HWStartDSP, "nothing: this frame has no DSP");

void ResetCrossbar()
{
    // Goes through the register map and not the frame hardware, so the permission given by
    // HWAccess plays no part here or in InitCrossbar.
    CLogInOutMap::GetInstance()->ResetAndInitMainCrossbar();
}
SHELL_COMMAND(ResetCrossbar, "reset the main crossbar, which takes every bus off the air");

void InitCrossbar()
{
    CLogInOutMap::GetInstance()->EnableMainCrossbarBuses();
}
SHELL_COMMAND(InitCrossbar, "enable the outputs of the main crossbar");

}  // namespace

int HWAccessInit()
{
    if (Hardware() != nullptr) {
        Hardware()->Init();
        Hardware()->PostInit();
    }
    return os::OK;
}
SHELL_COMMAND(HWAccessInit, "initialise the frame hardware");

void HWRefresh(int in, int out, int)
{
    if (Hardware() != nullptr) {
        // Nonzero selects a direction, so 1, 0 reads and 0, 1 writes. The third argument is
        // ignored.
        Hardware()->RefreshHardware(in != 0, out != 0);
    }
}
SHELL_COMMAND(HWRefresh, "in, out  read the in-maps or write the out-maps once");

void HWSecure()
{
    if (Hardware() != nullptr) {
        // The semaphore stays taken after the command returns, so each call needs a matching
        // HWRelease.
        Hardware()->SemTake();
    }
}
SHELL_COMMAND(HWSecure, "take the hardware access semaphore");

void HWRelease()
{
    if (Hardware() != nullptr) {
        Hardware()->SemGive();
    }
}
SHELL_COMMAND(HWRelease, "give the hardware access semaphore");

int HWInputByte(std::uint32_t address)
{
    // Starts at 0 so that a frame without hardware reads as 0; the result alone cannot tell this
    // from a register that holds 0.
    std::uint8_t value = 0;
    if (Hardware() != nullptr) {
        Hardware()->GetData(address, &value, kByte, eInmap0);
    }
    return value;
}
SHELL_COMMAND(HWInputByte, "address  read a byte of an in-map");

}  // namespace mixer
