#include "mixer/recall/memories/files/memo_file_streams.h"

#include "mixer/core/scheduling/field_slices.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/recall/edit_lists/advanced_timeline.h"
#include "mixer/recall/memories/object/memo.h"
#include "mixer/recall/sequences/keyframes/seq_keyframe.h"
#include "platform/io/directory.h"
#include "platform/io/io.h"
#include "platform/kernel/semaphore.h"
#include "platform/kernel/task.h"
#include "support/mixer/frame_test.h"

#include <gmock/gmock.h>

#include <array>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <vector>

namespace mixer {
namespace {

constexpr const char* kFolder = "/ramdisk/memo/";
constexpr const char* kRegister = "/ramdisk/memo/reg.5";
constexpr const char* kHeaderLines = "DEVICE:JX48\r\nTMEM\r\nBIN_OBJECT\r\nVERSION: 1.4\r\n";

std::vector<std::uint8_t> FileBytes(const char* path)
{
    std::vector<std::uint8_t> bytes;
    const os::UniqueFd file(os::open(path, O_RDONLY));
    std::uint8_t chunk[512];
    for (int got = 0; file && (got = os::read(file.Get(), chunk, sizeof(chunk))) > 0;) {
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    return bytes;
}

void PutFile(const char* path, const std::vector<std::uint8_t>& bytes)
{
    const os::UniqueFd file(os::open(path, O_WRONLY | O_CREAT | O_TRUNC));
    os::write(file.Get(), bytes.data(), bytes.size());
}

class MemoFileTest : public test::FrameTest
{
protected:
    void SetUp() override
    {
        test::FrameTest::SetUp();
        os::mkdir("/ramdisk/memo");
    }

    static void WriteNamed(const char* shortName)
    {
        CMemoObject object(1);
        object.SetNames(shortName, "NORMAL", "LONG NAME", "TEXT");
        COutputStreamMemo writer(nullptr, kFolder, 5, kMemoFileBuffer, 1);
        writer.Write(object);
        ASSERT_EQ(writer.Close(), 0);
    }
};

TEST_F(MemoFileTest, ARegisterFileHasItsHeaderInformationAndNames)
{
    WriteNamed("SHRT");
    const std::vector<std::uint8_t> bytes = FileBytes(kRegister);
    ASSERT_GE(bytes.size(), 194U);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 45), kHeaderLines);
    EXPECT_THAT(std::vector<std::uint8_t>(bytes.begin() + 45, bytes.begin() + 50), testing::Each(0));
    EXPECT_EQ(std::memcmp(bytes.data() + 50, CStreamMemo::m_magicKey.data(), 12), 0);
    EXPECT_EQ(bytes[62], REG_TYPE_EMPTY);
    EXPECT_EQ(bytes[114], 0);  // not protected
    EXPECT_EQ(bytes[194], 4);  // the short name's length
    EXPECT_FALSE(os::fileExists("/ramdisk/memo/~reg.5"));

    CMemoObject back(0);
    CInputStreamMemo reader(nullptr, kFolder, 5, 0);
    reader.Read(back);
    EXPECT_TRUE(reader.Good());
    EXPECT_EQ(reader.FileVersionIndex(), 4);
    char shortName[5];
    char text[128];
    back.GetNames(shortName, sizeof(shortName), nullptr, 0, nullptr, 0, text, sizeof(text));
    EXPECT_STREQ(shortName, "SHRT");
    EXPECT_STREQ(text, "TEXT");
}

TEST_F(MemoFileTest, ASnapshotComesBackAsAKeyframe)
{
    {
        CSeqKeyframe snapshot(nullptr, 1);
        snapshot.SetNames("SN05", "", "", "");
        snapshot.SetEffectDuration(TBinaryTime(0, 0, 2, 0));
        COutputStreamMemo writer(nullptr, kFolder, 5, kMemoFileBuffer, 1);
        writer.Write(snapshot);
        ASSERT_EQ(writer.Close(), 0);
    }
    EXPECT_EQ(FileBytes(kRegister)[62], REG_TYPE_SNAPSHOT);
    CInputStreamMemo reader(nullptr, kFolder, 5, 0);
    const std::unique_ptr<CMemoObject> object(reader.Read());
    auto* keyframe = dynamic_cast<CSeqKeyframe*>(object.get());
    ASSERT_NE(keyframe, nullptr);
    EXPECT_EQ(keyframe->EffectDuration(), TBinaryTime(0, 0, 2, 0));
    char shortName[5];
    keyframe->GetNames(shortName, sizeof(shortName), nullptr, 0, nullptr, 0, nullptr, 0);
    EXPECT_STREQ(shortName, "SN05");
}

TEST_F(MemoFileTest, ATimelineFileComesBackAsATimeline)
{
    Locked([] {
        // With the bank trees that the memories build, an empty timeline is a basic one, and a register
        // holds what its one track is.
        std::uint8_t type = REG_TYPE_EMPTY;
        {
            CAdvancedTimeline timeline(nullptr, 0, nullptr, 0xFFFFFFFF, nullptr);
            type = timeline.Type();
            COutputStreamMemo writer(nullptr, kFolder, 5, kMemoFileBuffer, 1);
            writer.Write(timeline);
            ASSERT_EQ(writer.Close(), 0);
        }
        CInputStreamMemo reader(nullptr, kFolder, 5, 0);
        const std::unique_ptr<CMemoObject> object(reader.Read());
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->Type(), type);
        EXPECT_EQ(FileBytes(kRegister)[62], type);
    });
}

