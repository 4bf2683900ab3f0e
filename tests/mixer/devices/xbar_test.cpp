/*
 * Drives the router table of CXBar through panel settings, router messages and a settings file,
 * then checks which inputs an output feeds and which ident they show. An active input stands in
 * the list of its output, and a name that arrives for the output goes to the inputs in that list.
 * InputsOf and IdentOf read inside Locked and hand back copies, so their results can be compared
 * outside it.
 */
#include "mixer/devices/router_ident/xbar.h"

#include "mixer/core/objects/data_base.h"
#include "mixer/video/sources/input_keywords.h"
#include "mixer/video/sources/video_input.h"
#include "support/mixer/frame_test.h"
#include "support/mixer/framework_peer.h"

namespace mixer {
namespace {

using test::Bytes;
using test::Target;
using testing::ElementsAre;

constexpr Target Input(int input, InputKeyword keyword)
{
    return {Cd::Input, input, keyword};
}

constexpr Target XBar(XBarKeyword keyword)
{
    return {kXBarAddress, keyword};
}

class XBarTest : public test::FrameTest
{
protected:
    void TearDown() override
    {
        // The peer has to go first; left to the destructor, it would outlive what
        // FrameTest::TearDown takes down.
        framework.reset();
        FrameTest::TearDown();
    }

    void Feed(int input, std::uint16_t output, std::uint16_t level = 0)
    {
        panel->Set(Input(input, InputKeyword::IdentXBarOutput), output);
        panel->Set(Input(input, InputKeyword::IdentXBarLevel), level);
        // The active flag comes last, so the input is switched on with its output and level
        // already set.
        panel->Set(Input(input, InputKeyword::IdentXBarActive), 1);
    }

    static std::vector<std::uint8_t> InputsOf(std::uint16_t output)
    {
        std::vector<std::uint8_t> inputs;
        Locked([&] { inputs = CXBar::GetInstance()->InputsOf(output); });
        return inputs;
    }

    static std::string IdentOf(int input)
    {
        std::string ident;
        Locked([&] { ident = std::string(FindVideoInput(static_cast<std::uint8_t>(input))->GetIdent()); });
        return ident;
    }

    std::optional<test::FrameworkPeer> framework;
};

TEST_F(XBarTest, TheRoutersNamesBecomeTheShortIdentsOfTheInputsItFeeds)
{
    framework.emplace();
    framework->Connect();
    Feed(3, 5);
    Feed(4, 5);
    panel->Set(XBar(XBarKeyword::Type), std::uint8_t{0}, std::uint8_t{1}, "identnrx_drv_v689");
    panel->Set(XBar(XBarKeyword::Port), 9);
    test::FrameworkPeer::Session* session = framework->AwaitSession("/xbar/identnrx_drv_v689");
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->ports, Bytes{6}) << "the port stops at 6";
    EXPECT_THAT(session->data, testing::Contains(Bytes{3, 2}));
    EXPECT_THAT(session->data, testing::Contains(Bytes{9, 6, 1, 0, 0, 0, 0, 0}));

    // The 5 picks the output, so inputs 3 and 4 both take the name. The leading 3 is no input
    // number: the messages for output 7 in the next test open with it too.
    framework->SendData(session->number, {3, 5, 0, 'C', 'A', 'M', '1'});
    RunFields(2);
    EXPECT_EQ(IdentOf(3), "CAM1");
    EXPECT_EQ(IdentOf(4), "CAM1");

    // Too short or too long, a name message changes nothing.
    framework->SendData(session->number, {3, 5, 0});
    framework->SendData(session->number, {3, 5, 0, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J'});
    RunFields(2);
    EXPECT_EQ(IdentOf(3), "CAM1");
}

TEST_F(XBarTest, AnInputMovesBetweenOutputsAndTheOthersStayLinked)
{
    Feed(3, 5);
    Feed(4, 5);
    Feed(6, 5);
    Locked([] { CXBar::GetInstance()->ReceiveName(Bytes{3, 7, 0, 'N', 'O', 'N', 'E'}); });
    Feed(8, 7);
    EXPECT_EQ(IdentOf(8), "IN08") << "a name for an output that feeds nothing is not kept";
    Locked([] { CXBar::GetInstance()->ReceiveName(Bytes{3, 7, 0, 'V', 'T', 'R', '2'}); });
    EXPECT_EQ(IdentOf(8), "VTR2");
    EXPECT_THAT(InputsOf(5), ElementsAre(3, 4, 6));

    // Input 4 stands between 3 and 6, so it leaves from the middle of the list. It lands behind
    // input 8 because the lists keep the order of joining, and it takes VTR2 without a new
    // message.
    panel->Set(Input(4, InputKeyword::IdentXBarOutput), std::uint16_t{7});
    EXPECT_THAT(InputsOf(5), ElementsAre(3, 6));
    EXPECT_THAT(InputsOf(7), ElementsAre(8, 4));
    EXPECT_EQ(IdentOf(4), "VTR2");

    // Inputs 3 and 8 are each first in their list when switched off, so the next input must become
    // the head.
    panel->Set(Input(3, InputKeyword::IdentXBarActive), 0);
    EXPECT_THAT(InputsOf(5), ElementsAre(6));
    panel->Set(Input(8, InputKeyword::IdentXBarActive), 0);
    EXPECT_THAT(InputsOf(7), ElementsAre(4));
}

TEST_F(XBarTest, AHighOutputGrowsTheTableWithoutWrappingAndAnInternalNameKeepsToItsLevel)
{
    Feed(10, 150, 2);
    Feed(11, 150, 1);
    // The table reaches 20 past the output that made it grow: 150 + 20 = 170.
    Locked([] { EXPECT_EQ(CXBar::GetInstance()->OutputCapacity(), 170u); });
    EXPECT_THAT(InputsOf(150), ElementsAre(10, 11));

    // Both inputs hang on output 150, so only the level, 2 against 1, keeps the name from input
    // 11.
    Locked([] { CXBar::GetInstance()->SendInternalName(150, 2, "LVL2", 4); });
    EXPECT_EQ(IdentOf(10), "LVL2");
    EXPECT_NE(IdentOf(11), "LVL2");
}

using XBarFileTest = test::UnbootedFrameTest;

// The file admits outputs up to 65535; the table then grows past what sixteen bits count.
TEST_F(XBarFileTest, AnOutputNearTheTopOfTheFileGrowsTheTableWithoutWrapping)
{
    WriteFile("/flash/environ.ini",
              "device:JX48 MAINFRAME\n\n[IN12]\r\nIdentXBarOutput=65530\r\n"
              "IdentXBarActive=Yes\r\n\n[IN13]\r\nIdentXBarOutput=65530\r\nIdentXBarActive=Yes\r\n");
    Boot();
    Locked([] {
        // 65530 + 20 = 65550, which sixteen bits would cut down to 14.
        EXPECT_EQ(CXBar::GetInstance()->OutputCapacity(), 65550u);
        EXPECT_THAT(CXBar::GetInstance()->InputsOf(65530), ElementsAre(12, 13));
    });
}

}  // namespace
}  // namespace mixer
