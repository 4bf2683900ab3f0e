// The base of the transition mode cores. A bank's client holds one core of each mode, all on one parameter
// block, and hands keywords and the field tick to the current one. This class has what the modes share: the
// arithmetic from the fader to the amounts, the rules of selection, preview and aborts, effects, priorities
// and offsets, and the default of each keyword. Used under the video-object lock.
//
// A keyword handler returns true when the client's follow-up is due. It ignores a value that is too short.
#pragma once

#include "mixer/core/actuation/actuate.h"
#include "mixer/core/messaging/video_object_msg.h"
#include "mixer/video/transition/core/transi_core_mode.h"
#include "mixer/video/transition/state/transi_core_param.h"

namespace mixer {

class CVideoObjectInterpolator;

inline constexpr Range kAmountRange{VC_AMOUNT_MIN, VC_AMOUNT_MAX};
inline constexpr Range kAutoTimeRange{0, 9999};
inline constexpr std::array<std::uint8_t, 4> kFadeViaValues{FadeVia::Black, FadeVia::White,
                                                            FadeVia::SpecialBus1, FadeVia::SpecialBus2};
inline constexpr std::array<std::uint8_t, 2> kOffOnValues{0, 1};
inline constexpr std::array<std::uint8_t, 11> kMiscFunctions{0, 1, 2, 3, 4, 5, 6, 10, 11, 12, 13};
inline constexpr std::array<std::uint8_t, 13> kMiscFunctionsExt{0, 1, 2, 3, 4, 5, 6, 10, 11, 12, 13, 14, 15};

class CTransiCore : public CObject
{
public:
    // Work that a handler or the arithmetic leaves for ProcessFlags and the client, which then clears it.
    class CProcessing
    {
    public:
        void SetInit(const CTransiCoreParam* param) { m_param = param; }
        // Leaves the type-send mark.
        void Clear() { m_flags = {}; }

        // Transition preview never swaps.
        void SetSwapPgmPst() { m_flags.swapPgmPst |= m_param->GetTransitionPreview() == 0; }
        void SetResetTransCurve() { m_flags.resetTransCurve = true; }
        void SetCheckDir() { m_flags.checkDir = true; }
        void SetResetTrans() { m_flags.resetTrans = true; }
        void SetTypeSetting() { m_flags.typeSetting = true; }
        void SetResetTransParam() { m_flags.resetTransParam = true; }
        void SetResetAtsTrans() { m_flags.resetAtsTrans = true; }
        void SetFaderSameEdge() { m_flags.faderSameEdge = true; }
        void SetTypeSend() { m_typeSend = true; }

        bool GetSwapPgmPst() const { return m_flags.swapPgmPst; }
        bool GetResetTransCurve() const { return m_flags.resetTransCurve; }
        bool GetCheckDir() const { return m_flags.checkDir; }
        bool GetResetTrans() const { return m_flags.resetTrans; }
        bool GetTypeSetting() const { return m_flags.typeSetting; }
        bool GetResetTransParam() const { return m_flags.resetTransParam; }
        bool GetResetAtsTrans() const { return m_flags.resetAtsTrans; }
        bool GetFaderSameEdge() const { return m_flags.faderSameEdge; }
        // Reading clears it.
        bool GetTypeSend() { return std::exchange(m_typeSend, false); }

    private:
        struct Flags
        {
            bool swapPgmPst = false;
            bool resetTransCurve = false;
            bool checkDir = false;
            bool resetTrans = false;
            bool typeSetting = false;
            bool resetTransParam = false;
            bool resetAtsTrans = false;
            bool faderSameEdge = false;
        };

        Flags m_flags;
        bool m_typeSend = false;
        const CTransiCoreParam* m_param = nullptr;
    };

    virtual bool Init(_TCmdDestObj cmdDest, CTransiCoreParam* param);

    CProcessing& GetProcessing() { return m_processing; }
    void ProcessFlags();
    // Hands the pending changes to the bridges. Does nothing before the first DriveAll.
    void Drive();
    void DriveAll();

    // ---- The field tick, memories

    // True when the core has moved something.
    virtual bool Process() { return false; }
    // After such a tick: true when the automatic transition has ended.
    virtual bool ResetAll() { return false; }
    virtual bool GetProcessAtEnd() const { return false; }
    virtual void SetProcessAtEnd(bool /*atEnd*/) {}
    virtual void AutoTimeChanged() {}
    void StopAllAuto() {}

