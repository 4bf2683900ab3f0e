#include "mixer/base/math/fixpoint.h"

#include "mixer/base/logging/error_box.h"

namespace mixer {

std::uint32_t CFixpoint::fraction(std::uint32_t num, std::uint32_t den, std::uint32_t ext)
{
    const std::uint64_t quotient = ASSERT(den != 0) ? (std::uint64_t{num} << kBits | ext) / den : 0;
    m_raw = static_cast<std::uint32_t>(quotient);
    return static_cast<std::uint32_t>(quotient >> kBits);
}

CFixpoint CFixpoint::operator*(CFixpoint other) const
{
    // Rounded in two steps of 16 bits, so a value just below a half goes up as well.
    constexpr unsigned kStep = 16;
    constexpr std::uint64_t kHalf = 0x8000;
    const std::uint64_t product = std::uint64_t{m_raw} * other.m_raw;
    return CFixpoint(static_cast<std::uint32_t>((((product + kHalf) >> kStep) + kHalf) >> kStep));
}

std::int32_t CFixpoint::operator*(std::int32_t n) const
{
    const auto bits = static_cast<std::uint32_t>(n);
    const std::uint32_t magnitude = (*this * CFixpoint(n < 0 ? 0 - bits : bits)).m_raw;
    return static_cast<std::int32_t>(n < 0 ? 0 - magnitude : magnitude);
}

std::int32_t CFixpoint::times(std::int32_t n, CFixpoint& frac) const
{
    const std::int64_t product = std::int64_t{m_raw} * n;
    frac.m_raw = static_cast<std::uint32_t>(product);
    return static_cast<std::int32_t>(product >> kBits);
}

}  // namespace mixer
