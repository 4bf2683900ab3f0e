// The core base on a parameter block of its own, without any bank behind it.
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/video/transition/core/transi_core.h"
#include "mixer/video/transition/modes/transi_core_color.h"
#include "mixer/video/transition/state/archi_selection.h"
#include "mixer/video/transition/state/transi_color_keywords.h"
#include "mixer/video/transition/state/transi_keywords.h"
#include "support/mixer/frame_test.h"

namespace test {
namespace {

using namespace mixer;
using testing::ElementsAre;

// The top of the amount scale, 32767 by the sums below: a fade out at 16384 leaves 16383, and the
// two add up to full.
constexpr Amount kFull = VC_AMOUNT_MAX;

// A divisor of 0 hands back the first factor instead of dividing, and equal factor and divisor
// leave the value exact, without a rounding step.
static_assert(MulDiv(123, 7, 0) == 123 && MulDiv(16384, kFull, kFull) == 16384);
static_assert(MulDiv(-1, -1, -1) == -1, "the product is beyond a signed 32-bit number");

// Returns the numbers of the flags that were set, in the order DrainFlags visits them, and leaves
// the set empty. Tests therefore also call it for its side effect alone, to drop flags raised
// while they prepare the state.
template <int N>
std::vector<int> Drained(TBitArray<N>& flags)
{
    std::vector<int> numbers;
    DrainFlags(flags, [&](int flag) { numbers.push_back(flag); });
    return numbers;
}

// Joins a state record, the parameter block bound to it and the core working on that block. The
// record is declared first, so it is destroyed last, after the two objects that were set up on top
// of it.
class TransiCoreTest : public FrameTest
{
protected:
    TransiCoreTest() : FrameTest(Stage::Started) {}

    // BgndA is the one component that fades out, so a background transition starts with BgndA
    // leaving and BgndB coming. The record is filled before BindState and Init, so the core starts
    // on complete values.
    void SetUp() override
    {
        FrameTest::SetUp();
        state.transitionDirection.fill(TransDir::FadeIn);
        state.transitionDirection[Comp::BgndA] = TransDir::FadeOut;
        state.type.fill(TransType::Mix);
        state.keyPriority = state.keyPriorityPrev = {0, 1, 2, 3};
        state.nonLayeredKey3 = state.Key4NonReturn = 1;
        param.BindState(&state);
        core.Init({Cd::ME1, BankCo::Transi}, &param);
    }

    // Puts the transition at a position, has the core work out the component and reads the amount
    // back. The two backgrounds are calculated as a pair under BgndA, whichever of them is asked
    // for, so a request for BgndB must not pass its own number to CalculateAmount.
    int AmountAt(int transition, int comp)
    {
        param.SetTransition(static_cast<Amount>(transition));
        core.CalculateAmount(Comp::IsBackground(comp) ? Comp::BgndA : comp);
        return param.GetCompAmount(comp);
    }

    // A stream whose input is the object with number co on bank ME1. CheckPriority has this
    // address to tell which layer the stream stands for.
    static CFxStream Stream(std::uint8_t co)
    {
        CFxStream stream;
        stream.SetInput({kExtendedInput, {Cd::ME1, co}, 1});
        return stream;
    }