    virtual int SaveExtra(std::span<std::uint8_t> /*dst*/) { return 0; }
    // The stored bytes are already in the state.
    virtual int RecallExtra(ByteSpan /*src*/, std::uint16_t /*options*/) { return 0; }
    virtual int PrepareInterpolation(CVideoObjectInterpolator* /*interpolator*/) { return 0; }
    virtual void StartInterpolation(std::uint16_t /*options*/) {}
    virtual void EndInterpolation() {}
    // After an amount was set directly: sets those that follow from it, and `swapped` if the backgrounds
    // swap.
    virtual bool SetAmountForAllComp(int /*comp*/, bool& /*swapped*/) { return false; }

    // ---- From the fader to the amounts

    // False while the fader is not active.
    virtual bool FaderChanged();
    void HandleFaderCounter();
    void HandleFaderCounterReduce(EFaderParam edge);
    void FirstFaderTouch();
    // Takes a lever move for the modes that follow it: the first touch after a take is absolute.
    bool TakeLeverMove(CVideoObjectMsg& msg);
    virtual bool TransformFaderToTransi();
    virtual bool TransformTransiToAmount() { return true; }
    Amount CalculateCorrectLimitation(Amount value) const;

    // The component's amount, as if it were fading in, at the present transition value.
    virtual Amount TransformRange(int vc);
    virtual Amount TransformAddRange(int vc);
    virtual Amount TransformOffestRange(int vc);
    Amount TransformMultiMixOffsetRange(int vc) const;

    void CalculateAmount(int vc);
    // Without `calc`, the state after a cut; false if the backgrounds then do not swap.
    virtual bool CalculateBgndAmount(int vc, bool calc);
    virtual bool CalculateKeyAmount(int vc);
    virtual bool CalculateAtsAmount(int vc, bool calc);
    // Turns a component round at the end of its run.
    virtual void CheckDirection(int vc);
    Amount FadeInAmount(int vc) const;

    // These measure components from where they stand now.
    void ActuateSelectedCompTrans(int vc);
    // Those whose selection the new bits change.
    virtual bool ActuateCompTrans(std::uint16_t bits);
    // The transition value, with the end of one transition taken as the start of the next.
    Amount TransitionAsStart() const;
    // The on point becomes the transition value and the component's plain amount.
    void RebaseAtAmount(int vc);
    void ResetTransitionParameter();
    void ResetAtsTransitionParameter();

    void SetLimitValues();
    virtual void SetLimitCutAmountFadeIn(int /*vc*/) {}
    virtual void SetLimitCutAmountFadeOut(int /*vc*/) {}
    virtual bool IsLimitAllow() { return true; }

    // ---- Selection, preview, aborts, bank settings

    bool AllowToSetNextBits() const;
    void CheckType();
    static void SetNextBgndPst(std::uint16_t& bits);
    static void SetNextBgndPstToBgnd(std::uint16_t& bits);
    void ResetKeyNTB(std::uint16_t& bits) const;
    bool IsSetMethodPossible(std::uint8_t method) const;
    bool IsSetMiscFunctionPossible(int index, std::uint8_t function) const;
    bool IsSetMiscFunctionExtPossible(int index, ByteSpan functions) const;
    bool ExistResource(int type) const { return m_param->ExistResource(type); }
    bool DoToggle(int comp, std::uint8_t type) { return m_param->DoToggle(comp, type); }
    bool CheckTypeResource(int comp);
    // Whether all of these components are fully on or off.
    bool AllAtEdge(int first, int last) const;

    // True when the preview output shows something else afterwards.
    bool SetPreview(EPvwMode mode, bool on);
    void AutoAuxPreview();
    bool MeSettingsChanged();

    // These return whether they acted.
    bool ProcCrosspointChanged(int bank, int bus);
    bool TransitionAbort();
    bool BlackPstAbort();
    bool KeyDrop();
    bool FtbCancel();
    bool AbortTransition(std::uint16_t bits);
    // With `keep`, types and amounts stay.
    bool KillTransition(bool keep);
    bool DropSingleKey(int comp);
    bool DropMultiMixMode();
    bool DropKey4NonReturn();
    void RemoveDvx();
    bool CheckForWipeRelease(int comp, int type);

    void SwapPgmPst(bool presetOn);
    // Asks the client for the swap and notes it in the state, then lets SetTypeDveSwap follow.
    void RequestSwap(bool cut);
    // The ticks by which a background that goes through a DVx channel is late.
    std::uint8_t DoBgndDelay();

    // ---- Effects

