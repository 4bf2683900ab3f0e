/*
 * Shows a terminal page on which the genlock phase is trimmed while measured values are redrawn.
 * StartGenLock spawns a display task and then reads lines in the calling task; the two share
 * genLockAdjm and newInpFlag. Input only changes the number, and the display task sends it to the
 * environment object once it differs from the last one sent, so quick steps can go out as one
 * message. The standard toggle is sent from the input loop itself. When input ends, the display
 * task is deleted before the screen is cleared.
 */
#include "mixer/system/environment/genlock_console.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/messaging/command_sender.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/scheduling/application_tasks.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/hardware/registers/register_access.h"
#include "mixer/system/environment/mf_environment.h"
#include "platform/io/console.h"
#include "platform/io/io.h"
#include "platform/shell/command.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace mixer {
namespace {

constexpr int kDisplayPriority = 99;
constexpr int kDisplayStack = 2000;
// Counted in clock ticks, so the pause follows the clock rate: one second at 50 ticks per second,
// about 0.83 at 60.
constexpr int kRefreshTicks = 50;

constexpr int kHeadingRow = 11;
constexpr int kValuesRow = 13;
constexpr int kHelpRow = 16;
constexpr int kPromptRow = 18;
constexpr int kRuleLength = 60;

struct StatusBit
{
    // The shift binds tighter than the mask, so the result is 0 or 1: a byte of 0x80 with bit 7
    // gives 1.
    int Read() const { return HWInputByte(address) >> bit & 1; }