TEST_F(MemoFileTest, OlderVersionsAreReadAndNamesComeOnlyFromOneTwoOn)
{
    for (const auto& [line, index] :
         {std::pair<std::string, int>{"version: 1.2  ", 2}, {"VERSION: 1.1", 1}}) {
        std::string text = "DEVICE:JX48\r\nTMEM\r\nBIN_OBJECT\r\n" + line + "\r\n";
        std::vector<std::uint8_t> bytes(text.begin(), text.end());
        bytes.insert(bytes.end(), 5, 0);
        CFileInfo info;
        info.name1 = {5, 'A', 'B', 'C', 'D', 'E'};
        std::fill(info.name2.begin(), info.name2.end(), 'x');
        const auto* raw = reinterpret_cast<const std::uint8_t*>(&info);
        bytes.insert(bytes.end(), raw, raw + sizeof(info));
        for (const char* name : {"S", "N", "L", "T"}) {
            bytes.push_back(1);
            bytes.push_back(static_cast<std::uint8_t>(name[0]));
        }
        PutFile(kRegister, bytes);

        CInputStreamMemo reader(nullptr, kRegister);
        CFileInfo read;
        EXPECT_GT(reader.Read(read), 0) << line;
        EXPECT_EQ(reader.FileVersionIndex(), index);
        EXPECT_STREQ(read.name1.data(), "ABCDE");
        EXPECT_STREQ(read.name2.data(), "");

        CMemoObject object(0);
        CInputStreamMemo again(nullptr, kRegister);
        again.Read(object);
        char shortName[5] = "?";
        object.GetNames(shortName, sizeof(shortName), nullptr, 0, nullptr, 0, nullptr, 0);
        EXPECT_STREQ(shortName, index >= 2 ? "S" : "") << line;
    }
}

TEST_F(MemoFileTest, ABadHeaderFailsTheReader)
{
    PutFile(kRegister, {'D', 'E', 'V', '\r', '\n'});
    CInputStreamMemo reader(nullptr, kRegister);
    CFileInfo info;
    EXPECT_LE(reader.Read(info), 0);
    EXPECT_TRUE(reader.Bad());
    TakeErrors();

    CInputStreamMemo missing(nullptr, "/ramdisk/memo/reg.77");
    EXPECT_TRUE(missing.Bad());
}

