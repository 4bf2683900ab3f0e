/*
 * Applies messages and timeline values to the parameters with special limits or steps, and counts
 * keyframe events. The format-dependent template holds two sets of default, minimum and maximum
 * and picks one by m_aspect, which therefore has to be right before a value is clamped. The hue,
 * wind and strobe vectors only describe their steps, accepted forms and error texts, and leave the
 * decoding to the Actuate they inherit. The two event parameters take no new value from a
 * CADTMulti holder; they turn the call into a running count.
 */
#include "mixer/video/transform/parameters/kw_param_constrained.h"

#include "mixer/video/transform/records/te_keyer_data.h"
#include "platform/io/console.h"
#include "platform/shell/command.h"

#include <cmath>
#include <cstdio>

namespace mixer {

std::int32_t R_TestShowStrobe = 0;
SHELL_VARIABLE(R_TestShowStrobe, "not 0: the console shows the keyframe events of the output recursion");

namespace {

// Change for one count of a step message: with kStep, 256 counts add 0.25. The steps are powers of
// two, so a 16-bit count times a step is exact in float.
constexpr float kStep = 1.0F / 1024.0F;
constexpr float kHueStep = 1.0F / 16.0F;
constexpr float kWindDirectionStep = 1.0F / 2048.0F;
constexpr float kStrobePeriodStep = 1.0F / 64.0F;
// Not quite a third: the factor that the format change has always used.
constexpr double kOneThird = 0.333333333;

}  // namespace

// The base is cut to one byte because actuate subtracts it from a one-byte index. The format
// starts as 4:3, so the first set is in force until setAspectRatioType or adoptAspectRatioType
// says otherwise; the value itself is not touched here.
template <int N>
TKWParamAspectConstrained<N>::TKWParamAspectConstrained(ArrayRef<float> value, const Set& set4x3,
                                                        const Set& set16x9, std::int16_t indexBase,
                                                        const char* name, const Factors& to16x9,
                                                        const Factors& to4x3)
    : m_Val(value), m_sets{set4x3, set16x9}, m_IndexBase(static_cast<std::uint8_t>(indexBase)), m_name(name),
      m_to16x9(to16x9), m_to4x3(to4x3)
{
}

template <int N>
typename TKWParamAspectConstrained<N>::Value TKWParamAspectConstrained<N>::getVal() const
{
    Value value;
    for (int i = 0; i < N; ++i) {
        value[i] = m_Val[i].Get();
    }
    return value;
}

// Neither clamps nor tests for finite numbers; a caller that needs either does it first.
template <int N>
void TKWParamAspectConstrained<N>::Store(const Value& value)
{
    for (int i = 0; i < N; ++i) {
        m_Val[i].Set(value[i]);
    }
}

// The first byte is an index: at m_IndexBase it means the whole vector, and the N indexes after it
// one component each. A refused message leaves the value as it was.
template <int N>
int TKWParamAspectConstrained<N>::actuate(CVideoObjectMsg& msg)
{
    ByteReader reader = msg.Reader();
    const std::uint8_t first = reader.U8();
    if (!reader.Ok()) {
        return KWP_DONE;
    }
    // The unsigned cast lets one comparison cover both ends: with a base of 10, index 9 gives
    // 65535, which is above N just as an index too high is.
    const auto p = static_cast<std::uint16_t>(first - m_IndexBase);
    if (p > N) {
        os::printf(" illegal paramIndex =%d\n", int{static_cast<std::int8_t>(first)});
        return KWP_DONE;
    }
    const EArgClass argClass = msg.argumentClass;
    if (p == 0) {
        // The whole vector is taken only from an answer. The size must exceed the floats alone
        // because of the index byte, so four components need at least 17 bytes; the loop relies on
        // this and does not ask reader.Ok() again.
        if (argClass != AC_ANSWER || msg.GetDataSize() <= 4U * N) {
            return KWP_DONE;
        }
        Value value;
        for (int i = 0; i < N; ++i) {
            value[i] = reader.F32();
            if (!Finite(value[i], m_name)) {
                return KWP_DONE;
            }
        }
        // Reached only when every component is finite, so one bad float leaves the old vector
        // whole. No limits are applied here; a component meets them at its next single change or
        // in setValC.
        Store(value);
        return KWP_DONE;
    }
    const int c = p - 1;
    float value = 0.0F;
    if (IsSetClass(argClass)) {
        value = reader.F32();
    } else if (IsStepClass(argClass)) {
        // A step is relative to the stored value: 1.0 with a count of -512 asks for 0.5.
        value = m_Val[c].Get() + static_cast<float>(reader.I16()) * kStep;
    } else {
        return KWP_DONE;
    }
    // The reads above are judged only here, so a message too short for its argument is dropped
    // before anything is stored.
    if (!reader.Ok() || !Finite(value, m_name)) {
        return KWP_DONE;
    }
    const Set& set = m_sets[m_aspect];
    // Only the addressed component is clamped, against the format in force; the others stay even
    // if they lie beyond their limits.
    m_Val[c].Set(value < set.min[c] ? set.min[c] : (value > set.max[c] ? set.max[c] : value));
    return KWP_DONE;
}

// Sends the whole vector in little-endian form behind an index byte of 0, which does not depend on
// m_IndexBase.
template <int N>
int TKWParamAspectConstrained<N>::feedback(CVideoObjectMsg& msg, _TCmdDestObj& dest)
{
    TLeVectorF<N> bytes;
    const Value value = getVal();
    for (int i = 0; i < N; ++i) {
        bytes[i] = value[i];
    }
    AnswerOne(msg, dest, std::uint8_t{0}, bytes);
    return KWP_DONE;
}

// When all components are finite, msg.result is not written and keeps what the message brought.
template <int N>
int TKWParamAspectConstrained<N>::check(CVideoObjectMsg& msg)
{
    const Value value = getVal();
    if (AllFinite(value, N)) {
        return KWP_DONE;
    }
    const Value& def = m_sets[m_aspect].def;
    // Only the bad components are replaced: a 4:3 page of (NaN, 0.3, 0.2) becomes (1.0, 0.3, 0.2).
    for (int c = 0; c < N; ++c) {
        if (!std::isfinite(value[c])) {
            m_Val[c].Set(def[c]);
        }
    }
    msg.result = msg.bfd.andInit ? CHK_INIT_NOK : CHK_NOK;
    return KWP_DONE;
}

// setVal ends up here too, so timeline values are clamped by either call.
template <int N>
void TKWParamAspectConstrained<N>::setValC(CADTMulti& holder)
{
    Value value;
    setValC(holder.getVal(value));
}

// All or nothing: false means that the old vector stands. The finite test has to come first, since
// a NaN fails both comparisons of the clamp and would be stored as it is.
template <int N>
bool TKWParamAspectConstrained<N>::setValC(const Value& value)
{
    if (!AllFinite(value, N)) {
        return false;
    }
    const Set& set = m_sets[m_aspect];
    for (int c = 0; c < N; ++c) {
        const float v = value[c];
        m_Val[c].Set(v < set.min[c] ? set.min[c] : (v > set.max[c] ? set.max[c] : v));
    }
    return true;
}

// Switches the format and carries the value over: a page radius of 1.0 in 4:3 becomes 4.0 in 16:9,
// and the factor 0.25 brings it back.
template <int N>
bool TKWParamAspectConstrained<N>::setAspectRatioType(eVideoAspect aspect)
{
    if (aspect == m_aspect) {
        return false;
    }
    const bool to16x9 = m_aspect == kVideoAspect4x3;
    // Must precede setValC below, which clamps to the set that m_aspect selects; otherwise the
    // rescaled value would meet the limits of the old format.
    m_aspect = to16x9 ? kVideoAspect16x9 : kVideoAspect4x3;
    const Factors& factors = to16x9 ? m_to16x9 : m_to4x3;
    Value value = getVal();
    for (int c = 0; c < N; ++c) {
        // Multiplied in double and rounded once: 3.0 times 0.333333333 is 0.999999999, which
        // rounds to 1.0 in float.
        value[c] = static_cast<float>(double{value[c]} * factors[static_cast<std::size_t>(c)]);
    }
    // With a component that is not finite nothing is stored: the value stays unscaled although the
    // format has changed, and the answer is still true.
    setValC(value);
    return true;
}

template <int N>
void TKWParamAspectConstrained<N>::dump()
{
    const Value v = getVal();
    os::printf("%s mVal = ", m_name);
    for (int i = 0; i < N; ++i) {
        os::printf(i > 0 ? "\t%g" : "%g", double{v[i]});
    }
    os::printf("\n");
}

// The member bodies live in this source and the header declares both sizes extern, so another N
// needs its line in both places.
template class TKWParamAspectConstrained<3>;
template class TKWParamAspectConstrained<4>;

namespace {

using Crop = TKWParamAspectConstrained<4>;
using Page = TKWParamAspectConstrained<3>;

constexpr float k4x3Right = kScreenUnitsClean4X3Right;
constexpr float k4x3Top = kScreenUnitsClean4X3Top;
constexpr float k16x9Right = kScreenUnitsClean16X9Right;
constexpr float k16x9Top = kScreenUnitsClean16X9Top;

// Each set lists default, minimum and maximum, with the components in the order right, left, top,
// bottom. Both horizontal edges share one range, and so do both vertical ones.
const Crop::Set kCrop4x3{
    {k4x3Right, -k4x3Right, k4x3Top, -k4x3Top},
    {-kScreenUnits625Max4X3Right, -kScreenUnits625Max4X3Right, -kScreenUnitsMax4X3Top,
     -kScreenUnitsMax4X3Top},
    {kScreenUnits625Max4X3Right, kScreenUnits625Max4X3Right, kScreenUnitsMax4X3Top, kScreenUnitsMax4X3Top}};
const Crop::Set kCrop16x9{
    {k16x9Right, -k16x9Right, k16x9Top, -k16x9Top},
    {-kScreenUnitsMax16X9Right, -kScreenUnitsMax16X9Right, -kScreenUnitsMax16X9Top, -kScreenUnitsMax16X9Top},
    {kScreenUnitsMax16X9Right, kScreenUnitsMax16X9Right, kScreenUnitsMax16X9Top, kScreenUnitsMax16X9Top}};
// The radius limits and default for 16:9 are four times those for 4:3, matching the radius factor
// of 4.0, so a radius within its limits stays within them when the format changes.
const Page::Set kPage4x3{{1.0F, 0.1F, 0.0F}, {kMinPageRadius, kFMin, kFMin}, {kMaxPageRadius, kFMax, kFMax}};
const Page::Set kPage16x9{
    {4.0F, 0.1F, 0.0F}, {4 * kMinPageRadius, kFMin, kFMin}, {4 * kMaxPageRadius, kFMax, kFMax}};

}  // namespace

CKWParamVectorF4ProdCropConstrained::CKWParamVectorF4ProdCropConstrained(ArrayRef<float> value,
                                                                         std::int16_t indexBase)
    : TKWParamAspectConstrained(value, kCrop4x3, kCrop16x9, indexBase, "CKWParamVectorF4ProdCropConstrained",
                                {4.0, 4.0, 3.0, 3.0}, {0.25, 0.25, kOneThird, kOneThird})
{
}

// Limits of (4, -4, 3, -3) give the minimum (-4, -4, -3, -3) and the maximum (4, 4, 3, 3). The
// caller has to pass left not above right and bottom not above top, or the clamp has no valid
// range. Only this object's copy of the set changes, and its default stays.
bool CKWParamVectorF4ProdCropConstrained::setLimits(eVideoAspect aspect, const CVectorF4& limits)
{
    Set& set = m_sets[aspect == kVideoAspect4x3 ? kVideoAspect4x3 : kVideoAspect16x9];
    const float right = limits[0];
    const float left = limits[1];
    const float top = limits[2];
    const float bottom = limits[3];
    set.min = {left, left, bottom, bottom};
    set.max = {right, right, top, top};
    return true;
}

CKWParamVectorF3PageRadiusAspectConstrained::CKWParamVectorF3PageRadiusAspectConstrained(
    ArrayRef<float> value, std::int16_t indexBase)
    : TKWParamAspectConstrained(value, kPage4x3, kPage16x9, indexBase,
                                "CKWParamVectorF3PageRadiusAspectConstrained", {4.0, 4.0, 3.0},
                                {0.25, 0.25, kOneThird})
{
}

// Sixteen counts turn the hue by one degree but move saturation or brightness by 16/1024. The
// firstWraps entry and the FirstWraps override say the same thing and have to change together.
int CKWParamVectorF3HueSatBright::actuate(CVideoObjectMsg& msg)
{
    return Actuate(msg, {.illegalIndex = "CKWParamVectorF3 illegal paramIndex =",
                         .wholeByAbsolute = true,
                         .wholeByAnswer = true,
                         .wholeTooShort = "ERROR: CKWParamVectorF3HueSatBright msg.GetDataSize()==%u and "
                                          "(sizeof(CVectorF3)+1)==%d\n",
                         .wholeWrongClass = nullptr,
                         .unsupportedClass = "ERROR: unsupported argumentClass ==",
                         .firstStep = kHueStep,
                         .step = kStep,
                         .firstWraps = true});
}

// The fourth value moves in kStep, like saturation and brightness. The size text is a printf
// format, so an edit must keep its %u and %d in this order.
int CKWParamVectorF4HueSatBrightPlus::actuate(CVideoObjectMsg& msg)
{
    return Actuate(msg, {.illegalIndex = "CKWParamVectorF4 illegal paramIndex =",
                         .wholeByAbsolute = true,
                         .wholeByAnswer = true,
                         .wholeTooShort = "ERROR: CKWParamVectorF4HueSatBrightPlus msg.GetDataSize()==%u and "
                                          "(sizeof(CVectorF4)+1)==%d\n",
                         .wholeWrongClass = nullptr,
                         .unsupportedClass = "ERROR: unsupported argumentClass ==",
                         .firstStep = kHueStep,
                         .step = kStep,
                         .firstWraps = true});
}

// In steps of 1/2048 turn, 512 counts are a quarter turn. The direction does not wrap, unlike a
// hue.
int CKWParamVectorF2Wind::actuate(CVideoObjectMsg& msg)
{
    return Actuate(msg, {.illegalIndex = "CKWParamVectorF2Wind illegal paramIndex =",
                         .wholeByAbsolute = true,
                         .wholeByAnswer = true,
                         .wholeTooShort = "ERROR: CKWParamVectorF2Wind msg.GetDataSize()==%u and "
                                          "(sizeof(CVectorF2)+1)==%d\n",
                         .wholeWrongClass = nullptr,
                         .unsupportedClass = "ERROR: unsupported argumentClass ==",
                         .firstStep = kWindDirectionStep,
                         .step = kStep,
                         .firstWraps = false});
}

// Sixty-four counts change the period by 1 and the duty cycle by 0.0625.
int CKWParamVectorF2StrobePeriodDutyCycle::actuate(CVideoObjectMsg& msg)
{
    return Actuate(msg,
                   {.illegalIndex = "CKWParamVectorF2StrobePeriodDutyCycle illegal paramIndex =",
                    .wholeByAbsolute = true,
                    .wholeByAnswer = true,
                    .wholeTooShort = "ERROR: CKWParamVectorF2StrobePeriodDutyCycle msg.GetDataSize()==%u and "
                                     "(sizeof(CVectorF2)+1)==%d\n",
                    .wholeWrongClass = nullptr,
                    .unsupportedClass = "ERROR: unsupported argumentClass ==",
                    .firstStep = kStrobePeriodStep,
                    .step = kStep,
                    .firstWraps = false});
}

// The holder carries events, so the stored switch is left alone. (1, 1) counts an event and sets
// the flag, (0, 1) only sets the flag. The flag is cleared before the switch is tested, so it
// cannot stay set from an earlier call once the switch is off.
void CKWParamBoolEventOnKeyframe::setVal(CADTMulti& holder)
{
    m_onAKeyframe = false;
    if (!getVal()) {
        return;
    }
    if (holder[0] == 1.0F) {
        bumpEventCounter();
    }
    if (holder[1] == 1.0F) {
        setOnAKeyframe(true);
    }
}

// Counts whether the switch is on or not; setVal makes that test. The 16-bit count goes from 65535
// to 0, so a reader should compare it for a difference, not for greater.
void CKWParamBoolEventOnKeyframe::bumpEventCounter()
{
    ++m_eventCounter;
    if (R_TestShowStrobe != 0) {
        os::printf("Reset event count = %u\n", unsigned{m_eventCounter});
    }
}

// The holder is not looked at: each call counts as one event while the type is kStrobeOnKeyframe.
// With another type the count stands still and is not reset.
void CKWParamByteEnumStrobeOnKeyframe::setVal(CADTMulti& /*holder*/)
{
    if (m_Val.Get() != kStrobeOnKeyframe) {
        return;
    }
    ++m_strobeCounter;
    if (R_TestShowStrobe != 0) {
        os::printf(" Strobe count = %u\n", unsigned{m_strobeCounter});
    }
}

}  // namespace mixer
