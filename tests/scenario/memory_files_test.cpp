// The `frame` program on real sockets and real time: its register files fetched with a TFTP client of the
// host, and the program killed while a panel stores a register again and again.
//
//     FRAME_KILLS=50 FRAME_KILL_SEED=1234 scenario_tests --gtest_filter='MemoryKillTest.*'
#include "mixer/core/objects/video_input_number.h"
#include "mixer/recall/memories/memo_keywords.h"
#include "mixer/recall/memories/memo_registers.h"
#include "mixer/recall/memories/memo_state.h"
#include "mixer/video/buses/bus_keywords.h"
#include "support/frame_process.h"
#include "support/mixer/host_panel.h"
#include "support/platform_test.h"

#include <gmock/gmock.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <thread>

namespace test {
namespace {

using namespace mixer;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr const char* kFramePort = "16970";
constexpr _TCmdDestObj kMe1Memo{1, kMemoCo};
constexpr Target kStore{kMe1Memo, MemoKeyword::StoreSnapshot};
constexpr Target kRecall{kMe1Memo, MemoKeyword::RecallSnapshot};
constexpr Target kDir{kMe1Memo, MemoKeyword::Dir};
constexpr Target kProgram{Cd::ME1, BankCo::Crossbar, CrossbarKeyword::Program};
constexpr std::uint8_t kRegister = 5;
// A source that no store holds.
constexpr int kUnstored = 20;
constexpr int kKillsInCi = 5;
constexpr int kLongestWorkMs = 1500;

unsigned long FromEnvironment(const char* name, unsigned long otherwise)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::strtoul(value, nullptr, 10) : otherwise;
}

Bytes Source(int source)
{
    return Pack(_TVideoInputNumber{static_cast<std::uint8_t>(source)});
}

// The program source of ME1 once the frame has fed it back.
std::optional<int> Program(HostPanel& panel)
{
    const std::optional<Message> answer = panel.Read(kProgram);
    if (!answer) {
        return std::nullopt;
    }
    return answer->As<_TVideoInputNumber>().input;
}

// A switch reaches the bus within a few fields; the wait is in the frame's own time, which a busy host that
// holds the frame up does not use up.
constexpr int kSwitchSeconds = 1;

bool SwitchProgram(FrameProcess& frame, HostPanel& panel, int source)
{
    panel.Send({ArgClass::Absolute, kProgram, Source(source)});
    return frame.Within(kSwitchSeconds, [&] {
        if (Program(panel) == source) {
            return true;
        }
        std::this_thread::sleep_for(milliseconds(20));
        return false;
    });
}

class MemoryFilesTest : public testing::Test
{
protected:
    std::string InRoot(const std::string& name) const { return m_root + "/" + name; }

