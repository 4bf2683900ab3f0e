// One of the two special buses of a bank: a further video bus with its own colour correction, from which the
// bank's wipes and keyers take a picture. Used under the video-object lock.
#pragma once

#include "mixer/video/buses/bus_keywords.h"
#include "mixer/video/buses/single_bus.h"
#include "mixer/video/buses/spec_bus_driver.h"
#include "mixer/video/picture/correction/correction_buses.h"
#include "mixer/video/sources/correction_records.h"

#include <optional>

namespace mixer {

class CBusCorrection;
class CRgbBusCorrection;

struct _TSpecBus
{
    _TVideoInputNumber source;
};
static_assert(Record<_TSpecBus> && sizeof(_TSpecBus) == 4);

class CSpecBus : public CSingleBus
{
public:
    CSpecBus();

    bool Init(_TCmdDestObj cdCo, CVideoState* state) override;
    bool CheckStateDataConsistence(bool correct) override;
    void DriveState() override { DriveSpecSource(); }
    bool OnShowState() override;

    _TVideoInputNumber GetVideoSource(std::uint8_t /*bus*/) const override { return m_state->source; }
    void TriggerCrosspointEvent(std::uint8_t bus) const override;

    int SaveExtra(Block dst) override { return SaveBlock(dst, BytesOf(*m_state)); }
    int CheckExtra(Block stored, bool init) override { return CheckBlock(stored, m_state, init, 0); }
    int RecallExtra(ByteSpan src, std::uint16_t options) override;

    void DriveSpecSource();
    // The bank's correction objects call these after a change.
    void DriveColCorrection();
    void DriveRgbBusCorrection();

private:
    static const KeywordTable<CSpecBus> kwFuncSpecBus;

    bool IsFirst() const { return m_tCdCo.co == kSpecBus1Co; }
    int BusInBank() const;
    EColCorrBus CorrectionBus() const { return IsFirst() ? EColCorrBus::Spec : EColCorrBus::Spec2; }

    void KwNull(CVideoObjectMsg& msg) { CVideoObject::KwNull(msg, BytesOf(*m_state)); }
    void KwInput(CVideoObjectMsg& msg);
    void UpdateInputCorrection(std::uint8_t cd, std::uint8_t co, CorrectionChange change);

    _TSpecBus m_unstored;  // stands in until Init, and for good if the state area has no room
    _TSpecBus* m_state = &m_unstored;
    std::optional<CSpecBusDriver> m_driver;

    CBusCorrection* m_pcBusCorrection = nullptr;
    CRgbBusCorrection* m_pcRgbBusCorrection = nullptr;
};

}  // namespace mixer
