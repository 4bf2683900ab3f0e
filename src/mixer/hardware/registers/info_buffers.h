// What the hardware protocol server reports about the bus inputs. An index out of range reaches a spare
// entry, so a datagram with too many entries does no harm.
#pragma once

#include "mixer/core/objects/object.h"

#include <array>
#include <cstdint>

namespace mixer {

class TAsyncInfo : public CObject
{
public:
    static constexpr int kNumBusses = 84;

    TAsyncInfo() = default;
    TAsyncInfo(const TAsyncInfo& other) : CObject(), m_values(other.m_values) {}
    TAsyncInfo& operator=(const TAsyncInfo& other)
    {
        Copy(other);
        return *this;
    }

    const char* GetName() const override { return "AsyncInfoBuffer"; }

    int GetNumBusses() const { return kNumBusses; }

    // Bit 0: no input signal. Bit 1: the signal is asynchronous.
    std::uint8_t& operator[](int bus) { return m_values.states[Slot(bus)]; }
    std::uint16_t& CrcErrorLineCount(int bus) { return m_values.crcErrorLines[Slot(bus)]; }

    // Where the signal on aux 1 lies against the reference; 12 bits each.
    std::int16_t& AuxTimingH() { return m_values.auxTimingH; }
    std::int16_t& AuxTimingFV() { return m_values.auxTimingFV; }

    void Clear() { m_values = {}; }
    void Copy(const TAsyncInfo& other) { m_values = other.m_values; }

private:
    static int Slot(int bus) { return bus >= 0 && bus < kNumBusses ? bus : kNumBusses; }

    struct Values
    {
        std::int16_t auxTimingH = 0;
        std::int16_t auxTimingFV = 0;
        std::array<std::uint16_t, kNumBusses + 1> crcErrorLines{};
        std::array<std::uint8_t, kNumBusses + 1> states{};
    };

    Values m_values;
};

class TSignatureInfo : public CObject
{
public:
    static constexpr int kNumBusses = 40;

    TSignatureInfo() = default;
    TSignatureInfo(const TSignatureInfo& other) : CObject(), m_words(other.m_words) {}
    TSignatureInfo& operator=(const TSignatureInfo& other)
    {
        Copy(other);
        return *this;
    }

    int GetNumBusses() const { return kNumBusses; }
    std::uint16_t& operator[](int bus) { return m_words[bus >= 0 && bus < kNumBusses ? bus : kNumBusses]; }

    void Clear() { m_words = {}; }
    void Copy(const TSignatureInfo& other) { m_words = other.m_words; }

private:
    std::array<std::uint16_t, kNumBusses + 1> m_words{};
};

}  // namespace mixer
