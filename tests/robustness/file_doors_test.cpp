// Mutated files, made from what the frame itself wrote, at each place where the application reads one: over
// its file server, in an application that it loads from a server, and on its drives before a start. The frame
// must refuse or correct each file, and its state must stay sound enough for the next start to accept it.
#include "mixer/application/control/app_control_keywords.h"
#include "mixer/application/settings/app_settings_keywords.h"
#include "mixer/core/feedback/warning_target.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/storage/state/state_areas.h"
#include "mixer/system/environment/environment_keywords.h"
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

}  // namespace
}  // namespace mixer
