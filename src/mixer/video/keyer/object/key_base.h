// The logic of a bank's keyer, as far as the frames of the product line share it: the state record, the
// keywords, the decisions on key mode, coupling and masks, and the key memories. It reaches the hardware only
// through the drive operations, which CKey implements. Everything runs under the video-object lock.
#pragma once

#include "mixer/core/actuation/value_ref.h"
#include "mixer/core/objects/video_object.h"
#include "mixer/video/bank/me_couple_base.h"
#include "mixer/video/keyer/alignment/auto_key_result.h"
#include "mixer/video/keyer/key_keywords.h"
#include "mixer/video/keyer/key_state.h"
#include "mixer/video/keyer/matte/color_block.h"
#include "mixer/video/keyer/matte/matte_driver.h"
#include "mixer/video/keyer/object/key_drive_operations.h"
#include "mixer/video/sources/bus_master.h"

#include <memory>

namespace mixer {

class CAutoKey;
class CBorderlinerDriver;
class CCommandDelay;
class CScheduleDelay;
class CShadowStoreDriver;
class CSystem;
class CVideoInput;
struct SourceOptions;
struct TAppMeMisc;

enum class EKeyMemoRecallType
{
    Save = 0,
    Recall = 1
};

// Why the coupling of key to fill is decided again.
enum class CouplingReason
{
    Recheck = 0,
    FillChanged = 2,
    KeyChanged = 3,
    ModeChanged = 4
};

enum class eAkaCursorChanged
{
    PosH,
    PosV,
    Size
};

enum class eMaskParamChanged
{
    PosH,
    PosV,
    Left,
    Right,
    Top,
    Bottom
};

class CKeyBase : public CVideoObject, public CBusMaster, public CMeCoupleBase, protected CKeyDriveOperations
{
public:
    // As a bus master the keyer takes every other number for its key bus.
    static constexpr std::uint8_t kFillBus = 2;

    ~CKeyBase() override;

    bool Init(_TCmdDestObj cdCo, CVideoState* state) override;
    void DriveEnvirAndAppli() override { DriveInitHardware(); }
    void ParseMessage(CVideoObjectMsg& msg) override { Dispatch(kwFuncKey, msg); }
    Setting KeywordType(int /*keyword*/) const override { return Setting::Operational; }
    bool OnShowState() override;

    // Checks the keyword that the message names, on behalf of a caller.
    void KwCheck(CVideoObjectMsg& msg);

    int SaveExtra(Block dst) override;
    int CheckExtra(Block stored, bool init) override { return CheckBlock(stored, m_state, init, kNoFill); }
    // A memory that recalls the keyer marks it, whether its record changed the keyer or was left out as the
    // same; a state file or a key memory does not.
    int RecallExtraFrom(ByteSpan src, std::uint16_t options, _TCmdDestObj memory) override;
    void RecallExtraNotify(_TCmdDestObj /*source*/) override { m_recalled = true; }
    bool Recalled(std::uint8_t /*bus*/) const override { return m_recalled; }

    CBusMaster* GetBusMaster() override { return this; }
    _TVideoInputNumber GetVideoSource(std::uint8_t bus) const override;
    void TriggerCrosspointEvent(std::uint8_t bus) const override;

    const _TKey& State() const { return *m_state; }
    _TVideoInputNumber GetFillSource() const { return m_state->fillSource; }
    _TVideoInputNumber GetKeySource() const { return m_state->keySource; }
    bool ShadowStoreInUse() const { return m_state->borderType == kBorderTypeShadowStore; }

    // Puts the inputs that a switch of this keyer would take on air into the schedule, and returns the
    // longest of their pre-roll times.
    virtual std::uint8_t SearchForExecutionDelay(CScheduleDelay* /*schedule*/) { return 0; }
    virtual std::uint8_t SearchForExecutionDelay(_TVideoInputNumber /*fill*/, _TVideoInputNumber /*key*/,
                                                 CScheduleDelay* /*schedule*/, bool /*searchFill*/,
                                                 bool /*searchKey*/)
    {
        return 0;
    }

