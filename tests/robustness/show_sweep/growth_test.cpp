// Nothing grows with use. One fixed cycle of operator work is played over and over on one frame: every kind
// of step the show sweep knows (memories stored, recalled, undone, copied and edited, sequences and their
// elements, the edit-list editor's edits from start to end, effects stored, recalled, renamed and locked,
// stills and clips of the recorder, the DVx store's file requests, the application stored and loaded over
// TFTP, device sessions, a power cut and a restart), then user wipes and a key memory, a panel that comes and
// goes, a round of the shell's commands and a write to the error log. After each cycle the frame must hold
// what it held after the warm-up: heap and resident bytes, open descriptors, the platform's tasks,
// semaphores, message queues (and what waits in them) and watchdogs, the blocks and bytes in use in its
// memory partitions (the battery-backed state, the DMA buffers), the objects of the database, the panels'
// subscriptions to the tracks of edit lists, the files and bytes on every drive, and the processor time that
// a cycle takes. The sanitizers and the pool check see none of this: a list that gains an entry per request,
// freed at the end, is no leak to them. Between cycles the application is taken down and started again on the
// same drives and boards (the pool check runs then), as an engineer does from the shell.
//
//     FRAME_GROWTH_CYCLES=40 build/release/bin/robustness_tests --gtest_filter='GrowthWithUse.*'
//
// FRAME_GROWTH_KEEP=0-40 plays only those steps of the cycle (as FRAME_SHOW_KEEP does for the sweep), to
// find which kind of work it is that grows; the steps of the cycle are named with FRAME_SHOW_TRACE=1.
//
// Bounded on purpose, and so allowed for: the error log and its backup (two files, each at most 256 kB, so
// their bytes are counted apart and may grow to that), the heap up to 512 kB (the test's own copy of the
// error log and its record of each cycle take some kilobytes a cycle, and the allocator keeps free lists),
// the resident bytes up to 4 MB (the pages that the host gives the process and takes back when it likes), and
// a cycle's processor time up to twice what it was. A measure grows when its floor over the last quarter of
// the cycles stands above its highest value over the first quarter after the warm-up, beyond that allowance.
#include "show_sweep.h"

#include "mixer/application/settings/app_settings_keywords.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/recall/edit_lists/advanced_timeline.h"
#include "mixer/recall/mix_description/tree/track_data_subscription.h"
#include "mixer/video/keyer/key_keywords.h"
#include "mixer/video/wipe/object/wipe_keywords.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/message_queue.h"
#include "platform/kernel/semaphore.h"
#include "platform/kernel/task.h"
#include "platform/kernel/watchdog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace mixer::show {
namespace {

// The steps of each kind in a cycle, each with words of its own, so that a kind meets more than one case.
constexpr int kStepsOfAKind = 2;
// Cycles before the measure starts: the first ones fill caches, logs and free lists that then stand still.
constexpr int kWarmUpCycles = 3;
constexpr int kFewestCycles = 8;

constexpr std::int16_t kCirclePattern = 119;

// The shell commands an engineer types on a show: what they show or start must not stay behind.
constexpr const char* kShellCommands[] = {
    "MemShow", "SWVersion", "DevtabShow", "CmdTraceStart", "CmdTraceStop", "CmdTraceShow", "CmdTraceClear",
};

// The error log and its backup rotate at a fixed size; their bytes are bounded, not counted.
bool IsErrorLog(const std::string& drivePath)
{
    return drivePath == CErrorBox::kLogFileName || drivePath == CErrorBox::kBackupFileName;
}

std::int64_t ResidentBytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:")) {
            std::istringstream fields(line.substr(6));
            std::int64_t kilobytes = 0;
            fields >> kilobytes;
            return kilobytes * 1024;
        }
    }
    return 0;
}

std::int64_t OpenDescriptors()
{
    std::error_code error;
    std::int64_t count = 0;
    for (auto entry = std::filesystem::directory_iterator("/proc/self/fd", error);
         !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        ++count;
    }
    return count;
}

double ProcessorSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// What one look after a cycle saw, by name. Names keep the order in which a report shows them.
using Census = std::vector<std::pair<std::string, std::int64_t>>;

// How much a measure may stand above its value after the warm-up and still stand still.
struct Allowance
{
    const char* prefix;
    std::int64_t slack;
};

