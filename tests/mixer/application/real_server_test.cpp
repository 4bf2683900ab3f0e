// The `frame` program on real sockets and real time, storing and loading an application on a TFTP server
// of the host, and serving its application file to a TFTP client of the host.
#include "mixer/application/control/app_control_keywords.h"
#include "mixer/application/settings/app_settings_keywords.h"
#include "mixer/core/feedback/warning_target.h"
#include "mixer/core/objects/video_input_number.h"
#include "mixer/video/buses/bus_keywords.h"
#include "mixer/video/keyer/key_keywords.h"
#include "mixer/video/sources/input_keywords.h"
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
#include <sstream>

namespace mixer {
namespace {

using namespace test;

constexpr Target kName{Cd::Input, 5, InputKeyword::VideoIdent};
constexpr Target kBrightness{Cd::Input, 5, InputKeyword::CorrBrightness};
constexpr Target kProgram{Cd::ME1, BankCo::Crossbar, CrossbarKeyword::Program};
constexpr Target kClip{Cd::PP, BankCo::Key1, KeyKeyword::ClipLumKey};
// A store or load is requested with one keyword and closed by a report under another. In between,
// a store counts its progress under kStoreStep.
constexpr Target kStore{kAppControl, AppControlKeyword::StoreApplication};
constexpr Target kStored{kAppControl, AppControlKeyword::StoreAppliReady};
constexpr Target kStoreStep{kAppControl, AppControlKeyword::StoreAppliInProc};
constexpr Target kLoad{kAppControl, AppControlKeyword::LoadApplication};
constexpr Target kLoaded{kAppControl, AppControlKeyword::LoadAppliReady};

// Ports above 1023 can be opened without root rights. The frame is told both: the server's port
// for its own requests and the port on which it serves files itself.
constexpr const char* kServerPort = "16970";
constexpr const char* kFramePort = "16969";
constexpr const char* kAppliFile = "/appli/default/appli.ini";

// Read requests name the folders with backslashes. Those of the server within the application's folder stay,
// so that a load finds the very names that the store wrote.
constexpr const char* kSeparatorPattern = "^([^\\\\]*)\\\\(.*)$ $1/$2\n";

class RealServerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        const std::string program = TEST_ATFTPD;
        if (!std::filesystem::exists(program)) {
            // On a build machine that sets CI a missing server is a failure, elsewhere the test is
            // only skipped. Both macros return from SetUp, and the test body is then not run.
            if (std::getenv("CI") != nullptr) {
                FAIL() << program << " is missing: scripts/setup --test-servers unpacks it";
            }
            GTEST_SKIP() << program << " is missing: scripts/setup --test-servers unpacks it";
        }
        std::filesystem::create_directories(Served() + "/show");
        // The pattern replaces only the first backslash of a name: show\\mf1\\appli.ini becomes
        // show/mf1\\appli.ini. The temporary stream is closed at the end of this statement, so the
        // file is complete before the server starts.
        std::ofstream(m_folder.Path() + "/pattern") << kSeparatorPattern;
        // The server is given the user and group that run the test, so it can write to the folders
        // which this process has just created.
        const std::string owner =
            std::string(getpwuid(getuid())->pw_name) + "." + getgrgid(getgid())->gr_name;
        // With --no-fork the server stays a direct child that can be watched and ended from here,
        // and logging to "-" puts its messages into the output where "started" is awaited.
        m_server = std::make_unique<ChildProcess>(std::vector<std::string>{
            program, "--daemon", "--no-fork", "--logfile", "-", "--user", owner, "--port", kServerPort,
            "--bind-address", m_serverAddress, "--pcre", m_folder.Path() + "/pattern", Served()});
        ASSERT_TRUE(m_server->WaitFor("started")) << m_server->Output();
        StartFrame();
    }

    // Also called in the middle of a test to start a second process. It uses the same root folder,
    // so the new frame finds what the previous one left there. The panel connects only after the
    // frame has said that it is ready.
    void StartFrame()
    {
        m_frame = std::make_unique<FrameProcess>(
            m_folder.Path() + "/root", m_frameAddress,
            std::vector<std::string>{"--tftp-peer-port", kServerPort, "--tftp-port", kFramePort});
        ASSERT_TRUE(m_frame->WaitUntilReady()) << m_frame->Output();
        ASSERT_TRUE(m_panel.Connect()) << m_frame->Output();
    }

    std::string Served() const { return m_folder.Path() + "/served"; }