// A long register is read for its information and names from its first bytes alone; what they give is what
// the whole file gives.
TEST_F(MemoFileTest, ALongRegisterGivesItsInformationNamesAndSizeFromItsHead)
{
    // One entry of twice the head's size.
    std::vector<std::uint8_t> data(6 + 2 * kRegisterHeadBytes, 7);
    data[0] = 1;
    data[1] = 0x20;
    const std::uint32_t length = 2 * kRegisterHeadBytes;
    std::memcpy(data.data() + 2, &length, sizeof length);
    CMemo* const memo = CMemo::GetMemo(1, kMemoCo);
    ASSERT_NE(memo, nullptr);
    constexpr std::uint8_t kLong = 17;
    Locked([&] {
        CSeqKeyframe snapshot(memo, 1, 0, data.data(), static_cast<std::uint16_t>(data.size()), 1, 0, 0);
        snapshot.SetNames("LONG", "NORMAL", "A LONG REGISTER", "TEXT");
        ASSERT_EQ(memo->WriteRegister(snapshot, kLong, 1), 0);
    });
    std::array<char, 300> folder{};
    ASSERT_EQ(memo->GetDirectoryName(folder), 0);
    const std::string path = std::string(folder.data()) + "reg.17";
    const std::vector<std::uint8_t> file = FileBytes(path.c_str());
    ASSERT_GT(file.size(), static_cast<std::size_t>(2 * kRegisterHeadBytes));

    CFileInfoMemo info;
    std::uint32_t size = 0;
    Locked([&] { EXPECT_EQ(memo->GetFileInfo(kLong, info, true, &size), 0); });
    EXPECT_EQ(size, file.size());
    EXPECT_EQ(info.info.type, REG_TYPE_SNAPSHOT);
    EXPECT_STREQ(info.shortName.data(), "LONG");
    EXPECT_STREQ(info.longName.data(), "A LONG REGISTER");

    // A writer that replaces it takes the old names, and a protection, from the head as well.
    COutputStreamMemo writer(nullptr, path.c_str(), kMemoFileBuffer, 1);
    char shortName[5] = "";
    writer.GetNames(shortName, sizeof shortName, nullptr, 0, nullptr, 0, nullptr, 0);
    EXPECT_STREQ(shortName, "LONG");
    EXPECT_FALSE(writer.Fail());
    std::uint8_t value = 0;
    CInputStreamMemo protect(nullptr, path.c_str());
    EXPECT_GT(protect.Protect(2, value), 0);
    COutputStreamMemo refused(nullptr, path.c_str(), kMemoFileBuffer, 1);
    EXPECT_TRUE(refused.Fail());
}

TEST_F(MemoFileTest, AProtectedRegisterRefusesAWriterAndKeepsItsFile)
{
    WriteNamed("OLD");
    std::uint8_t value = 0;
    CInputStreamMemo reader(nullptr, kRegister);
    EXPECT_GT(reader.Protect(2, value), 0);
    EXPECT_EQ(value, 1);
    const std::vector<std::uint8_t> before = FileBytes(kRegister);
    EXPECT_EQ(before[114], 1);
    CInputStreamMemo check(nullptr, kRegister);
    EXPECT_EQ(check.Protected(), 1);

    CMemoObject object(1);
    object.SetNames("NEW", "", "", "");
    COutputStreamMemo writer(nullptr, kFolder, 5, kMemoFileBuffer, 1);
    EXPECT_TRUE(writer.Fail());
    writer.Write(object);
    EXPECT_EQ(writer.Close(), -1);
    EXPECT_EQ(FileBytes(kRegister), before);

    // Protection stops counting at its top.
    CInputStreamMemo top(nullptr, kRegister);
    value = 255;
    top.Protect(1, value);
    CInputStreamMemo more(nullptr, kRegister);
    more.Protect(2, value);
    EXPECT_EQ(value, 255);
}

// A protection cannot be written into an information block that the file cuts short: the register stays as it
// was, byte for byte, and no temporary file is left beside it.
TEST_F(MemoFileTest, AProtectionOfABlockThatEndsEarlyFailsAndKeepsTheFile)
{
    constexpr std::size_t kBlockStart = 50;
    WriteNamed("OLD");
    const std::vector<std::uint8_t> whole = FileBytes(kRegister);
    for (const std::size_t kept : {kBlockStart + 10, kBlockStart + sizeof(CFileInfo) - 1}) {
        const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(kept));
        for (const std::uint8_t mode : {std::uint8_t{1}, std::uint8_t{2}}) {
            SCOPED_TRACE(testing::Message() << kept << " bytes, mode " << int{mode});
            PutFile(kRegister, cut);
            std::uint8_t value = 1;
            CInputStreamMemo reader(nullptr, kRegister);
            EXPECT_EQ(reader.Protect(mode, value), -1);
            EXPECT_EQ(FileBytes(kRegister), cut);
            EXPECT_FALSE(os::fileExists("/ramdisk/memo/~reg.5"));
        }
    }
}

