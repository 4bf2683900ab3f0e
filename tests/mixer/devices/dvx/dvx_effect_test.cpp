// The DVx effect record: its architecture rules, and its effect file as written, read back, rewritten and
// refused.
#include "mixer/base/logging/debug_output.h"
#include "mixer/devices/dvx/dvx_effect.h"
#include "mixer/devices/dvx/dvx_frame.h"
#include "mixer/devices/dvx/dvx_frame_store.h"
#include "platform/io/console.h"
#include "platform/io/directory.h"
#include "platform/io/stream.h"
#include "platform/kernel/clock.h"
#include "support/platform_test.h"

#include <gmock/gmock.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace mixer {
namespace {

constexpr const char* kFolder = "/ramdisk/dvx/";

// Frame memories of the five channels, each effect's line at a fixed place.
class FrameMemory : public CDVxFrameStore
{
public:
    // Each channel has 64 frames beyond its nominal size, and the whole store is indexed by
    // channel first, then by absolute frame.
    FrameMemory() : frames(kDVxChannels, std::vector<_TDVxFrame>(kDVxFramesPerChannel + 64)) {}

    std::string GetEffectsDirectory() const override { return kFolder; }
    std::uint32_t GetStartFrameAbsolute(std::uint8_t effectNo, std::uint8_t /*channel*/) const override
    {
        // Each effect gets 32 frames at the same place in all channels: effect 7 starts at frame
        // 224 and the work buffer, number 120, at 3840. A line of more than 32 frames would run
        // into the next effect's place.
        return effectNo * 32u;
    }
    std::uint32_t GetNumFramesOfChannel(std::uint8_t /*channel*/) const override { return used; }
    int ReadDVxFrames(std::uint8_t channel, std::uint32_t start, std::uint32_t count,
                      _TDVxFrame* out) override
    {
        // The count returned is the number of frames really copied, so a caller must go by it and
        // not by what it asked for. The caller also keeps start plus count inside the channel, as
        // nothing is checked here.
        const std::uint32_t done = std::min(count, readLimit);
        std::memcpy(out, &frames[channel][start], done * sizeof(_TDVxFrame));
        return static_cast<int>(done);
    }
    int WriteDVxFrames(std::uint8_t channel, std::uint32_t start, std::uint32_t count,
                       const _TDVxFrame* in) override
    {
        std::memcpy(&frames[channel][start], in, count * sizeof(_TDVxFrame));
        // Counts frames, not calls, which lets a test prove that a load wrote none, or exactly how
        // many.
        writes += count;
        return static_cast<int>(count);
    }

    std::vector<std::vector<_TDVxFrame>> frames;
    std::uint32_t used = 0;
    std::uint32_t readLimit = 1000;
    std::uint32_t writes = 0;
};

// Copies the bytes because the offsets in the file need not be aligned; the length field, for one,
// sits at 50. The value is taken in the byte order of the host, and the caller makes sure that
// four bytes are there.
std::uint32_t U32(const std::string& bytes, std::size_t offset)
{
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, sizeof(value));
    return value;
}

// The length is given because the text ends in a zero byte that belongs to the file; without it
// the string would stop one byte short. The lines start at 0, 13, 27 and 36, which are the offsets
// the tests use to replace one of them.
const std::string kTextHeader{"device:JX48\r\nDVXEFFECT_MF\r\nBIN_DVX\r\nVersion 1.0\r\n\0", 50};
// Fifty bytes of text and a four-byte length come first, so the effect header starts at 54, the
// five line headers of 16 bytes at 134 and the frames at 214.
constexpr std::size_t kEffectHeaderAt = 54;
constexpr std::size_t kLineHeadersAt = kEffectHeaderAt + 80;
constexpr std::size_t kFramesAt = kLineHeadersAt + 5 * 16;

