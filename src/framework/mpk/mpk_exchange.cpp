// The MPK supervisor on the bus: the polling cycle, what comes back, and each device's connection state.
#include "framework/base/log.h"
#include "framework/base/tasks.h"
#include "framework/mpk/mpk_diagnostics.h"
#include "framework/mpk/mpk_supvis.h"

#include <algorithm>

namespace rse {

namespace {

// The poll task can wait long for the tables, as it only loses time. The message task waits one
// tick and tries again.
constexpr int kPollLockTicks = 300;
constexpr int kAnswerLockTicks = 100;
constexpr std::size_t kMaxInput = 399;

// A silent device is offered its address this often, and polled once in between.
constexpr int kAssignmentCycle = 200;
constexpr int kSilentPollAt = 100;

// A connected device is given up at its third unanswered command, unless an ACK or a message came
// in between.
constexpr int kMaxUnanswered = 2;
constexpr int kMaxTributarySilence = 150;

constexpr int kMaxLateAcks = 5;
constexpr int kMaxExtraTimeout = 5;
constexpr int kQuietAnswers = 10;

// The device is slower than the time-out allows for.
void CountLateAck(TMpkPortState& state)
{
    const bool traced = MpkTraces(MpkTrace::General);
    if (traced) {
        logPrintf(" ACK delayed %d", state.lateAcks);
    }
    // The first five late ACKs are only counted. The sixth starts the count again and adds one
    // tick to the port's time-out, up to five extra ticks, so the limit is reached after 30 late
    // ACKs if none are forgotten on the way.
    if (++state.lateAcks <= kMaxLateAcks) {
        return;
    }
    state.lateAcks = 0;
    const bool grows = state.extraTimeout < kMaxExtraTimeout;
    state.extraTimeout += grows ? 1 : 0;
    if (traced) {
        logPrintf(" cmd processing tout %s%d (+%d)", grows ? "increment " : "", state.extraTimeout,
                  CMD_PROCESSING_TOUT);
    }
}

// A run of timely answers makes the late ones forgotten.
void CountTimelyAnswer(TMpkPortState& state)
{
    // The count of late ACKs is compared with its value at the previous timely answer. If it is 2
    // and stays 2, the first timely answer stores it, the next ten are counted as quiet, and the
    // one after those clears it. The extra time-out already gained is kept.
    if (state.lateAcks == 0 || state.lateAcks != state.lastLateAcks) {
        state.quietCount = 0;
    } else if (++state.quietCount > kQuietAnswers) {
        state.quietCount = 0;
        state.lateAcks = 0;
    }
    state.lastLateAcks = state.lateAcks;
}

void HandleDeviceMessage(CMpkDevice& device, const TMpkMessage& msg)
{
    if (MpkTraces(MpkTrace::DeviceMessages, msg.logAdr)) {
        logPrintf("\n\r%d STX msg>: %x ", Now(), msg.command);
        // The count comes from the message and may exceed the 12 data bytes that the record holds,
        // so it is limited to them.
        LogBytes("%x ", ByteSpan(msg.data).first(std::min<std::size_t>(msg.count, msg.data.size())));
    }
    // Both codes mean that the device needs its set-up again. They end here and do not reach
    // ProcessDevMsg.
    if (msg.command == MpkCommandCode::InitRequest || msg.command == MpkCommandCode::Restarted) {
        device.InitDevice();
    } else {
        device.ProcessDevMsg(msg);
    }
}

void TraceTributary(std::uint8_t port, const TMpkCommand& command)
{
    const bool toAll = command.logAdr == kMpkNoAddress;
    // A frame to all devices has no single address to compare, so here the address filter is left
    // out.
    if (toAll ? MpkTraces(MpkTrace::Tributary) : MpkTraces(MpkTrace::Tributary, command.logAdr)) {
        logPrintf("\n\rtrib cmd port %d : %x %x %x ", port, command.logAdr, command.count, command.command);
        LogBytes("%x ",
                 ByteSpan(command.data).first(std::min<std::size_t>(command.count, command.data.size())));
    }
}

// What is missing reads as zeros, and what is too long is cut.
template <typename Record>
Record ContentsAs(const CsmMsg& msg)
{
    Record record;
    msg.GetContents(wire::WritableBytesOf(record));
    return record;
}

}  // namespace

void CMpkSupvis::MpkPollTask()
{
    for (;;) {
        // The lock lasts to the end of the if statement, so sending below happens without it. If
        // the tables can't be had in time, the round is skipped and no counter moves; time-outs
        // and cycles therefore count rounds, which are a tick or longer.
        if (const TimedLock tables(taskProcSem, kPollLockTicks); MpkLocked(tables)) {
            for (std::uint8_t port = 0; port < kMpkPorts; ++port) {
                PollPort(port);
            }
        }
        SendNextCmd();
        os::taskDelay(1);
    }
}

void CMpkSupvis::PollPort(std::uint8_t index)
{
    const TMpkPort& port = m_ports[index];
    if (!port.state) {
        return;
    }
    if (port.IsController()) {
        // Done before the devices are polled, so that a port whose command has just expired can
        // send again in the same round.
        CheckCommandTimeout(index);
    }
    for (const auto& entry : port.entries) {
        if (entry && port.IsController()) {
            PollDevice(*entry);
        } else if (entry) {
            WatchTributary(*entry);
        }
    }
}

void CMpkSupvis::CheckCommandTimeout(std::uint8_t port)
{
    TMpkPortState& state = *m_ports[port].state;
    // The count drops once per round while a command is outstanding. A time-out of 3 expires at
    // the third check, and one of 0 or 1 at the first.
    if (!state.busy || --state.timeout > 0) {
        return;
    }
    if (MpkTraces(MpkTrace::Timeouts)) {
        logPrintf(" %d tout portId %d", Now(), state.portId);
    }
    state.busy = false;
    // The device may have been removed since its command was sent, hence the test for null. For a
    // device that isn't connected, silence is normal and is not counted.
    TMpkDevEntry* device = FindDevice(port, state.portId);
    if (device != nullptr && device->lineStat && ++device->pTout > kMaxUnanswered) {
        Disconnect(*device);
    }
}

void CMpkSupvis::PollDevice(TMpkDevEntry& device)
{
    if (!device.lineStat) {
        // The offer reloads the counter with 200. The poll follows 101 rounds later, when the
        // counter is found at 100, and the next offer comes 201 rounds after the last. A new
        // address offer thus alternates with one poll that gives the device a chance to answer.
        if (device.pMain == 0) {
            device.pMain = kAssignmentCycle;
            MainDefPollCmd(device.port, device.portId);
        } else if (device.pMain-- == kSilentPollAt) {
            PollNewCmd(device.port, device.portId);
        }
        return;
    }
    // Reloading and testing for 0 gives a poll every pCycle rounds: 10 means every tenth, while 0
    // and 1 both mean every round.
    if (--device.pNew <= 0) {
        device.pNew = device.deviceParam.pCycle;
        PollNewCmd(device.port, device.portId);
    }
    // The test is for a value below 0, so a uCycle of 4 runs Update every fifth round and 0 runs
    // it every round.
    if (--device.upd < 0) {
        device.upd = device.deviceParam.uCycle;
        device.objPt->Update();
    }
}

void CMpkSupvis::WatchTributary(TMpkDevEntry& device)
{
    // In tributary mode pTout counts rounds since the outside controller last addressed the
    // device. Round 151 without a command drops the logical address too, so the device takes part
    // again only after a new assignment.
    if (device.lineStat && ++device.pTout > kMaxTributarySilence) {
        device.logAdr = kMpkNoAddress;
        device.pTout = 0;
        Disconnect(device);
    }
}

void CMpkSupvis::Disconnect(TMpkDevEntry& device)
{
    // From here on PollDevice goes back to offering the address, and in tributary mode commands no
    // longer find the device.
    device.lineStat = false;
    SendMsgToSession({.objId = device.objId, .code = kMpkConnectionNotice, .flag = 0});
    if (MpkTraces(MpkTrace::General)) {
        logPrintf("\n\rMPK: device %X on port %d disconnected !!!\n\r", device.physAdr, device.port);
    }
}

void CMpkSupvis::MpkMsgHdlTask()
{
    for (;;) {
        // The first pass runs before any Take, so a message that is already waiting is not left
        // until the next notice. Each later pass handles at most one message.
        if (const TimedLock tables(taskProcSem, 1); tables.Taken()) {
            SendNextCmd();
            if (CsmMsg* msg = m_node.GetNextMsg()) {
                HandlePortMsg(*msg);
                // The message is released as soon as the handler returns. ProcessMpkMsg copies the
                // contents into a record of its own, so nothing needs the message afterwards.
                msg->Release();
            }
        } else {
            // Puts the notice back for the next try.
            msgHdlTaskSem.Give();
        }
        msgHdlTaskSem.Take();
    }
}

void CMpkSupvis::HandlePortMsg(const CsmMsg& msg)
{
    if (MpkTracesAll()) {
        logPrintf("\n\r%d MPK inp from %4X ", Now(), msg.GetSourceAddr().GetAddr());
    }
    for (std::uint8_t port = 0; port < kMpkPorts; ++port) {
        // A port is recognised by the address that PortServiceMsg resolved for it. Until then the
        // address is null and must not match. A message from any other sender is dropped.
        if (m_ports[port].addr.IsNull() || m_ports[port].addr != msg.GetSourceAddr()) {
            continue;
        }
        if (MpkTracesAll()) {
            logPrintf("port %d found ", port);
        }
        ProcessMpkMsg(port, msg);
    }
}

void CMpkSupvis::ProcessMpkMsg(std::uint8_t port, const CsmMsg& msg)
{
    if (msg.GetType() != CSM_MSG_TYPE_BINARY_DATA) {
        logPrintf("\n\runknown message type %X from %s - file %s line %d", msg.GetType(), SmpteCepNames[port],
                  __FILE_NAME__, __LINE__);
    } else if (m_ports[port].IsController()) {
        // The same bytes are read as a different record depending on the port's mode: a driver's
        // report in controller mode, a raw frame in tributary mode.
        ProcessCtrlMpkMsgTask(port, ContentsAs<TMpkMessage>(msg));
    } else {
        ProcessTribMpkMsg(port, ContentsAs<TMpkCommand>(msg));
    }
}

RetVal CMpkSupvis::ProcessCtrlMpkMsg(std::uint8_t port, const TMpkMessage& msg)
{
    // A full queue refuses the new message and keeps the older ones.
    if (m_input.size() == kMaxInput) {
        return kFailed;
    }
    m_input.push_back({port, msg});
    return msgReadTaskSem.Give();
}

void CMpkSupvis::MpkReadTask()
{
    for (;;) {
        msgReadTaskSem.Take();
        ProcessMpkMsgIn();
    }
}

void CMpkSupvis::ProcessMpkMsgIn()
{
    while (!m_input.empty()) {
        const ReceivedMsg received = m_input.front();
        m_input.pop_front();
        ProcessCtrlMpkMsgTask(received.port, received.msg);
    }
}

// Whatever comes back is taken for the answer to the outstanding command, and ends it.
RetVal CMpkSupvis::ProcessCtrlMpkMsgTask(std::uint8_t port, const TMpkMessage& msg)
{
    // Taken before the look-up: a removal holds it while it frees device and state.
    const TimedLock exchange(msgProcSem, kAnswerLockTicks);
    // The port number is checked before it is used as an index.
    if (!MpkLocked(exchange) || port >= kMpkPorts || !m_ports[port].state) {
        return kFailed;
    }
    TMpkPortState& state = *m_ports[port].state;
    // The device is the one that the last command went to, according to the port's state. The
    // address in the message is not consulted.
    TMpkDevEntry* device = FindDevice(port, state.portId);
    if (device == nullptr) {
        return kFailed;
    }
    // No command is outstanding, so the answer came after its time-out, or nobody asked. An ACK is
    // taken as a sign that the time-out is too short; the content is dropped in either case.
    if (!state.busy) {
        if (MpkTraces(MpkTrace::General)) {
            logPrintf("\n\r%d MPK: ill. message from port %d status %x", Now(), port, state.busy);
        }
        if (msg.control == MpkControl::Ack) {
            CountLateAck(state);
        }
        return kFailed;
    }
    CountTimelyAnswer(state);
    // Remembered before HandleAnswer can set lineStat, so that the start of a connection is
    // noticed exactly once. The cycle counters are loaded first, then the device is initialised,
    // and then its session is told.
    const bool wasConnected = device->lineStat;
    HandleAnswer(*device, msg);
    if (device->lineStat && !wasConnected) {
        device->pNew = device->deviceParam.pCycle;
        device->upd = device->deviceParam.uCycle;
        device->objPt->InitDevice();
        SendObjectSessionMsg(device->objId, kMpkConnectionNotice, {}, 1);
    }
    // Cleared last. Frames that the device queues while it handles the answer stay in the queue
    // until then, because SendNextCmd passes over a busy controller port.
    state.busy = false;
    return kOk;
}

void CMpkSupvis::HandleAnswer(TMpkDevEntry& device, const TMpkMessage& msg)
{
    // Only an ACK or a message proves that the device takes part. A NACK ends the command as well,
    // but neither connects the device nor resets its count of time-outs. This is set before the
    // switch, so the device's handler already runs as connected.
    if (msg.control == MpkControl::Ack || msg.control == MpkControl::Message) {
        device.lineStat = true;
        device.pTout = 0;
    }
    switch (msg.control) {
    case MpkControl::Ack:
        if (MpkTraces(MpkTrace::Acks, msg.logAdr)) {
            logPrintf(" %d ACK", Now());
        }
        break;
    case MpkControl::Nack:
        logPrintf("\n\r%d MPK: NACK from device %X at port %d\n\r", Now(), device.physAdr, device.port);
        break;
    case MpkControl::Message:
        HandleDeviceMessage(*device.objPt, msg);
        break;
    default:
        if (MpkTraces(MpkTrace::General)) {
            logPrintf("\n\rMPK: unknown cntlChar %x \n\r", static_cast<unsigned>(msg.control));
        }
        break;
    }
}

RetVal CMpkSupvis::ProcessTribMpkMsg(std::uint8_t port, const TMpkCommand& command)
{
    TraceTributary(port, command);
    // Of the frames to all devices, only the address assignment is acted on.
    if (command.logAdr == kMpkNoAddress) {
        if (command.command == MpkCommandCode::AssignAddress) {
            AcceptAddress(port, command);
        }
        return kOk;
    }
    TMpkDevEntry* device = FindDevice(
        port, [&](const TMpkDevEntry& entry) { return entry.lineStat && entry.logAdr == command.logAdr; });
    if (device != nullptr) {
        device->objPt->ProcessTribCmd(command);
        // Each command addressed to the device restarts the silence count of WatchTributary.
        device->pTout = 0;
    } else if (MpkTraces(MpkTrace::General)) {
        logPrintf("\nilligal msg to logAdr %d from port %d", command.logAdr, port);
    }
    return kOk;
}

void CMpkSupvis::AcceptAddress(std::uint8_t port, const TMpkCommand& command)
{
    ByteReader data(command.data);
    // The data is the physical address, high byte first, followed by the logical one, as
    // MpkAssignAddressFrame writes it. The bytes 00 00 12 34 05 give address 5 to device 0x1234.
    // The reader moves on with each call, so the order of the two reads matters.
    const std::uint32_t physAdr = data.U32BigEndian();
    TMpkDevEntry* device =
        FindDevice(port, [&](const TMpkDevEntry& entry) { return entry.physAdr == physAdr; });
    // The assignment is meant for a device that isn't in this port's table.
    if (device == nullptr) {
        return;
    }
    device->logAdr = data.U8();
    device->pTout = 0;
    // The controller may repeat an assignment. A connected device then just takes over the address
    // and sees the command, without another notice or InitDevice.
    if (!device->lineStat) {
        device->lineStat = true;
        SendObjectSessionMsg(device->objId, kMpkConnectionNotice, {}, 1);
        device->objPt->InitDevice();
    }
    device->objPt->ProcessTribCmd(command);
    if (MpkTraces(MpkTrace::General)) {
        logPrintf("\n\rMPK: trib device %X on port %d connected !!!\n\r", physAdr, port);
    }
}

}  // namespace rse
