// The store that gives a keyer its far shadow. This frame has no such hardware, so every drive is empty.
#pragma once

#include "mixer/base/time/video_standard.h"
#include "mixer/core/objects/cmd_dest_obj.h"
#include "mixer/core/objects/object.h"

namespace mixer {

class CFarShadow : public CObject
{
public:
    virtual bool Init(_TCmdDestObj /*keyer*/) { return true; }
    virtual void InitHardware(EVideoStandard) {}
    virtual void SetVideoStandard(EVideoStandard) {}
};

class CShadowStoreDriver : public CFarShadow
{
public:
    CShadowStoreDriver() { m_debugMask = 0xFFF0; }

    const char* GetName() const override { return "SHADOWSTORE"; }
    bool OnShowState() override { return true; }

    void DriveShadowStorePosition(std::int16_t /*x*/, std::int16_t /*y*/, bool /*on*/) {}
    void DriveTriggerDSP() {}
    void ShadowStoreDriver() {}
};

}  // namespace mixer
