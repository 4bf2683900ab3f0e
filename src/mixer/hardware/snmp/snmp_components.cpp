/*
 * Ties each component kind to its record and turns its status bits into the status numbers of that
 * kind. SetData has to come before Init and the setters, because values stored without a record
 * are dropped. Once the bits have been set, NotifyIfChanged leads to NotifyStatus, which
 * recalculates the status and, for the kinds that report, makes one send call per trap target. The
 * overall fan and temperature entries fetch their bits from the device instead of being given
 * them.
 */
#include "mixer/hardware/snmp/snmp_components.h"

#include "mixer/hardware/snmp/snmp_device.h"
#include "platform/board/identity.h"
#include "platform/io/console.h"
#include "platform/net/inet.h"

#include <cstring>

namespace mixer {

namespace {

// These masks serve twice: Init passes them on to decide the severity, and
// CalculateOperationalState uses them to choose the status. A bit added to one changes both
// results.
constexpr std::uint32_t kModuleFailed = 0x1;
constexpr std::uint32_t kModuleFaults = 0x33F00;
constexpr std::uint32_t kModuleDegraded = 0xC0000;

constexpr std::uint32_t kSupplyWarnings = 0x3;
constexpr std::uint32_t kSupplyFaults = 0x1303F0;
// Belongs to neither notification mask, so alone it gives status Unknown with normal severity.
constexpr std::uint32_t kSupplyUnknown = 0x80000000;

// Includes bit 0, which is kNoReference, and bits 8 to 14.
constexpr std::uint32_t kTimingFaults = 0x7F01;

// Stored unchanged in the record's format field, so renumbering alters what is read from there.
enum Format
{
    FormatOther = 1,
    Format525 = 2,
    Format625 = 3,
    Format1080i = 4,
    Format720p = 5,
    Format1080p = 6
};
enum Rate
{
    RateOther = 1,
    Rate59 = 2,
    Rate50 = 3,
    Rate23 = 4,
    Rate24 = 5,
    Rate60 = 6
};

struct TimingCodes
{
    EVideoStandard standard;
    Format format;
    Rate rate;
};

using enum EVideoStandard;

// There are no rate codes for 25, 29 or 30, so these standards share the code of the doubled rate:
// Hd1080_25p and Hd1080_25sF both get Rate50. The sF standards are listed as Format1080i, and the
// 1035-line ones keep their rate under FormatOther.
constexpr TimingCodes kTimingCodes[] = {
    {Sd625_50i, Format625, Rate50},     {Sd525_59i, Format525, Rate59},
    {Sd525_59iLB, Format525, Rate59},   {Hd720_50p, Format720p, Rate50},
    {Hd720_59p, Format720p, Rate59},    {Hd720_60p, Format720p, Rate60},
    {Hd1080_23p, Format1080p, Rate23},  {Hd1080_24p, Format1080p, Rate24},
    {Hd1080_25p, Format1080p, Rate50},  {Hd1080_29p, Format1080p, Rate59},
    {Hd1080_30p, Format1080p, Rate60},  {Hd1080_23sF, Format1080i, Rate23},
    {Hd1080_24sF, Format1080i, Rate24}, {Hd1080_50i, Format1080i, Rate50},
    {Hd1080_25sF, Format1080i, Rate50}, {Hd1080_59i, Format1080i, Rate59},
    {Hd1080_29sF, Format1080i, Rate59}, {Hd1080_60i, Format1080i, Rate60},
    {Hd1080_30sF, Format1080i, Rate60}, {Hd1035_59i, FormatOther, Rate59},
    {Hd1035_60i, FormatOther, Rate60},
};

// Gives the integer type that the %zx conversions in the ShowData methods expect.
std::size_t Address(const void* pointer)
{
    return reinterpret_cast<std::size_t>(pointer);
}

// The platform decides what each target really gets.
void SendToAllTargets(void (*send)(int target, int severity, int status), int severity, int status)
{
    for (int target = 0; target < os::kSnmpTrapTargets; ++target) {
        send(target, severity, status);
    }
}

}  // namespace

// Needs a real record, since its members are addressed without a test. The pointers are kept, so
// the record must outlive its use by the component.
void CSnmpModule::SetData(os::TSnmpModule* data)
{
    m_data = data;
    Bind(&data->status, &data->statusInfo, os::sysSNMPText(data->statusInfoDesc));
}

void CSnmpModule::Init()
{
    // Overheating is a warning but a low battery is an alarm. With kTooHot and kBatteryLow both
    // set, the severity is eSeverityAlarm while the status rules, which test heat first, give
    // Overheated.
    InitStatus(Operational, kModuleFaults | kModuleDegraded | kTooHot, kModuleFailed | kBatteryLow);
}

void CSnmpModule::CalculateOperationalState()
{
    // Absent comes from a caller of SetStatus and not from a bit. Without this test the next
    // recalculation would overwrite it; it lasts until SetStatus or Init stores something else.
    if (GetStatus() != Absent) {
        ApplyRules({{kModuleFailed, Failed},
                    {kTooHot, Overheated},
                    {kModuleFaults, Faulty},
                    {kBatteryLow, BatteryFault},
                    {kModuleDegraded, Degraded}},
                   Operational);
    }
}

void CSnmpModule::NotifyStatus()
{
    const ESeverityLevel severity = PrepareNotification("CSnmpModule");
    // PrepareNotification copes with an unbound component, but the arguments below read m_data, so
    // the loop tests Valid first.
    for (int target = 0; Valid() && target < os::kSnmpTrapTargets; ++target) {
        os::sysSNMPSendModuleStatusChanged(target, severity, m_data->index, m_data->typeIndex,
                                           m_data->description1, m_data->description2, m_data->status,
                                           StatusInfoDesc());
    }
}

void CSnmpModule::ShowData() const
{
    if (!Valid()) {
        return;
    }
    os::printf("CSnmpModule (this: 0x%08zx\n", Address(this));
    os::printf("  data pointer  : 0x%08zx\n", Address(m_data));
    os::printf("  type          : %d\n", m_data->type);
    os::printf("  type index    : %d\n", m_data->typeIndex);
    os::printf("  slot index(id): %d\n", m_data->slotIndex);
    os::printf("  KP code       : %04d\n", m_data->partCode);
    os::printf("  firmnware rev : %04d\n", m_data->firmwareRevision);
    os::printf("  hardware rev  : %04d\n", m_data->hardwareRevision);
    ShowStatus();
}

void CSnmpModule::SetType(EModuleType type, int typeIndex)
{
    Store(&os::TSnmpModule::type, type);
    Store(&os::TSnmpModule::typeIndex, typeIndex);
}

void CSnmpModule::SetRevision(std::uint16_t partCode, std::uint16_t firmware, std::uint16_t hardware)
{
    Store(&os::TSnmpModule::partCode, partCode);
    Store(&os::TSnmpModule::firmwareRevision, firmware);
    Store(&os::TSnmpModule::hardwareRevision, hardware);
    // The part code is decimal and the revisions are the low bytes in hexadecimal: 123, 0x0105 and
    // 2 give "KP 0123  (FW 05 HW 02)". The temporary string lives until the end of the statement,
    // long enough for Store to copy the text.
    Store(&os::TSnmpModule::revision,
          os::format("KP %04d  (FW %02x HW %02x)", partCode, firmware & 0xFF, hardware & 0xFF).c_str());
}

void CSnmpModule::SetDescription(const char* slotText, const char* moduleText, int slotNumber)
{
    Store(&os::TSnmpModule::description1, slotText);
    Store(&os::TSnmpModule::description2, moduleText);
    Store(&os::TSnmpModule::slotNumber, slotNumber);
}

void CSnmpPowerSupply::SetData(os::TSnmpPowerSupply* data)
{
    m_data = data;
    Bind(&data->status, &data->statusInfo, os::sysSNMPText(data->statusInfoDesc));
}

void CSnmpPowerSupply::Init()
{
    InitStatus(Operational, kSupplyWarnings, kSupplyFaults);
}

void CSnmpPowerSupply::CalculateOperationalState()
{
    // Absence is tested first and hides the other bits in the status. With kAbsent and kFailed
    // together the status is Absent, yet the severity is still alarm because kFailed lies in
    // kSupplyFaults.
    ApplyRules(
        {{kAbsent, Absent}, {kSupplyUnknown, Unknown}, {kSupplyWarnings, Warning}, {kSupplyFaults, Failed}},
        Operational);
}

void CSnmpPowerSupply::NotifyStatus()
{
    const ESeverityLevel severity = PrepareNotification("CSnmpPowerSupply");
    for (int target = 0; Valid() && target < os::kSnmpTrapTargets; ++target) {
        os::sysSNMPSendPowerSupplyStatusChanged(target, severity, m_data->index, m_data->unit,
                                                m_data->description, m_data->status);
    }
}

void CSnmpPowerSupply::ShowData() const
{
    if (!Valid()) {
        return;
    }
    os::printf("CSnmpPowerSupply (this: 0x%08zx)\n", Address(this));
    os::printf("  data pointer  : 0x%08zx\n", Address(m_data));
    os::printf("  type          : %d\n", m_data->type);
    os::printf("  type index    : %d\n", m_data->typeIndex);
    ShowStatus();
}

void CSnmpPowerSupply::SetType(EPowerSupplyType type, int typeIndex)
{
    Store(&os::TSnmpPowerSupply::type, type);
    Store(&os::TSnmpPowerSupply::typeIndex, typeIndex);
}

void CSnmpFan::SetData(os::TSnmpFan* data)
{
    m_data = data;
    // No description is bound, so AppendStatusInfoDesc returns false for fans.
    Bind(&data->status, &data->statusInfo);
}

void CSnmpFan::Init()
{
    // The alarm mask is 0, so even a failed fan has no more than warning severity.
    InitStatus(Running, kUnreadable | kFailed, 0);
}

void CSnmpFan::CalculateOperationalState()
{
    // A fan that cannot be read is Unknown even if kFailed is set as well.
    ApplyRules({{kUnreadable, Unknown}, {kFailed, Failed}}, Running);
}

void CSnmpFan::ShowData() const
{
    if (!Valid()) {
        return;
    }
    os::printf("CSnmpFan (this: 0x%08zx)\n", Address(this));
    os::printf("  data pointer  : 0x%08zx)\n", Address(m_data));
    os::printf("  type          : %d)\n", m_data->type);
    os::printf("  type index    : %d)\n", m_data->typeIndex);
    os::printf("  status        : %08x)\n", m_data->status);
    os::printf("  statusInfo    : %08x)\n", m_data->statusInfo);
}

void CSnmpFan::SetType(EFanType type, int typeIndex)
{
    Store(&os::TSnmpFan::type, type);
    Store(&os::TSnmpFan::typeIndex, typeIndex);
}

void CSnmpFansOverall::NotifyStatus()
{
    // Keeps an entry without a record from sending a status of 0 to the targets.
    if (Valid()) {
        const ESeverityLevel severity = PrepareNotification("CSnmpFansOverall");
        SendToAllTargets(os::sysSNMPSendFanStatusChanged, severity, GetStatus());
    }
}

void CSnmpFansOverall::SetFansStatus()
{
    if (m_device != nullptr) {
        // Replaces the whole set of bits. The inherited rules interpret them, so the device must
        // deliver them in the meaning of kUnreadable and kFailed. Nothing is sent until
        // NotifyIfChanged is called.
        SetStatusInfo(m_device->GetOverallFanStatus());
    }
}

void CSnmpTemperatureSensor::SetData(os::TSnmpTemperatureSensor* data)
{
    m_data = data;
    Bind(&data->status, &data->statusInfo);
}

void CSnmpTemperatureSensor::Init()
{
    // Unlike a fan, a sensor can raise an alarm, through kTooHot.
    InitStatus(Normal, kUnreadable, kTooHot);
}

void CSnmpTemperatureSensor::CalculateOperationalState()
{
    // An unreadable sensor is Unknown whatever else is set: bits 0x3 give Unknown, though kTooHot
    // still makes the severity an alarm.
    ApplyRules({{kUnreadable, Unknown}, {kTooHot, Overheated}}, Normal);
}

void CSnmpTemperatureSensor::ShowData() const
{
    if (!Valid()) {
        return;
    }
    os::printf("CSnmpTemperatureSensor (this: 0x%08zx)\n", Address(this));
    os::printf("  data pointer  : 0x%08zx)\n", Address(m_data));
    os::printf("  type          : %d)\n", m_data->type);
    os::printf("  current value : %d)\n", m_data->value);
    os::printf("  threshold     : %d)\n", m_data->threshold);
    os::printf("  histerese     : %d)\n", m_data->hysteresis);
    os::printf("  status        : %08x)\n", m_data->status);
    os::printf("  statusInfo    : %08x)\n", m_data->statusInfo);
}

void CSnmpTemperatureOverall::NotifyStatus()
{
    if (Valid()) {
        const ESeverityLevel severity = PrepareNotification("CSnmpTemperatureOverall");
        SendToAllTargets(os::sysSNMPSendTempStatusChanged, severity, GetStatus());
    }
}

void CSnmpTemperatureOverall::SetTemperatureStatus()
{
    if (m_device != nullptr) {
        SetStatusInfo(m_device->GetOverallTemperatureStatus());
        // The value takes no part in change detection. A new maximum with the same status bits
        // causes no notification.
        SetValue(m_device->GetOverallTemperatureMaxValue());
    }
}

void CSnmpVideoTiming::SetData(os::TVideoTiming* data)
{
    m_data = data;
    Bind(&data->status, &data->statusInfo, os::sysSNMPText(data->statusInfoDesc));
}

void CSnmpVideoTiming::Init()
{
    constexpr std::uint8_t kFirstSource = 1;
    // The status begins as Unlocked and stays so until the first recalculation, which turns it
    // into Locked if no fault bit is set.
    InitStatus(Unlocked, kTimingFaults, 0);
    // Automatic has no row in kTimingCodes, so format and rate both start as "other".
    SetTimingData(Automatic);
    Store(&os::TVideoTiming::lockState, Unlocked);
    Store(&os::TVideoTiming::source, kFirstSource);
}

void CSnmpVideoTiming::CalculateOperationalState()
{
    ApplyRules({{kTimingFaults, Unlocked}}, Locked);
    // Mirrors the status, so it has to follow ApplyRules; otherwise the record would hold the
    // previous lock state.
    Store(&os::TVideoTiming::lockState, static_cast<std::uint8_t>(GetStatus()));
}

void CSnmpVideoTiming::NotifyStatus()
{
    if (!Valid()) {
        return;
    }
    // Must precede the sending below, which reads the status back from the record.
    CalculateOperationalState();
    if (NotifyDebug != 0) {
        os::printf("CSnmpVideoTiming::NotifyStatus (%d)\n", GetSeverity());
    }
    SendToAllTargets(os::sysSNMPSendReferenceStatusChanged, GetSeverity(), GetStatus());
}

void CSnmpVideoTiming::ShowData() const
{
    if (Valid()) {
        os::printf("CSnmpVideoTiming (this: 0x%08zx)\n", Address(this));
        os::printf("  data pointer  : 0x%08zx\n", Address(m_data));
        ShowStatus();
    }
}

void CSnmpVideoTiming::SetTimingData(EVideoStandard standard)
{
    // Keeps the "other" codes when the table has no row for the standard. Hd1080_25p, for example,
    // stores format 6 and rate 3.
    TimingCodes codes{standard, FormatOther, RateOther};
    for (const TimingCodes& known : kTimingCodes) {
        if (known.standard == standard) {
            codes = known;
        }
    }
    Store(&os::TVideoTiming::format, codes.format);
    Store(&os::TVideoTiming::rate, codes.rate);
}

void CSnmpNetworkIfc::Init()
{
    char address[os::INET_ADDR_LEN] = {};
    char gateway[os::INET_ADDR_LEN] = {};
    std::uint32_t mask = 0;
    os::sysIPAddressGet(address, 0);
    os::sysGatewayGet(gateway, 0);
    os::sysSubnetMaskGet(&mask, 0);

    // Init resets the type, so a caller that wants Ethernet has to set it afterwards.
    SetInterfaceType(Other);
    SetIPAddress(os::inet_addr(address));
    SetGatway(os::inet_addr(gateway));
    // inet_addr already returns network byte order; htonl brings the mask into the same order as
    // the two addresses.
    SetNetmask(htonl(mask));
}

void CSnmpNetworkIfc::ShowData() const
{
    if (!Valid()) {
        return;
    }
    os::printf("CSnmpNetworkIfc (this: 0x%08zx)\n", Address(this));
    os::printf("  data pointer  : 0x%08zx)\n", Address(m_data));
    os::printf("  ifc name      : %s)\n", m_data->name);
    os::printf("  ip address    : %08x)\n", m_data->address);
    os::printf("  netmask       : %08x)\n", m_data->netmask);
    os::printf("  gateway       : %08x)\n", m_data->gateway);
}

void CSnmpNetworkIfc::SetName(const char* name)
{
    // The strict comparison leaves room for the terminator, so a 16-byte field would take 15
    // characters. Unlike other texts, a long name is not cut, and the old one stays. The sizeof
    // does not evaluate m_data, so it may be null here.
    if (name != nullptr && std::strlen(name) < sizeof m_data->name) {
        Store(&os::TSnmpNetworkIfc::name, name);
    }
}

}  // namespace mixer