// Gives each test an effect in the work buffer, with a name, protection, a playback mode and two
// grouped channels, and a frame memory whose contents show where each frame came from. Tests save
// this effect under another number and compare what arrives.
class DVxEffectTest : public test::PlatformTest
{
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        os::mkdir("/ramdisk/dvx");
        work.SetEffectNo(kDVxWorkBuffer);
        work.SetEffectName("Spin and fly");
        work.SetDeleteProtect(1);
        work.SetPlaybackMode(2);
        // The group goes first because inputs are checked against it: 0 and 1 are accepted only
        // once channels 0 and 1 share group 3.
        ASSERT_TRUE(work.SetArchitectureGroup({3, 3, 0, 0}));
        ASSERT_TRUE(work.SetArchitectureInput({0, 1, 9, 9}));
        work.SetArchitectureGlobal({1, 0, 0, 0});
        // Only two lines are given a count. The other three keep the one frame a fresh record has,
        // which makes eight frames in a saved file.
        work.SetNumFrames(0, 3);
        work.SetNumFrames(1, 2);
        for (std::uint8_t c = 0; c < kDVxChannels; ++c) {
            for (std::uint32_t f = 0; f < 40; ++f) {
                _TDVxFrame& frame = memory.frames[c][kDVxWorkBuffer * 32u + f];
                // The mark is channel times 100 plus frame, so 2 can only be the third frame of
                // channel 0, and 100 the first of channel 1.
                frame.params[0] = static_cast<float>(c * 100 + f);
                frame.header.effectNo = kDVxWorkBuffer;
            }
        }
    }

    FrameMemory memory;
    CDVxEffect work;
};

TEST_F(DVxEffectTest, TheArchitectureTableDecidesWhatGroupsAndInputsAreTaken)
{
    CDVxEffect effect;
    EXPECT_STREQ(effect.GetName(), "DVXEFFECT_XXX");
    // The work buffer is number 120, so 121 is the first number out of range; it leaves the record
    // without a number, and the name shows XXX in place of digits.
    effect.SetEffectNo(121);
    EXPECT_EQ(effect.GetEffectNo(), kDVxNoEffect);
    EXPECT_STREQ(effect.GetName(), "DVXEFFECT_XXX");
    effect.SetEffectNo(7);
    EXPECT_STREQ(effect.GetName(), "DVXEFFECT_007");

    // A group value has to fit the channel pattern: 5 alone in the first place is refused, while 1
    // alone or 3 for both of the first two channels is taken.
    EXPECT_FALSE(effect.SetArchitectureGroup({5, 0, 0, 0}));
    EXPECT_TRUE(effect.SetArchitectureGroup({1, 0, 0, 0}));
    // An accepted group also sets the outputs and inputs that go with it: a channel on its own has
    // output 1, while the pair in group 3 has output 0 and inputs 2 until others are given.
    EXPECT_EQ(effect.GetArchitectureOutput(0), 1);
    EXPECT_TRUE(effect.SetArchitectureGroup({3, 3, 0, 0}));
    EXPECT_EQ(effect.GetArchitectureOutput(0), 0);
    EXPECT_EQ(effect.GetArchitectureOutput(1), 0);
    EXPECT_EQ(effect.GetArchitectureInput(0), 2);
    EXPECT_EQ(effect.GetArchitectureInput(1), 2);

    // The order within the pair matters: 0 then 1 is taken, 1 then 0 is not. The entries of
    // channels outside a group are not judged, so the two 9s do no harm and read back as 2.
    EXPECT_FALSE(effect.SetArchitectureInput({1, 0, 2, 2}));
    EXPECT_TRUE(effect.SetArchitectureInput({0, 1, 9, 9}));
    DVxArch inputs{};
    EXPECT_EQ(effect.GetArchitectureInput(inputs), 4);
    EXPECT_EQ(inputs, (DVxArch{0, 1, 2, 2}));

    // A group that no longer allows the inputs sets them all back to 2.
    EXPECT_TRUE(effect.SetArchitectureGroup({3, 3, 4, 0}));
    // Channels 0 and 1 still share group 3, so giving channel 2 a group leaves their inputs 0 and
    // 1 alone. Splitting all four into 1, 2, 4 and 8 then breaks up the pair, and its inputs fall
    // back.
    effect.GetArchitectureInput(inputs);
    EXPECT_EQ(inputs, (DVxArch{0, 1, 2, 2}));
    EXPECT_TRUE(effect.SetArchitectureGroup({1, 2, 4, 8}));
    effect.GetArchitectureInput(inputs);
    EXPECT_EQ(inputs, (DVxArch{2, 2, 2, 2}));

    // Channel 4 is the global one and has no group of its own. It counts as used once a picture
    // channel has a global architecture other than 0, as the third one does below; channel 5 does
    // not exist and is never used.
    EXPECT_TRUE(effect.IsChannelUsed(3));
    EXPECT_FALSE(effect.IsChannelUsed(4));
    EXPECT_FALSE(effect.IsChannelUsed(5));
    effect.SetArchitectureGlobal({0, 0, 3, 0});
    EXPECT_TRUE(effect.IsChannelUsed(4));
    // The record keeps global architectures for the four picture channels only, so asking for the
    // global channel's own gives 0.
    EXPECT_EQ(effect.GetArchitectureGlobal(4), 0);
}

