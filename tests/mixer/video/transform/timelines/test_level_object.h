// A small transform-like object for the timeline tests: a record with a 3-vector and a float on paths, a
// 16-bit count, a flag, a strobe byte and a rotation, each behind the keyword parameter that a channel would
// use, and the snapshot parameter over the whole record. It lists its bindings as the transform objects do.
#pragma once

#include "mixer/core/objects/video_object.h"
#include "mixer/video/transform/parameters/kw_param_constrained.h"
#include "mixer/video/transform/parameters/kw_param_rotation.h"
#include "mixer/video/transform/parameters/kw_param_scalars.h"
#include "mixer/video/transform/parameters/kw_param_vector.h"
#include "mixer/video/transform/records/tl_path_tcb.h"
#include "mixer/video/transform/timelines/bindings/tl_bind.h"
#include "mixer/video/transform/timelines/records/tl_data_id.h"

#include <array>
#include <memory>
#include <vector>

namespace mixer::test_tl {

struct TTestRecord
{
    std::array<Le<float>, 3> position{};
    CTLPathTCB positionPath;
    std::array<Le<float>, 1> size{};
    CTLPathTCB sizePath;
    Le<std::uint16_t> count;
    std::uint8_t flag = 0;
    std::uint8_t strobe = 0;
    std::array<Le<float>, 4> rotation{Le<float>(0), Le<float>(0), Le<float>(0), Le<float>(1)};
    CTLPathTCB rotationPath;
};
static_assert(Record<TTestRecord>);

enum TestBinding : int
{
    kSnapshot = 0,
    kPosition = 1,
    kSize = 2,
    kCount = 3,
    kFlag = 4,
    kStrobe = 5,
    kRotation = 6,
};

class CTestLevelObject : public CVideoObject
{
public:
    struct Row
    {
        std::uint8_t keyword;
        eTLBindDataType type;
        CKWParam* value;
        CKWParam* path;
    };

    CTestLevelObject()
        : mSnapshot(reinterpret_cast<std::uint8_t*>(&record), sizeof(record)),
          mPosition(record.position, {0, 0, 0}, {-1000, -1000, -1000}, {1000, 1000, 1000}, 0, false),
          mPositionPath(record.positionPath, 11), mSize(record.size, 0, -1000, 1000, 0, false),
          mSizePath(record.sizePath, 13), mCount(record.count, 0, 0, 60000, false), mFlag(record.flag, false),
          mStrobe(record.strobe, 0, 0, 3, false), mRotation(record.rotation, 0),
          mRotationPath(record.rotationPath, 21)
    {
        rows = {{0, eTLBindDataType::kTLSnapshotType, &mSnapshot, nullptr},
                {10, eTLBindDataType::kTLFloat3XWPathType, &mPosition, &mPositionPath},
                {12, eTLBindDataType::kTLFloatXWPathType, &mSize, &mSizePath},
                {14, eTLBindDataType::kTLUInt16Type, &mCount, nullptr},
                {15, eTLBindDataType::kTLBoolType, &mFlag, nullptr},
                {16, eTLBindDataType::kTLByteStrobeOnKeyframeType, &mStrobe, nullptr},
                {20, eTLBindDataType::kTLFloatQuatWPathType, &mRotation, &mRotationPath}};
        m_bindingCount = static_cast<std::int16_t>(rows.size());
    }

    bool Init(_TCmdDestObj cdCo, CVideoState* /*state*/) override { return CVideoObject::Init(cdCo); }

    void* getBuffer() override { return &record; }
    int getFirstBinding(CTLDataID& id, eTLBindDataType& type, CKWParam*& value) override
    {
        CKWParam* path = nullptr;
        return getNextBinding(id, type, -1, value, path);
    }
    int getNextBinding(CTLDataID& id, eTLBindDataType& type, std::int16_t last, CKWParam*& value,
                       CKWParam*& path) override
    {
        const int next = last + 1;
        if (next < 0 || next >= static_cast<int>(rows.size())) {
            return -2;
        }
        const Row& row = rows[static_cast<std::size_t>(next)];
        id.setKW(row.keyword);
        type = row.type;
        value = row.value;
        path = row.path;
        return next;
    }
    int getBindIndexForFileLoad(std::int16_t index) override { return index; }

    void SetPosition(float x, float y, float z) { mPosition = CVectorF3(x, y, z); }
    void SetSize(float size) { record.size[0] = size; }
    CVectorF3 Position() const { return {record.position[0], record.position[1], record.position[2]}; }
    float Size() const { return record.size[0]; }
    std::uint16_t StrobeCount() const { return mStrobe.StrobeCounter(); }

    TTestRecord record;
    std::vector<Row> rows;

private:
    CKWParamSnapshot mSnapshot;
    CKWParamVectorF3 mPosition;
    CKWParamPathTCB mPositionPath;
    CKWParamVectorF1 mSize;
    CKWParamPathTCB mSizePath;
    CKWParamUInt16 mCount;
    CKWParamBool mFlag;
    CKWParamByteEnumStrobeOnKeyframe mStrobe;
    CKWParamQuaternion mRotation;
    CKWParamPathTCB mRotationPath;
};

}  // namespace mixer::test_tl
