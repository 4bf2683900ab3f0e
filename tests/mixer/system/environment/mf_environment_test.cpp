/*
 * Drives the environment object of a simulated frame as a panel would and checks what comes back
 * as feedback, on the board registers, in the environment file and on the console. Most settings
 * go in through the panel and are read back either as messages or straight from the live settings.
 * A changed setting reaches the file only after a pause, so tests that restart the frame first let
 * two seconds run. A load ends in a reset request, and the new settings stand only after the
 * Restart that follows.
 */
#include "mixer/system/environment/mf_environment.h"

#include "mixer/base/time/binary_time.h"
#include "mixer/core/feedback/warning_target.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/hardware/frame/mainframe_hardware.h"
#include "mixer/hardware/registers/input_patch_panel_tab.h"
#include "mixer/hardware/registers/main_board/log_genlock.h"
#include "mixer/storage/ini/profile.h"
#include "mixer/system/environment/software_selftest.h"
#include "platform/io/directory.h"
#include "platform/kernel/clock.h"
#include "platform/net/inet.h"
#include "platform/sim/video_frame.h"
#include "support/mixer/frame_test.h"
#include "support/mixer/registers.h"
#include "support/tftp_peer.h"

#include <functional>
#include <numeric>
#include <set>
#include <utility>

namespace mixer {
namespace {

using namespace test;
using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using Kw = EnvironmentKeyword;

constexpr Target Env(Kw keyword)
{
    return {kEnvironmentObject, keyword};
}

constexpr Target kPhase = Env(Kw::GenlockPhase);
constexpr Target kDialog{kWarningTarget, WarningKeyword::WarningDialog};
constexpr char kRemoteFile[] = "C:\\show\\environ.ini";

// The object is looked up on each call, so the result is also right after a restart. The frame
// must have been started, since the lookup is dereferenced at once.
const _TMfEnvrnmEnvironment& Settings()
{
    return *FindObject<CMfEnvironment>(kEnvironmentObject)->GetEnvironment();
}

// A row of a tally table as the frame answers it: `first`, and from there on each entry its own index.
Bytes TallyRow(int color, int size, const std::vector<int>& first)
{
    // The layout is the colour, the number of entries as 16 bits, then the entries. TallyRow(0,
    // 40, {510, 1, 2, 511}) continues with 4, 5 and so on up to 39.
    Bytes row = Pack(color, U16(size));
    for (int index = 0; index < size; ++index) {
        AppendValue(row, U16(index < std::ssize(first) ? first[index] : index));
    }
    return row;
}

std::string TextOf(const Message& message)
{
    return {message.value.begin(), message.value.end()};
}

class EnvironmentTest : public FrameTest
{
protected:
    void Transfer(Kw keyword) { panel->Event(Env(keyword), os::inet_addr("127.0.0.1"), "C:\\show"); }

