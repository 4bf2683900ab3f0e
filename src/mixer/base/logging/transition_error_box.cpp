#include "mixer/base/logging/transition_error_box.h"

#include "platform/shell/command.h"

namespace mixer {

CTransitionErrorBox::CTransitionErrorBox()
    : CErrorBox(kDefaultMaxSize, "/ramdisk/transerr.log", "/ramdisk/transerr.bak")
{
}

void CTransitionErrorBox::ClearTransErrorBox()
{
    GetInstance()->CreateNewLogFile();
}

void CTransitionErrorBox::EnableTransErrorBox()
{
    GetInstance()->m_enabled = true;
}

void CTransitionErrorBox::DisableTransErrorBox()
{
    GetInstance()->m_enabled = false;
}

bool CTransitionErrorBox::IsEnabled()
{
    return FindInstance() != nullptr && FindInstance()->m_enabled;
}

void CTransitionErrorBox::SetScreenOutput(bool on)
{
    SetOutputMode(on ? TOutMode::Full : TOutMode::None);
}

void CTransitionErrorBox::SetTransErrorScreenOutput(int on)
{
    GetInstance()->SetScreenOutput(on != 0);
}
SHELL_COMMAND_AS("SetTransErrorScreenOutput", &CTransitionErrorBox::SetTransErrorScreenOutput,
                 "on  echo the transition error log on the console");

void CTransitionErrorBox::ShowTransErrorBox(int backup)
{
    GetInstance()->ShowContents(backup != 0);
}
SHELL_COMMAND_AS("ShowTransErrorBox", &CTransitionErrorBox::ShowTransErrorBox,
                 "[1]  print the transition error log, or its backup");

}  // namespace mixer
