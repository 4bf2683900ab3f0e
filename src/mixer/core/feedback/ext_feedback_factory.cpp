#include "mixer/core/feedback/ext_feedback_base.h"
#include "mixer/core/objects/data_base.h"
#include "platform/shell/command.h"

namespace mixer {
namespace {

constexpr int kTraceFailures = 1;
constexpr int kTraceInstances = 4;

// A daemon without clients holds nothing and has no task, so the three simply always exist, and a client's
// pointer can never dangle.
std::array s_daemons{
    CExtFeedbackBase({EExtFeedbackClass::High, "CExtFeedbackDaemonHigh", "FDHigh", "tExtFBDHigh", 104}),
    CExtFeedbackBase(
        {EExtFeedbackClass::Normal, "CExtFeedbackDaemonNormal", "FDNormal", "tExtFBDNormal", 151}),
    CExtFeedbackBase({EExtFeedbackClass::Low, "CExtFeedbackDaemonLow", "FDLow", "tExtFBDLow", 202}),
};

CExtFeedbackBase* FindDaemon(EExtFeedbackClass classId)
{
    for (CExtFeedbackBase& daemon : s_daemons) {
        if (daemon.GetProfile().classId == classId) {
            return &daemon;
        }
    }
    return nullptr;
}

template <EExtFeedbackClass ClassId>
void PrintDaemon()
{
    if (const CExtFeedbackBase* daemon = FindDaemon(ClassId); daemon->IsRunning()) {
        daemon->PrintFeedbackList();
    }
}
SHELL_COMMAND_AS("FDHighPrint", &PrintDaemon<EExtFeedbackClass::High>,
                 "list the high daemon's subscriptions");
SHELL_COMMAND_AS("FDNormalPrint", &PrintDaemon<EExtFeedbackClass::Normal>,
                 "list the normal daemon's subscriptions");
SHELL_COMMAND_AS("FDLowPrint", &PrintDaemon<EExtFeedbackClass::Low>, "list the low daemon's subscriptions");

void PrintCouples(std::uint8_t cd, std::uint8_t co)
{
    if (CMessageTarget* target = FindObject<CMessageTarget>({cd, co})) {
        target->PrintCouples();
    }
}
SHELL_COMMAND(PrintCouples, "cd, co  print the lists that are coupled to an object's feedback bits");

}  // namespace

CExtRequestIfc* CExtFeedbackFactory::GetClassObject(EExtFeedbackClass classId)
{
    CExtFeedbackBase* daemon = FindDaemon(classId);
    if (daemon == nullptr) {
        ExtFeedbackTrace(kTraceFailures, "CExtFeedbackFactory:: invalid class ID (%08x)\n",
                         static_cast<int>(classId));
        return nullptr;
    }

    const char* className = daemon->GetProfile().className;
    ExtFeedbackTrace(kTraceInstances, "%s::GetInstance: %s\n", className,
                     daemon->IsRunning() ? "use active instance (idx: 0)" : "create a new one");
    if (daemon->AddRef() == 0) {
        ExtFeedbackTrace(kTraceFailures, "CExtFeedbackFactory:: no %s instance\n", className);
        return nullptr;
    }
    return daemon;
}

void CExtFeedbackFactory::DeleteInstance()
{
    for (CExtFeedbackBase& daemon : s_daemons) {
        daemon.DeleteTask();
    }
}

}  // namespace mixer
