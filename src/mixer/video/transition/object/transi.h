// A bank's transition as panels, memories and the bank's other objects see it. The engine is in the client;
// this class adds the keywords with their checks and answers, the waiting for pre-roll and the dominant
// field, and the events that keep the engine in step with the frame. Used under the video-object lock.
#pragma once

#include "mixer/core/scheduling/command_delay.h"
#include "mixer/video/bank/me_couple_base.h"
#include "mixer/video/buses/schedule_delay.h"
#include "mixer/video/transition/client/transi_core_client.h"
#include "mixer/video/transition/object/transi_base.h"

namespace mixer {

struct _TUmdTransiStatus;

class CTransi : public CTransiBase, public CTransiCoreClient, public CMeCoupleBase
{
public:
    CTransi();

    bool Init(_TCmdDestObj cdCo, CVideoState* state) override;
    void ParseMessage(CVideoObjectMsg& msg) override;
    void* GetInterface(int number) override;
    void DriveEnvirAndAppli() override { CTransiCoreClient::DriveEnvirAndAppli(); }
    void DriveState() override;
    bool CheckStateDataConsistence(bool defaulted) override;
    void MakeTally(int colour, std::uint8_t keyword) override { m_tally.MakeTally(colour, keyword); }
    bool OnShowState() override;

    int SaveExtra(Block dst) override { return CTransiCoreClient::SaveExtra(dst); }
    int RecallExtra(ByteSpan src, std::uint16_t options) override;
    int CheckExtra(Block stored, bool init) override;
    int PrepareInterpolation(CVideoObjectInterpolator* interpolator) override;
    void StartInterpolation(std::uint16_t) override { CTransiCoreClient::StartInterpolation(); }
    void EndInterpolation() override { CTransiCoreClient::EndInterpolation(); }

    // For memories: puts the program background, or with `presetOn` the preset one, fully on and swaps.
    void SwapPgmPst(bool presetOn);
    // The crossbar has switched a bus, which may abort the transition or drop keys.
    void ProcCrosspointChanged(int bank, int bus, int source = 0);
    // Adds the inputs that a transition of `comp` would put on air to the schedule, or with `asSource` those
    // that the bank shows, and gives the longest pre-roll time in the schedule.
    std::uint8_t SearchForExecutionDelay(int comp, bool asSource, CScheduleDelay* schedule, bool fader);

    // The bank's options are to be read again.
    void MeSettingsChanged();

    bool MeIsLayered() const { return false; }
    bool DveLoopBlocked(bool /*manyDves*/, bool /*skip*/) const { return false; }

    // Leaves the record alone before the first drive.
    void GetUmdStatusData(_TUmdTransiStatus* status);
    // The state of one component as the record gives it (off, moving or on); off before the first drive.
    // The record holds components 1 to 9 alone, so the third external keyer is read here.
    std::uint8_t GetUmdComponentState(int comp) const;

private:
    using Kw = TransiKeyword;
    using SentValues = PerComponent<std::uint16_t>;

    // The feedback that a set makes due: the keyword's own, that of what the engine has flagged, or both.
    enum class Marks
    {
        Own,
        Flagged,
        Both
    };

    struct PreRoll
    {
        std::unique_ptr<CCommandDelay> delay;
        CScheduleDelay schedule;
        bool busy = false;  // from a fresh command until the held one comes back
    };

    static constexpr int kPreRollComponents = Comp::Key4 + 1;
    static constexpr Amount kNoFaderAmount = 0x3FFF;  // any amount between the ends

    static constexpr KeywordTable<CTransi> MakeKeywordTable();
    static const KeywordTable<CTransi> kwFuncTransi;

    void OnUnsupportedKeyword(const CVideoObjectMsg& msg) override;
    void TriggerEvent(BankEvent event, int a, int b, int c) override;
    void SetFeedback() override;

    // Events.
    void ListenToEvents();
    void Process();
    void SetPreview(int, EPvwMode mode, std::uint8_t on);
    void SetLoopOver(int changed);
    void SetEnvSettingsCopy(_TCmdDestObj object, const void* settings);
    void CpNormalOpPhase();
    void AnnouncePreview();
    void AnnounceLayering();

    // Cut, auto and fader.
    void KwCut(CVideoObjectMsg& msg);
    void KwStartAuto(CVideoObjectMsg& msg);
    void KwFader(CVideoObjectMsg& msg);
    void ApplyFader(CVideoObjectMsg& msg);
    bool PreRollIsOver(const CVideoObjectMsg& msg, int comp);
    bool IsSharedWithPartner(int comp) const;
    void CollectSelected(bool asSource, CScheduleDelay* schedule, bool fader);
    bool BringsNewSource(int comp, bool asSource, bool fader);
    void CollectKeyer(int comp, CScheduleDelay* schedule);

    // The steps that most handlers share.
    static bool HasValue(const CVideoObjectMsg& msg);
    bool Applies(const CVideoObjectMsg& msg) const { return msg.IsSet() && HasValue(msg); }
    void Apply(CVideoObjectMsg& msg, Marks marks);
    void Mark(const CVideoObjectMsg& msg, Marks marks);
    void CheckAndAnswer(CVideoObjectMsg& msg, const KeywordValue& value);
    void Serve(CVideoObjectMsg& msg, Marks marks, const KeywordValue& value);
    static void NoCheck(CVideoObjectMsg& msg);
    static bool IsLiveCheck(const CVideoObjectMsg& msg) { return msg.bfd.check && !msg.bfd.checkStored; }
    template <typename Elements>
    void AnswerElements(const CVideoObjectMsg& msg, const Elements& elements)
    {
        for (std::uint8_t index = 0; index < elements.size(); ++index) {
            Answer(msg, index, elements[index]);
        }
    }

