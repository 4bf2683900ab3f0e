// The whole application on the virtual clock: the same start and the same commands hand the processor from
// task to task in the same order, so that a failure seen once can be seen again.

#include "mixer/startup/entry.h"
#include "platform/kernel/lifecycle.h"
#include "support/mixer/frame_test.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace test {
namespace {

namespace fs = std::filesystem;

// Long enough for the boards to come up and the options to reach the panels.
constexpr int kFields = 1000;

class DeterminismTest : public UnbootedFrameTest
{
protected:
    // Puts the root back as it was before the first run, so that each run starts from the same files.
    void RestoreRoot() const
    {
        for (const fs::directory_entry& entry : fs::directory_iterator(Root()))
            fs::remove_all(entry.path());
        fs::copy(Saved(), Root(), fs::copy_options::recursive);
    }

    std::string Saved() const { return m_store.Path() + "/root"; }

    // The names of the tasks in the order in which they got the processor.
    std::string Run()
    {
        const std::string record = m_store.Path() + "/switches";
        RestoreRoot();
        InEarlierRun([&record] {
            std::ofstream out(record);
            os::taskSwitchHookSet([&out](const std::string& name) { out << name << '\n'; });
            startMixer();
            RunFields(kFields / 2);
            Shell("Cmd2 \"01 00 01 01 05\"");
            RunFields(kFields / 2);
            os::taskSwitchHookSet(nullptr);
        });
        std::ostringstream switches;
        switches << std::ifstream(record).rdbuf();
        return switches.str();
    }

    TemporaryFolder m_store;
};

TEST_F(DeterminismTest, TheSameStartAndCommandsGiveTheSameTaskSwitches)
{
    fs::copy(Root(), Saved(), fs::copy_options::recursive);
    const std::string first = Run();
    EXPECT_THAT(first, testing::AllOf(testing::HasSubstr("Command\n"), testing::HasSubstr("PActivity\n")));
    EXPECT_GT(std::count(first.begin(), first.end(), '\n'), 5 * kFields);
    EXPECT_TRUE(Run() == first) << "the second run took another order";
}

}  // namespace
}  // namespace test
