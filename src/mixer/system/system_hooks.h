// What the system object needs from the floors above it. Start-up plugs the hooks in once the objects exist,
// and empties them before it deletes them; an empty hook does nothing.
#pragma once

#include <cstdint>
#include <functional>

namespace mixer {

struct SystemHooks
{
    // Outside access to the boards begins (true) or ends: meanwhile the transform keyers leave the board
    // alone and the asynchronous-input detector announces nothing.
    std::function<void(bool on)> externAccess;

    // The application that the panel at this address works in, and its unit; the default application when
    // the address has none.
    std::function<std::uint8_t(std::uint32_t panelAddress, std::uint8_t& unitIndex)> applicationOfPanel;

    void ExternAccess(bool on) const
    {
        if (externAccess) {
            externAccess(on);
        }
    }
};

extern SystemHooks systemHooks;

}  // namespace mixer
