/*
 * Puts each kind of keyword parameter on a local record and checks how messages, timeline values
 * and checks change it. Msg packs a class and raw values into the message a parameter receives,
 * and CheckOf runs a check and returns its verdict. Panel input arrives through actuate, keyframes
 * and recalls through setVal, and limitPlayedVal corrects a value without storing it. Each path
 * has its own rules for limits, so the same number can be clamped on one and kept on another.
 */
#include "mixer/video/transform/parameters/kw_param_constrained.h"
#include "mixer/video/transform/parameters/kw_param_rotation.h"
#include "mixer/video/transform/parameters/kw_param_scalars.h"
#include "mixer/video/transform/parameters/kw_param_vector.h"
#include "mixer/video/transform/records/te_keyer_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace mixer {
namespace {

// A message as an owner hands it to a parameter.
class Msg
{
public:
    Msg(EArgClass argClass, std::vector<std::uint8_t> data) : m_data(std::move(data))
    {
        msg.argumentClass = argClass;
        msg.keyword = 9;
        msg.bfd.actuate = true;
        // The span points into m_data, so the bytes live exactly as long as this object. A copied
        // Msg would still point at the bytes of the first; Of returns its result without a copy.
        msg.data = ByteSpan(m_data);
    }

    template <typename... Values>
    static Msg Of(EArgClass argClass, const Values&... values)
    {
        // The bytes of all arguments follow each other without padding, so the type of each
        // decides the layout: a step must be written as std::int16_t and an index as one byte, or
        // everything after it shifts.
        std::vector<std::uint8_t> data;
        (Append(data, values), ...);
        return Msg(argClass, std::move(data));
    }

    // Gives an lvalue even from a temporary, so a message can be built within the call. It lasts
    // until the end of that statement.
    CVideoObjectMsg& operator*() { return msg; }

    CVideoObjectMsg msg;

private:
    template <typename T>
    static void Append(std::vector<std::uint8_t>& data, const T& value)
    {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&value);
        data.insert(data.end(), bytes, bytes + sizeof value);
    }

    std::vector<std::uint8_t> m_data;
};

int CheckOf(CKWParam& param, bool init)
{
    Msg m(AC_RESERVED, {});
    m.msg.bfd.check = true;
    // Decides the repair: with init a bad value takes the default, without it the value goes to
    // the nearest limit.
    m.msg.bfd.andInit = init;
    param.check(*m);
    return m.msg.result;
}

