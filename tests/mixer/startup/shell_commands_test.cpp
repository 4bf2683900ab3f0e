/*
 * Types commands into the shell and checks the text they print, through Shell(), or the value they
 * return, through ShellValue(), along with what they leave behind in the scheduler, the panel, the
 * task list, memory or the loaded modules. The tests on ShellCommandsTest use a started frame, and
 * the last test calls the fault injection functions directly, with no fixture. Within a test the
 * order of commands often matters, since later ones build on the state that earlier ones left.
 */
#include "mixer/base/logging/fake_error.h"
#include "mixer/core/objects/object.h"
#include "mixer/core/scheduling/tick_scheduler.h"
#include "mixer/video/sources/input_keywords.h"
#include "platform/board/status.h"
#include "platform/io/console.h"
#include "platform/io/stream.h"
#include "platform/loader/loader.h"
#include "platform/shell/shell.h"
#include "support/mixer/frame_test.h"

#include <fstream>
#include <set>

namespace mixer {
namespace {

using namespace test;
using testing::AllOf;
using testing::HasSubstr;
using testing::Not;

class ShellCommandsTest : public FrameTest
{
protected:
    ShellCommandsTest() : FrameTest(Stage::Started) {}
};

TEST_F(ShellCommandsTest, ObjectsAreFoundByNameAndByNumber)
{
    const std::string list = Shell("ShowObjects \"f_env\"");
    EXPECT_THAT(list, AllOf(HasSubstr(".MF_ENVIR "), Not(HasSubstr("SYSTEM")), HasSubstr(" objects count.")));
    // The object's number stands in the four characters before the dot; stoi skips leading blanks
    // and stops at the dot.
    const int number = std::stoi(list.substr(list.find(".MF_ENVIR") - 4));

    EXPECT_THAT(Shell(os::format("ShS %d", number)), HasSubstr("*** CMfEnvironment"));
    EXPECT_THAT(Shell("ShowState \"mf_envir\""), HasSubstr("PST TABLE PP..ME3: 16 16 16 16"));
    EXPECT_THAT(Shell("ShowMenu \"ITRY\""), HasSubstr("OnShowMenu() not implemented for this object !"));
    // An unknown name, a missing argument, number 0 and a number beyond the list all get the same
    // answer.
    for (const char* line : {"ShowState \"nobody\"", "ShowState", "ShS 0", "ShM 99999"}) {
        EXPECT_THAT(Shell(line), HasSubstr("Object not known !")) << line;
    }
}

TEST_F(ShellCommandsTest, EveryKindOfObjectCanShowItself)
{
    std::set<const std::type_info*> classes;
    std::string shown;
    TypeOnConsole(std::string(100, '\n'));  // some objects print page by page
    Locked([&] {
        for (CObject* object = CObject::GetFirstObject(); object != nullptr;
             object = object->GetNextObject()) {
            // typeid of the dereferenced pointer gives the dynamic class, and insert() reports
            // true only for a new one, so the first object of each class stands for the rest.
            if (classes.insert(&typeid(*object)).second) {
                shown += Capture([&] { object->OnShowState(); });
            }
        }
    });
    EXPECT_THAT(shown, AllOf(HasSubstr("s_port=b41c s_addr=ef00000a=<239,0,0,10>"),
                             HasSubstr("devName : \"MERLO_SD-10\""), HasSubstr("\n28:MF_TYPE:72"),
                             HasSubstr("MyMF=0.0.0.0"), HasSubstr("Network Device Table")));
}

TEST_F(ShellCommandsTest, DebugSwitches)
{
    struct Case
    {
        const char* line;
        std::uint32_t mask;
        std::uint32_t level;
    };
    // The cases run in order on one scheduler. A small last argument selects a bit (1 gives 0x10,
    // 10 gives 0x1000), while 0x10000 is taken as it is. DebugOff drops the level to 0 but leaves
    // the mask at 0xFFFC.
    const Case cases[] = {{"Debug \"SCHEDULER\", 1, 1", 0x10, 1},
                          {"Debug \"SCHEDULER\", 2, 0x10000", 0x10000, 2},
                          {"Debug \"SCHEDULER\", 3, 10", 0x1000, 3},
                          {"DebugOn \"scheduler\"", 0xFFFC, 1},
                          {"DebugOff \"SCHEDULER\"", 0xFFFC, 0}};
    for (const Case& each : cases) {
        EXPECT_EQ(ShellValue(each.line), 0);
        EXPECT_EQ(CTickScheduler::GetInstance()->GetDebug(), each.mask) << each.line;
        EXPECT_EQ(CTickScheduler::GetInstance()->GetDebugLevel(), each.level) << each.line;
    }
    EXPECT_EQ(ShellValue("DebugOn \"nobody\""), -1);
}

TEST_F(ShellCommandsTest, ClearStateRestoresTheDefaults)
{
    const Target pattern{Cd::Input, 0x99, InputKeyword::PatternNumber};
    const int standard = panel->Read(pattern);
    panel->Set(pattern, standard + 1);
    // 88 is neither of the two known codes, so the command only prints them and the changed
    // pattern stays.
    EXPECT_THAT(Shell("ClearState 88, 1"), HasSubstr("// 79 = Operational, 65 = Application"));
    EXPECT_EQ(panel->Read(pattern), standard + 1);
    EXPECT_THAT(Shell("ClearState 79, 1"),
                AllOf(HasSubstr("Clear Operational COLT"), HasSubstr("Drive DONE")));
    EXPECT_EQ(panel->Read(pattern), standard);
}

TEST_F(ShellCommandsTest, TheTaskListActsOnlyOnWhatWasAdded)
{
    const os::TASK_ID task = os::taskSpawn("tWithAVeryLongName", 90, 0, 0, [] { os::taskDelay(1000); });
    // The result tells the cases apart: 1 for no such task, 2 for a task that is not on the list,
    // 0 once it is suspended.
    EXPECT_EQ(ShellValue("TaskListSuspend \"tNobody\""), 1);
    EXPECT_EQ(ShellValue("TaskListSuspend \"tWithAVeryLongName\""), 2);
    EXPECT_THAT(Shell("TaskListAdd \"tNobody\""), HasSubstr("Task does not exist"));

    Shell("TaskListAdd \"tWithAVeryLongName\"");
    EXPECT_EQ(ShellValue("TaskListSuspend \"tWithAVeryLongName\""), 0);
    // The name is cut to 16 characters, and the state shows the suspension on top of the delay the
    // task is still in.
    EXPECT_THAT(Shell("TaskListShow"),
                HasSubstr(os::format("tWithAVeryLongNa  %-8x   90       DELAY+S", task)));
    Shell("TaskListDelete \"tWithAVeryLongName\"");
    // Deleting through the list ends the task itself, not just its entry.
    EXPECT_EQ(os::taskIdVerify(task), os::ERROR);
    EXPECT_THAT(Shell("TaskListShow"), Not(HasSubstr("tWith")));
}

TEST_F(ShellCommandsTest, TheTopLedBlinksOnRequest)
{
    Shell("PeriodicTaskLEDDiag 1");
    const std::uint32_t before = os::sysErrorBitsGet();
    RunFields(10);
    // The exclusive or shows that the LED's bit changed and no other did.
    EXPECT_EQ(os::sysErrorBitsGet() ^ before, 1U << os::kErrorBitTopLed);
}

TEST_F(PlatformTest, HelpStopsAtQ)
{
    TypeOnConsole("\nq\n");
    EXPECT_THAT(Shell("Help"),
                AllOf(HasSubstr("TaskListShow"), HasSubstr("DevtabShow"), Not(HasSubstr("MxAux"))));
}

TEST_F(PlatformTest, MemTestKeepsToWholeWordsOfItsRange)
{
    std::array<std::uint32_t, 5> words{};
    const auto start = reinterpret_cast<std::uintptr_t>(&words[1]);
    // The odd address is rounded down to words[1], and 12 bytes make three words; the zeros at
    // both ends show that the neighbours were left alone.
    EXPECT_EQ(ShellValue(os::format("MemTest %#zx, 12", start + 1)), 0);
    EXPECT_THAT(words, testing::ElementsAre(0, 12, 11, 10, 0));
    EXPECT_THAT(Shell("MemTest 0x1000, 3"), HasSubstr("bit test ... passed.\naddress test ... passed.\n"));
}

TEST_F(PlatformTest, ACompressedModuleIsLoaded)
{
    std::ifstream source(SAMPLE_MODULE, std::ios::binary);
    const std::string image{std::istreambuf_iterator<char>(source), {}};
    const os::gzFile file = os::gzopen("/flash/sample.gz", "wb");
    os::gzwrite(file, image.data(), image.size());
    // Closing writes out the rest of the compressed data, so it must come before the load.
    os::gzclose(file);
    EXPECT_NE(ShellValue("gzld 0, 0, \"/flash/sample.gz\""), 0);
    EXPECT_NE(os::moduleFindByName("sample.gz"), nullptr);

    // With 1 as its second argument a failed gzld lets the script go on, so the level becomes 1;
    // with 0 it ends the script before the level becomes 2.
    WriteFile("/flash/script", "gzld 0, 1, \"/flash/none\"\nsysDebugLevel = 1\n"
                               "gzld 0, 0, \"/flash/none\"\nsysDebugLevel = 2\n");
    os::shellScriptRun("/flash/script");
    EXPECT_EQ(os::sysDebugLevel, 1);
}

TEST(FaultInjection, FailsInTheChosenRhythm)
{
    // Id 5 passes three calls, fails two and starts over, so the ninth call fails again; id 6
    // fails throughout.
    AddFakeError(5, 0, 2, 3);
    AddFakeError(6, 1, 0, 3);
    for (const int expected : {0, 0, 0, -1, -1, 0, 0, 0, -1}) {
        EXPECT_EQ(FakeError(5), expected);
        EXPECT_EQ(FakeError(6), -1);
    }
    DelFakeError(6);
    EXPECT_EQ(FakeError(6), 0);
    // Id 5 still holds a place and id 6 gave its own back, so ids 10 to 18 bring the total to ten
    // and 19 is refused.
    for (int id = 10; id < 20; ++id) {
        EXPECT_EQ(AddFakeError(id, 0, 0, 0), id < 19 ? 0 : -1);
    }
}

}  // namespace
}  // namespace mixer
