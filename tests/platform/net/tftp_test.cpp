/*
 * Exercises the platform's TFTP server and client over a simulated LAN. TftpPeer stands at the
 * other end for both: its Put and Get talk to the server, while Copy runs os::tftpCopy against the
 * files that the peer holds. The fixture publishes a RAM disk folder and a Device, whose call log
 * and settable failures show how a transfer ended. The last test sends mutated packets to both
 * sides and then repeats the plain round trip, to see that nothing stayed broken.
 */
#include "platform/io/channel.h"
#include "platform/io/directory.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/task.h"
#include "platform/net/tftp.h"
#include "support/fuzz.h"
#include "support/platform_test.h"
#include "support/tftp_peer.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace test {
namespace {

constexpr int kNotFound = 1;
constexpr int kAccessViolation = 2;

// The term index * 7 repeats every 256 bytes, so by itself it would make all 512-byte blocks
// alike. Adding index / 512 shifts each block by one: byte 0 is 0, byte 512 is 3585, which is 1 in
// a char. A block that is lost, doubled or swapped therefore changes the contents.
std::string Pattern(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t index = 0; index < size; ++index)
        bytes[index] = static_cast<char>(index * 7 + index / 512);
    return bytes;
}

// Delivers a hundred bytes at a time, and notes how it is left.
class Device : public os::Channel
{
public:
    int Read(void* buffer, std::size_t size) override
    {
        // What is read is also erased, so the next call goes on from there, and an empty string
        // gives 0, the end of the file.
        const std::size_t count = contents.copy(static_cast<char*>(buffer), std::min<std::size_t>(size, 100));
        contents.erase(0, count);
        return static_cast<int>(count);
    }

    int Write(const void*, std::size_t size) override
    {
        if (writeError == 0) {
            return static_cast<int>(size);
        }
        // The text is optional: without it the server has errno alone to choose its answer from.
        // errno is set last, so that the call before it cannot disturb the value.
        if (!writeReason.empty()) {
            os::taskFailureTextSet(writeReason.c_str());
        }
        errno = writeError;
        return -1;
    }

    int Ioctl(int request, os::Arg) override
    {
        // The server asks every file that it opens whether it is a directory: that leaves it as it is.
        if (request == os::FIOFSTATGET) {
            return os::ERROR;
        }
        // The log keeps the order of the calls, with a space after each, so a test can compare the
        // whole sequence with one string such as "abort close ".
        calls += request == os::FIOABORT ? "abort " : "other ";
        return os::OK;
    }

    os::STATUS Close() override
    {
        calls += "close ";
        return closeResult;
    }

    std::string contents;
    std::string calls;
    os::STATUS closeResult = os::OK;
    int writeError = 0;  // refuses every block with this errno
    std::string writeReason;
};

class TftpTest : public PlatformTest
{
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        os::mkdir("/ramdisk/open");
        os::tftpdDirectoryAdd("/ramdisk/open");
        // Whatever the name or mode, an open gives the one shared Device, so a test can prepare it
        // beforehand and inspect it after the transfer has closed it.
        os::channelDeviceAdd("/device", [this](const char*, int) { return m_device; });
        os::tftpdDirectoryAdd("/device");
    }

    // The first letter of the command chooses the mode: "get" writes the local file, anything else
    // reads it. The descriptor closes when the function returns, after tftpCopy has given its
    // result.
    static os::STATUS Copy(const char* command, const char* remote, const char* local)
    {
        const os::UniqueFd file(os::open(local, command[0] == 'g' ? O_WRONLY | O_CREAT : O_RDONLY));
        return os::tftpCopy("127.0.0.1", 0, remote, command, "binary", file.Get());
    }

    // The contents go to the server and back, then from the client to the peer and back. The order
    // matters: each step uses the file that the step before it stored, and a failed first Put ends
    // the function at once.
    void ExpectAllFourWays(const std::string& contents)
    {
        SCOPED_TRACE(contents.size());
        ASSERT_TRUE(m_peer.Put("/ramdisk/open/file", contents));
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing up to 100,000 bytes.
        EXPECT_TRUE(m_peer.Get("/ramdisk/open/file") == contents);
        EXPECT_EQ(Copy("put", "remote", "/ramdisk/open/file"), os::OK);
        EXPECT_TRUE(m_peer.files["remote"] == contents);
        EXPECT_EQ(Copy("get", "remote", "/ramdisk/copy"), os::OK);
        EXPECT_TRUE(ReadFile("/ramdisk/copy") == contents);
    }

    TftpPeer m_peer;
    std::shared_ptr<Device> m_device = std::make_shared<Device>();
};

