/*
 * Checks the video inputs as panels and stored data see them: their numbers and sections, names,
 * trigger commands, colour correction and value ranges. Most tests set a keyword on one input with
 * Input or Rgb, then read it back or wait for its feedback. Those about storage put a restart in
 * between. Limits are tested by sending a good value first and a bad one after it, so the expected
 * result shows whether the bad one was refused, cut or clamped.
 */
#include "mixer/video/sources/video_input.h"

#include "mixer/application/settings/input_table.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/video/sources/input_definition.h"
#include "support/mixer/frame_test.h"

#include <map>

namespace mixer {
namespace {

using test::Bytes;
using test::I16;
using test::Target;
using testing::HasSubstr;
using testing::Not;

using VideoInputTest = test::FrameTest;

constexpr Target Input(int number, InputKeyword keyword)
{
    return {Cd::Input, number, keyword};
}

constexpr Target Rgb(ERgbCorrColors color, RgbItem item)
{
    return Input(5, InputRgbKeyword(color, item));
}

TEST(InputTable, IndicesAreThoseOfStoredApplications)
{
    // Pairs of input number and index. No single offset leads from one to the other: 0x5A has
    // index 90, 0x5B has 172 and 0x8C has 103. Stored applications rely on these indices, so a
    // changed pair would make them mean another input.
    const std::pair<int, int> cases[] = {{0x00, 0},   {0x5A, 90},  {0x5B, 172}, {0x8C, 103},
                                         {0x8D, 163}, {0x98, 107}, {0x99, 162}, {0xC0, 167},
                                         {0xC1, 116}, {0xE0, 139}, {0xF0, 161}, {0xBD, 160}};
    for (const auto& [co, index] : cases) {
        EXPECT_EQ(GetInputIndexForTAppset(static_cast<std::uint8_t>(co)), index);
        EXPECT_EQ(GetInputCoOfIndex(index), co);
    }
    // An unlisted number gets the spare index, which leads back to no input rather than to 0x70.
    // The round trip holds only for listed inputs.
    EXPECT_EQ(GetInputIndexForTAppset(0x70), kSpareInputIndex);
    EXPECT_EQ(GetInputCoOfIndex(kSpareInputIndex), IN_NONE);
}

TEST_F(VideoInputTest, OnlyReentriesBelongToABank)
{
    // -1 stands for an input that belongs to no bank; 0xA4 shows that a number close to a
    // re-entry's need not be one.
    for (const auto& [input, bank] :
         {std::pair{0xA2, 2}, {0xB1, 1}, {0xDD, 3}, {0xD5, -1}, {0xA4, -1}, {5, -1}}) {
        EXPECT_EQ(CInputDefinition::GetInstance()->GetMeOfInput(static_cast<std::uint8_t>(input)), bank)
            << input;
    }
}

TEST_F(VideoInputTest, NamesAndKeyDataSurviveAPowerCycle)
{
    EXPECT_EQ(FindVideoInput(7)->GetLongIdent(), "IN07");
    panel->Set(Input(7, InputKeyword::VideoIdent), "CAM\tERA");
    panel->Set(Input(7, InputKeyword::EnvLongVideoIdent), "Crane 2");
    panel->Set(Input(IN_COLOR_BACKGROUND_1, InputKeyword::EnvKeyKnown), 1);
    EXPECT_EQ(panel->Feedback(Input(IN_COLOR_BACKGROUND_1, InputKeyword::EnvKeyKnown)), 1);
    // The environment gets fifteen seconds to reach the flash before the power goes; the checks
    // after the restart depend on it.
    RunSeconds(15);
    Restart(By::PowerCycle);

    // The application's own name wins over the environment's "Crane 2". It was cut to four
    // characters, with the tab turned into an underscore.
    EXPECT_EQ(FindVideoInput(7)->GetLongIdent(), "CAM_");
    EXPECT_EQ(panel->Read<std::string>(Input(7, InputKeyword::EnvLongVideoIdent)), "Crane 2");
    EXPECT_EQ(panel->Read<Bytes>(Input(IN_COLOR_BACKGROUND_1, InputKeyword::EnvKeyKnown)),
              (Bytes{1, 0, 0, 0}));
    const std::string file = ReadFile("/flash/environ.ini");
    EXPECT_THAT(file, HasSubstr("[COL1]\r\nkeyCoupled"));
    EXPECT_THAT(file, Not(HasSubstr("[VSTO]")));
}

TEST_F(VideoInputTest, AVirtualInputNeverStandsForAnother)
{
    const Target real = Input(IN_FIRST_VIRTUAL, InputKeyword::RealInput);
    panel->Set(real, 9);
    // Both later messages are refused: a virtual input cannot stand for another virtual one, and
    // input 3 is not virtual, so its real input stays 0.
    panel->Set(real, IN_LAST_VIRTUAL);
    panel->Set(Input(3, InputKeyword::RealInput), 9);
    EXPECT_EQ(CVideoObject::GetRealInputFromVirtualInput(IN_FIRST_VIRTUAL), 9);
    EXPECT_EQ(panel->Read(Input(3, InputKeyword::RealInput)), 0);
}

TEST_F(VideoInputTest, OnlyAWholeTriggerCommandIsStoredAndItIsExecutedAsIs)
{
    const Target stored = Input(4, InputKeyword::TriggerCommand);
    const Target brightness = Input(6, InputKeyword::CorrBrightness);
    const Bytes command = test::Encode({test::ArgClass::Increment, brightness, test::Pack(I16(11))});
    panel->Set(stored, command);
    // Neither a command that breaks off nor twelve bytes that form no command may replace the
    // stored one.
    panel->Set(stored, Bytes{0x27, 1, 2});
    panel->Set(stored, Bytes(12, 0x2B));
    ExpectError("FALSE");
    EXPECT_EQ(panel->Read<Bytes>(stored), command);

    // The stored command is an increment, so executing it once takes the brightness of input 6
    // from 0 to 11, just as if a panel had sent it.
    Locked([] { FindVideoInput(4)->Trigger(); });
    EXPECT_EQ(panel->Read<std::int16_t>(brightness), 11);
    EXPECT_EQ(panel->Feedback(Input(6, InputKeyword::Uncalibrate)), 1);

    // A message without a value clears the command, which then reads as a single zero byte.
    panel->Set(stored);
    EXPECT_EQ(panel->Read<Bytes>(stored), Bytes{0});
}

TEST_F(VideoInputTest, WhiteAndGainFollowEachOtherAndSynchronisedColoursFollowBoth)
{
    // Only blue is in the mask, so blue follows what is set on red while green keeps its white of
    // 1023.
    panel->Set(Input(5, InputKeyword::RgbCorrSyncMask), 1 << RGB_BLUE);
    panel->Set(Rgb(RGB_RED, RgbItem::Lift), I16(2047));
    panel->Set(Rgb(RGB_RED, RgbItem::Gain), I16(4095));
    // White is half the sum of lift and gain: (2047 + 4095) / 2 = 3071.
    EXPECT_EQ(panel->Feedback<std::int16_t>(Rgb(RGB_BLUE, RgbItem::White)), 3071);
    EXPECT_EQ(panel->Read<std::int16_t>(Rgb(RGB_GREEN, RgbItem::White)), 1023);

    // Black at 0 takes the lift away and leaves the gain, so white falls to 4095 / 2 = 2047. White
    // at 0 then pulls the gain down to 0 with it.
    panel->Set(Rgb(RGB_RED, RgbItem::Black), I16(0));
    EXPECT_EQ(panel->Read<std::int16_t>(Rgb(RGB_RED, RgbItem::White)), 2047);
    panel->Set(Rgb(RGB_RED, RgbItem::White), I16(0));
    EXPECT_EQ(panel->Read<std::int16_t>(Rgb(RGB_RED, RgbItem::Gain)), 0);
}

TEST_F(VideoInputTest, TheLowestWhiteSurvivesARestartButABankOutputStartsNeutral)
{
    panel->Set(Rgb(RGB_RED, RgbItem::Lift), I16(-2048));
    panel->Set(Rgb(RGB_RED, RgbItem::Gain), I16(0));
    panel->Set(Input(IN_PROGRAM_PP, InputKeyword::CorrBrightness), I16(100));
    Restart();
    // The lowest lift with no gain gives (-2048 + 0) / 2 = -1024, which the start must accept as a
    // valid white.
    EXPECT_EQ(panel->Read<std::int16_t>(Rgb(RGB_RED, RgbItem::White)), -1024);
    EXPECT_EQ(panel->Read<std::int16_t>(Input(IN_PROGRAM_PP, InputKeyword::CorrBrightness)), 0);
}

// White keeps only half of the gain: a start that worked the gain out from white would move an even one.
TEST_F(VideoInputTest, AGainSetByItselfSurvivesARestartInEveryColour)
{
    // With lift 0, gains of 8 and 9 both give a white of 4, so white alone cannot tell which of
    // them was set.
    const std::map<ERgbCorrColors, std::pair<int, int>> kLiftAndGain = {
        {RGB_RED, {0, 8}}, {RGB_GREEN, {1, 9}}, {RGB_BLUE, {-3, 1000}}};
    for (const auto& [color, levels] : kLiftAndGain) {
        panel->Set(Rgb(color, RgbItem::Lift), I16(levels.first));
        panel->Set(Rgb(color, RgbItem::Gain), I16(levels.second));
    }
    Restart();
    for (const auto& [color, levels] : kLiftAndGain) {
        EXPECT_EQ(panel->Read<std::int16_t>(Rgb(color, RgbItem::Gain)), levels.second) << "colour " << color;
        EXPECT_EQ(panel->Read<std::int16_t>(Rgb(color, RgbItem::Lift)), levels.first) << "colour " << color;
    }
}

TEST_F(VideoInputTest, ThePatternNumberStaysWithinItsList)
{
    const Target pattern = Input(IN_TEST_PATTERN, InputKeyword::PatternNumber);
    // 11 is the last pattern; neither setting 12 nor a step from there gets past it.
    panel->Set(pattern, 11);
    panel->Set(pattern, 12);
    panel->Increment(pattern, 1);
    EXPECT_EQ(panel->Feedback(pattern), 11);
}

TEST_F(VideoInputTest, EveryInputHasASectionOfItsOwn)
{
    std::map<std::string, int> owners;
    for (int co = 0; co < 256; ++co) {
        if (const CVideoInput* input = FindObject<CVideoInput>({Cd::Input, static_cast<std::uint8_t>(co)})) {
            // When the name is already taken, emplace leaves the map alone and returns the earlier
            // entry, so the message can name both inputs.
            const auto [place, added] = owners.emplace(input->GetName(), co);
            EXPECT_TRUE(added) << input->GetName() << " names both " << place->second << " and " << co;
        }
    }
    EXPECT_EQ(owners.count("M1UB") + owners.count("M1UC") + owners.count("M2UB"), 3u);
}

}  // namespace
}  // namespace mixer