// A writer that is given nothing leaves the register alone.
TEST_F(MemoFileTest, AWriterThatWritesNothingLeavesTheRegister)
{
    WriteNamed("OLD");
    const std::vector<std::uint8_t> before = FileBytes(kRegister);
    {
        COutputStreamMemo writer(nullptr, kFolder, 5, kMemoFileBuffer, 1);
        EXPECT_EQ(writer.Close(), -1);
    }
    {
        COutputStreamMemo unused(nullptr, kFolder, 5, 0, 0);
    }
    EXPECT_EQ(FileBytes(kRegister), before);
    EXPECT_FALSE(os::fileExists("/ramdisk/memo/~reg.5"));
}

TEST_F(MemoFileTest, TheRegisterChangesOnlyWhenTheNewFileIsComplete)
{
    WriteNamed("OLD");
    const std::vector<std::uint8_t> before = FileBytes(kRegister);
    {
        COutputStreamMemo writer(nullptr, kFolder, 5, kMemoFileBuffer, 1);
        std::vector<std::uint8_t> big(40000, 0xAB);
        writer.Write(big.data(), 16384);
        EXPECT_EQ(FileBytes("/ramdisk/memo/~reg.5").size(), 16384U);
        writer.Write(big.data(), static_cast<int>(big.size()) - 16384);
        EXPECT_EQ(FileBytes("/ramdisk/memo/~reg.5").size(), 32768U);
        EXPECT_EQ(FileBytes(kRegister), before);
        EXPECT_EQ(writer.Close(), 0);
    }
    EXPECT_EQ(FileBytes(kRegister).size(), 40000U);
    EXPECT_FALSE(os::fileExists("/ramdisk/memo/~reg.5"));
}

// Only a close puts the new file in the register's place. A writer that goes without one, returned from or
// unwound with its task deleted in the middle of the write, leaves the register as it was.
TEST_F(MemoFileTest, AWriterThatGoesWithoutACloseLeavesTheRegister)
{
    WriteNamed("OLD");
    const std::vector<std::uint8_t> before = FileBytes(kRegister);
    const std::vector<std::uint8_t> big(40000, 0xAB);
    {
        COutputStreamMemo writer(nullptr, kFolder, 5, kMemoFileBuffer, 1);
        writer.Write(big.data(), static_cast<int>(big.size()));
    }
    EXPECT_EQ(FileBytes(kRegister), before);
    EXPECT_FALSE(os::fileExists("/ramdisk/memo/~reg.5"));

    const os::SEM_ID never = os::semBCreate(os::SEM_Q_PRIORITY, os::SEM_EMPTY);
    const os::TASK_ID writing = os::taskSpawn("tWriter", 100, 0, 0, [&] {
        COutputStreamMemo writer(nullptr, kFolder, 5, kMemoFileBuffer, 1);
        writer.Write(big.data(), static_cast<int>(big.size()));
        os::semTake(never, os::WAIT_FOREVER);
    });
    RunFields(1);
    ASSERT_TRUE(os::fileExists("/ramdisk/memo/~reg.5")) << "the task is in the middle of the write";
    ASSERT_EQ(os::taskDelete(writing), os::OK);
    EXPECT_EQ(FileBytes(kRegister), before);
    EXPECT_FALSE(os::fileExists("/ramdisk/memo/~reg.5"));
    os::semDelete(never);
}

