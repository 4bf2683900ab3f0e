#include "platform/io/channel.h"
#include "platform/io/directory.h"
#include "platform/kernel/clock.h"
#include "platform/net/tftp.h"
#include "support/platform_test.h"
#include "support/tftp_peer.h"

#include <utility>

namespace test {
namespace {

constexpr int kNotFound = 1;
constexpr int kAccessViolation = 2;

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
        const std::size_t count = contents.copy(static_cast<char*>(buffer), std::min<std::size_t>(size, 100));
        contents.erase(0, count);
        return static_cast<int>(count);
    }

    int Write(const void*, std::size_t size) override { return static_cast<int>(size); }

    int Ioctl(int request, os::Arg) override
    {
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
};

class TftpTest : public PlatformTest
{
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        os::mkdir("/ramdisk/open");
        os::tftpdDirectoryAdd("/ramdisk/open");
        os::channelDeviceAdd("/device", [this](const char*, int) { return m_device; });
        os::tftpdDirectoryAdd("/device");
    }

    static os::STATUS Copy(const char* command, const char* remote, const char* local)
    {
        const os::UniqueFd file(os::open(local, command[0] == 'g' ? O_WRONLY | O_CREAT : O_RDONLY));
        return os::tftpCopy("127.0.0.1", 0, remote, command, "binary", file.Get());
    }

    void ExpectAllFourWays(const std::string& contents)
    {
        SCOPED_TRACE(contents.size());
        ASSERT_TRUE(m_peer.Put("/ramdisk/open/file", contents));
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
    for (const std::size_t size : {100'000, 513, 512, 511, 0})
        ExpectAllFourWays(Pattern(size));
}

TEST_F(TftpTest, RepeatsWhatIsLost)
{
    // The peer repeats nothing unasked, so the answer to its last block has to get through.
    int count = 0;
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

TEST_F(TftpTest, FillsEachBlockAcrossShortReads)
{
    m_device->contents = Pattern(1500);
    EXPECT_TRUE(m_peer.Get("/device") == Pattern(1500));
}

TEST_F(TftpTest, BrokenTransferIsMarkedBeforeTheDeviceCloses)
{
    m_peer.BreakAfterBlocks(2);
    EXPECT_FALSE(m_peer.Put("/device", Pattern(3000)));
    EXPECT_EQ(std::exchange(m_device->calls, ""), "abort close ");

    m_peer.files["remote"] = Pattern(3000);
    m_peer.BreakAfterBlocks(2);
    EXPECT_EQ(Copy("get", "remote", "/device"), os::ERROR);
    EXPECT_EQ(std::exchange(m_device->calls, ""), "abort close ");

    os::sim::SetLanLoss([](const os::sim::Datagram& datagram) { return datagram.bytes.size() == 516; });
    EXPECT_FALSE(m_peer.Put("/device", Pattern(3000)));
    EXPECT_EQ(m_device->calls, "abort close ");
}

TEST_F(TftpTest, ClientHearsOfAFileThatTheDeviceRefuses)
{
    m_device->closeResult = os::ERROR;
    EXPECT_FALSE(m_peer.Put("/device", "nonsense"));
    EXPECT_EQ(m_peer.errorText, "File refused");
}

TEST_F(TftpTest, ClientReportsRefusalAndSilence)
{
    EXPECT_EQ(Copy("get", "missing", "/ramdisk/copy"), os::ERROR);
    m_peer.readOnly = true;
    EXPECT_EQ(Copy("put", "remote", "/ramdisk/copy"), os::ERROR);

    m_peer.silent = true;
    m_peer.requests.clear();
    EXPECT_EQ(Copy("put", "remote", "/ramdisk/copy"), os::ERROR);
    EXPECT_EQ(m_peer.requests, std::vector<std::string>(6, "put remote"));
}

}  // namespace
}  // namespace test
