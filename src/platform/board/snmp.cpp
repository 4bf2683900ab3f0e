/*
 * Holds the frame's management record, its description texts, the contact and location, and the
 * latest notifications in one static agent. The application writes the record through
 * SnmpDeviceData, while each send call builds a notification and puts it into a bounded queue. The
 * shell command and the simulation read that queue. StartSnmp empties all of it.
 */
#include "platform/board/snmp.h"

#include "platform/board/controller_store.h"
#include "platform/io/console.h"
#include "platform/shell/command.h"
#include "platform/sim/controller.h"

#include <array>
#include <cerrno>
#include <cstring>

namespace os {

namespace {

using sim::SnmpNotification;
using Kind = SnmpNotification::Kind;

constexpr std::size_t kMaxSystemText = 127;
constexpr std::size_t kNotificationsKept = 256;

struct Agent
{
    TSnmpDeviceData data;
    // A deque leaves its elements in place when it grows at the end, so pointers from sysSNMPText
    // stay valid while more texts are created.
    std::deque<std::array<char, kSnmpTextSize>> texts;
    std::string contact;
    std::string location;
    std::deque<SnmpNotification> notifications;
};

Agent g_agent;

// The terminator is copied too, so a text of 3 characters needs a buffer of 4. A buffer that is
// too small is left untouched.
STATUS GetText(const std::string& text, char* buffer, std::size_t size)
{
    if (buffer == nullptr || text.size() >= size) {
        return failWith(EINVAL);
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return OK;
}

STATUS SetText(std::string& text, const char* value)
{
    if (value == nullptr || std::strlen(value) > kMaxSystemText) {
        return failWith(EINVAL);
    }
    text = value;
    return OK;
}

// Null and empty texts are skipped and leave no double space: "A", "" and "B" give "A B".
std::string Joined(std::initializer_list<const char*> texts)
{
    std::string joined;
    for (const char* text : texts) {
        if (text != nullptr && *text != '\0') {
            joined.append(joined.empty() ? "" : " ").append(text);
        }
    }
    return joined;
}

void Hold(SnmpNotification notification)
{
    // The oldest entry makes way, so the 257th notification pushes out the first.
    if (g_agent.notifications.size() >= kNotificationsKept) {
        g_agent.notifications.pop_front();
    }
    g_agent.notifications.push_back(std::move(notification));
}

void snmpTrapShow(int target)
{
    // Indexed by the value of Kind, so the names must keep the order of that enumeration.
    static constexpr const char* kKindNames[] = {"device", "module",      "power supply",
                                                 "fans",   "temperature", "reference"};

    os::printf("%-12s %8s %6s %5s %4s  %s\n", "kind", "severity", "status", "index", "unit", "text");
    // Runs over a copy, so a notification held while a line is being printed cannot upset the
    // iteration.
    for (const SnmpNotification& entry : std::deque(g_agent.notifications)) {
        if (entry.target == target) {
            os::printf("%-12s %8d %6d %5d %4d  %s\n", kKindNames[static_cast<int>(entry.kind)],
                       entry.severity, entry.status, entry.index, entry.unit, entry.text.c_str());
        }
    }
}

SHELL_COMMAND(snmpTrapShow, "[target]  list the latest SNMP notifications for trap target 0 to 3");

}  // namespace

TSnmpDeviceData* SnmpDeviceData = &g_agent.data;

void board::StartSnmp()
{
    // Assigns in place, so SnmpDeviceData still points to the record, but earlier text handles and
    // pointers are no longer valid.
    g_agent = {};
}

std::deque<SnmpNotification>& sim::SnmpNotifications()
{
    // This is the live queue: what the caller removes is gone from snmpTrapShow too.
    return g_agent.notifications;
}

SnmpTextHandle sysSNMPTextCreate()
{
    g_agent.texts.emplace_back();
    // The handle is the index plus one: the first text gets 1, and 0 stays free for none.
    return static_cast<SnmpTextHandle>(g_agent.texts.size());
}

char* sysSNMPText(SnmpTextHandle handle)
{
    return handle == 0 || handle > g_agent.texts.size() ? nullptr : g_agent.texts[handle - 1].data();
}

STATUS sysSNMPContactGet(char* buffer, std::size_t size)
{
    return GetText(g_agent.contact, buffer, size);
}

STATUS sysSNMPContactSet(const char* text)
{
    return SetText(g_agent.contact, text);
}

STATUS sysSNMPLocationGet(char* buffer, std::size_t size)
{
    return GetText(g_agent.location, buffer, size);
}

STATUS sysSNMPLocationSet(const char* text)
{
    return SetText(g_agent.location, text);
}

void sysSNMPSendDeviceStateChanged(int target, int status)
{
    Hold({.kind = Kind::Device, .target = target, .status = status});
}

void sysSNMPSendModuleStatusChanged(int target, int severity, int index, int typeIndex,
                                    const char* description1, const char* description2, int status,
                                    const char* statusInfoDesc)
{
    // The initializers follow the notification's members, not the parameters: status comes before
    // index, and typeIndex lands in `unit`.
    Hold({Kind::Module, target, severity, status, index, typeIndex,
          Joined({description1, description2, statusInfoDesc})});
}

void sysSNMPSendPowerSupplyStatusChanged(int target, int severity, int index, int unit,
                                         const char* description, int status)
{
    Hold({Kind::PowerSupply, target, severity, status, index, unit, Joined({description})});
}

void sysSNMPSendFanStatusChanged(int target, int severity, int status)
{
    Hold({Kind::Fan, target, severity, status});
}

void sysSNMPSendTempStatusChanged(int target, int severity, int status)
{
    Hold({Kind::Temperature, target, severity, status});
}

void sysSNMPSendReferenceStatusChanged(int target, int severity, int status)
{
    Hold({Kind::Reference, target, severity, status});
}

}  // namespace os