    _TTransi state;
    CTransiCoreParam param;
    CTransiCore core;
};

TEST_F(TransiCoreTest, ComponentRunsThroughItsOnPoint)
{
    EXPECT_EQ(AmountAt(16384, Comp::Key1), 16384);
    // The opposite direction is the complement to full: 32767 - 16384 = 16383.
    param.SetTranDir(TransDir::FadeOut, Comp::Key2);
    EXPECT_EQ(AmountAt(16384, Comp::Key2), 16383);

    // The on point bends the straight line into two. Up to position 20000 the amount rises to
    // 5000, so position 10000 gives 10000 * 5000 / 20000 = 2500; the rest of the way covers 5000
    // to full, and the end is still reached.
    param.SetOnPoint(20000, 5000, Comp::Key1);
    EXPECT_EQ(AmountAt(20000, Comp::Key1), 5000);
    EXPECT_EQ(AmountAt(10000, Comp::Key1), 2500);
    EXPECT_EQ(AmountAt(kFull, Comp::Key1), kFull);
}

// The two fades run one after the other instead of crossing. BgndB rises over the first half, so
// 8192 gives about 2 * 8192 = 16384; BgndA falls over the second, so 24575 gives about 2 * (32767
// - 24575) = 16384. The tolerance of 2 allows for rounding at the halves.
TEST_F(TransiCoreTest, AdditiveMixHasBothBackgroundsFullInTheMiddle)
{
    state.type.fill(TransType::Add);
    EXPECT_EQ(AmountAt(16383, Comp::BgndA), kFull);
    EXPECT_EQ(AmountAt(16383, Comp::BgndB), kFull);
    EXPECT_NEAR(AmountAt(8192, Comp::BgndB), 16384, 2);
    EXPECT_NEAR(AmountAt(24575, Comp::BgndA), 16384, 2);
}

TEST_F(TransiCoreTest, OffsetWindowIsMirroredWhenReversed)
{
    // The component runs its whole range inside the window: below 1000 it is at 0, above 11000 it
    // is full, and 6000 gives 5000 * 32767 / 10000 = 16383 with the fraction cut off.
    param.SetOffset({1000, 11000}, Comp::Key1);
    param.SetOffsetActivate(1);
    EXPECT_EQ(AmountAt(999, Comp::Key1), 0);
    EXPECT_EQ(AmountAt(6000, Comp::Key1), 16383);
    EXPECT_EQ(AmountAt(11001, Comp::Key1), kFull);

    // Reversed, the window is measured from the other end and lies from 21767 to 31767. Position
    // 11001 is now before it, and 32767 - 6000 = 26767 is again its middle.
    param.SetOffsetDirection(1);
    EXPECT_EQ(AmountAt(11001, Comp::Key1), 0);
    EXPECT_EQ(AmountAt(kFull - 6000, Comp::Key1), 16383);
}

TEST_F(TransiCoreTest, LimitScalesTheFaderAndBoundsTheAmounts)
{
    param.SetCompAmount(kFull, Comp::BgndA);
    param.SetLimit(10000);
    param.SetLimitFlag(1);
    core.SetLimitValues();
    // A fader at its end stop brings the transition to the limit and no further, 10000 here. The
    // components follow that position: the key rises to 10000 and BgndA falls by as much, to
    // 22767.
    param.SetFaderPos(kFull);
    core.TransformFaderToTransi();
    EXPECT_EQ(param.GetTransition(), 10000);
    EXPECT_EQ(AmountAt(10000, Comp::Key1), 10000);
    EXPECT_EQ(AmountAt(10000, Comp::BgndA), kFull - 10000);
}

TEST_F(TransiCoreTest, OnlyReachingOrLeavingAnEndAsksForTally)
{
    // The order of the amounts matters, as each is judged against the one before it: 1 leaves
    // zero, 5 stays between the ends, full arrives at an end, full again changes nothing, and
    // 32766 leaves the end.
    for (const auto& [amount, asks] :
         {std::pair{1, true}, {5, false}, {kFull, true}, {kFull, false}, {32766, true}}) {
        public_TriggerTally = false;
        param.SetCompAmount(static_cast<Amount>(amount), Comp::Key1);
        EXPECT_EQ(public_TriggerTally, asks) << amount;
    }
}

TEST_F(TransiCoreTest, WipeIsReleasedOnceWhenItsLastComponentEnds)
{
    state.type[Comp::Key1] = state.type[Comp::Key2] = state.type[Comp::Whole] = TransType::Wipe1;
    // All three are under way on the same wipe, at neither end of their range.
    for (const int comp : {Comp::Key1, Comp::Key2, Comp::Whole}) {
        param.SetCompAmount(100, comp);
    }
    // Starting the components may raise flags too; they are dropped so that the checks below see
    // what the endings raise.
    Drained(param.GetWipe1FlagArray());

    // Key2 still runs on the wipe, so the end of Key1 must not release it.
    param.SetCompAmount(kFull, Comp::Key1);
    EXPECT_THAT(Drained(param.GetWipe1FlagArray()), testing::IsEmpty());
    // Now both keys have ended and the release comes, although Whole still stands at 100: it does
    // not hold the wipe.
    param.SetCompAmount(kFull, Comp::Key2);
    EXPECT_THAT(Drained(param.GetWipe1FlagArray()), ElementsAre(WipeFlag::AtEdge, WipeFlag::Release, 9));
    // Writing the same end amount again is no new ending, so the release is not repeated.
    param.SetCompAmount(kFull, Comp::Key2);
    EXPECT_THAT(Drained(param.GetWipe1FlagArray()), testing::IsEmpty());
}

// A later key preview replaces an earlier one, but PVW_AKA1 holds the preview while it is on. A
// request made meanwhile is remembered: PVW_KEY2 does not show at first and takes over once
// PVW_AKA1 goes off. Switching off a mode that is not showing, as PVW_KEY1 then, changes nothing.
TEST_F(TransiCoreTest, KeySetupHoldsThePreviewAndGivesItBack)
{
    const auto preview = [&](EPvwMode mode, bool on) {
        core.SetPreview(mode, on);
        return param.GetPreviewMode();
    };
    const EPvwMode standard = param.GetDefaultPreview();
    EXPECT_EQ(preview(PVW_KEY1, true), PVW_KEY1);
    EXPECT_EQ(preview(PVW_AKA1, true), PVW_AKA1);
    EXPECT_EQ(preview(PVW_KEY2, true), PVW_AKA1);
    EXPECT_EQ(preview(PVW_AKA1, false), PVW_KEY2);
    EXPECT_EQ(preview(PVW_KEY1, false), PVW_KEY2);
    EXPECT_EQ(preview(PVW_KEY2, false), standard);
}

TEST_F(TransiCoreTest, BadIndexesAreReportedAndChangeNothing)
{
    // The whole record is compared, so a write past the end of one array into a neighbouring field
    // would show as well.
    const Bytes before = Pack(state);
    // Both indexes are the first one past the end: 16 for the components, 4 for the keyers.
    param.SetCompAmount(5, 16);
    param.SetKeyerPri(1, 4);
    ExpectError("pos<VID_COMP_COUNT");
    ExpectError("pos<KEY_COUNT");
    EXPECT_EQ(Pack(state), before);
}

TEST_F(TransiCoreTest, OnlyAdjoiningLayersLeaveForTheEffectDevice)
{
    // With the priority order 0, 1, 2, 3 from SetUp, the first keyer adjoins the background of the
    // crossbar, but the third does not adjoin the first, since the second lies between them. Its
    // stream is made invalid.
    std::array streams{Stream(BankCo::Key1), Stream(BankCo::Crossbar), Stream(BankCo::Key1 + 2)};
    core.CheckPriority(streams);
    EXPECT_TRUE(streams[0].GetValid() && streams[1].GetValid());
    EXPECT_FALSE(streams[2].GetValid());

    // The stream gets its video and key numbers from the outputs that carry the two send
    // functions, so both must be assigned before SetFxStream runs.
    param.SetOutputConfig(ME_OUT_UTIL_C, OUT_FN_VIDEO_SEND);
    param.SetOutputConfig(ME_OUT_KEY, OUT_FN_KEY_SEND);
    streams[0].SetAction(true);
    core.SetFxStream(streams);
    EXPECT_EQ(param.GetFxComponent(Comp::Key1), 1);
    EXPECT_EQ(streams[0].GetMeOutVideoInputNumber(), 0xD9);
    EXPECT_EQ(streams[0].GetMeOutKeyInputNumber(), 0xC9);
}

TEST_F(TransiCoreTest, WithoutAnEffectDeviceNoKeyerBelongsToAGroup)
{
    state.type[Comp::Master] = state.type[Comp::Key1] = TransType::Vov;
    // The check takes the bits by reference and may alter them. Here no partner is added, and the
    // key falls back from the effect to a mix.
    std::uint16_t bits = Comp::Bit(Comp::Key1);
    param.GetCheckPlausibility()->CheckNextTransitionBits(bits, true, false);
    EXPECT_EQ(bits, Comp::Bit(Comp::Key1));
    EXPECT_EQ(param.GetType(Comp::Key1), TransType::Mix);

    CChannelList channels;
    // Keyer n gets channel n for n from 0 to 2, and these three swap ends: keyer 0 goes to place 2
    // and keyer 2 to place 0. Keyer 3 has no channel and keeps its place.
    for (int keyer = 0; keyer < 3; ++keyer) {
        channels.SetSingleChannel(keyer, keyer);
        param.SetVovOn(keyer, 1, false);
    }
    core.SetChannelPriority(&channels);
    EXPECT_THAT(state.keyPriority, ElementsAre(2, 1, 0, 3));
}

TEST_F(TransiCoreTest, KeyersOfOneEffectMoveTogetherOrNotAtAll)
{
    CEffectNumber groups;
    // An equal effect number is what makes the first two keyers a group.
    groups.SetEffectNumber(0, 7);
    groups.SetEffectNumber(1, 7);
    constexpr std::uint16_t kOne = Comp::Bit(Comp::Key1);
    constexpr std::uint16_t kBoth = kOne | Comp::Bit(Comp::Key2);
    state.type[Comp::Master] = TransType::Vov;

    // One selected keyer draws in its partner: the result holds both bits, and type and effect
    // flag are changed for both, not just for the one selected.
    EXPECT_EQ(CArchiSelection(param, groups, kOne).SwitchToEffect(), kBoth);
    EXPECT_EQ(param.GetType(Comp::Key2), TransType::Vov);
    EXPECT_THAT(param.GetVovOn(), ElementsAre(1, 1, 0, 0));
    EXPECT_EQ(CArchiSelection(param, groups, kOne).WidenToGroups(), kBoth);
    CArchiSelection(param, groups, kBoth).Regroup();
    EXPECT_EQ(param.GetType(Comp::Key2), TransType::Vov);
    // With the partner no longer selected, it leaves the effect and returns to a mix; the call
    // before, with both selected, left it in place.
    CArchiSelection(param, groups, kOne).Regroup();
    EXPECT_EQ(param.GetType(Comp::Key2), TransType::Mix);

    // One keyer fades in and the other out, so they cannot move as one. The selection stays as it
    // was, and the selected key goes to a mix rather than taking half a group into the effect.
    param.SetTranDir(TransDir::FadeOut, Comp::Key2);
    EXPECT_EQ(CArchiSelection(param, groups, kOne).SwitchToEffect(), kOne);
    EXPECT_EQ(param.GetType(Comp::Key1), TransType::Mix);
}

// Outside layer mode a transition through black cannot loop a background through the effect device: the
// loop keyword takes only what the bank's check keeps at the next start.
TEST_F(TransiCoreTest, TheLoopIsRefusedWhereTheChecksWouldTakeItBack)
{
    param.SetLayerMode(0);
    param.SetFxComponent(1, Comp::BgndA, false);
    // Calls the keyword handler directly; its result tells whether the value was taken. The byte
    // sits in a named local, so it lives until KwLoop returns.
    const auto loop = [&](std::uint8_t on) {
        const Bytes value{on};
        CVideoObjectMsg msg;
        msg.tCdCo = {Cd::ME1, BankCo::Transi};
        msg.keyword = static_cast<std::uint8_t>(TransiKeyword::Loop);
        msg.bfd.actuate = true;
        msg.data = value;
        return core.KwLoop(msg);
    };
    const struct
    {
        std::uint8_t method;
        bool taken;
    } cases[] = {{TransMethod::Direct, true}, {TransMethod::Via, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.method));
        // Switching the loop off succeeds in both cases and gives each the same start, so a loop
        // left on by the first case cannot pass for one taken in the second.
        EXPECT_TRUE(loop(0));
        param.SetMethod(c.method, 0);
        EXPECT_EQ(loop(1), c.taken);
        EXPECT_EQ(param.GetLoop(), c.taken ? 1 : 0);
        EXPECT_EQ(core.DveLoopBlocked(false, false), false) << "what is kept passes the check";
    }
}

TEST_F(TransiCoreTest, BanksShareEveryEffectReceiverButTheTransformEngine)
{
    CResourceHandler first;
    CResourceHandler second;
    first.Init({Cd::PP, BankCo::Transi});
    second.Init({Cd::ME2, BankCo::Transi});
    EXPECT_NE(first.GetEffectReceiver(RECEIVER_VOV), second.GetEffectReceiver(RECEIVER_VOV));
    // The handlers belong to different banks and still return the same object, so what one bank
    // puts into this receiver the other sees.
    EXPECT_EQ(first.GetEffectReceiver(16), second.GetEffectReceiver(RECEIVER_EFFECTS_PROCESSOR));
    EXPECT_EQ(first.GetEffectReceiver(RECEIVER_NONE), nullptr);
    EXPECT_EQ(first.GetEffectReceiver(17), nullptr);

    first.SetEffectParameter();
    CEffectReceiver& dve = *first.GetEffectReceiver(RECEIVER_EXT_DVE1);
    const CEffectParameter& key = *dve.GetEffectParameter(CEffectReceiver::kKey);
    EXPECT_TRUE(dve.AddMsgBuffer(Comp::Key2, Cd::ME2));
    EXPECT_EQ(key.GetKeyword(), 37);
    EXPECT_EQ(Pack(key.GetCompMsgBuffer()), Pack(1, 0xFF, 2, 0x21, 2));
    // AddMsgBuffer returns false once nothing more fits, which ends the loop; the message has then
    // stopped at 36 bytes.
    while (dve.AddMsgBuffer(Comp::BgndA, Cd::ME2)) {
    }
    EXPECT_EQ(key.GetMsgLength(), 36u);
}

// The colour core alone: what each keyword stores, which matte events and feedback it raises, and whether it
// asks for the drive.
class TransiColorCoreTest : public TransiCoreTest
{
protected:
    using Kw = TransiKeyword;

