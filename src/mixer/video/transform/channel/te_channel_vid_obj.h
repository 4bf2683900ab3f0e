// One transform channel of a bank (four per bank, co 0xa1 to 0xa4): the 3-D transform and the keyer effects
// of the key of the same number. It is a transform level (the global level's keywords and views) with the
// keyer and effect records behind its basic record, 120 keyword parameters of its own, the hand-over of
// sources to and from its key, the frills that the calculation reads each field, and a device part through
// which panels run its timeline like a tape machine. Runs under the video-object lock.
#pragma once

#include "mixer/transport/wuv_vtr_dev.h"
#include "mixer/video/transform/levels/te_common_vid_obj.h"
#include "mixer/video/transform/records/te_keyer_data.h"
#include "mixer/video/transform/vov_key_ifc.h"
#include "mixer/video/transform/vov_vtr_ifc.h"

#include <array>

namespace mixer {

class CKeyTransiIfc;
class CTLRunState;

// The channel's state record: 1,366 bytes in the state area.
struct TTEChannelState
{
    CTEBasicDataPlusUserView view;
    CTEKeyerData keyer;
    CTEAdvancedKeyerData advanced;
    std::array<std::uint8_t, 2> spare{};
};
static_assert(Record<TTEChannelState> && sizeof(TTEChannelState) == 1366);
static_assert(offsetof(TTEChannelState, keyer) == 296 && offsetof(TTEChannelState, advanced) == 418);

// The keywords of a channel beyond those of every level.
enum class TEChannelKeyword : std::uint8_t
{
    CropOn = 32,
    FrontVideoSource = 39,
    BackVideoSource = 40,
    KeyerFrame = 41,
    FrontVideoKey = 42,
    BackVideoKey = 43,
    AuxOn = 44,
    ChannelPriority = 45,
    SkewPath = 48,
    AspectPath = 49,
    ShadowOffset = 54,
    ShadowCrop = 55,
    ShadowColor = 57,
    FirstDevice = 65,
    VtrState = 79,
    LastDevice = 85,
    PageTurnRadius = 93,
    Light1 = 152,
    Light4 = 155,
    ORMatteMode = 164,
    ORLoopReset = 168,
    ORStrobeType = 170,
    Last = 190,
};

class CTEChannelVidObj : public CTECommonVidObj, public CVovVtrIfc, public CVovKeyIfc, public CWuvVtrDev
{
public:
    static constexpr int kChannelKeywords = 191;
    static constexpr int kChannelBindings = 144;
    static constexpr int kKeyerFrameEntries = 14;
    static constexpr int kLightEntries = 20;
    // Effects of this version and older hand no sources to the key.
    static constexpr std::uint16_t vIZ_EFF_FileVer5 = 40723;

    CTEChannelVidObj();
    ~CTEChannelVidObj() override;

    bool Init(_TCmdDestObj cdCo, CVideoState* state) override;
    void InitApplicationSettings() override;
    void ParseMessage(CVideoObjectMsg& msg) override;
    std::uint8_t GetLastKeyword() const override { return static_cast<std::uint8_t>(TEChannelKeyword::Last); }
    Setting KeywordType(int keyword) const override;
    const char* GetKeywordName(int /*keyword*/) const override { return ""; }
    bool CheckStateDataConsistence(bool correct) override
    {
        return CTECommonVidObj::CheckStateDataConsistence(correct);
    }
    void* GetInterface(int number) override;
    bool OnShowState() override;
    int SaveExtra(Block dst) override;
    int RecallExtra(ByteSpan src, std::uint16_t options) override;

    void* getBuffer() override { return m_pChanBuffer; }
    std::int16_t getBindingCount() override { return kChannelBindings; }

    void getPayload(CTEPayload& payload) override;
    void fieldCalc(eFieldCalcAction action) override;
    void parseForwardedMessage(CVideoObjectMsg& msg) override;
    void setDefaults(eTESetDefaultMode mode) override;
    void processApplyEditToAllXFormPaths(CVideoObjectMsg& msg) override;
    void MeSettingsChanged() override;
    void AppSettingsChanged(int application, const TAppSet* settings, _TCmdDestObj target);

    // The priority, and the depth that the calculation left, for the master's order of the channels.
    std::uint16_t getPriorityAndZDepth(float& depth) const;
    bool isVisible() const { return mRefData.mOnScreen; }
    bool isBackNear() const { return mRefData.mBackNear; }

    // Run state and timecode of the channel's timeline level, from the master's field tick.
    void setTLRunStateChange(const CTLRunState& state);
    void setVTRtimecode(const TBinaryTime& time);
    bool isVTREmulationActive() const { return ptVtrCtl != nullptr; }

