// What an object sees of a memory's dissolve: in PrepareInterpolation it names its state block and then each
// value in it that may move gradually, with the keyword that sets that value.
#pragma once

#include "mixer/base/le.h"
#include "mixer/core/messaging/keyword.h"

#include <cstdint>
#include <span>

namespace mixer {

// The memory state buffer implements it.
class CVideoObjectInterpolator
{
public:
    virtual int BeginRegister(const void* state) = 0;
    virtual int RegisterAnalog(const Le<std::int16_t>& value, Keyword keyword, std::uint16_t index = 0) = 0;
    virtual int EndRegister() = 0;

    // The elements of an array keyword, each under its own index.
    void RegisterAnalogArray(std::span<const Le<std::int16_t>> values, Keyword keyword)
    {
        for (std::uint16_t index = 0; index < values.size(); ++index) {
            RegisterAnalog(values[index], keyword, index);
        }
    }

protected:
    ~CVideoObjectInterpolator() = default;
};

}  // namespace mixer
