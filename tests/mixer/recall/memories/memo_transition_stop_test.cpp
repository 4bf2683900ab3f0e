// A sequence that is held and stopped in the middle of a transition between two keyframes, and what the
// bank's own cut, auto and fader then do with the mix it was left in.
#include "memo_edit_fixture.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/recall/memories/memo_keywords.h"
#include "mixer/recall/memories/object/memo.h"
#include "mixer/recall/sequences/elements/element_kinds.h"
#include "mixer/transport/vtr_keywords.h"
#include "mixer/video/transition/object/transi.h"
#include "mixer/video/transition/state/transi_keywords.h"
#include "support/mixer/frame_test.h"
#include "support/tftp_peer.h"

#include <gtest/gtest.h>

namespace mixer {
namespace {

using test::Bytes;
using test::Target;
using test_memo::kCursorIndex;
using test_memo::kElement;
using test_memo::kInsert;
using test_memo::kMe1Memo;
using test_memo::kOperation;
using test_memo::kProgram;

constexpr _TCmdDestObj kMe1Transi{1, 8};
constexpr Target kTapeMotion{kMe1Memo, VtrKeyword::Tmc};
constexpr Target kAmount{kMe1Transi, TransiKeyword::VCAmount};
constexpr Target kVisible{kMe1Transi, TransiKeyword::VisibleComponente};
constexpr Target kProgress{kMe1Transi, TransiKeyword::Transition};
constexpr Target kFader{kMe1Transi, TransiKeyword::Fader};
constexpr Target kCut{kMe1Transi, TransiKeyword::Cut};

constexpr int kBackgroundA = 1;
constexpr int kBackgroundB = 2;
constexpr std::uint8_t kMasterCut = 0;
constexpr int kWholeTransition = 15;
constexpr std::uint16_t kOneBackground = 1 << kBackgroundA;
constexpr std::uint16_t kBothBackgrounds = kOneBackground | 1 << kBackgroundB;
constexpr int kFull = 32767;
constexpr int kQuarter = kFull / 4;
constexpr std::uint8_t kPlay = 1;
constexpr std::uint8_t kHold = 0;
// The wait of 25 frames and half of the 25-frame transition after it, in fields.
constexpr int kIntoTheTransition = 75;

// ME1's register 5 holds a keyframe of input 5, a wait of 25 frames and a 25-frame transition into a
// keyframe of input 3.
class MemoTransitionStopTest : public test_memo::MemoEditTest
{
protected:
    void SetUp() override
    {
        MemoEditTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        Edit();
        if (HasFatalFailure()) {
            return;
        }
        // The cursor onto the end of the track: the keyframe of input 5 stands at 2, the end at 3.
        panel->Set(kCursorIndex, std::uint16_t{3});
        RunFields(2);
        panel->Event(kElement, std::uint16_t{3}, kInsert, test::Pack(SeqObjKind::WaitTime, test::U32(25)));
        RunFields(2);
        panel->Set(kProgram, 3);
        RunFields(2);
        panel->Event(kElement, std::uint16_t{4}, kInsert,
                     test::Pack(SeqObjKind::Keyframe, test::U32(0), std::uint16_t{0}));
        RunFields(2);
        panel->Set(kOperation, OP_MODE_STOP);
        RunFields(2);
        ASSERT_EQ(memo->GetRegisterType(5), REG_TYPE_SEQUENCE);
        ASSERT_EQ(memo->State().numSeqObjects.Get(), 7);
        panel->Set(kProgram, 7);
        RunFields(2);
    }

    // Plays the register, holds it in the middle of its transition and stops the memory.
    void StopInTheTransition()
    {
        panel->Set(kTapeMotion, kPlay);
        RunFields(kIntoTheTransition);
        panel->Set(kTapeMotion, kHold);
        RunFields(2);
        panel->Set(kOperation, OP_MODE_STOP);
        RunFields(2);
        ASSERT_EQ(memo->State().operationMode, OP_MODE_STOP);
    }

