// The keyer of this frame: four in each bank. It adds to the shared logic what this key processor needs: its
// drivers, its own key-mode decision, levels as clip-high and clip-low, the tally, and the recall from
// memories. Everything runs under the video-object lock.
#pragma once

#include "mixer/hardware/frame/hardware_hooks.h"
#include "mixer/video/keyer/key_interfaces.h"
#include "mixer/video/keyer/object/key_base.h"
#include "mixer/video/wipe/drivers/key_wipe_driver.h"

namespace mixer {

// Declared only, which is enough for the pointers and references below; code that uses the members
// of these types needs their own headers.
class CBusCorrection;
class CCrosspointChanged;
class CKeyDriver;
class CRgbBusCorrection;
class CVovKeyIfc;
struct TAppSet;

// CKeyBase runs the shared logic and reaches this key processor through the virtual methods
// overridden here. GetInterface hands out the effects and transition interfaces; it does not hand
// out CStoreKeyerIfc.
class CKey final : public CKeyBase, public CKey4DveIfc, public CKeyTransiIfc, public CStoreKeyerIfc
{
public:
    CKey();
    // Must be defined where CKeyDriver is a complete type, as in key.cpp, because the unique_ptr
    // below cannot destroy a type that is merely declared.
    ~CKey() override;

    bool Init(_TCmdDestObj cdCo, CVideoState* state) override;
    void InitApplicationSettings() override;
    bool CheckStateDataConsistence(bool setDefaults) override;
    // The base also calls this when an input's environment changes under the americanized layout,
    // since the key and its levels may then be different ones.
    void DriveState() override;
    void ParseMessage(CVideoObjectMsg& msg) override;
    void* GetInterface(int number) override;
    void SynchronizeStoreWriteMode(int field) override;

    void MakeTally(int colour, std::uint8_t part) override;
    std::uint8_t SearchForExecutionDelay(CScheduleDelay* schedule) override;
    std::uint8_t SearchForExecutionDelay(_TVideoInputNumber fill, _TVideoInputNumber key,
                                         CScheduleDelay* schedule, bool searchFill, bool searchKey) override;

    // Returns how much of the source was taken. The base's RecallExtraFrom passes that number on
    // and sends its notification only after this has returned.
    int RecallExtra(ByteSpan src, std::uint16_t options) override;
    int SavePartOfObject(EPartOfVideoObject part, std::uint8_t keyword, Block dst) override;
    int RecallPartOfObject(EPartOfVideoObject part, std::uint8_t keyword, ByteSpan src) override;
    int PrepareInterpolation(CVideoObjectInterpolator* interpolator) override;
    // A dissolve moves the box's edges and its centre each by itself; the centre follows the edges again.
    void TieInterpolated(Block state, bool live) override;

    // The base's version merely prints that it was not overwritten, so without this override the
    // result of an alignment would be lost.
    void AkaCallBackFunction(EKeyAutomatics type, EKeyModes keyMode, TAutoKeyReturnType result) override;

    void SetVovFlag(bool on) override;
    void SetSources(CVideoInputNumber fill, CVideoInputNumber key) override;

    // No effects device returns through this keyer.
    void SetClip(std::int16_t) override {}
    void SetGain(std::int16_t) override {}
    void SetDveFillSrc(EVideoInputNumber) override {}
    void SetDveKeySrc(EVideoInputNumber) override {}
    void SetKeyToDveReturnMode(bool) override {}

private:
    // Hides the table that the base constructor registers under the same name. Inside CKeyBase the
    // name still means the base's table.
    static const KeywordTable<CKey> kwFuncKey;
    static constexpr KeywordTable<CKey> MakeOwnKeywordTable();

    // Start-up.
    void ListenToEvents();
    void BlackenFillMatte();
    void InitStateValues();
    void InstallHWDrivers();
    void BindKeyerWipeState();
    void ShowFillCorrection() const override;
    void ShowKeyerState() override;
    void ShowKeyerWipeState() const;

    // Events.
    void AppSettingsChanged(std::uint16_t application, const TAppSet* settings, _TCmdDestObj meant);
    void AppSettingsChangedColorLimiter(std::uint16_t application, const TAppSet* settings,
                                        _TCmdDestObj meant);
    // The common filter of the two settings handlers; a new handler for application settings
    // should pass through it too.
    bool SettingsAreMeant(std::uint16_t application, const TAppSet* settings, _TCmdDestObj meant) const;
    void TakeColorLimits(const TAppSet& settings);
    void SetVideoStandard(bool drive);
    void InputCorrChanged(std::uint8_t cd, std::uint8_t input, int kind);
    void SetPreview(bool drive, int previewCode);
    void UpdateOptionsChanged() override;