    // The bank's correction objects call these when the fill's correction has changed.
    using CKeyDriveOperations::DriveColCorrection;
    using CKeyDriveOperations::DriveRgbBusCorrection;

    // The end of an automatic key set-up that this keyer has started.
    virtual void AkaCallBackFunction(EKeyAutomatics type, EKeyModes keyMode, TAutoKeyReturnType result);

protected:
    using List = ValueList<std::uint8_t>;

    static constexpr std::int16_t kInitialCursorSize = 100;

    // What holds a new source back: first for the pre-roll of the machines behind it, then for the dominant
    // field.
    struct SourceDelays
    {
        std::unique_ptr<CScheduleDelay> schedule;
        std::unique_ptr<CCommandDelay> preRoll;
        std::unique_ptr<CCommandDelay> dominance;
    };

    // One of the keyer's two colour generators, with the keywords that set it.
    struct Matte
    {
        bool isBorder = false;
        _TColorMatte& record;
        CMatteDriver* driver = nullptr;

        Keyword First() const { return isBorder ? kBorderColorKeywords : kFillColorKeywords; }
        Keyword KeywordOf(ColorItem item, int color = 0) const
        {
            return ColorKeyword(First(), OfColor(color, item));
        }
        void Drive(CMatteDriver::ESection section) const
        {
            if (driver != nullptr) {
                driver->Drive(section);
            }
        }
    };

    CKeyBase();

    int KeyerIndex() const { return m_tCdCo.co - CO_KEY1; }
    bool IsMerloMf() const;
    bool IsMerloMf_HD() const;
    bool IsAmericanizedKey() const;

    template <typename Keyer>
    static constexpr KeywordTable<Keyer> MakeKeywordTable();
    void Dispatch(const KeywordTableBase& table, CVideoObjectMsg& msg);
    // Checks the keyword's stored value, decides again what depends on it, drives it and reports it.
    void DriveKeyword(Keyword keyword);
    void OnUnsupportedKeyword(const CVideoObjectMsg& msg) override;

    // What the hardware offers.
    virtual bool PssInHwAvailable() const { return true; }
    virtual bool ChromaKeyInHwAvailable() const { return true; }
    virtual bool KeyBorderInHwAvailable() const { return true; }
    virtual bool FillMatteAvailable() const { return true; }
    virtual bool ShadowStoreOccupied() const;
    virtual void UpdateOptionsChanged() {}

    // Decisions. Each makes the feedback of what it changes due. A fallback is taken when the selected mode
    // or type is not available.
    virtual void DetermineKeyMode(EKeyMode fallback = MODE_LUMINANCE);
    virtual void DetermineMaskType(std::uint8_t fallback);
    virtual void DetermineCoupled(CouplingReason reason);
    virtual void DetermineCleanDens(EKeyType /*type*/, bool /*adjustDensity*/) {}
    virtual void DetermineVideoInBorder() { m_state->videoInBorderOn = 0; }
    virtual bool IsLumivexKey() const;
    virtual void SetCGorCDtoLinearLumKey();
    virtual void CalcQsdCHiCLoFromCG(EKeyType /*type*/) {}
    virtual void CalcQsdCGFromCHiCLo(EKeyType /*type*/) {}
    virtual void ShrinkPssRange() {}
    void FallBackFromKeyMode(EKeyMode fallback);
    void EndStrayAlignmentPreview();
    bool HasChromaKeyOption() const;
    void DetermineChromaDisplay();
    void EvaluateCoupled();
    bool ForceMultiplicativeOnAmericanizeLinearKey() const;
    void DetermineColorBorderWashSource(std::uint8_t& source) const;
    void DetermineFillMatteLimits();
    void DetermineBorderMatteLimits();
    void CheckAkaCursor(eAkaCursorChanged changed);
    void CheckBoxMaskParameters(eMaskParamChanged changed);
    // The centres of the box in `key` follow its edges again, which a dissolve moved each by itself; marks
    // their feedback when `live`.
    void TieBoxCentresToEdges(_TKey& key, bool live);
    void MainSelIdenticalTo(bool& inner, bool& outer) const;

