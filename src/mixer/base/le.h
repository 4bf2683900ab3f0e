// A little-endian value with alignment 1, for records that are copied byte for byte and lie at any offset.
// It reads and assigns like the plain value. Use Get() where no conversion happens: printf, std::min, auto.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <type_traits>

namespace mixer {

static_assert(std::endian::native == std::endian::little, "Le<T> stores the host's byte order");

template <typename T>
class Le
{
public:
    static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T>);

    constexpr Le() = default;
    constexpr Le(T value) : m_bytes(std::bit_cast<Bytes>(value)) {}

    constexpr T Get() const { return std::bit_cast<T>(m_bytes); }
    constexpr operator T() const { return Get(); }

    constexpr Le& operator+=(auto other) { return *this = static_cast<T>(Get() + other); }
    constexpr Le& operator-=(auto other) { return *this = static_cast<T>(Get() - other); }
    constexpr Le& operator|=(auto other) { return *this = static_cast<T>(Get() | other); }
    constexpr Le& operator&=(auto other) { return *this = static_cast<T>(Get() & other); }
    constexpr Le& operator^=(auto other) { return *this = static_cast<T>(Get() ^ other); }
    constexpr Le& operator++() { return *this += 1; }
    constexpr Le& operator--() { return *this -= 1; }

private:
    using Bytes = std::array<std::uint8_t, sizeof(T)>;

    Bytes m_bytes{};
};

template <typename T>
struct PlainOf
{
    using Type = T;
};

template <typename T>
struct PlainOf<Le<T>>
{
    using Type = T;
};

// The value type behind a member, whether that is plain or an Le.
template <typename T>
using Plain = typename PlainOf<std::remove_cv_t<T>>::Type;

// Whether a type may be copied to and from files and messages as it is.
template <typename T>
concept Record = std::is_trivially_copyable_v<T> && alignof(T) == 1;

}  // namespace mixer
