// The base of a plug-in's serial protocol driver, which frames and unframes a device's bytes on one port.
//
// A plug-in creates one basic instance, for port 0, when it starts. When a session attaches the protocol to a
// port, that instance's AddPlugIn creates a second one with `new`. The table of drivers owns it from then on,
// and deletes it when the port is detached or gets another driver.
//
// TxMessage, Trigger, ShowState and AddPlugIn run in tasks, under the protocol-driver lock. RxBytes and
// RxBreak run at interrupt level: they must not wait, and what they share with the tasks needs the interrupt
// lock.
#pragma once

#include "framework/base/types.h"

#include <string>

namespace rse {

class CPortDrv;

class CProtocolDrv
{
public:
    // From TxMessage: offer this message again. Send PortControl::NOP to the port when the time has come.
    static constexpr int kKeepQueued = 0xFFFF;
    static constexpr std::size_t kMaxDrivers = 50;

    explicit CProtocolDrv(const char* name);
    CProtocolDrv(std::uint32_t portRef, const char* name);
    CProtocolDrv(std::uint32_t portRef, const char* name, bool enable, int period, bool fieldSync);
    virtual ~CProtocolDrv();
    CProtocolDrv(const CProtocolDrv&) = delete;
    CProtocolDrv& operator=(const CProtocolDrv&) = delete;

    virtual int RxBytes(ByteSpan) { return 0; }
    virtual int RxBreak() { return 0; }

    // Each message that was queued at the port. The default transmits it as it is.
    virtual int TxMessage(ByteSpan msg);

    // Queues a message of the driver's own behind those of the session.
    virtual int TxMessageQueue(ByteSpan msg);

    // Creates and configures a driver of the same class for the port; 0 or -1.
    virtual int AddPlugIn(std::uint32_t) { return 0; }

    virtual int Trigger() { return 0; }
    virtual void ShowState();

    // Trigger runs every `period` ticks; with period 0 once, on the next tick.
    void TriggerEnable(bool enable, int period, bool fieldSync);

    // The next Trigger comes a full period from now.
    void TriggerResync() { m_countdown = m_period; }

    // The lock is given up on after 50 ticks. The caller then goes on without it, and must not unlock.
    static RetVal Lock();
    static RetVal UnLock();

    class Guard
    {
    public:
        Guard() = default;
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

        ~Guard()
        {
            if (m_held) {
                UnLock();
            }
        }

    private:
        bool m_held = Lock() == kOk;
    };

    // Each gives the first match, or null.
    static CProtocolDrv* GetBasicInstance(std::string_view name) { return GetInstance(0, name); }
    static CProtocolDrv* GetInstance(std::uint32_t portRef);
    static CProtocolDrv* GetInstance(std::uint32_t portRef, std::string_view name);
    static const char* GetName(std::uint32_t portRef);

    // Deletes the driver of a port; -1 if it has none. A basic instance is never deleted this way.
    static RetVal DelPlugIn(std::uint32_t portRef);

    static void ShowProtocolDrvState();
    static void ShowPlugInState(std::uint8_t port);

protected:
    std::uint32_t PortRef() const { return m_portRef; }

    // Null for a basic instance, and for a port that the frame does not have.
    CPortDrv* PortDrv() const { return m_portDrv; }

private:
    void StartUp();
    bool IsDue();
    [[noreturn]] static void Task();

    const std::uint32_t m_portRef;
    const std::string m_name;
    CPortDrv* m_portDrv = nullptr;
    bool m_triggerEnabled = false;
    int m_period = 0;
    int m_countdown = 0;
    bool m_fieldSync = false;  // every tick is a field, so this changes nothing
};

}  // namespace rse
