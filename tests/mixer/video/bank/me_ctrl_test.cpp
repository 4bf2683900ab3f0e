/*
 * Checks how the state of a bank's transition ends up in the mixer registers of the simulated
 * board and in the blend amount. Some tests go through panel cuts, autos and the fader; others
 * call the bank control directly by Control, which finishes with Drive and runs one field so that
 * the result can be read. The readers decode the registers per path, and the blend mixes from path
 * A to path B. Keys are looked up by stage for the path bits and by keyer for opacity and effect,
 * and StageOf converts a keyer to its stage.
 */
#include "mixer/video/bank/control/me_ctrl.h"
#include "mixer/video/bank/control/me_ctrl_driver.h"

#include "bank_test.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/video/bank/bridges/me_ctrl_com.h"
#include "mixer/video/transition/object/transi.h"
#include "mixer/video/wipe/drivers/transition_wipe_driver.h"
#include "support/mixer/registers.h"

namespace mixer {
namespace {

using Kw = TransiKeyword;
using test::OnBoard;

constexpr int kBank = 1;

// One value for each of the paths A, B and C.
using Paths = std::array<int, 3>;

constexpr Paths kOnAllPaths{0, 0, 0};
constexpr Paths kOnNoPath{1, 1, 1};

// Reads the simulated board, not the register images.
class MixerTest : public BankTest
{
protected:
    static const BFD_MIXER_TimeSlice& Slice(int slice)
    {
        return test::Map().logME[kBank].logTransi.timeslice[slice];
    }

    template <typename Register>
    static Paths Bits(Register* BFD_MIXER_TimeSlice::*member, int shift, int mask)
    {
        // One slice per path holds the same register. The shift binds tighter than the mask, so
        // the value is shifted down first and then cut to the field.
        const auto of = [&](int path) { return OnBoard(Slice(path).*member) >> shift & mask; };
        return {of(0), of(1), of(2)};
    }

    // Four stages of three bits fill bits 0 to 11 for the fills, which puts the background at bit
    // 12.
    static Paths Background() { return Bits(&BFD_MIXER_TimeSlice::ctrl_0C, 12, 7); }
    static Paths Bypass(int stage) { return Bits(&BFD_MIXER_TimeSlice::ctrl_02, 8 + 2 * stage, 1); }
    static Paths Fill(int stage) { return Bits(&BFD_MIXER_TimeSlice::ctrl_0C, 3 * stage, 7); }
    static Paths KeyChannel(int stage) { return Bits(&BFD_MIXER_TimeSlice::ctrl_0E, 3 * stage, 7); }
    static int Opacity(int keyer) { return OnBoard(Slice(keyer).rwCutOpacity); }
    // The bit is inverted: clear means through the effect.
    static bool GoesThroughEffect(int keyer) { return (OnBoard(Slice(keyer).ctrl_10) & 0x200) == 0; }
    static int Outputs() { return OnBoard(Slice(0).ctrl_12) & 0xFF; }
    // The amount from 0 to 1 is scaled to 1024, so a fader at 8192 of 32767 reads 256.
    static int Blend()
    {
        return static_cast<int>(
            1024 * CTransitionWipeDriver::GetInstance({kBank, BankCo::Transi})->GetTransitionAmount());
    }

    static int StageOf(int keyer) { return CMeCtrl::Find(kBank)->GetState()->key[keyer].assign; }

    // Past the transition, straight to the bank control.
    static void Control(const std::function<void(CMeCtrlInterface&)>& calls)
    {
        Locked([&] {
            CMeCtrlInterface& mixer = *CMeCtrl::Find(kBank)->GetInterface();
            calls(mixer);
            mixer.Drive();
        });
        RunFields(1);
    }

