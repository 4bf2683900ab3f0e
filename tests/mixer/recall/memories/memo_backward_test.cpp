// Backward moves of a memory through keyframe transitions: a step back, a goto back and a reverse play,
// after whatever moved the memory forward before, show what a play shows at the same place.
#include "memo_edit_fixture.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/recall/edit_lists/advanced_timeline.h"
#include "mixer/recall/memories/memo_keywords.h"
#include "mixer/recall/mix_description/tree/mix_descr_ptr.h"
#include "mixer/recall/sequences/keyframes/seq_keyframe.h"
#include "mixer/recall/sequences/sequence/sequence.h"
#include "mixer/recall/sequences/sequencer.h"
#include "mixer/recall/sequences/structure/seq_extern_sequence.h"
#include "mixer/recall/sequences/structure/seq_loop.h"
#include "mixer/recall/sequences/transitions/seq_trans_s_linear.h"
#include "mixer/recall/sequences/transitions/seq_transition.h"
#include "mixer/recall/sequences/triggers/seq_trigger_gpo.h"
#include "mixer/recall/sequences/waits/seq_wait_time.h"
#include "mixer/transport/vtr_keywords.h"
#include "mixer/video/buses/crossbar.h"
#include "mixer/video/transition/object/transi.h"
#include "support/mixer/command_trigger.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <type_traits>
#include <utility>
#include <vector>

namespace mixer::test_memo {
namespace {

constexpr _TCmdDestObj kMe1Transi{1, 8};
constexpr _TCmdDestObj kMe1Crossbar{1, 1};
constexpr Target kTapeMotion{kMe1Memo, VtrKeyword::Tmc};
constexpr Target kGoto{kMe1Memo, VtrKeyword::Goto};
constexpr Target kPreset{1, 1, 2};  // ME1's crossbar, preset
constexpr Target kDefineMemo{kMe1Memo, MemoKeyword::DefineMemo};
constexpr std::uint8_t kRegister = 13;
constexpr int kBackgroundA = 1;
constexpr int kBackgroundB = 2;
constexpr int kWholeTransition = 15;

// What the bank puts on air: its buses and the amounts of its backgrounds and of the whole transition.
struct Picture
{
    std::uint8_t program = 0;
    std::uint8_t preset = 0;
    int backgroundA = 0;
    int backgroundB = 0;
    int transition = 0;

    bool operator==(const Picture&) const = default;
};

std::ostream& operator<<(std::ostream& stream, const Picture& picture)
{
    return stream << "program " << int{picture.program} << ", preset " << int{picture.preset} << ", amounts "
                  << picture.backgroundA << " " << picture.backgroundB << " " << picture.transition;
}

// ME1's register 13 holds a keyframe of input 5 over a black preset, a wait of 50 frames, a 25-frame
// transition into a keyframe of input 3 at field 150 and another into a keyframe of input 4 at field 200.
class MemoBackwardTest : public MemoEditTest
{
protected:
    // For each of the three keyframes, where the bank's transition lever stands while it is stored (0: at
    // the start) and the input on program.
    std::array<int, 3> m_levers{};
    std::array<int, 3> m_programs{5, 3, 4};
    // The input on preset as each keyframe is stored.
    std::array<int, 3> m_presets{0, 0, 0};
    // The first keyframe is stored with the bank's transition outside the define memo.
    bool m_firstLeavesTheTransitionOut = false;
    // Frames that the second keyframe holds before the transition after it.
    std::uint32_t m_secondHold = 0;
    // Frames that the last keyframe holds before the end of the track.
    std::uint32_t m_lastHold = 0;

    void SetUp() override
    {
        MemoEditTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        Lever(m_levers[0]);
        panel->Set(kPreset, m_presets[0]);
        panel->Set(kProgram, m_programs[0]);
        RunFields(2);
        if (m_firstLeavesTheTransitionOut) {
            panel->Set(kDefineMemo, kMe1Transi.cd, kMe1Transi.co, 0);
            RunFields(2);
        }
        panel->Event(kStore, kRegister, 0xFE, 0xFF);
        RunFields(2);
        if (m_firstLeavesTheTransitionOut) {
            panel->Set(kDefineMemo, kMe1Transi.cd, kMe1Transi.co, 1);
            RunFields(2);
        }
        Preset(kRegister);
        Edit();
        if (HasFatalFailure()) {
            return;
        }
        panel->Set(kCursorIndex, std::uint16_t{3});
        RunFields(2);
        panel->Event(kElement, std::uint16_t{3}, kInsert, test::Pack(SeqObjKind::WaitTime, test::U32(50)));
        RunFields(2);
        Lever(m_levers[1]);
        panel->Set(kPreset, m_presets[1]);
        panel->Set(kProgram, m_programs[1]);
        RunFields(2);
        panel->Event(kElement, std::uint16_t{4}, kInsert,
                     test::Pack(SeqObjKind::Keyframe, test::U32(m_secondHold), std::uint16_t{0}));
        RunFields(2);
        panel->Set(kCursorIndex, std::uint16_t{6});
        RunFields(2);
        Lever(m_levers[2]);
        panel->Set(kPreset, m_presets[2]);
        panel->Set(kProgram, m_programs[2]);
        RunFields(2);
        panel->Event(kElement, std::uint16_t{6}, kInsert,
                     test::Pack(SeqObjKind::Keyframe, test::U32(m_lastHold), std::uint16_t{0}));
        RunFields(2);
        ASSERT_EQ(Kinds(), (std::vector<std::uint8_t>{
                               SeqObjKind::SequenceStart, SeqObjKind::TransitionLinear, SeqObjKind::Keyframe,
                               SeqObjKind::WaitTime, SeqObjKind::TransitionLinear, SeqObjKind::Keyframe,
                               SeqObjKind::TransitionLinear, SeqObjKind::Keyframe, SeqObjKind::SequenceEnd}));
        Stop();
    }

    void Lever(int amount)
    {
        if (FindObject<CTransi>(kMe1Transi)->GetTransiCoreParam()->GetCompAmount(kWholeTransition) !=
            amount) {
            panel->Set({kMe1Transi, TransiKeyword::Transition}, test::I16(static_cast<std::int16_t>(amount)));
            RunFields(2);
        }
    }

    void Stop()
    {
        panel->Set(kOperation, OP_MODE_STOP);
        RunFields(2);
        Preset(kRegister);
    }

    void Tape(std::uint8_t command, int fields = 2)
    {
        panel->Set(kTapeMotion, command);
        RunFields(fields);
    }

    void Goto(int field)
    {
        const BcdTime at = TBinaryTime(std::int32_t{field}).ToBcd();
        panel->Set(kGoto, static_cast<std::uint8_t>(GotoTarget::Timecode), at[0], at[1], at[2], at[3]);
        RunFields(4);
    }

    int Position() const { return static_cast<int>(TBinaryTime(memo->State().vtrCtl.tc).Fields()); }

    Picture Shown()
    {
        // The panel's answers come a field or two after the question, and play moves on meanwhile: a keyframe
        // taken in between would pair the program before it with the mix after it, a picture that was never
        // on air. The picture is taken from the objects at one moment, once the panel has its answers. The
        // reads stay: the fields that they take are part of each motion that a test follows.
        panel->Read<Bytes>(kProgram);
        panel->Read<Bytes>(kPreset);
        const CCrossbar& crossbar = *FindObject<CCrossbar>(kMe1Crossbar);
        const CTransiCoreParam& param = *FindObject<CTransi>(kMe1Transi)->GetTransiCoreParam();
        return {.program = crossbar.GetPgmSource().input,
                .preset = crossbar.GetPstSource().input,
                .backgroundA = param.GetCompAmount(kBackgroundA),
                .backgroundB = param.GetCompAmount(kBackgroundB),
                .transition = param.GetCompAmount(kWholeTransition)};
    }

    // The mix of the whole transition, read without a field passing.
    int WholeAmount() const
    {
        return FindObject<CTransi>(kMe1Transi)->GetTransiCoreParam()->GetCompAmount(kWholeTransition);
    }

    // What a play from the start shows at `field`: a goto from stop, which plays forward from the start,
    // and a step for an odd field.
    Picture PlayedTo(int field)
    {
        Stop();
        Goto(field - field % 2);
        if (field % 2 != 0) {
            Tape(VTRCTL_STEP_FORWARD);
        }
        EXPECT_EQ(Position(), field) << "the forward play";
        return Shown();
    }

    // The mix alone, with the buses left at 0, read without a field passing.
    Picture Mix() const
    {
        const CTransiCoreParam& param = *FindObject<CTransi>(kMe1Transi)->GetTransiCoreParam();
        return {.backgroundA = param.GetCompAmount(kBackgroundA),
                .backgroundB = param.GetCompAmount(kBackgroundB),
                .transition = param.GetCompAmount(kWholeTransition)};
    }

    // How much of input 3 is on air, 0 to the whole mix: the mix towards it from the input on program, or
    // input 3 on program once the mix has ended.
    static int OfInputThree(const Picture& picture)
    {
        return picture.program == 3 ? VC_AMOUNT_MAX - picture.transition : picture.transition;
    }

    bool HaltedAtAKeyframe() const
    {
        return memo->State().operationMode == OP_MODE_FADE && memo->State().waitStatus != 0 &&
               memo->State().waitForWhat == WAIT_STOP_AT_NEXT_KEYFRAME;
    }

    void HaltAtKeyframes(bool halt)
    {
        panel->Set({kMe1Memo, MemoKeyword::StopNextKFrame}, static_cast<std::uint8_t>(halt ? 1 : 0));
        RunFields(2);
    }

    // Runs the tape in `motion` a field at a time until its time has come to `field`, 240 fields at most.
    void RunTapeTo(std::uint8_t motion, int field)
    {
        panel->Set(kTapeMotion, motion);
        const bool back = motion == VTRCTL_REV_PLAY;
        for (int run = 0; run < 240 && (back ? Position() > field : Position() < field); ++run) {
            RunFields(1);
        }
    }

    // The element at `index` along the track in the edit, for a change by hand with the video lock held.
    CSequenceObject* ElementAt(int index)
    {
        auto* track = const_cast<CSequence*>(memo->Player()->GetCurrentTimeline()->GetTrack(-1));
        CSequenceObject* element = track->GetFirstObject();
        for (int at = 0; element != nullptr && at < index; ++at) {
            element = element->GetNextObject(0);
        }
        return element;
    }

    // The memory where it stands, held to what a play from the start shows at its time; the picture it
    // showed.
    Picture ExpectShowsWhatPlayShows()
    {
        const int at = Position();
        const Picture moved = Shown();
        SCOPED_TRACE(testing::Message() << "at field " << at);
        EXPECT_EQ(moved, PlayedTo(at));
        return moved;
    }

    // Plays the motion asked before a field at a time until the memory stops or `most` fields have passed,
    // and keeps what `read` reads in each field whose time is one of `times`.
    template <typename Read>
    auto Watch(const std::vector<int>& times, Read read, int most = 220)
    {
        std::vector<std::pair<int, std::invoke_result_t<Read>>> seen;
        for (int field = 0; field < most && memo->State().operationMode != OP_MODE_STOP; ++field) {
            RunFields(1);
            const int at = Position();
            if (std::ranges::find(times, at) != times.end()) {
                seen.emplace_back(at, read());
            }
        }
        return seen;
    }

    // Holds what a motion read at each of its fields to what `read` reads after a play from the start to
    // that field, each amount within `slack`.
    template <typename Value, typename Read>
    void ExpectPlayShows(const std::vector<std::pair<int, Value>>& seen, Read read, int slack = 0)
    {
        for (const auto& [at, running] : seen) {
            PlayedTo(at);
            const Value standing = read();
            EXPECT_TRUE(Within(running, standing, slack))
                << "at field " << at << ": the motion shows " << running << ", play " << standing;
        }
    }

    // A motion that `field` moves a field at a time, until the memory stops, `most` fields have passed or
    // the motion leaves the fields from `first` up to `end` once it has come into them: the picture of each
    // field in them, once a time. The panel's reads of the buses let fields pass: the time is read after
    // them, with the mix.
    std::vector<std::pair<int, Picture>> Follow(const std::function<void()>& field, int first, int end,
                                                int most)
    {
        std::vector<std::pair<int, Picture>> seen;
        const auto inside = [&](int at) { return at >= first && at < end; };
        for (int run = 0; run < most && memo->State().operationMode != OP_MODE_STOP &&
                          (seen.empty() || inside(Position()));
             ++run) {
            field();
            const Picture shown = Shown();
            const int at = Position();
            if (inside(at) && (seen.empty() || seen.back().first != at)) {
                seen.emplace_back(at, shown);
            }
        }
        return seen;
    }

    // Holds how much of input 3 each field of a motion showed to what a play from the start shows within
    // `slack` fields of its time, from `first` to `last`. A transition run the other way round may round its
    // amount the other way.
    void ExpectNearPlay(const std::vector<std::pair<int, Picture>>& seen, int slack, int first, int last)
    {
        for (const auto& [at, moved] : seen) {
            SCOPED_TRACE(testing::Message() << "at field " << at);
            int least = VC_AMOUNT_MAX;
            int most = 0;
            for (int near = std::max(at - slack, first); near <= std::min(at + slack, last); ++near) {
                const int played = OfInputThree(PlayedTo(near));
                least = std::min(least, played);
                most = std::max(most, played);
            }
            EXPECT_GE(OfInputThree(moved), least - 1) << "play shows " << least << " to " << most;
            EXPECT_LE(OfInputThree(moved), most + 1) << "play shows " << least << " to " << most;
        }
    }

    // The picture goes from `from` to input 3 once: no field shows less of input 3 than the one before it,
    // but for a rounding.
    static void ExpectOnceToInputThree(const std::vector<std::pair<int, Picture>>& seen, const char* from)
    {
        for (std::size_t i = 1; i < seen.size(); ++i) {
            EXPECT_GE(OfInputThree(seen[i].second), OfInputThree(seen[i - 1].second) - 1)
                << "the picture falls back towards " << from << " at field " << seen[i].first
                << " (from field " << seen[i - 1].first << ": " << seen[i - 1].second << ", then "
                << seen[i].second << ")";
        }
    }

