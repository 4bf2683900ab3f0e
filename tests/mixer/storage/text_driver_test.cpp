/*
 * Carries settings through their text form and checks what arrives. A small settings class writes
 * its section line by line, a helper pumps the blocks into a second object, and that object puts
 * the parsed values in force only when it is driven after closing. The other tests take the layers
 * below on their own: the splitter that builds lines out of arbitrary blocks, and the parser that
 * accepts or rejects the header before the binary data.
 */
#include <array>

#include "mixer/storage/files/file_header.h"
#include "mixer/storage/ini/app_settings_driver.h"
#include "support/mixer/frame_test.h"

namespace mixer {
namespace {

using testing::ElementsAre;
using TextDriverTest = test::UnbootedFrameTest;

ByteSpan BytesOfText(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The # stands for the number that OnEntryIntNumberedKey receives, so this one entry covers Level1
// to Level40.
constexpr EntryKey kKeys[] = {{CAppSettingsDriver::kSection, "Level#", 1, 1, EParameterType::Byte}};

// Keeps two sets of values: live is what GenerateLine writes out, m_parsed collects what comes in.
// Only DriveMySettings copies the second over the first, which is why a file that fails halfway
// leaves live untouched.
class Levels : public CObject, public CAppSettingsDriver
{
public:
    Levels() : CAppSettingsDriver(kKeys) {}
    const char* GetName() const override { return "LEVELS1"; }

    std::array<int, 40> live{};

private:
    int GenerateLine(std::span<char> line) override
    {
        // Each call produces one line and moves on. Index 0 is the section name, 1 to 40 give
        // live[0] to live[39], and 41 ends the text. In the source below live[3] is 3 * 6 + 1, so
        // index 4 prints Level4=19.
        const auto index = static_cast<std::size_t>(m_currentLine++);
        if (index == 0) {
            return PrintLine(line, "[%s]\r\n", GetName());
        }
        return index <= live.size() ? PrintLine(line, "Level%zu=%d\r\n", index, live[index - 1])
                                    : CLineInterface::kNoMoreLines;
    }
    void OnEntryIntNumberedKey(int, int number, int, int, int value) override
    {
        // Key numbers start at 1 and the array at 0. A number outside 1 to 40 makes at() throw
        // instead of writing past the array.
        m_parsed.at(number - 1) = value;
    }
    // Starting from zeros means that a key absent from the file ends as 0, not as the value of an
    // earlier file.
    void InitSettingsBuffer() override { m_parsed = {}; }
    void DriveMySettings(int) override { live = m_parsed; }

    std::array<int, 40> m_parsed{};
};

// Carries the section from one object to the other in blocks of that size.
int Carry(Levels& from, Levels& to, std::size_t blockSize, bool fileOk)
{
    CBasicFileDriver& reader = *from.CreateAppDataFD("appli.ini");
    CBasicFileDriver& writer = *to.CreateAppDataFD("appli.ini");
    reader.Open({.mode = FileMode::Read, .fileFormat = kFormatAscii});
    writer.Open({.fromLoader = true, .mode = FileMode::Write, .fileFormat = kFormatAscii});
    std::vector<std::uint8_t> block(blockSize);
    while (const int count = reader.Read(block)) {
        // The last block may be shorter than the buffer, so only the bytes just read are passed
        // on; the rest still holds older data.
        writer.Write(ByteSpan(block).first(static_cast<std::size_t>(count)));
    }
    reader.Close(true, 0);
    // The verdict on the file reaches the writer here, before Drive. With fileOk false, Drive
    // returns -1 and the parsed values are dropped.
    writer.Close(fileOk, 0);
    return writer.Drive(1);
}

TEST_F(TextDriverTest, ASectionSurvivesAnyBlockSizeAndABadFileChangesNothing)
{
    Levels source;
    for (std::size_t index = 0; index < source.live.size(); ++index) {
        source.live[index] = static_cast<int>(index * 6 + 1);
    }
    // Blocks of 1 and 7 bytes are shorter than every line of the section, so each line has to be
    // put together from several writes.
    for (const std::size_t blockSize : {1, 7, 160, 161, 200, 512}) {
        Levels target;
        EXPECT_EQ(Carry(source, target, blockSize, true), 0);
        EXPECT_EQ(target.live, source.live) << "blocks of " << blockSize;
    }
    Levels target;
    EXPECT_EQ(Carry(source, target, 512, false), -1);
    // The source holds 19 here, so the 0 shows that nothing of the rejected file got through.
    EXPECT_EQ(target.live[3], 0);
    EXPECT_EQ(target.CreateAppDataFD("devices.ini"), nullptr);
}

TEST_F(TextDriverTest, AnOverlongLineIsCutAndTheLastOneKept)
{
    // With a size of 8 a line keeps six characters and its newline. The first three blocks join to
    // 0123456789abc before the first newline, which comes out as 012345; the remainder is dropped
    // and does not start a new line.
    CLineInterface lines(8);
    lines.Open(FileMode::Write);
    std::vector<std::string> seen;
    for (const char* block : {"0123", "456789", "abc\n\nla", "st"}) {
        lines.Write(BytesOfText(block));
        // One block can complete several lines, as the third does with the cut line and the empty
        // one, so the lines are drained before the next write.
        while (lines.Loop()) {
            seen.push_back(lines.GetLine());
        }
    }
    EXPECT_THAT(seen, ElementsAre("012345\n", "\n"));
    // The text after the last newline never comes out of Loop, and has to be asked for separately.
    EXPECT_EQ(lines.GetLastLine(), "last");
}

TEST_F(TextDriverTest, HeaderLinesAreForgivingAboutFormButNotAboutContent)
{
    using namespace std::string_literals;
    constexpr std::string_view kVersions[] = {"VERSION: 1.0", "VERSION: 1.1", "VERSION: 1.2"};
    // The s suffix keeps the zero bytes, at which a plain C string would end. After one zero byte
    // come 05 01 00 00, the object count with its low byte first: 0x105.
    const std::string count = "\0\x05\x01\0\0rest"s;
    const struct
    {
        std::string file;
        int versionIndex;
        const char* error;
    } cases[] = {
        {"DEVICE:JX48\r\nTMEM\r\nBIN_OBJECT\r\nVERSION: 1.2\r\n" + count, 2},
        {"\n  device:jx48 \t\rTMEM\n\n BIN_OBJECT\nversion: 1.1\r\njunk" + count, 1},
        {"DEVICE:JX49\r\nT", -1, "HW-VERSION illegal"},
        {"DEVICE:JX48\r\nTME\r\nB", -1, "FILE-TYPE illegal"},
        {"DEVICE:JX48\r\nTMEM\r\nASCII\r\nV", -1, "FILE-FORMAT illegal"},
        {"DEVICE:JX48\r\nTMEM\r\nBIN_OBJECT\r\nVERSION: 1.3\r\n" + count, -1, "FILE-VERSION illegal"},
        {std::string(31, 'x'), -1, "name too long"},
    };
    // One parser serves all rows, so a new header must also clear what a rejected one left behind.
    CFileHeaderParser parser;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.file);
        const auto header = parser.CreateFileHeader(0, kFrameHwVersion, "TMEM", kFormatBinObject, kVersions);
        header->binary = true;
        // The parser moves the start of this span past what it has consumed, so after a complete
        // header only the data behind it remains.
        ByteSpan block = BytesOfText(row.file);
        // Starts at 0, so the -1 expected for a rejected header must come from the parser itself.
        int versionIndex = 0;
        const HeaderResult result = parser.ParseFileHeader(*header, block, versionIndex);
        EXPECT_EQ(versionIndex, row.versionIndex);
        if (row.error != nullptr) {
            EXPECT_EQ(result, HeaderResult::Rejected);
            ExpectError(row.error);
        } else {
            EXPECT_EQ(result, HeaderResult::Complete);
            EXPECT_EQ(header->receivedObjects, 0x105u);
            EXPECT_EQ(std::string(block.begin(), block.end()), "rest");
        }
    }
}

}  // namespace
}  // namespace mixer
