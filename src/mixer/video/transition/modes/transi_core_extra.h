// The transition's side of memories: stores the state, takes a recalled one over, names what a dissolve may
// blend, and repairs a state whose parts contradict each other. The core is never current; the core client
// calls it directly, under the video-object lock.
#pragma once

#include "mixer/video/transition/modes/transi_core_standard.h"

namespace mixer {

class CTransiCoreExtra : public CTransiCoreStandard
{
public:
    // The size of the record, or 0 when `dst` is too small for it.
    int SaveExtra(std::span<std::uint8_t> dst) override;
    // Leaves the bank at rest on its program background, without any ramp or limit.
    int RecallExtra(ByteSpan src, std::uint16_t options) override;

    int PrepareInterpolation(CVideoObjectInterpolator* interpolator) override;
    void StartInterpolation(std::uint16_t options) override;
    void EndInterpolation() override;

    // False when the state needed a repair that counts. `defaulted`: it has just been given its defaults.
    bool CheckStateDataConsistence(bool defaulted);

private:
    void ActivateFader();
    void DropWhatThisBankCannotDo();
    void ReleaseWipePatterns();
    void StopRamps();
    void RebaseSelectedOnRecall();
    void RestOnProgram();

    // Those that return a bool give false when they had to repair something.
    bool CheckModes();
    void CheckOffsets();
    bool CheckBackgroundDirections();
    void CheckBackgroundTypes();
    bool CheckFadeToBlack();
    bool CheckBackgroundAmounts();
    bool CheckBlackPresetPhase(bool defaulted);
    void CheckWipes();
    bool CheckWipeConsistence(int count, int type, int& release);
};

}  // namespace mixer