constexpr Allowance kAllowances[] = {
    {"heap bytes", 512 * 1024},   // free lists and caches of the allocator after a restart
    {"resident bytes", 4 << 20},  // pages the host hands the process and takes back when it likes
    {"processor ms", 0},          // judged as a ratio below
    {"error log bytes", 2 * std::int64_t{CErrorBox::kMainLogMaxSize}},  // the log and its backup
};

// The address sanitizer's allocator keeps freed blocks in quarantine and answers no allocator statistics, so
// there heap and resident bytes are shown but not judged; the sanitizers judge the rest of the run.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

bool Judged(const std::string& name)
{
    return !kSanitized || !(name.starts_with("heap bytes") || name.starts_with("resident bytes"));
}

std::int64_t SlackOf(const std::string& name)
{
    for (const Allowance& allowance : kAllowances) {
        if (name.starts_with(allowance.prefix)) {
            return allowance.slack;
        }
    }
    return 0;
}

std::int64_t ValueOf(const Census& census, const std::string& name)
{
    const auto found = std::ranges::find(census, name, &Census::value_type::first);
    return found == census.end() ? 0 : found->second;
}

class GrowthWithUse : public ShowSweepRun
{
protected:
    // One cycle: every kind of step the sweep knows, in the order of their table.
    static std::vector<Step> Cycle(bool withRestarts = true)
    {
        std::mt19937 words(4646);
        std::vector<Step> steps;
        for (int kind = 0; kind < static_cast<int>(Op::Count); ++kind) {
            if (!withRestarts &&
                (static_cast<Op>(kind) == Op::Restart || static_cast<Op>(kind) == Op::Kill)) {
                continue;
            }
            for (int copy = 0; copy < kStepsOfAKind; ++copy) {
                Step step;
                step.op = static_cast<Op>(kind);
                for (std::uint32_t& word : step.r) {
                    word = static_cast<std::uint32_t>(words());
                }
                steps.push_back(step);
            }
        }
        return steps;
    }

    // A panel that connects, sets and reads, and goes, as a panel switched off on the floor does.
    void VisitingPanel(int cycle)
    {
        auto visitor = std::make_unique<TestPanel>("127.0.0.31");
        visitor->Connect();
        visitor->GoToNormalOperation();
        RunFields(4);
        visitor->Set({Cd::ME1, BankCo::Crossbar, 1},
                     _TVideoInputNumber{static_cast<std::uint8_t>(1 + cycle % 4)});
        RunFields(4);
        visitor->ReadAll({Cd::ME1, BankCo::Crossbar, 1});
        visitor.reset();
        RunFields(50);
    }

    // A user wipe stored, recalled, copied and deleted, and a keyer's key memory saved by itself and by its
    // keyword; at the end the wipe files are gone again and the key memory is off, so the next cycle's
    // memories meet the keyer as they left it.
    void WipesAndKeyMemories(int cycle)
    {
        const auto wipe = [](WipeKeyword keyword) { return Target{Cd::ME1, BankCo::Wipe1, keyword}; };
        const auto key = [](KeyKeyword keyword) { return Target{Cd::PP, BankCo::Key1 + 1, keyword}; };
        panel->Set(wipe(WipeKeyword::PatternNo), std::int16_t{kCirclePattern});
        panel->Set(wipe(WipeKeyword::UserWipeName), std::uint8_t{4}, "IRIS");
        RunFields(2);
        panel->Set(wipe(WipeKeyword::PatternNoUser), std::uint8_t{4});
        panel->Set(wipe(WipeKeyword::StoreUserWipe), std::uint8_t{5});
        RunFields(2);
        panel->Set(wipe(WipeKeyword::DeleteUserWipe), std::uint8_t{5});
        panel->Set(wipe(WipeKeyword::DeleteUserWipe), std::uint8_t{4});
        RunFields(2);
        panel->Set({kAppSettingsCd, 0, AppSettingsKeyword::KeyMemoryAutoSave}, std::uint8_t(cycle % 2));
        panel->Set(key(KeyKeyword::KeyMemoryOn), std::uint8_t{1});
        for (const std::uint8_t input : {3, 4, 3}) {
            panel->Set(key(KeyKeyword::FillSource), _TVideoInputNumber{input});
            panel->Set(key(KeyKeyword::KeyOpacity), test::I16(300 + input));
            RunFields(2);
        }
        panel->Event(key(KeyKeyword::KeyMemorySave));
        RunFields(5);
        panel->Set(key(KeyKeyword::KeyMemoryOn), std::uint8_t{0});
        RunFields(2);
    }