    virtual void CheckFxCondition();
    virtual bool CheckLoop(bool on);
    bool DveLoopBlocked(bool manyDves, bool skip) const;
    // A loop that a later setting blocks goes off at once, as the check at the next start would take it back.
    bool DropBlockedLoop();
    bool DveHasChanged();
    // `mode` is the keyword of the keyer output that is sent: 2 for the key.
    virtual bool SetFxStream(FxStreams streams, std::uint8_t mode);
    virtual void SetFxStream(FxStreams streams);
    bool CheckAndSetFxStream(FxStreams streams);
    bool CheckFxStream(FxStreams streams);
    bool CheckFxStream(FxStreams streams, std::uint8_t receiverCo);
    void RestoreFx(FxStreams streams) const;
    std::uint16_t GetFxNextTransitionBits(FxStreams streams);
    void CheckPriority(FxStreams streams) const;
    virtual void SetTypeDveSwap(bool cut);
    virtual bool SetBgndDveDefault(std::uint8_t value);
    bool SetDveReturns(bool changed, int receiver);
    bool ActivateDveReturn();
    void NewEffectLoaded();
    void NewVovEffectLoaded();
    void CheckAndRemoveDvx(int receiver);
    bool SetVovOn(std::uint8_t co, std::uint8_t on);
    void CheckVovType(int comp);

    // ---- Key priorities and offsets

    void SetChannelPriority(const CChannelList* list);
    void SetChannelPriority(const CChannelList* list, std::uint16_t keyerMask);
    // Moves a keyer to that priority or, where that is not allowed, to the next one that is.
    virtual bool SetPriorityKey(int keyer, int priority, KeyPriorities& list);
    // Whether the keyers may lie in this order, the bottom one first.
    virtual bool CheckKeyPrioWithType(const KeyPriorities& order);

    bool CheckAndSetOffset(int comp, Amount start, Amount end, EArgClass argClass, Keyword keyword);
    virtual bool EquateOffsetValue();
    // True when another component has changed too.
    virtual bool EquateOffsetValue(int comp, Amount start, Amount end);
    virtual void SetOffsetBgndValue();
    // With normal/reverse set, each transition runs its offsets the other way.
    void ReverseOffsetsForNext();
    virtual bool IsOffsetAllow() { return true; }

    // ---- Keywords

    virtual bool KwLayer(CVideoObjectMsg&) { return false; }
    virtual bool KwNextTransition(CVideoObjectMsg& msg);
    virtual bool KwNextTransitionBits(CVideoObjectMsg& msg);
    virtual bool KwTransitionType(CVideoObjectMsg& msg);
    virtual bool KwStartAuto(CVideoObjectMsg&) { return false; }
    virtual bool KwCut(CVideoObjectMsg&) { return false; }
    virtual bool KwTransMethod(CVideoObjectMsg& msg);
    virtual bool KwVFadeVia(CVideoObjectMsg& msg);
    virtual bool KwTransCurve(CVideoObjectMsg&) { return false; }
    virtual bool KwSetAutoTime(CVideoObjectMsg& msg);
    virtual bool KwFader(CVideoObjectMsg& msg);
    virtual bool KwFaderDirection(CVideoObjectMsg&) { return false; }
    virtual bool KwTransition(CVideoObjectMsg&) { return false; }
    virtual bool KwVCAmount(CVideoObjectMsg& msg);
    virtual bool KwTransDir(CVideoObjectMsg&) { return false; }
    virtual bool KwTransPVW(CVideoObjectMsg&) { return false; }
    virtual bool KwLayerPriority(CVideoObjectMsg&) { return false; }
    virtual bool KwKeyPriority(CVideoObjectMsg& msg);
    virtual bool KwKeyPreviewPriority(CVideoObjectMsg& msg);
    virtual bool KwKeyPriorityActive(CVideoObjectMsg& msg);
    virtual bool KwLimit(CVideoObjectMsg& msg);
    virtual bool KwLimitOn(CVideoObjectMsg& msg);
    virtual bool KwFaderActive(CVideoObjectMsg& msg);
    virtual bool KwAllStop(CVideoObjectMsg& msg);
    virtual bool KwPVWMode(CVideoObjectMsg&) { return false; }
    virtual bool KwCountdown(CVideoObjectMsg&) { return false; }
    virtual bool KwExtra(CVideoObjectMsg&) { return false; }
    virtual bool KwLoop(CVideoObjectMsg& msg);
    virtual bool KwLoopedComp(CVideoObjectMsg& msg);
    virtual bool KwCompMiscFunc(CVideoObjectMsg& msg);
    virtual bool KwBgndDveDefault(CVideoObjectMsg& msg);
    virtual bool KwSetLimit(CVideoObjectMsg& msg);
    virtual bool KwSetPrev(CVideoObjectMsg&) { return false; }
    virtual bool KwCompMiscFuncExt(CVideoObjectMsg& msg);
    virtual bool KwNonLayeredKey3(CVideoObjectMsg& msg);
    virtual bool KwPanelSwitchPgmPst(CVideoObjectMsg&) { return false; }
    virtual bool KwCompMiscForward(CVideoObjectMsg& msg);
    virtual bool KwTransOffset(CVideoObjectMsg& msg);
    virtual bool KwOffsetActivate(CVideoObjectMsg& msg);
    virtual bool KwCopyOffsetValue(CVideoObjectMsg& msg);
    virtual bool KwOffsetDirection(CVideoObjectMsg& msg);
    virtual bool KwOffsetReverse(CVideoObjectMsg& msg);
    virtual bool KwOffsetNReverse(CVideoObjectMsg& msg);
    virtual bool KwKey4NonReturn(CVideoObjectMsg& msg);
    virtual bool KwEnableMerloMultiMix(CVideoObjectMsg&) { return false; }

