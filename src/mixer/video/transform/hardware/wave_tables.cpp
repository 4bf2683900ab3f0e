// The wave tables of the warp look-up tables, built once: 256 entries of one period or curve at amplitude
// 16384, then the 256 slopes to the next entry that the hardware interpolates with.
#include "mixer/video/transform/hardware/keyer_te.h"

#include <algorithm>
#include <cmath>

namespace mixer {

namespace {

constexpr int kEntries = 256;
constexpr double kAmplitude = 16384.0;
constexpr double kPi = 3.14159265358979323846;

using Curve = double (*)(int i);

enum class Slope
{
    Wrapping,  // toward the first entry
    Flat,
    TowardHalfPi,
};

std::int16_t Round(double value)
{
    return static_cast<std::int16_t>(std::lround(value));
}

TWaveTable Build(Curve curve, Slope slope)
{
    TWaveTable table{};
    for (int i = 0; i < kEntries; ++i) {
        table[static_cast<std::size_t>(i)] = Round(curve(i));
    }
    // Slopes need a second pass: entry i reads entry i + 1, which the first loop must already have
    // filled.
    for (int i = 0; i < kEntries; ++i) {
        int next = 0;
        switch (slope) {
        case Slope::Flat:
            // Moves on to the next entry, not just out of the switch, so the slope keeps the zero
            // from table{} and the value holds until the next entry.
            continue;
        case Slope::Wrapping:
            next = table[static_cast<std::size_t>((i + 1) % kEntries)];
            break;
        case Slope::TowardHalfPi:
            // Entry 256 would be asin(1), pi / 2, which at this amplitude rounds to 25736 and
            // still fits 16 bits.
            next = i + 1 < kEntries ? table[static_cast<std::size_t>(i + 1)] : Round(kAmplitude * kPi / 2);
            break;
        }
        // For the sine, entry 255 is -402 and wraps to entry 0, which is 0, giving a slope of 402.
        table[static_cast<std::size_t>(kEntries + i)] =
            static_cast<std::int16_t>(next - table[static_cast<std::size_t>(i)]);
    }
    return table;
}

double Sine(int i)
{
    return kAmplitude * std::sin(2 * kPi * i / kEntries);
}

double Triangle(int i)
{
    if (i <= 64) {
        return 256.0 * i;
    }
    if (i <= 192) {
        return kAmplitude - 256.0 * (i - 64);
    }
    return -kAmplitude + 256.0 * (i - 192);
}

double Square(int i)
{
    return i < 128 ? -kAmplitude : kAmplitude;
}

double Ramp(int i)
{
    return -kAmplitude + 128.0 * i;
}

// j runs from -64 to 63, so the root never sees a negative number; i = 64 gives j = 0 and the peak
// 16384.
double Circle(int i)
{
    const double j = i % 128 - 64;
    const double value = kAmplitude * std::sqrt(1 - j * j / (64.0 * 64.0));
    return i < 128 ? value : -value;
}

// A fixed sequence from a linear congruential generator, within the amplitude.
double Random(int i)
{
    // Restarting from the seed on each call makes an entry depend on i alone; unsigned overflow
    // wraps by definition.
    std::uint32_t state = 0x1234567U;
    for (int step = 0; step <= i; ++step) {
        state = state * 1103515245U + 12345U;
    }
    return static_cast<double>(state >> 8 & 0x7FFF) * (2 * kAmplitude) / 32767.0 - kAmplitude;
}

// Two cubics meet at a = 1, where both give 0; i = 128 gives the peak 16384, and i = 32, where a =
// 1.5, dips to -1024.
double Pulse(int i)
{
    const double a = std::fabs((i - 128) / 64.0);
    if (a <= 1) {
        return kAmplitude * (1.5 * a * a * a - 2.5 * a * a + 1);
    }
    if (a <= 2) {
        return kAmplitude * (-0.5 * a * a * a + 2.5 * a * a - 4 * a + 2);
    }
    return 0.0;
}

double Trapezoid(int i)
{
    const int j = i % 128;
    const double value = std::min({512.0 * j, kAmplitude, 512.0 * (128 - j)});
    return i < 128 ? value : -value;
}

double Arcsine(int i)
{
    return kAmplitude * std::asin(i / 256.0);
}

double Sphere(int i)
{
    // asin(x) / x would be 0 / 0 here; its limit is 1.
    if (i == 0) {
        return kAmplitude;
    }
    const double x = i / 256.0;
    return kAmplitude * std::asin(x) / x;
}

const std::array<TWaveTable, kWaveTables>& Tables()
{
    // The position in this list is the pattern number: 0 is the sine, 9 the sphere.
    static const std::array<TWaveTable, kWaveTables> s_tables{
        Build(Sine, Slope::Wrapping),        Build(Triangle, Slope::Wrapping),
        Build(Square, Slope::Flat),          Build(Ramp, Slope::Flat),
        Build(Circle, Slope::Wrapping),      Build(Random, Slope::Flat),
        Build(Pulse, Slope::Wrapping),       Build(Trapezoid, Slope::Wrapping),
        Build(Arcsine, Slope::TowardHalfPi), Build(Sphere, Slope::TowardHalfPi),
    };
    return s_tables;
}

}  // namespace

// A pattern out of range gives null, which the caller must check; other pointers last as long as
// the static tables.
const TWaveTable* WaveTable(int pattern)
{
    static const std::array<const TWaveTable*, kWaveTables> waveLUTptrs = [] {
        std::array<const TWaveTable*, kWaveTables> pointers{};
        for (std::size_t i = 0; i < pointers.size(); ++i) {
            pointers[i] = &Tables()[i];
        }
        return pointers;
    }();
    if (pattern < 0 || pattern >= kWaveTables) {
        return nullptr;
    }
    return waveLUTptrs[static_cast<std::size_t>(pattern)];
}

}  // namespace mixer
