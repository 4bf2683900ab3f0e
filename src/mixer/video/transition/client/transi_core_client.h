// The owner and switchboard of one bank's transition engine: the parameter block, the bank control, the tally
// and one core of each mode. It hands keywords and the field tick to the right core and does what has to
// follow: switching cores, swapping program and preset, driving the bank. An automatic transition runs in a
// core of its own, and the one that it replaced is saved until it ends. Used under the video-object lock.
#pragma once

#include "mixer/core/events/events.h"
#include "mixer/video/transition/client/transi_ifcs.h"
#include "mixer/video/transition/client/transi_tally.h"
#include "mixer/video/transition/core/transi_core.h"

namespace mixer {

class CSysConfig;
class CTransiCoreAuto;
class CTransiCoreDsk;
class CTransiCorePreStan;
class CVideoState;
struct TransiCores;

class CTransiCoreClient : public CDveTransiIfc, public CVovTransiIfc, public CHalfMeCoupleIfc
{
public:
    CTransiCoreClient();
    ~CTransiCoreClient() override;

    // False when there is no room for the bank's record; nothing else may be called then.
    bool Init(_TCmdDestObj cmdDest, CVideoState* videoState);
    bool InitExternalData() { return true; }

    CTransiCoreParam* GetTransiCoreParam() { return &m_param; }
    TBitArray_ceKwEnd& GetKwFlag() { return m_param.GetKwFlag(); }
    CTransiCoreAuto* GetTransiAuto();
    // The crossbar makes itself known.
    void SetObject(CVideoObject* crossbar) { m_param.SetCrspObject(crossbar); }
    bool IsMerloMf() const;
    bool IsHdMf() const;

    // The ticks by which a background change has to wait for an effect device.
    std::uint8_t DoBgndDelay() { return m_core->DoBgndDelay(); }
    // A keyer, named by its co, has been put through the transform engine or taken out of it.
    void SetVovOn(std::uint8_t co, std::uint8_t on);
    bool DveHasChanged();

    bool CheckFxStream(FxStreams streams) override;
    bool CheckFxStream(FxStreams streams, std::uint8_t receiverCo) override;
    bool SetFxStream(FxStreams streams, std::uint8_t mode) override;
    void SetFxStream(FxStreams streams) override;
    void CheckAndSetFxStream(FxStreams streams) override;
    bool GetMeOutputKey() const override { return false; }
    bool GetMeOutputVideo() const override { return false; }
    void NewEffectLoaded() override;

    void newVOVEffectLoaded() override;
    void SetChannelPriority(const CChannelList* list) override;
    void TallyStatus(const CTallyStatus* status) override;

    void Cut(CVideoObjectMsg& msg) override;
    void Fader(CVideoObjectMsg& msg) override;
    void StartAuto(CVideoObjectMsg& msg) override;
    void TransPvw(CVideoObjectMsg& msg) override;
    void TransMethod(CVideoObjectMsg& msg) override;
    void TransitionType(CVideoObjectMsg& msg) override;
    void TransitionType(std::uint8_t, std::uint8_t) override {}
    bool CheckPvwPossible() override;
    void SetCoupledPreview(EPvwMode mode, bool on) override;
    bool IsSetMethodPossible(std::uint8_t method) override;
    bool IsBgndNTB() override;
    void SetBgndNTB(bool on) override;

protected:
    // The transition object's side: an event on the bank's manager, and taking over the keyword flags.
    virtual void TriggerEvent(BankEvent /*event*/, int /*a*/, int /*b*/, int /*c*/) {}
    virtual void SetFeedback() {}

    // The field tick. True when something has moved.
    bool Process();
    // Everything, after start-up, a recall or a change of application.
    void Drive();
    void DriveVcAmount();
    void DriveEnvirAndAppli() { m_param.GetResourceHandler()->SetEffectParameter(); }
    void SwapPgmPst(bool presetOn);
    // Swaps now, or leaves that to the effect device's side when a background goes through it.
    void DveSwapPgmPst();

    bool SetPreview(EPvwMode mode, bool on);
    void SetPreviewBack(bool wasOn);
    bool MeSettingsChanged();
    bool ProcCrosspointChanged(int bank, int bus);
    void ProcAsyncStatus();
    void WipeBorderOn(int, _TCmdDestObj wipe, std::uint8_t on);
    void WipeVideoInBorderOn(int, _TCmdDestObj wipe, std::uint8_t on);
    void WipeDirection(int, _TCmdDestObj wipe, std::uint8_t direction);
    void WipeBorderPolarity(int, _TCmdDestObj wipe, int width);
    void SetAdditiveKey(std::uint8_t drive, _TCmdDestObj key, int mode);
    void SetSyntheticKey(_TCmdDestObj key, std::uint8_t fill, std::uint8_t keySource);
    bool SetDveReturns(bool changed, int receiver);
    bool DropKey4NonReturn() { return m_core->DropKey4NonReturn(); }
    bool DropMultiMixMode() { return m_core->DropMultiMixMode(); }
    bool DropBlockedLoop() { return m_core->DropBlockedLoop(); }