TEST_F(DVxEffectTest, ACopyTakesTheNumberOnlyWhenAskedAndTemporaryNamesCountUp)
{
    CDVxEffect effect;
    effect.SetEffectNo(7);
    // Copying a record onto itself must leave it as it was. The copy from the work buffer after it
    // brings name and playback mode but leaves number 7, and with it the numbered name, in place.
    effect.Copy(effect, true);
    effect.Copy(work, false);
    EXPECT_EQ(effect.GetEffectNo(), 7);
    EXPECT_STREQ(effect.GetName(), "DVXEFFECT_007");
    EXPECT_STREQ(effect.GetEffectName(), "Spin and fly");
    EXPECT_EQ(effect.GetPlaybackMode(), 2);
    // The copy constructor takes the number along, unlike a copy with false as its second
    // argument.
    CDVxEffect copy(work);
    EXPECT_EQ(copy.GetEffectNo(), kDVxWorkBuffer);
    effect.Clear();
    EXPECT_STREQ(effect.GetEffectName(), "");
    EXPECT_FALSE(effect.IsDeleteProtected());

    // The counter behind the temporary names is shared by all records and may have moved already,
    // so the test takes whatever number comes first and expects the next one after it.
    const std::string first = CDVxEffect::GetTempFilename(memory);
    ASSERT_THAT(first, testing::MatchesRegex("/ramdisk/dvx/[0-9a-f]{8}\\.tmp"));
    // The folder is 13 characters long, so the eight hexadecimal digits start at offset 13.
    const std::uint32_t n = std::stoul(first.substr(13, 8), nullptr, 16);
    EXPECT_EQ(CDVxEffect::GetTempFilename(memory), os::format("/ramdisk/dvx/%08x.tmp", n + 1));
    EXPECT_EQ(CDVxEffect::GetFilename(memory, 7), "/ramdisk/dvx/effct007.dvx");
}

