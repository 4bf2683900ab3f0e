#include "mixer/base/logging/net_log_file.h"

#include "mixer/base/le.h"
#include "mixer/base/logging/error_box.h"
#include "platform/io/console.h"
#include "platform/io/io.h"
#include "platform/net/interface.h"
#include "platform/net/socket.h"
#include "platform/shell/command.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace mixer {
namespace {

constexpr std::uint8_t kTypeData = 0;
constexpr std::uint8_t kTypeClose = 10;
constexpr std::size_t kMaxNameLength = 20;
constexpr std::size_t kMaxPayload = 400;
constexpr std::size_t kTrailerSize = 2;  // zeros; the first ends the name in an open datagram

struct NetLogDatagram
{
    std::uint8_t zero = 0;
    std::uint8_t type = 0;
    Le<std::uint16_t> reserved;
    Le<std::uint32_t> deviceID;
    Le<std::uint16_t> fileID;
    Le<std::uint16_t> blockNumber;
    Le<std::uint16_t> payloadLength;
    std::array<std::uint8_t, kMaxPayload + kTrailerSize> payload{};
};

constexpr std::size_t kHeaderSize = offsetof(NetLogDatagram, payload);
static_assert(kHeaderSize == 14);

int s_socket = os::ERROR;
std::uint32_t s_deviceID = 0;
std::uint16_t s_fileID = 0;
sockaddr_in s_serverAddr{};
std::vector<const CNetLogFile*> s_files;  // newest first

ByteSpan TextBytes(const char* text)
{
    return {reinterpret_cast<const std::uint8_t*>(text), std::strlen(text)};
}

void WaitForEnter()
{
    os::printf("Press [Enter]:");
    os::getchar();
}

}  // namespace

bool CNetLogFile::Init(std::uint32_t deviceId, const char* serverIp, int port)
{
    if (s_socket == os::ERROR) {
        s_socket = os::socket(AF_INET, SOCK_DGRAM, 0);
    }
    if (s_socket == os::ERROR) {
        os::printf("ERROR: CNetLogFile::Init() - couldn't create a socket\n");
        return true;
    }

    const std::uint32_t server = serverIp != nullptr ? os::inet_addr(serverIp) : os::kInvalidAddress;
    if (server == os::kInvalidAddress) {
        os::printf("ERROR: CNetLogFile::Init() - couldn't inet_addr a socket\n");
        Shutdown();
        return true;
    }
    s_deviceID = deviceId;
    s_serverAddr = os::SocketAddress(server, static_cast<std::uint16_t>(port));
    return false;
}

void CNetLogFile::Shutdown()
{
    if (s_socket != os::ERROR) {
        os::close(std::exchange(s_socket, os::ERROR));
    }
}

void CNetLogFile::NetLogFileInit(const char* serverIp, int port)
{
    Init(os::hostGetByName(os::kOwnHostName), serverIp, port != 0 ? port : kDefaultPort);
}
SHELL_COMMAND_AS("NetLogFileInit", &CNetLogFile::NetLogFileInit, "\"server\"[, port]  name the log server");

CNetLogFile::CNetLogFile()
{
    s_files.insert(s_files.begin(), this);
}

CNetLogFile::~CNetLogFile()
{
    std::erase(s_files, this);
}

bool CNetLogFile::Open(const char* name, EMode mode)
{
    if (IsOpen() || std::strlen(name) > kMaxNameLength) {
        ASSERT_FAILED("false");
        return false;
    }
    m_blockCount = 0;
    m_name = name;
    m_fileID = s_fileID++;
    m_state = SendDatagram(static_cast<std::uint8_t>(mode), TextBytes(name)) ? EState::Open : EState::Error;
    return true;
}

void CNetLogFile::Close()
{
    ASSERT_TEXT(IsOpen(), "false");
    SendDatagram(kTypeClose, {});
    m_state = EState::Closed;
}

int CNetLogFile::Write(ByteSpan data)
{
    int sent = 0;
    for (ByteReader reader(data); reader.Remaining() > 0;) {
        const ByteSpan block = reader.Bytes(std::min(reader.Remaining(), kMaxPayload));
        if (SendDatagram(kTypeData, block)) {
            sent += static_cast<int>(block.size());
        }
    }
    return sent;
}

int CNetLogFile::WriteString(const char* text)
{
    return Write(TextBytes(text));
}

bool CNetLogFile::SendDatagram(std::uint8_t type, ByteSpan payload)
{
    if (s_socket == os::ERROR) {
        return false;
    }
    NetLogDatagram datagram{
        .type = type,
        .deviceID = s_deviceID,
        .fileID = m_fileID,
        .blockNumber = ++m_blockCount,
        .payloadLength = static_cast<std::uint16_t>(payload.size()),
    };
    std::copy(payload.begin(), payload.end(), datagram.payload.begin());

    const int sent =
        os::sendto(s_socket, &datagram, kHeaderSize + payload.size() + kTrailerSize, s_serverAddr);
    m_bytes += std::max(sent, 0);
    return sent > 0;
}

const char* CNetLogFile::StateText() const
{
    switch (m_state) {
    case EState::None:
        return "none    ";
    case EState::Open:
        return "open    ";
    case EState::Closed:
        return "close   ";
    case EState::Error:
        return "error   ";
    }
    return "unknown ";
}

void CNetLogFile::NetLogFileShow()
{
    os::printf("\n==== NetLogFile ======================================================\n");
    if (s_socket == os::ERROR) {
        os::printf("\n NOT INITIALIZED: use NetLogFileInit <server IP> [,<server port>]\n\n");
    } else {
        const int port = ntohs(s_serverAddr.sin_port);
        os::printf("\nserver ip  : <%s>\n", os::DottedAddress(s_serverAddr.sin_addr.s_addr).c_str());
        os::printf("server port: %i (0x%X)\n\n", port, port);
    }

    std::string listing = "no instatnces of NetLogFile\n";
    if (!s_files.empty()) {
        listing = "filename              status    bytes\n"
                  "-------------------   --------  -------\n";
    }
    for (const CNetLogFile* file : s_files) {
        listing += os::format("%20s  %s%8i \n", file->m_name.c_str(), file->StateText(), file->m_bytes);
    }
    os::print(listing);
    os::printf("\n======================================================================\n");
}
SHELL_COMMAND_AS("NetLogFileShow", &CNetLogFile::NetLogFileShow, "print the log server and its files");

void CNetLogFile::NetLogFileTest()
{
    CNetLogFile first;
    CNetLogFile second;
    first.Open("testT1.txt", EMode::Mode1);
    second.Open("testT2.txt", EMode::Mode1);
    first.WriteString("Das ist ein test\n");
    first.WriteString("123 456 789 0123\n");
    WaitForEnter();

    second.WriteString("DAS IST EIN TEST\n");
    second.WriteString("ABC DEF GHI JKLM\n");
    for (int line = 0; line < 3; ++line) {
        first.WriteString(os::format("%i\n", line).c_str());
    }
    ++second.m_blockCount;  // the server should notice the gap
    WaitForEnter();

    second.WriteString("m_blockCount incremented");
    WaitForEnter();
    first.Close();
    second.Close();
}
SHELL_COMMAND_AS("NetLogFileTest", &CNetLogFile::NetLogFileTest, "send two test files to the log server");

}  // namespace mixer
