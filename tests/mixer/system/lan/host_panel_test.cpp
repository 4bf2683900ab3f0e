// The panel of the real-frame tests, against a frame that is no more than a socket of the host: what the
// panel hears of a start depends on how its sockets give the datagrams back, not on the frame.
#include "mixer/system/system_keywords.h"
#include "support/frame_process.h"
#include "support/mixer/host_panel.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace mixer {
namespace {

using namespace test;

constexpr Target System(SystemKeyword keyword)
{
    return {kSystemObject, keyword};
}

// Not the port of the frames: the real frames that other tests run on this machine must not hear the
// stand-in.
constexpr std::uint16_t kStandInPort = TestPanel::kPanelPort + 0x100;

// Sends from the frame's address to the groups that a frame's panels listen to.
class GroupSender
{
public:
    explicit GroupSender(const std::string& address) : m_address(inet_addr(address.c_str()))
    {
        const sockaddr_in local{AF_INET, 0, {m_address}, {}};
        EXPECT_EQ(bind(m_fd, reinterpret_cast<const sockaddr*>(&local), sizeof(local)), 0);
        const in_addr interface {
            m_address
        };
        EXPECT_EQ(setsockopt(m_fd, IPPROTO_IP, IP_MULTICAST_IF, &interface, sizeof(interface)), 0);
    }
    ~GroupSender() { close(m_fd); }
    GroupSender(const GroupSender&) = delete;
    GroupSender& operator=(const GroupSender&) = delete;

    void ToIdentityGroup(const Message& message) const { SendTo(inet_addr("239.0.0.0"), message); }
    void ToPanelGroup(const Message& message) const { SendTo((m_address & ~0xFFU) | 239U, message); }

private:
    void SendTo(std::uint32_t group, const Message& message) const
    {
        const Bytes run = Encode(message);
        const Bytes datagram = Pack(U16(static_cast<int>(run.size())), run);
        const sockaddr_in to{AF_INET, htons(kStandInPort), {group}, {}};
        EXPECT_EQ(sendto(m_fd, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                         sizeof(to)),
                  static_cast<ssize_t>(datagram.size()));
    }

    std::uint32_t m_address = 0;
    int m_fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
};

// A test that is slow to look, on a loaded machine, finds the whole start waiting: the ITry and the Reinit
// are read together, before the IAmReady that the frame sent between them.
TEST(HostPanel, HearsAStartThatWaitsWholeInItsSocketsAndNotOneThatLacksItsReinit)
{
    const std::string frameAddress = FrameProcess::UniqueAddress(0);
    const GroupSender frame(frameAddress);
    const auto settle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(100)); };

    HostPanel late(FrameProcess::UniqueAddress(1), frameAddress, kStandInPort);
    frame.ToIdentityGroup({ArgClass::Absolute, System(SystemKeyword::ITry)});
    frame.ToIdentityGroup({ArgClass::Absolute, System(SystemKeyword::IAmReady)});
    frame.ToPanelGroup({ArgClass::Event, System(SystemKeyword::Reinit)});
    settle();
    EXPECT_TRUE(late.HearStart(2'000));

    HostPanel unfinished(FrameProcess::UniqueAddress(2), frameAddress, kStandInPort);
    frame.ToIdentityGroup({ArgClass::Absolute, System(SystemKeyword::ITry)});
    frame.ToIdentityGroup({ArgClass::Absolute, System(SystemKeyword::IAmReady)});
    settle();
    EXPECT_FALSE(unfinished.HearStart(300));
}

}  // namespace
}  // namespace mixer
