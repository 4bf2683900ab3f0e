// A binary fraction from 0 up to but not including 1, for the elapsed part of a sequence or a transition.
// Sums and differences wrap.
#pragma once

#include <compare>
#include <cstdint>

namespace mixer {

class CFixpoint
{
public:
    constexpr CFixpoint() = default;

    // The number raw / 2^32.
    constexpr explicit CFixpoint(std::uint32_t raw) : m_raw(raw) {}
    CFixpoint(std::uint32_t num, std::uint32_t den, std::uint32_t ext) { fraction(num, den, ext); }

    constexpr std::uint32_t Raw() const { return m_raw; }

    // Divides (num + ext / 2^32) by den: keeps the fraction, truncated, and gives the whole part.
    std::uint32_t fraction(std::uint32_t num, std::uint32_t den, std::uint32_t ext);

    // Both round to the nearest, halves away from zero.
    CFixpoint operator*(CFixpoint other) const;
    std::int32_t operator*(std::int32_t n) const;

    // The exact product: its whole part, rounded down, and in `frac` the rest.
    std::int32_t times(std::int32_t n, CFixpoint& frac) const;

    // Adds, and counts the carry up when the sum reaches 1.
    template <typename Counter>
    void addc(CFixpoint other, Counter& carry)
    {
        if (__builtin_add_overflow(m_raw, other.m_raw, &m_raw)) {
            ++carry;
        }
    }

    constexpr CFixpoint operator+(CFixpoint other) const { return CFixpoint(m_raw + other.m_raw); }
    constexpr CFixpoint operator-(CFixpoint other) const { return CFixpoint(m_raw - other.m_raw); }

    // 1 minus the fraction; 0 stays 0.
    constexpr CFixpoint operator-() const { return CFixpoint(0 - m_raw); }

    constexpr CFixpoint operator<<(unsigned bits) const
    {
        return CFixpoint(bits < kBits ? m_raw << bits : 0);
    }
    constexpr auto operator<=>(const CFixpoint&) const = default;

private:
    static constexpr unsigned kBits = 32;

    std::uint32_t m_raw = 0;
};

}  // namespace mixer
