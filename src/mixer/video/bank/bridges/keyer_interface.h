// How the bridges find a keyer's interfaces.
#pragma once

#include "mixer/core/objects/data_base.h"
#include "mixer/video/transition/state/transi_components.h"

namespace mixer {

// Null when the bank has no keyer for that component, or the keyer lacks the interface.
template <typename Interface>
Interface* FindKeyerInterface(std::uint8_t bank, int comp, int number)
{
    auto* keyer = FindObject<CVideoObject>({bank, Comp::CoOf(comp)});
    return keyer != nullptr ? static_cast<Interface*>(keyer->GetInterface(number)) : nullptr;
}

}  // namespace mixer
