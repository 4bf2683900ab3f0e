/*
 * Sends wipe keywords from the panel and checks what they leave in the wipe's state, in the
 * answers, in the bank's events and in what survives a restart. Where a transition or a recall
 * would act on the wipe, the tests call it directly inside Locked. Steps within a test build on
 * the state left by the ones before, so their order matters. Tests that listen to the bank
 * register local objects by pointer and shut the frame down before these go out of scope.
 */
#include "wipe_test.h"

#include "mixer/core/events/event_manager.h"
#include "mixer/video/picture/background/color_background.h"

namespace mixer {
namespace {

using enum WipeKeyword;
using test::Bytes;
using testing::HasSubstr;
using WipeKeywordsTest = WipeTest;

TEST_F(WipeKeywordsTest, ANewFrameHasTheDefaults)
{
    // The two limit fields are taken over from the running wipe, so this test leaves their values
    // open. Fields not named below keep what a fresh _TWipe holds. The answer carries 156 as a
    // 32-bit number ahead of the packed record.
    _TWipe expected;
    expected.colBorder.limit = State().colBorder.limit;
    expected.colBorder.limitOn = State().colBorder.limitOn;
    expected.patternNo = 1;
    expected.patternNoCombine = 101;
    expected.size = 2048;
    expected.borderWidth = 128;
    expected.borderOpacity = 4095;
    expected.combineMode = 255;
    EXPECT_EQ(panel->Read<Bytes>({kMeWipe1, Null}), test::Pack(test::U32(156), expected));
}

TEST_F(WipeKeywordsTest, EachKeywordSetsItsOwnField)
{
    // The second member is the byte offset of the field in the packed record. The border colours
    // come first, at six bytes for each matte, so ColBorder2Lum lies at 6 + 4 = 0x0A.
    const std::pair<WipeKeyword, std::size_t> words[] = {{PatternNoCombine, 0x1E},
                                                         {Softness, 0x20},
                                                         {SoftnessSymetry, 0x22},
                                                         {BorderWidth, 0x24},
                                                         {BorderOpacity, 0x26},
                                                         {RotationCouple, 0x28},
                                                         {RotationAngle, 0x2A},
                                                         {RotationSpeed, 0x2C},
                                                         {Size, 0x32},
                                                         {SplitOffset, 0x34},
                                                         {HMulti, 0x36},
                                                         {VMulti, 0x38},
                                                         {XMulti, 0x3A},
                                                         {Ratio, 0x3C},
                                                         {StretchH, 0x3E},
                                                         {StretchV, 0x40},
                                                         {ModulationShift, 0x46},
                                                         {ModulationSpeed, 0x48},
                                                         {ModulationFrequency, 0x4A},
                                                         {ModulationAmplitude, 0x4C},
                                                         {MatrixHMulti, 0x4E},
                                                         {MatrixVMulti, 0x50},
                                                         {MatrixBlockSize, 0x52},
                                                         {Combine, 0x54},
                                                         {ModulationShiftV, 0x64},
                                                         {ModulationSpeedV, 0x66},
                                                         {ModulationFrequencyV, 0x68},
                                                         {ModulationAmplitudeV, 0x6A},
                                                         {ColBorder1Hue, 0x00},
                                                         {ColBorder2Lum, 0x0A},
                                                         {ColBorderSoft, 0x0E},
                                                         {ColBorderAngle, 0x12}};
    const std::pair<WipeKeyword, std::size_t> bytes[] = {{ModulationShape, 0x44},
                                                         {ModulationShapeV, 0x45},
                                                         {BorderOn, 0x6C},
                                                         {SoftnessOn, 0x6D},
                                                         {RotationOn, 0x6E},
                                                         {PositionCouple, 0x71},
                                                         {MultiOn, 0x72},
                                                         {AspectOn, 0x73},
                                                         {ModulationOn, 0x74},
                                                         {ModulationLock, 0x75},
                                                         {MatrixModifOn, 0x76},
                                                         {CombineOn, 0x77},
                                                         {NormalReverse, 0x78},
                                                         {TextureOn, 0x7B},
                                                         {VideoInBorderOn, 0x7F},
                                                         {ModulationOnV, 0x80},
                                                         {ModulationLockV, 0x81},
                                                         {SplitOn, 0x82},
                                                         {ModulationDirection, 0x87},
                                                         {CombineMode, 0x88},
                                                         {ColBorderFloat, 0x16},
                                                         {ColBorder2Illegal, 0x19}};
    // The expected record is the state just before the Set with only the field's own bytes
    // replaced, so a keyword that also touched a neighbour would fail here.
    const auto setAndCompare = [&](WipeKeyword keyword, std::size_t offset, const Bytes& value) {
        Bytes expected = test::Pack(State());
        std::ranges::copy(value, expected.begin() + static_cast<std::ptrdiff_t>(offset));
        Set(keyword, value);
        EXPECT_EQ(test::Pack(State()), expected) << static_cast<int>(keyword);
        EXPECT_EQ(panel->Feedback<Bytes>({kMeWipe1, keyword}), value);
    };
    for (const auto& [keyword, offset] : words) {
        // The two bytes of 0x123 differ and neither is zero, so a swapped or half-written word
        // shows.
        setAndCompare(keyword, offset, test::Pack(I16(0x123)));
    }
    for (const auto& [keyword, offset] : bytes) {
        setAndCompare(keyword, offset, {1});
    }
}

TEST_F(WipeKeywordsTest, OnlyAPatternWithACentreCanBePositioned)
{
    // The default pattern 1 has no centre, so the 500 is not taken and the answer stays 0.
    Set(PositionOn, 1);
    Set(PositionH, I16(500));
    EXPECT_EQ(panel->Feedback<std::int16_t>({kMeWipe1, PositionH}), 0);
    // The leading 13 is the number of flags that follow. The one at index 5 belongs to the
    // position: 0 here, 1 once the circle is selected.
    EXPECT_EQ(panel->Read<Bytes>({kMeWipe1, ModifiersAvailable}),
              (Bytes{13, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 0, 1, 0}));

    Set(PatternNo, kCircle);
    EXPECT_EQ(panel->Feedback<Bytes>({kMeWipe1, ModifiersAvailable})[5], 1);
    Set(CpExtPositionOn, 1);
    EXPECT_EQ(panel->Feedback({kMeWipe1, PositionOn}), 1);
    Set(PositionH, I16(2047));
    Set(PositionV, I16(7));
    // The position wraps as a 12-bit signed value: 2047 + 1 gives -2048 and does not stop at the
    // end.
    panel->Increment({kMeWipe1, PositionH}, I16(1));
    EXPECT_EQ(State().positionH, -2048);
    // Centre 1 clears only the horizontal position; the 7 set above shows that the vertical one is
    // left alone.
    Set(PositionCenter, 1);
    EXPECT_EQ(State().positionH, 0);
    EXPECT_EQ(State().positionV, 7);

    // A change to a pattern that can't be positioned also switches off the position that the
    // circle had on.
    Set(PatternNo, I16(61));
    EXPECT_EQ(panel->Feedback({kMeWipe1, ExtPositionOn}), 0);
    EXPECT_EQ(State().positionOn, 0);
}

TEST_F(WipeKeywordsTest, OddValuesAtTheEdgesOfTheKeywords)
{
    // Mode 1 goes in first, so that the refused 3 can be seen to leave the earlier value in place.
    Set(RotationMode, 1);
    Set(RotationMode, 3);
    EXPECT_EQ(State().rotationMode, 1) << "3 is not a mode";
    Set(RotationMode, 255);
    EXPECT_EQ(State().rotationMode, 255);

    Set(PatternNo, kCircle);
    Set(PositionOn, 1);
    Set(PositionH, I16(300));
    Set(PositionV, I16(-300));
    Set(PositionCenter, 5);
    EXPECT_EQ(State().positionH, 300) << "5 counts as 2, the vertical centre";
    EXPECT_EQ(State().positionV, 0);

    Set(SoftnessOn, 1);
    Set(Softness, I16(3));
    // Softness stops at its lower end, 3 - 5 giving 0, while the angle below wraps: -2046 - 5 =
    // -2051, and adding 4096 gives 2045.
    panel->Increment({kMeWipe1, Softness}, I16(-5));
    EXPECT_EQ(State().softness, 0);
    Set(RotationAngle, I16(-2046));
    panel->Increment({kMeWipe1, RotationAngle}, I16(-5));
    EXPECT_EQ(State().rotationAngle, 2045);

    panel->Set({kMeWipe1, 126}, 1);
    ExpectError("Keyword not supported");
}

TEST_F(WipeKeywordsTest, WhatKeywordsCanStoreSurvivesARestart)
{
    Set(PatternNo, kCircle);
    Set(ResetModifiers);
    // OMulti writes the same field as SplitOffset, and 4000 is kept in full although it lies
    // beyond 2047.
    Set(OMulti, I16(4000));
    panel->Set({kMeWipe2, SplitOffset}, I16(-2000));
    Restart();
    EXPECT_EQ(State().patternNo, kCircle);
    EXPECT_EQ(State().rotationMode, 255);
    EXPECT_EQ(State().borderWidth, 100);
    EXPECT_EQ(State().splitOffset, 4000);
    EXPECT_EQ(State(kMeWipe2).splitOffset, -2000);
}

TEST_F(WipeKeywordsTest, ACoupledPositionComesThroughTransitionsUnchanged)
{
    Set(PatternNo, kCircle);
    Set(PositionOn, 1);
    Set(PositionCouple, 1);
    Set(PositionH, I16(501));
    Set(PositionV, I16(-333));
    // Two rounds in the running frame show that no rounding error adds up from one transition to
    // the next; the third checks the same after a restart.
    for (const bool restart : {false, false, true}) {
        if (restart) {
            Restart();
        }
        Locked([] {
            Wipe().TransiPatternSize(10000);
            Wipe().TransiReleasePattern();
        });
        EXPECT_EQ(State().positionH, 501);
        EXPECT_EQ(State().positionV, -333);
    }
}

TEST_F(WipeKeywordsTest, ALimitStopsTheSizeAndStoresNoStrayClip)
{
    Locked([] {
        // Transition sizes come in eighths of the keyword's unit: 2000 * 8 is listed as 2000, or
        // 07d0. The last size, 32767, would be 4095, but the limit holds it at 2000. The pattern's
        // own size keeps its default of 2048, or 0800.
        Wipe().TransiPatternSize(3000 * 8);
        Wipe().TransiSetWipeLimit(2000 * 8);
        Wipe().TransiSetWipeLimitOn(true, true);
        Wipe().TransiPatternSize(32767);
    });
    Set(PatternNo, kCircle);
    EXPECT_EQ(State().limitClip, 0);
    EXPECT_EQ(State().bendClip, 0);

    TypeOnConsole("q\n");
    EXPECT_THAT(Capture([] { Wipe().OnShowState(); }),
                testing::AllOf(HasSubstr("patSize    0800 : tranSize   07d0 : tranClip   0000\n"),
                               HasSubstr("limSize    07d0 : limClip    0000 : limitOn       1\n")));
    // In the keyword's unit -8 is -1, the number in the second message.
    Locked([] { Wipe().TransiPatternSize(-8); });
    ExpectError("illegal size");
    AllowError("size = -1");
}

// Keeps the value of each event in order of arrival, so that a test sees which changes raised an
// event and which passed in silence. It is registered by pointer and has to outlive the events.
struct BankListener
{
    void OnEvent(int, _TCmdDestObj, int value) { values.push_back(value); }