// A writer's drive work runs with the lock handed over, as in a request in slices: the look at the register
// and the open, each full buffer, and the close. A task deleted while it waits for the lock after any of them
// is unwound with nothing left open or half-written: the descriptor that the writer gave up is not written or
// closed again, whoever has it by then, and the register holds its old file, or the new one that the close
// put in its place.
TEST_F(MemoFileTest, ATaskDeletedAfterADriveWorkOfTheWriterLeavesNothingOpen)
{
    WriteNamed("OLD");
    const std::vector<std::uint8_t> old = FileBytes(kRegister);
    CSeqMemoIfc* const memo = CMemo::GetMemo(1, kMemoCo);
    ASSERT_NE(memo, nullptr);
    const std::vector<std::uint8_t> big(40000, 0xAB);
    const struct
    {
        const char* step;
        int handOver;
        std::vector<std::uint8_t> kept;
    } cases[] = {{"after the open", 1, old}, {"after a full buffer", 2, old}, {"after the close", 3, big}};
    for (const auto& [step, handOver, kept] : cases) {
        SCOPED_TRACE(step);
        // The writer holds the lock for two fields before each step, so that the holder can wait for it.
        int reached = 0;
        const os::TASK_ID writing = os::taskSpawn("tWriter", 100, 0, 0, [&] {
            CFieldSlices::ServesRequests(os::taskIdSelf());
            const VideoLock lock;
            reached = 1;
            os::taskDelay(2);
            COutputStreamMemo writer(memo, kFolder, 5, kMemoFileBuffer, 1);
            reached = 2;
            os::taskDelay(2);
            writer.Write(big.data(), static_cast<int>(big.size()));
            reached = 3;
            os::taskDelay(2);
            writer.Close();
        });
        // Takes the lock when the step hands it over, and keeps it until the writer waits for it again.
        bool written = false;
        const os::TASK_ID holder = os::taskSpawn("tHolder", 90, 0, 0, [&] {
            while (reached < handOver) {
                os::taskDelay(1);
            }
            os::semTake(semMVideoObject, os::WAIT_FOREVER);
            os::taskDelay(1);
            const int other = os::open("/ramdisk/other", O_WRONLY | O_CREAT | O_TRUNC);
            os::taskDelete(writing);
            written = os::write(other, "X", 1) == 1;
            os::close(other);
            os::semGive(semMVideoObject);
        });
        ASSERT_NE(holder, os::ERROR);
        RunFields(10);
        CFieldSlices::ServesRequests(0);
        EXPECT_EQ(os::taskIdVerify(writing), os::ERROR);
        EXPECT_TRUE(written);
        EXPECT_EQ(FileBytes("/ramdisk/other"), std::vector<std::uint8_t>{'X'});
        EXPECT_EQ(FileBytes(kRegister), kept);
        EXPECT_FALSE(os::fileExists("/ramdisk/memo/~reg.5"));
        EXPECT_FALSE(CFieldSlices::Busy());
    }
}

// A copy whose request hands the lock over gives it, on a busy frame, to a less urgent task that was waiting
// for it: that holder finishes before the copy's first block, where the drive's quick calls never gave it
// the processor and the field waited behind it until the whole file was copied. The copy ends whole.
TEST_F(MemoFileTest, ACopyLetsTheLessUrgentTaskThatTheLockWentToFinishBeforeItCopiesABlock)
{
    std::vector<std::uint8_t> big(64 * 1024);
    for (std::size_t i = 0; i < big.size(); ++i) {
        big[i] = static_cast<std::uint8_t>(i * 7);
    }
    PutFile("/ramdisk/memo/reg.6", big);
    // Shared with the tasks, which may outlive the test where it fails.
    struct Seen
    {
        bool waiting = false;
        bool copied = false;
        bool held = false;
        bool copiedMeanwhile = true;
    };
    const auto seen = std::make_shared<Seen>();
    os::taskSpawn("tCopier", 100, 0, 0, [seen] {
        CFieldSlices::ServesRequests(os::taskIdSelf());
        {
            const VideoLock lock;
            while (!seen->waiting) {
                os::taskDelay(1);
            }
            seen->copied = COutputStreamMemo::CopyInPlace("/ramdisk/memo/reg.6", kRegister, seen.get());
        }
        CFieldSlices::ServesRequests(0);
    });
    os::taskSpawn("tHolder", 150, 0, 0, [seen] {
        seen->waiting = true;
        os::semTake(semMVideoObject, os::WAIT_FOREVER);
        seen->held = true;
        seen->copiedMeanwhile = os::fileExists(kRegister);
        os::semGive(semMVideoObject);
    });
    ASSERT_TRUE(RunUntil([&] { return seen->copied; }, 100));
    EXPECT_TRUE(seen->held);
    EXPECT_FALSE(seen->copiedMeanwhile) << "the whole copy ran while the less urgent task held the lock";
    EXPECT_EQ(FileBytes(kRegister), big);
    EXPECT_FALSE(os::fileExists("/ramdisk/memo/~reg.5"));
}