    // Hooks of single keywords.
    virtual bool RedirectKwToMaskInvert(CVideoObjectMsg& msg);
    virtual void SetKeySettingsToDefaultForAKA() {}
    virtual void SetSaveInhibitMaskOn() {}
    virtual void SetSaveInhibitMaskSize() {}
    virtual void SetSaveInhibitMaskBox() {}
    virtual void CallVovInterface() {}
    virtual void DriveBorderWidth() { DriveBorderliner(); }
    virtual void ShowFillCorrection() const {}
    virtual void ShowKeyerState() {}

    // True when a memory has been saved or recalled. Without `force` it is saved only if the application asks
    // for that.
    virtual bool ManageKeyMemory(EKeyMemoRecallType type, bool force = false);

    // Events, in and out.
    virtual void EvMemoRecallListener(int stage);
    virtual void LayeredOnChanged() {}
    void TriggerEventEvMeAdditive(bool drive);
    void RequestPreview(KeyPreviewKind kind, bool on, const char* tracedAs = nullptr);
    void SetMaskPvwRequest(bool on) { RequestPreview(KeyPreviewKind::Mask, on, "KwMaskPreview"); }

    // The first byte of a command that acts on both axes or on one of them.
    struct Axes
    {
        bool horizontal = false;
        bool vertical = false;
    };
    static Axes AxesOf(const CVideoObjectMsg& msg);

    bool CanBeTimed(int busSlot, _TVideoInputNumber source) const;
    // Whether the source passes the check that the next start makes of a selected one.
    bool PassesSourceCheck(_TVideoInputNumber source) const;
    void SetFullOpacity();
    void DriveSourcesAndKeyMode();
    void DriveWash(const Matte& matte);
    Matte FillMatte() { return {false, m_state->fillColGen, m_pcFillMatte.get()}; }
    Matte BorderMatte() { return {true, m_state->borderColGen, m_pcBorderMatte.get()}; }

    // Until the state area has given a record, and if it cannot.
    _TKey m_unsavedState;
    _TKey* m_state = &m_unsavedState;
    CSystem* m_pcSystem = nullptr;

    List m_pMaskTypeRange;
    List m_pAkaModeRange;
    List m_pKeyModeDisplayRange;
    List m_pKeyModeRange;
    List m_pColorFloatRange;
    std::int16_t m_defaultPssSize = 0;

    // Options and settings.
    bool ChrKeyOpt = true;
    bool ShadStoOpt = true;
    bool MaskStoOpt = true;
    bool wip1Opt = true;
    bool wip2Opt = true;
    bool m_maskBusAvailable = true;
    bool m_format16To9 = false;
    bool m_enableCutBusEvent = false;
    bool m_keyMemoryAutoSave = false;

    // What the key-mode decision leaves for the drivers.
    std::uint8_t m_additiveMix = 0;
    std::uint8_t m_patternKey = 0;
    std::uint8_t patternOn = 0;

    // The concrete keyer creates the drivers that its hardware has, and the delays for the dominant field.
    std::unique_ptr<CMatteDriver> m_pcFillMatte;
    std::unique_ptr<CMatteDriver> m_pcBorderMatte;
    std::unique_ptr<CBorderlinerDriver> m_pcBorderliner;
    std::unique_ptr<CShadowStoreDriver> m_pcFarShadow;
    SourceDelays m_fillDelays;
    SourceDelays m_keyDelays;

    std::weak_ptr<CAutoKey> m_pcAutoKey;  // the set-up whose result this keyer is waiting for

private:
    // Up to here the other frames count a luminance key's levels as untouched, and the key as linear.
    static constexpr int kMaxLinearLevel = 9;

    static const KeywordTable<CKeyBase> kwFuncKey;

    void SysOptionsChanged();
    void EnvironmentSettingsChanged(_TCmdDestObj announcer);
    void MeSettingsChanged(int, int, const TAppMeMisc* settings);
    void ShowFields() const;
    void ShowRange(const char* label, List list) const;

