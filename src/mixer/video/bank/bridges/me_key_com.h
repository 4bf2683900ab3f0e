// The bridge to the bank's four keyers: which of them go through the effect device, and the return of an
// outside device into keyer 4.
#pragma once

#include "mixer/video/bank/bridges/transi_core_com.h"
#include "mixer/video/transition/state/transi_components.h"

#include <array>

namespace mixer {

class CKey4DveIfc;
class CKeyTransiIfc;
class CMeCtrl;
class CMeMisc;

class CMeKeyCom final : public CTransiCoreCom
{
public:
    void SetInterface(CMeMisc* pcMeMisc, CMeCtrl* meCtrl);
    void Actuate() override;

private:
    bool BindKeyers();
    void SetHardware();
    void SetDveReturn();
    int GetEffectIndex() const;

    CKey4DveIfc* m_pcKey4DveIfc = nullptr;
    std::array<CKeyTransiIfc*, KEY_COUNT> m_pcKeyTransiIfc{};
    CMeMisc* m_pcMeMiscInterface = nullptr;
};

}  // namespace mixer
