#include "installer/message.h"

#include "platform/io/console.h"

#include <algorithm>

namespace installer {

namespace {

constexpr std::uint32_t kTag = 0xB41CB41C;
constexpr std::uint16_t kVersionMajor = 1;
constexpr std::uint16_t kVersionMinor = 2;

enum Offset : std::size_t
{
    kTagAt = 0,
    kMajorAt = 4,
    kMinorAt = 6,
    kSrcMacAt = 8,
    kSrcIpAt = 14,
    kDestMacAt = 18,
    kDestIpAt = 24,
    kStatusAt = 28,
    kTypeAt = 32,
    kGroupAt = 33,
    kCommandAt = 34,
    kCountAt = 35,
    kParametersAt = 36,
    kChecksumAt = 164,
};

constexpr std::uint32_t kPartHead = 0x1;
constexpr std::uint32_t kPartSource = 0x2;
constexpr std::uint32_t kPartDestination = 0x4;
constexpr std::uint32_t kPartData = 0x10;

void ShowMac(const char* label, const MacAddress& mac)
{
    os::printf("%-13s: %02x:%02x:%02x:%02x:%02x:%02x\n", label, mac[0], mac[1], mac[2], mac[3], mac[4],
               mac[5]);
}

}  // namespace

Parameters& Parameters::Bytes(wire::ByteSpan bytes)
{
    for (const std::uint8_t byte : bytes) {
        m_bytes.push_back(byte);
    }
    return *this;
}

Parameters& Parameters::Field(std::string_view text, std::size_t width)
{
    const std::size_t end = m_bytes.size() + width;
    for (const char character : text.substr(0, width - 1)) {
        m_bytes.push_back(static_cast<std::uint8_t>(character));
    }
    m_bytes.resize(end);
    return *this;
}

template <class T>
T CCCIMMessage::Get(std::size_t offset) const
{
    return wire::ByteReader(Bytes().subspan(offset)).Read<T>();
}

template <class T>
void CCCIMMessage::Put(std::size_t offset, const T& value)
{
    std::ranges::copy(wire::BytesOf(value), m_bytes.begin() + offset);
}

void CCCIMMessage::PartAdded(std::uint32_t part)
{
    m_parts |= part;
    m_complete = false;
}

void CCCIMMessage::AddHead()
{
    Put(kTagAt, kTag);
    Put(kMajorAt, kVersionMajor);
    Put(kMinorAt, kVersionMinor);
    PartAdded(kPartHead);
}

void CCCIMMessage::AddSrc(const MacAddress& mac, std::uint32_t address)
{
    Put(kSrcMacAt, mac);
    Put(kSrcIpAt, address);
    PartAdded(kPartSource);
}

void CCCIMMessage::AddDest(const MacAddress& mac, std::uint32_t address)
{
    Put(kDestMacAt, mac);
    Put(kDestIpAt, address);
    PartAdded(kPartDestination);
}

bool CCCIMMessage::AddData(MessageType type, std::uint8_t group, std::uint8_t command,
                           wire::ByteSpan parameters)
{
    if (parameters.size() > kMaxParameters) {
        return false;
    }
    Put(kTypeAt, type);
    Put(kGroupAt, group);
    Put(kCommandAt, command);
    Put(kCountAt, static_cast<std::uint8_t>(parameters.size()));
    std::ranges::copy(parameters, m_bytes.begin() + kParametersAt);
    PartAdded(kPartData);
    return true;
}

bool CCCIMMessage::SetComplete()
{
    if ((m_parts & (kPartHead | kPartData)) == 0) {
        return false;
    }

    // The bytes count as signed.
    std::int32_t sum = 0;
    for (const std::uint8_t byte : Bytes().first(kChecksumAt)) {
        sum += static_cast<std::int8_t>(byte);
    }
    Put(kChecksumAt, sum);
    m_complete = true;
    return true;
}

bool CCCIMMessage::Take(wire::ByteSpan datagram, bool fromOwnSocket)
{
    if (datagram.size() != kSize || wire::ByteReader(datagram).U32() != kTag) {
        return false;
    }
    Release();
    std::ranges::copy(datagram, m_bytes.begin());
    m_parts = kPartHead | kPartData;
    m_fromOwnSocket = fromOwnSocket;
    return SetComplete();
}

void CCCIMMessage::Release()
{
    m_parts = 0;
    m_complete = false;
    m_fromOwnSocket = false;
    m_bytes[kCountAt] = 0;
}

void CCCIMMessage::Show() const
{
    constexpr std::size_t kParametersShown = 10;

    os::printf("-------------- (%d, %08x)\n", m_complete, m_parts);
    os::printf("tag          : %08x\n", Get<std::uint32_t>(kTagAt));
    os::printf("version      : %03d.%03d\n", Get<std::uint16_t>(kMajorAt), Get<std::uint16_t>(kMinorAt));
    ShowMac("srcMAC", Get<MacAddress>(kSrcMacAt));
    os::printf("srcIP        : %08x\n", SourceIP());
    ShowMac("destMAC", DestinationMAC());
    os::printf("destIP       : %08x\n", Get<std::uint32_t>(kDestIpAt));
    os::printf("status ????? : %08x\n", Get<std::uint32_t>(kStatusAt));
    os::printf("type         : %02x (%d)\n", m_bytes[kTypeAt], m_bytes[kTypeAt]);
    os::printf("group        : %02x (%d)\n", Group(), Group());
    os::printf("command      : %02x (%d)\n", CommandNumber(), CommandNumber());
    os::printf("paramCount   : %d\n", m_bytes[kCountAt]);
    os::printf("param        : ");
    for (const std::uint8_t byte : Bytes().subspan(kParametersAt, kParametersShown)) {
        os::printf("%02x ", byte);
    }
    os::printf("...\n");
    os::printf("checksum     : %08x (%d)\n", Get<std::uint32_t>(kChecksumAt), Get<std::int32_t>(kChecksumAt));
    os::printf("--------------\n");
}

std::uint32_t CCCIMMessage::SourceIP() const
{
    return Get<std::uint32_t>(kSrcIpAt);
}

MacAddress CCCIMMessage::DestinationMAC() const
{
    return Get<MacAddress>(kDestMacAt);
}

MessageType CCCIMMessage::Type() const
{
    return Get<MessageType>(kTypeAt);
}

std::uint8_t CCCIMMessage::Group() const
{
    return m_bytes[kGroupAt];
}

std::uint8_t CCCIMMessage::CommandNumber() const
{
    return m_bytes[kCommandAt];
}

wire::ByteReader CCCIMMessage::ParameterReader() const
{
    const std::size_t count = std::min<std::size_t>(m_bytes[kCountAt], kMaxParameters);
    return wire::ByteReader(Bytes().subspan(kParametersAt, count));
}

}  // namespace installer