    TemporaryFolder m_folder;
    std::string m_root = m_folder.Path() + "/root";
    std::string m_address = FrameProcess::UniqueAddress(0);
    std::string m_panelAddress = FrameProcess::UniqueAddress(1);
};

class RealFrameMemoryTest : public MemoryFilesTest
{
};

TEST_F(RealFrameMemoryTest, TheRegisterListAndTheRegistersFetchedWithCurlHaveTheirBytes)
{
    HostPanel panel(m_panelAddress, m_address);
    FrameProcess frame(m_root, m_address, {"--tftp-port", kFramePort});
    ASSERT_TRUE(frame.WaitUntilReady()) << frame.Output();
    ASSERT_TRUE(panel.Connect()) << frame.Output();
    ASSERT_TRUE(SwitchProgram(frame, panel, 7));
    panel.Send({ArgClass::Event, kStore, Pack(kRegister, 0xFE, 0xFF)});
    const std::optional<Message> entry = panel.Read(kDir, Pack(kRegister));
    ASSERT_TRUE(entry) << frame.Output();
    ASSERT_EQ(entry->value.at(1), REG_TYPE_SNAPSHOT);
    const std::string file = HostFile(InRoot("flash3/tmem_me1/reg.5"));
    ASSERT_FALSE(file.empty());

    const std::string url = "tftp://" + m_address + ":" + kFramePort;
    const std::string list = m_folder.Path() + "/reglst.bin";
    ASSERT_EQ(Curl({"--output", list, url + "/reglst.bin"}), 0) << frame.Output();
    const std::string bytes = HostFile(list);
    EXPECT_TRUE(bytes.starts_with("DEVICE:JX48\r\nTMEM_REGLST_MF\r\nBIN_OBJECT\r\nVERSION: 1.1\r\n"))
        << bytes.substr(0, 60);
    ASSERT_GE(bytes.size(), 115200U);
    // Slot 1 is ME1's; entry 5: number, type, protection, names and the file's size.
    const std::string body = bytes.substr(bytes.size() - 115200);
    const std::string at = body.substr(1 * 19200 + 5 * 192, 192);
    EXPECT_EQ(at[0], 5);
    EXPECT_EQ(at[1], REG_TYPE_SNAPSHOT);
    EXPECT_EQ(at[2], 0);
    EXPECT_EQ(at.substr(4, 8), std::string("SN05\0\0\0\0", 8));
    EXPECT_EQ(at.substr(12, 12), std::string("SN05----\0\0\0\0", 12));
    EXPECT_EQ(at.substr(24, 12), std::string("SNAPSHOT 05\0", 12));
    std::uint32_t size = 0;
    std::memcpy(&size, at.data() + 184, sizeof size);
    EXPECT_EQ(size, file.size());

    // The memory's registers travel as one archive, which holds the register file byte for byte.
    const std::string archive = m_folder.Path() + "/tmem_me1";
    ASSERT_EQ(Curl({"--output", archive, url + "/appfiles/tmem_me1"}), 0) << frame.Output();
    const std::string packed = HostFile(archive);
    EXPECT_TRUE(packed.starts_with("DEVICE:JX48\r\n")) << packed.substr(0, 40);
    EXPECT_NE(packed.find(file), std::string::npos) << "reg.5 inside the archive";
    EXPECT_TRUE(file.starts_with("DEVICE:JX48\r\nTMEM\r\nBIN_OBJECT\r\nVERSION: 1.4\r\n"));
    EXPECT_EQ(frame.Stop(), 0);
}

class MemoryKillTest : public MemoryFilesTest
{
};

// A kill during a store leaves the register as it was or as the store made it, never cut: after the start a
// recall brings back one of the stored sources.
TEST_F(MemoryKillTest, EachStartAfterAKillDuringAStoreHasTheOldOrTheNewRegister)
{
    const auto kills = static_cast<int>(FromEnvironment("FRAME_KILLS", kKillsInCi));
    const auto seed = static_cast<unsigned>(FromEnvironment("FRAME_KILL_SEED", std::random_device()()));
    std::cout << "FRAME_KILLS=" << kills << " FRAME_KILL_SEED=" << seed << std::endl;
    std::mt19937 random(seed);
    const auto uniform = [&random](int low, int high) {
        return std::uniform_int_distribution(low, high)(random);
    };

    HostPanel panel(m_panelAddress, m_address);
    std::set<int> stored;
    for (int round = 0; round <= kills; ++round) {
        SCOPED_TRACE("round " + std::to_string(round) + " of seed " + std::to_string(seed));
        FrameProcess frame(m_root, m_address);
        ASSERT_TRUE(frame.WaitFor("OP_NORMAL")) << frame.Output();
        if (round > 0) {
            const std::optional<Message> entry = panel.Read(kDir, Pack(kRegister));
            ASSERT_TRUE(entry) << frame.Output();
            EXPECT_EQ(entry->value.at(1), REG_TYPE_SNAPSHOT) << "the register is there";
            ASSERT_TRUE(SwitchProgram(frame, panel, kUnstored));
            panel.Send({ArgClass::Event, kRecall, Pack(kRegister, 0xFE, 0xFF)});
            std::optional<int> source;
            frame.Within(kSwitchSeconds, [&] {
                std::this_thread::sleep_for(milliseconds(20));
                source = Program(panel);
                return !source || *source != kUnstored;
            });
            ASSERT_TRUE(source);
            EXPECT_TRUE(stored.contains(*source)) << "recalled " << *source << ", a cut register";
        }
        if (round == kills) {
            EXPECT_EQ(frame.Stop(), 0);
            break;
        }
        if (round == 0) {
            // The register holds something before the first kill.
            ASSERT_TRUE(SwitchProgram(frame, panel, 1));
            panel.Send({ArgClass::Event, kStore, Pack(kRegister, 0xFE, 0xFF)});
            const std::optional<Message> entry = panel.Read(kDir, Pack(kRegister));
            ASSERT_TRUE(entry && entry->value.at(1) == REG_TYPE_SNAPSHOT) << frame.Output();
            stored.insert(1);
        }
        // Stores of ever other sources, and a kill amid them.
        const Clock::time_point kill = Clock::now() + milliseconds(uniform(100, kLongestWorkMs));
        while (Clock::now() < kill) {
            const int source = uniform(1, 19);
            if (!SwitchProgram(frame, panel, source)) {
                break;
            }
            stored.insert(source);
            panel.Send({ArgClass::Event, kStore, Pack(kRegister, 0xFE, 0xFF)});
            std::this_thread::sleep_for(milliseconds(uniform(0, 30)));
        }
        frame.Signal(SIGKILL);
        EXPECT_EQ(frame.Wait(), 128 + SIGKILL);
        panel.Await({0xFF, 0xFF, 0xFF}, 100);
        panel.Forget();
    }
}

}  // namespace
}  // namespace test
