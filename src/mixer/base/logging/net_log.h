// The application's own file on the log server. While it is active, the error box and the command trace copy
// their output into it, from whichever task reports.
#pragma once

#include "mixer/base/logging/net_log_file.h"
#include "mixer/base/singleton.h"

namespace mixer {

class CNetLog : public CNetLogFile, public Singleton<CNetLog>
{
public:
    ~CNetLog();

    void Start();
    void Stop();

    static bool IsActive() { return FindInstance() != nullptr && FindInstance()->m_active; }

    // Callers ask IsActive first.
    static void WriteString(const char* text);

private:
    bool m_active = false;
};

}  // namespace mixer
