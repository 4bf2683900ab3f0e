// The application's view of the platform's SNMP data: the frame's identity, its components, and the settings
// that a manager may change. The hardware registers components once; the diagnosis task and the command task
// use the rest, without a lock. Without a data record every operation does nothing.
#pragma once

#include "mixer/base/singleton.h"
#include "mixer/hardware/snmp/snmp_components.h"

#include <array>
#include <span>
#include <string>

namespace mixer {

class CSnmpDevice : public Singleton<CSnmpDevice>
{
public:
    enum DeviceStatus
    {
        DeviceOk = 1,
        DeviceFailure = 3,
        DeviceStarting = 6
    };
    enum PanelStatus
    {
        PanelOk = 2,
        PanelFailure = 8
    };

    CSnmpDevice() = default;
    // Takes the components out of the record, so that the next start registers them afresh.
    ~CSnmpDevice();

    // Whether there is a record, and of the layout that this class knows.
    bool CheckCompatibility() const;

    void SetDeviceGroup(int group) { Store(&os::TSnmpDeviceData::deviceGroup, group); }
    void SetDeviceType(int type) { Store(&os::TSnmpDeviceData::deviceType, type); }
    void SetRackType(int type) { Store(&os::TSnmpDeviceData::rackType, type); }
    void SetDeviceStatus(int status) { Store(&os::TSnmpDeviceData::deviceStatus, status); }
    // A name that does not fit is refused; descriptions are cut.
    void SetDeviceName(const char* name);
    void SetDescription(const char* text1, const char* text2, int deviceKind, const char* text3);

    // Each gives null when its table is full. `described` gives the component a text for its findings.
    CSnmpModule* RegisterModule(EModuleType type, int typeIndex, int slotIndex, bool described);
    CSnmpPowerSupply* RegisterPowerSupply(EPowerSupplyType type, int typeIndex, bool described);
    CSnmpFan* RegisterFan(EFanType type, int typeIndex);
    CSnmpTemperatureSensor* RegisterSensor(ETempSensorType type);
    CSnmpNetworkIfc* RegisterNetworkIfc(const char* name, bool init);
    CSnmpVideoTiming* RegisterVideoTiming(bool described);
    CSnmpFansOverall* RegisterFansOverall();
    CSnmpTemperatureOverall* RegisterTemperatureOverall();

    std::uint32_t GetOverallFanStatus() const;
    std::uint32_t GetOverallTemperatureStatus() const;
    int GetOverallTemperatureMaxValue() const;

    // Trap targets 0 to 3. One is active while it has both an address and a community.
    bool SetTrapTargetIPAddress(int index, std::uint32_t address);
    bool SetTrapTargetCommunity(int index, const char* community);
    std::uint32_t GetTrapTargetIPAddress(int index) const;
    const char* GetTrapTargetCommunity(int index) const;
    int GetTrapTargetStatus(int index) const;
    // Whether the target is active and differs from these values.
    bool TrapTargetChanged(int index, std::uint32_t address, const char* community) const;

    const char* GetAssetTag() const { return m_data != nullptr ? m_data->assetTag : ""; }
    bool AssetTagChanged(const char* tag) const;
    bool SetAssetTag(const char* tag);
    std::string GetContact() const;
    bool ContactChanged(const char* contact) const { return GetContact() != contact; }
    bool SetContact(const char* contact) { return os::sysSNMPContactSet(contact) == os::OK; }
    std::string GetLocation() const;
    bool LocationChanged(const char* location) const { return GetLocation() != location; }
    bool SetLocation(const char* location) { return os::sysSNMPLocationSet(location) == os::OK; }

    void CheckAndNotifyDeviceStatus();
    void NotifyDeviceStatus() const;
    // Only records the status: a frame has no panel notification.
    void CheckAndNotifyPanelStatus();

    // The bits of `verbosity` are listed by the shell command snmpDeviceShow.
    void ShowData(unsigned verbosity) const;

private:
    template <typename Component, std::size_t Size, typename Record>
    Component* BindNext(std::array<Component, Size>& components, Record (os::TSnmpDeviceData::*records)[Size],
                        std::int32_t os::TSnmpDeviceData::*count, bool described = false);

    void Store(std::int32_t os::TSnmpDeviceData::*field, int value);
    os::TSnmpTrapTarget* TrapTarget(int index) const;
    void UpdateTrapTarget(os::TSnmpTrapTarget& target);
    void FindAndSetNextTrapTargetIndex();
    bool HasFailure() const;
    void ShowIdentity() const;

    os::TSnmpDeviceData* m_data = os::SnmpDeviceData;
    std::array<CSnmpModule, os::kSnmpMaxModules> m_modules;
    std::array<CSnmpPowerSupply, os::kSnmpMaxPowerSupplies> m_powerSupplies;
    std::array<CSnmpFan, os::kSnmpMaxFans> m_fans;
    std::array<CSnmpTemperatureSensor, os::kSnmpMaxSensors> m_sensors;
    CSnmpVideoTiming m_videoTiming;
    std::array<CSnmpNetworkIfc, os::kSnmpMaxNetworkIfcs> m_networkIfcs;
    CSnmpFansOverall m_fansOverall;
    CSnmpTemperatureOverall m_temperatureOverall;
    int m_lastDeviceStatus = -1;
};

}  // namespace mixer
