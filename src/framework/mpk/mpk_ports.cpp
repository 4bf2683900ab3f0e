// The MPK supervisor's serial ports: taking and configuring them, their send queues, and sending.
#include "framework/base/log.h"
#include "framework/base/tasks.h"
#include "framework/mpk/mpk_diagnostics.h"
#include "framework/mpk/mpk_supvis.h"
#include "framework/serial/protocol_drv.h"

#include <algorithm>

namespace rse {

// Forms the time-out of a command together with the port's own extraTimeout, which grows with late
// ACKs.
std::uint8_t CMD_PROCESSING_TOUT = 0;
SHELL_VARIABLE(CMD_PROCESSING_TOUT, "ticks added to the time-out of an MPK command");

namespace {

// These are not the serial board's codes. They only enter the port's record, for the MPK driver to read.
constexpr std::int32_t kBaudRate = 38400;
constexpr std::uint8_t kParity = 'e';
constexpr std::uint8_t kDataBits = 8;
constexpr std::uint8_t kStopBits = 0;

constexpr std::uint8_t kUrgentQueue = 1;
// At 139 waiting frames the ten oldest are dropped, so the queue holds 130 once the new frame is
// in.
constexpr std::size_t kMaxQueued = 139;
constexpr int kDroppedWhenFull = 10;
constexpr int kSlowestPollCycle = 10;

}  // namespace

// Brings the ports in line with the device table. The first device on a port creates its state and
// subscribes to it; when the last one is gone, both are undone. Elsewhere the presence of the
// state tells that a port is in use.
void CMpkSupvis::UpdatePortInstances()
{
    for (std::uint8_t index = 0; index < kMpkPorts; ++index) {
        TMpkPort& port = m_ports[index];
        const bool hasDevices = FindDevice(index, [](const TMpkDevEntry&) { return true; }) != nullptr;
        if (hasDevices && !port.state) {
            // The state has to exist before GetPort, because InitPort writes to it.
            port.state.emplace();
            GetPort(index);
        } else if (!hasDevices && port.state) {
            // This also discards the frames still queued and any outstanding command.
            port.state.reset();
            ReleasePort(index);
        }
    }
}

void CMpkSupvis::GetPort(std::uint8_t port)
{
    if (MpkTracesAll()) {
        logPrintf("\nCMpkSupvis::GetPort %d", port);
    }
    // The subscription comes before the settings that InitPort sends to the same port.
    PortServiceMsg(port, SerialMtaCode::AddSubscriber);
    InitPort(port);
}

void CMpkSupvis::ReleasePort(std::uint8_t port)
{
    PortServiceMsg(port, SerialMtaCode::RemoveSubscriber);
}

void CMpkSupvis::InitPort(std::uint8_t port)
{
    // A command sent under the old settings is no longer waited for; otherwise it would block the
    // port until its time-out.
    m_ports[port].state->busy = false;
    PortServiceMsg(port, SerialMtaCode::AttachDriver, BytesWithZero(m_ports[port].driverName.c_str()));
    PortServiceMsg(port, SerialMtaCode::Trep, BytesOf(m_ports[port].trib));
    PortServiceMsg(port, SerialMtaCode::Baudrate, BytesOf(kBaudRate));
    PortServiceMsg(port, SerialMtaCode::Parity, BytesOf(kParity));
    PortServiceMsg(port, SerialMtaCode::Databits, BytesOf(kDataBits));
    PortServiceMsg(port, SerialMtaCode::Stopbits, BytesOf(kStopBits));
    // The driver is attached by a message, so it may not exist yet when the posts return. One tick
    // gives the port's task time to create it.
    if (FindDriver(port) == nullptr) {
        os::taskDelay(1);
    }
    if (FindDriver(port) == nullptr && MpkTraces(MpkTrace::General)) {
        logPrintf("\nMPK: no protocol driver instance");
    }
}

// Looked up for each use: another session may have replaced it.
CProtocolDrv* CMpkSupvis::FindDriver(std::uint8_t port) const
{
    // Driver instances count from 1 and the ports here from 0, so port 0 uses instance 1.
    return CProtocolDrv::GetInstance(port + 1, m_ports[port].driverName);
}

RetVal CMpkSupvis::PortServiceMsg(std::uint8_t port, std::uint32_t code, ByteSpan data)
{
    CsmAddr& addr = m_ports[port].addr;
    // The address is resolved on first use and stored in the port through the reference.
    // HandlePortMsg relies on it to recognise the port's messages. After a failure it is tried
    // again with the next service message.
    if (addr.IsNull() && m_node.ResolveCepByName(SmpteCepNames[port], addr) != kOk) {
        logPrintf("\n\rcan not get cep address - name:%s - file %s line %d", SmpteCepNames[port],
                  __FILE_NAME__, __LINE__);
        return kFailed;
    }
    if (m_node.Post({addr, m_addr, CSM_MSG_TYPE_SERIAL_MTA_SERVICE, code}, data) != kOk) {
        logPrintf("\n\rSendMsg failed - file %s line %d", __FILE_NAME__, __LINE__);
        return kFailed;
    }
    if (MpkTraces(MpkTrace::PortMessages)) {
        logPrintf("\n\r%d Mpk:SendMsgToPort %d myCsmAddr %4X portCsmAddr %4X len %d msg", Now(), port,
                  m_addr.GetAddr(), addr.GetAddr(), static_cast<int>(data.size()));
        LogBytes("%2X ", data);
    }
    return kOk;
}

RetVal CMpkSupvis::SetTributaryMode(std::uint8_t index, std::uint8_t trib, const char* driverName)
{
    if (index >= kMpkPorts) {
        return kFailed;
    }
    TMpkPort& port = m_ports[index];
    const bool changed = port.trib != trib;
    port.trib = trib;
    // Null selects the default driver.
    port.driverName = driverName != nullptr ? driverName : kMpkDefaultDriver;
    for (const auto& entry : port.entries) {
        // Devices assigned for the other mode are reported but stay in the table, and the new mode
        // is set regardless.
        if (entry && entry->trib != trib) {
            logPrintf("\nCMpkSupvis::SetTributaryMode - there exist a device %d", entry->portId);
            logPrintf(" wich fit not to the new port tributary mode !!!");
        }
    }
    // A port without state has no devices yet and is configured when UpdatePortInstances takes it.
    if (changed && port.state) {
        InitPort(index);
    }
    return kOk;
}

RetVal CMpkSupvis::MainDefPollCmd(std::uint8_t port, std::uint8_t portId)
{
    const TMpkDevEntry* device = FindDevice(port, portId);
    if (device == nullptr) {
        return kFailed;
    }
    // Address offers, like init responses and resets, use the urgent queue and so overtake
    // ordinary frames.
    return SendQueueEntry(*device, kUrgentQueue, MpkAssignAddressFrame(device->physAdr, device->logAdr));
}

RetVal CMpkSupvis::MainInitRespCmd(std::uint8_t port, std::uint8_t portId)
{
    const TMpkDevEntry* device = FindDevice(port, portId);
    return device != nullptr ? SendQueueEntry(*device, kUrgentQueue, MpkInitResponseFrame(device->logAdr))
                             : kFailed;
}

RetVal CMpkSupvis::MainReset(std::uint8_t port, std::uint8_t portId)
{
    const TMpkDevEntry* device = FindDevice(port, portId);
    return device != nullptr ? SendQueueEntry(*device, kUrgentQueue, MpkResetFrame(device->logAdr)) : kFailed;
}

RetVal CMpkSupvis::PollNewCmd(std::uint8_t port, std::uint8_t portId)
{
    const TMpkDevEntry* device = FindDevice(port, portId);
    if (device == nullptr) {
        return kFailed;
    }
    // An even pPrior puts the polls in the ordinary queue, an odd one in the urgent queue.
    return SendQueueEntry(*device, device->deviceParam.pPrior, MpkPollFrame(device->logAdr));
}

RetVal CMpkSupvis::SendCtrlObjectMpkMsg(int objId, std::uint8_t queue, ByteSpan frame)
{
    // The count includes the checksum, for which the device need not leave room.
    ByteReader reader(frame);
    reader.Skip(1);
    // The first byte is skipped because the device's logical address takes its place. From xx 03
    // 10 20, the count of 3 gives the body 10 20, and MpkControllerFrame adds the checksum.
    const std::size_t count = reader.U8();
    const ByteSpan body = reader.Bytes(count - 1);
    const TMpkDevEntry* device = FindDevice(objId);
    // Address and count come on top of the counted bytes, so a count of 18 just fits the 20 bytes
    // of a frame.
    if (device == nullptr || body.empty() || count + 2 > kMpkMaxFrame) {
        return kFailed;
    }
    if (MpkTraces(MpkTrace::SentFrames, device->logAdr)) {
        logPrintf("\n\r%d MPK msg<: %x ", Now(), body.front());
        LogBytes("%x ", body.subspan(1));
    }
    return SendQueueEntry(*device, queue, MpkControllerFrame(device->logAdr, body));
}

RetVal CMpkSupvis::SendTribObjectMpkMsg(int objId, ByteSpan frame)
{
    const TMpkDevEntry* device = FindDevice(objId);
    if (device == nullptr) {
        return kFailed;
    }
    const std::uint8_t logAdr = device->logAdr;
    const MpkFrame complete = MpkTributaryFrame(logAdr, frame);
    CProtocolDrv* driver = FindDriver(device->port);
    if (driver == nullptr) {
        logPrintf("\nMPK: no protocol driver instance");
        return kFailed;
    }
    // Goes out at once, without the send queue: a tributary's port has no outstanding command to
    // wait for.
    driver->TxMessage(complete);
    if (MpkTraces(MpkTrace::SentFrames, logAdr)) {
        logPrintf("\n\r%d MPK msg<: ", Now());
        LogBytes("%x ", complete);
    }
    return kOk;
}

RetVal CMpkSupvis::SendQueueEntry(const TMpkDevEntry& device, std::uint8_t queue, MpkFrame frame)
{
    std::optional<TMpkPortState>& state = m_ports[device.port].state;
    if (!state) {
        logPrintf("MPK: sendQueueEntry wrong port no\n\r");
        return kFailed;
    }
    // Keeps bit 0 alone, so that any value a device passes is a valid index: 6 gives queue 0 and 7
    // gives queue 1.
    queue &= kUrgentQueue;
    TMpkSendQueue& frames = state->queues[queue];
    if (frames.size() == kMaxQueued) {
        // The oldest frames go first. A full queue means that more is queued than the line can
        // carry, so the polls are slowed down as well.
        frames.erase(frames.begin(), frames.begin() + kDroppedWhenFull);
        logPrintf("\n\rMPK: sendQueue %x port %d full\r\n", queue, device.port);
        ReducePollNewFrequency(device.port);
    }
    // The device's portId travels with the frame, so that SendNextCmd can note who is expected to
    // answer.
    frames.push_back({device.portId, std::move(frame)});

    // While an answer is being handled, the frame waits for the next tick.
    if (const TimedLock exchange(msgProcSem, os::NO_WAIT); exchange.Taken()) {
        // This sends what is next in line on each port, which need not be the frame just added.
        SendNextCmd();
    }
    return kOk;
}

void CMpkSupvis::ClearSendQueue(std::uint8_t port)
{
    if (m_ports[port].state) {
        // Empties both queues but leaves an outstanding command and its time-out as they are.
        m_ports[port].state->queues = {};
    }
}

void CMpkSupvis::ReducePollNewFrequency(std::uint8_t port)
{
    for (const auto& entry : m_ports[port].entries) {
        // Each overflow lengthens the cycle by one tick, from 3 to 4 for example, until it reaches
        // 10. Cycles that are already 10 or longer stay as configured, and nothing here shortens
        // them again.
        if (entry && entry->deviceParam.pCycle < kSlowestPollCycle) {
            ++entry->deviceParam.pCycle;
        }
    }
    if (MpkTraces(MpkTrace::General)) {
        logPrintf("\nfrequency of PollNew messages reduced for port %d!!!", port);
    }
}

// At most one frame for each port. The state is complete before the frame leaves, so this needs no lock.
void CMpkSupvis::SendNextCmd()
{
    for (std::uint8_t index = 0; index < kMpkPorts; ++index) {
        TMpkPort& port = m_ports[index];
        // A controller must wait for the answer or the time-out before it sends the next frame. A
        // port in tributary mode has no such wait.
        if (!port.state || (port.IsController() && port.state->busy)) {
            continue;
        }
        TMpkPortState& state = *port.state;
        // The ordinary queue gets its turn only when the urgent one is empty.
        TMpkSendQueue& queue = state.queues[state.queues[kUrgentQueue].empty() ? 0 : kUrgentQueue];
        if (queue.empty()) {
            continue;
        }
        const TMpkQueuedFrame next = std::move(queue.front());
        queue.pop_front();
        if (port.IsController()) {
            state.busy = true;
            state.portId = next.portId;
            // With CMD_PROCESSING_TOUT at 4 and one extra tick this is 5, and the fifth check in
            // CheckCommandTimeout ends the command.
            state.timeout = CMD_PROCESSING_TOUT + state.extraTimeout;
        }
        SendMpkMsg(index, next.frame);
    }
}

// Straight to the driver, past the message system and the port's queue.
void CMpkSupvis::SendMpkMsg(std::uint8_t port, ByteSpan frame)
{
    if (MpkTraces(MpkTrace::General)) {
        logPrintf("\n 1 %d MPK: ", Now());
    }
    // Without a driver the frame is lost. On a controller port the command still counts as
    // outstanding and ends through its time-out.
    if (CProtocolDrv* driver = FindDriver(port)) {
        driver->TxMessage(frame);
    }
}

}  // namespace rse
