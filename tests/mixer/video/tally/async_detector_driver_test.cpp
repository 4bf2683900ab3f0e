/*
 * Simulates lost and asynchronous signals on the buses of a bank and on an aux bus, and checks
 * when the detector reports a fault and when it clears it. The first tests poll a driver by hand
 * on a state that the fixture keeps; the last one leaves the polling to the running frame and
 * listens to what the panels are told. A fault shows at the first poll unless its bus is blocked,
 * but only the fifth clean poll in a row clears it.
 */
#include "mixer/video/tally/async_detector_driver.h"

#include "mixer/video/tally/tally_keywords.h"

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
        // The signal must have reached the status that the driver reads, so the fields run before
        // each poll. The driver is built anew each time, which leaves the counting entirely to
        // state.
        RunFields(test::kFieldsForStatus);
        return CAsyncDetectorDriver({0x22, 0x11}, state).ReadAsyncInfoFromHardware();
    }

    int PollsUntilChange()
    {
        // Counts the poll that brings the change, and gives up at 20 so that a change that does
        // not come fails the test rather than hanging it.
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
    // The on-air entry of key 2 shows the same fault as the fill bus that feeds it.
    EXPECT_EQ(state.m_BusState[kMe1OnAirKey2], TAsyncState::kNoInput);

    SetFill(Signal::Synchronous);
    EXPECT_EQ(PollsUntilChange(), 5);
    EXPECT_THAT(state.m_BusState, testing::Each(0));
}

TEST_F(AsyncDriver, OnlyAnotherKindOfFaultRestartsTheCount)
{
    // After two clean polls the same fault does not undo the count, so 5 - 2 = 3 polls are left.
    // Another kind of fault starts it afresh with 5.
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
    // The block uses up three polls, so the fault is reported with the fourth.
    state.blockCounter[kAux2] = 3;
    os::sim::Main().SetAuxSignal(2, Signal::Asynchronous);

    EXPECT_EQ(PollsUntilChange(), 4);
    EXPECT_EQ(state.m_BusState[kAux2], TAsyncState::kAsynchronous);
    EXPECT_EQ(state.m_BusState[TAsyncState::kFirstExternalKeyEntry + 1], TAsyncState::kAsynchronous);

    TAsyncInfo info;
    CLogInOutMap::GetInstance()->GetAsyncInfo(info, false);
    EXPECT_EQ(info[kAux2], TAsyncState::kAsynchronous);
}

// The detector of the running frame polls every field and tells the panels of each change.
TEST_F(AsyncDriver, TheFrameTellsOfALostFillAtOnceAndOfItsReturnFivePollsLater)
{
    const test::Target info{kAsyncDetectorObject, AsyncKeyword::AsyncInfo};
    const auto fieldsUntil = [&](std::uint8_t wanted) {
        for (int fields = 0; fields < 20; ++fields) {
            RunFields(1);
            for (const test::Message& message : panel->Heard(info)) {
                // The value has one byte ahead of the entries, hence the 1 added to the index.
                // Forgetting what was heard keeps an old message from ending the next wait.
                if (message.value.size() > 1 + kMe1Fill2 && message.value[1 + kMe1Fill2] == wanted) {
                    panel->Forget();
                    return fields + 1;
                }
            }
        }
        return -1;
    };
    RunFields(5);
    // Drops what the start itself reported, so that the count begins with the lost signal.
    panel->Forget();
    SetFill(Signal::Missing);
    // The board's status takes its time to reach the image, and feedback leaves with the next field.
    const int reported = fieldsUntil(TAsyncState::kNoInput);
    EXPECT_EQ(reported, test::kFieldsForStatus + 1);
    SetFill(Signal::Synchronous);
    EXPECT_EQ(fieldsUntil(0), reported + 4) << "cleared by the fifth clean poll";
    EXPECT_EQ(panel->Read<test::Bytes>(info).at(1 + kMe1Fill2), 0);
}

}  // namespace
}  // namespace mixer
