// The bridge to the bank's two wipe generators: a component that wipes moves its pattern. It is also the
// transition's side towards the bank control.
#pragma once

#include "mixer/video/bank/bridges/transi_core_com.h"
#include "mixer/video/bank/control/transi_interface.h"
#include "mixer/video/transition/state/transi_components.h"
#include "mixer/video/transition/state/transi_flags.h"

namespace mixer {

class CWipe;

class CMeWipeCom final : public CTransiCoreCom, public CTransiInterface
{
public:
    enum EWipeSelect
    {
        eWipe1 = 0,
        eWipe2 = 1
    };

    void Init(CTransiCoreParam* param, _TCmdDestObj wipe1, _TCmdDestObj wipe2);
    void Actuate() override;

    // The component's amount as a pattern size, which grows whichever way the component goes.
    Amount TransformAmount(int comp) const;
    // These two reach the wipe that the component's type names, if any.
    void SetWipeAmount(int comp, Amount amount);
    void SetWipeLimit(int comp, Amount value);
    void SetWipeRelease(EWipeSelect wipe);
    void SetWipeLimitOn(EWipeSelect wipe);
    void SetWipeAtEdge(EWipeSelect wipe);

    void AssignWipeBorderMatte(int wipe, TLogMatte* matte) override;
    void DeAssignWipeBorderMatte(int wipe, TLogMatte* matte) override;
    void DeAssignAllMattes(int wipe) override;
    void FxLoopOn(bool on) override;

private:
    // Null for any other number, and with a report for a wipe that is missing.
    CWipe* Wipe(int wipe) const;
    CWipe* WipeOf(int comp) const;
    void SetHardware(EWipeSelect wipe, TBitArray_ceWipeFlagEnd& flags);

    std::array<CWipe*, ceWipeNum> m_pcMeWipeIfc{};
};

}  // namespace mixer