    void Fader(int position)
    {
        panel->Set(Transi(kBank, Kw::Fader), I16(position));
        Settle();
    }
};

// Program from the transition and preview from path B; program from path A and preview from the transition.
constexpr int kUsualOutputs = 0x66;
constexpr int kTransitionOnPreview = 0x88;

TEST_F(MixerTest, AMixTakesOneKeyOffAndAnotherOnAndLeavesAThird)
{
    Cut(kBank, Comp::Key1);
    Cut(kBank, Comp::Key3);
    // Key 1 is on and selected, so it leaves; key 2 is off and selected, so it enters; key 3 is on
    // and not selected, so it stays.
    panel->Set(Transi(kBank, Kw::NextTransBits),
               U16(Comp::kBackgroundBits | Comp::Bit(Comp::Key1) | Comp::Bit(Comp::Key2)));
    Fader(0);
    Fader(8192);

    EXPECT_EQ(Background(), (Paths{0, 1, 5}));
    EXPECT_EQ(Outputs(), kUsualOutputs);
    EXPECT_NEAR(Blend(), 256, 1);
    EXPECT_EQ(Bypass(StageOf(0)), (Paths{0, 1, 0}));
    EXPECT_EQ(Bypass(StageOf(1)), (Paths{1, 0, 0}));
    EXPECT_EQ(Bypass(StageOf(2)), kOnAllPaths);
    EXPECT_EQ(Bypass(StageOf(3)), kOnNoPath);
    EXPECT_EQ(KeyChannel(StageOf(2)), (Paths{2, 2, 2}));
    EXPECT_EQ(Fill(StageOf(2)), (Paths{2, 2, 2}));
    EXPECT_EQ(Opacity(2), 1024);

    // The keys stay selected, so the preview shows the way back.
    Fader(VC_AMOUNT_MAX);
    EXPECT_EQ(Blend(), 0);
    EXPECT_EQ(Bypass(StageOf(0)), (Paths{1, 0, 0}));
    EXPECT_EQ(Bypass(StageOf(1)), (Paths{0, 1, 0}));
    Restart();
    EXPECT_EQ(Bypass(StageOf(1)), (Paths{0, 1, 0}));
    EXPECT_EQ(Bypass(StageOf(2)), kOnAllPaths);
}

TEST_F(MixerTest, AKeyThatFadesByItselfChangesItsOpacityOnBothPaths)
{
    // A time of 10 lasts about twenty fields: after 11 the opacity is near half of 1024, after 26
    // it is full. The blend stays 0, because the key does not use the paths to fade.
    panel->Set(Transi(kBank, Kw::AutoTime), Comp::Key2, U16(10));
    panel->Event(Transi(kBank, Kw::StartAuto), Comp::Key2);
    RunFields(11);
    EXPECT_EQ(Bypass(StageOf(1)), kOnAllPaths);
    EXPECT_NEAR(Opacity(1), 512, 110);
    EXPECT_EQ(Blend(), 0);
    RunFields(15);
    EXPECT_EQ(Bypass(StageOf(1)), kOnAllPaths);
    EXPECT_EQ(Opacity(1), 1024);
}

TEST_F(MixerTest, APureVovTransitionFadesOnlyKeysAndAllOfThemThroughTheEffect)
{
    constexpr auto V = TransType::Vov;
    constexpr auto M = TransType::Mix;
    // The first two rows are pure: the fading keys are all Vov, and the Mix type of a key at rest
    // does not count. The others fail in turn because a Mix key fades too, because the background
    // fades, and because of a key in COMP_IN_FADE_OUT.
    const struct
    {
        EComponentStatus background;
        std::array<EComponentStatus, KEY_COUNT> keys;
        std::array<std::uint8_t, KEY_COUNT> types;
        bool pure;
    } cases[] = {
        {COMP_IN, {COMP_FADE_IN, COMP_OUT, COMP_IN, COMP_OUT}, {V, M, M, M}, true},
        {COMP_OUT, {COMP_FADE_OUT, COMP_OUT, COMP_OUT, COMP_FADE_IN}, {V, M, M, V}, true},
        {COMP_IN, {COMP_FADE_IN, COMP_FADE_OUT, COMP_OUT, COMP_OUT}, {V, M, M, M}, false},
        {COMP_FADE_OUT, {COMP_FADE_IN, COMP_OUT, COMP_OUT, COMP_OUT}, {V, V, V, V}, false},
        {COMP_IN, {COMP_IN, COMP_OUT, COMP_OUT, COMP_IN_FADE_OUT}, {V, V, V, V}, false},
    };
    for (const auto& c : cases) {
        Control([&](CMeCtrlInterface& mixer) {
            mixer.SetComponentStatus(Comp::BgndA, c.background);
            for (int keyer = 0; keyer < KEY_COUNT; ++keyer) {
                mixer.SetComponentStatus(Comp::OfKeyer(keyer), c.keys[keyer]);
                mixer.SetTransitionType(Comp::OfKeyer(keyer), c.types[keyer]);
            }
            EXPECT_EQ(CMeCtrl::Find(kBank)->GetDriver()->IsPureVovTransition(), c.pure)
                << "background " << int{c.background} << ", key 1 " << int{c.keys[0]};
        });
    }
    // A background that is out is no state for the mixer's background channel.
    ExpectError("DrvChannel");
}

TEST_F(MixerTest, FadeToBlackMixesToAnEmptyMattePath)
{
    Cut(kBank, Comp::Key1);
    Cut(kBank, Comp::FadeToBlack);
    // Path B gets channel 4, the matte, and loses the key; at 1024 the blend shows B alone.
    EXPECT_EQ(Background()[1], 4);
    EXPECT_EQ(Bypass(StageOf(0)), (Paths{0, 1, 0}));
    EXPECT_EQ(Blend(), 1024);
    EXPECT_EQ(Outputs(), 0x22);
    Cut(kBank, Comp::FadeToBlack);
    EXPECT_EQ(Blend(), 0);
    EXPECT_EQ(Outputs(), kUsualOutputs);
}

TEST_F(MixerTest, TheBackgroundsOfATransitionViaBlack)
{
    const struct
    {
        EComponentStatus status;
        std::uint8_t phase;
        std::uint8_t via;
        Paths backgrounds;
    } cases[] = {
        {COMP_IN, BlackPhase::ToBlack, BlackPresetVia::Black, {0, 0, 0}},
        {COMP_FADE_OUT, BlackPhase::ToBlack, BlackPresetVia::White, {0, 4, 5}},
        {COMP_FADE_OUT, BlackPhase::FromBlack, BlackPresetVia::Video, {2, 1, 5}},
        {COMP_IN_FADE_OUT, BlackPhase::BackToBlack, BlackPresetVia::Video, {0, 2, 0}},
    };
    for (const auto& c : cases) {
        Control([&](CMeCtrlInterface& mixer) {
            mixer.SetComponentStatus(Comp::BgndA, c.status);
            mixer.SetBlackPresetPhase(c.phase);
            mixer.SetBlackPresetVia(c.via);
        });
        EXPECT_EQ(Background(), c.backgrounds) << "phase " << int{c.phase};
    }
}

TEST_F(MixerTest, EachPreviewModeShowsItsKeyAloneOnPathB)
{
    const struct
    {
        int mode;
        int background, fill, key, cursor;
    } cases[] = {{PVW_KEY2, 0, 1, 1, 0},
                 {PVW_KEY2 + 1, 4, 4, 1, 0},
                 {PVW_KEY2 + 2, 0, 1, 5, 1024},
                 {PVW_KEY2 + 3, 0, 4, 1, 0}};  // a mask shows as the key signal does
    Cut(kBank, Comp::Key1);
    for (const auto& c : cases) {
        Control([&](CMeCtrlInterface& mixer) { mixer.SetPreviewMode(c.mode); });
        SCOPED_TRACE(c.mode);
        // Key 1 is on air but must be gone from path B, and key 2, which is not on air, must
        // appear there and nowhere else.
        EXPECT_EQ(Bypass(StageOf(0)), (Paths{0, 1, 0}));
        EXPECT_EQ(Bypass(StageOf(1)), (Paths{1, 0, 1}));
        EXPECT_EQ(Background()[1], c.background);
        EXPECT_EQ(Fill(StageOf(1))[1], c.fill);
        EXPECT_EQ(KeyChannel(StageOf(1))[1], c.key);
        EXPECT_EQ(OnBoard(Slice(1).rwBitmapOpacity), c.cursor);
    }
    Control([](CMeCtrlInterface& mixer) { mixer.SetPreviewMode(PVW_TRANSITION); });
    EXPECT_EQ(Outputs(), kTransitionOnPreview);
    EXPECT_THAT(TakeErrors(), testing::IsEmpty());
}

TEST_F(MixerTest, AKeyThatChangesItsPlaceTakesTheBorderAndABadListChangesNothing)
{
    Control([](CMeCtrlInterface& mixer) {
        mixer.SetKeyAssign({0, 1, 2, 3});
        mixer.SetKeyAssignPvw({0, 3, 2, 1});
        // The 4 is out of range and the whole list is refused: its leading 1 would otherwise show
        // in stage 0, which still fills from 0.
        mixer.SetKeyAssign({1, 0, 2, 4});
    });
    ExpectError("!( keyAssign[3]>3)");
    // Stage 1 carries keyer 1 on paths A and C, but keyer 3 on B, the path that follows the
    // preview list.
    EXPECT_EQ(KeyChannel(1), (Paths{1, 3, 1}));
    EXPECT_EQ(Fill(1), (Paths{1, 3, 5}));
    EXPECT_EQ(Fill(0), (Paths{0, 0, 0}));
}

TEST_F(MixerTest, TheBankOptionsChooseCleanFeedAndBlanking)
{
    // The function number picks one bit of a five-bit field: 5 gives bit 0, 8 gives bit 3, 9 gives
    // bit 4. 14 selects none.
    for (const auto& [function, select] : {std::pair{5, 0x01}, {8, 0x08}, {9, 0x10}, {14, 0}}) {
        panel->Set(Options(kBank, MeMiscKeyword::SetMeOutputConfig), ME_OUT_CLEAN, function);
        Settle();
        EXPECT_EQ(OnBoard(test::Map().logME[kBank].logTransi.mixCtrl_1C) >> 9 & 0x1F, select) << function;
    }
    const auto ancillarySource = [] { return OnBoard(Slice(0).ctrl_10) & 7; };
    // Only bit 3 decides: alone it switches the source to 4, and with the other eight bits set but
    // this one clear the source goes to 0.
    Control([](CMeCtrlInterface& mixer) { mixer.SetVIntervalBlack(0b001'000); });
    EXPECT_EQ(ancillarySource(), 4);
    Control([](CMeCtrlInterface& mixer) { mixer.SetVIntervalBlack(0b111'110'111); });
    EXPECT_EQ(ancillarySource(), 0);
}

TEST_F(MixerTest, AKeyEntersTheEffectAfterTheLoopDelayUnlessItIsWithdrawn)
{
    const auto request = [](bool on) {
        Control([on](CMeCtrlInterface& mixer) { mixer.SetComponentVov(Comp::Key2, on); });
    };
    Control([](CMeCtrlInterface& mixer) { mixer.SetLoopDelayTime(5); });
    request(true);
    // With the field that Control runs, three have passed here, fewer than the delay of 5; after
    // four more it is over.
    RunFields(2);
    EXPECT_FALSE(GoesThroughEffect(1));
    RunFields(4);
    EXPECT_TRUE(GoesThroughEffect(1));

    // The last request wins: the one in between is still waiting for its delay when it is
    // withdrawn, so ten fields later the key is still outside the effect.
    request(false);
    request(true);
    request(false);
    RunFields(10);
    EXPECT_FALSE(GoesThroughEffect(1));
    Cut(kBank, Comp::Key2);
    EXPECT_EQ(Bypass(StageOf(1)), kOnAllPaths);
}

TEST_F(MixerTest, AKeyThatComesInThroughTheEffectIsHiddenForTheLoopDelay)
{
    // The bank's transform master is its effect and sets a loop delay at the start, so the key has to be in
    // the effect's path before it fades in.
    Control([](CMeCtrlInterface& mixer) {
        mixer.SetLoopDelayTime(4);
        mixer.SetComponentVov(Comp::Key2, 1);
    });
    RunFields(4);
    ASSERT_TRUE(GoesThroughEffect(1));
    Control([](CMeCtrlInterface& mixer) {
        mixer.SetTransitionType(Comp::Key2, TransType::Vov);
        mixer.SetComponentStatus(Comp::Key2, COMP_FADE_IN);
        mixer.SetComponentAmount(Comp::Whole, 100);
    });
    // During the delay the key is off each path and out of the effect; both must have changed once
    // the four fields are over.
    EXPECT_EQ(Bypass(StageOf(1)), kOnNoPath);
    EXPECT_FALSE(GoesThroughEffect(1));
    RunFields(5);
    EXPECT_EQ(Bypass(StageOf(1)), kOnAllPaths);
    EXPECT_TRUE(GoesThroughEffect(1));
}

TEST_F(MixerTest, TheWholeAmountRunsFromItsOnPointTowardsAnEndOrTheLimit)
{
    constexpr Amount kFull = VC_AMOUNT_MAX;
    // Without a limit, going from the on point (10000, 20000) back to transition 5000 halves the
    // amount to 10000. With limit 8000 and the amount on the limit, it runs to lowest: from (0,
    // 8000), 2000 of 8000 gives 6000, and with lowest at full, half way gives 8000 + 24767 / 2 =
    // 20383. An amount off the limit heads for the limit instead: from (2000, 20000) back to 1000
    // it is 20000 - 12000 / 2 = 14000.
    const struct
    {
        Amount limit;  // 0: none
        Amount lowest, transOn, amountOn, transition, amount;
    } cases[] = {
        {0, 0, 10000, 20000, kFull, kFull}, {0, 0, 10000, 20000, 5000, 10000},
        {8000, 0, 0, 8000, 2000, 6000},     {8000, kFull, 0, 8000, 4000, 20383},
        {8000, 0, 8000, 8000, 2001, 2001},  {8000, kFull, 8000, 8000, 0, kFull},
        {8000, 0, 0, kFull, 8000, 8000},    {8000, 0, 8000, 0, 6000, 2000},
        {8000, 0, 2000, 4000, 5000, 6000},  {8000, 0, 2000, 20000, 1000, 14000},
    };
    CTransiCoreParam& param = *FindObject<CTransi>({kBank, BankCo::Transi})->GetTransiCoreParam();
    Locked([&] {
        for (const auto& c : cases) {
            param.SetLimitFlag(c.limit != 0);
            param.SetLimit(c.limit);
            param.SetLimitAmountMin(c.lowest, Comp::Whole);
            param.SetOnPoint(c.transOn, c.amountOn, Comp::Whole);
            param.SetTransition(c.transition);
            param.GetMeInterface()->Actuate();
            EXPECT_EQ(CMeCtrl::Find(kBank)->GetState()->ats.amount, c.amount) << "case " << &c - cases;
        }
    });
}

TEST_F(MixerTest, TheShellShowsAndTracesTheChosenBank)
{
    Cut(kBank, Comp::Key1);
    EXPECT_EQ(ShellValue("MeCtrlSetAsync 1,5,1"), -1);
    Shell("MeCtrlSetAsync 1,2,1");
    Shell("MeCtrlSelect 1");
    // Bank 4 is refused and bank 1 stays chosen, since the delay of 7 set below shows up in the
    // state of MECTRL1.
    EXPECT_THAT(Shell("MeCtrlSelect 4"), HasSubstr("select a ME[no]"));
    Shell("MeCtrlTrace 1");
    EXPECT_THAT(Shell("MeCtrlSetDelayTime 7"), HasSubstr("SetLoopDelayTime( ticks=7)"));
    Shell("MeCtrlTrace 0");

    const std::string state = Shell("ShowState \"MECTRL1\"");
    for (const char* text :
         {"delay  =  7", "is async  0         1         0", "status    in        out", "--aK1--"}) {
        EXPECT_THAT(state, HasSubstr(text));
    }
}

}  // namespace
}  // namespace mixer