TEST_F(DVxEffectTest, TheWorkBufferSavedAsSevenIsAGzipFileThatLoadsBack)
{
    CDVxEffect seven;
    seven.SetEffectNo(7);
    // The record's own number, 7, picks the file, while the description and the frames come from
    // the work buffer. Once the file is written, the record takes over the description but keeps
    // its number.
    ASSERT_TRUE(seven.SaveToFile(memory, &work));
    EXPECT_EQ(seven.GetEffectNo(), 7);
    EXPECT_TRUE(seven.HasFile());
    EXPECT_STREQ(seven.GetEffectName(), "Spin and fly");

    const std::string raw = ReadFile("/ramdisk/dvx/effct007.dvx");
    ASSERT_GE(raw.size(), 2u);
    // These two bytes open every gzip file; the layout checks below work on the unpacked data.
    EXPECT_EQ(raw.substr(0, 2), "\x1f\x8b");
    const std::string file = ReadGzipped("/ramdisk/dvx/effct007.dvx");
    // Eight frames of 288 bytes make 2304, so the unpacked file has 214 + 2304 = 2518 bytes.
    const std::uint32_t frames = 3 + 2 + 1 + 1 + 1;
    ASSERT_EQ(file.size(), kFramesAt + frames * 288);
    EXPECT_EQ(file.substr(0, 50), kTextHeader);
    // The length counts only what follows it: 80 + 80 + 2304 = 2464, which is the file size less
    // the first 54 bytes.
    EXPECT_EQ(U32(file, 50), 80 + 5 * 16 + frames * 288);
    EXPECT_EQ(U32(file, kEffectHeaderAt), 80u);
    EXPECT_STREQ(file.data() + kEffectHeaderAt + 4, "Spin and fly");
    // The header also records the size of a frame, 288, and the offset of its parameters, 48,
    // behind the frame's own header.
    EXPECT_EQ(U32(file, kEffectHeaderAt + 68), 288u);
    EXPECT_EQ(U32(file, kEffectHeaderAt + 72), 48u);
    // Four picture lines, one global line, then the flags: protection is bit 0 and the playback
    // mode sits above it, so 1 + 2 * 2 = 5. The length is given because the last byte is zero.
    EXPECT_EQ(file.substr(kEffectHeaderAt + 76, 4), std::string("\x04\x01\x05\x00", 4));
    // Channel 0: a header size of 16, group 3, output and input both 0, global architecture 1,
    // four zero bytes and a count of 3 frames.
    EXPECT_EQ(file.substr(kLineHeadersAt, 16),
              std::string("\x10\0\0\0\x03\x00\x00\x01\0\0\0\0\x03\0\0\0", 16));
    // The global channel's line comes fifth, 4 * 16 = 64 bytes in; it has no architecture, only
    // its single frame.
    EXPECT_EQ(file.substr(kLineHeadersAt + 64, 16), std::string("\x10\0\0\0\0\0\0\0\0\0\0\0\x01\0\0\0", 16));
    _TDVxFrame third{};
    // Frames follow each other without gaps, channel by channel. Channel 0 fills the first three
    // records, so the fourth is already frame 0 of channel 1.
    std::memcpy(&third, file.data() + kFramesAt + 2 * 288, sizeof(third));
    EXPECT_EQ(third.params[0], 2.0f);
    _TDVxFrame fourth{};
    std::memcpy(&fourth, file.data() + kFramesAt + 3 * 288, sizeof(fourth));
    EXPECT_EQ(fourth.params[0], 100.0f);

    CDVxEffect loaded;
    loaded.SetEffectNo(7);
    ASSERT_TRUE(loaded.LoadFromFile(memory));
    EXPECT_TRUE(loaded.HasFile());
    EXPECT_STREQ(loaded.GetEffectName(), "Spin and fly");
    EXPECT_TRUE(loaded.IsDeleteProtected());
    EXPECT_EQ(loaded.GetPlaybackMode(), 2);
    EXPECT_EQ(loaded.GetNumFrames(0), 3u);
    EXPECT_EQ(loaded.GetArchitectureInput(1), 1);
    EXPECT_EQ(loaded.GetArchitectureGlobal(0), 1);
    // The frames land in effect 7's own place, and their headers are set to match: the originals
    // carried the work buffer's number, and SetUp gave them neither a position nor a count.
    const _TDVxFrame& back = memory.frames[0][7 * 32 + 2];
    EXPECT_EQ(back.params[0], 2.0f);
    EXPECT_EQ(back.header.effectNo, 7);
    EXPECT_EQ(back.header.currentFrame, 2);
    EXPECT_EQ(back.header.numFrames, 3);

    // Headers only: no frame reaches the memory.
    memory.writes = 0;
    ASSERT_TRUE(loaded.LoadFromFile(memory, 7, false));
    EXPECT_EQ(memory.writes, 0u);
}

// At the deepest debug level each channel and each portion is announced, and the writer pauses after each
// line.
TEST_F(DVxEffectTest, TheSlowTraceOfASaveFollowsEachChannelAndPortion)
{
    CDVxEffect seven;
    seven.SetEffectNo(7);
    seven.SetDebugLevel(20);
    DebugInit();
    // Throws away what was printed so far, so that the text taken after the save holds its trace
    // alone.
    TakeConsole();
    const std::uint32_t before = os::tickGet();
    ASSERT_TRUE(seven.SaveToFile(memory, &work));
    const std::string printed = TakeConsole();
    // The start frame in the trace is absolute: work buffer 120 times 32 frames is 3840, and
    // channel 0 has 3 frames to save in one portion.
    EXPECT_THAT(printed,
                testing::HasSubstr("CDVxEffect::SaveToFile() : saving channel #0\n"
                                   "CDVxEffect::SaveToFile() : ReadDVxFrames : idx=0 startFrameAbs=3840 "
                                   "framesToDo=3\n"));
    EXPECT_THAT(printed, testing::HasSubstr("CDVxEffect::SaveToFile() : saving channel #4\n"));
    EXPECT_THAT(printed, testing::HasSubstr("CDVxEffect::SaveToFile() : saving channels done\n"));
    // Five channels, five portions and the closing line.
    EXPECT_GE(os::tickGet() - before, 11u * 100u);
}

