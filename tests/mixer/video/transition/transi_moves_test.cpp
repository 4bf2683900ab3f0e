// Cut, auto, fader and preview of one bank, from the panel to the board and back.
#include "mixer/application/settings/app_settings_keywords.h"
#include "mixer/core/objects/source_numbers.h"
#include "mixer/storage/state/state_areas.h"
#include "mixer/system/environment/environment_records.h"
#include "mixer/video/bank/me_misc_keywords.h"
#include "mixer/video/keyer/key_keywords.h"
#include "mixer/video/sources/input_keywords.h"
#include "mixer/video/tally/tally_keywords.h"
#include "mixer/video/tally/tally_table.h"
#include "mixer/video/transition/modes/mode_test.h"
#include "platform/kernel/clock.h"

#include <set>

namespace test {
namespace {

using namespace mixer;

// Drives one bank's transitions through a simulated panel and checks the outcome in three places:
// the values the panel is told, the bank's registers on the board and the transition parameters.
// Each test sets up a selection, a time or an option, starts a move by cut, auto or fader, lets
// fields run and then checks buses, keys and mix level. Time passes only as fields are run, and an
// auto takes two fields for each frame, so field counts are part of the expected results. The
// helpers cover what several tests share: counting fields up to a swap, giving an input a
// pre-roll, and turning tally bits back into input numbers.
class TransiMovesTest : public ModeTest
{
protected:
    static Target Option(MeMiscKeyword keyword) { return {kBank, kMeMiscCo, keyword}; }
    static bool Swapped() { return Param().GetPgmPstSwap() != 0; }
    int Program() { return panel->Read(Target{kBank, BankCo::Crossbar, CrossbarKeyword::Program}); }

    // Runs field by field until the buses have swapped.
    static int FieldsUntilSwap()
    {
        const bool before = Swapped();
        int fields = 0;
        // The limit of 200 keeps a swap that never comes from hanging the test. The result is then
        // 200, which fails the caller's comparison.
        for (; fields < 200 && Swapped() == before; ++fields) {
            RunFields(1);
        }
        return fields;
    }

    // The input's trigger counts a setting of another bank up.
    void GivePreRoll(int input, int fields)
    {
        // The command adds 1 to the counter each time the trigger fires, so the count runs on
        // through a whole test and callers expect 1, 2, 3 rather than a flag.
        panel->Set(Target{Cd::Input, input, InputKeyword::TriggerCommand},
                   Encode({ArgClass::Increment, kTriggerCounter, Pack(I16(1))}));
        panel->Set(Target{Cd::Input, input, InputKeyword::PrerollDuration}, U32(fields));
        panel->Set(Target{Cd::Input, input, InputKeyword::TriggerEnable}, 1);
        panel->Set(Option(MeMiscKeyword::EnableBusEvent), 0, 1);
    }

    static int TriggersFired()
    {
        // Reads the state field behind kTriggerCounter directly. The two must go on naming the
        // same setting, or the count stays still.
        return FindObject<CTransi>({Cd::PP, BankCo::Transi})->GetVideoState()->soft;
    }

    // Which of the two sources the red tally reports.
    std::vector<int> OnAir()
    {
        // The fields run here also count towards any auto in progress, so a test that calls this
        // in the middle of a move has to allow for five fields.
        RunFields(5);
        std::vector<int> inputs;
        const Bytes red = panel->ReadAll(Target{kTallyOverAll, TallyKeyword::TallyOut}).at(0);
        for (const int input : {kFirstSource, kSecondSource}) {
            const int bit = TallyPlaces()[FindTallyPlace({Cd::Input, std::uint8_t(input)}, 0)].bit;
            // Byte 0 is not part of the bits, hence the 1 that is added. For bit 10 this reads
            // byte 2 and shifts by 2. The operators bind as modulo, then shift, then mask.
            if ((red.at(1 + bit / 8) >> bit % 8 & 1) != 0) {
                inputs.push_back(input);
            }
        }
        return inputs;
    }

    // The inputs up to 12 that the tally of that colour reports.
    std::set<int> InputsOnAir(int colour = TALLY_TYPE_RED)
    {
        RunFields(5);
        std::set<int> inputs;
        for (const Bytes& bits : panel->ReadAll(Target{kTallyOverAll, TallyKeyword::TallyOut})) {
            // Byte 0 holds the colour of the record. Testing it in the loop condition skips a
            // record of another colour as a whole, so the order of the records does not matter.
            for (int input = 1; input <= 12 && bits.at(0) == colour; ++input) {
                const int bit = TallyPlaces()[FindTallyPlace({Cd::Input, std::uint8_t(input)}, 0)].bit;
                if ((bits.at(1 + bit / 8) >> bit % 8 & 1) != 0) {
                    inputs.insert(input);
                }
            }
        }
        return inputs;
    }

