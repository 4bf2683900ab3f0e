#include "mixer/core/scheduling/video_lock.h"
#include "mixer/storage/transfer/archive_file_driver.h"
#include "mixer/storage/transfer/tftp_copy.h"
#include "mixer/storage/transfer/tftp_file_manager.h"
#include "platform/io/directory.h"
#include "platform/io/stream.h"
#include "platform/kernel/semaphore.h"
#include "platform/kernel/task.h"
#include "support/mixer/frame_test.h"
#include "support/tftp_peer.h"

namespace mixer {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

constexpr const char* kServer = "127.0.0.1";
constexpr auto kType = AppliFileTypeData::FILE_DVH;
const std::string kFolder = "/appdisk/app0/dvh";

std::string Numbered(std::size_t size)
{
    std::string text;
    while (text.size() < size) {
        text += std::to_string(text.size()) + ' ';
    }
    return text.substr(0, size);
}

std::string Member(const std::string& name, const std::string& content)
{
    CFileArchive::FileHead head;
    name.copy(head.name.data(), head.name.size());
    head.size = static_cast<std::uint32_t>(content.size());
    return std::string(BytesOf(head).begin(), BytesOf(head).end()) + content;
}

class TransferTest : public test::FrameTest
{
protected:
    TransferTest() : FrameTest(Stage::Started) {}

    static std::vector<std::string> Names(const std::string& folder)
    {
        return os::listDirectory(folder.c_str());
    }

