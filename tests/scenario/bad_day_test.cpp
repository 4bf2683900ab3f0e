// An engineer's bad day on the real `frame` program, on real time: stores onto a read-only and onto a full
// drive, a cut archive put back, a register cut short on its drive, a damaged settings file, the leftover of
// an interrupted store, and a store of the application killed part-way. After each the frame says what
// failed, and every file that was good before is still good.
//
// The drives are made read-only or full with the controls of the simulated frame (docs/hardware.md).
#include "mixer/application/control/app_control.h"
#include "mixer/application/control/app_control_keywords.h"
#include "mixer/application/settings/app_settings.h"
#include "mixer/core/feedback/warning_target.h"
#include "mixer/core/objects/video_input_number.h"
#include "mixer/recall/memories/memo_keywords.h"
#include "mixer/recall/memories/memo_registers.h"
#include "mixer/recall/memories/memo_state.h"
#include "mixer/video/buses/bus_keywords.h"
#include "support/frame_process.h"
#include "support/mixer/host_panel.h"
#include "support/platform_test.h"

#include <gmock/gmock.h>

#include <arpa/inet.h>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <thread>

namespace test {
namespace {

using namespace mixer;
using std::chrono::milliseconds;

constexpr const char* kFramePort = "16971";
constexpr _TCmdDestObj kMe1Memo{1, kMemoCo};
constexpr Target kStore{kMe1Memo, MemoKeyword::StoreSnapshot};
constexpr Target kRecall{kMe1Memo, MemoKeyword::RecallSnapshot};
constexpr Target kProgram{Cd::ME1, BankCo::Crossbar, CrossbarKeyword::Program};
constexpr const char* kServerPort = "16972";
// How long the frame may take to do what a test waits for, in seconds of its own.
constexpr int kPatienceSeconds = 20;
constexpr int kLoadSeconds = 60;
constexpr Target kLoad{kAppControl, AppControlKeyword::LoadApplication};
constexpr Target kLoaded{kAppControl, AppControlKeyword::LoadAppliReady};
// Read requests name the folders with backslashes; those within the application's folder stay as the store
// wrote them.
constexpr const char* kSeparatorPattern = "^([^\\\\]*)\\\\(.*)$ $1/$2\n";

class BadDayTest : public testing::Test
{
protected:
    std::string InRoot(const std::string& name) const { return m_root + "/" + name; }

    // Asks `condition` for so many seconds of the running frame's own, which a busy host that holds the
    // frame up does not use up; of the host's while no frame runs.
    bool Within(int seconds, const std::function<bool()>& condition) const
    {
        const auto glance = [&] {
            if (condition()) {
                return true;
            }
            std::this_thread::sleep_for(milliseconds(50));
            return false;
        };
        if (m_frame != nullptr) {
            return m_frame->Within(seconds, glance);
        }
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (glance()) {
                return true;
            }
        }
        return false;
    }

    // Waits until the error log holds `text`.
    bool LogSays(const std::string& text) const
    {
        return Within(kPatienceSeconds, [&] {
            return (HostFile(InRoot("ramdisk/error.bak")) + HostFile(InRoot("ramdisk/error.log")))
                       .find(text) != std::string::npos;
        });
    }

    // Waits until the host file exists, or no longer does.
    bool AwaitFile(const std::string& name, bool exists) const
    {
        return Within(kPatienceSeconds, [&] { return std::filesystem::exists(InRoot(name)) == exists; });
    }

    static void Event(HostPanel& panel, Target target, std::uint8_t reg)
    {
        panel.Send({ArgClass::Event, target, Pack(reg, std::uint8_t{0xFE}, std::uint8_t{0xFF})});
    }

    static void Program(HostPanel& panel, int source)
    {
        panel.Send(
            {ArgClass::Absolute, kProgram, Pack(_TVideoInputNumber{static_cast<std::uint8_t>(source)})});
        std::this_thread::sleep_for(milliseconds(100));
    }

    // Every file under the host folder of a drive, by its path, with its bytes.
    std::map<std::string, std::string> DriveFiles(const std::string& drive) const
    {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(InRoot(drive))) {
            if (entry.is_regular_file()) {
                files[entry.path().string()] = HostFile(entry.path().string());
            }
        }
        return files;
    }

