// A panel on the host's own sockets against the `frame` program, on real time.
#include "mixer/system/environment/environment_keywords.h"
#include "mixer/system/system_keywords.h"
#include "support/frame_process.h"
#include "support/mixer/frame_test.h"

#include <arpa/inet.h>
#include <poll.h>
#include <unistd.h>

#include <deque>

namespace mixer {
namespace {

using namespace test;

constexpr Target System(SystemKeyword keyword)
{
    return {kSystemObject, keyword};
}

class HostPanel
{
public:
    HostPanel(const std::string& address, const std::string& frame)
        : m_address(inet_addr(address.c_str())), m_frame(inet_addr(frame.c_str()))
    {
        Open(m_address, TestPanel::kPanelPort);
        Open(m_address, TestPanel::kPingPort);
        for (const std::uint32_t group : {inet_addr("239.0.0.0"), (m_frame & ~0xFFU) | 239U}) {
            const ip_mreq request{{group}, {m_address}};
            EXPECT_EQ(setsockopt(Open(group, TestPanel::kPanelPort), IPPROTO_IP, IP_ADD_MEMBERSHIP, &request,
                                 sizeof(request)),
                      0);
        }
    }

    ~HostPanel()
    {
        for (const pollfd& socket : m_sockets) {
            close(socket.fd);
        }
    }

    std::uint32_t Address() const { return m_address; }

    void Send(const Message& message) const
    {
        SendTo({AF_INET, htons(TestPanel::kPanelPort), {m_frame}}, message);
    }

    // Answers pings meanwhile.
    std::optional<Message> Await(Target target)
    {
        const std::time_t deadline = std::time(nullptr) + ChildProcess::kPatienceMs / 1000;
        while (!m_inbox.empty() || (Receive() && std::time(nullptr) < deadline)) {
            if (m_inbox.empty()) {
                continue;
            }
            const Message message = m_inbox.front();
            m_inbox.pop_front();
            if (message.target == target) {
                return message;
            }
        }
        return std::nullopt;
    }

    // A silent panel hears the pings, but does not answer them.
    void SetSilent(bool silent) { m_silent = silent; }
    int PingsSeen() const { return m_pingsSeen; }
    // Waits for the next datagram; false when none came in time.
    bool Listen() { return Receive(); }

    // In any order; what else arrives meanwhile is passed over.
    bool AwaitAll(std::vector<Target> targets)
    {
        const std::time_t deadline = std::time(nullptr) + ChildProcess::kPatienceMs / 1000;
        while (!targets.empty() && Receive() && std::time(nullptr) < deadline) {
            for (; !m_inbox.empty(); m_inbox.pop_front()) {
                std::erase(targets, m_inbox.front().target);
            }
        }
        return targets.empty();
    }

private:
    int Open(std::uint32_t address, std::uint16_t port)
    {
        const int fd = socket(AF_INET, SOCK_DGRAM, 0);
        const int on = 1;
        const sockaddr_in local{AF_INET, htons(port), {address}};
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
        EXPECT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof(local)), 0);
        m_sockets.push_back({fd, POLLIN});
        return fd;
    }

    void SendTo(const sockaddr_in& to, const Message& message) const
    {
        const Bytes run = Encode(message);
        const Bytes datagram = Pack(U16(static_cast<int>(run.size())), run);
        sendto(m_sockets.front().fd, datagram.data(), datagram.size(), 0,
               reinterpret_cast<const sockaddr*>(&to), sizeof(to));
    }

