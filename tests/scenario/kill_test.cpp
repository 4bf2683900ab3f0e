// The `frame` program killed without warning while a panel works, the environment file is being saved,
// memories are stored and effects saved, and a flash drive that fills up. Real time and real sockets; each
// kill costs a start of the program.
//
//     FRAME_KILLS=100 FRAME_KILL_SEED=1234 scenario_tests --gtest_filter='KillTest.*'
#include "mixer/core/objects/video_input_number.h"
#include "mixer/recall/memories/memo_keywords.h"
#include "mixer/recall/memories/object/memo.h"
#include "mixer/system/environment/environment_keywords.h"
#include "mixer/video/buses/bus_keywords.h"
#include "mixer/video/transform/master/te_master.h"
#include "support/frame_process.h"
#include "support/mixer/frame_test.h"
#include "support/mixer/host_panel.h"
#include "support/platform_test.h"

#include <gmock/gmock.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace test {
namespace {

using namespace mixer;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kKillsInCi = 10;
// A round works this long at most before its kill; the environment is saved after a quiet second.
constexpr int kLongestWorkMs = 2500;
constexpr int kFeedbackMs = 500;
// A recall reaches the bus in a few fields; the wait is in the frame's own seconds, which a loaded machine
// that holds the frame up does not use up.
constexpr int kRecallSeconds = 2;
// The environment is saved a second of the frame's own after its last change.
constexpr int kSaveSeconds = 5;
// A wait that ends as soon as the frame answers, bounded on the host's clock only to end a failure.
constexpr int kPatienceMs = FrameProcess::kPatienceMs;
// About as long as the program takes to serve the panels.
constexpr int kStartMs = 2000;

constexpr Target kPhase{kEnvironmentObject, EnvironmentKeyword::GenlockPhase};

const char* const kEnvironmentFiles[] = {"ramdisk/environ.ini", "flash/environ.ini", "flash/environ.new",
                                         "flash/environ.old"};

unsigned long FromEnvironment(const char* name, unsigned long otherwise)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::strtoul(value, nullptr, 10) : otherwise;
}

// The header, the section names and the end, which are the same in every whole file of one frame.
std::string Outline(const std::string& file)
{
    std::istringstream lines(file);
    std::string outline;
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with('[') || outline.size() < 60) {
            outline += line + "\n";
        }
    }
    return outline + file.substr(file.size() - std::min<std::size_t>(file.size(), 24));
}

// A register of bank 2's memory, which stores the source on bank 2's program: after a kill it recalls the
// source of its last store that the frame had answered, or of the one that was under way.
struct Register
{
    int number = 0;
    std::optional<int> stored;
    std::optional<int> underWay;

    bool Accepts(int source) const { return source == stored || source == underWay; }
};

constexpr _TCmdDestObj kMe2Memo{Cd::ME2, mixer::kMemoCo};
constexpr Target kMe2Program{Cd::ME2, BankCo::Crossbar, CrossbarKeyword::Program};
constexpr Target kStoreEffect{Cd::ME1, CTEMaster::kCo, TEMasterKeyword::Store};
constexpr int kEffects = 3;
// Stores take sources 1 to 20; black is never stored.
constexpr int kNoStoredSource = 0;

std::string RegisterFile(int number)
{
    return "flash3/tmem_me2/reg." + std::to_string(number);
}

std::string EffectFile(int number)
{
    return "flash3/TE_EFF1/eff00" + std::to_string(number) + ".qte";
}

// A bus whose last fed-back source the frame must have after a kill, unless a later one had reached it.
struct Bus
{
    Target target;
    int fedBack = -1;
    std::vector<int> sentSince;

    bool Accepts(int source) const
    {
        return source == fedBack || std::ranges::find(sentSince, source) != sentSince.end();
    }
};

class KillTest : public testing::Test
{
protected:
    std::string InRoot(const std::string& name) const { return m_root + "/" + name; }

    // What the killed program sent is no answer to the next one.
    static void DropWhatCame(HostPanel& panel)
    {
        panel.Await({0xFF, 0xFF, 0xFF}, 100);
        panel.Forget();
    }

