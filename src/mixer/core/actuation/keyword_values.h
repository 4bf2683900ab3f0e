// The kinds of value that a keyword can hold. Each knows how to take its value from a message, how to check
// the stored one and how to answer; CMessageTarget::Handle runs them in the frame that all handlers share.
//
//     Flag{m_state->borderOn}                                   default 0
//     Index{m_state->curve, 4}                                  byte, 0 to 4
//     Choice{m_state->mode, kModes, Mode::Mix}                  byte, from a list
//     Analog{m_state->opacity, kUnipolar, 4095}                 16 bits, may be interpolated
//     Analog{m_state->hue, kBipolar}.Wrapping().CheckedAs(kStoredHue)
//     Source{m_state->fill, {.me = m_tCdCo.cd}}
//
// A kind of one's own derives from KeywordValue.
#pragma once

#include "mixer/core/actuation/actuate.h"
#include "mixer/core/messaging/video_object_msg.h"

namespace mixer {

class CMessageTarget;

class KeywordValue
{
public:
    // False when the member was not reached, which ends the handler: the value is too short or names no
    // element, or an interpolator has taken the change.
    virtual bool Apply(const CVideoObjectMsg& msg, _TCmdDestObj owner) const = 0;
    virtual int Check(bool init) const = 0;
    virtual void Answer(const CVideoObjectMsg& msg, CMessageTarget& owner) const = 0;

protected:
    ~KeywordValue() = default;
};

// A kind that answers with the bytes of one member.
template <typename T>
class ScalarValue : public KeywordValue
{
public:
    void Answer(const CVideoObjectMsg& msg, CMessageTarget& owner) const override;

protected:
    ScalarValue(Ref<T> member, T def) : m_member(member), m_default(def) {}
    ~ScalarValue() = default;

    Ref<T> m_member;
    T m_default;
};

// Gives a kind the option Wrapping(): a step past one limit comes in at the other.
template <typename Kind>
class Wrappable
{
public:
    Kind& Wrapping(bool wraps = true)
    {
        m_wrap = wraps ? Wrap::Yes : Wrap::No;
        return static_cast<Kind&>(*this);
    }

protected:
    Wrap m_wrap = Wrap::No;
};

class Flag final : public ScalarValue<std::uint8_t>
{
public:
    Flag(Ref<std::uint8_t> member, bool def = false) : ScalarValue(member, def) {}

    bool Apply(const CVideoObjectMsg& msg, _TCmdDestObj owner) const override;
    int Check(bool init) const override;
};

template <typename T>
class IndexOf final : public ScalarValue<T>, public Wrappable<IndexOf<T>>
{
public:
    IndexOf(Ref<T> member, Number max, Number def = 0)
        : ScalarValue<T>(member, static_cast<T>(def.value)), m_max(static_cast<T>(max.value)),
          m_checkedMax(m_max)
    {
    }

    // A lower limit for sets and steps; the check has none.
    IndexOf& From(Number min) requires(sizeof(T) == 1)
    {
        m_min = static_cast<T>(min.value);
        return *this;
    }

    IndexOf& CheckedUpTo(Number max)
    {
        m_checkedMax = static_cast<T>(max.value);
        return *this;
    }

    bool Apply(const CVideoObjectMsg& msg, _TCmdDestObj owner) const override;
    int Check(bool init) const override;

private:
    T m_min = 0;
    T m_max = 0;
    T m_checkedMax = 0;
};

using Index = IndexOf<std::uint8_t>;
using WordIndex = IndexOf<std::uint16_t>;
using LongIndex = IndexOf<std::uint32_t>;

template <typename T>
class ChoiceOf final : public ScalarValue<T>, public Wrappable<ChoiceOf<T>>
{
public:
    ChoiceOf(Ref<T> member, ValueList<T> list, Number def = 0)
        : ScalarValue<T>(member, static_cast<T>(def.value)), m_list(list)
    {
    }

    bool Apply(const CVideoObjectMsg& msg, _TCmdDestObj owner) const override;
    int Check(bool init) const override;

private:
    ValueList<T> m_list;
};

using Choice = ChoiceOf<std::uint8_t>;
using WordChoice = ChoiceOf<std::uint16_t>;

class Analog final : public ScalarValue<std::int16_t>, public Wrappable<Analog>
{
public:
    Analog(Ref<std::int16_t> member, Range range, Number def = 0)
        : ScalarValue(member, static_cast<std::int16_t>(def.value)), m_range(range), m_checkedRange(range)
    {
    }

    Analog& CheckedAs(Range range)
    {
        m_checkedRange = range;
        return *this;
    }

    // Steps run against the knob.
    Analog& Inverted(bool inverted = true)
    {
        m_invert = inverted;
        return *this;
    }