    bool ServerAnswers() const
    {
        return Curl({"--output", "/dev/null", "tftp://" + m_serverAddress + ":" + kServerPort + "/ready"}) ==
               0;
    }

    // The read that follows waits for the frame's answer, so the next step of a test does not
    // overtake the set.
    void Set(Target target, const Bytes& value)
    {
        m_panel.Send({ArgClass::Absolute, target, value});
        m_panel.Read(target);
    }

    // Without an answer the result is empty, which fails a comparison with any expected value, and
    // at(0) on it throws.
    Bytes Value(Target target)
    {
        const std::optional<Message> answer = m_panel.Read(target);
        return answer ? answer->value : Bytes{};
    }

    static std::string Text(const Bytes& value) { return std::string(ByteReader(value).CountedText()); }

    // The closing report's text, which is empty after a success, and what came before it.
    std::string Outcome(Target report, std::vector<Message>* before = nullptr)
    {
        // A missing report gets a text of its own, as an empty text means success. The text
        // follows a four-byte number and one more byte, five in all, which are skipped.
        const std::optional<Message> message = m_panel.Await(report, 60'000, before);
        if (!message) {
            return "no report";
        }
        ByteReader reader(message->value);
        reader.Skip(sizeof(std::uint32_t) + 1);
        return std::string(reader.CountedText());
    }

    std::string Load()
    {
        // A load names the server's address and folder in the request itself, whereas a store
        // takes them from the StorageLocation setting, which has to be set beforehand.
        m_panel.Send({ArgClass::Absolute, kLoad,
                      Pack(m_panel.Address(), inet_addr(m_serverAddress.c_str()), "DEFAULT", "show", 3)});
        return Outcome(kLoaded);
    }

    std::string FetchAppliFile()
    {
        const std::string copy = m_folder.Path() + "/fetched";
        // The previous copy is removed first, so that a failed transfer cannot pass off an older
        // file as the new one.
        std::filesystem::remove(copy);
        // The URL has two slashes after the port, because the first only separates host and path
        // and is not part of the name that is requested.
        if (Curl({"--output", copy, "tftp://" + m_frameAddress + ":" + kFramePort + "/" + kAppliFile}) != 0) {
            return "(not fetched)";
        }
        return HostFile(copy);
    }

    bool PutAppliFile(const std::string& contents)
    {
        const std::string copy = m_folder.Path() + "/edited";
        std::ofstream(copy, std::ios::binary) << contents;
        return Curl({"--upload-file", copy,
                     "tftp://" + m_frameAddress + ":" + kFramePort + "/" + kAppliFile}) == 0;
    }

    // Members are destroyed in reverse order, so the frame goes first, then the server and the
    // panel, and the folder in which both processes work goes last.
    TemporaryFolder m_folder;
    std::string m_frameAddress = FrameProcess::UniqueAddress(0);
    std::string m_serverAddress = FrameProcess::UniqueAddress(1);
    HostPanel m_panel{FrameProcess::UniqueAddress(2), m_frameAddress};
    std::unique_ptr<ChildProcess> m_server;
    std::unique_ptr<FrameProcess> m_frame;
};

TEST_F(RealServerTest, AnApplicationGoesToTheServerAndComesBackAndAFailedLoadChangesNothing)
{
    Set({kWarningTarget, WarningKeyword::WarningDialogOn}, Pack(1));
    Set({kDefaultAppSettings, AppSettingsKeyword::StorageLocation},
        Pack(inet_addr(m_serverAddress.c_str()), "show"));
    Set(kName, Pack("CAM1"));
    Set(kBrightness, Pack(I16(300)));

    // The second request comes while the first is under way.
    const Message store{ArgClass::Absolute, kStore, Pack(m_panel.Address(), 0)};
    m_panel.Send({store, store});
    std::vector<Message> heard;
    ASSERT_EQ(Outcome(kStored, &heard), "") << m_frame->Output();
    int step = 0;
    int refusals = 0;
    // The last two bytes of a progress message are its step number, which must run 1, 2, 3 without
    // a gap or a repeat. The other messages are searched for the refusal of the second request,
    // which must come exactly once.
    for (const Message& message : heard) {
        if (message.target == kStoreStep) {
            EXPECT_EQ(ByteReader(ByteSpan(message.value).last(2)).U16(), ++step);
        }
        refusals += std::string(message.value.begin(), message.value.end()).find("You tried to save") !=
                    std::string::npos;
    }
    EXPECT_GE(step, 3);
    EXPECT_EQ(refusals, 1);
    // The backslash is part of the file's name here, as the server turned only the first one into
    // a folder separator.
    EXPECT_THAT(HostFile(Served() + "/show/mf1\\appli.ini"), testing::HasSubstr("The4CharId = \"CAM1\""));
    EXPECT_THAT(HostFile(Served() + "/show/devices.ini"), testing::HasSubstr("[Devices]"));
    EXPECT_FALSE(HostFile(Served() + "/show/mf1\\state.bin").empty());

    // Other values are set first, so that CAM1 and 300 can only come back through the load.
    Set(kName, Pack("VTR"));
    Set(kBrightness, Pack(I16(-5)));
    ASSERT_EQ(Load(), "") << m_frame->Output();
    EXPECT_EQ(Text(Value(kName)), "CAM1");
    EXPECT_EQ(Value(kBrightness), Pack(I16(300)));

    Set(kName, Pack("VTR"));
    // With one stored file gone, the load must name it in the report and leave the value that was
    // set after the store.
    std::filesystem::remove(Served() + "/show/mf1\\appli.ini");
    EXPECT_EQ(Load(), "Mainframe application load failed! Not loaded: appli.ini");
    EXPECT_EQ(Text(Value(kName)), "VTR");
    EXPECT_EQ(m_frame->Stop(), 0);
}

// The key memories are a video object's own file. What can be stored is stored all the same.
TEST_F(RealServerTest, AStoreFailsWhenTheServerRefusesAnObjectsFile)
{
    Set({kDefaultAppSettings, AppSettingsKeyword::StorageLocation},
        Pack(inet_addr(m_serverAddress.c_str()), "show"));
    // A folder that already has the file's name keeps the server from writing that file, so this
    // one transfer is refused while the rest go through.
    std::filesystem::create_directory(Served() + "/show/mf1\\keymem.bin");
    m_panel.Send({ArgClass::Absolute, kStore, Pack(m_panel.Address(), 0)});
    EXPECT_EQ(Outcome(kStored), "Mainframe application save failed! Not stored: KeyMemory App0");
    EXPECT_FALSE(HostFile(Served() + "/show/mf1\\state.bin").empty());
    EXPECT_FALSE(HostFile(Served() + "/show/usrwipes.mf1").empty());
    EXPECT_EQ(m_frame->Stop(), 0);
}

TEST_F(RealServerTest, AnEditedApplicationFileAppliesTheEditAndKeepsTheRest)
{
    const std::string file = FetchAppliFile();
    const std::string from = "[Input05]\r\nThe4CharId = \"\"";
    const std::size_t place = file.find(from);
    // The test must stop here if the text is missing, because replace() throws when given npos as
    // its position.
    ASSERT_NE(place, std::string::npos) << file;
    std::string edited = file;
    edited.replace(place, from.size(), "[Input05]\r\nThe4CharId = \"VTR\"");

    ASSERT_TRUE(PutAppliFile(edited));
    EXPECT_EQ(Text(Value(kName)), "VTR");
    // The frame writes the file anew for this fetch, so equality shows that the edit was taken and
    // that no other line changed.
    EXPECT_TRUE(FetchAppliFile() == edited);
    EXPECT_EQ(m_frame->Stop(), 0);
}

// The battery-backed memory is a mapped file, so nothing of it is lost with the process.
TEST_F(RealServerTest, CrosspointsKeyersAndSettingsOutliveAKill)
{
    Set(kProgram, Pack(_TVideoInputNumber{9}));
    Set(kClip, Pack(I16(345)));
    Set(kName, Pack("KILL"));
    // A selection may wait for the next field, which a loaded machine brings late: the kill comes once the
    // frame has switched.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Each turn waits briefly for a report and then asks again, for at most 20 seconds. The loop
    // also ends when the time runs out, so the value is checked once more after it.
    while (Value(kProgram).at(0) != 9 && std::chrono::steady_clock::now() < until) {
        m_panel.Await(kProgram, 100);
    }
    ASSERT_EQ(Value(kProgram).at(0), 9);
    // SIGKILL cannot be caught, so the process has no chance to save anything on its way out. The
    // expected code, 128 + 9 = 137, is the usual one for a process ended by this signal.
    m_frame->Signal(SIGKILL);
    EXPECT_EQ(m_frame->Wait(), 128 + SIGKILL);

    StartFrame();
    EXPECT_EQ(Value(kProgram).at(0), 9);
    EXPECT_EQ(Value(kClip), Pack(I16(345)));
    EXPECT_EQ(Text(Value(kName)), "KILL");
    EXPECT_EQ(m_frame->Stop(), 0);
}

}  // namespace
}  // namespace mixer
