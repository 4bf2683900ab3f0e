// What the bank control and the transform engine see of a keyer. They ask the keyer's GetInterface for
// kInterfaceId and cast the answer to the class of that number. Called under the video-object lock.
#pragma once

#include "mixer/core/objects/video_input_number.h"

#include <cstdint>

namespace mixer {

// For the bank's transition, and for the transform-engine channel that can take over a keyer's sources (VOV).
class CKeyTransiIfc
{
public:
    static constexpr int kInterfaceId = 0x4C77D6;

    virtual ~CKeyTransiIfc() = default;

    virtual void SetVovFlag(bool on) = 0;
    virtual void SetSources(CVideoInputNumber fill, CVideoInputNumber key) = 0;
    virtual void MaskOn(bool /*on*/) {}
    virtual void MaskSize(std::uint32_t /*size*/) {}
};

// For an external effects device that returns its picture through the bank's fourth keyer.
class CKey4DveIfc
{
public:
    static constexpr int kInterfaceId = 0x19138;

    virtual ~CKey4DveIfc() = default;

    virtual void SetClip(std::int16_t clip) = 0;
    virtual void SetGain(std::int16_t gain) = 0;
    virtual void SetDveFillSrc(EVideoInputNumber input) = 0;
    virtual void SetDveKeySrc(EVideoInputNumber input) = 0;
    virtual void SetKeyToDveReturnMode(bool on) { m_dveReturnMode = on; }

protected:
    std::int16_t m_dveClip = 2048;
    std::int16_t m_dveGain = 0;
    EVideoInputNumber m_dveFillSource = kBlackInput;
    EVideoInputNumber m_dveKeySource = kBlackInput;
    bool m_dveReturnMode = false;
};

}  // namespace mixer
