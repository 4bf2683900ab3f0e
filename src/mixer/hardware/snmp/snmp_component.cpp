/*
 * Holds the logic that the component kinds share: status-information bits in the bound record
 * yield the status through ordered rules and the severity through two masks. NotifyIfChanged
 * detects changed bits and calls the virtual NotifyStatus, whose overrides recompute the status
 * before they report. Null pointers read as 0 and swallow writes.
 */
#include "mixer/hardware/snmp/snmp_component.h"

#include "platform/board/snmp.h"
#include "platform/io/console.h"
#include "platform/shell/command.h"

#include <cstring>
#include <utility>

namespace mixer {

int NotifyDebug = 0;
SHELL_VARIABLE(NotifyDebug, "not 0: print every SNMP notification");

void StoreSnmpText(char* field, std::size_t size, const char* text)
{
    std::snprintf(field, size, "%s", text != nullptr ? text : "");
}

int CSnmpComponent::SetStatus(int status)
{
    if (m_status != nullptr) {
        *m_status = status;
    }
    return GetStatus();
}

std::uint32_t CSnmpComponent::SetStatusInfo(std::uint32_t info)
{
    if (m_statusInfo != nullptr) {
        *m_statusInfo = info;
    }
    return GetStatusInfo();
}

std::uint32_t CSnmpComponent::SetStatusInfoBit(std::uint32_t bits, bool on)
{
    return SetStatusInfo(on ? GetStatusInfo() | bits : GetStatusInfo() & ~bits);
}

bool CSnmpComponent::AppendStatusInfoDesc(const char* text)
{
    // Covers the added space and the terminator, with two bytes to spare. A text is therefore
    // appended whole or refused, not cut.
    constexpr std::size_t kReserve = 4;
    if (m_statusInfoDesc == nullptr || text == nullptr) {
        return false;
    }
    const std::size_t used = std::strlen(m_statusInfoDesc);
    if (used + std::strlen(text) + kReserve >= os::kSnmpTextSize) {
        return false;
    }
    std::snprintf(m_statusInfoDesc + used, os::kSnmpTextSize - used, "%s ", text);
    return true;
}

void CSnmpComponent::ClearStatusInfoDesc()
{
    if (m_statusInfoDesc != nullptr) {
        m_statusInfoDesc[0] = '\0';
    }
}

void CSnmpComponent::SetNotificationMask(ESeverityLevel level, std::uint32_t mask)
{
    // Other levels have no mask, so a call with eSeverityNormal changes nothing.
    if (level == eSeverityWarning) {
        m_warningMask = mask;
    } else if (level == eSeverityAlarm) {
        m_alarmMask = mask;
    }
}

ESeverityLevel CSnmpComponent::GetSeverity() const
{
    // Alarm is tested first, so a bit present in both masks counts as an alarm.
    if ((GetStatusInfo() & m_alarmMask) != 0) {
        return eSeverityAlarm;
    }
    return (GetStatusInfo() & m_warningMask) != 0 ? eSeverityWarning : eSeverityNormal;
}

bool CSnmpComponent::StatusChanged()
{
    // Just the low 8 bits are compared. The initial -1 lies outside 0 to 255, so the first call on
    // a bound component reports a change.
    const int status = static_cast<std::uint8_t>(GetStatus());
    return Valid() && std::exchange(m_lastStatus, status) != status;
}

bool CSnmpComponent::StatusInfoChanged()
{
    return Valid() && std::exchange(m_lastStatusInfo, GetStatusInfo()) != GetStatusInfo();
}

bool CSnmpComponent::SeverityChanged()
{
    // Has its own memory, so a call to StatusInfoChanged does not use up the change that triggers
    // a notification.
    return Valid() && std::exchange(m_lastSeverityInfo, GetStatusInfo()) != GetStatusInfo();
}

void CSnmpComponent::NotifyIfChanged()
{
    if (SeverityChanged()) {
        NotifyStatus();
    }
}

void CSnmpComponent::Bind(std::int32_t* status, std::uint32_t* statusInfo, char* description)
{
    m_status = status;
    m_statusInfo = statusInfo;
    m_statusInfoDesc = description;
}

void CSnmpComponent::InitStatus(int status, std::uint32_t warningMask, std::uint32_t alarmMask)
{
    if (Valid()) {
        SetStatus(status);
        SetNotificationMask(eSeverityWarning, warningMask);
        SetNotificationMask(eSeverityAlarm, alarmMask);
        // With 0 instead of kNeverSeen, a component that starts without bits sends nothing, while
        // bits already set are reported at the next check.
        m_lastSeverityInfo = 0;
    }
}

void CSnmpComponent::ApplyRules(std::initializer_list<StatusRule> rules, int otherwise)
{
    // The order of the rules is their priority, as the first match returns.
    for (const StatusRule& rule : rules) {
        if ((GetStatusInfo() & rule.anyOfBits) != 0) {
            SetStatus(rule.status);
            return;
        }
    }
    SetStatus(otherwise);
}

ESeverityLevel CSnmpComponent::PrepareNotification(const char* className)
{
    CalculateOperationalState();
    if (NotifyDebug != 0 && Valid()) {
        os::printf("%s::NotifyStatus %p (%d)\n", className, static_cast<void*>(this), GetSeverity());
    }
    return GetSeverity();
}

void CSnmpComponent::ShowStatus() const
{
    os::printf("  status        : %08x\n", GetStatus());
    os::printf("  statusInfo    : %08x\n", GetStatusInfo());
    os::printf("  statusInfoDesc: %s\n", m_statusInfoDesc != nullptr ? m_statusInfoDesc : "");
}

}  // namespace mixer