    bool Receive()
    {
        if (poll(m_sockets.data(), m_sockets.size(), ChildProcess::kPatienceMs) <= 0) {
            return false;
        }
        const int fd = std::ranges::find_if(m_sockets, &pollfd::revents)->fd;
        std::array<std::uint8_t, 2000> buffer{};
        sockaddr_in from{};
        socklen_t fromSize = sizeof(from);
        const auto size =
            recvfrom(fd, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &fromSize);
        if (size < 2 || from.sin_addr.s_addr != m_frame) {
            return true;
        }
        for (const Message& message : Decode(ByteSpan(buffer).subspan(2, size - 2))) {
            const bool ping = message.target == System(SystemKeyword::DDPing);
            m_pingsSeen += ping ? 1 : 0;
            if (ping && !m_silent) {
                SendTo(from,
                       {ArgClass::Event, message.target, Pack(message.As<std::uint16_t>(), m_address, 0)});
            }
            m_inbox.push_back(message);
        }
        return true;
    }

    std::uint32_t m_address = 0;
    std::uint32_t m_frame = 0;
    std::vector<pollfd> m_sockets;
    std::deque<Message> m_inbox;
    bool m_silent = false;
    int m_pingsSeen = 0;
};

TEST(RealPanel, HearsTheStartConnectsGetsFeedbackAndStaysUntilItFallsSilent)
{
    const TemporaryFolder root;
    const std::string frameAddress = FrameProcess::UniqueAddress(0);
    const std::string panelAddress = FrameProcess::UniqueAddress(1);
    HostPanel panel(panelAddress, frameAddress);
    FrameProcess frame(root.Path(), frameAddress);
    ASSERT_TRUE(frame.WaitUntilReady()) << frame.Output();
    for (const SystemKeyword keyword :
         {SystemKeyword::ITry, SystemKeyword::IAmReady, SystemKeyword::Reinit}) {
        ASSERT_TRUE(panel.Await(System(keyword))) << System(keyword);
    }

    const Bytes identity = Pack(panel.Address(), TestPanel::kControlPanel, "REAL");
    panel.Send({ArgClass::Absolute, System(SystemKeyword::IAmReady),
                Pack(2, 0x50, panel.Address(), identity, inet_addr(frameAddress.c_str()), U32(0), 0)});
    ASSERT_TRUE(panel.Await(System(SystemKeyword::DDPing)));
    panel.Send({ArgClass::Absolute, System(SystemKeyword::ConnectMF), identity});
    ASSERT_TRUE(panel.Await(System(SystemKeyword::ConnectMFAck)));
    panel.Send({ArgClass::Event, System(SystemKeyword::PanelToNormalOperation)});
    ASSERT_TRUE(panel.Await(System(SystemKeyword::BoardSerialNumber)));
    // The application table, the asynchronous inputs and the range of the first and the last aux bus.
    EXPECT_TRUE(panel.AwaitAll({{0x22, 2, 17}, {0x22, 0x11, 1}, {0x10, 1, 15}, {0x10, 48, 15}}));

    const Target phase{kEnvironmentObject, EnvironmentKeyword::GenlockPhase};
    panel.Send({ArgClass::Absolute, phase, Pack(I16(321))});
    EXPECT_EQ(panel.Await(phase).value().As<std::int16_t>(), 321);

    // Two unanswered pings would now be enough.
    frame.Shell("DevtabSetPongThreshold 2");
    for (int ping = 0; ping < 3; ++ping) {
        ASSERT_TRUE(panel.Await(System(SystemKeyword::DDPing)));
    }
    EXPECT_THAT(frame.Shell("DevtabShow"), testing::HasSubstr(panelAddress + " "));

    // Silent, it is dropped after six pings; quicker ones save time.
    frame.Shell("DevtabSetPongThreshold 6");
    frame.Shell("DevtabSetPingInterval 3");
    const int answered = panel.PingsSeen();
    panel.SetSilent(true);
    while (frame.Shell("DevtabShow").find(panelAddress + " ") != std::string::npos && panel.Listen()) {
    }
    EXPECT_THAT(frame.Shell("DevtabShow"), testing::Not(testing::HasSubstr(panelAddress + " ")));
    EXPECT_EQ(panel.PingsSeen() - answered, 6);
    EXPECT_EQ(frame.Stop(), 0);
}

}  // namespace
}  // namespace mixer
