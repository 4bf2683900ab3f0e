// Three keywords of the system object carry passwords in the clear. Whatever records or prints messages
// leaves their values out.
#pragma once

#include "mixer/base/bytes.h"

#include <vector>

namespace mixer {

class CVideoObjectMsg;

bool CarriesPassword(const CVideoObjectMsg& msg);

// A copy of a run with zeros for those values, and for the value of a last message that is cut short.
std::vector<std::uint8_t> WithoutPasswords(ByteSpan run);

}  // namespace mixer