    // The base must come first: it binds the parameter block that the colour core is given.
    void SetUp() override
    {
        TransiCoreTest::SetUp();
        color.Init({Cd::ME1, BankCo::Transi}, &param);
    }

    // One row of the table: the stored value beforehand, what is sent and how, and what must
    // follow. The defaults describe the common case of no tally, no feedback and a request for the
    // drive.
    struct Step
    {
        Kw keyword;
        EArgClass argClass;
        int before;
        int value;
        int after;
        std::vector<int> events;
        bool tally = false;
        std::vector<int> feedback{};
        bool drives = true;
    };

    // The value as the panel sends it: a word for a 16-bit field, else a byte.
    bool Apply(const TransiColorKeyword& row, EArgClass argClass, int value)
    {
        // The width follows the field, not the value. A step of -1 for a byte field travels as 255
        // and has to be read as signed again.
        const Bytes bytes = row.word != nullptr ? Pack(I16(value)) : Pack(static_cast<std::uint8_t>(value));
        CVideoObjectMsg msg;
        msg.tCdCo = {Cd::ME1, BankCo::Transi};
        msg.keyword = static_cast<std::uint8_t>(row.keyword);
        msg.argumentClass = argClass;
        msg.bfd.actuate = true;
        msg.data = bytes;
        return color.KwColor(msg);
    }