constexpr std::uint8_t B(int value)
{
    return static_cast<std::uint8_t>(value);
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(KWParamScalarTest, FloatStepsAndSetsWithinItsLimits)
{
    Le<float> value = 0.5F;
    CKWParamFloat param(value, 0.0F, -1.0F, 1.0F);
    // A step counts in 1/1024: 0.5 + 1024 / 1024 would be 1.5 and stops at 1.0. Below, -512 takes
    // 0.5 to exactly 0.
    param.actuate(*Msg::Of(AC_INCREMENT, std::int16_t{1024}));
    EXPECT_EQ(value.Get(), 1.0F);
    value = 0.5F;
    param.actuate(*Msg::Of(AC_INCREMENT_INTP, std::int16_t{-512}));
    EXPECT_EQ(value.Get(), 0.0F);
    param.actuate(*Msg::Of(AC_ABSOLUTE, -7.0F));
    EXPECT_EQ(value.Get(), -1.0F);
    // Reads and events carry data here too, but must not store it.
    param.actuate(*Msg::Of(AC_READ, 0.25F));
    param.actuate(*Msg::Of(AC_EVENT, 0.25F));
    EXPECT_EQ(value.Get(), -1.0F);
}

TEST(KWParamScalarTest, NoNumberOrInfinityFromAPanelReachesTheRecord)
{
    Le<float> value = 0.5F;
    CKWParamFloat param(value, 0.0F, -1.0F, 1.0F);
    for (const float bad : {kNaN, kInf, -kInf}) {
        param.actuate(*Msg::Of(AC_ABSOLUTE, bad));
        EXPECT_EQ(value.Get(), 0.5F);
    }
    param.actuate(*Msg::Of(AC_ABSOLUTE, std::uint16_t{0}));  // too short for a float
    EXPECT_EQ(value.Get(), 0.5F);
}

// A keyframe value read from an effect file can be any bit pattern; played or recalled, it must leave the
// value that stands, on every kind of parameter, clamped or not.
TEST(KWParamScalarTest, NoNumberOrInfinityFromATimelineOrRecallReachesTheRecord)
{
    for (const float bad : {kNaN, kInf, -kInf}) {
        Le<float> f = 0.5F;
        CKWParamFloat floatParam(f, 0.0F, -1.0F, 1.0F);
        CADT scalar;
        scalar.setVal(bad);
        floatParam.setVal(scalar);
        EXPECT_EQ(f.Get(), 0.5F) << bad;

        for (const bool clamp : {false, true}) {
            Le<float> single = 0.5F;
            CKWParamVectorF1 one(One(single), 0, -1, 1, 0, clamp);
            one.setVal(scalar);
            // Both ways of setting a value from a holder need the same guard, so each gets the bad
            // one.
            one.setValC(scalar);
            EXPECT_EQ(single.Get(), 0.5F) << bad << clamp;

            LeVectorF3 vector{1, 2, 3};
            CKWParamVectorF3 three(vector, {0, 0, 0}, {-5, -5, -5}, {5, 5, 5}, 0, clamp);
            CADTMulti multi;
            // One bad component spoils the whole vector: the two good 4s are not stored either,
            // which would otherwise leave a mixture of old and new.
            multi.setVal(CVectorF3(4, bad, 4));
            three.setVal(multi);
            three.setValC(multi);
            EXPECT_EQ(three.getVal(), CVectorF3(1, 2, 3)) << bad << clamp;
        }

        LeVectorF4 crop{4, -4, 3, -3};
        CKWParamVectorF4ProdCropConstrained constrained(crop, 5);
        CADTMulti edges;
        edges.setVal(CVectorF4(bad, 1, 1, 1));
        constrained.setVal(edges);
        EXPECT_EQ(constrained.getVal(), CVectorF4(4, -4, 3, -3)) << bad;

        LeQuat rotation{0, 0, 0, 1};
        CKWParamQuaternion quaternion(rotation, 9);
        CADTMulti turn;
        turn.setVal(CVectorQuat(bad, 0, 0, 1));
        quaternion.setVal(turn);
        EXPECT_EQ(quaternion.getVal(), CVectorQuat(0, 0, 0, 1)) << bad;
    }
}

TEST(KWParamScalarTest, CheckKeepsAValidValueAndRepairsABadOne)
{
    Le<std::uint16_t> value = 50;
    // The default of 200 lies outside the range of 1 to 128 on purpose: it shows whether a repair
    // took the default or a limit.
    CKWParamUInt16 param(value, 200, 1, 128, false);
    EXPECT_EQ(CheckOf(param, true), CHK_INIT_OK);
    EXPECT_EQ(value.Get(), 50);
    value = 0;
    EXPECT_EQ(CheckOf(param, false), CHK_NOK);
    EXPECT_EQ(value.Get(), 1);
    value = 300;
    EXPECT_EQ(CheckOf(param, true), CHK_INIT_NOK);
    EXPECT_EQ(value.Get(), 200);  // the default, though it lies outside the limits itself

    // Every comparison with NaN is false, so a plain clamp could let it through. Without init it
    // has to end at the lower limit.
    Le<float> f = kNaN;
    CKWParamFloat floatParam(f, 0.25F, -1.0F, 1.0F);
    EXPECT_EQ(CheckOf(floatParam, false), CHK_NOK);
    EXPECT_EQ(f.Get(), -1.0F);
}

TEST(KWParamScalarTest, IntegerStepsStopOrWrapAtTheLimits)
{
    Le<std::uint32_t> count = 0U;
    CKWParamUInt32 narrow(count, 0, 0, 1);
    // In unsigned arithmetic 0 - 1 would be the largest number and then clamp to 1. The value must
    // stay at 0.
    narrow.actuate(*Msg::Of(AC_INCREMENT, std::int16_t{-1}));
    EXPECT_EQ(count.Get(), 0U);
    count = 4294967290U;
    CKWParamUInt32 wide(count, 0, 0, 4294967295U);
    // 4294967290 + 10 no longer fits into 32 bits and would come round to 4. The step has to stop
    // at the top instead.
    wide.actuate(*Msg::Of(AC_INCREMENT, std::int16_t{10}));
    EXPECT_EQ(count.Get(), 4294967295U);

    Le<std::uint16_t> word = 1;
    CKWParamUInt16 clamping(word, 1, 1, 128, false);
    clamping.actuate(*Msg::Of(AC_INCREMENT, std::int16_t{-1}));
    EXPECT_EQ(word.Get(), 1);
    // The last argument chooses wrapping: a step down from 1 gives 128 and a step up from there
    // gives 1, while the parameter above stays at 1.
    CKWParamUInt16 wrapping(word, 1, 1, 128, true);
    wrapping.actuate(*Msg::Of(AC_INCREMENT, std::int16_t{-1}));
    EXPECT_EQ(word.Get(), 128);
    wrapping.actuate(*Msg::Of(AC_INCREMENT, std::int16_t{1}));
    EXPECT_EQ(word.Get(), 1);

    std::uint8_t mode = 0;
    // An enumeration is not symmetrical: it stops at its first value going down but starts again
    // after its last going up. Set directly, 9 is clamped to 7.
    CKWParamByteEnum enumeration(mode, 0, 0, 7, false);
    enumeration.actuate(*Msg::Of(AC_INCREMENT, std::int16_t{-1}));
    EXPECT_EQ(mode, 0);
    enumeration.actuate(*Msg::Of(AC_ABSOLUTE, B(9)));
    EXPECT_EQ(mode, 7);
    enumeration.actuate(*Msg::Of(AC_INCREMENT, std::int16_t{1}));
    EXPECT_EQ(mode, 0);  // past the last value it starts again
    CKWParamByteEnum1 second(mode, 0, 0, 7, false);
    // This variant takes its value from the second byte, so 5 is stored and not 3.
    second.actuate(*Msg::Of(AC_ABSOLUTE, B(3), B(5)));
    EXPECT_EQ(mode, 5);
}

TEST(KWParamScalarTest, BoolKeepsTheByteAsSentAndToggles)
{
    std::uint8_t flag = 0;
    CKWParamBool param(flag, false);
    param.actuate(*Msg::Of(AC_ABSOLUTE, B(5)));
    EXPECT_EQ(flag, 5);
    // A step toggles between 0 and 1. From the 5 just stored it leads to 1, and only the next step
    // gives 0.
    param.actuate(*Msg::Of(AC_INCREMENT, std::int16_t{1}));
    EXPECT_EQ(flag, 1);
    param.actuate(*Msg::Of(AC_INCREMENT, std::int16_t{1}));
    EXPECT_EQ(flag, 0);
    CKWParamBool1 second(flag, false);
    // The variant that reads the second byte stores 1 for any value but zero, unlike the first,
    // which kept its 5.
    second.actuate(*Msg::Of(AC_ABSOLUTE, B(0), B(7)));
    EXPECT_EQ(flag, 1);
}

TEST(KWParamScalarTest, OperationsLeaveTheWorkToTheOwner)
{
    std::uint8_t operand = 0;
    CKWParamOpByBool byBool(operand, false);
    // The return value tells the owner that the work is still to be done; the operand itself stays
    // untouched.
    EXPECT_EQ(byBool.actuate(*Msg::Of(AC_INCREMENT, std::int16_t{1})), KWP_OWNER_OPERATION);
    EXPECT_EQ(operand, 0);

    CKWParamOpByMode byMode(0);
    EXPECT_EQ(byMode.actuate(*Msg::Of(AC_ABSOLUTE, B(255))), KWP_OWNER_OPERATION);
    // The mode byte is read as signed, so 255 becomes -1. An empty message afterwards leaves that
    // mode standing.
    EXPECT_EQ(static_cast<int>(byMode), -1);
    EXPECT_EQ(byMode.actuate(*Msg::Of(AC_ABSOLUTE)), KWP_DONE) << "no mode, no operation";
    EXPECT_EQ(static_cast<int>(byMode), -1);
    _TCmdDestObj dest{};
    EXPECT_EQ(byMode.feedback(*Msg::Of(AC_READ), dest), KWP_OWNER_OPERATION);

    CKWParamIndexed indexed(14, 40, nullptr);
    EXPECT_EQ(indexed.actuate(*Msg::Of(AC_ABSOLUTE, B(1))), KWP_OWNER_HANDLER);
    EXPECT_EQ(indexed.check(*Msg::Of(AC_ABSOLUTE)), KWP_OWNER_HANDLER);
}

TEST(KWParamScalarTest, SnapshotCopiesWhatFitsAndThenHasItChecked)
{
    std::array<std::uint8_t, 4> record{};
    CKWParamSnapshot param(record.data(), 4);
    int checks = 0;
    param.SetAfterCopy([&checks] { ++checks; });

    std::array<std::uint8_t, 5> source{1, 2, 3, 4, 5};
    CADTBuf holder;
    // A length that differs from the record's, a negative one and a null buffer are all refused
    // before anything is copied, so the callback does not run either.
    for (const int length : {5, -1}) {
        holder.setBuf(source.data(), length);
        param.setVal(holder);
    }
    holder.setBuf(nullptr, 4);
    param.setVal(holder);
    EXPECT_EQ(record, (std::array<std::uint8_t, 4>{}));
    EXPECT_EQ(checks, 0);

    holder.setBuf(source.data(), 4);
    param.setVal(holder);
    EXPECT_EQ(record, (std::array<std::uint8_t, 4>{1, 2, 3, 4}));
    EXPECT_EQ(checks, 1);

    CADTBuf out;
    param.getVal(out);
    std::int16_t length = 0;
    // The holder gets the address of the record itself rather than a copy, so it shows what the
    // record holds at the time it is read.
    EXPECT_EQ(out.getBuf(length), record.data());
    EXPECT_EQ(length, 4);
    EXPECT_EQ(CheckOf(param, false), CHK_NONE);
}

TEST(KWParamScalarTest, TheBaseAnswersNoVerdictAndTheHoldersStartEmpty)
{
    CKWParam filler;
    EXPECT_EQ(CheckOf(filler, true), CHK_NONE);
    CADTBuf buffer;
    // Starts at 7 so that the 0 below must have been written by the empty holder.
    std::int16_t length = 7;
    EXPECT_EQ(buffer.getBuf(length), nullptr);
    EXPECT_EQ(length, 0);
    CADTMulti multi;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(multi[i], 0.0F);
    }
}