    std::vector<int> values;
};

TEST_F(WipeKeywordsTest, TheBankHearsOfDirectionAndOfTheBordersSide)
{
    BankListener widths;
    BankListener directions;
    Listen<&BankListener::OnEvent>(Cd::ME1, BankEvent::WipeBorderWidth, &widths);
    Listen<&BankListener::OnEvent>(Cd::ME1, BankEvent::WipeDirection, &directions);
    // Only a change of side raises an event. From the default of 128, 7 stays positive and is
    // silent, -3 crosses over, -9 stays negative, and 0 counts as the positive side.
    for (const int width : {7, -3, -9, 0}) {
        Set(BorderWidth, I16(width));
    }
    EXPECT_EQ(widths.values, (std::vector{-3, 0}));

    Set(Reverse, 1);
    Set(NormalReverse, 1);
    // With NormalReverse on, reaching the edge turns the effective direction round, so the panel
    // reads 0 while the stored `reverse` stays 1. Switching NormalReverse off brings the stored 1
    // back, which is the last of the four events.
    Locked([] { Wipe().TransiAtEdge(); });
    EXPECT_EQ(panel->Read({kMeWipe1, Reverse}), 0);
    EXPECT_EQ(State().reverse, 1);
    Set(NormalReverse, 0);
    EXPECT_EQ(directions.values, (std::vector{1, 1, 0, 1}));
    // The listeners are locals known to the frame by pointer, so it has to stop before they are
    // destroyed. An assertion that returned early would skip this call.
    Shutdown();
}

// Some reset values differ from the defaults of a new frame, so that a modifier switched on shows something.
TEST_F(WipeKeywordsTest, AModifierResetLeavesThePatternAloneAndTellsTheBankOfTheBorder)
{
    // The circle comes first, because a pattern without a centre takes no position. The modifier
    // values below differ from those that a reset gives, so that the reset shows.
    Set(PatternNo, kCircle);
    Set(PositionOn, 1);
    Set(PositionH, I16(300));
    Set(BorderWidth, I16(50));
    Set(RotationMode, 1);
    Set(CombineMode, 1);
    Set(ModulationDirection, 2);
    Set(Size, I16(1000));
    Set(ColBorder1Lum, I16(700));

    int checked = 0;
    Locked([&] {
        CVideoObjectMsg check;
        check.tCdCo = kMeWipe1;
        check.keyword = Keyword(ResetModifiers);
        // With the check bit set, the message asks whether the reset would be accepted and carries
        // nothing out. The result is copied to `checked` because `check` ends with the lambda.
        check.bfd = {.check = true};
        Wipe().ParseMessage(check);
        checked = check.result;
    });
    EXPECT_EQ(checked, CHK_OK);
    EXPECT_EQ(State().borderWidth, 50) << "a check resets nothing";

    BankListener widths;
    Listen<&BankListener::OnEvent>(Cd::ME1, BankEvent::WipeBorderWidth, &widths);
    Set(ResetModifiers);
    EXPECT_EQ(widths.values, std::vector{100}) << "even without a change of side";
    const std::pair<WipeKeyword, int> reset[] = {
        {PositionOn, 0},     {PositionH, 0},     {BorderWidth, 100},         {BorderOpacity, 4095},
        {RotationMode, 255}, {CombineMode, 255}, {ModulationAmplitude, 409}, {ModulationAmplitudeV, 409},
    };
    for (const auto& [keyword, value] : reset) {
        const test::Bytes answer = panel->Feedback<test::Bytes>({kMeWipe1, keyword});
        // Flags and modes answer with one byte, numbers with a 16-bit word, so the length of the
        // answer decides how it is read.
        const int got = answer.size() == 1 ? answer[0] : test::Unpack<std::int16_t>(answer);
        EXPECT_EQ(got, value) << static_cast<int>(keyword);
    }
    EXPECT_EQ(State().patternNo, kCircle);
    EXPECT_EQ(State().size, 1000);
    EXPECT_EQ(State().modulationDirection, 2);
    EXPECT_EQ(State().colBorder.tMatte[0].lum, 700);
    Shutdown();
}

TEST_F(WipeKeywordsTest, OlderRecordsAreAdaptedAndSettingsAreNeverRecalled)
{
    _TWipe stored = State();
    // The values from here on differ from those of the running wipe, so whatever a recall takes
    // from the record is visible.
    stored.colBorder.limit = 77;
    stored.format16To9 = 1;
    stored.patternNoUser = 4;
    stored.limitOn = 1;
    stored.limitSize = 1000;
    stored.delta = 5;
    const std::int16_t limit = State().colBorder.limit;

    // Cutting the record short makes it an older one: at 154 bytes the limit and `delta` are
    // complete, at 153 `delta` is lost and becomes 0, at 148 the limit is lost too. The longest
    // goes first, so that a shorter record has to clear values left by the one before it and can't
    // pass by leaving them alone.
    const std::tuple<std::size_t, int, int> cases[] = {{154, 1000, 5}, {153, 1000, 0}, {148, 0, 0}};
    for (const auto& [size, limitSize, delta] : cases) {
        Locked([&, size = size] { Wipe().RecallExtra(BytesOf(stored).first(size), 0); });
        EXPECT_EQ(State().limitSize, limitSize) << size;
        EXPECT_EQ(State().limitOn, limitSize != 0) << size;
        EXPECT_EQ(State().delta, delta) << size;
        // The 77 in the record is not taken over, nor are its format and user pattern number
        // below: these keep the values of the running wipe.
        EXPECT_EQ(State().colBorder.limit, limit);
        EXPECT_EQ(State().format16To9 + State().patternNoUser, 0);
    }
}

TEST_F(WipeKeywordsTest, BorderColoursGoSuperBlackAndCopyAsParts)
{
    Set(ColBorder2Hue, I16(300));
    Set(ColBorder2Lum, I16(900));
    std::array<std::uint8_t, sizeof(_TColorMatte)> part{};
    Locked([&] {
        // The keyword picks the matte within the wipe, so the second border of wipe 1 can go into
        // the first border of wipe 2. The 6 is the number of bytes in one matte; a part of another
        // kind copies nothing and returns 0.
        EXPECT_EQ(Wipe().SavePartOfObject(VID_OBJ_PART_MATTE, Keyword(ColBorder2Hue), part), 6);
        EXPECT_EQ(Wipe(kMeWipe2).RecallPartOfObject(VID_OBJ_PART_MATTE, Keyword(ColBorder1Hue), part), 6);
        EXPECT_EQ(Wipe().RecallPartOfObject(VID_OBJ_PART_COLGEN, Keyword(ColBorder1Hue), part), 0);
    });
    ExpectError("VID_OBJ_PART_COLGEN illeg. keyword");
    EXPECT_EQ(panel->Feedback<std::int16_t>({kMeWipe2, ColBorder1Lum}), 900);

    // Only the luminance drops to 0; the hue set above stays.
    Set(ColBorder2Illegal, 2);
    EXPECT_EQ(panel->Feedback<std::int16_t>({kMeWipe1, ColBorder2Lum}), 0);
    EXPECT_EQ(State().colBorder.tMatte[1].hue, 300);
}

TEST_F(WipeKeywordsTest, ATextureGrabRunsTheStoreForOneFrame)
{
    const Target freeze{kColorBackground1, ColBgdKeyword::Freeze};
    // The freeze is on beforehand, so that it can be seen to go off for the grab and to come back
    // within three fields.
    panel->Set(freeze, 1);
    panel->Set({kMeWipe2, TextureGrab});
    EXPECT_EQ(panel->Read({kColorBackground1, ColBgdKeyword::Source}), STORE_WIPE_2);
    EXPECT_EQ(panel->Read(freeze), 0);
    RunFields(3);
    EXPECT_EQ(panel->Read(freeze), 1);
}

TEST_F(WipeKeywordsTest, TheShellTracesMessagesAndClearsTheState)
{
    EXPECT_THAT(Shell("WipeSetHAdjust 999"), HasSubstr("positionAdjustH = -14"));
    EXPECT_THAT(Shell("WipeTrc"), HasSubstr("no = 9 => all wipes"));
    // Narrows the trace to keyword 7 of one wipe, so that Size on the same wipe and Softness on
    // the other print nothing. The console is emptied next to keep earlier output out of the
    // comparison.
    Shell("WipeTrc 3, 7, 1");
    TakeConsole();
    Set(Softness, I16(0x180));
    Set(Size, I16(1));
    panel->Set({kMeWipe2, Softness}, I16(1));
    // The value is printed low byte first, so 0x180 reads 80 01.
    EXPECT_EQ(TakeConsole(), "cd co 01, 10 KW 07   AD     ABS      80 01 \n");

    Shell("WipeClearState");
    Restart(By::Stop);
    // Both fields were given other values above, so finding the defaults here shows that neither
    // came through the clearing and the restart.
    EXPECT_EQ(State().softness, 0);
    EXPECT_EQ(State().size, 2048);
}

}  // namespace
}  // namespace mixer
