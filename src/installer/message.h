// One datagram of the installation protocol: always 168 bytes, numbers little-endian, addresses in network
// order. A message is put together part by part and then completed, which gives it its checksum.
#pragma once

#include "installer/protocol.h"
#include "wire/byte_reader.h"

#include <array>
#include <string_view>
#include <vector>

namespace installer {

using MacAddress = std::array<std::uint8_t, 6>;

// The parameters of an outgoing message, in the order in which they are added.
class Parameters
{
public:
    Parameters& U8(std::uint8_t value) { return Bytes(wire::BytesOf(value)); }
    Parameters& U16(std::uint16_t value) { return Bytes(wire::BytesOf(value)); }
    Parameters& U32(std::uint32_t value) { return Bytes(wire::BytesOf(value)); }
    Parameters& I32(std::int32_t value) { return Bytes(wire::BytesOf(value)); }
    Parameters& Bytes(wire::ByteSpan bytes);

    // The text and a zero.
    Parameters& Text(std::string_view text) { return Field(text, text.size() + 1); }

    // The text, cut or filled up with zeros so that it ends in one.
    Parameters& Field(std::string_view text, std::size_t width);

    wire::ByteSpan View() const { return m_bytes; }

private:
    std::vector<std::uint8_t> m_bytes;
};

class CCCIMMessage
{
public:
    static constexpr std::size_t kSize = 168;
    static constexpr std::size_t kMaxParameters = 128;

    void AddHead();
    void AddSrc(const MacAddress& mac, std::uint32_t address);
    void AddDest(const MacAddress& mac, std::uint32_t address);

    // False when the parameters do not fit.
    bool AddData(MessageType type, std::uint8_t group, std::uint8_t command, wire::ByteSpan parameters);

    // Refuses a message that has neither head nor data.
    bool SetComplete();

    // Accepts a datagram of the right length and tag. Masters in the field do not all get the checksum right,
    // so it is not compared.
    bool Take(wire::ByteSpan datagram, bool fromOwnSocket = false);

    void Release();
    void Show() const;

    bool IsComplete() const { return m_complete; }
    bool IsFromOwnSocket() const { return m_fromOwnSocket; }
    wire::ByteSpan Bytes() const { return m_bytes; }

    std::uint32_t SourceIP() const;
    MacAddress DestinationMAC() const;
    MessageType Type() const;
    std::uint8_t Group() const;
    std::uint8_t CommandNumber() const;
    wire::ByteReader ParameterReader() const;

private:
    template <class T>
    T Get(std::size_t offset) const;
    template <class T>
    void Put(std::size_t offset, const T& value);
    void PartAdded(std::uint32_t part);

    std::array<std::uint8_t, kSize> m_bytes{};
    bool m_complete = false;
    bool m_fromOwnSocket = false;
    std::uint32_t m_parts = 0;
};

}  // namespace installer