    // The panel is not told about the middle and the limits.
    Analog& Unmarked()
    {
        m_mark = false;
        return *this;
    }

    bool Apply(const CVideoObjectMsg& msg, _TCmdDestObj owner) const override;
    int Check(bool init) const override;

private:
    Range m_range;
    Range m_checkedRange;
    bool m_invert = false;
    bool m_mark = true;
};

class Real final : public ScalarValue<float>
{
public:
    Real(Ref<float> member, float min, float max, float def = 0)
        : ScalarValue(member, def), m_min(min), m_max(max)
    {
    }

    bool Apply(const CVideoObjectMsg& msg, _TCmdDestObj owner) const override;
    int Check(bool init) const override;

private:
    float m_min = 0;
    float m_max = 0;
};

// A source selection of four bytes (Source) or one (PlainSource). Its default is black.
template <typename T>
class SourceOf final : public KeywordValue
{
public:
    SourceOf(T& member, const SourceOptions& options = {}) : m_member(member), m_options(options) {}

    bool Apply(const CVideoObjectMsg& msg, _TCmdDestObj owner) const override;
    int Check(bool init) const override;
    void Answer(const CVideoObjectMsg& msg, CMessageTarget& owner) const override;

private:
    T& m_member;
    SourceOptions m_options;
};

using Source = SourceOf<_TVideoInputNumber>;
using PlainSource = SourceOf<std::uint8_t>;

// A name that is stored as it travels: a length byte, then the characters.
class Name final : public KeywordValue
{
public:
    Name(std::span<char> member, const char* def, Blank blank = Blank::Allowed)
        : m_member(member), m_default(def), m_blank(blank)
    {
    }

    bool Apply(const CVideoObjectMsg& msg, _TCmdDestObj owner) const override;
    int Check(bool init) const override;
    void Answer(const CVideoObjectMsg& msg, CMessageTarget& owner) const override;

private:
    std::span<char> m_member;
    const char* m_default = nullptr;
    Blank m_blank = Blank::Allowed;
};

// An array keyword: a set carries an index byte and one element; the answer is one such message for each
// element.
template <typename T>
class ArrayValue : public KeywordValue
{
public:
    bool Apply(const CVideoObjectMsg& msg, _TCmdDestObj owner) const override;
    void Answer(const CVideoObjectMsg& msg, CMessageTarget& owner) const override;

protected:
    ArrayValue(ArrayRef<T> array, Number def) : m_array(array), m_default(static_cast<T>(def.value)) {}
    ~ArrayValue() = default;

    virtual bool ApplyElement(const CVideoObjectMsg& msg, _TCmdDestObj owner, int index, T value) const = 0;

    ArrayRef<T> m_array;
    T m_default;
};

class FlagArray final : public ArrayValue<std::uint8_t>
{
public:
    FlagArray(ArrayRef<std::uint8_t> array, bool def = false) : ArrayValue(array, def) {}

    int Check(bool init) const override;

private:
    bool ApplyElement(const CVideoObjectMsg& msg, _TCmdDestObj owner, int index,
                      std::uint8_t value) const override;
};

class IndexArray final : public ArrayValue<std::uint8_t>, public Wrappable<IndexArray>
{
public:
    IndexArray(ArrayRef<std::uint8_t> array, Number max, Number def = 0)
        : ArrayValue(array, def), m_max(static_cast<std::uint8_t>(max.value))
    {
    }

    int Check(bool init) const override;

private:
    bool ApplyElement(const CVideoObjectMsg& msg, _TCmdDestObj owner, int index,
                      std::uint8_t value) const override;

    std::uint8_t m_max = 0;
};

class ChoiceArray final : public ArrayValue<std::uint8_t>, public Wrappable<ChoiceArray>
{
public:
    ChoiceArray(ArrayRef<std::uint8_t> array, ValueList<std::uint8_t> list, Number def = 0)
        : ArrayValue(array, def), m_list(list)
    {
    }

    int Check(bool init) const override;

private:
    bool ApplyElement(const CVideoObjectMsg& msg, _TCmdDestObj owner, int index,
                      std::uint8_t value) const override;

    ValueList<std::uint8_t> m_list;
};

class AnalogArray final : public ArrayValue<std::int16_t>, public Wrappable<AnalogArray>
{
public:
    AnalogArray(ArrayRef<std::int16_t> array, Range range, Number def = 0)
        : ArrayValue(array, def), m_range(range)
    {
    }

    int Check(bool init) const override;

private:
    bool ApplyElement(const CVideoObjectMsg& msg, _TCmdDestObj owner, int index,
                      std::int16_t value) const override;

    Range m_range;
};

}  // namespace mixer
