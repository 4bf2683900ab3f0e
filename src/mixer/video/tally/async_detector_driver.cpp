/*
 * Turns the raw faults of each bus into settled states, one poll at a time. Filter() holds back
 * blocked buses and delays the clearing of faults; the keyer entries are then derived from the bus
 * states, so they must come after it. The state table is shared with the detector, which sets the
 * block counters, the sync delay and the aux numbers that are used here.
 */
#include "mixer/video/tally/async_detector_driver.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/hardware/registers/log_in_out_map.h"
#include "mixer/hardware/registers/main_board/log_async.h"
#include "mixer/hardware/registers/node_addresses.h"

#include <utility>

namespace mixer {
namespace {

// The boards report the buses alone, so their entries must end exactly where the derived ones
// begin.
static_assert(TLogAsync::kEntries == TAsyncState::kFirstKeyEntry);

// Each keyer has a key bus and then a fill bus. The fourth keyer's entry is never derived.
constexpr int kFirstKeyBus = 2;
constexpr int kDerivedKeyers = 3;

constexpr int kLastAuxForExternalKeyers = 15;

}  // namespace

CAsyncDetectorDriver::CAsyncDetectorDriver(const _TCmdDestObj& cmdDest, TAsyncState& state)
    : CVideoHardwareDriver(cmdDest), m_state(state),
      m_ptLogAsync(CLogInOutMap::GetInstance()->GetNode<TLogAsync>(node_address::kAsyncDetector))
{
    ASSERT(m_ptLogAsync != NULL);
}

bool CAsyncDetectorDriver::ReadAsyncInfoFromHardware()
{
    m_ptLogAsync->EvaluateBanks();

    bool changed = false;
    for (int entry = 0; entry < TLogAsync::kEntries; ++entry) {
        // The compound assignment calls Filter() even once a change is known; skipping a call
        // would leave that entry's counters standing.
        changed |= Filter(entry, m_ptLogAsync->Faults(entry));
    }
    for (int bank = 0; bank < kMappedBanks; ++bank) {
        DeriveKeyEntries(bank);
    }
    // The call stands on the left so that it runs even if a bus has already changed.
    return DeriveExternalKeyEntries() || changed;
}

bool CAsyncDetectorDriver::Filter(int entry, std::uint8_t faults)
{
    if (m_state.blockCounter[entry] != 0) {
        --m_state.blockCounter[entry];
        return false;
    }

    // The same fault again does not restart the count of clean polls; only another one does.
    std::uint8_t& state = m_state.m_BusState[entry];
    if (faults == (state & TAsyncState::kFaults)) {
        return false;
    }
    // With a sync delay of 5, four clean polls leave the fault in place and the fifth clears it.
    if (faults == 0 && --m_state.releaseCounter[entry] != 0) {
        return false;
    }
    // Reloaded for a new fault as well as after a clearing, so the next clearing needs the full
    // number of polls again.
    m_state.releaseCounter[entry] = m_state.syncDelay;
    state = static_cast<std::uint8_t>((state & ~TAsyncState::kFaults) | faults);
    return true;
}

void CAsyncDetectorDriver::DeriveKeyEntries(int bank)
{
    auto& states = m_state.m_BusState;
    for (int keyer = 0; keyer < kDerivedKeyers; ++keyer) {
        // Bank 1, keyer 2 reads buses 18 and 19 (12 + 2 + 4) and writes entry 120 (111 + 7 + 2).
        const int keyBus = bank * TAsyncState::kBusesPerBank + kFirstKeyBus + 2 * keyer;
        const int entry = TAsyncState::kFirstKeyEntry + bank * TAsyncState::kKeyEntriesPerBank + keyer;
        states[entry] = states[keyBus] | states[keyBus + 1];
    }
}

bool CAsyncDetectorDriver::DeriveExternalKeyEntries()
{
    bool changed = false;
    int entry = TAsyncState::kFirstExternalKeyEntry;
    for (const auto& auxBuses : m_state.extDskSources) {
        std::uint8_t faults = 0;
        for (const int aux : auxBuses) {
            if (aux >= 1 && aux <= kLastAuxForExternalKeyers) {
                // Aux numbers count from 1, so number 1 is entry 60. The mask bit is left out, as
                // it says nothing about the signal.
                faults |= m_state.m_BusState[TAsyncState::kFirstAuxEntry + aux - 1] & TAsyncState::kFaults;
            }
        }
        // The three external keyers fill entries 115 to 117, those of the first bank.
        changed |= std::exchange(m_state.m_BusState[entry++], faults) != faults;
    }
    return changed;
}

}  // namespace mixer
