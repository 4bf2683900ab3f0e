// The shell's own commands: help, files, the date, and ending the run.

#include "platform/io/console.h"
#include "platform/io/directory.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/lifecycle.h"
#include "platform/shell/symbol_table.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <strings.h>

namespace os::shell {
namespace {

void Help(const char* part)
{
    std::vector<Registration> matches = Registrations();
    std::erase_if(matches, [part](const Registration& entry) {
        return part && entry.module != part && !strcasestr(entry.symbol->name, part);
    });
    std::ranges::stable_sort(matches, [](const Registration& a, const Registration& b) {
        return a.module != b.module ? a.module < b.module : strcasecmp(a.symbol->name, b.symbol->name) < 0;
    });

    std::string module;
    for (const Registration& entry : matches) {
        if (entry.module != module) {
            printf("%s:\n", entry.module.c_str());
        }
        module = entry.module;
        const Symbol& symbol = *entry.symbol;
        printf("  %-30s %s%s\n", symbol.name, symbol.IsVariable() ? "(variable) " : "", symbol.help);
    }
    if (matches.empty()) {
        printf("No name contains \"%s\".\n", part);
    }
    if (!part) {
        puts("\nWrite  name 1, 0x2f, \"text\"  or  variable = 1  or  < script ; add  > file  to keep the "
             "output.");
    }
}
SHELL_COMMAND_AS("help", &Help,
                 "[\"text\"]  the commands and variables; those of a module or with the text in their name");
SHELL_COMMAND_AS("lkup", &Help, "\"text\"  the same as help");

std::string DateText(std::time_t seconds)
{
    std::tm fields{};
    char text[32] = "";
    if (os::localtime_r(&seconds, &fields)) {
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &fields);
    }
    return text;
}
SHELL_COMMAND_AS(
    "date", +[] { puts(DateText(os::time()).c_str()); }, "the frame's date and time");

STATUS Reported(const char* command, STATUS status)
{
    if (status == ERROR) {
        perror(command);
    }
    return status;
}

STATUS List(const char* given, bool details)
{
    const std::string path = given ? given : ".";
    if (!isDirectory(path.c_str())) {
        return Reported("ls", fileExists(path.c_str()) ? failWith(ENOTDIR) : ERROR);
    }
    for (const std::string& name : listDirectory(path.c_str())) {
        FileStatus status{};
        if (details && os::stat((path + '/' + name).c_str(), &status) == OK) {
            const std::string size = S_ISDIR(status.st_mode) ? "<DIR>" : std::to_string(status.st_size);
            printf("%10s  %s  ", size.c_str(), DateText(status.st_mtime).c_str());
        }
        puts(name.c_str());
    }
    return OK;
}
SHELL_COMMAND_AS("ls", &List, "[\"directory\"]  list a directory");
SHELL_COMMAND_AS(
    "ll", +[](const char* path) { return List(path, true); }, "[\"directory\"]  list with sizes and dates");

STATUS Copy(const char* from, const char* to)
{
    return Reported("copy", from ? copy(from, to) : failWith(EINVAL));
}
SHELL_COMMAND_AS("copy", &Copy, "\"from\"[, \"to\"]  copy a file, or print it");
SHELL_COMMAND_AS("cp", &Copy, "\"from\", \"to\"  the same as copy");

SHELL_COMMAND_AS(
    "cd", +[](const char* path) { return Reported("cd", chdir(path)); },
    "\"directory\"  change the current directory");
SHELL_COMMAND_AS(
    "pwd", +[] { puts(currentDirectory().c_str()); }, "the current directory");
SHELL_COMMAND_AS(
    "mkdir", +[](const char* path) { return Reported("mkdir", mkdir(path)); },
    "\"directory\"  create a directory");
SHELL_COMMAND_AS(
    "rm", +[](const char* path) { return Reported("rm", remove(path)); },
    "\"path\"  remove a file or an empty directory");
SHELL_COMMAND_AS(
    "mv", +[](const char* from, const char* to) { return Reported("mv", rename(from, to)); },
    "\"from\", \"to\"  rename within a drive");
SHELL_COMMAND_AS(
    "xcopy", +[](const char* from, const char* to) { return Reported("xcopy", xcopy(from, to)); },
    "\"from\", \"to\"  copy a directory with everything below");
SHELL_COMMAND_AS(
    "xdelete", +[](const char* path) { return Reported("xdelete", xdelete(path)); },
    "\"path\"  remove a directory with everything below");

SHELL_COMMAND_AS(
    "echo", +[](const char* text) { puts(text ? text : ""); }, "\"text\"  print a line");
SHELL_COMMAND_AS(
    "printErrno", +[](int number) { puts(errorText(number)); }, "number  explain an error number");
SHELL_COMMAND_AS(
    "exit", +[] { platformRequestStop(StopRequest::Exit); }, "stop the frame");
SHELL_COMMAND_AS("reboot", &platformReset, "restart the frame");

}  // namespace
}  // namespace os::shell
