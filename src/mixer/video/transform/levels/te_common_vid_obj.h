// One global transform level of a bank (four per bank, co 0xb1 to 0xb4), and the common part of every
// transform channel. Its keywords are served by keyword parameters bound to its record, not by handlers: the
// object runs their stages, fans path edits out, forwards edits to the other levels through the bank's
// master, lists its timeline bindings, and before and after each field's calculation moves values between
// its record and the calculation's records. Runs under the video-object lock.
#pragma once

#include "mixer/core/objects/video_object.h"
#include "mixer/video/bank/me_misc_keywords.h"
#include "mixer/video/transform/calc/te_calc_records.h"
#include "mixer/video/transform/calc/te_manager.h"
#include "mixer/video/transform/parameters/kw_param_constrained.h"
#include "mixer/video/transform/parameters/kw_param_rotation.h"
#include "mixer/video/transform/parameters/kw_param_scalars.h"
#include "mixer/video/transform/parameters/kw_param_vector.h"
#include "mixer/video/transform/records/te_basic_data.h"
#include "mixer/video/transform/timelines/bindings/tl_bind.h"
#include "mixer/video/transform/timelines/records/tl_data_id.h"

#include <memory>
#include <vector>

namespace mixer {

class CTEMaster;
struct TAppSet;

// The keywords that every transform level has.
enum class TECommonKeyword : std::uint8_t
{
    Snapshot = 0,
    EnabledState = 1,
    Source3D = 2,
    Target3D = 3,
    LocatePath = 4,
    RotatePath = 5,
    SpinXSourcePath = 6,
    SpinZTargetPath = 11,
    PerspectivePath = 12,
    PostPath = 13,
    ApplyEditToAllXFormPaths = 14,
    SetDefaults = 16,
    Last = 31,
};

// Which values keyword 16 brings back to their defaults.
enum eTESetDefaultMode : std::int32_t
{
    vIZSetDefaultMode_Geom = 0,
    vIZSetDefaultMode_All = 1,
    vIZSetDefaultMode_LocateSource = 2,
    vIZSetDefaultMode_LocateAxisSource = 3,
    vIZSetDefaultMode_RotateSource = 4,
    vIZSetDefaultMode_SpinSource = 5,
    vIZSetDefaultMode_LocateTarget = 6,
    vIZSetDefaultMode_LocateAxisTarget = 7,
    vIZSetDefaultMode_RotateTarget = 8,
    vIZSetDefaultMode_SpinTarget = 9,
    vIZSetDefaultMode_Skew = 10,
    vIZSetDefaultMode_Aspect = 11,
    vIZSetDefaultMode_Perspective = 12,
    vIZSetDefaultMode_PostLocate = 13,
    vIZSetDefaultMode_DropShadow = 14,
    vIZSetDefaultMode_DropShadowColor = 15,
};

enum eFieldCalcAction : std::int32_t
{
    kFieldCalcBefore = 0,  // publish the record for the calculation
    kFieldCalcAfter = 1,   // take the calculation's results back
};

// One timeline binding: which keyword and element it animates, with which parameter and path.
struct CTLLevelBindData
{
    std::uint8_t keyword = 0;
    std::uint8_t index = 0;
    eTLBindDataType type = eTLBindDataType::kTLUnknownType;
    std::uint8_t flag = 0;
    CKWParam* value = nullptr;
    CKWParamPathTCB* path = nullptr;
};

class CTECommonVidObj : public CVideoObject, public CTEPayloadSource
{
public:
    static constexpr int kKeywords = 32;
    static constexpr int kBindings = 12;
    static constexpr int kSourceEntries = 14;
    static constexpr int kTargetEntries = 19;

    CTECommonVidObj();
    ~CTECommonVidObj() override;

    bool Init(_TCmdDestObj cdCo, CVideoState* state) override;
    void InitApplicationSettings() override;
    void ParseMessage(CVideoObjectMsg& msg) override;
    std::uint8_t GetLastKeyword() const override { return static_cast<std::uint8_t>(TECommonKeyword::Last); }
    Setting KeywordType(int keyword) const override;
    void DriveState() override {}
    // After the frame has cleared the object's keywords (a new software version, or too many bad values),
    // the whole level goes back to its defaults: the check alone would keep a size of 0 and the like.
    bool CheckStateDataConsistence(bool correct) override;
    bool OnShowState() override;
    int SaveExtra(Block /*dst*/) override { return 0; }
    int RecallExtra(ByteSpan /*src*/, std::uint16_t /*options*/) override { return 0; }

    void* getBuffer() override { return m_pBuffer; }
    std::int16_t getBindingCount() override { return kKeywords; }
    int getFirstBinding(CTLDataID& id, eTLBindDataType& type, CKWParam*& value) override;
    int getNextBinding(CTLDataID& id, eTLBindDataType& type, std::int16_t last, CKWParam*& value,
                       CKWParam*& path) override;
    int getBindIndexForFileLoad(std::int16_t index) override;

    void getPayload(CTEPayload& payload) override;
    virtual void fieldCalc(eFieldCalcAction action);
    virtual void setGangActive(bool active) { m_bGangActive = active; }
    bool isGangActive() const { return m_bGangActive; }
    virtual void parseForwardedMessage(CVideoObjectMsg& msg);
    virtual void setDefaults(eTESetDefaultMode mode);
    virtual void processApplyEditToAllXFormPaths(CVideoObjectMsg& msg);
    virtual void setDirtyFromRecall() { mDirtyFromRecall = true; }

