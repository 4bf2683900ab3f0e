// Putting short messages together, and logging them.
#pragma once

#include "framework/base/log.h"
#include "framework/base/types.h"

#include <vector>

namespace plugins {

using Bytes = std::vector<std::uint8_t>;

// A number, character or enumerator gives one byte; a container gives all of its bytes.
template <typename Part>
void Append(Bytes& bytes, const Part& part)
{
    if constexpr (std::is_integral_v<Part> || std::is_enum_v<Part>) {
        bytes.push_back(static_cast<std::uint8_t>(part));
    } else {
        for (const auto byte : part) {
            static_assert(sizeof byte == 1);
            bytes.push_back(static_cast<std::uint8_t>(byte));
        }
    }
}

template <typename... Parts>
Bytes Compose(const Parts&... parts)
{
    Bytes bytes;
    (Append(bytes, parts), ...);
    return bytes;
}

// The byte at `index`, or 0 past the end. For traces and for peeking at a header.
inline std::uint8_t ByteAt(rse::ByteSpan bytes, std::size_t index)
{
    return index < bytes.size() ? bytes[index] : 0;
}

inline void LogMessage(const char* heading, const char* byteFormat, rse::ByteSpan bytes, const char* end = "")
{
    rse::logPrintf("%s", heading);
    rse::LogBytes(byteFormat, bytes);
    rse::logPrintf("%s", end);
}

}  // namespace plugins
