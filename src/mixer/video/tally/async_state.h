// What the async detector knows about the signal on every bus. The detector owns it and its driver updates it
// every tick, both under semMVideoObject.
#pragma once

#include <array>
#include <cstdint>

namespace mixer {

struct TAsyncState
{
    // The entries: twelve buses for each of five banks, 48 aux buses, the video store and two effects
    // processors; then for each bank its four keyers and three external keyers, derived from their buses.
    static constexpr int kBusesPerBank = 12;
    static constexpr int kFirstAuxEntry = 60;
    static constexpr int kFirstKeyEntry = 111;
    static constexpr int kKeyEntriesPerBank = 7;
    static constexpr int kFirstExternalKeyEntry = kFirstKeyEntry + 4;
    static constexpr int kEntries = 146;

    // The bits of a state.
    static constexpr std::uint8_t kNoInput = 0x01;
    static constexpr std::uint8_t kAsynchronous = 0x02;
    static constexpr std::uint8_t kMaskBus = 0x04;
    static constexpr std::uint8_t kFaults = kNoInput | kAsynchronous;

    static constexpr std::uint8_t kDefaultSyncDelay = 5;

    // For each external keyer, the numbers of the three aux buses that feed it; 0 for none.
    using _AsyncExtDSKSourceStruct = std::array<std::array<std::uint8_t, 3>, 3>;

    TAsyncState() { releaseCounter.fill(kDefaultSyncDelay); }

    std::array<std::uint8_t, kEntries> m_BusState{};
    std::array<std::uint8_t, kEntries> blockCounter{};    // polls to skip while a new source locks
    std::array<std::uint8_t, kEntries> releaseCounter{};  // clean polls still needed to clear a fault
    std::uint8_t syncDelay = kDefaultSyncDelay;
    _AsyncExtDSKSourceStruct extDskSources{};
};

}  // namespace mixer
