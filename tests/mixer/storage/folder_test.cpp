/*
 * Checks how files are mirrored from /flash to /ramdisk and how firmware images are picked by
 * name, on a frame that isn't booted. The mirror tests make single copies fail and then look at
 * the return value, the logged error and what is left on the mirror. The firmware test scans a
 * folder of empty files, since the names alone decide.
 */
#include "mixer/storage/files/disk_buffer.h"
#include "mixer/storage/files/firmware_directory.h"
#include "platform/io/directory.h"
#include "support/mixer/frame_test.h"

namespace mixer {
namespace {

using testing::HasSubstr;
using FolderTest = test::UnbootedFrameTest;

TEST_F(FolderTest, TheMirrorFollowsOneLevelDeepAndFailedCopiesAreReported)
{
    constexpr auto kMirror = CDiskBuffer::kDevice2;
    const CDiskBuffer buffer("/flash", "/ramdisk");
    // A bare name without a folder gives just the root of the mirror.
    EXPECT_EQ(buffer.GetDevFileName(kMirror, "reg.1"), "/ramdisk");
    // Each file holds its own short name, so a mirrored copy shows which source it came from.
    for (const char* name : {"/a", "/b", "/sub/c", "/sub/deep/d"}) {
        WriteFile(std::string("/flash/mem") + name, name);
    }
    buffer.MakeDir(kMirror, "/flash/mem");

    // A folder is in the first file's way.
    os::mkdir("/ramdisk/mem/a");
    // One failed file makes the whole call return -1, but the others, b and sub/c, are still
    // copied.
    EXPECT_EQ(buffer.CopyDir(kMirror, "/flash/mem", true), -1);
    ExpectError("copy fails!");
    EXPECT_EQ(buffer.CopyFile(kMirror, "/flash/mem/a"), -1);
    ExpectError("copy of /flash/mem/a not written to /ramdisk/mem/a: Is a directory");
    EXPECT_FALSE(os::fileExists("/ramdisk/mem/a.part"));
    EXPECT_EQ(ReadFile("/ramdisk/mem/sub/c"), "/sub/c");
    EXPECT_FALSE(os::fileExists("/ramdisk/mem/sub/deep"));

    // A source that has gone does not cost the mirror its copy.
    os::remove("/flash/mem/b");
    EXPECT_EQ(buffer.CopyFile(kMirror, "/flash/mem/b"), -1);
    EXPECT_EQ(ReadFile("/ramdisk/mem/b"), "/b");

    WriteFile("/flash/mem/new", "renamed");
    // The mirror has no "never" to rename, so the content has to come from /flash/mem/new.
    EXPECT_EQ(buffer.RenameFile(kMirror, "/flash/mem/never", "/flash/mem/new"), 0);
    EXPECT_EQ(ReadFile("/ramdisk/mem/new"), "renamed");
}

// A copy that the mirror's drive refuses part-way is removed, the copy from before with it, so that nothing
// reads a mirror that is not the file.
TEST_F(FolderTest, ACopyThatTheMirrorsDriveRefusesIsRemovedAndLogged)
{
    constexpr auto kMirror = CDiskBuffer::kDevice2;
    const CDiskBuffer buffer("/flash", "/ramdisk");
    WriteFile("/flash/mem/a", "old");
    buffer.MakeDir(kMirror, "/flash/mem");
    ASSERT_EQ(buffer.CopyFile(kMirror, "/flash/mem/a"), 0);
    // 100000 bytes can't fit the quota of 1000, while the three bytes of the earlier copy are
    // already there.
    WriteFile("/flash/mem/a", std::string(100000, 'n'));
    ASSERT_EQ(os::driveQuotaSet("/ramdisk", 1000), os::OK);
    EXPECT_EQ(buffer.CopyFile(kMirror, "/flash/mem/a"), -1);
    ASSERT_EQ(os::driveQuotaSet("/ramdisk", -1), os::OK);
    ExpectError("copy of /flash/mem/a not written to /ramdisk/mem/a: No space left on device");
    EXPECT_FALSE(os::fileExists("/ramdisk/mem/a"));
    EXPECT_FALSE(os::fileExists("/ramdisk/mem/a.part")) << "nor the part of the copy that was written";
}

TEST_F(FolderTest, TheHighestFirmwareVersionForTheLineRateIsChosen)
{
    // Case doesn't matter and "rb0007." counts as version 000, but rb0900 has no dot and
    // xx0815.099 the wrong prefix, so neither is listed.
    for (const char* name :
         {"RB0815.012", "rb0815s.013", "Rb0815.010", "rb0815h.012", "rb0900", "rb0007.", "xx0815.099"}) {
        WriteFile(std::string("/flash/images/") + name, "");
    }
    auto rate = CFirmwareDirectory::LineRate::Unknown;
    // The rate is captured by reference, so the later change to HD reaches the second scan.
    CFirmwareDirectory directory("DIR", "/flash/images", [&rate] { return rate; });
    directory.Scan();
    EXPECT_THAT(Capture([&] { directory.OnShowState(); }),
                HasSubstr("rb0007 : .000\nrb0815 : .013 .012 .010\n*"));
    EXPECT_EQ(directory.GetClosestVersion(900, 0), CFirmwareDirectory::kNoVersion);

    rate = CFirmwareDirectory::LineRate::HD;
    directory.Scan();
    // Version 013 exists only with an s and is passed over at HD; asking for 10 then gives 12, the
    // highest one left.
    EXPECT_EQ(directory.GetClosestVersion(815, 10), 12);
}

}  // namespace
}  // namespace mixer
