// The supervisor of MPK devices. On a port in controller mode it runs the bus: it assigns addresses, polls,
// sends one command at a time and watches the answers. In tributary mode it answers an outside controller on
// behalf of its device objects. Ports count from 0 here, one less than the serial layer's.
//
// It comes into being, with four tasks, on first use. taskProcSem guards the tables and msgProcSem the
// command exchange; where both are needed, they are taken in that order.
#pragma once

#include "framework/base/semaphores.h"
#include "framework/csm/csm_msn.h"
#include "framework/mpk/mpk_tables.h"

#include <functional>

namespace rse {

class CProtocolDrv;

// Base of the command time-out, in ticks.
extern std::uint8_t CMD_PROCESSING_TOUT;

class CMpkSupvis
{
public:
    static CMpkSupvis* GetInstance();
    static RetVal DelInstance();

    // A number under which an application assigns its devices. None is given twice.
    int GetFreeApplicNo() { return ++m_lastAppliNo; }

    // Gives the device's object id, or -1. The port's first device subscribes and configures the port.
    int AssignDevice(int appliNo, const char* type, std::uint32_t physAdr, std::uint8_t port,
                     std::uint8_t trib, CCallback* callback, std::unique_ptr<CMpkDevice> device);

    // Each gives -1 if it removed nothing.
    RetVal DeassignDevice(int appliNo, std::uint32_t physAdr, std::uint8_t port);
    RetVal KillApplication(int appliNo);
    RetVal KillPort(std::uint8_t port);

    // `trib` 0 is controller mode. A null name selects kMpkDefaultDriver.
    RetVal SetTributaryMode(std::uint8_t port, std::uint8_t trib, const char* driverName);

    // Queues a controller's frame, of which the device has filled count, command and data, in queue 0 or 1.
    RetVal SendCtrlObjectMpkMsg(int objId, std::uint8_t queue, ByteSpan frame);

    // Sends a tributary's frame at once; see MpkTributaryFrame.
    RetVal SendTribObjectMpkMsg(int objId, ByteSpan frame);

    // Device events for the application's callback, which the session task delivers, the extra ones last.
    // Each ring holds nine; -1 when it is full.
    RetVal SendObjectSessionMsg(int objId, ByteSpan data) { return SendObjectSessionMsg(objId, 0, data, 0); }
    RetVal SendObjectSessionMsg(int objId, std::uint8_t code, ByteSpan data, std::uint8_t flag);
    RetVal SendObjectSessionMsgExtra(int objId, std::uint8_t code, ByteSpan data, std::uint8_t flag);

    // Hands a session's message to its device.
    RetVal ProcessSessionMsg(int objId, ByteSpan msg);

    // For a protocol driver that bypasses the message system: queues an answer for the read task.
    RetVal ProcessCtrlMpkMsg(std::uint8_t port, const TMpkMessage& msg);

    // Queue the supervisor's own frames for the device at `portId`.
    RetVal MainDefPollCmd(std::uint8_t port, std::uint8_t portId);
    RetVal MainInitRespCmd(std::uint8_t port, std::uint8_t portId);
    RetVal MainReset(std::uint8_t port, std::uint8_t portId);
    RetVal PollNewCmd(std::uint8_t port, std::uint8_t portId);

    void ShowMpkStatus();
    void ShowObjStatus(int objId);
    void ShowAppStatus(int objId);
    void SetDevDebugMode(int objId, std::uint8_t mode);

private:
    using Selector = std::function<bool(const TMpkDevEntry&)>;

    struct ReceivedMsg
    {
        std::uint8_t port = 0;
        TMpkMessage msg;
    };

    CMpkSupvis();
    ~CMpkSupvis();

    // mpk_supvis.cpp: life, tables and events.
    void Start();
    void StartTask(const char* name, const char* entryName, int priority, int stack,
                   void (CMpkSupvis::*body)());
    TMpkDevEntry* FindDevice(int objId) const;
    TMpkDevEntry* FindDevice(std::uint8_t port, std::uint8_t portId) const;
    TMpkDevEntry* FindDevice(std::uint8_t port, const Selector& matches) const;
    std::optional<std::uint8_t> GetFreePortId(std::uint8_t port) const;
    std::uint8_t GetFreeLogicalNo(std::uint8_t port) const;
    std::optional<int> GetFreeObjectId() const;
    int EnterDevice(std::unique_ptr<TMpkDevEntry> entry);
    RetVal RemoveDevices(int lockTicks, const Selector& matches);
    RetVal QueueSessionMsg(std::deque<TMpkSessionMsg>& ring, int objId, std::uint8_t code, ByteSpan data,
                           std::uint8_t flag);
    void MpkSessionMsgTask();
    RetVal SendMsgToSession(const TMpkSessionMsg& msg);

    // mpk_ports.cpp: configuring ports, and sending.
    void UpdatePortInstances();
    void GetPort(std::uint8_t port);
    void ReleasePort(std::uint8_t port);
    void InitPort(std::uint8_t port);
    RetVal PortServiceMsg(std::uint8_t port, std::uint32_t code, ByteSpan data = {});
    CProtocolDrv* FindDriver(std::uint8_t port) const;
    RetVal SendQueueEntry(const TMpkDevEntry& device, std::uint8_t queue, MpkFrame frame);
    void ClearSendQueue(std::uint8_t port);
    void ReducePollNewFrequency(std::uint8_t port);
    void SendNextCmd();
    void SendMpkMsg(std::uint8_t port, ByteSpan frame);

    // mpk_exchange.cpp: polling, and what comes back.
    void MpkPollTask();
    void PollPort(std::uint8_t port);
    void CheckCommandTimeout(std::uint8_t port);
    void PollDevice(TMpkDevEntry& device);
    void WatchTributary(TMpkDevEntry& device);
    void Disconnect(TMpkDevEntry& device);
    void MpkMsgHdlTask();
    void MpkReadTask();
    void HandlePortMsg(const CsmMsg& msg);
    void ProcessMpkMsg(std::uint8_t port, const CsmMsg& msg);
    void ProcessMpkMsgIn();
    RetVal ProcessCtrlMpkMsgTask(std::uint8_t port, const TMpkMessage& msg);
    void HandleAnswer(TMpkDevEntry& device, const TMpkMessage& msg);
    RetVal ProcessTribMpkMsg(std::uint8_t port, const TMpkCommand& command);
    void AcceptAddress(std::uint8_t port, const TMpkCommand& command);

    static CMpkSupvis* myInstance;

    std::array<TMpkPort, kMpkPorts> m_ports;
    std::array<TMpkDevEntry*, kMpkObjects> m_objects{};  // by object id; the ports own the entries
    std::deque<ReceivedMsg> m_input;
    std::deque<TMpkSessionMsg> m_sessionMsgs;
    std::deque<TMpkSessionMsg> m_extraSessionMsgs;
    unsigned m_extraDelivered = 0;
    int m_lastAppliNo = 0;

    BinSemaphore taskProcSem{Queueing::Priority};
    BinSemaphore msgProcSem{Queueing::Priority};
    BinSemaphore msgReadTaskSem{Queueing::Priority};
    BinSemaphore sessionMsgSem{Queueing::Priority, BinSemaphore::State::Empty};
    CountingSemaphore msgHdlTaskSem{Queueing::Priority, 0};

    CsmMsn m_node;
    CsmAddr m_addr;
    std::vector<os::TASK_ID> m_tasks;
};

}  // namespace rse