    void DetermineLuminanceDisplay();
    bool MaskTypeAvailable(std::uint8_t type) const;
    bool AmericanizedKeyNeedsBusCoupling(CouplingReason reason) const;
    void CoupleKeyToFill();
    void RecheckCoupling();
    void TraceCoupling() const;
    const CVideoInput* FindFillInput() const;

    void KwNull(CVideoObjectMsg& msg);

    // Mode, sources, border and key colour.
    void ApplyKeyMode(const CVideoObjectMsg& msg);
    bool SourceIsDue(const CVideoObjectMsg& msg, SourceDelays& delays);
    bool ResolveSource(const CVideoObjectMsg& msg, int busSlot, _TVideoInputNumber& source);
    SourceOptions BusOptions() const;
    void FinishSourceKeyword(CVideoObjectMsg& msg, _TVideoInputNumber& source, Step drive);
    void DriveBorderliner();
    void DriveBorderOpacity();
    void DriveShadowStorePosition(bool vertical);
    void ToggleBothStores();
    void RequestKeyPreview(const CVideoObjectMsg& msg);
    void KwKeyMode(CVideoObjectMsg& msg);
    void KwFillSource(CVideoObjectMsg& msg);
    void KwKeySource(CVideoObjectMsg& msg);
    void KwCoupledMode(CVideoObjectMsg& msg);
    void KwForegroundFade(CVideoObjectMsg& msg);
    void KwBorderOn(CVideoObjectMsg& msg);
    void KwBorderType(CVideoObjectMsg& msg);
    void KwBorderOpacity(CVideoObjectMsg& msg);
    void KwBorderPosition(CVideoObjectMsg& msg);
    void KwShadStorePosH(CVideoObjectMsg& msg);
    void KwShadStorePosV(CVideoObjectMsg& msg);
    void KwKeyInvert(CVideoObjectMsg& msg);
    void KwKeyOpacity(CVideoObjectMsg& msg);
    void KwFillMatte(CVideoObjectMsg& msg);
    void KwKeyColor3D(CVideoObjectMsg& msg);
    void KwColorCancel1(CVideoObjectMsg& msg);
    void KwColorCancel2(CVideoObjectMsg& msg);
    void KwDynColorCancel(CVideoObjectMsg& msg);
    void KwKeyPreview(CVideoObjectMsg& msg);
    void KwNoiseReductionOn(CVideoObjectMsg& msg);
    void KwDynThreshold(CVideoObjectMsg& msg);
    void KwBorderWidth(CVideoObjectMsg& msg);
    void KwShadStoreCenter(CVideoObjectMsg& msg);
    void KwVideoInBorderOn(CVideoObjectMsg& msg);
    void KwSShapingMode(CVideoObjectMsg& msg);
    void KwKeyModeDisplay(CVideoObjectMsg& msg);
    void KwHue(CVideoObjectMsg& msg);
    void KwChroma(CVideoObjectMsg& msg);
    void KwVexaLuminance(CVideoObjectMsg& msg);