    // Whether some field shows a mix a quarter to three quarters of the way to input 3.
    static bool Dissolves(const std::vector<std::pair<int, Picture>>& seen)
    {
        return std::ranges::any_of(seen, [](const auto& field) {
            const int mix = OfInputThree(field.second);
            return mix > VC_AMOUNT_MAX / 4 && mix < 3 * VC_AMOUNT_MAX / 4;
        });
    }

private:
    static bool Within(int running, int standing, int slack) { return std::abs(running - standing) <= slack; }
    static bool Within(const Picture& running, const Picture& standing, int slack)
    {
        return running.program == standing.program && running.preset == standing.preset &&
               Within(running.backgroundA, standing.backgroundA, slack) &&
               Within(running.backgroundB, standing.backgroundB, slack) &&
               Within(running.transition, standing.transition, slack);
    }
};

// A motion of the memory, named for the trace.
struct Motion
{
    const char* name;
    std::function<void()> move;
};

// A play tells in the effect-dissolve flag whether it dissolves into its first keyframe: a cut alone does
// not; a cut ahead of a transition with a length leaves that keyframe to the transition, which dissolves; so
// does a first transition with a length. Each case changes the register that the one before left.
TEST_F(MemoBackwardTest, APlayThatDissolvesIntoItsFirstKeyframeSetsTheEffectDissolveFlag)
{
    constexpr std::uint8_t kChange = 4;
    struct Case
    {
        const char* first;
        std::function<void()> make;
        std::uint8_t dissolve;
    };
    const Case cases[] = {
        {"a cut", [] {}, 0},
        {"a cut ahead of a transition of ten frames",
         [&] {
             // Put in by hand: a panel's element edits do not set two transitions side by side.
             Locked([&] {
                 auto* track = const_cast<CSequence*>(memo->Player()->GetCurrentTimeline()->GetTrack(-1));
                 auto* cut = dynamic_cast<CSeqTransition*>(track->GetFirstTransition());
                 ASSERT_TRUE(cut != nullptr && cut->GetDuration(nullptr) == 0);
                 auto* longer = static_cast<CSeqTransition*>(cut->CopyTrack(CMixDescrPtr()));
                 longer->ChangeTransitionTime(10);
                 cut->Append(longer, 0);
             });
             RunFields(2);
         },
         1},
        {"two transitions of ten frames",
         [&] {
             panel->Event(kElement, std::uint16_t{1}, kChange, SeqObjKind::TransitionLinear, test::U32(10));
             RunFields(2);
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        Edit();
        ASSERT_FALSE(HasFatalFailure());
        c.make();
        Stop();
        panel->Set({kMe1Memo, MemoKeyword::EffectDissolve}, 0);
        RunFields(2);
        Tape(VTRCTL_PLAY, 4);
        EXPECT_EQ(memo->State().effectDissolve, c.dissolve);
        Stop();
    }
}

// Each backward motion follows a forward one that left the transitions prepared for forward play; the
// memory then stands at a field inside the transition from input 5 to input 3, or at the start. The last
// case goes the other way round.
TEST_F(MemoBackwardTest, ABackwardMoveShowsWhatThePlayShowsThere)
{
    const Motion motions[] = {
        {"a step back from the keyframe of input 3",
         [&] {
             Goto(150);
             Tape(VTRCTL_STEP_BACK);
         }},
        {"steps back across the keyframe of input 3",
         [&] {
             Goto(180);
             for (int step = 0; step < 40; ++step) {
                 Tape(VTRCTL_STEP_BACK, 1);
             }
         }},
        {"a goto back",
         [&] {
             Goto(180);
             Goto(130);
         }},
        {"a reverse play after a goto",
         [&] {
             Goto(150);
             Tape(VTRCTL_REV_PLAY, 20);
             Tape(VTRCTL_STOP);
         }},
        {"a reverse play after a hold",
         [&] {
             Tape(VTRCTL_PLAY, 160);
             Tape(VTRCTL_STOP, 10);
             Tape(VTRCTL_REV_PLAY, 40);
             Tape(VTRCTL_STOP);
         }},
        {"a reverse play straight after a forward play",
         [&] {
             Tape(VTRCTL_PLAY, 170);
             Tape(VTRCTL_REV_PLAY, 50);
             Tape(VTRCTL_STOP);
         }},
        {"a reverse play run to the start",
         [&] {
             Tape(VTRCTL_PLAY, 180);
             Tape(VTRCTL_REV_PLAY, 250);
             EXPECT_EQ(memo->State().operationMode, OP_MODE_STOP) << "the reverse play ran out";
             EXPECT_EQ(Position(), 0);
         }},
        {"a forward play after a reverse play from the end",
         [&] {
             Tape(VTRCTL_REV_PLAY, 90);
             Tape(VTRCTL_STOP);
             Tape(VTRCTL_PLAY, 60);
             Tape(VTRCTL_STOP);
         }},
    };
    for (const Motion& motion : motions) {
        SCOPED_TRACE(motion.name);
        Stop();
        motion.move();
        ExpectShowsWhatPlayShows();
    }
}

// A goto to the very end of the track leaves the memory standing there, still playing; a motion back after it
// moves the memory along the track, where it stopped the memory. A play forward from there runs into the end
// at once, which ends the play, as a step onto the end does.
TEST_F(MemoBackwardTest, AMotionAfterAGotoToTheEndMovesTheMemory)
{
    constexpr int kEnd = 200;
    struct Case
    {
        const char* motion;
        std::function<void()> move;
        std::uint8_t mode;
    };
    const Case cases[] = {
        {"a step back", [&] { Tape(VTRCTL_STEP_BACK); }, OP_MODE_CUT},
        {"a goto back", [&] { Goto(170); }, OP_MODE_CUT},
        {"a reverse play",
         [&] {
             Tape(VTRCTL_REV_PLAY, 30);
             Tape(VTRCTL_STOP);
         },
         OP_MODE_CUT},
        {"a play forward", [&] { Tape(VTRCTL_PLAY, 10); }, OP_MODE_STOP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.motion);
        Stop();
        Goto(kEnd);
        ASSERT_EQ(Position(), kEnd);
        ASSERT_EQ(memo->State().operationMode, OP_MODE_CUT) << "the goto";
        c.move();
        EXPECT_EQ(memo->State().operationMode, c.mode) << "the motion after the goto";
        if (c.mode == OP_MODE_STOP) {
            continue;
        }
        EXPECT_LT(Position(), kEnd);
        EXPECT_GT(Position(), 150);
        ExpectShowsWhatPlayShows();
    }
}

// With halts at keyframes, a goto from a stop halts at the first keyframe on its way, and the memory's time
// is that keyframe's, not the goto's: a continue runs on from there to the next keyframe, and from the last
// one to the end of the track, where the memory stops as after a cut.
TEST_F(MemoBackwardTest, AGotoThatHaltsAtAKeyframeStandsAtTheKeyframesTime)
{
    for (const int target : {40, 180}) {
        SCOPED_TRACE(testing::Message() << "a goto to field " << target);
        Stop();
        HaltAtKeyframes(true);
        Goto(target);
        EXPECT_TRUE(HaltedAtAKeyframe());
        EXPECT_EQ(Position(), 0) << "the keyframe of input 5";
        EXPECT_EQ(Shown().program, 5);

        panel->Set({kMe1Memo, MemoKeyword::Pause}, std::uint8_t{0});
        RunFields(170);
        EXPECT_TRUE(HaltedAtAKeyframe());
        EXPECT_EQ(Position(), 150) << "the keyframe of input 3";
        EXPECT_EQ(Shown().program, 3);

        panel->Set({kMe1Memo, MemoKeyword::Pause}, std::uint8_t{0});
        RunFields(80);
        EXPECT_EQ(memo->State().operationMode, OP_MODE_STOP) << "the run ended at the end of the track";
        EXPECT_EQ(Shown().program, 4);
        HaltAtKeyframes(false);
    }
}

// Steps from a stop halt at the first keyframe on their way as a goto does: the memory's time is the
// keyframe's, where the steps had left it the fields ahead that the picture never went.
TEST_F(MemoBackwardTest, StepsThatHaltAtAKeyframeStandAtTheKeyframesTime)
{
    for (const int steps : {2, 5}) {
        SCOPED_TRACE(testing::Message() << steps << " steps");
        Stop();
        HaltAtKeyframes(true);
        for (int step = 0; step < steps; ++step) {
            panel->Set(kTapeMotion, VTRCTL_STEP_FORWARD);
        }
        RunFields(3);
        EXPECT_EQ(memo->State().operationMode, OP_MODE_FADE);
        EXPECT_EQ(memo->State().waitForWhat, WAIT_STOP_AT_NEXT_KEYFRAME);
        EXPECT_EQ(Position(), 0) << "the keyframe of input 5";
        EXPECT_EQ(Shown().program, 5);
        HaltAtKeyframes(false);
    }
}

// After steps halt at a keyframe, the memory stands there whatever the tape is asked next: more steps either
// way and a play move nothing in the halt, and a continue or the lever runs on from the keyframe to the next
// one. The steps come in one field and ask for more fields than the keyframe lies ahead; with a first
// transition of ten frames the first keyframe lies at field 20.
TEST_F(MemoBackwardTest, AMoveAfterStepsHaltAtAKeyframeGoesOnFromTheKeyframe)
{
    constexpr std::uint8_t kChange = 4;
    const Motion motions[] = {
        {"nothing", [] {}},
        {"a step forward", [&] { Tape(VTRCTL_STEP_FORWARD); }},
        {"a step back", [&] { Tape(VTRCTL_STEP_BACK); }},
        {"steps back past the start",
         [&] {
             for (int step = 0; step < 40; ++step) {
                 Tape(VTRCTL_STEP_BACK, 1);
             }
         }},
        {"a play", [&] { Tape(VTRCTL_PLAY, 10); }},
        {"a goto", [&] { Goto(40); }},
    };
    for (const int first : {0, 10}) {
        if (first != 0) {
            Edit();
            panel->Event(kElement, std::uint16_t{1}, kChange, SeqObjKind::TransitionLinear, test::U32(first));
            RunFields(2);
            Stop();
        }
        const int keyframe = 2 * first;
        for (const int steps : {2, 5, 30}) {
            if (keyframe + 1 > steps) {
                continue;
            }
            for (std::size_t i = 0; i < std::size(motions); ++i) {
                const Motion& motion = motions[i];
                const bool lever = (i + static_cast<std::size_t>(steps)) % 2 != 0;
                SCOPED_TRACE(testing::Message()
                             << "first keyframe at field " << keyframe << ", " << steps << " steps, then "
                             << motion.name << ", then on by " << (lever ? "the lever" : "a continue"));
                Stop();
                HaltAtKeyframes(true);
                for (int step = 0; step < steps; ++step) {
                    panel->Set(kTapeMotion, VTRCTL_STEP_FORWARD);
                }
                RunFields(3);
                ASSERT_TRUE(HaltedAtAKeyframe());
                ASSERT_EQ(Position(), keyframe);
                motion.move();
                EXPECT_TRUE(HaltedAtAKeyframe());
                EXPECT_EQ(Position(), keyframe) << "the keyframe of input 5";
                EXPECT_EQ(Shown().program, 5);

                if (!lever) {
                    panel->Set({kMe1Memo, MemoKeyword::Pause}, std::uint8_t{0});
                    RunFields(170);
                } else {
                    // The lever, moved off the end where it stands and on to the other end.
                    const bool fromEnd = memo->State().tBarPosition.Get() == 0x7FFF;
                    for (const int travel : {0x200, 0x2000, 0x5000, 0x7FFF}) {
                        panel->Set({kMe1Memo, MemoKeyword::TBar},
                                   test::I16(fromEnd ? 0x7FFF - travel : travel));
                        RunFields(2);
                    }
                }
                EXPECT_TRUE(HaltedAtAKeyframe());
                EXPECT_EQ(Position(), keyframe + 150) << "the keyframe of input 3";
                const Picture halted = Shown();
                Stop();
                HaltAtKeyframes(false);
                EXPECT_EQ(halted, PlayedTo(keyframe + 150));
            }
        }
    }
}

// Steps forward after a reverse play turn the play round inside the last transition: the bank shows what a
// play from the start shows at the field where the steps leave the memory, not the field after it. Steps that
// run onto the end stop the memory.
TEST_F(MemoBackwardTest, StepsForwardAfterAReversePlayShowWhatThePlayShowsThere)
{
    for (const int reverse : {5, 20}) {
        for (const int steps : {1, 3, 6}) {
            SCOPED_TRACE(testing::Message() << reverse << " fields of reverse play, " << steps << " steps");
            Stop();
            Tape(VTRCTL_REV_PLAY, reverse);
            for (int step = 0; step < steps; ++step) {
                panel->Set(kTapeMotion, VTRCTL_STEP_FORWARD);
            }
            RunFields(1);
            if (memo->State().operationMode == OP_MODE_STOP) {
                continue;
            }
            ExpectShowsWhatPlayShows();
        }
    }
}

// A forward move after a field of reverse play from the end asks for more than the end: the memory turns
// round there, the last transition finishes into the keyframe of input 4, and the play ends on the end
// showing what a play from the start shows there, where it went on showing the keyframe of input 3.
TEST_F(MemoBackwardTest, AForwardMoveAfterAFieldOfReversePlayShowsTheEnd)
{
    constexpr int kEnd = 200;
    const Motion motions[] = {
        {"a step forward", [&] { Tape(VTRCTL_STEP_FORWARD, 1); }},
        {"a play forward", [&] { Tape(VTRCTL_PLAY, 10); }},
    };
    for (const Motion& motion : motions) {
        SCOPED_TRACE(motion.name);
        Stop();
        Tape(VTRCTL_REV_PLAY, 1);
        ASSERT_EQ(Position(), kEnd);
        motion.move();
        EXPECT_EQ(memo->State().operationMode, OP_MODE_STOP) << "the move ran into the end";
        const Picture moved = Shown();
        EXPECT_EQ(moved, PlayedTo(kEnd));
    }
}

// A reverse play moves the memory one field a field from where it stands. After a transport stop the memory
// still runs, and the play goes back from its place at once; after a stop of the memory it starts at the end
// of the track, which it reads until its first step, a frame at most, and then goes back from there.
TEST_F(MemoBackwardTest, AReversePlayMovesAFieldAFieldFromWhereItStarts)
{
    constexpr int kEnd = 200;
    struct Case
    {
        const char* motion;
        std::function<void()> move;
        bool running;  // the memory still plays at speed 0
    };
    const Case cases[] = {
        {"a goto and a transport stop",
         [&] {
             Goto(kEnd);
             Tape(VTRCTL_STOP);
         },
         true},
        {"a play forward and a transport stop",
         [&] {
             Tape(VTRCTL_PLAY, 170);
             Tape(VTRCTL_STOP);
         },
         true},
        {"a reverse play and a transport stop",
         [&] {
             Tape(VTRCTL_REV_PLAY, 30);
             Tape(VTRCTL_STOP);
         },
         true},
        {"a goto and a stop",
         [&] {
             Goto(kEnd);
             Stop();
         },
         false},
        {"a play forward and a stop",
         [&] {
             Tape(VTRCTL_PLAY, 170);
             Stop();
         },
         false},
        {"a reverse play and a stop",
         [&] {
             Tape(VTRCTL_REV_PLAY, 30);
             Stop();
         },
         false},
    };
    // Each case runs twice, the second time a field later, so that the start falls on either field of a
    // frame.
    for (const int phase : {0, 1}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.motion << ", phase " << phase);
            Stop();
            RunFields(phase);
            c.move();
            const int from = c.running ? Position() : kEnd;
            std::vector<int> read;
            panel->Set(kTapeMotion, VTRCTL_REV_PLAY);
            for (int field = 0; field < 4; ++field) {
                RunFields(1);
                read.push_back(Position());
            }
            ASSERT_EQ(memo->State().operationMode, OP_MODE_CUT);
            if (c.running) {
                EXPECT_EQ(read, (std::vector<int>{from - 1, from - 2, from - 3, from - 4}));
                continue;
            }
            // The first step stands at the end; each one after it goes back a field.
            EXPECT_EQ(read.front(), kEnd) << "the first field";
            const auto first = std::find(read.begin(), read.end(), kEnd - 1);
            ASSERT_NE(first, read.end()) << "the play went back";
            EXPECT_LE(first - read.begin(), 2) << "the start waited a frame at most";
            for (auto at = first; at != read.end(); ++at) {
                EXPECT_EQ(*at, kEnd - 1 - (at - first)) << "field " << (at - read.begin());
            }
            EXPECT_TRUE(std::all_of(read.begin(), first, [](int p) { return p == kEnd; }));
        }
    }
}

// A recall cut of the register waits for the operator at its start, ahead of its first keyframe, with the
// tape running. A goto or steps from there let the wait through: the memory stands at the time they take it
// to, and shows what play shows there, where its time stayed at 00:00:00:00 while the picture moved on, and
// the picture ran ahead by the fields that the wait had held.
TEST_F(MemoBackwardTest, AMoveOutOfAWaitAtTheStartGoesToItsTimeAndShowsWhatPlayShowsThere)
{
    Stop();
    Edit();
    panel->Set(kCursorIndex, std::uint16_t{1});
    RunFields(2);
    panel->Event(kElement, std::uint16_t{1}, kInsert, SeqObjKind::WaitUser);
    RunFields(2);
    ASSERT_EQ(Kinds().at(1), SeqObjKind::WaitUser);
    struct Case
    {
        const char* motion;
        std::function<void()> move;
        int to;
    };
    const Case cases[] = {
        {"a goto into the wait for a time", [&] { Goto(30); }, 30},
        {"a goto into the transition to input 4", [&] { Goto(160); }, 160},
        {"steps forward",
         [&] {
             for (int step = 0; step < 3; ++step) {
                 Tape(VTRCTL_STEP_FORWARD, 1);
             }
         },
         3},
    };
    for (const int held : {3, 4}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.motion << " after " << held << " fields of the wait");
            Stop();
            panel->Set(kProgram, 7);
            RunFields(2);
            panel->Event({kMe1Memo, MemoKeyword::RecallSnapshot}, kRegister, 0xFE, 0xFF);
            RunFields(held);
            ASSERT_EQ(memo->State().waitForWhat, WAIT_USER);
            ASSERT_EQ(Position(), 0);
            c.move();
            EXPECT_LE(std::abs(Position() - c.to), 1) << "at field " << Position();
            EXPECT_EQ(memo->State().operationMode, OP_MODE_CUT);
            ExpectShowsWhatPlayShows();
        }
    }
}

// A play pressed twice on a stopped memory with a snapshot on preset: the first cuts the snapshot, which
// leaves the sequence on preset, and the second starts the sequence before the cut is on air. The cut comes
// first and the play's first keyframe over it in the same field, so that no field of the play shows the
// snapshot's transition, where the cut took the play's first field.
TEST_F(MemoBackwardTest, APlayBegunBeforeACutIsOnAirShowsItsOwnPictureFromItsFirstField)
{
    constexpr std::uint8_t kSnapshot = 20;
    constexpr int kSnapshotAmount = 0x1000;
    const auto amount = [this] { return WholeAmount(); };
    panel->Set({kMe1Transi, 0x0d}, test::I16(kSnapshotAmount));
    RunFields(2);
    ASSERT_NE(amount(), 0);
    const int snapshotAmount = amount();
    panel->Event(kStore, kSnapshot, 0xFE, 0xFF);
    RunFields(2);
    for (const int phase : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "phase " << phase);
        Stop();
        Tape(VTRCTL_PLAY, 10);
        Stop();
        ASSERT_EQ(memo->State().pgmRegisterIndex, kRegister);
        ASSERT_EQ(amount(), 0);
        RunFields(phase);
        Preset(kSnapshot);
        panel->Set(kTapeMotion, VTRCTL_PLAY);
        panel->Set(kTapeMotion, VTRCTL_PLAY);
        int played = 0;
        for (int field = 0; field < 6; ++field) {
            RunFields(1);
            if (memo->State().operationMode != OP_MODE_CUT || memo->State().pgmRegisterIndex != kRegister) {
                continue;
            }
            ++played;
            EXPECT_NE(amount(), snapshotAmount) << "field " << field << " of the play";
        }
        EXPECT_GT(played, 0) << "the sequence plays";
    }
}

