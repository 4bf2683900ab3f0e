// The download of the anti-alias filter devices: for each of the three pairs the set-up of its first device,
// then a bank of 128 eight-tap rows summing to 512 into its second device, and one summing to 1024 into its
// first. A row is chosen per output pixel by how strongly the transform shrinks the picture: row 0 filters
// hardest, row 127 passes the picture through.
#include "mixer/video/transform/hardware/te_register_wrappers.h"

#include <cstdlib>

namespace mixer {

namespace {

using Row = std::array<std::int16_t, 8>;

struct Anchor
{
    int row;
    Row taps;
};

// The rows between two anchors move tap by tap in a straight line; the largest tap takes what rounding
// left over, so that every row keeps the bank's gain.
constexpr std::array<Anchor, 4> k1024Anchors{{
    {0, {128, 128, 128, 128, 128, 128, 128, 128}},
    {20, {73, 116, 152, 170, 172, 152, 116, 73}},
    {60, {0, 3, 264, 490, 264, 3, 0, 0}},
    {127, {0, 0, 0, 1024, 0, 0, 0, 0}},
}};

constexpr std::array<Anchor, 3> k512Anchors{{
    {0, {68, 68, 68, 68, 68, 68, 68, 36}},
    {64, {0, 0, 0, 0, 0, 0, 254, 258}},
    {127, {0, 0, 0, 0, 0, 0, 0, 512}},
}};

template <std::size_t N>
std::array<Row, kLF3310CoefficientRows> Bank(const std::array<Anchor, N>& anchors, int gain)
{
    std::array<Row, kLF3310CoefficientRows> rows{};
    for (std::size_t a = 0; a + 1 < N; ++a) {
        const Anchor& from = anchors[a];
        const Anchor& to = anchors[a + 1];
        for (int row = from.row; row <= to.row; ++row) {
            Row taps{};
            int sum = 0;
            std::size_t largest = 0;
            for (std::size_t tap = 0; tap < taps.size(); ++tap) {
                const int span = to.row - from.row;
                const int value = from.taps[tap] + ((to.taps[tap] - from.taps[tap]) * (row - from.row) +
                                                    (to.taps[tap] >= from.taps[tap] ? span / 2 : -span / 2)) /
                                                       span;
                taps[tap] = static_cast<std::int16_t>(value);
                sum += value;
                if (taps[tap] > taps[largest]) {
                    largest = tap;
                }
            }
            taps[largest] = static_cast<std::int16_t>(taps[largest] + gain - sum);
            rows[static_cast<std::size_t>(row)] = taps;
        }
    }
    return rows;
}

TLF3310Packet Setup(std::uint16_t address, std::uint8_t device, std::initializer_list<std::int16_t> words)
{
    TLF3310Packet packet{address, device, static_cast<std::uint8_t>(words.size()), {}};
    std::size_t i = 0;
    for (const std::int16_t word : words) {
        packet.data[i++] = word;
    }
    return packet;
}

std::array<TLF3310Packet, kLF3310Packets> Build()
{
    const auto bank512 = Bank(k512Anchors, 512);
    const auto bank1024 = Bank(k1024Anchors, 1024);
    std::array<TLF3310Packet, kLF3310Packets> packets{};
    std::size_t next = 0;
    for (std::uint8_t pair = 0; pair < 3; ++pair) {
        const std::uint8_t first = pair;
        const auto second = static_cast<std::uint8_t>(3 + pair);
        for (const TLF3310Packet& packet : {
                 Setup(0x200, first, {0x0006}),
                 Setup(0x201, first, {static_cast<std::int16_t>(pair == 1 ? 0x006F : 0x0067)}),
                 Setup(0x202, first, {0x0C00}),
                 Setup(0x203, first, {0x0000}),
                 Setup(0x204, first, {0x000D}),
                 Setup(0x205, first, {0x0000}),
                 Setup(0x400, first, {0x000A}),
                 Setup(0x600, first, {0x000A}),
                 Setup(0x800, first, {0, 0, 0, 0}),
                 Setup(0xA00, first, {0, 0, 0, 0}),
                 Setup(0xC00, first, {0x0800, 0x07FF}),
                 Setup(0xE00, first, {0x0800, 0x07FF}),
             }) {
            packets[next++] = packet;
        }
        for (std::uint16_t row = 0; row < kLF3310CoefficientRows; ++row) {
            packets[next++] = {row, second, 8, bank512[row]};
        }
        for (std::uint16_t row = 0; row < kLF3310CoefficientRows; ++row) {
            packets[next++] = {row, first, 8, bank1024[row]};
        }
    }
    return packets;
}

}  // namespace

std::span<const TLF3310Packet, kLF3310Packets> LF3310InitData()
{
    static const std::array<TLF3310Packet, kLF3310Packets> s_packets = Build();
    return s_packets;
}

}  // namespace mixer
