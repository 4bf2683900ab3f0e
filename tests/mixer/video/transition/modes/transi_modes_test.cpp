// What each mode does with the bank: via black, independent components, limits, and the repair of a stored
// state.
#include "mixer/video/bank/me_misc_keywords.h"
#include "mixer/video/transition/modes/mode_test.h"

namespace test {
namespace {

using namespace mixer;

class TransiModesTest : public ModeTest
{
protected:
    static int Transition() { return Param().GetTransition(); }
    static int Phase() { return Param().GetBlackPresetPhase(); }
    static int AmountOf(int comp) { return Param().GetCompAmount(comp); }
};

// One stroke: the first half of the travel runs to black, the second half from it.
TEST_F(TransiModesTest, OneStrokeViaBlackPassesBlackInTheMiddle)
{
    Set(Kw::TransMethod, 0, TransMethod::Via);
    ASSERT_EQ(Phase(), BlackPhase::ToBlack);

    struct Step
    {
        int fader;
        int transition;
        int phase;
    };
    const Step steps[] = {
        {16383, 32766, BlackPhase::ToBlack},      //
        {16384, 0, BlackPhase::FromBlack},        // black is passed
        {24575, 16383, BlackPhase::FromBlack},    //
        {16000, 32766, BlackPhase::BackToBlack},  // back across the middle
        {0, 0, BlackPhase::ToBlack},              // at the start again
        {16384, 0, BlackPhase::FromBlack},        //
        {kFull, 0, BlackPhase::Off},              // the end, and the bank at rest
    };
    for (const Step& step : steps) {
        MoveFader({step.fader});
        EXPECT_EQ(Transition(), step.transition) << step.fader;
        EXPECT_EQ(Phase(), step.phase) << step.fader;
    }
    EXPECT_TRUE(HasSwapped());
    EXPECT_EQ(Param().GetMethod(0), TransMethod::Direct) << "a method serves one transition";
}

TEST_F(TransiModesTest, MethodCannotChangeInTheMiddleOfAMove)
{
    MoveFader({kFull / 2});
    Set(Kw::TransMethod, 0, TransMethod::Via);
    EXPECT_EQ(Param().GetMethod(0), TransMethod::Direct);
    EXPECT_EQ(Phase(), BlackPhase::Off);
    MoveFader({kFull});

    Set(Kw::TransPVW, 1);
    Set(Kw::TransMethod, 0, TransMethod::Via2);
    EXPECT_EQ(Param().GetMethod(0), TransMethod::Direct) << "in transition preview";
    Set(Kw::TransPVW, 0);

    Set(Kw::TransMethod, 0, TransMethod::Via2);
    MoveFader({kFull / 2, 0});
    ASSERT_EQ(Phase(), BlackPhase::FromBlack);
    Set(Kw::TransMethod, 0, TransMethod::Via);
    EXPECT_EQ(Param().GetMethod(0), TransMethod::Via2) << "at black";
}

// Two strokes take two autos: the first ends at black and the second brings the new picture.
TEST_F(TransiModesTest, AutoViaBlackTakesOneOrTwoRuns)
{
    SetAutoTime(5);
    Set(Kw::TransMethod, 0, TransMethod::Via2);
    Auto();
    RunFields(20);
    EXPECT_EQ(Phase(), BlackPhase::FromBlack);
    EXPECT_EQ(Transition(), 0);
    EXPECT_FALSE(HasSwapped());
    EXPECT_EQ(Background(kFrom), Channel::kMatte);
    EXPECT_FALSE(Param().GetAutoRun());

    Auto();
    RunFields(20);
    EXPECT_TRUE(HasSwapped());
    EXPECT_EQ(Phase(), BlackPhase::Off);
    EXPECT_EQ(Param().GetMethod(0), TransMethod::Direct);
    EXPECT_EQ(Background(kFrom), Channel::kProgram);

    Set(Kw::TransMethod, 0, TransMethod::Via);
    Auto();
    RunFields(3);
    EXPECT_EQ(Phase(), BlackPhase::ToBlack);
    RunFields(4);
    EXPECT_EQ(Phase(), BlackPhase::FromBlack);
    RunFields(20);
    EXPECT_FALSE(HasSwapped()) << "swapped back";
    EXPECT_EQ(Phase(), BlackPhase::Off);
    EXPECT_EQ(Param().GetMethod(0), TransMethod::Direct);
}

// Components 11, 12 and the whole transition have no ramp of their own. A second start cuts a ramp off, and a
// key that was fading in goes back to where it came from.
TEST_F(TransiModesTest, IndependentAutoOfOneComponent)
{
    SetAutoTime(10, Comp::Key1);
    for (const int comp : {Comp::Spare1, Comp::Spare2, Comp::Whole}) {
        SetAutoTime(10, comp);
        Auto(comp);
        RunFields(5);
        EXPECT_EQ(Param().GetDskAutoRun(), 0) << comp;
        EXPECT_EQ(Param().GetCountDown(comp), 0) << comp;
    }

    Auto(Comp::Key1);
    RunFields(5);
    ASSERT_GT(AmountOf(Comp::Key1), 0);
    ASSERT_LT(AmountOf(Comp::Key1), kFull);
    Auto(Comp::Key1);
    Settle();
    EXPECT_EQ(AmountOf(Comp::Key1), 0);
    EXPECT_EQ(Param().GetDskAutoRun(), 0);
    EXPECT_EQ(Told(Kw::Countdown, Comp::Key1), 0);
    EXPECT_FALSE(HasKey(kFrom, 0));

    Auto(Comp::Key1);
    RunFields(30);
    EXPECT_EQ(AmountOf(Comp::Key1), kFull);
    EXPECT_TRUE(HasKey(kFrom, 0));
    Auto(Comp::Key1);
    RunFields(5);
    Auto(Comp::Key1);
    Settle();
    EXPECT_EQ(AmountOf(Comp::Key1), 0) << "a key that fades out is cut off";
    EXPECT_FALSE(HasKey(kFrom, 0));
}

// The board of this frame mixes the keyers from the transition value, so its own cores leave their amounts
// alone. The layer keyword brings in the plain cores, which set them, until the bank is driven afresh.
TEST_F(TransiModesTest, LayerKeywordBringsInThePlainCoresUntilTheBankIsDrivenAfresh)
{
    Select({Comp::Key1});
    Cut();
    EXPECT_EQ(AmountOf(Comp::Key1), 0);
    EXPECT_TRUE(HasKey(kFrom, 0));
    Cut();
    ASSERT_FALSE(HasKey(kFrom, 0));

    Set(Kw::Layered, 0);
    Cut();
    EXPECT_EQ(AmountOf(Comp::Key1), kFull);
    EXPECT_TRUE(HasKey(kFrom, 0));

    Set(Kw::TransPVW, 1);
    Set(Kw::TransPVW, 0);
    Cut();
    EXPECT_EQ(AmountOf(Comp::Key1), 0) << "through preview and back to the plain core";
    Cut();

    Locked([] { Transi().DriveState(); });
    Cut();
    EXPECT_EQ(AmountOf(Comp::Key1), kFull) << "the family core again";
    EXPECT_FALSE(HasKey(kFrom, 0));
}

// Preview can start only from a bank at rest, and hands program back as it found it.
TEST_F(TransiModesTest, TransitionPreviewStartsOnlyFromABankAtRest)
{
    SetAutoTime(20, Comp::Key1);
    Auto(Comp::Key1);
    RunFields(10);
    Set(Kw::TransPVW, 1);
    EXPECT_EQ(Param().GetTransitionPreview(), 0) << "a key in the middle";
    RunFields(40);

    Set(Kw::TransMethod, 0, TransMethod::Via);
    Set(Kw::TransPVW, 1);
    EXPECT_EQ(Param().GetTransitionPreview(), 0) << "on the way via black";
    Set(Kw::TransMethod, 0, TransMethod::Direct);

    Select({Comp::BgndA, Comp::Key1});
    Set(Kw::TransPVW, 1);
    ASSERT_EQ(Param().GetTransitionPreview(), 1);
    MoveFader({kFull / 2});
    EXPECT_FALSE(ProgramShowsMix());
    Cut();
    EXPECT_EQ(Param().GetTransitionPreview(), 0) << "a cut ends preview";
    EXPECT_EQ(Transition(), 0);
    EXPECT_FALSE(HasSwapped());
    EXPECT_TRUE(HasKey(kFrom, 0)) << "program as it was";
    EXPECT_EQ(Param().GetTranDir(Comp::Whole), TransDir::FadeIn);
}

// What preview did to the whole transition is not program's: leaving preview puts the mix back where program
// had it, and that is also what a full drive of the bank finds.
TEST_F(TransiModesTest, LeavingPreviewGivesProgramItsMixBack)
{
    Set(Kw::TransPVW, 1);
    ASSERT_EQ(Param().GetTransitionPreview(), 1);
    MoveFader({kFull / 2});
    Set(Kw::TransPVW, 0);
    EXPECT_EQ(AmountOf(Comp::Whole), 0);
    EXPECT_EQ(MixLevel(), 0);
    Locked([] { Transi().DriveState(); });
    Settle();
    EXPECT_EQ(MixLevel(), 0) << "a full drive of the bank";
    MoveFader({kFull * 3 / 4});
    EXPECT_NEAR(MixLevel(), kFullLevel / 2, 2) << "the next stroke starts from program's mix";
}

// Without multi-mix the bank's board mixes the keyers; a cut of a ramp sets only the amounts that it does
// not mix.
TEST_F(TransiModesTest, CutOfAFamilyRampEndsItWhereTheBoardTakesOver)
{
    Select({Comp::BgndA, Comp::Key1, Comp::ExtKey1});
    SetAutoTime(25);
    Auto();
    RunFields(20);
    const int key = AmountOf(Comp::Key1);
    Cut();
    EXPECT_FALSE(Param().GetAutoRun());
    EXPECT_EQ(AmountOf(Comp::Key1), key);
    EXPECT_EQ(AmountOf(Comp::ExtKey1), kFull);
    EXPECT_EQ(Param().GetTranDir(Comp::Key1), TransDir::FadeOut);
    EXPECT_EQ(Param().GetTranDir(Comp::ExtKey1), TransDir::FadeOut);
    EXPECT_EQ(Transition(), 0);
    EXPECT_EQ(Param().GetCountDown(0), 0);
    EXPECT_TRUE(HasSwapped());
    EXPECT_TRUE(HasKey(kFrom, 0));

    Auto();
    RunFields(60);
    EXPECT_FALSE(HasSwapped());
    EXPECT_FALSE(HasKey(kFrom, 0));
    EXPECT_EQ(AmountOf(Comp::ExtKey1), 0);
}

// A clean feed cannot leave out more keyers than the bank has behind keyer 4; one that returns the effect
// device is always on top.
TEST_F(TransiModesTest, OutputsGetOnlyTheCleanFeedsThatTheBankCanMake)
{
    const Target config{kBank, kMeMiscCo, MeMiscKeyword::SetMeOutputConfig};
    struct Case
    {
        int function;
        bool withReturn;
        bool withoutReturn;
    };
    const Case cases[] = {
        {OUT_FN_CLEAN + 2, true, true},     {OUT_FN_CLEAN + 3, false, true},
        {OUT_FN_CLEAN + 4, false, false},   {OUT_FN_CLEAN_LAST, false, false},
        {OUT_FN_CLEAN2, true, true},        {OUT_FN_CLEAN2 + 3, true, true},
        {OUT_FN_CLEAN2 + 4, false, true},   {OUT_FN_CLEAN2 + 5, false, false},
        {OUT_FN_CLEAN2_LAST, false, false},
    };
    for (const Case& c : cases) {
        for (const bool nonReturn : {false, true}) {
            Set(Kw::Key4NonReturn, nonReturn);
            panel->Set(config, ME_OUT_UTIL_A, OUT_FN_PROGRAM);
            panel->Set(config, ME_OUT_UTIL_A, c.function);
            Settle();
            const bool passes = nonReturn ? c.withoutReturn : c.withReturn;
            EXPECT_EQ(Param().GetOutputConfig(ME_OUT_UTIL_A), passes ? c.function : OUT_FN_PROGRAM)
                << c.function << (nonReturn ? " without return" : " with return");
        }
    }
}

class PlainModesTest : public PlainFrameModeTest
{
protected:
    static int Transition() { return Param().GetTransition(); }
};

// Outside the product family keyer 3 is layered and keyer 4 returns the effect device unless they are set
// free, and only then can they be selected.
TEST_F(TransiModesTest, FamilySelectsEveryKeyer)
{
    Set(Kw::NonLayeredKey3, 0);
    Set(Kw::Key4NonReturn, 0);
    Select({Comp::Key3, Comp::Key4});
    EXPECT_EQ(Param().GetNextTransition(), Comp::Bit(Comp::Key3) | Comp::Bit(Comp::Key4));
}

TEST_F(PlainModesTest, StandardCoreSelectsOnlyTheKeyersThatAreFree)
{
    Set(Kw::NonLayeredKey3, 0);
    Set(Kw::Key4NonReturn, 0);
    Select({Comp::Key3, Comp::Key4});
    EXPECT_EQ(Param().GetNextTransition(), 0);
    Select({Comp::BgndA});
    EXPECT_EQ(Param().GetNextTransition(), Comp::kBackgroundBits);

    Set(Kw::NonLayeredKey3, 1);
    Set(Kw::Key4NonReturn, 1);
    Select({Comp::Key3, Comp::Key4});
    EXPECT_EQ(Param().GetNextTransition(), Comp::Bit(Comp::Key3) | Comp::Bit(Comp::Key4));
}

TEST_F(PlainModesTest, AmountsOfSingleComponents)
{
    const int refused[] = {Comp::Master, Comp::Spare1, Comp::Spare2, Comp::Whole};
    for (const int comp : refused) {
        const int before = AmountOf(comp);
        Set(Kw::VCAmount, comp, I16(1234));
        EXPECT_EQ(AmountOf(comp), before) << comp;
    }

    Set(Kw::VCAmount, Comp::Key1, I16(20000));
    EXPECT_EQ(AmountOf(Comp::Key1), 20000);
    EXPECT_EQ(Param().GetTranDir(Comp::Key1), TransDir::FadeIn);
    Set(Kw::VCAmount, Comp::Key1, I16(kFull));
    EXPECT_EQ(Param().GetTranDir(Comp::Key1), TransDir::FadeOut) << "on air, it goes next";
    EXPECT_TRUE(HasKey(kFrom, 0));
    Set(Kw::VCAmount, Comp::Key1, I16(kFull));
    EXPECT_EQ(Param().GetTranDir(Comp::Key1), TransDir::FadeOut);

    Set(Kw::VCAmount, Comp::BgndA, I16(10000));
    EXPECT_EQ(AmountOf(Comp::BgndB), kFull - 10000);
    Set(Kw::VCAmount, Comp::BgndB, I16(kFull));
    EXPECT_TRUE(HasSwapped());
    EXPECT_EQ(AmountOf(Comp::BgndA), kFull);
    EXPECT_EQ(AmountOf(Comp::BgndB), 0);
}

// Under a limit a key's own ramp runs through its amounts, to the bound that it is not at.
TEST_F(PlainModesTest, KeyRampUnderALimit)
{
    Set(Kw::Limit, I16(16384));
    Set(Kw::LimitOn, 1);
    Select({Comp::BgndA, Comp::Key1});
    SetAutoTime(10, Comp::Key1);
    const int highest = Param().GetLimitAmountMax(Comp::Key1);
    const int lowest = Param().GetLimitAmountMin(Comp::Key1);
    ASSERT_NE(highest, lowest);

    Auto(Comp::Key1);
    RunFields(8);
    EXPECT_GT(AmountOf(Comp::Key1), lowest);
    EXPECT_LT(AmountOf(Comp::Key1), highest);
    RunFields(20);
    EXPECT_EQ(AmountOf(Comp::Key1), highest);
    EXPECT_EQ(Param().GetDskAutoRun(), 0);
    Auto(Comp::Key1);
    RunFields(30);
    EXPECT_EQ(AmountOf(Comp::Key1), lowest);
}

// One auto runs up to the limit and stops there; the next one runs back.
// A limit that comes on below the point that a running auto has passed leaves the whole transition inside its
// range all the way.
TEST_F(PlainModesTest, ALimitBelowARunningAutoKeepsTheWholeTransitionInItsRange)
{
    panel->Set(To(Kw::LimitOn), 1);
    panel->Set(To(Kw::Limit), I16(13240));
    SetAutoTime(5);
    Auto();
    RunFields(4);
    ASSERT_GT(Transition(), 12837);
    panel->Set(To(Kw::LimitOn), 1);
    panel->Set(To(Kw::Limit), I16(12837));
    for (int field = 0; field < 60; ++field) {
        RunFields(1);
        ASSERT_GE(AmountOf(Comp::Whole), 0) << "field " << field;
        ASSERT_LE(AmountOf(Comp::Whole), kFull) << "field " << field;
    }
    EXPECT_FALSE(Param().GetAutoRun());
}

// A limit far below the point that a running auto has passed carries the line well past its ends: the whole
// transition holds at the end that it ran past and never swings from one end to the other within a field.
TEST_F(PlainModesTest, ALimitFarBelowARunningAutoHoldsTheWholeTransitionAtItsEnd)
{
    panel->Set(To(Kw::LimitOn), 1);
    panel->Set(To(Kw::Limit), I16(12837));
    SetAutoTime(8);
    Auto();
    RunFields(1);
    panel->Set(To(Kw::LimitOn), 1);
    panel->Set(To(Kw::Limit), I16(3000));
    int last = AmountOf(Comp::Whole);
    for (int field = 0; field < 40; ++field) {
        RunFields(1);
        const int now = AmountOf(Comp::Whole);
        ASSERT_GE(now, 0) << "field " << field;
        ASSERT_LE(now, kFull) << "field " << field;
        const bool swung = (last == 0 && now > kFull / 2) || (last == kFull && now < kFull / 2);
        ASSERT_FALSE(swung) << "field " << field << ": " << last << " to " << now;
        last = now;
    }
}

TEST_F(PlainModesTest, LimitStopsAnAutoAndTheNextRunsBack)
{
    Set(Kw::Limit, I16(16384));
    Set(Kw::LimitOn, 1);
    ASSERT_EQ(Param().GetLimitFlag(), 1);
    SetAutoTime(10);
    Auto();
    RunFields(30);
    EXPECT_FALSE(Param().GetAutoRun());
    EXPECT_EQ(Transition(), 16384);
    EXPECT_FALSE(HasSwapped());
    EXPECT_EQ(AmountOf(Comp::BgndB), 16384);

    Auto();
    RunFields(30);
    EXPECT_FALSE(Param().GetAutoRun());
    EXPECT_EQ(Transition(), 0);
    EXPECT_EQ(AmountOf(Comp::BgndB), 0);
    EXPECT_FALSE(HasSwapped());

    Set(Kw::Limit, I16(0));
    EXPECT_EQ(Param().GetLimitFlag(), 0) << "a limit of 0 is none";
}

// A memory stopped in the middle of its dissolve leaves the amounts part way while the transition value reads
// 0; a cut of the whole transition ends the mix there too.
TEST_F(PlainModesTest, ACutEndsAMixThatAStoppedMemoryLeft)
{
    Select({Comp::BgndA});
    Locked([] {
        Param().SetCompAmount(15000, Comp::Whole);
        Param().SetCompAmount(kFull - 15000, Comp::BgndA);
        Param().SetCompAmount(15000, Comp::BgndB);
    });
    ASSERT_EQ(Transition(), 0);

    Cut();
    EXPECT_TRUE(HasSwapped());
    EXPECT_EQ(AmountOf(Comp::Whole), 0);
    EXPECT_EQ(AmountOf(Comp::BgndA), kFull);
    EXPECT_EQ(AmountOf(Comp::BgndB), 0);
    EXPECT_EQ(Transition(), 0);
}

// A mix that a memory left part way comes back to program after a cut in preview.
TEST_F(PlainModesTest, LeavingPreviewGivesProgramTheMixThatAMemoryLeft)
{
    constexpr int kLeft = 15000;
    const int level = kLeft * kFullLevel / kFull;
    Locked([] {
        Param().SetCompAmount(kLeft, Comp::Whole);
        Transi().DriveState();
    });
    Settle();
    ASSERT_NEAR(MixLevel(), level, 1);
    Set(Kw::TransPVW, 1);
    ASSERT_EQ(Param().GetTransitionPreview(), 1);
    Cut();
    Set(Kw::TransPVW, 0);
    EXPECT_EQ(AmountOf(Comp::Whole), kLeft);
    EXPECT_NEAR(MixLevel(), level, 1);
    Locked([] { Transi().DriveState(); });
    Settle();
    EXPECT_NEAR(MixLevel(), level, 1) << "a full drive of the bank";
}

class StoredStateTest : public ModeTest
{
protected:
    static _TTransi& State() { return *Transi().GetVideoState(); }

