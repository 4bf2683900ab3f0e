#include "mixer/hardware/snmp/snmp_device.h"

#include "platform/io/console.h"
#include "platform/shell/command.h"

#include <algorithm>
#include <cstring>

namespace mixer {

namespace {

using Data = os::TSnmpDeviceData;

constexpr const char* kCompatibilityTag = "16APR2005";
constexpr std::size_t kSystemTextSize = 128;

enum Verbosity : unsigned
{
    ShowDevice = 0x01,
    ShowModules = 0x02,
    ShowPowerSupplies = 0x04,
    ShowFans = 0x08,
    ShowSensors = 0x10,
    ShowNetworkIfcs = 0x20,
    ShowVideoTiming = 0x40,
};

template <std::size_t Size>
bool StoreIfItFits(char (&field)[Size], const char* text)
{
    if (text == nullptr || std::strlen(text) >= Size) {
        return false;
    }
    std::memmove(field, text, std::strlen(text) + 1);
    return true;
}

std::string SystemText(os::STATUS (*get)(char*, std::size_t))
{
    char text[kSystemTextSize] = {};
    return get(text, sizeof text) == os::OK ? text : "";
}

void ShowComponents(const char* heading, const char* label, const auto& components)
{
    os::print(heading);
    for (std::size_t index = 0; index < components.size(); ++index) {
        if (components[index].Valid()) {
            os::printf("%s %zu:\n", label, index);
            components[index].ShowData();
        }
    }
}

void snmpDeviceShow(unsigned verbosity)
{
    if (verbosity != 0) {
        CSnmpDevice::GetInstance()->ShowData(verbosity);
        return;
    }
    os::printf("usage: snmpShowDevice <verbose>\n"
               "  verbose: 0x01 - device\n"
               "           0x02 - modules\n"
               "           0x04 - power supplies\n"
               "           0x08 - fans\n"
               "           0x10 - temperature sensors\n"
               "           0x20 - network interfaces\n"
               "           0x40 - video timing\n");
}
SHELL_COMMAND(snmpDeviceShow, "mask  print the SNMP components; 0 explains the mask");

}  // namespace

CSnmpDevice::~CSnmpDevice()
{
    if (m_data != nullptr && m_data == os::SnmpDeviceData) {
        m_data->moduleCount = 0;
        m_data->powerSupplyCount = 0;
        m_data->fanCount = 0;
        m_data->sensorCount = 0;
        m_data->networkIfcCount = 0;
    }
}

bool CSnmpDevice::CheckCompatibility() const
{
    return m_data != nullptr &&
           std::strncmp(m_data->compatibilityTag, kCompatibilityTag, sizeof m_data->compatibilityTag) == 0;
}

void CSnmpDevice::SetDeviceName(const char* name)
{
    if (m_data != nullptr) {
        StoreIfItFits(m_data->deviceName, name);
    }
}

void CSnmpDevice::SetDescription(const char* text1, const char* text2, int deviceKind, const char* text3)
{
    if (m_data != nullptr) {
        StoreSnmpText(m_data->description1, sizeof m_data->description1, text1);
        StoreSnmpText(m_data->description2, sizeof m_data->description2, text2);
        StoreSnmpText(m_data->description3, sizeof m_data->description3, text3);
        m_data->deviceKind = deviceKind;
    }
}

template <typename Component, std::size_t Size, typename Record>
Component* CSnmpDevice::BindNext(std::array<Component, Size>& components, Record (Data::*records)[Size],
                                 std::int32_t Data::*count, [[maybe_unused]] bool described)
{
    if (m_data == nullptr || static_cast<std::size_t>(m_data->*count) >= Size) {
        return nullptr;
    }
    const int index = (m_data->*count)++;
    Record& record = (m_data->*records)[index];
    record = {};
    if constexpr (requires { record.statusInfoDesc; }) {
        record.statusInfoDesc = described ? os::sysSNMPTextCreate() : 0;
    }
    components[index].SetData(&record);
    components[index].SetIndex(index);
    return &components[index];
}

CSnmpModule* CSnmpDevice::RegisterModule(EModuleType type, int typeIndex, int slotIndex, bool described)
{
    CSnmpModule* module = BindNext(m_modules, &Data::modules, &Data::moduleCount, described);
    if (module != nullptr) {
        module->SetType(type, typeIndex);
        module->SetSlotIndex(slotIndex);
        module->SetTableIndex(m_data->moduleCount);
        module->Init();
    }
    return module;
}

CSnmpPowerSupply* CSnmpDevice::RegisterPowerSupply(EPowerSupplyType type, int typeIndex, bool described)
{
    CSnmpPowerSupply* supply =
        BindNext(m_powerSupplies, &Data::powerSupplies, &Data::powerSupplyCount, described);
    if (supply != nullptr) {
        supply->SetType(type, typeIndex);
        supply->SetUnit(m_data->powerSupplyCount);
        supply->Init();
    }
    return supply;
}

CSnmpFan* CSnmpDevice::RegisterFan(EFanType type, int typeIndex)
{
    CSnmpFan* fan = BindNext(m_fans, &Data::fans, &Data::fanCount);
    if (fan != nullptr) {
        fan->SetType(type, typeIndex);
        fan->SetUnit(m_data->fanCount);
        fan->Init();
    }
    return fan;
}

CSnmpTemperatureSensor* CSnmpDevice::RegisterSensor(ETempSensorType type)
{
    CSnmpTemperatureSensor* sensor = BindNext(m_sensors, &Data::sensors, &Data::sensorCount);
    if (sensor != nullptr) {
        sensor->SetType(type);
        sensor->SetID(m_data->sensorCount);
        sensor->Init();
    }
    return sensor;
}

CSnmpNetworkIfc* CSnmpDevice::RegisterNetworkIfc(const char* name, bool init)
{
    CSnmpNetworkIfc* ifc = BindNext(m_networkIfcs, &Data::networkIfcs, &Data::networkIfcCount);
    if (ifc == nullptr) {
        return nullptr;
    }
    ifc->SetName(name);
    if (init) {
        ifc->Init();
    }
    return ifc;
}

CSnmpVideoTiming* CSnmpDevice::RegisterVideoTiming(bool described)
{
    if (m_data == nullptr) {
        return nullptr;
    }
    if (!m_videoTiming.Valid()) {
        m_data->videoTiming = {.statusInfoDesc = described ? os::sysSNMPTextCreate() : 0};
        m_videoTiming.SetData(&m_data->videoTiming);
        m_videoTiming.Init();
    }
    return &m_videoTiming;
}

CSnmpFansOverall* CSnmpDevice::RegisterFansOverall()
{
    if (m_data == nullptr) {
        return nullptr;
    }
    m_fansOverall.SetData(&m_data->fansOverall);
    m_fansOverall.SetDevice(this);
    m_fansOverall.Init();
    return &m_fansOverall;
}

CSnmpTemperatureOverall* CSnmpDevice::RegisterTemperatureOverall()
{
    if (m_data == nullptr) {
        return nullptr;
    }
    m_temperatureOverall.SetData(&m_data->temperatureOverall);
    m_temperatureOverall.SetDevice(this);
    m_temperatureOverall.Init();
    return &m_temperatureOverall;
}

std::uint32_t CSnmpDevice::GetOverallFanStatus() const
{
    std::uint32_t info = 0;
    for (const CSnmpFan& fan : m_fans) {
        info |= fan.GetStatusInfo();
    }
    return info;
}

std::uint32_t CSnmpDevice::GetOverallTemperatureStatus() const
{
    std::uint32_t info = 0;
    for (const CSnmpTemperatureSensor& sensor : m_sensors) {
        info |= sensor.GetStatusInfo();
    }
    for (const CSnmpModule& module : m_modules) {
        info |= (module.GetStatusInfo() & CSnmpModule::kTooHot) != 0 ? CSnmpTemperatureSensor::kTooHot : 0;
    }
    return info;
}

int CSnmpDevice::GetOverallTemperatureMaxValue() const
{
    int highest = 0;
    for (const CSnmpTemperatureSensor& sensor : m_sensors) {
        highest = std::max(highest, sensor.GetValue());
    }
    return highest;
}

bool CSnmpDevice::SetTrapTargetIPAddress(int index, std::uint32_t address)
{
    os::TSnmpTrapTarget* target = TrapTarget(index);
    if (target == nullptr) {
        return false;
    }
    target->address = address;
    UpdateTrapTarget(*target);
    return true;
}

bool CSnmpDevice::SetTrapTargetCommunity(int index, const char* community)
{
    os::TSnmpTrapTarget* target = TrapTarget(index);
    if (target == nullptr || !StoreIfItFits(target->community, community)) {
        return false;
    }
    UpdateTrapTarget(*target);
    return true;
}

std::uint32_t CSnmpDevice::GetTrapTargetIPAddress(int index) const
{
    return TrapTarget(index) != nullptr ? TrapTarget(index)->address : 0;
}

const char* CSnmpDevice::GetTrapTargetCommunity(int index) const
{
    return TrapTarget(index) != nullptr ? TrapTarget(index)->community : "";
}

int CSnmpDevice::GetTrapTargetStatus(int index) const
{
    return TrapTarget(index) != nullptr ? TrapTarget(index)->status : 0;
}

bool CSnmpDevice::TrapTargetChanged(int index, std::uint32_t address, const char* community) const
{
    return GetTrapTargetStatus(index) == os::kSnmpTargetActive &&
           (GetTrapTargetIPAddress(index) != address ||
            std::strcmp(GetTrapTargetCommunity(index), community) != 0);
}

bool CSnmpDevice::AssetTagChanged(const char* tag) const
{
    return m_data != nullptr && std::strcmp(m_data->assetTag, tag) != 0;
}

bool CSnmpDevice::SetAssetTag(const char* tag)
{
    return m_data != nullptr && StoreIfItFits(m_data->assetTag, tag);
}

std::string CSnmpDevice::GetContact() const
{
    return SystemText(os::sysSNMPContactGet);
}

std::string CSnmpDevice::GetLocation() const
{
    return SystemText(os::sysSNMPLocationGet);
}

void CSnmpDevice::CheckAndNotifyDeviceStatus()
{
    const int status = HasFailure() ? DeviceFailure : DeviceOk;
    SetDeviceStatus(status);
    if (status != m_lastDeviceStatus) {
        m_lastDeviceStatus = status;
        NotifyDeviceStatus();
    }
}

void CSnmpDevice::NotifyDeviceStatus() const
{
    if (m_data == nullptr) {
        return;
    }
    if (NotifyDebug != 0) {
        os::printf("CSnmpDevice::NotifyDeviceStatus %d\n", m_data->deviceStatus);
    }
    for (int target = 0; target < os::kSnmpTrapTargets; ++target) {
        os::sysSNMPSendDeviceStateChanged(target, m_data->deviceStatus);
    }
}

void CSnmpDevice::CheckAndNotifyPanelStatus()
{
    Store(&Data::panelStatus, HasFailure() ? PanelFailure : PanelOk);
}

void CSnmpDevice::ShowData(unsigned verbosity) const
{
    if (m_data == nullptr) {
        return;
    }
    if ((verbosity & ShowDevice) != 0) {
        ShowIdentity();
    }
    if ((verbosity & ShowModules) != 0) {
        ShowComponents("DeviceModules:\n--------------\n", "module", m_modules);
    }
    if ((verbosity & ShowPowerSupplies) != 0) {
        ShowComponents("\nPower Supplies:\n---------------\n", "power supply", m_powerSupplies);
    }
    if ((verbosity & ShowFans) != 0) {
        ShowComponents("\nFans:\n-----\n", "fan", m_fans);
    }
    if ((verbosity & ShowSensors) != 0) {
        ShowComponents("\nSensors:\n--------\n", "sensors", m_sensors);
    }
    if ((verbosity & ShowNetworkIfcs) != 0) {
        ShowComponents("\nNetwork Interfaces:\n-------------------\n", "networks ifcs", m_networkIfcs);
    }
    if ((verbosity & ShowVideoTiming) != 0) {
        os::printf("\nVideo Timing:\n-------------\n");
        m_videoTiming.ShowData();
    }
}

void CSnmpDevice::Store(std::int32_t Data::*field, int value)
{
    if (m_data != nullptr) {
        m_data->*field = value;
    }
}

os::TSnmpTrapTarget* CSnmpDevice::TrapTarget(int index) const
{
    return m_data != nullptr && index >= 0 && index < os::kSnmpTrapTargets ? &m_data->trapTargets[index]
                                                                           : nullptr;
}

void CSnmpDevice::UpdateTrapTarget(os::TSnmpTrapTarget& target)
{
    const bool active = target.address != 0 && target.community[0] != '\0';
    target.status = active ? os::kSnmpTargetActive : os::kSnmpTargetNotActive;
    FindAndSetNextTrapTargetIndex();
}

// Managers count from 1, and read 0 as "none free".
void CSnmpDevice::FindAndSetNextTrapTargetIndex()
{
    m_data->nextTrapTarget = 0;
    for (int index = os::kSnmpTrapTargets - 1; index >= 0; --index) {
        if (GetTrapTargetStatus(index) != os::kSnmpTargetActive) {
            m_data->nextTrapTarget = index + 1;
        }
    }
}

bool CSnmpDevice::HasFailure() const
{
    const auto moduleFailed = [](const CSnmpModule& module) {
        return module.GetStatus() == CSnmpModule::Faulty || module.GetStatus() == CSnmpModule::BatteryFault;
    };
    const auto supplyFailed = [](const CSnmpPowerSupply& supply) {
        return supply.GetStatus() == CSnmpPowerSupply::Failed;
    };
    return std::ranges::any_of(m_modules, moduleFailed) || std::ranges::any_of(m_powerSupplies, supplyFailed);
}

void CSnmpDevice::ShowIdentity() const
{
    os::printf("DeviceGroup  : %02x\n", m_data->deviceGroup);
    os::printf("DeviceType   : %04x\n", m_data->deviceType);
    os::printf("RackType     : %04x\n", m_data->rackType);
    os::printf("DeviceName   : %s\n\n", m_data->deviceName);
    os::printf("KernelVersion: %d.%d\n", m_data->kernelVersion.majorVersion,
               m_data->kernelVersion.minorVersion);
    os::printf("AppVersion   : %d.%d\n\n", m_data->applicationVersion.majorVersion,
               m_data->applicationVersion.minorVersion);
}

}  // namespace mixer
