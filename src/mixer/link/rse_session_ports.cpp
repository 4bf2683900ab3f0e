// Who gets a serial port when several sessions want it. A start from a panel asks the operator first; any
// other start takes the port, and its holder loses its Port setting.
#include <algorithm>

#include "mixer/core/feedback/warning_dialog.h"
#include "mixer/link/rse_session.h"
#include "platform/io/console.h"

namespace mixer {
namespace {

constexpr std::uint8_t kRequestDialogType = 1;
constexpr std::uint8_t kRs232Port = 0;
constexpr std::size_t kMaxShownProtocolLength = 31;

}  // namespace

// A start from a panel asks before anything is stopped, its own running session included, so that the caller
// can put its setting back and a refusal leaves every session as it was. Confirm sends the command again with
// the dialog switch on, and then nobody is asked.
bool CRseSession::AskBeforeTakingPort(const Session& session)
{
    if (!session.userRequest || CWarningDialog::IsDialogOn() || m_startCommand.empty() ||
        !session.HasValidPort()) {
        return false;
    }
    const PortClaim claim = PortClaim::Of(session);
    for (CRseSession* const holder : m_allInstances) {
        if (const Session* const held = holder != nullptr ? holder->CheckSessionByPort(claim) : nullptr) {
            AskAboutPort(session, *holder, *held);
            return true;
        }
    }
    return false;
}

// Just before the request. A start that may take the port aborts its holder. The operator is asked about a
// second holder, and about one that took the port while a panel's start waited its turn.
CRseSession::PortCheck CRseSession::SessionStartChk(Session& session)
{
    const PortClaim claim = PortClaim::Of(session);
    PortCheck result = PortCheck::Free;
    for (CRseSession* const holder : m_allInstances) {
        const Session* const held = holder != nullptr ? holder->CheckSessionByPort(claim) : nullptr;
        if (held == nullptr) {
            continue;
        }
        const bool operatorDecides =
            (session.userRequest && CWarningDialog::IsDialogOff()) || result == PortCheck::HolderAborted;
        if (operatorDecides && !m_startCommand.empty()) {
            AskAboutPort(session, *holder, *held);
            return PortCheck::OperatorAsked;
        }
        holder->AbortSessionByPort(claim);
        result = PortCheck::HolderAborted;
    }
    return result;
}

CRseSession::Session* CRseSession::CheckSessionByPort(const PortClaim& claim)
{
    const auto conflicts = [&claim](const Session& session) {
        return &session != claim.claimant && session.sessionRunning && CheckSessionIdByPort(session, claim);
    };
    const auto found = std::ranges::find_if(m_data, conflicts);
    return found != m_data.end() ? &*found : nullptr;
}

bool CRseSession::CheckSessionIdByPort(const Session& session, const PortClaim& claim)
{
    const SessionSetup& setup = session.setup;
    const bool mayShare =
        claim.shared && setup.sharedPort && claim.characteristic == setup.portCharacteristic;
    return !mayShare && std::ranges::find_first_of(setup.ports, claim.ports) != setup.ports.end();
}

bool CRseSession::AbortSessionByPort(const PortClaim& claim)
{
    Session* const session = CheckSessionByPort(claim);
    if (session == nullptr) {
        return false;
    }
    std::ranges::fill(session->setup.ports, 0);
    if (session->setup.portKeyword != 0) {
        SetFeedbackBit(session->setup.portKeyword);
    }
    AnnounceEnvSettings(true);
    session->aborted = true;
    if (Tracing()) {
        os::printf("\n %s session abort", GetName());
    }
    SessionAborted(session->typeId);
    StopSessionInt(*session);
    return true;
}

void CRseSession::AskAboutPort(const Session& session, const CRseSession& holder, const Session& held)
{
    const char* const menuType = holder.GetMenuType(held.typeId);
    const std::string protocol(held.TypeName().substr(0, kMaxShownProtocolLength));
    const std::string text =
        os::format("The protocol '%s' (%s) is running on the requested port %d . Pressing 'Confirm' "
                   "terminates this protocol !",
                   protocol.c_str(), menuType != nullptr ? menuType : held.setup.folder, held.FirstPort());

    CWarningDialog dialog;
    dialog.New(kRequestDialogType, "USER REQUEST", "Port Conflict", text);
    dialog.AddChoice("Confirm", "confirm protocol change", m_startCommand, true);
    m_confirmPending = true;
    if (session.requester != 0) {
        dialog.Execute(session.requester);
    } else {
        dialog.ExecuteWithDevice(Route::Panels);
    }
}

// Only a warning: the session starts all the same.
bool CRseSession::CheckPortCharacteristic(const Session& session)
{
    const std::uint8_t characteristic = session.setup.portCharacteristic;
    const bool worksOnRs232 = (characteristic & kPortRs232) != 0;
    const bool worksOnRs422 = (characteristic & (kPortRs422 | kPortRs485)) != 0;
    const auto suits = [&](std::uint8_t port) {
        return ValidPort(port) ? worksOnRs422 : port != kRs232Port || worksOnRs232;
    };
    if (characteristic == 0 || std::ranges::all_of(session.setup.ports, suits)) {
        return true;
    }

    const char* const format =
        worksOnRs232 ? "A '%s' type with the protocol '%s' (RS232) is started on a RS422/485 port !"
                     : "A '%s' type with the protocol '%s' (RS422/485) is started on a RS232 port !";
    WarnRequester(session,
                  os::format(format, session.FolderName().c_str(), std::string(session.TypeName()).c_str()));
    return false;
}

bool CRseSession::KillSessionByPort(ByteSpan ports)
{
    return AbortSessionByPort(PortClaim{.ports = ports});
}

bool CRseSession::KillSession(std::uint8_t port)
{
    if (!ValidPort(port)) {
        return false;
    }
    bool killed = false;
    for (CRseSession* const object : m_allInstances) {
        while (object != nullptr && object->KillSessionByPort({&port, 1})) {
            killed = true;
        }
    }
    return killed;
}

std::optional<CRseSession::PortProtocol> CRseSession::GetCurrentProtocol(std::uint8_t port)
{
    const auto usesPort = [port](const Session& session) {
        return session.sessionStart && session.FirstPort() == port && VerifyProtocolName(session.TypeName());
    };
    for (const CRseSession* const object : m_allInstances) {
        if (object == nullptr || !ValidPort(port)) {
            continue;
        }
        const auto session = std::ranges::find_if(object->m_data, usesPort);
        if (session != object->m_data.end()) {
            const char* const menuType = object->GetMenuType(session->typeId);
            return PortProtocol{session->sessionReady,
                                session->sessionReady ? SessionStartState::Started : session->startState,
                                menuType != nullptr ? menuType : session->FolderName(),
                                std::string(session->TypeName())};
        }
    }
    return std::nullopt;
}

}  // namespace mixer