    // With the warning confirmed beforehand the load goes ahead without asking. This returns once
    // the reset is requested; the caller still has to call Restart. A failed assertion here leaves
    // only this helper, not the test that called it.
    void ConfirmLoad()
    {
        panel->Set({kWarningTarget, WarningKeyword::WarningDialogOn}, 1);
        Transfer(Kw::LoadEnvironment);
        ASSERT_TRUE(RunUntil(ResetRequested, 5000));
    }
};

TEST_F(EnvironmentTest, TheStandardAndTheTickRateFollowTheReference)
{
    EXPECT_EQ(panel->Read<std::uint16_t>(Env(Kw::CurrentStandard)), 1);
    os::sim::Main().SetReference(os::sim::Reference::Lines525);
    RunSeconds(2);
    EXPECT_EQ(panel->Feedback<std::uint16_t>(Env(Kw::CurrentStandard)), 0x102);
    EXPECT_EQ(os::sysClkRateGet(), 60);
    EXPECT_EQ(TBinaryTime::FieldsPerSecond(), 60);

    // Without a reference the standard stays.
    os::sim::Main().SetReference(os::sim::Reference::None);
    RunSeconds(2);
    EXPECT_EQ(panel->Read<std::uint16_t>(Env(Kw::ExternRef)), 0);
    EXPECT_EQ(GetCurrentStandard(), EVideoStandard::Sd525_59iLB);

    // A selected standard holds against the reference. It may come in one byte.
    panel->Set(Env(Kw::Standard), 1);
    // The reference is connected again, so that the selected 625-line standard has something to
    // hold against.
    os::sim::Main().SetReference(os::sim::Reference::Lines525);
    RunSeconds(2);
    EXPECT_EQ(GetCurrentStandard(), EVideoStandard::Sd625_50i);
    EXPECT_EQ(os::sysClkRateGet(), 50);
}

// Until the main board runs, its genlock registers read as no reference at all. The frame keeps the standard
// that its start drove, field by field, and takes the reference within a few fields of the board's start.
TEST_F(UnbootedFrameTest, TheStandardWaitsForTheBoardToReportTheReference)
{
    struct Case
    {
        const char* what;
        os::sim::Reference reference;
        EVideoStandard onAir;
    };
    const Case cases[] = {
        {"a 625-line reference", os::sim::Reference::Lines625, EVideoStandard::Sd625_50i},
        {"a 525-line reference", os::sim::Reference::Lines525, EVideoStandard::Sd525_59iLB},
    };
    bool booted = false;
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        os::sim::Main().SetReference(each.reference);
        // The first case boots the frame and the second restarts it. Both return at the Started
        // stage, before the boards are up, which leaves the time in between to be watched.
        std::exchange(booted, true) ? Restart(By::Stop, Stage::Started) : Boot(Stage::Started);
        std::set<int> beforeTheBoards;
        std::set<int> clockRates;
        const bool onAir = RunUntil(
            [&] {
                // The predicate also samples: every poll adds the standard and the clock rate to a
                // set, so a change that lasted for a single poll would show as a second element.
                // The 525-line case matters most here, as its reference differs from the standard
                // that the start drove.
                beforeTheBoards.insert(static_cast<int>(GetCurrentStandard()));
                clockRates.insert(os::sysClkRateGet());
                return CMainframeHardware::GetInstance()->IsDMABlockTransferEnabled();
            },
            3000);
        ASSERT_TRUE(onAir) << "the boards have not come up";
        EXPECT_THAT(beforeTheBoards, ElementsAre(static_cast<int>(EVideoStandard::Sd625_50i)));
        EXPECT_THAT(clockRates, ElementsAre(50));
        RunFields(6);
        EXPECT_EQ(GetCurrentStandard(), each.onAir);
        EXPECT_EQ(panel->Read<std::uint16_t>(Env(Kw::CurrentStandard)),
                  static_cast<std::uint16_t>(each.onAir));
    }
}

// The window in which a panel may phase aux 1 is that of the reference: it is measured anew when the
// reference is first read, and when it changes, though the signal on aux 1 stays where it was.
TEST_F(EnvironmentTest, ThePhasingRangeIsThatOfTheReference)
{
    const auto range = [] {
        const _TPhasingRange& phasing =
            FindObject<CMfEnvironment>(kEnvironmentObject)->GetEnvrnmStatusPtr()->phasingRange;
        return std::pair{int{phasing.highPixel.Get()}, int{phasing.totalPixelsPerLine.Get()}};
    };
    // The highest pixel lies two below the line length: 864 - 2 = 862 for 625 lines and 858 - 2 =
    // 856 for 525.
    EXPECT_EQ(range(), std::pair(862, 864));
    os::sim::Main().SetReference(os::sim::Reference::Lines525);
    RunSeconds(2);
    EXPECT_EQ(range(), std::pair(856, 858));
}

TEST_F(EnvironmentTest, ThePhaseReachesTheBoard)
{
    panel->Set(kPhase, I16(20));
    RunFields(2);
    // Half the phase is added to the 500 samples of phase 0, so 20 gives 510. The mask keeps the
    // low eleven bits of the register.
    EXPECT_EQ(OnBoard(Map().logGenlock.hDelay) & 0x7FF, 510);
}

TEST_F(EnvironmentTest, ByteSettingsKeepToTheirLimits)
{
    struct Case
    {
        Kw keyword;
        int sent;
        int stored;
    };
    // A number outside the range is brought to the nearest limit: 40 becomes 32, 0 becomes 1 and
    // 16 becomes 15. The blanking flag cannot be switched off, so 0 is stored as 1.
    const Case cases[] = {
        {Kw::SyncInputSelect, 2, 2},           {Kw::SyncInputSelect, 4, 2},
        {Kw::Enhanced525VBlanking, 0, 1},      {Kw::DigitalRefInputSDStandard, 40, 32},
        {Kw::DigitalRefInputSDStandard, 0, 1}, {Kw::DigitalRefInputHDStandard, 7, 7},
        {Kw::InputSubstitution, 16, 15},       {Kw::WhiteMatteReplacement, 4, 4},
        {Kw::WhiteMatteReplacement, 5, 4},     {Kw::SerialTallyInAssignActive, 1, 1},
    };
    for (const Case& each : cases) {
        panel->Set(Env(each.keyword), each.sent);
        // A message of the class Answer is not a set: the 3 must not replace what the line before
        // stored.
        panel->Send(ArgClass::Answer, Env(each.keyword), 3);
        EXPECT_EQ(panel->Feedback(Env(each.keyword)), each.stored) << Env(each.keyword);
    }
    // A step toggles a flag and needs no value; the blanking stays on all the same.
    panel->Forget();
    panel->Increment(Env(Kw::Enhanced525VBlanking));
    EXPECT_EQ(panel->Feedback(Env(Kw::Enhanced525VBlanking)), 1);
    // Keyword 38 is one past the last, 37, and is reported as an error.
    panel->Set({kEnvironmentObject, 38}, 1);
    ExpectError("SYSTEM_ERROR");
}

TEST_F(EnvironmentTest, EachKeywordHasItsType)
{
    const auto* environment = FindObject<CMfEnvironment>(kEnvironmentObject);
    std::string seen;
    for (int keyword = 0; keyword <= 37; ++keyword) {
        seen += static_cast<char>(environment->KeywordType(keyword));
    }
    // The character at position n is the type of keyword n, so a keyword that moves or changes its
    // type shows at its place. Keywords 3, 4, 9, 17 and 31, for example, answer with O.
    EXPECT_EQ(seen, "-EEOOE--EOEEEEEEEOEEEE---------OEEEEEE");
}

// What the boards report is only read; a set of the phasing range asks for it to be sent to all panels.
TEST_F(EnvironmentTest, MeasuredValuesAreOnlyRead)
{
    // This is a copy taken before any set, so the comparison after the loop covers the whole
    // structure and not just the four values.
    const _TMfEnvrnmVolatile status = FindObject<CMfEnvironment>(kEnvironmentObject)->GetEnvrnmStatus();
    const struct
    {
        Kw keyword;
        Bytes value;
    } cases[] = {
        {Kw::ExternRef, Pack(status.extRef_0)},
        {Kw::Timing, Pack(status.aux1Timing)},
        {Kw::CurrentStandard, Pack(status.currentStandard)},
        {Kw::PhasingRange, Pack(status.phasingRange)},
    };
    for (const auto& [keyword, value] : cases) {
        panel->Set(Env(keyword), U16(0x1234), U16(0x5678));
        EXPECT_EQ(panel->Read<Bytes>(Env(keyword)), value) << Env(keyword);
    }
    EXPECT_EQ(test::Pack(FindObject<CMfEnvironment>(kEnvironmentObject)->GetEnvrnmStatus()),
              test::Pack(status));
    // The loop has already sent a set of the phasing range. What was heard until now is dropped,
    // so that the feedback below belongs to the set without a value.
    panel->Forget();
    panel->Set(Env(Kw::PhasingRange));
    EXPECT_EQ(panel->Feedback<Bytes>(Env(Kw::PhasingRange)), Pack(status.phasingRange));
}

TEST_F(EnvironmentTest, ArraysAnswerEntryByEntry)
{
    panel->Set(Env(Kw::WipGenInstall), 1, 0);
    // There are two entries, 0 and 1, so a set of entry 2 is ignored.
    panel->Set(Env(Kw::WipGenInstall), 2, 0);
    EXPECT_THAT(panel->ReadAll(Env(Kw::WipGenInstall)), ElementsAre(Pack(0, 1), Pack(1, 0)));

    // Entry 0 is the same setting as InputSubstitution and is limited to 15, although entries 1 to
    // 7 stand at 16. Entry 8 is the last one, and the set of entry 7 carries no value and changes
    // nothing.
    panel->Set(Env(Kw::InputSubstitutionArray), 0, 16);
    EXPECT_EQ(panel->Feedback(Env(Kw::InputSubstitution)), 15);
    panel->Set(Env(Kw::InputSubstitutionArray), 8, 3);
    panel->Set(Env(Kw::InputSubstitutionArray), 7);
    EXPECT_THAT(Settings().inputSubstitution, ElementsAre(15, 16, 16, 16, 16, 16, 16, 16, 3));
    EXPECT_EQ(panel->ReadAll(Env(Kw::InputSubstitutionArray)).size(), 9U);
}

TEST_F(EnvironmentTest, ThePatchPanel)
{
    const auto physical = [](std::uint8_t input) {
        return CInputPatchPanelTab::GetInstance()->GetPhysInput(input);
    };
    Bytes table(97);
    std::iota(table.begin(), table.end(), 0);

    // Only the first of these four takes effect: input 0 cannot be reassigned, 97 is past the last
    // input, 96, and the set of input 6 has no value.
    panel->Set(Env(Kw::InputPatchPanelSet), 5, 17);
    panel->Set(Env(Kw::InputPatchPanelSet), 0, 7);
    panel->Set(Env(Kw::InputPatchPanelSet), 97, 3);
    panel->Set(Env(Kw::InputPatchPanelSet), 6);
    table[5] = 17;
    EXPECT_EQ(panel->Feedback<Bytes>(Env(Kw::InputPatchPanelSetAll)), Pack(97, table));
    EXPECT_EQ(panel->Read<Bytes>(Env(Kw::InputPatchPanelSet), 5), Pack(5, 17));
    // The table may be edited while the panel is inactive; inputs are routed through it only once
    // it is activated.
    EXPECT_EQ(physical(5), 5);
    panel->Set(Env(Kw::InputPatchPanelActivate), 1);
    EXPECT_EQ(physical(5), 17);

    // The first number is the count of entries that follow, starting at input 0. Input 0 stays 0,
    // input 1 becomes 9, and 200 is above 96, so input 2 keeps its own number. Inputs beyond the
    // count go back to their own number, which undoes the 17 on input 5.
    panel->Set(Env(Kw::InputPatchPanelSetAll), 3, 4, 9, 200);
    // The message announces 97 entries but carries two, so it is refused as a whole; otherwise
    // input 1 would go back to 1.
    panel->Set(Env(Kw::InputPatchPanelSetAll), 97, 0, 1);
    table[5] = 5;
    table[1] = 9;
    EXPECT_EQ(panel->Read<Bytes>(Env(Kw::InputPatchPanelSetAll)), Pack(97, table));

    // The pause lets the settings be saved. After the restart input 1 still leads to 9, so both
    // the table and its activation were kept.
    RunSeconds(2);
    Restart();
    EXPECT_EQ(physical(1), 9);
}

TEST_F(EnvironmentTest, TallyOutputRows)
{
    const Target row = Env(Kw::SerialTallyOutAssignAll);
    const Target entry = Env(Kw::SerialTallyOutAssign);
    panel->Set(entry, 1, U16(50), U16(9));
    // The row brings two entries: 5 is taken, while 600 is too large and entry 1 keeps its own
    // index. Entry 50, set to 9 just before, goes back to 50 because the row does not reach it.
    panel->Set(row, 1, U16(2), U16(5), U16(600));
    // These four are refused: a row shorter than its count, a colour after the last one, 2, an
    // index after the last one, 119, and a value above 511. Only one row message is therefore
    // heard, and it covers both accepted sets of colour 1.
    panel->Set(row, 0, U16(2), U16(5));
    panel->Set(row, 3, U16(0));
    panel->Set(entry, 2, U16(120), U16(1));
    panel->Set(entry, 2, U16(1), U16(512));
    RunFields(5);
    ASSERT_EQ(panel->Heard(row).size(), 1U);
    EXPECT_EQ(panel->Heard(row).front().value, TallyRow(1, 120, {5}));
    EXPECT_EQ(panel->Read<Bytes>(row, 2), TallyRow(2, 120, {}));
    EXPECT_EQ(panel->Read<Bytes>(entry, 1, U16(0)), Pack(1, U16(0), U16(5)));
    // A read of the row without a colour gets no answer.
    EXPECT_THAT(panel->ReadAll(row), IsEmpty());
}

TEST_F(EnvironmentTest, TallyInputRows)
{
    const Target row = Env(Kw::SerialTallyInAssignAll);
    const Target entry = Env(Kw::SerialTallyInAssign);

    // A change of the output table in the same field does not swallow this one's feedback.
    panel->Set(Env(Kw::SerialTallyOutAssign), 0, U16(0), U16(1));
    panel->Set(entry, 0, U16(3), U16(511));
    panel->Set(entry, 0, U16(2), U16(510));
    // Afterwards entry 0 holds the 510 from the row, entry 1 reads 1 in place of the 63, entry 2
    // has gone from 510 back to 2, and entry 3 reads 511.
    panel->Set(row, 0, U16(2), U16(510), U16(63));
    EXPECT_EQ(panel->Feedback<Bytes>(row), TallyRow(0, 40, {510, 1, 2, 511}));

    // After an empty row, colour 2 does not hold its own indexes: entry 7 reads 510 and entry 23
    // reads 48.
    panel->Set(row, 2, U16(0));
    EXPECT_EQ(panel->Read<Bytes>(entry, 2, U16(7)), Pack(2, U16(7), U16(510)));

    // Each set shows on the console, also one that is refused.
    TakeConsole();
    panel->Set(entry, 3, U16(0), U16(1));
    panel->Set(entry, 1, U16(40), U16(2));
    RunFields(2);
    // The console prints the index in hexadecimal, so the refused index 40 appears as 028.
    EXPECT_THAT(TakeConsole(),
                AllOf(HasSubstr("col =003, index=000, val=001"), HasSubstr("col =001, index=028, val=002")));
    EXPECT_EQ(panel->Read<Bytes>(entry, 2, U16(23)), Pack(2, U16(23), U16(48)));
}

TEST_F(UnbootedFrameTest, ValuesFromTheEnvironmentFileAreLimited)
{
    // The file must be in place before the boot, as the start is what reads it. The line ahead of
    // the first section and the mixed line ends do not keep the keys from being found.
    WriteFile("/flash/environ.ini", "device:JX48 MAINFRAME\n\n[MF_ENVIR]\r\nStandard=1920x1080_25p\r\n"
                                    "Genlock_Phase=-400\r\nLogInp5=-1\r\nLogInp6=200\r\nSUBST_DEFAULT=16\r\n"
                                    "AutoStandardPreselectIsHD=Yes\r\nP/P_Wipe_Generator_2=Yes\r\n"
                                    "TQ5162InBitYELLOW_39=62\r\n");
    Boot(Stage::Started);
    EXPECT_EQ(Settings().standard, 0);
    EXPECT_EQ(Settings().genlockPhase, -400);
    // LogInp4 is absent and keeps its own number, -1 is raised to 0, and 200 is lowered to 96.
    EXPECT_THAT(std::span(Settings().inputPatchPanelTab).subspan(4, 3), ElementsAre(4, 0, 96));
    // A 16 in the file gives 0, whereas the same 16 from a panel is limited to 15.
    EXPECT_EQ(Settings().inputSubstitution[0], 0);
    EXPECT_EQ(Settings().autoStandardPreselectIsHD, 0);
    EXPECT_THAT(Settings().wipGenInstall, ElementsAre(1, 0));
    EXPECT_EQ(Settings().serialTallyInAssignTab[TALLY_TYPE_YELLOW][39], 62);
}

TEST_F(EnvironmentTest, TheFileIsStoredAndLoadedAfterAWarning)
{
    TftpPeer server;
    panel->Set(kPhase, I16(111));
    RunSeconds(2);
    Restart();  // moves the file to flash
    Transfer(Kw::StoreEnvironment);
    RunSeconds(1);
    EXPECT_THAT(server.files[kRemoteFile], HasSubstr("Genlock_Phase=111\r\n"));

    panel->Set(kPhase, I16(222));
    Transfer(Kw::LoadEnvironment);
    const Bytes command =
        Encode({ArgClass::Event, Env(Kw::LoadEnvironment), Pack(os::inet_addr("127.0.0.1"), "C:\\show")});
    // The dialog's button carries the encoded load command itself right behind its caption, so the
    // comparison is made on the raw bytes. Until the panel confirms, nothing is reset.
    EXPECT_THAT(TextOf(panel->Await(kDialog).value()),
                AllOf(HasSubstr("Load and Reset" + std::string(command.begin(), command.end())),
                      HasSubstr("Cancel")));
    EXPECT_FALSE(ResetRequested());

    ConfirmLoad();
    Restart();
    // The value from the server has replaced the 222 set after the store.
    EXPECT_EQ(panel->Read<std::int16_t>(kPhase), 111);
}

TEST_F(EnvironmentTest, AFailedTransferIsReportedAndKeepsTheSettings)
{
    TftpPeer server;
    panel->Set(kPhase, I16(333));
    RunSeconds(2);
    // The peer refuses writes, so nothing is stored and the first load below finds no file.
    server.readOnly = true;
    Transfer(Kw::StoreEnvironment);
    EXPECT_THAT(TextOf(panel->Await(kDialog, 500).value()), HasSubstr("store environ.ini failed"));
    ExpectError("environment not stored: /ramdisk/environ.ini to 127.0.0.1 C:\\show\\environ.ini: "
                "Permission denied");

    // A load that brings no file leaves the frame running as it is, and says why.
    const auto breakTheTransfer = [&] {
        // At 512 bytes a block, 5000 bytes need ten blocks, so a break after two comes in the
        // middle of the file.
        server.files[kRemoteFile] = std::string(5000, '\n');
        server.BreakAfterBlocks(2, 10);
    };
    const struct
    {
        std::function<void()> arrange;
        // The broken transfer has an empty reason, so only the fixed part of the message is
        // compared.
        std::string reason;
    } failures[] = {{[] {}, "No such file or directory"}, {breakTheTransfer, ""}};
    panel->Set({kWarningTarget, WarningKeyword::WarningDialogOn}, 1);
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.reason);
        failure.arrange();
        panel->Forget();
        Transfer(Kw::LoadEnvironment);
        EXPECT_THAT(TextOf(panel->Await(kDialog, 1000).value()), HasSubstr("load environ.ini failed"));
        // A reset would have time to be requested here; that none comes shows that the failed load
        // stopped before it.
        RunSeconds(1);
        EXPECT_FALSE(ResetRequested());
        ExpectError("environment not loaded: C:\\show\\environ.ini from 127.0.0.1: " + failure.reason);
        // The partly received file must not stay behind under its temporary name.
        EXPECT_FALSE(os::fileExists("/ramdisk/environ.new"));
        EXPECT_EQ(panel->Read<std::int16_t>(kPhase), 333);
    }
    Restart();
    EXPECT_EQ(panel->Read<std::int16_t>(kPhase), 333);

    panel->Event(Env(Kw::LoadEnvironment), U32(1), "");
    ExpectError("illegal path");
    panel->Event(Env(Kw::LoadEnvironment), U32(1), 60, 'x');
}

