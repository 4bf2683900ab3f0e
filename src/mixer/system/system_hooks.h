// What the system object needs from the floors above it. Start-up plugs the hooks in once the objects exist,
// and empties them before it deletes them; an empty hook does nothing.
#pragma once

#include <cerrno>
#include <cstdint>
#include <functional>
#include <optional>

namespace mixer {

struct SystemHooks
{
    // Outside access to the boards begins (true) or ends: meanwhile the transform keyers leave the board
    // alone and the asynchronous-input detector announces nothing.
    std::function<void(bool on)> externAccess;

    // A panel's announcement may reach the device table after its connection, so a connecting panel is
    // looked for twice, this many ticks apart.
    static constexpr std::uint32_t kWaitForAnnouncementTicks = 20;

    // The first look: the application that the panel at this address works in, and its unit; nothing while
    // the panel is in none and the device table does not know it yet.
    std::function<std::optional<std::uint8_t>(std::uint32_t panelAddress, std::uint8_t& unitIndex)>
        findApplicationOfPanel;
    // The second look, after the wait: the default application when the address still has none.
    std::function<std::uint8_t(std::uint32_t panelAddress, std::uint8_t& unitIndex)> applicationOfPanel;

    // Without the hook every panel works in the default application.
    std::optional<std::uint8_t> FindApplicationOfPanel(std::uint32_t panelAddress,
                                                       std::uint8_t& unitIndex) const
    {
        unitIndex = 0;
        return findApplicationOfPanel ? findApplicationOfPanel(panelAddress, unitIndex) : std::uint8_t{0};
    }

    // Writes the frame's settings as they stand into the working copy of the environment file, at once, for
    // a store that finds no file yet. 0, or the errno of the drive that refused it.
    std::function<int()> writeEnvironmentFile;

    int WriteEnvironmentFile() const { return writeEnvironmentFile ? writeEnvironmentFile() : ENOENT; }

    void ExternAccess(bool on) const
    {
        if (externAccess) {
            externAccess(on);
        }
    }
};

extern SystemHooks systemHooks;

}  // namespace mixer
