// The whole application on the virtual clock, with one panel at hand.
//
//     TEST_F(FrameTest, GenlockPhaseSurvivesAReset)
//     {
//         panel->Set(phase, I16(100));
//         RunSeconds(2);
//         Restart();
//         EXPECT_EQ(panel->Read<std::int16_t>(phase), 100);
//     }
//
// Whatever the application writes to its error log fails the test, unless ExpectError has claimed it.
#pragma once

#include "platform/kernel/task.h"
#include "support/mixer/test_panel.h"
#include "support/platform_test.h"

#include <gmock/gmock.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace mixer {
class CVideoObject;
}

namespace test {

// The entries of an error log's text that a healthy run does not write, each with its lines.
std::vector<std::string> UnusualEntries(const std::string& log);

class FrameTest : public PlatformTest
{
public:
    // How far SetUp takes the frame; a derived fixture passes it to the constructor.
    enum class Stage
    {
        PlatformOnly,  // the test prepares files or boards and calls Boot itself
        Started,       // commands are accepted, but registers stand still and the options are not announced
        OnAir          // the options have been announced and register images reach the boards each field
    };

    enum class By
    {
        Stop,       // the application is taken down and started again; the platform runs on
        Reset,      // also after the frame has reset itself
        PowerCycle  // battery-backed memory and all drives but /appram are kept
    };

    void Boot(Stage stage = Stage::OnAir);
    void WaitUntilOnAir();
    // Takes the application down. TearDown does it for a test that has not.
    void Shutdown();
    void Restart(By how = By::Reset, Stage stage = Stage::OnAir);

    // What the application left in the node pool when it was last taken down, beyond what the pool held
    // before its first start in this test; empty when nothing. A fresh start over the same stored files
    // takes the same from the pool, so whatever stays behind has leaked. Taking it clears it, and the next
    // report counts from what the pool holds now; a test that does not take it fails.
    std::string TakePoolGrowth();

    // Claims every entry logged so far that contains `text`; there must be one.
    void ExpectError(const std::string& text);
    // Entries that contain `text` do not fail this test, whenever they come.
    void AllowError(const std::string& text);
    // Claims and returns all entries so far.
    std::vector<std::string> TakeErrors();

    // Runs `action` in the test's task under the video-object lock, as a task of the application would.
    static void Locked(const std::function<void()>& action);
    // The result of a check of one keyword, as the start-up's state checks ask it; `init` also puts what
    // fails to its default. Takes the lock.
    static int CheckKeyword(mixer::CVideoObject& object, std::uint8_t keyword, bool init = false);

    // The inputs from 1 to 20 whose red tally is lit, read once six fields have run.
    std::set<int> InputsOnAir();

    // Exists before the application starts, so it hears the start. It has neither announced itself nor
    // connected, and has forgotten what it heard once the frame is on air.
    std::unique_ptr<TestPanel> panel;

protected:
    explicit FrameTest(Stage stage = Stage::OnAir) : m_stage(stage) {}

    void SetUp() override;
    void TearDown() override;

private:
    void CollectErrors();
    void CheckPool();

    Stage m_stage = Stage::OnAir;
    bool m_running = false;
    std::uint32_t m_startTick = 0;
    // What the node pool held before the application started, by block size and in all.
    std::optional<std::vector<std::pair<std::size_t, std::size_t>>> m_poolBlocks;
    std::size_t m_poolBytes = 0;
    std::string m_poolGrowth;
    std::string m_seenLog;
    std::string m_seenBackup;
    std::vector<std::string> m_errors;
    std::vector<std::string> m_allowed;
};

// For tests that have something to arrange before the application starts.
class UnbootedFrameTest : public FrameTest
{
protected:
    UnbootedFrameTest() : FrameTest(Stage::PlatformOnly) {}
};

}  // namespace test
