// Mutated files that the application finds on its drives: the environment file and the firmware images
// before a start, the user wipes and pattern memories when it scans and recalls them, and the command trace
// as it comes back in a state file. The frame must start, refuse or correct, and go on serving the panels.
#include "mixer/base/logging/error_box.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/devices/editor/vsd_ctl.h"
#include "mixer/recall/memories/memo_keywords.h"
#include "mixer/recall/memories/object/memo.h"
#include "mixer/storage/state/state_areas.h"
#include "mixer/system/environment/environment_keywords.h"
#include "mixer/video/buses/bus_keywords.h"
#include "mixer/video/wipe/object/wipe_keywords.h"
#include "platform/io/directory.h"
#include "platform/io/io.h"
#include "platform/io/stream.h"
#include "platform/kernel/lifecycle.h"
#include "support/fuzz.h"
#include "support/mixer/frame_test.h"
#include "support/tftp_peer.h"

namespace mixer {
namespace {

using namespace test;

constexpr Target kPhase{kEnvironmentObject, EnvironmentKeyword::GenlockPhase};

// A refused or corrected file is reported by design, with a few entries at most.
constexpr std::size_t kMostEntriesForAFile = 6;

std::string Gzipped(const std::string& plain)
{
    constexpr const char* kScratch = "/ramdisk/packed.gz";
    const os::gzFile packed = os::gzopen(kScratch, "wb");
    os::gzwrite(packed, plain.data(), plain.size());
    os::gzclose(packed);
    std::string bytes = PlatformTest::ReadFile(kScratch);
    os::remove(kScratch);
    return bytes;
}

class DriveDoorTest : public FrameTest
{
protected:
    // A reset with the drives prepared while the application is down.
    void RestartWith(const std::function<void()>& prepare, Stage stage)
    {
        os::platformReset();
        Shutdown();
        ClaimReports("the run before");
        CErrorBox::DeleteInstance();
        Reset();
        prepare();
        Boot(stage);
    }

    void ExpectPanelServed()
    {
        panel->Set(kPhase, I16(-55));
        EXPECT_EQ(panel->Read<std::int16_t>(kPhase), -55);
    }

    void ClaimReports(const std::string& cause)
    {
        const std::vector<std::string> entries = TakeErrors();
        EXPECT_LE(entries.size(), kMostEntriesForAFile)
            << cause << " logged " << testing::PrintToString(entries);
    }

