// The vectors of the transform records as they are stored: floats of alignment 1, little-endian, so that a
// record can lie at any offset of the state area and travel byte for byte. Parameters bind to them through
// ArrayRef<float>; the calculation reads them through ToVector.
#pragma once

#include "mixer/base/le.h"
#include "mixer/base/math/vector.h"
#include "mixer/base/math/vector_quat.h"

#include <array>
#include <span>

namespace mixer {

template <int N>
using TLeVectorF = std::array<Le<float>, static_cast<std::size_t>(N)>;

using LeVectorF2 = TLeVectorF<2>;
using LeVectorF3 = TLeVectorF<3>;
using LeVectorF4 = TLeVectorF<4>;
// x, y, z, w: w last.
using LeQuat = TLeVectorF<4>;

template <std::size_t N>
TVectorF<static_cast<int>(N)> ToVector(const std::array<Le<float>, N>& stored)
{
    TVectorF<static_cast<int>(N)> vector;
    for (std::size_t i = 0; i < N; ++i) {
        vector[i] = stored[i];
    }
    return vector;
}

template <std::size_t N>
void Store(std::array<Le<float>, N>& stored, const TVectorF<static_cast<int>(N)>& vector)
{
    for (std::size_t i = 0; i < N; ++i) {
        stored[i] = vector[i];
    }
}

inline CVectorQuat ToQuat(const LeQuat& stored)
{
    return CVectorQuat(ToVector(stored));
}

// One float as a vector of one, for the parameters that bind a single component.
inline std::span<Le<float>, 1> One(Le<float>& value)
{
    return std::span<Le<float>, 1>(&value, 1);
}

}  // namespace mixer