    // Clip, gain and selectivity.
    void DriveLevels();
    void HandleCleanDensOn(CVideoObjectMsg& msg, EKeyType type);
    void HandleCleanDens(CVideoObjectMsg& msg, _TKey::Triple& levels, EKeyType type);
    void HandleClipOrGain(CVideoObjectMsg& msg, _TKey::Triple& levels, EKeyType type, std::int16_t def);
    void HandleLinearityLevel(CVideoObjectMsg& msg, _TKey::Triple& levels);
    void HandleSelectivity(CVideoObjectMsg& msg, _TKey::Triple& component, int element);
    void DriveSelectivityComponent(const _TKey::Triple& component);
    void DriveSelectivities();
    void CopyMainSelectivity(int element);
    void SwitchOffExcludedMask(std::uint8_t& on, KeyKeyword keyword, const char* heading, const char* text);
    void HandlePssValue(CVideoObjectMsg& msg, _TKey::Value& value, std::int16_t def);
    void DrivePss();
    void KwFgdFadeLuminance(CVideoObjectMsg& msg);
    void KwCDAdditiveKey(CVideoObjectMsg& msg);
    void KwCleanupAddKey(CVideoObjectMsg& msg);
    void KwDensityAddKey(CVideoObjectMsg& msg);
    void KwClipAddKey(CVideoObjectMsg& msg);
    void KwGainAddKey(CVideoObjectMsg& msg);
    void KwCDLuminanceKey(CVideoObjectMsg& msg);
    void KwCleanupLumKey(CVideoObjectMsg& msg);
    void KwDensityLumKey(CVideoObjectMsg& msg);
    void KwClipLumKey(CVideoObjectMsg& msg);
    void KwGainLumKey(CVideoObjectMsg& msg);
    void KwCDChromaKey(CVideoObjectMsg& msg);
    void KwCleanupChrKey(CVideoObjectMsg& msg);
    void KwDensityChrKey(CVideoObjectMsg& msg);
    void KwClipChrKey(CVideoObjectMsg& msg);
    void KwGainChrKey(CVideoObjectMsg& msg);
    void KwKeyColorSelY(CVideoObjectMsg& msg);
    void KwSelChroma(CVideoObjectMsg& msg);
    void KwSelDuoOn(CVideoObjectMsg& msg);
    void KwSelMatch(CVideoObjectMsg& msg);
    void KwMainSelLeft(CVideoObjectMsg& msg);
    void KwMainSelRight(CVideoObjectMsg& msg);
    void KwMainSelY(CVideoObjectMsg& msg);
    void KwInnerSelLeft(CVideoObjectMsg& msg);
    void KwInnerSelRight(CVideoObjectMsg& msg);
    void KwInnerSelY(CVideoObjectMsg& msg);
    void KwOuterSelLeft(CVideoObjectMsg& msg);
    void KwOuterSelRight(CVideoObjectMsg& msg);
    void KwOuterSelY(CVideoObjectMsg& msg);
    void KwPSSOn(CVideoObjectMsg& msg);
    void KwPSSPos(CVideoObjectMsg& msg);
    void KwPSSSize(CVideoObjectMsg& msg);
    void KwPSSSoft(CVideoObjectMsg& msg);
    void KwPSSReset(CVideoObjectMsg& msg);
    void KwPresetPatternType(CVideoObjectMsg& msg);

    // Suppression, key memory, automatic alignment and the finish of a chroma key.
    void HandleFamilyValue(CVideoObjectMsg& msg, const KeywordValue& value, Step drive, Step after = {});
    void ApplyAutoAlign(EKeyAutomatics wanted);
    void ShowAlignmentCursor(bool on);
    void StartAlignment(EKeyAutomatics type);
    bool StartAutomatic(EKeyAutomatics type, bool modeFlag);
    bool AlignmentModeFlag() const;
    void HandleCursor(CVideoObjectMsg& msg, const KeywordValue& value, eAkaCursorChanged changed);
    Range CursorSizes() const;
    void DriveCursor();
    void KwFlareSuppressionOn(CVideoObjectMsg& msg);
    void KwFlareSuppression(CVideoObjectMsg& msg);
    void KwSecondaryHue(CVideoObjectMsg& msg);
    void KwSelectivityChromaSecondary(CVideoObjectMsg& msg);
    void KwChromaSecondary(CVideoObjectMsg& msg);
    void KwLumSecondary(CVideoObjectMsg& msg);
    void KwKeyMemorySave(CVideoObjectMsg& msg);
    void KwKeyMemoryOn(CVideoObjectMsg& msg);
    void KwAnalogBlank(CVideoObjectMsg& msg);
    void KwKeyReset(CVideoObjectMsg& msg);
    void KwAutoAlign(CVideoObjectMsg& msg);
    void KwColorCopyDest(CVideoObjectMsg& msg);
    void KwAutoCurPosH(CVideoObjectMsg& msg);
    void KwAutoCurPosV(CVideoObjectMsg& msg);
    void KwAutoCurSize(CVideoObjectMsg& msg);
    void KwAutoCurCenter(CVideoObjectMsg& msg);
    void KwCoringOn(CVideoObjectMsg& msg);
    void KwCoring(CVideoObjectMsg& msg);
    void KwFringeOn(CVideoObjectMsg& msg);
    void KwFringe(CVideoObjectMsg& msg);
    void KwChromakeyShadowOn(CVideoObjectMsg& msg);
    void KwChromakeyShadowClip(CVideoObjectMsg& msg);
    void KwChromakeyShadowGain(CVideoObjectMsg& msg);
    void KwChromakeyShadowDensity(CVideoObjectMsg& msg);
    void KwPresetPatternSize(CVideoObjectMsg& msg);
    void KwPresetPatternBorderSoftSymmetry(CVideoObjectMsg& msg);

