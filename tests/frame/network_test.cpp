// The program on real sockets, against other people's clients and servers.

#include "support/frame_process.h"
#include "support/platform_test.h"

#include <gmock/gmock.h>

#include <arpa/inet.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <pwd.h>
#include <sstream>
#include <unistd.h>

namespace test {
namespace {

using testing::HasSubstr;

// Edge cases of TFTP's default 512-byte blocks, where a block that is not full ends a transfer: 0
// is one empty block, 512 is a full block and then an empty one, and 100,000 is 195 full blocks
// and a last one of 160 bytes.
constexpr std::size_t kSizes[] = {0, 512, 100'000};

std::string Pattern(std::size_t size)
{
    // The product alone repeats after 256 bytes, which would make all full blocks equal. Adding
    // the block number tells them apart: byte 0 is 0, while byte 512 is 6656 + 1, which is 1 in 8
    // bits. A lost, doubled or swapped block therefore shows. The block number itself wraps after
    // 131,072 bytes, beyond the largest size.
    std::string bytes(size, '\0');
    for (std::size_t index = 0; index < size; ++index)
        bytes[index] = static_cast<char>(index * 13 + index / 512);
    return bytes;
}

// A missing file must not pass for an empty one.
std::string HostFileOrMissing(const std::string& path)
{
    return std::filesystem::exists(path) ? HostFile(path) : "(missing)";
}

constexpr int kCurlSeconds = 50;

class NetworkTest : public testing::Test
{
protected:
    std::string InFolder(const std::string& name) const { return m_folder.Path() + "/" + name; }

    // Between "/flash3/file" and the server at the other address.
    std::string Transfer(FrameProcess& frame, const std::string& command, const std::string& remote) const
    {
        // The arguments keep this order in both directions, as in tftpGet "address", "file512",
        // "/flash3/file". The caller finds the command's result in the returned text, as "value =
        // 0" or "value = -1".
        return frame.Shell(command + " \"" + m_otherAddress + "\", \"" + remote + "\", \"/flash3/file\"");
    }

    TemporaryFolder m_folder;
    std::string m_address = FrameProcess::UniqueAddress();
    std::string m_otherAddress = FrameProcess::UniqueAddress(1);
};

TEST_F(NetworkTest, CurlGetsAndPutsFiles)
{
    FrameProcess frame(InFolder("root"), m_address, {"--tftp-port", "16969"});
    ASSERT_TRUE(frame.WaitUntilReady()) << frame.Output();
    frame.Shell("tftpdDirectoryAdd \"/flash3\"");

    const std::string server = "tftp://" + m_address + ":16969";
    for (const std::size_t size : kSizes) {
        std::ofstream(InFolder("sent"), std::ios::binary) << Pattern(size);
        EXPECT_EQ(Curl({"--upload-file", InFolder("sent"), server + "/flash3/file"}, kCurlSeconds), 0)
            << size;
        EXPECT_TRUE(HostFileOrMissing(InFolder("root/flash3/file")) == Pattern(size)) << size;
        // Curl drops the first slash of a TFTP path, so the upload above names flash3/file and
        // this download /flash3/file. The server has to take both forms.
        EXPECT_EQ(Curl({"--output", InFolder("fetched"), server + "//flash3/file"}, kCurlSeconds), 0) << size;
        EXPECT_TRUE(HostFileOrMissing(InFolder("fetched")) == Pattern(size)) << size;
    }
    // Without --path-as-is curl would resolve the two dots itself, and the server would never see
    // a name that climbs out of the folder it was given.
    EXPECT_NE(Curl({"--path-as-is", server + "/flash3/../flash/version.txt"}, kCurlSeconds), 0);
}

// This server only hands files out, and only on the well-known port.
TEST_F(NetworkTest, ClientFetchesFromDnsmasq)
{
    std::filesystem::create_directory(InFolder("served"));
    // The server stays in the foreground as this test's child, ignores the machine's own
    // configuration, has its DNS side switched off by port 0, and binds the one address instead of
    // the wildcard.
    ChildProcess server({"/usr/sbin/dnsmasq", "--no-daemon", "--conf-file=/dev/null", "--port=0",
                         "--enable-tftp", "--tftp-root=" + InFolder("served"), "--bind-interfaces",
                         "--listen-address=" + m_otherAddress});
    // The skip is for ordinary users. With root's rights the test goes on even if the server did
    // not come up, and then fails at the transfers.
    if (!server.WaitFor("TFTP root is") && geteuid() != 0)
        GTEST_SKIP() << "port 69 needs privileges: " << server.Output();

    FrameProcess frame(InFolder("root"), m_address, {"--tftp-peer-port", "69"});
    ASSERT_TRUE(frame.WaitUntilReady()) << frame.Output();
    // Each size under a name of its own: the server shares an open file among the transfers of one name, and
    // the last acknowledgement of the size before may reach it after the next request.
    for (const std::size_t size : kSizes) {
        const std::string name = "file" + std::to_string(size);
        std::ofstream(InFolder("served/" + name), std::ios::binary) << Pattern(size);
        EXPECT_THAT(Transfer(frame, "tftpGet", name), HasSubstr("value = 0")) << server.Output();
        EXPECT_TRUE(HostFileOrMissing(InFolder("root/flash3/file")) == Pattern(size)) << size;
    }
    EXPECT_THAT(Transfer(frame, "tftpGet", "missing"), HasSubstr("value = -1"));
}

// The set-up unpacks this server into the build folder instead of installing it, which would start it as a
// service on every interface. A continuous-integration run must have it.
TEST_F(NetworkTest, ClientSendsToAndFetchesFromAtftpd)
{
    const std::string program = TEST_ATFTPD;
    if (!std::filesystem::exists(program)) {
        if (std::getenv("CI") != nullptr)
            FAIL() << program << " is missing: scripts/setup --test-servers unpacks it";
        GTEST_SKIP() << program << " is missing: scripts/setup --test-servers unpacks it";
    }
    std::filesystem::create_directory(InFolder("served"));
    const std::string owner = std::string(getpwuid(getuid())->pw_name) + "." + getgrgid(getgid())->gr_name;
    // The server stays a child of the test, and its log goes to standard output, where the wait
    // below looks for the word. It runs under the user and group of the test, which own the served
    // folder.
    ChildProcess server({program, "--daemon", "--no-fork", "--logfile", "-", "--user", owner, "--port",
                         "6969", "--bind-address", m_otherAddress, InFolder("served")});
    ASSERT_TRUE(server.WaitFor("started")) << server.Output();

    FrameProcess frame(InFolder("root"), m_address);
    ASSERT_TRUE(frame.WaitUntilReady()) << frame.Output();
    for (const std::size_t size : kSizes) {
        const std::string name = "file" + std::to_string(size);
        std::ofstream(InFolder("root/flash3/file"), std::ios::binary) << Pattern(size);
        EXPECT_THAT(Transfer(frame, "tftpPut", name), HasSubstr("value = 0"));
        // Without this removal the file just sent would still be there, and a fetch that wrote
        // nothing would pass the comparison.
        frame.Shell("rm \"/flash3/file\"");
        EXPECT_THAT(Transfer(frame, "tftpGet", name), HasSubstr("value = 0"));
        EXPECT_TRUE(HostFileOrMissing(InFolder("root/flash3/file")) == Pattern(size)) << size;
    }
}

TEST_F(NetworkTest, TwoFramesRunSideBySideAndExchangeFiles)
{
    FrameProcess first(InFolder("first"), m_address);
    FrameProcess second(InFolder("second"), m_otherAddress);
    ASSERT_TRUE(first.WaitUntilReady() && second.WaitUntilReady()) << first.Output() << second.Output();
    second.Shell("tftpdDirectoryAdd \"/flash3\"");

    for (const std::size_t size : kSizes) {
        // Written straight into the first frame's root on the host; the result is likewise read
        // from the second's root, so neither shell takes part in the check.
        std::ofstream(InFolder("first/flash3/file"), std::ios::binary) << Pattern(size);
        EXPECT_THAT(Transfer(first, "tftpPut", "/flash3/copy"), HasSubstr("value = 0"));
        EXPECT_TRUE(HostFileOrMissing(InFolder("second/flash3/copy")) == Pattern(size)) << size;
    }
    EXPECT_EQ(first.Stop(), 0);
    EXPECT_EQ(second.Stop(), 0);
}

TEST_F(NetworkTest, BusyPortIsRefusedInOneLine)
{
    for (const std::uint16_t port : {6969, 0xB41C}) {
        // Takes the UDP port at the frame's address before the frame starts. One port is held in
        // each round, and the refusal must name that one, in decimal: 0xB41C is expected as 46108.
        const int holder = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const sockaddr_in address{AF_INET, htons(port), {::inet_addr(m_address.c_str())}};
        ASSERT_EQ(::bind(holder, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);

        FrameProcess frame(InFolder("root"), m_address);
        EXPECT_EQ(frame.Wait(), 1);
        EXPECT_THAT(frame.Output(), testing::MatchesRegex("frame: cannot listen on [0-9.]*:" +
                                                          std::to_string(port) + "[^\n]*\n"));
        ::close(holder);
    }
}

}  // namespace
}  // namespace test
