// The platform on the virtual clock, in a temporary root folder. The test body is its least urgent task:
// whatever it readies runs at once, and time moves only while it waits.
#pragma once

#include "platform/kernel/lifecycle.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

namespace test {

// A host folder that is removed with the object.
class TemporaryFolder
{
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

class PlatformTest : public testing::Test
{
public:
    // Returns when `count` ticks have passed and every other task is waiting again.
    static void RunFields(int count);
    static void RunSeconds(int seconds);
    // Runs field by field until the condition holds; false if it does not within `maxFields`.
    static bool RunUntil(const std::function<bool()>& condition, int maxFields = 500);

    // Runs a shell line in the test's task and returns what it printed, with the "value = ..." line.
    static std::string Shell(const std::string& line);
    // Runs a shell line and returns its value. A line that the shell rejects fails the test.
    static std::int64_t ShellValue(const std::string& line);
    // What the test's task prints during `action`.
    static std::string Capture(const std::function<void()>& action);

    // Everything else that was printed since the last call. It is shown when a test fails, and as it
    // comes when FRAME_TEST_CONSOLE is set in the environment.
    static std::string TakeConsole();
    // Makes room for `bytes` more of console output, so that printing them allocates nothing.
    static void ReserveConsole(std::size_t bytes);
    // Queues input for tasks that read the console.
    static void TypeOnConsole(const std::string& text);

    // Whole files by their frame paths. Reading a missing file fails the test; writing creates directories.
    static std::string ReadFile(const std::string& path);
    static void WriteFile(const std::string& path, const std::string& contents);
    // The same through a gzip stream, as the frame reads and writes its packed files. Reading gives what the
    // stream holds up to its end or its first damage; a file that cannot be opened gives nothing.
    static std::string ReadGzipped(const std::string& path);
    static void WriteGzipped(const std::string& path, const std::string& contents);

    // Whether something has called for a hardware reset. All other tasks are halted from then on.
    static bool ResetRequested();

protected:
    PlatformTest();

    // Starts the platform. A fixture that boots modules calls this first, and the base's TearDown last.
    void SetUp() override;
    void TearDown() override;

    // Stop the platform and start it again on the same root, in this process. A module's static data
    // stays, so stop the module first, or use InEarlierRun.
    void PowerCycle();
    void Reset();

    // Runs `life` in a child process with a platform of its own on this root, and cuts its power without any
    // clean-up. Then starts the platform here again. Call it before booting a module in the test itself, so
    // that both get fresh static data. A failure inside `life` fails the test.
    void InEarlierRun(const std::function<void()>& life, os::StartCause nextStart = os::StartCause::PowerUp);

    const std::string& Root() const { return m_root.Path(); }

    // May be changed in a derived fixture's constructor, or before a restart.
    os::PlatformConfig m_config;

private:
    void Start(os::StartCause cause);

    TemporaryFolder m_root;
};

}  // namespace test