TEST_F(DVxEffectTest, ALongNameIsCutAndAHeaderRewriteKeepsTheRest)
{
    CDVxEffect seven;
    seven.SetEffectNo(7);
    ASSERT_TRUE(seven.SaveToFile(memory, &work));
    const std::string before = ReadGzipped("/ramdisk/dvx/effct007.dvx");

    // The name field is 64 bytes, from offset 4 of the header up to the frame size at 68. Of 70
    // characters 63 remain, and the last byte ends the string.
    seven.SetEffectName(std::string(70, 'n').c_str());
    seven.SetDeleteProtect(0);
    // The setters change the record only; this call brings the new header into the file and leaves
    // line headers and frames as they are.
    ASSERT_TRUE(seven.SaveHeaderToFile(memory));
    const std::string after = ReadGzipped("/ramdisk/dvx/effct007.dvx");
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(std::string(after.data() + kEffectHeaderAt + 4), std::string(63, 'n'));
    // Taking the protection away clears bit 0 alone: 5 becomes 4, and playback mode 2 stays.
    EXPECT_EQ(static_cast<std::uint8_t>(after[kEffectHeaderAt + 78]), 0x04);
    EXPECT_EQ(after.substr(kLineHeadersAt), before.substr(kLineHeadersAt));
    EXPECT_EQ(U32(after, 50), U32(before, 50));
    // The rewrite goes through a working file of this name, which must be gone when it is done.
    EXPECT_FALSE(os::fileExists("/ramdisk/dvx/effct999.dvx"));
}

TEST_F(DVxEffectTest, AFailedSaveKeepsTheOldFileAndTheRecord)
{
    CDVxEffect seven;
    seven.SetEffectNo(7);
    ASSERT_TRUE(seven.SaveToFile(memory, &work));
    const std::string before = ReadFile("/ramdisk/dvx/effct007.dvx");

    // The next temporary name is taken by a folder, so the new file cannot be written.
    const std::string last = CDVxEffect::GetTempFilename(memory);
    const std::uint32_t n = std::stoul(last.substr(13, 8), nullptr, 16);
    // Each request for a temporary name uses up a number, so the save gets exactly n + 1, provided
    // nothing else asks for one in between.
    os::mkdir(os::format("/ramdisk/dvx/%08x.tmp", n + 1).c_str());
    CDVxEffect other;
    other.SetEffectName("Other");
    // The failed save must not take over the other record's description either, so memory and file
    // still agree afterwards.
    EXPECT_FALSE(seven.SaveToFile(memory, &other));
    EXPECT_STREQ(seven.GetEffectName(), "Spin and fly");
    EXPECT_EQ(ReadFile("/ramdisk/dvx/effct007.dvx"), before);

    // A folder under the working file's name stops the header rewrite in the same way, and the old
    // file must come through byte for byte.
    os::mkdir("/ramdisk/dvx/effct999.dvx");
    seven.SetEffectName("Renamed");
    EXPECT_FALSE(seven.SaveHeaderToFile(memory));
    EXPECT_EQ(ReadFile("/ramdisk/dvx/effct007.dvx"), before);
}

