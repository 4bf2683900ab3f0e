// The transform of one channel for one field: from the transform values of the channel and of its global
// level to one matrix, which side faces the viewer, whether the picture is on screen, and the result record
// for the channel's keyer. The manager owns sixteen and runs each once a field in the periodic task, under
// the video-object lock, after the objects have written their records for the field.
#pragma once

#include "mixer/video/transform/calc/matrix4x4.h"
#include "mixer/video/transform/calc/te_calc_records.h"
#include "mixer/video/transform/calc/te_ll.h"

#include <array>
#include <cstdint>

namespace mixer {

// Which side of a picture is nearer the eye.
enum eTENearSide : std::int16_t
{
    kNearSideFront = 0,
    kNearSideBack = 1,
    kNearSideEdgeOn = 2,
    kNearSideNotComputed = 3,
};

// What the first three calculators leave for the shell's showEC.
struct CTestInfo
{
    CMat4x4 mResult;
    std::array<double, 4> mPictCenter{};
    std::array<double, 4> mNormal{};
    std::int16_t FrontOfCubeNearSide = kNearSideNotComputed;
    std::int16_t BackOfCubeNearerSide = kNearSideNotComputed;
};

inline constexpr int kTestInfoChannels = 3;
extern std::array<CTestInfo, kTestInfoChannels> gTestInfo;

// The eye distances of the two screen formats, in screen units.
inline constexpr double kPerspectiveDistance4x3 = 16.666667;
inline constexpr double kPerspectiveDistance16x9 = 60.97561;
// The softness of a crop edge that the operator has not softened.
inline constexpr float kDefaultCropSoftness = 0.004975F;

class CTECalc
{
public:
    CTECalc();

    void AssignTEtoController(const CTEPayload* payload);
    void ReleaseTEtoController();
    void setChannelId(std::int16_t id) { mChannelId = id; }

    bool hasChannelRecord() const { return mpCurrentTransInfo != nullptr; }

    void CalcTEResults();
    const CTELL& getTELLref() const { return mTELL; }

    void dumpResults() const {}
    void test() const {}
    bool isChanged() const { return true; }

    // Whether the projected picture meets the screen of the channel's format.
    bool calcOnScreenTally() const;
    const CMatrix4x4& resultMatrix() const { return mResult; }

private:
    void inputLocaleValues();
    void inputGlobalValues();
    void buildResult();
    CMatrix4x4 localProduct() const;
    CMatrix4x4 globalProduct() const;
    void calcNearSide();
    void outputResults();
    void fillTELL();
    void outputResultsToLocaleTERef();
    void outputResultsToGlobalTERef();

    CTETransInfo* mpCurrentTransInfo = nullptr;
    CTETransInfo* mpGlobalTransInfo = nullptr;
    CTEFrills* mpFrills = nullptr;
    CTERefData* mpLocaleTERef = nullptr;
    CTERefData* mpGlobalTERef = nullptr;

    CTELL mTELL;

    CMatrix4x4Scale mScale;
    CMatrix4x4SkewXY mSkew;
    CMatrix4x4Translate mAxisTranslate;
    CMatrix4x4Spin mSpinTarget;
    CMatrix4x4Spin mSpinSource;
    CMatrix4x4Rotate mRotate;
    CMatrix4x4Translate mLocate;
    CMatrix4x4 mResult;

    CMatrix4x4Perspective mPerspective;
    std::array<double, 3> mEye{0.0, 0.0, kPerspectiveDistance4x3};
    double mPerspectiveDistance = kPerspectiveDistance4x3;

    CMatrix4x4Scale mGlobalScale;
    CMatrix4x4Translate mGlobalAxisTranslate;
    CMatrix4x4Spin mGlobalSpinSource;
    CMatrix4x4Spin mGlobalSpinTarget;
    CMatrix4x4Rotate mGlobalRotate;
    CMatrix4x4Translate mGlobalLocate;
    CMatrix4x4Translate mPostLocate;

    CMatrix4x4 mLocalMatrix;
    CMatrix4x4 mGlobalMatrix;

    // Clear only after nearer-side code 1, when the picture's normal points away from the eye: then its back
    // faces the viewer. Set for the front and edge-on.
    bool mBackSide = true;
    bool mBlank = false;
    bool mGlobalOn = false;
    bool mGlobalChanged = true;
    std::int32_t mAspectType = kAspect4x3;
    std::array<float, 4> mGlobalRotateCache{0.0F, 0.0F, 0.0F, 1.0F};
    std::int16_t mChannelId = 0;

    // Of the last field, for the test records.
    std::array<double, 4> mCenter{};
    std::array<double, 4> mNormal{};
    std::int16_t mSide = kNearSideNotComputed;
    std::int16_t mSide2 = kNearSideNotComputed;
};

}  // namespace mixer
