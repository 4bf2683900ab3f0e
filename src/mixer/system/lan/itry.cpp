#include "mixer/system/lan/itry.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/messaging/ip_address.h"
#include "mixer/core/messaging/msg_box.h"
#include "mixer/hardware/options/sys_config.h"
#include "mixer/system/lan/device_table.h"
#include "mixer/system/lan/system_message.h"
#include "mixer/system/system.h"
#include "platform/board/identity.h"
#include "platform/board/status.h"
#include "platform/io/console.h"
#include "platform/kernel/clock.h"

namespace mixer {
namespace {

constexpr int kWindowsPerSecond = 5;

// Ends the window even if a flood of datagrams keeps the clock from being looked at.
constexpr int kMaxRounds = 5000;

}  // namespace

CITry::CITry() : m_windowTicks(static_cast<std::uint32_t>(os::sysClkRateGet() / kWindowsPerSecond))
{
    SetDebug(kDefaultDebugMask);
    CDeviceTable::GetInstance();
    CIPAddress::GetInstance();
}

bool CITry::OnShowState()
{
    const EthernetAddress& enet = m_myPersonality.ethernetAddr;
    const ByteSpan ip = BytesOf(m_myPersonality.ipAddr);
    os::print("******* CITry *******\nmyPersonality :\n");
    os::printf("  ethernetAddr  : %-2.2x %-2.2x %-2.2x %-2.2x %-2.2x %-2.2x\n", enet[0], enet[1], enet[2],
               enet[3], enet[4], enet[5]);
    os::printf("  internetAddr  : %d.%d.%d.%d\n", ip[0], ip[1], ip[2], ip[3]);
    os::printf("  devType       : 0x%-2.2x\n", m_myPersonality.deviceType);
    os::printf("  devNameLength : 0x%-2.2zx\n", GetMyNameLen());
    os::printf("  devName : \"%s\"\n", GetMyName().c_str());
    os::print("*********************\n");
    return true;
}

bool CITry::ITryStart()
{
    CDeviceTable* devices = CDeviceTable::GetInstance();
    devices->Clear();
    DetermineEnetAddress();
    m_myPersonality.ipAddr = CIPAddress::GetInstance()->MyShortAddress();
    DetermineTypeAndName();

    const bool opened = CMsgBox::GetInstance()->InitMsgBox() != os::ERROR;
    if (!opened) {
        SYSTEM_ERROR("   SYSTEM_ERROR");
        os::print("\n\rCITry :: ITryStart\n\rThe initialization of the message box fails.\n\r");
    }
    CIPAddress::GetInstance()->LanAddMulti(CIPAddress::MULTICAST);
    devices->IAmCommand(IAmOrigin::Myself, EncodeIdentity(m_myPersonality));
    return opened;
}

void CITry::ExecuteITryPhase()
{
    SendITry();
    Listen();
    if (m_conflict) {
        SYSTEM_ERROR("Address conflict. LAN Interface disabled!\n");
        os::sys596Init(0);
        return;
    }
    SendIAmReady();
    CDeviceTable::GetInstance()->StartPing();
}

void CITry::IAmRecvd(ByteSpan value)
{
    const std::optional<TDEVICE_INFO> other = DecodeAnnouncement(value);
    if (!other) {
        return;
    }
    if (other->ethernetAddr == m_myPersonality.ethernetAddr) {
        ReportConflict("ethernet");
    } else if (other->ipAddr == m_myPersonality.ipAddr) {
        ReportConflict("internet");
    }
}

void CITry::SendITry() const
{
    SendSystemMessage(Route::Multicast, AC_ABSOLUTE, SystemKeyword::ITry, EncodeIdentity(m_myPersonality));
}

void CITry::SendIAmReady()
{
    DetermineTypeAndName();
    Announce(SystemKeyword::IAmReady);
}

void CITry::DetermineEnetAddress()
{
    if (os::sysEnetAddrGet(0, m_myPersonality.ethernetAddr.data()) != os::OK) {
        SYSTEM_ERROR("   SYSTEM_ERROR");
        os::print("\n\rCITry :: DetermineEnetAddress\n\rCan't get the ethernet address.\n\r");
    }
}

void CITry::DetermineTypeAndName()
{
    const CSysConfig* config = CSysConfig::GetInstance();
    m_myPersonality.deviceType = static_cast<std::uint8_t>(config->GetMainframeType());

    const std::string_view name = CSystem::GetInstance()->GetDeviceName();
    if (!name.empty()) {
        m_myPersonality.SetName(name);
        return;
    }
    const int lastOctet = BytesOf(m_myPersonality.ipAddr).back();
    m_myPersonality.SetName(os::format("%s-%d", config->GetDeviceNameRoot(), lastOctet));
}

// The message box ignores the frame's own datagrams, so the device table is told directly.
void CITry::Announce(SystemKeyword keyword) const
{
    const std::vector<std::uint8_t> value = EncodeAnnouncement(m_myPersonality);
    SendSystemMessage(Route::Multicast, AC_ABSOLUTE, keyword, value);
    CDeviceTable::GetInstance()->IAmCommand(IAmOrigin::Myself, value);
}

void CITry::Listen() const
{
    const std::uint32_t start = os::tickGet();
    for (int round = 0; round < kMaxRounds && os::tickGet() - start < m_windowTicks; ++round) {
        if (CMessageBox::WaitForAMsg(1) > 0) {
            CMsgBox::GetInstance()->RecvMsgFromSocket();
        }
    }
}

void CITry::ReportConflict(const char* kind)
{
    SYSTEM_ERROR("   SYSTEM_ERROR");
    os::printf("\n\rCITry :: VerifyAddresses\n\r Address conflict : identical %s addresses.\n\r", kind);
    m_conflict = true;
    os::sysErrorBitSet(os::kErrorBitAddressConflict, 1);
}

}  // namespace mixer