// A tape that runs shows in each field what its timecode says: the amounts of the transition, read in the
// field in which the timecode is read, are those that a play to that time shows standing there, forward and
// backwards alike. (A panel's read takes a field, so an amount read after the timecode seems a field ahead
// for every read between them.)
TEST_F(MemoBackwardTest, ARunningTapeShowsWhatItsTimecodeSays)
{
    // Fields inside the two transitions, none on a keyframe, where the two ways round name the sides apart.
    const std::vector<int> fields = {107, 124, 141, 163, 182, 196};
    for (const std::uint8_t motion : {std::uint8_t{VTRCTL_PLAY}, std::uint8_t{VTRCTL_REV_PLAY}}) {
        SCOPED_TRACE(motion == VTRCTL_PLAY ? "forward" : "backwards");
        Stop();
        panel->Set(kTapeMotion, motion);
        const auto seen = Watch(fields, [this] { return Mix(); });
        ASSERT_EQ(seen.size(), fields.size()) << "the tape ran through every field";
        ExpectPlayShows(seen, [this] { return Mix(); });
    }
}

// A cut (a transition of no length) beside the transition from input 3 to input 4, with no keyframe between
// them, on either side of it: the transition still runs as it does without the cut, forward and backwards.
// Where play came to the cut first, the cut took the keyframe (backwards at once, forwards at the far end of
// the transition) and the transition stood still, its mix at 0 where play shows it on its way.
TEST_F(MemoBackwardTest, ACutBesideATransitionLeavesTheKeyframeToTheTransition)
{
    // Fields inside the transition from the second keyframe (field 150) to the third (field 200).
    const std::vector<int> fields = {158, 175, 192};
    std::vector<int> alone;
    for (const int at : fields) {
        PlayedTo(at);
        alone.push_back(WholeAmount());
        ASSERT_GT(alone.back(), 0) << "the transition runs at field " << at;
        ASSERT_LT(alone.back(), VC_AMOUNT_MAX) << "the transition runs at field " << at;
    }
    for (const bool ahead : {true, false}) {
        SCOPED_TRACE(ahead ? "ahead of it" : "behind it");
        Stop();
        Edit();
        // Put in by hand: a panel's element edits do not set two transitions side by side.
        Locked([&] {
            auto* transition = dynamic_cast<CSeqTransition*>(ElementAt(6));
            ASSERT_NE(transition, nullptr);
            auto* none = static_cast<CSeqTransition*>(transition->CopyTrack(CMixDescrPtr()));
            none->ChangeTransitionTime(0);
            (ahead ? transition->GetPreviousObject(0) : transition)->Append(none, 0);
        });
        RunFields(2);
        Stop();
        ASSERT_EQ(Kinds(), (std::vector<std::uint8_t>{
                               SeqObjKind::SequenceStart, SeqObjKind::TransitionLinear, SeqObjKind::Keyframe,
                               SeqObjKind::WaitTime, SeqObjKind::TransitionLinear, SeqObjKind::Keyframe,
                               SeqObjKind::TransitionLinear, SeqObjKind::TransitionLinear,
                               SeqObjKind::Keyframe, SeqObjKind::SequenceEnd}));
        for (const std::uint8_t motion : {std::uint8_t{VTRCTL_PLAY}, std::uint8_t{VTRCTL_REV_PLAY}}) {
            SCOPED_TRACE(motion == VTRCTL_PLAY ? "forward" : "backwards");
            Stop();
            panel->Set(kTapeMotion, motion);
            const auto seen = Watch(fields, [this] { return WholeAmount(); });
            ASSERT_EQ(seen.size(), fields.size()) << "the tape ran through every field";
            for (const auto& [at, running] : seen) {
                const auto i =
                    static_cast<std::size_t>(std::find(fields.begin(), fields.end(), at) - fields.begin());
                // A transition run the other way round may round its amount the other way.
                EXPECT_LE(std::abs(running - alone[i]), 1) << "the mix at field " << at << " of the tape";
                PlayedTo(at);
                EXPECT_EQ(WholeAmount(), alone[i]) << "the mix at field " << at << " of a goto";
            }
        }
        Edit();
        Locked([&] {
            CSequenceObject* const element = ElementAt(ahead ? 6 : 7);
            ASSERT_TRUE(element != nullptr && element->IsTransition() && element->GetDuration(nullptr) == 0);
            element->Remove();
            delete element;
        });
        RunFields(2);
        Stop();
    }
}

// The same register with its keyframes stored while the bank's transition lever stood an eighth of the way:
// forward play cuts to that mix at the start and runs the first transition from it, the second from the
// start that the first left.
class MemoBackwardLeverTest : public MemoBackwardTest
{
protected:
    void SetUp() override
    {
        m_levers = {0x1000, 0x1000, 0x1000};
        MemoBackwardTest::SetUp();
    }
};

// A reverse play dissolves back through both transitions as forward play dissolves through them, where it
// stood at the eighth of the way throughout; it comes to rest on the mix that play shows at the start.
TEST_F(MemoBackwardLeverTest, AReversePlayShowsWhatThePlayShowsThere)
{
    ASSERT_EQ(PlayedTo(60).transition, 0x1000) << "play shows the stored mix before the first transition";
    for (const int fields : {10, 30, 60, 80, 130, 250}) {
        SCOPED_TRACE(testing::Message() << fields << " fields of reverse play from the end");
        Stop();
        Tape(VTRCTL_REV_PLAY, fields);
        if (memo->State().operationMode != OP_MODE_STOP) {
            Tape(VTRCTL_STOP);
        }
        ExpectShowsWhatPlayShows();
    }
    SCOPED_TRACE("a goto back");
    Stop();
    Goto(180);
    Goto(130);
    EXPECT_EQ(Position(), 130);
    ExpectShowsWhatPlayShows();
}

// The same register with its first keyframe stored while the bank's transition stood outside the define memo:
// the second keyframe is the first that holds the transition. Forward play keeps the transition that stood
// when play began up to the transition into that keyframe, which mixes from it; a reverse play from the end
// has nothing behind the second keyframe to take the transition to, and keeps what it shows there down to
// the start, as it keeps every object that the keyframes behind it leave out.
class MemoBackwardTransitionLeftOutTest : public MemoBackwardTest
{
protected:
    void SetUp() override
    {
        m_firstLeavesTheTransitionOut = true;
        // The lever stands an eighth of the way while the first keyframe is stored, which it does not keep.
        m_levers = {0x1000, 0, 0};
        // The bank's misc object follows its transition in and out of the define memo, and the log says so.
        AllowError("TRANSI and ME_MISC not synced");
        MemoBackwardTest::SetUp();
    }
};

TEST_F(MemoBackwardTransitionLeftOutTest, AReversePlayKeepsTheMixOfTheFirstKeyframeThatHoldsTheTransition)
{
    Lever(0x2000);
    EXPECT_EQ(PlayedTo(60).transition, 0x2000) << "forward play keeps the mix that stood before the way in";

    // The field after the second keyframe, which is at field 150, and fields on the way into it and ahead
    // of it.
    const std::vector<int> fields = {151, 148, 141, 124, 107, 60, 10};
    Stop();
    panel->Set(kTapeMotion, VTRCTL_REV_PLAY);
    const auto seen = Watch(fields, [this] { return Mix(); });
    ASSERT_EQ(seen.size(), fields.size()) << "the reverse play ran through every field";
    const Picture onTheKeyframe = seen.front().second;
    for (const auto& [at, running] : seen) {
        EXPECT_EQ(running, onTheKeyframe) << "the mix at field " << at << " of the reverse play";
    }
    EXPECT_EQ(Mix(), onTheKeyframe) << "the mix where the reverse play ran out at the start";
}

// The same register with the second keyframe holding 10 frames and the third on the same input, so that
// forward play passes over the third keyframe's transition and a reverse play over the second's; every
// keyframe holds the transition at its far end. A full lever finishes the transition, so no store here
// makes such a keyframe: the test puts the far end into the keyframes as the memory plays them. Forward
// play runs the way from the first keyframe to the second as a whole; a reverse play turned round after
// the second keyframe runs it back from the far end, where it stood still on no mix.
class MemoBackwardFarEndTest : public MemoBackwardTest
{
protected:
    void SetUp() override
    {
        m_programs = {5, 3, 3};
        m_secondHold = 10;
        MemoBackwardTest::SetUp();
    }

    // A play from a stop to field 2, with the keyframes then put at the far end of the transition.
    void StartAtTheFarEnd()
    {
        Stop();
        Tape(VTRCTL_PLAY, 2);
        Locked([this] {
            const CSequence* track = memo->Player()->GetCurrentTimeline()->GetTrack(-1);
            for (const CSequenceObject* element = track->GetFirstObject(); element != nullptr;
                 element = element->GetNextObject(0)) {
                const auto* keyframe = dynamic_cast<const CSeqKeyframe*>(element);
                auto* entry =
                    keyframe == nullptr ? nullptr : const_cast<std::uint8_t*>(keyframe->OwnEntry(kMe1Transi));
                if (entry != nullptr) {
                    const auto full = static_cast<std::int16_t>(VC_AMOUNT_MAX);
                    std::memcpy(entry + KeyframeEntry::HeadSize + offsetof(_TTransi, videoComponentAmount) +
                                    2 * kWholeTransition,
                                &full, sizeof full);
                }
            }
        });
    }
};

TEST_F(MemoBackwardFarEndTest, AReversePlayRunsAWholeTransitionBackFromTheFarEnd)
{
    const std::vector<int> fields = {148, 140, 120, 110};
    StartAtTheFarEnd();
    Tape(VTRCTL_PLAY, 196);
    ASSERT_GT(Position(), 170) << "forward play is on the transition after the second keyframe";
    panel->Set(kTapeMotion, VTRCTL_REV_PLAY);
    const auto seen = Watch(fields, [this] { return WholeAmount(); });
    ASSERT_EQ(seen.size(), fields.size()) << "the reverse play ran through every field";
    for (const auto& [at, running] : seen) {
        StartAtTheFarEnd();
        Tape(VTRCTL_PLAY, at - Position());
        Tape(VTRCTL_STOP);
        ASSERT_EQ(Position(), at) << "the forward play";
        EXPECT_EQ(running, WholeAmount()) << "the mix at field " << at << " of the reverse play";
    }
}

// The same register with the first keyframe stored with the lever part of the way, the second holding 10
// frames, and the transition into it switching to it at its 10th frame of 25, as the editor leaves a
// transition whose duration it changed. Forward play runs that transition as a whole from the lever; a
// play that passes it in one step, as a goto does, takes the second keyframe at the switch point and must
// still finish the transition as a play through every field does, rather than leave the mix at the far
// end, where the whole transition after the second keyframe stood still and cut. A reverse play shows
// there what both forward plays show.
class MemoBackwardEarlySwitchTest : public MemoBackwardTest
{
protected:
    // Where the transition into the second keyframe switches, in frames from its start.
    std::uint32_t m_switchFrames = 10;

    void SetUp() override
    {
        m_levers = {9175, 0, 0};
        m_secondHold = 10;
        MemoBackwardTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        Edit();
        if (HasFatalFailure()) {
            return;
        }
        Locked([this] {
            auto* transition = dynamic_cast<CSeqTransition*>(ElementAt(4));
            ASSERT_NE(transition, nullptr);
            const std::uint32_t frames = transition->GetDuration(nullptr);
            transition->ChangeTransitionTime(m_switchFrames);
            transition->TrackObjectModify(transition->TrackObjectId(0), frames);
            ASSERT_EQ(transition->SwitchPoint(), m_switchFrames);
            ASSERT_EQ(transition->GetDuration(nullptr), 25U);
        });
        RunFields(2);
        Stop();
    }
};

TEST_F(MemoBackwardEarlySwitchTest, TheTransitionAfterAKeyframeTakenAtItsSwitchPointRunsFromTheStart)
{
    // Fields inside the transition from the second keyframe (field 170) to the third (field 220).
    const std::vector<int> fields = {176, 190, 204, 214};
    const auto runThrough = [&](std::uint8_t motion) {
        Stop();
        panel->Set(kTapeMotion, motion);
        return Watch(
            fields, [this] { return WholeAmount(); }, 240);
    };
    const std::vector<std::pair<int, int>> played = runThrough(VTRCTL_PLAY);
    const std::vector<std::pair<int, int>> reversed = runThrough(VTRCTL_REV_PLAY);
    ASSERT_EQ(played.size(), fields.size()) << "the play ran through every field";
    ASSERT_EQ(reversed.size(), fields.size()) << "the reverse play ran through every field";
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const int at = played[i].first;
        SCOPED_TRACE(testing::Message() << "at field " << at);
        EXPECT_GT(played[i].second, 0) << "the play dissolves";
        EXPECT_LT(played[i].second, VC_AMOUNT_MAX) << "the play dissolves";
        PlayedTo(at);
        EXPECT_EQ(WholeAmount(), played[i].second) << "a goto shows what the play shows";
    }
    ExpectPlayShows(reversed, [this] { return WholeAmount(); });
    PlayedTo(160);
    EXPECT_EQ(WholeAmount(), 0) << "a goto onto the second keyframe's hold finishes the transition into it";
}

// With the transition into the second keyframe switching at its very start, forward play takes the second
// keyframe as the transition begins and leaves the buses to the mix, which takes them at its end; a reverse
// play mixes back on the first keyframe's buses and must take the rest of that keyframe back where it comes
// to that start, not only once it has passed the wait before it as well.
class MemoBackwardSwitchAtStartTest : public MemoBackwardEarlySwitchTest
{
protected:
    void SetUp() override
    {
        m_switchFrames = 0;
        MemoBackwardEarlySwitchTest::SetUp();
    }
};

TEST_F(MemoBackwardSwitchAtStartTest, AReversePlayTakesTheFirstKeyframeBackAtTheStartOfTheTransition)
{
    // Fields in the wait before the transition and inside it.
    for (const int at : {40, 98, 104, 130}) {
        SCOPED_TRACE(testing::Message() << "a reverse play from the end to field " << at);
        Stop();
        RunTapeTo(VTRCTL_REV_PLAY, at);
        Tape(VTRCTL_STOP);
        ExpectShowsWhatPlayShows();
    }
}

// The same where forward play turns back inside that transition: the run back takes the first keyframe back
// where it comes to the transition's start, and the wait before it shows that keyframe's picture.
TEST_F(MemoBackwardSwitchAtStartTest, AForwardPlayTurnedBackInsideTheTransitionTakesTheFirstKeyframeBack)
{
    for (const int turn : {110, 130, 146}) {
        for (const int at : {40, 98}) {
            SCOPED_TRACE(testing::Message() << "turned at field " << turn << ", back to field " << at);
            Stop();
            RunTapeTo(VTRCTL_PLAY, turn);
            RunTapeTo(VTRCTL_REV_PLAY, at);
            Tape(VTRCTL_STOP);
            ExpectShowsWhatPlayShows();
        }
    }
}

// The transition into the second keyframe cut to nothing: forward play puts input 3 on air at the end of the
// wait, at field 100, and shows input 5 through the wait. A backward move into the wait from beyond that cut
// must take input 5 back where it comes to the cut, as a transition longer than nothing switching at its
// start does, not only once it has passed the wait and comes to the first keyframe itself.
class MemoBackwardZeroTransitionTest : public MemoBackwardTest
{
protected:
    void SetUp() override
    {
        MemoBackwardTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        Edit();
        if (HasFatalFailure()) {
            return;
        }
        Locked([this] {
            auto* transition = dynamic_cast<CSeqTransition*>(ElementAt(4));
            ASSERT_NE(transition, nullptr);
            transition->ChangeTransitionTime(0);
            ASSERT_EQ(transition->GetDuration(nullptr), 0U);
        });
        RunFields(2);
        Stop();
    }
};

TEST_F(MemoBackwardZeroTransitionTest, ABackwardMoveIntoTheWaitShowsTheKeyframeBeforeTheCut)
{
    const Motion motions[] = {
        {"a reverse play from the end",
         [&] {
             RunTapeTo(VTRCTL_REV_PLAY, 60);
             Tape(VTRCTL_STOP);
         }},
        {"a reverse play after a forward play",
         [&] {
             Tape(VTRCTL_PLAY, 120);
             RunTapeTo(VTRCTL_REV_PLAY, 90);
             Tape(VTRCTL_STOP);
         }},
        {"steps back across the cut",
         [&] {
             Goto(106);
             for (int step = 0; step < 10; ++step) {
                 Tape(VTRCTL_STEP_BACK, 1);
             }
         }},
        {"a goto back",
         [&] {
             Goto(130);
             Goto(70);
         }},
        {"a reverse play after steps forward out of the wait",
         [&] {
             RunTapeTo(VTRCTL_REV_PLAY, 96);
             for (int step = 0; step < 7; ++step) {
                 panel->Set(kTapeMotion, VTRCTL_STEP_FORWARD);
             }
             RunFields(2);
             RunTapeTo(VTRCTL_REV_PLAY, 90);
             Tape(VTRCTL_STOP);
         }},
    };
    for (const Motion& motion : motions) {
        SCOPED_TRACE(motion.name);
        Stop();
        motion.move();
        EXPECT_LT(Position(), 100) << "the move came back into the wait";
        EXPECT_EQ(ExpectShowsWhatPlayShows().program, 5);
    }
}

