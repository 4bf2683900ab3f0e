// What the banks' resource handlers share: the banks' options objects and one receiver for each effect
// device. The first handler creates it. Used under the video-object lock.
#pragma once

#include "mixer/base/singleton.h"
#include "mixer/video/transition/resources/effect_receiver.h"

namespace mixer {

class CMeMisc;

class CResourceDve : public Singleton<CResourceDve>
{
public:
    // Looks the options objects up.
    bool Init();

    CMeMisc* GetMeMiscSource(std::uint8_t bank) const
    {
        return bank < kBankCount ? m_pMeMisc[bank] : nullptr;
    }
    // Null for a number that names no device.
    CEffectReceiver* GetEffectReceiver(int receiver, std::uint8_t bank);

private:
    std::array<CMeMisc*, kBankCount> m_pMeMisc{};
    std::array<CEffectReceiver, RECEIVER_LAST_RESERVED + 1> m_receivers;  // by number
    std::array<CEffectReceiver, kBankCount> m_transformEngines;
};

}  // namespace mixer