    // Sends a source and waits for its feedback.
    static bool Switch(HostPanel& panel, Bus& bus, int source, Clock::time_point deadline)
    {
        bus.sentSince.push_back(source);
        panel.Send(
            {ArgClass::Absolute, bus.target, Pack(_TVideoInputNumber{static_cast<std::uint8_t>(source)})});
        while (Clock::now() < deadline) {
            const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
            const auto message = panel.Await(bus.target, static_cast<int>(left.count()));
            if (message && message->As<_TVideoInputNumber>().input == source) {
                bus.fedBack = source;
                bus.sentSince.clear();
                return true;
            }
        }
        return false;
    }

    // Every environment file that a start would read is whole.
    void ExpectWholeEnvironmentFiles(const std::string& when)
    {
        for (const char* name : kEnvironmentFiles) {
            if (!std::filesystem::exists(InRoot(name)) || std::filesystem::file_size(InRoot(name)) == 0) {
                continue;
            }
            const std::string outline = Outline(HostFile(InRoot(name)));
            if (m_wholeOutline.empty()) {
                m_wholeOutline = outline;
            }
            EXPECT_EQ(outline, m_wholeOutline) << name << " " << when;
        }
    }

    // Every register and effect file is one that the frame wrote whole before, or the one under way at the
    // kill; either becomes a known one.
    void ExpectKnownFiles(const std::set<std::string>& underWay)
    {
        for (const auto& [name, versions] : m_versions) {
            if (!std::filesystem::exists(InRoot(name))) {
                continue;
            }
            const std::string contents = HostFile(InRoot(name));
            if (!versions.contains(contents)) {
                EXPECT_TRUE(underWay.contains(name)) << name << " is no file that the frame wrote";
            }
        }
        for (const std::string& name : underWay) {
            if (std::filesystem::exists(InRoot(name))) {
                m_versions[name].insert(HostFile(InRoot(name)));
            }
        }
    }

    // A memory stores only while it stands still: a recall's cut runs at the next field, and a store that
    // comes before it is left undone.
    static bool AwaitStopped(HostPanel& panel, Clock::time_point deadline)
    {
        const Target operation{kMe2Memo, MemoKeyword::Operation};
        do {
            const auto answer = panel.Read(operation);
            if (answer && answer->As<std::uint8_t>() == OP_MODE_STOP) {
                return true;
            }
            std::this_thread::sleep_for(milliseconds(10));
        } while (Clock::now() < deadline);
        return false;
    }

    // Stores the source on bank 2's program in a register, and takes the file as whole once the frame has
    // answered a read that it served after the store.
    bool Store(HostPanel& panel, Register& reg, int source, Clock::time_point deadline)
    {
        Bus program{kMe2Program};
        if (!AwaitStopped(panel, deadline) || !Switch(panel, program, source, deadline)) {
            return false;
        }
        reg.underWay = source;
        const Message store{ArgClass::Event,
                            {kMe2Memo, MemoKeyword::StoreSnapshot},
                            Pack(static_cast<std::uint8_t>(reg.number), 0xFE, 0xFF)};
        const Target dir{kMe2Memo, MemoKeyword::Dir};
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
        if (left <= 0 || !panel.ReadAfter({store}, dir, Pack(static_cast<std::uint8_t>(reg.number)),
                                          static_cast<int>(left))) {
            return false;
        }
        reg.stored = source;
        reg.underWay.reset();
        m_versions[RegisterFile(reg.number)].insert(HostFile(InRoot(RegisterFile(reg.number))));
        return true;
    }

    // Saves an effect of bank 1's transform engine; a read of the engine after it comes once it is written.
    bool SaveEffect(HostPanel& panel, int effect, Clock::time_point deadline)
    {
        const Message save{ArgClass::Absolute, kStoreEffect, Pack(static_cast<std::uint8_t>(effect))};
        const Target recalled{Cd::ME1, CTEMaster::kCo, TEMasterKeyword::RecallRegister};
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
        if (left <= 0 || !panel.ReadAfter({save}, recalled, {}, static_cast<int>(left))) {
            return false;
        }
        if (std::filesystem::exists(InRoot(EffectFile(effect)))) {
            m_versions[EffectFile(effect)].insert(HostFile(InRoot(EffectFile(effect))));
        }
        return true;
    }

