// Result codes and byte views that the whole framework and its plug-ins use. Nothing here throws.
#pragma once

#include "wire/byte_reader.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace rse {

using RetVal = int;
constexpr RetVal kOk = 0;
constexpr RetVal kFailed = -1;       // not found, full or refused
constexpr RetVal kBadArgument = -3;  // also an unknown code
constexpr RetVal kNoMemory = -7;
constexpr RetVal kNoMessage = -8;  // a message pool is empty

using wire::ByteReader;
using wire::BytesOf;
using wire::ByteSpan;
using ByteBuffer = std::span<std::uint8_t>;

// A name as it travels in a message: with its terminating zero.
inline ByteSpan BytesWithZero(const char* text)
{
    return {reinterpret_cast<const std::uint8_t*>(text), std::string_view(text).size() + 1};
}

// Takes a zero-terminated name from a message. A missing terminator marks the reader.
inline std::string_view ReadName(ByteReader& reader)
{
    const std::string_view name = ByteReader(reader.Rest()).Text(reader.Remaining());
    reader.Skip(name.size() + 1);
    return name;
}

}  // namespace rse
