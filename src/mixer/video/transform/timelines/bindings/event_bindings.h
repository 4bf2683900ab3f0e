// Two bindings whose value holds from keyframe to keyframe and which also signal their parameter whenever the
// play position reaches or passes a keyframe, or leaves or re-enters the line: a byte that counts a strobe
// while it is set to strobe on keyframes, and a flag that counts events and says when the position stands on
// a keyframe.
#pragma once

#include "mixer/video/transform/timelines/bindings/tl_bind.h"

namespace mixer {

class TTLBindKeyframeEvent : public CTLBind
{
public:
    void interpolate(const CInterpStatePayload& state) override;
    bool compareAndModify(const CKFModifyPayload& payload) override;
    void getKFValue(std::uint8_t* keyframe) override;
    void getSnapKFValue(std::uint8_t* keyframe, CTLSnapIF* snapshot) override;
    void showKFVal(const std::uint8_t* keyframe, std::int16_t size) const override;

protected:
    TTLBindKeyframeEvent(const CTLDataID& id, CVideoObject* object, std::int16_t index, eTLBindDataType type,
                         CKWParam* param)
        : CTLBind(id, object, 1, index, type, param, nullptr)
    {
    }
    TTLBindKeyframeEvent(const TTLBindKeyframeEvent&) = default;

    bool IsEvent() const { return mType == eTLBindDataType::kTLBoolEventOnKeyframeType; }
    std::uint8_t LiveByte() const;
    const std::uint8_t* SnapByte(CTLSnapIF* snapshot) const;

    const std::uint8_t* mLastKF = nullptr;
    float mLastFraction = 0;
    bool mLastOutOfRange = true;
};

class CTLBindByteStrobeOnKeyframe final : public TTLBindKeyframeEvent
{
public:
    CTLBindByteStrobeOnKeyframe(const CTLDataID& id, CVideoObject* object, std::int16_t index,
                                CKWParam* param)
        : TTLBindKeyframeEvent(id, object, index, eTLBindDataType::kTLByteStrobeOnKeyframeType, param)
    {
    }
    CTLBind* newCopy(const CTLBind* from) const override;
    bool compare(CTLSnapIF* snapshot) override;
};

class CTLBindBoolEventOnKeyframe final : public TTLBindKeyframeEvent
{
public:
    CTLBindBoolEventOnKeyframe(const CTLDataID& id, CVideoObject* object, std::int16_t index, CKWParam* param)
        : TTLBindKeyframeEvent(id, object, index, eTLBindDataType::kTLBoolEventOnKeyframeType, param)
    {
    }
    CTLBind* newCopy(const CTLBind* from) const override;
    bool compare(CTLSnapIF* snapshot) override;
};

}  // namespace mixer
