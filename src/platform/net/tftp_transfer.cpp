#include "platform/net/tftp_transfer.h"

#include "platform/kernel/clock.h"
#include "platform/kernel/task.h"
#include "platform/kernel/wait_queue.h"

#include <cerrno>
#include <string>
#include <strings.h>

namespace os::tftp {

namespace {

// A packet is repeated once a second.
constexpr int kAttempts = 6;
constexpr int kLingerSeconds = 3;

// Room enough for a reason of a few lines, well inside one packet.
constexpr std::size_t kMaxReasonLength = 200;

// The reason that the task's module left, on one line, or else the platform's own.
std::string ReasonFor(std::string_view ownText)
{
    const std::string left = taskFailureTextTake();
    std::string reason;
    for (const char character : left) {
        const bool blank = character == ' ' || character == '\t' || character == '\r' || character == '\n';
        if (!blank) {
            reason += character;
        } else if (!reason.empty() && reason.back() != ' ') {
            reason += ' ';
        }
    }
    while (!reason.empty() && reason.back() == ' ') {
        reason.pop_back();
    }
    return reason.empty() ? std::string(ownText) : reason.substr(0, kMaxReasonLength);
}

void AppendWord(Packet& packet, std::uint16_t word)
{
    packet.push_back(static_cast<std::uint8_t>(word >> 8));
    packet.push_back(static_cast<std::uint8_t>(word));
}

void AppendText(Packet& packet, std::string_view text)
{
    for (const char character : text) {
        packet.push_back(static_cast<std::uint8_t>(character));
    }
    packet.push_back(0);
}

Packet NumberedPacket(Opcode opcode, std::uint16_t number)
{
    Packet packet;
    AppendWord(packet, static_cast<std::uint16_t>(opcode));
    AppendWord(packet, number);
    return packet;
}

// A short block ends a transfer, so a device that delivers a little at a time is read until the block is
// full.
bool AppendBlock(Packet& packet, int fd)
{
    std::size_t filled = packet.size();
    packet.resize(filled + kBlockSize);
    while (filled < packet.size()) {
        const int count = os::read(fd, packet.data() + filled, packet.size() - filled);
        if (count < 0) {
            return false;
        }
        if (count == 0) {
            break;
        }
        filled += static_cast<std::size_t>(count);
    }
    packet.resize(filled);
    return true;
}

bool WriteBlock(int fd, wire::ByteSpan block)
{
    while (!block.empty()) {
        const int count = os::write(fd, block.data(), block.size());
        if (count <= 0) {
            return false;
        }
        block = block.subspan(std::min(block.size(), static_cast<std::size_t>(count)));
    }
    return true;
}

int ErrorNumberFor(ErrorCode code)
{
    switch (code) {
    case ErrorCode::FileNotFound:
        return ENOENT;
    case ErrorCode::AccessViolation:
        return EACCES;
    case ErrorCode::DiskFull:
        return ENOSPC;
    default:
        return EIO;
    }
}

}  // namespace

Packet RequestPacket(Opcode opcode, std::string_view fileName, std::string_view mode)
{
    Packet packet;
    AppendWord(packet, static_cast<std::uint16_t>(opcode));
    AppendText(packet, fileName);
    AppendText(packet, mode);
    return packet;
}

Packet AckPacket(std::uint16_t block)
{
    return NumberedPacket(Opcode::Ack, block);
}

const char* WireMode(std::string_view mode)
{
    static constexpr const char* kNames[][2] = {
        {"octet", "octet"},       {"binary", "octet"},   {"image", "octet"},
        {"netascii", "netascii"}, {"ascii", "netascii"},
    };
    const std::string text(mode);
    for (const auto& [name, wireName] : kNames) {
        if (::strcasecmp(text.c_str(), name) == 0) {
            return wireName;
        }
    }
    return nullptr;
}

bool SameStation(const sockaddr_in& first, const sockaddr_in& second)
{
    return first.sin_addr.s_addr == second.sin_addr.s_addr && first.sin_port == second.sin_port;
}

void SendError(int socket, const sockaddr_in& to, ErrorCode code, std::string_view text)
{
    Packet packet = NumberedPacket(Opcode::Error, static_cast<std::uint16_t>(code));
    AppendText(packet, text);
    os::sendto(socket, packet.data(), packet.size(), to);
}

Transfer::Transfer(Role role, const sockaddr_in& partner)
    : m_socket(os::socket(AF_INET, SOCK_DGRAM, 0)), m_partner(partner),
      m_partnerPortKnown(role == Role::Server)
{
    // Whatever the task left before has nothing to do with this file.
    taskFailureTextTake();
}

bool Transfer::AskToSend(const Packet& request)
{
    return Exchange(request, Opcode::Ack);
}

bool Transfer::SendFile(int fd)
{
    for (;;) {
        Packet packet = NumberedPacket(Opcode::Data, ++m_block);
        if (!AppendBlock(packet, fd)) {
            Refuse(ErrorCode::Undefined, "Read error");
            return false;
        }
        if (!Exchange(packet, Opcode::Ack)) {
            return false;
        }
        if (packet.size() < kHeaderSize + kBlockSize) {
            return true;
        }
    }
}

bool Transfer::ReceiveFile(int fd, Packet opening)
{
    for (Packet packet = std::move(opening);; packet = AckPacket(m_block)) {
        ++m_block;
        if (!Exchange(packet, Opcode::Data)) {
            return false;
        }
        errno = 0;
        if (!WriteBlock(fd, m_payload)) {
            RefuseWrite();
            return false;
        }
        if (m_payload.size() < kBlockSize) {
            return true;
        }
    }
}

void Transfer::Confirm()
{
    Send(AckPacket(m_block));
}

void Transfer::Refuse(ErrorCode code, std::string_view text)
{
    SendError(m_socket.Get(), m_partner, code, ReasonFor(text));
    errno = ErrorNumberFor(code);
}

// A full disk and a file that may not be written have codes of their own. Any other refusal, such as a device
// that judged the content, is told by its reason.
void Transfer::RefuseWrite()
{
    const int error = errno;
    const std::string reason = taskFailureTextTake();
    if (!reason.empty()) {
        taskFailureTextSet(reason.c_str());
    }
    if (error == ENOSPC) {
        Refuse(ErrorCode::DiskFull, "Disk full");
    } else if (reason.empty() && (error == EACCES || error == EPERM || error == EROFS)) {
        Refuse(ErrorCode::AccessViolation, "Access violation");
    } else {
        Refuse(ErrorCode::Undefined, "Write error");
    }
}

void Transfer::Linger()
{
    const Deadline deadline(kLingerSeconds * sysClkRateGet());
    while (AwaitReply(Opcode::Data, deadline.Remaining()) == Reply::Expected) {
        Confirm();
    }
}

// A failed send is a lost packet like any other.
void Transfer::Send(const Packet& packet)
{
    os::sendto(m_socket.Get(), packet.data(), packet.size(), m_partner);
}

// Repeats only on silence. Answering duplicates as well would double every packet from then on.
bool Transfer::Exchange(const Packet& packet, Opcode answer)
{
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        Send(packet);
        const Deadline deadline(sysClkRateGet());
        Reply reply = Reply::Other;
        while (reply == Reply::Other) {
            reply = AwaitReply(answer, deadline.Remaining());
        }
        if (reply != Reply::Silence) {
            return reply == Reply::Expected;
        }
    }
    if (m_partnerPortKnown) {
        Refuse(ErrorCode::Undefined, "Timed out");
    }
    errno = ETIMEDOUT;
    return false;
}