    void processGangEdits(CVideoObjectMsg& msg);
    void processSpinPathGang(CVideoObjectMsg& msg);
    void setFeedbackBit(std::uint8_t keyword) { SetFeedbackBit(keyword); }

    // The bank's format event: the default perspective follows it.
    virtual void MeSettingsChanged();

    // Rotation and locate conversions.
    void setRotateEulerIsChanged() { mRotateEulerIsChanged = true; }
    void clearRotateEulerIsChanged() { mRotateEulerIsChanged = false; }
    bool rotateEulerIsChanged() const { return mRotateEulerIsChanged; }
    void convertEulersToQuat();
    void updateEulers();
    static float constrainQuatInput(float v) { return CKWParamQuaternion::constrainQuatInput(v); }
    void convertSourceTargetLocateToWBLocate();
    CVectorF3 calcTranslationDueToAxisChange(const CVectorF3& a, const CVectorF3& b) const;

    void writeSourceViewPayload();
    void writeTargetViewPayload();
    void readSourceViewPayload();
    void readTargetViewPayload();

    // For tests and the shell.
    CTEBasicDataPlusUserView& StateRecord() { return *m_pStateData; }
    CKWParam& KWParam(int keyword) { return *m_kwParams[static_cast<std::size_t>(keyword)]; }
    const CTETransInfo& TransInfo() const { return mTransInfo; }
    CTERefData& RefData() { return mRefData; }
    CVectorF3 RotateEuler() const { return {mRotateEuler[0], mRotateEuler[1], mRotateEuler[2]}; }

protected:
    // Fills keywords 1 to 14 and 16, the two view lists, the three binding parameters and bindings 0 to 11.
    void initKWParams();

    // The stages of a keyword: what the owner does on each answer of the parameter.
    void OnActuated(CVideoObjectMsg& msg, int answer);
    bool IsActuated(const CVideoObjectMsg& msg) const;
    void ReportUnknownKeyword(const CVideoObjectMsg& msg, const char* operation) const;
    void WholeState(CVideoObjectMsg& msg);
    virtual const char* WholeStateTrace() const { return "\n CTECommonVidObj  KwNull called"; }

    // The keyword's parameter, never null.
    CKWParam& ParamOf(std::uint8_t keyword) const { return *m_kwParams[keyword]; }
    template <typename T, typename... Args>
    T* Make(Args&&... args)
    {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* param = owned.get();
        m_owned.push_back(std::move(owned));
        return param;
    }

    void actuate3DSourceParams(CVideoObjectMsg& msg);
    void actuate3DTargetParams(CVideoObjectMsg& msg);
    void check3DSourceParams(CVideoObjectMsg& msg);
    void check3DTargetParams(CVideoObjectMsg& msg);
    void feedback3DSourceParams(CVideoObjectMsg& msg);
    void feedback3DTargetParams(CVideoObjectMsg& msg);
    void writeValsToTransInfo();
    void updateSourceTargetParameters();
    void SetPerspectiveDefault(float z);
    // The vectors of the target view in the order of its answer block.
    std::array<LeVectorF3*, 6> TargetViewVectors() const;

    // The whole record and its transform part.
    CTEBasicDataPlusUserView* m_pStateData = nullptr;
    std::uint8_t* m_pBuffer = nullptr;
    ByteSpan m_stateImage;  // what keyword 0 answers

    std::vector<CKWParam*> m_kwParams;
    std::vector<CTLLevelBindData> m_bindData;
    std::vector<CKWParam*> m_sourceParams;
    std::vector<CKWParam*> m_targetParams;
    CKWParamVectorF4* mSizeLocateParam = nullptr;
    CKWParamVectorF3* mLocateAxisParam = nullptr;
    CKWParamQuaternion* mRotateParam = nullptr;
    CKWParamOpByMode* mSetDefaultsParam = nullptr;
    CKWParamVectorF3Perspective* mPerspectiveParam = nullptr;
    std::int16_t m_aspectState = kVideoAspect4x3;  // the bank's format, an eVideoAspect

    // What the calculation reads, and what it leaves.
    CTETransInfo mTransInfo;
    CTERefData mRefData;
    CMatrixF3x3 mSpinRotateInverse;
    std::array<float, 3> mRotateEuler{};  // in turns; not stored
    std::array<Le<float>, 10> m3DSourceParamsBlock{};
    std::array<Le<float>, 18> m3DTargetParamsBlock{};
    bool mViewChanged = false;
    bool mViewFeedbackDue = false;
    bool mDirtyFromRecall = false;
    bool mRecallFeedbackDue = false;
    bool mLocateSourceChanged = false;
    bool mLocateTargetChanged = false;
    bool mLocateAxisSourceChanged = false;
    bool mLocateAxisTargetChanged = false;
    bool mRotateEulerIsChanged = false;
    bool m_bGangActive = true;            // global levels are always ganged
    bool m_defaultsWhenForwarded = true;  // a channel's defaults come by its own actuation only
    bool m_clearRequested = false;        // the frame has asked the keywords for their defaults
    std::uint8_t m_bApplyEditToAllXFormPaths = 0;

private:
    std::vector<std::unique_ptr<CKWParam>> m_owned;
    CTEBasicDataPlusUserView m_standIn;  // while the state area has no room
};

}  // namespace mixer