namespace mixer {
namespace {

TEST_F(VideoInputTest, IdentsKeepTheirLengthAndOnlyPrintableCharacters)
{
    // The application's short name holds four characters and may be empty, while the long ones
    // hold eight. Control characters and DEL become underscores. In the fifth text the octal
    // escape ends after three digits, so the 3 is a character of its own.
    const struct
    {
        InputKeyword keyword;
        std::string text;
        std::string stored;
    } cases[] = {
        {InputKeyword::VideoIdent, "ABCDEF", "ABCD"},
        {InputKeyword::VideoIdent, "A\001B", "A_B"},
        {InputKeyword::VideoIdent, "", ""},
        {InputKeyword::LongVideoIdent, "Camera 12 left", "Camera 1"},
        {InputKeyword::EnvShortVideoIdent, "VT\1773", "VT_3"},
        {InputKeyword::EnvLongVideoIdent, "Studio 3 crane", "Studio 3"},
    };
    for (const auto& [keyword, text, stored] : cases) {
        panel->Set(Input(8, keyword), text);
        EXPECT_EQ(panel->Read<std::string>(Input(8, keyword)), stored) << static_cast<int>(keyword);
    }

    // The environment's names stand behind everything and cannot be blank.
    panel->Set(Input(8, InputKeyword::EnvShortVideoIdent), "    ");
    EXPECT_EQ(panel->Read<std::string>(Input(8, InputKeyword::EnvShortVideoIdent)), "?");
    ExpectError("BNameString");
}

TEST_F(VideoInputTest, ARouterNumberAbove255IsRefusedWhole)
{
    for (const InputKeyword keyword : {InputKeyword::IdentXBarOutput, InputKeyword::IdentXBarLevel}) {
        // Cut to one byte, 300 would become 44. The expected 200 shows that the message is dropped
        // as a whole.
        panel->Set(Input(8, keyword), std::uint16_t{200});
        panel->Set(Input(8, keyword), std::uint16_t{300});
        EXPECT_EQ(panel->Read<std::uint16_t>(Input(8, keyword)), 200) << static_cast<int>(keyword);
        // Every class that applies sets the number as it stands.
        panel->Increment(Input(8, keyword), std::uint16_t{7});
        EXPECT_EQ(panel->Read<std::uint16_t>(Input(8, keyword)), 7) << static_cast<int>(keyword);
    }
}

TEST_F(VideoInputTest, PreRollAndClipLevelsStayWithinTheirRanges)
{
    const Target preroll = Input(8, InputKeyword::PrerollDuration);
    // 250 + 10 would be 260, so the step stops at 255.
    panel->Set(preroll, std::uint32_t{250});
    panel->Increment(preroll, std::uint32_t{10});
    EXPECT_EQ(panel->Read<std::uint32_t>(preroll), 255u);

    const Target clipHi = Input(8, InputKeyword::EnvClipHi);
    const Target clipLo = Input(8, InputKeyword::EnvClipLo);
    panel->Set(clipHi, I16(2200));
    panel->Set(clipLo, I16(1800));
    EXPECT_EQ(panel->Read<std::int16_t>(clipHi), 2200);
    EXPECT_EQ(panel->Read<std::int16_t>(clipLo), 1800);
    // This keyword needs no value: it brings both clip levels to 2048 at once, wherever they
    // stood.
    panel->Set(Input(8, InputKeyword::EnvSetClipLoHiUnity));
    EXPECT_EQ(panel->Read<std::int16_t>(clipHi), 2048);
    EXPECT_EQ(panel->Read<std::int16_t>(clipLo), 2048);
}

}  // namespace
}  // namespace mixer