    // Recalls each register that holds something, and gives the number of those that brought back a source
    // they may.
    int ExpectRegistersRecalled(FrameProcess& frame, HostPanel& panel, std::vector<Register>& registers)
    {
        int recalled = 0;
        for (Register& reg : registers) {
            if (!reg.stored && !reg.underWay) {
                continue;
            }
            const Clock::time_point patience = Clock::now() + milliseconds(kPatienceMs);
            // A source that no register holds shows when the recall has reached the bus.
            Bus program{kMe2Program};
            Switch(panel, program, kNoStoredSource, patience);
            panel.Send({ArgClass::Event,
                        {kMe2Memo, MemoKeyword::RecallSnapshot},
                        Pack(static_cast<std::uint8_t>(reg.number), 0xFE, 0xFF)});
            std::optional<Message> answer;
            int source = -1;
            frame.Within(kRecallSeconds, [&] {
                std::this_thread::sleep_for(milliseconds(20));
                answer = panel.Read(kMe2Program);
                source = answer ? answer->As<_TVideoInputNumber>().input : -1;
                return !answer || reg.Accepts(source);
            });
            AwaitStopped(panel, patience);
            if (!answer) {
                ADD_FAILURE() << "no answer from bank 2's program";
                continue;
            }
            // A register that had never been stored whole may have been left empty by the kill.
            const bool empty = !reg.stored && !std::filesystem::exists(InRoot(RegisterFile(reg.number)));
            EXPECT_TRUE(reg.Accepts(source) || empty)
                << "register " << reg.number << " recalls " << source << ", stored was "
                << reg.stored.value_or(-1) << ", under way " << reg.underWay.value_or(-1);
            if (reg.Accepts(source)) {
                reg.stored = source;
                ++recalled;
            }
            reg.underWay.reset();
        }
        return recalled;
    }

    TemporaryFolder m_folder;
    std::string m_root = m_folder.Path() + "/root";
    std::map<std::string, std::set<std::string>> m_versions;
    std::string m_address = FrameProcess::UniqueAddress(0);
    std::string m_panelAddress = FrameProcess::UniqueAddress(1);
    std::string m_wholeOutline;
};

