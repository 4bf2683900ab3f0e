// The table that ties the members of a settings record to the keys of its section in the environment file.
// A class builds its list once and the INI layer walks it in both directions:
//
//     const TSettingList& EnvSettingList()
//     {
//         static const auto list = TSettingList::Of<_TGenlockEnv>([](TSettingList& list, const _TGenlockEnv&
//         env) {
//             list.AddSetting("Sync_Input_Select", env.syncInput, Named{{"Analog", 0}, {"Digital", 2}});
//             list.AddSetting("Genlock_Phase", env.phase, Decimal{.maximum = 32767});
//             list.AddSetting("Name", env.name, Text{"Studio"});
//         });
//         return list;
//     }
//
// Offset, width and signedness come from the member itself, so array elements and nested members work too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "mixer/base/le.h"

namespace mixer {

enum ETopicVariableType : std::uint32_t
{
    BYTE_VAR,
    WORD_VAR,
    SHORT_VAR,
    STRING_VAR,  // a length byte, then the characters
    LONG_VAR,
    DWORD_VAR,
    STRING_VAR_TO_BYTE,  // bytes as decimal numbers, each followed by a comma; the last byte is not written
    BYTE_ARRAY_VAR,      // bytes as a list of numbers
};

enum ETopicChoicesType : std::uint32_t
{
    NAMED_CHOICES,
    DECIMAL_CHOICES,
    HEX_CHOICES,
};

struct TSetting
{
    struct _ChoiceListStruct
    {
        _ChoiceListStruct() = default;

        template <typename Value>
        _ChoiceListStruct(std::string_view text, Value number)
            : name(text), value(static_cast<std::int32_t>(number))
        {
        }

        std::string name;
        std::int32_t value = 0;
    };

    // What the key stands for when the file does not have it.
    const char* DefaultText() const { return choices.empty() ? "" : choices.front().name.c_str(); }

    std::string name;
    ETopicVariableType variableType = BYTE_VAR;
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
    ETopicChoicesType choicesType = DECIMAL_CHOICES;
    std::vector<_ChoiceListStruct> choices;  // the default first; numbers have their maximum second
};

class TSettingList
{
public:
    using Choices = std::vector<TSetting::_ChoiceListStruct>;

    static constexpr int kDefaultCapacity = 600;

    explicit TSettingList(int capacity = kDefaultCapacity) : m_capacity(capacity) {}

    // The list for records of type R. `describe(list, record)` adds the settings by naming members of
    // `record`.
    template <typename R, typename Describe>
    static TSettingList Of(Describe describe, int capacity = kDefaultCapacity)
    {
        const R sample{};
        TSettingList list(capacity);
        list.m_sample = reinterpret_cast<std::uintptr_t>(&sample);
        list.m_recordSize = sizeof(R);
        describe(list, sample);
        list.m_sample = 0;
        return list;
    }

    // `form` is one of Named, Decimal, Hex, Text, ByteList and DigitList. The result is null when the list
    // is full, and good until the next setting is added.
    template <typename Member, typename Form>
    const TSetting* AddSetting(std::string_view name, const Member& member, const Form& form)
    {
        const auto offset = reinterpret_cast<std::uintptr_t>(&member) - m_sample;
        return AddMember(name, Form::template VariableType<Member>(), offset, sizeof(Member),
                         form.ChoicesType(), form.List());
    }

    // For a place that no member of the record describes.
    const TSetting* AddSetting(std::string_view name, ETopicVariableType variableType, std::uint32_t offset,
                               std::uint32_t size, ETopicChoicesType choicesType, Choices choices);

    int GetNumSettings() const { return static_cast<int>(m_settings.size()); }
    const TSetting& operator[](int index) const { return m_settings[static_cast<std::size_t>(index)]; }
    auto begin() const { return m_settings.begin(); }
    auto end() const { return m_settings.end(); }

private:
    const TSetting* AddMember(std::string_view name, ETopicVariableType variableType, std::size_t offset,
                              std::size_t size, ETopicChoicesType choicesType, Choices choices);

    int m_capacity = 0;
    std::vector<TSetting> m_settings;
    std::uintptr_t m_sample = 0;  // the record whose members are being named
    std::size_t m_recordSize = 0;
};

// The forms in which a member can stand in the file.

struct NumericForm
{
    template <typename Member>
    static constexpr ETopicVariableType VariableType()
    {
        using Value = Plain<Member>;
        static_assert(std::is_integral_v<Value> || std::is_enum_v<Value>, "this form needs a whole number");
        static_assert(sizeof(Value) <= sizeof(std::uint32_t));
        if constexpr (sizeof(Value) == sizeof(std::uint8_t)) {
            return BYTE_VAR;
        } else if constexpr (sizeof(Value) == sizeof(std::uint16_t)) {
            return std::is_signed_v<Value> ? SHORT_VAR : WORD_VAR;
        } else {
            return std::is_signed_v<Value> ? LONG_VAR : DWORD_VAR;
        }
    }
};

// One of a list of names; the first is the default.
struct Named
{
    Named(std::initializer_list<TSetting::_ChoiceListStruct> list) : choices(list) {}
    explicit Named(TSettingList::Choices list) : choices(std::move(list)) {}

    template <typename Member>
    static constexpr ETopicVariableType VariableType()
    {
        return NumericForm::VariableType<Member>();
    }
    ETopicChoicesType ChoicesType() const { return NAMED_CHOICES; }
    TSettingList::Choices List() const { return choices; }

    TSettingList::Choices choices;
};

// A decimal number. A larger one reads as the maximum, a negative one as 0 unless the member is signed.
struct Decimal
{
    template <typename Member>
    static constexpr ETopicVariableType VariableType()
    {
        return NumericForm::VariableType<Member>();
    }
    ETopicChoicesType ChoicesType() const { return DECIMAL_CHOICES; }
    TSettingList::Choices List() const;

    std::int32_t defaultValue = 0;
    std::int32_t maximum = 0;
};

// A hexadecimal number. A larger one reads as the maximum.
struct Hex
{
    template <typename Member>
    static constexpr ETopicVariableType VariableType()
    {
        return NumericForm::VariableType<Member>();
    }
    ETopicChoicesType ChoicesType() const { return HEX_CHOICES; }
    TSettingList::Choices List() const;

    std::uint32_t defaultValue = 0;
    std::uint32_t maximum = 0;
};

// A member that holds a length byte and the characters.
struct Text
{
    template <typename Member>
    static constexpr ETopicVariableType VariableType()
    {
        return STRING_VAR;
    }
    ETopicChoicesType ChoicesType() const { return NAMED_CHOICES; }
    TSettingList::Choices List() const { return {{defaultText, 0}}; }

    std::string defaultText;
};

// An array of bytes, all of them written, separated by commas.
struct ByteList
{
    template <typename Member>
    static constexpr ETopicVariableType VariableType()
    {
        return BYTE_ARRAY_VAR;
    }
    ETopicChoicesType ChoicesType() const { return notation; }
    TSettingList::Choices List() const;

    ETopicChoicesType notation = HEX_CHOICES;
    std::uint32_t defaultValue = 0;  // the first four bytes, lowest first; the others default to 0
    std::uint8_t maximum = 255;      // of each byte
};

// An array of bytes as decimal numbers, written without its last byte.
struct DigitList
{
    template <typename Member>
    static constexpr ETopicVariableType VariableType()
    {
        return STRING_VAR_TO_BYTE;
    }
    ETopicChoicesType ChoicesType() const { return NAMED_CHOICES; }
    TSettingList::Choices List() const { return {{defaultText, 0}}; }

    std::string defaultText;
};

}  // namespace mixer