Transfer::Reply Transfer::AwaitReply(Opcode answer, int timeout)
{
    std::uint8_t buffer[kHeaderSize + kBlockSize + 1];
    sockaddr_in from{};
    const int length = os::recvfrom(m_socket.Get(), buffer, sizeof(buffer), &from, timeout);
    if (length < 0) {
        return Reply::Silence;
    }

    wire::ByteReader reader({buffer, static_cast<std::size_t>(length)});
    const auto opcode = static_cast<Opcode>(reader.U16BigEndian());
    const std::uint16_t number = reader.U16BigEndian();
    if (!reader.Ok()) {
        return Reply::Other;
    }

    const bool fromPartner =
        m_partnerPortKnown ? SameStation(from, m_partner) : from.sin_addr.s_addr == m_partner.sin_addr.s_addr;
    if (!fromPartner) {
        if (opcode != Opcode::Error) {
            SendError(m_socket.Get(), from, ErrorCode::UnknownTransfer, "Unknown transfer ID");
        }
        return Reply::Other;
    }
    if (opcode == Opcode::Error) {
        errno = ErrorNumberFor(static_cast<ErrorCode>(number));
        return Reply::Refusal;
    }
    if (opcode != answer || number != m_block || reader.Remaining() > kBlockSize) {
        return Reply::Other;
    }

    m_partner = from;
    m_partnerPortKnown = true;
    m_payload.assign(reader.Rest().begin(), reader.Rest().end());
    return Reply::Expected;
}

}  // namespace os::tftp