// Where the lever stands after play comes to a keyframe is not the keyframe's to say: a keyframe whose state
// the bank holds already is not recalled, and leaves the lever where the operator put it, and a recall puts
// the lever where the fader stands, whatever the picture before it. The mix on air is the keyframe's either
// way. Register 14 holds the bank as it stands, the lever an eighth of the way.
TEST_F(MemoBackwardLeverTest, TheLeverAfterAKeyframeIsWhereItStoodOrWhereTheFaderStands)
{
    constexpr std::uint8_t kSnapshot = 14;
    const auto lever = [this] {
        return FindObject<CTransi>(kMe1Transi)->GetTransiCoreParam()->GetTransition();
    };
    const auto play = [this] {
        Preset(kSnapshot);
        Goto(0);
    };
    Stop();
    Lever(0x1000);
    panel->Event(kStore, kSnapshot, 0xFE, 0xFF);
    RunFields(2);
    play();
    EXPECT_EQ(Shown().transition, 0x1000);
    EXPECT_EQ(lever(), 0x1000) << "the bank held the keyframe's state already";

    std::vector<int> recalled;
    for (const int before : {0x3000, 0}) {
        SCOPED_TRACE(testing::Message() << "the lever at " << before << " before play");
        Stop();
        Lever(before);
        play();
        EXPECT_EQ(Shown().transition, 0x1000);
        recalled.push_back(lever());
    }
    EXPECT_EQ(recalled[0], recalled[1]) << "the fader, not the picture before, puts the lever";
    EXPECT_NE(recalled[0], 0x3000);
}

// Registers whose keyframes hold the lever part of the way, where forward play does not run every
// transition as a whole: a transition between two keyframes on the same input is left out, or moves the mix
// from the one keyframe's lever to the other's. Forward play then shows on a keyframe what the transition
// before it left there, which is not always the keyframe's own lever.
struct LeverRegister
{
    const char* name;
    std::array<int, 3> programs;
    std::array<int, 3> levers;
};

std::ostream& operator<<(std::ostream& stream, const LeverRegister& lever)
{
    return stream << lever.name;
}

class MemoBackwardLeverRegisterTest : public MemoBackwardLeverTest,
                                      public testing::WithParamInterface<LeverRegister>
{
protected:
    void SetUp() override
    {
        m_programs = GetParam().programs;
        m_levers = GetParam().levers;
        MemoBackwardTest::SetUp();
    }
};

// A reverse play from the end shows in each field the mix that forward play shows standing there, and a
// reverse play stopped on its way the whole picture: it comes to rest on a keyframe where forward play does,
// where it ended each transition on the mix that the keyframe itself holds, or a finished transition's.
TEST_P(MemoBackwardLeverRegisterTest, AReversePlayShowsWhatThePlayShowsThere)
{
    // Fields in the wait, inside the first transition and inside the second, none on a keyframe.
    const std::vector<int> fields = {60, 107, 124, 141, 163, 182, 196};
    Stop();
    panel->Set(kTapeMotion, VTRCTL_REV_PLAY);
    const auto seen = Watch(fields, [this] { return Mix(); });
    ASSERT_EQ(seen.size(), fields.size()) << "the reverse play ran through every field";
    ExpectPlayShows(seen, [this] { return Mix(); });
    for (const int fields : {30, 80, 130, 250}) {
        SCOPED_TRACE(testing::Message() << fields << " fields of reverse play from the end");
        Stop();
        Tape(VTRCTL_REV_PLAY, fields);
        if (memo->State().operationMode != OP_MODE_STOP) {
            Tape(VTRCTL_STOP);
        }
        ExpectShowsWhatPlayShows();
    }
}

// A select of the register to program with the memory's reverse flag set runs it backwards in real time, from
// the end: in each field it shows the mix that forward play shows standing there, as a reverse play does.
TEST_P(MemoBackwardLeverRegisterTest, ARunBackwardsInRealTimeShowsWhatThePlayShowsThere)
{
    const std::vector<int> fields = {60, 107, 124, 141, 163, 182, 196};
    Stop();
    panel->Set({kMe1Memo, MemoKeyword::Reverse}, std::uint8_t{1});
    RunFields(2);
    panel->Set(kSelect, CMemo::MEMO_PROGRAM, kRegister);
    ASSERT_TRUE(RunUntil([&] { return memo->State().operationMode == OP_MODE_CUT; }, 4)) << "the run started";
    ASSERT_GT(Position(), fields.back()) << "the run starts at the end";
    const auto seen = Watch(
        fields, [this] { return Mix(); }, 240);
    panel->Set({kMe1Memo, MemoKeyword::Reverse}, std::uint8_t{0});
    RunFields(2);
    ASSERT_EQ(seen.size(), fields.size()) << "the run went backwards through every field";
    ExpectPlayShows(seen, [this] { return Mix(); });
}

INSTANTIATE_TEST_SUITE_P(
    Levers, MemoBackwardLeverRegisterTest,
    testing::Values(
        // Forward play leaves the first transition out and runs the second as a whole from the lever.
        LeverRegister{"FirstTransitionLeftOut", {5, 5, 3}, {6372, 6372, 6372}},
        // It runs the first as a whole, which finishes, and leaves the second out: the end shows no mix.
        LeverRegister{"SecondTransitionLeftOut", {5, 3, 3}, {6372, 6372, 6372}},
        // It runs the first as a whole and then moves the mix from none to the last keyframe's lever.
        LeverRegister{"SecondTransitionMovesTheMix", {5, 3, 3}, {6372, 6372, 2521}},
        // It moves the mix from the one lever to the other, then runs the second as a whole.
        LeverRegister{"FirstTransitionMovesTheMix", {5, 5, 3}, {6372, 2521, 2521}},
        // It takes the mix from the lever to none, then runs the second as a whole from the start, not from
        // where the first began.
        LeverRegister{"FirstTransitionTakesTheMixAway", {5, 5, 3}, {6400, 0, 0}},
        // It runs the first as a whole from the lever, which finishes on the other input, and then the second
        // as a whole from the start.
        LeverRegister{"BothTransitionsRunWhole", {5, 3, 4}, {6372, 6372, 6372}}),
    [](const testing::TestParamInfo<LeverRegister>& info) { return std::string(info.param.name); });

// A whole transition that forward play runs starts from the mix on air where that stands part of the way,
// and from the start otherwise, whatever an earlier run of the transition began at.
//
// The register of the row that takes the mix away: the first transition takes the mix from the lever to
// none, and the second runs as a whole. Forward play, through every field and by a goto, runs the second
// from the start: the mix in each of its fields is the share of its time that has gone, not that share of
// the way on from the lever that the first transition began at.
class MemoBackwardMixTakenAwayTest : public MemoBackwardTest
{
protected:
    void SetUp() override
    {
        m_programs = {5, 5, 3};
        m_levers = {6400, 0, 0};
        MemoBackwardTest::SetUp();
    }
};

TEST_F(MemoBackwardMixTakenAwayTest, TheWholeTransitionAfterItRunsFromTheStart)
{
    // The second transition runs from field 150 to field 200, a fiftieth of the way a field.
    constexpr int kStart = 150;
    constexpr int kFields = 50;
    constexpr int kStep = VC_AMOUNT_MAX / kFields + 1;
    const auto fromTheStart = [](int at) { return VC_AMOUNT_MAX * (at - kStart) / kFields; };
    std::vector<std::pair<int, int>> played;
    Stop();
    panel->Set(kTapeMotion, VTRCTL_PLAY);
    for (int field = 0; field < 240 && memo->State().operationMode != OP_MODE_STOP && Position() < 196;
         ++field) {
        RunFields(1);
        if (Position() > kStart && Position() < kStart + kFields) {
            played.emplace_back(Position(), WholeAmount());
        }
    }
    ASSERT_GE(played.size(), 10U) << "the play ran through the transition";
    for (const auto& [at, amount] : played) {
        EXPECT_NEAR(amount, fromTheStart(at), kStep) << "the play at field " << at;
    }
    for (const int at : {153, 175, 190}) {
        EXPECT_NEAR(PlayedTo(at).transition, fromTheStart(at), kStep) << "a goto to field " << at;
    }
}

// The lever, put part of the way while play waits before the first transition, is where that transition
// starts: the mix goes on from it to the far end, where it jumped back to the start.
TEST_F(MemoBackwardTest, AWholeTransitionRunsOnFromTheLeverPutPartOfTheWay)
{
    constexpr int kLever = 16000;
    Stop();
    panel->Set(kTapeMotion, VTRCTL_PLAY);
    for (int field = 0; field < 240 && Position() < 70; ++field) {
        RunFields(1);
    }
    Lever(kLever);
    ASSERT_LT(Position(), 100) << "the lever moved in the wait";
    std::vector<std::pair<int, int>> played;
    for (int field = 0; field < 240 && memo->State().operationMode != OP_MODE_STOP && Position() < 146;
         ++field) {
        RunFields(1);
        if (Position() > 100) {
            played.emplace_back(Position(), WholeAmount());
        }
    }
    ASSERT_GE(played.size(), 10U) << "the play ran through the transition";
    int before = kLever;
    for (const auto& [at, amount] : played) {
        EXPECT_GE(amount, before) << "the mix at field " << at << " goes on from the lever";
        before = amount;
    }
    EXPECT_GT(before, (kLever + VC_AMOUNT_MAX) / 2) << "the mix came near the far end";
}

// With auto run off, a cut halts once behind the first keyframe it meets, forward and backwards, and a
// continue plays the rest through, however long it halted. The halt takes none of the track's time: a run
// backwards starts at the end of the track and its time counts down from there, where it started at time 0
// and ran on below it.
TEST_F(MemoBackwardTest, ACutThatHaltsAtItsFirstKeyframeCountsItsTimeAlongTheTrack)
{
    struct Case
    {
        std::uint8_t motion;
        int first;  // the time of the run's first field, within a field
        int halt;   // where it halts
        int last;   // where it comes to at the other end, within a field
    };
    const Case cases[] = {{VTRCTL_PLAY, 0, 0, 200}, {VTRCTL_REV_PLAY, 200, 150, 0}};
    panel->Set({kMe1Memo, MemoKeyword::AutoRun}, std::uint8_t{0});
    RunFields(2);
    for (const Case& c : cases) {
        const bool backwards = c.motion == VTRCTL_REV_PLAY;
        SCOPED_TRACE(backwards ? "a reverse play" : "a play");
        Stop();
        panel->Set(kTapeMotion, c.motion);
        std::vector<int> times;
        for (int field = 0; field < 300; ++field) {
            RunFields(1);
            times.push_back(Position());
        }
        EXPECT_EQ(memo->State().waitForWhat, WAIT_USER) << "the run halts at a keyframe";
        EXPECT_NEAR(times.front(), c.first, 2) << "the run's first field";
        EXPECT_EQ(times.back(), c.halt) << "the halt";
        panel->Set({kMe1Memo, MemoKeyword::Pause}, std::uint8_t{WAIT_CONTINUE});
        for (int field = 0; field < 300 && memo->State().operationMode != OP_MODE_STOP; ++field) {
            times.push_back(Position());
            RunFields(1);
        }
        EXPECT_EQ(memo->State().operationMode, OP_MODE_STOP) << "the continue played the rest through";
        EXPECT_NEAR(times.back(), c.last, 2) << "the run's last field";
        const bool ordered =
            backwards ? std::ranges::is_sorted(times, std::greater<>()) : std::ranges::is_sorted(times);
        EXPECT_TRUE(ordered) << "the time runs one way along the track";
    }
}

// A run that comes to the end of the track stops there: the tape time that a panel reads then is the end it
// came to, 200 forward and 0 backwards, and the tape status says stop, as a stop on its way leaves the time
// where the run stood. A cut with auto run off, whose halt behind the first keyframe leaves the track's
// length open, let its time run one field past the end: 201 forward and one field below 0 backwards, which
// a panel read as 23:59:59:29.
TEST_F(MemoBackwardTest, ARunThatEndsLeavesItsTapeTimeAtTheEndOfTheTrack)
{
    constexpr int kEnd = 200;
    struct Case
    {
        const char* run;
        std::uint8_t mode;
        bool reverse;
        bool autoRun;
        bool tape = false;  // a tape motion starts it, where the operation keyword does
    };
    const Case cases[] = {
        {"a cut", OP_MODE_CUT, false, true},
        {"a cut backwards", OP_MODE_CUT, true, true},
        {"a cut that halts", OP_MODE_CUT, false, false},
        {"a cut backwards that halts", OP_MODE_CUT, true, false},
        {"an auto", OP_MODE_AUTO, false, true},
        {"an auto backwards", OP_MODE_AUTO, true, true},
        {"an auto, auto run off", OP_MODE_AUTO, false, false},
        {"an auto backwards, auto run off", OP_MODE_AUTO, true, false},
        {"a play that halts", OP_MODE_CUT, false, false, true},
        {"a reverse play that halts", OP_MODE_CUT, true, false, true},
    };
    for (const Case& c : cases) {
        for (const bool stopped : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.run << (stopped ? ", stopped on its way" : ", to its end"));
            Stop();
            panel->Set({kMe1Memo, MemoKeyword::AutoRun}, static_cast<std::uint8_t>(c.autoRun ? 1 : 0));
            panel->Set({kMe1Memo, MemoKeyword::Reverse},
                       static_cast<std::uint8_t>(c.reverse && !c.tape ? 1 : 0));
            RunFields(2);
            if (c.tape) {
                panel->Set(kTapeMotion, c.reverse ? VTRCTL_REV_PLAY : VTRCTL_PLAY);
            } else {
                panel->Set(kOperation, c.mode);
            }
            RunFields(2);
            ASSERT_EQ(memo->State().operationMode, c.mode) << "the run started";
            const int start = c.reverse ? kEnd : 0;
            for (int field = 0; field < 600 && memo->State().operationMode != OP_MODE_STOP; ++field) {
                if (stopped && std::abs(Position() - start) >= 40) {
                    panel->Set(kOperation, OP_MODE_STOP);
                    break;
                }
                if (memo->State().waitForWhat == WAIT_USER) {
                    panel->Set({kMe1Memo, MemoKeyword::Pause}, std::uint8_t{WAIT_CONTINUE});
                }
                RunFields(1);
            }
            RunFields(2);
            ASSERT_EQ(memo->State().operationMode, OP_MODE_STOP) << "the run ended";
            EXPECT_EQ(memo->State().vtrCtl.tmcState, VTRCTL_STOP) << "the tape status";
            const int at = Position();
            RunFields(4);
            EXPECT_EQ(Position(), at) << "the stopped memory keeps its time";
            if (stopped) {
                EXPECT_TRUE(at > 0 && at < kEnd) << "a stop leaves the time where the run stood: " << at;
            } else {
                EXPECT_EQ(at, c.reverse ? 0 : kEnd) << "the end of the track";
            }
        }
    }
    panel->Set({kMe1Memo, MemoKeyword::Reverse}, std::uint8_t{0});
    panel->Set({kMe1Memo, MemoKeyword::AutoRun}, std::uint8_t{1});
    RunFields(2);
}

// A select of the register to program starts it in real time, which the transport does not drive: steps back
// at its start leave it running as it ran, and in each field it shows what its timecode says, where the steps
// turned its transitions round and left the transition at nothing for the rest of the run.
TEST_F(MemoBackwardTest, StepsBackOnARunThatASelectStartedLeaveItShowingWhatItsTimecodeSays)
{
    // Fields inside the two transitions, none on a keyframe.
    const std::vector<int> fields = {107, 124, 141, 163, 182, 196};
    for (const int steps : {0, 1, 5}) {
        SCOPED_TRACE(testing::Message() << steps << " steps back");
        Stop();
        panel->Set(kSelect, CMemo::MEMO_PROGRAM, kRegister);
        RunFields(3);
        ASSERT_EQ(memo->State().operationMode, OP_MODE_CUT) << "the select starts the register";
        for (int step = 0; step < steps; ++step) {
            panel->Set(kTapeMotion, VTRCTL_STEP_BACK);
        }
        const auto seen = Watch(fields, [this] { return WholeAmount(); });
        ASSERT_EQ(seen.size(), fields.size()) << "the run went on through every field";
        ExpectPlayShows(seen, [this] { return WholeAmount(); });
    }
}

// Steps on a run that a select started leave its tape status at play, since the run goes on in real time: the
// wait for a time that it stands in goes on holding it to its end, and the transitions after it come at their
// times. The status at stop let every wait through at once and would have kept every trigger from firing for
// the rest of the run.
TEST_F(MemoBackwardTest, StepsOnARunThatASelectStartedLeaveItsWaitsHolding)
{
    const std::vector<int> fields = {107, 141, 182};
    const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> cases = {
        {"a step forward", {VTRCTL_STEP_FORWARD}},
        {"a step back", {VTRCTL_STEP_BACK}},
        {"a step forward and two back", {VTRCTL_STEP_FORWARD, VTRCTL_STEP_BACK, VTRCTL_STEP_BACK}},
    };
    for (const auto& [name, steps] : cases) {
        SCOPED_TRACE(name);
        Stop();
        panel->Set(kSelect, CMemo::MEMO_PROGRAM, kRegister);
        RunFields(3);
        ASSERT_EQ(memo->State().waitForWhat, WAIT_TIME);
        for (const std::uint8_t step : steps) {
            Tape(step, 1);
        }
        EXPECT_EQ(memo->State().vtrCtl.tmcState, VTRCTL_PLAY);
        RunFields(60);
        EXPECT_EQ(memo->State().waitForWhat, WAIT_TIME) << "at field " << Position();
        EXPECT_EQ(WholeAmount(), 0) << "at field " << Position();
        const auto seen = Watch(
            fields, [this] { return WholeAmount(); }, 200);
        ASSERT_EQ(seen.size(), fields.size()) << "the run went on through every field";
        ExpectPlayShows(seen, [this] { return WholeAmount(); });
    }
}

