// The mask bus of a mix/effects bank: a source that serves as a mask after clip and gain. It borrows the key
// bus of keyer 3, so it is active only while the bank's transition is neither layered nor uses that keyer.
// Used under the video-object lock.
#pragma once

#include "mixer/video/buses/bus_keywords.h"
#include "mixer/video/buses/mask_bus_driver.h"
#include "mixer/video/buses/single_bus.h"

#include <optional>

namespace mixer {

struct _TMaskBus
{
    _TVideoInputNumber source;
    Le<std::int16_t> clip;
    Le<std::int16_t> gain;
};
static_assert(Record<_TMaskBus> && sizeof(_TMaskBus) == 8);

class CMaskBus : public CSingleBus
{
public:
    CMaskBus();

    bool Init(_TCmdDestObj cdCo, CVideoState* state) override;
    // While inactive, the bus takes nothing but checks.
    void ParseMessage(CVideoObjectMsg& msg) override;
    void DriveState() override;
    void MakeTally(int colour, std::uint8_t keyword) override;
    bool OnShowState() override;

    _TVideoInputNumber GetVideoSource(std::uint8_t /*bus*/) const override { return m_state->source; }
    void TriggerCrosspointEvent(std::uint8_t bus) const override;

    int SaveExtra(Block dst) override { return SaveBlock(dst, BytesOf(*m_state)); }
    int CheckExtra(Block stored, bool init) override { return CheckBlock(stored, m_state, init, 0); }
    int RecallExtra(ByteSpan src, std::uint16_t options) override;
    int PrepareInterpolation(CVideoObjectInterpolator* interpolator) override;

private:
    static const KeywordTable<CMaskBus> kwFuncMaskBus;

    bool IsMaskBus() const { return !m_layered && !m_isNlKey3; }
    void LayeredOnChanged(bool drive, bool layered, bool isNlKey3);
    void DriveActivation();
    void DriveMaskSource();
    void DriveClipGain();

    void KwNull(CVideoObjectMsg& msg) { CVideoObject::KwNull(msg, BytesOf(*m_state)); }
    void KwInput(CVideoObjectMsg& msg);
    void KwClip(CVideoObjectMsg& msg);
    void KwGain(CVideoObjectMsg& msg);
    void HandleLevel(CVideoObjectMsg& msg, Le<std::int16_t>& level, int def, const char* label);

    _TMaskBus m_unstored;  // stands in until Init, and for good if the state area has no room
    _TMaskBus* m_state = &m_unstored;
    std::optional<CMaskBusDriver> m_driver;

    // The modes of the bank's transition, as last announced.
    bool m_layered = false;
    bool m_isNlKey3 = true;
};

}  // namespace mixer
