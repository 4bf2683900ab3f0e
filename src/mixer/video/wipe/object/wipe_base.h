// The logic of one wipe generator: its state record, its keywords, the user wipes and pattern memories that
// it stores and recalls, and what a transition asks of it. A driver turns the record into register values.
// Everything runs under the video-object lock, except the two application-file operations, which take it.
#pragma once

#include "mixer/base/time/video_standard.h"
#include "mixer/core/events/events.h"
#include "mixer/core/messaging/route.h"
#include "mixer/video/keyer/matte/color_object.h"
#include "mixer/video/wipe/object/wipe_keywords.h"
#include "mixer/video/wipe/object/wipe_patterns.h"
#include "mixer/video/wipe/object/wipe_state.h"

#include <memory>
#include <string_view>

namespace mixer {

class CColorBackground;
class CUserWipeManager;
class CWipeDriver;
struct TAppSet;

class CWipeBase : public CColorObject
{
public:
    CWipeBase();
    ~CWipeBase() override;

    bool Init(_TCmdDestObj cdCo, CVideoState* state) override;
    bool CheckStateDataConsistence(bool correct) override;
    void DriveState() override;
    void ParseMessage(CVideoObjectMsg& msg) override;
    Setting KeywordType(int /*keyword*/) const override { return Setting::Operational; }
    bool OnShowState() override;

    int SaveExtra(Block dst) override;
    int RecallExtra(ByteSpan src, std::uint16_t options) override;
    int CheckExtra(Block stored, bool init) override;
    int SaveApplicationFiles(std::uint8_t application, const char* server, const char* path) override;
    int LoadApplicationFiles(std::uint8_t application, const char* server, const char* path, bool check,
                             bool correct) override;

    // For the bank's transition. Amounts run from 0 to 32767. The first size takes hold of the pattern.
    void TransiPatternSize(std::int16_t amount);
    void TransiReleasePattern(bool /*drive*/ = true);
    void TransiSetWipeLimit(std::int16_t amount);
    void TransiSetWipeLimitOn(bool on, bool drive);
    // The transition has reached an end of its travel.
    void TransiAtEdge();

    const _TWipe& State() const { return *m_ptWipe; }

    // The pattern number of a table entry, advancing `index`; -1 behind the last.
    static int GetPatternMemoNo(int& index);

    // Shell commands.
    static int WipeHelp();
    static int WipeShowVersion();
    static int WipeClearState();
    static int WipeSetHAdjust(int value);
    static int WipeSetVAdjust(int value);
    static int WipeAllowAllPattern(int on);
    static int WipeTrc(int no, int kw, int ac);

protected:
    virtual std::unique_ptr<CWipeDriver> NewWipeDriver(_TCmdDestObj cdCo) = 0;
    virtual void RegisterAutoRotation() = 0;

    _TWipe* m_ptWipe = nullptr;
    std::unique_ptr<CWipeDriver> m_pcWipeDrv;
    EVideoStandard m_standard = EVideoStandard::Automatic;

private:
    struct TTransiSize
    {
        std::int16_t tranSize = 0;
        std::int16_t tranClip = 0;
        std::uint8_t patternKey = 0;  // one bit for each keyer that takes its pattern from this wipe
    };

    // The clip values at size 0 and at the largest size.
    struct ClipRange
    {
        int start = 0;
        int end = 0;
        int topSize = 0;
    };

    // Why the clip has to be computed anew, which decides what becomes of the bend point.
    enum class ClipChange
    {
        Restart,   // a new pattern, direction or transition: the curve is straight again
        Edge,      // softness, border or modulation have moved the start clip
        Geometry,  // position or multiplication: the picture must not jump
        Limit,
        Refresh,  // the bend point stays
    };

    // Life cycle and events: wipe_base.cpp.
    bool AllocateState(CVideoState* state);
    void ClearState();
    void FindColorBackground();
    void RegisterCallbacks();
    void InitConstants();
    void SetVideoStandard(int changed);
    void AppSettingsChanged(int application, const TAppSet* settings, _TCmdDestObj target);
    void MeSettingsChanged();
    void OnKeyModeChanged(int, _TCmdDestObj key, std::uint32_t keyFlags);
    void OnAllocationChanged() { SetFeedbackBit(WipeKeyword::UserWipeName); }
    void OnUnsupportedKeyword(const CVideoObjectMsg& msg) override;
    int GetMyPhysME() const { return m_tCdCo.cd == Cd::PP ? Cd::ME1 : m_tCdCo.cd; }
    std::uint8_t GetMyWipeIndex() const { return m_tCdCo.co == BankCo::Wipe2 ? 1 : 0; }
    void DetermineAll();
    void Announce(BankEvent event, int value);
    void DriveKeyword(WipeKeyword keyword);
    void DriveSizeAndSoftness();
    void DriveModulation();
    void DriveMultiplication();
    void DriveWipeDirection();
    void DriveTextureOn();
    void TextureGrab();
    void FreezeTexture();

