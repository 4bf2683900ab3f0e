// The still and clip numbers that panels send to the RAM recorder's keywords.
#pragma once

#include "mixer/core/actuation/actuate.h"
#include "mixer/core/messaging/video_object_msg.h"

#include <cstdint>

namespace mixer {

// A number that a set sends past the end of its table. Such a request is refused and changes nothing: limited
// to the table, it would rename, delete or overwrite the last still or clip instead. A step is no number.
inline bool NumberBeyond(const CVideoObjectMsg& msg, std::uint16_t last)
{
    if (!msg.IsSet() || IsStepClass(msg.argumentClass)) {
        return false;
    }
    ByteReader reader = msg.Reader();
    const std::uint16_t number = reader.U16();
    return reader.Ok() && number > last;
}

// The number that a message names, by its argument class: a set is the number it carries, limited to the
// table, and a step goes on from `current`, the number that the keyword holds (one beyond the table counts as
// 0). Every other class sets, as it always has here.
inline std::uint16_t NamedNumber(const CVideoObjectMsg& msg, std::uint16_t value, std::uint16_t current,
                                 std::uint16_t last, Wrap wrap = Wrap::No)
{
    std::uint16_t number = current > last ? 0 : current;
    const EArgClass argClass = IsStepClass(msg.argumentClass) ? msg.argumentClass : AC_ABSOLUTE;
    CActuate::GetInstance()->WIndex(number, value, argClass, last, wrap);
    return number;
}

}  // namespace mixer
