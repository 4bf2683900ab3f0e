// The shell's side of the command trace. Before the trace object exists the commands do nothing.

#include "mixer/system/diagnosis/cmd_trace.h"
#include "platform/io/console.h"
#include "platform/io/stream.h"
#include "platform/shell/command.h"

namespace mixer {
namespace {

constexpr const char* kLogFileName = "/ramdisk/cmdtrace.log";

int CmdTraceStart()
{
    os::printf("start trace!\n");
    if (CCmdTrace* trace = CCmdTrace::FindInstance()) {
        trace->StartTrace();
    }
    return 0;
}
SHELL_COMMAND(CmdTraceStart, "start recording keyword commands");

int CmdTraceStop()
{
    os::printf("stop trace!\n");
    if (CCmdTrace* trace = CCmdTrace::FindInstance()) {
        trace->StopTrace();
    }
    return 0;
}
SHELL_COMMAND(CmdTraceStop, "stop recording keyword commands");

int CmdTraceShow()
{
    if (const CCmdTrace* trace = CCmdTrace::FindInstance()) {
        os::print(trace->Listing(false));
    }
    return 0;
}
SHELL_COMMAND(CmdTraceShow, "print the last hundred keyword commands");

int CmdTraceClear()
{
    if (CCmdTrace* trace = CCmdTrace::FindInstance()) {
        os::printf("clear trace!\n");
        trace->ClearState();
    }
    return 0;
}
SHELL_COMMAND(CmdTraceClear, "forget the recorded commands");

int CmdTraceSave()
{
    const CCmdTrace* trace = CCmdTrace::FindInstance();
    if (trace == nullptr) {
        return os::ERROR;
    }
    if (os::writeFile(kLogFileName, trace->Listing(true)) != os::OK) {
        os::printf("can not write log file '%s'!\n", kLogFileName);
        return os::ERROR;
    }
    return 0;
}
SHELL_COMMAND(CmdTraceSave, "write the recorded commands to /ramdisk/cmdtrace.log");

int CmdTraceOut(int mode, int /*unused*/)
{
    CCmdTrace* trace = CCmdTrace::FindInstance();
    if (trace != nullptr && (mode == 0 || mode == 1)) {
        trace->SetScreenOutput(mode == 1);
        os::print(mode == 1 ? "output to screen\n" : "no output\n");
    }
    return 0;
}
SHELL_COMMAND(CmdTraceOut, "0|1  echo each recorded command on the console");

int CmdTraceFilter(const char* expression)
{
    if (CCmdTrace* trace = CCmdTrace::FindInstance()) {
        trace->SetFilter(expression);
    }
    return 0;
}
SHELL_COMMAND(CmdTraceFilter, "[\"terms\"]  record only matching commands; see CmdTraceHelp");

int CmdTracePlay(int start, int count)
{
    os::printf("play trace!\n");
    CCmdTrace* trace = CCmdTrace::FindInstance();
    if (trace == nullptr) {
        return 0;
    }
    if (trace->IsActive()) {
        trace->StopTrace();
        os::printf("active trace was deactivated\n");
    }
    trace->ReplayTrace(start, count, CCmdTrace::kReplayStepByStep);
    return 0;
}
SHELL_COMMAND(CmdTracePlay, "[start, count]  execute recorded commands again, one by one");

int CmdTraceHelp()
{
    os::print(R"(list of shell commands for CCmdTrace (CMDTRACE):
CmdTraceShow    Show all recorded commands.
CmdTarceStart   Start recording of commands.
CmdTraceStop    Stop recording of commands.
CmdTraceClear   Clear the record buffer.
CmdTraceSave    Write the internal logfile to ramdisk.
CmdTraceOut [n] Write the output to a special device.
                n=0: ouput off, n=1: screen, (n=2: file, nyi)
CmdTraceFilter "str" Set a filter string.
                no param: The filter string will be reset.
                The order of rules in the filter string is:
                AC CD CO KW D1 D2...
                AC: 01 set_abs, 02 incr,   03 read, 04 answ
                    05 set_int, 06 inc_int,07 event
                Rules are separated with a space.
                '*' accept all; '2F' match equal 2F;
                '10|11|12' match 10,11 or 12
                '>10&<20' match bigger 10 and smaller 20
                Example: CmdTraceFilter "* 00 10|11 >1F"
CmdTracePlay [i],[n] Replay commands of the trace
                i: start index
                n=0: up to end, n=1..x: number of commands
CmdTraceHelp    show this help.
)");
    return 0;
}
SHELL_COMMAND(CmdTraceHelp, "explain the commands of the command trace");

}  // namespace
}  // namespace mixer