    // The colour border.
    _TColorMatte& ColorBlock() override { return m_ptWipe->colBorder; }
    _TColorMatte ColorDefaults() const override;
    void OnColorSet(ColorItem item) override;
    void DriveColor(ColorItem item, const CVideoObjectMsg& msg) override;
    void OnColorBlockRecalled(const _TColorMatte& before) override;
    void DetermineBorderMatteLimits();

    // Patterns and their modifiers: wipe_pattern_keywords.cpp.
    void SelectPattern(std::int16_t number);
    void RememberPatternLeft();
    void DeterminePatternData();
    bool Allows(WipeModifier modifier) const { return m_modifierAvailable[modifier]; }
    bool AllowsAny(std::initializer_list<WipeModifier> modifiers) const;
    void CheckModifier();
    bool CheckPatternNoCombine() const;
    bool CheckCombineOn() const;
    void ActuateModifierReset();
    void FeedbackModifierReset();
    void DriveModifierReset();

    // The size and the clip during a transition: wipe_transition.cpp.
    ClipRange GetClipRange() const;
    int ClipAt(int size, const ClipRange& range) const;
    void SetBendPoint(int size, int clip);
    void MoveBendPoint(ClipChange change, int startClip);
    void ApplyLimit(int startClip);
    bool CheckTranSize(int topSize) const;
    bool CheckBendSize(int topSize);
    void ActuateTransitionSize(ClipChange change);
    void MoveToSize(int size);
    void ActuateLimit();
    int SizeFactor() const;
    int CoupledPosition(int position) const;
    bool PositionFollowsSize() const { return m_ptWipe->positionCouple == 1 && m_transiActive; }
    void CouplePositions();
    void ActuatePositionBySize();
    void CheckLimit(bool init);
    void CheckBendPoint(bool init);
    void CheckDelta(bool init);

    // Stored records: wipe_recall.cpp.
    int RecallState(ByteSpan src);
    void AdaptStateVersion(std::size_t size);
    void RecallPatternForPatternKey(ByteSpan src);
    void RecallPatternForTransition(ByteSpan src);
    int RecallPatternMemo(ByteSpan src);
    void StoreUserWipe(int number, std::string_view name);
    void LoadUserWipe(int nUserWipeNo);
    // False for a number that has no pattern memory, or whose file could not be written.
    bool StorePatternMemo(int nPatternNo);
    // A store whose file could not be written is heard by the panel that asked, and logged.
    void ReportStoreFailure(const std::string& what);
    void LoadPatternMemo(int nPatternNo);

    // The lists of names and sizes: wipe_list_keywords.cpp.
    void OnUserWipeNameChanged(int, int number);
    void AnnounceUserWipe(int number);
    void AnnounceAllUserWipes();
    void StoreUnderName(const CVideoObjectMsg& msg);
    void SendName(Route route, std::uint8_t number);
    void SendNextName();
    bool RequestFileSize(const CVideoObjectMsg& msg);
    void SendNextFileSize();

    // wipe_shell.cpp.
    void TraceMessage(const CVideoObjectMsg& msg) const;
    static void PrintMessage(const CVideoObjectMsg& msg);

    // Frames that several keywords share.
    void HandlePositionSwitch(CVideoObjectMsg& msg, std::uint8_t& on);
    void HandlePanelPositionSwitch(CVideoObjectMsg& msg, std::uint8_t& on, Step keepConsistent);
    void HandlePosition(CVideoObjectMsg& msg, Le<std::int16_t>& position, int& coupled, Step drive);
    void HandleEdge(CVideoObjectMsg& msg, const KeywordValue& value, Step drive);
    void HandleMultiplication(CVideoObjectMsg& msg, const KeywordValue& value, Step drive);
    void HandleModulationDepth(CVideoObjectMsg& msg, const KeywordValue& value);