    test::TftpPeer server{kServer};
};

TEST_F(TransferTest, ARetryStartsFromTheBeginning)
{
    const std::string content = Numbered(2000);
    WriteFile("/ramdisk/out", content);
    server.BreakAfterBlocks(2, 2);
    const std::string console = Capture([] {
        const os::UniqueFd file(os::open("/ramdisk/out", O_RDONLY));
        EXPECT_EQ(appTFTPCopy(kServer, 0, "f", "put", "binary", file.Get(), 3, 3), 0);
    });
    EXPECT_EQ(server.files["f"], content);
    EXPECT_THAT(console, AllOf(HasSubstr("cnt=0004"), HasSubstr("cnt=0003"), Not(HasSubstr("cnt=0002"))));

    server.BreakAfterBlocks(2);
    const os::UniqueFd file(os::open("/ramdisk/in", O_WRONLY | O_CREAT));
    EXPECT_EQ(appTFTPCopy(kServer, 0, "f", "get", "binary", file.Get(), 3, 3), 0);
    EXPECT_EQ(ReadFile("/ramdisk/in"), content);

    for (const auto& [retries, attempts] : {std::pair{0, 1u}, {60, 1u}, {3, 4u}}) {
        server.requests.clear();
        EXPECT_EQ(appTFTPCopy(kServer, 0, "missing", "get", "binary", file.Get(), 0, retries), -1);
        EXPECT_EQ(server.requests.size(), attempts);
    }
}

TEST_F(TransferTest, AFolderReturnsFromItsArchiveThoughBothTransfersBreakOnce)
{
    WriteFile(kFolder + "/BIG.DVH", Numbered(3000));
    WriteFile(kFolder + "/a_name_of_many_letters", "long");
    WriteFile(kFolder + "/contents.cnt", "listing");
    WriteFile(kFolder + "/empty", "");
    WriteFile(kFolder + "/sub/inner", "inner");
    server.BreakAfterBlocks(3);
    ASSERT_EQ(CArchiveFileDriver::saveArchive(kType, "x:\\apps\\show/mf1\\", kServer), 0);
    EXPECT_TRUE(server.files["x:\\apps\\show/dvh.mf1"].starts_with(
        "DEVICE:JX48\r\ndvh\r\nBIN_BYTE\r\nVERSION: 1.0\r\n"));

    os::xdelete(kFolder.c_str());
    os::mkdir(kFolder.c_str());
    server.BreakAfterBlocks(3);
    ASSERT_EQ(CArchiveFileDriver::loadArchive(kType, "x:\\apps\\show/mf1\\", kServer), 0);
    EXPECT_THAT(Names(kFolder), ElementsAre("a_name_of_many_", "big.dvh", "empty"));
    EXPECT_EQ(ReadFile(kFolder + "/big.dvh"), Numbered(3000));
}

// A folder set aside by a task more urgent than a holder of the video lock that it put aside lets that holder
// finish before the first block: the drive's quick calls never gave it the processor, and the field waited
// behind it until the whole folder was copied. The copy set aside ends whole.
TEST_F(TransferTest, SettingAFolderAsideLetsTheLessUrgentHolderOfTheLockFinishBeforeItCopiesABlock)
{
    const std::string big = Numbered(64 * 1024);
    WriteFile(kFolder + "/big", big);
    WriteFile(kFolder + "/sub/small", "small");
    // Shared with the tasks, which may outlive the test where it fails.
    struct Seen
    {
        bool waiting = false;
        bool done = false;
        bool setAside = false;
        bool held = false;
        bool copiedMeanwhile = true;
    };
    const auto seen = std::make_shared<Seen>();
    os::taskSpawn("tCopier", 101, 0, 0, [seen] {
        {
            const VideoLock lock;
            while (!seen->waiting) {
                os::taskDelay(1);
            }
        }
        // The lock went to the waiting holder, which this task keeps from running.
        seen->setAside = CArchiveFileDriver::CopyAside(kFolder);
        seen->done = true;
    });
    os::taskSpawn("tHolder", 150, 0, 0, [seen] {
        seen->waiting = true;
        os::semTake(semMVideoObject, os::WAIT_FOREVER);
        seen->held = true;
        seen->copiedMeanwhile = os::isDirectory((kFolder + ".old").c_str());
        os::semGive(semMVideoObject);
    });
    ASSERT_TRUE(RunUntil([&] { return seen->done; }, 100));
    EXPECT_TRUE(seen->setAside);
    EXPECT_TRUE(seen->held);
    EXPECT_FALSE(seen->copiedMeanwhile)
        << "the whole folder was copied while the less urgent task held the lock";
    EXPECT_EQ(ReadFile(kFolder + ".old/big"), big);
    EXPECT_EQ(ReadFile(kFolder + ".old/sub/small"), "small");
    EXPECT_EQ(ReadFile(kFolder + "/big"), big);
}

// An archive goes in whole or not at all: the files in place stay as they were when it fails.
TEST_F(TransferTest, AHostileOrCutArchiveLeavesTheFilesInPlaceAndFails)
{
    const std::string header = server.Get("/appfiles/dvh").value();
    WriteFile(kFolder + "/first", "good");
    server.files["dvh.mf1"] = header + Member("../escaped", "x") + Member("..\\escaped", "x") +
                              Member("..", "x") + Member("0123456789abcdef", "unterminated");
    EXPECT_EQ(CArchiveFileDriver::loadArchive(kType, "mf1\\", kServer), -1);
    EXPECT_THAT(Names(kFolder), ElementsAre("first"));
    EXPECT_THAT(Names("/appdisk/app0"), Not(testing::Contains("dvh.in")));
    EXPECT_FALSE(os::fileExists("/appdisk/app0/escaped"));

    // A name from outside that leaves the folder is the sender's fault, not the frame's: no error is logged.
    EXPECT_FALSE(server.Put("/appfiles/dvh", header + Member("../../evil", "x") + Member("first", "kept")));
    EXPECT_EQ(server.errorCode, 0);
    EXPECT_EQ(server.errorText, "a file name in the archive leaves its folder");
    EXPECT_FALSE(os::fileExists("/appdisk/evil"));

    const std::string whole = header + Member("second", "new") + Member("first", "12345");
    EXPECT_FALSE(server.Put("/appfiles/dvh", whole.substr(0, whole.size() - 2)));
    EXPECT_EQ(server.errorText, "archive ends inside a file");
    EXPECT_THAT(Names(kFolder), ElementsAre("first"));
    EXPECT_EQ(ReadFile(kFolder + "/first"), "good");
    EXPECT_TRUE(server.Put("/appfiles/dvh", whole));
    EXPECT_EQ(ReadFile(kFolder + "/second"), "new");
    EXPECT_EQ(ReadFile(kFolder + "/first"), "12345");
}

TEST_F(TransferTest, APanelsSingleFileArchiveUnpacksByteByByte)
{
    WriteFile("/ramdisk/from/appli_cp.ini", Numbered(1500));
    os::mkdir("/ramdisk/to");
    CFileArchive archive;
    archive.createArchive("/ramdisk/from", "*.ini", "appli_cp_ini");
    ASSERT_TRUE(archive.serialize("/ramdisk/body"));
    const std::string body = ReadFile("/ramdisk/body");
    EXPECT_EQ(body.substr(20, 4), "\xFF\xFF\xFF\xFF");

    archive.openArchive("/ramdisk/to", "appli_cp_ini");
    for (const char byte : body) {
        archive.deserialize(BytesOf(byte));
    }
    EXPECT_TRUE(archive.finishUnpacking());
    EXPECT_EQ(ReadFile("/ramdisk/to/appli_cp.ini"), Numbered(1500));
}

TEST_F(TransferTest, AFileSetGoesOnAfterAFailedFileAndThenFails)
{
    WriteFile("/ramdisk/set/a.001", "A");
    WriteFile("/ramdisk/set/b.002", "B");
    WriteFile("/ramdisk/set/sub/c.003", "C");
    CTFTPFileManager manager;
    EXPECT_TRUE(manager.PutFiles("/ramdisk/set/", kServer, "s\\"));
    EXPECT_EQ(server.files["s\\contents.cnt"], "a.001\r\nb.002\r\n");

    EXPECT_EQ(manager.ClearDirectory("/ramdisk/set"), 0);
    EXPECT_THAT(Names("/ramdisk/set"), ElementsAre("sub"));

    server.files["s\\contents.cnt"] = "gone.000\r\n\r\n..\r\n  ../../a.001 \r\nb.002";
    EXPECT_FALSE(manager.GetFiles(kServer, "s\\", "/ramdisk/set/"));
    ExpectError("tftp error");
    ExpectError("tftp get error");
    EXPECT_THAT(Names("/ramdisk/set"), ElementsAre("a.001", "b.002", "contents.cnt", "sub"));
}

TEST_F(TransferTest, AFileSetCanComeThroughTheMount)
{
    os::driveMount("/appli_sp");
    WriteFile("/appli_sp/show1/contents.cnt", "a.001\r\n");
    WriteFile("/appli_sp/show1/a.001", "mounted");
    ShellValue("EnableNFS");
    EXPECT_TRUE(CTFTPFileManager().GetFiles(kServer, "c:\\shows\\Appli\\show1\\", "/ramdisk/"));
    EXPECT_EQ(ReadFile("/ramdisk/a.001"), "mounted");
    EXPECT_TRUE(server.requests.empty());
}

// A file that comes through the mount, fetched by a task more urgent than a holder of the video lock that it
// put aside, lets that holder finish before the first block, and comes whole.
TEST_F(TransferTest, AFileThroughTheMountLetsTheLessUrgentHolderOfTheLockFinishBeforeItCopiesABlock)
{
    const std::string big = Numbered(64 * 1024);
    os::driveMount("/appli_sp");
    WriteFile("/appli_sp/show1/contents.cnt", "a.001\r\n");
    WriteFile("/appli_sp/show1/a.001", big);
    ShellValue("EnableNFS");
    // Shared with the tasks, which may outlive the test where it fails.
    struct Seen
    {
        bool waiting = false;
        bool done = false;
        bool fetched = false;
        bool held = false;
        bool copiedMeanwhile = true;
    };
    const auto seen = std::make_shared<Seen>();
    os::taskSpawn("tFetcher", 101, 0, 0, [seen] {
        {
            const VideoLock lock;
            while (!seen->waiting) {
                os::taskDelay(1);
            }
        }
        // The lock went to the waiting holder, which this task keeps from running.
        seen->fetched = CTFTPFileManager().GetFiles(kServer, "c:\\shows\\Appli\\show1\\", "/ramdisk/");
        seen->done = true;
    });
    os::taskSpawn("tHolder", 150, 0, 0, [seen, size = big.size()] {
        seen->waiting = true;
        os::semTake(semMVideoObject, os::WAIT_FOREVER);
        seen->held = true;
        seen->copiedMeanwhile = os::readFile("/ramdisk/a.001").value_or("").size() == size;
        os::semGive(semMVideoObject);
    });
    ASSERT_TRUE(RunUntil([&] { return seen->done; }, 100));
    EXPECT_TRUE(seen->fetched);
    EXPECT_TRUE(seen->held);
    EXPECT_FALSE(seen->copiedMeanwhile)
        << "the whole file was copied while the less urgent task held the lock";
    EXPECT_EQ(ReadFile("/ramdisk/a.001"), big);
}

// A put that the client breaks off hands nothing to the folder's owner, even where it breaks between two
// files of the archive: what came is no complete archive.
class ArchivePutTest : public test::FrameTest
{
protected:
    test::TftpPeer client{kServer};
};

TEST_F(ArchivePutTest, AnArchiveBrokenOffBetweenTwoFilesIsNotTaken)
{
    constexpr const char* kMemoryArchive = "/appfiles/tmem_me1";
    const std::string header = client.Get(kMemoryArchive).value_or("");
    ASSERT_TRUE(header.starts_with("DEVICE:") && header.ends_with(std::string(5, '\0')))
        << "an empty folder packs as the header alone";
    constexpr std::size_t kBlock = 512;
    const std::string first =
        Member("notes", Numbered(kBlock - header.size() - sizeof(CFileArchive::FileHead)));
    ASSERT_EQ(header.size() + first.size(), kBlock);
    const std::string archive = header + first + Member("more", "the rest");

    client.BreakAfterBlocks(1);
    EXPECT_FALSE(client.Put(kMemoryArchive, archive));
    EXPECT_FALSE(os::fileExists("/flash3/tmem_me1/notes"));
    TakeErrors();
    ASSERT_TRUE(client.Put(kMemoryArchive, archive));
    EXPECT_TRUE(os::fileExists("/flash3/tmem_me1/notes"));
}

}  // namespace
}  // namespace mixer
