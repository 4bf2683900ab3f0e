// The options of one bank. They lie in three records: the operational one in the video state, the
// environment's, and the bank's block in the application settings. Whenever one that matters to others
// changes, BankEvent::SettingsAnnounced makes the bank's objects read the getters again. The object also
// carries the bank's coupling. Used under the video-object lock.
#pragma once

#include "mixer/application/settings/app_set.h"
#include "mixer/core/objects/video_object.h"
#include "mixer/video/bank/me_couple_base.h"
#include "mixer/video/bank/me_misc_keywords.h"

namespace mixer {

class CTransi;

struct _TMeMisc
{
    std::uint8_t selectedDve = 0;
    std::uint8_t loopOver = 0;
    std::uint8_t attachedGPOEnable = 0;
    std::uint8_t replaceAsync = 0;
    std::uint8_t vIntervalBlack = 0;
    std::uint8_t myAuxPvwBus = 0;
    std::uint8_t autoAuxPvw = 0;
    std::uint8_t fieldDominance = 0;
    std::uint8_t permDSK_PVW = 0;
    std::uint8_t format16To9 = 0;
    std::uint8_t meCoupleKeyEnable = 0;
    std::uint8_t meCoupleTransEnable = 0;
    Le<std::uint32_t> vIntervalBlackHd;
    std::uint8_t deviceControl = 0;
    std::uint8_t dvxArchi = 0;  // one bit for each DVx channel that is available
    std::uint8_t dskOptionEnable = 0;
    std::uint8_t reserved = 0;
    Le<std::uint32_t> vIntervalBlackHd2;
};
static_assert(Record<_TMeMisc> && sizeof(_TMeMisc) == 24 && offsetof(_TMeMisc, deviceControl) == 16);

struct _TEnvMeMisc
{
    std::uint8_t round8PGM = 0;
    std::uint8_t round8PST = 0;
    std::uint8_t fxSend = 0;
    std::uint8_t PGM_Connector = 0;
    std::array<std::uint8_t, 4> reserved{};
};
static_assert(Record<_TEnvMeMisc> && sizeof(_TEnvMeMisc) == 8);

class CMeMisc : public CVideoObject, public CMeCoupleBase
{
public:
    // As a selected device: the bank's own transform engine.
    static constexpr std::uint8_t kOwnTransformEngine = 8;

    CMeMisc();
    ~CMeMisc() override;

    bool Init(_TCmdDestObj cdCo, CVideoState* state) override;
    void InitEnvironmentSettings() override;
    void InitApplicationSettings() override;
    int SaveEnvironmentSettings(FILE* file) override;
    void SetApplication(std::uint16_t application) override;
    bool CheckStateDataConsistence(bool correct) override;
    void DriveEnvirAndAppli() override { AnnounceEnvSettings(false); }
    void ParseMessage(CVideoObjectMsg& msg) override;
    Setting KeywordType(int keyword) const override;
    bool OnShowState() override;

    int SaveExtra(Block dst) override;
    int RecallExtra(ByteSpan src, std::uint16_t options) override;
    int CheckExtra(Block stored, bool init) override { return CheckBlock(stored, ptMeMisc, init, kNoFill); }

    // Until a record is bound, the getters read one that holds no option.
    bool IsFormat16To9() const { return State().format16To9 != 0; }
    bool GetDskOptionEnable() const { return State().dskOptionEnable != 0; }
    std::uint8_t GetPermKeyPreviewKeyers() const { return State().permDSK_PVW; }
    std::uint8_t GetDeviceControl() const { return State().deviceControl; }
    bool IsAutoAuxPreview() const { return State().autoAuxPvw != 0; }
    std::uint8_t GetAuxPreviewBus() const { return State().myAuxPvwBus; }
    std::uint8_t GetReplaceAsync() const { return State().replaceAsync; }
    std::uint8_t GetFieldDominace() const { return State().fieldDominance; }
    std::uint32_t GetVIntervalBlackHD() const { return State().vIntervalBlackHd; }
    std::uint32_t GetVIntervalBlackHD2() const { return State().vIntervalBlackHd2; }
    // In this frame a bank always works with its own transform engine, whatever has been selected.
    std::uint8_t GetSelectDve() const { return kOwnTransformEngine; }
    std::uint8_t GetFxOver() const { return kOwnTransformEngine; }

