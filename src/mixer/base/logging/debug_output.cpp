/*
 * Keeps one descriptor that decides for all tasks where diagnostic text goes. A log file is closed
 * before the descriptor takes a new target, so two are not held at once. The startup report goes
 * another way: it prints through os::printf, whatever the descriptor says.
 */
#include "mixer/base/logging/debug_output.h"

#include "mixer/base/logging/startup_record.h"
#include "platform/io/console.h"
#include "platform/io/io.h"
#include "platform/kernel/task.h"
#include "platform/shell/command.h"

#include <cstring>
#include <span>
#include <string>
#include <utility>

namespace mixer {
namespace {

constexpr int kNoOutput = -1;
constexpr std::size_t kMaxLogNameLength = 30;
constexpr int kReportPauseTicks = 60;  // time to read the report before the start scrolls it away

// A descriptor: the task's standard output, a log file, or kNoOutput.
int global_debugOut = kNoOutput;

bool LogFileIsOpen()
{
    return global_debugOut != kNoOutput && global_debugOut != os::STD_OUT;
}

bool CloseLogFile()
{
    // Call this only after LogFileIsOpen, or it would close standard output. The exchange comes
    // first, so output is back on the console even when the close fails.
    return os::close(std::exchange(global_debugOut, os::STD_OUT)) == os::OK;
}

void PrintStartupReport(const StartupRecord& record)
{
    const std::string rule(61, '-');
    os::printf("\n%s\n", rule.c_str());
    os::printf("      In the last startup phase, some problems occurred.\n");
    os::printf("      Normal operation was not reached.\n");
    os::printf("1: %.40s\n", record.step.data());
    os::printf("2: %.40s\n", record.subStep.data());
    os::printf("3: %.40s\n", record.detail.data());
    os::printf("%s\n", rule.c_str());
}

}  // namespace

int DebugInit()
{
    if (LogFileIsOpen()) {
        CloseLogFile();
    }
    global_debugOut = os::STD_OUT;
    return 0;
}

void DebugPrint(const char* format, ...)
{
    if (global_debugOut == kNoOutput) {
        return;
    }
    std::va_list arguments;
    va_start(arguments, format);
    const std::string text = os::vformat(format, arguments);
    va_end(arguments);
    os::write(global_debugOut, text.data(), text.size());
}

int DebugLog(const char* name)
{
    const bool wasFile = LogFileIsOpen();
    if (wasFile && !CloseLogFile()) {
        os::printf("close fails !\n");
        return 0;
    }
    if (name == nullptr) {
        return 0;
    }

    const std::string path = std::string("/ramdisk/") + name;
    const bool fits = std::strlen(name) <= kMaxLogNameLength;
    // A name of 31 characters is handled like a failed creat: the message appears and output goes
    // to the console.
    const int file = fits ? os::creat(path.c_str(), O_WRONLY) : os::ERROR;
    if (file == os::ERROR) {
        os::printf("open %s fails !\n", wasFile ? path.c_str() : name);
    }
    global_debugOut = file == os::ERROR ? os::STD_OUT : file;
    return 0;
}
SHELL_COMMAND(DebugLog, "[\"name\"]  send debug output to /ramdisk/name, or back to the console");

int FilterBuffer(void* buffer, char replacement, std::size_t length)
{
    int result = 0;
    for (unsigned char& byte : std::span(static_cast<unsigned char*>(buffer), length)) {
        // A zero byte counts too, so a buffer padded with zeros yields -1 even when its text is
        // plain.
        if (byte < ' ' || byte > 0x7F) {
            byte = static_cast<unsigned char>(replacement);
            result = -1;
        }
    }
    return result;
}

int DebugStartupInfo(int mode)
{
    StartupRecord& record = StartupRecord::Get();
    // This changes the record itself. The zero put in place of the first unprintable byte ends the
    // text there: 'A', 'b', 0x90, 'c' prints as Ab.
    for (StartupRecord::Text* text : {&record.step, &record.subStep, &record.detail}) {
        FilterBuffer(text->data(), '\0', text->size());
    }
    if (record.marker == StartupRecord::kCompleted && mode != 1) {
        return 0;
    }
    PrintStartupReport(record);
    // Only mode 0 waits; mode 1 returns as soon as the record is printed.
    if (mode == 0) {
        os::taskDelay(kReportPauseTicks);
    }
    return 0;
}
SHELL_COMMAND(DebugStartupInfo, "[1]  say where the last start got stuck; 1 prints the record in any case");

}  // namespace mixer