TEST_F(TftpTest, MovesFilesOfEverySizeAllFourWays)
{
    // A block of less than 512 bytes ends a transfer. So 513 bytes need a second block of one
    // byte, 512 need an empty second block, and 0 need one empty block. The sizes fall, so each
    // file replaces a longer one and a leftover tail would show.
    for (const std::size_t size : {100'000, 513, 512, 511, 0})
        ExpectAllFourWays(Pattern(size));
}

TEST_F(TftpTest, RepeatsWhatIsLost)
{
    // The peer repeats nothing unasked, so the answer to its last block has to get through.
    int count = 0;
    // Every third datagram from the frame is lost; those from the peer don't count. 3000 bytes are
    // five full blocks and one of 440, so {0, 4, 0, 6} is the acknowledgement of the last block.
    // It is let through even when it is the third.
    os::sim::SetLanLoss([&](const os::sim::Datagram& datagram) {
        return datagram.from.address == os::sim::FrameAddress() && ++count % 3 == 0 &&
               datagram.bytes != std::vector<std::uint8_t>{0, 4, 0, 6};
    });
    ExpectAllFourWays(Pattern(3000));
}

TEST_F(TftpTest, ServesOnlyWhatIsPublished)
{
    WriteFile("/ramdisk/secret", "secret");
    WriteFile("/ramdisk/open/file", "open");
    EXPECT_EQ(m_peer.Get("ramdisk/open/file"), "open");

    // These are a file beside the published folder, and ways out of the folder with either kind of
    // slash. The Put matters as much as the Get: the secret is read afterwards to see that it was
    // not changed.
    for (const char* name : {"/ramdisk/secret", "/ramdisk/open/../secret", "ramdisk/open/..\\secret", ""}) {
        EXPECT_FALSE(m_peer.Get(name)) << name;
        EXPECT_EQ(m_peer.errorCode, kAccessViolation) << name;
        EXPECT_FALSE(m_peer.Put(name, "changed")) << name;
    }
    EXPECT_EQ(ReadFile("/ramdisk/secret"), "secret");

    EXPECT_FALSE(m_peer.Get("/ramdisk/open/missing"));
    EXPECT_EQ(m_peer.errorCode, kNotFound);
    os::tftpdDirectoryRemove("/ramdisk/open");
    EXPECT_FALSE(m_peer.Get("/ramdisk/open/file"));
}

TEST_F(TftpTest, RefusesADirectoryWithTheReason)
{
    os::mkdir("/ramdisk/open/folder");
    for (const char* name : {"/ramdisk/open", "/ramdisk/open/folder"}) {
        EXPECT_FALSE(m_peer.Get(name)) << name;
        EXPECT_EQ(m_peer.errorText, "Is a directory") << name;
        EXPECT_FALSE(m_peer.Put(name, "changed")) << name;
        EXPECT_EQ(m_peer.errorText, "Is a directory") << name;
    }
    EXPECT_TRUE(os::isDirectory("/ramdisk/open/folder"));
}

TEST_F(TftpTest, FillsEachBlockAcrossShortReads)
{
    // The device gives 100 bytes at a time. If the server sent such a short read as a block, the
    // peer would take it for the end of the file, so it has to go on reading until it has 512
    // bytes or the device gives none.
    m_device->contents = Pattern(1500);
    EXPECT_TRUE(m_peer.Get("/device") == Pattern(1500));
}

// Abort has to come before close, because close alone would look to the device like a complete
// file. The three cases are a break while the server receives, a break while the client receives,
// and silence.
TEST_F(TftpTest, BrokenTransferIsMarkedBeforeTheDeviceCloses)
{
    m_peer.BreakAfterBlocks(2);
    EXPECT_FALSE(m_peer.Put("/device", Pattern(3000)));
    EXPECT_EQ(std::exchange(m_device->calls, ""), "abort close ");

    m_peer.files["remote"] = Pattern(3000);
    m_peer.BreakAfterBlocks(2);
    EXPECT_EQ(Copy("get", "remote", "/device"), os::ERROR);
    EXPECT_EQ(std::exchange(m_device->calls, ""), "abort close ");

    // 516 bytes are a header of 4 and a full block of 512, so no full block arrives at all and the
    // server has to give up by itself.
    os::sim::SetLanLoss([](const os::sim::Datagram& datagram) { return datagram.bytes.size() == 516; });
    EXPECT_FALSE(m_peer.Put("/device", Pattern(3000)));
    EXPECT_EQ(m_device->calls, "abort close ");
}

TEST_F(TftpTest, ClientHearsOfAFileThatTheDeviceRefuses)
{
    // The device gives its verdict only in Close, so the server must close the file while the peer
    // still waits for an answer to its last block.
    m_device->closeResult = os::ERROR;
    EXPECT_FALSE(m_peer.Put("/device", "nonsense"));
    EXPECT_EQ(m_peer.errorText, "File refused");
}

TEST_F(TftpTest, ABlockThatTheDeviceRefusesGetsTheCodeThatFits)
{
    struct Case
    {
        int error;
        const char* reason;
        int code;
        const char* text;
    };
    // EACCES appears twice: without a reason it gives the standard code and text, with one it
    // gives code 0 and the device's own words. EIO has no code that fits, so it gets 0 and a
    // general text.
    for (const Case& row :
         {Case{ENOSPC, "", 3, "Disk full"}, Case{EACCES, "", kAccessViolation, "Access violation"},
          Case{EROFS, "", kAccessViolation, "Access violation"},
          Case{EACCES, "No still selected", 0, "No still selected"}, Case{EIO, "", 0, "Write error"}}) {
        m_device->writeError = row.error;
        m_device->writeReason = row.reason;
        EXPECT_FALSE(m_peer.Put("/device", Pattern(700))) << row.text;
        EXPECT_EQ(m_peer.errorCode, row.code) << row.text;
        EXPECT_EQ(m_peer.errorText, row.text);
    }
}

TEST_F(TftpTest, ClientReportsRefusalAndSilence)
{
    // The failed get still creates /ramdisk/copy when Copy opens it, and the puts below read that
    // file.
    EXPECT_EQ(Copy("get", "missing", "/ramdisk/copy"), os::ERROR);
    m_peer.readOnly = true;
    EXPECT_EQ(Copy("put", "remote", "/ramdisk/copy"), os::ERROR);

    m_peer.silent = true;
    m_peer.requests.clear();
    EXPECT_EQ(Copy("put", "remote", "/ramdisk/copy"), os::ERROR);
    // Six equal requests are the first one and five repeats before the client gives up.
    EXPECT_EQ(m_peer.requests, std::vector<std::string>(6, "put remote"));
}

int TasksNamed(const char* name)
{
    std::vector<os::TASK_ID> tasks(500);
    // The list has room for 500 tasks and is cut to the number that was filled in, so the unused
    // entries are not looked up.
    tasks.resize(static_cast<std::size_t>(os::taskIdListGet(tasks.data(), static_cast<int>(tasks.size()))));
    return static_cast<int>(std::count_if(tasks.begin(), tasks.end(), [name](os::TASK_ID task) {
        return std::string_view(os::taskName(task)) == name;
    }));
}

// Each stored file has its last acknowledgement repeated for a while; a long run of files must not pile up
// a task for each.
TEST_F(TftpTest, ManyFilesInARowLeaveBoundedTasksBehind)
{
    for (int file = 0; file < 60; ++file)
        ASSERT_TRUE(m_peer.Put("/ramdisk/open/file" + std::to_string(file), "contents"));
    EXPECT_LE(TasksNamed("tTftpWrite"), 16);
    RunSeconds(4);
    EXPECT_EQ(TasksNamed("tTftpWrite"), 0);
    EXPECT_EQ(ReadFile("/ramdisk/open/file59"), "contents");
}

using Packet = std::vector<std::uint8_t>;

// The one-byte underlying type lets an opcode stand in a Packet's braces without a cast.
enum Opcode : std::uint8_t
{
    kRead = 1,
    kWrite = 2,
    kData = 3,
    kAck = 4,
    kError = 5
};

// With an option that the server does not know.
Packet Request(Opcode opcode, const std::string& name)
{
    // The length of 20 is given because the literal contains zero bytes and would otherwise end at
    // the first. In "\0001024" the escape takes three octal digits, which leaves the text "1024".
    const std::string text =
        std::string{'\0', static_cast<char>(opcode)} + name + std::string("\0octet\0blksize\0001024\0", 20);
    return {text.begin(), text.end()};
}

// The block number goes high byte first: 258 becomes 1, 2. Without a size the result is a bare
// header of 4 bytes, as an acknowledgement needs.
Packet Numbered(Opcode opcode, int block, std::size_t size = 0)
{
    Packet packet{0, opcode, static_cast<std::uint8_t>(block >> 8), static_cast<std::uint8_t>(block)};
    packet.resize(4 + size, 0x5A);
    return packet;
}

int BlockOf(const os::sim::Datagram& datagram)
{
    return datagram.bytes.size() >= 4 ? datagram.bytes[2] << 8 | datagram.bytes[3] : 0;
}

TEST_F(TftpTest, MutatedPacketsLeaveServerAndClientWorking)
{
    Fuzz fuzz;
    WriteFile("/ramdisk/secret", "secret");
    WriteFile("/ramdisk/open/file", Pattern(1500));
    const os::sim::Endpoint server{os::sim::FrameAddress(), os::sim::FrameTftpPort()};
    const std::vector<Packet> requests{Request(kRead, "/ramdisk/open/file"),
                                       Request(kWrite, "/ramdisk/open/upload"),
                                       Request(kWrite, "/device"),
                                       Request(kRead, "/device"),
                                       Request(kRead, "/ramdisk/open/../secret"),
                                       Numbered(kAck, 0),
                                       Numbered(kData, 1, 512),
                                       Packet{0, kError, 0, 0, 'x', 0}};

    // As a client of the frame: a request, then a few answers to what the transfer sends.
    os::sim::LanPeer client("127.0.0.5");
    int steps = 0;
    // The step count bounds each exchange, so many transfers are left half done. Answers go to the
    // sender of the datagram and not to the server's port, since a transfer has a port of its own.
    // Data n is answered with acknowledgement n, and anything else with data n + 1, so
    // acknowledgement 0 brings block 1.
    client.OnReceive([&](const os::sim::Datagram& datagram) {
        if (steps-- <= 0 || datagram.bytes.size() < 2) {
            return;
        }
        const bool reading = datagram.bytes[1] == kData;
        const Packet answer =
            reading ? Numbered(kAck, BlockOf(datagram)) : Numbered(kData, BlockOf(datagram) + 1, 512);
        client.Send(datagram.from, fuzz.OneIn(2) ? fuzz.Mutate(answer) : answer);
    });
    for (int round = 0; round < Fuzz::Rounds(150); ++round) {
        steps = fuzz.Below(6);
        const Packet& request = requests[fuzz.Below(static_cast<int>(requests.size()))];
        client.Send(server, fuzz.OneIn(3) ? request : fuzz.Mutate(request));
        RunFields(fuzz.Below(20));
    }

    // As a server to the frame's client, which gets or puts a file while the answers are mutated.
    os::sim::LanPeer mutant("127.0.0.3", os::sim::PeerTftpPort());
    mutant.OnReceive([&](const os::sim::Datagram& datagram) {
        if (datagram.bytes.size() < 2) {
            return;
        }
        Packet answer;
        switch (datagram.bytes[1]) {
        case kRead:
            answer = Numbered(kData, 1, 512);
            break;
        case kAck:
            // Left unmutated, a get receives blocks 1 to 3 with 512 bytes and block 4 with 100,
            // which ends it after 1636 bytes.
            answer = Numbered(kData, BlockOf(datagram) + 1, BlockOf(datagram) < 3 ? 512 : 100);
            break;
        case kWrite:
            answer = Numbered(kAck, 0);
            break;
        case kData:
            answer = Numbered(kAck, BlockOf(datagram));
            break;
        default:
            return;
        }
        mutant.Send(datagram.from, fuzz.OneIn(3) ? fuzz.Mutate(answer) : answer);
    });
    WriteFile("/ramdisk/outgoing", Pattern(2000));
    for (int round = 0; round < Fuzz::Rounds(20); ++round) {
        const bool get = fuzz.OneIn(2);
        const os::UniqueFd file(get ? os::open("/ramdisk/incoming", O_WRONLY | O_CREAT)
                                    : os::open("/ramdisk/outgoing", O_RDONLY));
        // The result is ignored, as a mutated answer may or may not spoil the copy; what counts is
        // that the call returns.
        os::tftpCopy("127.0.0.3", 0, "remote", get ? "get" : "put", "binary", file.Get());
    }

    // Abandoned transfers time out, and then everything works as before.
    RunSeconds(30);
    EXPECT_EQ(ReadFile("/ramdisk/secret"), "secret");
    ExpectAllFourWays(Pattern(3000));
}

}  // namespace
}  // namespace test
