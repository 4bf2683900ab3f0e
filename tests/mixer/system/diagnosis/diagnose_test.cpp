/*
 * Plants faults in the simulated hardware and follows them through a diagnosis pass to the
 * reported counts, the findings file, the alarm and the SNMP notifications. A test changes the
 * hardware or a setting, waits for the next report, and only then reads the file, which belongs to
 * that pass. The remaining tests send commands to the diagnosis object for its stored settings,
 * the LAN echo and the error log switch.
 */
#include "mixer/base/logging/transition_error_box.h"
#include "mixer/hardware/snmp/snmp_device.h"
#include "mixer/system/diagnosis/diagnose.h"
#include "platform/sim/controller.h"
#include "platform/sim/video_frame.h"
#include "support/mixer/frame_test.h"

#include <numeric>

namespace test {
namespace {

using namespace mixer;
using Kw = DiagnoseKeyword;
using os::sim::Controller;
using os::sim::SnmpNotification;
using testing::ElementsAre;
using testing::IsEmpty;

constexpr Target Diagnosis(Kw keyword)
{
    return {kDiagnosisObject, keyword};
}

class DiagnosisTest : public FrameTest
{
protected:
    // Runs until the next pass has reported; gives the errors in the low half and the fatal ones in the high.
    std::uint32_t NextCounts()
    {
        // Without this, Await could be satisfied by a report from before the change under test.
        panel->Forget();
        const auto counts = panel->Await(Diagnosis(Kw::Diagnostics), 1300);
        EXPECT_TRUE(counts);
        // When no report comes, the result is a value that no test expects; a 0 would look like a
        // pass without findings.
        return counts ? counts->As<std::uint32_t>() : UINT32_MAX;
    }

