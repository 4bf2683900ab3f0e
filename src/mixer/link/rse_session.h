// The base of every video object that talks to an outside device through the remote-services framework. It
// turns the object's Type and Port settings into a protocol session on a serial port, keeps that session
// running, supervises every request with a time-out, and settles who gets a port. An object has one session
// for each of its type ids.
//
// A derived class calls InitSession and InitSessionPointer in its Init; StartSession after a handler has
// stored a usable Type or Port, and StopSession for port 0 or the type "none"; and SessionMsg to send.
// Everything runs under semMVideoObject, the callbacks too, except that any task may call SessionMsg and
// SessionIsReady.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mixer/core/objects/video_object.h"
#include "mixer/link/hap_client.h"
#include "platform/kernel/task.h"

namespace mixer {

class CHAPconv;

// Bits of a protocol's port characteristic. With none set, any port will do.
inline constexpr std::uint8_t kPortRs232 = 0x01;
inline constexpr std::uint8_t kPortRs422 = 0x02;
inline constexpr std::uint8_t kPortRs485 = 0x04;

// Describes one session. The settings stay with the derived class and are read at every start.
struct SessionSetup
{
    const char* folder = "";     // of the protocols, such as "/vtr/"
    std::span<const char> type;  // the Type setting: a length byte and the characters
    std::span<std::uint8_t>
        ports;                // the Port setting, usually {&env.port, 1}; zeroed when the port is taken away
    Keyword typeKeyword = 0;  // under which the list of protocols is answered
    Keyword portKeyword = 0;  // fed back when the port is taken away; 0 for none
    std::uint8_t portCharacteristic = 0;
    bool sharedPort = false;  // may share with another such session of the same characteristic
};

// How the last start went; panels show it. Values beyond these are the framework's own failure codes.
enum class SessionStartState : std::uint8_t
{
    Started,
    Requested,
    TimedOut,
    NotInstalled,
    InternalFailure
};

class CRseSession : public CVideoObject, private HapClient
{
public:
    struct PortProtocol
    {
        bool ready = false;
        SessionStartState startState = SessionStartState::Started;
        std::string objectName;
        std::string protocol;
    };

    static constexpr std::uint8_t kFirstPort = 1;
    static constexpr std::uint8_t kLastPort = 6;

    explicit CRseSession(int typeCount = 1);
    ~CRseSession() override;

    using CVideoObject::Init;
    bool Init(_TCmdDestObj, CVideoState*) override { return false; }

    bool SessionIsReady(std::uint8_t typeId) const;

    // The Type settings of the object's sessions, in the order of their type ids; empty where one has none.
    std::vector<std::span<const char>> TypeSettings() const;

    // 1 to 30 characters from blank to 'z' that do not begin with "none". Give it the characters alone.
    static bool VerifyProtocolName(std::string_view name);

    // The name begins with "none", in any case: the file's default "None" names no protocol either.
    static bool IsNone(std::string_view name);

    // The session that was last started on a port, even if it has stopped since.
    static std::optional<PortProtocol> GetCurrentProtocol(std::uint8_t port);

    // Takes the port away from every session that runs on it. True if there was one.
    static bool KillSession(std::uint8_t port);

    void ShowStatus() const;
    void ShowStatusExt() const;
    static void ShowAllSessions(bool extended);

protected:
    // Needs the object's address, so call it after m_tCdCo is set.
    void InitSession();
    void InitSessionPointer(std::uint8_t typeId, const SessionSetup& setup);

    // Starts the session, or stops it and starts it again. With the command that asked for it, the operator
    // is asked before another session loses its port; Confirm sends that command again.
    void StartSession(std::uint8_t typeId);
    void StartSession(std::uint8_t typeId, const CVideoObjectMsg& msg);
    void StopSession(std::uint8_t typeId);

    // After StartSession: the start did not happen, and the operator has been asked about the port.
    bool IsConfirmPending() const { return m_confirmPending; }

    // At most 255 bytes. Sent only while the session is ready; false when it was not. Nothing is kept for
    // later: most of what a device is sent is its state, which the activation sends whole again.
    bool SessionMsg(std::uint8_t typeId, ByteSpan data);

    // A command that the device is to carry out when it is given (a trigger, a tape motion), sent as
    // SessionMsg sends. It is not kept while the session is not ready either, since it would reach the device
    // at another moment than it was meant for; but where the operator has set the session up, its loss is
    // heard: the panel at `panel` (the panel that gave the command, 0 for one that the frame gives itself)
    // in a dialog, and the error log with the first command lost until the session is ready again. `what`
    // names the command.
    bool SessionCommand(std::uint8_t typeId, ByteSpan data, std::string_view what, std::uint32_t panel = 0);

    // Answers the panel that sent the present command with the protocols of the session's folder.
    void GetPortProtocols(std::uint8_t typeId);

    virtual void SessionMsgCallback(std::uint8_t /*typeId*/, const HapContent& /*message*/) {}
    // The session has become ready.
    virtual void SessionInitCallback(std::uint8_t /*typeId*/) {}
    virtual void SessionStopCallback(std::uint8_t /*typeId*/) {}
    // Another session has taken the port, and this one is being stopped for it.
    virtual void SessionAborted(std::uint8_t /*typeId*/) {}
    // Called with `save` when the Port setting has been cleared.
    virtual void AnnounceEnvSettings(bool /*save*/) {}
    // The session's name in port messages; with null, its folder names it.
    virtual const char* GetMenuType(std::uint8_t /*typeId*/) const { return nullptr; }

private:
    static constexpr std::size_t kMaxInstances = 40;

