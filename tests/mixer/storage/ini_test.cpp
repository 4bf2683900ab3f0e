#include <array>

#include "mixer/storage/ini/profile.h"
#include "mixer/storage/ini/setting_text.h"
#include "platform/io/directory.h"
#include "platform/io/stream.h"
#include "support/mixer/frame_test.h"

namespace mixer {
namespace {

using testing::HasSubstr;

struct Sample
{
    std::uint8_t mode = 0;
    std::array<std::uint8_t, 2> inputs{};
    Le<std::int16_t> phase;
    Le<std::uint32_t> mask;
    std::array<char, 9> name{};
    std::array<std::uint8_t, 5> bytes{};
    std::array<std::uint8_t, 4> digits{};
};

const TSettingList& Settings()
{
    static const auto settings = TSettingList::Of<Sample>([](TSettingList& list, const Sample& sample) {
        list.AddSetting("Mode", sample.mode, Named{{"Analog", 3}, {"Digital", 2}, {"Two Words", 7}});
        list.AddSetting("Input1", sample.inputs[1], Decimal{5, 90});
        list.AddSetting("Phase", sample.phase, Decimal{0, 2000});
        list.AddSetting("Mask", sample.mask, Hex{0x0F, 0xF0000000});
        list.AddSetting("Name", sample.name, Text{"none"});
        list.AddSetting("Bytes", sample.bytes, ByteList{HEX_CHOICES, 0x0201, 0x7F});
        list.AddSetting("Digits", sample.digits, DigitList{});
    });
    return settings;
}

std::string Reformat(const std::string& key, const std::string& text, MultiLine multiLine = MultiLine::No)
{
    const TSetting& setting = *std::ranges::find(Settings(), key, &TSetting::name);
    Sample sample;
    SetStructElementWithSettingEx(WritableBytesOf(sample), setting, text, multiLine);
    return FormatStructElement(BytesOf(sample), setting, multiLine);
}

class IniTest : public test::UnbootedFrameTest
{
protected:
    void TearDown() override
    {
        InvalidateEnvironmentCache();
        UnbootedFrameTest::TearDown();
    }
};

TEST_F(IniTest, TextsAreLimitedOrFallBackToTheDefault)
{
    const struct
    {
        const char* key;
        const char* text;
        const char* expected;
    } cases[] = {
        {"Mode", "Digital", "Digital"},
        {"Mode", "digital", "Analog"},
        {"Input1", "99", "90"},
        {"Input1", "-1", "0"},
        {"Input1", "x", "5"},
        {"Input1", "99999999999999999999", "90"},
        {"Phase", "-300", "-300"},
        {"Phase", "-40000", "-32768"},
        {"Mask", "0x80000001", "0x80000001"},
        {"Mask", "FFFFFFFF", "0xf0000000"},
        {"Mask", "", "0x0000000f"},
        {"Name", "123456789ABC", "12345678"},
        {"Name", "a\tb", "none"},
        {"Name", "", "none"},
        {"Bytes", "", "0x01,0x02,0x00,0x00,0x00"},
        {"Bytes", "0x10, ff,3,4,5,6", "0x10,0x7f,0x03,0x04,0x05"},
        {"Digits", "1,,200,4,5", "1,32,200,"},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(Reformat(row.key, row.text), row.expected) << row.key << '=' << row.text;
    }
    EXPECT_EQ(Reformat("Name", "a\\r\\nb", MultiLine::Yes), "\"a\\r\\nb\"");
}

TEST_F(IniTest, ASectionReadsBackAsItWasWrittenEvenWithBlanks)
{
    Sample written{7,
                   {0, 42},
                   std::int16_t{-5},
                   0xABCu,
                   {6, 'C', 'A', 'M', ' ', '1', '2', ' ', ' '},
                   {1, 2, 3, 4, 5},
                   {9, 8, 7, ' '}};
    os::UniqueFile file(os::fopen(kRamEnvironmentFile, "w"));
    os::fputs("ENVIRON.INI\n", file.get());
    EXPECT_EQ(WriteEnvironmentSection(file.get(), "UNIT", Settings(), written), 7);
    file.reset();
    EXPECT_THAT(ReadFile(kRamEnvironmentFile),
                HasSubstr("[UNIT]\r\nMode=\"Two Words\"\r\nInput1=42\r\nPhase=-5\r\n"));

    for (const bool cached : {false, true}) {
        if (cached) {
            CacheEnvironmentProfile();
        }
        Sample read;
        ReadEnvironmentSection("UNIT", Settings(), read);
        EXPECT_EQ(test::Pack(read), test::Pack(written)) << "cached " << cached;
    }
}

// A stored text may hold characters that the file cannot carry; each is written as '_', so the text reads
// back but for them, and a line end in it starts no line of its own that a lookup of a later key would find.
TEST_F(IniTest, ACharacterThatTheFileCannotCarryIsWrittenAsAnUnderscore)
{
    const struct
    {
        std::string name;
        MultiLine multiLine;
        const char* written;
    } cases[] = {
        {"\x01", MultiLine::No, "_"},
        {"Caf\xe9", MultiLine::No, "Caf_"},
        {"a\tb", MultiLine::No, "a_b"},
        {"a\r\nb\x02", MultiLine::Yes, "\"a\\r\\nb_\""},
        {"\"d", MultiLine::No, "_d"},
        {"a\"b", MultiLine::No, "a\"b"},
        {"a \"b\"", MultiLine::No, "\"a _b_\""},
        {"\"a\"", MultiLine::Yes, "\"_a_\""},
    };
    const TSetting& nameSetting = *std::ranges::find(Settings(), "Name", &TSetting::name);
    for (const auto& row : cases) {
        Sample sample;
        sample.name[0] = static_cast<char>(row.name.size());
        std::ranges::copy(row.name, sample.name.begin() + 1);
        EXPECT_EQ(FormatStructElement(BytesOf(sample), nameSetting, row.multiLine), row.written) << row.name;
    }

    Sample written{2, {}, std::int16_t{0}, 0u, {8, '\n', 'B', 'y', 't', 'e', 's', '=', '9'}, {1, 2, 3, 4, 5},
                   {}};
    os::UniqueFile file(os::fopen(kRamEnvironmentFile, "w"));
    os::fputs("ENVIRON.INI\n", file.get());
    WriteEnvironmentSection(file.get(), "UNIT", Settings(), written);
    file.reset();
    Sample read;
    ReadEnvironmentSection("UNIT", Settings(), read);
    EXPECT_EQ(test::Pack(read.bytes), test::Pack(written.bytes));
    EXPECT_EQ(std::string(read.name.begin() + 1, read.name.end()), "_Bytes=9");
}

// A double quote reads back where the reader cannot take it for a quote of the value's own.
TEST_F(IniTest, ANameWithDoubleQuotesReadsBackButForThoseTheFileCannotCarry)
{
    const struct
    {
        std::string name;
        const char* read;
    } cases[] = {
        {"\"d", "_d"},
        {"a\"b\"", "a\"b\""},
        {"a \"b", "a _b"},
    };
    for (const auto& row : cases) {
        Sample written;
        written.name[0] = static_cast<char>(row.name.size());
        std::ranges::copy(row.name, written.name.begin() + 1);
        os::UniqueFile file(os::fopen(kRamEnvironmentFile, "w"));
        os::fputs("ENVIRON.INI\n", file.get());
        WriteEnvironmentSection(file.get(), "UNIT", Settings(), written);
        file.reset();
        for (const bool cached : {false, true}) {
            if (cached) {
                CacheEnvironmentProfile();
            }
            Sample read;
            ReadEnvironmentSection("UNIT", Settings(), read);
            EXPECT_EQ(std::string(read.name.begin() + 1, read.name.begin() + 1 + read.name[0]), row.read)
                << row.name << " cached " << cached;
            InvalidateEnvironmentCache();
        }
    }
}

TEST_F(IniTest, FileAndCacheFindTheSameKeys)
{
    WriteFile(kFlashEnvironmentFile,
              "head\r\n[AB]\r\nGpi=9\r\n[A]\r\nGpiEnable=1\r\nGpi \t= 2 ; two\r\nEmpty=\r\n"
              "Comment= ;x\r\n Indented=1\r\nSemi=\"a;b\"\r\n[B]\r\nLater=3\r\n");
    const struct
    {
        const char* key;
        const char* fromFile;
        const char* fromCache;
    } cases[] = {
        {"Gpi", "2", "2"},      {"gpi", "-", "-"},   {"Empty", "-", "-"},  {"Comment", "-", "-"},
        {"Indented", "-", "-"}, {"Later", "-", "-"}, {"Semi", "a", "a;b"},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(GetEnvironmentProfile("A", row.key, "-"), row.fromFile) << row.key;
    }
    ASSERT_EQ(CacheEnvironmentProfile(), 0);
    os::remove(kFlashEnvironmentFile);
    for (const auto& row : cases) {
        EXPECT_EQ(GetEnvironmentProfile("A", row.key, "-"), row.fromCache) << row.key;
    }
}

TEST_F(IniTest, TheNewestFileThatHoldsAnythingCounts)
{
    WriteFile("/flash/environ.old", "\n[A]\nK=old\n");
    WriteFile(kFlashEnvironmentFile, "");
    EXPECT_EQ(GetEnvironmentProfile("A", "K", ""), "old");
    WriteFile(kRamEnvironmentFile, "\n[A]\nK=ram\n");
    EXPECT_EQ(GetEnvironmentProfile("A", "K", ""), "ram");

    WriteFile("/flash/app_2/appli.ini", "[A]\nK=two\n");
    EXPECT_EQ(GetApplicationProfile("A", "K", "-", 2), "two");
    EXPECT_EQ(GetApplicationProfile("A", "K", "-", -1), "-");
}

TEST_F(IniTest, AFailedCopyToFlashKeepsBothGenerations)
{
    for (const char* generation : {"first\n", "second\n"}) {
        WriteFile(kRamEnvironmentFile, generation);
        EXPECT_EQ(CopyEnvironmentToFlash(kRamEnvironmentFile), 0);
    }
    EXPECT_EQ(CopyEnvironmentToFlash("/ramdisk/missing"), -1);
    ExpectError("is not readable");

    // A folder opens, and then cannot be read.
    os::mkdir("/ramdisk/folder");
    EXPECT_EQ(CopyEnvironmentToFlash("/ramdisk/folder"), -1);
    ExpectError("copy (/ramdisk/folder, /flash/environ.ini) failed");

    EXPECT_EQ(ReadFile(kFlashEnvironmentFile), "second\n");
    EXPECT_EQ(ReadFile("/flash/environ.old"), "first\n");
    EXPECT_FALSE(os::fileExists("/flash/environ.new"));
}

// A file cut off or damaged on flash is reported, and the next whole one counts; it never takes the place of
// the good generation, and a damaged file never goes to flash.
TEST_F(IniTest, ADamagedFileIsReportedAndTheNextWholeOneCounts)
{
    const std::string header = "device:JX48 MAINFRAME\nENVIRON.INI\nASCII\nVERSION:0.0\n\n";
    const std::string whole = header + "[A]\r\nK=ini\r\nL=1\r\n[B]\r\nM=2\r\n";
    WriteFile("/flash/environ.new", header + "[A]\r\nK=new\r\n");
    WriteFile("/flash/environ.old", header + "[A]\r\nK=old\r\n");
    const struct
    {
        std::string text;
        const char* damage;
    } cases[] = {
        {whole.substr(0, whole.size() - 3), "it ends inside a line"},
        {header + "[A]\r\nK=ini\r\n" + std::string("\x01\x7f\x02\xff") + "\r\n", "it holds control bytes"},
        {header + "[A]\r\nK=ini\r\nqw3rty uiop\r\n[B]\r\nM=2\r\n", "a line is neither a section"},
    };
    for (const auto& row : cases) {
        WriteFile(kFlashEnvironmentFile, row.text);
        InvalidateEnvironmentCache();
        EXPECT_EQ(GetEnvironmentProfile("A", "K", "-"), "new") << row.damage;
        EXPECT_EQ(CacheEnvironmentProfile(), 0);
        ExpectError(std::string("environment file /flash/environ.ini is damaged: ") + row.damage);
        EXPECT_EQ(GetEnvironmentProfile("A", "K", "-"), "new") << row.damage;
    }
    WriteFile(kFlashEnvironmentFile, whole);
    InvalidateEnvironmentCache();
    EXPECT_EQ(GetEnvironmentProfile("A", "K", "-"), "ini") << "a whole file with comments and blank lines";

    WriteFile(kFlashEnvironmentFile, cases[0].text);
    WriteFile(kRamEnvironmentFile, header + "[A]\r\nK=saved\r\n");
    EXPECT_EQ(CopyEnvironmentToFlash(kRamEnvironmentFile), 0);
    EXPECT_EQ(ReadFile("/flash/environ.old"), header + "[A]\r\nK=old\r\n");
    EXPECT_EQ(ReadFile(kFlashEnvironmentFile), header + "[A]\r\nK=saved\r\n");

    WriteFile(kRamEnvironmentFile, cases[1].text);
    EXPECT_EQ(CopyEnvironmentToFlash(kRamEnvironmentFile), kEnvironmentDamaged);
    ExpectError("environment file /ramdisk/environ.ini is damaged");
    EXPECT_EQ(ReadFile(kFlashEnvironmentFile), header + "[A]\r\nK=saved\r\n");
    EXPECT_EQ(ReadFile("/flash/environ.old"), header + "[A]\r\nK=old\r\n");
}

}  // namespace
}  // namespace mixer
