// The first bytes of battery-backed memory say how far the creation sequence has come, so that the next start
// can name the step at which this one got stuck. Written by the start-up task only.
#pragma once

#include "mixer/base/le.h"

#include <array>
#include <cstdint>

namespace mixer {

struct StartupRecord
{
    using Text = std::array<char, 40>;

    static constexpr std::uint32_t kCompleted = 0x1D19FDF7;

    static StartupRecord& Get();

    // Each also empties the texts below its own. A long text is cut.
    void SetStep(const char* name);
    [[gnu::format(printf, 2, 3)]] void SetSubStep(const char* format, ...);

    std::array<std::uint8_t, 4> boardOwned{};
    Le<std::uint32_t> marker;  // 0 while the creation runs, then kCompleted
    Text step{};
    Text subStep{};
    Text detail{};
};

static_assert(Record<StartupRecord> && sizeof(StartupRecord) == 128);

}  // namespace mixer