// The list follows replaced register files with the lock let go for each file's head: a store into a
// register while its head is read sends that head back, and the list ends as a follow in one piece leaves it.
TEST_F(MemoFileTest, ARegisterChangedWhileItsHeadIsReadIsReadAgain)
{
    CMemo* const memo = CMemo::GetMemo(1, kMemoCo);
    ASSERT_NE(memo, nullptr);
    const auto store = [memo](std::uint8_t reg, const std::string& name) {
        CSeqKeyframe object(memo, 1);
        object.SetNames(name.c_str(), "NORMAL", "LONG NAME", "TEXT");
        return memo->WriteRegister(object, reg, 0);
    };
    const auto shortName = [memo](std::uint8_t reg) {
        std::string name;
        Locked([&] { name = memo->RegisterListEntry(reg)->shortName.data(); });
        return name;
    };
    Locked([&] {
        for (std::uint8_t reg = 0; reg < 8; ++reg) {
            ASSERT_EQ(store(reg, "R" + std::to_string(reg)), 0);
        }
    });
    const std::string name4 = shortName(4);
    const std::string name6 = shortName(6);
    std::uint32_t before4 = 0;
    Locked([&] { before4 = memo->RegisterChanges(4); });
    // The changer holds the lock and lets the follow go on by one step at a time, each up to its next take
    // of the lock; once register 4 is taken it stores into register 5 at each of three steps, one of them
    // between the read of register 5's head and its take.
    int stored = 0;
    bool followed = false;
    const os::TASK_ID changer = os::taskSpawn("tChanger", 90, 0, 0, [&] {
        os::semTake(semMVideoObject, os::WAIT_FOREVER);
        const os::TASK_ID follower = os::taskSpawn("tFollower", 100, 0, 0, [&] {
            memo->RegistersArrived();
            followed = true;
        });
        for (int steps = 0; follower != os::ERROR && stored < 3 && steps < 1000; ++steps) {
            os::taskDelay(1);
            if (memo->RegisterChanges(4) != before4) {
                ++stored;
                store(5, "N" + std::to_string(stored));
            }
            os::semGive(semMVideoObject);
            os::semTake(semMVideoObject, os::WAIT_FOREVER);
        }
        os::semGive(semMVideoObject);
    });
    ASSERT_NE(changer, os::ERROR);
    RunFields(40);
    ASSERT_TRUE(followed);
    EXPECT_EQ(stored, 3);
    std::vector<TRegisterListEntry> followedList;
    Locked([&] {
        for (std::uint8_t reg = 0; reg < MEMO_USER_REGISTERS; ++reg) {
            followedList.push_back(*memo->RegisterListEntry(reg));
        }
    });
    EXPECT_EQ(shortName(5), "N3");
    EXPECT_EQ(shortName(4), name4);
    EXPECT_EQ(shortName(6), name6);
    // Followed again with nothing in between, the list stays as it is.
    memo->RegistersArrived();
    for (std::uint8_t reg = 0; reg < MEMO_USER_REGISTERS; ++reg) {
        SCOPED_TRACE(static_cast<int>(reg));
        Locked([&] {
            EXPECT_EQ(
                std::memcmp(memo->RegisterListEntry(reg), &followedList[reg], sizeof(TRegisterListEntry)), 0);
        });
    }
}

TEST(MemoStreams, CountedStringsNegativeCountsAndPutback)
{
    std::vector<std::uint8_t> bytes = {10, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'Z'};
    bytes.resize(60, 'q');
    CInputStreamBytes stream(bytes);
    char name[8];
    EXPECT_EQ(stream.Read(name, 8), 11);
    EXPECT_STREQ(name, "ABCDEFG");
    std::uint8_t skipped[39];
    EXPECT_EQ(stream.Read(skipped, 39), 39);
    EXPECT_EQ(stream.Putback(100), 50);
    EXPECT_EQ(stream.Read(static_cast<std::uint8_t*>(nullptr), -1), 0);
    EXPECT_TRUE(stream.Fail());
    EXPECT_TRUE(stream.Bad());
    std::uint8_t byte = 0;
    EXPECT_EQ(stream.Read(byte), 0);
    EXPECT_FALSE(stream.Good());

    std::uint32_t word = 7;
    CInputStreamBytes shortStream(std::vector<std::uint8_t>{1, 2});
    EXPECT_EQ(shortStream.Read(word), 2);
    EXPECT_FALSE(shortStream.Good());
    EXPECT_FALSE(shortStream.Bad());
}

