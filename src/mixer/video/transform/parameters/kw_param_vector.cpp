/*
 * Moves a group of one to four floats between messages, timelines and the transform record, with
 * limits, default and step rules applied on the way. In a message the first byte, less
 * m_IndexBase, selects the whole group (0) or one component (1 to N); actuate chooses the rules
 * for its N and Actuate carries them out. With timelines, a group of one goes through the CADT
 * overloads and larger groups through the CADTMulti ones, the overload that does not fit being
 * left to CKWParam or doing nothing. The limit methods for played values change only the holder,
 * not the record.
 */
#include "mixer/video/transform/parameters/kw_param_vector.h"
#include "platform/io/console.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace mixer {
namespace {

template <int N>
constexpr std::size_t kWholeSize = 1 + 4 * N;  // the index byte and the components

}  // namespace

template <int N>
TKWParamVector<N>::TKWParamVector(ArrayRef<float> value, const Value& def, const Value& min, const Value& max,
                                  std::uint8_t indexBase, bool clampTimelineValues)
    : m_Val(value), m_Default(def), m_Min(min), m_Max(max), m_IndexBase(indexBase),
      m_ClampTimelineValues(clampTimelineValues)
{
}

template <int N>
typename TKWParamVector<N>::Value TKWParamVector<N>::getVal() const
{
    Value value;
    for (int i = 0; i < N; ++i) {
        value[i] = m_Val[i].Get();
    }
    return value;
}

template <int N>
void TKWParamVector<N>::Store(const Value& value)
{
    for (int i = 0; i < N; ++i) {
        m_Val[i].Set(value[i]);
    }
}

// Each component is limited on its own. A NaN passes unchanged, since both comparisons are false
// for it, so the methods that store the result test for finite values first.
template <int N>
typename TKWParamVector<N>::Value TKWParamVector<N>::Clamped(Value value) const
{
    for (int i = 0; i < N; ++i) {
        if (value[i] < m_Min[i]) {
            value[i] = m_Min[i];
        } else if (value[i] > m_Max[i]) {
            value[i] = m_Max[i];
        }
    }
    return value;
}

// A whole value is taken from an answer for every N, but from a set class only for N = 3. A null
// text means that the case is refused silently. The step units and the wrap flag are not named
// here and keep the defaults of Rules.
template <int N>
int TKWParamVector<N>::actuate(CVideoObjectMsg& msg)
{
    // Indexed by N - 1, so the entries must stay in the order of N.
    static constexpr const char* kIllegal[] = {
        " illegal paramIndex =", "CKWParamVectorF2 illegal paramIndex =",
        "CKWParamVectorF3 illegal paramIndex =", "CKWParamVectorF4 illegal paramIndex ="};
    Rules rules{.illegalIndex = kIllegal[N - 1],
                .wholeByAbsolute = N == 3,
                .wholeByAnswer = true,
                .wholeTooShort = nullptr,
                .wholeWrongClass = nullptr,
                .unsupportedClass = N == 3 ? "ERROR: unsupported argumentClass ==" : nullptr};
    if constexpr (N == 3) {
        rules.wholeTooShort = "ERROR: CKWParamVectorF3 msg.GetDataSize()==%u and (sizeof(CVectorF3)+1)==%d\n";
    } else if constexpr (N == 4) {
        rules.wholeTooShort =
            "ERROR: CKWParamVectorF4 actuate: msg.GetDataSize() = %u but sizeof(CVectorF4) + 1 =%d\n";
        rules.wholeWrongClass =
            "ERROR: CKWParamVectorF4 actuate: expected AC_ANSWER argumentClass but got%d\n";
    }
    return Actuate(msg, rules);
}

