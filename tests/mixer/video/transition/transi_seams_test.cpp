// A running transition meets what else the frame does to its bank: a memory recall, a change of the
// selection or of the wipe, a second panel on the fader, and its own shortest and longest times. Whatever
// comes, the transition ends and the fader moves the mix again.
#include "mixer/recall/memories/memo_keywords.h"
#include "mixer/recall/memories/memo_state.h"
#include "mixer/video/keyer/key_keywords.h"
#include "mixer/video/transition/modes/mode_test.h"
#include "mixer/video/wipe/object/wipe_keywords.h"

namespace test {
namespace {

using namespace mixer;

class TransiSeamsTest : public ModeTest
{
protected:
    static constexpr Target kStore{kBank, kMemoCo, MemoKeyword::StoreSnapshot};
    static constexpr Target kRecall{kBank, kMemoCo, MemoKeyword::RecallSnapshot};
    static constexpr std::uint8_t kRegister = 5;

    void Store()
    {
        panel->Event(kStore, kRegister, 0xFE, 0xFF);
        Settle();
    }

    void Recall()
    {
        panel->Event(kRecall, kRegister, 0xFE, 0xFF);
        Settle();
    }

    static bool Swapped() { return Param().GetPgmPstSwap() != 0; }

    // Field by field until the buses have swapped, or -1 when they never do.
    static int FieldsUntilSwap(int longest = 400)
    {
        const bool before = Swapped();
        for (int fields = 1; fields <= longest; ++fields) {
            RunFields(1);
            if (Swapped() != before) {
                return fields;
            }
        }
        return -1;
    }