// The start passes over a damaged copy on the RAM disk and reads the one on flash; a store sends what the
// start read, where it sent the damaged copy as the backup.
TEST_F(EnvironmentTest, AStoreSendsTheFileThatTheSettingsCameFrom)
{
    TftpPeer server;
    panel->Set(kPhase, I16(111));
    RunSeconds(2);
    Restart();  // moves the file to flash
    const std::string whole = ReadFile(kFlashEnvironmentFile);
    ASSERT_THAT(whole, HasSubstr("Genlock_Phase=111\r\n"));
    // Three characters are more than the line break, so the copy ends inside its last line, which
    // is how damage is recognised.
    WriteFile(kRamEnvironmentFile, whole.substr(0, whole.size() - 3));
    Restart();
    ExpectError("environment file /ramdisk/environ.ini is damaged: it ends inside a line");
    EXPECT_EQ(panel->Read<std::int16_t>(kPhase), 111);
    Transfer(Kw::StoreEnvironment);
    RunSeconds(1);
    EXPECT_TRUE(server.files[kRemoteFile] == whole);
    // Only a failed store opens a dialog, so none may have been heard.
    EXPECT_FALSE(panel->Await(kDialog, 0).has_value());

    // Where no file is whole, the settings that stand are written and sent.
    WriteFile(kFlashEnvironmentFile, whole.substr(0, whole.size() - 3));
    // The earlier upload is removed, since it holds the same phase and would satisfy the check by
    // itself.
    server.files.clear();
    Transfer(Kw::StoreEnvironment);
    RunSeconds(1);
    EXPECT_THAT(server.files[kRemoteFile], HasSubstr("Genlock_Phase=111\r\n"));
    EXPECT_TRUE(server.files[kRemoteFile].ends_with("\n"));
}

