// One TFTP transfer on a port of its own: the lock-step exchange that server and client share.
// Bytes travel unchanged in either mode, as the frame's text files have network line ends already.
#pragma once

#include "platform/io/io.h"
#include "platform/net/socket.h"
#include "wire/byte_reader.h"

#include <optional>
#include <vector>

namespace os::tftp {

inline constexpr std::size_t kBlockSize = 512;
inline constexpr std::size_t kHeaderSize = 4;

enum class Opcode : std::uint16_t
{
    ReadRequest = 1,
    WriteRequest = 2,
    Data = 3,
    Ack = 4,
    Error = 5
};

enum class ErrorCode : std::uint16_t
{
    Undefined = 0,
    FileNotFound = 1,
    AccessViolation = 2,
    DiskFull = 3,
    IllegalOperation = 4,
    UnknownTransfer = 5,
};

using Packet = std::vector<std::uint8_t>;

Packet RequestPacket(Opcode opcode, std::string_view fileName, std::string_view mode);
Packet AckPacket(std::uint16_t block);

// The protocol's name for a transfer mode; null for an unknown one.
const char* WireMode(std::string_view mode);

bool SameStation(const sockaddr_in& first, const sockaddr_in& second);
void SendError(int socket, const sockaddr_in& to, ErrorCode code, std::string_view text);

// Every call that returns false has set errno, and has told the partner unless that gave up first.
class Transfer
{
public:
    // A client knows only the server's well-known port; the first answer tells it the real one.
    enum class Role
    {
        Client,
        Server
    };

    Transfer(Role role, const sockaddr_in& partner);

    // Sends a write request and waits for it to be granted.
    bool AskToSend(const Packet& request);

    // Sends the file to its end.
    bool SendFile(int fd);

    // Writes what `opening` (a read request, or the grant of a write request) calls forth. The last block
    // stays unanswered, so that the caller can still Confirm or Refuse it.
    bool ReceiveFile(int fd, Packet opening);
    void Confirm();
    void Refuse(ErrorCode code, std::string_view text);

    // Stays a little, for a partner that has missed the confirmation.
    void Linger();

private:
    enum class Reply
    {
        Expected,
        Other,
        Refusal,
        Silence
    };

    void Send(const Packet& packet);
    void RefuseWrite();
    bool Exchange(const Packet& packet, Opcode answer);
    Reply AwaitReply(Opcode answer, int timeout);

    UniqueFd m_socket;
    sockaddr_in m_partner{};
    bool m_partnerPortKnown = false;
    std::uint16_t m_block = 0;  // wraps round, so files may have any length
    Packet m_payload;           // of the last expected reply
};

}  // namespace os::tftp