    // The text of the load's closing report, which is empty after a success.
    std::string LoadOutcome(HostPanel& panel, const std::string& server) const
    {
        panel.Send({ArgClass::Absolute, kLoad,
                    Pack(panel.Address(), inet_addr(server.c_str()), "DEFAULT", "show", 3)});
        std::optional<Message> message;
        Within(kLoadSeconds, [&] {
            message = panel.Await(kLoaded, FrameProcess::kGlanceMs);
            return message.has_value();
        });
        if (!message) {
            return "no report";
        }
        ByteReader reader(message->value);
        reader.Skip(sizeof(std::uint32_t) + 1);
        return std::string(reader.CountedText());
    }

    TemporaryFolder m_folder;
    std::string m_root = m_folder.Path() + "/root";
    std::string m_address = FrameProcess::UniqueAddress(0);
    std::string m_panelAddress = FrameProcess::UniqueAddress(1);
    // Nobody answers here: a transfer to it hangs in its retries.
    std::string m_silentServer = FrameProcess::UniqueAddress(2);
    std::string m_serverAddress = FrameProcess::UniqueAddress(3);
    // The frame that runs now, whose clock the waits count.
    FrameProcess* m_frame = nullptr;
    struct Running
    {
        Running(FrameProcess*& slot, FrameProcess& frame) : slot(slot) { slot = &frame; }
        ~Running() { slot = nullptr; }
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;
        FrameProcess*& slot;
    };
};

