// What the keyer's keywords do to its state, and what they tell the panels.
#include "keyer_fixture.h"

#include "mixer/core/objects/source_numbers.h"
#include "mixer/hardware/options/sys_config.h"
#include "mixer/system/system.h"
#include "mixer/video/bank/me_misc_keywords.h"
#include "mixer/video/buses/bus_keywords.h"
#include "mixer/video/sources/input_keywords.h"

namespace mixer {
namespace {

using test::I16;

// Reads settings back through the keywords, as a panel would, and compares whole records as bytes
// where nothing at all may change. Word keeps the sign, which settings such as a hue of -1024
// need.
class KeyKeywordsTest : public KeyerFixture
{
protected:
    static test::Bytes Image() { return test::Pack(State()); }
    int Word(Kw keyword) { return panel->Read<std::int16_t>({kKeyer, keyword}); }
    int Byte(Kw keyword) { return panel->Read({kKeyer, keyword}); }
};

TEST_F(KeyKeywordsTest, ANewKeyerIsALinearSelfKeyWithColoursOfItsOwn)
{
    EXPECT_EQ(Byte(Kw::KeyModeDisplay), 0x23);
    EXPECT_EQ(Byte(Kw::CoupledMode), COUPLED_MODE_BUS);
    const std::pair<Kw, int> defaults[]{
        {Kw::ClipLumKey, 2048},       {Kw::GainLumKey, 2048},         {Kw::PSSSize, 2047},
        {Kw::ColFill1Hue, -1024},     {Kw::ColBorder2Hue, -512},      {Kw::ColBorder2Chroma, 2560},
        {Kw::ColFillPosition, 256},   {Kw::ColBorderPosition, 1024},  {Kw::MaskLeft, -512},
        {Kw::ForceMaskOpacity, 4095}, {Kw::InhibitMaskOpacity, 4095}, {Kw::ChromakeyShadowGain, 2048},
    };
    for (const auto& [keyword, value] : defaults) {
        EXPECT_EQ(Word(keyword), value) << "keyword " << static_cast<int>(keyword);
    }
}

TEST_F(KeyKeywordsTest, TheDisplayFollowsModeSourcesAndLevels)
{
    // The steps build on each other. A gain of 2068, only 20 above the default, already ends the
    // linear key, so 0x23 becomes 0x21. The foreground fade changes nothing while the key is
    // additive, and has to be set again in the chroma mode before the display goes from 0x11 to
    // 0x12.
    const struct
    {
        Kw keyword;
        int value;
        int display;
    } steps[]{
        {Kw::GainLumKey, 2068, 0x21},  {Kw::BorderOn, 1, 0x21},  {Kw::KeyInvert, 1, 0x20},
        {Kw::KeyMode, 0x13, 0x22},     {Kw::KeyMode, 3, 0x31},   {Kw::KeyInvert, 0, 0x30},
        {Kw::ForegroundFade, 1, 0x30}, {Kw::KeyMode, 4, 0x30},   {Kw::KeyMode, 1, 0x11},
        {Kw::ForegroundFade, 1, 0x12}, {Kw::FillMatte, 1, 0x10},
    };
    for (const auto& step : steps) {
        SetWord(step.keyword, step.value);
        EXPECT_EQ(Byte(Kw::KeyModeDisplay), step.display) << "keyword " << static_cast<int>(step.keyword);
    }

    RunFields(3);
    // Earlier answers are sent out and forgotten first, so what is heard afterwards comes from the
    // invert alone. The key mode is repeated to the panels even though it did not change, while
    // the display code is not.
    panel->Forget();
    SetByte(Kw::KeyInvert, 1);
    RunFields(3);
    EXPECT_TRUE(panel->HasHeard({kKeyer, Kw::KeyMode}));
    EXPECT_FALSE(panel->HasHeard({kKeyer, Kw::KeyModeDisplay})) << "unchanged";
}

TEST_F(KeyKeywordsTest, AChromaKeyNeedsItsOption)
{
    const test::Target withoutOption{Cd::ME2, CO_KEY1, Kw::KeyMode};
    // Additive is chosen first because a new keyer is in the luminance mode. Staying additive
    // therefore shows that the chroma mode was refused, and not that the keyer fell back to a
    // default.
    panel->Set(withoutOption, MODE_ADDITIVE);
    panel->Set(withoutOption, MODE_CHROMA);
    EXPECT_EQ(panel->Feedback(withoutOption), MODE_ADDITIVE);

    SetByte(Kw::KeyMode, MODE_CHROMA);
    // Withdrawing the option while the keyer is in use has to move it to luminance at once, in the
    // record and on the board, without a command from a panel.
    Locked([] { CSysConfig::GetInstance()->SetSOVecIdx(SysOption::CKEY2_PP, 0, false); });
    EXPECT_EQ(Byte(Kw::KeyMode), MODE_LUMINANCE);
    EXPECT_EQ(BoardBits(Node().ctrl_02).notChromaKey, 1);
}

TEST_F(KeyKeywordsTest, ClipAndGainAndTheTwoLevelsAreViewsOfOneSlope)
{
    using Levels = std::array<int, 4>;  // clean-up, density, clip, gain
    // Clean-up may exceed density by at most 1021, which is a gain of 5. Setting density to 1000
    // would leave 2558 - 1000 = 1558, so clean-up is pulled down to 2021. A new gain keeps the
    // clip, as in the step that leaves 2636 in place, and equal levels give the middle gain of
    // 2047.
    const struct
    {
        Kw keyword;
        int value;
        Levels expected;
    } steps[]{
        {Kw::GainLumKey, 0, {2558, 1537, 2048, 5}},       {Kw::DensityLumKey, 1000, {2021, 1000, 1331, 5}},
        {Kw::CleanupLumKey, 3000, {3000, 1979, 2636, 5}}, {Kw::GainLumKey, 4095, {1977, 3000, 2636, 4095}},
        {Kw::ClipLumKey, 4095, {3071, 4095, 4095, 4095}}, {Kw::DensityLumKey, 0, {1021, 0, 0, 5}},
        {Kw::CleanupLumKey, 0, {0, 0, 0, 2047}},
    };
    for (const auto& step : steps) {
        SetWord(step.keyword, step.value);
        EXPECT_EQ((Levels{Word(Kw::CleanupLumKey), Word(Kw::DensityLumKey), Word(Kw::ClipLumKey),
                          Word(Kw::GainLumKey)}),
                  step.expected);
    }
}

TEST_F(KeyKeywordsTest, TheBoxStaysConsistent)
{
    using Axis = std::array<int, 3>;
    // An edge moves the centre: left -100 and right 512 give 206. A position moves both edges and
    // keeps the width, so at 2047 the right edge stops at the limit and the left one at 2047 - 401
    // = 1646. Centring with 9 leaves this axis alone. An edge pushed past the other takes it
    // along, which gives 900 three times.
    const struct
    {
        Kw keyword;
        int value;
        Axis expected;
    } steps[]{
        {Kw::MaskLeft, -100, {-100, 206, 512}},   {Kw::MaskRight, 301, {-100, 100, 301}},
        {Kw::MaskPosH, 2047, {1646, 1846, 2047}}, {Kw::MaskBoxCenter, 9, {1646, 1846, 2047}},
        {Kw::MaskBoxCenter, 1, {-200, 0, 200}},   {Kw::MaskLeft, 900, {900, 900, 900}},
        {Kw::MaskBoxReset, 0, {-512, 0, 512}},    {Kw::MaskPosH, -2048, {-2048, -1536, -1024}},
    };
    for (const auto& step : steps) {
        SetWord(step.keyword, step.value);
        EXPECT_EQ((Axis{Word(Kw::MaskLeft), Word(Kw::MaskPosH), Word(Kw::MaskRight)}), step.expected);
    }
    // On the vertical axis the top has to stay above the bottom, so lowering it to -700 takes the
    // bottom edge with it.
    SetWord(Kw::MaskTop, -700);
    EXPECT_EQ(panel->Feedback<std::int16_t>({kKeyer, Kw::MaskBottom}), -700);
}

TEST_F(KeyKeywordsTest, ReadsAnswersAndShortValuesChangeNothing)
{
    // Puts the record away from its defaults, so that a keyword which wrongly reset something
    // would change the image.
    SetByte(Kw::KeyMode, MODE_CHROMA);
    SetSource(Kw::FillSource, 5);
    SetWord(Kw::ShadStorePosH, 77);
    const test::Bytes before = Image();
    // These commands act without a value, so an empty message is a valid order for them. They are
    // left out of the empty set, but not out of the read and the answer.
    const Kw kNeedNoValue[]{Kw::NoiseReductionOn, Kw::PSSReset, Kw::KeyReset, Kw::MaskBoxReset};
    for (int keyword = 0; keyword <= Keyer().GetLastKeyword(); ++keyword) {
        panel->Send(test::ArgClass::Read, {kKeyer, keyword}, test::U32(0));
        panel->Send(test::ArgClass::Answer, {kKeyer, keyword}, test::U32(0));
        if (std::ranges::count(kNeedNoValue, static_cast<Kw>(keyword)) == 0) {
            panel->Set({kKeyer, keyword});
        }
        // Stops at the first failure, because the record would stay changed and the keywords after
        // it would be blamed as well.
        ASSERT_EQ(Image(), before) << "keyword " << keyword;
    }
    panel->Set({kKeyer, Kw::FillSource}, 6, 0, 0);
    EXPECT_EQ(Image(), before);

    SetByte(Kw::ShadStoreCenter, 1);
    EXPECT_EQ(State().shadStorePosH, 0);
    panel->Set({kKeyer, Keyer().GetLastKeyword() + 1}, 0);
    ExpectError("Keyword not supported");
}

TEST_F(KeyKeywordsTest, AStateImageReplacesOnlyTheBytesReceived)
{
    _TKey image = State();
    image.fillColGen.tMatte[0].hue = 11;
    image.keyOpacity = 0x800;
    image.vovOn = 1;
    const test::Bytes bytes = test::Pack(image);

    // The message announces 224 bytes but brings two, which cover the hue of the first fill matte
    // at the start of the record. The opacity lies further on and has to keep its 4095.
    panel->Set({kKeyer, Kw::Null}, test::U32(224), test::Bytes(bytes.begin(), bytes.begin() + 2));
    EXPECT_EQ(Word(Kw::ColFill1Hue), 11);
    EXPECT_EQ(Word(Kw::KeyOpacity), 4095);

    // Here 76 bytes more arrive than the record has. The surplus is dropped, the opacity of 0x800
    // reaches the board as 0x200, and vovOn stays 0 although the image asks for 1.
    panel->Set({kKeyer, Kw::Null}, test::U32(300), bytes, test::Bytes(76, 0xFF));
    EXPECT_EQ(Board(Node().rwKeyOpacity), 0x200);
    EXPECT_EQ(State().vovOn, 0);
}

// What a state image brings passes the checks at once, so the next start finds nothing to clear.
TEST_F(KeyKeywordsTest, AStateImageOfNonsenseIsPutRightAtOnce)
{
    panel->Set({kKeyer, Kw::Null}, test::U32(224), test::Bytes(224, 0xFF));
    EXPECT_EQ(State().fillSource.input, kBlackInput);
    Restart();
    EXPECT_THAT(TakeErrors(), testing::Not(testing::Contains(testing::HasSubstr("CheckStateData"))));
}

// A value that fails its check at the next start would cost the operator the whole keyer.
TEST_F(KeyKeywordsTest, WhateverAPanelCanSetSurvivesARestartUnchanged)
{
    // Both ends of the sixteen-bit range, an ordinary value and a small negative one. The record
    // carries over from one round to the next, so later values also meet what earlier ones left
    // behind.
    for (const int value : {-32768, 32767, 1234, -3}) {
        SetByte(Kw::KeyMode, MODE_CHROMA);
        for (int keyword = 5; keyword <= Keyer().GetLastKeyword(); ++keyword) {
            // These three start a measurement or show a preview in the bank. A measurement would
            // later overwrite settings that the loop has just made.
            if (keyword != static_cast<int>(Kw::AutoAlign) && keyword != static_cast<int>(Kw::KeyPreview) &&
                keyword != static_cast<int>(Kw::MaskPreview)) {
                panel->Set({kKeyer, keyword}, I16(value), 0);
            }
        }
        SetByte(Kw::SelMatch, 0);
        // Taken before the restart, after the keyer has limited what it was sent. The comparison
        // is with the values it accepted, not with the raw ones.
        _TKey expected = State();
        Restart();
        // These follow the application's settings, and the start-up.
        for (const auto matte : {&_TKey::fillColGen, &_TKey::borderColGen}) {
            (expected.*matte).limit = (State().*matte).limit;
            (expected.*matte).limitOn = (State().*matte).limitOn;
        }
        expected.autoCurSize = State().autoCurSize;
        // A keyer in the effect loop that follows the loop's sources takes them back from its transform
        // channel at the first field, and with them fill and key apart.
        if (expected.vovOn != 0 && expected.useVovSource != 0) {
            expected.coupledMode = COUPLED_MODE_SPLIT;
        }
        EXPECT_EQ(Image(), test::Pack(expected)) << value;
    }
}

TEST_F(KeyKeywordsTest, AKeyerRefusesItsOwnBanksOutput)
{
    SetSource(Kw::FillSource, 5);
    // The keyer is part of this bank's program output, so taking that output as its fill would
    // close a loop. The refusal leaves input 5 in place.
    SetSource(Kw::FillSource, IN_PROGRAM_PP);
    EXPECT_EQ(panel->Feedback<_TVideoInputNumber>({kKeyer, Kw::FillSource}).input, 5);
}

TEST_F(KeyKeywordsTest, ANewFillWaitsForThePreRollOfItsMachine)
{
    constexpr int kPreRoll = 10;
    const test::Target started{Cd::ME1, CO_KEY1, Kw::KeyInvert};
    // The input's trigger is a recorded message that sets the key invert of a keyer in another
    // bank. Reading that setting shows whether the machine was started.
    panel->Set({Cd::Input, 4, InputKeyword::TriggerCommand},
               test::Encode({test::ArgClass::Absolute, started, {1}}));
    panel->Set({Cd::Input, 4, InputKeyword::PrerollDuration}, test::U32(kPreRoll));

    // With the cut bus event off for this keyer, the fill changes at once and the trigger is not
    // sent. Input 3 is then put back, so that input 4 is a new source again when the event is on.
    panel->Set({kKeyer.cd, kMeMiscCo, MeMiscKeyword::EnableCutBusEvent}, kIndex + 1, 0);
    SetSource(Kw::FillSource, 4);
    EXPECT_EQ(State().fillSource.input, 4);
    EXPECT_EQ(panel->Read(started), 0);
    SetSource(Kw::FillSource, 3);

    panel->Set({kKeyer.cd, kMeMiscCo, MeMiscKeyword::EnableCutBusEvent}, kIndex + 1, 1);
    SetSource(Kw::FillSource, 4);
    EXPECT_EQ(panel->Read(started), 1);
    // The trigger has already gone out, but the old fill must stay for the pre-roll. After 8
    // fields it is still input 3, and after 11 the change has to be there, which leaves some room
    // around the 10 that were set.
    RunFields(kPreRoll - 2);
    EXPECT_EQ(State().fillSource.input, 3);
    RunFields(3);
    EXPECT_EQ(State().fillSource.input, 4);
}

// A pre-roll is searched for the source that the keyer will take, never for the raw value of the message.
TEST_F(KeyKeywordsTest, ASourceThatTheKeyerRefusesPreRollsNothing)
{
    const test::Target started{Cd::ME1, CO_KEY1, Kw::KeyInvert};
    panel->Set({Cd::Input, 4, InputKeyword::TriggerCommand},
               test::Encode({test::ArgClass::Absolute, started, {1}}));
    panel->Set({Cd::Input, 4, InputKeyword::PrerollDuration}, test::U32(10));
    panel->Set({kKeyer.cd, kMeMiscCo, MeMiscKeyword::EnableCutBusEvent}, kIndex + 1, 1);
    SetSource(Kw::FillSource, 3);
    SetSource(Kw::KeySource, 3);
    // A search through the bank's own program output would find input 4.
    panel->Set({kKeyer.cd, BankCo::Crossbar, CrossbarKeyword::Program}, _TVideoInputNumber{4});

    const _TVideoInputNumber noSources[]{{0x70}, {kExtendedInput, {0x30, 0x31}, 9}};
    for (const Kw keyword : {Kw::FillSource, Kw::KeySource}) {
        // The refusal has to come before the search for a pre-roll. Otherwise the machine would
        // start, or a late change would arrive, for a source that the keyer never takes.
        for (const _TVideoInputNumber source : noSources) {
            panel->Set({kKeyer, keyword}, source);
            ExpectError("extended || ignoreFF");
        }
        SetSource(keyword, IN_PROGRAM_PP);
    }
    // Longer than the pre-roll of 10 fields, so a change that was wrongly put on the waiting list
    // would have happened by now.
    RunFields(12);
    EXPECT_EQ(State().fillSource.input, 3);
    EXPECT_EQ(State().keySource.input, 3);
    EXPECT_EQ(panel->Read(started), 0);
}

TEST_F(KeyKeywordsTest, SuperBlackClearsItsColourAndTheLimitFollowsTheApplication)
{
    // Super black applies to one colour of the pair: luminance and chroma of the second go to 0,
    // while the first keeps its chroma of 1536.
    SetByte(Kw::ColBorder2Illegal, MATTE_SUPER_BLACK);
    EXPECT_EQ(panel->Feedback<std::int16_t>({kKeyer, Kw::ColBorder2Lum}), 0);
    EXPECT_EQ(Word(Kw::ColBorder2Chroma), 0);
    EXPECT_EQ(Word(Kw::ColBorder1Chroma), 1536);

    panel->Set({kAppSettingsCd, 0, AppSettingsKeyword::ColorLimit}, I16(3000));
    EXPECT_EQ(panel->Feedback<std::int16_t>({kKeyer, Kw::ColBorderLimit}), 3000);
    EXPECT_EQ(Word(Kw::ColFillLimit), 3000);
}

TEST_F(KeyKeywordsTest, OnOtherFramesTheKeyMaskAndSelectivityMaskingExcludeEachOther)
{
    Locked([] {
        constexpr std::uint8_t kOtherSeries = 0x12;
        // The options depend on the type of frame, so they have to be worked out again after the
        // type is changed.
        CSysConfig::GetInstance()->AssumeMainframeType(kOtherSeries);
        CSysConfig::GetInstance()->UpdateSystemOptions(false);
    });
    ASSERT_FALSE(CSystem::GetInstance()->IsMerloMF());

    SetByte(Kw::MaskOn, 1);
    // The later command wins: switching on the selectivity takes the mask off, and switching the
    // mask on again takes the selectivity off. Neither is refused.
    SetByte(Kw::SelDuoOn, 1);
    EXPECT_EQ(panel->Feedback({kKeyer, Kw::MaskOn}), 0);
    SetByte(Kw::MaskOn, 1);
    EXPECT_EQ(panel->Feedback({kKeyer, Kw::SelDuoOn}), 0);

    // This frame gives no answer at all for coring, and a fill wash source of 2 is brought down to
    // 1 instead of being refused.
    EXPECT_TRUE(panel->ReadAll({kKeyer, Kw::Coring}).empty());
    SetByte(Kw::ColFillFloat, 2);
    EXPECT_EQ(Byte(Kw::ColFillFloat), 1);
}

// A value that the chosen kind of key cannot use is refused, without an answer where the keyword is ignored.
TEST_F(KeyKeywordsTest, SomeValuesCanBeSetOnlyInTheKeyModesThatUseThem)
{
    const struct
    {
        EKeyMode mode;
        bool fades;
        bool blanks;
    } modes[]{
        {MODE_CHROMA, true, true},
        {MODE_LUMINANCE, true, true},
        {MODE_ADDITIVE, false, true},
        {MODE_PATTERN_PRESET, false, false},
    };
    for (const auto& row : modes) {
        // Goes through luminance because that mode accepts both settings. In the pattern mode the
        // 0 could be refused like the 1, and a value left from the row before would pass as
        // accepted.
        SetByte(Kw::KeyMode, MODE_LUMINANCE);
        SetByte(Kw::ForegroundFade, 0);
        SetByte(Kw::AnalogBlank, 0);
        SetByte(Kw::KeyMode, row.mode);
        RunFields(3);
        panel->Forget();
        SetByte(Kw::ForegroundFade, 1);
        SetByte(Kw::AnalogBlank, 1);
        RunFields(3);
        // For the fade, a refusal has to be silent, so the absence of an answer is checked as well
        // as the value.
        EXPECT_EQ(panel->HasHeard({kKeyer, Kw::ForegroundFade}), row.fades) << "mode " << row.mode;
        EXPECT_EQ(Byte(Kw::ForegroundFade), row.fades) << "mode " << row.mode;
        EXPECT_EQ(Byte(Kw::AnalogBlank), row.blanks) << "mode " << row.mode;
    }

    // The faded luminance belongs to the faded self chroma key alone.
    SetByte(Kw::KeyMode, MODE_CHROMA);
    SetByte(Kw::ForegroundFade, 0);
    ASSERT_EQ(Byte(Kw::KeyModeDisplay), 0x11);
    const int before = Word(Kw::FgdFadeLuminance);
    SetWord(Kw::FgdFadeLuminance, before + 100);
    EXPECT_EQ(Word(Kw::FgdFadeLuminance), before);
    SetByte(Kw::ForegroundFade, 1);
    ASSERT_EQ(Byte(Kw::KeyModeDisplay), 0x12);
    SetWord(Kw::FgdFadeLuminance, before + 100);
    EXPECT_EQ(Word(Kw::FgdFadeLuminance), before + 100);

    // This keyer never hands the key invert to the mask.
    SetByte(Kw::KeyMode, MODE_PATTERN_PRESET);
    SetByte(Kw::KeyInvert, 1);
    EXPECT_EQ(Byte(Kw::KeyInvert), 1);
    EXPECT_EQ(Byte(Kw::MaskInvert), 0);

    // With this layout the additive key accepts the fade that it refused in the table above.
    UseAmericanizedLayout();
    SetByte(Kw::KeyMode, MODE_ADDITIVE);
    SetByte(Kw::ForegroundFade, 1);
    EXPECT_EQ(Byte(Kw::ForegroundFade), 1);
}

// The commands that put values back: each touches what it names, and a larger choice counts as the last.
TEST_F(KeyKeywordsTest, ResetsAndCentringsTouchOnlyWhatTheyName)
{
    // The cursor's positions come in through a state image, because their keywords are ignored
    // while the cursor is not shown.
    _TKey image = State();
    image.autoCurPosH = 300;
    image.autoCurPosV = -200;
    panel->Set({kKeyer, Kw::Null}, test::U32(sizeof(_TKey)), test::Pack(image));
    SetWord(Kw::ShadStorePosH, 77);
    SetWord(Kw::ShadStorePosV, -55);
    SetWord(Kw::KeyOpacity, 100);
    SetWord(Kw::BorderOpacity, 200);
    // Makes sure that the lowered opacity has reached the board. Without this the last check could
    // pass even if the reset changed the record and never drove the register.
    ASSERT_NE(Board(Node().rwKeyOpacity), 0x400);

    using Pair = std::array<int, 2>;
    // The value 9 centres the vertical position and leaves 300 in the horizontal one, which the
    // following 0 then clears. The shadow store shows the same with 2 and 0. The key reset covers
    // the border's opacity as well as the key's.
    const struct
    {
        Kw keyword;
        int value;
        Kw first;
        Kw second;
        Pair expected;
    } steps[]{
        {Kw::AutoCurCenter, 9, Kw::AutoCurPosH, Kw::AutoCurPosV, {300, 0}},
        {Kw::AutoCurCenter, 0, Kw::AutoCurPosH, Kw::AutoCurPosV, {0, 0}},
        {Kw::ShadStoreCenter, 2, Kw::ShadStorePosH, Kw::ShadStorePosV, {77, 0}},
        {Kw::ShadStoreCenter, 0, Kw::ShadStorePosH, Kw::ShadStorePosV, {0, 0}},
        {Kw::KeyReset, 0, Kw::KeyOpacity, Kw::BorderOpacity, {4095, 4095}},
    };
    for (const auto& step : steps) {
        SetByte(step.keyword, step.value);
        EXPECT_EQ((Pair{Word(step.first), Word(step.second)}), step.expected)
            << "keyword " << static_cast<int>(step.keyword) << " with " << step.value;
    }
    EXPECT_EQ(State().autoAlign, AA_OFF) << "the cursor centres without being shown";
    EXPECT_EQ(Board(Node().rwKeyOpacity), 0x400);
}

TEST_F(KeyKeywordsTest, TheFirstTwoKeyersShareOneShadowStore)
{
    const test::Target partner{Cd::PP, CO_KEY1, Kw::BorderType};
    // An ordinary border type comes first, so that a refusal shows as an unchanged 2 and not as a
    // default.
    SetByte(Kw::BorderType, 2);
    SetByte(Kw::BorderType, kBorderTypeShadowStore);
    EXPECT_EQ(Byte(Kw::BorderType), 2) << "without the option";

    Locked([] { CSysConfig::GetInstance()->SetSOVecIdx(SysOption::SHADOW_STORE, 1 << 0, false); });
    panel->Set(partner, kBorderTypeShadowStore);
    ASSERT_EQ(panel->Read(partner), kBorderTypeShadowStore);
    SetByte(Kw::BorderType, kBorderTypeShadowStore);
    EXPECT_EQ(Byte(Kw::BorderType), 2) << "while the partner has it";

    // The store is free again once the partner changes to another border type. The earlier refusal
    // is not remembered, so the command has to be sent again.
    panel->Set(partner, 0);
    SetByte(Kw::BorderType, kBorderTypeShadowStore);
    EXPECT_EQ(Byte(Kw::BorderType), kBorderTypeShadowStore);
}

TEST_F(KeyKeywordsTest, TheStatePrintNamesFieldsAndBindings)
{
    // The print shows words as four hexadecimal digits, so 0x123 appears as 0123, both beside the
    // field's name and in the line of the binding that uses it.
    SetWord(Kw::BorderWidth, 0x123);
    const std::string text = Capture([] { Keyer().OnShowState(); });
    EXPECT_THAT(text, testing::HasSubstr("PP/KEY2 STATE"));
    EXPECT_THAT(text, testing::HasSubstr("0123 borderWidth\n"));
    EXPECT_THAT(text, testing::ContainsRegex("keyerWipeState.borderWidth += .*, 0123"));
}

}  // namespace
}  // namespace mixer
