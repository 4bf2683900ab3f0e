// A bank's transition as under-monitor displays and mirroring devices see it. They compare it byte for byte.
#pragma once

#include <array>
#include <cstdint>

namespace mixer {

struct _TUmdTransiStatus
{
    static constexpr std::uint8_t kOff = 0;
    static constexpr std::uint8_t kMoving = 1;
    static constexpr std::uint8_t kOn = 0xFF;

    // The arrays begin with component 1.
    std::uint8_t transitionOn = 0;
    std::uint8_t comp7On = 0;  // fade to black
    std::uint8_t pgmConnector = 0;
    std::uint8_t previewMode = 0;
    std::uint8_t permKeyPreviewKeyers = 0;
    std::array<std::uint8_t, 6> nextTransition{};
    std::uint8_t reserved1 = 0;
    std::uint8_t auxPreviewBus = 0;
    std::array<std::uint8_t, 2> reserved2{};
    std::array<std::uint8_t, 9> componentState{};
    std::array<std::uint8_t, 4> reserved3{};  // the caller's own
    std::array<std::uint8_t, 4> keyPriority{};
    std::array<std::uint8_t, 9> componentNext{};  // after the next transition
};
static_assert(sizeof(_TUmdTransiStatus) == 41);

}  // namespace mixer