TEST_F(KillTest, EachStartAfterAKillHasTheFedBackCrosspointsWholeFilesAndTheStoredRegisters)
{
    const auto kills = static_cast<int>(FromEnvironment("FRAME_KILLS", kKillsInCi));
    const auto seed = static_cast<unsigned>(FromEnvironment("FRAME_KILL_SEED", std::random_device()()));
    std::cout << "FRAME_KILLS=" << kills << " FRAME_KILL_SEED=" << seed << std::endl;
    RecordProperty("seed", std::to_string(seed));
    std::mt19937 random(seed);
    const auto uniform = [&random](int low, int high) {
        return std::uniform_int_distribution(low, high)(random);
    };

    HostPanel panel(m_panelAddress, m_address);
    int fedBack = 0;
    std::vector<Bus> buses{{{Cd::PP, BankCo::Crossbar, CrossbarKeyword::Program}},
                           {{Cd::PP, BankCo::Crossbar, CrossbarKeyword::Preset}},
                           {{Cd::ME1, BankCo::Crossbar, CrossbarKeyword::Program}},
                           {{kAuxBusCd, 1, AuxKeyword::SetAux}}};
    std::vector<Register> registers{{1}, {2}, {3}};
    int stores = 0;
    int saves = 0;
    int recalls = 0;
    std::set<std::string> underWay;

    for (int round = 0; round <= kills; ++round) {
        SCOPED_TRACE("round " + std::to_string(round) + " of seed " + std::to_string(seed));
        const Clock::time_point started = Clock::now();
        FrameProcess frame(m_root, m_address);
        // One kill in four comes while the program starts, before the panels are served.
        if (round > 0 && round < kills && uniform(0, 3) == 0) {
            const int delay = uniform(0, kStartMs);
            frame.WaitFor("OP_NORMAL", delay);
            frame.Signal(SIGKILL);
            EXPECT_EQ(frame.Wait(), 128 + SIGKILL);
            DropWhatCame(panel);
            std::cout << "round " << round << ": killed " << delay << " ms after the start" << std::endl;
            ExpectWholeEnvironmentFiles("after a kill in the start");
            continue;
        }
        // Panels are served once the start-up handshake is over.
        ASSERT_TRUE(frame.WaitFor("OP_NORMAL")) << frame.Output();
        const auto ready = Clock::now();
        for (Bus& bus : buses) {
            const auto answer = panel.Read(bus.target);
            ASSERT_TRUE(answer) << bus.target;
            const int source = answer->As<_TVideoInputNumber>().input;
            if (round > 0) {
                EXPECT_TRUE(bus.Accepts(source))
                    << bus.target << " has " << source << ", fed back was " << bus.fedBack;
            }
            bus.fedBack = source;
            bus.sentSince.clear();
        }
        ExpectWholeEnvironmentFiles("at the start");
        ExpectKnownFiles(underWay);
        underWay.clear();
        recalls += ExpectRegistersRecalled(frame, panel, registers);
        if (round == kills) {
            EXPECT_EQ(frame.Stop(), 0);
            break;
        }

        // A few changes of the environment, which is saved a second after the last, amid switching.
        const Clock::time_point kill = Clock::now() + milliseconds(uniform(0, kLongestWorkMs));
        const int phaseChanges = uniform(0, 3);
        for (int change = 0; change < phaseChanges; ++change) {
            panel.Send({ArgClass::Absolute, kPhase, Pack(I16(uniform(-500, 500)))});
        }
        if (round == 0) {
            // The first file shows what a whole one holds.
            panel.Send({ArgClass::Absolute, kPhase, Pack(I16(100))});
            frame.Within(kSaveSeconds, [&] {
                if (std::filesystem::exists(InRoot(kEnvironmentFiles[0]))) {
                    return true;
                }
                std::this_thread::sleep_for(milliseconds(100));
                return false;
            });
            ExpectWholeEnvironmentFiles("after the first save");
            ASSERT_FALSE(m_wholeOutline.empty()) << "the environment file was not saved";
        }
        while (Clock::now() < kill) {
            const int work = uniform(0, 5);
            if (work == 0) {
                Register& reg = registers[uniform(0, static_cast<int>(registers.size()) - 1)];
                underWay.insert(RegisterFile(reg.number));
                stores += Store(panel, reg, uniform(1, 20), kill);
                continue;
            }
            if (work == 1) {
                const int effect = uniform(1, kEffects);
                underWay.insert(EffectFile(effect));
                saves += SaveEffect(panel, effect, kill);
                continue;
            }
            Bus& bus = buses[uniform(0, static_cast<int>(buses.size()) - 1)];
            fedBack +=
                Switch(panel, bus, uniform(1, 20), std::min(kill, Clock::now() + milliseconds(kFeedbackMs)));
        }
        frame.Signal(SIGKILL);
        EXPECT_EQ(frame.Wait(), 128 + SIGKILL);
        DropWhatCame(panel);
        std::cout << "round " << round << ": ready after "
                  << std::chrono::duration_cast<milliseconds>(ready - started).count() << " ms, killed after "
                  << std::chrono::duration_cast<milliseconds>(Clock::now() - ready).count() << " ms"
                  << std::endl;
        ExpectWholeEnvironmentFiles("after the kill");
    }
    EXPECT_GT(fedBack, kills) << "the panel hardly worked";
    std::cout << stores << " stores and " << saves << " effect saves answered, " << recalls
              << " recalls checked" << std::endl;
    EXPECT_GT(stores, 0);
    EXPECT_GT(recalls, 0);
    EXPECT_THAT(UnusualEntries(HostFile(InRoot("ramdisk/error.bak")) + HostFile(InRoot("ramdisk/error.log"))),
                testing::IsEmpty());
}

