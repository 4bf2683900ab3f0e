// A wipe object of this frame: it adds the work of each field, and the values that a memory may dissolve.
// Its subclasses choose the driver.
#pragma once

#include "mixer/video/wipe/object/wipe_base.h"

namespace mixer {

class TLogMatte;

class CWipe : public CWipeBase
{
public:
    int PrepareInterpolation(CVideoObjectInterpolator* interpolator) override;

    // The border takes the transition's own matte, so there is none to route.
    void AssignBorderMatte(TLogMatte*) {}
    void DeAssignBorderMatte(TLogMatte*) {}
    void DeAssignAllMattes() {}

private:
    void RegisterAutoRotation() override;
    void XTick();
    void AdvanceRotation();
    bool ModulationRuns() const;
};

// One of a bank's two wipes for transitions.
class CComplexWipeVO final : public CWipe
{
private:
    std::unique_ptr<CWipeDriver> NewWipeDriver(_TCmdDestObj cdCo) override;
};

// The pattern of one keyer.
class CKeyerWipeVO final : public CWipe
{
private:
    std::unique_ptr<CWipeDriver> NewWipeDriver(_TCmdDestObj cdCo) override;
};

// At shutdown, after the video objects: deletes the drivers and the files' manager, which the objects share.
void DeleteWipeServices();

}  // namespace mixer
