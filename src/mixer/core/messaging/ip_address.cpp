/*
 * Holds the addresses that the frame sends to and puts the message box's socket into their
 * multicast groups. The constructor reads the interface's address first, since the panel group is
 * made from it. It joins nothing: LanAddMulti and LanDelMulti do that through ChangeMembership,
 * which takes the group from the stored address. Joining therefore needs a message box with an
 * open socket and a group address that is already set.
 */
#include "mixer/core/messaging/ip_address.h"

#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/messaging/msg_box.h"
#include "platform/board/identity.h"
#include "platform/io/console.h"
#include "platform/net/interface.h"
#include "platform/net/socket.h"
#include "platform/shell/command.h"

namespace mixer {

std::uint8_t g_cMulticastTTL = 2;

namespace {

constexpr std::uint32_t kTraceGroups = 0x10;
constexpr std::uint32_t kFirstOctet = 0xFF;  // of an address in network order
constexpr std::uint32_t kPanelGroupOctet = 239;
constexpr std::uint32_t kLowestGroupOctet = 224;

int MessageBoxSocket()
{
    // Without a message box the result is no valid descriptor, so setsockopt fails and the join or
    // leave returns an error.
    const CMsgBox* box = CMsgBox::GetInstance();
    return box != nullptr ? box->SocketDescriptor() : os::ERROR;
}

void PrintLastError()
{
    os::printf("\nError: %s\n", os::errorText(os::errnoGet()));
}

void PrintAddress(const char* label, const sockaddr_in& address)
{
    const std::uint32_t host = ntohl(address.sin_addr.s_addr);
    const ByteSpan octets = BytesOf(address.sin_addr);
    os::printf("%-20.20s : s_fam=%04x s_port=%04x s_addr=%08x=<%d,%d,%d,%d>\n", label, address.sin_family,
               ntohs(address.sin_port), host, octets[0], octets[1], octets[2], octets[3]);
}

}  // namespace

CIPAddress::CIPAddress()
{
    SetDebug(kDefaultDebugMask);
    SetMyAddress();
    // On this return both group addresses keep 0, the value that SetPanelMulticastAddress takes as
    // no group to leave.
    if (MyShortAddress() == 0) {
        SYSTEM_ERROR("   SYSTEM_ERROR");
        os::print("CIPAddress::CIPAddress\nMy own address is undefined\n");
        return;
    }
    m_multicastAddr.sin_addr.s_addr = os::inet_addr(kIdentityGroup);
    m_panelMulticastAddr.sin_addr.s_addr = (MyShortAddress() & ~kFirstOctet) | kPanelGroupOctet;
}

bool CIPAddress::OnShowState()
{
    os::print("***CIPAdress***\n");
    PrintAddress("myAddr", m_myAddr);
    PrintAddress("myMFAddr", m_myMFAddr);
    PrintAddress("mySPAddr", m_mySPAddr);
    PrintAddress("multicastAddr", m_multicastAddr);
    PrintAddress("panelMulticastAddr", m_panelMulticastAddr);
    os::print("***************\n");
    return true;
}

void CIPAddress::SetPanelMulticastAddress(std::uint32_t address)
{
    // The old group must be left before the address is overwritten, because ChangeMembership reads
    // it from m_panelMulticastAddr.
    if (ShortPanelMulticastAddress() != 0) {
        LanDelMulti(PANEL_MULTICAST);
    }
    m_panelMulticastAddr.sin_addr.s_addr = address;
    LanAddMulti(PANEL_MULTICAST);
}

os::STATUS CIPAddress::LanAddMulti(Group which)
{
    // The time to live is set at every join, so a new g_cMulticastTTL does not reach the socket
    // before the next one. If it cannot be set, the group is not joined.
    if (os::setsockopt(MessageBoxSocket(), IPPROTO_IP, IP_MULTICAST_TTL, &g_cMulticastTTL,
                       sizeof(g_cMulticastTTL)) != os::OK) {
        PrintLastError();
        Trace("\nTTL-Option ADD error");
        return os::ERROR;
    }
    Trace("\nTTL option added successful");

    const os::STATUS status = ChangeMembership(IP_ADD_MEMBERSHIP, which);
    if (status != os::OK) {
        PrintLastError();
    }
    TraceMembership(which, status == os::OK ? "added successful " : "add failed");
    return status;
}

os::STATUS CIPAddress::LanDelMulti(Group which)
{
    const os::STATUS status = ChangeMembership(IP_DROP_MEMBERSHIP, which);
    TraceMembership(which, status == os::OK ? "deleted successful" : "delete error");
    return status;
}

bool CIPAddress::IsAMulticastAddress(std::uint32_t address)
{
    return (address & kFirstOctet) >= kLowestGroupOctet;
}

void CIPAddress::SetMyAddress()
{
    char text[os::INET_ADDR_LEN] = "";
    // When the interface query fails, inet_aton is skipped and the address keeps its 0, which the
    // constructor tests.
    if (os::ifAddrGet(os::sysNetworkIfcGet(), text) != os::OK ||
        os::inet_aton(text, &m_myAddr.sin_addr) != os::OK) {
        SYSTEM_ERROR("   SYSTEM_ERROR");
        os::print("CIPAddress::SetMyAddress\nCan't get the own IP address.\n");
    }
}

os::STATUS CIPAddress::ChangeMembership(int option, Group which) const
{
    ip_mreq request{};
    request.imr_multiaddr = (which == MULTICAST ? m_multicastAddr : m_panelMulticastAddr).sin_addr;
    // INADDR_ANY leaves the choice of interface to the network stack.
    request.imr_interface.s_addr = INADDR_ANY;
    return os::setsockopt(MessageBoxSocket(), IPPROTO_IP, option, &request, sizeof(request));
}

void CIPAddress::TraceMembership(Group which, const char* outcome) const
{
    const char* label = which == MULTICAST ? "MULTICAST" : "PANEL_MULTICAST";
    const std::string group =
        os::DottedAddress(which == MULTICAST ? ShortMulticastAddress() : ShortPanelMulticastAddress());
    Trace(os::format("\nMulticastAddr %s=%s %s", label, group.c_str(), outcome).c_str());
}

void CIPAddress::Trace(const char* text) const
{
    if (Debugs(kTraceGroups) && m_debugLevel > 2) {
        DebugPrint("%s", text);
    }
}

SHELL_VARIABLE(g_cMulticastTTL,
               "time to live of multicast datagrams, from the next start of the application");

}  // namespace mixer
