/*
 * Checks the colour corrections of the ME1 buses, of one aux bus and, by a direct call, of an RGB
 * stage of PP. Settings go in through the test panel and are checked either as register values or
 * as answers to the panel. The fixture helpers let three fields run before they read a stage, so
 * that a setting has had time to reach the board. The tests cover the precedence of bus over
 * input, resets, restarts, the swap of program and preset, and the arithmetic that ties lift,
 * white and gain together.
 */
#include "mixer/video/picture/correction/bus_correction.h"
#include "mixer/video/picture/correction/col_corr.h"
#include "mixer/video/picture/correction/rgb_bus_correction.h"
#include "mixer/video/picture/correction/rgb_corr.h"

#include "mixer/core/events/event_manager.h"
#include "mixer/video/buses/bus_keywords.h"
#include "support/mixer/frame_test.h"
#include "support/mixer/registers.h"

#include <map>

namespace mixer {
namespace {

using test::I16;
using test::Target;
using testing::ElementsAre;
using enum EColCorrBus;

constexpr Target kProgram{Cd::ME1, BankCo::Crossbar, CrossbarKeyword::Program};
constexpr Target kPreset{Cd::ME1, BankCo::Crossbar, CrossbarKeyword::Preset};

// The bus is not part of the address: it goes as the first argument of the command, so one target
// serves all buses.
constexpr Target ProcAmp(CorrKeyword keyword)
{
    return {Cd::ME1, kBusCorrectionCo, keyword};
}

// Colour and item are folded into one keyword, which leaves the first argument free for the bus
// here too.
constexpr Target Rgb(ERgbCorrColors color, RgbItem item)
{
    return {Cd::ME1, kRgbBusCorrectionCo, BusRgbKeyword(color, item)};
}

class CorrectionTest : public test::FrameTest
{
protected:
    // A read is answered for all eight buses.
    template <typename T = std::int16_t>
    T ReadBus(Target target, EColCorrBus bus)
    {
        // The answers come in bus order, and byte 0 of an answer repeats the bus index; the value
        // starts at byte 1. A wrong count only records a failure, and at() then throws if the
        // wanted answer is not there.
        const std::vector<test::Bytes> answers = panel->ReadAll(target);
        EXPECT_EQ(answers.size(), kCorrectedBuses);
        const test::Bytes& answer = answers.at(IndexOfBus(bus));
        EXPECT_EQ(answer.at(0), IndexOfBus(bus));
        return test::Unpack<T>({answer.begin() + 1, answer.end()});
    }

    // Offset, then the gains of Y, Cr and Cb, as the board has them with the next field.
    static std::array<int, 4> Stage(EColCorrBus bus)
    {
        // A setting reaches the board with a later field, so a read without this could still see
        // the old words.
        RunFields(3);
        const TLogBusCorrection& s = *test::Map().logME[1].logMEBusCorr.ForBus(IndexOfBus(bus));
        return {test::OnBoard(s.LumaOutOffset), test::OnBoard(s.LumaOutGain),
                test::OnBoard(s.ChromaOutGainCr), test::OnBoard(s.ChromaOutGainCb)};
    }