TEST(KWParamVectorTest, TheIndexBaseAddressesTheWholeVectorAndEachComponent)
{
    LeVectorF3 value{};
    // With base 9, index 9 means the whole vector and 10 to 12 its components. 13 is one past the
    // last and 8 one before the base, so both are ignored.
    CKWParamVectorF3 param(value, {0, 0, 0}, {-5, -5, -5}, {5, 5, 5}, 9, false);
    param.actuate(*Msg::Of(AC_ABSOLUTE, B(10), 1.0F));
    param.actuate(*Msg::Of(AC_ABSOLUTE, B(11), 2.0F));
    param.actuate(*Msg::Of(AC_ABSOLUTE, B(12), 3.0F));
    EXPECT_EQ(param.getVal(), CVectorF3(1, 2, 3));
    for (const int illegal : {13, 8, 0}) {
        param.actuate(*Msg::Of(AC_ABSOLUTE, B(illegal), 4.0F));
    }
    EXPECT_EQ(param.getVal(), CVectorF3(1, 2, 3));

    param.actuate(*Msg::Of(AC_INCREMENT, B(10), std::int16_t{1024}));
    EXPECT_EQ(ToVector(value)[0], 2.0F);
    // -32768 / 1024 is a step of -32, which would take 2 to -30; it stops at -5.
    param.actuate(*Msg::Of(AC_INCREMENT, B(10), std::int16_t{-32768}));
    EXPECT_EQ(ToVector(value)[0], -5.0F);
}

