// The link layer of the automation protocol on one port. It answers each block from the peer with ACK, NAK or
// an error block, and sends the session's blocks one at a time, repeating each until it is answered.
// Everything leaves from Trigger, one thing in a tick. RxBytes runs at interrupt level; the tasks touch what
// it shares under the interrupt lock.
#pragma once

#include "framework/serial/msg_queue.h"
#include "framework/serial/protocol_drv.h"
#include "plugins/automation/msg_dranvole.h"

namespace automation {

constexpr const char* myVersion = "DRANVOLE_DRIVER_V652";

// From the session: this byte, parity, stop bits, trep, and the baud rate in 32 bits.
constexpr std::uint8_t kPortSettings = 0x14;

// To the session: this byte, 0, a LinkStatus, 0.
constexpr std::uint8_t kNotice = 0xFF;

enum class LinkStatus : std::uint8_t
{
    Initialised = 1,
    TransmitTimeOut = 2,
    ReceiveTimeOut = 3,
    NakReceived = 4,
    InvalidAcknowledge = 5,
};

class CDranvoleDrv : public CProtocolDrv
{
public:
    explicit CDranvoleDrv(std::uint32_t portRef);

    int AddPlugIn(std::uint32_t portRef) override;

    // An init request is not queued: it makes the driver send its own until the peer acknowledges one.
    int TxMessage(ByteSpan msg) override;
    int RxBytes(ByteSpan bytes) override;
    int Trigger() override;

private:
    enum class RxState
    {
        Idle,
        ByteCount,
        CommandType,
        CommandCode,
        Data,
        Checksum
    };

    enum class Output
    {
        Nothing,
        InitRequest,
        Acknowledge,
        Block
    };

    bool ApplyPortSettings(ByteReader settings);
    bool QueueBlock(ByteSpan block);

    void RxByte(std::uint8_t byte);
    void RxStart(std::uint8_t byte);
    void RxAnswer(std::uint8_t answer);
    void RxData(std::uint8_t byte);
    void RxChecksum(std::uint8_t byte);
    void CheckCommandField(FrameResult result, const char* field);
    void AnswerBlock(ByteSpan block);
    void RefuseBlock(const char* reason);
    void EndReception();

    void TxAck() { m_ackQueue.WriteMsg(BytesOf(kAck)); }
    void TxNak() { m_ackQueue.WriteMsg(BytesOf(kNak)); }
    void TxError(std::uint8_t error, ByteSpan block);
    void SendStatusToSession(LinkStatus status);

    void CountDownAnswerWait();
    void CountDownReception();
    Output ChooseOutput();
    void TxInitRequest();
    void TxAcknowledge();
    void TxBlock();
    bool WriteToPort(ByteSpan bytes);

    CMsgQueue m_txQueue;  // its head stays until the peer has answered it
    CMsgQueue m_ackQueue;
    int m_answerTicksLeft = 0;  // 0 while nothing is outstanding
    int m_timeOutsInARow = 0;
    bool m_answered = false;
    bool m_initPending = false;

    bool m_receptionOn = false;  // from the session's first init request on
    RxState m_rxState = RxState::Idle;
    int m_rxTicksLeft = 0;
    bool m_badCommand = false;
    CMsgDranvole m_rxFrame;
};

}  // namespace automation