    static bool Repair(bool defaulted = false)
    {
        bool sound = false;
        Locked([&] { sound = Transi().CheckStateDataConsistence(defaulted); });
        return sound;
    }
};

// Both backgrounds have one type, unless one of them goes through the effect device.
TEST_F(StoredStateTest, RepairGivesTheBackgroundsOneType)
{
    struct Case
    {
        std::uint8_t a, b;
        std::uint8_t repairedB;
    };
    const Case cases[] = {
        {TransType::Wipe1, TransType::Add, TransType::Wipe1},  //
        {TransType::Vov, TransType::Wipe1, TransType::None},   //
        {TransType::None, TransType::Add, TransType::None},    //
        {TransType::None, TransType::Vov2, TransType::Vov2},   //
        {TransType::Mix, TransType::Mix, TransType::Mix},      //
    };
    for (const Case& c : cases) {
        Locked([&] {
            State().type[Comp::BgndA] = c.a;
            State().type[Comp::BgndB] = c.b;
        });
        Repair();
        EXPECT_EQ(State().type[Comp::BgndA], c.a) << int(c.a) << "," << int(c.b);
        EXPECT_EQ(State().type[Comp::BgndB], c.repairedB) << int(c.a) << "," << int(c.b);
    }
}

TEST_F(StoredStateTest, RepairOfOffsetsDirectionsAndPhase)
{
    Locked([] {
        State().transOffset[Comp::Key1] = {32761, 32767};
        State().transOffset[Comp::Key2] = {100, 101};
        State().transOffsetOffline[Comp::Key3] = {2000, 1000};
        State().transOffset[Comp::Master] = {-5, 3};
    });
    EXPECT_TRUE(Repair()) << "offsets do not count";
    EXPECT_EQ(State().transOffset[Comp::Key1].start, 0);
    EXPECT_EQ(State().transOffset[Comp::Key2].end, kFull);
    EXPECT_EQ(State().transOffsetOffline[Comp::Key3].end, kFull);
    EXPECT_EQ(State().transOffset[Comp::Master].start, -5) << "the master keeps its own";

    Locked([] { State().transitionDirection[Comp::BgndA] = TransDir::FadeIn; });
    EXPECT_FALSE(Repair());
    EXPECT_EQ(State().transitionDirection[Comp::BgndA], TransDir::FadeOut);

    Locked([] { State().blackPsttPhase = 7; });
    EXPECT_FALSE(Repair());
    EXPECT_EQ(State().blackPsttPhase, BlackPhase::Off);
    Locked([] { State().blackPsttPhase = BlackPhase::FromBlack; });
    EXPECT_TRUE(Repair(true)) << "after the defaults it does not count";
    EXPECT_EQ(State().blackPsttPhase, BlackPhase::Off);

    Locked([] { State().videoComponentAmount[Comp::BgndB] = 77; });
    EXPECT_FALSE(Repair());
    EXPECT_EQ(State().videoComponentAmount[Comp::BgndB], kFull - State().videoComponentAmount[Comp::BgndA]);
    Locked([] {
        State().type[Comp::BgndA] = State().type[Comp::BgndB] = TransType::Add;
        State().videoComponentAmount[Comp::BgndB] = 77;
    });
    EXPECT_TRUE(Repair()) << "an additive mix has both full in the middle";
    EXPECT_EQ(State().videoComponentAmount[Comp::BgndB], 77);
}

// A memory puts the bank at rest on its program, whatever it was doing when it was stored.
TEST_F(StoredStateTest, RecallPutsTheBankAtRest)
{
    struct Case
    {
        std::uint8_t fadeVia;
        std::uint8_t recalled;
    };
    const Case cases[] = {
        {FadeVia::Black, FadeVia::Black},
        {FadeVia::White, FadeVia::Black},
        {FadeVia::SpecialBus1, FadeVia::SpecialBus1},
        {FadeVia::SpecialBus2, FadeVia::Black},
    };
    for (const Case& c : cases) {
        _TTransi memory = State();
        memory.vFadeVia = c.fadeVia;
        memory.limit = 9000;
        memory.limitOn = 1;
        memory.layered = 1;
        memory.curves.fill(3);
        memory.videoComponentAmount[Comp::BgndA] = 100;
        memory.videoComponentAmount[Comp::Whole] = kFull;
        const Bytes stored = Pack(memory);
        Locked([&] {
            Transi().RecallExtra(stored, 0);
            Transi().DriveState();
        });
        Settle();
        EXPECT_EQ(State().vFadeVia, c.recalled) << int(c.fadeVia);
        EXPECT_EQ(State().limit, 0);
        EXPECT_EQ(State().limitOn, 0);
        EXPECT_EQ(State().layered, 0);
        EXPECT_THAT(State().curves, testing::Each(0));
        EXPECT_EQ(State().videoComponentAmount[Comp::BgndA], kFull);
        EXPECT_EQ(State().videoComponentAmount[Comp::BgndB], 0);
        EXPECT_EQ(State().videoComponentAmount[Comp::Whole], 0);
        EXPECT_EQ(Param().GetFaderStatus(), 1);
    }
}

class SettingsTest : public PlainFrameModeTest
{
protected:
    static _TTransi& State() { return *Transi().GetVideoState(); }
    static _TTransiOffset Online(int comp) { return State().transOffset[comp]; }
    static _TTransiOffset Offline(int comp) { return State().transOffsetOffline[comp]; }
};

// While offsets are off the operator prepares the offline windows, through either keyword. In force, one
// message sets one window for each type.
TEST_F(SettingsTest, OffsetWindows)
{
    const _TTransiOffset online = Online(Comp::Key1);
    Set(Kw::TransOffsetOnline, 2, Comp::Key1, I16(100), I16(2000), Comp::Key2, I16(40000), I16(3000));
    EXPECT_EQ(Online(Comp::Key1).start, online.start);
    EXPECT_EQ(Offline(Comp::Key1).start, 100);
    EXPECT_EQ(Offline(Comp::Key1).end, 2000);
    EXPECT_EQ(Offline(Comp::Key2).start, 0) << "a start beyond the scale is 0";
    Set(Kw::TransOffsetOffline, 1, Comp::Key2, I16(500), I16(0));
    EXPECT_EQ(Offline(Comp::Key2).start, 0) << "no window without an end";

    Set(Kw::CopyOffsetValue, 1);
    EXPECT_EQ(Online(Comp::Key1).start, online.start) << "a copy is a command";
    panel->Event(To(Kw::CopyOffsetValue), 1);
    Settle();
    EXPECT_EQ(Online(Comp::Key1).start, 100);

    Set(Kw::OffsetActivate, 1);
    ASSERT_EQ(State().offsetActivate, 1);
    Set(Kw::TransOffsetOnline, 2, Comp::Key1, I16(1000), I16(9000), Comp::Key2, I16(5000), I16(6000));
    EXPECT_EQ(Online(Comp::Key1).start, 1000);
    EXPECT_EQ(Online(Comp::Key1).end, 9000);
    EXPECT_EQ(Online(Comp::Key2).start, 0) << "one window for each type";
    Set(Kw::TransOffsetOnline, 1, Comp::Key2, I16(5000), I16(6000));
    EXPECT_EQ(Online(Comp::Key2).start, 5000);

    MoveFader({kFull / 2});
    Set(Kw::OffsetActivate, 0);
    EXPECT_EQ(State().offsetActivate, 1) << "not in the middle of a move";
}

TEST_F(SettingsTest, MiscFunctionsOfTheTwoSetsDiffer)
{
    Set(Kw::CompMiscFunc, 0, 5);
    EXPECT_EQ(State().miscFct[0], 5);
    Set(Kw::CompMiscFunc, 1, 5);
    EXPECT_EQ(State().miscFct[1], 0);
    Set(Kw::CompMiscFunc, 2, 6);
    Set(Kw::CompMiscFunc, 1, 7);
    EXPECT_EQ(State().miscFct[1], 0) << "not a function";
    Set(Kw::CompMiscFunc, 1, 13);
    EXPECT_EQ(State().miscFct[1], 13);

    Set(Kw::CompMiscFuncExt, 0, 1, 2, 3, 4, 10, 11);
    EXPECT_EQ(State().miscFct[0], 1);
    EXPECT_EQ(State().MiscExtension(0, 3), 10);
    Set(Kw::CompMiscFuncExt, 1, 6, 2, 0, 0, 0, 0);
    EXPECT_EQ(State().miscFct[1], 13) << "an extension of the other set";
    Set(Kw::CompMiscFunc, 0, 3);
    EXPECT_EQ(State().MiscExtension(0, 0), 0) << "the plain keyword clears the first extensions";
    EXPECT_EQ(State().MiscExtension(0, 3), 10);

    // A stored pair is put right by its check.
    _TTransi memory = State();
    memory.miscFct = {5, 5};
    Bytes stored = Pack(memory);
    Locked([&] { Transi().CheckExtra(stored, false); });
    EXPECT_THAT(Unpack<_TTransi>(stored).miscFct, testing::ElementsAre(0, 5));
}

TEST_F(SettingsTest, AllStopThatKeepsOnlyHalts)
{
    Cut(Comp::Key1);
    Select({Comp::BgndA, Comp::Key2});
    Set(Kw::TransitionType, 0, TransType::Wipe1);
    SetAutoTime(25);
    Auto();
    RunFields(10);
    const int amount = AmountOf(Comp::Key2);
    ASSERT_GT(amount, 0);

    Set(Kw::AllStop, kAllStopKeep);
    RunFields(10);
    EXPECT_FALSE(Param().GetAutoRun());
    EXPECT_EQ(AmountOf(Comp::Key2), amount);
    EXPECT_EQ(AmountOf(Comp::Key1), kFull);
    EXPECT_EQ(Param().GetNextTransition(), Comp::kBackgroundBits | Comp::Bit(Comp::Key2));
    EXPECT_EQ(State().type[Comp::Key2], TransType::Wipe1);

    Set(Kw::AllStop, 0);
    EXPECT_EQ(AmountOf(Comp::Key1), 0);
    EXPECT_EQ(AmountOf(Comp::Key2), 0);
    EXPECT_EQ(Param().GetNextTransition(), Comp::kBackgroundBits);
    EXPECT_EQ(State().type[Comp::Key2], TransType::Mix);
}

}  // namespace
}  // namespace test