template <int N>
int TKWParamVector<N>::Actuate(CVideoObjectMsg& msg, const Rules& rules)
{
    ByteReader reader = msg.Reader();
    const std::uint8_t first = reader.U8();
    if (!reader.Ok()) {
        return KWP_DONE;  // not even an index
    }
    // With a base of 16, a first byte of 18 gives index 2, the second component. Taken in int, a
    // byte below the base turns negative and is refused instead of wrapping to a large index.
    const int index = int{first} - m_IndexBase;
    if (index < 0 || index > N) {
        // The byte is printed as signed: 200 appears as -56.
        os::printf("%s%d\n", rules.illegalIndex, int{static_cast<std::int8_t>(first)});
        return KWP_DONE;
    }
    const EArgClass argClass = msg.argumentClass;
    if (index == 0) {
        const bool absolute = IsSetClass(argClass);
        const bool accepted =
            (rules.wholeByAbsolute && absolute) || (rules.wholeByAnswer && argClass == AC_ANSWER);
        // The size counts the index byte, so three components need 13 bytes. With this settled
        // beforehand, the loop below can read them all without asking the reader.
        const bool tooShort = msg.GetDataSize() < kWholeSize<N>;
        if (!accepted) {
            // The size is reported ahead of the class when both are wrong. wholeTooShort is used
            // here without a null test, so rules that set wholeWrongClass must set it as well.
            if (rules.wholeWrongClass != nullptr && tooShort) {
                os::printf(rules.wholeTooShort, msg.GetDataSize(), static_cast<int>(kWholeSize<N>));
            } else if (rules.wholeWrongClass != nullptr) {
                os::printf(rules.wholeWrongClass, static_cast<int>(argClass));
            }
            return KWP_DONE;
        }
        if (tooShort) {
            if (rules.wholeTooShort != nullptr) {
                os::printf(rules.wholeTooShort, msg.GetDataSize(), static_cast<int>(kWholeSize<N>));
            }
            return KWP_DONE;
        }
        // Collected in a local first: one component that is not finite refuses the whole value,
        // and none of it reaches the record.
        Value value;
        for (int i = 0; i < N; ++i) {
            value[i] = reader.F32();
            if (!Finite(value[i], "a vector parameter")) {
                return KWP_DONE;
            }
        }
        // A panel's whole value keeps to the limits as its components do; an answer is taken as it is.
        Store(absolute ? Clamped(value) : value);
        return KWP_DONE;
    }

    const int c = index - 1;
    float value = 0.0F;
    if (IsSetClass(argClass)) {
        value = reader.F32();
    } else if (IsStepClass(argClass)) {
        // The first component has a step unit of its own, so it can move in a different measure
        // from the others.
        const float unit = c == 0 ? rules.firstStep : rules.step;
        value = m_Val[c].Get() + static_cast<float>(reader.I16()) * unit;
    } else {
        // An answer ends here too: it is accepted for the whole group, not for a single component.
        if (rules.unsupportedClass != nullptr) {
            os::printf("%s%d\n", rules.unsupportedClass, static_cast<int>(argClass));
        }
        return KWP_DONE;
    }
    if (!reader.Ok() || !Finite(value, "a vector parameter")) {
        return KWP_DONE;
    }
    // Only steps go round. In 0 .. 360, 350 stepped by 20 gives 370 and wraps to 10, while a set
    // of 370 falls through to the clamp below and gives 360.
    if (c == 0 && rules.firstWraps && IsStepClass(argClass)) {
        const float range = m_Max[0] - m_Min[0];
        if (value < m_Min[0]) {
            value += range;
        } else if (value > m_Max[0]) {
            value -= range;
        }
        // A step of more than one range would still lie outside after the wrap, and fail its own check.
        m_Val[0].Set(std::clamp(value, m_Min[0], m_Max[0]));
        return KWP_DONE;
    }
    // Clamped works on a whole value, so the new component is placed among the stored ones. Only
    // component c is written back; the others stay as they are, even outside their limits.
    Value one = getVal();
    one[c] = value;
    m_Val[c].Set(Clamped(one)[c]);
    return KWP_DONE;
}

template <int N>
int TKWParamVector<N>::check(CVideoObjectMsg& msg)
{
    int result = msg.bfd.andInit ? CHK_INIT_OK : CHK_OK;
    for (int c = 0; c < N; ++c) {
        const float value = m_Val[c].Get();
        // A float that is not a number counts as below the minimum.
        const bool below = !(value >= m_Min[c]);
        if (!below && !(value > m_Max[c])) {
            continue;
        }
        if (msg.bfd.andInit) {
            m_Val[c].Set(m_Default[c]);
            result = CHK_INIT_NOK;
        } else {
            m_Val[c].Set(below ? m_Min[c] : m_Max[c]);
            result = CHK_NOK;
        }
    }
    msg.result = result;
    return KWP_DONE;
}

template <int N>
int TKWParamVector<N>::feedback(CVideoObjectMsg& msg, _TCmdDestObj& dest)
{
    TLeVectorF<N> bytes;
    const Value value = getVal();
    for (int i = 0; i < N; ++i) {
        bytes[i] = value[i];
    }
    if constexpr (N == 3) {
        // The leading 0 marks a whole value, the layout that Actuate reads when the index base is
        // 0.
        AnswerEach(msg, dest, std::uint8_t{0}, bytes);
    } else {
        AnswerOne(msg, dest, std::uint8_t{0}, bytes);
    }
    return KWP_DONE;
}

template <int N>
void TKWParamVector<N>::setVal(CADT& holder)
{
    if constexpr (N != 1) {
        CKWParam::setVal(holder);
        return;
    }
    // With this flag the value is brought within the limits as it is stored; without it, a finite
    // value is stored as it comes, even outside them.
    if (m_ClampTimelineValues) {
        setValC(holder);
        return;
    }
    float value = 0.0F;
    holder.getVal(value);
    if (std::isfinite(value)) {
        m_Val[0].Set(value);
    }
}

template <int N>
void TKWParamVector<N>::setVal(CADTMulti& holder)
{
    if constexpr (N == 1) {
        CKWParam::setVal(holder);
        return;
    }
    if (m_ClampTimelineValues) {
        setValC(holder);
        return;
    }
    Value value;
    holder.getVal(value);
    // All components are stored or none, so a single bad one cannot leave a mixture of old and new
    // values.
    if (AllFinite(value, N)) {
        Store(value);
    }
}

