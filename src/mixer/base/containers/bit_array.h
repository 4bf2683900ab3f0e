// A fixed set of flags, one for each keyword, event or object, that also serves as a set of pending jobs.
// Arrays can be coupled into a chain: what is set or cleared in one is then also set or cleared in those
// behind it, which is how outside subscribers get their own copy of an object's feedback requests.
// No lock of its own. A number outside the array is ignored and reads as clear.
#pragma once

#include "mixer/base/bytes.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace mixer {

// A bit's number: an integer or the enumerator of a keyword, event or flag.
struct BitNumber
{
    template <typename T>
    requires std::is_integral_v<T> || std::is_enum_v<T>
    constexpr BitNumber(T number) : value(static_cast<int>(number)) {}

    int value = 0;
};

template <int N>
class TBitArray
{
public:
    static constexpr int kNoBit = -1;

    TBitArray() = default;

    // A copy has the bits and is not coupled.
    TBitArray(const TBitArray& other) : m_words(other.m_words) {}

    TBitArray& operator=(const TBitArray& other)
    {
        const Words words = other.m_words;
        return InChain([&](Words& own) { own = words; });
    }

    static constexpr int Width() { return N; }

    // Bit 0 means "everything" to the arrays behind this one: they get all their bits set.
    TBitArray& Set(BitNumber n)
    {
        if (n.value == 0 && m_couple != nullptr) {
            m_couple->SetAllBits();
        }
        return InChain([n](Words& words) { SetIn(words, n.value); });
    }

    TBitArray& Reset(BitNumber n)
    {
        return InChain([n](Words& words) { ResetIn(words, n.value); });
    }

    TBitArray& SetAllBits()
    {
        return InChain([](Words& words) { words.fill(~0U); });
    }

    // Sets the bits below `count` and leaves the others.
    TBitArray& SetAllBits(int count)
    {
        return InChain([count](Words& words) {
            for (int n = 0; n < std::min(count, N); ++n) {
                SetIn(words, n);
            }
        });
    }

    TBitArray& ResetAllBits()
    {
        return InChain([](Words& words) { words.fill(0); });
    }

    TBitArray& operator|=(const TBitArray& other)
    {
        return InChain([&](Words& words) {
            for (std::size_t i = 0; i < words.size(); ++i) {
                words[i] |= other.m_words[i];
            }
        });
    }

    void SetCoupleIgnored(BitNumber n) { SetIn(m_words, n.value); }
    void ResetCoupleIgnored(BitNumber n) { ResetIn(m_words, n.value); }
    void ResetAllBitsCoupleIgnored() { m_words.fill(0); }

    bool operator[](BitNumber n) const
    {
        return Holds(n.value) && (m_words[n.value / kWordBits] & MaskOf(n.value)) != 0;
    }

    // The feedback demon asks every object this every field: an or over the words, with no call.
    bool AnyBitSet() const
    {
        std::uint32_t any = 0;
        for (const std::uint32_t word : m_words) {
            any |= word;
        }
        return any != 0;
    }

    // Takes the lowest set bit at or above `pos` out of this array and leaves `pos` behind it. When there is
    // none, gives kNoBit and leaves `pos` at 0 for the next walk.
    int GetPos(int& pos)
    {
        const int found = FindFrom(pos);
        ResetIn(m_words, found);
        pos = found + 1;
        return found;
    }

    // The bits as they travel in messages and files: bit 0 is the lowest bit of the first byte.
    ByteSpan Bytes() const { return BytesOf(m_words); }

    // Overwrites as many leading bytes as there are and as fit.
    TBitArray& Set(ByteSpan bytes)
    {
        const std::size_t count = std::min(bytes.size(), sizeof(Words));
        return InChain(
            [&](Words& words) { std::copy_n(bytes.begin(), count, WritableBytesOf(words).begin()); });
    }

    // Replaces the rest of the chain. The caller makes sure that the chain does not come back to this array.
    bool Couple(TBitArray* next)
    {
        m_couple = next;
        return true;
    }

    bool ClearCouple() { return Couple(nullptr); }
    TBitArray* GetCouple() const { return m_couple; }

private:
    static constexpr int kWordBits = 32;

    using Words = std::array<std::uint32_t, (N + kWordBits - 1) / kWordBits>;

    static constexpr bool Holds(int n) { return n >= 0 && n < N; }
    static constexpr std::uint32_t MaskOf(int n) { return 1U << (n % kWordBits); }

    static void SetIn(std::span<std::uint32_t> words, int n)
    {
        if (Holds(n)) {
            words[n / kWordBits] |= MaskOf(n);
        }
    }

    static void ResetIn(std::span<std::uint32_t> words, int n)
    {
        if (Holds(n)) {
            words[n / kWordBits] &= ~MaskOf(n);
        }
    }

    int FindFrom(int pos) const
    {
        for (; Holds(pos); pos += kWordBits - pos % kWordBits) {
            const std::uint32_t rest = m_words[pos / kWordBits] >> (pos % kWordBits);
            if (rest != 0) {
                const int found = pos + std::countr_zero(rest);
                return Holds(found) ? found : kNoBit;
            }
        }
        return kNoBit;
    }

    TBitArray& InChain(auto change)
    {
        for (TBitArray* array = this; array != nullptr; array = array->m_couple) {
            change(array->m_words);
        }
        return *this;
    }

    Words m_words{};
    TBitArray* m_couple = nullptr;
};

using TBitArray_120 = TBitArray<120>;
using TBitArray_256 = TBitArray<256>;
using TBitArray_512 = TBitArray<512>;
using TBitArray_1023 = TBitArray<1023>;

}  // namespace mixer
