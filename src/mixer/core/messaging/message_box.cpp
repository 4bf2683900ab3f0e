/*
 * Runs a UDP socket from binding to closing and shares one wait among all boxes. Init registers a
 * bound socket in s_sockets, WaitForAMsg selects on that set and leaves the result in s_readySet,
 * and RecvMsgFromSocket reads a datagram only if its own bit is there. What it reads goes to the
 * derived class's ProcessMessage, with m_recvAddr already naming the source. A change of source
 * first sends the feedback collected for the old one. SendDatagram tries once more after adding a
 * route, and keeps the error counts.
 */
#include "mixer/core/messaging/message_box.h"

#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/messaging/ip_address.h"
#include "mixer/core/messaging/password_messages.h"
#include "platform/io/console.h"
#include "platform/io/io.h"
#include "platform/net/interface.h"
#include "platform/net/socket.h"

#include <algorithm>
#include <cerrno>
#include <utility>

namespace mixer {
namespace {

constexpr std::size_t kMaxSockets = 32;
constexpr int kSendBufferSize = 16384;
constexpr int kReceiveBufferSize = 32768;

os::SocketSet s_sockets;
os::SocketSet s_readySet;

bool SetOption(int socket, int option, int value)
{
    return os::setsockopt(socket, SOL_SOCKET, option, &value, sizeof(value)) == os::OK;
}

// Tries the frame itself as the gateway to a network that it cannot reach.
void AddRouteTo(const sockaddr_in& to)
{
    std::array<char, os::INET_ADDR_LEN> network{};
    os::inet_netof_string(os::DottedAddress(to.sin_addr.s_addr).c_str(), network.data());
    os::routeNetAdd(network.data(), os::kOwnHostName);
    ERROR_LOG("%s line %d, routeNetAdd (%s, %s)", __FILE_NAME__, __LINE__, network.data(), os::kOwnHostName);
}

}  // namespace

CMessageBox::~CMessageBox()
{
    Close();
}

void CMessageBox::Close()
{
    if (m_socket == os::ERROR) {
        return;
    }
    // The bits go before the descriptor is closed, since the system may give the same number to a
    // new socket, which would then look registered or ready.
    s_sockets.reset(m_socket);
    s_readySet.reset(m_socket);
    os::shutdown(m_socket, SHUT_RDWR);
    os::close(std::exchange(m_socket, os::ERROR));
}

int CMessageBox::Init(const sockaddr_in& address, bool broadcast)
{
    Close();
    // Bind can fail with the socket already open, so the Close below is needed. The socket is
    // registered only once it is bound.
    if (const char* failure = Bind(address, broadcast)) {
        SYSTEM_ERROR("CMessageBox::Init: %s\n", failure);
        Close();
        return -1;
    }
    s_sockets.set(m_socket);
    return 1;
}

// What went wrong, or null.
const char* CMessageBox::Bind(const sockaddr_in& address, bool broadcast)
{
    // Registered sockets count, so the 32nd box still binds and the 33rd is refused.
    if (s_sockets.count() == kMaxSockets) {
        return "too many sockets";
    }
    m_socket = os::socket(AF_INET, SOCK_DGRAM, 0);
    if (m_socket == os::ERROR) {
        return "couldn't create a socket";
    }
    if (broadcast && !SetOption(m_socket, SO_BROADCAST, 1)) {
        return "couldn't set broadcast option";
    }
    if (!SetOption(m_socket, SO_SNDBUF, kSendBufferSize)) {
        return "couldn't set send buffer size";
    }
    if (!SetOption(m_socket, SO_RCVBUF, kReceiveBufferSize)) {
        return "couldn't set receive buffer size";
    }
    m_myAddr = address;
    return os::bind(m_socket, m_myAddr) == os::OK ? nullptr : "couldn't bind socket";
}

int CMessageBox::WaitForAMsg(int ticks)
{
    // With nothing to wait on, even a wait for ever returns at once.
    if (s_sockets.none()) {
        return 0;
    }
    // select cuts the set it is given down to the ready sockets, so it works on a copy.
    os::SocketSet ready = s_sockets;
    const int count = os::select(ready, ticks >= os::WAIT_FOREVER ? ticks : os::NO_WAIT);
    if (count == os::ERROR) {
        SYSTEM_ERROR("CMessageBox::WaitForAMsg: select failed\n");
        // After a failure no box may look ready, so the set published below is empty.
        ready.reset();
    }
    s_readySet = ready;
    return count;
}

void CMessageBox::RecvMsgFromSocket()
{
    if (m_socket == os::ERROR || !s_readySet[m_socket]) {
        return;
    }

    // An empty datagram is received like any other: left in the socket, it would block those behind it.
    sockaddr_in source{};
    const int size = os::recvfrom(m_socket, m_recvBuffer.data(), m_recvBuffer.size(), &source, os::NO_WAIT);
    if (size == os::ERROR) {
        // A ready bit stays set after the read, so a second call may find the socket empty;
        // EWOULDBLOCK is therefore not counted.
        m_recvErrors += errno != EWOULDBLOCK ? 1 : 0;
        return;
    }
    // Address and port must both match. While they do, feedback goes on collecting for the same
    // source.
    if (source.sin_addr.s_addr != m_recvAddr.sin_addr.s_addr || source.sin_port != m_recvAddr.sin_port) {
        ChangeSource(source);
    }
    ++m_received;
    ProcessMessage(ByteSpan(m_recvBuffer).first(size));
}

void CMessageBox::ReturnToSource(const sockaddr_in& source)
{
    if (source.sin_addr.s_addr != m_recvAddr.sin_addr.s_addr || source.sin_port != m_recvAddr.sin_port) {
        ChangeSource(source);
    }
}

void CMessageBox::ChangeSource(const sockaddr_in& source)
{
    // The answers collected so far belong to the previous source.
    SendFeedback();
    // Set only after SendFeedback, which may take its destination from m_recvAddr.
    m_recvAddr = source;

    if (ntohs(source.sin_port) != JX48_PORT && Debugs(kDebugTraffic)) {
        const ByteSpan octets = BytesOf(source.sin_addr);
        DebugPrint("RecvMsgFromSocket() : port=0x%-4.4x addr=<%d,%d,%d,%d>\n", ntohs(source.sin_port),
                   octets[0], octets[1], octets[2], octets[3]);
    }
}

int CMessageBox::SendDatagram(ByteSpan datagram, const sockaddr_in& to)
{
    if (to.sin_addr.s_addr == 0) {
        SYSTEM_ERROR("CMessageBox::SendMessage: Request send to IPADDR 0.0.0.0\n");
        ERROR_LOG("port=%04x", ntohs(to.sin_port));
    }

    int sent = os::sendto(m_socket, datagram.data(), datagram.size(), to);
    // Only an unreachable network or host earns the second try, and there is just one. Its result
    // decides whether a success or a failure is counted.
    if (sent == os::ERROR && (errno == ENETUNREACH || errno == EHOSTUNREACH)) {
        AddRouteTo(to);
        sent = os::sendto(m_socket, datagram.data(), datagram.size(), to);
    }

    if (sent == os::ERROR) {
        RaiseSendError(errno);
    } else {
        ++m_sent;
        ClearSendError();
    }
    return sent;
}

// One report for each spell of failures, and one line when it ends.
void CMessageBox::RaiseSendError(int error)
{
    // Three failures and then a success give one report, a line with the number 3, and an
    // m_maxSendErrors of at least 3.
    if (++m_sendErrors == 1) {
        SYSTEM_ERROR("CMessageBox: send failed\n");
        ERROR_LOG("CMessageBox: send failed, errno = %x\n", error);
    }
}

void CMessageBox::ClearSendError()
{
    if (m_sendErrors > 0) {
        // The maximum must be taken before the count goes back to 0 below. A spell that is still
        // running shows only in m_sendErrors.
        m_maxSendErrors = std::max(m_maxSendErrors, m_sendErrors);
        ERROR_LOG("CMessageBox: send ok after %d failures\n", std::exchange(m_sendErrors, 0));
    }
}

void CMessageBox::PrintMessage(ByteSpan run, const sockaddr_in* address, const char* title)
{
    const std::string dotted = address != nullptr ? os::DottedAddress(address->sin_addr.s_addr) : "";
    os::printf("CMessageBox::%s addr=%s len=%zu:", title != nullptr ? title : "", dotted.c_str(), run.size());
    // The len printed above is that of the whole run, before the passwords are left out.
    for (const std::uint8_t byte : WithoutPasswords(run)) {
        os::printf(" %02x", byte);
    }
    os::printf("\n");
}

bool CMessageBox::OnShowState()
{
    os::printf("\n ---- %s-------------------", "TBool CMessageBox::OnShowState ()");
    os::printf("\nReceived: %d. \tSend: %d.", m_received, m_sent);
    os::printf("\nReceiver m_recvErrors: %d. \tSendErrors: %d \tMaxSendErrors: %d.", m_recvErrors,
               m_sendErrors, m_maxSendErrors);
    os::printf("\nDropped for a length field that does not match: %d.", m_badLengths);
    os::printf("\n---------------------------------------------------------------\n");
    return true;
}

}  // namespace mixer