    std::uint8_t GetPgmConnector() const { return Environment().PGM_Connector; }
    std::uint8_t GetFxSend() const { return Environment().fxSend; }

    std::uint8_t GetCoupledME() const { return Application().couple.meCoupleTo; }
    EHalfMeCouple GetHalfMeCoupleMode() const override
    {
        return static_cast<EHalfMeCouple>(Application().halfMeCoupleMode);
    }
    std::uint8_t GetHalfMeCoupledTo() const override { return Application().halfMeCoupledTo; }
    std::uint8_t GetMerloMultiMixMode() const;
    std::uint8_t GetDefaultPreviewMode() const { return Application().defaultPreview; }
    std::uint8_t GetDefaultPreview() const { return Application().defaultPreview; }
    std::uint8_t GetOperationMode() const { return Application().operationMode; }
    std::uint8_t GetReEntryFeed() const { return Application().reEntryFeed; }
    std::uint8_t GetCleanFeed2() const { return Application().clean2Out; }
    std::uint8_t GetLookAhead() const { return Application().lookAheadPreview; }
    std::uint8_t GetOutputConfig(int output) const;
    std::uint8_t GetTransitionAbort() const { return Application().transitionAbort; }
    std::uint8_t GetKeyDrop() const { return Application().keyDrop; }
    std::uint8_t GetBlackPstAbort() const { return Application().blackPstAbort; }
    std::uint8_t GetFtbCancel() const { return Application().ftbCancel; }
    std::uint8_t GetAutoTransitionAbort() const { return Application().autoAbort; }
    std::uint8_t GetEnableBusEvent() const { return Application().enableBusEvent; }
    std::uint8_t GetEnableCutBusEvent() const { return Application().enableCutBusEvent; }

    // For the DVE bridge and the resource handler. Those without an argument take the selected device.
    void SetSelectDve(std::uint8_t device) { ptMeMisc->selectedDve = device; }
    void SetFxOver(std::uint8_t device);
    void SetFxOver() { SetFxOver(ptMeMisc->selectedDve); }
    void SetDeviceControl();
    void SetLoopOver();
    // One bit for each DVx channel; the selection of a channel that is missing is dropped.
    void SetDvxDevices(std::uint16_t channels);

private:
    using Kw = MeMiscKeyword;

    static constexpr _TMeMisc kNoState{};
    static constexpr _TEnvMeMisc kNoEnvironment{};
    static constexpr TAppMeMisc kNoApplication{.couple = {.meCoupleTo = kNoBank}};
    static const KeywordTable<CMeMisc> kwFuncMeMisc;

    const _TMeMisc& State() const { return ptMeMisc != nullptr ? *ptMeMisc : kNoState; }
    const _TEnvMeMisc& Environment() const { return ptEnvMeMisc != nullptr ? *ptEnvMeMisc : kNoEnvironment; }
    const TAppMeMisc& Application() const { return ptAppMeMisc != nullptr ? *ptAppMeMisc : kNoApplication; }
    // Null on the half bank.
    CTransi* Transition() const;

    void OnUnsupportedKeyword(const CVideoObjectMsg& msg) override;
    void BindApplication(TAppSet* settings);
    void AppSettingsChanged(std::uint16_t application, TAppSet* settings, _TCmdDestObj meant);
    void TakeGlobalSettings(const TAppSet& settings);
    void TakeGlobalSetting(std::uint8_t& own, std::uint8_t global, Kw keyword);
    void DriveKeyword(Kw keyword);
    void AnnounceSettings();
    void AnnounceEnvSettings(bool notify);
    void AnnounceLoopOver();
    void LayeredOnChanged(int, int layeredOn) { m_layeredOn = layeredOn != 0; }
    bool DropSelectionBlockedByFxSend();

