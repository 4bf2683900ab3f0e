#include "mixer/video/transition/resources/resource_dve.h"

#include "mixer/core/objects/data_base.h"
#include "mixer/video/bank/me_misc.h"
#include "mixer/video/transition/state/transi_components.h"

namespace mixer {

bool CResourceDve::Init()
{
    for (std::uint8_t bank = 0; bank < kBankCount; ++bank) {
        m_pMeMisc[bank] = FindObject<CMeMisc>({bank, TransiCo::Options});
    }
    return true;
}

CEffectReceiver* CResourceDve::GetEffectReceiver(int receiver, std::uint8_t bank)
{
    if (receiver == RECEIVER_VOV) {
        return bank < kBankCount ? &m_transformEngines[bank] : nullptr;
    }
    if (receiver == RECEIVER_EFFECTS_PROCESSOR_LOOP) {
        return &m_receivers[RECEIVER_EFFECTS_PROCESSOR];
    }
    const bool named =
        receiver >= RECEIVER_EXT_DVE1 && receiver <= RECEIVER_LAST_RESERVED && receiver != RECEIVER_NONE;
    return named ? &m_receivers[receiver] : nullptr;
}

}  // namespace mixer
