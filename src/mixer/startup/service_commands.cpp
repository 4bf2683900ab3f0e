// The service engineer's general shell commands. Those that change video objects take the lock.
#include "mixer/base/logging/pager.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/hardware/frame/mainframe_hardware_base.h"
#include "mixer/video/buses/aux_crosspoint.h"
#include "platform/io/console.h"
#include "platform/io/io.h"
#include "platform/kernel/memory.h"
#include "platform/shell/command.h"

#include <limits>
#include <utility>

namespace mixer {
namespace {

// One string per screenful, with a prompt between them in Help. The literals of one page are
// joined by having no comma between them; a comma starts a new page.
constexpr const char* kHelpPages[] = {
    "\n"
    "Help                  Print this list\n"
    "SWVersion             Prints the Version of the application Program\n"
    "ShowObjects           Show all objects (no. and name)derived from CObject \n"
    "ShowMenu     [name]   Show the menu of the object with the name 'name'\n"
    "ShM          [n]      Show the menu of the object with the no. 'n'\n"
    "ShowState    [name]   Show the State of the object with the name 'name'\n"
    "ShS          [n]      Show the State of the object with the no. 'n'\n"
    "ClearState            Clear the State of all videoObjects\n"
    "DebugOn      [name]   old Debug facility\n"
    "DebugOff     [name]   old Debug facility\n"
    "Debug        [name][level][what] new Debug facility\n"
    "                      level=0:off; what=0,1,2..,10:all,TRC1,TRC2,..,FTRC\n"
    "TaskListShow          Show the list of the application tasks.\n"
    "\n",

    "ConnectStdo              Send the standard output to the virtual host shell\n"
    "DisconnectStdo           Send the standard output to standart output before ConnectStdo\n"
    "DisablePeriodicMessages  shuts off PING from this device\n"
    "EnablePeriodicMessages   re-enables PING from this device\n"
    "\n"
    "DevtabShow            Print the devicelist with Ethernet Addresses\n"
    "DevtabShow  1         Print the devicelist with Connection Info   \n"
    "DevtabShow 10         Print the devicelist with Ping Statistics   \n"
    "DevtabSetPingInterval [number]  Ping Interval in 0.1 sec resolution.\n"
    "                                0 = Ping OFF\n"
    "DevtabSetPongThreshold [number] no. of missing Pongs before device is deleted\n"
    "                                0 = never delete\n"
    "\n"
    "CMD                   independend command input. CMD<cr> prints usage.\n"
    "                      Is part of 'mainprog'. Should NOT be used in source code.\n"
    "\n",

    "ErrorBoxHelp          print more help for error box\n"
    "SniffHelp             print more help for sniffer tool\n"
    "Mx4    [me,out,in]    Switch matrix 4.\n"
    "MxAux  [auxBus,input] Switch aux bus to input.\n"
    "ScrambleBack          Copy (scramble backward) the physical outmap in\n"
    "                      the logical outmap.\n"
    "StartGenLock          start genlock adjustment\n"
    "MeCtrlHelp            print more help for me-control\n"
    "SetErrorBoxMode [n]   Set the error box mode.\n"
    "                      0 = all terminal output off\n"
    "                      1 = print '@' for every syserror, assert or log event\n"
    "                      2 = all terminal output on\n"
    "\n",
};

constexpr int kLastShellAuxBus = 15;
constexpr char kVirtualConsole[] = "/vio/0";

// Standard output as it was before ConnectStdo, where os::ERROR means not connected. It is set and
// cleared together with virtualConsole.
int savedStandardOutput = os::ERROR;
int virtualConsole = os::ERROR;

void Help()
{
    for (const char* page : kHelpPages) {
        // The first page is recognised by its pointer and comes without a prompt. Quitting at a
        // prompt leaves the remaining pages unprinted.
        if (page != kHelpPages[0] && PressQEnterToQuit()) {
            return;
        }
        os::print(page);
    }
}

std::size_t MemShow()
{
    os::MEM_PART_STATS statistics;
    os::memPartInfoGet(os::memSysPartId, &statistics);
    return statistics.numBytesFree;
}

// Redirects the global standard output, not just that of the calling task. A second call while
// connected returns os::ERROR, since it would otherwise save the virtual console as the output to
// restore.
int ConnectStdo()
{
    const int current = os::ioGlobalStdGet(os::STD_OUT);
    if (savedStandardOutput != os::ERROR || current == os::ERROR) {
        return os::ERROR;
    }
    virtualConsole = os::open(kVirtualConsole, O_RDWR);
    if (virtualConsole == os::ERROR) {
        return os::ERROR;
    }
    // Nothing is saved or redirected until the console is open, so a failed open leaves the state
    // as not connected.
    savedStandardOutput = current;
    os::ioGlobalStdSet(os::STD_OUT, virtualConsole);
    return os::OK;
}

int DisconnectStdo()
{
    if (savedStandardOutput == os::ERROR) {
        return os::ERROR;
    }
    // The old output is put back before the console is closed, so that the global standard output
    // does not refer to a closed descriptor. Each exchange also resets its variable, which lets
    // ConnectStdo run again.
    os::ioGlobalStdSet(os::STD_OUT, std::exchange(savedStandardOutput, os::ERROR));
    os::close(std::exchange(virtualConsole, os::ERROR));
    return os::OK;
}

// The direction is a template argument so that each of the two shell commands gets a function
// without parameters. Without an event manager nothing is triggered and the result is os::ERROR.
template <bool On>
int SwitchPeriodicMessages()
{
    if (CEventManager::FindInstance() == nullptr) {
        return os::ERROR;
    }
    const VideoLock lock;
    Trigger(SystemEvent::PeriodicMessages, On);
    return os::OK;
}

// Works in two passes under one lock: first every video object gets its defaults, then every one
// is driven. The drive of one object therefore finds the others already at their defaults. An
// unknown kind changes nothing and returns 0; a missing data base returns 1.
int ClearState(int kind, bool verbose)
{
    // The shell passes plain numbers, which are the character codes of the settings: 79 is 'O' and
    // 65 is 'A'.
    constexpr int kOperational = static_cast<int>(Setting::Operational);
    constexpr int kApplication = static_cast<int>(Setting::Application);
    const auto say = [verbose](const std::string& text) {
        if (verbose) {
            os::print(text);
        }
    };
    if (kind != kOperational && kind != kApplication) {
        say(os::format("ClearState <KwType>  // %i = Operational, %i = Application\n", kOperational,
                       kApplication));
        return 0;
    }

    const VideoLock lock;
    const CDataBase* dataBase = CDataBase::FindInstance();
    if (dataBase == nullptr) {
        return 1;
    }
    say("Clear all VideoObjects...\n");
    for (CVideoObject* object : dataBase->VideoObjects()) {
        say(os::format("Clear %s %s\n", kind == kOperational ? "Operational" : "Application",
                       object->GetName()));
        object->SetStateDataToDefault(static_cast<Setting>(kind));
    }
    say("Clear DONE. Now Drive all...\n");
    for (CVideoObject* object : dataBase->VideoObjects()) {
        say(os::format("Drive %s\n", object->GetName()));
        object->DriveState();
    }
    say("Drive DONE\n");
    return 0;
}

// The range is checked before the lock is taken: 1 and 15 pass, 0 and 16 are refused. A number in
// range may still have no bus, which gives os::ERROR as well; otherwise the result is that of
// SwitchAux.
int MxAux(int auxBus, std::uint8_t input)
{
    if (auxBus < 1 || auxBus > kLastShellAuxBus) {
        os::print("\nMxAux: 1st parameter (auxBus) must be 1..15!\n");
        return os::ERROR;
    }
    const VideoLock lock;
    if (CAuxCrosspoint* bus = FindAuxBus(auxBus)) {
        return bus->SwitchAux(input);
    }
    os::print("\nMxAux: Auxbus not available!\n");
    return os::ERROR;
}

int ScrambleBack()
{
    CMainframeHardwareBase::MainframeScrambleBackward();
    return 0;
}

using Word = std::uint32_t;

// Fills the words and reads them back. Gives the address of the first that differs, or 0.
template <typename Pattern>
std::uintptr_t FillAndVerify(std::uintptr_t begin, std::uintptr_t end, Pattern patternOf)
{
    // Volatile makes the compiler carry out each write and read. Without it, the comparison could
    // be settled from the known pattern without touching the memory.
    const auto wordAt = [](std::uintptr_t address) { return reinterpret_cast<volatile Word*>(address); };
    const auto indexOf = [begin](std::uintptr_t address) {
        return static_cast<Word>((address - begin) / sizeof(Word));
    };
    // The whole range is written before the first word is read back, so a write that also lands in
    // another word can show up as a difference there.
    for (std::uintptr_t address = begin; address < end; address += sizeof(Word)) {
        *wordAt(address) = patternOf(indexOf(address));
    }
    os::taskPreemptionPoint();
    // The expected value is computed again from the index, so no second buffer is needed.
    for (std::uintptr_t address = begin; address < end; address += sizeof(Word)) {
        if (*wordAt(address) != patternOf(indexOf(address))) {
            return address;
        }
    }
    return 0;
}

// Destroys what the range holds.
std::uintptr_t MemTest(std::uintptr_t start, Word length)
{
    // Both ends are rounded down to a word boundary. A start of 0x1003 and a length of 10 give
    // 0x1000 and 0x100C, which is three words.
    const std::uintptr_t begin = start - start % sizeof(Word);
    const std::uintptr_t end = start + length - (start + length) % sizeof(Word);

    os::print("bit test ... ");
    // Makes 32 passes, each with a single bit set in all words, from 0x1 up to 0x80000000. Between
    // them each bit is tried both as 0 and as 1.
    for (int bit = 0; bit < std::numeric_limits<Word>::digits; ++bit) {
        const Word mask = Word{1} << bit;
        if (const std::uintptr_t failed = FillAndVerify(begin, end, [mask](Word) { return mask; })) {
            os::printf("Error at 0x%zx mask=0x%-8.8x\n", failed, mask);
            return failed;
        }
    }
    os::print("passed.\naddress test ... ");
    // The bit test puts the same value everywhere and so cannot tell when two addresses reach the
    // same cell. Here each word gets its own value: with a length of 16 the four words hold 16,
    // 15, 14 and 13.
    if (const std::uintptr_t failed =
            FillAndVerify(begin, end, [length](Word index) { return length - index; })) {
        os::printf("Error at 0x%zx\n", failed);
        return failed;
    }
    os::print("passed.\n");
    return 0;
}

}  // namespace

SHELL_COMMAND(Help, "print the service engineer's short guide");
SHELL_COMMAND(MemShow, "give the number of free bytes on the heap");
SHELL_COMMAND(ConnectStdo, "send standard output to the virtual console");
SHELL_COMMAND(DisconnectStdo, "undo ConnectStdo");
SHELL_COMMAND_AS("DisablePeriodicMessages", &SwitchPeriodicMessages<false>, "pause the pings");
SHELL_COMMAND_AS("EnablePeriodicMessages", &SwitchPeriodicMessages<true>, "resume the pings");
SHELL_COMMAND(ClearState, "kind, verbose  set all objects to their defaults: 79 operational, 65 application");
SHELL_COMMAND(MxAux, "bus, input  switch one of the first 15 aux buses");
SHELL_COMMAND(ScrambleBack, "copy the physical out-maps back into the logical ones");
SHELL_COMMAND(MemTest, "start, bytes  test memory, destroying what it holds");

}  // namespace mixer
