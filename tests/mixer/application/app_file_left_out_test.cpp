// A panel may put back an application file that leaves keys out: each of them then takes the value of a new
// application. Whatever that gives must pass the checks of the next start, and must leave every other setting
// as the file has it. The table is the frame's own file: each key of each section is left out in turn, and
// each section once whole.
#include "mixer/application/control/app_control_keywords.h"
#include "mixer/application/settings/app_set.h"
#include "mixer/system/system_keywords.h"
#include "mixer/video/picture/scaler/scaler_state.h"
#include "support/mixer/every_setting.h"
#include "support/mixer/frame_test.h"
#include "support/mixer/ini_sections.h"
#include "support/tftp_peer.h"

#include <string>
#include <vector>

namespace mixer {
namespace {

using test::IniFile;
using test::LeftOut;
using test::Without;
using testing::IsEmpty;

constexpr const char* kAppliFile = "/appli/default/appli.ini";

class AppFileLeftOutTest : public test::FrameTest
{
protected:
    // Moves every application setting that a keyword takes away from what a new application has, so that a
    // lost setting shows. The settings object, the application control and the system's objects are left:
    // their keywords rename, store, load and restart. So is the standard on the switcher's side of each
    // scaler, which follows the system's standard.
    void SetApplicationKeywords(const test::Bytes& value)
    {
        test::SetEverySetting(*panel, Setting::Application, value, [](test::Target target) {
            const bool switcherSide =
                target == test::Target{kInputScalerCd, target.co, ScalerKeyword::OutputVideoStandard} ||
                target == test::Target{kOutputScalerCd, target.co, ScalerKeyword::InputVideoStandard};
            return target.cd == kAppSettingsCd || target.cd == kAppControl.cd ||
                   target.cd == kSystemObject.cd || switcherSide;
        });
        TakeErrors();
    }

    std::string Fetch() { return test::TftpPeer().Get(kAppliFile).value_or(""); }
    bool Put(const std::string& file) { return test::TftpPeer().Put(kAppliFile, file); }

    // What the start after this put logs, and the keys that it changes.
    std::vector<std::string> StartChanges()
    {
        const IniFile before(Fetch());
        Restart();
        std::vector<std::string> changes = TakeErrors();
        std::ranges::move(test::Changes(before.Keys(), IniFile(Fetch()).Keys()), std::back_inserter(changes));
        return changes;
    }
};

TEST_F(AppFileLeftOutTest, AKeyOrSectionLeftOutOfAPutFilePassesTheStartsChecksAndChangesNothingElse)
{
    Shell("global_LogDetailedCheckResults = 2");
    SetApplicationKeywords({1, 0, 1, 0});
    ASSERT_THAT(StartChanges(), IsEmpty()) << "the settings as they were stored";
    const std::string stored = Fetch();
    const IniFile file(stored);
    ASSERT_GT(file.sections.size(), 400U);

    // The first put, without any key, gives the values of a new application.
    std::vector<LeftOut> puts{test::EveryKey(file)};
    std::ranges::move(test::LeftOutInTurn(file, test::FullPass()), std::back_inserter(puts));
    std::printf("%zu puts, each of them followed by a start\n", puts.size());
    IniFile::KeyTexts fresh;
    for (const LeftOut& leftOut : puts) {
        SCOPED_TRACE("left out:" + leftOut.description);
        ASSERT_TRUE(Put(Without(file, leftOut)));
        EXPECT_THAT(TakeErrors(), IsEmpty()) << "the put logged";
        const IniFile::KeyTexts loaded = IniFile(Fetch()).Keys();
        if (fresh.empty()) {
            fresh = loaded;
        }
        // An object that keeps its own section keeps its values when the section is missing.
        EXPECT_THAT(test::NotAsPut(file, leftOut, loaded, fresh, test::LeftOutKeys::OrKeepTheirValue),
                    IsEmpty());
        EXPECT_THAT(StartChanges(), IsEmpty()) << "the start after the put";
    }
    ASSERT_TRUE(Put(stored));
    EXPECT_TRUE(Fetch() == stored);
}

// Whatever a keyword takes, the file keeps: a start reads each value back as it was set. Each row sets every
// application keyword to that value, where the keyword takes it.
TEST_F(AppFileLeftOutTest, EveryValueThatAnApplicationKeywordTakesIsKeptByTheFile)
{
    Shell("global_LogDetailedCheckResults = 2");
    const test::Bytes values[] = {{2, 0, 2, 0}, {17, 0, 17, 0}, {128, 0, 0, 0}, {255, 255, 0, 0}};
    for (const test::Bytes& value : values) {
        SCOPED_TRACE(testing::PrintToString(value));
        SetApplicationKeywords(value);
        EXPECT_THAT(StartChanges(), IsEmpty());
    }
}

}  // namespace
}  // namespace mixer
