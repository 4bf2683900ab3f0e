/*
 * Runs DMA cycles and channels against the simulated bank registers. A test takes a cycle from the
 * manager, binds it to a channel, adds descriptors, then opens and starts the channel. End
 * callbacks arrive in interrupt context and either record a tag or start the channel again. The
 * manager is a singleton holding the pools, so it is deleted after each test to give the next one
 * full pools.
 */
#include "mixer/hardware/dma/dma_manager.h"
#include "platform/kernel/task.h"
#include "platform/sim/video_frame.h"
#include "support/platform_test.h"

#include <gmock/gmock.h>

namespace {

using namespace mixer;
using os::sim::Bank;

// The low 16 bits are the register offset in the first bank board: this address is read back as
// Bank(0) 0x8000.
constexpr std::uint32_t kRegister = 0xA0818000;

class DmaTest : public test::PlatformTest
{
public:
    void Ended(int tag)
    {
        EXPECT_TRUE(os::intContext());
        ended.push_back(tag);
    }

    // With word starting at 0, the transfers carry 0, 1 and 2. The third callback raises word to 3
    // and does not start again, so the register ends at 2.
    void RunAgain(CDmaChannel* channel)
    {
        if (++word < 3) {
            channel->Start();
        }
    }

protected:
    void TearDown() override
    {
        CDmaManager::DeleteInstance();
        PlatformTest::TearDown();
    }

    static CDmaManager& Manager() { return *CDmaManager::GetInstance(); }

    static CDmaChannel& ChannelFor(CDmaCycle& cycle)
    {
        CDmaChannel& channel = *Manager().AquireChannel(1, 0);
        channel.Prepare(os::dmIOBusWidth16, os::dcpHighest);
        channel.BindCycle(&cycle);
        return channel;
    }

    std::vector<int> ended;
    std::uint16_t word = 0;
};

TEST_F(DmaTest, ABufferedChainRunsInOrderAndExchangesItsBuffersOnlyOnCopy)
{
    std::uint16_t status = 0x1111;
    CDmaCycle& in = *Manager().AquireCycle(cmBufferedDma);
    CDmaCycle& out = *Manager().AquireCycle(cmBufferedDma);
    CDmaChannel& channel = ChannelFor(in);
    // The channel returned for the second cycle is not kept, because only the first one is started
    // and the chain leads on to out.
    ChannelFor(out);
    in.AddDescriptor(&status, kRegister + 2, 2, os::ddIn);
    out.AddDescriptor(&word, kRegister, 2, os::ddOut);
    in.SetUserCallback(Listener::Of<&DmaTest::Ended>(this), {1});
    out.SetUserCallback(Listener::Of<&DmaTest::Ended>(this), {2});
    in.ConnectCycle(&out);
    out.SetEndOfChain(true);
    Bank(0).Set16(0x8002, 0x2222);

    word = 5;
    // Copying the first cycle covers the connected one too: out takes its 5 here, so the 6 stored
    // below is not sent.
    in.Copy();
    EXPECT_EQ(status, 0x1111) << "nothing has been read yet";
    word = 6;
    ASSERT_TRUE(channel.Open() && channel.Start());
    EXPECT_THAT(ended, testing::ElementsAre(1, 2));
    EXPECT_EQ(channel.GetStatus(), os::dcsClosed);
    EXPECT_EQ(Bank(0).Read16(0x8000), 5);
    EXPECT_EQ(status, 0x1111);

    // The chain now closes into a ring, and Copy must still come to an end. It also delivers the
    // value read by the earlier run.
    out.ConnectCycle(&in);
    in.Copy();
    EXPECT_EQ(status, 0x2222);
}

TEST_F(DmaTest, ACallbackMayRestartItsChannel)
{
    CDmaCycle& cycle = *Manager().AquireCycle(cmDirectDma);
    CDmaChannel& channel = ChannelFor(cycle);
    cycle.AddDescriptor(&word, kRegister, 2, os::ddOut);
    cycle.SetUserCallback(Listener::Of<&DmaTest::RunAgain>(this), {&channel});
    ASSERT_TRUE(channel.Open() && channel.Start());
    EXPECT_EQ(Bank(0).Read16(0x8000), 2);
}

TEST_F(DmaTest, ARunningChannelRefusesOthersAndIsAbortedByClose)
{
    word = 9;
    CDmaCycle& cycle = *Manager().AquireCycle(cmDirectDma);
    CDmaChannel& channel = ChannelFor(cycle);
    cycle.AddDescriptor(&word, kRegister, 2, os::ddOut);
    // A stalled transfer stays in progress, which gives the test time to pause it and to try the
    // calls that must be refused.
    os::sim::Frame().dmaFaults.stall = true;
    ASSERT_TRUE(channel.Open() && cycle.Start() && cycle.Pause());
    EXPECT_EQ(channel.GetStatus(), os::dcsPaused);
    EXPECT_FALSE(channel.Open());
    EXPECT_FALSE(channel.BindCycle(&cycle));
    EXPECT_FALSE(cycle.Release());

    EXPECT_TRUE(channel.Close());
    os::sim::Frame().dmaFaults.stall = false;
    // Lets the driver run once more without the stall; a transfer that had survived Close would
    // now write 9.
    os::DmaDriverGet(0)->Service();
    EXPECT_EQ(Bank(0).Read16(0x8000), 0);
    // The cycle is unbound first, as a bound cycle on a busy channel was refused its release
    // above.
    EXPECT_TRUE(channel.UnbindCycle() && cycle.Release());
}

TEST_F(DmaTest, PoolsEndAndGetBackWhatIsCleared)
{
    std::vector<std::uint8_t> large(0x50000);
    CDmaCycle& cycle = *Manager().AquireCycle(cmBufferedDma);
    for (int round = 0; round < 30; ++round) {
        // One buffer of this size fits and a second does not, so a ClearAll that kept the memory
        // would make the next round fail.
        ASSERT_TRUE(cycle.AddDescriptor(large.data(), kRegister, 0x50000, os::ddOut));
        ASSERT_FALSE(cycle.AddDescriptor(large.data(), kRegister, 0x50000, os::ddOut));
        ASSERT_TRUE(cycle.ClearAll());
    }
    const auto countUntilRefused = [](auto request) {
        int granted = 0;
        while (granted < 1000 && request()) {
            ++granted;
        }
        return granted;
    };
    // 96 descriptors of two bytes need only 192 bytes, far less than the 0x50000 that fitted
    // before, so it is their number that runs out.
    EXPECT_EQ(countUntilRefused([&] { return cycle.AddDescriptor(&word, kRegister, 2, os::ddOut); }), 96);
    // The cycle taken at the top is still held, so these 31 come on top of it.
    EXPECT_EQ(countUntilRefused([] { return Manager().AquireCycle(cmDirectDma); }), 31);
    EXPECT_EQ(countUntilRefused([] { return Manager().AquireChannel(-1, 0); }), 16);
    EXPECT_EQ(Capture([] { EXPECT_EQ(Manager().AquireChannel(1, 1), nullptr); }),
              "CDmaManager::AquireChannel: invalid driver index (1)\n");
}

}  // namespace
