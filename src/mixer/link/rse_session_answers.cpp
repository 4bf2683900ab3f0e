// The framework's answers to a session object, and the time-outs that stand in for answers that never come.
#include <algorithm>

#include "mixer/core/events/event_manager.h"
#include "mixer/core/feedback/warning_dialog.h"
#include "mixer/core/messaging/msg_box.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/link/hap_conv.h"
#include "mixer/link/rse_session.h"
#include "platform/io/console.h"
#include "platform/kernel/clock.h"

namespace mixer {
namespace {

using wire::HapSessionResult;

constexpr std::uint32_t kRequestTimeoutTicks = 500;
constexpr std::uint32_t kProtocolsTimeoutTicks = 1000;
constexpr int kTicksPerSupervisedObject = 2;

constexpr int kTypeIdBits = 0xFF;
constexpr std::uint8_t kInvalidSession = 0xFF;
constexpr std::uint8_t kAllPorts = 0;
constexpr std::uint8_t kWarningDialogType = 0;

// The list of protocols always goes in the long message form, however short it is.
struct ProtocolListHead
{
    static constexpr std::uint8_t kLongAnswer = AC_ANSWER << 5 | 0x1F;
    static constexpr std::uint8_t kListFollows = 1;

    std::uint8_t header = kLongAnswer;
    Le<std::uint16_t> length;  // from cd on
    _TCmdDestObj cdCo;
    std::uint8_t keyword = 0;
    std::uint8_t subCode = kListFollows;
    std::uint8_t count = 0;
};

constexpr std::size_t kMaxProtocolListSize = 499;
constexpr std::size_t kMaxCountedText = 255;

// The framework's list is a count and that many terminated names.
std::vector<std::string_view> NamesInFolder(ByteSpan list, std::string_view folder)
{
    std::vector<std::string_view> names;
    ByteReader reader(list);
    for (int count = reader.U8(); count > 0; --count) {
        const ByteSpan rest = reader.Rest();
        const auto length = static_cast<std::size_t>(std::ranges::find(rest, 0) - rest.begin());
        const std::string_view name = reader.Text(length + 1);
        if (reader.Ok() && name.starts_with(folder)) {
            names.push_back(name.substr(folder.size()));
        }
    }
    return names;
}

bool IsFailure(std::uint8_t number)
{
    return number == kNoSession || number == kInvalidSession;
}

struct StartFailure
{
    SessionStartState state = SessionStartState::InternalFailure;
    std::string reason;
};

// A time-out has no data, a reject one byte, and a session reply the number and the result.
StartFailure FailureOf(ByteSpan reply)
{
    if (reply.empty()) {
        return {SessionStartState::TimedOut, " Communication timout"};
    }
    ByteReader reader(reply);
    reader.Skip(1);
    const auto result = reader.Read<HapSessionResult>();
    if (result == HapSessionResult::Created) {
        return {SessionStartState::InternalFailure, " The request was rejected"};
    }
    if (result == HapSessionResult::NotInstalled) {
        return {SessionStartState::NotInstalled, " The protocol driver is not installed !!!"};
    }
    if (result == HapSessionResult::NoResources) {
        return {SessionStartState::InternalFailure,
                " Internal failure 3: the protocol's module has no object for another session"};
    }
    const bool known = result <= HapSessionResult::LoadFailed;
    return {known ? SessionStartState::InternalFailure : static_cast<SessionStartState>(result),
            os::format(" Internal failure %d", static_cast<int>(result))};
}

}  // namespace

HapRoute CRseSession::CmdToutEntry(Request request, Session& session)
{
    const HapRoute route = RouteOf(request, session);
    if (request == kProtocolsRequest) {
        m_protocolsRequest = {route.callbackType, os::tickGet() + kProtocolsTimeoutTicks};
    } else {
        session.request = {route.callbackType, os::tickGet() + kRequestTimeoutTicks};
    }
    return route;
}

void CRseSession::RunSupervision()
{
    for (std::size_t slot = 0;; slot = (slot + 1) % kMaxInstances) {
        os::taskDelay(kTicksPerSupervisedObject);
        if (m_allInstances[slot] == nullptr) {
            continue;
        }
        const VideoLock lock;
        if (CRseSession* const object = m_allInstances[slot]) {
            object->CheckCmdTout();
        }
    }
}

void CRseSession::CheckCmdTout()
{
    for (const Session& session : m_data) {
        CheckTimeOut(session.request);
    }
    CheckTimeOut(m_protocolsRequest);
}

void CRseSession::CheckTimeOut(const PendingRequest& request)
{
    if (request.IsOverdue(os::tickGet())) {
        m_pHapConv->CancelRequest({this, request.cmdTout});
        Callback(request.cmdTout, kNoSession, {});
    }
}

void CRseSession::Callback(int callbackType, std::uint8_t number, const HapContent& content)
{
    const auto typeId = static_cast<std::size_t>(callbackType & kTypeIdBits);
    const int request = typeId < m_data.size() ? callbackType & ~kTypeIdBits : kNoRequest;
    switch (request) {
    case kStartRequest:
        CallbackStartSession(m_data[typeId], number, content.data);
        break;
    case kActivateRequest:
        CallbackActivateSession(m_data[typeId]);
        break;
    case kStopRequest:
        CallbackStopSession(m_data[typeId], number);
        break;
    case kSessionData:
        SessionMsgCallback(m_data[typeId].typeId, content);
        break;
    case kProtocolsRequest:
        CallbackPortProtocols(m_data[typeId], content.data);
        break;
    default:
        os::printf("\n\r%s %s invalid cbType %4X", __FILE_NAME__, GetName(), callbackType);
        break;
    }
}

void CRseSession::CallbackStartSession(Session& session, std::uint8_t number, ByteSpan reply)
{
    session.request = {};
    if (IsFailure(number)) {
        session.sessionRunning = false;
        session.sessionReady = false;
        ReportFailedStart(session, reply);
    } else {
        session.number = number;
        session.startState = SessionStartState::Started;
        m_pHapConv->SetSessionCallback(number, RouteOf(kSessionData, session));
    }

    if (session.sessionRunning) {
        m_pHapConv->ActivateSession(number, CmdToutEntry(kActivateRequest, session));
    } else {
        EndStart(session);
    }
    ServeWaitingSessions(session);
}

// Whatever the answer, and without one, the session counts as ready.
void CRseSession::CallbackActivateSession(Session& session)
{
    session.request = {};
    session.sessionReady = session.sessionRunning;
    if (session.sessionReady) {
        session.commandsLost = false;
        SessionInitCallback(session.typeId);
    }
    EndStart(session);
    ServeWaitingSessions(session);
}

void CRseSession::ServeWaitingSessions(const Session& answered)
{
    CheckSessionRestartAll();
    CheckStopSession();
    Trigger(SystemEvent::SessionStatusChanged, answered.FirstPort());
}

void CRseSession::CallbackStopSession(Session& session, std::uint8_t number)
{
    session.request = {};
    if (m_frameworkReady) {
        SessionStopCallback(session.typeId);
        session.sessionRunning = false;
        const bool startAgain = std::exchange(session.newSession, false);
        if (IsFailure(number)) {
            os::printf("\n\rsession of object %02X%02X was not stopped", m_tCdCo.cd, m_tCdCo.co);
        } else if (startAgain) {
            StartSessionInt(session);
        }
    }
    CheckSessionRestartAll();
    Trigger(SystemEvent::SessionStatusChanged, kAllPorts);
}

void CRseSession::ReportFailedStart(Session& session, ByteSpan reply)
{
    const StartFailure failure = FailureOf(reply);
    session.startState = failure.state;
    const std::string text =
        os::format("The '%s' type with the protocol '%s' is not started. %s", session.FolderName().c_str(),
                   std::string(session.TypeName()).c_str(), failure.reason.c_str());
    // A session that a start or a restart opens by itself has no panel to ask, and would stay STOPPED
    // without a word: the console and every panel hear of it then.
    os::printf("\n\r%s: %s", GetName(), text.c_str());
    if (session.requester != 0) {
        WarnRequester(session, text);
        return;
    }
    CWarningDialog dialog;
    dialog.New(kWarningDialogType, "WARNING !", "Port Protocol", text);
    dialog.ExecuteWithDevice(Route::Panels);
}

void CRseSession::WarnRequester(const Session& session, const std::string& text)
{
    if (session.requester != 0) {
        CWarningDialog dialog;
        dialog.New(kWarningDialogType, "WARNING !", "Port Protocol", text);
        dialog.Execute(session.requester);
    }
}

void CRseSession::CallbackPortProtocols(const Session& session, ByteSpan list)
{
    m_protocolsRequest = {};
    if (list.empty() && Tracing()) {
        os::printf("\n\r%s PortProtocol request from object %2X%2X not successful", GetName(), m_tCdCo.cd,
                   m_tCdCo.co);
    }
    std::vector<std::string_view> names = NamesInFolder(list, session.setup.folder);
    names.insert(names.begin(), "none");

    ProtocolListHead head{.cdCo = m_tCdCo, .keyword = session.setup.typeKeyword};
    std::vector<std::uint8_t> message(sizeof head);
    for (const std::string_view name : names) {
        if (name.size() <= kMaxCountedText && message.size() + 1 + name.size() <= kMaxProtocolListSize) {
            message.push_back(static_cast<std::uint8_t>(name.size()));
            message.insert(message.end(), name.begin(), name.end());
            ++head.count;
        } else if (Tracing()) {
            os::printf("\n%s CallbackPortProtocols: protocol string too long", GetName());
        }
    }
    head.length = static_cast<std::uint16_t>(message.size() - offsetof(ProtocolListHead, cdCo));
    std::ranges::copy(BytesOf(head), message.begin());

    if (CMsgBox* const box = CMsgBox::GetInstance()) {
        box->SendMessageTo(message, session.listRequester);
    }
}

}  // namespace mixer
