/*
 * Connects the frame's UDP port with the dispatcher and gathers feedback into larger datagrams. A
 * received datagram is checked against its length field, and the run behind that field goes to the
 * dispatcher. Feedback comes in through AddFeedbackMsg and waits in m_fbFrame for one destination
 * at a time, until the destination changes, the buffer is full or SendFeedback is called. Feedback
 * to the sender goes to the address in m_recvAddr, so what is pending must be sent before that
 * address changes. The SendMessageTo overloads bypass this buffer.
 */
#include "mixer/core/messaging/msg_box.h"

#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/messaging/ip_address.h"
#include "mixer/core/messaging/msg_dispatcher.h"
#include "mixer/core/objects/operation_phase.h"
#include "platform/io/console.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace mixer {
namespace {

constexpr std::uint32_t kDebugFeedback = 0x20;
constexpr std::uint32_t kNetworkOctets = 0x00FFFFFF;  // the first three, in network order

// A full feedback buffer must leave room for the check message that SendFeedback adds for panels:
// with a length field of 2 bytes and a check message of 14, 1386 of the 1402 bytes remain.
static_assert(CMsgBox::kLengthFieldSize + CMsgBox::kMaxFeedbackSize + sizeof(tMessageGenerate) ==
              CMsgBox::kMaxDatagramSize);

// Writes the length field in front of a run that is already in place.
ByteSpan Framed(std::span<std::uint8_t> frame, std::size_t runLength)
{
    std::ranges::copy(BytesOf(static_cast<std::uint16_t>(runLength)), frame.begin());
    return frame.first(CMsgBox::kLengthFieldSize + runLength);
}

void PrintAddress(const char* label, const sockaddr_in& address)
{
    os::printf("%s : addr=%s port=0x%-4.4x\n", label, os::DottedAddress(address.sin_addr.s_addr).c_str(),
               ntohs(address.sin_port));
}

}  // namespace

CMsgBox::CMsgBox()
{
    SetDebug(kDefaultDebugMask);
}

CMsgBox::~CMsgBox()
{
    // The dispatcher was handed pointers to this box with DispatchMsg, and it may no longer exist
    // at this point.
    if (CMsgDispatcher* dispatcher = CMsgDispatcher::FindInstance()) {
        dispatcher->ForgetSender(this);
    }
    if (Debugs(kDebugTraffic)) {
        DebugPrint("\nThe MsgBox is CLOSED!!!");
    }
}

int CMsgBox::InitMsgBox()
{
    m_initialised = true;
    return Init(os::SocketAddress(INADDR_ANY, JX48_PORT), true);
}

void CMsgBox::ProcessMessage(ByteSpan datagram)
{
    // The frame hears its own multicasts.
    const CIPAddress& addresses = *CIPAddress::GetInstance();
    const std::uint32_t source = GetSenderAddress();
    if (source == addresses.MyShortAddress() ||
        (CIPAddress::IsAMulticastAddress(source) && source != addresses.ShortMulticastAddress())) {
        return;
    }

    // A length field that does not give the datagram's size marks a datagram that was cut short, padded or
    // written by no panel: none of it is obeyed, since what follows a wrong length is no run of messages.
    ByteReader reader(datagram);
    const std::size_t length = reader.U16();
    // A datagram of 9 bytes must carry the length 7; one too short for the field itself fails Ok.
    if (!reader.Ok() || length != reader.Remaining()) {
        ++m_badLengths;
        if (Debugs(kDebugTraffic)) {
            PrintMessage(datagram, &m_recvAddr, "ProcessMessage: length field does not match");
        }
        return;
    }
    const ByteSpan run = reader.Bytes(length);
    if (Debugs(kDebugTraffic)) {
        PrintMessage(run, &m_recvAddr, "ProcessMessage");
    }
    CMsgDispatcher::GetInstance()->DispatchMsg(run, this, &m_recvAddr);
}

void CMsgBox::RecvMsgFromIntern(ByteSpan run, Route destination)
{
    if (Debugs(kDebugTraffic)) {
        PrintMessage(run, nullptr, "RecvMsgFromIntern");
    }
    CMsgDispatcher::GetInstance()->DispatchMsg(run);
    // The destination only decides whether to flush; the feedback itself goes to m_feedbackToWhom.
    if (destination != Route::Nowhere) {
        SendFeedback();
    }
}

