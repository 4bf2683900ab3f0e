// The proc-amps of a bank's eight buses: brightness, contrast, saturation, balance and colour off.
#pragma once

#include "mixer/video/picture/correction/bank_correction.h"
#include "mixer/video/picture/correction/correction_keywords.h"

namespace mixer {

class CBusCorrection : public CBankCorrection
{
public:
    CBusCorrection();

    bool Init(_TCmdDestObj cdCo, CVideoState* state) override;
    bool OnShowState() override;
    int SaveExtra(Block dst) override;
    int RecallExtra(ByteSpan src, std::uint16_t options) override;
    int CheckExtra(Block stored, bool init) override { return CheckBlock(stored, m_ptBusCorr, init, 0); }
    int PrepareInterpolation(CVideoObjectInterpolator* interpolator) override;

    // Asks the owner of the bus to drive it.
    void DriveBusCorrection(EColCorrBus bus) { DriveBus(bus); }

    // For the owners. Their drive is ApplyCorrection with the source on the bus: it runs the calculation and
    // has the new status reported. False when the calculation refused.
    bool ApplyCorrection(EColCorrBus bus, _TVideoInputNumber source);
    // Null for what is no bus of a bank.
    _TColCorr* GiveBusCorrectionPtr(EColCorrBus bus);
    void GenerateUncalFeedback() { SetFeedbackBit(CorrKeyword::Uncalibrate); }
    // So that a correction follows its source. Drives nothing.
    void SwapProgramPreset();

private:
    using State = std::array<_TColCorr, kCorrectedBuses>;

    static const KeywordTable<CBusCorrection> kwFuncCrsbar;

    void HandleLevel(CVideoObjectMsg& msg, Le<std::int16_t> _TColCorr::*level);
    void KwNull(CVideoObjectMsg& msg) { CVideoObject::KwNull(msg, BytesOf(*m_ptBusCorr)); }
    void KwCorrBrightness(CVideoObjectMsg& msg) { HandleLevel(msg, &_TColCorr::corrBrightness); }
    void KwCorrContrast(CVideoObjectMsg& msg) { HandleLevel(msg, &_TColCorr::corrContrast); }
    void KwCorrSaturation(CVideoObjectMsg& msg) { HandleLevel(msg, &_TColCorr::corrSaturation); }
    void KwCorrBalance(CVideoObjectMsg& msg) { HandleLevel(msg, &_TColCorr::corrBalance); }
    void KwCorrColOff(CVideoObjectMsg& msg);
    void KwCorrReset(CVideoObjectMsg& msg);
    void KwCorrUncalibrate(CVideoObjectMsg& msg);

    State m_standIn{};  // serves when the state area has no room
    State* m_ptBusCorr = &m_standIn;
};

}  // namespace mixer
