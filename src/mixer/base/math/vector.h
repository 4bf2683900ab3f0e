// Small float vectors for positions, sizes and colours. Comparison is exact.
#pragma once

#include <array>
#include <iosfwd>

namespace mixer {

template <int N>
class TVectorF
{
public:
    constexpr TVectorF() = default;

    template <typename... Components>
    requires(sizeof...(Components) == N) constexpr TVectorF(Components... components)
        : m_components{static_cast<float>(components)...}
    {
    }

    constexpr float& operator[](int i) { return m_components[i]; }
    constexpr const float& operator[](int i) const { return m_components[i]; }
    constexpr bool operator==(const TVectorF&) const = default;

    constexpr TVectorF operator+(const TVectorF& other) const
    {
        return Generate([&](int i) { return m_components[i] + other[i]; });
    }

    constexpr TVectorF operator-(const TVectorF& other) const
    {
        return Generate([&](int i) { return m_components[i] - other[i]; });
    }

    constexpr TVectorF operator*(float factor) const
    {
        return Generate([&](int i) { return m_components[i] * factor; });
    }

    // The dot product.
    constexpr float operator%(const TVectorF& other) const
    {
        float sum = 0;
        for (int i = 0; i < N; ++i) {
            sum += m_components[i] * other[i];
        }
        return sum;
    }

    // The cross product. It binds more weakly than a sum does.
    constexpr TVectorF operator^(const TVectorF& other) const requires(N == 3)
    {
        const auto [x, y, z] = m_components;
        return {y * other[2] - z * other[1], z * other[0] - x * other[2], x * other[1] - y * other[0]};
    }

    // The components with tabs between them.
    template <typename Char, typename Traits>
    friend std::basic_ostream<Char, Traits>& operator<<(std::basic_ostream<Char, Traits>& stream,
                                                        const TVectorF& vector)
    {
        for (int i = 0; i < N; ++i) {
            stream << (i > 0 ? "\t" : "") << vector[i];
        }
        return stream;
    }

private:
    static constexpr TVectorF Generate(auto component)
    {
        TVectorF result;
        for (int i = 0; i < N; ++i) {
            result[i] = component(i);
        }
        return result;
    }

    std::array<float, N> m_components{};
};

using CVectorF2 = TVectorF<2>;
using CVectorF3 = TVectorF<3>;
using CVectorF4 = TVectorF<4>;

}  // namespace mixer
