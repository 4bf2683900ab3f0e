/*
 * Drives the recorder port against a simulated main board: the fixture fills the board's metadata
 * memory, runs Read and Write as one refresh, and compares the port's image with the simulated
 * memory. The tests cover loading, the command and status exchange, and what a bad checksum, a
 * stalled read, a refused start or a missing address leaves behind. The DMA manager is a
 * singleton, so the port is destroyed before it and both go before the platform.
 */
#include "mixer/hardware/boards/ram_recorder_port.h"

#include "mixer/hardware/dma/dma_manager.h"
#include "platform/board/i2c.h"
#include "platform/kernel/task.h"
#include "platform/sim/video_frame.h"
#include "support/platform_test.h"

#include <gmock/gmock.h>

namespace {

using namespace mixer;
using os::sim::Main;
using os::sim::MainBoard;
using testing::HasSubstr;

class RamRecorderPortTest : public test::PlatformTest
{
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        port = std::make_unique<CRamRecorderPort>(*image);
    }

    void TearDown() override
    {
        port.reset();
        CDmaManager::DeleteInstance();
        PlatformTest::TearDown();
    }

    void Refresh()
    {
        port->Read();
        port->Write();
    }

    // IsReady is tested before the refresh, so a port that is ready at once gives 0, and one that
    // never gets ready gives 100 instead of hanging the test.
    int RefreshesUntilReady()
    {
        int count = 0;
        for (; count < 100 && !port->IsReady(); ++count) {
            Refresh();
        }
        return count;
    }

    // An unsound block carries the right checksum plus one. The sum covers the first 0x500 bytes,
    // that is checked but not rest.
    static void StoreMetadata(std::uint8_t fill, bool sound)
    {
        TRamRecorderImage::Metadata metadata;
        metadata.checked.fill(fill);
        metadata.rest.fill(fill);
        metadata.checksum = os::sysComputeChecksum32(metadata.checked.data(), 0x500) + (sound ? 0 : 1);
        Main().WriteRecorderMemory(MainBoard::kMetadataAddress, BytesOf(metadata));
    }

    // Offset 0xD4FF holds the last byte of rest, so it changes only when a write has reached the
    // end of the block.
    static int LastStoredByte()
    {
        return Main().ReadRecorderMemory(MainBoard::kMetadataAddress + 0xD4FF, 1)[0];
    }

    // Whether the recorder's driver could begin a transfer now.
    bool PortIsFree()
    {
        bool got = false;
        // If the port is held, the task blocks in BeginTransfer and got stays false. It must be
        // deleted before the return, because it refers to the local got.
        const os::TASK_ID task = os::taskSpawn("tDriver", 10, 0, 0, [&] {
            port->BeginTransfer(0, os::ddIn);
            got = true;
            port->EndTransfer();
        });
        os::taskDelete(task);
        return got;
    }

    // Declared before the port, which is built on a reference to it, so that it is also destroyed
    // later.
    std::unique_ptr<TRamRecorderImage> image = std::make_unique<TRamRecorderImage>();
    std::unique_ptr<CRamRecorderPort> port;
};

TEST_F(RamRecorderPortTest, LoadsTheMetadataAndThenExchangesCommandAndStatus)
{
    StoreMetadata(0x11, true);
    EXPECT_EQ(RefreshesUntilReady(), 17);
    EXPECT_EQ(image->metadata.rest.back(), 0x11);
    EXPECT_EQ(Main().RecorderWord(191 * 4), 0x11111111U);
    EXPECT_EQ(Main().RecorderWord(192 * 4), 0U);
    EXPECT_EQ(Main().RecorderWord(MainBoard::kCommandBlock + 7 * 4), 200U);

    Main().RecorderWord(343 * 4) = 77;
    image->command.back() = 88;
    Refresh();
    EXPECT_EQ(image->status.back(), 77U);
    EXPECT_EQ(Main().RecorderWord(MainBoard::kCommandBlock + 55 * 4), 88U);
}

TEST_F(RamRecorderPortTest, DamagedMetadataIsDroppedButNotOverwritten)
{
    StoreMetadata(0x11, false);
    EXPECT_THAT(Capture([&] { RefreshesUntilReady(); }), HasSubstr("checksum clear"));
    Refresh();
    EXPECT_EQ(image->metadata.rest.back(), 0);
    EXPECT_EQ(LastStoredByte(), 0x11);
}

TEST_F(RamRecorderPortTest, GivesUpOnAReadThatNeverEnds)
{
    os::sim::Frame().dmaFaults.stall = true;
    EXPECT_THAT(Capture([&] { RefreshesUntilReady(); }), HasSubstr("failed Read Meta data"));
    EXPECT_TRUE(port->IsReady());
    EXPECT_EQ(os::DmaDriverGet(0)->GetChannelStatus(0), os::dcsClosed);
}

TEST_F(RamRecorderPortTest, AWriteRequestOutlastsABusyPortAndAFailedStart)
{
    RefreshesUntilReady();
    image->metadata.rest.back() = 0x22;
    image->metadata.writeRequest = 1;

    // The test itself holds the port here, so the refresh cannot begin the requested write.
    port->BeginTransfer(0x1000, os::ddOut);
    Refresh();
    port->EndTransfer();
    os::sim::Frame().dmaFaults.refuseStart = true;
    Refresh();
    EXPECT_EQ(LastStoredByte(), 0);
    // A start that was refused must still hand the port back, or the retry below could not begin.
    EXPECT_TRUE(PortIsFree());

    os::sim::Frame().dmaFaults.refuseStart = false;
    Refresh();
    EXPECT_EQ(LastStoredByte(), 0x22);
    EXPECT_EQ(image->metadata.writeRequest, 0);
    EXPECT_TRUE(PortIsFree());
}

TEST_F(RamRecorderPortTest, ARecorderWithoutMetadataDoesNotBlockThePort)
{
    Main().RecorderWord(MainBoard::kMetadataAddressWord) = 0;
    // Three refreshes fewer than the 17 needed when there is metadata to load.
    EXPECT_EQ(RefreshesUntilReady(), 14);
    image->metadata.writeRequest = 1;
    Refresh();
    EXPECT_TRUE(PortIsFree());
}

}  // namespace