TEST(KWParamVectorTest, APanelsWholeVectorKeepsToTheLimitsAnAnswerDoesNot)
{
    LeVectorF3 value{};
    CKWParamVectorF3 param(value, {0, 0, 0}, {-5, -5, -5}, {5, 5, 5}, 0, false);
    param.actuate(*Msg::Of(AC_ABSOLUTE, B(0), 9.0F, -9.0F, 1.0F));
    EXPECT_EQ(param.getVal(), CVectorF3(5, -5, 1));
    // An answer is stored as it comes, while the same numbers set by a panel were clamped to 5 and
    // -5.
    param.actuate(*Msg::Of(AC_ANSWER, B(0), 9.0F, -9.0F, 1.0F));
    EXPECT_EQ(param.getVal(), CVectorF3(9, -9, 1));
    param.actuate(*Msg::Of(AC_ABSOLUTE, B(0), 1.0F, kNaN, 1.0F));
    EXPECT_EQ(param.getVal(), CVectorF3(9, -9, 1));
    param.actuate(*Msg::Of(AC_ABSOLUTE, B(0), 1.0F, 2.0F));  // too short
    EXPECT_EQ(param.getVal(), CVectorF3(9, -9, 1));

    LeVectorF2 pair{};
    CKWParamVectorF2 two(pair, {0, 0}, {-1, -1}, {1, 1}, 0, false);
    // A vector of two does not take a whole value from a panel, even when it is complete and
    // within the limits.
    two.actuate(*Msg::Of(AC_ABSOLUTE, B(0), 0.5F, 0.5F));
    EXPECT_EQ(two.getVal(), CVectorF2(0, 0));
}

TEST(KWParamVectorTest, CheckRepairsEachComponentOnItsOwn)
{
    LeVectorF2 value{-3.0F, 3.0F};
    CKWParamVectorF2 param(value, {0.25F, 0.5F}, {-1, -1}, {1, 1}, 0, false);
    EXPECT_EQ(CheckOf(param, false), CHK_NOK);
    EXPECT_EQ(param.getVal(), CVectorF2(-1, 1));
    // Both components are bad, so with init each takes its own default. The check that follows
    // finds nothing more to repair.
    value = {-3.0F, kNaN};
    EXPECT_EQ(CheckOf(param, true), CHK_INIT_NOK);
    EXPECT_EQ(param.getVal(), CVectorF2(0.25F, 0.5F));
    EXPECT_EQ(CheckOf(param, true), CHK_INIT_OK);
}

TEST(KWParamVectorTest, TimelineValuesAreClampedOnlyWhenAsked)
{
    LeVectorF2 value{};
    CADTMulti holder;
    holder.setVal(CVectorF2(4, -4));
    // The flag at the end asks for clamping: the same (4, -4) is stored whole without it and as
    // (1, -1) with it.
    CKWParamVectorF2 free(value, {0, 0}, {-1, -1}, {1, 1}, 0, false);
    free.setVal(holder);
    EXPECT_EQ(free.getVal(), CVectorF2(4, -4));
    CKWParamVectorF2 clamped(value, {0, 0}, {-1, -1}, {1, 1}, 0, true);
    clamped.setVal(holder);
    EXPECT_EQ(clamped.getVal(), CVectorF2(1, -1));

    Le<float> single = 0.0F;
    CKWParamVectorF1 one(One(single), 0, -1, 1, 0, true);
    CADT scalar;
    scalar.setVal(3.0F);
    one.setVal(scalar);
    EXPECT_EQ(single.Get(), 1.0F);
    std::array<std::uint8_t, 8> base{};
    // The offset is counted from the address passed in, so the value's own address gives 0.
    EXPECT_EQ(one.getPtrDiff(reinterpret_cast<unsigned char*>(&single)), 0);
    (void)base;
}

// What a run is about to play keeps to the limits that the check holds the value to; a wrapping hue goes
// round its range instead, and a parameter that clamps timeline values itself, or has no limits of its own,
// is left to that.
TEST(KWParamVectorTest, APlayedValueKeepsToTheLimitsThatTheCheckHolds)
{
    LeVectorF3 value{};
    const CKWParamVectorF3 plain(value, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, 0, false);
    const CKWParamVectorF3HueSatBright colour(value, {0, 1, 1}, {0, 0, 0}, {360, 1, 1}, 0);
    const CKWParamVectorF3 clamping(value, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, 0, true);
    const CKWParam none;
    struct Case
    {
        const CKWParam* param;
        CVectorF3 played;
    };
    // The same (-2, 0.5, 2) goes through all four: the plain one clamps both ends, the hue goes
    // round to 358 while its brightness clamps, and the last two change nothing.
    for (const auto& [param, played] :
         {Case{&plain, CVectorF3(0, 0.5F, 1)}, Case{&colour, CVectorF3(358, 0.5F, 1)},
          Case{&clamping, CVectorF3(-2, 0.5F, 2)}, Case{&none, CVectorF3(-2, 0.5F, 2)}}) {
        CADTMulti holder;
        holder.setVal(CVectorF3(-2, 0.5F, 2));
        // Works on the holder alone, and the parameters are const, so a run can limit what it
        // plays without touching the record.
        param->limitPlayedVal(holder);
        CVectorF3 out;
        holder.getVal(out);
        EXPECT_EQ(out, played);
    }

    Le<float> single = 0.0F;
    const CKWParamVectorF1 size(One(single), 1, 0, 10, 0, false);
    CADT scalar;
    scalar.setVal(-0.125F);
    size.limitPlayedVal(scalar);
    float out = 1;
    EXPECT_EQ(scalar.getVal(out), 0.0F);
    EXPECT_EQ(single.Get(), 0.0F) << "the parameter stores nothing";

    Le<float> speed = 0.0F;
    const CKWParamFloat phaseSpeed(speed, 0, -20, 20);
    for (const auto& [played, kept] :
         {std::pair{-25.0F, -20.0F}, std::pair{20.5F, 20.0F}, std::pair{3.0F, 3.0F}}) {
        CADT holder;
        holder.setVal(played);
        phaseSpeed.limitPlayedVal(holder);
        float got = 0;
        EXPECT_EQ(holder.getVal(got), kept) << played;
    }
    EXPECT_EQ(speed.Get(), 0.0F);
}

