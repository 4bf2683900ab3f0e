#include "mixer/system/diagnosis/diagnose_base_mainframe.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/objects/operation_phase.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/hardware/frame/mainframe_hardware.h"
#include "mixer/hardware/options/sys_config.h"
#include "mixer/hardware/snmp/snmp_device.h"
#include "platform/board/status.h"
#include "platform/io/console.h"
#include "platform/io/stream.h"
#include "platform/shell/command.h"

namespace mixer {
namespace {

// The boards need this long to settle after a start.
constexpr int kStartDelayTicks = 750;
constexpr int kPassPeriodTicks = 500;

// The rack types of the rest of the product family.
constexpr int kRack12RU4ME = 0;
constexpr int kRack7RU2ME = 1;
constexpr int kRack7RU4ME = 2;
constexpr int kRack7RU2MEVariant = 3;
constexpr int kRack4RU2ME = 16;
constexpr int kRack8RU4ME = 17;

int s_PrintDiag = 0;

void PrintErrorFile()
{
    const os::UniqueFile file(os::fopen(CDiagnoseBase::s_errorFileName, "r"));
    std::array<char, 128> line{};
    while (file != nullptr && std::fgets(line.data(), line.size(), file.get()) != nullptr) {
        os::print(line.data());
    }
}

}  // namespace

SHELL_VARIABLE(s_PrintDiag, "not 0: print the findings of each diagnosis pass");

CDiagnoseBaseMainframe::CDiagnoseBaseMainframe() : m_hardware(CMainframeHardware::FindInstance()) {}

void CDiagnoseBaseMainframe::DiagnoseTask()
{
    PassStartBarrier();
    const CSysConfig* pSysConfig = CSysConfig::FindInstance();
    const int rackType =
        ASSERT_TEXT(pSysConfig != nullptr, "pSysConfig != NULL") ? pSysConfig->GetMfRackType() : eRackUnknown;
    RegisterSnmpComponents();
    os::taskDelay(kStartDelayTicks);

    for (;;) {
        os::taskDelay(kPassPeriodTicks);
        if (operationPhase > OP_INIT) {
            RunPass(rackType);
        }
    }
}

void CDiagnoseBaseMainframe::RegisterSnmpComponents()
{
    CSnmpDevice* device = CSnmpDevice::GetInstance();
    if (!device->CheckCompatibility()) {
        os::print("WARNING: SNMP agent not available or SNMP data compatibitlity problem!\n");
        os::print("         -> components are not monitored.\n");
        return;
    }
    device->SetDeviceStatus(CSnmpDevice::DeviceStarting);
    if (m_hardware != nullptr) {
        m_hardware->SNMPRegisterComponents();
    }
}

void CDiagnoseBaseMainframe::RunPass(int rackType)
{
    // Switched off, the checks still write their file and keep the SNMP components up to date.
    _TDiagErrorCount count = DiagnoseRack(rackType);
    if (ptEnvDiagnose->DiagnosisEnable == 0) {
        count = {};
    }
    os::sysAssertAlarm(count.fatalErrors > 0 ? 1 : 0);
    PublishCounts(count);
    if (m_hardware != nullptr) {
        ServeSnmp();
    }
    if (s_PrintDiag != 0) {
        PrintErrorFile();
    }
}

_TDiagErrorCount CDiagnoseBaseMainframe::DiagnoseRack(int rackType)
{
    _TDiagErrorCount count;
    switch (rackType) {
    case kRack12RU4ME:
        DiagnoseRackType12RU4ME(count);
        break;
    case kRack7RU2ME:
    case kRack7RU2MEVariant:
        DiagnoseRackType7RU2ME(count);
        break;
    case kRack7RU4ME:
        DiagnoseRackType7RU4ME(count);
        break;
    case eRack2RU1ME:
        DiagnoseRackType2RU1ME(count);
        break;
    case eRack3RU2ME:
        DiagnoseRackType3RU2ME(count);
        break;
    case kRack4RU2ME:
        DiagnoseRackType4RU2ME(count);
        break;
    case kRack8RU4ME:
        DiagnoseRackType8RU4ME(count);
        break;
    default:
        break;
    }
    return count;
}

void CDiagnoseBaseMainframe::PublishCounts(const _TDiagErrorCount& count)
{
    const VideoLock lock;
    m_ownCounts = {static_cast<std::uint16_t>(count.errors), static_cast<std::uint16_t>(count.fatalErrors)};
    SetFeedbackBit(DiagnoseKeyword::Diagnostics);
}

void CDiagnoseBaseMainframe::ServeSnmp()
{
    {
        const VideoLock lock;
        CheckAndReadTrapTargets();
    }
    m_hardware->SNMPWatch();
    m_hardware->SNMPCheckNotifications();
}

void CDiagnoseBaseMainframe::CheckError(std::FILE* file, bool found, std::uint32_t disableBit,
                                        _TDiagErrorCount& count, bool fatal, const char* text) const
{
    if (!found || (ptEnvDiagnose->DiagnosisDisableMask & disableBit) != 0) {
        return;
    }
    ++count.errors;
    if (fatal) {
        ++count.fatalErrors;
    }
    os::fprintf(file, "%s\r\n", text);
}

}  // namespace mixer