    CTransiCoreColor color;
};

TEST_F(TransiColorCoreTest, EachKeywordStoresRaisesItsEventsAndAsksForTheDrive)
{
    namespace Event = MatteEvent;
    const auto kw = [](Kw keyword) { return static_cast<int>(keyword); };
    // Hue is a circle of 4096 steps from -2048 to 2047: 2040 + 10 = 2050 wraps to -2046. An
    // absolute hue of 2100 stops at 2047 instead. Selections step along a list of valid values,
    // not by number: 6 goes on to 16, and 4 to 3.
    const Step steps[] = {
        {Kw::ColorBorder1Hue,
         AC_INCREMENT,
         2040,
         10,
         -2046,
         {Event::BorderMattes},
         false,
         {kw(Kw::ColorBorder1Chroma), kw(Kw::ColorBorder1Lum)}},
        {Kw::ColorBorder1Hue,
         AC_INCREMENT,
         -2044,
         -10,
         2042,
         {Event::BorderMattes},
         false,
         {kw(Kw::ColorBorder1Chroma), kw(Kw::ColorBorder1Lum)}},
        {Kw::ColorBorder2Hue,
         AC_ABSOLUTE,
         0,
         2100,
         2047,
         {Event::BorderMattes},
         false,
         {kw(Kw::ColorBorder2Chroma), kw(Kw::ColorBorder2Lum)}},
        {Kw::ColorBorder1Chroma,
         AC_INCREMENT,
         50,
         -100,
         0,
         {Event::BorderMattes},
         false,
         {kw(Kw::ColorBorder1Hue), kw(Kw::ColorBorder1Lum)}},
        {Kw::ColorBorder2Lum,
         AC_ABSOLUTE,
         0,
         5000,
         4095,
         {Event::BorderMattes},
         false,
         {kw(Kw::ColorBorder2Hue), kw(Kw::ColorBorder2Chroma)}},
        {Kw::ColorWashFloat, AC_ABSOLUTE, 6, 4, 6, {}},
        {Kw::ColorWashFloat, AC_INCREMENT, 6, 1, 16, {Event::WashFloating, Event::BorderMattes}, true},
        {Kw::ColorWashFloat, AC_INCREMENT, 17, 1, 17, {}},
        {Kw::ColorWashFloat, AC_INCREMENT, 0, -1, 0, {}},
        {Kw::ColorWashFloat, AC_INCREMENT, 4, 1, 3, {Event::WashFloating, Event::BorderMattes}, true},
        {Kw::ColorWashFloat, AC_ABSOLUTE_INTP, 0, 5, 5, {Event::WashFloating, Event::BorderMattes}, true},
        {Kw::ColorPatternSource, AC_INCREMENT, 6, 1, 16, {Event::PatternSource}, true},
        {Kw::ColorPatternSource, AC_ABSOLUTE, 16, 0, 16, {}},
        {Kw::ColorBorderWidth, AC_ABSOLUTE, 0, 100, 100, {Event::BorderWidth}, true},
        {Kw::ColorBorderWidth, AC_ABSOLUTE, 100, 200, 200, {Event::BorderWidth}},
        {Kw::ColorBorderWidth, AC_ABSOLUTE, 200, 0, 0, {Event::BorderWidth}, true},
        {Kw::ColorBorderWidth, AC_ABSOLUTE, 200, 200, 200, {}},
        {Kw::ColorWashLimitOn,
         AC_ABSOLUTE,
         2,
         2,
         2,
         {},
         false,
         {kw(Kw::ColorBorder1Chroma), kw(Kw::ColorBorder1Lum), kw(Kw::ColorBorder2Chroma),
          kw(Kw::ColorBorder2Lum)}},
        {Kw::ColorWashLimitOn,
         AC_INCREMENT,
         3,
         1,
         3,
         {},
         false,
         {kw(Kw::ColorBorder1Chroma), kw(Kw::ColorBorder1Lum), kw(Kw::ColorBorder2Chroma),
          kw(Kw::ColorBorder2Lum)}},
        {Kw::ColorDirection, AC_ABSOLUTE, 0, 1, 1, {Event::Direction}, false, {kw(Kw::ColorDirection)}},
        {Kw::ColorFlipFlop, AC_INCREMENT_INTP, 0, 0, 1, {Event::FlipFlop}},
        {Kw::ColorBorderOn, AC_ABSOLUTE, 0, 5, 1, {Event::BorderOn}, true},
        {Kw::ColorBorderSoftnessOn, AC_INCREMENT, 0, 0, 1, {Event::PatternSoftnessOn}},
        {Kw::ColorBorder1Source, AC_ABSOLUTE, 0, 2, 2, {Event::BorderMattes}, true},
        {Kw::ColorBorder2Source, AC_ABSOLUTE, 1, 3, 1, {}},
        {Kw::ColorSymmetrie, AC_ABSOLUTE, 0, -3000, -2048, {Event::Symmetry}},
        {Kw::ColorWashOffset, AC_INCREMENT, 2047, 1, 2047, {}},
        {Kw::ColorWashSoftness, AC_ABSOLUTE_INTP, 10, 20, 10, {}, false, {}, false},
        {Kw::ColorPatternSoftness, AC_INCREMENT_INTP, 10, 20, 10, {}, false, {}, false},
    };
    for (const Step& step : steps) {
        const TransiColorKeyword& row = *FindTransiColorKeyword(static_cast<std::uint8_t>(step.keyword));
        // The start value goes in before the flags are drained and the tally request is cleared,
        // so nothing raised by preparing a row is counted as its result.
        param.SetColor(row, step.before);
        Drained(param.GetMatteFlagArray());
        Drained(param.GetKwFlag());
        public_TriggerTally = false;

        // The two softness rows with an interpolating class return false and leave the value
        // alone; a value that is merely refused or unchanged still returns true.
        EXPECT_EQ(Apply(row, step.argClass, step.value), step.drives) << kw(step.keyword);
        EXPECT_EQ(param.GetColor(row), step.after) << kw(step.keyword);
        EXPECT_EQ(Drained(param.GetMatteFlagArray()), step.events) << kw(step.keyword);
        // For the border width, tally follows the change between none and some: 0 to 100 and 200
        // to 0 ask for it, 100 to 200 does not.
        EXPECT_EQ(public_TriggerTally, step.tally) << kw(step.keyword);
        // A change to one part of a border colour reports the other two parts. The wash limit
        // reports chroma and luminance of both colours even where its own value stays.
        EXPECT_EQ(Drained(param.GetKwFlag()), step.feedback) << kw(step.keyword);
    }
}

}  // namespace
}  // namespace test
