// The panel of the real-frame tests, against a frame that is no more than a socket of the host: what the
// panel hears of a start depends on how its sockets give the datagrams back, not on the frame.
#include "mixer/system/system_keywords.h"
#include "support/frame_process.h"
#include "support/mixer/host_panel.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <unistd.h>

#include <poll.h>

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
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
    void ToPanel(const std::string& panel, const Message& message) const
    {
        SendTo(inet_addr(panel.c_str()), message);
    }

private:
    void SendTo(std::uint32_t address, const Message& message) const
    {
        const Bytes run = Encode(message);
        const Bytes datagram = Pack(U16(static_cast<int>(run.size())), run);
        const sockaddr_in to{AF_INET, htons(kStandInPort), {address}, {}};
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

// Hears what a panel sends to the frame's address, and does what the test says with each datagram.
class ReadAnswerer
{
public:
    using Reply = std::function<void(int datagram)>;

    ReadAnswerer(const std::string& address, Reply reply) : m_reply(std::move(reply))
    {
        const int on = 1;
        setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
        const sockaddr_in local{AF_INET, htons(TestPanel::kPanelPort), {inet_addr(address.c_str())}, {}};
        EXPECT_EQ(bind(m_fd, reinterpret_cast<const sockaddr*>(&local), sizeof(local)), 0);
        m_thread = std::thread([this] {
            for (int datagram = 0; m_running;) {
                pollfd ready{m_fd, POLLIN, 0};
                std::array<std::uint8_t, 2000> buffer{};
                if (poll(&ready, 1, 20) == 1 && recv(m_fd, buffer.data(), buffer.size(), 0) > 0) {
                    m_reply(datagram++);
                }
            }
        });
    }
    ~ReadAnswerer()
    {
        m_running = false;
        m_thread.join();
        close(m_fd);
    }
    ReadAnswerer(const ReadAnswerer&) = delete;
    ReadAnswerer& operator=(const ReadAnswerer&) = delete;

private:
    Reply m_reply;
    int m_fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    std::atomic<bool> m_running = true;
    std::thread m_thread;
};

// Feedback of an older value that the group brings late, an answer that was waiting before the read was
// sent, and the answer to an earlier read that came after that read was given up: none of them answers the
// read, only what the frame sends back to the panel after it.
TEST(HostPanel, AReadTakesOnlyTheAnswerThatTheFrameSendsBackToItAfterTheRead)
{
    const std::string frameAddress = FrameProcess::UniqueAddress(0);
    const std::string panelAddress = FrameProcess::UniqueAddress(1);
    const GroupSender frame(frameAddress);
    const Target program{0x01, 0x01, 0x01};
    const auto answer = [&](int source) { return Message{ArgClass::Answer, program, Pack(source)}; };
    const ReadAnswerer answerer(frameAddress, [&](int datagram) {
        if (datagram == 1) {
            frame.ToPanel(panelAddress, answer(3));  // the late answer to the read that was given up
            frame.ToPanelGroup(answer(3));
            frame.ToPanel(panelAddress, answer(5));
        } else if (datagram == 2) {
            frame.ToPanelGroup(answer(4));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            frame.ToPanel(panelAddress, answer(6));
        }
    });

    HostPanel panel(panelAddress, frameAddress, kStandInPort);
    EXPECT_FALSE(panel.Read(program, {}, 300));
    const std::optional<Message> first = panel.Read(program);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->As(), 5);
    frame.ToPanelGroup(answer(2));
    frame.ToPanel(panelAddress, answer(2));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::optional<Message> second = panel.Read(program);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->As(), 6);
}

}  // namespace
}  // namespace mixer
