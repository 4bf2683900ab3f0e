// How a test writes the values of a keyword message.
//
//     5, true        one byte          U16(300), I16(-2), U32(..), I32(..), 0.5f    little-endian
//     "CAM 1"        length and text   an enumerator, a record, a std::array        its bytes
//     Bytes{1, 2}    as they are
#pragma once

#include "mixer/base/bytes.h"
#include "mixer/base/le.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <type_traits>
#include <vector>

namespace test {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint16_t U16(int value)
{
    return static_cast<std::uint16_t>(value);
}

constexpr std::int16_t I16(int value)
{
    return static_cast<std::int16_t>(value);
}

constexpr std::uint32_t U32(std::int64_t value)
{
    return static_cast<std::uint32_t>(value);
}

constexpr mixer::Le<std::int32_t> I32(std::int32_t value)
{
    return value;
}

template <typename T>
void AppendValue(Bytes& bytes, const T& value)
{
    const auto append = [&bytes](const auto& range) {
        for (const auto byte : range) {
            bytes.push_back(static_cast<std::uint8_t>(byte));
        }
    };
    static_assert(!std::is_same_v<T, double>, "write 0.5f");
    if constexpr (std::is_same_v<T, int>) {
        EXPECT_TRUE(value >= INT8_MIN && value <= UINT8_MAX) << value << " is no byte: use U16, I16 or I32";
        bytes.push_back(static_cast<std::uint8_t>(value));
    } else if constexpr (std::is_convertible_v<T, std::string_view>) {
        const std::string_view text = value;
        bytes.push_back(static_cast<std::uint8_t>(text.size()));
        append(text);
    } else if constexpr (std::is_convertible_v<T, mixer::ByteSpan>) {
        append(mixer::ByteSpan(value));
    } else {
        append(mixer::BytesOf(value));
    }
}

// The values one after the other, as they stand in a message.
template <typename... Values>
Bytes Pack(const Values&... values)
{
    Bytes bytes;
    (AppendValue(bytes, values), ...);
    return bytes;
}

// The first value of a message. As in Pack, `int` is one byte and std::string has a length byte.
template <typename T>
T Unpack(const Bytes& bytes)
{
    mixer::ByteReader reader(bytes);
    T value{};
    if constexpr (std::is_same_v<T, int> || std::is_same_v<T, bool>) {
        value = static_cast<T>(reader.U8());
    } else if constexpr (std::is_same_v<T, std::string>) {
        value = reader.CountedText();
    } else if constexpr (std::is_same_v<T, Bytes>) {
        value = bytes;
    } else {
        value = reader.Read<T>();
    }
    EXPECT_TRUE(reader.Ok()) << "a value of " << bytes.size() << " bytes is too short";
    return value;
}

}  // namespace test