TEST(MemoStreams, DefaultNamesFitTheirFields)
{
    CFileInfoMemo info;
    info.ResetNames(230, REG_TYPE_SNAPSHOT);
    EXPECT_STREQ(info.shortName.data(), "RSET");
    EXPECT_STREQ(info.normName.data(), "RESET e6");
    EXPECT_STREQ(info.longName.data(), "RESET e6");
    info.ResetNames(7, REG_TYPE_SEQUENCE);
    EXPECT_STREQ(info.normName.data(), "TL07----");
    info.ResetNames(100, REG_TYPE_SNAPSHOT);
    EXPECT_STREQ(info.shortName.data(), "SN10");
    EXPECT_STREQ(info.normName.data(), "SN100---");
    info.ResetNames(3, REG_TYPE_TIMELINE);
    EXPECT_STREQ(info.longName.data(), "A-TIMELINE 03");

    info.ResetNames(3, REG_TYPE_SNAPSHOT);
    std::strcpy(info.longName.data(), "MY SHOW");
    info.UpdateNames(3, 4, REG_TYPE_SNAPSHOT, REG_TYPE_SNAPSHOT);
    EXPECT_STREQ(info.shortName.data(), "SN04");
    EXPECT_STREQ(info.longName.data(), "MY SHOW");
}

TEST(MemoObjects, NamesAreCutAndFilesNamedByRange)
{
    CMemoObject object(0);
    char shortName[5] = "?";
    object.GetNames(shortName, sizeof(shortName), nullptr, 0, nullptr, 0, nullptr, 0);
    EXPECT_STREQ(shortName, "");
    object.SetNames("SEVENCH", "EIGHTCH9", std::string(31, 'l').c_str(), std::string(127, 't').c_str());
    char normName[9];
    char longName[32];
    object.GetNames(shortName, sizeof(shortName), normName, sizeof(normName), longName, sizeof(longName),
                    nullptr, 0);
    EXPECT_STREQ(shortName, "SEVE");
    EXPECT_STREQ(normName, "EIGHTCH9");
    EXPECT_EQ(std::strlen(longName), 31U);
    EXPECT_STREQ(CMemoObject::GetFileName(237), "reg.237");
    EXPECT_STREQ(CMemoObject::GetFileName(238), "undo.238");
    EXPECT_STREQ(CMemoObject::GetFileName(0), "reg.0");
}

TEST(MemoObjects, AContainerThatIsGoneNoLongerCountsForTheSelfContainmentCheck)
{
    auto outer = std::make_unique<CMemoObject>(0);
    CMemoObject nested(0);
    CMemoObject inner(0);
    EXPECT_FALSE(outer->Recursive(1, nullptr));
    EXPECT_FALSE(nested.Recursive(2, outer.get()));
    EXPECT_TRUE(inner.Recursive(1, &nested));
    EXPECT_EQ(inner.Register(), 1);
    // The nested object outlives the one it was found in, as an extern sequence cut into a clipboard does.
    outer.reset();
    EXPECT_FALSE(inner.Recursive(1, &nested));
    EXPECT_FALSE(inner.Recursive(2, nullptr));
}

TEST(MemoObjects, AContainerFoundAnewIsTheOneThatCountsWhenEitherGoes)
{
    auto first = std::make_unique<CMemoObject>(0);
    auto second = std::make_unique<CMemoObject>(0);
    EXPECT_FALSE(first->Recursive(5, nullptr));
    EXPECT_FALSE(second->Recursive(6, nullptr));
    CMemoObject nested(0);
    CMemoObject inner(0);
    EXPECT_FALSE(nested.Recursive(1, first.get()));
    EXPECT_FALSE(nested.Recursive(1, second.get()));
    // The object it was found in before goes: the one it is in now still counts.
    first.reset();
    EXPECT_TRUE(inner.Recursive(6, &nested));
    second.reset();
    EXPECT_FALSE(inner.Recursive(6, &nested));
    // Many objects come and go around them, oldest and newest alike.
    std::vector<std::unique_ptr<CMemoObject>> others;
    for (int n = 0; n < 50; ++n) {
        others.push_back(std::make_unique<CMemoObject>(0));
    }
    EXPECT_FALSE(inner.Recursive(2, others.back().get()));
    others.front().reset();
    others.back().reset();
    EXPECT_FALSE(inner.Recursive(3, nullptr));
    EXPECT_FALSE(inner.Recursive(3, &nested));
}

}  // namespace
}  // namespace mixer
