// References to the members that keywords change. A member may be a plain number, an enumeration or an Le<T>
// at any offset of a state record; the actuator treats them all alike.
#pragma once

#include "mixer/base/le.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <type_traits>

namespace mixer {

// A member can stand for a T when it has T's size and is a float exactly when T is one.
template <typename Member, typename T>
concept StoredAs =
    !std::is_const_v<Member> && sizeof(Member) == sizeof(T) &&
    (std::is_arithmetic_v<Plain<Member>> ||
     std::is_enum_v<Plain<Member>>)&&std::is_floating_point_v<Plain<Member>> == std::is_floating_point_v<T>;

template <typename T>
class Ref
{
public:
    template <StoredAs<T> Member>
    Ref(Member& member) : m_place(&member)
    {
    }

    T Get() const
    {
        T value;
        std::memcpy(&value, m_place, sizeof value);
        return value;
    }

    // Returns the value, so that an operation can store and answer in one.
    T Set(T value) const
    {
        std::memcpy(m_place, &value, sizeof value);
        return value;
    }

    // Where the member lies, for a distance within its record.
    const void* Address() const { return m_place; }

private:
    template <typename>
    friend class ArrayRef;

    Ref() = default;

    void* m_place = nullptr;
};

// An array, std::array or span of such members.
template <typename T>
class ArrayRef
{
public:
    template <typename Array>
    requires StoredAs<std::remove_reference_t<decltype(*std::data(std::declval<Array&>()))>, T>
    ArrayRef(Array&& array)
        : m_first(reinterpret_cast<std::uint8_t*>(std::data(array))),
          m_size(static_cast<int>(std::size(array)))
    {
    }

    int Size() const { return m_size; }
    const void* Address() const { return m_first; }

    Ref<T> operator[](int index) const
    {
        Ref<T> element;
        element.m_place = m_first + static_cast<std::size_t>(index) * sizeof(T);
        return element;
    }

private:
    std::uint8_t* m_first = nullptr;
    int m_size = 0;
};

// A limit or a default: takes a number or an enumerator.
struct Number
{
    template <typename T>
    requires std::is_enum_v<T> || std::is_integral_v<T>
    constexpr Number(T number) : value(static_cast<std::int64_t>(number)) {}

    std::int64_t value = 0;
};

// The values that an enumeration keyword allows, in stepping order: a constant array of numbers or
// enumerators.
template <typename T>
class ValueList
{
public:
    template <typename Array>
    requires(sizeof(*std::data(std::declval<const Array&>())) == sizeof(T)) ValueList(const Array& values)
        : m_first(reinterpret_cast<const std::uint8_t*>(std::data(values))),
          m_size(static_cast<int>(std::size(values)))
    {
    }

    int Size() const { return m_size; }

    T operator[](int index) const
    {
        T value;
        std::memcpy(&value, m_first + static_cast<std::size_t>(index) * sizeof(T), sizeof value);
        return value;
    }

    // The position of a value, or -1.
    int Find(T value) const
    {
        for (int position = 0; position < m_size; ++position) {
            if ((*this)[position] == value) {
                return position;
            }
        }
        return -1;
    }

private:
    const std::uint8_t* m_first = nullptr;
    int m_size = 0;
};

// Inclusive limits.
struct Range
{
    int min = 0;
    int max = 0;
};

inline constexpr Range kUnipolar{0, 4095};
inline constexpr Range kBipolar{-2048, 2047};

// What a step does at a limit.
enum class Wrap : bool
{
    No,
    Yes
};

}  // namespace mixer