// Every start passes over a damaged copy again until a save replaces it: the log tells of it once, and again
// once the copy has been whole in between, so that a frame that starts often keeps room for other reports.
TEST_F(EnvironmentTest, ADamagedFileIsReportedOnceUntilItChanges)
{
    panel->Set(kPhase, I16(111));
    RunSeconds(2);
    Restart();
    const std::string whole = ReadFile(kFlashEnvironmentFile);
    const auto damage = [&] { WriteFile(kRamEnvironmentFile, whole.substr(0, whole.size() - 3)); };
    damage();
    Restart();
    // One damaged copy gives two reports in one start: one from reading the settings and one from
    // moving files to flash.
    ExpectError(
        "environment file /ramdisk/environ.ini is damaged: it ends inside a line; the next one is read");
    ExpectError(
        "environment file /ramdisk/environ.ini is damaged: it ends inside a line; flash keeps its files");
    Restart();
    // The power cycle shows that what was already reported is remembered beyond a loss of power.
    Restart(By::PowerCycle);
    EXPECT_THAT(TakeErrors(), IsEmpty());
    EXPECT_EQ(panel->Read<std::int16_t>(kPhase), 111);

    // This save writes a whole copy, and the restart sees it. The damage that follows has the same
    // bytes as before, yet it is reported again.
    panel->Set(kPhase, I16(222));
    RunSeconds(2);
    Restart();
    damage();
    Restart();
    ExpectError("the next one is read");
    ExpectError("flash keeps its files");
}

