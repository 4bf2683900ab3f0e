// A second error log, kept for faults of transitions. The diagnosis keyword clears it and switches it on and
// off; the shell shows it. A writer asks IsEnabled first.
#pragma once

#include "mixer/base/logging/error_box.h"
#include "mixer/base/singleton.h"

namespace mixer {

class CTransitionErrorBox : public CErrorBox, public Singleton<CTransitionErrorBox>
{
public:
    using Singleton::DeleteInstance;
    using Singleton::FindInstance;
    using Singleton::GetInstance;

    static void ClearTransErrorBox();
    static void EnableTransErrorBox();
    static void DisableTransErrorBox();
    static bool IsEnabled();

    // Shell commands.
    static void SetTransErrorScreenOutput(int on);
    static void ShowTransErrorBox(int backup);

    void SetScreenOutput(bool on);

private:
    friend class Singleton<CTransitionErrorBox>;

    CTransitionErrorBox();

    bool m_enabled = false;
};

}  // namespace mixer