    void KwNull(CVideoObjectMsg& msg);
    void KwPatternNo(CVideoObjectMsg& msg);
    void KwPatternNoCombine(CVideoObjectMsg& msg);
    void KwPatternNoUser(CVideoObjectMsg& msg);
    void KwModifiersAvailable(CVideoObjectMsg& msg);
    void KwResetModifiers(CVideoObjectMsg& msg);
    void KwSoftnessOn(CVideoObjectMsg& msg);
    void KwSoftness(CVideoObjectMsg& msg);
    void KwSoftnessSymetry(CVideoObjectMsg& msg);
    void KwBorderOn(CVideoObjectMsg& msg);
    void KwBorderWidth(CVideoObjectMsg& msg);
    void KwBorderOpacity(CVideoObjectMsg& msg);
    void KwRotationOn(CVideoObjectMsg& msg);
    void KwRotationMode(CVideoObjectMsg& msg);
    void KwRotationCouple(CVideoObjectMsg& msg);
    void KwRotationAngle(CVideoObjectMsg& msg);
    void KwRotationSpeed(CVideoObjectMsg& msg);
    void KwPositionOn(CVideoObjectMsg& msg);
    void KwExtPositionOn(CVideoObjectMsg& msg);
    void KwPositionCouple(CVideoObjectMsg& msg);
    void KwPositionH(CVideoObjectMsg& msg);
    void KwPositionV(CVideoObjectMsg& msg);
    void KwPositionCenter(CVideoObjectMsg& msg);
    void KwSize(CVideoObjectMsg& msg);
    void KwPatterNoBasic(CVideoObjectMsg& msg);
    void KwPatternMemoryOn(CVideoObjectMsg& msg);
    void KwCpPositionOn(CVideoObjectMsg& msg);
    void KwCpExtPositionOn(CVideoObjectMsg& msg);
    void KwVideoInBorderOn(CVideoObjectMsg& msg);
    void KwMultiOn(CVideoObjectMsg& msg);
    void KwOMulti(CVideoObjectMsg& msg);
    void KwHMulti(CVideoObjectMsg& msg);
    void KwVMulti(CVideoObjectMsg& msg);
    void KwXMulti(CVideoObjectMsg& msg);
    void KwAspectOn(CVideoObjectMsg& msg);
    void KwRatio(CVideoObjectMsg& msg);
    void KwStretchH(CVideoObjectMsg& msg);
    void KwStretchV(CVideoObjectMsg& msg);
    void KwModulationFrequency(CVideoObjectMsg& msg);
    void KwModulationOn(CVideoObjectMsg& msg);
    void KwModulationLock(CVideoObjectMsg& msg);
    void KwModulationShape(CVideoObjectMsg& msg);
    void KwModulationShift(CVideoObjectMsg& msg);
    void KwModulationSpeed(CVideoObjectMsg& msg);
    void KwModulationAmplitude(CVideoObjectMsg& msg);
    void KwModulationDirection(CVideoObjectMsg& msg);
    void KwMatrixModifOn(CVideoObjectMsg& msg);
    void KwMatrixHMulti(CVideoObjectMsg& msg);
    void KwMatrixVMulti(CVideoObjectMsg& msg);
    void KwMatrixBlockSize(CVideoObjectMsg& msg);
    void KwNormalReverse(CVideoObjectMsg& msg);
    void KwReverse(CVideoObjectMsg& msg);
    void KwDirectionWipe(CVideoObjectMsg& msg);
    void KwTextureOn(CVideoObjectMsg& msg);
    void KwTextureGrab(CVideoObjectMsg& msg);
    void KwUserWipeName(CVideoObjectMsg& msg);
    void KwStoreUserWipe(CVideoObjectMsg& msg);
    void KwDeleteUserWipe(CVideoObjectMsg& msg);
    void KwUndoRecall(CVideoObjectMsg& msg);
    void KwCombine(CVideoObjectMsg& msg);
    void KwCombineMode(CVideoObjectMsg& msg);
    void KwCombineOn(CVideoObjectMsg& msg);
    void KwFileSize(CVideoObjectMsg& msg);
    void KwFormat16To9(CVideoObjectMsg& msg);
    void KwModulationOnV(CVideoObjectMsg& msg);
    void KwModulationLockV(CVideoObjectMsg& msg);
    void KwModulationFrequencyV(CVideoObjectMsg& msg);
    void KwModulationAmplitudeV(CVideoObjectMsg& msg);
    void KwModulationShapeV(CVideoObjectMsg& msg);
    void KwModulationShiftV(CVideoObjectMsg& msg);
    void KwModulationSpeedV(CVideoObjectMsg& msg);
    void KwDrvActualClip(CVideoObjectMsg& msg);
    void KwDrvBendClip(CVideoObjectMsg& msg);
    void KwDrvBendSize(CVideoObjectMsg& msg);
    void KwSplitOn(CVideoObjectMsg& msg);
    void KwSplitOffset(CVideoObjectMsg& msg);
    void KwInitPatternList(CVideoObjectMsg& msg);

    static constexpr KeywordTable<CWipeBase> MakeKeywordTable();
    static const KeywordTable<CWipeBase> kwFuncWipeBase;

    // Set from the shell. These outlast a restart of the application.
    static constexpr int kTraceOff = -1;
    static inline bool s_clearState = false;
    static inline int m_traceCdCo = kTraceOff;  // 0 for all wipes
    static inline int m_traceKw = 0;
    static inline int m_traceAc = 0;
    static inline std::uint8_t m_allowAllPattern = 0;
    static inline int m_positionAdjustH = 0;
    static inline int m_positionAdjustV = 0;

    _TWipe m_volatileState;  // keeps the object going when the state area has no room for it
    CUserWipeManager* m_pcUserWipeMng = nullptr;
    CColorBackground* m_pcColorBackground = nullptr;  // holds the texture; only on the first board
    int m_mainframeType = 0;
    bool m_stateChecked = false;  // nothing may be driven before
    WipeModifiers m_modifierAvailable;

    TTransiSize m_transiSize;
    bool m_transiActive = false;
    int m_couplePosH = 0;  // the position that the pattern would have at size 0
    int m_couplePosV = 0;

    // The entries that the panels have yet to be told.
    TBitArray_1023 m_userWipeNameFeedback;
    TBitArray_1023 m_userWipeSizeFeedback;
    TBitArray_1023 m_patternMemoFeedback;
};

}  // namespace mixer
