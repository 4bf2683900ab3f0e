// What a bank control may ask of its transition. Called under the video-object lock.
#pragma once

namespace mixer {

class TLogMatte;

class CTransiInterface
{
public:
    // Wipes count from 0.
    virtual void AssignWipeBorderMatte(int wipe, TLogMatte* matte) = 0;
    virtual void DeAssignWipeBorderMatte(int wipe, TLogMatte* matte) = 0;
    virtual void DeAssignAllMattes(int wipe) = 0;
    // The effect loop has closed: whatever waited for that is due.
    virtual void FxLoopOn(bool on) = 0;

protected:
    ~CTransiInterface() = default;
};

}  // namespace mixer