void CMsgBox::AddFeedbackMsg(ByteSpan run, Route destination)
{
    if (run.size() > kMaxFeedbackSize) {
        SYSTEM_ERROR("CMsgBox::AddFeedbackMsg: message too long\n");
        return;
    }
    if (Debugs(kDebugFeedback)) {
        PrintMessage(run, nullptr, "AddFeedbackMessage");
    }
    // Outside normal operation feedback is dropped here, not kept for later.
    if (operationPhase != OP_NORMAL) {
        return;
    }

    // With 1380 bytes waiting, a run of 10 would pass 1386, so the 1380 leave first. The new
    // destination is stored after that, because SendFeedback still sends to the old one.
    if (destination != m_feedbackToWhom || m_fbLength + run.size() > kMaxFeedbackSize) {
        SendFeedback();
        m_feedbackToWhom = destination;
    }
    Buffer(run);
    if (m_fbLength == kMaxFeedbackSize) {
        SendFeedback();
    }
}

// A copy in one piece: every feedback message of the field passes here.
void CMsgBox::Buffer(ByteSpan bytes)
{
    // memcpy may not be given the null pointer that an empty span can hold. Room is not checked
    // here: AddFeedbackMsg has kept the length within kMaxFeedbackSize.
    if (!bytes.empty()) {
        std::memcpy(m_fbFrame.data() + kLengthFieldSize + m_fbLength, bytes.data(), bytes.size());
    }
    m_fbLength += bytes.size();
}

void CMsgBox::SendFeedback()
{
    if (operationPhase != OP_NORMAL || m_fbLength == 0) {
        return;
    }
    // The number is drawn only when a datagram is about to leave, so a gap at the receiver points
    // to a loss.
    if (m_feedbackToWhom == Route::Panels) {
        Buffer(m_chkPanelMulticastMsg.GetNextMessage());
    }

    // Sending may switch tasks, so the datagram leaves from a copy and the buffer is free before that.
    auto frame = m_fbFrame;
    const ByteSpan datagram = Framed(frame, std::exchange(m_fbLength, 0));
    const sockaddr_in to = AddressOf(m_feedbackToWhom);

    // A read from inside the frame, before any panel has spoken, has nobody to answer.
    const bool toSender = m_feedbackToWhom == Route::Sender;
    // The buffer is already empty here, so feedback that has no receiver is discarded, not kept.
    if (m_feedbackToWhom != Route::Nowhere &&
        (!toSender || (GetSenderAddress() != 0 && !IsLoopback(GetSenderAddress())))) {
        SendDatagram(datagram, to);
    }
}

sockaddr_in CMsgBox::AddressOf(Route destination) const
{
    const CIPAddress& addresses = *CIPAddress::GetInstance();
    switch (destination) {
    case Route::Multicast:
        return addresses.LongMulticastAddress();
    case Route::Panels:
        return addresses.LongPanelMulticastAddress();
    case Route::OwnMainframe:
        return addresses.MyLongMFAddress();
    case Route::OwnSidePanel:
        return addresses.MyLongSPAddress();
    default:
        // Replies go to the panel protocol's port, whichever port the sender used.
        return os::SocketAddress(GetSenderAddress(), JX48_PORT);
    }
}

sockaddr_in CMsgBox::AddressOf(std::uint32_t address, std::uint16_t port) const
{
    const std::uint32_t ownNetwork = CIPAddress::GetInstance()->MyShortAddress() & kNetworkOctets;
    const bool hostNumberOnly = (address & kNetworkOctets) == 0;
    const sockaddr_in result = hostNumberOnly ? os::SocketAddress(ownNetwork | address, JX48_PORT)
                                              : os::SocketAddress(address, port);
    if (Debugs(kDebugTraffic)) {
        DebugPrint("SetSendAddress() : port=0x%-4.4x\n", ntohs(result.sin_port));
    }
    return result;
}

void CMsgBox::SendMessageTo(ByteSpan run, Route destination)
{
    SendRun(run, AddressOf(destination));
}

