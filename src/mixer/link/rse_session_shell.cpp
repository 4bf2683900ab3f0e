// The sessions on the console.
#include "mixer/link/rse_session.h"
#include "platform/io/console.h"
#include "platform/shell/command.h"

namespace mixer {
namespace {

std::uint8_t rsesessDebug = 0;

void ShowRseSessions()
{
    CRseSession::ShowAllSessions(false);
}

void ShowRseSessionsExt()
{
    CRseSession::ShowAllSessions(true);
}

void RseSessDebug(std::uint8_t level)
{
    rsesessDebug = level;
}

}  // namespace

SHELL_COMMAND(ShowRseSessions, "list the device sessions");
SHELL_COMMAND(ShowRseSessionsExt, "list the device sessions with their requests and flags");
SHELL_COMMAND(RseSessDebug, "level  trace the starts and stops of device sessions");

bool CRseSession::Tracing()
{
    return rsesessDebug != 0;
}

void CRseSession::ShowAllSessions(bool extended)
{
    os::printf("\n****************** RSE SESSIONS *******************");
    os::printf("\nsession  object                 name          port appl status");
    for (const CRseSession* const object : m_allInstances) {
        if (object != nullptr) {
            extended ? object->ShowStatusExt() : object->ShowStatus();
        }
    }
    os::printf("\n");
}

void CRseSession::ShowStatus() const
{
    for (const Session& session : m_data) {
        ShowSession(session);
    }
}

void CRseSession::ShowStatusExt() const
{
    for (const Session& session : m_data) {
        ShowSession(session);
        os::printf("\n         type id %d, start state %d, pending %#x%s%s%s", session.typeId,
                   static_cast<int>(session.startState), session.request.cmdTout,
                   session.restartSession ? ", start waits" : "", session.stopDelayed ? ", stop waits" : "",
                   session.newSession ? ", starts again" : "");
    }
}

void CRseSession::ShowSession(const Session& session) const
{
    const char* status = session.aborted ? "  ABORTED  " : "  STOPPED  ";
    if (session.sessionRunning) {
        status = session.sessionReady ? "  ACTIVATED  " : "NOT ACTIVATED";
    }
    const std::string protocol = session.setup.folder + std::string(session.TypeName());
    os::printf("\n%7d  %-15s %-20s %4d %4d %s", session.sessionRunning ? session.number : kNoSession,
               GetName(), protocol.c_str(), session.FirstPort(), m_sessionApplication, status);
}

}  // namespace mixer