// Limits the value inside the holder and leaves the record alone. For N other than 1 this overload
// does nothing; the CADTMulti one does the work.
template <int N>
void TKWParamVector<N>::clampVal(CADT& holder) const
{
    if constexpr (N == 1) {
        float value = 0.0F;
        holder.getVal(value);
        holder.setVal(Clamped(Value(value))[0]);
    }
}

template <int N>
void TKWParamVector<N>::clampVal(CADTMulti& holder) const
{
    if constexpr (N != 1) {
        Value value;
        holder.getVal(value);
        holder.setVal(Clamped(value));
    }
}

template <int N>
void TKWParamVector<N>::limitPlayedVal(CADT& holder) const
{
    if constexpr (N == 1) {
        // Nothing to do when setVal will clamp anyway. A wrapping component is left out because a
        // clamp would pin it to an end of its range.
        if (!m_ClampTimelineValues && !FirstWraps()) {
            clampVal(holder);
        }
    }
}

template <int N>
void TKWParamVector<N>::limitPlayedVal(CADTMulti& holder) const
{
    if constexpr (N != 1) {
        if (m_ClampTimelineValues) {
            return;
        }
        Value value;
        holder.getVal(value);
        Value limited = Clamped(value);
        if (FirstWraps()) {
            // Wrapped from value[0], not from limited[0]: in 0 .. 360 the clamp has already turned
            // 362 into 360, from which the 2 can no longer be found.
            limited[0] = WrappedFirst(value[0]);
        }
        holder.setVal(limited);
    }
}

// A hue of 362 degrees is the hue of 2: the value goes round its range as often as it lies outside, and what
// a run leaves passes the check as the colour that it showed.
template <int N>
float TKWParamVector<N>::WrappedFirst(float value) const
{
    const float low = m_Min[0];
    const float high = m_Max[0];
    const float range = high - low;
    // A value that is not a number is refused where it would be set.
    if (!std::isfinite(value) || (value >= low && value <= high)) {
        return value;
    }
    // An empty range would make fmod return NaN, and one that overflows to infinity would leave
    // the value unwrapped, so the nearer limit is taken.
    if (!(range > 0.0F) || !std::isfinite(range)) {
        return value < low ? low : high;
    }
    // fmod keeps the sign of its first operand, so a value below the range needs one more range
    // added: in 0 .. 360, 725 gives 5 at once, while -30 stays -30 and then becomes 330. Measuring
    // from low makes other ranges work too: in -180 .. 180, 190 gives -170.
    float wrapped = low + std::fmod(value - low, range);
    if (wrapped < low) {
        wrapped += range;
    }
    // Rounding can leave a hair outside.
    return std::clamp(wrapped, low, high);
}

template <int N>
void TKWParamVector<N>::setValC(CADT& holder)
{
    if constexpr (N != 1) {
        CKWParam::setValC(holder);
    } else {
        float value = 0.0F;
        holder.getVal(value);
        // Tested before the clamp, which would turn an infinity into an ordinary limit and hide
        // that the value was bad.
        if (std::isfinite(value)) {
            Store(Clamped(Value(value)));
        }
    }
}

template <int N>
void TKWParamVector<N>::setValC(CADTMulti& holder)
{
    if constexpr (N == 1) {
        CKWParam::setValC(holder);
        return;
    }
    Value value;
    holder.getVal(value);
    // As in setVal, one component that is not finite leaves the whole record unchanged.
    if (AllFinite(value, N)) {
        Store(Clamped(value));
    }
}

template <int N>
void TKWParamVector<N>::getVal(CADT& holder)
{
    if constexpr (N != 1) {
        CKWParam::getVal(holder);
        return;
    }
    holder.setVal(m_Val[0].Get());
}

template <int N>
void TKWParamVector<N>::getVal(CADTMulti& holder)
{
    if constexpr (N == 1) {
        CKWParam::getVal(holder);
        return;
    }
    holder.setVal(getVal());
}

template <int N>
void TKWParamVector<N>::dump()
{
    const Value v = getVal();
    if constexpr (N == 1) {
        os::printf("CKWParamVectorF1: m_Val=%g\n", double{v[0]});
    } else if constexpr (N == 2) {
        os::printf("CKWParamVectorF2: m_Val=%g %g\n", double{v[0]}, double{v[1]});
    } else if constexpr (N == 3) {
        os::printf("CKWParamVectorF3: m_Val= %g, %g, %g\n", double{v[0]}, double{v[1]}, double{v[2]});
    } else {
        os::printf("CKWParamVectorF4: m_Val=%g\t%g\t%g\t%g\n", double{v[0]}, double{v[1]}, double{v[2]},
                   double{v[3]});
    }
}

// The member templates are defined in this source file, so other sources can link only against the
// sizes instantiated here. A further size would also need its entry in kIllegal and its branch in
// dump.
template class TKWParamVector<1>;
template class TKWParamVector<2>;
template class TKWParamVector<3>;
template class TKWParamVector<4>;

}  // namespace mixer
