// A session object's life, and the starts and stops that it asks of the framework.
#include "mixer/link/rse_session.h"
#include "mixer/core/scheduling/application_tasks.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <utility>

#include "mixer/base/logging/error_box.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/feedback/warning_dialog.h"
#include "mixer/core/messaging/msg_box.h"
#include "mixer/link/hap_conv.h"
#include "platform/io/console.h"

namespace mixer {
namespace {

constexpr int kSupervisionPriority = 200;
constexpr int kSupervisionStackSize = 10000;
constexpr std::size_t kMaxFolderLength = 19;
constexpr std::size_t kMaxTypeLength = 30;
constexpr std::size_t kMaxPortsOfASession = 9;
constexpr std::size_t kMaxSessionData = std::numeric_limits<std::uint8_t>::max();
constexpr std::uint8_t kNotReadyDialogType = 0;

std::uint32_t SenderOfTheCommand()
{
    const CMsgBox* const box = CMsgBox::GetInstance();
    return box != nullptr ? box->GetSenderAddress() : 0;
}

std::string convStrToLower(std::string text)
{
    std::ranges::transform(text, text.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

std::string_view CRseSession::Session::TypeName() const
{
    if (setup.type.empty()) {
        return {};
    }
    const std::string_view characters(setup.type.data() + 1, setup.type.size() - 1);
    return characters.substr(0, static_cast<std::uint8_t>(setup.type.front()));
}

// "/vtr/" gives "vtr".
std::string CRseSession::Session::FolderName() const
{
    std::string_view folder = setup.folder;
    folder.remove_prefix(folder.starts_with('/') ? 1 : 0);
    return std::string(folder.substr(0, folder.find('/')));
}

bool CRseSession::Session::HasValidPort() const
{
    return std::ranges::any_of(setup.ports, ValidPort);
}

CRseSession::CRseSession(int typeCount)
    : m_pHapConv(CHAPconv::GetInstance()), m_data(static_cast<std::size_t>(typeCount))
{
    if (const auto slot = std::ranges::find(m_allInstances, nullptr); slot != m_allInstances.end()) {
        *slot = this;
    }
    if (s_supervisionTask == os::ERROR) {
        s_supervisionTask =
            SpawnTask("tRseSess", kSupervisionPriority, 0, kSupervisionStackSize, RunSupervision);
    }
    if (s_supervisionTask == os::ERROR) {
        os::printf("\n can not spawn RseSessTask");
    }
}

CRseSession::~CRseSession()
{
    std::ranges::replace(m_allInstances, this, static_cast<CRseSession*>(nullptr));
    std::ranges::for_each(m_data, EndStart);
    if (CHAPconv* const link = CHAPconv::FindInstance()) {
        link->ForgetOwner(this);
    }
    const bool wasTheLast = std::ranges::count(m_allInstances, nullptr) == kMaxInstances;
    if (wasTheLast && s_supervisionTask != os::ERROR) {
        os::taskDelete(std::exchange(s_supervisionTask, os::ERROR));
    }
}

void CRseSession::InitSession()
{
    for (std::size_t typeId = 0; typeId < m_data.size(); ++typeId) {
        m_data[typeId] = {.typeId = static_cast<std::uint8_t>(typeId)};
    }
    m_protocolsRequest = {};
    m_sessionApplication = GetApplication();
    Listen<&CRseSession::ApplicChanged>(SystemEvent::AppSettingsChanged, this);
    Listen<&CRseSession::RseControl>(SystemEvent::FrameworkReady, this);
}

void CRseSession::InitSessionPointer(std::uint8_t typeId, const SessionSetup& setup)
{
    if (CheckTypeId(typeId, __func__) && ASSERT(setup.ports.size() <= kMaxPortsOfASession)) {
        m_data[typeId].setup = setup;
    }
}

bool CRseSession::CheckTypeId(std::uint8_t typeId, const char* operation) const
{
    if (typeId >= m_data.size()) {
        os::printf("\n\r%s %s %s invalid typeId %2X", __FILE_NAME__, operation, GetName(), typeId);
        return false;
    }
    return true;
}

bool CRseSession::IsNone(std::string_view name)
{
    constexpr std::string_view kNone = "none";
    return name.size() >= kNone.size() &&
           std::ranges::equal(name.substr(0, kNone.size()), kNone, [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}

bool CRseSession::VerifyProtocolName(std::string_view name)
{
    return !name.empty() && name.size() <= kMaxTypeLength && !IsNone(name) &&
           std::ranges::all_of(name, [](char c) { return c >= ' ' && c <= 'z'; });
}

void CRseSession::RseControl(std::uint8_t ready)
{
    if (std::exchange(m_frameworkReady, ready == 1) == (ready == 1)) {
        return;
    }
    if (Tracing() && m_frameworkReady) {
        os::printf("\n%s - RSE ready", GetName());
    } else if (Tracing()) {
        os::printf("\n%s - RSE not ready -> sessions are stopped", GetName());
    }
    for (Session& session : m_data) {
        if (m_frameworkReady) {
            StartSessionInt(session);
        } else {
            session.sessionRunning = false;
            session.sessionReady = false;
        }
    }
}

void CRseSession::ApplicChanged()
{
    m_sessionApplication = GetApplication();
    for (const Session& session : m_data) {
        if (session.sessionRunning) {
            m_pHapConv->ApplicationChanged(session.number, m_sessionApplication);
        }
    }
}

bool CRseSession::SessionIsReady(std::uint8_t typeId) const
{
    return CheckTypeId(typeId, __func__) && m_data[typeId].sessionReady;
}

std::vector<std::span<const char>> CRseSession::TypeSettings() const
{
    std::vector<std::span<const char>> types;
    for (const Session& session : m_data) {
        types.push_back(session.setup.type);
    }
    return types;
}

bool CRseSession::SessionMsg(std::uint8_t typeId, ByteSpan data)
{
    if (!CheckTypeId(typeId, __func__) || !m_data[typeId].sessionReady ||
        !ASSERT(data.size() <= kMaxSessionData)) {
        return false;
    }
    m_pHapConv->SendSessionMessage(m_data[typeId].number, data);
    return true;
}

// A session without a port or a protocol has no device behind it: nothing is lost there.
bool CRseSession::SessionCommand(std::uint8_t typeId, ByteSpan data, std::string_view what,
                                 std::uint32_t panel)
{
    if (!CheckTypeId(typeId, __func__)) {
        return false;
    }
    Session& session = m_data[typeId];
    if (session.sessionReady) {
        return SessionMsg(typeId, data);
    }
    if (!session.HasValidPort() || !VerifyProtocolName(session.TypeName())) {
        return false;
    }
    const std::string text =
        os::format("%.*s was not sent: the %s session of %s (%.*s) is not ready.",
                   static_cast<int>(what.size()), what.data(), session.FolderName().c_str(), GetName(),
                   static_cast<int>(session.TypeName().size()), session.TypeName().data());
    if (!std::exchange(session.commandsLost, true)) {
        SYSTEM_ERROR("%s Later ones are not logged until it is ready.\n", text.c_str());
    }
    if (panel != 0) {
        CWarningDialog dialog;
        dialog.New(kNotReadyDialogType, "WARNING !", "Device not ready", text);
        dialog.Execute(panel);
    }
    return false;
}

// Without the framework, the time-out answers.
void CRseSession::GetPortProtocols(std::uint8_t typeId)
{
    if (!CheckTypeId(typeId, __func__)) {
        return;
    }
    Session& session = m_data[typeId];
    session.listRequester = SenderOfTheCommand();
    const HapRoute route = CmdToutEntry(kProtocolsRequest, session);
    if (m_frameworkReady) {
        m_pHapConv->GetPortProtocols(route);
    }
}

void CRseSession::StartSession(std::uint8_t typeId)
{
    StartSession(typeId, CVideoObjectMsg());
}

void CRseSession::StartSession(std::uint8_t typeId, const CVideoObjectMsg& msg)
{
    if (!CheckTypeId(typeId, __func__)) {
        return;
    }
    Session& session = m_data[typeId];
    session.requester = SenderOfTheCommand();
    session.userRequest = true;
    m_startCommand.assign(msg.command.begin(), msg.command.end());
    m_confirmPending = false;
    StartSessionInt(session);
}

void CRseSession::StartSessionInt(Session& session)
{
    if (!m_frameworkReady) {
        return;
    }
    session.restartSession = false;
    if (std::string_view(session.setup.folder).size() <= kMaxFolderLength &&
        VerifyProtocolName(session.TypeName()) && !AskBeforeTakingPort(session)) {
        TryToStart(session);
    }
    Trigger(SystemEvent::SessionStatusChanged, session.FirstPort());
}

void CRseSession::TryToStart(Session& session)
{
    if (s_starting != nullptr) {
        if (session.HasValidPort()) {
            session.startState = SessionStartState::Requested;
            session.restartSession = true;
        }
        return;
    }
    session.startState = SessionStartState::Requested;
    if (session.sessionRunning) {
        session.newSession = true;
        StopSessionInt(session);
        return;
    }
    if (!session.HasValidPort()) {
        return;
    }

    // The port is free only when its holder's stop has been answered.
    const PortCheck port = SessionStartChk(session);
    if (port != PortCheck::Free) {
        session.restartSession = port == PortCheck::HolderAborted;
    } else if (session.request.IsPending()) {
        session.restartSession = true;
        if (Tracing()) {
            os::printf("\n\r %d %s %d session start delayed ", __LINE__, GetName(), session.typeId);
        }
    } else {
        SendStartRequest(session);
    }
}

void CRseSession::SendStartRequest(Session& session)
{
    s_starting = &session;
    session.sessionRunning = true;
    session.sessionStart = true;
    session.aborted = false;
    session.userRequest = false;

    // A stop that was still waiting was meant for the session before this one.
    session.stopDelayed = false;

    const std::string protocol = convStrToLower(session.setup.folder + std::string(session.TypeName()));
    const HapRoute route = CmdToutEntry(kStartRequest, session);
    if (m_pHapConv->RequestSession(protocol, session.setup.ports, m_sessionApplication, route) ==
        CHAPconv::kRefused) {
        os::printf("\n\rerror during session start process");
        session.sessionRunning = false;
        session.startState = SessionStartState::InternalFailure;
        EndStart(session);
        return;
    }
    CheckPortCharacteristic(session);
}

void CRseSession::EndStart(const Session& session)
{
    if (s_starting == &session) {
        s_starting = nullptr;
    }
}

// A start that is still waiting its turn is called off too.
void CRseSession::StopSession(std::uint8_t typeId)
{
    if (!CheckTypeId(typeId, __func__)) {
        return;
    }
    Session& session = m_data[typeId];
    session.requester = SenderOfTheCommand();
    session.userRequest = false;
    session.restartSession = false;
    session.newSession = false;
    StopSessionInt(session);
}

void CRseSession::StopSessionInt(Session& session)
{
    session.stopDelayed = false;
    if (!m_frameworkReady || !session.sessionRunning) {
        return;
    }
    if (session.request.IsPending()) {
        session.stopDelayed = true;
        return;
    }
    session.sessionReady = false;
    Trigger(SystemEvent::SessionStatusChanged, session.FirstPort());
    m_pHapConv->StopSession(session.number, CmdToutEntry(kStopRequest, session));
}

void CRseSession::CheckSessionRestartAll()
{
    for (CRseSession* const object : m_allInstances) {
        if (object != nullptr) {
            object->CheckRestartSession();
        }
    }
}

void CRseSession::CheckRestartSession()
{
    for (Session& session : m_data) {
        if (session.restartSession) {
            StartSessionInt(session);
        }
    }
}

void CRseSession::CheckStopSession()
{
    for (Session& session : m_data) {
        if (session.stopDelayed) {
            StopSessionInt(session);
        }
    }
}

}  // namespace mixer
