#include "installer/slave_dispatcher.h"

#include "platform/io/console.h"
#include "platform/kernel/task.h"

namespace installer {

namespace {

constexpr char kEmergencyTask[] = "tT9TEmrgcy";
constexpr int kEmergencyPriority = 199;
constexpr int kEmergencyStackSize = 10000;

}  // namespace

bool CSlaveDispatcher::SetupNetwork(std::uint16_t sendPort, std::uint16_t recvPort, std::uint16_t defaultPort)
{
    if (!CDispatcherBase::SetupNetwork(sendPort, recvPort, defaultPort)) {
        return false;
    }
    m_driver->SetTraceName("Slave");
    return StartEmergencyTask();
}

// Emergencies are sent where they arise, so the task has nothing to do and ends at once. A frame that cannot
// even start it is short of tasks, and the slave gives up.
bool CSlaveDispatcher::StartEmergencyTask()
{
    if (os::taskSpawn(kEmergencyTask, kEmergencyPriority, 0, kEmergencyStackSize, [] {}) != os::ERROR) {
        return true;
    }
    os::printf("(CSlaveDispatcher::SetupNetwork) ERROR: taskSpawn '%s' failed.\n", kEmergencyTask);
    return false;
}

}  // namespace installer