    std::uint32_t address;
    int bit;
};

constexpr StatusBit kKey1PhaseError{0x703, 0};
constexpr StatusBit kAux1PhaseError{0x202, 7};
constexpr StatusBit kAux1NoInput{0x210, 7};

std::int16_t genLockAdjm = 0;  // seeds the next run too
bool newInpFlag = false;
std::uint8_t terminal_type = 1;  // 0 for a terminal that cannot clear its screen
// os::ERROR stands for no display task; with another value here StartGenLock refuses to open a
// second page.
os::TASK_ID genlockAdjDisplTaskId = os::ERROR;

void save_cursor()
{
    os::print("\0337");
}

void restore_cursor()
{
    os::print("\0338");
}

void clear_screen()
{
    if (terminal_type != 0) {
        os::print("\033[2J\033[H");
    }
}

void erase_line()
{
    os::print("\033[2K");
}

void font_size(bool big)
{
    os::print(big ? "\033#6" : "\033#5");
}

// Both count from 0.
void cursor_position(int column, int row)
{
    // The terminal wants the row first and counts from 1, so column 1, row 11 is sent as 12;02.
    os::printf("\033[%02d;%02dH", row + 1, column + 1);
}

// In the line-drawing character set "q" is a horizontal stroke.
void draw_line(std::size_t length)
{
    os::printf("\033(0%s\033(B", std::string(length, 'q').c_str());
}

template <typename Value>
void SendToEnvironment(EnvironmentKeyword keyword, Value value)
{
    // The environment's records are touched under the video-object lock, and a local message leads
    // to them, so it is held across the send.
    const VideoLock lock;
    CCommandSender().Send(Route::Local, AC_ABSOLUTE, kEnvironmentObject, keyword, value);
}

void outGenLock(std::int16_t phase)
{
    SendToEnvironment(EnvironmentKeyword::GenlockPhase, phase);
}

void outStandard(EVideoStandard standard)
{
    SendToEnvironment(EnvironmentKeyword::Standard, static_cast<std::uint16_t>(standard));
}

void DrawPrompt()
{
    cursor_position(0, kPromptRow);
    erase_line();
    os::print(">");
}

void DrawPage()
{
    clear_screen();
    font_size(true);
    os::print("\n\n     GENLOCK ADJUSTMENT\r\n");
    draw_line(kRuleLength);
    os::print("\n\r");
    font_size(false);
    cursor_position(1, kHeadingRow);
    os::print("genlock adjustm                                 KEY1    -------- AUX1 -------\r\n"
              "adjm (vShft hShft r295 r296 vofst pxlperline)  phs err  phs-err no-inp v/h-tmg");
    cursor_position(0, kHelpRow);
    os::print("'+' to increment, '-' to decrement, '>' with int value to add value\n"
              "'t' toggle TV standard, ' ' to exit");
    DrawPrompt();
}

std::string ReadValues(const CMfEnvironment& environment)
{
    // Holding the lock also keeps the task from being deleted while it has the hardware.
    const VideoLock lock;
    HWRefresh(1, 0, 0);
    HWSecure();
    const _TGenlockPhaseInternals& internals = *environment.GetGenlockInternals();
    // The status bits are read from the hardware while the string is built, so it must be complete
    // before HWRelease.
    const std::string values =
        os::format("%3d ( %2d    %3d   x%2X  x%2X   %2d     %2d    )    %1x        %1x       %1x    %d/%d",
                   genLockAdjm, internals.vShft, internals.hShft, internals.r295, internals.r296,
                   internals.vofst, internals.pxlperline, kKey1PhaseError.Read(), kAux1PhaseError.Read(),
                   kAux1NoInput.Read(), internals.vTiming, internals.hTiming);
    HWRelease();
    return values;
}

void DrawValues(const std::string& values)
{
    // The cursor goes back to where it was, so that a redraw does not disturb a line being typed.
    save_cursor();
    cursor_position(0, kValuesRow);
    erase_line();
    os::print(values);
    restore_cursor();
}

// The loop has no exit; the task ends when StopGenLockDisplay deletes it.
void genlockAdjDisplTask(const CMfEnvironment* envirpt)
{
    DrawPage();
    std::int16_t lastSent = genLockAdjm;
    // Sent at once, so the frame runs with the phase that the page shows from the start.
    outGenLock(lastSent);
    for (;;) {
        DrawValues(ReadValues(*envirpt));
        os::taskDelay(kRefreshTicks);
        if (genLockAdjm != lastSent) {
            // The copy is taken first and then sent, so a key that changes genLockAdjm in between
            // is noticed in the next round.
            lastSent = genLockAdjm;
            outGenLock(lastSent);
        }
        // Reading the flag also clears it, so the typed line is wiped once for the input seen so
        // far.
        if (std::exchange(newInpFlag, false)) {
            DrawPrompt();
        }
    }
}

void ToggleStandard()
{
    // The plain 525-line standard is not among the frame's options; asking for it would select 625 lines
    // again.
    const bool is625 = GetCurrentStandard() == EVideoStandard::Sd625_50i;
    // From a standard other than 625 lines, HD included, the toggle goes to 625.
    outStandard(is625 ? EVideoStandard::Sd525_59iLB : EVideoStandard::Sd625_50i);
}

void AddToPhase(long step)
{
    // Narrowing to 16 bits makes the phase wrap: 32767 and a step of 1 give -32768.
    genLockAdjm = static_cast<std::int16_t>(genLockAdjm + static_cast<std::int16_t>(step));
}

void genlockGetLoop()
{
    // The end of input closes the page as a blank does. An empty line adds 0 and only has the
    // prompt redrawn.
    for (std::string line; os::readLine(line) && !line.starts_with(' ');) {
        newInpFlag = true;
        if (line.starts_with('t') || line.starts_with('T')) {
            ToggleStandard();
        } else if (line.starts_with('>')) {
            // Base 0 also takes hexadecimal and octal: ">-20" subtracts 20, ">0x10" adds 16 and
            // ">010" adds 8. Without a number the step is 0.
            AddToPhase(std::strtol(line.c_str() + 1, nullptr, 0));
        } else {
            // The signs of the whole line are summed, so "+++-" adds 2; other characters do not
            // count.
            AddToPhase(std::ranges::count(line, '+') - std::ranges::count(line, '-'));
        }
    }
}

}  // namespace

void StartGenLock()
{
    const auto* envirpt = FindObject<CMfEnvironment>(kEnvironmentObject);
    if (!ASSERT_TEXT(envirpt != nullptr, "envirpt != NULL") || genlockAdjDisplTaskId != os::ERROR) {
        return;
    }
    genlockAdjDisplTaskId =
        SpawnTask("genlock_dsp", kDisplayPriority, 0, kDisplayStack, genlockAdjDisplTask, envirpt);
    genlockGetLoop();
    StopGenLockDisplay();
    clear_screen();
    os::print(" bye bye ");
}

void StopGenLockDisplay()
{
    if (genlockAdjDisplTaskId != os::ERROR) {
        // The id is reset before the delete is called, so a second call finds nothing to do.
        os::taskDelete(std::exchange(genlockAdjDisplTaskId, os::ERROR));
    }
}

SHELL_COMMAND(StartGenLock, "trim the genlock phase on a full-screen page");
SHELL_VARIABLE(genLockAdjm, "the phase with which the genlock page starts");
SHELL_VARIABLE(terminal_type, "0 keeps the genlock page from clearing the screen");

}  // namespace mixer