TEST_F(BadDayTest, EveryFailureIsToldAndEveryGoodFileStaysGood)
{
    const std::string header = "device:JX48 MAINFRAME\r\nENVIRON.INI\r\nASCII\r\nVERSION:0.0\r\n\r\n";
    const std::string goodEnvironment = header + "[MF_ENVIR]\r\nGenlock_Phase=222\r\n";
    std::string register5;
    std::string register6;
    {
        HostPanel panel(m_panelAddress, m_address);
        FrameProcess frame(m_root, m_address, {"--tftp-port", kFramePort});
        const Running running(m_frame, frame);
        ASSERT_TRUE(frame.WaitFor("OP_NORMAL")) << frame.Output();
        ASSERT_TRUE(panel.Connect()) << frame.Output();
        Program(panel, 7);
        Event(panel, kStore, 5);
        Event(panel, kStore, 6);
        ASSERT_TRUE(AwaitFile("flash3/tmem_me1/reg.6", true)) << frame.Output();
        register5 = HostFile(InRoot("flash3/tmem_me1/reg.5"));
        register6 = HostFile(InRoot("flash3/tmem_me1/reg.6"));

        // A store onto a read-only and onto a full drive.
        const std::pair<const char*, const char*> drives[] = {
            {"simDriveReadOnly \"/flash3\", 1", "Read-only file system"},
            {"simDriveQuota \"/flash3\", 1", "No space left on device"}};
        for (const auto& [control, reason] : drives) {
            EXPECT_THAT(frame.Shell(control), testing::HasSubstr("value = 0"));
            Program(panel, 9);
            Event(panel, kStore, 5);
            Event(panel, kStore, 8);
            EXPECT_TRUE(
                LogSays(std::string("register 8 not stored: cannot write /flash3/tmem_me1/reg.8: ") + reason))
                << control;
            EXPECT_TRUE(
                LogSays(std::string("register 5 not stored: cannot write /flash3/tmem_me1/reg.5: ") + reason))
                << control;
            frame.Shell("simDriveReadOnly \"/flash3\", 0");
            frame.Shell("simDriveQuota \"/flash3\", -1");
            EXPECT_TRUE(HostFile(InRoot("flash3/tmem_me1/reg.5")) == register5) << control;
            EXPECT_FALSE(std::filesystem::exists(InRoot("flash3/tmem_me1/reg.8"))) << control;
        }

        // A cut archive put back goes in not at all.
        const std::string url = "tftp://" + m_address + ":" + kFramePort + "/appfiles/tmem_me1";
        const std::string archive = m_folder.Path() + "/tmem_me1";
        ASSERT_EQ(Curl({"--output", archive, url}), 0) << frame.Output();
        std::string packed = HostFile(archive);
        ASSERT_GT(packed.size(), 100U);
        packed.resize(packed.size() - 7);
        std::ofstream(archive, std::ios::binary | std::ios::trunc) << packed;
        EXPECT_NE(Curl({"-T", archive, url}), 0);
        EXPECT_TRUE(HostFile(InRoot("flash3/tmem_me1/reg.5")) == register5);
        EXPECT_TRUE(HostFile(InRoot("flash3/tmem_me1/reg.6")) == register6);

        // A store of the application that a kill breaks off, to a server that does not answer.
        in_addr server{};
        inet_pton(AF_INET, m_silentServer.c_str(), &server);
        panel.Send({ArgClass::Absolute,
                    {kDefaultAppSettings, AppSettingsKeyword::StorageLocation},
                    Pack(server.s_addr, std::string("show"))});
        panel.Send({ArgClass::Absolute,
                    {kAppControl, AppControlKeyword::StoreApplication},
                    Pack(std::uint32_t{0}, std::uint8_t{0})});
        ASSERT_TRUE(AwaitFile("flash/appload.run", true)) << frame.Output();
        frame.Signal(SIGKILL);
        frame.Wait();
    }

    // Damage on the drives while the frame is off: a register cut short, the leftover of a store that a kill
    // cut off, and a settings file cut inside a line beside a good older one.
    std::ofstream(InRoot("flash3/tmem_me1/reg.6"), std::ios::binary | std::ios::trunc)
        << register6.substr(0, register6.size() / 2);
    std::ofstream(InRoot("flash3/tmem_me1/~reg.7"), std::ios::binary) << register5.substr(0, 100);
    std::filesystem::remove(InRoot("ramdisk/environ.ini"));
    std::ofstream(InRoot("flash/environ.old"), std::ios::binary | std::ios::trunc) << goodEnvironment;
    std::ofstream(InRoot("flash/environ.ini"), std::ios::binary | std::ios::trunc)
        << header + "[MF_ENVIR]\r\nGenlock_Phase=1";

    HostPanel panel(m_panelAddress, m_address);
    FrameProcess frame(m_root, m_address, {"--tftp-port", kFramePort});
    const Running running(m_frame, frame);
    ASSERT_TRUE(frame.WaitFor("OP_NORMAL")) << frame.Output();
    EXPECT_TRUE(LogSays("The last store of application 'default' to " + m_silentServer +
                        " folder 'show' did not finish."));
    EXPECT_TRUE(LogSays("environment file /flash/environ.ini is damaged: it ends inside a line"));
    EXPECT_FALSE(std::filesystem::exists(InRoot("flash3/tmem_me1/~reg.7")));
    ASSERT_TRUE(panel.Connect()) << frame.Output();

    Event(panel, kRecall, 6);
    EXPECT_TRUE(LogSays("register 6 is damaged"));
    Program(panel, 11);
    Event(panel, kStore, 10);
    EXPECT_TRUE(AwaitFile("flash3/tmem_me1/reg.10", true)) << "the next store writes";
    EXPECT_TRUE(HostFile(InRoot("flash3/tmem_me1/reg.5")) == register5);
    EXPECT_EQ(HostFile(InRoot("flash/environ.old")), goodEnvironment);
    EXPECT_EQ(frame.Stop(), 0);
}

