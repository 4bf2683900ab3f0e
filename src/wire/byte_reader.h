// The one way to read bytes that come from outside: datagrams, files, serial lines.
// A read past the end gives zeros and marks the reader, so a parser takes all its fields and then asks Ok()
// once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <type_traits>

namespace wire {

using ByteSpan = std::span<const std::uint8_t>;

// The bytes of a record, as they go into a message or a file.
template <typename T>
ByteSpan BytesOf(const T& record)
{
    static_assert(std::is_trivially_copyable_v<T> && !std::is_pointer_v<T>);
    return {reinterpret_cast<const std::uint8_t*>(&record), sizeof(T)};
}

template <typename T>
std::span<std::uint8_t> WritableBytesOf(T& record)
{
    static_assert(std::is_trivially_copyable_v<T> && !std::is_pointer_v<T>);
    return {reinterpret_cast<std::uint8_t*>(&record), sizeof(T)};
}

class ByteReader
{
public:
    explicit ByteReader(ByteSpan bytes) : m_rest(bytes) {}

    // False once any read has asked for more than there was.
    bool Ok() const { return m_ok; }
    std::size_t Remaining() const { return m_rest.size(); }
    ByteSpan Rest() const { return m_rest; }

    // The next `count` bytes, or none if there are fewer.
    ByteSpan Bytes(std::size_t count)
    {
        if (count > m_rest.size()) {
            m_ok = false;
            m_rest = {};
            return {};
        }
        const ByteSpan bytes = m_rest.first(count);
        m_rest = m_rest.subspan(count);
        return bytes;
    }

    void Skip(std::size_t count) { Bytes(count); }

    // A little-endian number, or a record byte for byte.
    template <typename T>
    T Read()
    {
        static_assert(std::is_trivially_copyable_v<T> && !std::is_same_v<T, bool>);
        T value{};
        if (const ByteSpan bytes = Bytes(sizeof(T)); !bytes.empty()) {
            std::memcpy(static_cast<void*>(&value), bytes.data(), sizeof(T));
        }
        return value;
    }

    std::uint8_t U8() { return Read<std::uint8_t>(); }
    std::int8_t I8() { return Read<std::int8_t>(); }
    std::uint16_t U16() { return Read<std::uint16_t>(); }
    std::int16_t I16() { return Read<std::int16_t>(); }
    std::uint32_t U32() { return Read<std::uint32_t>(); }
    std::int32_t I32() { return Read<std::int32_t>(); }
    float F32() { return Read<float>(); }
    std::uint16_t U16BigEndian() { return __builtin_bswap16(U16()); }
    std::uint32_t U32BigEndian() { return __builtin_bswap32(U32()); }

    // A field of `count` characters, up to its first zero if it has one.
    std::string_view Text(std::size_t count)
    {
        const ByteSpan bytes = Bytes(count);
        const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return text.substr(0, text.find('\0'));
    }

    // A length byte and that many characters.
    std::string_view CountedText() { return Text(U8()); }

private:
    ByteSpan m_rest;
    bool m_ok = true;
};

}  // namespace wire
