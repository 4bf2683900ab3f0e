// Mutated files, made from what the frame itself wrote, at each place where the application reads one: over
// its file server, in an application that it loads from a server, and on its drives before a start. The frame
// must refuse or correct each file, and its state must stay sound enough for the next start to accept it.
#include "mixer/application/control/app_control_keywords.h"
#include "mixer/application/settings/app_settings_keywords.h"
#include "mixer/core/feedback/warning_target.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/devices/dvx/dvx_common.h"
#include "mixer/devices/dvx/dvx_effect.h"
#include "mixer/devices/ram_recorder/channel/ram_rec_channel.h"
#include "mixer/devices/ram_recorder/store/ram_rec_common.h"
#include "mixer/recall/memories/memo_keywords.h"
#include "mixer/recall/memories/object/memo.h"
#include "mixer/storage/state/state_areas.h"
#include "mixer/system/environment/environment_keywords.h"
#include "mixer/video/buses/bus_keywords.h"
#include "mixer/video/transform/master/te_master.h"
#include "mixer/video/wipe/object/wipe_keywords.h"
#include "platform/io/directory.h"
#include "platform/io/io.h"
#include "platform/net/inet.h"
#include "support/fuzz.h"
#include "support/mixer/frame_test.h"
#include "support/tftp_peer.h"

#include <map>

namespace mixer {
namespace {

using namespace test;

constexpr Target kPhase{kEnvironmentObject, EnvironmentKeyword::GenlockPhase};

// Each file at its first point of contact: the file server, which applies what it is given.
const char* const kServedFiles[] = {
    "/state_mf.bin",
    "/appli_mf.bin",
    "/envir_mf.bin",
    "/appli/default/state.bin",
    "/appli/default/appli.ini",
    "/appli/default/devices.ini",
    "/appli/default/keymem.bin",
    "/appfiles/usrwipes",
    "/appfiles/pattmemo",
};

// A refused or corrected file is reported by design, with a few entries at most. The application loader
// fetches a refused file again, up to ten times, and each refusal is reported.
constexpr std::size_t kMostEntriesForAFile = 6;
constexpr std::size_t kMostFetches = 10;

class FileDoorTest : public FrameTest
{
protected:
    // Afterwards the panel is served, the state check finds every record sound, and a start takes it all.
    void ExpectSoundAndRestartable()
    {
        panel->Set(kPhase, I16(-77));
        EXPECT_EQ(panel->Read<std::int16_t>(kPhase), -77);
        EXPECT_EQ(ShellValue("CheckState"), CVideoState::GetInstance()->GetObjectCount());
        ClaimReports("the state check");
        RunSeconds(2);
        Restart();
        EXPECT_EQ(panel->Read<std::int16_t>(kPhase), -77);
    }

    // A user wipe and a pattern memory, so that the archives of both hold something.
    void StoreAWipeAndAPatternMemory()
    {
        const _TCmdDestObj wipe{Cd::ME1, BankCo::Wipe1};
        panel->Set({wipe, WipeKeyword::PatternNo}, I16(119));
        panel->Set({wipe, WipeKeyword::PatternMemoryOn}, 1);
        panel->Set({wipe, WipeKeyword::Softness}, I16(40));
        panel->Set({wipe, WipeKeyword::UserWipeName}, 7, "SEVEN");
        panel->Set({wipe, WipeKeyword::PatternNo}, I16(101));
    }

    // Claims what the last file caused, which must not flood the error log. By design an archive reports each
    // member that it cannot unpack, and the state check each object that it finds damaged; those entries
    // are not counted.
    void ClaimReports(const std::string& cause, std::size_t files = 1, std::size_t fetches = 1)
    {
        std::vector<std::string> entries = TakeErrors();
        std::erase_if(entries, [](const std::string& entry) {
            return entry.find("StartFile() \"m_output != nullptr\"") != std::string::npos ||
                   entry.find("CVideoObject :: CheckStateData") != std::string::npos;
        });
        EXPECT_LE(entries.size(), kMostEntriesForAFile * files * fetches)
            << cause << " logged " << testing::PrintToString(entries);
    }

