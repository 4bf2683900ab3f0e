/*
 * Drives the mixer's application settings over two routes, messages from a test panel and the ini
 * file carried over TFTP, and compares the results with the record that the settings object holds
 * in memory. The fixture hands out that record directly, so a test can plant values, restart the
 * frame or transfer a file, and then look at what became of them. File tests start from the text
 * the frame itself serves, change a few lines and put it back, so they follow the file's form
 * without a stored sample. A put counts only as a whole: a broken or cut transfer has to leave the
 * record as it was.
 */
#include "mixer/application/settings/app_settings.h"

#include "mixer/core/objects/data_base.h"
#include "mixer/system/system.h"
#include "platform/io/console.h"
#include "support/mixer/frame_test.h"
#include "support/mixer/ini_sections.h"
#include "support/tftp_peer.h"

#include <functional>
#include <limits>

namespace mixer {
namespace {

using test::Bytes;
using test::I16;
using test::Target;
using test::U32;
using testing::HasSubstr;

// The folder in this path is the application's name, so the path stops working once a test renames
// the application.
constexpr const char* kAppliFile = "/appli/default/appli.ini";

constexpr Target AppSetting(AppSettingsKeyword keyword)
{
    return {kDefaultAppSettings, keyword};
}

class AppSettingsTest : public test::FrameTest
{
protected:
    // Object and record are looked up at each call, so a test that calls Record() after Restart()
    // does not depend on an address taken before it.
    static CAppSettings& Settings() { return *FindObject<CAppSettings>(kDefaultAppSettings); }
    static TAppSet& Record() { return *Settings().GetSettingsBeginAddr(); }

    // A failed transfer gives an empty string, the same as an empty file. The rename test relies
    // on this to show that the old path is gone.
    std::string Fetch() { return test::TftpPeer().Get(kAppliFile).value_or(""); }
    bool Put(const std::string& file) { return test::TftpPeer().Put(kAppliFile, file); }