    Fuzz fuzz;
};

TEST_F(DriveDoorTest, AMutatedEnvironmentFileStillLetsTheFrameStart)
{
    panel->Set(kPhase, I16(111));
    RunSeconds(2);
    Restart();  // which moves the file to flash
    const std::string valid = ReadFile("/flash/environ.ini");
    for (int round = 0; round < Fuzz::Rounds(6); ++round) {
        const std::string file = fuzz.MutateText(valid);
        RestartWith(
            [&] {
                os::remove("/ramdisk/environ.ini");
                WriteFile("/flash/environ.ini", file);
            },
            Stage::OnAir);
        ExpectPanelServed();
        ClaimReports("an environment file");
    }
    RestartWith([&] { WriteFile("/flash/environ.ini", valid); }, Stage::OnAir);
    ExpectPanelServed();
}

TEST_F(DriveDoorTest, AMutatedFirmwareImageIsRefusedAndAGoodOneTakenAgain)
{
    const std::string folder = "/flash/firmware/";
    std::vector<std::string> names = os::listDirectory(folder.c_str());
    ASSERT_FALSE(names.empty());
    std::map<std::string, std::string> valid;
    for (const std::string& name : names) {
        valid[name] = ReadFile(folder + name);
    }
    for (int round = 0; round < Fuzz::Rounds(4); ++round) {
        // The wipe matrix is one file among many, and read by other code than the images.
        const std::string& name = fuzz.OneIn(3) && valid.contains("matrix.pak")
                                      ? "matrix.pak"
                                      : names[fuzz.Below(static_cast<int>(names.size()))];
        std::string file = fuzz.Mutate(valid[name]);
        if (fuzz.OneIn(2)) {
            file = fuzz.OneIn(2) ? Gzipped(file) : fuzz.Mutate(Gzipped(valid[name]));
        }
        RestartWith([&] { WriteFile(folder + name, file); }, Stage::Started);
        RunSeconds(3);
        ExpectPanelServed();
        ClaimReports("a firmware image");
        RestartWith([&] { WriteFile(folder + name, valid[name]); }, Stage::OnAir);
        ExpectPanelServed();
    }
}

TEST_F(DriveDoorTest, MutatedUserWipesAndPatternMemoriesAreRefusedOrCorrected)
{
    const _TCmdDestObj wipe{Cd::ME1, BankCo::Wipe1};
    const std::string userWipes = "/appdisk/app0/usrwipes/";
    const std::string patternMemos = "/appdisk/app0/pattmemo/";
    constexpr std::int16_t kCircle = 119;
    constexpr std::int16_t kBox = 101;
    panel->Set({wipe, WipeKeyword::PatternNo}, kCircle);
    panel->Set({wipe, WipeKeyword::PatternMemoryOn}, 1);
    panel->Set({wipe, WipeKeyword::Softness}, I16(40));
    panel->Set({wipe, WipeKeyword::UserWipeName}, 7, "SEVEN");
    panel->Set({wipe, WipeKeyword::PatternNo}, kBox);
    const std::string userWipe = ReadFile(userWipes + "SEVEN.u07");
    const std::string patternMemo = ReadFile(patternMemos + "pattern.119");

    for (int round = 0; round < Fuzz::Rounds(40); ++round) {
        WriteFile(userWipes + "SEVEN.u07", fuzz.Mutate(userWipe));
        WriteFile(patternMemos + "pattern.119", fuzz.Mutate(patternMemo));
        panel->Set({wipe, WipeKeyword::InitPatternList});
        RunFields(fuzz.Below(40));
        panel->Set({wipe, WipeKeyword::PatternNoUser}, 7);
        panel->Set({wipe, WipeKeyword::PatternNo}, kCircle);
        panel->Set({wipe, WipeKeyword::PatternNo}, kBox);
        ClaimReports("a user wipe and a pattern memory");
    }
    ExpectPanelServed();
    EXPECT_EQ(ShellValue("CheckState"), CVideoState::GetInstance()->GetObjectCount());
    ClaimReports("the state check");
}

// The trace lives in the state area, so a state file brings one back with whatever it holds.
TEST_F(DriveDoorTest, AMutatedCommandTraceFromAStateFileIsShownAndSaved)
{
    constexpr _TCmdDestObj kTrace{Cd::System, 0x10};
    constexpr std::size_t kFileHeaderSize = 58;
    Shell("CmdTraceStart");
    for (int phase = 0; phase < 130; ++phase) {
        panel->Set(kPhase, I16(phase));
    }
    Shell("CmdTraceStop");
    TftpPeer client;
    const std::string valid = client.Get("/state_mf.bin").value_or("");
    unsigned size = 0;
    CVideoState& state = *CVideoState::GetInstance();
    const auto* record = static_cast<const std::uint8_t*>(state.GetDataPointer(kTrace, &size));
    ASSERT_NE(record, nullptr);
    const std::size_t offset = kFileHeaderSize + static_cast<std::size_t>(record - state.GetBeginAddr());
    ASSERT_LE(offset + size, valid.size());

    int accepted = 0;
    for (int round = 0; round < Fuzz::Rounds(30); ++round) {
        // Same size, or the file would be refused before the trace is reached.
        std::string piece = fuzz.Mutate(valid.substr(offset, size));
        piece.resize(size, static_cast<char>(fuzz.Byte()));
        std::string file = valid;
        file.replace(offset, size, piece);
        accepted += client.Put("/state_mf.bin", file) ? 1 : 0;
        Shell("CmdTraceShow");
        EXPECT_EQ(ShellValue("CmdTraceSave"), 0);
        ClaimReports("a state file with a mutated trace");
    }
    EXPECT_GT(accepted, 0) << "no state file reached the trace";
    ExpectPanelServed();
}

// The editors' source maps are text files on the flash, read line by line at the start; a line that does
// not parse is skipped with its number.
TEST_F(DriveDoorTest, MutatedEditorMapFilesAreReadLineByLineAtTheStart)
{
    const std::string valid = "# the studio's own\nmap 9 -> 0x11  # camera 17\nmap 0x50 1\nmap 12:0xFE\n";
    const char* const files[] = {"/flash/native.map", "/flash/qor100.map", "/flash/qor200.map"};
    for (int round = 0; round < Fuzz::Rounds(6); ++round) {
        RestartWith(
            [&] {
                for (const char* file : files) {
                    WriteFile(file, fuzz.MutateText(valid));
                }
            },
            Stage::OnAir);
        ExpectPanelServed();
        ClaimReports("the editor map files");
    }
    RestartWith(
        [&] {
            for (const char* file : files) {
                WriteFile(file, valid);
            }
        },
        Stage::OnAir);
    ExpectPanelServed();
    Locked([] {
        for (const auto map : {CVsdCtl::Native, CVsdCtl::Model100, CVsdCtl::Model200}) {
            EXPECT_EQ(CVsdCtl::DefaultInputMap(map).map[9], 0x11) << map;
            EXPECT_EQ(CVsdCtl::DefaultInputMap(map).map[12], 0xFE) << map;
        }
    });
}

// A memory's registers are files on the flash: the start builds the register list from them, and a recall
// reads the register's file.
constexpr Target kProgram{Cd::ME1, BankCo::Crossbar, CrossbarKeyword::Program};
constexpr _TCmdDestObj kMemo{Cd::ME1, kMemoCo};

TEST_F(DriveDoorTest, MutatedRegisterFilesAreRefusedOrCorrectedAtTheStartAndAtARecall)
{
    const std::string file = "/flash3/tmem_me1/reg.5";
    const auto store = [this](std::uint8_t source, std::uint8_t reg) {
        panel->Set(kProgram, source);
        RunFields(2);
        panel->Event({kMemo, MemoKeyword::StoreSnapshot}, reg, 0xFE, 0xFF);
        RunFields(2);
    };
    // Recalls a register and gives the source on program afterwards.
    const auto recall = [this](std::uint8_t reg) {
        panel->Set(kProgram, 3);
        RunFields(2);
        panel->Event({kMemo, MemoKeyword::RecallSnapshot}, reg, 0xFE, 0xFF);
        RunFields(4);
        return panel->Read<Bytes>(kProgram).at(0);
    };
    store(5, 5);
    store(6, 6);
    const std::string valid = ReadFile(file);
    ASSERT_FALSE(valid.empty());
    for (int round = 0; round < Fuzz::Rounds(8); ++round) {
        WriteFile(file, fuzz.Mutate(valid));
        recall(5);
        ClaimReports("a recall of a mutated register");
        RestartWith([&] { WriteFile(file, fuzz.Mutate(valid)); }, Stage::OnAir);
        panel->ReadAll({kMemo, MemoKeyword::Dir}, 5);
        recall(5);
        EXPECT_EQ(recall(6), 6) << "the other register";
        ExpectPanelServed();
        ClaimReports("a start with a mutated register");
    }
    EXPECT_EQ(ShellValue("CheckState"), CVideoState::GetInstance()->GetObjectCount());
    RestartWith([&] { WriteFile(file, valid); }, Stage::OnAir);
    EXPECT_EQ(recall(5), 5);
}

}  // namespace
}  // namespace mixer