    Fuzz fuzz;
};

TEST_F(FileDoorTest, TheFileServerRefusesOrCorrectsMutatedFiles)
{
    StoreAWipeAndAPatternMemory();
    std::map<std::string, std::string> valid;
    for (const char* name : kServedFiles) {
        valid[name] = TftpPeer().Get(name).value_or("");
        ASSERT_FALSE(valid[name].empty()) << name;
    }
    for (int round = 0; round < Fuzz::Rounds(60); ++round) {
        const char* name = kServedFiles[fuzz.Below(static_cast<int>(std::size(kServedFiles)))];
        const std::string& file = valid[name];
        TftpPeer client;
        client.Put(name, std::string(name).ends_with(".ini") ? fuzz.MutateText(file) : fuzz.Mutate(file));
        if (fuzz.OneIn(4)) {
            RunFields(1);
        }
        ClaimReports(name);
    }
    ExpectSoundAndRestartable();
}

class ApplicationFileDoorTest : public FileDoorTest
{
protected:
    void StoreApplication()
    {
        panel->Set({kDefaultAppSettings, AppSettingsKeyword::StorageLocation}, os::inet_addr("127.0.0.1"),
                   "show");
        panel->Set({kWarningTarget, WarningKeyword::WarningDialogOn}, 1);
        panel->Set({kAppControl, AppControlKeyword::StoreApplication}, panel->Address(), 0);
        ASSERT_TRUE(panel->Await({kAppControl, AppControlKeyword::StoreAppliReady}, 3000));
        // The frame asks for what it stored with the other separator.
        for (const auto& [name, contents] : std::map(server.files)) {
            server.files[std::string(name).replace(name.find('/'), 1, "\\")] = contents;
        }
    }

    // With check and correction.
    bool LoadApplication()
    {
        panel->Forget();
        panel->Set({kAppControl, AppControlKeyword::LoadApplication}, panel->Address(),
                   os::inet_addr("127.0.0.1"), "DEFAULT", "show", 3);
        return panel->Await({kAppControl, AppControlKeyword::LoadAppliReady}, 3000).has_value();
    }

    TftpPeer server;
};

TEST_F(ApplicationFileDoorTest, AnApplicationLoadRefusesOrCorrectsMutatedFiles)
{
    panel->Connect();
    StoreAWipeAndAPatternMemory();
    StoreApplication();
    const std::map<std::string, std::string> stored = server.files;
    std::vector<std::string> names;
    for (const auto& [name, contents] : stored) {
        if (name.find('\\') != std::string::npos) {
            names.push_back(name);
        }
    }
    ASSERT_GE(names.size(), 5U);

    for (int round = 0; round < Fuzz::Rounds(12); ++round) {
        server.files = stored;
        const int edits = 1 + fuzz.Below(2);
        for (int edit = 0; edit < edits; ++edit) {
            std::string& file = server.files[names[fuzz.Below(static_cast<int>(names.size()))]];
            file = file.find("\r\n[") != std::string::npos ? fuzz.MutateText(file) : fuzz.Mutate(file);
        }
        EXPECT_TRUE(LoadApplication()) << "round " << round;
        ClaimReports("an application load", edits, kMostFetches);
    }
    server.files = stored;
    EXPECT_TRUE(LoadApplication());
    ExpectSoundAndRestartable();
}

// What the memories, the transform engine, the DVx effects and the RAM recorder keep, as the file server
// gives it: the register list, the register and effect archives, one effect, the effect headers and the
// recorder's bookkeeping.
const char* const kRecallFiles[] = {
    "reglst.bin",          "/appfiles/tmem_me1", "/appfiles/te_eff1", "/appfiles/dvx",
    "/TE_EFF1/eff005.qte", "/tl_eff1/headers",   "rr_meta.bin",
};

// The list is served only.
bool IsReadOnly(const std::string& name)
{
    return name == "reglst.bin";
}

constexpr Target kMe1Program{Cd::ME1, BankCo::Crossbar, CrossbarKeyword::Program};
constexpr _TCmdDestObj kMe1Memo{Cd::ME1, kMemoCo};
constexpr Target kDVxName{kDVxCd, kDVxCommonCo, DVxCommonKeyword::DVxEffectIdent};
constexpr Target kStillInfos{kRamRecCd, kRamRecCommonCo, RamRecCommonKeyword::StillInfos};

class RecallFileDoorTest : public FileDoorTest
{
protected:
    // Register 5 of ME1 with source 5 on program, effect 5 of ME1's transform engine, DVx effect 7 and still
    // 5 of recorder channel 1, so that every file holds something.
    void StoreOneOfEach()
    {
        panel->Set(kMe1Program, 5);
        RunFields(2);
        panel->Event({kMe1Memo, MemoKeyword::StoreSnapshot}, 5, 0xFE, 0xFF);
        panel->Set({Cd::ME1, CTEMaster::kCo, TEMasterKeyword::Store}, std::uint8_t{5});
        panel->Set(kDVxName, std::uint8_t{kDVxWorkBuffer}, "TUMBLE");
        panel->Set({kDVxCd, kDVxCommonCo, DVxCommonKeyword::SaveDVxEffect}, std::uint8_t{7});
        panel->Set({kRamRecCd, kRamRecFirstChannelCo, RamRecChannelKeyword::RecordStill}, std::uint16_t{5});
        RunFields(10);
    }

