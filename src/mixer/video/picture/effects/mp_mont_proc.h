// An effects processor: takes one source and freezes, strobes, latches, moves and recolours it. This frame
// has no such hardware, so the object keeps the settings, the answers and the tally right and its driver does
// nothing. Two processors can work as a pair, for a picture and its key. Runs under the video-object lock.
#pragma once

#include "mixer/core/actuation/value_ref.h"
#include "mixer/core/events/events.h"
#include "mixer/core/messaging/route.h"
#include "mixer/core/scheduling/command_delay.h"
#include "mixer/video/picture/effects/mont_proc_driver.h"
#include "mixer/video/picture/effects/mont_proc_state.h"
#include "mixer/video/picture/limited_color_object.h"
#include "mixer/video/sources/bus_master.h"

namespace mixer {

class CMpMontProc : public CLimitedColorObject, public CBusMaster
{
public:
    static constexpr int NUM_MONTAGE_PROCESSORS = 5;

    explicit CMpMontProc(std::uint8_t id);
    ~CMpMontProc() override;

    bool Init(_TCmdDestObj cdCo, CVideoState* state) override;
    bool CheckStateDataConsistence(bool andInit) override;
    void DriveState() override;
    void ParseMessage(CVideoObjectMsg& msg) override;
    void MakeTally(int colour, std::uint8_t keyword) override;
    bool OnShowState() override;

    int SaveExtra(Block dst) override;
    int RecallExtra(ByteSpan src, std::uint16_t options) override;
    // Only a memory marks the processor as recalled, not a state file.
    int RecallExtraFrom(ByteSpan src, std::uint16_t options, _TCmdDestObj memory) override;
    int CheckExtra(Block stored, bool init) override { return CheckBlock(stored, m_pState, init, 0); }
    int PrepareInterpolation(CVideoObjectInterpolator* interpolator) override;

    CBusMaster* GetBusMaster() override { return this; }
    void RecallExtraNotify(_TCmdDestObj /*memory*/) override { m_recalled = true; }
    bool Recalled(std::uint8_t /*bus*/) const override { return m_recalled; }
    _TVideoInputNumber GetVideoSource(std::uint8_t /*bus*/) const override { return m_pState->source; }
    void TriggerCrosspointEvent(std::uint8_t bus) const override;

private:
    using Kw = MontProcKeyword;

    static constexpr KeywordTable<CMpMontProc> MakeKeywordTable();
    static const KeywordTable<CMpMontProc> kwFuncMontProc;
    static inline std::array<CMpMontProc*, NUM_MONTAGE_PROCESSORS> pcTheInstanceArray{};

    bool GoesToAllProcessors(const CVideoObjectMsg& msg) const;
    void ForOtherProcessors(FunctionRef<void(CMpMontProc&)> action) const;

    void EvMemoRecallListener(RecallPhase phase);
    void AppSettingsChanged(std::uint16_t application, const TAppSet* settings, _TCmdDestObj meant);
    void SetVideoStandard(int changed);
    void KwNull(CVideoObjectMsg& msg) { CVideoObject::KwNull(msg, BytesOf(*m_pState)); }

    // The colour generator.
    _TColorMatte& ColorBlock() override { return m_pState->colGen; }
    void ReportLimited(int color, bool corrected) override;
    void DriveSuperBlack(int color) override;

    // Source and coupling.
    bool TakeSource(const CVideoObjectMsg& msg, ByteSpan value);
    void PairSecondProcessor();
    void DriveSource();
    void EvAuxCrosspointChangedListener(std::uint8_t cd, std::uint8_t co, _TVideoInputNumber source);
    void SetCoupled(std::uint8_t coupled, const CMpMontProc& from);
    void KwSource(CVideoObjectMsg& msg);
    void KwSetExtAux(CVideoObjectMsg& msg);
    void KwCoupled(CVideoObjectMsg& msg);

