#include "mixer/core/feedback/warning_target.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/actuation/keyword_values.h"

namespace mixer {

constinit const KeywordTable<CWarningTarget> CWarningTarget::kwFuncWarningTarget{
    {WarningKeyword::WarningDialogOn, Setting::None, &CWarningTarget::KwWarningDialogOn},
    {WarningKeyword::WarningDialog},
    {WarningKeyword::Spare},
};

CWarningTarget::CWarningTarget()
{
    SetDebug(kDefaultDebugMask);
    UseKeywords(kwFuncWarningTarget);
}

void CWarningTarget::OnUnsupportedKeyword(const CVideoObjectMsg& msg)
{
    SYSTEM_ERROR("Keyword not supported");
    ERROR_LOG("CD=0x%x CO=0x%x KW=0x%x\n", msg.tCdCo.cd, msg.tCdCo.co, msg.keyword);
}

void CWarningTarget::KwWarningDialogOn(CVideoObjectMsg& msg)
{
    Handle(msg, Flag{m_dialogOn});
}

}  // namespace mixer