    // A keyword whose change the bank, or the whole frame, is told about.
    void HandleSetting(CVideoObjectMsg& msg, const std::uint8_t& member, const KeywordValue& value,
                       Step drive = {});
    void HandleEnvSetting(CVideoObjectMsg& msg, const std::uint8_t& member, const KeywordValue& value);
    void HandleBusEventMask(CVideoObjectMsg& msg, std::uint8_t& mask);
    bool BlockedByFxSend(const char* keyword, const char* selection);
    void RefuseBlockedFxSend(std::uint8_t previous);
    bool ApplyOutputConfig(const CVideoObjectMsg& msg);
    int CheckOutputConfig(bool init);

    void KwNull(CVideoObjectMsg& msg) { CVideoObject::KwNull(msg, BytesOf(*ptMeMisc)); }
    void KwReplaceAsync(CVideoObjectMsg& msg);
    void KwReEntryFeed(CVideoObjectMsg& msg);
    void KwVIntervalBlack(CVideoObjectMsg& msg);
    void KwOutputRound8PGM(CVideoObjectMsg& msg);
    void KwOutputRound8PST(CVideoObjectMsg& msg);
    void KwLookAheadPVW(CVideoObjectMsg& msg);
    void KwFxSend(CVideoObjectMsg& msg);
    void KwAuxPvwBus(CVideoObjectMsg& msg);
    void KwAuxPvwMode(CVideoObjectMsg& msg);
    void KwFieldDominance(CVideoObjectMsg& msg);
    void KwOperationMode(CVideoObjectMsg& msg);
    void KwClean2Out(CVideoObjectMsg& msg);
    void KwDefaultPreview(CVideoObjectMsg& msg);
    void KwPermDSK_PVW(CVideoObjectMsg& msg);
    void KwPGM_Connector(CVideoObjectMsg& msg);
    void KwSelectedDve(CVideoObjectMsg& msg);
    void KwLoopOver(CVideoObjectMsg& msg);
    void KwAttachedGPOEnable(CVideoObjectMsg& msg);
    void KwKeyDrop(CVideoObjectMsg& msg);
    void KwBlackPstAbort(CVideoObjectMsg& msg);
    void KwTransitionAbort(CVideoObjectMsg& msg);
    void KwFtbCancel(CVideoObjectMsg& msg);
    void KwFormat16To9(CVideoObjectMsg& msg);
    void KwMeCoupleTo(CVideoObjectMsg& msg);
    void KwMeCoupleSubstPgmPst(CVideoObjectMsg& msg);
    void KwMeCoupleSubstKey(CVideoObjectMsg& msg);
    void KwMeCoupleKeyEnable(CVideoObjectMsg& msg);
    void KwMeCoupleTransEnable(CVideoObjectMsg& msg);
    void KwSelectedDveControl(CVideoObjectMsg& msg);
    void KwSetMeOutputConfig(CVideoObjectMsg& msg);
    void KwDvxChannelAvailable(CVideoObjectMsg& msg);
    void KwAutoTransitionAbort(CVideoObjectMsg& msg);
    void KwDskOptionEnable(CVideoObjectMsg& msg);
    void KwEnableBusEvent(CVideoObjectMsg& msg) { HandleBusEventMask(msg, ptAppMeMisc->enableBusEvent); }
    void KwEnableCutBusEvent(CVideoObjectMsg& msg)
    {
        HandleBusEventMask(msg, ptAppMeMisc->enableCutBusEvent);
    }

    std::uint8_t m_meNo = kNoBank;
    bool m_layeredOn = false;
    TAppSet* m_pAppSettings = nullptr;
    TAppMeMisc* ptAppMeMisc = nullptr;
    _TEnvMeMisc* ptEnvMeMisc = nullptr;
    _TMeMisc* ptMeMisc = nullptr;
};

// Null for a bank that has none.
CMeMisc* FindMeMisc(std::uint8_t bank);

}  // namespace mixer