    // Key mode and levels.
    void DetermineKeyMode(EKeyMode fallback = MODE_LUMINANCE) override;
    // Left empty, as DriveMaskType is further down: a change of mask type asks for no decision
    // here.
    void DetermineMaskType(std::uint8_t) override {}
    void DetermineCleanDens(EKeyType type, bool adjustDensity) override;
    bool IsLumivexKey() const override;
    bool KeyBorderInHwAvailable() const override { return false; }
    // The answer is always false, so no message is turned into a mask inversion.
    bool RedirectKwToMaskInvert(CVideoObjectMsg&) override { return false; }
    // There is no separate switch for the linear key: LuminanceDisplay shows it for as long as the
    // levels stand at the centre, so centring them is all that is needed.
    void SetCGorCDtoLinearLumKey() override { SetLevelsToCentre(KEY_TYPE_LUMINANCE); }
    // This and the next method convert in opposite directions for one key type. A change to the
    // formula of one has to be mirrored in the other, or a value would drift when it is converted
    // there and back.
    void CalcQsdCHiCLoFromCG(EKeyType type) override;
    void CalcQsdCGFromCHiCLo(EKeyType type) override;
    void SetLevelsToCentre(EKeyType type);
    // The display of a luminance key with the levels of `key`: the linear key while they stand at the centre.
    EKeyModes LuminanceDisplay(const _TKey& key) const;
    void DetermineAdditiveKey();
    void TraceKeyMode() const;
    // The level, its value and the conversion step are parameters, so that one body can serve
    // different levels and key types.
    void HandleLevel(CVideoObjectMsg& msg, EKeyType type, const _TKey::Value& level,
                     const KeywordValue& value, Step convert);
    void HandleCleanup(CVideoObjectMsg& msg, EKeyType type);
    void HandleDensity(CVideoObjectMsg& msg, EKeyType type);
    void HandleClip(CVideoObjectMsg& msg, EKeyType type);
    void HandleGain(CVideoObjectMsg& msg, EKeyType type);
    // These twelve wrappers are four levels times three key types. Each takes only the message, as
    // a keyword handler does, and adds the key type: KwGainChrKey, for example, becomes HandleGain
    // with KEY_TYPE_CHROMA.
    void KwCleanupAddKey(CVideoObjectMsg& msg) { HandleCleanup(msg, KEY_TYPE_ADDITIVE); }
    void KwDensityAddKey(CVideoObjectMsg& msg) { HandleDensity(msg, KEY_TYPE_ADDITIVE); }
    void KwClipAddKey(CVideoObjectMsg& msg) { HandleClip(msg, KEY_TYPE_ADDITIVE); }
    void KwGainAddKey(CVideoObjectMsg& msg) { HandleGain(msg, KEY_TYPE_ADDITIVE); }
    void KwCleanupLumKey(CVideoObjectMsg& msg) { HandleCleanup(msg, KEY_TYPE_LUMINANCE); }
    void KwDensityLumKey(CVideoObjectMsg& msg) { HandleDensity(msg, KEY_TYPE_LUMINANCE); }
    void KwClipLumKey(CVideoObjectMsg& msg) { HandleClip(msg, KEY_TYPE_LUMINANCE); }
    void KwGainLumKey(CVideoObjectMsg& msg) { HandleGain(msg, KEY_TYPE_LUMINANCE); }
    void KwCleanupChrKey(CVideoObjectMsg& msg) { HandleCleanup(msg, KEY_TYPE_CHROMA); }
    void KwDensityChrKey(CVideoObjectMsg& msg) { HandleDensity(msg, KEY_TYPE_CHROMA); }
    void KwClipChrKey(CVideoObjectMsg& msg) { HandleClip(msg, KEY_TYPE_CHROMA); }
    void KwGainChrKey(CVideoObjectMsg& msg) { HandleGain(msg, KEY_TYPE_CHROMA); }

    // The end of an automatic alignment.
    void SetKeySettingsToDefaultForAKA() override { DriveState(); }
    void TakeAlignmentResult(EKeyAutomatics type, EKeyModes keyMode, const TAutoKeyReturnType& result);
    void TakeChromaKeyResult(const TAutoKeyReturnType& result);
    void TakeAlignmentDefaults(EKeyModes keyMode);
    void TakeCommonDefaults();

    // Tally and memories.
    bool UsesSpecialBus(bool keyWanted) const;
    Matte MatteOfKeyword(std::uint8_t keyword);
    void ReportAndDriveColor(const Matte& matte, int color);
    void KeepOverRecall(const _TKey& before, std::uint16_t options);

    // The transform-engine channel.
    void CallVovInterface() override;
    void VovSourceHandling(CVideoInputNumber fill, CVideoInputNumber key);