    static std::string Findings() { return ReadFile(CDiagnose::s_errorFileName); }
};

TEST_F(DiagnosisTest, AFailedFanShowsInTheFileTheCountsTheAlarmAndANotification)
{
    EXPECT_EQ(NextCounts(), 0u);
    EXPECT_EQ(Findings(), "");
    EXPECT_FALSE(Controller().alarm);

    // Drops earlier notifications, so that the list below holds only what the failed fan causes.
    os::sim::SnmpNotifications().clear();
    os::sim::Main().FailFan(1);
    // One finding counts in both halves, as an error and as a fatal one.
    EXPECT_EQ(NextCounts(), 0x00010001u);
    EXPECT_THAT(Findings(), testing::HasSubstr("rack fan"));
    EXPECT_TRUE(Controller().alarm);
    std::vector<int> notified;
    for (const SnmpNotification& notification : os::sim::SnmpNotifications()) {
        if (notification.kind == SnmpNotification::Kind::Fan && notification.status == CSnmpFan::Failed) {
            notified.push_back(notification.target);
        }
    }
    // The failure is notified once for each of the four targets, in their order.
    EXPECT_THAT(notified, ElementsAre(0, 1, 2, 3));

    panel->Set(Diagnosis(Kw::DiagnosisEnable), 0);
    EXPECT_EQ(NextCounts(), 0u);
    // Switching the diagnosis off clears the counts and the alarm, but the file keeps the findings
    // of the last pass.
    EXPECT_THAT(Findings(), testing::HasSubstr("rack fan"));
    EXPECT_FALSE(Controller().alarm);
}

// The counts are for every device on the LAN at once; a panel that asks alone is not answered.
TEST_F(DiagnosisTest, ANewPanelHearsTheCountsOnlyWithEveryoneElse)
{
    TestPanel newcomer("127.0.0.31");
    newcomer.Connect();
    newcomer.GoToNormalOperation();
    EXPECT_THAT(newcomer.ReadAll(Diagnosis(Kw::Diagnostics)), IsEmpty());
    ASSERT_TRUE(newcomer.Await(Diagnosis(Kw::Diagnostics), 1300));
    for (const Message& message : newcomer.Heard(Diagnosis(Kw::Diagnostics))) {
        EXPECT_TRUE(message.multicast) << "at tick " << message.tick;
    }
}

TEST_F(DiagnosisTest, EachControllerCheckHasItsLineAndItsMaskBit)
{
    // The rows together fix the mask bits. 0x600 leaves only the battery line and 0x300 only the
    // power supply lines, so 0x100 silences the battery, 0x200 the temperature and 0x400 both
    // power supplies.
    const struct
    {
        std::uint16_t power;
        std::uint32_t mask;
        const char* findings;
    } cases[] = {
        {0x60, 0x000, "controller temperature too high\r\ncontroller battery low\r\n"},
        {0x30, 0x600, "controller battery low\r\n"},
        {0x30, 0x300, "internal power supply fault\r\nexternal power supply fault\r\n"},
        {0x30, 0x700, ""},
    };
    // Both faults stay on for all rows; only the power status and the mask change.
    Controller().temperatureTooHigh = true;
    Controller().batteryLow = true;
    for (const auto& [power, mask, findings] : cases) {
        Controller().powerStatus = power;
        panel->Set(Diagnosis(Kw::DiagnosisDisableMask), U32(mask));
        const std::uint32_t counts = NextCounts();
        const std::string file = Findings();
        EXPECT_EQ(file, findings);
        // Each finding is one line, and the factor puts the number of lines into both halves: two
        // lines give 0x00020002.
        EXPECT_EQ(counts, 0x00010001u * std::ranges::count(file, '\n'));
    }
}

TEST_F(DiagnosisTest, SettingsFromPanelsAndManagersSurviveARestart)
{
    const Target address = Diagnosis(Kw::TrapTargetIPAddress);
    const Target community = Diagnosis(Kw::TrapTargetCommunity);
    panel->Set(address, 1, 10, 0, 0, 7);
    panel->Set(community, 1, 70, Bytes(70, 'c'));
    // The text is cut to 63 characters, and the feedback already gives the shortened length.
    EXPECT_EQ(panel->Feedback<Bytes>(community), Pack(1, 63, Bytes(63, 'c')));
    panel->Set(Diagnosis(Kw::DiagnosisDisableMask), U32(0x80000001));

    // Too short, or for a target that does not exist.
    panel->Set(Diagnosis(Kw::DiagnosisDisableMask), 5);
    panel->Set(address, 1, 11, 0);
    panel->Set(address, 4, 11, 0, 0, 1);
    // Announces nine characters but brings one.
    panel->Set(community, 1, 9, 'x');
    EXPECT_THAT(panel->ReadAll(address), IsEmpty());
    EXPECT_THAT(panel->ReadAll(community), IsEmpty());

    CSnmpDevice* agent = CSnmpDevice::GetInstance();
    agent->SetTrapTargetIPAddress(2, 0x0900000A);
    agent->SetTrapTargetCommunity(2, "ops");
    agent->SetLocation("Studio 2\nRack 4");
    // Called for its side effects: it forgets what the panel has heard and lets a pass run. The
    // single message expected after five more seconds shows that a change made through the agent
    // is sent to the panels once and not repeated.
    NextCounts();
    RunSeconds(5);
    ASSERT_EQ(panel->Heard(address).size(), 1u);
    EXPECT_EQ(panel->Heard(address)[0].value, Pack(2, 10, 0, 0, 9));

    Restart();
    // The restart replaces the application, so the agent is fetched again and the old pointer is
    // not used.
    agent = CSnmpDevice::GetInstance();
    EXPECT_EQ(panel->Read<std::uint32_t>(Diagnosis(Kw::DiagnosisDisableMask)), 0x80000001u);
    EXPECT_EQ(panel->Read(Diagnosis(Kw::DiagnosisEnable)), 1);
    // The first byte sent lands lowest: the 10 is the 0A at the end and the 7 is at the top. The
    // refused commands have changed nothing.
    EXPECT_EQ(agent->GetTrapTargetIPAddress(1), 0x0700000Au);
    EXPECT_EQ(agent->GetTrapTargetCommunity(1), std::string(63, 'c'));
    EXPECT_STREQ(agent->GetTrapTargetCommunity(2), "ops");
    EXPECT_EQ(agent->GetLocation(), "Studio 2\nRack 4");
}

TEST_F(DiagnosisTest, TheLanEchoHoldsAFullFeedbackRun)
{
    // The echo is as long as the smallest of the claimed length, the length sent and 1380. A claim
    // of 2000 with 700 sent gives 700.
    const struct
    {
        int claimed;
        std::size_t sent;
        std::size_t echoed;
    } cases[] = {{10, 20, 10}, {2000, 700, 700}, {1380, 1380, 1380}, {1390, 1390, 1380}};
    for (const auto& [claimed, sent, echoed] : cases) {
        // The length includes its own two bytes, so the payload is two shorter.
        Bytes payload(sent - 2);
        // Counting bytes, which wrap after 255, would reveal an echo that is shifted.
        std::iota(payload.begin(), payload.end(), 0);
        const Bytes echo = panel->Read<Bytes>(Diagnosis(Kw::LanTest), U16(claimed), payload);
        payload.resize(echoed - 2);
        EXPECT_EQ(echo, Pack(U16(echoed), payload));
    }
}

TEST_F(DiagnosisTest, APanelSwitchesTheTransitionErrorLogOneCommandAtATime)
{
    const Target debug = Diagnosis(Kw::RuntimeDebug);
    // Both commands travel in one run, and only the first takes effect: the log is on although the
    // second asked for off. Sent alone below, the same 2 switches it off.
    panel->SendRun({{ArgClass::Absolute, debug, Pack(U32(1))}, {ArgClass::Absolute, debug, Pack(U32(2))}});
    EXPECT_EQ(panel->Feedback<std::uint32_t>(debug), 1u);
    EXPECT_TRUE(CTransitionErrorBox::IsEnabled());

    panel->Set(debug, U32(2));
    EXPECT_EQ(panel->Feedback<std::uint32_t>(debug), 2u);
    EXPECT_FALSE(CTransitionErrorBox::IsEnabled());
}

}  // namespace
}  // namespace test
