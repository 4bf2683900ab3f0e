// The bridge to the three external downstream keyers, which only the program/preset bank has. Each is told
// the amount of its own component and that of the fade to black.
#pragma once

#include "mixer/video/bank/bridges/transi_core_com.h"
#include "mixer/video/transition/state/transi_components.h"
#include "mixer/video/transition/state/transi_flags.h"

namespace mixer {

class CTransiExtKeyIfc;

class CMeExtKeyCom final : public CTransiCoreCom
{
public:
    // After the resource handler's Init.
    void Init(CTransiCoreParam* param);
    void Actuate() override;

private:
    void Send(int event);
    Amount AutoTarget(int comp) const;

    std::array<CTransiExtKeyIfc*, ExtKeyEvent::kKeyers> m_pcExtKeyIfc{};
    std::uint8_t m_bank = kNoBank;
};

}  // namespace mixer
