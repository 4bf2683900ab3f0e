// The table itself, and what other tasks see of it.
#include "mixer/system/lan/device_table.h"
#include "mixer/core/scheduling/application_tasks.h"

#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/messaging/ip_address.h"
#include "platform/board/status.h"
#include "platform/io/io.h"
#include "platform/kernel/clock.h"

#include <algorithm>
#include <utility>

namespace mixer {
namespace {

// Announcements and pongs are decoded in the caller's task and posted as queue messages; the ping
// task later applies them through AddHost, SetMyself and GotPong. The public readers lock through
// Secured and hand out copies, whereas the private helpers expect their caller to hold the lock
// already, so a helper must not call a public reader. Entries are found by IP address, cleared in
// place when a device goes, and used again for the next one. Arrivals and departures end in
// ShowPresence, which sets the front lamps.
constexpr int kQueueLength = 128;
constexpr int kPingTaskPriority = 170;
constexpr int kPingTaskStack = 10000;
constexpr int kDebugPauseTicks = 30;

// The task is deleted before its socket is closed, so that it cannot be caught using a descriptor
// that is already gone. os::ERROR in either argument means that this one was not created.
void StopTask(os::TASK_ID task, int socket)
{
    if (task != os::ERROR) {
        os::taskDelete(task);
    }
    if (socket != os::ERROR) {
        os::close(socket);
    }
}

// No device answers to zero, to a group or to the broadcast address: pinging one would speak to nobody or to
// the whole LAN.
bool IsDeviceAddress(std::uint32_t address)
{
    return address != 0 && !CIPAddress::IsAMulticastAddress(address);
}

}  // namespace

CDeviceTable::Secured::Secured(const CDeviceTable& table) : m_guard(table.m_lock)
{
    if (!m_guard.Taken()) {
        // Read before the reporting calls below, which may set errno themselves.
        const int error = os::errnoGet();
        SYSTEM_ERROR("secure failed");
        ERROR_LOG("\n%s %d secure failed. errno = %x", __FILE_NAME__, __LINE__, error);
        ASSERT_FAILED("retval == OK");
    }
}

// One clock rate's worth of ticks makes the pong timeout one second. The lock is created full, so
// the first task to take it does not have to wait for another to give it.
CDeviceTable::CDeviceTable()
    : m_pongTimeout(os::sysClkRateGet()), m_lock(os::semBCreate(os::SEM_Q_PRIORITY, os::SEM_FULL)),
      m_queue(os::msgQCreate(kQueueLength, sizeof(QueueMessage), os::MSG_Q_FIFO))
{
    SetDebug(kDefaultDebugMask);
    if (os::sysDebugLevel > 1) {
        DebugPrint("CDeviceTable::GetInstance calls constructor\n");
        os::taskDelay(kDebugPauseTicks);
    }
    if (m_lock == nullptr) {
        SYSTEM_ERROR("semBCreate failed");
    } else if (m_queue == nullptr) {
        SYSTEM_ERROR("msgQCreate failed");
    } else {
        // Spawned only once both the lock and the queue exist, because the task waits on the one
        // and guards the table with the other.
        m_pingTask = SpawnTask("PingTask", kPingTaskPriority, 0, kPingTaskStack, [this] { PingTask(); });
        if (m_pingTask == os::ERROR) {
            SYSTEM_ERROR("spawn PingTask failed");
        }
    }
    if (CEventManager::GetInstance()->CallByEvent(static_cast<int>(SystemEvent::PeriodicMessages),
                                                  Listener::Of<&CDeviceTable::PingPause>(this)) !=
        CEventManager::Done) {
        SYSTEM_ERROR("cannot register with eventmanager");
    }
}

// The listener goes first, so that no event reaches PingPause on a dying object. The queue and the
// lock go last, because the tasks use them.
CDeviceTable::~CDeviceTable()
{
    StopListening<&CDeviceTable::PingPause>(SystemEvent::PeriodicMessages, this);

    // The ping task goes first, because it is the one that starts the other.
    StopTask(m_pingTask, m_mySocket);
    StopTask(m_fastPongTask, m_fastPongSocket);
    os::msgQDelete(m_queue);
    os::semDelete(m_lock);
}

void CDeviceTable::DeleteInstance()
{
    if (FindInstance() != nullptr) {
        ERROR_LOG("%s line %d: %s %s\n", __FILE_NAME__, __LINE__, os::taskName(os::taskIdSelf()),
                  "CDeviceTable::DeleteInstance");
        Singleton::DeleteInstance();
    }
}

std::uint32_t CDeviceTable::GetMyIpAddr() const
{
    const Secured secured(*this);
    return m_myself.ipAddr;
}

bool CDeviceTable::DeviceExists(std::uint32_t ipAddr) const
{
    const Secured secured(*this);
    return IsMyself(ipAddr) || FindEntry(ipAddr) != nullptr;
}

// The frame's own address is answered from m_myself, as it has no need of an entry. For an unknown
// address *device is left as it was.
bool CDeviceTable::GetDeviceInfo(std::uint32_t ipAddr, TDEVICE_INFO* device) const
{
    const Secured secured(*this);
    if (IsMyself(ipAddr)) {
        *device = m_myself;
        return true;
    }
    const TTABLE_ENTRY* entry = FindEntry(ipAddr);
    if (entry != nullptr) {
        *device = entry->device;
    }
    return entry != nullptr;
}

// The index is left just behind the device found: with matches at 3 and 7, successive calls leave
// it at 4 and 8, and the next one runs to the end and fails. The lock is held for one call at a
// time, so devices may come and go between calls.
bool CDeviceTable::GetNextDevice(TDEVICE_INFO& device, GenericDeviceType type, unsigned& index) const
{
    const Secured secured(*this);
    while (index < m_entries.size()) {
        const TTABLE_ENTRY& entry = m_entries[index++];
        if (entry.valid && (type == GenericDeviceType::Any || entry.device.genericType == type)) {
            device = entry.device;
            return true;
        }
    }
    return false;
}

// An unknown address gives 0, the same as a device without errors.
int CDeviceTable::GetDeviceErrorCount(std::uint32_t ipAddr) const
{
    const Secured secured(*this);
    return ErrorCountsOf(ipAddr).errors;
}

int CDeviceTable::GetDeviceErrorCountFatal(std::uint32_t ipAddr) const
{
    const Secured secured(*this);
    return ErrorCountsOf(ipAddr).fatalErrors;
}

// Counts for an unknown address are dropped; no entry is made for them.
void CDeviceTable::SetDeviceErrorCount(std::uint32_t ipAddr, int count, int fatalCount)
{
    const Secured secured(*this);
    if (IsMyself(ipAddr)) {
        m_myErrorCounts = {count, fatalCount};
    } else if (TTABLE_ENTRY* entry = FindEntry(ipAddr)) {
        entry->errorCounts = {count, fatalCount};
    }
}

void CDeviceTable::IAmCommand(IAmOrigin origin, ByteSpan value)
{
    Trace(0, "IAmCommand");
    const std::optional<TDEVICE_INFO> device = DecodeAnnouncement(value);
    // The frame's own address is not checked, because it goes into m_myself and not into the
    // table.
    if (!device || (origin != IAmOrigin::Myself && !IsDeviceAddress(device->ipAddr))) {
        SYSTEM_ERROR("I_AM cmd wrong");
        return;
    }
    const auto kind = origin == IAmOrigin::Myself ? QueueMessage::Kind::MyIAm : QueueMessage::Kind::IAm;
    Post({.kind = kind, .device = *device}, "void CDeviceTable::IAmCommand (int, int, const TByte *)");
}

void CDeviceTable::PongCommand(ByteSpan value)
{
    Trace(2, "PongCommand");
    ByteReader reader(value);
    TPONG_INFO pong;
    // The order is that of PingValue, whose bytes LoopWuvPing passes in here. The isPing that
    // follows in it is not read.
    pong.sequence = reader.U16();
    pong.ipAddr = reader.U32();
    if (reader.Ok()) {
        Post({.kind = QueueMessage::Kind::Pong, .pong = pong},
             "void CDeviceTable::PongCommand (const TByte *)");
    }
}

void CDeviceTable::StartPing()
{
    Trace(0, "StartPing");
    Post({.kind = QueueMessage::Kind::StartPing}, "void CDeviceTable::StartPing ()");
}

void CDeviceTable::SetPingInterval(int interval)
{
    m_pingInterval = interval;
    // Before the pings have been started, a StartPing message would start them instead of merely
    // waking the task.
    if (m_startPing) {
        // Any message makes the ping task work out its wait anew.
        StartPing();
    }
}

void CDeviceTable::PingPause(int enable)
{
    Trace(0, "PingPause");
    m_pingDisabled = enable == 0;
}

// The entries are blanked but the vector keeps its size, so searches still have entries to run
// over. What the frame knows of itself stays.
void CDeviceTable::Clear()
{
    const Secured secured(*this);
    std::ranges::fill(m_entries, TTABLE_ENTRY{});
    m_lastCycleTick = 0;
    m_nextFreeIndex = 0;
}

void CDeviceTable::Trace(unsigned level, const char* operation) const
{
    // The comparison is strict: level 0 shows from debug level 1 on, level 2 from debug level 3
    // on.
    if (Debugs(kTraceOperations) && m_debugLevel > level) {
        DebugPrint("\n%s %s %s", __FILE_NAME__, os::taskName(os::taskIdSelf()), operation);
    }
}

// The queue copies the message as plain bytes, so QueueMessage must not gain a member that owns
// memory. A full queue loses the message rather than holding up the caller. Failures are only
// counted while they last; the next success logs them in one line, so three failures and a success
// give one entry saying 3.
void CDeviceTable::Post(const QueueMessage& message, const char* sender)
{
    if (os::msgQSend(m_queue, &message, sizeof(message), os::NO_WAIT, os::MSG_PRI_NORMAL) != os::OK) {
        ++m_failedPosts;
        m_postErrno = os::errnoGet();
    } else if (m_failedPosts > 0) {
        const unsigned failures = std::exchange(m_failedPosts, 0);
        m_maxFailedPosts = std::max(m_maxFailedPosts, failures);
        ERROR_LOG("%s:msgQSend failed %d times. last errno = %#x\n", sender, failures, m_postErrno);
    }
}

const CDeviceTable::TTABLE_ENTRY* CDeviceTable::FindEntry(std::uint32_t ipAddr) const
{
    const auto found = std::ranges::find_if(m_entries, [ipAddr](const TTABLE_ENTRY& entry) {
        // The valid flag matters, because a blank entry carries address 0 and would otherwise
        // match a search for 0.
        return entry.valid && entry.device.ipAddr == ipAddr;
    });
    return found == m_entries.end() ? nullptr : &*found;
}

CDeviceTable::TTABLE_ENTRY* CDeviceTable::FindEntry(std::uint32_t ipAddr)
{
    return const_cast<TTABLE_ENTRY*>(std::as_const(*this).FindEntry(ipAddr));
}

CDeviceTable::ErrorCounts CDeviceTable::ErrorCountsOf(std::uint32_t ipAddr) const
{
    if (IsMyself(ipAddr)) {
        return m_myErrorCounts;
    }
    const TTABLE_ENTRY* entry = FindEntry(ipAddr);
    return entry != nullptr ? entry->errorCounts : ErrorCounts{};
}

bool CDeviceTable::IAmControlPanel() const
{
    return m_myselfKnown && m_myself.genericType == GenericDeviceType::ControlPanel;
}

// A panel's partners are its mainframe and its side panel; a mainframe's are the devices that name
// it as their mainframe. Before the frame has announced itself nothing is a partner, because
// IsMyself then fails.
bool CDeviceTable::IsPartner(const TDEVICE_INFO& device) const
{
    if (IAmControlPanel()) {
        return device.ipAddr == m_myself.connected || device.ipAddr == m_myself.attached;
    }
    return IsMainframe(m_myself.genericType) && IsMyself(device.connected);
}

int CDeviceTable::KnownDevices() const
{
    return static_cast<int>(std::ranges::count(m_entries, true, &TTABLE_ENTRY::valid));
}

// Leaves out what IsHostToPing refuses, so that a table holding nothing but shared-memory hosts
// counts as empty and PingCycle goes on searching.
int CDeviceTable::PingableHosts() const
{
    return static_cast<int>(std::ranges::count_if(m_entries, [](const TTABLE_ENTRY& entry) {
        return entry.valid && entry.device.genericType != GenericDeviceType::SharedMemory;
    }));
}

void CDeviceTable::SetMyself(const TDEVICE_INFO& device)
{
    m_myself = device;
    m_myselfKnown = true;
    if (IAmControlPanel()) {
        // The partners may have been entered before the frame learned who it is, so the lamps are
        // set from the table as it stands.
        os::sysErrorBitSet(os::kErrorBitNoMainframe, FindEntry(device.connected) == nullptr);
        os::sysErrorBitSet(os::kErrorBitNoSidePanel,
                           device.attached != 0 && FindEntry(device.attached) == nullptr);
    }
}

void CDeviceTable::AddHost(const TDEVICE_INFO& device)
{
    Trace(0, "AddHost");
    if (!IsDeviceAddress(device.ipAddr)) {
        return;
    }
    if (TTABLE_ENTRY* known = FindEntry(device.ipAddr)) {
        UpdateEntry(*known, device);
        return;
    }
    // An earlier attempt to grow the table may have failed; entries can have been freed since, so
    // the search is repeated.
    if (m_nextFreeIndex == kNoIndex) {
        m_nextFreeIndex = FindNextFreeEntry();
    }
    if (m_nextFreeIndex == kNoIndex) {
        SYSTEM_ERROR("cannot Add Host");
        return;
    }
    UpdateEntry(m_entries[m_nextFreeIndex], device);
    // Must follow UpdateEntry: the entry just filled no longer counts as free, and growing the
    // vector may move the entries.
    m_nextFreeIndex = FindNextFreeEntry();
    ShowPresence(device, true);
}

// A device that announces itself again has restarted: its statistics begin anew, its error counts stay.
void CDeviceTable::UpdateEntry(TTABLE_ENTRY& entry, const TDEVICE_INFO& device)
{
    // The new value is built in full before it is assigned, so the old fields can be read on the
    // right-hand side. Ping counters and any outstanding ping are reset by being left out.
    entry = {.sendErrno = entry.sendErrno,
             .device = device,
             .valid = true,
             .sendErrorReported = entry.sendErrorReported,
             .errorCounts = entry.errorCounts};
}

// Returns the first free index and grows a full table by 32: with 32 valid entries the result is
// 32 and the size becomes 64. Growth stops at 65504 entries, as 65536 would exceed kNoIndex, so no
// real index can equal that marker. Growing invalidates pointers and references to entries.
std::uint16_t CDeviceTable::FindNextFreeEntry()
{
    const auto index = std::ranges::find(m_entries, false, &TTABLE_ENTRY::valid) - m_entries.begin();
    if (index == std::ssize(m_entries)) {
        if (m_entries.size() + kTableGrowth > kNoIndex) {
            SYSTEM_ERROR("realloc() failed");
            return kNoIndex;
        }
        m_entries.resize(m_entries.size() + kTableGrowth);
        if (Debugs(kTraceOperations)) {
            DebugPrint("\n%s:line%d: realloc() worked. Allocated=%zu at %p", __FILE_NAME__, __LINE__,
                       m_entries.size(), static_cast<void*>(m_entries.data()));
        }
    }
    return static_cast<std::uint16_t>(index);
}

void CDeviceTable::DeleteHost(const TDEVICE_INFO& device)
{
    Trace(0, "DeleteHost");
    TTABLE_ENTRY* entry = FindEntry(device.ipAddr);
    if (entry == nullptr) {
        SYSTEM_ERROR("cannot delete host");
        return;
    }
    // Cleared, so that the next device in this entry does not inherit the error counts.
    const TDEVICE_INFO lost = std::exchange(*entry, {}).device;
    // Works on the copy, because device may refer into the entry just cleared, as it does when
    // CheckPong passes entry.device.
    if (IsMainframe(lost.genericType)) {
        DeleteSharedMemoryHosts(lost.ipAddr);
    }
    ShowPresence(lost, false);
}

void CDeviceTable::DeleteSharedMemoryHosts(std::uint32_t mainframe)
{
    // DeleteHost clears entries without moving or removing them, so the loop can go on after a
    // deletion.
    for (const TTABLE_ENTRY& entry : m_entries) {
        const TDEVICE_INFO& host = entry.device;
        if (entry.valid && host.genericType == GenericDeviceType::SharedMemory &&
            (host.connected == mainframe || host.attached == mainframe)) {
            DeleteHost(host);
        }
    }
}

// Brings the front lamps up to date after a device has come or gone.
void CDeviceTable::ShowPresence(const TDEVICE_INFO& device, bool present) const
{
    // Must come after the table has changed, because it counts what is there now.
    os::sysErrorBitSet(os::kErrorBitNoDevice, PingableHosts() == 0);
    if (IAmControlPanel() && device.ipAddr == m_myself.connected) {
        os::sysErrorBitSet(os::kErrorBitNoMainframe, !present);
    }
    if (IAmControlPanel() && device.ipAddr == m_myself.attached) {
        os::sysErrorBitSet(os::kErrorBitNoSidePanel, !present);
    }
}

// Run in each ping cycle of a control panel, because a side panel can be present and still belong
// elsewhere, which ShowPresence does not look at. A panel without a side panel counts as in order.
void CDeviceTable::RefreshPartnerErrorBits()
{
    os::sysErrorBitSet(os::kErrorBitNoMainframe, FindEntry(m_myself.connected) == nullptr);
    bool sidePanelInOrder = true;
    if (m_myself.attached != 0) {
        const TTABLE_ENTRY* sidePanel = FindEntry(m_myself.attached);
        sidePanelInOrder = sidePanel != nullptr && CheckAttachedSidepanel(sidePanel->device);
    }
    os::sysErrorBitSet(os::kErrorBitNoSidePanel, !sidePanelInOrder);
}

// Both ends must agree: the side panel has to name the same mainframe as this panel, and this
// panel as its partner. The two results are kept apart in members, so that each fault can be told
// from the other.
bool CDeviceTable::CheckAttachedSidepanel(const TDEVICE_INFO& sidePanel)
{
    m_sidePanelWrongConnected = sidePanel.connected != m_myself.connected;
    m_sidePanelWrongAttached = sidePanel.attached != m_myself.ipAddr;
    return !m_sidePanelWrongConnected && !m_sidePanelWrongAttached;
}

}  // namespace mixer