    // The drive.
    void ConvertKeyWipeParams();
    // Both arguments are references that can be written, so a call may change the stored value as
    // well as the generator source. Being static, it relies on nothing else in the keyer.
    static void ConvertWashGenSource(std::uint8_t& generatorSource, std::uint8_t& stored);
    // The driver operation is passed as a member pointer, so callers can choose a part of the wipe
    // to drive without a wrapper for each part.
    void DriveKeyerWipe(void (CKeyWipeDriver::*drive)());
    void DriveChromaKeyFinish();
    // The flag tells whether a level was moved; SetPreview, which moves none, passes false.
    void DriveKeyMode(bool levelChanged) override;
    void DriveActivateMerloAkaCursor(bool on) override;
    void DriveInitHardware() override;
    void DriveFillSource() override;
    void DriveKeySource() override;
    void DriveColCorrection() override;
    void DriveRgbBusCorrection() override;
    void DriveFillMatte() override;
    void DriveFillWash() override;
    void DriveBorderWash() override;
    void DriveColorBorderWashSource1() override;
    void DriveColorBorderWashSource2() override;
    void DriveKeyOpacity() override;
    void DriveForceMaskOpacity() override;
    void DriveInhibitMaskOpacity() override;
    void DriveShadowOpacity() override;
    void DriveBorderWidth() override;
    void DrivePatternKeyParam() override;
    void DriveForceMask() override;
    void DriveInhibitMask() override;
    void DriveRectMask() override;
    void DriveChromaKeyHue() override;
    void DriveColorPickProlog() override;
    void DriveColorPickEpilog() override;
    void DriveVovOn() override;
    void DriveSShapeMode() override;
    void DriveNoiseReduction() override;
    void DrivePssComplete() override;
    void DriveClipGainCleanupDensity() override;
    void DriveCkShadowOn() override;
    void DrivePreview() override;
    void DriveCkShadowClipGain() override;
    void DriveCoring() override;
    void DriveFringe() override;
    void DriveFlareSuppression() override;
    void DrivePrimarySuppression() override;
    void DriveSecondarySuppression() override;
    void DriveQsdCursor() override;
    // This and the next two have no drive of their own: a change to any of these three settings
    // sends the primary suppression as a whole.
    void DriveSelectivityChroma() override { DrivePrimarySuppression(); }
    void DriveChromaKeyChroma() override { DrivePrimarySuppression(); }
    void DriveChromaKeyLuminance() override { DrivePrimarySuppression(); }

    // This key processor has none of these.
    void DriveMaskAndKeyOnOff(bool) override {}
    // An empty body is not the same as a missing override: NotOverwritten exists to print a notice
    // for operations that a class has not supplied.
    void DriveSelectivityMasking() override {}
    void DriveMaskType() override {}
    void DriveMaskBoxSoft() override {}
    void DriveMaskBoxSoftOn() override {}
    void DriveAnalogBlanking() override {}
    void DriveDynamicColorCancel() override {}
    void DriveSelectivityKCAY() override {}
    void DriveKcaWrf() override {}
    void DriveSelectivityRight() override {}
    void DriveSelectivityLeft() override {}
    void DriveSelectivityY() override {}
    void DriveInnerInvert() override {}
    void DriveVideoInBorder() override {}
    void DriveColorCancel() override {}
    void DriveLinearMask() override {}
    void DriveOuter() override {}
    void DriveInner() override {}
    void DriveOpcodeAndTriggerDSP() override {}
    void DriveTriggerDSP() override {}
    void DriveSubtractMatte() override {}
    void DriveLoadShadowStore() override {}

    // Null until InstallHWDrivers has run. It is built with m_state and the additive mix, and the
    // handlers call it without a test.
    std::unique_ptr<CKeyDriver> m_pcKeyDriver;
    // Set once in the constructor from the shared instance; the keyer does not own it.
    CCrosspointChanged* m_pcCrspCanged = nullptr;
    // Belongs to the channel object that Init finds, and stays null if the bank has none.
    CVovKeyIfc* m_pcVovKeyIfc = nullptr;
    KeyPreviewKind m_previewMode = KeyPreviewKind::Key;

    // The pattern generator reads these, and the state, through keyerWipeState.
    CKeyWipeDriver* m_pcKeyWipeDriver = nullptr;
    // Holds addresses of members of this keyer and of fields in its state, and its own address is
    // given to the wipe driver. The keyer must therefore stay where it is in memory for as long as
    // the driver may read it.
    TKeyerWipe keyerWipeState;
    // This and the four sources after it begin with the keyer's own wipe, so the generator finds a
    // defined source behind its pointers even before any conversion has run.
    std::uint8_t fillWashGenSource = GEN_SOURCE_KEY_WIPE;
    std::uint8_t borderWashGenSource = GEN_SOURCE_KEY_WIPE;
    std::uint8_t patternGenSource = GEN_SOURCE_KEY_WIPE;
    std::uint8_t forceGenSource = GEN_SOURCE_KEY_WIPE;
    std::uint8_t inhibitGenSource = GEN_SOURCE_KEY_WIPE;

    // The colour correction of the fill, which the bank's correction objects keep.
    CBusCorrection* m_pcBusCorrection = nullptr;
    // Looked up in CheckStateDataConsistence and null before that. Unlike the bus correction, it
    // may stay null without an assertion.
    CRgbBusCorrection* m_pcRgbBusCorrection = nullptr;

    // A store changes between running and frozen only at the start of a frame.
    bool m_latchedFillStoreOn = false;
    // Latched apart from the fill store, so that one store can be frozen while the other runs.
    bool m_latchedKeyStoreOn = false;
};

}  // namespace mixer
