// The addresses that the frame sends to: its own, the group on which all devices introduce themselves, and
// the group on which its panels get their feedback. All carry the panel protocol's port. Any task reads them;
// only the command task changes them.
#pragma once

#include "mixer/base/singleton.h"
#include "mixer/core/objects/object.h"
#include "platform/net/inet.h"

#include <cstdint>

namespace mixer {

inline constexpr std::uint16_t JX48_PORT = 0xB41C;
inline constexpr char kIdentityGroup[] = "239.0.0.0";

// The time to live of the message box's multicast datagrams, taken over when a group is joined.
extern std::uint8_t g_cMulticastTTL;

class CIPAddress : public CObject, public Singleton<CIPAddress>
{
public:
    enum Group
    {
        MULTICAST = 1,
        PANEL_MULTICAST = 2
    };

    CIPAddress();

    const char* GetName() const override { return "IPADDR"; }
    bool OnShowState() override;

    sockaddr_in MyLongAddress() const { return m_myAddr; }
    sockaddr_in MyLongMFAddress() const { return m_myMFAddr; }
    sockaddr_in MyLongSPAddress() const { return m_mySPAddr; }
    sockaddr_in LongMulticastAddress() const { return m_multicastAddr; }
    sockaddr_in LongPanelMulticastAddress() const { return m_panelMulticastAddr; }

    // The short form is the four address bytes alone, in network order.
    std::uint32_t MyShortAddress() const { return m_myAddr.sin_addr.s_addr; }
    std::uint32_t MyShortMFAddress() const { return m_myMFAddr.sin_addr.s_addr; }
    std::uint32_t MyShortSPAddress() const { return m_mySPAddr.sin_addr.s_addr; }
    std::uint32_t ShortMulticastAddress() const { return m_multicastAddr.sin_addr.s_addr; }
    std::uint32_t ShortPanelMulticastAddress() const { return m_panelMulticastAddr.sin_addr.s_addr; }

    void SetMyMFAddress(std::uint32_t address) { m_myMFAddr.sin_addr.s_addr = address; }
    void SetMySPAddress(std::uint32_t address) { m_mySPAddr.sin_addr.s_addr = address; }
    // Leaves the old group and joins the new one.
    void SetPanelMulticastAddress(std::uint32_t address);

    // Join and leave a group on the message box's socket.
    os::STATUS LanAddMulti(Group which);
    os::STATUS LanDelMulti(Group which);

    // True from a first octet of 224 on.
    static bool IsAMulticastAddress(std::uint32_t address);

private:
    void SetMyAddress();
    os::STATUS ChangeMembership(int option, Group which) const;
    void TraceMembership(Group which, const char* outcome) const;
    void Trace(const char* text) const;

    sockaddr_in m_myAddr = os::SocketAddress(0, JX48_PORT);
    sockaddr_in m_myMFAddr = m_myAddr;
    sockaddr_in m_mySPAddr = m_myAddr;
    sockaddr_in m_multicastAddr = m_myAddr;
    sockaddr_in m_panelMulticastAddr = m_myAddr;
};

}  // namespace mixer
