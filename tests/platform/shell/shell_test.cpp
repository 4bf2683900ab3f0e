/*
 * Runs the shell the way its users do: single lines, scripts, the console task and loaded modules.
 * The commands and the variable registered at the top give the lines something to act on, and
 * their printed output or changed value shows what was run. Later tests go on to the loader and
 * the symbol table, which the shell uses to find names, and to the installation of plugins by file
 * age.
 */
#include "platform/io/console.h"
#include "platform/io/directory.h"
#include "platform/kernel/task.h"
#include "platform/loader/loader.h"
#include "platform/shell/command.h"
#include "platform/shell/shell.h"
#include "support/platform_test.h"

#include <gmock/gmock.h>

#include <filesystem>

namespace os {
namespace {

using testing::HasSubstr;
using testing::Not;
using ShellTest = test::PlatformTest;

// Prints a bar between the arguments, which lets a test tell from the output whether the command
// ran at all.
void Show(int number, const char* text, float real)
{
    printf("%d|%s|%g", number, text ? text : "null", real);
}
SHELL_COMMAND(Show, "number, \"text\", real  print the arguments");

std::int16_t level = 0;
SHELL_VARIABLE(level, "a level");

// The loaded sample module has a command of the same name that returns 2, so the value tells which
// of the two was found.
SHELL_COMMAND_AS(
    "whoAnswers", +[] { return -1; }, "tells the modules apart");
SHELL_COMMAND_AS(
    "Throw", +[] { throw std::out_of_range("thrown"); }, "fails");

TEST_F(ShellTest, RunsLines)
{
    // Arguments left out arrive as zero, a leading 0 means octal (010 is 8), and 'A' is passed as
    // 65. The order counts: "Show level" prints the 8 that the line before it stored.
    const std::pair<const char*, const char*> cases[] = {
        {"Show", "0|null|0"},
        {"  Show 0x1F, \"a, \\\"b\\\" # c\", 1.5  # comment", "31|a, \"b\" # c|1.5"},
        {"Show(-3,0,2);", "-3|null|2"},
        {"Show 'A' \"\"", "65||0"},
        {"Show 0xFFFFFFFF", "-1|null|0"},
        {"level = 010", "level = 8 = 0x8\n"},
        {"Show level, 0, level", "8|null|8"},
        {"whoAnswers()", "value = -1 = 0xffffffff\n"},
        {"// nothing", ""},
    };
    for (const auto& [line, output] : cases)
        EXPECT_EQ(Shell(line), output) << line;
}

TEST_F(ShellTest, ExplainsLinesThatItCannotRun)
{
    const std::pair<const char*, const char*> cases[] = {
        {"show", "undefined symbol: show"},
        {"Show 1, 2", "argument 2 must be text"},
        {"Show \"1\"", "argument 1 must be a number"},
        {"Show 1, 0, 3, 4", "usage: Show number"},
        {"Show 12x", "not a number: 12x"},
        {"Show 1, \"open", "closing quote"},
        {"Show(1", "ends too early"},
        {"ls /flash", "between double quotes"},
        {"Show = 1", "not a variable"},
        {"level 1", "level = value"},
        {"Show > /nowhere/file", "cannot write to /nowhere/file"},
        {"< /flash/missing", "cannot run /flash/missing"},
        {"Throw", "thrown"},
    };
    for (const auto& [line, reason] : cases) {
        const std::string output = Capture([line] { EXPECT_EQ(execute(line), ERROR) << line; });
        // No bar may appear, so a line that is refused must not have called Show with part of its
        // arguments.
        EXPECT_THAT(output, testing::AllOf(HasSubstr(reason), Not(HasSubstr("|")))) << line;
    }
}

TEST_F(ShellTest, FailedLoadAbortsAllRunningScripts)
{
    // With 1 as its second argument a failed ld lets the script go on, so level becomes 2. With 0
    // it stops the inner script before level = 3 and the outer one before level = 4.
    WriteFile("/flash/inner", "ld 1, 1, \"none\"\r\nlevel = 2\r\nld 1, 0, \"none\"\r\nlevel = 3\r\n");
    WriteFile("/flash/outer", "Show 1 > out\nShow 2 >> out\n< inner\nlevel = 4\n");
    Shell("< /flash/outer");
    EXPECT_EQ(level, 2);
    // Show prints no newline, so the output that >> appends follows directly on the first.
    EXPECT_EQ(ReadFile("/flash/out"), "1|null|02|null|0");

    // The script sets level before it calls itself, so the 5 shows that it ran until the nesting
    // limit stopped it.
    WriteFile("/flash/endless", "level = 5\n< endless");
    EXPECT_THAT(Shell("< endless"), HasSubstr("nested too deeply"));
    EXPECT_EQ(level, 5);
}

TEST_F(ShellTest, ItsTaskReadsTheConsoleUntilExit)
{
    shellStart();
    // The line after exit must stay unread, which the check of level at the end shows.
    TypeOnConsole("help \"LEVEL\"\nexit\nlevel = 1\n");
    EXPECT_THAT(TakeConsole(),
                testing::AllOf(HasSubstr("(variable) a level"), Not(HasSubstr("print the arguments"))));
    EXPECT_EQ(platformStopRequest(), StopRequest::Exit);
    EXPECT_EQ(level, 0);
}

TEST_F(ShellTest, LoadedModuleBringsItsSymbolsAndSurvivesItsFile)
{
    WriteFile("/appdisk/junk.1", "not a module");
    EXPECT_EQ(ld(1, true, "/appdisk/junk.1"), nullptr);
    EXPECT_EQ(moduleFindByName("junk.1"), nullptr);

    std::filesystem::copy_file(SAMPLE_MODULE, Root() + "/appdisk/sample.12");
    const MODULE_ID module = ld(1, false, "/appdisk/sample.12");
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(moduleFindByName("sample.12"), module);
    // The module is called after its file has been overwritten, so the loader must not depend on
    // the file once ld has returned.
    WriteFile("/appdisk/sample.12", "overwritten");

    void* start = nullptr;
    EXPECT_EQ(symFindByName(sysSymTbl, "SAMPLE_V12Start__Fv", &start), ERROR);
    ASSERT_EQ(symFindByName(sysSymTbl, "sample_V12Start__Fv", &start), OK);
    EXPECT_EQ(reinterpret_cast<int (*)()>(start)(), 12);
    // A plain name finds the module loaded last; the prefix "platform:" still reaches the built-in
    // command behind it.
    EXPECT_EQ(ShellValue("whoAnswers"), 2);
    EXPECT_EQ(ShellValue("platform:whoAnswers"), -1);

    std::string name;
    EXPECT_EQ(symFindByValue(sysSymTbl, reinterpret_cast<void*>(&Show), &name), OK);
    EXPECT_THAT(name, HasSubstr("Show(int, char const*, float)"));
}

TEST_F(ShellTest, PluginsAreInstalledWhereMissingOrOlder)
{
    // Sets the file time back by the given hours. A file that was just written counts as new, so
    // one hour on one side decides which copy is older.
    const auto setAge = [this](const char* path, int hours) {
        const auto now = std::filesystem::file_time_type::clock::now();
        std::filesystem::last_write_time(Root() + path, now - std::chrono::hours(hours));
    };
    for (const char* name : {"missing.1", "older.1", "newer.1"})
        WriteFile(std::string("/appdisk/") + name, "built");
    WriteFile("/flash/appli/older.1", "installed");
    WriteFile("/flash/appli/newer.1", "installed");
    setAge("/flash/appli/older.1", 1);
    setAge("/appdisk/newer.1", 1);

    EXPECT_EQ(installPlugins(Root() + "/appdisk"), OK);
    EXPECT_EQ(ReadFile("/flash/appli/missing.1"), "built");
    EXPECT_EQ(ReadFile("/flash/appli/older.1"), "built");
    EXPECT_EQ(ReadFile("/flash/appli/newer.1"), "installed");
}

}  // namespace
}  // namespace os
