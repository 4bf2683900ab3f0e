#include "platform/io/console.h"

#include "platform/io/io.h"
#include "platform/kernel/handle_table.h"
#include "platform/kernel/lifecycle.h"
#include "platform/kernel/task.h"

#include <cerrno>

namespace os {
namespace {

struct LogOutputs : std::vector<int>
{
};

const Service kService{Stage::Io, nullptr, [] { Immortal<LogOutputs>().clear(); }};

// Callers print first and look at `errno` afterwards.
int WriteText(int fd, std::string_view text)
{
    const int error = errno;
    const int written = text.empty() ? 0 : write(fd, text.data(), text.size());
    errno = error;
    return written;
}

}  // namespace

std::string vformat(const char* format, std::va_list arguments)
{
    char* formatted = nullptr;
    const int length = format ? vasprintf(&formatted, format, arguments) : -1;
    if (length < 0) {
        return {};
    }
    std::string text(formatted, static_cast<std::size_t>(length));
    std::free(formatted);
    return text;
}

std::string format(const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    std::string text = vformat(format, arguments);
    va_end(arguments);
    return text;
}

int print(std::string_view text)
{
    return WriteText(STD_OUT, text);
}

int vprintf(const char* format, std::va_list arguments)
{
    return print(vformat(format, arguments));
}

int printf(const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    const std::string text = vformat(format, arguments);
    va_end(arguments);
    return print(text);
}

int printErr(const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    const std::string text = vformat(format, arguments);
    va_end(arguments);
    return WriteText(STD_ERR, text);
}

int fdprintf(int fd, const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    const std::string text = vformat(format, arguments);
    va_end(arguments);
    return write(fd, text.data(), text.size());
}

int puts(const char* line)
{
    return printf("%s\n", line);
}

int putchar(int character)
{
    return printf("%c", character) == 1 ? character : EOF;
}

void perror(const char* text)
{
    printErr("%s: %s\n", text, errorText(errno));
}

int getchar()
{
    unsigned char character = 0;
    return read(STD_IN, &character, 1) == 1 ? character : EOF;
}

bool readLine(std::string& line)
{
    line.clear();
    for (int character = getchar(); character != EOF; character = getchar()) {
        if (character == '\n') {
            return true;
        }
        if (character != '\r') {
            line += static_cast<char>(character);
        }
    }
    return !line.empty();
}

int logMsg(const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    const std::string message = vformat(format, arguments);
    va_end(arguments);

    const std::string text = std::string(intContext() ? "interrupt" : taskName(0)) + ": " + message;
    WriteText(ioGlobalStdGet(STD_ERR), text);
    for (const int fd : LogOutputs(Immortal<LogOutputs>())) {
        WriteText(fd, text);
    }
    return static_cast<int>(message.size());
}

STATUS logFdAdd(int fd)
{
    if (fd < 0) {
        return failWith(EBADF);
    }
    Immortal<LogOutputs>().push_back(fd);
    return OK;
}

STATUS logFdDelete(int fd)
{
    return std::erase(Immortal<LogOutputs>(), fd) > 0 ? OK : failWith(EBADF);
}

}  // namespace os