void CMsgBox::SendMessageTo(ByteSpan run, std::uint32_t address)
{
    if (IsLoopback(address)) {
        DispatchFromLoopback(run);
        return;
    }
    SendRun(run, os::SocketAddress(address, JX48_PORT));
}

bool CMsgBox::IsLoopback(std::uint32_t address)
{
    return address == htonl(INADDR_LOOPBACK);
}

// The frame's own inputs speak to it as a panel at 127.0.0.1 would. Such a run is handled at once, as a
// datagram from that address; what it answers its sender goes nowhere.
void CMsgBox::DispatchFromLoopback(ByteSpan run)
{
    // Pending feedback belongs to the previous source, so it must leave before m_recvAddr is
    // exchanged.
    SendFeedback();
    const sockaddr_in previous =
        std::exchange(m_recvAddr, os::SocketAddress(htonl(INADDR_LOOPBACK), JX48_PORT));
    if (Debugs(kDebugTraffic)) {
        PrintMessage(run, &m_recvAddr, "DispatchFromLoopback");
    }
    CMsgDispatcher::GetInstance()->DispatchMsgOnce(run, *this, m_recvAddr);
    // Must come before the address is restored, or answers to this run would go to the previous
    // panel. With the loopback address still in place they are discarded, while feedback for other
    // routes is sent.
    SendFeedback();
    m_recvAddr = previous;
}

void CMsgBox::SendRun(ByteSpan run, const sockaddr_in& to)
{
    // This also catches Route::Sender while a loopback run is being handled.
    if (IsLoopback(to.sin_addr.s_addr)) {
        return;
    }
    // The copy below relies on this check to stay inside the frame.
    if (kLengthFieldSize + run.size() >= kMaxDatagramSize) {
        SYSTEM_ERROR("CMsgBox::SendMessage: msg too long\n");
        return;
    }
    std::array<std::uint8_t, kMaxDatagramSize> frame{};
    std::ranges::copy(run, frame.begin() + kLengthFieldSize);
    if (Debugs(kDebugTraffic)) {
        PrintMessage(ByteSpan(frame).subspan(kLengthFieldSize, run.size()), &to, "SendMessage");
    }

    SendDatagram(Framed(frame, run.size()), to);
    if (Debugs(kDebugTraffic)) {
        PrintAddress("RCA", m_recvAddr);
        PrintAddress("XXX", m_myAddr);
    }
}

void CMsgBox::SendMessageTo(ByteSpan datagram, std::uint32_t address, std::uint16_t port, Route destination)
{
    // Unlike the overloads for a run, this one takes a datagram with its length field already in
    // place and sends it unchanged.
    if (destination != Route::Sender) {
        SendDatagram(datagram, AddressOf(destination));
    } else if (address != 0) {
        SendDatagram(datagram, AddressOf(address, port));
    } else if (datagram.size() >= kLengthFieldSize) {
        // Address 0 means the frame itself. The run behind the length field is dispatched as if it
        // came from the frame's own address, and ChangeSource first sends what was collected for
        // the previous source.
        ChangeSource(CIPAddress::GetInstance()->MyLongAddress());
        CMsgDispatcher::GetInstance()->DispatchMsg(datagram.subspan(kLengthFieldSize), this);
    }
}

std::uint32_t CMsgBox::GetLastMulticastFeedbackMessageNumber() const
{
    return m_chkPanelMulticastMsg.GetCurrentMessageNumber();
}

bool CMsgBox::OnShowState()
{
    os::printf("---- %s-------------------\n", "TBool CMsgBox::OnShowState ()");
    os::printf("feedbackToWhom:%d\n", static_cast<int>(m_feedbackToWhom));
    os::printf("recvsAddress s_fam=%04x, s_port=%04x, s_addr=%08x\n", m_recvAddr.sin_family,
               m_recvAddr.sin_port, m_recvAddr.sin_addr.s_addr);
    os::printf("Received: %d. \tSend: %d.\n", m_received, m_sent);
    os::printf("Receiver m_recvErrors: %d. \tSendErrors: %d \tMaxSendErrors: %d.\n", m_recvErrors,
               m_sendErrors, m_maxSendErrors);
    os::printf("%s\n", std::string(63, '-').c_str());
    return true;
}

}  // namespace mixer
