// The serial controller, and the two things that can be at the far end of a port.
#include "platform/board/serial.h"

#include "platform/io/console.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/lifecycle.h"
#include "platform/kernel/task.h"
#include "platform/sim/pseudo_terminal.h"
#include "platform/sim/serial_peer.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <deque>
#include <memory>
#include <sys/stat.h>
#include <utility>

namespace os {

namespace {

// Start bit, eight data bits and stop bit.
constexpr int kBitsPerCharacter = 10;

// Ends a transmission whose source never says that it is done.
constexpr std::size_t kLongestTransmission = 4096;

// On a real clock each port has a terminal. On a virtual clock the mask decides, with bit 0 for
// port 1: a mask of 5 gives terminals to ports 1 and 3.
bool HasTerminal(int portRef)
{
    return !clockIsVirtual() || (platformConfig().terminalPorts >> (portRef - 1) & 1U) != 0;
}

// One port, with a peer or a pseudo terminal at its far end. Outgoing bytes are fetched from the
// callback during the Transmit request, then written to the terminal or kept for the peer until
// the next field. Bytes from a terminal go straight to Receive, while those from a peer queue up
// and are let in at the speed of the line. Both ways in end at Raise, which decides whether the
// callback hears of them.
class SerialPort
{
public:
    void Start(int portRef);
    void Stop();
    void OnField();

    STATUS Request(const DevDrvrParam& param);

    // For the peer, which outlives a restart of the platform.
    void Attach(sim::SerialPeer* peer) { m_peer = peer; }
    void Queue(SerialCode event, std::uint8_t byte = 0) { m_arriving.push_back({event, byte}); }
    const sim::SerialSettings& Settings() const { return m_settings; }
    sim::PseudoTerminal* Terminal() const { return m_terminal.get(); }

private:
    struct Transmission
    {
        std::vector<std::uint8_t> bytes;
        bool afterBreak = false;
    };

    struct Arrival
    {
        SerialCode event = SerialCode::Received;
        std::uint8_t byte = 0;
    };

    STATUS Transmit(bool withBreak);
    std::vector<std::uint8_t> FetchBytes();
    void Receive(std::span<const std::uint8_t> bytes);
    void Raise(SerialCode event, std::span<std::uint8_t> data = {});
    void DeliverArrivals();

    int m_portRef = 0;
    sim::SerialSettings m_settings;
    int (*m_callback)(DevDrvrParam*) = nullptr;

