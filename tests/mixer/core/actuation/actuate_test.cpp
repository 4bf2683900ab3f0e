/*
 * Drives the one CActuate instance with members of many types. Its setters combine the member with
 * a value according to the argument class: absolute replaces, increment steps, read leaves the
 * member alone. Its check methods take a stored member instead, repair it where needed and return
 * a code that tells whether it was sound. The tests therefore look at the member as well as the
 * result, and fetch the logged error where one is due.
 */
#include "mixer/core/actuation/actuate.h"

#include "support/mixer/frame_test.h"

#include <cmath>

namespace mixer {
namespace {

using testing::ElementsAre;

class ActuateTest : public test::FrameTest
{
protected:
    ActuateTest() : FrameTest(Stage::Started) {}

    static CActuate& Actuator() { return *CActuate::GetInstance(); }
};

// Shared by the index and the analog test: the member before the call, the command applied to it,
// and the member after it.
struct NumberCase
{
    int before;
    EArgClass ac;
    int value;
    Wrap wrap;
    int after;
};

TEST_F(ActuateTest, IndicesClampOrWrap)
{
    // In the range 2 to 5 wrapping applies to steps alone: the absolute 200 is clamped to 5
    // although wrapping is on. An answer leaves an index as it is, like a read.
    const NumberCase cases[] = {
        {3, AC_ABSOLUTE, 200, Wrap::Yes, 5}, {3, AC_ABSOLUTE, 0, Wrap::No, 2},
        {5, AC_INCREMENT, 1, Wrap::Yes, 2},  {2, AC_INCREMENT, -1, Wrap::Yes, 5},
        {5, AC_INCREMENT, 1, Wrap::No, 5},   {2, AC_INCREMENT, -9, Wrap::Yes, 5},
        {3, AC_READ, 4, Wrap::No, 3},        {3, AC_ANSWER, 4, Wrap::No, 3},
    };
    for (const NumberCase& c : cases) {
        auto member = static_cast<std::uint8_t>(c.before);
        // The value travels as an unsigned byte, so the step -9 is passed as 247 and has to be
        // taken as signed. An absolute 200 must stay unsigned, or it would end at the lower bound.
        Actuator().BIndex(member, static_cast<std::uint8_t>(c.value), c.ac, {2, 5}, c.wrap);
        EXPECT_EQ(member, c.after) << c.before << " class " << int{c.ac} << " value " << c.value;
    }

    Le<std::uint32_t> wide = 3;
    // 3 - 5 stops at 0 instead of running below zero into the large unsigned numbers.
    EXPECT_EQ(Actuator().DIndex(wide, static_cast<std::uint32_t>(-5), AC_INCREMENT, 100), 0U);
    Actuator().DIndex(wide, 7, AC_EVENT, 100);
    EXPECT_EQ(wide, 0U);
    ExpectError("argument class not supported!");
}

TEST_F(ActuateTest, AnalogStepsAreReducedToTheRangeFirst)
{
    // The range 0 to 100 has 101 values. With wrapping, 95 + 20 = 115 becomes 115 - 101 = 14. A
    // step is reduced by whole ranges before it is added, even without wrapping: 250 - 2 * 101 =
    // 48, so 0 goes to 48 and not to 100.
    const NumberCase cases[] = {
        {95, AC_INCREMENT, 20, Wrap::No, 100}, {95, AC_INCREMENT, 20, Wrap::Yes, 14},
        {0, AC_INCREMENT, 250, Wrap::No, 48},  {5, AC_INCREMENT, -6, Wrap::Yes, 100},
        {5, AC_ABSOLUTE, -6, Wrap::Yes, 0},
    };
    for (const NumberCase& c : cases) {
        Le<std::int16_t> member = static_cast<std::int16_t>(c.before);
        Actuator().Analog({}, member, static_cast<std::int16_t>(c.value), c.ac, {0, 100}, {.wrap = c.wrap});
        EXPECT_EQ(member, c.after) << c.before << " class " << int{c.ac} << " value " << c.value;
    }
}

TEST_F(ActuateTest, ByteListsIgnoreAStrangerAndWordListsTakeTheNearest)
{
    constexpr std::uint8_t kBytes[] = {4, 9, 2};
    std::uint8_t byte = 7;
    EXPECT_EQ(Actuator().BEnum(byte, 5, AC_ABSOLUTE, kBytes), 7);
    // 7 is not in the list, and a step from there counts as one from the first element, so it
    // lands on the second, 9.
    EXPECT_EQ(Actuator().BEnum(byte, 1, AC_INCREMENT, kBytes), 9);

    constexpr std::uint16_t kWords[] = {300, 100, 1000};
    std::uint16_t word = 0;
    // 200 is equally far from 300 and 100, and the earlier element wins. 199 is nearer to 100.
    EXPECT_EQ(Actuator().WEnum(word, 200, AC_ABSOLUTE, kWords), 300);
    EXPECT_EQ(Actuator().WEnum(word, 199, AC_ABSOLUTE, kWords), 100);
}

TEST_F(ActuateTest, FloatsTakeAnswersButNeverANaN)
{
    float member = 0.25F;
    // A NaN compares false with both bounds, so clamping alone would let it through to the member.
    EXPECT_EQ(Actuator().Float(member, NAN, AC_ABSOLUTE, 0, 1), 0.25F);
    EXPECT_EQ(Actuator().Float(member, NAN, AC_INCREMENT, 0, 1), 0.25F);
    EXPECT_EQ(Actuator().Float(member, 3, AC_ANSWER, 0, 1), 1);

    // A value a rounding error above the maximum still passes the check, whereas a NaN is replaced
    // by the default.
    member = 1.000005F;
    EXPECT_EQ(Actuator().FloatCheck(member, 0, 1, false, 0.5F), CHK_OK);
    member = NAN;
    EXPECT_EQ(Actuator().FloatCheck(member, 0, 1, false, 0.5F), CHK_NOK);
    EXPECT_EQ(member, 0.5F);
}

TEST_F(ActuateTest, ChecksReportTheWorstElementAndABadDefault)
{
    std::array<std::uint8_t, 3> flags{0, 1, 5};
    // The 5 is no truth value and takes the default 1. One bad element is enough to make the
    // result for the whole array bad.
    EXPECT_EQ(Actuator().BoolArrayCheck(flags, false, 1), CHK_NOK);
    EXPECT_THAT(flags, ElementsAre(0, 1, 1));

    std::int16_t analog = 15;
    // With initialisation requested the default replaces even the valid 15. The default 99 is
    // itself out of range, so the member gets the lower bound, and the separate code tells that
    // the default was at fault.
    EXPECT_EQ(Actuator().AnalogCheck(analog, {10, 20}, true, 99), CHK_INIT_NOK);
    EXPECT_EQ(analog, 10);
}

TEST_F(ActuateTest, NamesAreCutCleanedAndNeverReadPastTheMessage)
{
    std::array<char, 3> name{};
    // The first byte holds the length, which leaves room for two characters in an array of three.
    // The tab is unprintable and becomes an underscore.
    Actuator().BNamePCString(name, "A\tB", AC_ABSOLUTE);
    EXPECT_THAT(name, ElementsAre(2, 'A', '_'));

    // The message claims 200 characters but carries one. It is refused, and the name stays as it
    // was.
    EXPECT_FALSE(Actuator().BNameString(name, test::Bytes{200, 'X'}, AC_ABSOLUTE));
    EXPECT_THAT(name, ElementsAre(2, 'A', '_'));

    Actuator().BNameCCString(name, "   ", AC_ABSOLUTE, Blank::Rejected);
    EXPECT_STREQ(name.data(), "?");

    // A stored length of 9 exceeds the room and is cut to 2. The second check finds nothing more
    // to repair.
    name = {9, 'O', 'K'};
    EXPECT_EQ(Actuator().BNameStringCheck(name, false, "D"), CHK_NOK);
    EXPECT_THAT(name, ElementsAre(2, 'O', 'K'));
    EXPECT_EQ(Actuator().BNameStringCheck(name, false, "D"), CHK_OK);

    // There is no terminator, so the last character has to give way to one.
    name = {'A', 'B', 'C'};
    EXPECT_EQ(Actuator().BNameCStringCheck(name, false, "D"), CHK_NOK);
    EXPECT_STREQ(name.data(), "AB");

    // A name that has nothing but blanks and unprintable bytes takes the default, which passes.
    name = {2, ' ', '\x01'};
    EXPECT_EQ(Actuator().BNameStringCheck(name, false, "DEF", Blank::Rejected), CHK_OK);
    EXPECT_THAT(name, ElementsAre(2, 'D', 'E'));
    name = {' ', ' ', ' '};
    EXPECT_EQ(Actuator().BNameCStringCheck(name, false, "D", Blank::Rejected), CHK_OK);
    EXPECT_STREQ(name.data(), "D");
}

TEST_F(ActuateTest, SourcesStepThroughTheirList)
{
    const _TVideoInputNumber firstOutput{kExtendedInput, {Cd::PP, BankCo::Crossbar}, 1};
    const _TVideoInputNumber lastOutput{kExtendedInput, {Cd::ME3, BankCo::Key1 + 3}, 2};
    // Steps skip the gaps between input numbers, as from 0x60 to 0x80. The bank outputs follow
    // 0xF2, and the list closes to a ring, so one step back from 0 is the last output.
    const struct
    {
        _TVideoInputNumber before;
        int step;
        _TVideoInputNumber after;
    } cases[] = {{{0x60}, 1, {0x80}}, {{0x90}, -1, {0xBD}}, {{0xF2}, 1, firstOutput}, {{0}, -1, lastOutput}};
    const SourceOptions any{.noOptionsCheck = true};
    for (auto [source, step, after] : cases) {
        Actuator().InputNumber(source, {static_cast<std::uint8_t>(step)}, AC_INCREMENT, any);
        EXPECT_EQ(source.Packed(), after.Packed());
    }

    // A single byte cannot name a bank output, so the step beyond 0xF2 goes to black at once.
    std::uint8_t plain = 0xF2;
    EXPECT_EQ(Actuator().InputNumber(plain, 1, AC_INCREMENT, any), kBlackInput);

    // A user without bank outputs never steps onto one, which its check would refuse.
    const SourceOptions plainOnly{.extended = false, .noOptionsCheck = true};
    for (const int step : {1, -1}) {
        _TVideoInputNumber source{step > 0 ? std::uint8_t{0xF2} : std::uint8_t{0}};
        Actuator().InputNumber(source, {static_cast<std::uint8_t>(step)}, AC_INCREMENT, plainOnly);
        EXPECT_FALSE(source.IsExtended()) << step;
        EXPECT_EQ(Actuator().InputNumberCheck(source, false, plainOnly), CHK_OK) << step;
    }

    // 0x70 lies in the gap that the steps skip, so an absolute command for it keeps the previous
    // source.
    _TVideoInputNumber kept = firstOutput;
    EXPECT_EQ(Actuator().InputNumber(kept, {0x70}, AC_ABSOLUTE, any), firstOutput);
}

TEST_F(ActuateTest, ASourceThatTheFrameLacksKeepsThePreviousOne)
{
    // Without the option that skips the check, the source must exist in this frame.
    _TVideoInputNumber source{5};
    EXPECT_EQ(Actuator().InputNumber(source, {91}, AC_ABSOLUTE).input, 5);
}

}  // namespace
}  // namespace mixer
