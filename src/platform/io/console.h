// Text output. Standard output belongs to the task: the shell and the tests redirect it.
#pragma once

#include "platform/kernel/status.h"

#include <cstdarg>
#include <string>
#include <string_view>

namespace os {

[[gnu::format(printf, 1, 2)]] int printf(const char* format, ...);
[[gnu::format(printf, 1, 0)]] int vprintf(const char* format, std::va_list arguments);
[[gnu::format(printf, 1, 2)]] int printErr(const char* format, ...);
[[gnu::format(printf, 2, 3)]] int fdprintf(int fd, const char* format, ...);
int print(std::string_view text);
int puts(const char* line);
int putchar(int character);
// "text: reason" for the current `errno`, on standard error.
void perror(const char* text);

// From standard input, waiting for it; EOF or false at its end. The line comes without its newline.
int getchar();
bool readLine(std::string& line);

[[gnu::format(printf, 1, 2)]] std::string format(const char* format, ...);
[[gnu::format(printf, 1, 0)]] std::string vformat(const char* format, std::va_list arguments);

// The system log: the console and every added descriptor. Never waits, so it also serves interrupt level.
[[gnu::format(printf, 1, 2)]] int logMsg(const char* format, ...);
STATUS logFdAdd(int fd);
STATUS logFdDelete(int fd);

}  // namespace os
