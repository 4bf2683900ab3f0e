// Arguments of events and scheduled jobs travel pointer-wide. Both ends use their real types; these convert.
#pragma once

#include "mixer/base/le.h"
#include "mixer/core/objects/video_input_number.h"

#include <cstdint>
#include <type_traits>

namespace mixer {

class EventArgument
{
public:
    constexpr EventArgument() = default;

    template <typename T>
    requires std::is_integral_v<T> || std::is_enum_v<T>
    constexpr EventArgument(T value) : m_value(static_cast<std::intptr_t>(value)) {}

    template <typename T>
    constexpr EventArgument(Le<T> value) : EventArgument(value.Get())
    {
    }

    EventArgument(const void* address) : m_value(reinterpret_cast<std::intptr_t>(address)) {}
    constexpr EventArgument(_TCmdDestObj cdCo) : m_value(cdCo.Word()) {}
    constexpr EventArgument(_TVideoInputNumber source) : m_value(source.Packed()) {}

    // A narrower type takes the low bits.
    template <typename T>
    T As() const
    {
        if constexpr (std::is_pointer_v<T>) {
            return reinterpret_cast<T>(m_value);
        } else if constexpr (std::is_same_v<T, _TCmdDestObj>) {
            return _TCmdDestObj::FromWord(static_cast<std::uint16_t>(m_value));
        } else if constexpr (std::is_same_v<T, _TVideoInputNumber>) {
            return _TVideoInputNumber::FromPacked(static_cast<std::uint32_t>(m_value));
        } else {
            return static_cast<T>(m_value);
        }
    }

private:
    std::intptr_t m_value = 0;
};

}  // namespace mixer