    void ShellRound()
    {
        for (const char* command : kShellCommands) {
            Shell(command);
            RunFields(1);
        }
    }

    void ErrorLogWrite(int cycle)
    {
        SYSTEM_ERROR("growth cycle %d: a report written on purpose", cycle);
        RunFields(2);
        ExpectError("a report written on purpose");
    }

    // Every file on the drives with its size, by its path on the frame.
    std::map<std::string, std::int64_t> Files() const
    {
        std::map<std::string, std::int64_t> files;
        const std::filesystem::path root(Root());
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            if (entry.is_regular_file()) {
                files["/" + std::filesystem::relative(entry.path(), root).generic_string()] =
                    static_cast<std::int64_t>(entry.file_size());
            }
        }
        return files;
    }

    // Plays the cycles and judges what stood still; with `restarts`, the application is started again
    // between cycles and in them, else one life of the application plays them all.
    void Measure(bool restarts);

    Census Look()
    {
        // Let what the cycle started end, and the allocator give back what it can. The test's panel keeps
        // what it heard and the test keeps the console's text: that is the test's memory, not the frame's.
        RunFields(100);
        panel->Forget();
        TakeConsole();
        malloc_trim(0);
        Census census;
        census.emplace_back("heap bytes", static_cast<std::int64_t>(mallinfo2().uordblks));
        census.emplace_back("resident bytes", ResidentBytes());
        census.emplace_back("open descriptors", OpenDescriptors());
        std::vector<os::TASK_ID> tasks(2048);
        census.emplace_back("tasks", os::taskIdListGet(tasks.data(), static_cast<int>(tasks.size())));
        census.emplace_back("semaphores", os::semLiveCount());
        census.emplace_back("message queues", os::msgQLiveCount());
        census.emplace_back("messages waiting", os::msgQWaitingCount());
        census.emplace_back("watchdogs", os::wdLiveCount());
        census.emplace_back("watchdogs started", os::wdStartedCount());
        // What the application keeps in its memory partitions (the battery-backed state, the DMA buffers)
        // never shows in the heap.
        const os::MEM_PART_STATS partitions = os::memPartTotals();
        census.emplace_back("memory partitions", os::memPartLiveCount());
        census.emplace_back("partition blocks in use", static_cast<std::int64_t>(partitions.numBlocksAlloc));
        census.emplace_back("partition bytes in use", static_cast<std::int64_t>(partitions.numBytesAlloc));
        std::int64_t objects = 0;
        std::int64_t subscriptions = 0;
        Locked([&objects, &subscriptions] {
            if (const CDataBase* base = CDataBase::GetInstance()) {
                objects = base->GetVideoObjectCount();
            }
            // The panels' subscriptions to the tracks of edit lists: the cycle subscribes to the tracks of
            // the edit lists it makes and deletes, and those subscriptions must go with their lists.
            subscriptions =
                static_cast<std::int64_t>(CAdvancedTimeline::SubscriptionRegistry()->Subscriptions().size());
        });
        census.emplace_back("database objects", objects);
        census.emplace_back("track data subscriptions", subscriptions);
        std::map<std::string, std::pair<std::int64_t, std::int64_t>> drives;
        std::int64_t logBytes = 0;
        for (const auto& [path, size] : Files()) {
            auto& [files, bytes] = drives[path.substr(0, path.find('/', 1))];
            ++files;
            if (!IsErrorLog(path)) {
                bytes += size;
            } else {
                logBytes += size;
            }
        }
        census.emplace_back("error log bytes (bounded)", logBytes);
        for (const auto& [drive, sizes] : drives) {
            census.emplace_back("files on " + drive, sizes.first);
            census.emplace_back("bytes on " + drive, sizes.second);
        }
        return census;
    }
};