    // A callback type is one of these plus the type id.
    enum Request : int
    {
        kNoRequest = 0,
        kStartRequest = 0x100,
        kStopRequest = 0x200,
        kActivateRequest = 0x300,
        kSessionData = 0x500,
        kProtocolsRequest = 0x600,
    };

    struct PendingRequest
    {
        bool IsPending() const { return cmdTout != kNoRequest; }
        bool IsOverdue(std::uint32_t now) const
        {
            return IsPending() && static_cast<std::int32_t>(now - tout) > 0;
        }

        int cmdTout = kNoRequest;  // its callback type
        std::uint32_t tout = 0;    // the tick at which it is given up
    };

    struct Session
    {
        std::string_view TypeName() const;
        std::string FolderName() const;
        std::uint8_t FirstPort() const { return setup.ports.empty() ? 0 : setup.ports.front(); }
        bool HasValidPort() const;

        SessionSetup setup;
        std::uint8_t typeId = 0;
        std::uint8_t number = kNoSession;
        SessionStartState startState = SessionStartState::Started;
        PendingRequest request;

        bool sessionStart = false;    // has been requested at some time
        bool sessionRunning = false;  // requested or open
        bool sessionReady = false;    // activated: data may be sent
        bool aborted = false;         // another session took the port
        bool newSession = false;      // start again once the stop is answered
        bool restartSession = false;  // a start is waiting its turn
        bool stopDelayed = false;     // a stop is waiting its turn
        bool userRequest = false;     // the start comes from a panel
        bool commandsLost = false;    // a command was not sent since the session was last ready

        std::uint32_t requester = 0;  // the panel that last started or stopped it
        std::uint32_t listRequester = 0;
    };

    // What a starting session wants of the ports.
    struct PortClaim
    {
        static PortClaim Of(const Session& session)
        {
            const SessionSetup& setup = session.setup;
            return {setup.ports, setup.portCharacteristic, setup.sharedPort, &session};
        }

        ByteSpan ports;
        std::uint8_t characteristic = 0;
        bool shared = false;
        const Session* claimant = nullptr;
    };

    enum class PortCheck
    {
        Free,
        HolderAborted,
        OperatorAsked
    };

    static bool ValidPort(std::uint8_t port) { return port >= kFirstPort && port <= kLastPort; }
    static bool Tracing();
    static void RunSupervision();
    static void CheckSessionRestartAll();

    bool CheckTypeId(std::uint8_t typeId, const char* operation) const;
    HapRoute RouteOf(Request request, const Session& session) { return {this, request + session.typeId}; }
    void RseControl(std::uint8_t ready);
    void ApplicChanged();

    // Starting and stopping.
    void StartSessionInt(Session& session);
    void TryToStart(Session& session);
    void SendStartRequest(Session& session);
    void StopSessionInt(Session& session);
    void CheckRestartSession();
    void CheckStopSession();
    static void EndStart(const Session& session);

    // Answers and time-outs.
    HapRoute CmdToutEntry(Request request, Session& session);
    void CheckCmdTout();
    void CheckTimeOut(const PendingRequest& request);
    void Callback(int callbackType, std::uint8_t number, const HapContent& content) override;
    void CallbackStartSession(Session& session, std::uint8_t number, ByteSpan reply);
    void CallbackActivateSession(Session& session);
    void CallbackStopSession(Session& session, std::uint8_t number);
    void ServeWaitingSessions(const Session& answered);
    void CallbackPortProtocols(const Session& session, ByteSpan list);
    void ReportFailedStart(Session& session, ByteSpan reply);
    static void WarnRequester(const Session& session, const std::string& text);

    // Ports.
    bool AskBeforeTakingPort(const Session& session);
    PortCheck SessionStartChk(Session& session);
    Session* CheckSessionByPort(const PortClaim& claim);
    static bool CheckSessionIdByPort(const Session& session, const PortClaim& claim);
    bool AbortSessionByPort(const PortClaim& claim);
    // Aborts the first running session of this object on one of the ports, whatever may share them.
    bool KillSessionByPort(ByteSpan ports);
    void AskAboutPort(const Session& session, const CRseSession& holder, const Session& held);
    static bool CheckPortCharacteristic(const Session& session);

    void ShowSession(const Session& session) const;

    static inline std::array<CRseSession*, kMaxInstances> m_allInstances{};
    static inline os::TASK_ID s_supervisionTask = os::ERROR;

    // One start is in flight in the whole application, from its request until its activation or failure.
    static inline const Session* s_starting = nullptr;

    CHAPconv* m_pHapConv = nullptr;
    std::vector<Session> m_data;
    PendingRequest m_protocolsRequest;
    std::vector<std::uint8_t> m_startCommand;
    std::uint16_t m_sessionApplication = kDefaultApplication;
    bool m_frameworkReady = false;
    bool m_confirmPending = false;
};

}  // namespace mixer