    // The fill matte and the border matte. `color` is 0 or 1.
    void DetermineMatteLimits(const Matte& matte);
    void HandleLimit(CVideoObjectMsg& msg, const Matte& matte);
    void HandleLimitOn(CVideoObjectMsg& msg, const Matte& matte);
    void HandleWashMode(CVideoObjectMsg& msg, const Matte& matte);
    void HandleIndexedWashMode(CVideoObjectMsg& msg, const Matte& matte);
    void HandleWashSoft(CVideoObjectMsg& msg, const Matte& matte);
    void HandleWashSource(CVideoObjectMsg& msg, int color, Step drive);
    void HandleComponent(CVideoObjectMsg& msg, const Matte& matte, int color,
                         CMatteDriver::EChangedParam changed, const KeywordValue& value);
    void HandleHue(CVideoObjectMsg& msg, const Matte& matte, int color);
    void HandleChroma(CVideoObjectMsg& msg, const Matte& matte, int color);
    void HandleLum(CVideoObjectMsg& msg, const Matte& matte, int color);
    void DriveSuperBlack(const Matte& matte, int color);
    void HandleIllegal(CVideoObjectMsg& msg, const Matte& matte, int color);
    void KwColFillLimit(CVideoObjectMsg& msg) { HandleLimit(msg, FillMatte()); }
    void KwColFillLimitOn(CVideoObjectMsg& msg) { HandleLimitOn(msg, FillMatte()); }
    void KwColFillFloat(CVideoObjectMsg& msg) { HandleWashMode(msg, FillMatte()); }
    void KwColFillSoft(CVideoObjectMsg& msg) { HandleWashSoft(msg, FillMatte()); }
    void KwColFillPosition(CVideoObjectMsg& msg);
    void KwColFillAngle(CVideoObjectMsg& msg);
    void KwColFill1Hue(CVideoObjectMsg& msg) { HandleHue(msg, FillMatte(), 0); }
    void KwColFill1Chroma(CVideoObjectMsg& msg) { HandleChroma(msg, FillMatte(), 0); }
    void KwColFill1Lum(CVideoObjectMsg& msg) { HandleLum(msg, FillMatte(), 0); }
    void KwColFill1Illegal(CVideoObjectMsg& msg) { HandleIllegal(msg, FillMatte(), 0); }
    void KwColFill2Hue(CVideoObjectMsg& msg) { HandleHue(msg, FillMatte(), 1); }
    void KwColFill2Chroma(CVideoObjectMsg& msg) { HandleChroma(msg, FillMatte(), 1); }
    void KwColFill2Lum(CVideoObjectMsg& msg) { HandleLum(msg, FillMatte(), 1); }
    void KwColFill2Illegal(CVideoObjectMsg& msg) { HandleIllegal(msg, FillMatte(), 1); }
    void KwColBorderLimit(CVideoObjectMsg& msg) { HandleLimit(msg, BorderMatte()); }
    void KwColBorderLimitOn(CVideoObjectMsg& msg) { HandleLimitOn(msg, BorderMatte()); }
    void KwColBorderFloat(CVideoObjectMsg& msg) { HandleWashMode(msg, BorderMatte()); }
    void KwColBorderSoft(CVideoObjectMsg& msg) { HandleWashSoft(msg, BorderMatte()); }
    void KwColBorderPosition(CVideoObjectMsg& msg);
    void KwColBorderlAngle(CVideoObjectMsg& msg);
    void KwColBorder1Hue(CVideoObjectMsg& msg) { HandleHue(msg, BorderMatte(), 0); }
    void KwColBorder1Chroma(CVideoObjectMsg& msg) { HandleChroma(msg, BorderMatte(), 0); }
    void KwColBorder1Lum(CVideoObjectMsg& msg) { HandleLum(msg, BorderMatte(), 0); }
    void KwColBorder1Illegal(CVideoObjectMsg& msg) { HandleIllegal(msg, BorderMatte(), 0); }
    void KwColBorder2Hue(CVideoObjectMsg& msg) { HandleHue(msg, BorderMatte(), 1); }
    void KwColBorder2Chroma(CVideoObjectMsg& msg) { HandleChroma(msg, BorderMatte(), 1); }
    void KwColBorder2Lum(CVideoObjectMsg& msg) { HandleLum(msg, BorderMatte(), 1); }
    void KwColBorder2Illegal(CVideoObjectMsg& msg) { HandleIllegal(msg, BorderMatte(), 1); }
    void KwColorBorderWashSource1(CVideoObjectMsg& msg);
    void KwColorBorderWashSource2(CVideoObjectMsg& msg);