    // The linear red gain on the board, or -1 for a stage that is bypassed.
    static int RedGain(EColCorrBus bus)
    {
        RunFields(3);
        const TLogRgbCorrection& s = *test::Map().logME[1].logMeRgbCorr.ForBus(IndexOfBus(bus));
        // The raw word is wrapped in its register type to get at the mask of the bypass bit. A
        // gain of 0 is a possible result, hence -1 for the bypass.
        const BFD_RGB_COLOR_COR_INIT_control_02 control{test::OnBoard(s.init_control_02)};
        return (control.word & decltype(control.bypass)::kMask) != 0 ? -1 : test::OnBoard(s.rwRedGainLinear);
    }
};

TEST_F(CorrectionTest, ABusOverridesItsInputAndAResetBringsThatBack)
{
    panel->Set(kProgram, 5);
    EXPECT_THAT(Stage(PGM), ElementsAre(0, 1024, 1024, 1024));
    // Contrast -2048 takes the luma gain from its neutral 1024 down to 0, that is 1024 - 2048 / 2.
    // Status 2 goes with a correction that comes from the input.
    panel->Set({Cd::Input, 5, InputKeyword::CorrContrast}, I16(-2048));
    EXPECT_THAT(Stage(PGM), ElementsAre(0, 0, 1024, 1024));
    EXPECT_EQ(ReadBus<int>(ProcAmp(CorrKeyword::Uncalibrate), PGM), 2);

    panel->Set(ProcAmp(CorrKeyword::Brightness), PGM, I16(100));
    // The luma gain is back at 1024 although input 5 still has its contrast of -2048: the
    // correction of the bus replaces that of the input as a whole, the two are not added. What
    // remains is the offset, 100 / 2 = 50, and the status becomes 3.
    EXPECT_THAT(Stage(PGM), ElementsAre(50, 1024, 1024, 1024));
    EXPECT_EQ(ReadBus<int>(ProcAmp(CorrKeyword::Uncalibrate), PGM), 3);

    panel->Set(ProcAmp(CorrKeyword::Reset), PGM);
    EXPECT_THAT(Stage(PGM), ElementsAre(0, 0, 1024, 1024));
    // Input 6 has no correction and the bus has been reset, so nothing is left to apply and the
    // status falls to 0.
    panel->Set(kProgram, 6);
    EXPECT_THAT(Stage(PGM), ElementsAre(0, 1024, 1024, 1024));
    EXPECT_EQ(ReadBus<int>(ProcAmp(CorrKeyword::Uncalibrate), PGM), 0);
}

TEST_F(CorrectionTest, EachBusReachesItsOwnStageAlsoAfterARestart)
{
    // The values differ from bus to bus, so a stage that listens to the wrong bus shows up: FILL1
    // has index 2, gets 40 and must have offset 20.
    for (int bus = 0; bus < kCorrectedBuses; ++bus) {
        panel->Send(test::ArgClass::AbsoluteInterpolated, ProcAmp(CorrKeyword::Brightness), bus,
                    I16(20 * bus));
    }
    // Balance lowers one colour gain and leaves the other at 1024: 1000 takes Cr to 523, -1000
    // takes Cb to 524. ColOff takes both to 0.
    panel->Set(ProcAmp(CorrKeyword::Balance), FILL1, I16(1000));
    panel->Set(ProcAmp(CorrKeyword::Balance), FILL4, I16(-1000));
    panel->Set(ProcAmp(CorrKeyword::ColOff), Spec, 1);
    // No bus, no value, and a reset of no bus.
    panel->Set(ProcAmp(CorrKeyword::Brightness), 8, I16(999));
    // The 7 goes out without I16, so it is not the 16-bit value that the keyword takes, and PST
    // must keep its 20, seen below as offset 10.
    panel->Set(ProcAmp(CorrKeyword::Brightness), PST, 7);
    panel->Set(ProcAmp(CorrKeyword::Reset), 9);

    // The first run checks the live settings, the second the same ones after a restart. The loop
    // ends with one more restart, so the reset of all buses also acts on settings that have been
    // through it.
    for (int run = 0; run < 2; ++run) {
        EXPECT_THAT(Stage(PST), ElementsAre(10, 1024, 1024, 1024));
        EXPECT_THAT(Stage(FILL1), ElementsAre(20, 1024, 523, 1024));
        EXPECT_THAT(Stage(FILL4), ElementsAre(50, 1024, 1024, 524));
        EXPECT_THAT(Stage(Spec), ElementsAre(60, 1024, 0, 0));
        EXPECT_EQ(ReadBus(ProcAmp(CorrKeyword::Brightness), Spec2), 140);
        Restart();
    }
    panel->Set(ProcAmp(CorrKeyword::Reset), All);
    EXPECT_THAT(Stage(FILL4), ElementsAre(0, 1024, 1024, 1024));
    EXPECT_THAT(Stage(Spec), ElementsAre(0, 1024, 1024, 1024));
}

TEST_F(CorrectionTest, AnAuxBusHasHalfTheGainRange)
{
    // An aux bus has its own address, here number 10, so these commands carry no bus argument.
    const auto set = [this](CorrKeyword keyword, int value) {
        panel->Set({kAuxCorrectionCd, 10, keyword}, I16(value));
    };
    const auto stage = [] {
        const TLogBusCorr& s = CLogInOutMap::GetInstance()->GetNode<TLogAux>({kAuxBusCd, 10})->corr;
        return std::array{*s.setup, *s.y, *s.cb, *s.cr};
    };
    set(CorrKeyword::Brightness, -2048);
    set(CorrKeyword::Contrast, 2047);
    set(CorrKeyword::Saturation, 2047);
    set(CorrKeyword::Balance, 2047);
    // Neutral is 512 here, against 1024 on an ME bus. Full contrast and saturation add 2047 / 4 =
    // 511 and reach 1023; full balance then takes Cr to 0 and leaves Cb alone. The offset is
    // halved as on an ME bus.
    EXPECT_THAT(stage(), ElementsAre(-1024, 1023, 1023, 0));
    Restart();
    EXPECT_THAT(stage(), ElementsAre(-1024, 1023, 1023, 0));
    set(CorrKeyword::Reset, 0);
    EXPECT_THAT(stage(), ElementsAre(0, 512, 512, 512));
}

TEST_F(CorrectionTest, BothCorrectionsFollowASwapOfProgramAndPreset)
{
    panel->Set(kProgram, 1);
    panel->Set(kPreset, 2);
    panel->Set(Rgb(RGB_RED, RgbItem::On), PGM, 1);
    panel->Set(Rgb(RGB_RED, RgbItem::Gain), PGM, I16(4095));
    panel->Set(ProcAmp(CorrKeyword::Brightness), PGM, I16(100));
    // The swap proves nothing from a wrong start, so this one stops the test: 4095 / 2 = 2047 on
    // program, bypass on preset.
    ASSERT_THAT((std::array{RedGain(PGM), RedGain(PST)}), ElementsAre(2047, -1));

    Locked([] { Trigger(Cd::ME1, BankEvent::SwapProgramPreset, true); });
    // The corrections move with the picture: input 1 goes from program to preset and takes its red
    // gain and its offset of 50 along.
    EXPECT_THAT((std::array{RedGain(PGM), RedGain(PST)}), ElementsAre(-1, 2047));
    EXPECT_THAT((std::array{Stage(PGM)[0], Stage(PST)[0]}), ElementsAre(0, 50));
    EXPECT_EQ(panel->Read(kPreset), 1);
    EXPECT_EQ(ReadBus(Rgb(RGB_RED, RgbItem::Gain), PST), 4095);
}

TEST_F(CorrectionTest, AnyActiveColourOfTheBusShutsOutTheInput)
{
    panel->Set(kProgram, 3);
    panel->Set({Cd::Input, 3, InputRgbKeyword(RGB_RED, RgbItem::On)}, 1);
    panel->Set({Cd::Input, 3, InputRgbKeyword(RGB_RED, RgbItem::Gain)}, I16(4094));
    EXPECT_EQ(RedGain(PGM), 2046);

    // A level of a colour that is off does not make the bus active, so the red of the input still
    // applies.
    panel->Set(Rgb(RGB_BLUE, RgbItem::Gamma), PGM, I16(5));
    EXPECT_EQ(RedGain(PGM), 2046) << "blue is still off";
    panel->Set(Rgb(RGB_BLUE, RgbItem::On), PGM, 1);
    // One active colour gives the bus all three. Its own red is off and neutral, so the register
    // has 2047 / 2 = 1023 and no longer the 2046 of the input.
    EXPECT_EQ(RedGain(PGM), 1023);
    const auto status = [this](ERgbCorrColors c) { return ReadBus<int>(Rgb(c, RgbItem::Uncalibrate), PGM); };
    // The status is kept per colour: red still tells of the input's correction, although blue
    // shuts it out.
    EXPECT_THAT((std::array{status(RGB_RED), status(RGB_GREEN), status(RGB_BLUE)}), ElementsAre(2, 0, 3));

    panel->Set(Rgb(RGB_RED, RgbItem::On), PGM, 1);
    panel->Set(Rgb(RGB_RED, RgbItem::Reset), All);
    panel->Set(Rgb(RGB_BLUE, RgbItem::Reset), All);
    EXPECT_EQ(RedGain(PGM), 2046);
    // Red reads as on because the input's red is in force again, which the gain of 2046 confirms;
    // a red still active on the bus would have given 1023.
    EXPECT_EQ(ReadBus<int>(Rgb(RGB_RED, RgbItem::On), PGM), 1);
    EXPECT_EQ(ReadBus<int>(Rgb(RGB_BLUE, RgbItem::On), PGM), 0);
}

TEST_F(CorrectionTest, WhiteAndGainStayInStepAndSynchronisedColoursFollow)
{
    const auto levels = [this](ERgbCorrColors color) {
        return std::array{ReadBus(Rgb(color, RgbItem::Lift), FILL2),
                          ReadBus(Rgb(color, RgbItem::White), FILL2),
                          ReadBus(Rgb(color, RgbItem::Gain), FILL2)};
    };
    // Black moves the lift and keeps white, so the gain gives way: 2047 - 100 = 1947.
    panel->Set(Rgb(RGB_RED, RgbItem::Black), FILL2, I16(100));
    EXPECT_THAT(levels(RGB_RED), ElementsAre(100, 1023, 1947));

    // Mask 6 has bits 1 and 2 set, which ties green and blue together and leaves red out. Lift
    // keeps the gain and moves white by half its own step: 1023 + 50 = 1073.
    panel->Set({Cd::ME1, kRgbBusCorrectionCo, RgbBusKeyword::ColorSyncMask}, FILL2, 6);
    panel->Set(Rgb(RGB_GREEN, RgbItem::Lift), FILL2, I16(100));
    EXPECT_THAT(levels(RGB_GREEN), ElementsAre(100, 1073, 2047));
    EXPECT_THAT(levels(RGB_BLUE), ElementsAre(100, 1073, 2047));
    EXPECT_THAT(levels(RGB_RED), ElementsAre(100, 1023, 1947));
}

// White is where lift and gain put the top of the picture; each keyword moves one and keeps the other.
TEST_F(CorrectionTest, WhiteAndGainReachTheirLimitsTogether)
{
    // A reset gives lift 0, white 1023 and gain 2047. Lift counts half in white, so -2048 brings
    // it to 1023 - 1024 = -1. White 4000 stops at 2047 because the gain ends at 4095; with lift
    // -2048 the same limit holds white at (4095 - 2048) / 2 = 1023.
    const struct
    {
        std::vector<std::pair<RgbItem, int>> sets;
        std::array<int, 3> liftWhiteGain;
    } cases[] = {
        {{{RgbItem::White, 4000}}, {0, 2047, 4095}},
        {{{RgbItem::White, 0}}, {0, 0, 0}},
        {{{RgbItem::Lift, 2047}}, {2047, 2046, 2047}},
        {{{RgbItem::Lift, 2047}, {RgbItem::Gain, 4095}}, {2047, 3071, 4095}},
        {{{RgbItem::Lift, -2048}}, {-2048, -1, 2047}},
        {{{RgbItem::Lift, -2048}, {RgbItem::White, 2000}}, {-2048, 1023, 4095}},
        {{{RgbItem::Black, -2048}, {RgbItem::White, -1500}},
         {-2048, 0, 2049}},  // a panel sets no white below 0
    };
    for (const auto& [sets, liftWhiteGain] : cases) {
        // The cases share one bus, so without the reset the levels of one would carry over into
        // the next.
        panel->Set(Rgb(RGB_RED, RgbItem::Reset), FILL3);
        for (const auto& [item, value] : sets) {
            panel->Set(Rgb(RGB_RED, item), FILL3, I16(value));
        }
        const std::array<int, 3> levels{ReadBus(Rgb(RGB_RED, RgbItem::Lift), FILL3),
                                        ReadBus(Rgb(RGB_RED, RgbItem::White), FILL3),
                                        ReadBus(Rgb(RGB_RED, RgbItem::Gain), FILL3)};
        EXPECT_EQ(levels, liftWhiteGain) << static_cast<int>(sets.back().first) << " " << sets.back().second;
    }
}

TEST_F(CorrectionTest, TheLowestWhiteSurvivesARestart)
{
    // Gain 0 with lift -2048 puts white at -1024. A panel cannot set that directly, but it is a
    // valid result, so the check at the start must not raise it to 0.
    panel->Set(Rgb(RGB_RED, RgbItem::Gain), PST, I16(0));
    panel->Set(Rgb(RGB_RED, RgbItem::Lift), PST, I16(-2048));
    panel->Set(Rgb(RGB_BLUE, RgbItem::Gamma), FILL3, I16(300));
    Restart();
    EXPECT_EQ(ReadBus(Rgb(RGB_RED, RgbItem::White), PST), -1024);
    EXPECT_EQ(ReadBus(Rgb(RGB_BLUE, RgbItem::Gamma), FILL3), 300);
}

// The start checks each level and works the level that depends on it out again.
TEST_F(CorrectionTest, LiftWhiteAndGainSurviveRestartsWhateverTheLift)
{
    // Odd and negative lifts are where halving has to round, and a start that rounds differently
    // from the command would shift a level by one. A white such as -1000 is also limited when it
    // is set, so the test compares with the levels read back and not with the numbers sent.
    const struct
    {
        EColCorrBus bus;
        int lift, white;
    } kCases[] = {{PGM, -1, 1000}, {PST, -3, 500}, {FILL1, -2047, -1000}, {FILL2, 1, 1000}, {FILL3, -2, 700}};
    const auto levels = [this](EColCorrBus bus) {
        return std::array{ReadBus(Rgb(RGB_RED, RgbItem::Lift), bus),
                          ReadBus(Rgb(RGB_RED, RgbItem::White), bus),
                          ReadBus(Rgb(RGB_RED, RgbItem::Gain), bus)};
    };
    std::map<EColCorrBus, std::array<std::int16_t, 3>> set;
    for (const auto& c : kCases) {
        panel->Set(Rgb(RGB_RED, RgbItem::Black), c.bus, I16(c.lift));
        panel->Set(Rgb(RGB_RED, RgbItem::White), c.bus, I16(c.white));
        set[c.bus] = levels(c.bus);
    }
    for (int restart = 0; restart < 2; ++restart) {
        Restart();
        for (const auto& c : kCases) {
            EXPECT_EQ(levels(c.bus), set[c.bus]) << "lift " << c.lift << " after restart " << restart;
        }
    }
}

// White keeps only half of the gain, so a gain set by itself must not be worked out from white again.
TEST_F(CorrectionTest, AGainSetByItselfSurvivesRestartsWhateverItsLastBit)
{
    // Gains 8 and 9 both halve to 4, so white cannot tell them apart; worked out from white, one
    // of them would come back wrong.
    const struct
    {
        EColCorrBus bus;
        int lift, gain;
    } kCases[] = {{PGM, 0, 8}, {PST, 1, 9}, {FILL1, -1, 8}, {FILL2, -2, 2046}, {FILL3, 100, 4094}};
    for (const auto& c : kCases) {
        panel->Set(Rgb(RGB_GREEN, RgbItem::Lift), c.bus, I16(c.lift));
        panel->Set(Rgb(RGB_GREEN, RgbItem::Gain), c.bus, I16(c.gain));
    }
    for (int restart = 0; restart < 2; ++restart) {
        Restart();
        for (const auto& c : kCases) {
            EXPECT_EQ(ReadBus(Rgb(RGB_GREEN, RgbItem::Gain), c.bus), c.gain)
                << "lift " << c.lift << " after restart " << restart;
            EXPECT_EQ(ReadBus(Rgb(RGB_GREEN, RgbItem::Lift), c.bus), c.lift);
        }
    }
}

TEST_F(CorrectionTest, GainGammaAndLiftBecomeRegisterWords)
{
    // Gamma takes its share out of the linear gain: at gain 2047, gamma 1024 gives 511 and 512,
    // together the 1023 of the plain gain. The sign word is 0 for a negative gamma, even for -1
    // with its gamma gain of 0. Gain 4095 keeps its full linear gain at gamma -2048, where 4094
    // drops to 0. The offsets 0x494 and 0x36C add up to 0x800, as a number and its negative do in
    // eleven bits.
    const struct
    {
        std::int16_t gain, gamma, lift;
        std::array<int, 4> words;  // linear gain, gamma gain, offset, sign
    } kCases[] = {
        {4095, 0, 0, {2047, 0, 0, 1}},         {4094, 0, 0, {2046, 0, 0, 1}},
        {4095, -2048, 0, {2047, 2047, 0, 0}},  {4094, -2048, 0, {0, 2047, 0, 0}},
        {2047, 2047, 0, {0, 1023, 0, 1}},      {2047, 1024, 0, {511, 512, 0, 1}},
        {2047, -1024, 0, {511, 511, 0, 0}},    {2047, -1, 0, {1023, 0, 0, 0}},
        {2047, 0, -2048, {1023, 0, 0x494, 1}}, {2047, 0, 2047, {1023, 0, 0x36C, 1}},
    };
    // PP has entry 0 of the map, ME1 in the tests above entry 1.
    const TLogRgbCorrection& s = test::Map().logME[0].logMeRgbCorr.util;
    for (const auto& c : kCases) {
        // Green is the middle element; red and blue stay 0 and off, so a mixed-up colour index
        // would show in the words.
        _TRgbCorr record{
            .lift = {0, c.lift, 0}, .gain = {0, c.gain, 0}, .gamma = {0, c.gamma, 0}, .on = {0, 1, 0}};
        ASSERT_TRUE(CRgbCorr::GetInstance()->SetRgbColorCorrection(Cd::PP, UTIL1, &record, {}));
        const std::array<int, 4> words{*s.rwGreenGainLinear, *s.rwGreenGainGamma, *s.rwGreenOffset,
                                       s.init_control_02->greenGammaSign};
        EXPECT_EQ(words, c.words) << c.gain << " " << c.gamma << " " << c.lift;
    }
}

}  // namespace
}  // namespace mixer
