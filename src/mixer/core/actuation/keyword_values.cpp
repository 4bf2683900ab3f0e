/*
 * Connects keyword messages with the one CActuate. Apply decodes the message bytes and passes the
 * value, the argument class and the kind's limits to the actuator function for that kind and
 * width. Check hands the stored member to the matching check function, and Answer sends the member
 * through the owning CMessageTarget. Array kinds share the decoding and the answer in ArrayValue
 * and add only ApplyElement and Check. The value objects refer to members they do not own, so
 * those must outlive them.
 */
#include "mixer/core/actuation/keyword_values.h"

#include "mixer/base/counted_name.h"
#include "mixer/core/objects/message_target.h"

#include <algorithm>
#include <optional>

namespace mixer {
namespace {

// The pointer is dereferenced directly, so the instance must exist before the first Apply or
// Check.
CActuate& Actuator()
{
    return *CActuate::GetInstance();
}

// Reads one T from the message. Data too short for it gives nullopt, which lets a caller refuse
// the message before the member is touched.
template <typename T>
std::optional<T> ValueOf(const CVideoObjectMsg& msg)
{
    ByteReader reader = msg.Reader();
    const T value = reader.Read<T>();
    return reader.Ok() ? std::optional(value) : std::nullopt;
}

}  // namespace

template <typename T>
void ScalarValue<T>::Answer(const CVideoObjectMsg& msg, CMessageTarget& owner) const
{
    // Get copies the member out as a T, so an enumeration or an Le<T> answers with the same number
    // of bytes as a plain number.
    owner.Answer(msg, m_member.Get());
}

// A toggle needs no value.
bool Flag::Apply(const CVideoObjectMsg& msg, _TCmdDestObj) const
{
    const auto value = ValueOf<std::uint8_t>(msg);
    // Only a step class may come without a value, and 0 is then passed along. A set without one is
    // refused instead of being taken for 0.
    if (!value && !IsStepClass(msg.argumentClass)) {
        return false;
    }
    Actuator().Bool(m_member, value.value_or(0), msg.argumentClass);
    return true;
}

int Flag::Check(bool init) const
{
    return Actuator().BoolCheck(m_member, init, m_default);
}

template <typename T>
bool IndexOf<T>::Apply(const CVideoObjectMsg& msg, _TCmdDestObj) const
{
    // Unlike Flag, a value is needed for every argument class, steps included.
    const auto value = ValueOf<T>(msg);
    if (!value) {
        return false;
    }
    // The width picks the function at compile time. Only the one-byte form takes a lower limit,
    // which is why From() exists for that width alone.
    if constexpr (sizeof(T) == 1) {
        Actuator().BIndex(this->m_member, *value, msg.argumentClass, {m_min, m_max}, this->m_wrap);
    } else if constexpr (sizeof(T) == 2) {
        Actuator().WIndex(this->m_member, *value, msg.argumentClass, m_max, this->m_wrap);
    } else {
        Actuator().DIndex(this->m_member, *value, msg.argumentClass, m_max, this->m_wrap);
    }
    return true;
}

template <typename T>
int IndexOf<T>::Check(bool init) const
{
    // The check has its own limit: with a maximum of 4 and CheckedUpTo(6), messages are held to 4
    // while the stored value is checked against 6.
    if constexpr (sizeof(T) == 1) {
        return Actuator().BIndexCheck(this->m_member, m_checkedMax, init, this->m_default);
    } else if constexpr (sizeof(T) == 2) {
        return Actuator().WIndexCheck(this->m_member, m_checkedMax, init, this->m_default);
    } else {
        return Actuator().DIndexCheck(this->m_member, m_checkedMax, init, this->m_default);
    }
}

template <typename T>
bool ChoiceOf<T>::Apply(const CVideoObjectMsg& msg, _TCmdDestObj) const
{
    const auto value = ValueOf<T>(msg);
    if (!value) {
        return false;
    }
    // ChoiceOf is instantiated below for one and two bytes, so the other branch is the word form.
    // A wider kind would need a branch of its own here.
    if constexpr (sizeof(T) == 1) {
        Actuator().BEnum(this->m_member, *value, msg.argumentClass, m_list, this->m_wrap);
    } else {
        Actuator().WEnum(this->m_member, *value, msg.argumentClass, m_list, this->m_wrap);
    }
    return true;
}

template <typename T>
int ChoiceOf<T>::Check(bool init) const
{
    if constexpr (sizeof(T) == 1) {
        return Actuator().BEnumCheck(this->m_member, m_list, init, this->m_default);
    } else {
        return Actuator().WEnumCheck(this->m_member, m_list, init, this->m_default);
    }
}

bool Analog::Apply(const CVideoObjectMsg& msg, _TCmdDestObj owner) const
{
    const auto value = ValueOf<std::int16_t>(msg);
    // The sender is a pointer into the message and is valid only as long as the message is. An
    // interpolator that starts on this address makes its own copy.
    const AnalogAddress address{.cdCo = owner, .keyword = msg.keyword, .sender = &msg.senderAddr};
    // The test of value comes first, so a short message never reaches the actuator. A change that
    // an interpolator takes over is not Applied, which ends the handler now; the member changes
    // later, when the pieces arrive as increments.
    return value && Actuator().Analog(address, m_member, *value, msg.argumentClass, m_range,
                                      {m_wrap, m_invert, m_mark}) == AnalogStatus::Applied;
}

int Analog::Check(bool init) const
{
    // Uses the range from CheckedAs(), which equals the range for sets unless that was called.
    return Actuator().AnalogCheck(m_member, m_checkedRange, init, m_default);
}

bool Real::Apply(const CVideoObjectMsg& msg, _TCmdDestObj) const
{
    const auto value = ValueOf<float>(msg);
    if (!value) {
        return false;
    }
    // Sets and checks share the same two limits, and there is no wrapping.
    Actuator().Float(m_member, *value, msg.argumentClass, m_min, m_max);
    return true;
}

int Real::Check(bool init) const
{
    return Actuator().FloatCheck(m_member, m_min, m_max, init, m_default);
}

template <typename T>
bool SourceOf<T>::Apply(const CVideoObjectMsg& msg, _TCmdDestObj) const
{
    const auto value = ValueOf<T>(msg);
    if (!value) {
        return false;
    }
    // The same options go to the check, so a new source and a stored one are judged by the same
    // settings.
    Actuator().InputNumber(m_member, *value, msg.argumentClass, m_options);
    return true;
}

template <typename T>
int SourceOf<T>::Check(bool init) const
{
    return Actuator().InputNumberCheck(m_member, init, m_options);
}

template <typename T>
void SourceOf<T>::Answer(const CVideoObjectMsg& msg, CMessageTarget& owner) const
{
    owner.Answer(msg, m_member);
}

bool Name::Apply(const CVideoObjectMsg& msg, _TCmdDestObj) const
{
    // The raw data is handed over without ValueOf, since a name brings its own length byte. The
    // actuator's result decides whether the handler goes on.
    return Actuator().BNameString(m_member, msg.data, msg.argumentClass, m_blank);
}

int Name::Check(bool init) const
{
    return Actuator().BNameStringCheck(m_member, init, m_default, m_blank);
}

void Name::Answer(const CVideoObjectMsg& msg, CMessageTarget& owner) const
{
    owner.AnswerText(msg, TextOf(m_member));
}

template <typename T>
bool ArrayValue<T>::Apply(const CVideoObjectMsg& msg, _TCmdDestObj owner) const
{
    // The index byte comes first, then the element: three bytes for an AnalogArray, two for the
    // byte kinds.
    ByteReader reader = msg.Reader();
    const int index = reader.U8();
    const T value = reader.Read<T>();
    // Ok() is tested first, so a short message applies nothing. The size is compared last, so
    // ApplyElement gets the index as received and must cope with one at or beyond Size(); the
    // result is then false.
    return reader.Ok() && ApplyElement(msg, owner, index, value) && index < m_array.Size();
}

template <typename T>
void ArrayValue<T>::Answer(const CVideoObjectMsg& msg, CMessageTarget& owner) const
{
    // Each message has the layout that Apply reads, so an answer can serve as a set. An empty
    // array sends nothing.
    for (int index = 0; index < m_array.Size(); ++index) {
        owner.Answer(msg, static_cast<std::uint8_t>(index), m_array[index].Get());
    }
}

bool FlagArray::ApplyElement(const CVideoObjectMsg& msg, _TCmdDestObj, int index, std::uint8_t value) const
{
    // True says nothing about the index, which ArrayValue::Apply still compares with the size.
    Actuator().BoolArray(m_array, index, value, msg.argumentClass);
    return true;
}

int FlagArray::Check(bool init) const
{
    return Actuator().BoolArrayCheck(m_array, init, m_default);
}

bool IndexArray::ApplyElement(const CVideoObjectMsg& msg, _TCmdDestObj, int index, std::uint8_t value) const
{
    Actuator().BIndexArray(m_array, index, value, msg.argumentClass, m_max, m_wrap);
    return true;
}

int IndexArray::Check(bool init) const
{
    // The limit for sets serves for the check too, as this kind has no CheckedUpTo().
    return Actuator().BIndexArrayCheck(m_array, m_max, init, m_default);
}

bool ChoiceArray::ApplyElement(const CVideoObjectMsg& msg, _TCmdDestObj, int index, std::uint8_t value) const
{
    Actuator().BEnumArray(m_array, index, value, msg.argumentClass, m_list, m_wrap);
    return true;
}

int ChoiceArray::Check(bool init) const
{
    return Actuator().BEnumArrayCheck(m_array, m_list, init, m_default);
}

bool AnalogArray::ApplyElement(const CVideoObjectMsg& msg, _TCmdDestObj owner, int index,
                               std::int16_t value) const
{
    // Owner and keyword go along because the change of a single element may be interpolated. As in
    // Analog, a status other than Applied ends the handler.
    return Actuator().AnalogArray(owner, msg.keyword, m_array, index, value, msg.argumentClass, m_range,
                                  m_wrap) == AnalogStatus::Applied;
}

int AnalogArray::Check(bool init) const
{
    return Actuator().AnalogArrayCheck(m_array, m_range, init, m_default);
}

// The template bodies are in this source file, so each type used elsewhere must be listed here, or
// its users fail to link. Real rests on the float line, Analog on the std::int16_t one.
template class ScalarValue<std::uint8_t>;
template class ScalarValue<std::uint16_t>;
template class ScalarValue<std::uint32_t>;
template class ScalarValue<std::int16_t>;
template class ScalarValue<float>;
template class IndexOf<std::uint8_t>;
template class IndexOf<std::uint16_t>;
template class IndexOf<std::uint32_t>;
template class ChoiceOf<std::uint8_t>;
template class ChoiceOf<std::uint16_t>;
template class SourceOf<std::uint8_t>;
template class SourceOf<_TVideoInputNumber>;
template class ArrayValue<std::uint8_t>;
template class ArrayValue<std::int16_t>;

}  // namespace mixer
