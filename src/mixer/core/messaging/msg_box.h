// The frame's end of the panel protocol. A datagram is a 16-bit little-endian length and a run of keyword
// messages. Received runs go to the dispatcher. Feedback is collected and leaves when its destination
// changes, when the buffer is full, and once a tick; a datagram for the panel group ends with a numbered
// check message, by which panels notice a loss. Called under the video-object lock.
#pragma once

#include "mixer/base/singleton.h"
#include "mixer/core/messaging/message_box.h"
#include "mixer/core/messaging/message_generate.h"
#include "mixer/core/messaging/route.h"

namespace mixer {

class CMsgBox : public CMessageBox, public Singleton<CMsgBox>
{
public:
    static constexpr std::size_t kLengthFieldSize = 2;
    static constexpr std::size_t kMaxFeedbackSize = 1386;

    CMsgBox();
    ~CMsgBox() override;

    // Unlike other tool objects, null until CreateInstance.
    static CMsgBox* GetInstance() { return FindInstance(); }

    const char* GetName() const override { return "MSGBOX"; }
    int GetStatus() override { return m_initialised ? 0 : 1; }
    bool OnShowState() override;

    // Binds the panel port. 1, or -1.
    int InitMsgBox();

    // Feedback exists only in normal operation; before that it is dropped.
    void AddFeedbackMsg(ByteSpan run, Route destination);
    void DispatchCallback(ByteSpan run) override { AddFeedbackMsg(run, Route::Sender); }
    void SendFeedback() override;

    // A run in a datagram of its own, at once and in any phase. Addresses are in network order, and answers
    // go to the panel port whatever port a command came from.
    void SendMessage(ByteSpan run) { SendMessageTo(run, Route::Sender); }
    void SendMessageTo(ByteSpan run, Route destination);
    // To 127.0.0.1 the run is dispatched at once, as a datagram from there; nothing is sent to that address.
    void SendMessageTo(ByteSpan run, std::uint32_t address);

    // Bytes that already have their length field. For Route::Sender the address counts: 0 is the frame
    // itself, and 0.0.0.n the panel port of host n on the frame's network.
    void SendMessageTo(ByteSpan datagram, std::uint32_t address, std::uint16_t port, Route destination);

    // A run from inside the frame, for the self test. Unless the destination is Nowhere its feedback leaves
    // at once.
    void RecvMsgFromIntern(ByteSpan run, Route destination);

    std::uint32_t GetLastMulticastFeedbackMessageNumber() const;

private:
    static bool IsLoopback(std::uint32_t address);
    void DispatchFromLoopback(ByteSpan run);
    void ProcessMessage(ByteSpan datagram) override;
    sockaddr_in AddressOf(Route destination) const;
    sockaddr_in AddressOf(std::uint32_t address, std::uint16_t port) const;
    void SendRun(ByteSpan run, const sockaddr_in& to);
    void Buffer(ByteSpan bytes);

    CMessageGenerate m_chkPanelMulticastMsg{kStreamFrameMulticast};
    bool m_initialised = false;
    Route m_feedbackToWhom = Route::Nowhere;
    std::size_t m_fbLength = 0;
    std::array<std::uint8_t, kMaxDatagramSize> m_fbFrame{};  // length field, feedback, check message
};

}  // namespace mixer
