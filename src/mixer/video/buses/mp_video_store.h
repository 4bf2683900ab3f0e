// The frame's picture store: a source bus, three channels that can be frozen (the frame and its two fields),
// a read-out mode and a horizontal position. This frame has no hardware for it, so the object only keeps its
// state, answers the panels and takes part in tally. Used under the video-object lock.
#pragma once

#include "mixer/video/buses/bus_keywords.h"
#include "mixer/video/buses/single_bus.h"
#include "mixer/video/buses/video_store_driver.h"

#include <optional>

namespace mixer {

struct _TVideoStore
{
    using FreezeFlags = std::array<std::uint8_t, 3>;

    _TVideoInputNumber source;
    Le<std::int16_t> position;
    std::uint8_t positionOn = 0;
    FreezeFlags freezeOn{};
    std::uint8_t outputMode = 0;  // the channel that is read out
    std::uint8_t grab = 0;        // the channel that was grabbed last
    std::uint8_t freezeIndex = 0;
    std::array<std::uint8_t, 3> spare{};
};
static_assert(Record<_TVideoStore> && sizeof(_TVideoStore) == 16);

class CMpVideoStore : public CSingleBus
{
public:
    CMpVideoStore();

    bool Init(_TCmdDestObj cdCo, CVideoState* state) override;
    bool CheckStateDataConsistence(bool andInit) override;
    void DriveState() override;
    void MakeTally(int colour, std::uint8_t keyword) override;
    bool OnShowState() override;

    _TVideoInputNumber GetVideoSource(std::uint8_t /*bus*/) const override { return m_pState->source; }
    void TriggerCrosspointEvent(std::uint8_t bus) const override;

    int SaveExtra(Block dst) override;
    int CheckExtra(Block stored, bool init) override { return CheckBlock(stored, m_pState, init, 0); }
    int RecallExtra(ByteSpan src, std::uint16_t options) override;
    int RecallPartOfObject(EPartOfVideoObject part, std::uint8_t index, ByteSpan src) override;
    int PrepareInterpolation(CVideoObjectInterpolator* interpolator) override;

private:
    struct FreezeRule;

    static const KeywordTable<CMpVideoStore> kwFuncVideoStore;
    static const std::array<FreezeRule, 10> FreezeTab;
    static const std::array<FreezeRule, 14> GrabTab;

    void KwNull(CVideoObjectMsg& msg) { CVideoObject::KwNull(msg, BytesOf(*m_pState)); }
    void KwSource(CVideoObjectMsg& msg);
    void KwSetExtAux(CVideoObjectMsg& msg);
    void KwOutputMode(CVideoObjectMsg& msg);
    void KwFreeze(CVideoObjectMsg& msg);
    void KwGrab(CVideoObjectMsg& msg);
    void KwPositionOn(CVideoObjectMsg& msg);
    void KwPositionH(CVideoObjectMsg& msg);
    void KwPositionCenter(CVideoObjectMsg& msg);

    void ApplyFreezeRule(const CVideoObjectMsg& msg, std::span<const FreezeRule> rules, std::uint8_t channel,
                         bool freeze);
    void AnswerFreezeReadout(const CVideoObjectMsg& msg);
    void BlackUnlessAvailable();
    void DriveSource();

    void EvAuxCrosspointChangedListener(std::uint8_t cd, std::uint8_t co, _TVideoInputNumber source);
    void SysOptionsChanged();

    _TVideoStore m_unstored;  // stands in until Init, and for good if the state area has no room
    _TVideoStore* m_pState = &m_unstored;
    std::optional<CVideoStoreDriver> m_driver;
    bool m_optVideoStoreAvailable = true;
};

}  // namespace mixer
