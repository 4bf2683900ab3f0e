// The holders through which the timelines hand values to keyword parameters and take them back. None of them
// knows its type: the binding type that the owner names for a keyword tells writer and reader what is inside.
// CADT holds one scalar, CADTMulti up to four floats (or a path record), CADTBuf borrows a buffer.
#pragma once

#include "mixer/base/math/vector.h"
#include "mixer/base/math/vector_quat.h"
#include "mixer/video/transform/records/tl_path_tcb.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace mixer {

class CADT
{
public:
    void setVal(bool value) { Put(value); }
    void setVal(std::uint8_t value) { Put(value); }
    void setVal(std::uint16_t value) { Put(value); }
    void setVal(std::uint32_t value) { Put(value); }
    void setVal(float value) { Put(value); }

    template <typename T>
    requires(sizeof(T) <= 4) T getVal(T& value)
    const
    {
        std::memcpy(&value, m_bytes.data(), sizeof value);
        return value;
    }

private:
    template <typename T>
    void Put(T value)
    {
        std::memcpy(m_bytes.data(), &value, sizeof value);
    }

    std::array<std::uint8_t, 4> m_bytes{};
};

class CADTMulti
{
public:
    template <int N>
    void setVal(const TVectorF<N>& value)
    {
        for (int i = 0; i < N; ++i) {
            m_val[i] = value[i];
        }
    }

    template <int N>
    const TVectorF<N>& getVal(TVectorF<N>& value) const
    {
        for (int i = 0; i < N; ++i) {
            value[i] = m_val[i];
        }
        return value;
    }

    void setVal(const CVectorQuat& value) { m_val = value; }
    const CVectorQuat& getVal(CVectorQuat& value) const
    {
        value = CVectorQuat(m_val);
        return value;
    }

    // Tension, continuity and bias in the first three floats, then the type and the hold byte.
    void setVal(const CTLPathTCB& path) { std::memcpy(static_cast<void*>(&m_val), &path, sizeof path); }
    const CTLPathTCB& getVal(CTLPathTCB& path) const
    {
        std::memcpy(static_cast<void*>(&path), &m_val, sizeof path);
        return path;
    }

    float operator[](int i) const { return m_val[i]; }
    float& operator[](int i) { return m_val[i]; }

private:
    CVectorF4 m_val{};
};
static_assert(sizeof(CVectorF4) >= sizeof(CTLPathTCB));

class CADTBuf
{
public:
    // The length is kept in 16 bits.
    void setBuf(std::uint8_t* buffer, int length)
    {
        m_buffer = buffer;
        m_length = static_cast<std::int16_t>(length);
    }

    std::uint8_t* getBuf(std::int16_t& length) const
    {
        length = m_length;
        return m_buffer;
    }

private:
    std::int16_t m_length = 0;
    std::uint8_t* m_buffer = nullptr;  // borrowed
};

}  // namespace mixer