    // Hands KwNextTransitionBits a message with these bits.
    bool SelectNextTransition(std::uint16_t bits);

    // ---- Mode analysis

    virtual ETransiCoreMode AnalyseFaderMode(CVideoObjectMsg&) { return ETransiCoreMode::Keep; }
    virtual ETransiCoreMode AnalyseCutMode(CVideoObjectMsg&) { return ETransiCoreMode::Keep; }
    virtual ETransiCoreMode AnalyseExtraMode(CVideoObjectMsg&) { return ETransiCoreMode::Standard; }
    virtual ETransiCoreMode AnalyseLayerMode(CVideoObjectMsg&) { return ETransiCoreMode::Standard; }
    virtual ETransiCoreMode AnalyseAutoModeEnd() { return ETransiCoreMode::Keep; }
    virtual ETransiCoreMode AnalyseAutoMode(CVideoObjectMsg& msg);
    virtual ETransiCoreMode AnalyseAtsMode(CVideoObjectMsg&) { return ETransiCoreMode::Ats; }
    virtual ETransiCoreMode AnalyseTransitionPreviewMode(CVideoObjectMsg&)
    {
        return ETransiCoreMode::Standard;
    }

protected:
    CCheckPlausibility& Checker() const { return *m_param->GetCheckPlausibility(); }
    CResourceHandler& Resources() const { return *m_param->GetResourceHandler(); }

    // What a switch keyword makes of `current`; `current` itself for a value that is too short.
    std::uint8_t SwitchValue(const CVideoObjectMsg& msg, std::uint8_t current) const;
    // The same for an amount. True when the value was applied at once and not handed to an interpolator.
    bool ApplyAmount(const CVideoObjectMsg& msg, Amount& current, Amount value, int index = -1) const;

    CTransiCoreParam* m_param = nullptr;
    CActuate* m_actuate = nullptr;
    CProcessing m_processing;
    _TCmdDestObj m_cmdDest;
    // The first fader touch still has to take the on points.
    bool m_firstTouchCapture = true;

private:
    // What the layers that go through the effect loop look like, from the bottom up.
    enum class LoopState
    {
        NoLayer = 0,
        BlockOpen = 1,
        BlockClosed = 2,
        Gap = 3,
        Idle = 4
    };

    static constexpr std::uint8_t kNoOutput = 0xFF;

    void ActuateBridges();
    void RebaseSelected();
    void FaderReachedEnd();
    Amount TransformLimitedRange(int vc);
    Amount WithinOffsetWindow(int vc, int position) const;
    void SetBackgrounds(Amount a, Amount b);
    void CutBackgroundsToLimit(int vc);
    void LeaveLimit(int vc);
    bool EnterLimit(int vc);
    bool StoreLimit(Amount limit);

    bool ChoosePreview(EPvwMode mode, bool on);
    bool TakeDefaultPreview();
    void TakeOutputConfig();
    void StopMainAuto();
    void StopIndependentAuto(int comp);
    void TakeKeyerOutOfEffects(int comp, int lastFxComp);
    void MoveKeyerInBothLists(int keyer, int priority);

    bool HasFx(int first, int last) const;
    bool IsFxLoopAvailable() const;
    void SwitchLoopOff();
    void FindSendOutputs();
    void SetSendOutputs(FxStreams streams) const;
    void CheckDveStreams(FxStreams streams);
    void RouteVovComponentsToFx();
    void CheckVovLoop();
    LoopState ScanFxLayers() const;
    void RecheckSelection(bool regroup);
    bool SetMasterType(std::uint8_t type);

    bool IsOrderAllowed(const KeyPriorities& order) const;
    bool ApplyPriority(const CVideoObjectMsg& msg, KeyPriorities& list);
    bool EquateOffsetsByType();
    void SetOffsetDirection(std::uint8_t direction);

    LoopState m_loopState = LoopState::Idle;
    std::uint8_t m_videoSendOutput = kNoOutput;
    std::uint8_t m_keySendOutput = kNoOutput;
};

}  // namespace mixer
