// Sockets behave alike on the in-memory LAN and on the host's, so most cases run on both.

#include "platform/board/identity.h"
#include "platform/io/io.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/task.h"
#include "platform/net/interface.h"
#include "platform/net/socket.h"
#include "platform/sim/lan_peer.h"
#include "support/frame_process.h"
#include "support/platform_test.h"

#include <cerrno>
#include <vector>

namespace test {
namespace {

constexpr std::uint16_t kPort = 0xB41C;
// Ticks to wait for something that should arrive, five seconds at 50 ticks a second. A receive
// returns as soon as there is data, so only a failure costs the full time.
constexpr int kPatience = 250;

TEST(InetTest, TakesOnlyFourDecimalOctets)
{
    // The result is in network byte order, so on a little-endian machine the first octet is the
    // lowest byte: 192 is 0xC0 and 23 is 0x17.
    EXPECT_EQ(os::inet_addr("192.168.4.23"), 0x1704A8C0U);
    // A leading zero does not mean octal: 010 is ten, 0x0A, and not eight. Three digits are the
    // limit, so 0004 is refused below.
    EXPECT_EQ(os::inet_addr("010.0.0.1"), 0x0100000AU);
    for (const char* text : {"", "1.2.3", "1.2.3.4.", "1.2.3.256", "1..3.4", "0x7f.0.0.1", " 1.2.3.4",
                             "1.2.3.4 x", "1.2.3.0004", "-1.2.3.4", "host"})
        EXPECT_EQ(os::inet_addr(text), os::kInvalidAddress) << text;

    // The network part follows the old address classes: one octet for 10, two for 172.16 and three
    // for 192.168.
    for (const auto& [address, network] :
         {std::pair{"10.1.2.3", "10.0.0.0"}, {"172.16.2.3", "172.16.0.0"}, {"192.168.2.3", "192.168.2.0"}}) {
        char text[os::INET_ADDR_LEN];
        os::inet_netof_string(address, text);
        EXPECT_STREQ(text, network);
    }
}

class SocketTest : public PlatformTest, public testing::WithParamInterface<os::ClockMode>
{
protected:
    SocketTest()
    {
        // The clock mode also picks the network: the virtual clock goes with the LAN in memory,
        // the real one with the host's.
        m_config.clock = GetParam();
        m_config.address = FrameProcess::UniqueAddress();
    }

    static int Open(std::uint16_t port)
    {
        const int fd = os::socket(AF_INET, SOCK_DGRAM, 0);
        // EXPECT and not ASSERT, which returns no value and so cannot be used in a function that
        // returns one. The caller gets the descriptor even when the bind failed.
        EXPECT_EQ(os::bind(fd, os::SocketAddress(INADDR_ANY, port)), os::OK);
        return fd;
    }

    static int Send(int fd, const std::string& text, std::uint32_t address, std::uint16_t port = kPort)
    {
        // No terminator is sent, so the returned count is the length of the text.
        return os::sendto(fd, text.data(), text.size(), os::SocketAddress(address, port));
    }

    // "text from address", or nothing.
    static std::string Receive(int fd, int ticks = kPatience)
    {
        // Takes at most 15 bytes, and the zeroed sixteenth ends the string, so a longer datagram
        // comes back cut. After a failure the caller can still read errno.
        char text[16] = {};
        sockaddr_in from{};
        if (os::recvfrom(fd, text, sizeof(text) - 1, &from, ticks) < 0)
            return {};
        return std::string(text) + " from " + os::DottedAddress(from.sin_addr.s_addr);
    }

    static os::STATUS Membership(int fd, int option, std::uint32_t group)
    {
        // Naming no interface leaves the choice of one to the network stack.
        const ip_mreq request{{group}, {INADDR_ANY}};
        return os::setsockopt(fd, IPPROTO_IP, option, &request, sizeof(request));
    }

