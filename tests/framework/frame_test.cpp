// In the real frame the framework is a loaded module, not a library of the program.
#include "support/frame_process.h"
#include "support/platform_test.h"

#include <gmock/gmock.h>

#include <filesystem>

namespace test {
namespace {

TEST(RealFrame, ShakesHandsWithTheApplicationAndLinksAPlugIn)
{
    const TemporaryFolder root;
    std::filesystem::create_directories(root.Path() + "/flash/appli");
    std::filesystem::copy_file(SAMPLE_PLUGIN, root.Path() + "/flash/appli/sample.12");

    FrameProcess frame(root.Path(), FrameProcess::UniqueAddress());
    ASSERT_TRUE(frame.WaitUntilReady());
    ASSERT_TRUE(frame.WaitUntilGranted()) << frame.Output();
    frame.Shell("StartLoader \"sample.12\"");
    EXPECT_THAT(frame.Shell("ShowProtocolDrv"), testing::HasSubstr("SAMPLE_DRIVER"));
    EXPECT_EQ(frame.Stop(), 0) << frame.Output();
}

}  // namespace
}  // namespace test
