// The driver of one serial port. It sits between the board, which calls back at interrupt level, the protocol
// driver that frames the bytes, and the port's end point in the message system.
//
//     end point --MsgToPort--> queue --tPortDrvTx--> protocol driver --OutMsgToPort--> buffer --> board
//     end point <--tPortDrvRx-- queue <--MsgToMta-- protocol driver <--RxBytes-- board
//
// The ready flag hands the transmit buffer back and forth between the tasks and the board's callback.
#pragma once

#include "framework/serial/msg_queue.h"
#include "platform/board/serial.h"

#include <array>

namespace rse {

class SmpteCep;

constexpr std::uint8_t kParityNone = 0;
constexpr std::uint8_t kParityOdd = 1;
constexpr std::uint8_t kParityEven = 2;
constexpr std::uint8_t kEightDataBits = 3;

struct TPortDrvParam
{
    std::uint8_t parity = kParityNone;  // the high four bits are an extra code for the board
    std::uint8_t stopBits = 1;
    std::uint8_t dataBits = kEightDataBits;
    std::int32_t baudRate = 9600;
    bool open = false;      // clearing it makes the next InitPort open the port afresh
    std::uint8_t trep = 1;  // 1 wires the port as a tributary, 0 as the bus controller
    bool autoRts = false;   // kept, but the board has no use for it
    bool autoCts = false;   // likewise
    bool autoBreak = false;
    bool rxBreak = false;
};

// What a protocol driver can tell its port.
enum class PortControl : std::uint8_t
{
    NOP = 0xFF,                       // offer the queued messages again
    TX_MESSAGE_DOES_NOT_SEND = 0xFE,  // TxMessage only stores, so do not wait for the transmit buffer
    TX_MESSAGE_SENDS = 0xFD,
    TX_MESSAGE_CLEAR_TIMEOUT = 0xFC,  // count the transmit buffer as free
};

class CPortDrv
{
public:
    static constexpr std::size_t kTransmitBufferSize = 256;

    // Port references run from 1 to kSerialPorts; any other gives null. The first form creates and opens a
    // missing driver, which then lives for good.
    static CPortDrv* GetInstance(std::uint32_t portRef, SmpteCep* cep);
    static CPortDrv* GetInstance(std::uint32_t portRef);

    // None of these touches the hardware before the next InitPort(true).
    TPortDrvParam GetPortParam() const { return m_param; }
    void SetPortParam(const TPortDrvParam& param) { m_param = param; }
    void SetParity(std::uint8_t parity) { m_param.parity = parity; }
    void SetStopbits(std::uint8_t stopBits) { m_param.stopBits = stopBits; }
    void SetDatabits(std::uint8_t dataBits) { m_param.dataBits = dataBits; }
    void SetBaudrate(std::int32_t baudRate) { m_param.baudRate = baudRate; }
    void SetTrep(std::uint8_t trep) { m_param.trep = trep; }
    void SetAutoRts(bool on) { m_param.autoRts = on; }
    void SetAutoCts(bool on) { m_param.autoCts = on; }
    void SetAutoBreak(bool on) { m_param.autoBreak = on; }
    void SetRxBreak(bool on) { m_param.rxBreak = on; }

    // Opens and configures the port, or closes it.
    RetVal InitPort(bool open);

    // Queues a message for the protocol driver. -1 if it is empty or four are waiting already.
    RetVal MsgToPort(ByteSpan msg);

    // Takes effect at once and is never queued.
    RetVal MsgToPort(PortControl control);

    // Queues a complete received message for the end point. Also for interrupt level.
    RetVal MsgToMta(ByteSpan msg);

    // Transmits at once; -1, and the message is lost, while the previous one is still leaving.
    RetVal OutMsgToPort(ByteSpan msg) { return TransferMsgToPort(msg, m_param.autoBreak); }
    RetVal OutMsgWithBreakToPort(ByteSpan msg) { return TransferMsgToPort(msg, true); }
    RetVal OutMsgWithoutBreakToPort(ByteSpan msg) { return TransferMsgToPort(msg, false); }

    static int PortDrvCallback(os::DevDrvrParam* block);
    static void ShowStatus();

private:
    CPortDrv(std::uint32_t portRef, SmpteCep* cep);

    static void StartTasks();
    [[noreturn]] static void TxTask();
    [[noreturn]] static void RxTask();

    void Open();
    void Configure();
    void Request(os::SerialCode code, std::int32_t value = 0);
    void RequestAndSettle(os::SerialCode code, std::int32_t value = 0);

    void PassNextMsg();
    bool OfferToProtocol(ByteSpan msg);
    void DeliverReceived();
    RetVal TransferMsgToPort(ByteSpan msg, bool withBreak);
    void HandleEvent(os::DevDrvrParam& block);
    void FeedTransmitter(os::DevDrvrParam& block);

    const std::uint32_t m_portRef;
    SmpteCep* const m_cep;
    TPortDrvParam m_param;
    CMsgQueue m_transmitQueue;
    CMsgQueue m_receiveQueue;

    bool m_txMessageDoesNotSend = false;
    bool m_transmitReady = true;
    int m_busyWakeUps = 0;
    std::array<std::uint8_t, kTransmitBufferSize> m_transmitBuffer{};
    ByteSpan m_untransmitted;
};

}  // namespace rse
