// The parameters that every transform level has: keywords 1 to 14 and 16, the lists behind the source and
// target views, and the first twelve timeline bindings. Timeline files store the binding indices, so the
// order of the bindings is fixed.
#include "mixer/video/transform/levels/te_common_vid_obj.h"

namespace mixer {
namespace {

using Kw = TECommonKeyword;
using Type = eTLBindDataType;

constexpr CVectorF3 kZero3{0, 0, 0};
constexpr CVectorF3 kMin3{kFMin, kFMin, kFMin};
constexpr CVectorF3 kMax3{kFMax, kFMax, kFMax};

std::uint8_t KwNumber(Kw keyword)
{
    return static_cast<std::uint8_t>(keyword);
}

}  // namespace

// Binds the parameters to the record m_pStateData points at now, so Init must choose the record
// first; a later change of the pointer would leave them on the old one.
void CTECommonVidObj::initKWParams()
{
    CTEBasicDataPlusUserView& view = *m_pStateData;
    CTEBasicData& basic = view.mBasic;

    m_kwParams[KwNumber(Kw::EnabledState)] = Make<CKWParamUInt32>(basic.mEnabledState, 0U, 0U, 1U);
    m_kwParams[KwNumber(Kw::Source3D)] = Make<CKWParamIndexed>(
        kSourceEntries, static_cast<std::int16_t>(sizeof m3DSourceParamsBlock), m3DSourceParamsBlock.data());
    m_kwParams[KwNumber(Kw::Target3D)] = Make<CKWParamIndexed>(
        kTargetEntries, static_cast<std::int16_t>(sizeof m3DTargetParamsBlock), m3DTargetParamsBlock.data());
    // The order must follow the keyword numbers 4 to 13, because the loop below derives the
    // keyword from the position: mPostPath at 9 becomes keyword 13.
    CTLPathTCB* const paths[] = {&basic.mLocatePath,      &basic.mRotatePath,      &basic.mSpinXSourcePath,
                                 &basic.mSpinYSourcePath, &basic.mSpinZSourcePath, &basic.mSpinXTargetPath,
                                 &basic.mSpinYTargetPath, &basic.mSpinZTargetPath, &basic.mPerspectivePath,
                                 &basic.mPostPath};
    CKWParamPathTCB* pathParams[std::size(paths)]{};
    for (std::size_t i = 0; i < std::size(paths); ++i) {
        const auto keyword = static_cast<std::uint8_t>(KwNumber(Kw::LocatePath) + i);
        pathParams[i] = Make<CKWParamPathTCB>(*paths[i], keyword);
        m_kwParams[keyword] = pathParams[i];
    }
    // The flag lives in the object and not in the record, so the state image of keyword 0 does not
    // carry it.
    m_kwParams[KwNumber(Kw::ApplyEditToAllXFormPaths)] =
        Make<CKWParamBool>(m_bApplyEditToAllXFormPaths, false);
    // Kept in a member too, because the owner reads the requested mode from it when the keyword is
    // actuated. Keyword 15 gets nothing here and stays on the placeholder.
    mSetDefaultsParam = Make<CKWParamOpByMode>(0);
    m_kwParams[KwNumber(Kw::SetDefaults)] = mSetDefaultsParam;

    // The base is the number of the parameter's first entry less one: source entry 8 gets 7,
    // target entry 10 gets 9.
    const auto one = [this](Le<float>& value, float def, float min, float max, int base) {
        return Make<CKWParamVectorF1>(One(value), def, min, max, static_cast<std::uint8_t>(base), false);
    };

    // The nulls are only a filler: entries 0 to 13 are all assigned below.
    m_sourceParams.assign(kSourceEntries, nullptr);
    m_sourceParams[0] = Make<CKWParam>();
    m_sourceParams[1] = one(basic.mSize, 1.0F, 0.0F, kFMax, 0);
    for (int i = 0; i < 3; ++i) {
        m_sourceParams[2 + i] = one(view.mLocateSource[i], 0.0F, kFMin, kFMax, 1 + i);
        m_sourceParams[5 + i] = one(view.mLocateAxisSource[i], 0.0F, kFMin, kFMax, 4 + i);
        m_sourceParams[8 + i] = one(basic.mSpinSource[i], 0.0F, kFMin, kFMax, 7 + i);
    }
    // One vector parameter serves three entries. Source and target rotation share mRotateEuler, so
    // both views work on the same angles.
    auto* sourceEuler = Make<CKWParamVectorF3>(mRotateEuler, kZero3, kMin3, kMax3, 10, false);
    for (int i = 11; i <= 13; ++i) {
        m_sourceParams[i] = sourceEuler;
    }

    m_targetParams.assign(kTargetEntries, nullptr);
    m_targetParams[0] = Make<CKWParam>();
    for (int i = 0; i < 3; ++i) {
        m_targetParams[1 + i] = one(view.mLocateTarget[i], 0.0F, kFMin, kFMax, i);
        m_targetParams[4 + i] = one(view.mLocateAxisTarget[i], 0.0F, kFMin, kFMax, 3 + i);
        m_targetParams[7 + i] = one(basic.mSpinTarget[i], 0.0F, kFMin, kFMax, 6 + i);
    }
    auto* targetEuler = Make<CKWParamVectorF3>(mRotateEuler, kZero3, kMin3, kMax3, 9, false);
    // Starts with the 4:3 default; SetPerspectiveDefault swaps in another z when the bank's format
    // calls for it.
    mPerspectiveParam = Make<CKWParamVectorF3Perspective>(
        basic.mPerspective, CVectorF3(0, 0, vIZAspect4x3PerspectiveZDefault),
        CVectorF3(kFMin, kFMin, vIZPerspectiveMin), CVectorF3(kFMax, kFMax, vIZPerspectiveMax), 12, false);
    m_aspectState = kVideoAspect4x3;  // belongs to the default just given
    auto* post = Make<CKWParamVectorF3>(basic.mPostLocate, CVectorF3(0, 0, 1), CVectorF3(kFMin, kFMin, 0.0F),
                                        CVectorF3(kFMax, kFMax, 100.0F), 15, false);
    for (int i = 0; i < 3; ++i) {
        m_targetParams[10 + i] = targetEuler;
        m_targetParams[13 + i] = mPerspectiveParam;
        m_targetParams[16 + i] = post;
    }

    // This parameter and the next two serve the bindings and are put in neither the keyword table
    // nor the view lists. Size and locate go as one vector, so a single path animates the four
    // values together.
    mSizeLocateParam = Make<CKWParamVectorF4>(basic.SizeLocate(), CVectorF4(1, 0, 0, 0),
                                              CVectorF4(0.0F, kFMin, kFMin, kFMin),
                                              CVectorF4(kFMax, kFMax, kFMax, kFMax), 0, false);
    mLocateAxisParam = Make<CKWParamVectorF3>(basic.mLocateAxis, kZero3, kMin3, kMax3, 0, false);
    // The timeline animates the quaternion in the record, while the view lists offer the Euler
    // angles, which are not stored.
    mRotateParam = Make<CKWParamQuaternion>(basic.mRotate, 9);

    const auto path = [&](Kw keyword) { return pathParams[KwNumber(keyword) - KwNumber(Kw::LocatePath)]; };
    // Copies the pointer out of the table, so Init has to set keyword 0 before this runs. A
    // snapshot has no path.
    m_bindData[0] = {0, 0, Type::kTLSnapshotType, 0, m_kwParams[0], nullptr};
    m_bindData[1] = {2, 2, Type::kTLFloat4XWPathType, 0, mSizeLocateParam, path(Kw::LocatePath)};
    m_bindData[2] = {3, 4, Type::kTLFloat3XWPathType, 0, mLocateAxisParam, path(Kw::LocatePath)};
    // Spin axes pair up by offset: for i = 1, binding 4 takes source entry 9 with the path of
    // keyword 7, and binding 7 takes target entry 8 with the path of keyword 10.
    for (int i = 0; i < 3; ++i) {
        const auto source = static_cast<std::uint8_t>(8 + i);
        const auto target = static_cast<std::uint8_t>(7 + i);
        m_bindData[3 + i] = {
            2, source, Type::kTLFloatXWPathType, 0, m_sourceParams[source], pathParams[2 + i]};
        m_bindData[6 + i] = {
            3, target, Type::kTLFloatXWPathType, 0, m_targetParams[target], pathParams[5 + i]};
    }
    m_bindData[9] = {3, 10, Type::kTLFloatQuatWPathType, 0, mRotateParam, path(Kw::RotatePath)};
    m_bindData[10] = {3, 13, Type::kTLFloat3XWPathType, 0, mPerspectiveParam, path(Kw::PerspectivePath)};
    m_bindData[11] = {3, 16, Type::kTLFloat3XWPathType, 0, post, path(Kw::PostPath)};
}

}  // namespace mixer