    // As the panel group is formed, which also keeps tests that run side by side apart.
    static std::uint32_t Group() { return (os::ifAddress() & ~0xFFU) | 239; }
};

// A member also hears what it sends to the group itself, under its own address. After leaving it
// may still send there but hears nothing, and leaving twice is an error.
TEST_P(SocketTest, HearsItsGroupsFromItsOwnAddress)
{
    const int fd = Open(kPort);
    ASSERT_EQ(Membership(fd, IP_ADD_MEMBERSHIP, Group()), os::OK);
    EXPECT_EQ(Send(fd, "joined", Group()), 6);
    EXPECT_EQ(Receive(fd), "joined from " + m_config.address);

    ASSERT_EQ(Membership(fd, IP_DROP_MEMBERSHIP, Group()), os::OK);
    Send(fd, "left", Group());
    EXPECT_EQ(Receive(fd, 3), "");
    EXPECT_EQ(errno, EWOULDBLOCK);
    EXPECT_EQ(Membership(fd, IP_DROP_MEMBERSHIP, Group()), os::ERROR);
}

TEST_P(SocketTest, BroadcastNeedsPermissionButNoRoute)
{
    const auto port = static_cast<std::uint16_t>(20000 + ntohl(os::ifAddress()) % 10000);
    const int fd = Open(port);
    EXPECT_EQ(Send(fd, "all", INADDR_BROADCAST, port), os::ERROR);

    const int on = 1;
    os::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof(on));
    EXPECT_EQ(Send(fd, "all", INADDR_BROADCAST, port), 3);
    EXPECT_EQ(Receive(fd), "all from " + m_config.address);
}

TEST_P(SocketTest, SelectAndPendingSizeSeeOneDatagramAtATime)
{
    // This socket just sends and gets nothing, so select must leave it out of the ready set.
    const int quiet = Open(kPort + 1);
    const int fd = Open(kPort);
    Send(quiet, "more than the buffer holds", os::ifAddress());
    Send(quiet, "next", os::ifAddress());

    os::SocketSet ready;
    ready.set(quiet).set(fd);
    ASSERT_EQ(os::select(ready, kPatience), 1);
    EXPECT_TRUE(ready[fd] && !ready[quiet]);

    int pending = 0;
    os::ioctl(fd, os::FIONREAD, &pending);
    // The size of the first datagram alone, not the 30 bytes of both.
    EXPECT_EQ(pending, 26);
    // The receive cuts the text at 15 bytes and drops the rest, so the next one starts with the
    // second datagram.
    EXPECT_EQ(Receive(fd), "more than the b from " + m_config.address);
    EXPECT_EQ(Receive(fd), "next from " + m_config.address);
    EXPECT_EQ(os::select(ready, 0), 0);
}

// More than the host hands over at once, among them one of the largest size and an empty one: each arrives
// whole, in the order sent, with its sender.
TEST_P(SocketTest, AFloodArrivesWholeAndInOrder)
{
    const int from = Open(kPort + 1);
    const int fd = Open(kPort);
    constexpr int kDatagrams = 70;
    constexpr std::size_t kLarge = 60000;
    const auto bytesOf = [](int index) {
        // Datagram 40 is the large one, 41 is empty and the others have 1 to 7 bytes. Each is
        // filled with its index, so a swapped or mixed one shows in its content as well as its
        // size.
        const std::size_t size = index == 40 ? kLarge : index == 41 ? 0 : 1 + index % 7;
        return std::vector<std::uint8_t>(size, static_cast<std::uint8_t>(index));
    };
    // All are sent before the first is read, so the receiving side has to hold the whole flood.
    for (int index = 0; index < kDatagrams; ++index) {
        const std::vector<std::uint8_t> bytes = bytesOf(index);
        ASSERT_EQ(os::sendto(from, bytes.data(), bytes.size(), os::SocketAddress(os::ifAddress(), kPort)),
                  static_cast<int>(bytes.size()));
    }
    // One byte more than the largest, so that a datagram that arrived too long would show in its
    // size.
    std::vector<std::uint8_t> buffer(kLarge + 1);
    for (int index = 0; index < kDatagrams; ++index) {
        sockaddr_in sender{};
        const int size = os::recvfrom(fd, buffer.data(), buffer.size(), &sender, kPatience);
        // A size of 0 is a valid arrival here, and a failure would be negative, so the empty
        // datagram is told from a time-out.
        ASSERT_EQ(size, static_cast<int>(bytesOf(index).size())) << "datagram " << index;
        EXPECT_EQ(std::vector(buffer.begin(), buffer.begin() + size), bytesOf(index)) << "datagram " << index;
        EXPECT_EQ(ntohs(sender.sin_port), kPort + 1);
    }
    EXPECT_EQ(Receive(fd, 3), "");
}

TEST_P(SocketTest, ClosingFreesThePortAndTheTaskThatWaits)
{
    const int fd = Open(kPort);
    const int second = os::socket(AF_INET, SOCK_DGRAM, 0);
    EXPECT_EQ(os::bind(second, os::SocketAddress(INADDR_ANY, kPort)), os::ERROR);
    EXPECT_EQ(errno, EADDRINUSE);

    int error = 0;
    // The reader is more urgent than the test, so it already waits when the socket is closed and
    // has noted its error when close returns. It copies errno itself because each task has its
    // own.
    os::taskSpawn("tReader", 100, 0, 0, [&] {
        Receive(fd, os::WAIT_FOREVER);
        error = errno;
    });
    os::close(fd);
    EXPECT_EQ(error, ESHUTDOWN);
    EXPECT_EQ(os::bind(second, os::SocketAddress(INADDR_ANY, kPort)), os::OK);
}

TEST_P(SocketTest, SocketsFollowANewAddressAndFallSilentWithTheController)
{
    const int fd = Open(kPort);
    // Worked out before the move, because Group() follows the current address and would name
    // another group afterwards.
    const std::uint32_t group = Group();
    const std::string moved = FrameProcess::UniqueAddress(1);
    Membership(fd, IP_ADD_MEMBERSHIP, group);
    ASSERT_EQ(os::sysIPAddressSet(moved.c_str(), os::AddressScope::Interface), os::OK);
    Send(fd, "moved", group);
    // The membership outlasts the change of address, and the socket sends from the new one without
    // being opened again.
    EXPECT_EQ(Receive(fd), "moved from " + moved);

    os::sys596Init(0);
    // With the controller down the send still reports its four bytes, but nothing arrives.
    EXPECT_EQ(Send(fd, "down", os::ifAddress()), 4);
    EXPECT_EQ(Receive(fd, 3), "");
}

INSTANTIATE_TEST_SUITE_P(, SocketTest, testing::Values(os::ClockMode::Virtual, os::ClockMode::Real),
                         [](const auto& info) {
                             return info.param == os::ClockMode::Real ? "Host" : "Memory";
                         });

using MemoryLanTest = PlatformTest;

// The wait is measured in ticks at both rates. Seven ticks at 60 a second are about 116.7 ms, so
// rounding to whole milliseconds on the way could miss the count by one.
TEST_F(MemoryLanTest, SelectWaitsTheGivenTicksAtAnyClockRate)
{
    const int fd = os::socket(AF_INET, SOCK_DGRAM, 0);
    for (const int rate : {50, 60}) {
        os::sysClkRateAnnounce(rate);
        // A fresh set for each round, since select changes the one it is given.
        os::SocketSet ready;
        const std::uint32_t start = os::tickGet();
        EXPECT_EQ(os::select(ready.set(fd), 7), 0);
        EXPECT_EQ(os::tickGet() - start, 7U) << rate;
    }
}

}  // namespace
}  // namespace test