    // Freeze and grab.
    void ComputeFreezeReadout(std::uint8_t item, std::uint8_t on, bool grab);
    void AnswerFreezeReadout(Route route);
    void AnnounceFreeze(const CVideoObjectMsg& msg);
    void AnswerFreeze(const CVideoObjectMsg& msg);
    void KwOutputMode(CVideoObjectMsg& msg);
    void KwFreeze(CVideoObjectMsg& msg);
    void KwGrab(CVideoObjectMsg& msg);

    // Position, strobe, latch and crop.
    void HandlePosition(CVideoObjectMsg& msg, Le<std::int16_t>& position);
    void HandleStrobeTime(CVideoObjectMsg& msg, Le<std::int16_t>& time);
    void KwPositionOn(CVideoObjectMsg& msg);
    void KwPositionH(CVideoObjectMsg& msg) { HandlePosition(msg, m_pState->positionH); }
    void KwPositionV(CVideoObjectMsg& msg) { HandlePosition(msg, m_pState->positionV); }
    void KwPositionCenter(CVideoObjectMsg& msg);
    void KwStrobeOn(CVideoObjectMsg& msg);
    void KwStrobeLive(CVideoObjectMsg& msg) { HandleStrobeTime(msg, m_pState->strobeLive); }
    void KwStrobeFreeze(CVideoObjectMsg& msg) { HandleStrobeTime(msg, m_pState->strobeFreeze); }
    void KwLatchMode(CVideoObjectMsg& msg);
    void KwLatchWidth(CVideoObjectMsg& msg);
    void KwLatchOn(CVideoObjectMsg& msg);
    void KwCrop(CVideoObjectMsg& msg);
    void KwEffectsOn(CVideoObjectMsg& msg);

    // The pixel manipulator.
    void HandlePixel(CVideoObjectMsg& msg, std::uint8_t& flag);
    void HandlePixel(CVideoObjectMsg& msg, Le<std::int16_t>& level, Range range);
    void KwPixmanOn(CVideoObjectMsg& msg) { HandlePixel(msg, m_pState->pixManOn); }
    void KwLumInvert(CVideoObjectMsg& msg) { HandlePixel(msg, m_pState->lumInvert); }
    void KwSatInvert(CVideoObjectMsg& msg) { HandlePixel(msg, m_pState->satInvert); }
    void KwHueInvert(CVideoObjectMsg& msg) { HandlePixel(msg, m_pState->hueInvert); }
    void KwLumKill(CVideoObjectMsg& msg) { HandlePixel(msg, m_pState->lumKill); }
    void KwSatKill(CVideoObjectMsg& msg) { HandlePixel(msg, m_pState->satKill); }
    void KwHueKill(CVideoObjectMsg& msg) { HandlePixel(msg, m_pState->hueKill); }
    void KwSolarization(CVideoObjectMsg& msg) { HandlePixel(msg, m_pState->solarization, kUnipolar); }
    void KwPosterization(CVideoObjectMsg& msg) { HandlePixel(msg, m_pState->posterization, kUnipolar); }
    void KwPalette(CVideoObjectMsg& msg) { HandlePixel(msg, m_pState->palette, kUnipolar); }
    void KwModLum(CVideoObjectMsg& msg) { HandlePixel(msg, m_pState->modLuminance, kBipolar); }
    void KwModSat(CVideoObjectMsg& msg) { HandlePixel(msg, m_pState->modSaturation, kBipolar); }
    void KwHueShift(CVideoObjectMsg& msg) { HandlePixel(msg, m_pState->hueShift, kBipolar); }
    void KwLumManipOn(CVideoObjectMsg& msg) { HandlePixel(msg, m_pState->lumManipOn); }
    void KwSatManipOn(CVideoObjectMsg& msg) { HandlePixel(msg, m_pState->satManipOn); }
    void KwHueManipOn(CVideoObjectMsg& msg) { HandlePixel(msg, m_pState->hueManipOn); }

    _TMontProc m_standIn{};  // serves when the state area has no room
    _TMontProc* m_pState = &m_standIn;
    std::unique_ptr<CMontProcDriver> m_pcMontProcDrv;
    CCommandDelay m_commandDelay{this};
};

}  // namespace mixer