// Files laid out by hand: the reader passes uncompressed data through as it is.
std::string Effect(std::uint32_t headerSize, std::uint32_t line0Frames, std::size_t cutAt = std::string::npos)
{
    // The length field stays 0: these files load all the same, so the reader does not depend on
    // it.
    std::string file = kTextHeader + std::string("\0\0\0\0", 4);
    std::string header(80, '\0');
    // Only the size that the header claims varies; its 80 bytes are always there, so a test can
    // make the claim and the data disagree.
    std::memcpy(header.data(), &headerSize, 4);
    std::memcpy(header.data() + 4, "Damaged", 7);
    header[76] = 4;
    header[77] = 1;
    file += header;
    for (int line = 0; line < 5; ++line) {
        std::string lineHeader(16, '\0');
        lineHeader[0] = 16;
        const std::uint32_t frames = line == 0 ? line0Frames : 1;
        std::memcpy(lineHeader.data() + 12, &frames, 4);
        if (line == 4) {
            lineHeader[7] = 5;  // a global architecture where the record keeps none
        }
        file += lineHeader;
    }
    // Two frames follow, however many the lines announce. Being filled with 0x11, they hold no
    // valid frame number or effect number, so correct ones after a load were put there by the
    // loader.
    file += std::string(288 * 2, '\x11');
    return file.substr(0, cutAt);
}

// As a later version may write it: each header longer than this reader knows, its extra bytes 0xEE.
std::string LongerHeaders(std::uint32_t extra)
{
    std::string file = kTextHeader + std::string("\0\0\0\0", 4);
    std::string header(80 + extra, '\xEE');
    const std::uint32_t headerSize = 80 + extra;
    std::memcpy(header.data(), &headerSize, 4);
    // The zero after the name is copied too; without it the name would run on into the 0xEE
    // filling.
    std::memcpy(header.data() + 4, std::string("Later\0", 6).data(), 6);
    header[76] = 4;
    header[77] = 1;
    header[78] = 1;
    file += header;
    for (std::uint32_t line = 0; line < 5; ++line) {
        std::string lineHeader(16 + extra, '\xEE');
        const std::uint32_t size = 16 + extra;
        // Channel 1 has two frames and the others one, six in all, marked 10 to 15 in file order:
        // channel 1 gets 11 and 12, the global channel 15. A reader that lost its place would
        // deliver other marks.
        const std::uint32_t frames = line == 1 ? 2 : 1;
        std::memcpy(lineHeader.data(), &size, 4);
        lineHeader[4] = line < 4 ? static_cast<char>(1 << line) : '\0';
        std::memcpy(lineHeader.data() + 12, &frames, 4);
        file += lineHeader;
    }
    for (std::uint32_t frame = 0; frame < 6; ++frame) {
        std::string record(288, '\0');
        const float mark = 10.0f + static_cast<float>(frame);
        // The parameters start 48 bytes into a frame, so the mark comes back as the first
        // parameter.
        std::memcpy(record.data() + 48, &mark, sizeof(mark));
        file += record;
    }
    return file;
}

TEST_F(DVxEffectTest, HeadersLongerThanTheReaderKnowsArePassedOverWhole)
{
    WriteFile("/ramdisk/dvx/effct009.dvx", LongerHeaders(12));
    CDVxEffect effect;
    effect.SetEffectNo(9);
    ASSERT_TRUE(effect.LoadFromFile(memory));
    EXPECT_STREQ(effect.GetEffectName(), "Later");
    EXPECT_TRUE(effect.IsDeleteProtected());
    for (std::uint8_t c = 0; c < 4; ++c) {
        EXPECT_EQ(effect.GetArchitectureGroup(c), 1 << c) << int{c};
        // The filling reaches into the known part of the line header as well, and the load takes
        // the input byte as it stands, without the check that the setter makes.
        EXPECT_EQ(effect.GetArchitectureInput(c), 0xEE) << int{c};
    }
    EXPECT_EQ(effect.GetNumFrames(1), 2u);
    EXPECT_EQ(effect.GetNumFrames(4), 1u);
    EXPECT_EQ(memory.frames[1][9 * 32 + 1].params[0], 12.0f) << "the second frame of channel 1";
    EXPECT_EQ(memory.frames[4][9 * 32].params[0], 15.0f) << "the global channel's frame comes last";

    // A new header takes the old one's place whole; what follows stays as it was.
    effect.SetEffectName("Renamed");
    ASSERT_TRUE(effect.SaveHeaderToFile(memory));
    const std::string after = ReadGzipped("/ramdisk/dvx/effct009.dvx");
    EXPECT_EQ(U32(after, kEffectHeaderAt), 80u);
    // The 92-byte header gives way to one of 80, so everything behind it moves forward by 12
    // bytes. The line headers keep their 28 bytes each, and the file now mixes both lengths, which
    // the next load has to handle.
    EXPECT_EQ(after.substr(kLineHeadersAt), LongerHeaders(12).substr(kLineHeadersAt + 12));
    CDVxEffect again;
    again.SetEffectNo(9);
    ASSERT_TRUE(again.LoadFromFile(memory));
    EXPECT_STREQ(again.GetEffectName(), "Renamed");
    EXPECT_EQ(again.GetNumFrames(1), 2u);
    EXPECT_EQ(memory.frames[4][9 * 32].params[0], 15.0f);
}

