// main() of every test program. Modules keep static data, so each test gets a process of its own: from
// CTest that is so already, and when several tests are selected by hand this starts itself once for each.

#include "platform/kernel/lifecycle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fnmatch.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool MatchesAny(const std::string& name, const std::string& patterns)
{
    std::istringstream list(patterns);
    for (std::string pattern; std::getline(list, pattern, ':');) {
        if (fnmatch(pattern.c_str(), name.c_str(), 0) == 0)
            return true;
    }
    return false;
}

// The filter is "wanted:wanted-unwanted:unwanted".
bool IsSelected(const std::string& name)
{
    if (name.find("DISABLED_") != std::string::npos && !GTEST_FLAG_GET(also_run_disabled_tests))
        return false;
    const std::string filter = GTEST_FLAG_GET(filter);
    const std::size_t dash = filter.find('-');
    const std::string wanted = filter.substr(0, dash);
    return (wanted.empty() || MatchesAny(name, wanted)) &&
           (dash == std::string::npos || !MatchesAny(name, filter.substr(dash + 1)));
}

std::vector<std::string> SelectedTests()
{
    std::vector<std::string> names;
    const testing::UnitTest& all = *testing::UnitTest::GetInstance();
    for (int suite = 0; suite < all.total_test_suite_count(); ++suite) {
        for (int index = 0; index < all.GetTestSuite(suite)->total_test_count(); ++index) {
            const testing::TestInfo& test = *all.GetTestSuite(suite)->GetTestInfo(index);
            const std::string name = std::string(test.test_suite_name()) + '.' + test.name();
            if (IsSelected(name))
                names.push_back(name);
        }
    }
    return names;
}

// Runs this program for one test. Its output is shown only if it fails, or if the console was asked for.
bool RunAlone(std::vector<std::string> arguments, const std::string& name)
{
    arguments.push_back("--gtest_filter=" + name);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    std::FILE* output = std::tmpfile();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fileno(output), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fileno(output), STDERR_FILENO);
    pid_t child = 0;
    int status = -1;
    if (posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv.data(), environ) == 0)
        waitpid(child, &status, 0);
    posix_spawn_file_actions_destroy(&actions);

    std::rewind(output);
    if (status != 0 || std::getenv("FRAME_TEST_CONSOLE")) {
        for (int character = std::fgetc(output); character != EOF; character = std::fgetc(output))
            std::putchar(character);
    }
    std::fclose(output);
    return status == 0;
}

int RunEachAlone(const std::vector<std::string>& arguments, const std::vector<std::string>& names)
{
    std::vector<std::string> failed;
    for (const std::string& name : names) {
        // Named before it runs, so that a test that hangs can be told.
        std::printf("[ RUN      ] %s\n", name.c_str());
        std::fflush(stdout);
        if (!RunAlone(arguments, name))
            failed.push_back(name);
    }
    std::printf("[  PASSED  ] %zu of %zu tests.\n", names.size() - failed.size(), names.size());
    for (const std::string& name : failed)
        std::printf("[  FAILED  ] %s\n", name.c_str());
    return failed.empty() ? EXIT_SUCCESS : EXIT_FAILURE;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv, argv + argc);
    testing::InitGoogleTest(&argc, argv);
    std::signal(SIGPIPE, SIG_IGN);
    os::crashReportInstall();

    const bool onlyAsking = GTEST_FLAG_GET(list_tests) || std::ranges::count(arguments, "--help") > 0;
    const std::vector<std::string> names = SelectedTests();
    return onlyAsking || names.size() <= 1 ? RUN_ALL_TESTS() : RunEachAlone(arguments, names);
}
