// The host (HAP) message as it lies in the two queues between the switcher application, "the host", and the
// remote-services framework: a 26-byte little-endian header, then the parameters. Both modules compile this
// file; each keeps its own policy (ids, packing, segments) to itself.
#pragma once

#include "wire/byte_reader.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace wire {

static_assert(std::endian::native == std::endian::little, "the header is copied to the queue as it stands");

enum class HapType : std::uint8_t
{
    None = 0,
    Admin = 1,
    Config = 2,
    Ascii = 64,     // device data of a session
    Keyword = 128,  // a run of panel keyword messages
    Mpk = 129,
    Other = 130,  // data of sessions with protocol 4, which has no name
};

enum class HapCode : std::uint8_t
{
    None = 0,

    // HapType::Admin
    HostTickle = 1,
    RemoteTickle = 2,
    Reject = 3,
    Ack = 4,
    RequestService = 5,
    RequestServiceReply = 6,
    TerminateService = 7,
    SetSystemClock = 8,

    // HapType::Config
    RequestProtocols = 64,
    ProtocolsReply = 65,
    RequestSession = 66,
    SessionReply = 67,
    ActivateSession = 68,
    DeactivateSession = 69,
    TerminateSession = 70,
    SessionGone = 71,  // the host understands it; the framework never sends it

    // HapType::Ascii from the host. The framework sends None and reads no code.
    SessionData = 0xF0,
};

// Bits of HapHeader::flags.
constexpr std::uint16_t kHapTypeValid = 0x01;  // type and code
constexpr std::uint16_t kHapSessionValid = 0x02;
constexpr std::uint16_t kHapFromHost = 0x04;  // nobody reads it
constexpr std::uint16_t kHapTimeValid = 0x08;
constexpr std::uint16_t kHapSegmentValid = 0x10;
constexpr std::uint16_t kHapTimeIsStamp = 0x20;      // the tick at which the content was made
constexpr std::uint16_t kHapTimeIsExecution = 0x40;  // the tick at which to act on the content
constexpr std::uint16_t kHapHostFlags = kHapTypeValid | kHapSessionValid | kHapFromHost | kHapTimeValid;

// An answer carries the id of its request with the reply bit; what the framework originates has both bits.
constexpr std::uint32_t kHapIdReply = 0x80000000;
constexpr std::uint32_t kHapIdFramework = 0x40000000;

constexpr std::size_t kHapHeaderSize = 26;
constexpr std::uint8_t kHapVersion = 1;

// What the framework holds of one message. Longer contents of its own go in segments, last piece first.
constexpr std::size_t kHapMaxParams = 256;

// msgQCpRseID, which the host creates, and msgQRseCpID, which the framework creates.
constexpr int kToFrameworkQueueDepth = 64;
constexpr int kToFrameworkQueueMessageSize = 512;
constexpr int kToHostQueueDepth = 128;
constexpr int kToHostQueueMessageSize = 1024;

// The service handshake. Request: the framework's identity, then 8 bytes of which the first lets the host
// pack. Reply: the request's first 8 bytes, a zero, the host's identity, and a byte that lets the framework
// pack.
constexpr std::string_view kHapFrameworkIdentity = "JX48 RSE";
constexpr std::string_view kHapHostIdentity = "JX48Host";
constexpr std::size_t kHapServiceRequestSize = 16;
constexpr std::size_t kHapServiceRequestPackOffset = 8;
constexpr std::size_t kHapServiceReplySize = 18;
constexpr std::size_t kHapServiceReplyPackOffset = 17;

// First parameter byte of a tickle or clock message; a 32-bit count in that unit follows.
enum class HapClockForm : std::uint8_t
{
    Ticks = 0,
    Frames = 1
};

// Second parameter byte of a session reply.
enum class HapSessionResult : std::uint8_t
{
    Created = 0,
    NotOpened = 1,
    UnknownPort = 2,
    NoResources = 3,
    NotInstalled = 4,
    NoStartRoutine = 5,
    NoEndPoint = 6,
    LoadFailed = 7,
};

// Only the first kHapHeaderSize bytes travel; the struct's tail padding does not.
struct HapHeader
{
    std::uint32_t headerSize = kHapHeaderSize;
    std::uint32_t id = 0;
    std::uint8_t version = kHapVersion;
    std::uint8_t session = 0;
    HapType type = HapType::None;
    HapCode code = HapCode::None;
    std::uint8_t segment = 0;
    std::uint8_t moreFollows = 0;  // another host message follows in the same queue message
    std::uint16_t flags = 0;
    std::uint32_t time = 0;
    std::uint16_t check = 0;
    std::uint16_t reserved = 0;
    std::uint16_t paramSize = 0;
};

constexpr std::size_t kHapMoreFollowsOffset = 13;
static_assert(offsetof(HapHeader, moreFollows) == kHapMoreFollowsOffset);
static_assert(offsetof(HapHeader, time) == 16);
static_assert(offsetof(HapHeader, paramSize) + sizeof(std::uint16_t) == kHapHeaderSize);

// A received message. The parameters still lie in the receive buffer.
struct HapView
{
    HapHeader header;
    ByteSpan params;
};

// Takes the next host message from a queue message. Gives nothing if the bytes end before the message does.
// The header-size field is left for the caller to judge.
inline std::optional<HapView> ReadHapMessage(ByteReader& reader)
{
    const ByteSpan header = reader.Bytes(kHapHeaderSize);
    if (header.empty()) {
        return std::nullopt;
    }
    HapView message;
    std::memcpy(static_cast<void*>(&message.header), header.data(), kHapHeaderSize);
    message.params = reader.Bytes(message.header.paramSize);
    return reader.Ok() ? std::optional(message) : std::nullopt;
}

// Appends one host message to a queue message. The parameter size is taken from `params`.
inline void AppendHapMessage(std::vector<std::uint8_t>& queueMessage, HapHeader header, ByteSpan params)
{
    header.paramSize = static_cast<std::uint16_t>(params.size());
    const std::size_t start = queueMessage.size();
    queueMessage.resize(start + kHapHeaderSize + params.size());
    std::memcpy(&queueMessage[start], &header, kHapHeaderSize);
    if (!params.empty()) {
        std::memcpy(&queueMessage[start + kHapHeaderSize], params.data(), params.size());
    }
}

}  // namespace wire