    static CTransiCoreParam& Param() { return *FindObject<CTransi>(kMe1Transi)->GetTransiCoreParam(); }
    static int Amount(int component) { return Param().GetCompAmount(component); }
    Bytes Visible() { return panel->Read<Bytes>(kVisible); }
    std::int16_t Progress() { return panel->Read<std::int16_t>(kProgress); }
    std::int16_t Fader() { return panel->Read<std::int16_t>(kFader); }
    std::uint8_t ProgramSource() { return panel->Read<Bytes>(kProgram).front(); }
};

// A stop holds the picture where the play stood, as a tape machine does; the bank's next cut then completes
// the dissolve instead of swapping the buses under a picture that stays mixed.
TEST_F(MemoTransitionStopTest, ACutAfterAStopInTheMiddleOfATransitionLeavesOneBackgroundOnAir)
{
    StopInTheTransition();
    const int held = Amount(kWholeTransition);
    EXPECT_GT(held, kQuarter) << "held where the play stood";
    EXPECT_LT(held, kFull - kQuarter);
    EXPECT_EQ(Visible(), test::Pack(test::U16(kBothBackgrounds)));
    EXPECT_EQ(Progress(), 0);
    EXPECT_EQ(Fader(), 0);
    const std::uint8_t programBefore = ProgramSource();

    panel->Event(kCut, kMasterCut);
    RunFields(3);
    EXPECT_NE(ProgramSource(), programBefore) << "the buses swap";
    EXPECT_EQ(Amount(kWholeTransition), 0);
    EXPECT_EQ(Amount(kBackgroundA), kFull);
    EXPECT_EQ(Amount(kBackgroundB), 0);
    EXPECT_EQ(Visible(), test::Pack(test::U16(kOneBackground)));
    EXPECT_EQ(Progress(), 0);
}

// A fade that a state put back or a start brings goes on where the lever stands: the mix is what the lever
// shows there, and the next move of the lever moves it on from there, down to the keyframe at the end.
TEST_F(MemoTransitionStopTest, AFadeThatAPutBackOrARestartBringsFollowsTheLeverWhereItStands)
{
    const auto lever = [&](int position) {
        panel->Set({kMe1Memo, MemoKeyword::TBar}, test::I16(static_cast<std::int16_t>(position)));
        RunFields(2);
    };
    lever(0x200);
    ASSERT_EQ(memo->State().operationMode, OP_MODE_FADE);
    lever(0x5800);
    const int early = Amount(kWholeTransition);
    const std::optional<std::string> state = test::TftpPeer().Get("/state_mf.bin");
    ASSERT_TRUE(state.has_value());
    lever(0x6000);
    const int half = Amount(kWholeTransition);
    ASSERT_GE(half, early + kQuarter / 2);

    ASSERT_TRUE(test::TftpPeer().Put("/state_mf.bin", *state));
    RunFields(4);
    EXPECT_EQ(memo->State().operationMode, OP_MODE_FADE);
    EXPECT_NEAR(Amount(kWholeTransition), half, 200) << "the mix that the lever shows where it stands";
    lever(0x6100);
    EXPECT_NEAR(Amount(kWholeTransition), half, 1000) << "a small move moves the mix a little";

    Restart();
    memo = CMemo::GetMemo(kMe1Memo.cd, kMe1Memo.co);
    ASSERT_NE(memo, nullptr);
    RunFields(2);
    EXPECT_EQ(memo->State().operationMode, OP_MODE_FADE);
    EXPECT_NEAR(Amount(kWholeTransition), half, 1000);
    lever(0x7FFF);
    EXPECT_EQ(memo->State().operationMode, OP_MODE_STOP);
    EXPECT_EQ(ProgramSource(), 3) << "the fade ends on the last keyframe";
    EXPECT_EQ(memo->State().pgmRegisterIndex, 5);
}

}  // namespace
}  // namespace mixer
