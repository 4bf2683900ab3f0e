/*
 * Checks the system object of a started frame from two sides: messages go in through the test
 * panel, and the results are read back as feedback, through the shell or from the CSystem
 * singleton. Messages that are malformed, or of the wrong argument class, are sent next to good
 * ones, and the final state shows that only the good ones counted. Work that the frame does in its
 * own tasks needs simulated time, so the tests run fields or seconds before they look. The check
 * test calls ParseMessage itself, because the result it wants is left in the message.
 */
#include "mixer/system/system.h"

#include "mixer/core/messaging/video_object_msg.h"
#include "mixer/video/transform/hardware/keyer_te.h"
#include "platform/kernel/task.h"
#include "support/mixer/frame_test.h"

namespace mixer {
namespace {

using namespace test;
using testing::HasSubstr;

constexpr Target System(SystemKeyword keyword)
{
    return {kSystemObject, keyword};
}

class SystemTest : public FrameTest
{
protected:
    SystemTest() : FrameTest(Stage::Started) {}
};

TEST_F(SystemTest, TheDeviceNameIsAnnouncedAndComesBackWhole)
{
    const Target name = System(SystemKeyword::SetDeviceName);
    // The first 32 characters end with "north". Brackets, semicolon and equals sign lie within
    // them, so they have to survive being stored and read back.
    const std::string given = "Studio 7 (main); gallery = north, upstairs";
    const std::string kept = given.substr(0, 32);
    // Drops the IAmReady of the start, which still carries the old name and would otherwise
    // satisfy the Await.
    panel->Forget();
    panel->Set(name, given);
    const Bytes announced = panel->Await(System(SystemKeyword::IAmReady)).value().value;
    // The name follows 6 bytes of Ethernet address, 4 of internet address and 1 of type, hence the
    // 11.
    EXPECT_EQ(Unpack<std::string>({announced.begin() + 11, announced.end()}), kept);

    panel->Send(ArgClass::Read, name, "read");
    panel->Send(ArgClass::Answer, name, "answer");
    // Announces five characters and brings three; such a name must not replace the good one.
    panel->Set(name, 5, 'c', 'u', 't');
    panel->Set(System(SystemKeyword::SetAmericanizedKey), 1);
    EXPECT_EQ(panel->Feedback(System(SystemKeyword::SetAmericanizedKey)), 1);
    // Gives the frame time to store the settings before the power goes.
    RunSeconds(2);
    Restart(By::PowerCycle, Stage::Started);
    EXPECT_EQ(CSystem::GetInstance()->GetDeviceName(), kept);
    EXPECT_TRUE(CSystem::GetInstance()->IsAmericanizedKey());
    EXPECT_FALSE(CSystem::GetInstance()->IsAmericanizedTMem());
}

TEST_F(SystemTest, OnlyADateThatExistsIsSet)
{
    const Target date = System(SystemKeyword::SetDate);
    panel->Set(date, U16(2024), 2, 29, 23, 59, 58);
    panel->Set(date, U16(2023), 2, 29, 12, 0, 0);
    // A date without a time is too short and is ignored, just like the 29 February of 2023 above.
    panel->Set(date, U16(2020), 1, 1);
    // The fields carry the clock three seconds on, over midnight of the leap day: 23:59:58 on 29
    // February becomes 00:00:01 on 1 March. Had one of the later dates been taken, the year would
    // differ.
    RunFields(175);
    EXPECT_EQ(panel->Read<Bytes>(date), Pack(U16(2024), 3, 1, 0, 0, 1));
}

TEST_F(SystemTest, AResetNeedsTheEventTheFlagAndTheWord)
{
    const Target reset = System(SystemKeyword::Reset);
    // Each of these four misses one condition: the argument class, the flag, the exact word, and
    // the fifth letter that the length promises.
    panel->Set(reset, 1, "reset");
    panel->Event(reset, 2, "reset");
    panel->Event(reset, 1, "resets");
    panel->Event(reset, 1, 5, 'r', 'e', 's', 'e');
    EXPECT_FALSE(ResetRequested());
    // The case of the word does not matter.
    panel->Event(reset, 1, "RESET");
    EXPECT_TRUE(ResetRequested());
}

TEST_F(SystemTest, ExternalAccessStopsThePeriodicTasksAndAReadDoesNotEndIt)
{
    const Target access = System(SystemKeyword::ExternHWAccessEnable);
    const auto stopped = [] { return os::taskIsSuspended(os::taskNameToId("PActivity")); };
    // Each script leaves its own value in a shell variable, which tells afterwards which of the
    // two ran last.
    WriteFile("/flash/exthwon", "terminal_type = 5\n");
    WriteFile("/flash/exthwoff", "terminal_type = 6\n");

    panel->Set(access, 1);
    // Both carry a 0, which would end the access if they were taken for a command.
    panel->Send(ArgClass::Read, access, 0);
    panel->Send(ArgClass::Answer, access, 0);
    RunSeconds(3);
    EXPECT_TRUE(stopped());
    EXPECT_EQ(ShellValue("terminal_type"), 5);
    EXPECT_EQ(R_TestTESkipHWWrite, 1) << "the transform keyers keep off the board";

    panel->Set(access, 0);
    RunSeconds(3);
    EXPECT_FALSE(stopped());
    EXPECT_EQ(ShellValue("terminal_type"), 6);
    EXPECT_EQ(R_TestTESkipHWWrite, 0);

    // A step needs no value: from off it switches on.
    panel->Increment(access);
    RunSeconds(3);
    EXPECT_TRUE(stopped());
    panel->Set(access, 0);
    RunSeconds(3);
    EXPECT_FALSE(stopped());
    EXPECT_FALSE(ResetRequested());
}

TEST_F(SystemTest, TheOptionsGoToThePanelsWhenTheyArrive)
{
    const Bytes options = panel->Await(System(SystemKeyword::HWOptions), 400).value().value;
    // Must stop the test on a wrong size, since the next line indexes the options.
    ASSERT_EQ(options.size(), 130U);
    EXPECT_EQ(options[SysOption::MF_TYPE], 0x72);
    EXPECT_EQ(panel->Read<Bytes>(System(SystemKeyword::HWOptions)), options);
}

TEST_F(SystemTest, OptionGetters)
{
    CSystem& system = *CSystem::GetInstance();
    EXPECT_TRUE(system.MEAvailable(1) && system.MEAvailable(4) && system.GetSysOptionWipe(1, 0x1B));
    EXPECT_FALSE(system.MEAvailable(2) || system.GetSysOptionWipe(2, 0x10) ||
                 system.GetSysOptionWipe(2, 0x18));
    EXPECT_TRUE(system.GetSysOptionAuxBus(9));
    EXPECT_FALSE(system.GetSysOptionAuxBus(10) || system.GetSysOptionAuxBus(255));

    SysOptionVector options{};
    // The vector starts all zero and replaces the whole set, so whatever is not named here is off.
    // The fields count their bits differently: bit 4 of AUX_41_48 is bus 44, while bit 1 of
    // OUTPUT_SCALER_9_16 is scaler 9.
    options[SysOption::MF_TYPE] = 0x80;
    options[SysOption::ME3_PRSNT] = 1;
    options[SysOption::AUX_41_48] = 0x10;
    options[SysOption::KEY4_FB] = 0x04;
    options[SysOption::VID_STAND_2] = 0x08;
    options[SysOption::OUTPUT_SCALER_9_16] = 0x02;
    system.SetSOVec(options);
    EXPECT_TRUE(system.IsMerloMF_HD() && system.MEAvailable(3) && system.GetSysOptionAuxBus(44));
    EXPECT_TRUE(system.GetSysOptionChromaKey(2, 3) && system.GetSysOptionOutputScaler(9));
    EXPECT_TRUE(system.GetSysOptionVideoStandard(EVideoStandard::Hd1080_25sF));
    EXPECT_FALSE(system.GetSysOptionChromaKey(2, 2) || system.GetSysOptionChromaKey(2, 0));

    // Every call here has a number out of range and returns false, so the chain of || runs to its
    // end and leaves four reports. The exact count also shows that aux bus 255 and chroma key 0
    // above were refused without one.
    EXPECT_FALSE(system.GetSysOptionVirtualSet(0) || system.GetSysOptionWipe(0, 0x12) ||
                 system.GetSysOptionInputScaler(32) || system.GetSysOptionFrameStore(22));
    EXPECT_THAT(TakeErrors(), testing::AllOf(testing::SizeIs(4), testing::Each(HasSubstr("\"FALSE\""))));
}

// The letters say what the checks of the stored state and the setting pass look at; a command answers a check
// as sound unless the message also asks to apply it.
TEST_F(SystemTest, EachKeywordHasItsTypeAndOnlyTheFlagsHaveACheck)
{
    // One letter for each keyword from 0 to 56. The ranges include both ends: 25, 1 and 7 letters
    // O, then two E at 25 and 26, which leaves 22 dashes.
    std::string types(57, '-');
    for (const auto& [first, last] : {std::pair{0, 24}, {31, 31}, {47, 53}}) {
        types.replace(first, last - first + 1, last - first + 1, 'O');
    }
    types.replace(25, 2, "EE");
    CSystem& system = *CSystem::GetInstance();
    std::string seen;
    for (int keyword = 0; keyword <= 56; ++keyword) {
        seen += static_cast<char>(system.KeywordType(keyword));
    }
    EXPECT_EQ(seen, types);

    // Hands a check straight to the parser under the lock and returns the verdict that the parser
    // writes into the message.
    const auto check = [&](int keyword, bool actuate, bool andInit = false) {
        CVideoObjectMsg msg;
        msg.tCdCo = kSystemObject;
        msg.keyword = static_cast<std::uint8_t>(keyword);
        msg.argumentClass = AC_EVENT;
        msg.bfd = {.actuate = actuate, .check = true, .andInit = andInit};
        Locked([&] { system.ParseMessage(msg); });
        return msg.result;
    };
    for (const int keyword : {0, 4, 24, 30, 31, 40, 52, 55}) {
        EXPECT_EQ(check(keyword, false), CHK_OK) << keyword;
    }
    // Keyword 56 is outside the rule for the others and reports the message as done, not as
    // checked.
    EXPECT_EQ(check(56, false), MSG_DONE);
    EXPECT_EQ(check(25, false), CHK_OK);

    // Even a check that asks for the defaults leaves a sound flag alone.
    panel->Set(System(SystemKeyword::SetAmericanizedKey), 1);
    EXPECT_EQ(check(25, false, true), CHK_OK);
    EXPECT_TRUE(system.IsAmericanizedKey());
    // Asked to apply as well, a command gives no verdict, and the last line makes sure that no
    // reset came of it.
    EXPECT_EQ(check(31, true), CHK_NONE);
    EXPECT_EQ(check(52, true), CHK_NONE);
    EXPECT_FALSE(ResetRequested());
}

TEST_F(UnbootedFrameTest, TheVersionFileJoinsThoseOfApplicationAndFramework)
{
    WriteFile("/flash/version.txt", "1.2.3.4");
    WriteFile("/flash/versionRse.txt", "5.6");
    // A file left in the RAM disk must be replaced, not appended to. All three files have to exist
    // before Boot, as the joined one is written during the start.
    WriteFile("/ramdisk/version.txt", "from the last run");
    Boot(Stage::Started);
    EXPECT_EQ(ReadFile("/ramdisk/version.txt"), "1.2.3.4\r\nRSE:\n5.6");
}

}  // namespace
}  // namespace mixer
