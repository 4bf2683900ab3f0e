// One external aux bus as the panels see it: keyword 1 selects a source, which goes to the router through the
// external aux bus session; the session sets the source back from what the router reports. It owns the bus
// towards the rest of the switcher. Runs under semMVideoObject.
#pragma once

#include <array>
#include <cstdint>

#include "mixer/base/le.h"
#include "mixer/core/events/events.h"
#include "mixer/core/objects/video_object.h"
#include "mixer/video/sources/bus_master.h"

namespace mixer {

class CExtAuxBus;

enum class ExtAuxBusComKeyword : std::uint8_t
{
    Null,
    SetRouter,
    Last = 16,
};

struct TExtAuxBusCom
{
    std::uint8_t activeSource = 0;  // 0 to 95
    std::array<std::uint8_t, 3> spare{};
    std::array<std::uint8_t, 4> cleared{};
};
static_assert(Record<TExtAuxBusCom> && sizeof(TExtAuxBusCom) == 8);

class CExtAuxBusCom : public CVideoObject, public CBusMaster
{
public:
    static constexpr std::uint8_t kHighestSource = 95;

    CExtAuxBusCom();

    bool Init(_TCmdDestObj cdCo, CVideoState* state) override;
    bool CheckStateDataConsistence(bool correct) override;
    void DriveState() override;
    bool VolatileState() override { return m_noFeedback != 1; }
    bool OnShowState() override;

    int SaveExtra(Block dst) override;
    int RecallExtra(ByteSpan src, std::uint16_t options) override;
    int CheckExtra(Block stored, bool init) override { return CheckBlock(stored, m_state, init, 0); }
    // Only a memory marks the bus as recalled, also one that leaves its record out as the same; a state file
    // does not.
    int RecallExtraFrom(ByteSpan src, std::uint16_t options, _TCmdDestObj from) override;
    void RecallExtraNotify(_TCmdDestObj /*memory*/) override { m_recalled = true; }
    bool Recalled(std::uint8_t) const override { return m_recalled; }
    CBusMaster* GetBusMaster() override { return this; }

    _TVideoInputNumber GetVideoSource(std::uint8_t bus) const override;
    void TriggerCrosspointEvent(std::uint8_t bus) const override;

    bool SetActiveInput(std::uint8_t source);
    std::uint8_t GetActiveInput() const;
    void NoFeedback(bool flag) { m_noFeedback = flag ? 1 : 0; }
    void EnableRouter(bool flag) { m_routerEnabled = flag ? 1 : 0; }
    void SetFeedbackListManually(Keyword keyword);

private:
    static const KeywordTable<CExtAuxBusCom> kwFuncAuxBusCom;

    void OnUnsupportedKeyword(const CVideoObjectMsg& msg) override;
    void EvMemoRecallListener(RecallPhase phase);

    void KwNull(CVideoObjectMsg& msg) { CVideoObject::KwNull(msg, BytesOf(*m_state)); }
    void KwSetRouter(CVideoObjectMsg& msg);

    TExtAuxBusCom m_unstored;
    TExtAuxBusCom* m_state = &m_unstored;
    CExtAuxBus* m_pRseInterface = nullptr;
    std::uint8_t m_noFeedback = 0;
    std::uint8_t m_routerEnabled = 1;
};

}  // namespace mixer
