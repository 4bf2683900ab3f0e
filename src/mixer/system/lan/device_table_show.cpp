// The lists and the self test that the shell offers.
#include "mixer/system/lan/device_table.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/system/lan/system_message.h"
#include "platform/io/console.h"
#include "platform/kernel/clock.h"
#include "platform/net/inet.h"
#include "platform/shell/command.h"

#include <iterator>

namespace mixer {
namespace {

using os::DottedAddress;

constexpr char kRule[] = "\n---------------------------------------------------------------";
constexpr char kMyselfUnknown[] = "\nNo information about myself...";

constexpr int kTestDevices = 70;
constexpr int kTestPongRounds = 10;
constexpr int kTestAnnounceSeconds = 10;
constexpr int kTestPingSeconds = 120;
constexpr int kTestMyselfEvery = 8;

void WaitSeconds(int seconds)
{
    os::taskDelay(seconds * os::sysClkRateGet());
}

// In a range that is reserved for documentation.
std::uint32_t TestAddress(int number)
{
    return os::inet_addr(os::format("192.0.2.%d", number + 1).c_str());
}

TDEVICE_INFO TestDevice(int number)
{
    static constexpr std::uint8_t kTypes[] = {0x00, 0x01, 0x10, 0x11, 0x12, 0x20, 0x30, 0x31, 0x40};
    const std::uint32_t myself = TestAddress(number - number % kTestMyselfEvery);
    TDEVICE_INFO device{.ethernetAddr = {0x02, 0, 0, 0, 0, static_cast<std::uint8_t>(number)},
                        .ipAddr = TestAddress(number),
                        .connected = myself,
                        .attached = myself,
                        .deviceType = kTypes[static_cast<std::size_t>(number) % std::size(kTypes)]};
    device.SetName(os::format("test-dev%d", number));
    return device;
}

}  // namespace

bool CDeviceTable::OnShowState()
{
    os::print(kRule);
    Show(kShowConnections);
    os::print("\nFor information on EthernetAddresses call DevtabShow 0."
              "\nFor information on Ping Statistics   call DevtabShow 10.");
    os::print(kRule);
    return true;
}

void CDeviceTable::Show(int mode) const
{
    const Secured secured(*this);
    ShowSupervision();
    const bool statistics = mode == kShowPingStatistics;
    if (statistics) {
        os::print(m_myselfKnown ? "\nPing statistics of " + DottedAddress(m_myself.ipAddr) : kMyselfUnknown);
        os::print("\n=======================================\n");
        PrintShowHeader(mode);
    } else {
        os::print("\nNetwork Device Table\n====================\n");
        PrintShowHeader(mode);
        if (m_myselfKnown) {
            PrintDevInfo(m_myself, mode);
        } else {
            os::print(kMyselfUnknown);
        }
    }
    for (const TTABLE_ENTRY& entry : m_entries) {
        if (entry.valid && statistics) {
            PrintPingStat(entry);
        } else if (entry.valid) {
            PrintDevInfo(entry.device, mode);
        }
    }
    os::print("\n");
}

void CDeviceTable::ShowSupervision() const
{
    os::print("\nDevice Table:\n=============");
    os::printf("\nAllocated: %zu, known Devices: %d", m_entries.size(), KnownDevices());
    os::printf("\nPingableHosts: %d", PingableHosts());
    os::print(m_startPing ? "\nstartPing was received. " : "\nstartPing was NOT received. ");
    os::print(m_pingDisabled ? "Pinging is currently DISABLED." : "Pinging is currently enabled.");
    if (IAmControlPanel() && m_myself.attached != 0 &&
        (m_sidePanelWrongConnected || m_sidePanelWrongAttached)) {
        ShowWrongSidePanel();
    }
    if (m_iTryCycles > 0) {
        os::printf("\nsent T_TRY %d times.", m_iTryCycles);
    }
    if (m_maxFailedPosts != 0) {
        os::printf("\nmsgQSend failed max. %u times. Last errno=%#x", m_maxFailedPosts, m_postErrno);
    }
    if (m_fastPongErrno != 0 || m_fastPongNoBuffers != 0 || m_pingNoBuffers != 0 || m_iTryErrno != 0) {
        os::printf("\nFastPongSocket: errno=%#x, ENOBUFs=%d;PingSocket: ENOBUFS=%d; I_TRY: errno=%#x ",
                   m_fastPongErrno, m_fastPongNoBuffers, m_pingNoBuffers, m_iTryErrno);
    }
}

void CDeviceTable::ShowWrongSidePanel() const
{
    os::printf("\nsidePanelWrongConnected = %x \t sidePanelWrongAttached  = %x", m_sidePanelWrongConnected,
               m_sidePanelWrongAttached);
    if (!m_sidePanelWrongAttached) {
        return;
    }
    os::printf("\nCP-atteched addr = %s\n", DottedAddress(m_myself.ipAddr).c_str());
    if (const TTABLE_ENTRY* sidePanel = FindEntry(m_myself.attached)) {
        os::printf("SP-attached addr = %s\n", DottedAddress(sidePanel->device.attached).c_str());
    } else {
        os::print("theSP = 0\n");
    }
}

void CDeviceTable::PrintShowHeader(int mode) const
{
    if (mode == kShowEthernet) {
        os::print("\n C  IPAddress----- EnetAddress------ DevType----- DevName--------");
    } else if (mode == kShowConnections) {
        os::printf("\n %c %15s %10s %3s %15s %15s %s", ' ', "IP Addr", "Type", "App", "Connected", "Attached",
                   "Name");
    } else if (mode == kShowPingStatistics) {
        os::printf("\n %15s %12s %12s %12s errno", "IP Addr", "sentPings", "rcvdPongs", "wait time");
    }
}

void CDeviceTable::PrintDevInfo(const TDEVICE_INFO& device, int mode) const
{
    os::printf("\n %c %15s ", ConnectionMark(device), DottedAddress(device.ipAddr).c_str());
    if (mode == kShowConnections) {
        os::printf("%10s %3d %15s %15s %s", DeviceTypeName(device), device.application,
                   DottedAddress(device.connected).c_str(), DottedAddress(device.attached).c_str(),
                   device.Name().c_str());
        return;
    }
    const EthernetAddress& enet = device.ethernetAddr;
    os::printf("%2X:%2X:%2X:%2X:%2X:%2X %10s %s", enet[0], enet[1], enet[2], enet[3], enet[4], enet[5],
               DeviceTypeName(device), device.Name().c_str());
}

void CDeviceTable::PrintPingStat(const TTABLE_ENTRY& entry) const
{
    os::printf("\n %15s %12d %12d %12d %#x%s", DottedAddress(entry.device.ipAddr).c_str(), entry.sentPings,
               entry.rcvdPongs, static_cast<int>(entry.ticks), entry.sendErrno,
               entry.awaitingPong ? " wait" : "");
}

char CDeviceTable::ConnectionMark(const TDEVICE_INFO& device) const
{
    if (IsMyself(device.ipAddr)) {
        return '*';
    }
    if (!IsPartner(device)) {
        return ' ';
    }
    return IAmControlPanel() && device.ipAddr != m_myself.connected ? '#' : '>';
}

void CDeviceTable::ClassTest(int debugLevel)
{
    SetDebugLevel(static_cast<unsigned>(debugLevel));
    m_loopback = true;
    for (int number = 0; number < kTestDevices; ++number) {
        const TDEVICE_INFO device = TestDevice(number);
        IAmCommand(number % kTestMyselfEvery == 0 ? IAmOrigin::Myself : IAmOrigin::IAm,
                   EncodeAnnouncement(device));
        WaitSeconds(kTestAnnounceSeconds);
        os::printf("\n%s device %x exists%s", __func__, device.ipAddr,
                   DeviceExists(device.ipAddr) ? "" : " NOT");
        Show(kShowConnections);
    }

    StartPing();
    WaitSeconds(kTestPingSeconds);
    Show(kShowPingStatistics);

    for (int round = 0; round < kTestPongRounds; ++round) {
        // The last pong comes from a device that has never announced itself.
        for (int number = 0; number <= kTestDevices; ++number) {
            PongCommand(BytesOf(PingValue{.sequence = m_sequence, .sender = TestAddress(number)}));
            WaitSeconds(1);
        }
        Show(kShowPingStatistics);
        WaitSeconds(kTestPingSeconds);
    }
    m_loopback = false;
}

namespace {

// Runs `action` on the table, unless the application is not up.
template <typename Action>
void WithTable(Action action)
{
    if (CDeviceTable* table = CDeviceTable::FindInstance()) {
        action(*table);
    }
}

void DevtabShow(int mode)
{
    WithTable([=](CDeviceTable& table) { table.Show(mode); });
}

void DevtabSetPingInterval(int interval)
{
    WithTable([=](CDeviceTable& table) { table.SetPingInterval(interval); });
}

void DevtabSetPongThreshold(int threshold)
{
    WithTable([=](CDeviceTable& table) { table.SetPongThreshold(threshold); });
}

void ShowFamily(const char* heading, GenericDeviceType type)
{
    os::printf("\n Show %s:\n", heading);
    WithTable([=](CDeviceTable& table) {
        TDEVICE_INFO device;
        for (unsigned index = 0; table.GetNextDevice(device, type, index);) {
            table.PrintDevInfo(device, CDeviceTable::kShowEthernet);
        }
    });
    os::print("\n");
}

void DevtabShowEbox()
{
    ShowFamily("Ebox", GenericDeviceType::Ebox);
}

void DevtabShowCP()
{
    ShowFamily("CP", GenericDeviceType::ControlPanel);
}

void DevtabShowSP()
{
    ShowFamily("SP", GenericDeviceType::SidePanel);
}

// Waits for a semaphore first, which leaves time to attach a debugger. So it must run in a task of its own.
void DevtabTest(int debugLevel)
{
    constexpr unsigned kLevelBefore = 1;
    constexpr unsigned kLevelAfter = 3;
    WithTable([=](CDeviceTable& table) {
        const os::SEM_ID mySem = os::semBCreate(os::SEM_Q_PRIORITY, os::SEM_EMPTY);
        if (mySem == nullptr) {
            SYSTEM_ERROR("semBCreate failed");
            return;
        }
        const auto handle = reinterpret_cast<os::Arg>(mySem);
        os::printf(" my SEM_ID = %td", handle);
        table.SetDebugLevel(kLevelBefore);
        os::printf("\nDevtabTest wait to give mySem = %td", handle);
        os::semTake(mySem, os::WAIT_FOREVER);
        os::semDelete(mySem);
        table.ClassTest(debugLevel);
        table.SetDebugLevel(kLevelAfter);
    });
}

}  // namespace

SHELL_COMMAND(DevtabShow,
              "[mode]  list the devices on the LAN: 0 addresses, 1 connections, 10 ping statistics");
SHELL_COMMAND(DevtabSetPingInterval, "tenths  set the time between pings; 0 stops them");
SHELL_COMMAND(DevtabSetPongThreshold, "count  unanswered pings after which a device is dropped; 0 never");
SHELL_COMMAND(DevtabShowEbox, "list the mainframes of the first family");
SHELL_COMMAND(DevtabShowCP, "list the control panels");
SHELL_COMMAND(DevtabShowSP, "list the side panels");
SHELL_COMMAND(DevtabTest, "level  fill the device table with made-up devices, once its semaphore is given");

}  // namespace mixer