    // The bank still works: an auto runs to its end and the fader moves the mix.
    void ExpectTheBankWorks(int frames)
    {
        SetAutoTime(frames);
        const bool before = HasSwapped();
        Auto();
        EXPECT_NEAR(FieldsUntilSwap(), 2 * frames, 1) << "the auto ends";
        RunFields(10);
        EXPECT_NE(HasSwapped(), before);
        EXPECT_FALSE(Param().GetAutoRun());
        EXPECT_EQ(MixLevel(), 0);
        // A stroke from the end where the lever stands to the other.
        const int from = Param().GetFaderPos() < kFull / 2 ? 0 : kFull;
        MoveFader({from, kFull / 2});
        EXPECT_NEAR(MixLevel(), kFullLevel / 2, 2) << "the fader moves the mix";
        MoveFader({kFull - from});
        EXPECT_EQ(HasSwapped(), before);
        EXPECT_EQ(MixLevel(), 0);
    }
};

// Whether the auto runs or has been halted by a second start, the recall leaves none behind.
TEST_F(TransiSeamsTest, ARecallDuringAnAutoEndsItAndTheBankWorksOn)
{
    SetAutoTime(25);
    Store();
    for (const bool halted : {false, true}) {
        SCOPED_TRACE(halted);
        Auto();
        RunFields(20);
        ASSERT_TRUE(Param().GetAutoRun());
        if (halted) {
            Auto();
            Settle();
        }
        Recall();
        RunFields(60);
        EXPECT_EQ(Param().GetCountDown(Comp::Master), 0);
        EXPECT_FALSE(Param().GetAutoRun());
        EXPECT_EQ(MixLevel(), 0);
        ExpectTheBankWorks(10);
        SetAutoTime(25);
    }
}

TEST_F(TransiSeamsTest, ARecallDuringAFaderMoveLeavesTheFaderInCharge)
{
    Store();
    MoveFader({kFull / 2});
    ASSERT_NEAR(MixLevel(), kFullLevel / 2, 2);
    Recall();
    RunFields(3);
    EXPECT_EQ(MixLevel(), 0);
    MoveFader({kFull * 3 / 4, kFull});
    RunFields(5);
    // The lever must come back into step with the recalled picture; it moves the mix again either way.
    MoveFader({kFull / 2});
    EXPECT_GT(MixLevel(), 0) << "the fader moves the mix after the recall";
    MoveFader({0});
    ExpectTheBankWorks(10);
}

TEST_F(TransiSeamsTest, ANewSelectionDuringAnAutoStillEndsIt)
{
    SetAutoTime(25);
    Auto();
    RunFields(20);
    Select({Comp::BgndA, Comp::Key1});
    EXPECT_GT(FieldsUntilSwap(), 0);
    RunFields(20);
    EXPECT_FALSE(Param().GetAutoRun());
    EXPECT_EQ(MixLevel(), 0);
    ExpectTheBankWorks(10);
}

TEST_F(TransiSeamsTest, ANewWipePatternDuringAWipeStillEndsIt)
{
    Set(Kw::TransitionType, 0, TransType::Wipe1);
    SetAutoTime(25);
    Auto();
    RunFields(20);
    panel->Set(Target{kBank, BankCo::Wipe1, WipeKeyword::PatternNo}, I16(2));
    EXPECT_GT(FieldsUntilSwap(), 0);
    RunFields(20);
    EXPECT_TRUE(HasSwapped());
    EXPECT_FALSE(Param().GetAutoRun());
    Set(Kw::TransitionType, 0, TransType::Mix);
    ExpectTheBankWorks(10);
}

TEST_F(TransiSeamsTest, ASecondPanelTakesTheFaderFromAnAuto)
{
    TestPanel other("127.0.0.21");
    other.Connect();
    SetAutoTime(100);
    Auto();
    RunFields(50);
    for (const int position : {1000, kFull / 2}) {
        other.Set(To(Kw::Fader), I16(position));
        Settle();
    }
    RunFields(100);
    EXPECT_FALSE(Param().GetAutoRun());
    EXPECT_NEAR(MixLevel(), kFullLevel / 2, 2);
    other.Set(To(Kw::Fader), I16(kFull));
    Settle();
    EXPECT_TRUE(HasSwapped());
    EXPECT_EQ(MixLevel(), 0);
    ExpectTheBankWorks(10);
}

// An auto of no frames is a cut; the longest runs its whole time; a cut ends either at once.
TEST_F(TransiSeamsTest, AutosOfNoFramesAndOfTheLongestEndAndACutAbortsThemAtEitherEnd)
{
    SetAutoTime(0);
    Auto();
    EXPECT_GT(FieldsUntilSwap(5), 0);
    RunFields(5);
    EXPECT_EQ(MixLevel(), 0);
    EXPECT_FALSE(Param().GetAutoRun());

    constexpr int kLongest = 9999;
    SetAutoTime(kLongest);
    EXPECT_EQ(panel->ReadAll(To(Kw::AutoTime)).at(0), Pack(0, U16(kLongest)));
    for (const int run : {1, 2 * kLongest - 1}) {
        SCOPED_TRACE(run);
        const bool before = HasSwapped();
        Auto();
        RunFields(run);
        ASSERT_TRUE(Param().GetAutoRun());
        panel->Event(To(Kw::Cut), 0);
        RunFields(10);
        EXPECT_FALSE(Param().GetAutoRun());
        EXPECT_EQ(MixLevel(), 0);
        EXPECT_NE(HasSwapped(), before);
        EXPECT_EQ(Told(Kw::Countdown, 0), 0);
    }
    ExpectTheBankWorks(10);
}

// A recall of a plain transition disarms the one via black that was armed before, also for the keys on air
// that it would have taken along: they stay on both paths, and the next transition leaves them on air.
TEST_F(TransiSeamsTest, ARecallOfAPlainTransitionDisarmsTheKeysThatAViaBlackWouldTakeAlong)
{
    Cut(Comp::Key1);
    ASSERT_TRUE(HasKey(kFrom, 0));
    Store();
    Set(Kw::TransMethod, 0, TransMethod::ViaWithKeys);
    ASSERT_EQ(Param().GetCompFvFade(Comp::Key1), 1);
    Recall();
    RunFields(5);
    EXPECT_EQ(Param().GetMethod(0), TransMethod::Direct);
    EXPECT_EQ(Param().GetCompFvFade(Comp::Key1), 0);
    // The bank as a full drive finds it: the key is on both paths, so the transition does not take it.
    Locked([] { Transi().DriveState(); });
    Settle();
    EXPECT_TRUE(HasKey(kFrom, 0));
    EXPECT_TRUE(HasKey(kTo, 0));
    const bool before = HasSwapped();
    SetAutoTime(10);
    Auto();
    EXPECT_GT(FieldsUntilSwap(), 0);
    RunFields(10);
    EXPECT_NE(HasSwapped(), before);
    EXPECT_TRUE(HasKey(kFrom, 0)) << "the key stays on air";
}

// A key memory brings the keyer's look for a source; the fade of the key goes on beneath it.
TEST_F(TransiSeamsTest, AKeyMemoryRecalledDuringTheKeysOwnFadeLetsItEnd)
{
    const auto fill = [&](std::uint8_t input) {
        panel->Set(Target{kBank, BankCo::Key1, KeyKeyword::FillSource}, _TVideoInputNumber{input});
        Settle();
    };
    panel->Set(Target{kBank, BankCo::Key1, KeyKeyword::KeyMemoryOn}, std::uint8_t{1});
    fill(7);
    fill(8);
    SetAutoTime(20, Comp::Key1);
    Auto(Comp::Key1);
    RunFields(10);
    fill(7);
    RunFields(10);
    fill(8);
    RunFields(40);
    EXPECT_EQ(Told(Kw::VCAmount, Comp::Key1), kFull);
    EXPECT_EQ(Told(Kw::Countdown, Comp::Key1), 0);
    EXPECT_TRUE(HasKey(kFrom, 0));
    Cut(Comp::Key1);
    EXPECT_FALSE(HasKey(kFrom, 0));
    ExpectTheBankWorks(10);
}

}  // namespace
}  // namespace test
