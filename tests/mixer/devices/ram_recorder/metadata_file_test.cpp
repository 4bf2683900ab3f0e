// The RAM recorder's bookkeeping file traces its transfers as the frame's debug level asks.
#include "platform/board/status.h"
#include "support/mixer/frame_test.h"
#include "support/tftp_peer.h"

#include <gmock/gmock.h>

#include <string>

namespace mixer {
namespace {

using testing::HasSubstr;
using testing::Not;

using MetadataFileTest = test::FrameTest;

TEST_F(MetadataFileTest, ATransferOfTheBookkeepingIsTracedFromTheFramesDebugLevel)
{
    test::TftpPeer client;
    // Drops what the console shows so far, so that the next check sees just the output of the
    // first transfer.
    TakeConsole();
    ASSERT_TRUE(client.Get("rr_meta.bin").has_value());
    EXPECT_THAT(TakeConsole(), Not(HasSubstr("CRamRecFileDriver")));

    os::sysDebugLevel = 3;
    const bool read = client.Get("rr_meta.bin").has_value();
    // Set back before the result is asserted: a failed ASSERT leaves the test at once, and the
    // global level would stay at 3 for the tests that follow.
    os::sysDebugLevel = 0;
    ASSERT_TRUE(read);
    const std::string shown = TakeConsole();
    EXPECT_THAT(shown, HasSubstr("CRamRecFileDriver :: Open(mode "));
    EXPECT_THAT(shown, HasSubstr("Bytes read = "));
    EXPECT_THAT(shown, HasSubstr("\n CRamRecFileDriver::Closed"));
}

}  // namespace
}  // namespace mixer