    int SaveExtra(std::span<std::uint8_t> dst);
    int RecallExtra(ByteSpan src, std::uint16_t options);
    int PrepareInterpolation(CVideoObjectInterpolator* interpolator);
    void StartInterpolation();
    void EndInterpolation();
    bool CheckStateDataConsistence(bool defaulted);

    // Applies the message by its keyword, with that keyword's follow-up. True when the core has acted.
    bool ApplyKeyword(CVideoObjectMsg& msg);

    CTransiCoreParam m_param;
    CTransiTally m_tally;
    CHalfMeCoupleIfc* m_pcHalfMeCouple = nullptr;

private:
    using Modes = std::initializer_list<ETransiCoreMode>;
    using WipeSetter = bool (CTransiCoreParam::*)(int, std::uint8_t);

    // Of the frame's family.
    CTransiCore& StandardCore();
    CTransiCorePreStan& PreviewCore();
    CTransiCoreDsk& DskCore();
    CTransiCore& BlackPresetCore();
    CTransiCore& DefaultCore();

    bool SwitchCore(ETransiCoreMode mode, Modes honoured);
    void ReturnToSavedCore();
    void EndAutomatic();
    void FollowTransitionPreview(bool wasOn);
    void FindHalfMePartner();
    EHwVersion HardwareVersion() const;

    bool ProcessIndependentComponents();
    bool FinishAutomatic();
    void RebaseWholeOnFader();
    static void ProcessAndClear(CTransiCore& core);
    void TakeOverAmounts();
    bool HasVovBackground() const;
    void TriggerSwap();
    void SwapAtEndOfMove(CTransiCore& core);
    void SwapAfterCut(bool vovVisible);
    void SetWipeSetting(WipeSetter setter, _TCmdDestObj wipe, std::uint8_t value);

    bool IsViaBlackArmed() const;
    bool LacksBackgrounds() const;
    bool IsIndependentComponent(int comp) const;
    bool IsMovesOnlyHalf() const { return m_param.GetHalfMeCoupledMode() == HALF_ME_MOVES_ONLY; }
    bool IsVovVisible();
    template <typename Value>
    void ForwardToDskBank(EArgClass argClass, Keyword keyword, Value value);

    bool KwLayered(CVideoObjectMsg& msg);
    bool KwExtra(CVideoObjectMsg& msg);
    bool KwTransPVW(CVideoObjectMsg& msg);
    bool KwNextTransition(CVideoObjectMsg& msg);
    bool KwNextTransitionBits(CVideoObjectMsg& msg);
    CTransiCore& SelectingCore();
    void AfterSelection(CTransiCore& core);
    bool KwTransitionType(CVideoObjectMsg& msg);
    bool KwTransMethod(CVideoObjectMsg& msg);
    bool KwVFadeVia(CVideoObjectMsg& msg);
    bool KwTransition(CVideoObjectMsg& msg);
    bool KwVCAmount(CVideoObjectMsg& msg);
    bool KwLimitOn(CVideoObjectMsg& msg);
    void SwapIfAsked();
    bool KwBgndDveDefault(CVideoObjectMsg& msg);
    bool KwAllStop(CVideoObjectMsg& msg);
    bool KwColor(CVideoObjectMsg& msg);
    bool ApplyPlainKeyword(CVideoObjectMsg& msg);

    bool KwStartAuto(CVideoObjectMsg& msg);
    void ChooseAutomaticCore(CVideoObjectMsg& msg);
    bool KwCut(CVideoObjectMsg& msg);
    bool CutWhole(CVideoObjectMsg& msg, bool vovVisible);
    bool CutBackgrounds(CVideoObjectMsg& msg, int comp, bool vovVisible);
    bool CutSingle(CVideoObjectMsg& msg, bool vovVisible);
    void MarkCutFeedback();
    bool KwFader(CVideoObjectMsg& msg);
    void AfterFaderMove(CTransiCore& core);
    void SwitchCoreAfterFaderEnd(CVideoObjectMsg& msg);

    _TCmdDestObj m_cmdDest;
    std::unique_ptr<CMeCtrl> m_meCtrl;
    std::unique_ptr<TransiCores> m_cores;
    CTransiCore* m_core = nullptr;
    CTransiCore* m_savedCore = nullptr;
    const CSysConfig* m_sysConfig = nullptr;
};

}  // namespace mixer