    // Selection, types, preview and what the panels show of the components.
    void KwNextTrans(CVideoObjectMsg& msg);
    void KwNextTransBits(CVideoObjectMsg& msg);
    std::uint16_t ShownSelection();
    void KwTransitionType(CVideoObjectMsg& msg);
    int CheckTypes(bool init);
    void KwTransMethod(CVideoObjectMsg& msg);
    void KwVCAmount(CVideoObjectMsg& msg);
    void CheckAmounts(CVideoObjectMsg& msg);
    Amount VisiblePosition(int comp);
    void AnswerPositions(const CVideoObjectMsg& msg);
    bool IsVisible(int comp) const;
    void AnswerAmounts(const CVideoObjectMsg& msg, Kw keyword, const PerComponent<Le<Amount>>& values,
                       SentValues& lastSent);
    void KwTransPVW(CVideoObjectMsg& msg);
    void CheckTransitionPreview(CVideoObjectMsg& msg);
    void ResetDirections();
    void KwSetPrev(CVideoObjectMsg& msg);
    void UpdateLookAheadAmounts();
    void KWVisibleComponente(CVideoObjectMsg& msg);
    void SendVisibleComponents(bool toSender, bool toPanels);
    void KwEnableMerloMultiMix(CVideoObjectMsg& msg);
    void AskToChangeMultiMix(const CVideoObjectMsg& msg);
    void CheckMultiMix(CVideoObjectMsg& msg);
    void ForgetSentValues();

    // The other settings.
    void KwNull(CVideoObjectMsg& msg);
    void CheckAndAnswerColor(CVideoObjectMsg& msg, const TransiColorKeyword& row);
    void TakeColorImage(const CVideoObjectMsg& msg);
    void KwLayered(CVideoObjectMsg& msg);
    void KwVFadeVia(CVideoObjectMsg& msg);
    void KwTransCurve(CVideoObjectMsg& msg);
    void KwAutoTime(CVideoObjectMsg& msg);
    void KwFaderDirection(CVideoObjectMsg& msg);
    void KwTransition(CVideoObjectMsg& msg);
    void KwTransDir(CVideoObjectMsg& msg);
    void KwLayerPriority(CVideoObjectMsg& msg);
    void KwKeyPriority(CVideoObjectMsg& msg);
    void KwKeyPreviewPriority(CVideoObjectMsg& msg);
    void ServePriorities(CVideoObjectMsg& msg, KeyPriorities& list);
    bool CheckKeyPriority(const KeyPriorities& list) const;
    KeyPriorities DefaultPriorities() const;
    void KwLimit(CVideoObjectMsg& msg);
    void KwLimitOn(CVideoObjectMsg& msg);
    void KwFaderActive(CVideoObjectMsg& msg);
    void KwAllStop(CVideoObjectMsg& msg);
    void KwPVWMode(CVideoObjectMsg& msg);
    void KwCountdown(CVideoObjectMsg& msg);
    void KwExtra(CVideoObjectMsg& msg);
    void KwLoop(CVideoObjectMsg& msg);
    void KwLoopedComp(CVideoObjectMsg& msg);
    void KwCompMiscFunc(CVideoObjectMsg& msg);
    void KwCompMiscFuncExt(CVideoObjectMsg& msg);
    void DropDuplicateMiscFunction();
    std::array<std::uint8_t, 1 + kMiscExtensions> MiscFunctions(int set) const;
    void KwBgndDveDefault(CVideoObjectMsg& msg);
    void KwSetLimit(CVideoObjectMsg& msg);
    void KwNonLayeredKey3(CVideoObjectMsg& msg);
    void KwPanelSwitchPgmPst(CVideoObjectMsg& msg);
    void KwCompMiscForward(CVideoObjectMsg& msg);
    void KWCombinedFxComponent(CVideoObjectMsg& msg);
    void KwKeyPriorityActive(CVideoObjectMsg& msg);
    void KwTransOffsetOnline(CVideoObjectMsg& msg);
    void KwTransOffsetOffline(CVideoObjectMsg& msg);
    void ServeOffsets(CVideoObjectMsg& msg, PerComponent<_TTransiOffset>& windows);
    void KwOffsetActivate(CVideoObjectMsg& msg);
    void KwCopyOffsetValue(CVideoObjectMsg& msg);
    void KwOffsetDirection(CVideoObjectMsg& msg);
    void KwOffsetReverse(CVideoObjectMsg& msg);
    void KwOffsetNReverse(CVideoObjectMsg& msg);
    void KwKey4NonReturn(CVideoObjectMsg& msg);
    void ForceKey4NonReturn(bool live);
    void KwColor(CVideoObjectMsg& msg);

    void ShowTables();
    void ShowSettings();
    void ShowOptions();
    void ShowMatte() const;

    PerComponent<std::unique_ptr<CCommandDelay>> m_pCutDelay;
    std::array<PreRoll, kPreRollComponents> m_preRoll;
    bool m_searching = false;  // the pre-roll search is in this bank
    PerComponent<Amount> m_lastFaderAmount{};
    SentValues m_lastSentPosition{};
    SentValues m_lastSentPreview{};
    std::uint32_t m_originator = 0;  // the address of the panel that made the last move
};

}  // namespace mixer