TEST_F(DVxEffectTest, DamagedOrForeignFilesAreReadOnlyAsFarAsTheyGo)
{
    CDVxEffect effect;
    effect.SetEffectNo(9);

    // A frame count far beyond the frames there are: the read stops at the end of the data.
    WriteFile("/ramdisk/dvx/effct009.dvx", Effect(80, 0xFFFFFFF0));
    EXPECT_TRUE(effect.LoadFromFile(memory));
    EXPECT_STREQ(effect.GetEffectName(), "Damaged");
    // The count is kept as the file gives it, although only two frames were there to read.
    EXPECT_EQ(effect.GetNumFrames(0), 0xFFFFFFF0);
    EXPECT_EQ(memory.frames[0][9 * 32 + 1].header.currentFrame, 1);
    EXPECT_EQ(memory.frames[0][9 * 32 + 1].header.effectNo, 9);
    EXPECT_FALSE(effect.IsChannelUsed(4)) << "only the picture channels' lines say whether it is used";
    EXPECT_EQ(effect.GetArchitectureGlobal(4), 0);

    // A header size below its own field: nothing after it is read, the lines stay clear.
    WriteFile("/ramdisk/dvx/effct009.dvx", Effect(2, 0xFFFFFFF0));
    EXPECT_TRUE(effect.LoadFromFile(memory));
    // One frame is what a cleared line has, not something read from the file.
    EXPECT_EQ(effect.GetNumFrames(0), 1u);

    // A header that says 72 bytes: the line counts beyond it stay 0, so no line header is read.
    WriteFile("/ramdisk/dvx/effct009.dvx", Effect(72, 5));
    EXPECT_TRUE(effect.LoadFromFile(memory));
    EXPECT_STREQ(effect.GetEffectName(), "Damaged");
    EXPECT_EQ(effect.GetNumFrames(0), 1u);

    // Cut inside the line headers: what is there is taken.
    WriteFile("/ramdisk/dvx/effct009.dvx", Effect(80, 5, kLineHeadersAt + 20));
    EXPECT_TRUE(effect.LoadFromFile(memory));
    EXPECT_EQ(effect.GetNumFrames(0), 5u);
    EXPECT_EQ(effect.GetNumFrames(1), 1u);

    // Another version line reads as well; another kind of file does not.
    std::string otherVersion = Effect(80, 2);
    // The new text is as long as the old, so all later offsets still hold.
    otherVersion.replace(36, 11, "Version 2.7");
    WriteFile("/ramdisk/dvx/effct009.dvx", otherVersion);
    EXPECT_TRUE(effect.LoadFromFile(memory));
    EXPECT_EQ(effect.GetNumFrames(0), 2u);

    std::string foreign = Effect(80, 2);
    foreign.replace(27, 7, "BIN_XYZ");
    WriteFile("/ramdisk/dvx/effct009.dvx", foreign);
    memory.writes = 0;
    EXPECT_FALSE(effect.LoadFromFile(memory));
    EXPECT_FALSE(effect.HasFile());
    EXPECT_STREQ(effect.GetEffectName(), "");
    // A refused file still causes writes: five frames, as many as a cleared record has with one in
    // each of its five channels.
    EXPECT_EQ(memory.writes, 5u);
    // There is no file for effect 10, and a load without a file fails.
    EXPECT_FALSE(effect.LoadFromFile(memory, 10, true));
}

}  // namespace
}  // namespace mixer