    // Each of them comes back as it was stored. The simulated recorder starts empty after a reset.
    void ExpectOneOfEach(bool withStill = true)
    {
        panel->Set(kMe1Program, 3);
        RunFields(2);
        panel->Event({kMe1Memo, MemoKeyword::RecallSnapshot}, 5, 0xFE, 0xFF);
        RunFields(4);
        EXPECT_EQ(panel->Read<Bytes>(kMe1Program).at(0), 5) << "register 5";
        Locked([] { EXPECT_FALSE(CTEMaster::Find(Cd::ME1)->areLevelsEmpty(5)) << "effect 5"; });
        const Bytes name = panel->Read<Bytes>(kDVxName, std::uint8_t{7});
        EXPECT_EQ(std::string(name.begin() + std::min<std::size_t>(2, name.size()), name.end()), "TUMBLE");
        if (!withStill) {
            return;
        }
        Bytes stills;
        for (const Bytes& part : panel->ReadAll(kStillInfos)) {
            stills.insert(stills.end(), part.begin(), part.end());
        }
        constexpr std::size_t kStillEntry = 42;
        ASSERT_GE(stills.size(), 6 * kStillEntry);
        EXPECT_EQ(std::string(stills.begin() + 5 * kStillEntry + 2, stills.begin() + 5 * kStillEntry + 11),
                  "ramStill5");
    }
};

TEST_F(RecallFileDoorTest, TheFileServerRefusesOrCorrectsMutatedMemoryEffectAndRecorderFiles)
{
    StoreOneOfEach();
    std::map<std::string, std::string> valid;
    for (const char* name : kRecallFiles) {
        valid[name] = TftpPeer().Get(name).value_or("");
        ASSERT_FALSE(valid[name].empty()) << name;
    }
    int taken = 0;
    for (int round = 0; round < Fuzz::Rounds(60); ++round) {
        const std::string name = kRecallFiles[fuzz.Below(static_cast<int>(std::size(kRecallFiles)))];
        TftpPeer client;
        const bool took = client.Put(name, fuzz.Mutate(valid[name]));
        EXPECT_FALSE(took && IsReadOnly(name)) << name;
        taken += took ? 1 : 0;
        RunFields(1 + fuzz.Below(4));
        ClaimReports(name);
    }
    EXPECT_GT(taken, 0) << "no mutated file was taken";
    // Every door still serves, takes its own file back and gives what was stored.
    for (const char* name : kRecallFiles) {
        TftpPeer client;
        EXPECT_TRUE(client.Get(name).has_value()) << name;
        EXPECT_EQ(client.Put(name, valid[name]), !IsReadOnly(name)) << name;
        RunFields(4);
    }
    TakeErrors();  // the list refuses its put
    ExpectOneOfEach();
    ExpectSoundAndRestartable();
    ExpectOneOfEach(false);
}

// A still of the recorder leaves and comes back as a pix stream, into the slot that the panel chose first.
TEST_F(RecallFileDoorTest, MutatedPixStreamsAreRefusedOrLoadedAndAGoodOneGoesThroughAfterwards)
{
    constexpr Target kReadStill{kRamRecCd, kRamRecCommonCo, RamRecCommonKeyword::PixTransferReadStill};
    constexpr Target kWriteStill{kRamRecCd, kRamRecCommonCo, RamRecCommonKeyword::PixTransferWriteStill};
    std::array<char, kRamRecNameSize> name{};
    std::ranges::copy(std::string_view("BACK"), name.begin());
    panel->Set({kRamRecCd, kRamRecFirstChannelCo, RamRecChannelKeyword::RecordStill}, std::uint16_t{5});
    RunFields(10);
    panel->Set(kReadStill, std::uint16_t{5}, std::uint8_t{1});
    const std::string valid = TftpPeer().Get("/pix/ramrec").value_or("");
    ASSERT_FALSE(valid.empty());
    int taken = 0;
    for (int round = 0; round < Fuzz::Rounds(30); ++round) {
        panel->Set(kWriteStill, name, std::uint16_t{7});
        taken += TftpPeer().Put("/pix/ramrec", fuzz.Mutate(valid)) ? 1 : 0;
        RunFields(1 + fuzz.Below(4));
        ClaimReports("a pix stream");
    }
    EXPECT_GT(taken, 0) << "no mutated stream was taken";
    panel->Set(kWriteStill, name, std::uint16_t{7});
    EXPECT_TRUE(TftpPeer().Put("/pix/ramrec", valid));
    RunFields(4);
    panel->Set(kReadStill, std::uint16_t{5}, std::uint8_t{1});
    EXPECT_EQ(TftpPeer().Get("/pix/ramrec").value_or(""), valid);
    ClaimReports("a good pix stream");
    ExpectSoundAndRestartable();
}

}  // namespace
}  // namespace mixer
