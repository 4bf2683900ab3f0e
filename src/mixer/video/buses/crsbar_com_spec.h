// The buses that an aux bus can be coupled to. A coupling names a bus by the object that owns it and the
// keyword that selects its source; object 0/0 with keyword 0 is "not coupled".
#pragma once

#include "mixer/base/bytes.h"
#include "mixer/core/objects/cmd_dest_obj.h"

#include <optional>

namespace mixer::CrsbarComSpec {

// The values that each field may have, given those before it, in stepping order. Empty when there are none.
ByteSpan cdRangeCoupled();
ByteSpan coRangeCoupled(std::uint8_t cd);
ByteSpan kwRangeCoupled(_TCmdDestObj object);

bool IsTarget(_TCmdDestObj object, std::uint8_t keyword);

// The objects of such a cd announce their switches as aux buses do.
bool IsAuxType(std::uint8_t cd);

// The number under which a bank announces the switches of that bus.
std::optional<int> BankBusOf(std::uint8_t co, std::uint8_t keyword);

}  // namespace mixer::CrsbarComSpec