    int TimelineTMC_VOV(std::uint32_t command, const TBinaryTime& time) override;
    void TimelineTMC(std::uint32_t command, const TBinaryTime& time) override;
    void SetFillSource(CVideoInputNumber source) override;
    void SetKeySource(CVideoInputNumber source) override;

    // For tests and the shell.
    TTEChannelState& ChannelRecord() { return *m_pChanStateData; }
    const CTEFrills& Frills() const { return mTEKeyerFrameInfo; }
    std::int16_t AspectRatioType() const { return mCurrentAspectRatioType; }

protected:
    void DriveStop() override;
    void DrivePause() override;
    void DrivePlay() override;
    void DriveRecord() override;
    void DriveVariable(std::int32_t speed) override;
    void DriveShuttle(std::int32_t speed) override;
    void DriveJog(std::int32_t speed) override;
    void DriveReady(std::uint8_t standby) override;
    void DriveTargetSearch(const BcdTime& timecode) override;
    void DriveStep(std::int32_t direction) override;
    void DriveMarkIn(const BcdTime& timecode) override;
    void DriveMarkOut(const BcdTime& timecode) override;

private:
    const char* WholeStateTrace() const override { return "\n CTEChannelVidObj  kKwNull called"; }
    static CKWParam& UnusedParam();
    void initChannelKWParams();
    // The parts of the channel's keyword table, by effect.
    struct ParamTable;
    void PutKeyerParams(ParamTable& t);
    void PutShadowAndPageParams(ParamTable& t);
    void PutModulationParams(ParamTable& t);
    void PutSplitsAndLightParams(ParamTable& t);
    void PutRecursionAndRippleParams(ParamTable& t);
    void initKeyerFrameParams();
    void initLightParams(int light);
    void initChannelBindings();

    int actuateKeyerFrameParams(CVideoObjectMsg& msg);
    int checkKeyerFrameParams(CVideoObjectMsg& msg);
    int feedbackKeyerFrameParams(CVideoObjectMsg& msg);
    int actuateLightParams(CVideoObjectMsg& msg);
    int checkLightParams(CVideoObjectMsg& msg);
    int feedbackLightParams(CVideoObjectMsg& msg);
    void OnChannelActuated(CVideoObjectMsg& msg, int answer);

    void writeValsToFrills();
    void writeValsToFrills_Shadow(bool on, const CTEAdvancedKeyerData& advanced);
    void writeValsToFrills_Warps(std::uint8_t menu, CTEAdvancedKeyerData& advanced);
    void writeValsToFrills_Splits(bool on, const CTEAdvancedKeyerData& advanced);
    void writeValsToFrills_Effects(const CTEAdvancedKeyerData& advanced);
    void writeValsToFrills_OutputRecursion(const CTEAdvancedKeyerData& advanced);
    void HandSourcesToKey();
    void AdoptAspect(std::int16_t aspect);

    // One tape-motion command of the master on the channel's level; false without a master.
    bool SendTapeMotion(std::uint8_t code, float speed, const TBinaryTime* time, bool showState);
    void GoTo(const BcdTime& timecode, const char* operation);
    void ShowTmcState();

    CKeyTransiIfc* mpKeyIfc = nullptr;
    TTEChannelState* m_pChanStateData = nullptr;
    CTEKeyerData* m_pKeyerData = nullptr;
    std::uint8_t* m_pChanBuffer = nullptr;
    std::vector<CKWParam*> m_keyerFrameParams;
    std::array<std::vector<CKWParam*>, kTELights> m_lightParams{};
    CTEFrills mTEKeyerFrameInfo;
    CTEMaster* mpTEMaster = nullptr;
    std::uint32_t m_lastFillSource = 0xFFFF;
    std::uint32_t m_lastKeySource = 0xFFFF;
    std::int32_t m_runState = 0;
    bool mbORMatteRainbowModeTriggered = false;
    std::uint8_t m_lastMatteModeReported = 0;  // a matte mode of 4 is reported once per change
    std::int16_t mCurrentAspectRatioType = kVideoAspect4x3;
    std::unique_ptr<TVtrCtlOperational> m_pVtrState;
    CKWParamVectorF4ProdCropConstrained* mCropParam = nullptr;
    CKWParamVectorF4ProdCropConstrained* mShadowCropParam = nullptr;
    CKWParamVectorF3PageRadiusAspectConstrained* mPageParam = nullptr;
    CKWParamBoolEventOnKeyframe* mLoopResetParam = nullptr;
    CKWParamByteEnumStrobeOnKeyframe* mStrobeTypeParam = nullptr;
    TTEChannelState m_channelStandIn;
};

}  // namespace mixer
