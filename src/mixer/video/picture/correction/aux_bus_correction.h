// The proc-amp of one aux bus. It writes no register: it asks the aux crosspoint to drive, because only that
// knows the source on the bus. Runs under the video-object lock.
#pragma once

#include "mixer/core/objects/video_object.h"
#include "mixer/video/picture/correction/correction_buses.h"
#include "mixer/video/picture/correction/correction_keywords.h"

namespace mixer {

class CAuxCrosspoint;

class CAuxBusCorrection : public CVideoObject
{
public:
    CAuxBusCorrection();

    bool Init(_TCmdDestObj cdCo, CVideoState* state) override;
    void DriveState() override;
    bool OnShowState() override;
    int SaveExtra(Block dst) override;
    int RecallExtra(ByteSpan src, std::uint16_t options) override;
    int CheckExtra(Block stored, bool init) override { return CheckBlock(stored, m_ptAuxBusCorr, init, 0); }
    int PrepareInterpolation(CVideoObjectInterpolator* interpolator) override;

    // Asks the aux crosspoint to drive.
    void DriveBusCorrection();

    // For the aux crosspoint. Its drive is ApplyCorrection with the source on the bus: it runs the
    // calculation and has the new status reported. False when the calculation refused.
    bool ApplyCorrection(_TVideoInputNumber source);
    _TColCorr* GiveBusCorrectionPtr();
    void GenerateUncalFeedback() { SetFeedbackBit(CorrKeyword::Uncalibrate); }

private:
    static const KeywordTable<CAuxBusCorrection> kwFuncAuxBusCorr;

    void GetVideoObjectPtr();
    void HandleValue(CVideoObjectMsg& msg, const KeywordValue& value);
    void HandleLevel(CVideoObjectMsg& msg, Le<std::int16_t>& level);
    void KwNull(CVideoObjectMsg& msg) { CVideoObject::KwNull(msg, BytesOf(*m_ptAuxBusCorr)); }
    void KwCorrBrightness(CVideoObjectMsg& msg) { HandleLevel(msg, m_ptAuxBusCorr->corrBrightness); }
    void KwCorrContrast(CVideoObjectMsg& msg) { HandleLevel(msg, m_ptAuxBusCorr->corrContrast); }
    void KwCorrSaturation(CVideoObjectMsg& msg) { HandleLevel(msg, m_ptAuxBusCorr->corrSaturation); }
    void KwCorrBalance(CVideoObjectMsg& msg) { HandleLevel(msg, m_ptAuxBusCorr->corrBalance); }
    void KwCorrColOff(CVideoObjectMsg& msg);
    void KwCorrReset(CVideoObjectMsg& msg);
    void KwCorrUncalibrate(CVideoObjectMsg& msg);

    _TColCorr m_standIn{};  // serves when the state area has no room
    _TColCorr* m_ptAuxBusCorr = &m_standIn;
    CAuxCrosspoint* m_pcAuxCrsp = nullptr;
    bool m_auxBusCorrOption = false;  // without it, every check makes the record neutral
};

}  // namespace mixer
