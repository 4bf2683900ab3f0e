// Knows for every bus whether its signal is missing or out of step with the reference. It polls the boards
// each field, and tells the transitions and the panels about changes. Used under the video-object lock.
#pragma once

#include "mixer/core/objects/video_object.h"
#include "mixer/video/tally/async_detector_driver.h"
#include "mixer/video/tally/async_state.h"
#include "mixer/video/tally/tally_keywords.h"

#include <optional>

namespace mixer {

class CAsyncDetector : public CVideoObject
{
public:
    CAsyncDetector();
    ~CAsyncDetector() override;

    // Null until start-up has created the one instance.
    static CAsyncDetector* GetInstance() { return pcTheInstance; }

    // While off, changes are still noted but never announced.
    static void EnableAsyncDetector(bool on) { s_enableAsync = on; }

    bool Init(_TCmdDestObj cdCo, CVideoState* state) override;
    void DriveState() override {}
    bool OnShowState() override;

    // The TAsyncState bits of an entry; 0 outside the table.
    std::uint8_t GetBusState(int entry) const;

    // The next poll announces the states even if nothing has changed.
    void TriggerFeedback() { m_feedbackPending = true; }

    // A source needs a few fields to lock after a switch; its bus is not judged meanwhile.
    void BlockAsyncEvalME(std::uint8_t me, int bus);
    void BlockAsyncEvalAUX(int index);

    void SetMaskBusActive(std::uint8_t cd, bool on);
    // The numbers of the aux buses that feed an external keyer (0 to 2); 0 for none.
    void SetExtDSKSource(std::uint8_t dsk, std::uint8_t key, std::uint8_t fill, std::uint8_t background);
    // The clean polls that clear a fault: 1 to 254.
    void SetSyncDelay(int polls);

private:
    static const KeywordTable<CAsyncDetector> kwFuncAsyncDetector;

    void OnUnsupportedKeyword(const CVideoObjectMsg& msg) override;
    void KwAsyncInfo(CVideoObjectMsg& msg);

    void EVPeriodicPolling();
    void EVChangeCrosspoint(std::uint8_t cd, int bus) { BlockAsyncEvalME(cd, bus); }
    void EVChangeAUXCrosspoint(std::uint8_t /*cd*/, std::uint8_t co) { BlockAsyncEvalAUX(co - 1); }

    static inline CAsyncDetector* pcTheInstance = nullptr;
    static inline bool s_enableAsync = true;

    TAsyncState m_state;
    std::optional<CAsyncDetectorDriver> m_driver;
    bool m_feedbackPending = false;
};

}  // namespace mixer
