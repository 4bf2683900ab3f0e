/*
 * Frames, checks and answers the blocks that arrive on the automation port, and sends the
 * session's own blocks. Outgoing data goes from TxMessage into m_txQueue and leaves when Trigger
 * picks it; incoming bytes run through the state machine in RxByte, and a good block goes on to
 * the session through MsgToMta. The two directions meet in m_answerTicksLeft, m_answered and
 * m_initPending: the receiving side notes what the peer answered, and Trigger acts on it in its
 * next tick. While an init request is pending, Trigger chooses nothing else to send and no new
 * block is received.
 */
#include "plugins/automation/dranvole_drv.h"

#include "framework/base/tasks.h"
#include "framework/serial/port_drv.h"

#include <utility>

namespace automation {
namespace {

constexpr auto NOP = static_cast<std::uint8_t>(PortControl::NOP);

constexpr int kTxQueueEntries = 128;
constexpr int kTxEntrySize = 256;
constexpr int kAckQueueEntries = 6;
constexpr int kAckEntrySize = 4;

// Both waits are counted in calls of Trigger: 50 for the peer's answer, 20 for the whole of an
// incoming block.
constexpr int kAnswerTicks = 50;
constexpr int kBlockTicks = 20;
constexpr int kTimeOutsPerReport = 4;

constexpr std::uint8_t kErrorUnknownCommand = 1;

// `diag` is both a level and a set of bits.
constexpr int kDiagLevelErrors = 3;
constexpr int kDiagLevelNoPort = 4;
constexpr int kDiagAcknowledges = 0x10;
constexpr int kDiagReceivedBytes = 0x20;
constexpr int kDiagDropped = 0x40;
constexpr int kDiagSessionMessages = 0x80;
constexpr int kDiagEverything = 0xFF;

// A flag such as 0x20 is also above level 3, so one bit brings the error messages with it, while
// level 3 by itself sets none of the flags.
int diag = 0;
std::uint8_t myTrace = 0;
bool checkChecksum = true;
bool timeoutEnabled = true;

SHELL_COMMAND_AS(
    "rb7176DrvDiag", +[](int level) { diag = level; },
    "level  log the automation link: 3 errors, 0x10 answers, 0x20 bytes in, 0x80 blocks out");
SHELL_COMMAND_AS(
    "rb7176DrvTrace", +[](std::uint8_t level) { myTrace = level; },
    "level  1 or 2: log the automation link briefly");
SHELL_COMMAND_AS(
    "EnableTimeout", +[] { timeoutEnabled = true; }, "repeat automation blocks that get no answer");
SHELL_COMMAND_AS(
    "DisableTimeout", +[] { timeoutEnabled = false; }, "wait for the automation's answers for ever");
SHELL_COMMAND_AS(
    "EnableCSCheck", +[] { checkChecksum = true; }, "refuse automation blocks with a wrong checksum");
SHELL_COMMAND_AS(
    "DisableCSCheck", +[] { checkChecksum = false; }, "take automation blocks with any checksum");

bool Logs(int bit)
{
    return (diag & bit) != 0;
}

void LogIf(bool wanted, const char* text)
{
    if (wanted) {
        logPrintf("%s", text);
    }
}

void LogReceived(const char* position, std::uint8_t byte)
{
    if (Logs(kDiagReceivedBytes)) {
        logPrintf("RxBytes: %s %x\n", position, byte);
    }
}

void TraceSize(int level, const char* label, ByteSpan bytes)
{
    if (myTrace >= level) {
        logPrintf("%s %d\n", label, static_cast<int>(bytes.size()));
    }
}

bool IsInitRequest(ByteSpan msg)
{
    // The size is tested first, so that the bytes read after it exist. The checksum plays no part
    // here.
    return msg.size() >= CMsgDranvole::kFramingSize && msg.front() == kBlockStart &&
           CommandOf(msg[CMsgDranvole::kType], msg[CMsgDranvole::kCode]) == Command::InitRequest;
}

}  // namespace

CDranvoleDrv::CDranvoleDrv(std::uint32_t portRef)
    : CProtocolDrv(portRef, myVersion), m_txQueue(kTxQueueEntries, kTxEntrySize),
      m_ackQueue(kAckQueueEntries, kAckEntrySize)
{
    if (PortDrv() != nullptr) {
        PortDrv()->SetPortParam(
            {.parity = kParityNone, .baudRate = 38400, .trep = 0, .autoRts = true, .autoCts = true});
        PortDrv()->MsgToPort(PortControl::TX_MESSAGE_DOES_NOT_SEND);
        TriggerEnable(true, 1, false);
    }
}

int CDranvoleDrv::AddPlugIn(std::uint32_t portRef)
{
    CPortDrv* port = nullptr;
    {
        // Keeps interrupts out while the driver is set up. InitPort runs only after the lock is
        // released.
        const IntLockGuard lock;
        port = (new CDranvoleDrv(portRef))->PortDrv();
    }
    if (port != nullptr) {
        port->InitPort(true);
    }
    return kOk;
}

// Returns the full size for a message that was taken and 0 for one that was not: a NOP, settings
// cut short, a full queue, or any block while an init request is pending.
int CDranvoleDrv::TxMessage(ByteSpan msg)
{
    TraceSize(1, "tx", msg);
    if (Logs(kDiagSessionMessages)) {
        LogMessage("CDranvoleDrv::TxMessage:", " %02X", msg, "\n");
    }
    const std::uint8_t first = ByteAt(msg, 0);
    if (first == NOP) {
        LogIf(Logs(kDiagDropped), "CDranvoleDrv::TxMessage: NOP, trash it.\n");
        return 0;
    }
    const bool taken =
        first == kPortSettings ? ApplyPortSettings(ByteReader(msg.subspan(1))) : QueueBlock(msg);
    return taken ? static_cast<int>(msg.size()) : 0;
}

bool CDranvoleDrv::ApplyPortSettings(ByteReader settings)
{
    // Starting from the current parameters keeps those that the message does not carry, such as
    // autoRts. The settings take 8 bytes with the leading one (1 + 3 + 4); if any are lacking, the
    // port stays as it is.
    TPortDrvParam param = PortDrv()->GetPortParam();
    param.parity = settings.U8();
    param.stopBits = settings.U8();
    param.trep = settings.U8();
    param.baudRate = settings.I32();
    if (!settings.Ok()) {
        return false;
    }
    if (Logs(kDiagSessionMessages)) {
        logPrintf("CDranvoleDrv::TxMessage: Configuring serial port:\n");
        logPrintf("  baud   %d\n  parity %d\n", param.baudRate, param.parity);
        logPrintf("  stop   %d\n  trip   %d\n", param.stopBits, param.trep);
    }
    PortDrv()->SetPortParam(param);
    PortDrv()->InitPort(true);
    return true;
}

bool CDranvoleDrv::QueueBlock(ByteSpan block)
{
    const IntLockGuard lock;
    // ChooseOutput empties the queue before each init request, so a block accepted now would be
    // lost without the session knowing.
    if (m_initPending) {
        return false;
    }
    if (IsInitRequest(block)) {
        m_receptionOn = true;
        m_initPending = true;
        return true;
    }
    if (m_txQueue.WriteMsg(block) == 0) {
        logPrintf("CDranvoleDrv::TxMessage: txQueue full.\n");
        return false;
    }
    LogIf(diag != 0, "CDranvoleDrv::TxMessage: m_txQueue->WriteMsg\n");
    TraceSize(2, "txwq", block);
    return true;
}

int CDranvoleDrv::RxBytes(ByteSpan bytes)
{
    // The state is kept in members, so a block may be spread over several calls.
    for (const std::uint8_t byte : bytes) {
        RxByte(byte);
    }
    return 0;
}

void CDranvoleDrv::RxByte(std::uint8_t byte)
{
    switch (m_rxState) {
    case RxState::Idle:
        LogReceived("ceStartPos", byte);
        RxStart(byte);
        break;
    case RxState::ByteCount:
        LogReceived("ceLenghtBytes", byte);
        if (m_rxFrame.SetByteCount(byte) == FrameResult::Done) {
            m_rxState = RxState::CommandType;
        } else {
            RefuseBlock("invalid byte count");
        }
        break;
    case RxState::CommandType:
        LogReceived("ceCmdTypeByte", byte);
        CheckCommandField(m_rxFrame.SetCmdType(byte), "type");
        m_rxState = RxState::CommandCode;
        break;
    case RxState::CommandCode:
        LogReceived("ceCmdCodeByte", byte);
        CheckCommandField(m_rxFrame.SetCmdCode(byte), "code");
        // A command without data, such as an init request, goes straight to its checksum.
        m_rxState = m_rxFrame.ExpectsData() ? RxState::Data : RxState::Checksum;
        break;
    case RxState::Data:
        LogReceived("ceDataPos", byte);
        RxData(byte);
        break;
    case RxState::Checksum:
        LogReceived("ceChecksumPos", byte);
        RxChecksum(byte);
        break;
    }
}

void CDranvoleDrv::RxStart(std::uint8_t byte)
{
    // Answers are recognised only between blocks. Inside a block the same values are ordinary
    // content.
    if (byte == kAck || byte == kNak) {
        RxAnswer(byte);
    } else if (byte == kBlockStart && !m_initPending) {
        m_rxFrame.SetStart(byte);
        // Set once and not renewed by later bytes, so the limit covers the whole block and not the
        // gap between two bytes.
        m_rxTicksLeft = kBlockTicks;
        m_rxState = RxState::ByteCount;
    }
}

// A block that the peer refuses is dropped like one that it takes; a refused init request is repeated at
// once.
void CDranvoleDrv::RxAnswer(std::uint8_t answer)
{
    // Without this test a stray ACK would set m_answered, and ChooseOutput would then release a
    // block that had not been sent yet.
    if (m_answerTicksLeft == 0) {
        LogIf(Logs(kDiagAcknowledges), "RxBytes: ack received but not expected!\n");
        return;
    }
    m_answerTicksLeft = 0;
    m_timeOutsInARow = 0;
    if (!m_initPending) {
        // The head is not released here, because TxBlock reads it outside the lock and this runs
        // at interrupt level. ChooseOutput releases it in the next tick that is free to send.
        m_answered = true;
        LogIf(Logs(kDiagAcknowledges), "RxBytes: ack received!\n");
        if (answer == kNak) {
            SendStatusToSession(LinkStatus::NakReceived);
        }
    } else if (answer == kAck) {
        m_initPending = false;
        SendStatusToSession(LinkStatus::Initialised);
    }
}

void CDranvoleDrv::CheckCommandField(FrameResult result, const char* field)
{
    if (result == FrameResult::Done) {
        return;
    }
    // Only noted, not refused at once: reading on to the checksum keeps the block boundaries in
    // step and gives TxError a whole block to quote.
    m_badCommand = true;
    if (diag >= kDiagLevelErrors) {
        logPrintf("RxBytes: invalid command %s, building error message...\n", field);
    }
}

void CDranvoleDrv::RxData(std::uint8_t byte)
{
    const FrameResult result = m_rxFrame.SetData(byte);
    if (result == FrameResult::LastDataByte) {
        m_rxState = RxState::Checksum;
    } else if (result != FrameResult::Done) {
        RefuseBlock("invalid data");
    }
}

void CDranvoleDrv::RxChecksum(std::uint8_t byte)
{
    // Tested before m_badCommand is looked at, so a block with a bad command and a wrong checksum
    // gets a NAK and no error block.
    if (checkChecksum && byte != m_rxFrame.CalculateChecksum()) {
        RefuseBlock("wrong checksum");
        return;
    }
    m_rxFrame.SetChecksum();
    m_rxFrame.SetComplete();
    // Until the session has asked for its first init, a whole block is neither answered nor passed
    // on.
    if (m_receptionOn) {
        AnswerBlock(m_rxFrame.GetMsg());
    }
    EndReception();
}

void CDranvoleDrv::AnswerBlock(ByteSpan block)
{
    if (Logs(kDiagReceivedBytes)) {
        logPrintf("ceComplete: %x %x %x %x %x %x ...\n", ByteAt(block, 0), ByteAt(block, 1), ByteAt(block, 2),
                  ByteAt(block, 3), ByteAt(block, 4), ByteAt(block, 5));
    }
    if (m_badCommand) {
        TxError(kErrorUnknownCommand, block);
    } else {
        TxAck();
        PortDrv()->MsgToMta(block);
    }
}

// Also before the link is started: only whole blocks wait for that.
void CDranvoleDrv::RefuseBlock(const char* reason)
{
    TxNak();
    if (diag >= kDiagLevelErrors) {
        logPrintf("RxBytes: %s\n", reason);
    }
    // What is left of the refused block now arrives in Idle, where each byte is looked at as a
    // possible start or answer.
    EndReception();
}

void CDranvoleDrv::EndReception()
{
    m_rxFrame.Release();
    m_rxState = RxState::Idle;
    m_rxTicksLeft = 0;
    // Left set, it would turn the next good block into an error.
    m_badCommand = false;
    LogIf(Logs(kDiagReceivedBytes), "RxBytes: RX message released\n");
}

void CDranvoleDrv::TxError(std::uint8_t error, ByteSpan block)
{
    LogIf(diag == kDiagEverything, "CDranvoleDrv::TxError\n");
    CMsgDranvole answer;
    answer.BuildError(error, block);
    // The error block queues behind the session's blocks and, like them, is repeated until the
    // peer answers it.
    m_txQueue.WriteMsg(answer.GetMsg());
}

void CDranvoleDrv::SendStatusToSession(LinkStatus status)
{
    PortDrv()->MsgToMta(Compose(kNotice, 0, status, 0));
}

int CDranvoleDrv::Trigger()
{
    if (PortDrv() == nullptr) {
        LogIf(diag >= kDiagLevelNoPort, "\nTrigger: portDrvPt==NULL");
        return 0;
    }
    Output output = Output::Nothing;
    {
        const IntLockGuard lock;
        // Both countdowns come before the choice, so a wait that ends in this tick can lead to a
        // repeat in the same tick.
        CountDownAnswerWait();
        CountDownReception();
        output = ChooseOutput();
    }
    switch (output) {
    case Output::InitRequest:
        TxInitRequest();
        break;
    case Output::Acknowledge:
        TxAcknowledge();
        break;
    case Output::Block:
        TxBlock();
        break;
    case Output::Nothing:
        break;
    }
    return 0;
}

// Init requests are repeated even while the time-out is switched off.
void CDranvoleDrv::CountDownAnswerWait()
{
    if (m_answerTicksLeft == 0 || !(timeoutEnabled || m_initPending)) {
        return;
    }
    // A block sent in tick 0 reaches 0 here in tick 50 and, with m_answered still false, is sent
    // again. An init request is repeated in the same way but is not counted as a time-out.
    if (--m_answerTicksLeft > 0 || m_initPending) {
        return;
    }
    LogIf(diag != 0, "CDranvoleDrv: TX timeout occured.\n");
    // The fourth silent wait in a row, about 200 ticks, is reported, and the count starts afresh.
    // The block itself is kept and goes on being repeated.
    if (++m_timeOutsInARow == kTimeOutsPerReport) {
        m_timeOutsInARow = 0;
        LogIf(diag != 0, "CDranvoleDrv: sending timeout to session.\n");
        SendStatusToSession(LinkStatus::TransmitTimeOut);
    }
}

void CDranvoleDrv::CountDownReception()
{
    // Stays at 0 while no block is being read. An unfinished block is dropped without a NAK.
    if (m_rxTicksLeft > 0 && --m_rxTicksLeft == 0) {
        LogIf(diag != 0, "CDranvoleDrv: RX timeout occured.\n");
        EndReception();
    }
}

CDranvoleDrv::Output CDranvoleDrv::ChooseOutput()
{
    // Acknowledgements go first, even while a block of ours is waiting for its answer, and leave
    // that wait untouched.
    if (!m_initPending && !m_ackQueue.IsEmpty()) {
        return Output::Acknowledge;
    }
    if (m_answerTicksLeft > 0) {
        return Output::Nothing;
    }
    // Reads and clears the mark in one step, so one answer releases exactly one block. After a
    // time-out the mark is false and the same head is sent again.
    if (std::exchange(m_answered, false)) {
        m_txQueue.ReleaseMsg();
    }
    if (m_initPending) {
        // Blocks and answers from before the restart must not follow the new init request.
        m_txQueue.Clear();
        m_ackQueue.Clear();
    } else if (m_txQueue.IsEmpty()) {
        return Output::Nothing;
    }
    // Set before the write, so that an answer arriving right after it is already expected. If the
    // write fails, the wait still runs and leads to a repeat.
    m_answerTicksLeft = kAnswerTicks;
    return m_initPending ? Output::InitRequest : Output::Block;
}

void CDranvoleDrv::TxInitRequest()
{
    LogIf(diag == kDiagEverything || myTrace != 0, "port initRqst\n");
    CMsgDranvole request;
    request.BuildInitRequest();
    WriteToPort(request.GetMsg());
}

void CDranvoleDrv::TxAcknowledge()
{
    const ByteSpan answer = m_ackQueue.ReadNextMsg();
    if (diag == kDiagEverything) {
        logPrintf("CDranvoleDrv::Trigger: OutMsgToPort: %02x\n", ByteAt(answer, 0));
    }
    LogIf(myTrace > 1, "port Ack\n");
    // An answer that the port did not take stays at the head and is tried again in the next tick.
    if (WriteToPort(answer)) {
        m_ackQueue.ReleaseMsg();
    }
}

void CDranvoleDrv::TxBlock()
{
    const ByteSpan block = m_txQueue.ReadNextMsg();
    if (diag == kDiagEverything) {
        LogMessage("CDranvoleDrv::Trigger: OutMsgToPort: ", " %02X", block, "\n");
    }
    TraceSize(1, "port", block);
    WriteToPort(block);
}

bool CDranvoleDrv::WriteToPort(ByteSpan bytes)
{
    const bool written = PortDrv()->OutMsgToPort(bytes) == kOk;
    LogIf(!written && myTrace > 1, "port failed!\n");
    return written;
}

}  // namespace automation
