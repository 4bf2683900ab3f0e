// The two tasks: pinging the other devices, and answering their pings.
#include "mixer/core/scheduling/application_tasks.h"
#include "mixer/system/lan/device_table.h"

#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/messaging/ip_address.h"
#include "mixer/core/objects/operation_phase.h"
#include "mixer/system/lan/itry.h"
#include "mixer/system/lan/system_message.h"
#include "platform/io/console.h"
#include "platform/io/io.h"
#include "platform/kernel/clock.h"
#include "platform/net/interface.h"
#include "platform/net/socket.h"

#include <algorithm>
#include <cerrno>
#include <limits>

namespace mixer {
namespace {

// The ping task alternates between its queue and m_mySocket until a cycle is due; a cycle then
// counts overdue pongs, drops silent devices and sends the next pings. Pings leave from
// m_mySocket, and the pongs come back to it because the fast-pong task replies to the address a
// ping came from. That task listens on the fixed ping port with its own socket and starts with the
// first StartPing. A sequence number ties each pong to its ping. The methods that touch entries
// run under the table's lock, which PingCycle, ReceivePongs and HandleMessage take.
constexpr int kFastPongPriority = 50;
constexpr int kFastPongStack = 10000;
constexpr int kStartPollTicks = 2;
constexpr int kTenthsPerSecond = 10;
constexpr std::size_t kMaxPongSize = 100;

// What a device that is known only from its pong is entered as.
constexpr std::uint8_t kUnknownDeviceType = 0xFF;

struct PingDatagram
{
    // True of pings and pongs alike; value.isPing tells them apart.
    bool IsDDPing() const { return target == kSystemObject && keyword == SystemKeyword::DDPing; }

