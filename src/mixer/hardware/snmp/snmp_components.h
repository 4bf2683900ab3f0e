// The kinds of SNMP component. The numbers of types, statuses and status bits are what managers see.
#pragma once

#include "mixer/base/time/video_standard.h"
#include "mixer/hardware/snmp/snmp_component.h"
#include "platform/board/snmp.h"

namespace mixer {

// Just pointers to it are kept here, so the full type is needed only where its methods are called.
class CSnmpDevice;

enum EModuleType : int
{
    eModuleMainBoard = 11,
    eModuleBankBoard = 12
};
enum EPowerSupplyType : int
{
    ePowerSupplyInternal = 1,
    ePowerSupplyExternal = 2
};
enum EFanType : int
{
    eFanRack = 1
};
enum ETempSensorType : int
{
    eSensorBoard = 2
};

class CSnmpModule : public TSnmpComponent<os::TSnmpModule>
{
public:
    // Each component class has its own numbering: Failed is 3 here, 2 for a power supply and 1 for
    // a fan. A status is meaningful only together with its kind of component.
    enum Status
    {
        Operational = 2,
        Failed = 3,
        Absent = 4,
        Overheated = 6,
        Faulty = 7,
        BatteryFault = 11,
        Degraded = 12
    };

    // This bit and kTooHot lie outside the fault and degraded masks, so each can have its own rule
    // and severity.
    static constexpr std::uint32_t kBatteryLow = 0x2;
    static constexpr std::uint32_t kTooHot = 0x4;

    void SetData(os::TSnmpModule* data);
    void Init() override;
    void CalculateOperationalState() override;
    void NotifyStatus() override;
    void ShowData() const override;

    // Like the other inline setters, drops the value while no record is bound.
    void SetIndex(int index) { Store(&os::TSnmpModule::index, index); }
    void SetType(EModuleType type, int typeIndex);
    void SetSlotIndex(int slot) { Store(&os::TSnmpModule::slotIndex, slot); }
    void SetTableIndex(int index) { Store(&os::TSnmpModule::tableIndex, index); }
    void SetRevision(std::uint16_t partCode, std::uint16_t firmware, std::uint16_t hardware);
    void SetDescription(const char* slotText, const char* moduleText, int slotNumber);
};

class CSnmpPowerSupply : public TSnmpComponent<os::TSnmpPowerSupply>
{
public:
    enum Status
    {
        Operational = 1,
        Failed = 2,
        Absent = 3,
        Warning = 4,
        Unknown = 5
    };

    // The status-information bit, not to be confused with the status number Failed. It is one of
    // several bits that lead to that status.
    static constexpr std::uint32_t kFailed = 0x20;
    // In neither notification mask, so absence alone has normal severity. Setting it still changes
    // the bits, so NotifyIfChanged reports it.
    static constexpr std::uint32_t kAbsent = 0x40000000;

    void SetData(os::TSnmpPowerSupply* data);
    void Init() override;
    void CalculateOperationalState() override;
    void NotifyStatus() override;
    void ShowData() const override;

    void SetIndex(int index) { Store(&os::TSnmpPowerSupply::index, index); }
    void SetType(EPowerSupplyType type, int typeIndex);
    void SetUnit(int unit) { Store(&os::TSnmpPowerSupply::unit, unit); }
    void SetDescription(const char* text) { Store(&os::TSnmpPowerSupply::description, text); }
};

// Single fans and sensors send nothing themselves; they are reported through their overall entries.
class CSnmpFan : public TSnmpComponent<os::TSnmpFan>
{
public:
    enum Status
    {
        Failed = 1,
        Running = 2,
        Unknown = 5
    };

    // Bits are assigned per class: 0x1 means unreadable for fans and sensors, but a missing
    // reference for video timing.
    static constexpr std::uint32_t kUnreadable = 0x1;
    static constexpr std::uint32_t kFailed = 0x2;

    void SetData(os::TSnmpFan* data);
    void Init() override;
    void CalculateOperationalState() override;
    // The returned severity is dropped, but the call is still needed: it recalculates the status
    // in the record from the bits.
    void NotifyStatus() override { PrepareNotification("CSnmpFan"); }
    void ShowData() const override;

    void SetIndex(int index) { Store(&os::TSnmpFan::index, index); }
    void SetType(EFanType type, int typeIndex);
    void SetUnit(int unit) { Store(&os::TSnmpFan::unit, unit); }
    void SetDescription(const char* text) { Store(&os::TSnmpFan::description, text); }
};

// Uses the same record type, masks and rules as a single fan; what differs is that its bits come
// from the device and that its changes are sent.
class CSnmpFansOverall : public CSnmpFan
{
public:
    void NotifyStatus() override;

