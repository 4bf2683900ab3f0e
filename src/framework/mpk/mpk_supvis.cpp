#include "framework/mpk/mpk_supvis.h"

#include "framework/base/log.h"
#include "framework/base/tasks.h"
#include "framework/mpk/mpk_diagnostics.h"

#include <algorithm>

namespace rse {

namespace {

constexpr int kStackSize = 10000;
constexpr int kSessionTaskStackSize = 6000;

constexpr int kAssignLockTicks = 300;
constexpr int kKillLockTicks = 100;
constexpr int kShortLockTicks = 5;

// Lets the port's driver settle before the first frame.
constexpr int kTicksAfterAssignment = 30;

constexpr std::size_t kMaxTypeName = 10;
constexpr std::size_t kSessionRingSlots = 10;

bool IsPhysicalAddress(std::uint32_t physAdr)
{
    return physAdr != 0 && physAdr != 0xFFFFFFFF;
}

template <typename T>
T PopFront(std::deque<T>& ring)
{
    T front = std::move(ring.front());
    ring.pop_front();
    return front;
}

}  // namespace

CMpkSupvis* CMpkSupvis::myInstance = nullptr;

CMpkSupvis::CMpkSupvis() = default;

CMpkSupvis* CMpkSupvis::GetInstance()
{
    if (myInstance == nullptr) {
        myInstance = new CMpkSupvis;
        myInstance->Start();
    }
    return myInstance;
}

RetVal CMpkSupvis::DelInstance()
{
    if (myInstance == nullptr) {
        logPrintf("MPK: no instance to delete");
        return kFailed;
    }
    delete myInstance;
    myInstance = nullptr;
    return kOk;
}

CMpkSupvis::~CMpkSupvis()
{
    m_node.Deactivate();
    for (std::uint8_t port = 0; port < kMpkPorts; ++port) {
        KillPort(port);
    }
    for (const os::TASK_ID task : m_tasks) {
        os::taskDelete(task);
    }
}

void CMpkSupvis::Start()
{
    const int normal = GetTaskPrioNormal();
    StartTask("tMpkRead", "MpkReadTask", normal + 1, kStackSize, &CMpkSupvis::MpkReadTask);
    StartTask("tMpkPoll", "MpkPollTask", normal + 2, kStackSize, &CMpkSupvis::MpkPollTask);
    StartTask("tMpkMsgHdl", "MpkMsgHdlTask", normal + 2, kStackSize, &CMpkSupvis::MpkMsgHdlTask);
    StartTask("tMpkSessionMsg", "MpkSessionMsgTask", normal + 2, kSessionTaskStackSize,
              &CMpkSupvis::MpkSessionMsgTask);

    m_node.SetEventNoticeType(CsmNode::EventNoticeType::Callback);
    m_node.SetEventNoticeCallback(GiveSemaphore, msgHdlTaskSem.GetSemRef());
    m_node.Activate();
    m_node.RegisterCep("/mta/mpk", m_addr);
    for (std::uint8_t port = 0; port < kMpkPorts; ++port) {
        if (m_node.ResolveCepByName(SmpteCepNames[port], m_ports[port].addr) != kOk &&
            MpkTraces(MpkTrace::General)) {
            logPrintf("\n\rcan not get cep address - file %s line %d", __FILE_NAME__, __LINE__);
        }
    }
}

void CMpkSupvis::StartTask(const char* name, const char* entryName, int priority, int stack,
                           void (CMpkSupvis::*body)())
{
    const os::TASK_ID task = SpawnTask({name, priority, stack}, [this, body] { (this->*body)(); });
    if (task == os::ERROR) {
        logPrintf("\n\rMPK: can not spawn %s !!!\n\r", entryName);
        return;
    }
    m_tasks.push_back(task);
}

TMpkDevEntry* CMpkSupvis::FindDevice(int objId) const
{
    return objId >= 0 && objId < kMpkObjects ? m_objects[objId] : nullptr;
}

TMpkDevEntry* CMpkSupvis::FindDevice(std::uint8_t port, std::uint8_t portId) const
{
    return port < kMpkPorts && portId < kMpkDevicesPerPort ? m_ports[port].entries[portId].get() : nullptr;
}

TMpkDevEntry* CMpkSupvis::FindDevice(std::uint8_t port, const Selector& matches) const
{
    for (std::uint8_t portId = 0; portId < kMpkDevicesPerPort; ++portId) {
        TMpkDevEntry* entry = FindDevice(port, portId);
        if (entry != nullptr && matches(*entry)) {
            return entry;
        }
    }
    return nullptr;
}

std::optional<std::uint8_t> CMpkSupvis::GetFreePortId(std::uint8_t port) const
{
    const auto& entries = m_ports[port].entries;
    const auto free = std::find(entries.begin(), entries.end(), nullptr);
    return free != entries.end() ? std::optional(static_cast<std::uint8_t>(free - entries.begin()))
                                 : std::nullopt;
}

std::uint8_t CMpkSupvis::GetFreeLogicalNo(std::uint8_t port) const
{
    std::uint8_t logAdr = 0;
    while (FindDevice(port, [&](const TMpkDevEntry& entry) { return entry.logAdr == logAdr; }) != nullptr) {
        ++logAdr;
    }
    return logAdr;
}

std::optional<int> CMpkSupvis::GetFreeObjectId() const
{
    const auto free = std::find(m_objects.begin(), m_objects.end(), nullptr);
    return free != m_objects.end() ? std::optional(static_cast<int>(free - m_objects.begin())) : std::nullopt;
}

int CMpkSupvis::AssignDevice(int appliNo, const char* type, std::uint32_t physAdr, std::uint8_t port,
                             std::uint8_t trib, CCallback* callback, std::unique_ptr<CMpkDevice> device)
{
    if (port >= kMpkPorts || !IsPhysicalAddress(physAdr)) {
        return kFailed;
    }
    if (trib != m_ports[port].trib) {
        logPrintf("\r\nMPK: the given tributary mode %d fit not to the port %d mode %d", trib, port,
                  m_ports[port].trib);
        return kFailed;
    }
    const int objId = EnterDevice(std::make_unique<TMpkDevEntry>(TMpkDevEntry{
        .objPt = std::move(device),
        .callback = callback,
        .port = port,
        .device = std::string(std::string_view(type != nullptr ? type : "").substr(0, kMaxTypeName)),
        .appliNo = appliNo,
        .physAdr = physAdr,
        .trib = trib,
    }));
    if (objId == kFailed) {
        return kFailed;
    }
    if (MpkTracesAll()) {
        ShowMpkStatus();
        ShowObjStatus(objId);
    }
    ClearSendQueue(port);
    return objId;
}

int CMpkSupvis::EnterDevice(std::unique_ptr<TMpkDevEntry> entry)
{
    const TimedLock lock(taskProcSem, kAssignLockTicks);
    if (!MpkLocked(lock)) {
        return kFailed;
    }
    TMpkPort& port = m_ports[entry->port];
    const std::optional<std::uint8_t> portId = GetFreePortId(entry->port);
    if (!portId) {
        logPrintf("\n\r MPK: cannot assign a new device to the port %d (too many devices)", entry->port);
        return kFailed;
    }
    if (!entry->objPt) {
        logPrintf("\n\r MPK: no object pointer from application");
        return kFailed;
    }
    const std::optional<int> objId = GetFreeObjectId();
    if (!objId) {
        return kFailed;
    }
    entry->objId = *objId;
    entry->portId = *portId;
    entry->logAdr = port.IsController() ? GetFreeLogicalNo(entry->port) : kMpkNoAddress;
    entry->deviceParam = entry->objPt->deviceParam;
    entry->objPt->m_typeName = entry->device;
    entry->objPt->m_objId = *objId;
    entry->objPt->m_supervisor = this;
    m_objects[*objId] = entry.get();
    port.entries[*portId] = std::move(entry);

    UpdatePortInstances();
    if (port.IsController()) {
        os::taskDelay(kTicksAfterAssignment);
    }
    return *objId;
}

RetVal CMpkSupvis::DeassignDevice(int appliNo, std::uint32_t physAdr, std::uint8_t port)
{
    const TMpkDevEntry* found = FindDevice(port, [&](const TMpkDevEntry& entry) {
        return entry.appliNo == appliNo && entry.physAdr == physAdr;
    });
    if (found == nullptr) {
        return kFailed;
    }
    return RemoveDevices(kShortLockTicks, [found](const TMpkDevEntry& entry) { return &entry == found; });
}

RetVal CMpkSupvis::KillApplication(int appliNo)
{
    return RemoveDevices(kKillLockTicks,
                         [appliNo](const TMpkDevEntry& entry) { return entry.appliNo == appliNo; });
}

// The send queues go with the port's last device.
RetVal CMpkSupvis::KillPort(std::uint8_t port)
{
    if (port >= kMpkPorts) {
        logPrintf("\r\nMPK: wrong port argument line %d", __LINE__);
        return kFailed;
    }
    return RemoveDevices(kKillLockTicks, [port](const TMpkDevEntry& entry) { return entry.port == port; });
}

RetVal CMpkSupvis::RemoveDevices(int lockTicks, const Selector& matches)
{
    const TimedLock tables(taskProcSem, lockTicks);
    if (!MpkLocked(tables)) {
        return kFailed;
    }
    const TimedLock exchange(msgProcSem, kShortLockTicks);
    if (!MpkLocked(exchange)) {
        return kFailed;
    }
    RetVal result = kFailed;
    for (TMpkPort& port : m_ports) {
        for (std::unique_ptr<TMpkDevEntry>& entry : port.entries) {
            if (entry && matches(*entry)) {
                m_objects[entry->objId] = nullptr;
                entry.reset();
                result = kOk;
            }
        }
    }
    UpdatePortInstances();
    return result;
}

RetVal CMpkSupvis::ProcessSessionMsg(int objId, ByteSpan msg)
{
    const TMpkDevEntry* entry = FindDevice(objId);
    if (entry == nullptr) {
        return kFailed;
    }
    entry->objPt->ProcessHostMsg(msg);
    return kOk;
}

RetVal CMpkSupvis::SendObjectSessionMsg(int objId, std::uint8_t code, ByteSpan data, std::uint8_t flag)
{
    return QueueSessionMsg(m_sessionMsgs, objId, code, data, flag);
}

RetVal CMpkSupvis::SendObjectSessionMsgExtra(int objId, std::uint8_t code, ByteSpan data, std::uint8_t flag)
{
    return QueueSessionMsg(m_extraSessionMsgs, objId, code, data, flag);
}

RetVal CMpkSupvis::QueueSessionMsg(std::deque<TMpkSessionMsg>& ring, int objId, std::uint8_t code,
                                   ByteSpan data, std::uint8_t flag)
{
    if (ring.size() == kSessionRingSlots - 1) {
        return kFailed;
    }
    data = data.first(std::min(data.size(), TMpkSessionMsg::kMaxData));
    ring.push_back({objId, code, flag, {data.begin(), data.end()}});
    return sessionMsgSem.Give();
}

void CMpkSupvis::MpkSessionMsgTask()
{
    for (;;) {
        sessionMsgSem.Take();
        while (!m_sessionMsgs.empty()) {
            SendMsgToSession(PopFront(m_sessionMsgs));
        }
        while (!m_extraSessionMsgs.empty()) {
            logPrintf("T%x", static_cast<unsigned>(m_extraDelivered++ % kSessionRingSlots));
            SendMsgToSession(PopFront(m_extraSessionMsgs));
        }
    }
}

RetVal CMpkSupvis::SendMsgToSession(const TMpkSessionMsg& msg)
{
    const TMpkDevEntry* entry = FindDevice(msg.objId);
    if (entry == nullptr || entry->callback == nullptr) {
        logPrintf("\n\rMPK: can not send object msg (callbackPt = NULL)");
        return kFailed;
    }
    entry->callback->SessionMsg(msg.objId, msg.code, msg.data, msg.flag);
    return kOk;
}

}  // namespace rse
