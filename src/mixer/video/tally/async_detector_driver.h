// Polls the boards for missing and asynchronous signals. A fault is reported at once, and cleared only after
// as many clean polls as the sync delay says.
#pragma once

#include "mixer/hardware/registers/video_hardware_driver.h"
#include "mixer/video/tally/async_state.h"

namespace mixer {

class TLogAsync;

class CAsyncDetectorDriver : public CVideoHardwareDriver
{
public:
    CAsyncDetectorDriver(const _TCmdDestObj& cmdDest, TAsyncState& state);

    // One poll. True if the state of a bus or of an external keyer has changed.
    bool ReadAsyncInfoFromHardware();

private:
    bool Filter(int entry, std::uint8_t faults);
    void DeriveKeyEntries(int bank);
    bool DeriveExternalKeyEntries();

    TAsyncState& m_state;
    TLogAsync* m_ptLogAsync = nullptr;
};

}  // namespace mixer