    void SetDevice(const CSnmpDevice* device) { m_device = device; }
    void SetFansStatus();

private:
    // Not owned, so the device must outlive its use here. While it is null, SetFansStatus leaves
    // the bits as they are.
    const CSnmpDevice* m_device = nullptr;
};

// Value, threshold and hysteresis are merely stored. No method here compares them, so whoever sets
// the value must also set or clear kTooHot for the status to follow.
class CSnmpTemperatureSensor : public TSnmpComponent<os::TSnmpTemperatureSensor>
{
public:
    enum Status
    {
        Normal = 1,
        Overheated = 2,
        Unknown = 5
    };

    static constexpr std::uint32_t kUnreadable = 0x1;
    static constexpr std::uint32_t kTooHot = 0x2;

    void SetData(os::TSnmpTemperatureSensor* data);
    void Init() override;
    void CalculateOperationalState() override;
    void NotifyStatus() override { PrepareNotification("CSnmpTemperatureSensor"); }
    void ShowData() const override;

    void SetIndex(int index) { Store(&os::TSnmpTemperatureSensor::index, index); }
    void SetType(ETempSensorType type) { Store(&os::TSnmpTemperatureSensor::type, type); }
    void SetID(int id) { Store(&os::TSnmpTemperatureSensor::id, id); }
    void SetValue(int degrees) { Store(&os::TSnmpTemperatureSensor::value, degrees); }
    void SetThresh(int degrees) { Store(&os::TSnmpTemperatureSensor::threshold, degrees); }
    void SetHist(int degrees) { Store(&os::TSnmpTemperatureSensor::hysteresis, degrees); }
    void SetDescription(const char* text) { Store(&os::TSnmpTemperatureSensor::description, text); }
    // Gives 0 without a record, which a caller cannot tell from a reading of 0 degrees.
    int GetValue() const { return Valid() ? m_data->value : 0; }
};

// Sends one summary for all sensors, built from the bits and the maximum value that
// SetTemperatureStatus fetches from the device.
class CSnmpTemperatureOverall : public CSnmpTemperatureSensor
{
public:
    void NotifyStatus() override;

    void SetDevice(const CSnmpDevice* device) { m_device = device; }
    void SetTemperatureStatus();

private:
    const CSnmpDevice* m_device = nullptr;
};

class CSnmpVideoTiming : public TSnmpComponent<os::TVideoTiming>
{
public:
    // The same numbers are written to the record's lockState after each recalculation.
    enum Status
    {
        Unlocked = 1,
        Locked = 2
    };

    // One of the timing fault bits; alone it makes the status Unlocked with warning severity.
    static constexpr std::uint32_t kNoReference = 0x1;

    void SetData(os::TVideoTiming* data);
    void Init() override;
    void CalculateOperationalState() override;
    void NotifyStatus() override;
    void ShowData() const override;

    // Changes format and rate but neither status nor bits, so a new standard by itself triggers no
    // notification.
    void SetTimingData(EVideoStandard standard);
};

// Has no status.
class CSnmpNetworkIfc : public TSnmpComponent<os::TSnmpNetworkIfc>
{
public:
    enum Type
    {
        Other = 1,
        Ethernet = 2
    };

    // Does not call Bind, so GetStatus returns 0 and the status setters have no effect even with a
    // record.
    void SetData(os::TSnmpNetworkIfc* data) { m_data = data; }
    // Takes the addresses of the frame's interface.
    void Init() override;
    void ShowData() const override;

    void SetIndex(int index) { Store(&os::TSnmpNetworkIfc::index, index); }
    // A name that does not fit is refused.
    void SetName(const char* name);
    void SetInterfaceType(int type) { Store(&os::TSnmpNetworkIfc::type, type); }
    // Stored as given. Init passes network byte order, and other callers have to do the same to
    // keep the record consistent.
    void SetIPAddress(std::uint32_t address) { Store(&os::TSnmpNetworkIfc::address, address); }
    void SetNetmask(std::uint32_t mask) { Store(&os::TSnmpNetworkIfc::netmask, mask); }
    void SetGatway(std::uint32_t address) { Store(&os::TSnmpNetworkIfc::gateway, address); }
};

}  // namespace mixer