// The application stored to a file server of the host is loaded back onto a read-only and onto a full drive:
// the answer names what did not come, the log names the files, and the drive's files stay as they were. A
// load that a kill breaks off is told at the next start.
TEST_F(BadDayTest, ALoadOntoABadDriveOrKilledPartWayIsToldAndKeepsTheFiles)
{
    const std::string program = TEST_ATFTPD;
    if (!std::filesystem::exists(program)) {
        if (std::getenv("CI") != nullptr) {
            FAIL() << program << " is missing: scripts/setup --test-servers unpacks it";
        }
        GTEST_SKIP() << program << " is missing: scripts/setup --test-servers unpacks it";
    }
    const std::string served = m_folder.Path() + "/served";
    std::filesystem::create_directories(served + "/show");
    std::ofstream(m_folder.Path() + "/pattern") << kSeparatorPattern;
    const std::string owner = std::string(getpwuid(getuid())->pw_name) + "." + getgrgid(getgid())->gr_name;
    ChildProcess server({program, "--daemon", "--no-fork", "--logfile", "-", "--user", owner, "--port",
                         kServerPort, "--bind-address", m_serverAddress, "--pcre",
                         m_folder.Path() + "/pattern", served});
    ASSERT_TRUE(server.WaitFor("started")) << server.Output();

    {
        HostPanel panel(m_panelAddress, m_address);
        FrameProcess frame(m_root, m_address, {"--tftp-peer-port", kServerPort});
        const Running running(m_frame, frame);
        ASSERT_TRUE(frame.WaitFor("OP_NORMAL")) << frame.Output();
        ASSERT_TRUE(panel.Connect()) << frame.Output();

        panel.Send({ArgClass::Absolute, {kWarningTarget, WarningKeyword::WarningDialogOn}, Pack(1)});
        // A show with registers in it, stored.
        Program(panel, 7);
        Event(panel, kStore, 5);
        Program(panel, 9);
        Event(panel, kStore, 6);
        ASSERT_TRUE(AwaitFile("flash3/tmem_me1/reg.6", true)) << frame.Output();
        panel.Send({ArgClass::Absolute,
                    {kDefaultAppSettings, AppSettingsKeyword::StorageLocation},
                    Pack(inet_addr(m_serverAddress.c_str()), std::string("show"))});
        panel.Send({ArgClass::Absolute,
                    {kAppControl, AppControlKeyword::StoreApplication},
                    Pack(panel.Address(), std::uint8_t{0})});
        const std::optional<Message> stored =
            panel.Await({kAppControl, AppControlKeyword::StoreAppliReady}, 60'000);
        ASSERT_TRUE(stored) << frame.Output();
        // The store's last steps end just after its answer, within a second of the frame's own.
        ASSERT_TRUE(frame.AwaitFields(50)) << frame.Output();
        ASSERT_FALSE(HostFile(served + "/show/mf1\\state.bin").empty()) << frame.Output();
        ASSERT_EQ(LoadOutcome(panel, m_serverAddress), "") << frame.Output();

        for (const char* control : {"simDriveReadOnly \"/flash3\", 1", "simDriveQuota \"/flash3\", 1"}) {
            const auto before = DriveFiles("flash3");
            EXPECT_THAT(frame.Shell(control), testing::HasSubstr("value = 0"));
            EXPECT_THAT(LoadOutcome(panel, m_serverAddress),
                        testing::StartsWith("Mainframe application load failed! Not loaded: "))
                << control;
            EXPECT_TRUE(LogSays("application load: the files of RoX/A-Memo M/E1 did not come")) << control;
            frame.Shell("simDriveReadOnly \"/flash3\", 0");
            frame.Shell("simDriveQuota \"/flash3\", -1");
            EXPECT_TRUE(DriveFiles("flash3") == before) << control;
        }

        // A load that a kill breaks off, from a server that does not answer.
        panel.Send({ArgClass::Absolute, kLoad,
                    Pack(panel.Address(), inet_addr(m_silentServer.c_str()), "DEFAULT", "show", 3)});
        ASSERT_TRUE(AwaitFile("flash/appload.run", true)) << frame.Output();
        frame.Signal(SIGKILL);
        frame.Wait();
    }
    const auto before = DriveFiles("flash3");
    HostPanel panel(m_panelAddress, m_address);
    FrameProcess frame(m_root, m_address, {"--tftp-peer-port", kServerPort});
    const Running running(m_frame, frame);
    ASSERT_TRUE(frame.WaitFor("OP_NORMAL")) << frame.Output();
    const std::string told =
        "The last load of application 'DEFAULT' from " + m_silentServer + " folder 'show' did not finish.";
    EXPECT_TRUE(LogSays(told));
    ASSERT_TRUE(panel.Connect()) << frame.Output();
    EXPECT_TRUE(DriveFiles("flash3") == before);
    panel.Send({ArgClass::Absolute, {kWarningTarget, WarningKeyword::WarningDialogOn}, Pack(1)});
    EXPECT_EQ(LoadOutcome(panel, m_serverAddress), "") << "the next load goes ahead";
    EXPECT_TRUE(HostFile(InRoot("flash3/tmem_me1/reg.5")) == before.at(InRoot("flash3/tmem_me1/reg.5")));
    EXPECT_EQ(frame.Stop(), 0);
}

}  // namespace
}  // namespace test