// A hue that a curve swings past either end plays the same colour within 0 to 360, however far out it lies;
// the other components clamp. The wind's direction does not wrap: it stops at its limit, as its steps do.
TEST(KWParamVectorTest, APlayedHueGoesRoundItsRangeAndTheWindStopsAtItsLimit)
{
    LeVectorF4 colour{};
    const CKWParamVectorF4HueSatBrightPlus plus(colour, {0, 0, 0, 1}, {0, 0, 0, 0}, {360, 1, 1, 1}, 0);
    struct Case
    {
        CVectorF4 played;
        CVectorF4 kept;
    };
    // Whole turns are taken off or added: 1090 - 3 * 360 = 10 and -725 + 3 * 360 = 355. Exactly
    // 360 lies within the range and stays, although it is the same colour as 0.
    for (const auto& [played, kept] : {
             Case{CVectorF4(362, 0.5F, 1, 1), CVectorF4(2, 0.5F, 1, 1)},
             Case{CVectorF4(-0.5F, 0.5F, 1, 1), CVectorF4(359.5F, 0.5F, 1, 1)},
             Case{CVectorF4(1090, -1, 2, 0), CVectorF4(10, 0, 1, 0)},
             Case{CVectorF4(-725, 0, 0, 0), CVectorF4(355, 0, 0, 0)},
             Case{CVectorF4(360, 0, 0, 0), CVectorF4(360, 0, 0, 0)},
             Case{CVectorF4(0, 0, 0, 0), CVectorF4(0, 0, 0, 0)},
         }) {
        CADTMulti holder;
        holder.setVal(played);
        plus.limitPlayedVal(holder);
        CVectorF4 out;
        holder.getVal(out);
        EXPECT_EQ(out, kept) << played[0];
    }

    LeVectorF2 wind{};
    const CKWParamVectorF2Wind direction(wind, {0.125F, 5}, {kFMin, 0}, {kFMax, 200}, 0);
    CADTMulti holder;
    holder.setVal(CVectorF2(kFMax + 4096.0F, 250));
    direction.limitPlayedVal(holder);
    CVectorF2 out;
    holder.getVal(out);
    EXPECT_EQ(out, CVectorF2(kFMax, 200));
}

TEST(KWParamRotationTest, StepsTurnAboutEachAxis)
{
    LeQuat value{0, 0, 0, 1};
    CKWParamQuaternion param(value, 9);
    // A step of 1024 turns by one radian, and a quaternion holds the sine and cosine of half the
    // angle, hence 0.5.
    const auto s = static_cast<float>(std::sin(0.5));
    const auto c = static_cast<float>(std::cos(0.5));
    param.actuate(*Msg::Of(AC_INCREMENT, B(10), std::int16_t{1024}));
    EXPECT_EQ(param.getVal(), CVectorQuat(0, s, 0, c));
    // Back to rest between the steps, since each one turns on from the rotation that stands.
    param.setDefault();
    param.actuate(*Msg::Of(AC_INCREMENT, B(11), std::int16_t{1024}));
    EXPECT_EQ(param.getVal(), CVectorQuat(-s, 0, 0, c));
    param.setDefault();
    // The third axis is reached through actuateSource, with index 13.
    param.actuateSource(*Msg::Of(AC_INCREMENT, B(13), std::int16_t{1024}));
    EXPECT_EQ(param.getVal(), CVectorQuat(0, 0, -s, c));

    param.setDefault();
    // None of these three may turn anything: an axis takes no absolute value, the index of the
    // whole rotation takes no step, and actuateSource does not serve index 10.
    param.actuate(*Msg::Of(AC_ABSOLUTE, B(10), std::int16_t{1024}));
    param.actuate(*Msg::Of(AC_INCREMENT, B(9), std::int16_t{1024}));
    param.actuateSource(*Msg::Of(AC_INCREMENT, B(10), std::int16_t{1024}));
    EXPECT_EQ(param.getVal(), CVectorQuat());
}

TEST(KWParamRotationTest, TheStoredWIsNeverNegative)
{
    LeQuat value{0, 0, 0, 1};
    CKWParamQuaternion param(value, 9);
    // Four steps of one radian bring the half angle to 2, whose cosine is about -0.42, so the
    // fourth would store a negative w. Negating all four components gives the same rotation with a
    // positive one.
    for (int i = 0; i < 4; ++i) {
        param.actuate(*Msg::Of(AC_INCREMENT, B(10), std::int16_t{1024}));
        EXPECT_GE(param.getVal()[3], 0.0F);
    }
}

