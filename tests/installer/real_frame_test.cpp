// A whole installation in the real program: host sockets, a copy straight into the folder, a real reset.

#include "master.h"
#include "support/frame_process.h"

#include <arpa/inet.h>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace test {
namespace {

// Does over the host's UDP sockets what InstallerTest does on the simulated LAN, with the same
// Message encoding. It waits in real time, since there is no clock to run.
class HostMaster
{
public:
    HostMaster(const std::string& own, const std::string& frame)
        : m_own{AF_INET, htons(0xB49B), {::inet_addr(own.c_str())}}, m_frame{AF_INET,
                                                                             htons(0xB49A),
                                                                             {::inet_addr(frame.c_str())}}
    {
        // Without a time limit recv would block for good when the frame stays silent. With it recv
        // fails after 30 seconds and Ask returns an empty message of type 0.
        const timeval patience{30, 0};
        ::setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof(patience));
        EXPECT_EQ(::bind(m_socket, reinterpret_cast<const sockaddr*>(&m_own), sizeof(m_own)), 0);
    }
    ~HostMaster() { ::close(m_socket); }

    void Send(int command, const Bytes& parameters)
    {
        const Bytes datagram = Message{kCommand, command, parameters}.Encode(m_own.sin_addr.s_addr);
        ::sendto(m_socket, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&m_frame),
                 sizeof(m_frame));
    }

    Message Ask(int command, const Bytes& parameters = {})
    {
        Send(command, parameters);
        for (Bytes datagram(168); ::recv(m_socket, datagram.data(), datagram.size(), 0) > 0;) {
            const Message message = Message::Decode(datagram);
            // Other messages are skipped, and each one starts the 30 seconds again. An error ends
            // the wait whatever command caused it, so callers check the type or the parameters.
            if (message.command == command + 128 || message.type == kError)
                return message;
        }
        return {};
    }

private:
    int m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in m_own;
    sockaddr_in m_frame;
};

TEST(RealFrameTest, SeesTheApplicationAndClearsItsState)
{
    const TemporaryFolder root;
    FrameProcess frame(root.Path(), FrameProcess::UniqueAddress());
    ASSERT_TRUE(frame.WaitUntilReady()) << frame.Output();
    // The master needs an address of its own, apart from the frame's, as both are on the same
    // host.
    HostMaster master(FrameProcess::UniqueAddress(1), FrameProcess::UniqueAddress());
    frame.Shell("taskDelay 5");  // the check task's first look
    EXPECT_EQ(master.Ask(1).parameters, (Bytes{1, 0}));

    // Success is not answered, so an error would arrive ahead of the next reply.
    master.Send(7, {0, 0x03, 0, 0});
    EXPECT_EQ(master.Ask(65).type, kReply);
    EXPECT_EQ(frame.Stop(), 0);
}

TEST(RealFrameTest, InstallsAndRestartsFromTheOtherPartition)
{
    const TemporaryFolder root;
    FrameProcess frame(root.Path(), FrameProcess::UniqueAddress());
    ASSERT_TRUE(frame.WaitUntilReady()) << frame.Output();
    HostMaster master(FrameProcess::UniqueAddress(1), FrameProcess::UniqueAddress());
    master.Send(49, Terminated("Studio 2"));

    // The frame names the partition by its own path, which lies below the root folder on the host.
    const std::string folder = root.Path() + master.Ask(67, {0, 0, 0, 0, 101, 0, 0}).Text(0);
    ASSERT_TRUE(folder.ends_with("/flash2"));
    // The running software serves as the new one; new.txt, added next, is what tells the two
    // partitions apart.
    std::filesystem::copy(root.Path() + "/flash1", folder, std::filesystem::copy_options::recursive);
    // The temporary stream is closed at the end of this statement, so the file has its full size
    // when find lists it.
    std::ofstream(folder + "/new.txt") << "new";
    // The folder is passed as $0 and not pasted into the command, so its characters need no
    // escaping. Each line holds size and relative path, as in FileList.
    ChildProcess list({"sh", "-c", "cd \"$0\" && find . -type f -printf '%s %P\\n' > filelist.dat", folder});
    ASSERT_EQ(list.Wait(), 0);
    ASSERT_EQ(master.Ask(68, {2}).parameters, Bytes{0});

    master.Send(6, {2});
    // The reset restarts the program, so nothing may be asked until it is ready again.
    ASSERT_TRUE(frame.WaitUntilReady()) << frame.Output();
    const Message info = master.Ask(3);
    EXPECT_EQ(info.Number(12, 2), 2);
    // The name was set before the installation, so it must have come along to the second
    // partition.
    EXPECT_EQ(info.Text(48), "Studio 2");
    EXPECT_TRUE(std::filesystem::exists(root.Path() + "/flash/new.txt"));
    EXPECT_EQ(frame.Stop(), 0);
}

}  // namespace
}  // namespace test