    Le<std::uint16_t> length;
    std::uint8_t header = 0;
    _TCmdDestObj target;
    SystemKeyword keyword = SystemKeyword::Null;
    PingValue value;
};

// The struct is read from and sent to the network as raw bytes, so padding would shift its fields.
static_assert(sizeof(PingDatagram) == 13);

// The next datagram if it is a ping or a pong.
std::optional<PingDatagram> ReceivePingDatagram(int socket, sockaddr_in* from)
{
    std::array<std::uint8_t, kMaxPongSize> buffer{};
    const int size = os::recvfrom(socket, buffer.data(), buffer.size(), from);
    if (size == os::ERROR) {
        // A socket that keeps failing must not starve the less urgent tasks.
        os::taskDelay(1);
        return std::nullopt;
    }
    // Cut to the bytes received, so that a short datagram fails in the reader instead of being
    // filled up with the buffer's zeros. Bytes after the first 13 are ignored.
    ByteReader reader(ByteSpan(buffer).first(static_cast<std::size_t>(size)));
    const auto datagram = reader.Read<PingDatagram>();
    return reader.Ok() && datagram.IsDDPing() ? std::optional(datagram) : std::nullopt;
}

// 0, or the error number.
int SendDatagram(int socket, ByteSpan datagram, const sockaddr_in& to)
{
    return os::sendto(socket, datagram.data(), datagram.size(), to) == os::ERROR ? os::errnoGet() : 0;
}

bool IsUnreachable(int error)
{
    return error == ENETUNREACH || error == EHOSTUNREACH;
}

// Routes the whole network of the destination over the frame's own interface, so that its other
// devices become reachable too.
void AddNetworkRoute(std::uint32_t destination)
{
    char network[os::INET_ADDR_LEN] = "";
    os::inet_netof_string(os::DottedAddress(destination).c_str(), network);
    os::routeNetAdd(network, os::kOwnHostName);
    os::printf("%s line %d, routeNetAdd (%s, %s)", __FILE_NAME__, __LINE__, network, os::kOwnHostName);
}

void LogSendError(int line, int error)
{
    ERROR_LOG("\n%s line %d, funcVal = %d, errno = %x", __FILE_NAME__, line, os::ERROR, error);
}

// The unsigned difference survives a wrap of the tick counter: from 0xFFFFFFF0 to 0x10 are 32
// ticks. A later value that lies behind the earlier one comes out negative, which IsHostToPing
// takes for a clock set back.
int TicksBetween(std::uint32_t earlier, std::uint32_t later)
{
    return static_cast<int>(later - earlier);
}

}  // namespace

void CDeviceTable::PingTask()
{
    while (operationPhase < OP_SPAWN_AND_START_TASKS) {
        os::taskDelay(kStartPollTicks);
    }
    for (;;) {
        // A message does not move m_lastCycleTick, so the remaining wait is worked out anew and a
        // busy queue does not postpone the cycle by a full period.
        if (const std::optional<QueueMessage> message = GetMessage(TicksToNextCycle())) {
            HandleMessage(*message);
            continue;
        }
        // Holds the error of the last queue receive in GetMessage, so nothing that sets errno may
        // come in between.
        const int error = os::errnoGet();
        // Set before PingCycle, because SendPing stamps its pings with it.
        m_lastCycleTick = os::tickGet();
        if (error == os::S_objLib_OBJ_TIMEOUT || error == os::S_objLib_OBJ_UNAVAILABLE) {
            PingCycle();
        } else {
            ASSERT_FAILED("FALSE");
            ERROR_LOG("msgQueue read error: errno=0x%x\n", error);
        }
    }
}

int CDeviceTable::TicksToNextCycle() const
{
    if (m_pingInterval <= 0 || !m_startPing) {
        return os::WAIT_FOREVER;
    }
    // The division comes first and drops the tenths: an interval of 25 at 60 ticks a second gives
    // 2 * 60 = 120 ticks, and with 50 of them gone 70 remain.
    const std::int64_t period = std::int64_t{os::sysClkRateGet()} * (m_pingInterval / kTenthsPerSecond);
    const std::int64_t remaining = period - (os::tickGet() - m_lastCycleTick);
    // An overdue cycle must give 0, because GetMessage takes a negative wait for one without end.
    return static_cast<int>(std::clamp<std::int64_t>(remaining, 0, std::numeric_limits<int>::max()));
}

// Pongs arrive on the socket and everything else in the queue, so the wait looks at both once a tick.
std::optional<CDeviceTable::QueueMessage> CDeviceTable::GetMessage(int wait)
{
    QueueMessage message;
    const auto receive = [&](int ticks) {
        return os::msgQReceive(m_queue, &message, sizeof(message), ticks) != os::ERROR;
    };
    if (wait < 0) {
        return receive(os::WAIT_FOREVER) ? std::optional(message) : std::nullopt;
    }
    // Each round waits up to one tick in the queue, and a wait of 0 still gets one round, so an
    // overdue cycle does not keep messages and pongs from being seen.
    for (; wait >= 0; --wait) {
        ReceivePongs();
        if (receive(1)) {
            return message;
        }
    }
    return std::nullopt;
}

void CDeviceTable::ReceivePongs()
{
    // Empties the socket in one go; datagrams other than pongs are read and dropped. The lock is
    // taken for one pong at a time, which lets readers in between.
    while (m_mySocket != os::ERROR) {
        // Not the number of waiting bytes, behind which an empty datagram would stay for ever.
        const int ready = os::waitReadable(m_mySocket, os::NO_WAIT);
        if (ready == os::ERROR) {
            SYSTEM_ERROR("ioctl to socket failed");
        }
        if (ready <= 0) {
            return;
        }
        const std::optional<PingDatagram> pong = ReceivePingDatagram(m_mySocket, nullptr);
        if (pong && pong->value.isPing == 0) {
            const Secured secured(*this);
            GotPong({pong->value.sender, pong->value.sequence});
        }
    }
}

void CDeviceTable::HandleMessage(const QueueMessage& message)
{
    // Handled before the lock is taken, as it does not touch the table. Repeated messages open
    // nothing new and serve only to end the wait in GetMessage.
    if (message.kind == QueueMessage::Kind::StartPing) {
        if (!m_startPing) {
            OpenPingSockets();
        }
        m_startPing = true;
        return;
    }
    const Secured secured(*this);
    switch (message.kind) {
    case QueueMessage::Kind::Pong:
        GotPong(message.pong);
        break;
    case QueueMessage::Kind::IAm:
        AddHost(message.device);
        break;
    case QueueMessage::Kind::MyIAm:
        SetMyself(message.device);
        break;
    default:
        ASSERT_FAILED("FALSE");
    }
}

void CDeviceTable::OpenPingSockets()
{
    // Not bound to a port, because the fixed ping port belongs to the socket of FastPongTask.
    m_mySocket = os::socket(AF_INET, SOCK_DGRAM, 0);
    if (m_mySocket == os::ERROR) {
        SYSTEM_ERROR("socket creation failed");
    }
    m_fastPongTask =
        SpawnTask("FastPongTask", kFastPongPriority, 0, kFastPongStack, [this] { FastPongTask(); });
    if (m_fastPongTask == os::ERROR) {
        SYSTEM_ERROR("spawn FastPongTask failed");
    }
}

// Overdue pongs are counted before new pings go out, so that a device dropped now is not pinged
// again. With nobody to ping, an ITry goes to the identity group instead. A pause stops both, but
// a control panel still refreshes its lamps.
void CDeviceTable::PingCycle()
{
    const Secured secured(*this);
    if (!m_pingDisabled) {
        CheckPong();
        if (PingableHosts() > 0) {
            SendPingToNextDevice();
            m_iTryCycles = 0;
        } else {
            SendITry(os::inet_addr(kIdentityGroup));
            ++m_iTryCycles;
        }
    }
    if (IAmControlPanel()) {
        RefreshPartnerErrorBits();
    }
}

void CDeviceTable::CheckPong()
{
    Trace(2, "CheckPong");
    const std::uint32_t now = os::tickGet();
    for (TTABLE_ENTRY& entry : m_entries) {
        if (!entry.valid || !entry.awaitingPong || TicksBetween(entry.ticks, now) < m_pongTimeout) {
            continue;
        }
        ++entry.missedPongs;
        // Ends the wait, so that one lost ping is counted once and the device can be pinged again.
        entry.StopWaiting(now);
        // With the threshold at 6, the sixth miss in a row drops the device; any pong in between
        // starts the count at 0 again.
        if (m_pongThreshold > 0 && entry.missedPongs >= m_pongThreshold) {
            DeleteHost(entry.device);
        }
    }
}

void CDeviceTable::GotPong(const TPONG_INFO& pong)
{
    Trace(2, "GotPong");
    TTABLE_ENTRY* entry = FindEntry(pong.ipAddr);
    if (entry == nullptr) {
        // A pong proves that the device is there, even if its announcement was missed. A later
        // announcement from the same address fills in the rest through UpdateEntry.
        AddHost({.ipAddr = pong.ipAddr,
                 .genericType = GenericType(kUnknownDeviceType),
                 .deviceType = kUnknownDeviceType});
        return;
    }
    ++entry->rcvdPongs;
    // A late pong also shows that the device lives, but only the matching one ends the wait: if
    // pong 6 arrives while 7 is awaited, the misses go to 0 and the wait for 7 goes on.
    entry->missedPongs = 0;
    if (entry->awaitingPong && entry->sequence == pong.sequence) {
        entry->StopWaiting(os::tickGet());
    }
}

// Not a mere test: an overdue ping is closed and counted as missed here. Ask only about an entry
// that will be pinged if the answer is yes. If the clock was set back, the time waited means
// nothing, so the wait ends without a miss.
bool CDeviceTable::IsHostToPing(std::uint32_t now, TTABLE_ENTRY& entry) const
{
    if (entry.device.genericType == GenericDeviceType::SharedMemory) {
        return false;
    }
    if (!entry.awaitingPong) {
        return true;
    }
    const int waited = TicksBetween(entry.ticks, now);
    const bool clockSetBack = waited < 0;
    if (!clockSetBack && waited < m_pongTimeout) {
        return false;
    }
    if (!clockSetBack) {
        ++entry.missedPongs;
    }
    entry.StopWaiting(now);
    return true;
}

// The partners take turns; each time all have had theirs, one of the other devices is pinged.
std::uint16_t CDeviceTable::FindNextToPing(ESearchState state)
{
    const std::uint32_t now = os::tickGet();
    const auto isDue = [&](std::size_t index, bool partner) {
        TTABLE_ENTRY& entry = m_entries[index];
        // IsHostToPing stands last because it may change the entry, which must not happen to one
        // of the wrong group.
        return entry.valid && IsPartner(entry.device) == partner && IsHostToPing(now, entry);
    };
    const auto after = [](std::uint16_t cursor) -> std::size_t {
        return cursor == kNoIndex ? 0 : cursor + 1;
    };

    if (state == ESearchState::Partners) {
        for (std::size_t index = after(m_lastPartner); index < m_entries.size(); ++index) {
            if (isDue(index, true)) {
                m_lastPartner = static_cast<std::uint16_t>(index);
                return m_lastPartner;
            }
        }
        m_lastPartner = kNoIndex;
    }
    for (std::size_t step = 0; step < m_entries.size(); ++step) {
        // Wraps round and ends at the entry pinged last, so that a single other device is found
        // every time.
        const std::size_t index = (after(m_lastOther) + step) % m_entries.size();
        if (isDue(index, false)) {
            m_lastOther = static_cast<std::uint16_t>(index);
            return m_lastOther;
        }
    }
    return kNoIndex;
}

void CDeviceTable::SendPingToNextDevice()
{
    Trace(2, "SendPingToNextDevice");
    // A control panel pings both partners in each cycle and one other device besides; any other
    // frame pings one device a cycle, its partners and the rest sharing the turns.
    if (IAmControlPanel()) {
        PingPartnersOfPanel();
    }
    const std::uint16_t next =
        FindNextToPing(IAmControlPanel() ? ESearchState::Others : ESearchState::Partners);
    if (next != kNoIndex) {
        SendPing(m_entries[next]);
    }
}

void CDeviceTable::PingPartnersOfPanel()
{
    const std::uint32_t now = os::tickGet();
    TTABLE_ENTRY* mainframe = FindEntry(m_myself.connected);
    if (mainframe == nullptr) {
        // Addressed to the missing mainframe itself, since PingCycle asks the group only when
        // there is nobody to ping.
        SendITry(m_myself.connected);
    }
    for (TTABLE_ENTRY* partner : {mainframe, FindEntry(m_myself.attached)}) {
        if (partner != nullptr && IsHostToPing(now, *partner)) {
            SendPing(*partner);
        }
    }
}

void CDeviceTable::SendPing(TTABLE_ENTRY& entry)
{
    Trace(1, "SendPing");
    if (!ASSERT_TEXT(m_mySocket != os::ERROR, "mySocket != ERROR")) {
        return;
    }
    // The number is used up even if sending fails. It wraps from 65535 to 0, which does no harm as
    // numbers are compared only for equality.
    const PingValue ping{.sequence = ++m_sequence, .sender = m_myself.ipAddr, .isPing = 1};
    if (m_loopback) {
        LoopWuvPing(entry);
    } else {
        const auto pingCommand = SystemDatagram(AC_EVENT, SystemKeyword::DDPing, BytesOf(ping));
        const sockaddr_in receiver = os::SocketAddress(entry.device.ipAddr, JX48_PING_PORT);
        if (const int error = SendDatagram(m_mySocket, pingCommand, receiver)) {
            ReportPingFailure(entry, error);
            // Leaves the entry without an outstanding ping, so a ping that was not sent cannot
            // count as a missed pong.
            return;
        }
    }
    entry.sendErrorReported = false;
    entry.sendErrno = 0;
    // The tick of the cycle, not of the sending: with a period and a timeout of 60 ticks, a ping
    // of cycle 600 is due at 660. Stamped 601 it would have waited 59 and be passed over until the
    // following cycle.
    entry.ticks = m_lastCycleTick;
    entry.sequence = m_sequence;
    entry.awaitingPong = true;
    ++entry.sentPings;
}

// Answers in the device's name through the queue. The pong is handled only after SendPing has
// marked the entry as waiting, and Post does not block, so the ping task cannot get stuck on its
// own queue.
void CDeviceTable::LoopWuvPing(const TTABLE_ENTRY& entry)
{
    PongCommand(BytesOf(PingValue{.sequence = m_sequence, .sender = entry.device.ipAddr}));
}

void CDeviceTable::ReportPingFailure(TTABLE_ENTRY& entry, int error)
{
    entry.sendErrno = error;
    // Only the route is added; the ping is not repeated here, but the entry stays free for its
    // next turn.
    if (IsUnreachable(error)) {
        AddNetworkRoute(entry.device.ipAddr);
        return;
    }
    if (error == ENOBUFS) {
        ++m_pingNoBuffers;
    }
    // Reported once per device until a ping to it is sent successfully, which clears the flag in
    // SendPing.
    if (!entry.sendErrorReported) {
        entry.sendErrorReported = true;
        SYSTEM_ERROR(" CDeviceTable::SendPing sendTo failed");
        LogSendError(__LINE__, error);
    }
}

void CDeviceTable::SendITry(std::uint32_t address)
{
    // Address 0 is tested first, so that a panel without a mainframe returns without raising the
    // assertion.
    if (address == 0 || !ASSERT_TEXT(m_mySocket != os::ERROR, "mySocket != ERROR")) {
        return;
    }
    const std::string dotted = os::DottedAddress(address);
    if (Debugs(kTraceITry)) {
        DebugPrint("\n%s %s SendITry %s", __FILE_NAME__, os::taskName(os::taskIdSelf()), dotted.c_str());
    }
    // A copy, so that the name put in for the datagram does not change m_myself.
    TDEVICE_INFO identity = m_myself;
    identity.SetName(CITry::GetInstance()->GetMyName());
    const auto datagram = SystemDatagram(AC_EVENT, SystemKeyword::ITry, EncodeIdentity(identity));
    const int error = SendDatagram(m_mySocket, datagram, os::SocketAddress(address, JX48_PORT));
    if (IsUnreachable(error)) {
        // A route to this one address, unlike the network route that pings and pongs add. The next
        // ITry makes use of it.
        os::routeAdd(dotted.c_str(), os::kOwnHostName);
        if (Debugs(kTraceITry)) {
            DebugPrint("%s line %d, routeAdd (%s, %s)", __FILE_NAME__, __LINE__, dotted.c_str(),
                       os::kOwnHostName);
        }
        return;
    }
    if (error == ENOBUFS) {
        ++m_pingNoBuffers;
    }
    if (error != 0 && !m_iTryErrorReported) {
        m_iTryErrorReported = true;
        m_iTryErrno = error;
        SYSTEM_ERROR(" CDeviceTable::SendITry sendTo failed");
        LogSendError(__LINE__, error);
    }
}

void CDeviceTable::FastPongTask()
{
    while (!OpenFastPongSocket()) {
        // Until an engineer has freed the port and resumes the task from the shell.
        os::taskSuspend(os::taskIdSelf());
        os::taskDelay(os::sysClkRateGet());
    }
    WaitForPings();
}

bool CDeviceTable::OpenFastPongSocket()
{
    // A socket left over from a failed bind is used again, so that retries do not pile up
    // descriptors.
    if (m_fastPongSocket == os::ERROR) {
        m_fastPongSocket = os::socket(AF_INET, SOCK_DGRAM, 0);
    }
    if (m_fastPongSocket == os::ERROR) {
        SYSTEM_ERROR("fastPongSocket creation failed");
        return false;
    }
    if (os::bind(m_fastPongSocket, os::SocketAddress(INADDR_ANY, JX48_PING_PORT)) != os::OK) {
        SYSTEM_ERROR("fastPongSocket bind failed");
        return false;
    }
    return true;
}

void CDeviceTable::WaitForPings()
{
    for (;;) {
        sockaddr_in sender{};
        std::optional<PingDatagram> datagram = ReceivePingDatagram(m_fastPongSocket, &sender);
        // Only pings are answered; a reply to a pong could set two devices answering each other
        // without end.
        if (datagram && datagram->value.isPing == 1) {
            datagram->value.isPing = 0;
            // The receiver finds its entry by this address. The sequence number goes back
            // unchanged, because GotPong compares it.
            datagram->value.sender = m_myself.ipAddr;
            SendPong(BytesOf(*datagram), sender);
        }
    }
}

void CDeviceTable::SendPong(ByteSpan pong, const sockaddr_in& to)
{
    int error = SendDatagram(m_fastPongSocket, pong, to);
    if (IsUnreachable(error)) {
        AddNetworkRoute(to.sin_addr.s_addr);
        // Tried again at once, as the other side is waiting for this pong and its timeout is
        // running.
        error = SendDatagram(m_fastPongSocket, pong, to);
    }
    if (error == 0) {
        return;
    }
    if (error == ENOBUFS) {
        ++m_fastPongNoBuffers;
    }
    m_fastPongErrno = error;
    if (!m_fastPongErrorLogged) {
        m_fastPongErrorLogged = true;
        LogSendError(__LINE__, error);
    }
}

}  // namespace mixer
