// Where a composed message goes: to an object of this frame as a command, or out as feedback.
#pragma once

#include "mixer/core/messaging/keyword.h"

#include <cstdint>

namespace mixer {

// The values below 0x100 are the destination codes that some keywords carry.
enum class Route : std::uint16_t
{
    Sender = 0,     // whoever sent the message being processed
    Multicast = 1,  // every device on the LAN
    Panels = 2,     // this frame's panel group
    OwnMainframe = 14,
    OwnSidePanel = 15,
    Nowhere = 0xFF,
    Local = 0x100,  // a command: the addressed object's handler runs before the send returns
};

constexpr Route RouteOf(EVideoObjectMsgFeedback feedback)
{
    if (feedback == FB_NONE) {
        return Route::Nowhere;
    }
    return feedback == FB_UNICAST ? Route::Sender : Route::Panels;
}

}  // namespace mixer