TEST(KWParamRotationTest, CheckNormalises)
{
    LeQuat value{0, 0, 0, 2};
    CKWParamQuaternion param(value, 9);
    // Without init a length of 2 is brought back to 1; with init the rotation returns to its
    // default. A deviation as small as 1.000002 passes as valid, so rounding does not raise a
    // verdict.
    EXPECT_EQ(CheckOf(param, false), CHK_NOK);
    EXPECT_EQ(param.getVal(), CVectorQuat(0, 0, 0, 1));
    value = {0, 0, 0, 2};
    EXPECT_EQ(CheckOf(param, true), CHK_INIT_NOK);
    EXPECT_EQ(param.getVal(), CVectorQuat());
    value = {0, 0, 0, 1.000002F};
    EXPECT_EQ(CheckOf(param, false), CHK_OK);
}

// Such a rotation has no length to bring back to one, and steps about any axis keep it as it is: the check
// returns it to rest, whatever the message asks.
TEST(KWParamRotationTest, CheckReturnsARotationThatIsNoNumberToRest)
{
    for (const bool init : {false, true}) {
        for (const float bad : {kNaN, kInf}) {
            LeQuat value{0, bad, 0, 1};
            CKWParamQuaternion param(value, 9);
            EXPECT_EQ(CheckOf(param, init), init ? CHK_INIT_NOK : CHK_NOK);
            EXPECT_EQ(param.getVal(), CVectorQuat()) << bad;
            // Once at rest the rotation can turn again, and the next check has to find it valid.
            param.actuate(*Msg::Of(AC_INCREMENT, B(10), std::int16_t{1024}));
            EXPECT_EQ(CheckOf(param, init), init ? CHK_INIT_OK : CHK_OK);
        }
    }
}

TEST(KWParamRotationTest, ConstrainWrapsByWholeTurns)
{
    // Values count in turns and end up between -0.5 and 0.5: 0.75 - 1 = -0.25. Half a turn itself
    // is held just short of the end, at 0.49998, with the sign that the wrapping leaves.
    const std::pair<float, float> cases[] = {{0.75F, -0.25F},
                                             {1.0F, 0.0F},
                                             {-0.75F, 0.25F},
                                             {0.5F, 0.49998F},
                                             {1.5F, -0.49998F},
                                             {0.3F, 0.3F},
                                             {-0.5F, -0.49998F},
                                             // Whole turns beyond the float's fractions are still whole.
                                             {8388609.0F, 0.0F},
                                             {-16777215.0F, 0.0F}};
    for (const auto& [in, out] : cases) {
        EXPECT_FLOAT_EQ(CKWParamQuaternion::constrainQuatInput(in), out) << in;
    }
}

TEST(KWParamRotationTest, PathFieldsKeepToTheirRanges)
{
    CTLPathTCB path;
    CKWParamPathTCB param(path, 6);
    // Index 0 sets the whole path: tension is clamped from 12 to 10, an unknown type 7 leaves type
    // 2, and the hold byte is kept as sent. Set through its own index below, the same hold becomes
    // 1.
    EXPECT_EQ(param.actuate(*Msg::Of(AC_ABSOLUTE, B(0), 12.0F, 0.0F, 0.0F, B(7), B(5))), KWP_DONE);
    EXPECT_EQ(path.mTension.Get(), 10.0F);
    EXPECT_EQ(path.mPathType, 2);
    EXPECT_EQ(path.mHold, 5);
    param.actuate(*Msg::Of(AC_ABSOLUTE, B(5), B(5)));
    EXPECT_EQ(path.mHold, 1);
    // The timelines look factors up by the type: none past the last is stored.
    param.actuate(*Msg::Of(AC_ABSOLUTE, B(4), B(9)));
    EXPECT_EQ(path.mPathType, 2);
    // Index 20 reaches the same field as 4, and 17 is in the same second group, 16 above the
    // first.
    param.actuate(*Msg::Of(AC_ABSOLUTE, B(20), B(3)));
    EXPECT_EQ(path.mPathType, 3);

    path.mTension = 9.5F;
    EXPECT_EQ(param.actuate(*Msg::Of(AC_INCREMENT, B(17), std::int16_t{1024})), KWP_OWNER_OPERATION);
    EXPECT_EQ(path.mTension.Get(), 10.0F);
    // These indices belong to no field of the path, so they are handed back to the owner instead
    // of being reported as done.
    for (const int index : {6, 16, 22}) {
        EXPECT_EQ(param.actuate(*Msg::Of(AC_ABSOLUTE, B(index), 1.0F)), KWP_OWNER_OPERATION);
    }
    // The path as a whole takes no step; the message counts as done and changes nothing.
    EXPECT_EQ(param.actuate(*Msg::Of(AC_INCREMENT, B(0), std::int16_t{1024})), KWP_DONE);
    EXPECT_EQ(path.mTension.Get(), 10.0F);
    EXPECT_EQ(param.getKW(), 6);
}

TEST(KWParamRotationTest, PathCheckClampsOrRestores)
{
    CTLPathTCB path;
    CKWParamPathTCB param(path, 4);
    path.mTension = -11.0F;
    EXPECT_EQ(CheckOf(param, false), CHK_NOK);
    EXPECT_EQ(path.mTension.Get(), -10.0F);
    path.mTension = -11.0F;
    // The type is beyond the known ones as well. With init both fields return to their defaults, 0
    // for the tension and 2 for the type.
    path.mPathType = 9;
    EXPECT_EQ(CheckOf(param, true), CHK_INIT_NOK);
    EXPECT_EQ(path.mTension.Get(), 0.0F);
    EXPECT_EQ(path.mPathType, 2);
}

