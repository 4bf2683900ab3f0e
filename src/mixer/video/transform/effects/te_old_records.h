// The records of the first effect files, a raw snapshot of 3,728 bytes, and their conversion into today's
// channel and basic records. Read only when such a file arrives. Plain data; no lock.
#pragma once

#include "mixer/base/le.h"
#include "mixer/video/transform/master/te_master_records.h"
#include "mixer/video/transform/records/te_basic_data.h"
#include "mixer/video/transform/records/te_keyer_data.h"

#include <array>

namespace mixer {

// Every vector has a fourth float, which nothing reads.
struct old_CTEBasicData
{
    using Vector = std::array<Le<float>, 4>;

    Le<float> mSize;
    Vector mLocate{};
    Vector mLocateAxis{};
    Vector mSpinSource{};
    Vector mSpinTarget{};
    Vector mPerspective{};
    Vector mPostLocate{};
    Vector mRotate{};
    Le<std::uint32_t> mReserved;
    Le<std::uint32_t> mEnabledState;
    std::array<CTLPathTCB, 10> mPaths{};
};
static_assert(Record<old_CTEBasicData> && sizeof(old_CTEBasicData) == 264);

struct old_CTEKeyerData
{
    std::array<std::uint8_t, 8> mFlags{};
    Le<std::uint32_t> mFrontVideoSource;
    Le<std::uint32_t> mFrontVideoKey;
    Le<std::uint32_t> mBackVideoSource;
    Le<std::uint32_t> mBackVideoKey;
    Le<std::uint16_t> mChannelPriority;
    Le<std::uint16_t> mReservedWord;
    CTEKeyerFrameParams mFrameParams;  // skew to crop softness: thirteen floats
    std::array<std::uint8_t, 493> mRest{};
};
static_assert(Record<old_CTEKeyerData> && sizeof(old_CTEKeyerData) == 573);

struct old_CTEChannelWBDataAll
{
    std::array<Le<std::uint32_t>, 3> mWords{};
    old_CTEBasicData mBasic;
    old_CTEKeyerData mKeyer;
};
static_assert(Record<old_CTEChannelWBDataAll> && sizeof(old_CTEChannelWBDataAll) == 849);

struct old_CTESnapshotMem
{
    CTEMasterRegHdr mHeader;
    std::array<Le<std::uint32_t>, 3> mWords{};
    old_CTEBasicData mMaster;
    std::array<old_CTEChannelWBDataAll, 4> mChannels{};
};
static_assert(Record<old_CTESnapshotMem> && sizeof(old_CTESnapshotMem) == 3728);

// The paths of `to` are left as they are.
void copyOldBasicDataToNewBasicData(CTEBasicData& to, const old_CTEBasicData& from);
// Paths and the advanced keyer record keep what they hold.
void copyOldChAllToNewChAll(CTEChannelWBDataAll& to, const old_CTEChannelWBDataAll& from);

}  // namespace mixer
