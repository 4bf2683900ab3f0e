// A managed part of the frame, bound to its record in the SNMP data. Its owner sets status-information bits,
// and calls NotifyIfChanged; the component derives status and severity from them and tells the trap targets.
// Driven by the diagnosis task, without a lock. While unbound, every operation does nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace mixer {

enum ESeverityLevel : int
{
    eSeverityNormal = 4,
    eSeverityWarning = 5,
    eSeverityAlarm = 6
};

// Not 0: every notification is also printed.
extern int NotifyDebug;

// Stores as much of the text as fits, with its terminator.
void StoreSnmpText(char* field, std::size_t size, const char* text);

class CSnmpComponent
{
public:
    virtual ~CSnmpComponent() = default;

    virtual bool Valid() const = 0;
    virtual void Init() = 0;
    virtual void ShowData() const = 0;
    virtual void CalculateOperationalState() {}
    virtual void NotifyStatus() {}

    // The setters return what is stored afterwards.
    int SetStatus(int status);
    int GetStatus() const { return m_status != nullptr ? *m_status : 0; }
    std::uint32_t SetStatusInfo(std::uint32_t info);
    std::uint32_t SetStatusInfoBit(std::uint32_t bits, bool on);
    std::uint32_t GetStatusInfo() const { return m_statusInfo != nullptr ? *m_statusInfo : 0; }

    bool AppendStatusInfoDesc(const char* text);
    void ClearStatusInfoDesc();

    // Which status-information bits make a warning, or an alarm.
    void SetNotificationMask(ESeverityLevel level, std::uint32_t mask);
    ESeverityLevel GetSeverity() const;

    // Each compares with what it saw last. Any change of the status information counts as one of severity.
    bool StatusChanged();
    bool StatusInfoChanged();
    bool SeverityChanged();

    void NotifyIfChanged();

protected:
    struct StatusRule
    {
        std::uint32_t anyOfBits = 0;
        int status = 0;
    };

    void Bind(std::int32_t* status, std::uint32_t* statusInfo, char* description = nullptr);
    void InitStatus(int status, std::uint32_t warningMask, std::uint32_t alarmMask);
    // The first rule that matches sets the status.
    void ApplyRules(std::initializer_list<StatusRule> rules, int otherwise);
    // Brings the status up to date and gives the severity to send.
    ESeverityLevel PrepareNotification(const char* className);
    void ShowStatus() const;
    const char* StatusInfoDesc() const { return m_statusInfoDesc; }

private:
    static constexpr std::uint32_t kNeverSeen = 0xFFFFFFFF;

    std::int32_t* m_status = nullptr;
    std::uint32_t* m_statusInfo = nullptr;
    char* m_statusInfoDesc = nullptr;
    std::uint32_t m_warningMask = 0;
    std::uint32_t m_alarmMask = 0xFFFFFFFF;
    int m_lastStatus = -1;
    std::uint32_t m_lastStatusInfo = kNeverSeen;
    std::uint32_t m_lastSeverityInfo = kNeverSeen;
};

// A component with its kind of record.
template <typename Record>
class TSnmpComponent : public CSnmpComponent
{
public:
    bool Valid() const final { return m_data != nullptr; }
    Record* GetData() const { return m_data; }

protected:
    template <typename Field, typename Value>
    void Store(Field Record::*field, Value value)
    {
        if (Valid()) {
            m_data->*field = value;
        }
    }

    template <std::size_t Size>
    void Store(char (Record::*field)[Size], const char* text)
    {
        if (Valid()) {
            StoreSnmpText(m_data->*field, Size, text);
        }
    }

    Record* m_data = nullptr;
};

}  // namespace mixer