TEST(KWParamConstrainedTest, CropFollowsThePictureFormat)
{
    LeVectorF4 crop{4, -4, 3, -3};
    CKWParamVectorF4ProdCropConstrained param(crop, 5);
    // Base 5 makes 6 the first edge and 8 the third. Each has a largest value of its own in 4:3.
    param.actuate(*Msg::Of(AC_ABSOLUTE, B(6), 10.0F));
    EXPECT_EQ(param.getVal()[0], static_cast<float>(kScreenUnits625Max4X3Right));
    param.actuate(*Msg::Of(AC_ABSOLUTE, B(8), 10.0F));
    EXPECT_EQ(param.getVal()[2], static_cast<float>(kScreenUnitsMax4X3Top));

    param = CVectorF4(4, -4, 3, -3);
    // The change of format rescales the crop, by 4 across and by 3 down. It answers true only when
    // the format really changes; rescaling on the second call would multiply the edges again.
    EXPECT_TRUE(param.setAspectRatioType(kVideoAspect16x9));
    EXPECT_EQ(param.getVal(), CVectorF4(16, -16, 9, -9));
    EXPECT_FALSE(param.setAspectRatioType(kVideoAspect16x9));
    EXPECT_TRUE(param.setAspectRatioType(kVideoAspect4x3));
    EXPECT_EQ(param.getVal(), CVectorF4(4, -4, 3, -3));

    // At the widest 4:3 crop the edges land on the limits of 16:9: 3.08 * 3 = 9.24 is cut to
    // 9.1125.
    param = CVectorF4(static_cast<float>(kScreenUnits625Max4X3Right),
                      -static_cast<float>(kScreenUnits625Max4X3Right), 3.08F, -3.08F);
    param.setAspectRatioType(kVideoAspect16x9);
    EXPECT_EQ(param.getVal(), CVectorF4(static_cast<float>(kScreenUnitsMax16X9Right),
                                        -static_cast<float>(kScreenUnitsMax16X9Right), 9.1125F, -9.1125F));

    // Back to 4:3 the vertical factor is 0.333333333 in double precision; as a float it would be a third,
    // which gives another float for this edge.
    param = CVectorF4(4, -4, 0.078125F, -0.078125F);
    param.setAspectRatioType(kVideoAspect4x3);
    const auto third = static_cast<float>(0.078125 * 0.333333333);
    // Makes sure that this edge tells the two factors apart; if both gave the same float, the
    // checks below would prove nothing.
    ASSERT_NE(third, static_cast<float>(0.078125 * double{static_cast<float>(0.333333333)}));
    EXPECT_EQ(param.getVal()[2], third);
    EXPECT_EQ(param.getVal()[3], -third);
}

// The check leaves a crop beyond its limits for the next message, but a recalled edge that is no number
// would reach the calculation: it takes the format's default.
TEST(KWParamConstrainedTest, CheckRepairsOnlyAnEdgeThatIsNoNumber)
{
    LeVectorF4 crop{40, -4, 3, -3};
    CKWParamVectorF4ProdCropConstrained param(crop, 5);
    Msg m(AC_RESERVED, {});
    // The verdict is set beforehand because the check must leave it alone when it repairs nothing,
    // even with an edge of 40.
    m.msg.result = CHK_OK;
    param.check(*m);
    EXPECT_EQ(m.msg.result, CHK_OK);
    EXPECT_EQ(param.getVal(), CVectorF4(40, -4, 3, -3));

    param.setAspectRatioType(kVideoAspect16x9);
    // Only the NaN and the infinity are replaced, each by the default of its own edge: the third
    // becomes the positive top although it was minus infinity. The 40 stays out of range.
    crop = {40, kNaN, -kInf, -3};
    EXPECT_EQ(CheckOf(param, false), CHK_NOK);
    EXPECT_EQ(param.getVal(), CVectorF4(40, -kScreenUnitsClean16X9Right, kScreenUnitsClean16X9Top, -3));
    crop = {kInf, 0, 0, 0};
    EXPECT_EQ(CheckOf(param, true), CHK_INIT_NOK);
    EXPECT_EQ(param.getVal()[0], kScreenUnitsClean16X9Right);
}

TEST(KWParamConstrainedTest, ProductionCropLimitsEveryEdge)
{
    LeVectorF4 crop{4, -4, 3, -3};
    CKWParamVectorF4ProdCropConstrained param(crop, 5);
    param.setLimits(kVideoAspect4x3, {3.5F, -3.5F, 2.5F, -2.5F});
    param.actuate(*Msg::Of(AC_ABSOLUTE, B(7), -4.0F));
    EXPECT_EQ(param.getVal()[1], -3.5F);
    // An edge may cross to the far side but stops at the limit there, so -4 gives -3.5 on the edge
    // whose own limit is 3.5.
    param.actuate(*Msg::Of(AC_ABSOLUTE, B(6), -4.0F));
    EXPECT_EQ(param.getVal()[0], -3.5F);

    param.actuate(*Msg::Of(AC_ANSWER, B(5), 9.0F, 9.0F, 9.0F, 9.0F));
    EXPECT_EQ(param.getVal(), CVectorF4(9, 9, 9, 9));
    // Three of four edges are not enough, so all four keep their values.
    param.actuate(*Msg::Of(AC_ANSWER, B(5), 1.0F, 1.0F, 1.0F));
    EXPECT_EQ(param.getVal(), CVectorF4(9, 9, 9, 9));
}

