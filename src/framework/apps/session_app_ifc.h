// The session table under every application interface: the basic one, the MPK one, and those of the
// video-server and router plug-ins. It owns the task, gives each session an end point and an object, and
// carries data between that object, the host and the serial port.
//
// A derived interface says how objects are made (CreateObject) and given data (Deliver), and writes
// HandleCreateSessionMsg from the steps below, because the interfaces differ in their order and results.
// The other three requests have a default. All handlers run in the interface's task, one message at a time;
// the senders may be called from any task.
#pragma once

#include "framework/apps/rse_app.h"
#include "framework/apps/session_obj.h"
#include "framework/base/semaphores.h"
#include "framework/base/tasks.h"

namespace rse {

// Bits of an interface's debug mode.
constexpr int kDebugDumpSent = 0x01;
constexpr int kDebugNotes = 0xF0;

// The body of the interfaces' shell commands.
void SetIfcDebug(int& debugMode, int mask);

class CSessionAppIfc : public RseApp
{
public:
    ~CSessionAppIfc() override;

    // Unlike the base's, this leaves the release to the event loop.
    RetVal HandleServiceMsg(CsmMsg& msg) override { return DispatchServiceMsg(msg); }

    // Each acts on every session that has the number of the addressed one, and answers the host. The answer
    // to a termination leaves first.
    RetVal HandleActivateSessionMsg(const CsmMsg& msg) override;
    RetVal HandleDeactivateSessionMsg(const CsmMsg& msg) override;
    RetVal HandleTerminateSessionMsg(const CsmMsg& msg) override;

    virtual RetVal HandleDataMsg(const CsmMsg& msg);

    // Binary data from the session of `object`; 0 or -1. To the host, null sends from the interface's own
    // address.
    RetVal SendMessageToHost(const CSessionObj* object, ByteSpan data);
    RetVal SendMessageToPort(const CSessionObj* object, ByteSpan data);

    // Data of any type to the host. A null object sends from the end point in `cepSlot`.
    RetVal MessageToHost(CsmMsgType type, const CSessionObj* object, std::uint8_t cepSlot, ByteSpan data);

    RetVal GetAddrBySessionNo(CsmAddr& addr, std::uint8_t sessionNo) const;

    // Returns once the interface's task has done with the message in hand, such as a termination that waits
    // for its object to go. A stop routine calls it before it ends the sessions; the destructor too.
    void AwaitIdle() const;

    // 0 if no session has that address.
    std::uint8_t GetSessionNoByAddr(const CsmAddr& addr) const;

protected:
    // An end point at which the interface takes create-session requests: one for each protocol it offers.
    struct CepSlot
    {
        std::string name;  // empty while unused
        CepType type = 0;
        CsmAddr addr;
    };

    struct Session
    {
        CSessionObj* object = nullptr;  // null while the entry is free
        std::uint8_t number = 0;        // the host's
        std::uint8_t cepSlot = 0;       // where it was requested
        std::string name;               // of its own end point, "<slot's name>/sess<index>"
        CsmAddr addr;
        CsmAddr portAddr;  // where its data goes: the last port connected
        std::vector<CsmAddr> subscriptions;
    };

    enum class From
    {
        Host,
        Port
    };

    // `debugMode` is the derived class's shell switch, and must outlive the interface.
    CSessionAppIfc(int maxSessions, std::uint8_t cepSlots, const int& debugMode);

    // Null refuses the session.
    virtual CSessionObj* CreateObject(std::uint8_t cepSlot) = 0;
    virtual RetVal Deliver(Session& session, From from, ByteSpan data) = 0;
    virtual void ActivateObject(CSessionObj& object) { object.Activate(); }

    // The default sleeps until a message comes. It may give null.
    virtual CsmMsg* AwaitMsg();

    // For the end of the derived constructor: the task may run at once. It calls Init, then serves the node.
    bool StartTask(const TaskSpec& task);

    // Init for an interface with one end point, which becomes its own address and slot 0.
    RetVal InitSingleCep(const std::string& name, CepType type);

    // Registers a slot's end point on the activated node. A slot that does not exist is ignored.
    RetVal RegisterCepSlot(std::uint8_t slot, const std::string& name, CepType type);
    std::optional<std::uint8_t> FindCepSlot(const CsmAddr& addr) const;

    // Takes the first free entry, with a new end point and object. Null, with nothing left behind, on
    // failure.
    Session* BeginSession(std::uint8_t cepSlot, std::uint8_t sessionNo);

    // Subscribes the session at the port and attaches its protocol driver; false if there is no such port.
    bool ConnectPort(Session& session, const std::string& portName);

    // Has the host agent open the session for ASCII data, and gives it time to do so before the reply
    // follows.
    void OpenHostSession(const Session& session, std::uint32_t hapId);

    // Attaches the object's protocol driver at the session's port.
    virtual RetVal InitPort(Session& session);

    // Detaches the driver and unsubscribes, at every port of the session: a subscriber left behind would
    // take the port's data from all later sessions.
    virtual RetVal ReleasePort(Session& session);

    // Disposes of the object, and frees the entry and its end point.
    void EndSession(Session& session);

    // A service message from the session to a port.
    RetVal SendMtaMsg(const Session& session, const CsmAddr& port, std::uint32_t code,
                      ByteSpan contents = {});

    // Sends data and logs a failure; 0 or -1.
    RetVal SendData(const CsmEnvelope& envelope, ByteSpan data);

    // Nothing is sent for a number that no session has.
    RetVal SendActivateSessionRplyMsg(std::uint8_t sessionNo, std::uint32_t hapId);
    RetVal SendDeactivateSessionRplyMsg(std::uint8_t sessionNo, std::uint32_t hapId);
    RetVal SendTerminateSessionRplyMsg(std::uint8_t sessionNo, std::uint32_t hapId);

    // Only entries in use are found.
    Session* FindSession(const CsmAddr& addr);
    Session* FindSession(const CSessionObj* object);
    std::span<Session> Sessions() { return m_sessions; }

    RetVal ReportUnknownDestination(const CsmMsg& msg) const;

    // With the notes switched on in the debug mode, logs what is about to be delivered.
    void NoteDelivery(const Session& session, ByteSpan data) const;

private:
    void TaskMain();
    [[noreturn]] void EventLoop();
    RetVal ProcessMsg(CsmMsg& msg);
    bool ResolveHost();
    RetVal SendToHost(CsmMsgType type, const CSessionObj* object, const CsmAddr& fallback, ByteSpan data);
    RetVal SendSessionRplyMsg(std::uint8_t sessionNo, std::uint32_t code, std::uint32_t hapId);

    template <typename Action>
    void ForEachSession(std::uint8_t sessionNo, Action action);

    const int& m_debugMode;
    std::vector<Session> m_sessions;
    std::vector<CepSlot> m_cepSlots;
    CsmAddr m_hostAddr;
    CountingSemaphore m_arrived{Queueing::Priority, 0};
    os::TASK_ID m_task = os::ERROR;
    bool m_processing = false;  // the task is between taking a message and releasing it
};

}  // namespace rse
