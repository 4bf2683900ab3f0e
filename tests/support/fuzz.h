// Mutated input for the tests that knock at the frame's doors: datagrams, serial bytes and files.
//
//     test::Fuzz fuzz;                              // prints its seed
//     for (int round = 0; round < fuzz.Rounds(40); ++round) {
//         Send(fuzz.Mutate(validDatagram));
//     }
//
//     FRAME_FUZZ_ROUNDS=20 FRAME_FUZZ_SEED=random build/asan/bin/robustness_tests --gtest_filter='*Door*'
//     FRAME_FUZZ_ROUNDS=20 FRAME_FUZZ_SEED=random build/asan/bin/plugins_tests --gtest_filter='*Mutated*'
//
// The second form serves the installer, framework, plug-in and platform programs.
// The seed is fixed unless FRAME_FUZZ_SEED says "random", so that CI finds the same as the run before; a
// failure names its seed, and FRAME_FUZZ_SEED=<seed> repeats it. FRAME_FUZZ_ROUNDS multiplies every round
// count. A mutation starts from valid input, so that most of it passes the first checks and reaches the
// fields behind them.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace test {

class Fuzz
{
public:
    using Bytes = std::vector<std::uint8_t>;

    Fuzz() : m_seed(ChooseSeed()), m_random(m_seed)
    {
        const std::string line =
            "fuzz seed " + std::to_string(m_seed) + "; repeat with FRAME_FUZZ_SEED=" + std::to_string(m_seed);
        std::printf("%s\n", line.c_str());
        testing::Test::RecordProperty("fuzz_seed", std::to_string(m_seed));
        m_trace = std::make_unique<testing::ScopedTrace>(__FILE__, __LINE__, line);
    }

    std::uint32_t Seed() const { return m_seed; }

    // The rounds that CI runs, times FRAME_FUZZ_ROUNDS.
    static int Rounds(int inCi)
    {
        const char* factor = std::getenv("FRAME_FUZZ_ROUNDS");
        const int times = factor != nullptr ? std::max(1, std::atoi(factor)) : 1;
        return inCi * times;
    }

    int Below(int bound)
    {
        return bound <= 0 ? 0 : std::uniform_int_distribution<int>(0, bound - 1)(m_random);
    }
    bool OneIn(int chance) { return Below(chance) == 0; }
    std::uint8_t Byte() { return static_cast<std::uint8_t>(Below(256)); }

    // A value that sits on an edge of some integer type, or anything.
    std::uint32_t Extreme()
    {
        static constexpr std::uint32_t kEdges[] = {0,       1,          2,          0x7F,       0x80,
                                                   0xFF,    0x100,      0x7FFF,     0x8000,     0xFFFF,
                                                   0x10000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFFFFFE};
        return OneIn(4) ? static_cast<std::uint32_t>(m_random()) : kEdges[Below(std::size(kEdges))];
    }

    Bytes Random(std::size_t maxSize)
    {
        Bytes bytes(static_cast<std::size_t>(Below(static_cast<int>(maxSize) + 1)));
        for (auto& byte : bytes) {
            byte = Byte();
        }
        return bytes;
    }

    // One to a few edits of `valid`: the empty input, a cut, a tail of junk, flipped bits, extreme values in
    // 8, 16 and 32-bit fields (both byte orders), bytes dropped, repeated or inserted, or all random.
    Bytes Mutate(Bytes bytes)
    {
        const int edits = 1 + Below(OneIn(3) ? 8 : 2);
        for (int edit = 0; edit < edits; ++edit) {
            MutateOnce(bytes);
        }
        return bytes;
    }

    std::string Mutate(const std::string& text)
    {
        const Bytes bytes = Mutate(Bytes(text.begin(), text.end()));
        return {bytes.begin(), bytes.end()};
    }

