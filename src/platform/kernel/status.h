// The result codes of platform calls.
#pragma once

namespace os {

using STATUS = int;

inline constexpr STATUS OK = 0;
inline constexpr STATUS ERROR = -1;

}  // namespace os
