#include "framework/base/log.h"

#include "framework/base/tasks.h"

#include <cstdarg>
#include <cstdio>

namespace rse {

namespace {

constexpr TaskSpec kLoggingTask{"tLogging", 254, 10000};
constexpr std::size_t kMaxFormatted = 99;
constexpr std::size_t kMaxEntry = 200;
constexpr std::size_t kBytesPerRow = 8;

// This notice enters the ring with its terminating zero.
constexpr char kLostNotice[] = "*** buffer overflow - lost characters ***";
constexpr std::string_view kClearedNotice = " *** buffer overflow - cleared *** ";

// Equal indices mean empty. A writer makes no platform call, so nothing can interrupt it.
char logBuffer[kLogBufferSize];
std::size_t logBufferWrPt = 0;
std::size_t logBufferRdPt = 0;
bool logEnable = false;

std::size_t FreeSpace()
{
    if (logBufferRdPt == logBufferWrPt) {
        return kLogBufferSize;
    }
    return (logBufferRdPt + kLogBufferSize - logBufferWrPt) % kLogBufferSize;
}

void Append(std::string_view text)
{
    for (const char character : text) {
        logBuffer[logBufferWrPt] = character;
        logBufferWrPt = (logBufferWrPt + 1) % kLogBufferSize;
    }
}

void LoggingTask()
{
    logBufferRdPt = 0;
    logBufferWrPt = 0;
    for (;;) {
        while (logEnable && logBufferRdPt != logBufferWrPt) {
            // The index moves first: a writer may clear the ring while the character is printed.
            const char character = logBuffer[logBufferRdPt];
            logBufferRdPt = (logBufferRdPt + 1) % kLogBufferSize;
            os::printf("%c", character);
        }
        os::taskDelay(1);
    }
}

}  // namespace

int logBufferEntry(const char* text)
{
    const std::string_view entry = std::string_view(text).substr(0, kMaxEntry);
    const std::size_t freeSpace = FreeSpace();
    if (entry.size() < freeSpace) {
        Append(entry);
        return kOk;
    }
    if (freeSpace > sizeof kLostNotice) {
        Append({kLostNotice, sizeof kLostNotice});
        return kOk;
    }
    logBufferRdPt = 0;
    logBufferWrPt = 0;
    Append(kClearedNotice);
    Append(entry);
    return kFailed;
}

int logPrintf(const char* format, ...)
{
    char text[kMaxFormatted + 1];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    return logBufferEntry(text);
}

void LogBytes(const char* format, ByteSpan bytes)
{
    for (const std::uint8_t byte : bytes) {
        logPrintf(format, byte);
    }
}

void LogByteRows(ByteSpan bytes)
{
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        logPrintf(" 0x%2.2X,", bytes[i]);
        if ((i + 1) % kBytesPerRow == 0) {
            logPrintf("\n\t\t");
        }
    }
}

void LogQuoted(ByteSpan bytes)
{
    logPrintf("\"");
    for (const char character : ByteReader(bytes).Text(bytes.size())) {
        logPrintf("%c", character);
    }
    logPrintf("\"");
}

void logPrintEnable()
{
    logEnable = true;
}
SHELL_COMMAND(logPrintEnable, "print the framework log on the console");

void logPrintDisable()
{
    logEnable = false;
}
SHELL_COMMAND(logPrintDisable, "stop printing the framework log");

int StartLoggingTask()
{
    if (SpawnTask(kLoggingTask, LoggingTask) == os::ERROR) {
        os::printf("\nCPortDrv: can not spawn LoggingTask !!!\n\r");
        return kFailed;
    }
    return kOk;
}

}  // namespace rse