    std::unique_ptr<sim::PseudoTerminal> m_terminal;
    sim::SerialPeer* m_peer = nullptr;
    std::vector<Transmission> m_leaving;
    std::deque<Arrival> m_arriving;
};

void SerialPort::Start(int portRef)
{
    // Set even for a port without a terminal, as the blocks handed to the callback carry it.
    m_portRef = portRef;
    if (!HasTerminal(portRef)) {
        return;
    }

    const std::string link = rootPath("dev/port" + std::to_string(portRef));
    // The handler keeps a pointer to this port. That holds because the ports sit in a static array
    // and do not move.
    m_terminal = std::make_unique<sim::PseudoTerminal>(link, [this](auto bytes) { Receive(bytes); });
    // A terminal that cannot be opened is logged and the start goes on.
    if (!m_terminal->Open()) {
        logMsg("serial port %d is not connected: %s\n", portRef, errorText(errno));
    }
}

void SerialPort::Stop()
{
    // Settings, callback and waiting data go, but m_peer stays attached for the next start.
    m_settings = {};
    m_callback = nullptr;
    m_terminal.reset();
    m_leaving.clear();
    m_arriving.clear();
}

STATUS SerialPort::Request(const DevDrvrParam& param)
{
    switch (param.code) {
    case SerialCode::Transmit:
    case SerialCode::TransmitWithBreak:
        return Transmit(param.code == SerialCode::TransmitWithBreak);
    case SerialCode::Open:
    case SerialCode::Close:
        m_settings.open = param.code == SerialCode::Open;
        return OK;
    case SerialCode::SetCallback:
        m_callback = param.callback;
        return OK;
    case SerialCode::SetBaudRate:
        // DeliverArrivals works out its pace from this rate, so zero and negative values are
        // refused and the old rate stays.
        if (param.value <= 0) {
            return failWith(EINVAL);
        }
        m_settings.baudRate = param.value;
        return OK;
    case SerialCode::SetDataBits:
        m_settings.dataBits = param.value;
        return OK;
    case SerialCode::SetStopBits:
        m_settings.stopBits = param.value;
        return OK;
    case SerialCode::SetParity:
        m_settings.parity = param.value;
        // Plain parity cancels the extra one, so SetExtraParity has to come after SetParity to
        // have an effect.
        m_settings.extraParity = 0;
        return OK;
    case SerialCode::SetExtraParity:
        m_settings.extraParity = param.value;
        return OK;
    case SerialCode::EnableTransmitter:
        m_settings.transmitter = param.value != 0;
        return OK;
    case SerialCode::EnableReceiver:
        m_settings.receiver = param.value != 0;
        return OK;
    case SerialCode::SetBusController:
        m_settings.busController = param.value != 0;
        return OK;
    case SerialCode::SetBreakDetection:
        m_settings.breakDetection = param.value != 0;
        return OK;
    // Event codes such as Received end here as well, since they are not requests.
    default:
        return failWith(ENOTSUP);
    }
}

// The transmitter is always empty, so its interrupt comes at once.
STATUS SerialPort::Transmit(bool withBreak)
{
    if (!m_settings.open || m_callback == nullptr) {
        return failWith(EBADF);
    }

    const IntLockGuard lock;
    // Fetched before the transmitter is checked: with the transmitter off the source is still
    // drained, and its bytes are dropped.
    std::vector<std::uint8_t> bytes = FetchBytes();
    if (!m_settings.transmitter) {
        return OK;
    }
    // A peer takes precedence over a terminal, and only a peer learns of the break. With neither,
    // the bytes are dropped.
    if (m_peer != nullptr) {
        m_leaving.push_back({std::move(bytes), withBreak});
    } else if (m_terminal) {
        m_terminal->Write(bytes);
    }
    return OK;
}

std::vector<std::uint8_t> SerialPort::FetchBytes()
{
    std::vector<std::uint8_t> bytes;
    // The limit is checked between blocks, so the total can pass it a little: 4095 bytes and a
    // full block make 4111.
    for (bool more = true; more && bytes.size() < kLongestTransmission;) {
        std::uint8_t fifo[kSerialFifoSize] = {};
        DevDrvrParam block{.portRef = m_portRef,
                           .code = SerialCode::TransmitterReady,
                           .data = fifo,
                           .length = kSerialFifoSize};
        m_callback(&block);
        // The callback writes the length back, and a value outside the buffer must not reach the
        // insert below.
        const int length = std::clamp(block.length, 0, kSerialFifoSize);
        bytes.insert(bytes.end(), fifo, fifo + length);
        // An empty block ends the transmission even with `more` set; otherwise a source with
        // nothing to say would keep this loop running.
        more = block.more != 0 && length > 0;
    }
    return bytes;
}

void SerialPort::Receive(std::span<const std::uint8_t> bytes)
{
    while (!bytes.empty()) {
        std::uint8_t fifo[kSerialFifoSize] = {};
        const std::size_t length = std::min(bytes.size(), sizeof(fifo));
        // The callback gets a writable pointer, so it works on a copy. 40 bytes arrive as blocks
        // of 16, 16 and 8.
        std::copy_n(bytes.begin(), length, fifo);
        bytes = bytes.subspan(length);
        Raise(SerialCode::Received, {fifo, length});
    }
}

void SerialPort::Raise(SerialCode event, std::span<std::uint8_t> data)
{
    // What arrives at a port that is closed, not receiving or without a callback is lost, not kept
    // for later.
    if (!m_settings.open || !m_settings.receiver || m_callback == nullptr) {
        return;
    }
    if (event == SerialCode::BreakReceived && !m_settings.breakDetection) {
        return;
    }
    DevDrvrParam block{.portRef = m_portRef,
                       .code = event,
                       .data = data.data(),
                       .length = static_cast<std::int32_t>(data.size())};
    m_callback(&block);
}

void SerialPort::OnField()
{
    // The list is emptied before the peer is called, so a Transmit made from the peer's handler
    // joins the next field and does not disturb this loop.
    for (const Transmission& transmission : std::exchange(m_leaving, {})) {
        // The peer may have been detached since the bytes were sent.
        if (m_peer != nullptr) {
            m_peer->Deliver(transmission.bytes, transmission.afterBreak);
        }
    }
    if (!m_arriving.empty()) {
        DeliverArrivals();
    }
}

void SerialPort::DeliverArrivals()
{
    std::vector<std::uint8_t> bytes;
    // Characters that fit into one clock tick: 38400 baud at 60 ticks a second gives 38400 / 10 /
    // 60 = 64. At 300 baud the division gives 0, and the minimum of 1 keeps the queue moving.
    int room = std::max(1, m_settings.baudRate / kBitsPerCharacter / sysClkRateGet());
    for (; room > 0 && !m_arriving.empty(); --room) {
        const Arrival arrival = m_arriving.front();
        m_arriving.pop_front();
        if (arrival.event == SerialCode::Received) {
            bytes.push_back(arrival.byte);
        } else {
            // Bytes that came before the event are handed over first, which keeps the order of the
            // line: A, B, break, C becomes Received "AB", BreakReceived, Received "C".
            Receive(std::exchange(bytes, {}));
            Raise(arrival.event);
        }
    }
    Receive(bytes);
}

std::array<SerialPort, kSerialPortCount> g_ports;

// Takes numbers from 1. Others make at() throw, as 0 turns into a huge index, so ObjIoctl and
// AwaitTerminalInput check the range first.
SerialPort& Port(int portRef)
{
    return g_ports.at(static_cast<std::size_t>(portRef - 1));
}

void StartPorts()
{
    // The folder must be there before the ports start, as each terminal puts its link into it.
    if (!clockIsVirtual() || platformConfig().terminalPorts != 0) {
        ::mkdir(rootPath("dev").c_str(), 0777);
    }
    for (int portRef = 1; portRef <= kSerialPortCount; ++portRef) {
        Port(portRef).Start(portRef);
    }
    clockHookAdd([] {
        for (SerialPort& port : g_ports) {
            port.OnField();
        }
    });
}

void StopPorts()
{
    for (SerialPort& port : g_ports) {
        port.Stop();
    }
}

const Service kService{Stage::Hardware, StartPorts, StopPorts};

}  // namespace

STATUS ObjIoctl(DevDrvrParam* param)
{
    if (param == nullptr || param->portRef < 1 || param->portRef > kSerialPortCount) {
        return failWith(ENXIO);
    }
    return Port(param->portRef).Request(*param);
}

namespace sim {

SerialPeer::SerialPeer(int portRef) : m_portRef(portRef)
{
    Port(m_portRef).Attach(this);
}

// Transmissions still waiting for this peer are dropped at the next field, and later ones go to
// the terminal if the port has one.
SerialPeer::~SerialPeer()
{
    Port(m_portRef).Attach(nullptr);
}

// Only queues the bytes; the callback sees them from the next field on, at the pace of the baud
// rate.
void SerialPeer::Send(std::span<const std::uint8_t> bytes)
{
    for (const std::uint8_t byte : bytes) {
        Port(m_portRef).Queue(SerialCode::Received, byte);
    }
}

void SerialPeer::SendBreak()
{
    Port(m_portRef).Queue(SerialCode::BreakReceived);
}

void SerialPeer::SendLineError(SerialCode error)
{
    Port(m_portRef).Queue(error);
}

// Hands over what has gathered and starts again from empty. Bytes that went to a handler are not
// among them.
std::vector<std::uint8_t> SerialPeer::Receive()
{
    return std::exchange(m_received, {});
}

bool AwaitTerminalInput(int portRef, std::size_t count, int timeoutMs)
{
    const PseudoTerminal* terminal =
        portRef >= 1 && portRef <= kSerialPortCount ? Port(portRef).Terminal() : nullptr;
    return terminal != nullptr && terminal->AwaitInput(count, timeoutMs);
}

const SerialSettings& SerialPeer::Settings() const
{
    return Port(m_portRef).Settings();
}

void SerialPeer::Deliver(std::span<const std::uint8_t> bytes, bool afterBreak)
{
    if (afterBreak) {
        ++m_breaks;
    }
    if (m_handler) {
        m_handler(bytes, afterBreak);
    } else {
        m_received.insert(m_received.end(), bytes.begin(), bytes.end());
    }
}

}  // namespace sim

}  // namespace os
