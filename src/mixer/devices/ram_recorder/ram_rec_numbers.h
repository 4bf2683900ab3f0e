// The still and clip numbers that panels send to the RAM recorder's keywords.
#pragma once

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

}  // namespace mixer