    void SeedTally(int colour, _TCmdDestObj object, std::uint8_t keyword)
    {
        const int place = FindTallyPlace(object, keyword);
        // A failed ASSERT leaves only this helper, not the test that called it, but the test is
        // still marked as failed.
        ASSERT_LT(place, 256);
        panel->Set(Target{kTallyCd, 1, TallyKeyword::TallyInIndex}, colour, place, 1);
    }

    void FillKeyers()
    {
        for (int keyer = 0; keyer < KEY_COUNT; ++keyer) {
            const std::uint8_t co = BankCo::Key1 + keyer;
            // Keyer 0 gets input 7, keyer 1 input 8 and so on, so an input number found in the
            // tally tells which keyer put it there.
            panel->Set(Target{kBank, co, KeyKeyword::FillSource},
                       _TVideoInputNumber{std::uint8_t(7 + keyer)});
        }
    }

    static constexpr Target kTriggerCounter{Cd::PP, BankCo::Transi, Kw::ColorWashSoftness};
};

TEST_F(TransiMovesTest, CutSwapsTheBusesAndTogglesTheSelectedKeyers)
{
    Select({Comp::BgndA, Comp::Key2});
    Cut();
    EXPECT_TRUE(HasSwapped());
    EXPECT_EQ(OnBoard(Bank().logCrossbar.presetSrc), CrossbarCode(kFirstSource));
    EXPECT_EQ(panel->Feedback(Target{kBank, BankCo::Crossbar, CrossbarKeyword::Program}), kSecondSource);
    // HasKey counts keyers from 0, so index 1 is Key2, the one that was selected, and index 0 is
    // Key1, which must stay off.
    EXPECT_TRUE(HasKey(kFrom, 1));
    EXPECT_FALSE(HasKey(kFrom, 0));
    EXPECT_EQ(Told(Kw::VCAmount, Comp::Key2), kFull);
    EXPECT_EQ(Told<std::uint16_t>(Kw::VisibleComponente), Comp::Bit(Comp::BgndA) | Comp::Bit(Comp::Key2));
    EXPECT_EQ(Told<std::uint32_t>(Kw::PanelSwitchPgmPst), panel->Address());

    // The selection outlives the cut, so the same cut again toggles Key2 back off and returns the
    // buses to their first position.
    Cut();
    EXPECT_FALSE(HasSwapped());
    EXPECT_FALSE(HasKey(kFrom, 1));
    EXPECT_EQ(Told(Kw::VCAmount, Comp::Key2), 0);
}

TEST_F(TransiMovesTest, CutWaitsForTheDominantField)
{
    for (const int dominance : {FIELD_1, FIELD_2}) {
        panel->Set(Target{kDefaultAppSettings, AppSettingsKeyword::FieldDominance}, dominance);
        const int dominant = dominance - FIELD_1;
        for (const bool early : {true, false}) {
            // Picks an odd or even number of fields so that the cut lands on the wanted field. If
            // the dominant field is current and the cut should come early, 3 fields move to the
            // other one; if the other field is current already, 2 fields come back to it.
            RunFields((os::sysClkField() == dominant) == early ? 3 : 2);
            const bool before = Swapped();
            panel->Event(To(Kw::Cut), 0);
            // On the dominant field the swap is there at once. On the other field it is still
            // pending and needs exactly one more field.
            EXPECT_EQ(Swapped() == before, early);
            if (early) {
                EXPECT_EQ(FieldsUntilSwap(), 1);
                EXPECT_EQ(os::sysClkField(), dominant);
            }
            RunFields(4);
            EXPECT_NE(HasSwapped(), before);
        }
    }
}

TEST_F(TransiMovesTest, AutoTakesTwoFieldsForEachFrameCountsDownAndSwapsOnce)
{
    SetAutoTime(25);
    Auto();
    // 25 frames make 50 fields, so fields 1 to 49 must show no swap and the 50th brings it. At
    // field 20 the mix stands near 20/50 of full and the countdown near 25 - 10 = 15.
    for (int field = 1; field < 50; ++field) {
        RunFields(1);
        ASSERT_FALSE(Swapped()) << "field " << field;
        if (field % 10 == 0) {
            EXPECT_NEAR(MixLevel(), kFullLevel * field / 50, 25);
            EXPECT_NEAR(Told(Kw::Countdown, 0), 25 - field / 2, 1);
        }
    }
    RunFields(1);
    EXPECT_TRUE(Swapped());

    RunFields(60);
    EXPECT_TRUE(HasSwapped());
    EXPECT_EQ(MixLevel(), 0);
    EXPECT_EQ(Told(Kw::Countdown, 0), 0);
    // The 60 extra fields would let a second swap show up. Two swaps would cancel out on the
    // buses, so the number of reports is checked as well.
    EXPECT_EQ(panel->Heard(To(Kw::PanelSwitchPgmPst)).size(), 1u);
}

TEST_F(TransiMovesTest, SecondStartHaltsAnAutoAndAThirdResumesIt)
{
    SetAutoTime(25);
    Auto();
    RunFields(20);
    Auto();
    Settle();
    const int halted = MixLevel();
    // 20 of 50 fields have run, which is 2/5 of the way. The third start therefore has about 30
    // fields left, not a new 50.
    EXPECT_NEAR(halted, kFullLevel * 2 / 5, 25);
    RunFields(60);
    EXPECT_EQ(MixLevel(), halted);
    EXPECT_FALSE(HasSwapped());

    Auto();
    EXPECT_NEAR(FieldsUntilSwap(), 30, 1);
    Settle();
    EXPECT_TRUE(HasSwapped());
}

TEST_F(TransiMovesTest, FaderThatPassesAnAutoTakesOver)
{
    SetAutoTime(100);
    Auto();
    RunFields(50);
    // After 50 of 200 fields the auto stands at a quarter. A fader position below that must not
    // pull the mix back.
    MoveFader({1000});
    EXPECT_GT(MixLevel(), kFullLevel / 4 - 10) << "the fader is still behind";
    MoveFader({kFull / 2});
    // 200 fields are the full length of the auto, so one that was still running would have ended
    // and swapped by now.
    RunFields(200);
    EXPECT_FALSE(HasSwapped());
    EXPECT_FALSE(Param().GetAutoRun());
    EXPECT_NEAR(MixLevel(), kFullLevel / 2, 1);

    MoveFader({kFull});
    EXPECT_TRUE(HasSwapped());
    EXPECT_EQ(Told(Kw::Countdown, 0), 0);
    EXPECT_EQ(MixLevel(), 0);
}

TEST_F(TransiMovesTest, FullStrokeInEitherDirectionSwapsOnceAndGoingBackDoesNot)
{
    Select({Comp::BgndA, Comp::Key1});
    MoveFader({kFull / 4});
    EXPECT_NEAR(MixLevel(), kFullLevel / 4, 1);
    EXPECT_NEAR(Told(Kw::VCAmount, Comp::BgndB), kFull / 4, 1);
    // One step short of the end does not complete the stroke, and the return to 0 leaves buses and
    // key as they were.
    MoveFader({kFull - 1, 0});
    EXPECT_FALSE(HasSwapped());
    EXPECT_FALSE(HasKey(kFrom));

    // The end position is sent twice to show that a repeated value does not swap the buses back.
    MoveFader({kFull / 2, kFull, kFull});
    EXPECT_TRUE(HasSwapped());
    EXPECT_TRUE(HasKey(kFrom));
    EXPECT_EQ(MixLevel(), 0);
    EXPECT_EQ(Told(Kw::FaderDirection), 0);

    // The fader now rests at its upper end, so the next stroke runs downwards: three quarters of
    // the travel means a quarter of the mix. Going back up to kFull cancels, while reaching 0
    // completes.
    MoveFader({kFull * 3 / 4});
    EXPECT_NEAR(MixLevel(), kFullLevel / 4, 1);
    MoveFader({kFull});
    EXPECT_TRUE(HasSwapped());
    MoveFader({kFull / 2, 0});
    EXPECT_FALSE(HasSwapped());
    EXPECT_FALSE(HasKey(kFrom));
}

TEST_F(TransiMovesTest, InactiveFaderComesBackAfterOneFullStroke)
{
    Set(Kw::FaderActive, 0);
    // Half a stroke moves nothing while the fader is inactive. Only reaching the far end turns it
    // active again.
    MoveFader({0, kFull / 2});
    EXPECT_EQ(MixLevel(), 0);
    MoveFader({kFull});
    EXPECT_EQ(panel->Read(To(Kw::FaderActive)), 1);
}

TEST_F(TransiMovesTest, TransitionPreviewLeavesProgramAloneAndRestoresTheKeys)
{
    // Key1 goes on air before the preview and is then selected together with Key2. The previewed
    // move would take Key1 off and bring Key2 on, so the checks at the end tell a restored state
    // from a kept one.
    Cut(Comp::Key1);
    Select({Comp::BgndA, Comp::Key1, Comp::Key2});
    Set(Kw::TransPVW, 1);
    MoveFader({kFull / 2});
    EXPECT_FALSE(ProgramShowsMix());
    EXPECT_EQ(Told(Kw::PVWMode), PVW_TRANSITION);
    EXPECT_EQ(Told(Kw::VCAmount, Comp::Key1), kFull);

    // The stroke is completed inside the preview, the case in which its result could leak into
    // program when the preview is switched off.
    MoveFader({kFull});
    Set(Kw::TransPVW, 0);
    EXPECT_FALSE(HasSwapped());
    EXPECT_TRUE(ProgramShowsMix());
    EXPECT_TRUE(HasKey(kFrom, 0));
    EXPECT_FALSE(HasKey(kFrom, 1));
    EXPECT_EQ(MixLevel(), 0);
}

TEST_F(TransiMovesTest, TallyShowsBothSourcesInAMixOneAfterItAndNoneAtBlack)
{
    // Puts the bank's output on the PP program bus, so that its sources count as on air for the
    // red tally.
    panel->Set(Target{Cd::PP, BankCo::Crossbar, CrossbarKeyword::Program}, IN_PROGRAM_PP + kBank);
    EXPECT_THAT(OnAir(), testing::ElementsAre(kFirstSource));
    MoveFader({kFull / 2});
    EXPECT_THAT(OnAir(), testing::ElementsAre(kFirstSource, kSecondSource));
    MoveFader({kFull});
    EXPECT_THAT(OnAir(), testing::ElementsAre(kSecondSource));

    Set(Kw::TransPVW, 1);
    MoveFader({kFull / 2});
    EXPECT_THAT(OnAir(), testing::ElementsAre(kSecondSource)) << "transition preview is not on air";
    MoveFader({kFull});
    Set(Kw::TransPVW, 0);

    SetAutoTime(25);
    Auto();
    EXPECT_THAT(OnAir(), testing::ElementsAre(kFirstSource, kSecondSource));
    // With the five fields that OnAir ran, this makes 55, enough for the 50 fields of the auto.
    // The buses swap back to the first source.
    RunFields(50);
    EXPECT_THAT(OnAir(), testing::ElementsAre(kFirstSource));

    Cut(Comp::FadeToBlack);
    EXPECT_THAT(OnAir(), testing::IsEmpty());
}

// A clean feed shows the keyers below its layer, the program all that it may show, and black nothing.
TEST_F(TransiMovesTest, TallyFollowsTheKeyersThatReachEachOutput)
{
    FillKeyers();
    for (int keyer = 0; keyer < KEY_COUNT; ++keyer) {
        Cut(Comp::OfKeyer(keyer));
    }
    const Target config{kBank, kMeMiscCo, MeMiscKeyword::SetMeOutputConfig};
    // Marks only the clean feed as red. The bank reaches the PP program bus further down, so the
    // first cases see nothing but this output.
    SeedTally(TALLY_TYPE_RED, {kBank, BankCo::Transi}, BankOutput::CleanFeed);

    struct Case
    {
        int function;
        std::set<int> onAir;
    };
    // The background counts in each case. The first function shows no keyer, the second shows
    // keyers 0 and 1 (inputs 7 and 8), the third keyer 0 alone (input 7).
    const Case cleanFeeds[] = {
        {OUT_FN_CLEAN, {kFirstSource}},
        {OUT_FN_CLEAN + 2, {kFirstSource, 7, 8}},
        {OUT_FN_CLEAN2 + 1, {kFirstSource, 7}},
    };
    for (const Case& c : cleanFeeds) {
        panel->Set(config, ME_OUT_CLEAN, c.function);
        EXPECT_EQ(InputsOnAir(), c.onAir) << c.function;
    }

    panel->Set(Target{Cd::PP, BankCo::Crossbar, CrossbarKeyword::Program}, IN_PROGRAM_PP + kBank);
    EXPECT_EQ(InputsOnAir(), (std::set{kFirstSource, 7, 8, 9, 10}));
    // Each option takes one keyer out of the program: this one the fourth (input 10), the next one
    // the third (input 9).
    Set(Kw::Key4NonReturn, 0);
    EXPECT_EQ(InputsOnAir(), (std::set{kFirstSource, 7, 8, 9}));
    Set(Kw::NonLayeredKey3, 0);
    EXPECT_EQ(InputsOnAir(), (std::set{kFirstSource, 7, 8}));
    Cut(Comp::FadeToBlack);
    EXPECT_EQ(InputsOnAir(), std::set<int>{});
}

// The look-ahead of a bank on air shows what the next transition leaves on air; after black that is the
// program picture.
TEST_F(TransiMovesTest, YellowTallyShowsWhatTheNextTransitionLeavesOnAir)
{
    FillKeyers();
    Cut(Comp::Key1);
    SeedTally(TALLY_TYPE_RED, {kBank, BankCo::Transi}, BankOutput::Program);
    using Comp::Bit;
    // Key1 (input 7) is on air at the start and a selected key toggles. With BgndA and Key2, the
    // second source comes, 7 stays and 8 joins. With Key1 alone, 7 goes and the background stays.
    // With BgndA, Key1 and Key3, 7 goes and 9 comes.
    const std::pair<int, std::set<int>> selections[] = {
        {Bit(Comp::BgndA) | Bit(Comp::Key2), {kSecondSource, 7, 8}},
        {Bit(Comp::Key1), {kFirstSource}},
        {Bit(Comp::BgndA) | Bit(Comp::Key1) | Bit(Comp::Key3), {kSecondSource, 9}},
    };
    for (const auto& [bits, onAir] : selections) {
        panel->Set(To(Kw::NextTransBits), U16(bits));
        EXPECT_EQ(InputsOnAir(TALLY_TYPE_YELLOW), onAir) << bits;
    }
    Cut(Comp::FadeToBlack);
    EXPECT_EQ(InputsOnAir(TALLY_TYPE_YELLOW), (std::set{kFirstSource, 7}));
}

TEST_F(TransiMovesTest, CutAndAutoWaitForThePreRollOfTheirSourceAndTheFaderDoesNot)
{
    // Without a dominant field a move need not wait for one, so the field counts below are exact.
    panel->Set(Target{kDefaultAppSettings, AppSettingsKeyword::FieldDominance}, FIELD_ANY);
    GivePreRoll(kSecondSource, 5);
    panel->Event(To(Kw::Cut), 0);
    EXPECT_EQ(TriggersFired(), 1);
    EXPECT_EQ(FieldsUntilSwap(), 5);
    Cut();
    EXPECT_FALSE(HasSwapped()) << "the other source has no pre-roll";

    SetAutoTime(5);
    Auto();
    // The pre-roll of 5 fields comes first, then 5 frames of auto at two fields each: 5 + 10 = 15.
    EXPECT_EQ(FieldsUntilSwap(), 15);
    EXPECT_EQ(TriggersFired(), 2);
    // Brings the second source back to preset, so that the fader move below starts towards the
    // input with the pre-roll.
    Cut();

    // The trigger still fires, but the mix follows the fader at once instead of waiting for the
    // pre-roll.
    MoveFader({1000, 2000});
    EXPECT_EQ(TriggersFired(), 3);
    EXPECT_GT(MixLevel(), 0);
}

TEST_F(TransiMovesTest, CoupledBankCutsOnceAfterAPreRoll)
{
    constexpr std::uint8_t kFollower = Cd::ME2;
    const Target followerProgram{kFollower, BankCo::Crossbar, CrossbarKeyword::Program};
    panel->Set(followerProgram, 7);
    panel->Set(Target{kFollower, BankCo::Crossbar, CrossbarKeyword::Preset}, 8);
    panel->Set(Target{kFollower, kMeMiscCo, MeMiscKeyword::MeCoupleTo}, kBank);
    GivePreRoll(kSecondSource, 5);
    Cut();
    RunFields(10);
    EXPECT_TRUE(HasSwapped());
    // The follower began with 7 on program and 8 on preset. One cut leaves 8 on program, while a
    // second one would have brought 7 back.
    EXPECT_EQ(panel->Read(followerProgram), 8);
}

TEST_F(TransiMovesTest, PreRollSearchEndsWhenTwoBanksFeedEachOther)
{
    // No keyword would allow this; a forced recall does.
    const auto force = [](std::uint8_t bank, int source) {
        auto* sources = static_cast<_TVideoInputNumber*>(
            CVideoState::GetInstance()->GetDataPointer({bank, BankCo::Crossbar}));
        sources[0] = sources[1] = {static_cast<std::uint8_t>(source)};
    };
    GivePreRoll(kSecondSource, 5);
    Locked([&] {
        // Each bank now takes the other's program as its source. A search that simply followed
        // sources to their feeds would go round without end, so returning at all is half of the
        // check.
        force(kBank, IN_PROGRAM_PP + Cd::ME2);
        force(Cd::ME2, IN_PROGRAM_PP + kBank);
        CScheduleDelay schedule;
        EXPECT_EQ(Transi().SearchForExecutionDelay(Comp::Master, false, &schedule, false), 0);
    });
}

TEST_F(TransiMovesTest, ProgramCrosspointAbortsAndDropsKeysOnlyWhereTheOptionsSaySo)
{
    const Target program{kBank, BankCo::Crossbar, CrossbarKeyword::Program};
    panel->Set(Option(MeMiscKeyword::TransitionAbort), 1);
    // With the value 1, a program crosspoint drops Key1 and leaves Key2 on, as the last two checks
    // show.
    panel->Set(Option(MeMiscKeyword::KeyDrop), 1);
    Cut(Comp::Key1);
    Cut(Comp::Key2);
    Cut();
    EXPECT_TRUE(HasKey(kFrom, 0)) << "the transition's own swap drops nothing";

    SetAutoTime(25);
    Auto();
    RunFields(10);
    panel->Set(program, 9);
    // 40 of the auto's 50 fields were left. Running 60 shows that it was aborted and not merely
    // slowed or paused.
    RunFields(60);
    EXPECT_EQ(Program(), 9);
    EXPECT_EQ(MixLevel(), 0);
    EXPECT_FALSE(HasKey(kFrom, 0));
    EXPECT_TRUE(HasKey(kFrom, 1));
}

TEST_F(TransiMovesTest, BankThatExtendsTheDownstreamKeysMovesWithTheirBankAndHasNoBackgrounds)
{
    CTransiCoreParam& preset = *FindObject<CTransi>({Cd::PP, BankCo::Transi})->GetTransiCoreParam();
    // Both sides of the link are needed: the PP core names this bank, and the bank's own parameter
    // marks it as the extension.
    preset.SetDskOption(kBank);
    preset.SetDskOptionEnable(true);
    Param().SetDskOption(kDskExtension);
    Select({Comp::BgndA, Comp::Key1});
    // Asks for the background once more through a single component. The mask read next must still
    // hold Key1 alone.
    Set(Kw::NextTrans, Comp::BgndA, 1);
    EXPECT_EQ(Told<std::uint16_t>(Kw::NextTransBits), Comp::Bit(Comp::Key1));

    panel->Event(Target{Cd::PP, BankCo::Transi, Kw::Cut}, 0);
    RunFields(5);
    EXPECT_TRUE(HasKey(kFrom));
    EXPECT_FALSE(HasSwapped());
}

TEST_F(TransiMovesTest, HalfBankThatSharesOnlyMovesIgnoresPreviewAndMethod)
{
    auto* half = static_cast<CHalfMeCoupleIfc*>(Transi().GetInterface(CHalfMeCoupleIfc::kInterfaceId));
    // Takes the operation as a member pointer, so each half-bank call goes through the same steps:
    // fill the message, call under the lock, then let the bank settle after the lock is released.
    const auto send = [&](void (CHalfMeCoupleIfc::*operation)(CVideoObjectMsg&), EArgClass argClass,
                          const Bytes& value) {
        CVideoObjectMsg msg;
        msg.argumentClass = argClass;
        msg.data = value;
        Locked([&] { (half->*operation)(msg); });
        Settle();
    };
    Param().SetHalfMeCoupledMode(HALF_ME_MOVES_ONLY);
    send(&CHalfMeCoupleIfc::TransPvw, AC_ABSOLUTE, {1});
    send(&CHalfMeCoupleIfc::TransMethod, AC_ABSOLUTE, {0, TransMethod::Via});
    EXPECT_EQ(Param().GetMethod(0), TransMethod::Direct);
    // The swap also shows that the preview request was ignored, since a cut in transition preview
    // would have left program alone.
    send(&CHalfMeCoupleIfc::Cut, AC_EVENT, {0});
    EXPECT_TRUE(HasSwapped());

    Param().SetHalfMeCoupledMode(HALF_ME_PARALLEL);
    send(&CHalfMeCoupleIfc::TransPvw, AC_ABSOLUTE, {1});
    EXPECT_EQ(Told(Kw::TransPVW), 1);
}

TEST_F(TransiMovesTest, AllStopClearsTheBankAndLeavesItWorking)
{
    Cut(Comp::Key1);
    Select({Comp::BgndA, Comp::Key2});
    Auto();
    RunFields(10);
    Set(Kw::AllStop, 0);
    RunFields(60);
    EXPECT_FALSE(HasSwapped());
    EXPECT_FALSE(HasKey(kFrom));
    EXPECT_EQ(MixLevel(), 0);
    // The all-stop also resets the selection. Key2 is gone from it and only the backgrounds
    // remain.
    EXPECT_EQ(Told<std::uint16_t>(Kw::NextTransBits), Comp::kBackgroundBits);
    Cut();
    EXPECT_TRUE(HasSwapped());
}

// A move of single components ends with the all-stop, whether it keeps the amounts or not.
TEST_F(TransiMovesTest, AllStopEndsTheMovesOfSingleComponents)
{
    for (const int keep : {0, int(kAllStopKeep)}) {
        SCOPED_TRACE(keep);
        const bool swapped = HasSwapped();
        SetAutoTime(25, Comp::BgndA);
        SetAutoTime(25, Comp::Key1);
        Auto(Comp::BgndA);
        Auto(Comp::Key1);
        RunFields(10);
        // Makes sure that a component move is really running, as the checks after the stop would
        // otherwise pass without testing anything.
        ASSERT_NE(Param().GetDskAutoRun(), 0);
        Set(Kw::AllStop, keep);
        // The amount is taken right after the stop and compared 60 fields later. That is longer
        // than the 50 fields of the move, so a ramp still running would change it.
        const int key = Param().GetCompAmount(Comp::Key1);
        RunFields(60);
        EXPECT_EQ(HasSwapped(), swapped);
        EXPECT_EQ(Param().GetCompAmount(Comp::Key1), key);
        EXPECT_EQ(Param().GetDskAutoRun(), 0);
        Set(Kw::AllStop, 0);
    }
}

TEST_F(TransiMovesTest, SelectionTimesAndKeysOnAirSurviveARestart)
{
    Cut(Comp::Key1);
    Cut();
    Select({Comp::BgndA, Comp::Key2});
    Set(Kw::TransitionType, 0, TransType::Wipe1);
    SetAutoTime(12);
    Set(Kw::TransPVW, 1);
    MoveFader({kFull / 2});
    Restart(By::PowerCycle);

    // The selection was made with BgndA only but reads back with all of kBackgroundBits set.
    EXPECT_EQ(panel->Read<std::uint16_t>(To(Kw::NextTransBits)),
              Comp::kBackgroundBits | Comp::Bit(Comp::Key2));
    EXPECT_EQ(panel->ReadAll(To(Kw::AutoTime)).at(0), Pack(0, U16(12)));
    EXPECT_EQ(panel->ReadAll(To(Kw::TransitionType)).at(Comp::BgndA), Pack(Comp::BgndA, TransType::Wipe1));
    EXPECT_EQ(panel->Read(To(Kw::TransPVW)), 0);
    EXPECT_TRUE(HasSwapped());
    EXPECT_TRUE(HasKey(kFrom, 0));
    EXPECT_FALSE(HasKey(kFrom, 1));
    EXPECT_EQ(MixLevel(), 0) << "the previewed move must not come on air";

    Auto();
    // The stored 12 frames are in force and not just readable: 24 fields up to the swap.
    EXPECT_EQ(FieldsUntilSwap(), 24);
}

TEST_F(TransiMovesTest, AKeyFadesOnByItselfWhileTheBankStandsStill)
{
    SetAutoTime(10, Comp::Key2);
    Auto(Comp::Key2);
    // 10 of 20 fields bring the key to about half. It already counts as on program during the
    // ramp, not only at its end.
    RunFields(10);
    EXPECT_NEAR(Told(Kw::VCAmount, Comp::Key2), kFull / 2, kFull / 10);
    EXPECT_GT(Told(Kw::Countdown, Comp::Key2), 0);
    EXPECT_TRUE(HasKey(kFrom, 1));
    EXPECT_EQ(MixLevel(), 0);

    RunFields(15);
    EXPECT_EQ(Told(Kw::VCAmount, Comp::Key2), kFull);
    EXPECT_EQ(Told(Kw::Countdown, Comp::Key2), 0);
    EXPECT_TRUE(HasKey(kFrom, 1));
    EXPECT_FALSE(HasSwapped());
    EXPECT_EQ(Told(Kw::VCAmount, Comp::BgndB), 0) << "the backgrounds stand";
}

TEST_F(TransiMovesTest, TransitionViaBlackStopsAtBlackAndEndsOnTheSecondStroke)
{
    Set(Kw::TransMethod, 0, TransMethod::Via2);
    MoveFader({kFull / 2});
    EXPECT_NEAR(MixLevel(), kFullLevel / 2, 1);
    EXPECT_EQ(Background(kTo), Channel::kMatte);

    MoveFader({kFull});
    // Lets the bank stand between the strokes, to show that black holds by itself and the second
    // half does not start without the fader.
    RunFields(20);
    EXPECT_FALSE(HasSwapped());
    EXPECT_EQ(Background(kFrom), Channel::kMatte) << "program is black between the strokes";
    EXPECT_EQ(MixLevel(), 0);
    EXPECT_EQ(Param().GetBlackPresetPhase(), BlackPhase::FromBlack);

    // The second stroke runs downwards from kFull, so the swap comes at 0. Only this stroke mixes
    // from black to the preset source.
    MoveFader({kFull / 2});
    EXPECT_NEAR(MixLevel(), kFullLevel / 2, 1);
    EXPECT_EQ(Background(kTo), Channel::kPreset);
    EXPECT_FALSE(HasSwapped());
    MoveFader({0});
    EXPECT_TRUE(HasSwapped());
    EXPECT_EQ(Background(kFrom), Channel::kProgram);
    EXPECT_EQ(MixLevel(), 0);
    EXPECT_EQ(Param().GetBlackPresetPhase(), BlackPhase::Off);
    EXPECT_EQ(panel->Heard(To(Kw::PanelSwitchPgmPst)).size(), 1u);

    // The one-stroke method passes black in the middle of the same stroke.
    Set(Kw::TransMethod, 0, TransMethod::Via);
    // Each half of the travel is a complete mix here. A quarter of the stroke is half of the way
    // into black, and three quarters is half of the way out of it.
    MoveFader({kFull / 4});
    EXPECT_NEAR(MixLevel(), kFullLevel / 2, 1);
    EXPECT_EQ(Background(kTo), Channel::kMatte);
    MoveFader({kFull * 3 / 4});
    EXPECT_EQ(Background(kFrom), Channel::kMatte);
    EXPECT_EQ(Background(kTo), Channel::kPreset);
    MoveFader({kFull});
    EXPECT_FALSE(HasSwapped()) << "swapped back";
    EXPECT_EQ(Background(kFrom), Channel::kProgram);
}

TEST_F(TransiMovesTest, FadeToBlackOverridesARunningMix)
{
    panel->Set(Target{Cd::PP, BankCo::Crossbar, CrossbarKeyword::Program}, IN_PROGRAM_PP + kBank);
    SetAutoTime(25);
    Auto();
    RunFields(20);
    EXPECT_THAT(OnAir(), testing::ElementsAre(kFirstSource, kSecondSource));
    // 20 of 50 fields have run, so both sources are on air when black covers them. The level goes
    // to full against matte whatever the mix had reached.
    Cut(Comp::FadeToBlack);
    EXPECT_EQ(Background(kTo), Channel::kMatte);
    EXPECT_EQ(MixLevel(), kFullLevel);
    EXPECT_THAT(OnAir(), testing::IsEmpty());

    // The mix ends beneath the black.
    RunFields(40);
    EXPECT_TRUE(HasSwapped());
    EXPECT_EQ(MixLevel(), kFullLevel);
    EXPECT_THAT(OnAir(), testing::IsEmpty());

    // Lifting black reveals the result of the mix that ended beneath it: the second source, with
    // the level back at 0.
    Cut(Comp::FadeToBlack);
    EXPECT_EQ(MixLevel(), 0);
    EXPECT_THAT(OnAir(), testing::ElementsAre(kSecondSource));
}

TEST_F(TransiMovesTest, SwitchingPreviewOffWhenItIsOffChangesNothing)
{
    // A preview session leaves its saved program behind.
    Set(Kw::TransPVW, 1);
    MoveFader({kFull / 2, kFull});
    Set(Kw::TransPVW, 0);
    Select({Comp::BgndA, Comp::Key1});
    // Swaps the buses and brings Key1 on, so the bank now differs from the program saved by the
    // preview. A wrong restore would therefore show.
    Cut();
    ASSERT_TRUE(HasKey(kFrom, 0));
    // Compares the whole state byte for byte, which also catches changes that none of the single
    // checks would notice.
    const Bytes before = Pack(*Transi().GetVideoState());

    Set(Kw::TransPVW, 0);
    EXPECT_EQ(Pack(*Transi().GetVideoState()), before);
    EXPECT_TRUE(HasKey(kFrom, 0));
    EXPECT_TRUE(HasSwapped());
    // The fader was left at kFull, so this is half a stroke downwards, and it has to act on
    // program and not on preview.
    MoveFader({kFull / 2});
    EXPECT_TRUE(ProgramShowsMix()) << "the fader still works on program";
}

TEST_F(TransiMovesTest, LeavingPreviewStopsARampOfKeysAlone)
{
    Set(Kw::TransPVW, 1);
    // With no background selected, this ramp moves no bus, so a stop that looked only at the
    // backgrounds would miss it.
    Select({Comp::Key1});
    SetAutoTime(25);
    Auto();
    RunFields(20);
    ASSERT_TRUE(Param().GetAutoRun());

    Set(Kw::TransPVW, 0);
    EXPECT_FALSE(Param().GetAutoRun());
    EXPECT_EQ(Told(Kw::Countdown, 0), 0);
    // 30 fields of the ramp were left, so a ramp that went on unseen would have put Key1 on air
    // within these 60.
    RunFields(60);
    EXPECT_FALSE(HasKey(kFrom, 0));
    EXPECT_FALSE(Param().GetAutoRun());
    Auto();
    RunFields(60);
    EXPECT_TRUE(HasKey(kFrom, 0)) << "a new auto runs";
}

}  // namespace
}  // namespace test