void GrowthWithUse::Measure(bool restarts)
{
    // At least two cycles in each quarter that is compared: a store that the cycle's own steps leave a few
    // bytes shorter one time in some is no growth.
    // bytes shorter one time in some is no growth. A cycle takes some six times as long under the sanitizer.
    const int cycles =
        std::max(kFewestCycles, EnvironmentNumber("FRAME_GROWTH_CYCLES", kSanitized ? kFewestCycles : 20));
    const int trace = EnvironmentNumber("FRAME_SHOW_TRACE", 0);
    m_endsTheApplication = restarts;
    const std::vector<Step> cycle = Cycle(restarts);
    // Only some steps of the cycle, to find which kind of work grows: FRAME_GROWTH_KEEP=0-40.
    const std::set<int> keep = ParseSteps(Environment("FRAME_GROWTH_KEEP").value_or(""));
    std::vector<Census> looks;
    std::map<std::string, std::int64_t> filesAfterWarmUp;
    for (int round = 0; round < kWarmUpCycles + cycles; ++round) {
        const double processorBefore = ProcessorSeconds();
        const std::optional<Finding> finding = Play(cycle, keep, trace, [](int) {});
        ASSERT_FALSE(finding) << "cycle " << round << ": " << finding->kind << ": " << finding->text;
        if (restarts) {
            StartAgain();
        }
        const std::string skip = Environment("FRAME_GROWTH_SKIP").value_or("");
        if (skip.find('v') == std::string::npos)
            VisitingPanel(round);
        if (skip.find('s') == std::string::npos)
            ShellRound();
        if (skip.find('e') == std::string::npos)
            ErrorLogWrite(round);
        Census census = Look();
        census.emplace_back("processor ms",
                            static_cast<std::int64_t>((ProcessorSeconds() - processorBefore) * 1e3));
        std::printf("cycle %d: heap %lld, resident %lld, %lld ms\n", round,
                    static_cast<long long>(ValueOf(census, "heap bytes")),
                    static_cast<long long>(ValueOf(census, "resident bytes")),
                    static_cast<long long>(ValueOf(census, "processor ms")));
        looks.push_back(std::move(census));
        if (round + 1 == kWarmUpCycles) {
            filesAfterWarmUp = Files();
        }
    }

    // After the warm-up: a floor in the last quarter of the cycles above the highest value of the first
    // quarter, beyond the slack, is growth; so is a cycle that has come to take twice the time.
    const std::size_t first = kWarmUpCycles;
    const std::size_t quarter = std::max<std::size_t>(1, static_cast<std::size_t>(cycles) / 4);
    std::ostringstream report;
    std::ostringstream grown;
    for (const auto& [name, ignored] : looks.back()) {
        std::int64_t early = 0;
        std::int64_t earlyFloor = INT64_MAX;
        for (std::size_t at = first; at < first + quarter; ++at) {
            early = std::max(early, ValueOf(looks[at], name));
            earlyFloor = std::min(earlyFloor, ValueOf(looks[at], name));
        }
        std::int64_t lateFloor = INT64_MAX;
        for (std::size_t at = looks.size() - quarter; at < looks.size(); ++at) {
            lateFloor = std::min(lateFloor, ValueOf(looks[at], name));
        }
        const std::int64_t start = ValueOf(looks[first], name);
        const std::int64_t end = ValueOf(looks.back(), name);
        report << "  " << name << ": " << start << " after the warm-up, " << end << " at the end ("
               << (end - start) / std::max<std::int64_t>(1, cycles - 1) << " a cycle)\n";
        const bool timed = name == "processor ms";
        const bool grew = timed ? lateFloor > 2 * std::max<std::int64_t>(earlyFloor, 1) + 5
                                : lateFloor > early + SlackOf(name);
        if (grew && Judged(name)) {
            grown << "  " << name << " went from " << early << " to " << lateFloor << "\n";
        }
    }
    for (const auto& [path, size] : Files()) {
        const auto before = filesAfterWarmUp.find(path);
        if (before == filesAfterWarmUp.end()) {
            report << "  new since the warm-up: " << path << ", " << size << " bytes\n";
        } else if (before->second != size && !IsErrorLog(path)) {
            report << "  changed size since the warm-up: " << path << ", " << before->second << " to " << size
                   << " bytes\n";
        }
    }
    std::printf("After %d cycles of operator work (%zu steps each, %d warm-up cycles):\n%s", cycles,
                cycle.size(), kWarmUpCycles, report.str().c_str());
    EXPECT_TRUE(grown.str().empty()) << "grew with use:\n" << grown.str();
}

TEST_F(GrowthWithUse, AFixedCycleOfOperatorWorkLeavesTheFrameAsItWas)
{
    Measure(true);
}

// The restarts clear whatever lists the application keeps; here one life of it plays every cycle, so a list
// that gains an entry per request shows.
TEST_F(GrowthWithUse, OneLifeOfTheApplicationHoldsNoMoreAfterEachCycle)
{
    Measure(false);
}

}  // namespace
}  // namespace mixer::show
