// Bit fields of registers. A register type is a union of its whole word and one Field for each group of
// bits, so a driver writes `key->ctrl_02->rwKeyLinearOutput = 1` and the other bits keep their values.
#pragma once

#include <cstdint>

namespace mixer {

// `Width` bits from bit `Low` upwards. A value that is too wide loses its upper bits.
template <unsigned Low, unsigned Width = 1, typename Word = std::uint16_t>
class Field
{
public:
    static_assert(Width > 0 && Width < 32 && Low + Width <= 8 * sizeof(Word));

    static constexpr std::uint32_t kMask = ((1u << Width) - 1) << Low;

    template <typename Value>
    Field& operator=(Value value)
    {
        m_word = static_cast<Word>((m_word & ~kMask) | ((static_cast<std::uint32_t>(value) << Low) & kMask));
        return *this;
    }

    // The implicit copy would take the neighbouring fields along.
    Field& operator=(const Field& other) { return *this = other.Get(); }

    Word Get() const { return static_cast<Word>((m_word & kMask) >> Low); }
    operator Word() const { return Get(); }

private:
    Word m_word;  // overlays the register; never constructed by itself
};

// `Count` equal fields, `Step` bits apart: one for each generator or keyer. An index beyond them reads 0
// and writes nothing.
template <unsigned Low, unsigned Width, unsigned Count, unsigned Step = Width>
class FieldArray
{
public:
    static_assert(Low + (Count - 1) * Step + Width <= 16);

    static constexpr bool Has(int index) { return index >= 0 && index < static_cast<int>(Count); }
    static constexpr std::uint32_t Mask(int index) { return ((1u << Width) - 1) << Shift(index); }
    static constexpr unsigned Shift(int index) { return Low + Step * static_cast<unsigned>(index); }

    void Set(int index, unsigned value)
    {
        if (Has(index)) {
            const std::uint32_t bits = (value << Shift(index)) & Mask(index);
            m_word = static_cast<std::uint16_t>((m_word & ~Mask(index)) | bits);
        }
    }

    unsigned Get(int index) const { return Has(index) ? (m_word & Mask(index)) >> Shift(index) : 0; }

private:
    std::uint16_t m_word;  // overlays the register; never constructed by itself
};

// What a register is given at start-up. Only the bits in `mask` are written; presets combine with `|`.
struct Preset
{
    std::uint32_t mask = 0;
    std::uint32_t value = 0;

    constexpr Preset operator|(Preset other) const { return {mask | other.mask, value | other.value}; }
};

constexpr Preset kNoPreset{};

// The whole register.
constexpr Preset Whole(std::uint32_t value)
{
    return {~0u, value};
}

// One named field.
template <typename Register, unsigned Low, unsigned Width, typename Word>
constexpr Preset Set(Field<Low, Width, Word> Register::*, std::uint32_t value)
{
    return {Field<Low, Width, Word>::kMask, (value << Low) & Field<Low, Width, Word>::kMask};
}

// Every field of an array.
template <typename Register, unsigned Low, unsigned Width, unsigned Count, unsigned Step>
constexpr Preset SetAll(FieldArray<Low, Width, Count, Step> Register::*, std::uint32_t value)
{
    using Array = FieldArray<Low, Width, Count, Step>;
    Preset preset;
    for (int index = 0; Array::Has(index); ++index) {
        preset = preset | Preset{Array::Mask(index), (value << Array::Shift(index)) & Array::Mask(index)};
    }
    return preset;
}

// Bits that the FPGA wants set once and that the software has no other use, and so no name, for.
template <unsigned Low, unsigned Width = 1>
constexpr Preset Bits(std::uint32_t value)
{
    return {Field<Low, Width>::kMask, (value << Low) & Field<Low, Width>::kMask};
}

}  // namespace mixer