    // Only the first occurrence is replaced, so a text that occurs more than once needs enough
    // context, such as its section header. If the text is missing, the test is marked as failed
    // but goes on with the unchanged file.
    static std::string Replaced(std::string text, const std::string& from, const std::string& to)
    {
        const std::size_t place = text.find(from);
        EXPECT_NE(place, std::string::npos) << from;
        return place != std::string::npos ? text.replace(place, from.size(), to) : text;
    }
};

TEST_F(AppSettingsTest, TheCropIsSetAsAFloatSteppedByAKnobAndClamped)
{
    const Target left = AppSetting(AppSettingsKeyword::ProductionCrop4To3Left);
    panel->Set(left, -5.0F);
    EXPECT_EQ(panel->Read<float>(left), -4.16F);
    // An increment of 512 adds 0.5, so 1024 counts make 1.0. The 2000 sent below are worth about
    // 1.95, and since the range is only 0.66 wide, from -4.16 to -3.5, that passes the upper limit
    // from wherever it starts.
    panel->Increment(left, I16(512));
    EXPECT_EQ(panel->Read<float>(left), -4.16F + 0.5F);
    panel->Set(left, 0);
    panel->Increment(left, I16(2000));
    EXPECT_EQ(panel->Feedback<float>(left), -3.5F);
    // Every ordered comparison with NaN is false, so a limit check made of two comparisons alone
    // would let it through into the record.
    panel->Set(left, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(panel->Read<float>(left), -4.16F) << "what is no number is the lower limit";
}

TEST_F(AppSettingsTest, ASettingIsHeldToItsRange)
{
    using enum AppSettingsKeyword;
    // Each row gives the value sent and the value read back. The first four lie above the top of
    // their range and come back as its upper limit, for example 60 as 48; the last three are
    // within range and come back as sent.
    const struct
    {
        AppSettingsKeyword keyword;
        int value;
        int stored;
    } cases[] = {
        {FieldDominance, 3, 2}, {AuxPvwBus, 60, 48}, {AkaColor, 2, 1},        {AkaMode, 2, 1},
        {ColLimitOn, 0, 0},     {GpiEnable, 0, 0},   {DskOptionEnable, 1, 1},
    };
    for (const auto& [keyword, value, stored] : cases) {
        panel->Set(AppSetting(keyword), value);
        EXPECT_EQ(panel->Read(AppSetting(keyword)), stored) << static_cast<int>(keyword);
    }
    // This setting is two bytes wide and so is sent and read as I16, apart from the table. The -3
    // also shows that the sign is respected: taken as unsigned it would be 65533 and end at 4095,
    // not at 0.
    panel->Set(AppSetting(ColorLimit), I16(5000));
    EXPECT_EQ(panel->Read<std::int16_t>(AppSetting(ColorLimit)), 4095);
    panel->Set(AppSetting(ColorLimit), I16(-3));
    EXPECT_EQ(panel->Read<std::int16_t>(AppSetting(ColorLimit)), 0);
}

// The checks at every start switch outside control on and multi-mix mode off; a value out of range has the
// whole record set up anew.
TEST_F(AppSettingsTest, TheStartResetsSomeSettingsAndRepairsABadRecord)
{
    // Writing to the record goes round the limits that a panel message meets. Format16To9 is the
    // witness here: it is still 1 after the first restart, so the record was kept, and 0 after the
    // second, so it was set up anew.
    Record().GpiEnable = 0;
    Record().AuxEnable = 0;
    Record().MerloMultiMixMode = 1;
    Record().Format16To9 = 1;
    Restart();
    EXPECT_EQ(Record().GpiEnable, 1);
    EXPECT_EQ(Record().AuxEnable, 1);
    EXPECT_EQ(Record().MerloMultiMixMode, 0);
    EXPECT_EQ(Record().Format16To9, 1);

    // Two fields out of range account for the "2 bad" in the report. A ColorLimit of 4095 could
    // also come from clamping; it is the lost Format16To9 that proves a full reset.
    Record().ColorLimit = 5000;
    Record().AkaAlignMode = 7;
    Restart();
    ExpectError("Object DEFAULT : 23 good, 2 bad");
    TakeErrors();
    EXPECT_EQ(Record().ColorLimit, 4095);
    EXPECT_EQ(Record().AkaAlignMode, 0);
    EXPECT_EQ(Record().Format16To9, 0);
    EXPECT_EQ(panel->Read<std::string>(AppSetting(AppSettingsKeyword::ApplicationName)), "default");
}

TEST_F(AppSettingsTest, TheBlankingMaskChangesOnlyWhatItIsToldToAndNotOnARead)
{
    const Target mask = AppSetting(AppSettingsKeyword::VIntervalBlackHD);
    // With four words, the first two are masks and the last two the values. With two words, a mask
    // and a value, only the first word changes: 0x1234 under mask 0xFF with value 0x0F becomes
    // 0x120F. Three words fit neither form and are ignored.
    panel->Set(mask, U32(~0), U32(~0), U32(0x1234), U32(0x56));
    panel->Set(mask, U32(0xFF), U32(0x0F));
    panel->Set(mask, U32(~0), U32(~0), U32(0));
    // The read carries a full mask and the value 0, which as a set would clear the first word. The
    // answer still has 0x120F, behind two masks of all ones.
    EXPECT_EQ(panel->Read<Bytes>(mask, U32(~0), U32(0)),
              test::Pack(U32(~0), U32(~0), U32(0x120F), U32(0x56)));
}

TEST_F(AppSettingsTest, HalfBankModeAndPartnerKeepEachOtherConsistent)
{
    const Target mode = AppSetting(AppSettingsKeyword::HalfMeCoupleMode);
    const Target bank = AppSetting(AppSettingsKeyword::HalfMeCoupledTo);
    // Each setting is changed by itself and the other one is then checked: mode 2 brings in PP as
    // the partner, and taking the partner away puts the mode back to 0.
    panel->Set(mode, 2);
    EXPECT_EQ(panel->Feedback(bank), Cd::PP);
    panel->Set(bank, kNoBank);
    EXPECT_EQ(panel->Feedback(mode), 0);
}

TEST_F(AppSettingsTest, PanelsGetTheLowestFreeUnitNumber)
{
    constexpr std::uint8_t kControlPanel = test::TestPanel::kControlPanel;
    // Numbers start at 1, so 11, 12 and 13 get 1, 2 and 3. The call with 1 as its second argument
    // releases 12, and 14 then takes the freed 2. Panel 13 already has a number and keeps 3,
    // although it is named again with a 9.
    Locked([] {
        for (const std::uint32_t address : {11, 12, 13}) {
            Settings().AllocatePanel(address, 0, kControlPanel, 0);
        }
        Settings().AllocatePanel(12, 1, kControlPanel, 0);
        Settings().AllocatePanel(14, 0, kControlPanel, 0);
        Settings().AllocatePanel(13, 0, kControlPanel, 9);
    });
    EXPECT_EQ(Settings().GetCpUnitNumber(12), -1);
    EXPECT_EQ(Settings().GetCpUnitNumber(13), 3);
    EXPECT_EQ(Settings().GetCpUnitNumber(14), 2);
    // Panels 11, 13 and 14 are left, so the released 12 no longer has an entry.
    EXPECT_EQ(panel->ReadAll(AppSetting(AppSettingsKeyword::AllocateDevice)).size(), 3U);

    // Only a type whose high nibble says so is a control panel with a unit number.
    Locked([] {
        Settings().AllocatePanel(15, 0, 0x21, 0);
        Settings().AllocatePanel(16, 0, test::TestPanel::kSidePanel, 0);
    });
    // The 0 differs from the -1 above: these two devices have been allocated but carry no unit
    // number, while -1 stands for a panel that is not allocated.
    EXPECT_EQ(Settings().GetCpUnitNumber(15), 0);
    EXPECT_EQ(Settings().GetCpUnitNumber(16), 0);
}

TEST_F(AppSettingsTest, TheFileHasItsEstablishedForm)
{
    const std::string file = Fetch();
    // The fragments reach across line ends on purpose. They pin the CR LF pairs, the blank line
    // between sections, the quotes and even the missing space before the equals sign in the crop
    // lines.
    for (const char* text :
         {"\r\n[Location]\r\nName = \"default\"\r\n", "VideoInput = 0-96,128-142,",
          "AkaAutoColor = \"Blue\";        (\"Blue\", \"Green\")\r\n",
          "\r\n\r\nEffectIdent99 = \"EfctNo99\"\r\nEffectAssign99 = 98\r\n",
          "\r\n\r\n[MiscPP]\r\nOperationMode",
          "[InputVR15]\r\nThe4CharId = \"\"\r\nThe8CharId = \"\"\r\nCoupledKey = 240\r\nRealInput = "
          "0\r\n\r\n[InputVSTORE1]",
          "Crop16To9Bottom= \"-9.080000\"\r\n"}) {
        EXPECT_NE(file.find(text), std::string::npos) << text;
    }
}

TEST_F(AppSettingsTest, EveryKindOfValueComesBackAndAnEditChangesNothingElse)
{
    TAppSet& record = Record();
    record.VideoStore_VKLevel = 777;
    // Values with the top bit set, here and in the tally below, would come back changed if they
    // went through a signed or narrower number on the way.
    record.VIntervalBlackHD = {0x80000001, 0x3FFFF};
    record.AkaAlignMode = 1;
    // The semicolon matters because the file also uses one after a value, ahead of a note on the
    // choices. Inside quotes it must not end the text. Index 98 is number 99 in the file, as the
    // file counts effects from 1.
    SetText(record.dve[1].effect[98].ident, "Last; one");
    record.dve[1].effect[98].reverse = 1;  // the DVE object clears the times, which no keyword stores
    record.dve[1].auxBusMap.fill(48);
    record.gpi[31].command.fill(0x0A);
    record.gpo[127].state = {{0x10, 0x02}, 3, 0, {0x1234, 0xFFFF}};
    record.meMisc[1].enableBusEvent = 0x3F;
    record.tally[4][5] = 0x80000000;
    const std::string edited =
        Replaced(Fetch(), "[Input05]\r\nThe4CharId = \"\"", "[Input05]\r\nThe4CharId = \"VTR\"");
    // The order matters: the file is fetched while the record still has the planted values, the
    // copy is taken next, and only then are the fields cleared. What is found in them after the
    // put can only have come from the file.
    const TAppSet before = record;
    record.dve = {};
    record.gpi = {};
    record.gpo = {};
    record.tally[4] = {};
    record.VideoStore_VKLevel = 0;

    ASSERT_TRUE(Put(edited));
    EXPECT_EQ(test::Pack(record.dve, record.gpi, record.gpo), test::Pack(before.dve, before.gpi, before.gpo));
    EXPECT_EQ(panel->Read<std::string>({Cd::Input, 5, 7}), "VTR");
    // This covers what the packed comparison leaves out, such as the tally and VideoStore_VKLevel,
    // which were cleared too. Comparing inside EXPECT_TRUE keeps a failure from printing both
    // files in full.
    EXPECT_TRUE(Fetch() == edited);
}

TEST_F(AppSettingsTest, DamagedLinesAreSkippedAndABrokenOrForeignFileChangesNothing)
{
    // The 7 is a marker: as long as AuxPvwBus reads 0, nothing of this file has been applied.
    const std::string file = Replaced(Fetch(), "AuxPvwBus = 0", "AuxPvwBus = 7");
    const TAppDve dveBefore = Record().dve[0];
    test::TftpPeer client;
    client.BreakAfterBlocks(5);
    EXPECT_FALSE(client.Put(kAppliFile, file));
    client.Put(kAppliFile, Replaced(file, "APPLI_MF", "APPLI_CP"));
    TakeErrors();
    EXPECT_EQ(Record().AuxPvwBus, 0);

    // A file that ends inside a line was cut short: what it left out would take the defaults.
    for (const std::size_t end : {file.find("AuxPvwBus = 7") + 9, file.size() - 1}) {
        EXPECT_FALSE(client.Put(kAppliFile, file.substr(0, end))) << end;
        EXPECT_THAT(client.errorText, HasSubstr("the file ends inside a line: it was cut short"));
        ExpectError("appli.ini of application 0 not taken: the file ends inside a line");
        EXPECT_EQ(Record().AuxPvwBus, 0);
    }

    // The put succeeds although it has an unknown section, an effect number 100 where 99 is the
    // last, a Reverse0 where counting starts at 1, and a tally list of seven numbers. The good
    // line at the very end is still taken, and "gREEN" shows that names match in any case.
    ASSERT_TRUE(client.Put(kAppliFile,
                           file + "[Nowhere]\r\nA = 1\r\n[Dve1]\r\nEffectIdent100 = \"X\"\r\nReverse0 = 1\r\n"
                                  "[Tally_System4]\r\nTallyIndex = "
                                  "1,2,3,4,5,6,7\r\n[GlobalSettings]\r\nAkaAutoColor = \"gREEN\"\r\n"));
    EXPECT_EQ(Record().AuxPvwBus, 7);
    EXPECT_EQ(Record().AkaAutoColor, 1);
    EXPECT_EQ(Record().VideoStore_VKLevel, 0);
    EXPECT_EQ(test::Pack(Record().dve[0]), test::Pack(dveBefore));
}

// What a file leaves out takes the value of a cleared application; for a DVE's aux bus map that is each bus
// to itself, which its check accepts, so the rest of the DVE's section is taken as it stands.
TEST_F(AppSettingsTest, ADveSectionWithoutItsAuxBusMapKeepsTheRestAndMapsEachBusToItself)
{
    // A map of all 7 differs from the identity map, so a map that was merely left alone would be
    // noticed. The new name "Spin" shows in turn that the section was not thrown out as a whole.
    Record().dve[0].auxBusMap.fill(7);
    const test::IniFile file(Replaced(Fetch(), "EffectIdent1 = \"EfctNo1\"", "EffectIdent1 = \"Spin\""));

    ASSERT_TRUE(Put(file.With({"Dve1", "AuxBusMap"}, "")));
    RunFields(2);
    EXPECT_EQ(TextOf(Record().dve[0].effect[0].ident), "Spin");
    EXPECT_EQ(Record().dve[0].auxBusMap, TAppDve::kIdentityMap);
}

// A section may come again at the end of the file; its lines then win. Each row adds one.
TEST_F(AppSettingsTest, EachKindOfValueIsReadAsTheFileSays)
{
    // The numbers 1 to 33 in hexadecimal, so the 32nd is "20" and the 33rd, one more than a
    // command has room for, is "21".
    std::string hex33;
    for (int i = 1; i <= 33; ++i) {
        hex33 += os::format("%x ", i);
    }
    // Each row has the lines to append, a condition on the record afterwards and, where one is
    // due, the error to expect. The tally row breaks its list after a comma to show that the next
    // line continues it, and its -1 is stored as 0xFFFFFFFF.
    const struct
    {
        const char* lines;
        std::function<bool(const TAppSet&)> holds;
        const char* error = nullptr;
    } cases[] = {
        {"[GlobalSettings]\r\nAkaAutoColor = \"Red\"\r\nAkaAlignMode = \"alignmode1\"\r\n",
         [](const TAppSet& r) { return r.AkaAutoColor == 0 && r.AkaAlignMode == 1; }},
        {"[GlobalSettings]\r\nMerloMultiMixMode = 1\r\nVIntervalBlackHD = \"0x5\"\r\n",
         [](const TAppSet& r) {
             // The file cannot switch multi-mix mode on: its 1 ends as 0. A single number for the
             // two-word mask fills the first word and leaves 0 in the second.
             return r.MerloMultiMixMode == 0 && r.VIntervalBlackHD[0] == 5U && r.VIntervalBlackHD[1] == 0U;
         }},
        // The DVE object's check clears every start time, which no keyword stores.
        {"[Dve1]\r\nStart3 = \"1:2\"\r\nEffectAssign4 = 300\r\nEffectAssign5 = 200\r\n",
         [](const TAppSet& r) {
             // The 300 becomes 0 as a whole and is not cut to its low byte, which would be 44,
             // while 200 is stored as it stands.
             const auto& effects = r.dve[0].effect;
             return effects[2].start == std::array<std::uint8_t, 4>{} && effects[3].assign == 0 &&
                    effects[4].assign == 200;
         }},
        {"[MiscME2]\r\nEnableCutBusEvent = 7\r\nTransitionAbort = 1\r\n",
         [](const TAppSet& r) {
             // Numbers in section names are not all shifted alike: MiscME2 is index 2, as is
             // Tally_System2, whereas Gpo3 is index 2 and Dve1 is index 0.
             return r.meMisc[2].enableCutBusEvent == 7 && r.meMisc[2].transitionAbort == 1;
         }},
        {"[Tally_System2]\r\nTallyIndex = -1,\r\n   2\r\n",
         [](const TAppSet& r) { return r.tally[2][0] == 0xFFFFFFFFU && r.tally[2][1] == 2U; }},
        {"[Gpo3]\r\nEvent = \"19 18 1\"\r\n",
         [](const TAppSet& r) {
             // The numbers of an event are hexadecimal without a prefix, so "19" is 0x19, and the
             // values left out at the end are 0.
             const UCdCoPlus& event = r.gpo[2].event;
             return event.kind == 0x19 && event.cdCo.cd == 0x18 && event.cdCo.co == 1 && event.value[0] == 0;
         }},
        {"[ProductionCrop]\r\nCrop4To3Top= \"high\"\r\nCrop16To9Top= \"8.75\"\r\n",
         [](const TAppSet& r) {
             return r.ProductionCrop4To3.Top == 3.05F && r.ProductionCrop16To9.Top == 8.75F;
         }},
        {"[Location]\r\nServerIP = \"1.2.3\"\r\n", [](const TAppSet&) { return true; },
         "serverIpAddress illegal!"},
    };
    // The file is fetched once, before the loop, and each put sends it with only one row's lines
    // added, so the changes of one row do not carry over into the next.
    const std::string file = Fetch();
    for (const auto& [lines, holds, error] : cases) {
        ASSERT_TRUE(Put(file + lines)) << lines;
        if (error != nullptr) {
            ExpectError(error);
        }
        EXPECT_TRUE(holds(Record())) << lines;
    }

    // Command bytes beyond the 32th are dropped; a number that is no byte ends them and clears the first.
    const std::string gpi =
        file + "[Gpi1]\r\nCommand = \"" + hex33 + "\"\r\n[Gpi2]\r\nCommand = \"7 8 1ff 9\"\r\n";
    // For Gpi2 the 7 and 8 are read first, then 1ff, which exceeds 0xFF, stops the reading and
    // sets the first byte to 0. The result is 0, 8 and zeros, and the 9 is not reached.
    ASSERT_TRUE(Put(gpi));
    TakeErrors();
    EXPECT_EQ(Record().gpi[0].command[31], 32);
    EXPECT_EQ(test::Pack(Record().gpi[1].command), test::Pack(std::array<std::uint8_t, 32>{0, 8}));
}

TEST_F(AppSettingsTest, ARenameMovesTheFiles)
{
    panel->Set(AppSetting(AppSettingsKeyword::ApplicationName), "News");
    EXPECT_THAT(test::TftpPeer().Get("/appli/News/devices.ini").value_or(""),
                HasSubstr("[Devices]\r\nMF1 = \"127.0.0.10\""));
    EXPECT_EQ(Fetch(), "");
}

// The system object keeps a section of its own, with every resource of each family on a line.
TEST_F(AppSettingsTest, FlexibleResourcesTravelInTheSystemSection)
{
    const auto value = [](FlexibleResource kind, int number) {
        return CSystem::GetInstance()->GetFlexibleResource(kDefaultApplication, kind, number);
    };
    // Most fragments join the last resource of one family to the first of the next, which pins the
    // size of the families: 8, 16, 4, 4 and 6.
    const std::string file = Fetch();
    for (const char* text :
         {"\r\n[SYSTEM]\r\nFlexibleWipe1 = 0\r\n", "FlexibleWipe8 = 0\r\nFlexibleChromaKey1 = 0\r\n",
          "FlexibleChromaKey16 = 0\r\nFlexibleShadowStore1 = 0\r\n",
          "FlexibleShadowStore4 = 0\r\nFlexibleMaskStore1",
          "FlexibleMaskStore4 = 0\r\nFlexibleFrameStore1 = 0\r\n", "FlexibleFrameStore6 = 0\r\n\r\n"}) {
        EXPECT_NE(file.find(text), std::string::npos) << text;
    }
    EXPECT_EQ(file.find("FlexibleFrameStore7"), std::string::npos);

    std::string edited = Replaced(file, "FlexibleChromaKey16 = 0", "FlexibleChromaKey16 = -300");
    edited = Replaced(edited, "FlexibleWipe3 = 0", "FlexibleWipe3 = 32767");
    test::TftpPeer client;
    // TFTP sends blocks of 512 bytes and ends with a shorter one. Dividing by 512 counts the full
    // blocks, so the transfer breaks when only the short last block is left: 10000 bytes would
    // break after 19 blocks, with 272 bytes to go.
    client.BreakAfterBlocks(static_cast<int>(edited.size() / 512));
    EXPECT_FALSE(client.Put(kAppliFile, edited));
    TakeErrors();
    EXPECT_EQ(value(FlexibleResource::ChromaKey, 16), 0) << "a broken transfer applies nothing";

    // What has no place, or does not fit, is skipped.
    const std::string extra = "FlexibleWipe0 = 4\r\nFlexibleWipe9 = 4\r\nFlexibleMaskStore2 = 40000\r\n"
                              "FlexibleShadowStore4 = \"1\"\r\nFlexibleFrameStore6 = -2, 9\r\n";
    // The extra lines go in right behind FlexibleWipe1 and so ahead of the file's own lines for
    // the other families. Where both name the same resource, the file's later line decides.
    ASSERT_TRUE(Put(Replaced(edited, "FlexibleWipe1 = 0\r\n", "FlexibleWipe1 = 0\r\n" + extra)));
    EXPECT_EQ(value(FlexibleResource::ChromaKey, 16), -300);
    EXPECT_EQ(value(FlexibleResource::Wipe, 3), 32767);
    EXPECT_EQ(value(FlexibleResource::FrameStore, 6), 0) << "the line of the file comes later and wins";
    EXPECT_EQ(value(FlexibleResource::MaskStore, 2), 0);
    EXPECT_EQ(value(FlexibleResource::ShadowStore, 4), 0);
    EXPECT_TRUE(Fetch() == edited);

    // Without a later line to override it, the list "-2, 9" now takes effect with its first
    // number.
    ASSERT_TRUE(Put(Replaced(edited, "FlexibleFrameStore6 = 0", "FlexibleFrameStore6 = -2, 9")));
    EXPECT_EQ(value(FlexibleResource::FrameStore, 6), -2);
    Restart();
    EXPECT_EQ(value(FlexibleResource::FrameStore, 6), -2);
    EXPECT_EQ(value(FlexibleResource::ChromaKey, 16), -300);

    // Only the application file has the section, and only for an application that has a place.
    CSystem& system = *CSystem::GetInstance();
    EXPECT_EQ(system.CreateAppDataFD("devices.ini"), nullptr);
    CBasicFileDriver* driver = system.CreateAppDataFD("appli.ini");
    ASSERT_NE(driver, nullptr);
    // The driver is handed out without regard to the application; the refusal comes only when it
    // is opened with a number that has no place.
    EXPECT_EQ(driver->Open({.mode = FileMode::Read, .fileFormat = "ASCII", .appNr = 5}), -1);
    ExpectError("no flexible resources for application 5");
}

// A message cut before its value ends is ignored, whatever the keyword: none may take a partial value.
TEST_F(AppSettingsTest, AMessageShorterThanItsValueChangesNothing)
{
    using enum AppSettingsKeyword;
    // A nonzero address and a folder name are set first, so that an empty message taken as zeros
    // or as an empty text would show in the comparison.
    panel->Set(AppSetting(StorageLocation), U32(0x0100007F), "show");
    RunFields(1);
    const test::Bytes before = test::Pack(Record());
    // An empty step toggles a flag, so only sets are sent empty.
    for (int keyword = 1; keyword <= static_cast<int>(ProductionCrop16To9Bottom); ++keyword) {
        const Target target{kDefaultAppSettings, static_cast<std::uint8_t>(keyword)};
        panel->SendRun({{test::ArgClass::Absolute, target, {}}});
    }
    // Those whose value has more than one byte, with all but the last.
    const struct
    {
        AppSettingsKeyword keyword;
        test::Bytes value;
    } cut[] = {
        {ApplicationName, {4, 'N', 'e', 'w'}},
        {StorageLocation, {1, 0, 0}},
        {StorageLocation, {1, 0, 0, 127, 3, 'a'}},
        {ReportSP, {1, 2, 3}},
        {ServerSP, {1, 2, 3}},
        {ColorLimit, {1}},
        {VIntervalBlackHD, {0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3}},
        {ProductionCrop4To3Left, {0, 0, 0x80}},
        {ProductionCrop16To9Bottom, {0, 0, 0x80}},
    };
    for (const auto& [keyword, value] : cut) {
        panel->SendRun({{test::ArgClass::Absolute, AppSetting(keyword), value}});
    }
    RunFields(2);
    TakeErrors();
    EXPECT_EQ(test::Pack(Record()), before);
}

// Reading multi-mix mode only answers; switching it off asks first.
TEST_F(AppSettingsTest, AReadOfMultiMixModeAnswersWithoutTheDialog)
{
    const Target mode = AppSetting(AppSettingsKeyword::MerloMultiMixMode);
    panel->Set(mode, 1);
    EXPECT_EQ(panel->Read(mode), 1);
    // Counts messages by the dialog's text, whatever their target, so it does not depend on where
    // the dialog is sent.
    const auto dialogs = [this] {
        return std::ranges::count_if(panel->Heard(), [](const test::Message& message) {
            return std::string(message.value.begin(), message.value.end()).find("Disable Multimix") !=
                   std::string::npos;
        });
    };
    EXPECT_EQ(dialogs(), 0);
    panel->Set(mode, 0);
    EXPECT_EQ(dialogs(), 1);
    // Nobody has answered the dialog, so the mode is still on.
    EXPECT_EQ(panel->Read(mode), 1);
}

}  // namespace
}  // namespace mixer