TEST(KWParamConstrainedTest, PageRadiusHasARangeForEachFormat)
{
    LeVectorF3 page{1.0F, 0.1F, 0.0F};
    CKWParamVectorF3PageRadiusAspectConstrained param(page, 0);
    // The same 0.1 is raised to 0.125 in 4:3 and to 0.5 in 16:9, so the lower limit depends on the
    // format set before.
    param.actuate(*Msg::Of(AC_ABSOLUTE, B(1), 0.1F));
    EXPECT_EQ(param.getVal()[0], 0.125F);
    param.setAspectRatioType(kVideoAspect16x9);
    param.actuate(*Msg::Of(AC_ABSOLUTE, B(1), 0.1F));
    EXPECT_EQ(param.getVal()[0], 0.5F);
    param.setDefault();
    EXPECT_EQ(param.getVal(), CVectorF3(4.0F, 0.1F, 0.0F));
}

TEST(KWParamConstrainedTest, HueWrapsOnceTheOthersClamp)
{
    LeVectorF3 colour{359.5F, 0.5F, 1.0F};
    CKWParamVectorF3HueSatBright param(colour, {0, 1, 1}, {0, 0, 0}, {360, 1, 1}, 0);
    // Hue steps count in 1/16: 359.5 + 16 / 16 = 360.5 comes round to 0.5, and the same step back
    // returns to 359.5. Half of it ends on 360, which does not wrap.
    param.actuate(*Msg::Of(AC_INCREMENT, B(1), std::int16_t{16}));
    EXPECT_EQ(param.getVal()[0], 0.5F);
    param.actuate(*Msg::Of(AC_INCREMENT, B(1), std::int16_t{-16}));
    EXPECT_EQ(param.getVal()[0], 359.5F);
    param.actuate(*Msg::Of(AC_INCREMENT, B(1), std::int16_t{8}));
    EXPECT_EQ(param.getVal()[0], 360.0F);
    param.actuate(*Msg::Of(AC_INCREMENT, B(2), std::int16_t{1024}));
    EXPECT_EQ(param.getVal()[1], 1.0F);
    // A value set directly does not go round: 400 stops at 360.
    param.actuate(*Msg::Of(AC_ABSOLUTE, B(1), 400.0F));
    EXPECT_EQ(param.getVal()[0], 360.0F);
    // A step of more than a whole range stops at the limit: what a keyword takes passes its check.
    param.actuate(*Msg::Of(AC_INCREMENT, B(1), std::int16_t{32767}));
    EXPECT_EQ(param.getVal()[0], 360.0F);
    param.actuate(*Msg::Of(AC_INCREMENT, B(1), std::int16_t{-32768}));
    EXPECT_EQ(param.getVal()[0], 0.0F);

    // Two of three components are too few, and nothing is stored.
    param.actuate(*Msg::Of(AC_ABSOLUTE, B(0), 1.0F, 0.5F));
    EXPECT_EQ(param.getVal(), CVectorF3(0, 1, 1));
    param.actuate(*Msg::Of(AC_ABSOLUTE, B(0), 10.0F, 0.5F, 0.25F));
    EXPECT_EQ(param.getVal(), CVectorF3(10, 0.5F, 0.25F));
}

TEST(KWParamConstrainedTest, WindAndStrobeHaveStepsOfTheirOwn)
{
    LeVectorF2 wind{0.0F, 5.0F};
    CKWParamVectorF2Wind direction(wind, {0.125F, 5}, {kFMin, 0}, {kFMax, 200}, 0);
    // Wind steps count in 1/2048 and strobe steps in 1/64, so 2048 and 64 each add exactly 1. The
    // usual 1/1024 would give 2 and 0.0625.
    direction.actuate(*Msg::Of(AC_INCREMENT, B(1), std::int16_t{2048}));
    EXPECT_EQ(direction.getVal()[0], 1.0F);
    LeVectorF2 strobe{20.0F, 1.0F};
    CKWParamVectorF2StrobePeriodDutyCycle period(strobe, {20, 1}, {1, 0}, {600, 1}, 0);
    period.actuate(*Msg::Of(AC_INCREMENT, B(1), std::int16_t{64}));
    EXPECT_EQ(period.getVal()[0], 21.0F);
}

TEST(KWParamConstrainedTest, KeyframeEventsAreCountedOnlyWhileAsked)
{
    std::uint8_t reset = 0;
    CKWParamBoolEventOnKeyframe loopReset(reset, false);
    CADTMulti event;
    // The first element marks an event and the second says that the run stands on a keyframe.
    // Events count only while the parameter's own byte asks for them, hence no count with reset at
    // 0.
    event[0] = 1.0F;
    loopReset.setVal(event);
    EXPECT_EQ(loopReset.EventCounter(), 0);
    reset = 1;
    loopReset.setVal(event);
    EXPECT_EQ(loopReset.EventCounter(), 1);
    EXPECT_FALSE(loopReset.OnAKeyframe());
    CADTMulti standing;
    standing[1] = 1.0F;
    loopReset.setVal(standing);
    EXPECT_TRUE(loopReset.OnAKeyframe());
    EXPECT_EQ(loopReset.EventCounter(), 1);
    // The counter is not read after this event; it is sent because its second element is 0, which
    // ends the standing on the keyframe.
    loopReset.setVal(event);
    EXPECT_FALSE(loopReset.OnAKeyframe());

    std::uint8_t type = 1;
    CKWParamByteEnumStrobeOnKeyframe strobe(type, 1, 0, 2, false);
    strobe.setVal(event);
    EXPECT_EQ(strobe.StrobeCounter(), 0);
    // Only type 2 counts strobes on keyframes; with type 1 the same event passed without a count.
    type = 2;
    strobe.setVal(event);
    EXPECT_EQ(strobe.StrobeCounter(), 1);
}

}  // namespace
}  // namespace mixer
