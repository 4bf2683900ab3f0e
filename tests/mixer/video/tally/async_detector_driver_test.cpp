#include "mixer/video/tally/async_detector_driver.h"

#include "mixer/hardware/registers/log_in_out_map.h"
#include "platform/sim/video_frame.h"
#include "support/mixer/frame_test.h"
#include "support/mixer/registers.h"

namespace mixer {
namespace {

using os::sim::BankBus;
using os::sim::Signal;

constexpr int kMe1Fill2 = 17;
constexpr int kMe1OnAirKey2 = 119;

class AsyncDriver : public test::FrameTest
{
protected:
    bool Poll()
    {
        RunFields(test::kFieldsForStatus);
        return CAsyncDetectorDriver({0x22, 0x11}, state).ReadAsyncInfoFromHardware();
    }

    int PollsUntilChange()
    {
        int polls = 1;
        while (!Poll() && polls < 20) {
            ++polls;
        }
        return polls;
    }

    static void SetFill(Signal signal) { os::sim::Bank(1).SetSignal(BankBus::Fill2, signal); }

    TAsyncState state;
};

TEST_F(AsyncDriver, ReportsALostSignalAtOnceAndClearsItAfterFiveCleanPolls)
{
    EXPECT_FALSE(Poll());
    SetFill(Signal::Missing);
    EXPECT_TRUE(Poll());
    EXPECT_EQ(state.m_BusState[kMe1Fill2], TAsyncState::kNoInput);
    EXPECT_EQ(state.m_BusState[kMe1OnAirKey2], TAsyncState::kNoInput);

    SetFill(Signal::Synchronous);
    EXPECT_EQ(PollsUntilChange(), 5);
    EXPECT_THAT(state.m_BusState, testing::Each(0));
}

TEST_F(AsyncDriver, OnlyAnotherKindOfFaultRestartsTheCount)
{
    for (const auto& [relapse, pollsLeft] : {std::pair{Signal::Missing, 3}, {Signal::Asynchronous, 5}}) {
        for (const Signal signal : {Signal::Missing, Signal::Synchronous, Signal::Synchronous, relapse}) {
            SetFill(signal);
            Poll();
        }
        SetFill(Signal::Synchronous);
        EXPECT_EQ(PollsUntilChange(), pollsLeft);
    }
}

TEST_F(AsyncDriver, BlockedAuxBusIsReportedLateAndReachesItsExternalKeyer)
{
    constexpr int kAux2 = TAsyncState::kFirstAuxEntry + 1;
    state.extDskSources[1] = {0, 2, 16};
    state.blockCounter[kAux2] = 3;
    os::sim::Main().SetAuxSignal(2, Signal::Asynchronous);

    EXPECT_EQ(PollsUntilChange(), 4);
    EXPECT_EQ(state.m_BusState[kAux2], TAsyncState::kAsynchronous);
    EXPECT_EQ(state.m_BusState[TAsyncState::kFirstExternalKeyEntry + 1], TAsyncState::kAsynchronous);

    TAsyncInfo info;
    CLogInOutMap::GetInstance()->GetAsyncInfo(info, false);
    EXPECT_EQ(info[kAux2], TAsyncState::kAsynchronous);
}

}  // namespace
}  // namespace mixer
