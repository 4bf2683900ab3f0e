#include "mixer/system/lan/init_phase.h"

#include "mixer/base/logging/debug_output.h"
#include "mixer/system/lan/system_message.h"
#include "platform/board/status.h"
#include "platform/io/console.h"
#include "platform/net/inet.h"

namespace mixer {
namespace {

constexpr std::uint32_t kTracePhase = 0x10;

}  // namespace

CInitPhase::CInitPhase()
{
    SetDebug(kDefaultDebugMask);
    SetDebugLevel(static_cast<std::uint32_t>(os::sysDebugLevel));
}

bool CInitPhase::OnShowState()
{
    os::print("******* CInitPhase *******\n");
    os::printf("MyMF=%s MySP=%s MyAppliID=%d\n", os::DottedAddress(m_myMainframe).c_str(),
               os::DottedAddress(m_mySidePanel).c_str(), m_myApplication);
    os::print("**************************\n");
    return true;
}

void CInitPhase::ExecuteInitPhase() const
{
    if (Debugs(kTracePhase)) {
        DebugPrint("%s \n", "void CInitPhase::ExecuteInitPhase ()");
    }
    SendSystemMessage(Route::Panels, AC_EVENT, SystemKeyword::Reinit);
}

}  // namespace mixer
