/*
 * Brings the framework up against the scripted host; the host goes first, so its queue to the
 * framework exists before the framework starts.
 */
#include "support/framework/framework_test.h"

#include "framework/base/log.h"
#include "framework/base/ready_flags.h"
#include "framework/start/rse_main.h"

#include <fstream>
#include <sstream>

namespace test {

void FrameworkTest::StartFramework()
{
    RseStart(0);
    ASSERT_TRUE(RunUntil([] { return rse::SerialMta_is_ready_; }));
}

void FrameworkTest::Boot(bool askForPacking)
{
    host.Start(askForPacking);
    StartFramework();
    ASSERT_TRUE(host.AwaitService());
}

void FrameworkTest::Install(const std::string& hostFile, const std::string& framePath)
{
    std::ostringstream contents;
    // Streaming a buffer that yields no characters sets the fail bit, so an empty module file
    // fails here as a missing one does.
    ASSERT_TRUE(contents << std::ifstream(hostFile, std::ios::binary).rdbuf()) << hostFile;
    WriteFile(framePath, contents.str());
}

std::string FrameworkTest::TakeLog()
{
    rse::logPrintEnable();
    RunFields(2);
    return TakeConsole();
}

}  // namespace test
