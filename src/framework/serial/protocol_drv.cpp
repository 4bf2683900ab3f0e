#include "framework/serial/protocol_drv.h"

#include "framework/base/log.h"
#include "framework/base/semaphores.h"
#include "framework/base/tasks.h"
#include "framework/serial/port_drv.h"

#include <algorithm>
#include <array>

namespace rse {

namespace {

constexpr TaskSpec kTriggerTask{"tProtDrv", 34, 10000};
constexpr int kLockTicks = 50;
constexpr std::size_t kMaxName = 29;

std::array<CProtocolDrv*, CProtocolDrv::kMaxDrivers> allInstances{};

// Null until the first driver is constructed.
BinSemaphore* protocolDrvLockSem = nullptr;

// Puts `replacement` into the first slot that holds `current`, if there is one.
void ReplaceInTable(CProtocolDrv* current, CProtocolDrv* replacement)
{
    const auto slot = std::find(allInstances.begin(), allInstances.end(), current);
    if (slot != allInstances.end()) {
        *slot = replacement;
    }
}

void ShowHeading()
{
    os::printf("\n\nportRef portDrvPt Name");
}

SHELL_COMMAND_AS("ShowProtocolDrv", &CProtocolDrv::ShowProtocolDrvState, "list the serial protocol drivers");
SHELL_COMMAND_AS("ShowPlugIn", &CProtocolDrv::ShowPlugInState, "port  state of the port's protocol driver");

}  // namespace

CProtocolDrv::CProtocolDrv(const char* name) : CProtocolDrv(0, name) {}

CProtocolDrv::CProtocolDrv(std::uint32_t portRef, const char* name)
    : m_portRef(portRef), m_name(std::string_view(name).substr(0, kMaxName))
{
    StartUp();
}

CProtocolDrv::CProtocolDrv(std::uint32_t portRef, const char* name, bool enable, int period, bool fieldSync)
    : CProtocolDrv(portRef, name)
{
    TriggerEnable(enable, period, fieldSync);
}

CProtocolDrv::~CProtocolDrv()
{
    ReplaceInTable(this, nullptr);

    // The port's next driver must not inherit this one's way of sending.
    if (m_portDrv != nullptr) {
        m_portDrv->MsgToPort(PortControl::TX_MESSAGE_SENDS);
    }
}

void CProtocolDrv::StartUp()
{
    if (protocolDrvLockSem == nullptr) {
        protocolDrvLockSem = new BinSemaphore(Queueing::Priority);
        if (SpawnTask(kTriggerTask, Task) == os::ERROR) {
            os::printf("\nCProtocolDrv: can not spawn ProtDrvTask !!!\n\r");
        }
    }
    if (m_portRef != 0) {
        DelPlugIn(m_portRef);
        m_portDrv = CPortDrv::GetInstance(m_portRef);
        if (m_portDrv == nullptr) {
            os::printf("\nCProtocolDrv constr.: no portDrv for portRef %d found",
                       static_cast<int>(m_portRef));
        }
    }
    ReplaceInTable(nullptr, this);
}

int CProtocolDrv::TxMessage(ByteSpan msg)
{
    if (m_portDrv != nullptr) {
        m_portDrv->OutMsgToPort(msg);
    }
    return static_cast<int>(msg.size());
}

int CProtocolDrv::TxMessageQueue(ByteSpan msg)
{
    if (m_portDrv != nullptr) {
        m_portDrv->MsgToPort(msg);
    }
    return static_cast<int>(msg.size());
}

void CProtocolDrv::ShowState()
{
    os::printf("\n no ShowState methode in derived class");
}

void CProtocolDrv::TriggerEnable(bool enable, int period, bool fieldSync)
{
    m_triggerEnabled = enable;
    m_period = period;
    m_fieldSync = fieldSync;
    m_countdown = period != 0 ? period : 1;
}

bool CProtocolDrv::IsDue()
{
    if (!m_triggerEnabled || m_countdown <= 0 || --m_countdown > 0) {
        return false;
    }
    m_countdown = m_period;
    return true;
}

void CProtocolDrv::Task()
{
    for (;;) {
        for (CProtocolDrv*& slot : allInstances) {
            CProtocolDrv* driver = slot;
            if (driver == nullptr || !driver->IsDue()) {
                continue;
            }
            // Whoever held the lock may have deleted the driver.
            const Guard lock;
            if (slot == driver) {
                driver->Trigger();
            }
        }
        os::taskDelay(1);
    }
}

RetVal CProtocolDrv::Lock()
{
    if (protocolDrvLockSem == nullptr) {
        return kFailed;
    }
    if (!protocolDrvLockSem->TryTake(kLockTicks)) {
        logPrintf("\nCProtocolDrv::Lock semaphore timeout");
        return kFailed;
    }
    return kOk;
}

RetVal CProtocolDrv::UnLock()
{
    return protocolDrvLockSem != nullptr ? protocolDrvLockSem->Give() : kFailed;
}

CProtocolDrv* CProtocolDrv::GetInstance(std::uint32_t portRef)
{
    for (CProtocolDrv* driver : allInstances) {
        if (driver != nullptr && driver->m_portRef == portRef) {
            return driver;
        }
    }
    return nullptr;
}

CProtocolDrv* CProtocolDrv::GetInstance(std::uint32_t portRef, std::string_view name)
{
    for (CProtocolDrv* driver : allInstances) {
        if (driver != nullptr && driver->m_portRef == portRef && driver->m_name == name) {
            return driver;
        }
    }
    return nullptr;
}

const char* CProtocolDrv::GetName(std::uint32_t portRef)
{
    const CProtocolDrv* driver = GetInstance(portRef);
    return driver != nullptr ? driver->m_name.c_str() : nullptr;
}

// Under the interrupt lock, so that the board's callback never meets half a driver.
RetVal CProtocolDrv::DelPlugIn(std::uint32_t portRef)
{
    const IntLockGuard lock;
    const CProtocolDrv* driver = portRef != 0 ? GetInstance(portRef) : nullptr;
    if (driver == nullptr) {
        return kFailed;
    }
    delete driver;
    return kOk;
}

void CProtocolDrv::ShowProtocolDrvState()
{
    ShowHeading();
    const Guard lock;
    for (const CProtocolDrv* driver : allInstances) {
        if (driver != nullptr) {
            os::printf("\n  %2d    %p     %s", static_cast<int>(driver->m_portRef),
                       static_cast<void*>(driver->m_portDrv), driver->m_name.c_str());
        }
    }
}

void CProtocolDrv::ShowPlugInState(std::uint8_t port)
{
    ShowHeading();
    if (port == 0) {
        return;
    }
    const Guard lock;
    if (CProtocolDrv* driver = GetInstance(port)) {
        os::printf("\n *********** portid %02X name %s ***********", port, driver->m_name.c_str());
        driver->ShowState();
    }
}

}  // namespace rse