// The flash drive of a frame as a small file system of the test's own, in a mount namespace of this process
// that the frame inherits and that ends with it.
class FullFlashTest : public KillTest
{
protected:
    bool MountSmallFlash()
    {
        const bool root = geteuid() == 0;
        const uid_t uid = geteuid();
        const gid_t gid = getegid();
        if (unshare(CLONE_NEWNS | (root ? 0 : CLONE_NEWUSER)) != 0) {
            return false;
        }
        if (!root) {
            std::ofstream("/proc/self/setgroups") << "deny";
            std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
            std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
        }
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            return false;
        }
        const std::string flash = std::filesystem::canonical(InRoot("flash")).string();
        const std::string kept = m_folder.Path() + "/kept";
        std::filesystem::copy(flash, kept, std::filesystem::copy_options::recursive);
        const std::string size = "size=" + std::to_string(Used(flash) + kSpareBytes);
        if (mount("tmpfs", flash.c_str(), "tmpfs", 0, size.c_str()) != 0) {
            return false;
        }
        std::filesystem::copy(kept, flash, std::filesystem::copy_options::recursive);
        return true;
    }

    // Writes a file until the drive is full.
    void Fill()
    {
        std::ofstream filler(InRoot("flash/filler"), std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), block.size()) && filler.flush()) {
        }
    }

    static std::uintmax_t Used(const std::string& folder)
    {
        std::uintmax_t bytes = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            bytes += entry.is_regular_file() ? (entry.file_size() + 4095) / 4096 * 4096 : 4096;
        }
        return bytes;
    }

    // Starts the frame, sets the genlock phase and waits until the environment file on the RAM disk has it.
    // `kept` is the phase that the file on the RAM disk still has after the start.
    void RunAndSave(HostPanel& panel, int phase, std::optional<int> kept = std::nullopt)
    {
        FrameProcess frame(m_root, m_address);
        ASSERT_TRUE(frame.WaitFor("OP_NORMAL")) << frame.Output();
        if (kept) {
            EXPECT_TRUE(Holds("ramdisk/environ.ini", PhaseLine(*kept)));
        }
        panel.Send({ArgClass::Absolute, kPhase, Pack(I16(phase))});
        const std::string line = PhaseLine(phase);
        frame.Within(kSaveSeconds, [&] {
            if (Holds("ramdisk/environ.ini", line)) {
                return true;
            }
            std::this_thread::sleep_for(milliseconds(100));
            return false;
        });
        EXPECT_TRUE(Holds("ramdisk/environ.ini", line));
        EXPECT_EQ(frame.Stop(), 0) << frame.Output();
    }

    static std::string PhaseLine(int phase) { return "Genlock_Phase=" + std::to_string(phase) + "\r\n"; }

    bool Holds(const std::string& name, const std::string& text) const
    {
        return HostFile(InRoot(name)).find(text) != std::string::npos;
    }

    static constexpr std::uintmax_t kSpareBytes = 256 * 1024;
};

TEST_F(FullFlashTest, ACopyToAFullFlashIsReportedAndTheEarlierFileStays)
{
    HostPanel panel(m_panelAddress, m_address);
    RunAndSave(panel, 111);
    // The next start moves the file to the flash.
    RunAndSave(panel, 222);
    EXPECT_TRUE(Holds("flash/environ.ini", PhaseLine(111)));
    ExpectWholeEnvironmentFiles("before the flash is full");
    if (!MountSmallFlash()) {
        GTEST_SKIP() << "this host lets the test mount no file system of its own";
    }
    Fill();
    ASSERT_LT(std::filesystem::space(InRoot("flash")).available, 8192U);
    const std::string logBefore = HostFile(InRoot("ramdisk/error.log"));

    // The file that could not be copied stays on the RAM disk for the next start.
    RunAndSave(panel, 333, 222);
    const std::string log = HostFile(InRoot("ramdisk/error.log"));
    EXPECT_THAT(log.substr(logBefore.size()),
                testing::HasSubstr("could not copy /ramdisk/environ.ini to flash"));
    EXPECT_TRUE(Holds("flash/environ.ini", PhaseLine(111)));
    EXPECT_FALSE(std::filesystem::exists(InRoot("flash/environ.tmp")));
    ExpectWholeEnvironmentFiles("with the flash full");

    std::filesystem::remove(InRoot("flash/filler"));
    {
        FrameProcess frame(m_root, m_address);
        ASSERT_TRUE(frame.WaitFor("OP_NORMAL")) << frame.Output();
        EXPECT_EQ(frame.Stop(), 0) << frame.Output();
    }
    EXPECT_TRUE(Holds("flash/environ.ini", PhaseLine(333)));
    EXPECT_THAT(UnusualEntries(HostFile(InRoot("ramdisk/error.log")).substr(log.size())), testing::IsEmpty());
}

}  // namespace
}  // namespace test