// A run that a select of the program register starts, like one that the operation keyword starts, tells from
// its start the time it starts from: the start of the track, or its end for a run backwards. Its first step
// waits for the field that the operation may start in; until then a select showed the time where the play
// before it had stopped, and a cut backwards the start of the track, while the tape status said play. The
// memory's device state, which a read of keyword 4f answers, is sampled in each field.
TEST_F(MemoBackwardTest, ARunTellsTheTimeItStartsFromBeforeItsFirstStep)
{
    constexpr int kEnd = 200;
    struct Case
    {
        const char* start;
        test::Message message;
        bool reverse;
    };
    const test::Message select{test::ArgClass::Absolute, kSelect, test::Pack(CMemo::MEMO_PROGRAM, kRegister)};
    const test::Message cut{test::ArgClass::Absolute, kOperation, test::Pack(OP_MODE_CUT)};
    const Case cases[] = {
        {"a select", select, false},
        {"a select backwards", select, true},
        {"a cut", cut, false},
        {"a cut backwards", cut, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        Stop();
        Tape(VTRCTL_PLAY, 40);
        Stop();
        ASSERT_GT(Position(), 30) << "the play before stopped on its way";
        panel->Set({kMe1Memo, MemoKeyword::Reverse}, static_cast<std::uint8_t>(c.reverse ? 1 : 0));
        RunFields(2);
        panel->SendRun({c.message});
        int running = 0;
        for (int field = 1; field <= 6; ++field) {
            RunFields(1);
            if (memo->State().operationMode != OP_MODE_CUT) {
                continue;
            }
            ++running;
            const int at = Position();
            SCOPED_TRACE(testing::Message() << "field " << field << " after the start");
            EXPECT_EQ(memo->State().vtrCtl.tmcState, c.reverse ? VTRCTL_REV_PLAY : VTRCTL_PLAY);
            if (c.reverse) {
                EXPECT_TRUE(at <= kEnd && at >= kEnd - field) << "the tape time " << at;
            } else {
                EXPECT_TRUE(at >= 0 && at <= field) << "the tape time " << at;
            }
        }
        EXPECT_GE(running, 5) << "the run started";
    }
    panel->Set({kMe1Memo, MemoKeyword::Reverse}, std::uint8_t{0});
    RunFields(2);
}

// A wait for the operator between the keyframe of input 3 and a cut to the keyframe of input 4, both at field
// 150: a tape that plays holds at the wait with the keyframe before it on air and its time at the wait's,
// while a goto to that time from a stop lets the wait through and goes on through the cut. The continue puts
// on air what the goto showed.
TEST_F(MemoBackwardTest, AWaitAheadOfAKeyframeAtItsOwnTimeHoldsPlayOnTheKeyframeBeforeIt)
{
    constexpr std::uint8_t kChange = 4;
    Edit();
    panel->Set(kCursorIndex, std::uint16_t{6});
    RunFields(2);
    panel->Event(kElement, std::uint16_t{6}, kInsert, SeqObjKind::WaitUser);
    RunFields(2);
    panel->Event(kElement, std::uint16_t{7}, kChange, SeqObjKind::TransitionLinear, test::U32(0));
    RunFields(2);
    ASSERT_EQ(Kinds(), (std::vector<std::uint8_t>{SeqObjKind::SequenceStart, SeqObjKind::TransitionLinear,
                                                  SeqObjKind::Keyframe, SeqObjKind::WaitTime,
                                                  SeqObjKind::TransitionLinear, SeqObjKind::Keyframe,
                                                  SeqObjKind::WaitUser, SeqObjKind::TransitionLinear,
                                                  SeqObjKind::Keyframe, SeqObjKind::SequenceEnd}));
    Stop();
    const Picture afterTheWait = PlayedTo(150);
    EXPECT_EQ(afterTheWait.program, m_programs[2]);
    Stop();
    Tape(VTRCTL_PLAY, 200);
    ASSERT_EQ(memo->State().waitForWhat, WAIT_USER);
    EXPECT_EQ(Position(), 150);
    EXPECT_EQ(Shown().program, m_programs[1]) << "the keyframe ahead of the wait";
    panel->Set({kMe1Memo, MemoKeyword::Pause}, std::uint8_t{0});
    RunFields(2);
    EXPECT_EQ(memo->State().waitForWhat, WAIT_CONTINUE);
    EXPECT_EQ(Shown(), afterTheWait);
}

// The same wait ahead of the 25-frame transition into the keyframe of input 4, which begins at the wait's
// own time, field 150, and switches to that keyframe at its very start, as the editor can leave it. A goto
// to that time lets the wait through and begins the transition, which takes the keyframe at once (the buses
// are left to the mix, which takes them at its end); a tape that plays holds at the wait ahead of the
// transition, with the keyframe before it on air and the keyframe after it not yet taken, until the
// continue begins it.
TEST_F(MemoBackwardTest, AWaitAheadOfATransitionAtItsOwnTimeHoldsPlayAheadOfItsStart)
{
    Edit();
    panel->Set(kCursorIndex, std::uint16_t{6});
    RunFields(2);
    panel->Event(kElement, std::uint16_t{6}, kInsert, SeqObjKind::WaitUser);
    RunFields(2);
    ASSERT_EQ(Kinds(), (std::vector<std::uint8_t>{SeqObjKind::SequenceStart, SeqObjKind::TransitionLinear,
                                                  SeqObjKind::Keyframe, SeqObjKind::WaitTime,
                                                  SeqObjKind::TransitionLinear, SeqObjKind::Keyframe,
                                                  SeqObjKind::WaitUser, SeqObjKind::TransitionLinear,
                                                  SeqObjKind::Keyframe, SeqObjKind::SequenceEnd}));
    Locked([this] {
        auto* transition = dynamic_cast<CSeqTransition*>(ElementAt(7));
        ASSERT_NE(transition, nullptr);
        const std::uint32_t frames = transition->GetDuration(nullptr);
        transition->ChangeTransitionTime(0);
        transition->TrackObjectModify(transition->TrackObjectId(0), frames);
        ASSERT_EQ(transition->SwitchPoint(), 0U);
        ASSERT_EQ(transition->GetDuration(nullptr), 25U);
    });
    RunFields(2);
    const auto keyframeTaken = [this] {
        bool taken = false;
        Locked([&] { taken = ElementAt(8)->Executing(); });
        return taken;
    };
    Stop();
    const Picture begun = PlayedTo(150);
    EXPECT_TRUE(keyframeTaken()) << "the goto begins the transition";
    EXPECT_EQ(begun.program, m_programs[1]) << "the mix begins on the buses it runs from";
    Stop();
    Tape(VTRCTL_PLAY, 200);
    ASSERT_EQ(memo->State().waitForWhat, WAIT_USER);
    EXPECT_EQ(Position(), 150);
    EXPECT_EQ(Shown().program, m_programs[1]) << "the keyframe ahead of the wait";
    EXPECT_FALSE(keyframeTaken()) << "the wait holds play ahead of the transition";
    panel->Set({kMe1Memo, MemoKeyword::Pause}, std::uint8_t{0});
    RunFields(2);
    EXPECT_EQ(memo->State().waitForWhat, WAIT_CONTINUE);
    EXPECT_TRUE(keyframeTaken()) << "the continue begins it";
    EXPECT_GT(Shown().transition, 0) << "the mix moves";
}

// A memory that a play ran to the end of its track has stopped there by itself, and its tape time still
// shows the end. A step or a goto from there starts the register again from 00:00:00:00: a step forward shows
// the first field, a goto plays the sequence from its start to the time it names, and a step back goes to
// the start, where more steps back leave it.
TEST_F(MemoBackwardTest, AStepOrAGotoOfAMemoryThatStoppedAtTheEndStartsFromTheStart)
{
    constexpr int kEnd = 200;
    struct Case
    {
        const char* motion;
        std::function<void()> move;
        int at;
    };
    const Case cases[] = {
        {"a step forward", [&] { Tape(VTRCTL_STEP_FORWARD); }, 1},
        {"a goto", [&] { Goto(100); }, 100},
        {"a step back", [&] { Tape(VTRCTL_STEP_BACK); }, 0},
        {"three steps back a field apart",
         [&] {
             for (int step = 0; step < 3; ++step) {
                 Tape(VTRCTL_STEP_BACK, 1);
             }
             RunFields(1);
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.motion);
        Stop();
        Tape(VTRCTL_PLAY, kEnd + 30);
        ASSERT_EQ(memo->State().operationMode, OP_MODE_STOP) << "the play ran to the end";
        ASSERT_EQ(Position(), kEnd) << "the tape time shows the end";
        c.move();
        EXPECT_EQ(memo->State().operationMode, OP_MODE_CUT);
        EXPECT_EQ(Position(), c.at);
        ExpectShowsWhatPlayShows();
    }
}

// Steps back on a stopped memory start its register at 00:00:00:00 and ask for more than the start, before
// the run has played anything: the memory stands at the start in cut and shows what play shows there, where
// it turned, ended at once and left the picture from before on air under the register's name. With a
// snapshot on preset the first step cuts the snapshot, and the next starts the sequence that it left there.
TEST_F(MemoBackwardTest, StepsBackFromAStopStandAtTheStartShowingWhatPlayShowsThere)
{
    constexpr std::uint8_t kSnapshot = 20;
    panel->Set(kProgram, 6);
    RunFields(2);
    panel->Event(kStore, kSnapshot, 0xFE, 0xFF);
    RunFields(2);
    for (const bool snapshot : {false, true}) {
        for (const int steps : {1, 3}) {
            SCOPED_TRACE(testing::Message()
                         << steps << " steps back" << (snapshot ? " after a snapshot" : ""));
            Stop();
            Tape(VTRCTL_PLAY, 10);
            Stop();
            panel->Set(kProgram, 7);
            RunFields(2);
            if (snapshot) {
                Preset(kSnapshot);
                panel->Set(kTapeMotion, VTRCTL_STEP_BACK);
            }
            for (int step = 0; step < steps; ++step) {
                panel->Set(kTapeMotion, VTRCTL_STEP_BACK);
            }
            RunFields(2);
            EXPECT_EQ(memo->State().operationMode, OP_MODE_CUT);
            EXPECT_EQ(memo->State().pgmRegisterIndex, kRegister);
            ASSERT_EQ(Position(), 0);
            ExpectShowsWhatPlayShows();
        }
    }
}

// Steps back that bring a tape which has travelled onto its start, or ask for more, stop the memory in the
// field that plays them, however many there are and whether they come together or a field apart: the track
// runs back into its start, as it runs into its end going forward, and the start of the sequence is on air.
// A tape that steps from a stop put at its start has not travelled, and more steps back leave it standing
// there in cut. Steps that ended the track went unheard when it ended in a later pass of the field's play,
// and the memory stood in cut on a track that had ended, until its next motion stopped it.
TEST_F(MemoBackwardTest, StepsBackOntoOrPastTheStartOfATapeThatTravelledStopTheMemory)
{
    struct Case
    {
        int forward;    // steps forward from a stop, a field apart
        int back;       // then steps back
        bool together;  // all in one field, or a field apart
    };
    const Case cases[] = {
        {1, 1, true}, {1, 2, true},   {1, 5, true},     {2, 3, true},  {4, 4, true},  {4, 5, true},
        {4, 7, true}, {60, 61, true}, {170, 175, true}, {1, 1, false}, {4, 4, false}, {60, 60, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.forward << " forward, " << c.back << " back"
                                        << (c.together ? " together" : " a field apart"));
        Stop();
        for (int step = 0; step < c.forward; ++step) {
            Tape(VTRCTL_STEP_FORWARD, 1);
        }
        RunFields(1);
        ASSERT_EQ(Position(), c.forward);
        for (int step = 0; step < c.back; ++step) {
            panel->Set(kTapeMotion, VTRCTL_STEP_BACK);
            if (!c.together) {
                RunFields(1);
                ASSERT_EQ(memo->State().operationMode, step + 1 < c.back ? OP_MODE_CUT : OP_MODE_STOP)
                    << "after " << step + 1 << " steps back";
            }
        }
        RunFields(1);
        EXPECT_EQ(memo->State().operationMode, OP_MODE_STOP);
        EXPECT_EQ(memo->State().vtrCtl.tmcState, VTRCTL_STOP);
        const Picture moved = Shown();
        EXPECT_EQ(moved, PlayedTo(0));
    }
    // Steps back a field apart on a stopped memory: the first starts it at the start, the others leave it
    // there, where every other one stopped it and the next started it again.
    Stop();
    for (int step = 0; step < 4; ++step) {
        Tape(VTRCTL_STEP_BACK, 2);
        EXPECT_EQ(memo->State().operationMode, OP_MODE_CUT) << "after " << step + 1 << " steps back";
        EXPECT_EQ(Position(), 0);
    }
    const Picture standing = Shown();
    EXPECT_EQ(standing, PlayedTo(0));
}

// A memory halted at a keyframe keeps the tape status that its cut had: play for a cut that ran, stop for
// steps or a goto, which stopped the tape to move it. A continue runs on from the keyframe by itself at
// normal speed, and tells play whichever way it halted: the trigger on its way fires and the wait for the
// operator holds it, where after steps or a goto the trigger kept silent, the wait let it through at once and
// the panels heard stop while it ran. The run halts again at the next keyframe, and from the last one it
// runs to the end and stops.
TEST_F(MemoBackwardTest, ARunOnFromAHaltAtAKeyframeTellsPlaySoThatItsWaitsHoldAndItsTriggersFire)
{
    constexpr Target kPause{kMe1Memo, MemoKeyword::Pause};
    Stop();
    Edit();
    panel->Set(kCursorIndex, std::uint16_t{3});
    RunFields(2);
    panel->Event(kElement, std::uint16_t{3}, kInsert, test::TriggerTo(*panel, 'a'));
    RunFields(2);
    panel->Event(kElement, std::uint16_t{4}, kInsert, SeqObjKind::WaitUser);
    RunFields(2);
    ASSERT_EQ(Kinds().at(3), SeqObjKind::TriggerCommand);
    ASSERT_EQ(Kinds().at(4), SeqObjKind::WaitUser);
    struct Case
    {
        const char* motion;
        std::function<void()> move;
        std::uint8_t halts;  // the tape status while it stands at the first keyframe
    };
    const Case cases[] = {
        {"a cut",
         [&] {
             panel->Set(kOperation, OP_MODE_CUT);
             RunFields(4);
         },
         VTRCTL_PLAY},
        {"steps", [&] { Tape(VTRCTL_STEP_FORWARD, 3); }, VTRCTL_STOP},
        {"a goto", [&] { Goto(40); }, VTRCTL_STOP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.motion);
        Stop();
        HaltAtKeyframes(true);
        panel->Forget();
        c.move();
        ASSERT_TRUE(HaltedAtAKeyframe());
        EXPECT_EQ(Position(), 0);
        EXPECT_EQ(memo->State().vtrCtl.tmcState, c.halts);
        EXPECT_EQ(test::TriggeredAt(*panel), "");

        panel->Set(kPause, std::uint8_t{0});
        RunFields(12);
        EXPECT_EQ(memo->State().vtrCtl.tmcState, VTRCTL_PLAY) << "the run on moves";
        EXPECT_EQ(panel->Read<Bytes>({kMe1Memo, VtrKeyword::Tmc}).front(), VTRCTL_PLAY);
        EXPECT_EQ(test::TriggeredAt(*panel), "a");
        EXPECT_EQ(memo->State().waitForWhat, WAIT_USER) << "the wait for the operator holds the run";
        EXPECT_EQ(Position(), 0);

        panel->Set(kPause, std::uint8_t{0});
        ASSERT_TRUE(RunUntil([&] { return HaltedAtAKeyframe(); }, 200));
        EXPECT_EQ(Position(), 150) << "halted at the keyframe of input 3";
        EXPECT_EQ(Shown().program, 3);
        EXPECT_EQ(memo->State().vtrCtl.tmcState, VTRCTL_PLAY);

        panel->Set(kPause, std::uint8_t{0});
        ASSERT_TRUE(RunUntil([&] { return memo->State().operationMode == OP_MODE_STOP; }, 200));
        EXPECT_EQ(memo->State().vtrCtl.tmcState, VTRCTL_STOP);
        EXPECT_EQ(Shown().program, 4);
        EXPECT_EQ(test::TriggeredAt(*panel), "a") << "the trigger fired once";
        HaltAtKeyframes(false);
    }
}

// A continue that cuts the wait for a time short starts the transition after it at once, while the memory's
// time goes on from where the wait stood: the picture runs ahead of the time by the fields cut off, and steps
// back, which move the time, keep it so. The cut and the steps here are of the operation keyword's run.
TEST_F(MemoBackwardTest, StepsBackAfterAContinueThatCutAWaitShortStayAheadOfTheTimeByWhatItCutOff)
{
    constexpr int kWaitEnd = 100;
    for (const int back : {1, 7, 30}) {
        SCOPED_TRACE(testing::Message() << back << " steps back");
        Stop();
        panel->Set(kOperation, OP_MODE_CUT);
        RunFields(60);
        ASSERT_EQ(memo->State().waitForWhat, WAIT_TIME);
        panel->Set({kMe1Memo, MemoKeyword::Pause}, std::uint8_t{0});
        RunFields(1);
        ASSERT_NE(memo->State().waitStatus, WAIT_STATE_WAITING);
        // The wait ended in the field just played, and the transition starts with the next.
        const int cutOff = kWaitEnd - (Position() + 1);
        for (int field = 0; field < 300 && Position() < 135; ++field) {
            RunFields(1);
        }
        ASSERT_EQ(memo->State().operationMode, OP_MODE_CUT);
        for (int step = 0; step < back; ++step) {
            panel->Set(kTapeMotion, VTRCTL_STEP_BACK);
        }
        RunFields(2);
        EXPECT_EQ(memo->State().vtrCtl.tmcState, VTRCTL_STOP);
        const int at = Position();
        EXPECT_EQ(at, 135 - back);
        const Picture moved = Shown();
        EXPECT_EQ(moved, PlayedTo(at + cutOff)) << "at field " << at << ", " << cutOff << " fields cut off";
    }
}

// A goto after such a continue keeps the lead as well, back into the wait or the transition after it, and on
// the keyframe of input 3, where the bank is well into the transition after it: the memory stands at the
// goto's time and shows what play shows the fields cut off later. So a play that a continue put ahead is
// not judged again after a goto either.
TEST_F(MemoBackwardTest, AGotoAfterAContinueThatCutAWaitShortKeepsThePictureAheadOfTheTime)
{
    constexpr int kWaitEnd = 100;
    for (const int to : {60, 120, 150}) {
        SCOPED_TRACE(testing::Message() << "a goto to field " << to);
        Stop();
        panel->Set(kOperation, OP_MODE_CUT);
        RunFields(60);
        ASSERT_EQ(memo->State().waitForWhat, WAIT_TIME);
        panel->Set({kMe1Memo, MemoKeyword::Pause}, std::uint8_t{0});
        RunFields(1);
        ASSERT_NE(memo->State().waitStatus, WAIT_STATE_WAITING);
        const int cutOff = kWaitEnd - (Position() + 1);
        for (int field = 0; field < 300 && Position() < 135; ++field) {
            RunFields(1);
        }
        ASSERT_EQ(memo->State().operationMode, OP_MODE_CUT);
        Goto(to);
        ASSERT_EQ(Position(), to);
        const Picture moved = Shown();
        EXPECT_NE(moved, PlayedTo(to)) << "play's own picture at the time";
        EXPECT_EQ(moved, PlayedTo(to + cutOff)) << cutOff << " fields cut off";
    }
}

// A pause holds a tape: the player stands, and the memory waits for the tape pause until a second pause lets
// it play on. A run that a select started plays in real time, which a pause does not hold: it tells no tape
// pause while the run goes on, where the second pause of two told the panels a pause that never came.
TEST_F(MemoBackwardTest, APauseTellsATapePauseOnlyWhereItHoldsTheTape)
{
    constexpr Target kPause{kMe1Memo, MemoKeyword::Pause};
    const auto toldPause = [&] {
        return std::ranges::any_of(panel->Heard(kPause), [](const test::Message& message) {
            return !message.value.empty() && message.value.front() == WAIT_TAPE_PAUSE;
        });
    };
    for (const bool realTime : {false, true}) {
        SCOPED_TRACE(realTime ? "a run that a select started" : "a cut of the operation keyword");
        Stop();
        if (realTime) {
            panel->Set(kSelect, CMemo::MEMO_PROGRAM, kRegister);
        } else {
            panel->Set(kOperation, OP_MODE_CUT);
        }
        RunFields(110);
        ASSERT_EQ(memo->State().operationMode, OP_MODE_CUT);
        ASSERT_EQ(memo->State().waitStatus, 0) << "in the transition to input 3, after the wait";
        panel->Forget();
        for (int pause = 1; pause <= 2; ++pause) {
            SCOPED_TRACE(testing::Message() << pause << " pauses");
            const int before = Position();
            Tape(VTRCTL_PAUSE, 6);
            const bool holds = !realTime && pause == 1;
            EXPECT_EQ(memo->State().waitStatus != 0, holds);
            EXPECT_EQ(memo->State().waitForWhat, holds ? WAIT_TAPE_PAUSE : WAIT_CONTINUE);
            EXPECT_EQ(memo->State().vtrCtl.tmcState, holds ? VTRCTL_STOP : VTRCTL_PLAY);
            EXPECT_EQ(Position() == before, holds);
            EXPECT_EQ(toldPause(), !realTime);
        }
    }
}

// With the first transition after the wait cut to one frame, a tape that turns round around it shows in each
// field what its timecode says. A reverse play that finishes that transition at field 100 stands in the wait
// before it when it turns; the forward play that follows must start the transition where the wait ends, not
// in the field that saw its end, where it ran a field behind the time for the rest of the run. The amounts
// may differ by one where play backwards rounds a half the other way.
TEST_F(MemoBackwardTest, ATapeTurnedRoundAroundAShortTransitionShowsWhatItsTimecodeSays)
{
    constexpr std::uint8_t kChange = 4;
    Edit();
    panel->Event(kElement, std::uint16_t{4}, kChange, SeqObjKind::TransitionLinear, test::U32(1));
    RunFields(2);
    Stop();
    struct Case
    {
        const char* motion;
        std::uint8_t first;
        std::uint8_t then;
        bool steps;  // the second motion is a step a field
    };
    const Case cases[] = {
        {"a reverse play from the end, then play", VTRCTL_REV_PLAY, VTRCTL_PLAY, false},
        {"a reverse play from the end, then steps forward", VTRCTL_REV_PLAY, VTRCTL_STEP_FORWARD, true},
        {"a play from the start, then reverse play", VTRCTL_PLAY, VTRCTL_REV_PLAY, false},
        {"a play from the start, then steps back", VTRCTL_PLAY, VTRCTL_STEP_BACK, true},
    };
    for (const Case& c : cases) {
        // The first motion ends a field or two either side of the transition at fields 100 to 102.
        for (const int target : {99, 100, 101, 102, 103}) {
            Stop();
            panel->Set(kTapeMotion, c.first);
            for (int field = 0; field < 220 && Position() != target; ++field) {
                RunFields(1);
            }
            ASSERT_EQ(Position(), target) << c.motion;
            SCOPED_TRACE(testing::Message() << c.motion << ", turned at field " << target);
            std::vector<std::pair<int, Picture>> seen;
            for (int field = 0; field < 5; ++field) {
                if (c.steps || field == 0) {
                    panel->Set(kTapeMotion, c.then);
                }
                RunFields(1);
                // A keyframe's own field may show either edge of the transition that meets it.
                if (Position() != 102 && Position() != 152) {
                    seen.emplace_back(Position(), Mix());
                }
            }
            // Play backwards rounds a mix to the other side of a half.
            ExpectPlayShows(
                seen, [this] { return Mix(); }, 1);
        }
    }
}

// An extern snapshot of register 7 (input 6 over input 2) stands after the wait, ahead of the transition into
// input 3: a goto, a step or a reverse play that comes back into it from the far side shows the snapshot.
class MemoBackwardExternSnapshotTest : public MemoBackwardTest
{
protected:
    static constexpr std::uint8_t kSnapshotRegister = 7;
    bool m_snapshotLeavesTheBusesOut = false;

    void SetUp() override
    {
        MemoBackwardTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        panel->Set(kPreset, 2);
        panel->Set(kProgram, 6);
        RunFields(2);
        if (m_snapshotLeavesTheBusesOut) {
            panel->Set(kDefineMemo, std::uint8_t{1}, std::uint8_t{1}, 0);
            RunFields(2);
        }
        panel->Event(kStore, kSnapshotRegister, 0xFE, 0xFF);
        RunFields(2);
        if (m_snapshotLeavesTheBusesOut) {
            panel->Set(kDefineMemo, std::uint8_t{1}, std::uint8_t{1}, 1);
            RunFields(2);
        }
        Preset(kRegister);
        Edit();
        if (HasFatalFailure()) {
            return;
        }
        panel->Set(kCursorIndex, std::uint16_t{4});
        RunFields(2);
        panel->Event(kElement, std::uint16_t{4}, kInsert,
                     test::Pack(SeqObjKind::ExternSnapshot, test::U32(10), std::uint16_t{kSnapshotRegister}));
        RunFields(2);
        ASSERT_EQ(Kinds(), (std::vector<std::uint8_t>{
                               SeqObjKind::SequenceStart, SeqObjKind::TransitionLinear, SeqObjKind::Keyframe,
                               SeqObjKind::WaitTime, SeqObjKind::TransitionLinear, SeqObjKind::ExternSnapshot,
                               SeqObjKind::TransitionLinear, SeqObjKind::Keyframe,
                               SeqObjKind::TransitionLinear, SeqObjKind::Keyframe, SeqObjKind::SequenceEnd}));
        Stop();
    }
};

TEST_F(MemoBackwardExternSnapshotTest, AMoveBackIntoAnExternSnapshotShowsTheSnapshot)
{
    for (const int field : {140, 156, 166, 176}) {
        const Picture played = PlayedTo(field);
        Stop();
        Goto(230);
        Goto(field);
        EXPECT_EQ(Shown(), played) << "a goto back to field " << field;
    }
}

class MemoBackwardNarrowSnapshotTest : public MemoBackwardExternSnapshotTest
{
protected:
    MemoBackwardNarrowSnapshotTest() { m_snapshotLeavesTheBusesOut = true; }
};

// The snapshot leaves the buses out: forward play keeps what the keyframe of input 5 put on them through the
// snapshot, and a move back into it from the keyframe of input 3 beyond must show the same.
TEST_F(MemoBackwardNarrowSnapshotTest, AMoveBackIntoASnapshotThatLeavesObjectsOutShowsWhatPlayShowsThere)
{
    const Motion motions[] = {
        {"a goto back",
         [&] {
             Goto(230);
             Goto(160);
         }},
        {"steps back",
         [&] {
             Goto(176);
             for (int step = 0; step < 10; ++step) {
                 Tape(VTRCTL_STEP_BACK, 1);
             }
         }},
        {"a reverse play",
         [&] {
             Goto(230);
             Tape(VTRCTL_REV_PLAY, 66);
             Tape(VTRCTL_STOP);
         }},
    };
    for (const Motion& motion : motions) {
        SCOPED_TRACE(motion.name);
        Stop();
        motion.move();
        ASSERT_GT(Position(), 150);
        ASSERT_LT(Position(), 170) << "the snapshot's hold";
        ExpectShowsWhatPlayShows();
    }
}

// The register with a transition of ten frames put in ahead of the one from input 5 to input 3, with no
// keyframe between them: the two run side by side from field 100 (ten frames to field 120, twenty-five on
// to the keyframe of input 3 at field 170). Whichever of them carries the change, the picture goes from
// input 5 to input 3 once: it never falls back to input 5 on the way, and every motion, forward or
// backwards, shows at each field what a play from the start shows there.
class MemoBackwardTwoTransitionsTest : public MemoBackwardTest
{
protected:
    static constexpr int kFirstStart = 100;
    static constexpr int kKeyframe = 170;

    void SetUp() override
    {
        MemoBackwardTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        Edit();
        if (HasFatalFailure()) {
            return;
        }
        // Put in by hand: a panel's element edits do not set two transitions side by side.
        Locked([&] {
            auto* transition = dynamic_cast<CSeqTransition*>(ElementAt(4));
            ASSERT_NE(transition, nullptr);
            ASSERT_EQ(transition->GetDuration(nullptr), 25U);
            auto* ahead = static_cast<CSeqTransition*>(transition->CopyTrack(CMixDescrPtr()));
            ahead->ChangeTransitionTime(10);
            transition->GetPreviousObject(0)->Append(ahead, 0);
        });
        RunFields(2);
        Stop();
        ASSERT_EQ(Kinds(), (std::vector<std::uint8_t>{
                               SeqObjKind::SequenceStart, SeqObjKind::TransitionLinear, SeqObjKind::Keyframe,
                               SeqObjKind::WaitTime, SeqObjKind::TransitionLinear,
                               SeqObjKind::TransitionLinear, SeqObjKind::Keyframe,
                               SeqObjKind::TransitionLinear, SeqObjKind::Keyframe, SeqObjKind::SequenceEnd}));
    }
};

TEST_F(MemoBackwardTwoTransitionsTest, ForwardPlayGoesFromOneInputToTheOtherOnce)
{
    Stop();
    panel->Set(kTapeMotion, VTRCTL_PLAY);
    // The keyframe's cut, which a bus read a field early misses, is left to a play from the start.
    std::vector<std::pair<int, Picture>> seen =
        Follow([] { RunFields(1); }, kFirstStart - 2, kKeyframe - 1, 400);
    ASSERT_FALSE(seen.empty());
    ASSERT_GE(seen.back().first, kKeyframe - 4) << "the tape ran to the keyframe of input 3";
    EXPECT_EQ(OfInputThree(PlayedTo(kKeyframe)), VC_AMOUNT_MAX) << "input 3 on air at the keyframe";
    ExpectOnceToInputThree(seen, "input 5");
    // A goto to a field plays there from the start, without the tape: it shows what the tape showed.
    std::erase_if(seen, [](const auto& field) { return field.first % 8 != 2; });
    ExpectNearPlay(seen, 0, kFirstStart - 2, kKeyframe);
}

// A split cuts a transition in two at a copy of the keyframe right after it, so the transition that holds,
// which has the other one between it and its keyframe, cannot be split; the one that carries the change can,
// and its first part then dissolves into the copy of input 3 (at field 140) while the first one goes on
// holding, forward and backwards.
TEST_F(MemoBackwardTwoTransitionsTest, ASplitBehindTheHoldingTransitionDissolvesIntoTheKeyframesCopy)
{
    constexpr int kCopy = 140;
    Edit();
    ASSERT_FALSE(HasFatalFailure());
    Locked([&] {
        auto* holding = dynamic_cast<CSeqTransition*>(ElementAt(4));
        auto* carrying = dynamic_cast<CSeqTransition*>(ElementAt(5));
        ASSERT_TRUE(holding != nullptr && carrying != nullptr);
        EXPECT_EQ(holding->TrackInsert(5), nullptr) << "the holding transition has no keyframe after it";
        EXPECT_NE(carrying->TrackInsert(10), nullptr);
    });
    RunFields(2);
    Stop();
    ASSERT_EQ(Kinds(), (std::vector<std::uint8_t>{
                           SeqObjKind::SequenceStart, SeqObjKind::TransitionLinear, SeqObjKind::Keyframe,
                           SeqObjKind::WaitTime, SeqObjKind::TransitionLinear, SeqObjKind::TransitionLinear,
                           SeqObjKind::Keyframe, SeqObjKind::TransitionLinear, SeqObjKind::Keyframe,
                           SeqObjKind::TransitionLinear, SeqObjKind::Keyframe, SeqObjKind::SequenceEnd}));

    panel->Set(kTapeMotion, VTRCTL_PLAY);
    std::vector<std::pair<int, Picture>> seen = Follow([] { RunFields(1); }, kFirstStart - 2, kCopy - 1, 400);
    ASSERT_GE(seen.size(), 10U) << "the tape ran to the copy";
    ExpectOnceToInputThree(seen, "input 5");
    EXPECT_TRUE(Dissolves(seen)) << "the copy comes by a mix, not a cut";
    for (const auto& [at, shown] : seen) {
        if (at < kFirstStart + 20) {
            EXPECT_EQ(OfInputThree(shown), 0) << "the first transition holds input 5 at field " << at;
        }
    }
    EXPECT_EQ(OfInputThree(PlayedTo(kCopy)), VC_AMOUNT_MAX) << "input 3 on air at the copy";

    Stop();
    Tape(VTRCTL_REV_PLAY, 1);
    const std::vector<std::pair<int, Picture>> back =
        Follow([] { RunFields(1); }, kFirstStart, kCopy - 1, 600);
    Tape(VTRCTL_STOP);
    ASSERT_GE(back.size(), 10U) << "the reverse play passed the split";
    ExpectNearPlay(back, 1, kFirstStart, kCopy);
}

// Steps back show at each field what play shows there; a reverse play in real time what play shows within a
// field of where its tape stands.
TEST_F(MemoBackwardTwoTransitionsTest, BackwardMotionsShowWhatPlayShowsThere)
{
    struct Case
    {
        const char* motion;
        std::function<void()> start;  // leaves the memory moving or ready to move backwards
        std::function<void()> field;  // what comes each field
        int slack;                    // fields either side of the tape's time
        std::size_t least;            // fields of the two transitions that the motion passes at least
    };
    const Case cases[] = {
        {"a reverse play from the end", [&] { Tape(VTRCTL_REV_PLAY, 1); }, [&] { RunFields(1); }, 1, 20},
        {"a reverse play after a goto past the keyframe",
         [&] {
             Goto(kKeyframe + 10);
             Tape(VTRCTL_REV_PLAY, 1);
         },
         [&] { RunFields(1); }, 1, 20},
        {"steps back from past the keyframe", [&] { Goto(kKeyframe + 10); },
         [&] { Tape(VTRCTL_STEP_BACK, 1); }, 0, 20},
        {"a forward play turned back inside the first transition",
         [&] {
             Tape(VTRCTL_PLAY, kFirstStart + 12);
             Tape(VTRCTL_REV_PLAY, 1);
         },
         [&] { RunFields(1); }, 1, 3},
        {"steps back after a forward play into the second transition",
         [&] {
             Tape(VTRCTL_PLAY, kFirstStart + 30);
             Tape(VTRCTL_STOP);
         },
         [&] { Tape(VTRCTL_STEP_BACK, 1); }, 0, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.motion);
        Stop();
        c.start();
        const auto seen = Follow(c.field, kFirstStart, kKeyframe - 1, 600);
        Tape(VTRCTL_STOP);
        ASSERT_GE(seen.size(), c.least) << "the motion passed the two transitions";
        ASSERT_LE(seen.back().first, kFirstStart + 4) << "the motion passed the two transitions";
        ExpectNearPlay(seen, c.slack, kFirstStart, kKeyframe);
    }
}

// A loop of two passes whose body begins with the transition into the keyframe of input 3 and ends with a
// transition of ten frames behind a keyframe of input 4: where play jumps back, at field 220, the two stand
// side by side ahead of the keyframe of input 3, which comes again at field 270.
class MemoBackwardLoopTest : public MemoBackwardTest
{
protected:
    static constexpr int kJump = 220;
    static constexpr int kKeyframeAfterTheJump = 270;

    void SetUp() override
    {
        MemoBackwardTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        Edit();
        if (HasFatalFailure()) {
            return;
        }
        Locked([&] {
            auto* const into = dynamic_cast<CSeqTransition*>(ElementAt(4));
            ASSERT_NE(into, nullptr);
            CSequenceObject* const keyframe = into->GetNextObject(0);
            auto* const onward = dynamic_cast<CSeqTransition*>(keyframe->GetNextObject(0));
            ASSERT_NE(onward, nullptr);
            auto* const last = dynamic_cast<CSeqDataframe*>(onward->GetNextObject(0));
            ASSERT_TRUE(last != nullptr && last->IsKeyframe());
            // wait, [transition 25, input 3, transition 25, input 4, transition 10], transition 25, input 4.
            auto* const begin = new CSeqLoop(into->GetMemo(), PLAY_FORWARD, 0, 2, std::uint8_t{0});
            auto* const end = new CSeqLoop(into->GetMemo(), PLAY_REVERSE, 0, 2, begin, 0);
            auto* const behind = static_cast<CSeqTransition*>(into->CopyTrack(CMixDescrPtr()));
            behind->ChangeTransitionTime(10);
            auto* const after = static_cast<CSeqTransition*>(into->CopyTrack(CMixDescrPtr()));
            into->GetPreviousObject(0)->Append(begin, 0);
            CSequenceObject* at = onward->Append(last->CopyKeyframe(), 0);
            at = at->Append(behind, 0);
            at = at->Append(end, 0);
            at->Append(after, 0);
        });
        RunFields(2);
        Stop();
        ASSERT_EQ(Kinds(), (std::vector<std::uint8_t>{
                               SeqObjKind::SequenceStart, SeqObjKind::TransitionLinear, SeqObjKind::Keyframe,
                               SeqObjKind::WaitTime, SeqObjKind::LoopBegin, SeqObjKind::TransitionLinear,
                               SeqObjKind::Keyframe, SeqObjKind::TransitionLinear, SeqObjKind::Keyframe,
                               SeqObjKind::TransitionLinear, SeqObjKind::LoopEnd,
                               SeqObjKind::TransitionLinear, SeqObjKind::Keyframe, SeqObjKind::SequenceEnd}));
        // The reads of the elements take the memory into its edit.
        Stop();
    }
};

// The one at the body's end holds input 4, and the one at its start takes the picture to input 3 once, where
// the mix went to input 3 through the first and fell back to input 4 where the second began.
TEST_F(MemoBackwardLoopTest, ALoopThatSetsTwoTransitionsSideBySideTakesThePictureAcrossOnce)
{
    panel->Set(kTapeMotion, VTRCTL_PLAY);
    std::vector<std::pair<int, Picture>> seen =
        Follow([] { RunFields(1); }, kJump - 16, kKeyframeAfterTheJump - 1, 500);
    Tape(VTRCTL_STOP);
    ASSERT_GE(seen.size(), 15U) << "the tape ran past the jump";
    ExpectOnceToInputThree(seen, "input 4");
    std::erase_if(seen, [](const auto& field) { return field.first <= kJump; });
    EXPECT_TRUE(Dissolves(seen)) << "the transition at the body's start mixes to input 3";
}

// A play backwards runs the transition at the body's end back into the keyframe of input 4 behind it. Turned
// forward inside it, by a play or by steps, the memory takes the picture across to input 3 once still,
// through the transition at the body's start, as forward play does; the one at the body's end holds.
TEST_F(MemoBackwardLoopTest,
       AReversePlayTurnedForwardInsideTheTransitionAtTheBodysEndTakesThePictureAcrossOnce)
{
    const struct
    {
        const char* motion;
        std::function<void()> start;
        std::function<void()> field;
        int slack;  // fields either side of the tape's time
    } cases[] = {
        {"a play", [&] { panel->Set(kTapeMotion, VTRCTL_PLAY); }, [] { RunFields(1); }, 1},
        {"steps forward", [&] { Tape(VTRCTL_STOP); }, [&] { Tape(VTRCTL_STEP_FORWARD, 1); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.motion);
        Stop();
        Goto(kJump + 10);
        RunTapeTo(VTRCTL_REV_PLAY, kJump - 10);
        ASSERT_LT(Position(), kJump);
        ASSERT_GT(Position(), kJump - 20)
            << "the reverse play stands inside the transition at the body's end";
        c.start();
        const std::vector<std::pair<int, Picture>> seen =
            Follow(c.field, kJump - 20, kKeyframeAfterTheJump - 1, 200);
        Tape(VTRCTL_STOP);
        ASSERT_GE(seen.size(), 15U) << "the motion went on to the keyframe of input 3";
        ExpectOnceToInputThree(seen, "input 4");
        ExpectNearPlay(seen, c.slack, kJump - 20, kKeyframeAfterTheJump);
    }
}

// Other runs of elements without a keyframe between them, in the place of the transition from input 5 to
// input 3 after the wait (field 100): transitions with a length, cuts (transitions of no length) and a wait,
// and an extern sequence that plays a register whose first transition leads to the keyframe of input 3. Each
// run takes the picture from input 5 to input 3 once, forward and backwards, with the same picture at each
// field whichever way play came.
struct TransitionRun
{
    enum EPiece : std::uint8_t
    {
        Transition,
        Wait,
        // A trigger of a general purpose output, which takes no time.
        Trigger,
        // An extern sequence in the place of the keyframe of input 3, playing a register that holds a
        // transition of the piece's frames into a keyframe of input 3.
        Nested,
        // The same, playing a register that holds the keyframe of input 3 alone, without a transition.
        NestedKeyframe,
        // The begin of a loop whose passes the piece's frames count, and its end.
        LoopBegin,
        LoopEnd,
    };
    struct Piece
    {
        EPiece kind;
        std::uint32_t frames;
        // For a transition: the frame from its start at which it switches, when a track edit has put that
        // inside it (-1: at its end), and whether it runs on the S-shaped curve.
        std::int64_t switchPoint = -1;
        bool sShaped = false;
    };
    const char* name;
    std::vector<Piece> pieces;
    // Where the transition lever stands as each keyframe is stored.
    std::array<int, 3> levers{};
};

std::ostream& operator<<(std::ostream& stream, const TransitionRun& run)
{
    return stream << run.name;
}

class MemoBackwardTransitionRunTest : public MemoBackwardTest,
                                      public testing::WithParamInterface<TransitionRun>
{
protected:
    static constexpr int kFirstStart = 100;
    static constexpr std::uint8_t kNestedRegister = 14;
    int m_keyframe = kFirstStart;

    void SetUp() override
    {
        m_levers = GetParam().levers;
        MemoBackwardTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        const std::vector<TransitionRun::Piece>& pieces = GetParam().pieces;
        int passes = 1;
        for (const TransitionRun::Piece& piece : pieces) {
            if (piece.kind == TransitionRun::LoopBegin) {
                passes = static_cast<int>(piece.frames);
            } else if (piece.kind == TransitionRun::LoopEnd) {
                passes = 1;
            } else {
                m_keyframe += 2 * passes * static_cast<int>(piece.frames);
            }
        }
        const bool nested = !pieces.empty() && (pieces.back().kind == TransitionRun::Nested ||
                                                pieces.back().kind == TransitionRun::NestedKeyframe);
        if (nested) {
            MakeNestedRegister(pieces.back().frames, pieces.back().kind == TransitionRun::NestedKeyframe);
            if (HasFatalFailure()) {
                return;
            }
        }
        Edit();
        if (HasFatalFailure()) {
            return;
        }
        // Put in by hand: a panel's element edits do not set transitions side by side.
        Locked([&] {
            auto* transition = dynamic_cast<CSeqTransition*>(ElementAt(4));
            ASSERT_NE(transition, nullptr);
            ASSERT_EQ(transition->GetDuration(nullptr), 25U);
            CSequenceObject* const keyframe = transition->GetNextObject(0);
            ASSERT_TRUE(keyframe != nullptr && keyframe->IsKeyframe());
            CSequenceObject* const before = transition->GetPreviousObject(0);
            CSequenceObject* last = before;
            CSeqLoop* loop = nullptr;
            for (const TransitionRun::Piece& piece : pieces) {
                CSequenceObject* made = nullptr;
                if (piece.kind == TransitionRun::LoopBegin) {
                    loop = new CSeqLoop(transition->GetMemo(), PLAY_FORWARD, 0,
                                        static_cast<std::uint8_t>(piece.frames), std::uint8_t{0});
                    made = loop;
                } else if (piece.kind == TransitionRun::LoopEnd) {
                    made = new CSeqLoop(transition->GetMemo(), PLAY_REVERSE, 0, loop->LoopCount(), loop, 0);
                } else if (piece.kind == TransitionRun::Transition &&
                           (piece.switchPoint >= 0 || piece.sShaped)) {
                    const auto switchPoint =
                        piece.switchPoint >= 0 ? static_cast<std::uint32_t>(piece.switchPoint) : piece.frames;
                    if (piece.sShaped) {
                        made = new CSeqTranSLinear(transition->GetMemo(), piece.frames, switchPoint);
                    } else {
                        made = new CSeqTransition(transition->GetMemo(), piece.frames, switchPoint);
                    }
                } else if (piece.kind == TransitionRun::Transition) {
                    auto* copy = static_cast<CSeqTransition*>(transition->CopyTrack(CMixDescrPtr()));
                    copy->ChangeTransitionTime(piece.frames);
                    made = copy;
                } else if (piece.kind == TransitionRun::Trigger) {
                    made = new CSeqTriggerGPO(transition->GetMemo(), 1);
                } else if (piece.kind == TransitionRun::Wait) {
                    made = new CSeqWaitTime(transition->GetMemo(), piece.frames);
                } else {
                    made = new CSeqExternSequence(transition->GetMemo(), kNestedRegister);
                }
                last = last->Append(made, 0);
            }
            transition->Remove();
            delete transition;
            if (nested) {
                keyframe->Remove();
                delete keyframe;
            }
        });
        RunFields(2);
        Stop();
    }

    // A register of input 3 whose first transition, into its keyframe, lasts `frames`; or, `bare`, one that
    // holds the keyframe alone.
    void MakeNestedRegister(std::uint32_t frames, bool bare)
    {
        constexpr std::uint8_t kChange = 4;
        Lever(m_levers[1]);
        panel->Set(kPreset, 0);
        panel->Set(kProgram, m_programs[1]);
        RunFields(2);
        panel->Event(kStore, kNestedRegister, 0xFE, 0xFF);
        RunFields(2);
        Preset(kNestedRegister);
        Edit();
        if (HasFatalFailure()) {
            return;
        }
        panel->Event(kElement, std::uint16_t{1}, kChange, SeqObjKind::TransitionLinear, test::U32(frames));
        RunFields(2);
        ASSERT_EQ(Kinds(), (std::vector<std::uint8_t>{SeqObjKind::SequenceStart, SeqObjKind::TransitionLinear,
                                                      SeqObjKind::Keyframe, SeqObjKind::SequenceEnd}));
        ASSERT_EQ(panel->ReadAll(kElement, std::uint16_t{1}).size(), 1U);
        if (bare) {
            // Taken out by hand: a panel's delete of the transition takes the keyframe with it.
            Locked([&] {
                auto* track = const_cast<CSequence*>(memo->Player()->GetCurrentTimeline()->GetTrack(-1));
                CSequenceObject* const transition = track->GetFirstTransition();
                ASSERT_NE(transition, nullptr);
                transition->Remove();
                delete transition;
            });
            RunFields(2);
            ASSERT_EQ(Kinds(), (std::vector<std::uint8_t>{SeqObjKind::SequenceStart, SeqObjKind::Keyframe,
                                                          SeqObjKind::SequenceEnd}));
        }
        Stop();
    }
};

TEST_P(MemoBackwardTransitionRunTest, ForwardPlayGoesFromOneInputToTheOtherOnce)
{
    Stop();
    panel->Set(kTapeMotion, VTRCTL_PLAY);
    std::vector<std::pair<int, Picture>> seen =
        Follow([] { RunFields(1); }, kFirstStart - 2, m_keyframe - 1, 500);
    ASSERT_FALSE(seen.empty());
    ASSERT_GE(seen.back().first, m_keyframe - 4) << "the tape ran to the keyframe of input 3";
    EXPECT_EQ(OfInputThree(PlayedTo(m_keyframe)), VC_AMOUNT_MAX)
        << "input 3 on air at the keyframe, where a whole transition finished";
    ExpectOnceToInputThree(seen, "input 5");
    EXPECT_TRUE(Dissolves(seen)) << "the change is a mix, not a cut";
    // A goto to a field plays there from the start, without the tape: it shows what the tape showed.
    std::erase_if(seen, [](const auto& field) { return field.first % 8 != 2; });
    ExpectNearPlay(seen, 0, kFirstStart - 2, m_keyframe);
}

// Steps back show at each field what play shows there; a reverse play in real time what play shows within a
// field of where its tape stands.
TEST_P(MemoBackwardTransitionRunTest, BackwardMotionsShowWhatPlayShowsThere)
{
    struct Case
    {
        const char* motion;
        std::function<void()> start;  // leaves the memory moving or ready to move backwards
        std::function<void()> field;  // what comes each field
        int slack;                    // fields either side of the tape's time
    };
    const Case cases[] = {
        {"a reverse play from the end", [&] { Tape(VTRCTL_REV_PLAY, 1); }, [&] { RunFields(1); }, 1},
        {"steps back from past the keyframe", [&] { Goto(m_keyframe + 10); },
         [&] { Tape(VTRCTL_STEP_BACK, 1); }, 0},
        {"a forward play turned back inside the first element",
         [&] {
             Tape(VTRCTL_PLAY, kFirstStart + 12);
             Tape(VTRCTL_REV_PLAY, 1);
         },
         [&] { RunFields(1); }, 1},
        {"steps back after a forward play to the middle of the run",
         [&] {
             Tape(VTRCTL_PLAY, (kFirstStart + m_keyframe) / 2 + 2);
             Tape(VTRCTL_STOP);
         },
         [&] { Tape(VTRCTL_STEP_BACK, 1); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.motion);
        Stop();
        c.start();
        const auto seen = Follow(c.field, kFirstStart, m_keyframe - 1, 700);
        Tape(VTRCTL_STOP);
        ASSERT_GE(seen.size(), 3U) << "the motion passed the run";
        ASSERT_LE(seen.back().first, kFirstStart + 4) << "the motion passed the run";
        ExpectNearPlay(seen, c.slack, kFirstStart, m_keyframe);
    }
}

// A reverse play turned forward again inside the run, by a play or by steps, shows at each field on its way
// to the keyframe what a play from the start shows there.
TEST_P(MemoBackwardTransitionRunTest, AMotionTurnedForwardShowsWhatPlayShowsThere)
{
    struct Case
    {
        const char* motion;
        int turnAt;                   // the field of the reverse play at which the motion turns forward
        std::function<void()> start;  // turns the memory forward
        std::function<void()> field;  // what comes each field
        int slack;                    // fields either side of the tape's time
    };
    const Case cases[] = {
        {"a play forward inside the first element", kFirstStart + 8, [&] { Tape(VTRCTL_PLAY, 1); },
         [&] { RunFields(1); }, 1},
        {"steps forward inside the first element", kFirstStart + 8,
         [&] {
             Tape(VTRCTL_STOP);
             Tape(VTRCTL_STEP_FORWARD, 1);
         },
         [&] { Tape(VTRCTL_STEP_FORWARD, 1); }, 0},
        {"a play forward in the middle of the run", (kFirstStart + m_keyframe) / 2 + 2,
         [&] { Tape(VTRCTL_PLAY, 1); }, [&] { RunFields(1); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.motion);
        Stop();
        RunTapeTo(VTRCTL_REV_PLAY, c.turnAt);
        ASSERT_LE(Position(), c.turnAt);
        ASSERT_GE(Position(), c.turnAt - 2);
        c.start();
        const auto seen = Follow(c.field, kFirstStart, m_keyframe - 1, 700);
        Tape(VTRCTL_STOP);
        ASSERT_GE(seen.size(), 3U) << "the motion went on to the keyframe";
        ExpectNearPlay(seen, c.slack, kFirstStart, m_keyframe);
    }
}

// A forward play turned back out of the run, from inside it or from the wait behind its last transition,
// and turned forward again, shows at each field on its way to the keyframe what a play from the start shows
// there: the keyframe that the transition took at its end before the wait was taken again.
TEST_P(MemoBackwardTransitionRunTest, AForwardPlayTurnedBackOutOfTheRunAndForwardAgainShowsWhatPlayShowsThere)
{
    for (const int turnAt : {m_keyframe - 8, m_keyframe - 3}) {
        SCOPED_TRACE(testing::Message() << "turned back at field " << turnAt);
        Stop();
        RunTapeTo(VTRCTL_PLAY, turnAt);
        RunTapeTo(VTRCTL_REV_PLAY, kFirstStart - 6);
        ASSERT_LT(Position(), kFirstStart) << "the reverse play left the run";
        Tape(VTRCTL_PLAY, 1);
        const auto seen = Follow([] { RunFields(1); }, kFirstStart, m_keyframe - 1, 700);
        Tape(VTRCTL_STOP);
        ASSERT_GE(seen.size(), 3U) << "the play went on to the keyframe";
        ExpectNearPlay(seen, 1, kFirstStart, m_keyframe);
    }
}

using Run = TransitionRun;
// The keyframes as an operator leaves them with takes: input 5 over input 3 on preset, then input 3 over
// input 5, then input 4 over input 3. What is on air is the program bus mixed with the preset bus by the
// whole transition's amount, and each run takes it from input 5 to input 3 once, forward and backwards,
// without a jump where the buses change.
class MemoBusesTransitionRunTest : public MemoBackwardTransitionRunTest
{
protected:
    void SetUp() override
    {
        m_presets = {3, 5, 3};
        MemoBackwardTransitionRunTest::SetUp();
    }

    // How much of input 3 the buses put on air, 0 to the whole mix.
    static int OnAirOfInputThree(const Picture& picture)
    {
        return (picture.program == 3 ? VC_AMOUNT_MAX - picture.transition : 0) +
               (picture.preset == 3 ? picture.transition : 0);
    }

    // Each field shows as much of input 3 as the one before it or more (`rising`), or as much or less; a
    // step of one is rounding.
    static void ExpectMonotonic(const std::vector<std::pair<int, Picture>>& seen, bool rising)
    {
        for (std::size_t i = 1; i < seen.size(); ++i) {
            const int step = OnAirOfInputThree(seen[i].second) - OnAirOfInputThree(seen[i - 1].second);
            EXPECT_GE(rising ? step : -step, -1)
                << "at field " << seen[i].first << ": " << seen[i].second << ", before it "
                << seen[i - 1].first << ": " << seen[i - 1].second;
        }
    }
};

TEST_P(MemoBusesTransitionRunTest, ForwardPlayMixesTheBusesFromOneInputToTheOtherOnce)
{
    Stop();
    panel->Set(kTapeMotion, VTRCTL_PLAY);
    // The transition into input 4 begins at the keyframe.
    const auto seen = Follow([] { RunFields(1); }, kFirstStart - 2, m_keyframe + 1, 500);
    ASSERT_GE(seen.size(), 10U);
    ExpectMonotonic(seen, true);
    EXPECT_EQ(OnAirOfInputThree(PlayedTo(m_keyframe)), VC_AMOUNT_MAX) << "at the keyframe";
}

TEST_P(MemoBusesTransitionRunTest, ReversePlayMixesTheBusesBackOnce)
{
    Stop();
    Goto(m_keyframe + 4);
    panel->Set(kTapeMotion, VTRCTL_REV_PLAY);
    auto seen = Follow([] { RunFields(1); }, kFirstStart - 2, m_keyframe, 500);
    ASSERT_GE(seen.size(), 10U);
    seen.emplace_back(Position(), Shown());
    ExpectMonotonic(seen, false);
    EXPECT_EQ(OnAirOfInputThree(seen.back().second), 0) << "ahead of the run";
}

// Play turned round inside the run, before and after the switch point of a transition that switches inside
// it, goes back from where it stands, without a jump, and goes on to the far end, where it leaves the bank
// as play does.
TEST_P(MemoBusesTransitionRunTest, APlayTurnedRoundInsideTheRunMixesTheBusesBackFromWhereTheyStand)
{
    const int turns[] = {kFirstStart + 8, kFirstStart + 20, (kFirstStart + m_keyframe) / 2 + 2,
                         m_keyframe - 16};
    for (const bool forwardFirst : {true, false}) {
        for (const int turn : turns) {
            SCOPED_TRACE(testing::Message()
                         << (forwardFirst ? "a play" : "a reverse play") << " turned at field " << turn);
            Stop();
            if (forwardFirst) {
                RunTapeTo(VTRCTL_PLAY, turn);
            } else {
                Goto(m_keyframe + 4);
                RunTapeTo(VTRCTL_REV_PLAY, turn);
            }
            const Picture before = Shown();
            panel->Set(kTapeMotion, forwardFirst ? VTRCTL_REV_PLAY : VTRCTL_PLAY);
            auto seen = Follow([] { RunFields(1); }, kFirstStart - 2, m_keyframe + 1, 500);
            ASSERT_GE(seen.size(), 3U);
            if (forwardFirst) {
                // Ahead of the run the first keyframe holds.
                seen.emplace_back(Position(), Shown());
                EXPECT_EQ(OnAirOfInputThree(seen.back().second), 0) << "ahead of the run";
            }
            Tape(VTRCTL_STOP);
            seen.insert(seen.begin(), {turn, before});
            ExpectMonotonic(seen, !forwardFirst);
            // Past the run the bank stands where play leaves it, buses and mix, so that what comes next
            // runs from there.
            ExpectShowsWhatPlayShows();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Buses, MemoBusesTransitionRunTest,
    testing::Values(
        Run{"ATransition", {{Run::Transition, 25}}},
        Run{"TwoTransitions", {{Run::Transition, 10}, {Run::Transition, 25}}},
        Run{"AWaitBehindATransition", {{Run::Transition, 25}, {Run::Wait, 10}}},
        // A track edit left the switch point inside the transition.
        Run{"ATransitionThatSwitchesInside", {{Run::Transition, 25, 12}}},
        Run{"AnSShapedTransitionThatSwitchesInside", {{Run::Transition, 25, 12, true}}},
        Run{"ATransitionThatSwitchesEarly", {{Run::Transition, 25, 5}}},
        Run{"ATransitionThatSwitchesInsideAheadOfAWait", {{Run::Transition, 25, 12}, {Run::Wait, 10}}},
        Run{"ATransitionThatSwitchesAtItsStart", {{Run::Transition, 25, 0}}},
        Run{"ATransitionThatSwitchesAtItsStartAheadOfAWait", {{Run::Transition, 25, 0}, {Run::Wait, 10}}},
        Run{"TwoTransitionsThatSwitchInside", {{Run::Transition, 10, 5}, {Run::Transition, 25, 12}}},
        Run{"AWholeTransitionAheadOfOneThatSwitchesInside",
            {{Run::Transition, 10}, {Run::Transition, 25, 12}}}),
    [](const testing::TestParamInfo<TransitionRun>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Runs, MemoBackwardTransitionRunTest,
    testing::Values(
        Run{"TwoTransitions", {{Run::Transition, 10}, {Run::Transition, 25}}},
        Run{"ThreeTransitions", {{Run::Transition, 10}, {Run::Transition, 10}, {Run::Transition, 25}}},
        Run{"ACutBetweenTwoTransitions",
            {{Run::Transition, 10}, {Run::Transition, 0}, {Run::Transition, 25}}},
        Run{"ACutAheadOfTwoTransitions",
            {{Run::Transition, 0}, {Run::Transition, 10}, {Run::Transition, 25}}},
        Run{"ACutBehindTwoTransitions", {{Run::Transition, 10}, {Run::Transition, 25}, {Run::Transition, 0}}},
        Run{"AWaitBetweenTwoTransitions", {{Run::Transition, 10}, {Run::Wait, 10}, {Run::Transition, 25}}},
        Run{"ATransitionAheadOfANestedOne", {{Run::Transition, 10}, {Run::Nested, 25}}},
        Run{"ACutAheadOfANestedTransition", {{Run::Transition, 0}, {Run::Nested, 25}}},
        Run{"ATransitionAheadOfANestedCut", {{Run::Transition, 25}, {Run::Nested, 0}}},
        Run{"ATransitionAheadOfANestedKeyframe", {{Run::Transition, 25}, {Run::NestedKeyframe, 0}}},
        Run{"AWaitBehindATransition", {{Run::Transition, 25}, {Run::Wait, 10}}},
        // A track edit left the switch point inside the transition.
        Run{"ATransitionThatSwitchesInside", {{Run::Transition, 25, 12}}},
        Run{"AnSShapedTransitionThatSwitchesInside", {{Run::Transition, 25, 12, true}}},
        Run{"ATransitionThatSwitchesAtItsStart", {{Run::Transition, 25, 0}}},
        Run{"ATransitionThatSwitchesInsideAheadOfAWait", {{Run::Transition, 25, 12}, {Run::Wait, 10}}},
        Run{"AWaitBetweenTwoTransitionsAndBehindThem",
            {{Run::Transition, 10}, {Run::Wait, 10}, {Run::Transition, 25}, {Run::Wait, 10}}},
        Run{"TwoWaitsBehindATransition", {{Run::Transition, 25}, {Run::Wait, 4}, {Run::Wait, 6}}},
        Run{"ATriggerAndAWaitBehindATransition", {{Run::Transition, 25}, {Run::Trigger, 0}, {Run::Wait, 10}}},
        Run{"AWaitAndATriggerBehindATransition", {{Run::Transition, 25}, {Run::Wait, 10}, {Run::Trigger, 0}}},
        Run{"AWaitInALoopBehindATransition",
            {{Run::Transition, 25}, {Run::LoopBegin, 2}, {Run::Wait, 5}, {Run::LoopEnd, 0}}},
        Run{"AWaitAheadOfALoopBehindATransition",
            {{Run::Transition, 25}, {Run::Wait, 5}, {Run::LoopBegin, 2}, {Run::Wait, 5}, {Run::LoopEnd, 0}}},
        Run{"AWaitAheadOfANestedKeyframe",
            {{Run::Transition, 25}, {Run::Wait, 10}, {Run::NestedKeyframe, 0}}},
        Run{"AWaitAheadOfANestedTransition", {{Run::Transition, 10}, {Run::Wait, 10}, {Run::Nested, 25}}},
        // The keyframes stored with the lever an eighth of the way: each whole transition runs from there.
        Run{"TwoTransitionsFromTheLever",
            {{Run::Transition, 10}, {Run::Transition, 25}},
            {0x1000, 0x1000, 0x1000}},
        Run{"ACutBetweenTwoTransitionsFromTheLever",
            {{Run::Transition, 10}, {Run::Transition, 0}, {Run::Transition, 25}},
            {0x1000, 0x1000, 0x1000}},
        Run{"ACutBehindTwoTransitionsFromTheLever",
            {{Run::Transition, 10}, {Run::Transition, 25}, {Run::Transition, 0}},
            {0x1000, 0x1000, 0x1000}},
        Run{"ATransitionAheadOfANestedOneFromTheLever",
            {{Run::Transition, 10}, {Run::Nested, 25}},
            {0x1000, 0x1000, 0x1000}},
        Run{"ATransitionAheadOfANestedCutFromTheLever",
            {{Run::Transition, 25}, {Run::Nested, 0}},
            {0x1000, 0x1000, 0x1000}},
        Run{"ATransitionAheadOfANestedKeyframeFromTheLever",
            {{Run::Transition, 25}, {Run::NestedKeyframe, 0}},
            {0x1000, 0x1000, 0x1000}},
        Run{"AWaitBehindATransitionFromTheLever",
            {{Run::Transition, 25}, {Run::Wait, 10}},
            {0x1000, 0x1000, 0x1000}},
        Run{"ATriggerAndAWaitBehindATransitionFromTheLever",
            {{Run::Transition, 25}, {Run::Trigger, 0}, {Run::Wait, 10}},
            {0x1000, 0x1000, 0x1000}},
        Run{"AWaitAndATriggerBehindATransitionFromTheLever",
            {{Run::Transition, 25}, {Run::Wait, 10}, {Run::Trigger, 0}},
            {0x1000, 0x1000, 0x1000}},
        Run{"AWaitInALoopBehindATransitionFromTheLever",
            {{Run::Transition, 25}, {Run::LoopBegin, 2}, {Run::Wait, 5}, {Run::LoopEnd, 0}},
            {0x1000, 0x1000, 0x1000}}),
    [](const testing::TestParamInfo<TransitionRun>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mixer::test_memo

namespace mixer::test_memo {
namespace {

// The keyframe of input 4 holds 5 frames, so that the track ends at field 210 and a reverse play from the end
// runs a while before it meets a keyframe.
class MemoBackwardHeldEndTest : public MemoBackwardTest
{
protected:
    void SetUp() override
    {
        m_lastHold = 5;
        MemoBackwardTest::SetUp();
    }
};

// Steps back or a goto back over a keyframe halt there as moves forward do, and the memory's time is the
// keyframe's: a reverse play from the end, stopped by steps or a goto that went past the keyframe of input 4,
// told the field the move asked for inside the transition before it while the bank showed the keyframe.
TEST_F(MemoBackwardHeldEndTest, AMoveBackThatHaltsAtAKeyframeStandsAtTheKeyframesTime)
{
    const auto stepsBack = [&](int steps) {
        for (int step = 0; step < steps; ++step) {
            panel->Set(kTapeMotion, VTRCTL_STEP_BACK);
        }
        RunFields(3);
    };
    const Motion motions[] = {
        {"8 steps back", [&] { stepsBack(8); }},
        {"30 steps back", [&] { stepsBack(30); }},
        {"a goto back into the transition before it", [&] { Goto(180); }},
    };
    for (const Motion& motion : motions) {
        SCOPED_TRACE(motion.name);
        Stop();
        HaltAtKeyframes(true);
        Tape(VTRCTL_REV_PLAY, 4);
        ASSERT_EQ(memo->State().operationMode, OP_MODE_CUT) << "the reverse play runs";
        ASSERT_GT(Position(), 200);
        motion.move();
        EXPECT_EQ(memo->State().operationMode, OP_MODE_FADE);
        EXPECT_EQ(memo->State().waitForWhat, WAIT_STOP_AT_NEXT_KEYFRAME);
        EXPECT_EQ(Position(), 200) << "the keyframe of input 4";
        EXPECT_EQ(Shown().program, 4);
        HaltAtKeyframes(false);
    }
}

// A lever that fades on from a halt at a keyframe and comes back to where it began turns the track round:
// play comes back to the keyframe and stands at its time, with its picture, whether the halt was the first
// keyframe's (field 0) or a later one's (input 3 at field 150, after a continue from the first).
TEST_F(MemoBackwardTest, ALeverThatFadesBackToTheHaltStandsAtTheKeyframesTime)
{
    for (const int keyframe : {0, 150}) {
        SCOPED_TRACE(testing::Message() << "the halt at field " << keyframe);
        Stop();
        HaltAtKeyframes(true);
        Goto(40);
        ASSERT_TRUE(HaltedAtAKeyframe());
        if (keyframe != 0) {
            panel->Set({kMe1Memo, MemoKeyword::Pause}, std::uint8_t{0});
            RunFields(170);
            ASSERT_TRUE(HaltedAtAKeyframe());
        }
        ASSERT_EQ(Position(), keyframe);
        const bool fromEnd = memo->State().tBarPosition.Get() == 0x7FFF;
        for (const int travel : {0x200, 0x2000, 0x4000, 0x2000, 0x200, 0}) {
            panel->Set({kMe1Memo, MemoKeyword::TBar}, test::I16(fromEnd ? 0x7FFF - travel : travel));
            RunFields(2);
            if (travel == 0x4000) {
                ASSERT_GT(Position(), keyframe + 20) << "the lever faded on";
            }
        }
        EXPECT_EQ(Position(), keyframe);
        const Picture back = Shown();
        HaltAtKeyframes(false);
        EXPECT_EQ(back, PlayedTo(keyframe));
    }
}

}  // namespace
}  // namespace mixer::test_memo