    // Edits a text line-wise as well: lines dropped, doubled or swapped, values replaced by extremes.
    std::string MutateText(const std::string& text)
    {
        if (OneIn(2)) {
            return Mutate(text);
        }
        std::vector<std::string> lines;
        std::size_t start = 0;
        while (start < text.size()) {
            const std::size_t end = std::min(text.find('\n', start), text.size());
            lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        const int edits = 1 + Below(4);
        for (int edit = 0; edit < edits && !lines.empty(); ++edit) {
            std::string& line = lines[Below(static_cast<int>(lines.size()))];
            switch (Below(5)) {
            case 0:
                lines.erase(lines.begin() + Below(static_cast<int>(lines.size())));
                break;
            case 1:
                lines.insert(lines.begin() + Below(static_cast<int>(lines.size())), line);
                break;
            case 2:
                line = line.substr(0, line.find('=') + 1) + ExtremeText();
                break;
            case 3:
                line = Mutate(line);
                break;
            default:
                line += std::string(static_cast<std::size_t>(Below(600)), static_cast<char>('0' + Below(75)));
                break;
            }
        }
        std::string result;
        for (const std::string& line : lines) {
            result += line + '\n';
        }
        return result;
    }

private:
    static std::uint32_t ChooseSeed()
    {
        static constexpr std::uint32_t kFixedSeed = 20061;
        const char* seed = std::getenv("FRAME_FUZZ_SEED");
        if (seed == nullptr) {
            return kFixedSeed;
        }
        if (std::string_view(seed) == "random") {
            return std::random_device{}();
        }
        return static_cast<std::uint32_t>(std::strtoul(seed, nullptr, 0));
    }

    std::string ExtremeText()
    {
        static const char* const kTexts[] = {
            "",   "-1", "-2147483648", "4294967296", "99999999999999999999", "x", "1e309", "nan", "0x",
            "\"", "=",  "[",           ";"};
        return kTexts[Below(std::size(kTexts))];
    }

    void PutWord(Bytes& bytes, std::size_t size)
    {
        if (bytes.size() < size) {
            return;
        }
        const std::size_t at = static_cast<std::size_t>(Below(static_cast<int>(bytes.size() - size + 1)));
        const std::uint32_t value = Extreme();
        const bool big = OneIn(2);
        for (std::size_t i = 0; i < size; ++i) {
            const std::size_t shift = 8 * (big ? size - 1 - i : i);
            bytes[at + i] = static_cast<std::uint8_t>(value >> shift);
        }
    }

    void MutateOnce(Bytes& bytes)
    {
        const int size = static_cast<int>(bytes.size());
        switch (Below(12)) {
        case 0:
            if (OneIn(4)) {
                bytes.clear();
            }
            break;
        case 1:
            bytes.resize(static_cast<std::size_t>(Below(size + 1)));
            break;
        case 2: {
            const Bytes tail = Random(OneIn(8) ? 2000 : 16);
            bytes.insert(bytes.end(), tail.begin(), tail.end());
            break;
        }
        case 3:
            if (size > 0) {
                bytes[Below(size)] ^= static_cast<std::uint8_t>(1U << Below(8));
            }
            break;
        case 4:
            if (size > 0) {
                bytes[Below(size)] = static_cast<std::uint8_t>(Extreme());
            }
            break;
        case 5:
            PutWord(bytes, 2);
            break;
        case 6:
            PutWord(bytes, 4);
            break;
        case 7:
            if (size > 0) {
                const int at = Below(size);
                bytes.erase(bytes.begin() + at, bytes.begin() + std::min(size, at + 1 + Below(8)));
            }
            break;
        case 8:
            if (size > 0) {
                const int at = Below(size);
                const int count = std::min(size - at, 1 + Below(16));
                const Bytes piece(bytes.begin() + at, bytes.begin() + at + count);
                bytes.insert(bytes.begin() + Below(size + 1), piece.begin(), piece.end());
            }
            break;
        case 9: {
            const Bytes piece = Random(8);
            bytes.insert(bytes.begin() + Below(size + 1), piece.begin(), piece.end());
            break;
        }
        case 10:
            if (OneIn(6)) {
                bytes = Random(static_cast<std::size_t>(std::max(size * 2, 64)));
            }
            break;
        default:
            if (size > 0) {
                std::fill(bytes.begin() + Below(size), bytes.end(), OneIn(2) ? 0x00 : 0xFF);
            }
            break;
        }
    }

    std::uint32_t m_seed = 0;
    std::mt19937 m_random;
    std::unique_ptr<testing::ScopedTrace> m_trace;
};

}  // namespace test
