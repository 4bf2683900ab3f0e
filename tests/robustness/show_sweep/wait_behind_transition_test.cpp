// How the show sweep judges a play that a wait holds between a transition and the keyframe it goes to.
#include "show_sweep.h"

#include "mixer/recall/edit_lists/advanced_timeline.h"
#include "mixer/recall/sequences/elements/element_kinds.h"
#include "mixer/recall/sequences/sequence/sequence.h"
#include "mixer/recall/sequences/sequencer.h"
#include "mixer/recall/sequences/structure/seq_loop.h"
#include "mixer/recall/sequences/waits/seq_wait_user.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace mixer::show {
namespace {

constexpr std::uint8_t kBank = Cd::ME1;
constexpr std::uint32_t kMe1 = 1;  // its place among the banks that the steps pick
constexpr int kRegister = 0;
constexpr int kTransitionFrames = 8;

// ME1's register holds a keyframe of input 5, a transition of 8 frames, and a keyframe of input 3; between
// the transition and the keyframe of input 3 stands a wait for the operator, alone or in a loop of one pass.
// The panel's element edits keep a transition beside its keyframe, so the wait goes in by hand. A run in real
// time comes to the wait at the transition's end, where the transition has taken the keyframe of input 3:
// the wait holds that picture, which the second frame's goto to the wait's time shows as well. Played by a
// frame that gave the mix up at the transition's end inside the loop, the bank showed input 5 through the
// wait, and so did the second frame's play held by the same wait.
class ShowSweepWaitBehindATransition : public ShowSweepRun, public testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        ShowSweepRun::SetUp();
        m_endsTheApplication = false;
        const Target program{kBank, BankCo::Crossbar, 1};
        panel->Set({kBank, BankCo::Transi, 3}, test::I16(0));
        panel->Set(program, _TVideoInputNumber{5});
        RunFields(2);
        panel->Event(At(MemoKeyword::StoreSnapshot), kRegister, 0xFE, 0xFF);
        RunFields(2);
        panel->Set(At(MemoKeyword::Select), 1, kRegister);
        panel->Set(At(MemoKeyword::Operation), OP_MODE_EDIT);
        RunFields(4);
        const std::vector<Bytes> total = panel->ReadAll(At(MemoKeyword::TotalObjects));
        ASSERT_FALSE(total.empty());
        const int last = total.front()[0] - 1;
        panel->Set(program, _TVideoInputNumber{3});
        panel->Set(At(MemoKeyword::CursorIndex), std::uint16_t(last));
        panel->Set(At(MemoKeyword::AutoTime), std::uint16_t{kTransitionFrames});
        RunFields(2);
        panel->Event(At(MemoKeyword::SequenceObject), std::uint16_t(last), std::uint8_t{1},
                     test::Pack(SeqObjKind::Keyframe, test::U32(10), std::uint16_t{0}));
        RunFields(2);
        const bool inLoop = GetParam();
        Locked([inLoop] {
            CMemo* memo = CMemo::GetMemo(kBank, kMemoCo);
            ASSERT_NE(memo, nullptr);
            CSequence* track = const_cast<CSequence*>(memo->Player()->GetCurrentTimeline()->GetTrack(-1));
            CSequenceObject* transition = track->GetLastObject();
            while (transition != nullptr && !transition->IsTransition()) {
                transition = transition->GetPreviousObject(0);
            }
            ASSERT_NE(transition, nullptr);
            ASSERT_EQ(transition->GetDuration(nullptr), std::uint32_t{kTransitionFrames});
            CSequenceObject* at = transition;
            CSeqLoop* begin = nullptr;
            if (inLoop) {
                begin = new CSeqLoop(memo, PLAY_FORWARD, 0, 1, std::uint8_t{0});
                at = at->Append(begin, 0);
            }
            at = at->Append(new CSeqWaitUser(memo, -1), 0);
            if (inLoop) {
                at->Append(new CSeqLoop(memo, PLAY_REVERSE, 0, 1, begin, 0), 0);
            }
        });
        RunFields(2);
        panel->Set(At(MemoKeyword::Operation), OP_MODE_STOP);
        RunFields(2);
        std::vector<int> track;
        for (int index = 0; index < total.front()[0] + (inLoop ? 4 : 2); ++index) {
            const std::vector<Bytes> read =
                panel->ReadAll(At(MemoKeyword::SequenceObject), static_cast<std::uint16_t>(index));
            track.push_back(read.empty() || read.front().size() <= 3 ? -1 : read.front()[3]);
        }
        panel->Set(At(MemoKeyword::Operation), OP_MODE_STOP);
        RunFields(2);
        const std::vector<int> written =
            inLoop
                ? std::vector<int>{SeqObjKind::TransitionLinear, SeqObjKind::LoopBegin, SeqObjKind::WaitUser,
                                   SeqObjKind::LoopEnd, SeqObjKind::Keyframe}
                : std::vector<int>{SeqObjKind::TransitionLinear, SeqObjKind::WaitUser, SeqObjKind::Keyframe};
        EXPECT_NE(std::ranges::search(track, written).begin(), track.end()) << "the register holds the wait";
        panel->Set(program, _TVideoInputNumber{7});
        RunFields(2);
    }

    static Target At(MemoKeyword keyword) { return {kBank, kMemoCo, keyword}; }
};

TEST_P(ShowSweepWaitBehindATransition, TheWaitHoldsTheKeyframeThatTheTransitionTookAtItsEnd)
{
    Step select{Op::Select, {}};
    select.r[1] = kMe1;
    select.r[2] = 1;  // the one register stored
    select.r[3] = 0;  // to program, in real time
    select.r[5] = 0;  // forward
    select.r[6] = 1;  // not the bank that the other operator edits
    const std::optional<Finding> played = Play({select, FieldsStep(20), FieldsStep(6)}, {}, 0, [](int) {});
    ASSERT_FALSE(played) << played->text;
    std::string said;
    const std::optional<Finding> finding = JudgePicture(kBank, said);
    EXPECT_FALSE(finding) << finding->text;
    EXPECT_NE(said.find("behind a transition, ahead of its keyframe: the keyframe's picture"),
              std::string::npos)
        << said;
    bool waiting = false;
    Locked(
        [&waiting] { waiting = CMemo::GetMemo(kBank, kMemoCo)->State().waitStatus == WAIT_STATE_WAITING; });
    EXPECT_TRUE(waiting) << "the wait still holds the run";
}

INSTANTIATE_TEST_SUITE_P(Waits, ShowSweepWaitBehindATransition, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "InALoop" : "Alone");
                         });

}  // namespace
}  // namespace mixer::show
