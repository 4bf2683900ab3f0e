// A UDP socket for keyword datagrams: it receives, sends with a second try, and counts. The command task
// waits on all such sockets at once without the video-object lock; everything else is called with it.
#pragma once

#include "mixer/base/bytes.h"
#include "mixer/core/objects/object.h"

#include <netinet/in.h>

#include <array>

namespace mixer {

class CMessageBox : public CObject
{
public:
    static constexpr std::size_t kMaxDatagramSize = 1402;

    CMessageBox() = default;
    ~CMessageBox() override;
    CMessageBox(const CMessageBox&) = delete;
    CMessageBox& operator=(const CMessageBox&) = delete;

    bool OnShowState() override;

    // Binds the socket. 1, or -1 after a report.
    int Init(const sockaddr_in& address, bool broadcast);

    // Waits until some box has a datagram: -1 for ever, 0 not at all. The number of such boxes, or -1.
    static int WaitForAMsg(int ticks);

    // Receives and processes one datagram, if the last wait found one here.
    void RecvMsgFromSocket();

    virtual void SendFeedback() {}

    int SocketDescriptor() const { return m_socket; }

    // The source of the last datagram, in network order.
    std::uint32_t GetSenderAddress() const { return m_recvAddr.sin_addr.s_addr; }
    const sockaddr_in& Source() const { return m_recvAddr; }
    // Makes `source` the one that answers go to again, after the answers collected for another are sent.
    void ReturnToSource(const sockaddr_in& source);
    int BadLengths() const { return m_badLengths; }

    // Passwords in the run are left out.
    static void PrintMessage(ByteSpan run, const sockaddr_in* address, const char* title);

protected:
    static constexpr std::uint32_t kDebugTraffic = 0x10;

    virtual void ProcessMessage(ByteSpan datagram) = 0;

    void ChangeSource(const sockaddr_in& source);

    // The bytes sent, or -1.
    int SendDatagram(ByteSpan datagram, const sockaddr_in& to);

    sockaddr_in m_myAddr{};
    sockaddr_in m_recvAddr{};
    int m_sent = 0;
    int m_sendErrors = 0;  // since the last success
    int m_maxSendErrors = 0;
    int m_received = 0;
    int m_recvErrors = 0;
    int m_badLengths = 0;  // datagrams dropped because their length field did not give their size

private:
    const char* Bind(const sockaddr_in& address, bool broadcast);
    void Close();
    void RaiseSendError(int error);
    void ClearSendError();

    int m_socket = -1;
    std::array<std::uint8_t, kMaxDatagramSize> m_recvBuffer{};
};

}  // namespace mixer