    // Masks.
    void HandleBoxValue(CVideoObjectMsg& msg, _TKey::Value& value, std::int16_t def,
                        eMaskParamChanged changed);
    void CenterBoxHorizontally();
    void CenterBoxVertically();
    void DriveKeyMask();
    void HandleVovSwitch(CVideoObjectMsg& msg, std::uint8_t& flag, Step drive);
    void KwMaskOn(CVideoObjectMsg& msg);
    void KwMaskType(CVideoObjectMsg& msg);
    void KwMaskInvert(CVideoObjectMsg& msg);
    void KwMaskForcedFgd(CVideoObjectMsg& msg);
    void KwMaskPreview(CVideoObjectMsg& msg);
    void KwMaskPosH(CVideoObjectMsg& msg);
    void KwMaskPosV(CVideoObjectMsg& msg);
    void KwMaskLeft(CVideoObjectMsg& msg);
    void KwMaskRight(CVideoObjectMsg& msg);
    void KwMaskTop(CVideoObjectMsg& msg);
    void KwMaskBottom(CVideoObjectMsg& msg);
    void KwMaskBoxReset(CVideoObjectMsg& msg);
    void KwMaskBoxCenter(CVideoObjectMsg& msg);
    void KwMaskBoxSoftOn(CVideoObjectMsg& msg);
    void KwMaskBoxSoft(CVideoObjectMsg& msg);
    void KwForceMaskOpacity(CVideoObjectMsg& msg);
    void KwInhibitMaskOn(CVideoObjectMsg& msg);
    void KwInhibitMaskType(CVideoObjectMsg& msg);
    void KwInhibitMaskInvert(CVideoObjectMsg& msg);
    void KwVovOn(CVideoObjectMsg& msg);
    void KwUseVovSource(CVideoObjectMsg& msg);
    void KwInhibitMaskSoftOn(CVideoObjectMsg& msg);
    void KwForceMaskSoftOn(CVideoObjectMsg& msg);
    void KwInhibitMaskSoft(CVideoObjectMsg& msg);
    void KwInhibitMaskOpacity(CVideoObjectMsg& msg);
    void KwForceMaskSize(CVideoObjectMsg& msg);
    void KwInhibitMaskSize(CVideoObjectMsg& msg);

    // Where the colour of the last colour pick is to go.
    _TCmdDestObj m_colorCopyObject;
    std::uint8_t m_colorCopyId = 0;
    EKeyModes m_lastKeyModeDisplaySent{0xFF};
};

}  // namespace mixer
