/*
 * Reports the americanized layout as on only when a system exists and says so.
 */
#include "mixer/recall/sequences/sequence/sequence_chain.h"

#include "mixer/system/system.h"

namespace mixer::sequence_chain {

bool AmericanizedTMem()
{
    const CSystem* system = CSystem::FindInstance();
    return system != nullptr && system->IsAmericanizedTMem();
}

}  // namespace mixer::sequence_chain
