// A panel may load an environment file that leaves keys out: each of them then takes its default, the value
// that a new frame has. Whatever that gives must pass the checks of the start that the load brings and of the
// start after it, and must leave every other setting as the file has it. The table is the frame's own file:
// each key of each section is left out in turn, and each section once whole.
#include "mixer/core/events/event_manager.h"
#include "mixer/core/feedback/warning_target.h"
#include "mixer/system/environment/environment_keywords.h"
#include "mixer/system/environment/environment_records.h"
#include "mixer/system/system_keywords.h"
#include "platform/net/inet.h"
#include "support/mixer/every_setting.h"
#include "support/mixer/frame_test.h"
#include "support/mixer/ini_sections.h"
#include "support/tftp_peer.h"

#include <cstddef>
#include <string>
#include <vector>

namespace mixer {
namespace {

using test::IniFile;
using test::LeftOut;
using test::Target;
using test::U16;
using test::Without;
using testing::IsEmpty;
using Kw = EnvironmentKeyword;

constexpr char kServerFolder[] = "C:\\show";
constexpr char kServerFile[] = "C:\\show\\environ.ini";

class EnvironmentFileLeftOutTest : public test::FrameTest
{
protected:
    // Moves every environment setting that a keyword takes away from what a new frame has, and the far ends
    // of the environment object's tables, so that a lost setting shows. The system object is left: its
    // keywords reach the frame's addresses. Every start clears the preselection of HD for the automatic
    // standard, whatever the file holds.
    void SetEnvironmentKeywords(const test::Bytes& value)
    {
        test::SetEverySetting(*panel, Setting::Environment, value, [](Target target) {
            return (target.cd == kSystemObject.cd && target.co == kSystemObject.co) ||
                   target == Target{kEnvironmentObject, Kw::AutoStandardPreselectIsHD};
        });
        panel->Set({kEnvironmentObject, Kw::InputPatchPanelSet}, 96, 3);
        panel->Set({kEnvironmentObject, Kw::SerialTallyOutAssign}, TALLY_TYPE_YELLOW, U16(119), U16(7));
        panel->Set({kEnvironmentObject, Kw::SerialTallyInAssign}, TALLY_TYPE_YELLOW, U16(39), U16(5));
        RunFields(2);
        TakeErrors();
    }

    void Transfer(Kw keyword)
    {
        panel->Event({kEnvironmentObject, keyword}, os::inet_addr("127.0.0.1"), kServerFolder);
    }

    // What the objects hold now, as the frame writes it.
    std::string Fetch()
    {
        Locked([] { Trigger(SystemEvent::EnvironmentChanged); });
        // The file is written once the request has rested for a second.
        RunSeconds(1);
        RunFields(5);
        server.files.erase(kServerFile);
        Transfer(Kw::StoreEnvironment);
        RunUntil([this] { return server.files.contains(kServerFile); });
        return server.files[kServerFile];
    }

    // The load resets the frame, which then starts with the file.
    bool Put(const std::string& file)
    {
        server.files[kServerFile] = file;
        panel->Set({kWarningTarget, WarningKeyword::WarningDialogOn}, 1);
        Transfer(Kw::LoadEnvironment);
        if (!RunUntil(ResetRequested, 5000)) {
            return false;
        }
        Restart();
        return true;
    }

    // What the next start logs, and the keys that it changes from `before`, what the frame holds now.
    std::vector<std::string> StartChanges(const IniFile& before)
    {
        Restart();
        std::vector<std::string> changes = TakeErrors();
        std::ranges::move(test::Changes(before.Keys(), IniFile(Fetch()).Keys()), std::back_inserter(changes));
        return changes;
    }

    test::TftpPeer server;
};

// Each load is followed by two starts, which makes this the longest test of its program: the loads are dealt
// out over a few shards, so that each stays well inside the time a test is given on a busy machine.
constexpr int kShards = 4;

class EnvironmentFileLeftOutShard : public EnvironmentFileLeftOutTest, public testing::WithParamInterface<int>
{
};

TEST_P(EnvironmentFileLeftOutShard, AKeyOrSectionLeftOutOfALoadedFileTakesItsDefaultAndPassesTheStartsChecks)
{
    // This frame has started without any environment file.
    const IniFile::KeyTexts delivered = IniFile(Fetch()).Keys();
    Shell("global_LogDetailedCheckResults = 2");
    SetEnvironmentKeywords({1, 0, 1, 0});
    const std::string stored = Fetch();
    const IniFile file(stored);
    ASSERT_THAT(StartChanges(file), IsEmpty()) << "the settings as they were stored";
    ASSERT_GT(file.sections.size(), 250U);

    // The first load, without any key, gives the values of a new frame.
    std::vector<LeftOut> puts{test::EveryKey(file)};
    std::ranges::move(test::LeftOutInTurn(file, test::FullPass()), std::back_inserter(puts));
    std::printf("%zu loads in all, each of them followed by two starts\n", puts.size());
    for (std::size_t load = static_cast<std::size_t>(GetParam()); load < puts.size(); load += kShards) {
        const LeftOut& leftOut = puts[load];
        SCOPED_TRACE("left out:" + leftOut.description);
        ASSERT_TRUE(Put(Without(file, leftOut)));
        EXPECT_THAT(TakeErrors(), IsEmpty()) << "the start after the load";
        const IniFile loaded(Fetch());
        EXPECT_THAT(
            test::NotAsPut(file, leftOut, loaded.Keys(), delivered, test::LeftOutKeys::TakeTheirDefault),
            IsEmpty());
        EXPECT_THAT(StartChanges(loaded), IsEmpty()) << "the start after that";
    }
    ASSERT_TRUE(Put(stored));
    EXPECT_TRUE(Fetch() == stored);
}

INSTANTIATE_TEST_SUITE_P(Loads, EnvironmentFileLeftOutShard, testing::Range(0, kShards));

// Whatever a keyword takes, the file keeps: a start reads each value back as it was set. Each row sets every
// environment keyword to that value, where the keyword takes it.
TEST_F(EnvironmentFileLeftOutTest, EveryValueThatAnEnvironmentKeywordTakesIsKeptByTheFile)
{
    Shell("global_LogDetailedCheckResults = 2");
    const test::Bytes values[] = {
        {1, 1, 1, 1}, {17, 0, 17, 0}, {63, 0, 63, 0}, {128, 0, 0, 0}, {255, 255, 0, 0}};
    for (const test::Bytes& value : values) {
        SCOPED_TRACE(testing::PrintToString(value));
        SetEnvironmentKeywords(value);
        EXPECT_THAT(StartChanges(IniFile(Fetch())), IsEmpty());
    }
}

}  // namespace
}  // namespace mixer
