// The geometric transform of one transform level (a global level or a channel): size, locate, axis, spins,
// perspective, post-locate, rotation and their ten paths, with the source and target view values that the
// panels edit in front of it. The record lies in the state area, so it is a stored and wire format: 296
// bytes, 60 of view and 236 of transform. Keyword parameters are bound to its fields; the calculation reads
// it every field. Used under the video-object lock.
#pragma once

#include "mixer/video/transform/calc/te_constants.h"
#include "mixer/video/transform/records/te_vectors.h"
#include "mixer/video/transform/records/tl_path_tcb.h"

#include <cstddef>
#include <cstdint>

namespace mixer {

struct CTEBasicData
{
    Le<float> mSize = 1.0F;  // the same factor for x, y and z
    LeVectorF3 mLocate{};
    LeVectorF3 mLocateAxis{};
    LeVectorF3 mSpinSource{};  // in turns
    LeVectorF3 mSpinTarget{};  // in turns
    LeVectorF3 mPerspective{0.0F, 0.0F, vIZAspect4x3PerspectiveZDefault};
    LeVectorF3 mPostLocate{0.0F, 0.0F, 1.0F};
    LeQuat mRotate{0.0F, 0.0F, 0.0F, 1.0F};
    Le<std::uint32_t> mEnabledState = 0U;
    CTLPathTCB mLocatePath;  // size, locate and locate axis
    CTLPathTCB mRotatePath;
    CTLPathTCB mSpinXSourcePath;
    CTLPathTCB mSpinYSourcePath;
    CTLPathTCB mSpinZSourcePath;
    CTLPathTCB mSpinXTargetPath;
    CTLPathTCB mSpinYTargetPath;
    CTLPathTCB mSpinZTargetPath;
    CTLPathTCB mPerspectivePath;
    CTLPathTCB mPostPath;

    // Size and locate as four floats in a row, as one timeline value animates them.
    std::span<Le<float>, 4> SizeLocate() { return std::span<Le<float>, 4>(&mSize, 4); }
};
static_assert(Record<CTEBasicData> && sizeof(CTEBasicData) == 236);
static_assert(offsetof(CTEBasicData, mLocate) == 4 && offsetof(CTEBasicData, mRotate) == 76);
static_assert(offsetof(CTEBasicData, mEnabledState) == 92 && offsetof(CTEBasicData, mLocatePath) == 96);
static_assert(offsetof(CTEBasicData, mPostPath) == 222);

struct CTEBasicDataPlusUserView
{
    LeVectorF3 mLocateSource{};
    LeVectorF3 mLocateAxisSource{};
    LeVectorF3 mLocateTarget{};
    LeVectorF3 mLocateAxisTarget{};
    LeVectorF3 mRotateTarget{};  // mRotate as Euler angles about x, y and z, in turns
    CTEBasicData mBasic;

    static constexpr std::size_t kUserViewSize = 60;

    void dump() const;
};
static_assert(Record<CTEBasicDataPlusUserView> && sizeof(CTEBasicDataPlusUserView) == 296);
static_assert(offsetof(CTEBasicDataPlusUserView, mBasic) == CTEBasicDataPlusUserView::kUserViewSize);

// Prints a path as the dumps of the transform records do: tension, continuity, bias, type and hold.
void DumpPath(const char* label, const CTLPathTCB& path);

}  // namespace mixer
