#include "mixer/link/ser_port.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/actuation/keyword_values.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/messaging/command_sender.h"
#include "mixer/link/rse_session.h"
#include "mixer/link/ser_port_keywords.h"
#include "mixer/storage/state/state_areas.h"

namespace mixer {
namespace {

// The panels' fields, terminator included.
constexpr std::size_t kObjectNameField = 20;
constexpr std::size_t kProtocolField = 30;

constexpr std::uint8_t kAllPorts = 0;

// The protocol always carries its terminator, the object's name only when it had to be cut.
std::string Terminated(const std::string& text, std::size_t field)
{
    return text.substr(0, field - 1) + '\0';
}

}  // namespace

constinit const KeywordTable<CSerPort> CSerPort::kwFuncSerPort{
    {SerPortKeyword::Null, Setting::None, &CSerPort::KwNull},
    {SerPortKeyword::SessionStatus, Setting::None, &CSerPort::KwSessionStatus},
    {SerPortKeyword::Type},
    {SerPortKeyword::Enable, Setting::None, &CSerPort::KwEnable},
    {SerPortKeyword::Kill, Setting::None, &CSerPort::KwKill},
    {SerPortKeyword::Last},
};

CSerPort::CSerPort()
{
    SetDebug(kDefaultDebugMask);
    UseKeywords(kwFuncSerPort);
}

bool CSerPort::Init(_TCmdDestObj cdCo, CVideoState* state)
{
    m_tCdCo = cdCo;
    m_state = state->Allocate<_TSerPort>(cdCo);
    ptEnvSerPort = CEnvironmentState::GetInstance()->Allocate<_TEnvSerPort>(cdCo);
    if (m_state == nullptr || ptEnvSerPort == nullptr) {
        SYSTEM_ERROR("State allocation error for module CD=0x%x CO=0x%x", cdCo.cd, cdCo.co);
        return false;
    }
    m_state->enable = 1;
    Listen<&CSerPort::SessionStatusChanged>(SystemEvent::SessionStatusChanged, this);
    return true;
}

void CSerPort::ParseMessage(CVideoObjectMsg& msg)
{
    if (m_state != nullptr && ptEnvSerPort != nullptr) {
        CVideoObject::ParseMessage(msg);
    }
}

void CSerPort::KwNull(CVideoObjectMsg& msg)
{
    CVideoObject::KwNull(msg, BytesOf(*m_state));
}

void CSerPort::KwSessionStatus(CVideoObjectMsg& msg)
{
    if (msg.bfd.actuate && msg.argumentClass == AC_READ) {
        SendSessionStatus(Route::Sender);
    }
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
}

void CSerPort::KwEnable(CVideoObjectMsg& msg)
{
    Handle(msg, Flag{m_state->enable, true});
}

void CSerPort::KwKill(CVideoObjectMsg& msg)
{
    HandleCommand(msg, [this] { CRseSession::KillSession(m_tCdCo.co); });
}

void CSerPort::SessionStatusChanged(std::uint8_t port)
{
    if (port == m_tCdCo.co || port == kAllPorts) {
        SendSessionStatus(Route::Panels);
    }
}

void CSerPort::SendSessionStatus(Route route)
{
    const auto send = [&](PortUse use, SessionStartState state, std::string_view name,
                          std::string_view protocol) {
        m_pCommandSender->Send(route, AC_ANSWER, m_tCdCo, SerPortKeyword::SessionStatus, use, state, name,
                               protocol);
    };
    const auto session = CRseSession::GetCurrentProtocol(m_tCdCo.co);
    if (!session) {
        send(PortUse::Unused, SessionStartState::Started, "", "");
        return;
    }
    const std::string& name = session->objectName;
    send(session->ready ? PortUse::Activated : PortUse::NotActivated, session->startState,
         name.size() < kObjectNameField ? name : Terminated(name, kObjectNameField),
         Terminated(session->protocol, kProtocolField));
}

void CSerPort::AnnounceEnvSettings(bool save)
{
    Trigger(SystemEvent::EnvSettingsAnnounced, m_tCdCo, ptEnvSerPort, kAllObjects);
    if (save) {
        Trigger(SystemEvent::EnvironmentChanged);
    }
}

}  // namespace mixer
