// A binding ties one parameter of a transform object to the keyframes of the timelines. Each level keeps one
// template per parameter that its object offers, in the object's order; a keyframe line binds a parameter by
// copying the template once the live value first differs from the line's snapshot, and from then on calls
// the copy: every field to interpolate, on capture and fill-in of keyframes, and on edits. A binding owns
// nothing: object, parameters and keyframe buffers belong to others. Called under the level's mutex and the
// video-object lock.
#pragma once

#include "mixer/base/le.h"
#include "mixer/video/transform/timelines/records/payloads.h"
#include "mixer/video/transform/timelines/records/tl_data_id.h"

#include <cstdint>

namespace mixer {

class CKWParam;
class CKWParamPathTCB;
class CTLSnapIF;
class CVideoObject;

// What the bound object says a parameter is; the level makes the binding class that serves it.
enum class eTLBindDataType : int
{
    kTLUnknownType = 0,
    kTLVoidType = 1,
    kTLBoolType = 2,
    kTLByteType = 3,
    kTLInt8Type = 4,   // no binding serves it
    kTLInt16Type = 5,  // no binding serves it
    kTLUInt16Type = 6,
    kTLUInt32Type = 7,
    kTLFloatType = 8,
    kTLFloatXWPathType = 9,
    kTLFloat2XWPathType = 10,
    kTLFloat3XWPathType = 11,
    kTLFloat4XWPathType = 12,
    kTLFloatQuatWPathType = 13,
    kTLSnapshotType = 14,
    kTLByteStrobeOnKeyframeType = 15,
    kTLBoolEventOnKeyframeType = 16,
};

// The path type that a path binding keeps in each keyframe.
enum eTLPathType : std::int32_t
{
    kTLPathLinear = 0,
    kTLPathEased = 1,  // zero derivatives at the keyframe
    kTLPathCurve = 2,
    kTLPathEasedPause = 3,  // eased, with a keyframe stop on it
    kTLPathCurvePause = 4,  // curve, with a keyframe stop on it
    kTLPathNone = 5,        // a keyframe without a path
};

enum eTLBindState : int
{
    kTLBindCreated = 0,     // a template in a level's list
    kTLBindNewlyAdded = 1,  // in the keyframe being inserted, not yet in the line's older keyframes
    kTLBindBound = 2,       // in every keyframe of the line
};

// A binding in a timeline file: the index of its template in the level's list.
struct CTLBindFileStorage
{
    Le<std::int16_t> mBindIndex = -1;
    Le<std::int16_t> mSpare = 0;
};
static_assert(Record<CTLBindFileStorage> && sizeof(CTLBindFileStorage) == 4);

class CTLBind
{
public:
    virtual ~CTLBind() = default;

    // A new binding of the same class, copied from `from` (the template itself), unbound.
    virtual CTLBind* newCopy(const CTLBind* from) const;
    // Writes the value for the line's present time into the parameter and marks its feedback.
    virtual void interpolate(const CInterpStatePayload& state);
    // Whether the binding keeps tangents in its keyframe bytes.
    virtual bool usesDerivatives() const { return false; }
    virtual void calcDerivatives(CCalcDerivPayload& payload);
    virtual std::int32_t readPathTypeFromKeyframeData(const CCalcDerivPayload& payload) const;
    // True when the live value equals the snapshot's.
    virtual bool compare(CTLSnapIF* snapshot);
    // Carries an edit of one keyframe over to the target; true when the target changed.
    virtual bool compareAndModify(const CKFModifyPayload& payload);
    // The live state into the snapshot, and back (the snapshot binding only).
    virtual void get(CTLSnapIF* snapshot);
    virtual void set(CTLSnapIF* snapshot);
    // The live value, or the snapshot's, into a keyframe at this binding's offset.
    virtual void getKFValue(std::uint8_t* keyframe);
    virtual void getSnapKFValue(std::uint8_t* keyframe, CTLSnapIF* snapshot);
    // Remembers how far the live value lies from the keyframe where a relative run starts.
    virtual void calcZeroPoint(const std::uint8_t* /*keyframe*/) {}
    virtual void showKFVal(const std::uint8_t* keyframe, std::int16_t size) const;
    virtual std::int16_t getBindIndexForFileLoad(std::int16_t index) const;
    virtual void dump() const;

    eTLBindDataType getDataType() const { return mType; }
    const CTLDataID& getDataID() const { return mDataID; }
    std::int16_t getOffset() const { return mKFOffset; }
    void setOffset(std::int16_t offset) { mKFOffset = offset; }
    eTLBindState getBindingState() const { return mState; }
    void setBindingState(eTLBindState state) { mState = state; }
    std::int16_t getBindIndexForFileSave() const { return mBindIndex; }
    CVideoObject* getpCWB() { return mpObject; }
    const CVideoObject* getpCWB() const { return mpObject; }
    std::int16_t getKFMemSize() const { return mKFMemSize; }
    CKWParam* getKWParam() const { return mpKWParam; }

protected:
    CTLBind(const CTLDataID& id, CVideoObject* object, std::int16_t kfMemSize, std::int16_t bindIndex,
            eTLBindDataType type, CKWParam* param, CKWParamPathTCB* path);
    // A copy starts unbound, like a new binding.
    CTLBind(const CTLBind& other);
    CTLBind& operator=(const CTLBind&) = delete;

    // Where the parameter's value lies in a snapshot of the object's data block; null when it cannot.
    const std::uint8_t* SnapValue(CTLSnapIF* snapshot, const CKWParam* param, int size) const;
    // Marks the parameter's keyword for feedback.
    void MarkFeedback(std::uint8_t keyword) const;
    // The binding's bytes in a keyframe buffer.
    template <typename Buffer>
    Buffer* At(Buffer* keyframe) const
    {
        return keyframe + mKFOffset;
    }

    CTLDataID mDataID;
    std::int16_t mKFOffset = -1;
    eTLBindDataType mType = eTLBindDataType::kTLUnknownType;
    eTLBindState mState = kTLBindCreated;
    CVideoObject* mpObject = nullptr;
    CKWParam* mpKWParam = nullptr;
    CKWParamPathTCB* mpKWPath = nullptr;
    std::int16_t mBindIndex = 0;
    std::int16_t mKFMemSize = 0;
};

}  // namespace mixer
