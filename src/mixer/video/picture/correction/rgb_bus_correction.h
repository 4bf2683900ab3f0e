// The RGB correction of a bank's eight buses: lift, white, gain, gamma and a switch for each colour. It keeps
// white and gain in step and lets synchronised colours follow each other.
#pragma once

#include "mixer/video/picture/correction/bank_correction.h"
#include "mixer/video/picture/correction/correction_keywords.h"

namespace mixer {

class CRgbBusCorrection : public CBankCorrection
{
public:
    CRgbBusCorrection();

    bool Init(_TCmdDestObj cdCo, CVideoState* state) override;
    void ParseMessage(CVideoObjectMsg& msg) override;
    bool OnShowState() override;
    int SaveExtra(Block dst) override;
    int RecallExtra(ByteSpan src, std::uint16_t options) override;
    int CheckExtra(Block stored, bool init) override { return CheckBlock(stored, m_ptRgbCorr, init, 0); }
    int PrepareInterpolation(CVideoObjectInterpolator* interpolator) override;
    // A dissolve moves lift, white and gain of a colour each by itself; white follows the other two again.
    void TieInterpolated(Block state, bool live) override;

    // Asks the owner of the bus to drive it.
    void DriveRgbBusCorrection(ERgbCorrBus bus) { DriveBus(bus); }

    // For the owners. Their drive is ApplyCorrection with the source on the bus: it runs the calculation and
    // has the new status reported. False when the calculation refused.
    bool ApplyCorrection(ERgbCorrBus bus, _TVideoInputNumber source);
    // Null for what is no bus of a bank.
    _TRgbCorr* GiveRgbCorrectionPtr(ERgbCorrBus bus);
    void GenerateUncalFeedback();
    // So that a correction follows its source. Drives nothing.
    void SwapProgramPreset();

private:
    using State = std::array<_TRgbCorr, kCorrectedBuses>;
    struct Level;

    static constexpr KeywordTable<CRgbBusCorrection> MakeKeywordTable();
    template <ERgbCorrColors Color>
    static constexpr void AddColorKeywords(KeywordTable<CRgbBusCorrection>& table);
    static const KeywordTable<CRgbBusCorrection> kwFuncRgbBusCorr;

    void Mark(ERgbCorrColors color, std::initializer_list<RgbItem> items);
    void CalculateWhiteFromGain(int bus, ERgbCorrColors color);
    void CalculateGainFromWhite(int bus, ERgbCorrColors color);
    void CheckGainAgainstWhite(int bus, ERgbCorrColors color);
    void CheckAndDriveColorSynchronization(int bus, ERgbCorrColors color);
    void HandleLevel(CVideoObjectMsg& msg, ERgbCorrColors color, const Level& level);

    template <ERgbCorrColors Color, void (CRgbBusCorrection::*Handler)(CVideoObjectMsg&, ERgbCorrColors)>
    void ForColor(CVideoObjectMsg& msg)
    {
        (this->*Handler)(msg, Color);
    }
    void KwNull(CVideoObjectMsg& msg) { CVideoObject::KwNull(msg, BytesOf(*m_ptRgbCorr)); }
    void KwReset(CVideoObjectMsg& msg, ERgbCorrColors color);
    void KwOn(CVideoObjectMsg& msg, ERgbCorrColors color);
    void KwBlack(CVideoObjectMsg& msg, ERgbCorrColors color);
    void KwWhite(CVideoObjectMsg& msg, ERgbCorrColors color);
    void KwGain(CVideoObjectMsg& msg, ERgbCorrColors color);
    void KwGamma(CVideoObjectMsg& msg, ERgbCorrColors color);
    void KwUncalibrate(CVideoObjectMsg& msg, ERgbCorrColors color);
    void KwLift(CVideoObjectMsg& msg, ERgbCorrColors color);
    void KwColorSyncMask(CVideoObjectMsg& msg);

    State m_standIn{};  // serves when the state area has no room
    State* m_ptRgbCorr = &m_standIn;
};

}  // namespace mixer
