#include "mixer/base/logging/net_log.h"

#include "platform/shell/command.h"

namespace mixer {

CNetLog::~CNetLog()
{
    if (IsOpen()) {
        Stop();
    }
}

void CNetLog::Start()
{
    Open("NetLog.txt", EMode::Mode2);
    m_active = true;
}

void CNetLog::Stop()
{
    m_active = false;
    Close();
}

void CNetLog::WriteString(const char* text)
{
    if (CNetLogFile* file = FindInstance()) {
        file->WriteString(text);
    }
}

namespace {

int NetLogStart(const char* serverIp)
{
    if (serverIp != nullptr) {
        CNetLogFile::NetLogFileInit(serverIp, 0);
    }
    CNetLog::GetInstance()->Start();
    return 0;
}
SHELL_COMMAND(NetLogStart, "[\"server\"]  copy the error log and the command trace to the log server");

int NetLogStop()
{
    CNetLog::GetInstance()->Stop();
    return 0;
}
SHELL_COMMAND(NetLogStop, "close the file on the log server");

}  // namespace

}  // namespace mixer