// A new frame has no environment file until one of its settings changes; a store sends the settings all the
// same, and a load of them brings them back.
TEST_F(EnvironmentTest, ANewFrameStoresTheSettingsItHas)
{
    ASSERT_FALSE(os::fileExists("/ramdisk/environ.ini"));
    ASSERT_FALSE(os::fileExists("/flash/environ.ini"));
    TftpPeer server;
    Transfer(Kw::StoreEnvironment);
    RunSeconds(1);
    EXPECT_THAT(server.files[kRemoteFile], AllOf(HasSubstr("[MF_ENVIR]"), HasSubstr("Genlock_Phase=0\r\n")));
    EXPECT_FALSE(panel->Await(kDialog, 0).has_value());

    // With 444 saved, a load that did nothing would show as 444 instead of the stored 0.
    panel->Set(kPhase, I16(444));
    RunSeconds(2);
    ConfirmLoad();
    Restart();
    EXPECT_EQ(panel->Read<std::int16_t>(kPhase), 0);
}

TEST_F(EnvironmentTest, TheGenlockConsoleWorksUnderTheLock)
{
    os::taskSpawn("tConsole", 2, 0, 0, [] { Shell("StartGenLock"); });
    TypeOnConsole("+++\n->5\n>0x10\n>-20\n");
    // Two seconds pass with the lock held and the typed commands must not touch the phase; they
    // take effect once it is released.
    Locked([] {
        RunSeconds(2);
        EXPECT_EQ(Settings().genlockPhase, 0);
    });
    RunSeconds(2);
    EXPECT_EQ(Settings().genlockPhase, -2);
    // The escape sequences move to row 14 and clear that line. A phase of -2 takes one sample off
    // 500, which gives 26 lines and 499 samples.
    EXPECT_THAT(TakeConsole(),
                AllOf(HasSubstr("GENLOCK ADJUSTMENT"), HasSubstr("\033[14;01H\033[2K -2 ( 26    499")));

    // Each t switches the tick rate to the other one, from 50 to 60 and back, so the clock is left
    // as it was found.
    for (const int rate : {60, 50}) {
        TypeOnConsole("t\n");
        RunFields(2);
        EXPECT_EQ(os::sysClkRateGet(), rate);
    }
    TypeOnConsole(" \n");
    RunFields(2);
    EXPECT_EQ(os::taskNameToId("genlock_dsp"), os::ERROR);
}

TEST_F(EnvironmentTest, TheSelfTestWaitsForTheLock)
{
    os::TASK_ID task = os::ERROR;
    Locked([&] {
        task = os::taskSpawn("tSelftest", 2, 0, 0, [] { Shell("Selftest"); });
        // The task still exists while the lock is held, and one field after the release it has
        // ended.
        EXPECT_EQ(os::taskIdVerify(task), os::OK);
    });
    RunFields(1);
    EXPECT_EQ(os::taskIdVerify(task), os::ERROR);
}

TEST_F(EnvironmentTest, ASecondSelfTestLeavesTheFirstInPlace)
{
    CSoftwareSelftest* first = CSoftwareSelftest::FindInstance();
    ASSERT_NE(first, nullptr);
    auto second = std::make_unique<CSoftwareSelftest>();
    EXPECT_THAT(TakeConsole(), HasSubstr("Only one instance of CSoftwareTest allowed !!!"));
    // The second object is destroyed before the lookup, because its destructor must not clear the
    // registration of the first either.
    second.reset();
    EXPECT_EQ(CSoftwareSelftest::FindInstance(), first);
}

}  // namespace
}  // namespace mixer
