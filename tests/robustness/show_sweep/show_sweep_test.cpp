// Two operators and an edit-list editor build, edit and play shows on one frame, through random runs of
// operations that are each valid where they are sent: registers that hold something, element and track ids
// that the last answers named, effects that are stored. After every step the frame must still be whole: no
// unearned entry in the error log, a read answered within its field, no id in an editor's answer that the
// editor never heard of, an edit that leaves alone what it does not name, a memory held in edit mode that
// keeps the edit's picture, after a restart every stored file as it was, after a load of the application
// stored earlier its files as they were stored and every other file as it was, and after a power cut in the
// middle of a store, a save or a load every file as it was or, for what was being written, whole in its old
// or its new form; after every tape motion, the bank shows what its register shows when it is played
// to that time (oracle.cpp); and as a tape plays a programme forward and back, each of its triggers fires
// once each way at its place and to its target, and its waits for a time of day or a timecode end at that
// time (triggers.cpp). Whenever the application goes, at a restart and at the run's end, the node pool
// holds no more than it held before the first start, which the sanitizers cannot see (pool.cpp). The
// sanitizers watch the rest.
//
//     FRAME_SHOW_SEED=random FRAME_SHOW_STEPS=20000 build/asan/bin/robustness_tests
//     --gtest_filter='ShowSweep.*'
//
// The run plays in a process of its own, so that a crash is caught too. A failure prints its seed, the step,
// and the shortest run of steps that still fails the same way (the whole run, when that one does not fail
// again as it is printed), with the line that repeats it:
// FRAME_SHOW_KEEP lists the steps to play (others are skipped), FRAME_SHOW_TRACE=1 names every step as it is
// played, and FRAME_SHOW_SHRINK_SECONDS bounds the search for the shortest run (0 skips it). The printout
// carries the sanitizer report of the run it ends with whole, or, past a few hundred lines, names the file
// that keeps it.
#include "show_sweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace mixer::show {
namespace {

// The run itself, in the process that the sweep starts for it. It is skipped when run alone.
TEST_F(ShowSweepRun, Steps)
{
    const std::optional<std::string> report = Environment("FRAME_SHOW_REPORT");
    if (!report) {
        GTEST_SKIP() << "the show sweep starts this itself";
    }
    const int progress = ::open(report->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(progress, 0);
    const auto note = [progress](const std::string& line) {
        [[maybe_unused]] const ssize_t written = ::write(progress, line.data(), line.size());
    };
    const std::vector<Step> steps = MakeSteps(ShowSeed(), EnvironmentNumber("FRAME_SHOW_STEPS", 500));
    const std::set<int> keep = ParseSteps(Environment("FRAME_SHOW_KEEP").value_or(""));
    const int trace = EnvironmentNumber("FRAME_SHOW_TRACE", 0);
    const std::optional<Finding> finding =
        Play(steps, keep, trace, [&note](int index) { note("at " + std::to_string(index) + "\n"); });
    if (finding) {
        note("finding " + finding->kind + "\n" + finding->text + "\n");
        ADD_FAILURE() << finding->text;
    } else {
        note("done\n");
    }
    ::close(progress);
}

// ---- The sweep: runs, judges and shrinks ----

struct Outcome
{
    bool failed = false;
    int step = -1;
    std::string kind;  // the same kind must fail when the run is shrunk
    std::string text;
    std::string output;
};

std::string ReadAll(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

// The first line of the output that holds `marker`, from the marker on.
std::optional<std::string> LineWith(const std::string& output, std::string_view marker)
{
    const std::size_t at = output.find(marker);
    if (at == std::string::npos) {
        return std::nullopt;
    }
    const std::size_t end = output.find('\n', at);
    return output.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// The sanitizer's report in the output: from the line that starts it to the end, since the sanitizers stop
// the run when they report (the leak check at its exit). Empty when no sanitizer spoke.
std::string SanitizerReport(const std::string& output)
{
    std::size_t at = std::string::npos;
    for (const std::string_view marker :
         {"ERROR: AddressSanitizer: ", "ERROR: LeakSanitizer", "runtime error:"}) {
        at = std::min(at, output.find(marker));
    }
    if (at == std::string::npos) {
        return {};
    }
    const std::size_t line = output.rfind('\n', at);
    return output.substr(line == std::string::npos ? 0 : line + 1);
}

// The most lines of a report that the printout shows; a longer one (a leak check that names many blocks)
// is kept whole in a file, whose name the printout gives after the report's first lines.
constexpr std::size_t kReportLines = 400;
constexpr std::size_t kReportHead = 60;

// The report as the printout shows it, written whole to `path` when it is too long for the screen.
std::string ShowReport(const std::string& report, const std::string& path)
{
    const std::size_t lines = static_cast<std::size_t>(std::count(report.begin(), report.end(), '\n'));
    if (lines <= kReportLines) {
        return report;
    }
    std::size_t end = 0;
    for (std::size_t line = 0; line < kReportHead; ++line) {
        end = report.find('\n', end) + 1;
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << report;
    file.close();
    const std::string more = "... " + std::to_string(lines - kReportHead) + " lines more";
    return report.substr(0, end) + more +
           (file ? "; the whole report is in " : ", which could not be kept in ") + path + "\n";
}

// The step that the run played last, from its progress file: the last "at N" line before the finding,
// whose text may itself hold "at " ("what was set"). -1 before the first step.
int LastStep(const std::string& progress)
{
    int step = -1;
    std::istringstream lines(progress);
    for (std::string line; std::getline(lines, line) && !line.starts_with("finding ");) {
        if (line.starts_with("at ")) {
            step = std::atoi(line.c_str() + 3);
        }
    }
    return step;
}

TEST(ShowSweepProgress, TheLastStepIsTheLastAtLineBeforeTheFinding)
{
    const struct
    {
        std::string progress;
        int step;
    } cases[] = {
        {"", -1},
        {"at 0\nat 1\nat 6704\nfinding recorder\nstep 6704 (recorder numbers): keyword 3 does not answer "
         "what was set\n",
         6704},
        {"at 12\nat 40\ndone\n", 40},
        {"at 3\nat 7", 7},
        {"at 5\nfinding feedback\nstep 5: heard at 9\nat 9\n", 5},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(LastStep(each.progress), each.step) << each.progress;
    }
}

// The report runs from its first line to the end of the output, the frames after the access (where the
// block was freed, the shadow bytes) included, and nothing of the steps before it.
TEST(ShowSweepReport, RunsFromTheSanitizersFirstLineToTheEnd)
{
    std::string frames;
    for (int frame = 0; frame < 80; ++frame) {
        frames += "    #" + std::to_string(frame) +
                  " 0x55d0 in mixer::Step() show_sweep/run.cpp:" + std::to_string(frame) + "\n";
    }
    const std::string asan = "==77==ERROR: AddressSanitizer: heap-use-after-free on address 0x6020\n" +
                             frames + "freed by thread T3 here:\n" + frames +
                             "SUMMARY: AddressSanitizer: x\n" +
                             "Shadow bytes around the buggy address:\n==77==ABORTING\n";
    const std::string ubsan = "src/a.cpp:12:3: runtime error: signed integer overflow\nSUMMARY: x\n";
    const struct
    {
        std::string output;
        std::string report;
    } cases[] = {
        {"SHOW STEP 1: Store\n=====\n" + asan, asan},
        {"SHOW STEP 4: Store\n" + ubsan, ubsan},
        {ubsan, ubsan},
        {"==9==ERROR: LeakSanitizer: detected memory leaks\n" + frames,
         "==9==ERROR: LeakSanitizer: detected memory leaks\n" + frames},
        {"SHOW STEP 1: Store\n[  FAILED  ] ShowSweepRun.Steps\n", ""},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(SanitizerReport(each.output), each.report) << each.output;
    }
    ASSERT_GT(asan.size(), 8000U);
    EXPECT_EQ(ShowReport(asan, "/nonexistent/never-written"), asan);
}

// A report longer than a screen is kept whole in the file that the printout names.
TEST(ShowSweepReport, ALongReportIsKeptWholeInTheFileItsPrintoutNames)
{
    std::string report = "==9==ERROR: LeakSanitizer: detected memory leaks\n";
    for (int line = 0; line < 1000; ++line) {
        report += "Direct leak of 8 byte(s) in 1 object(s) allocated from: " + std::to_string(line) + "\n";
    }
    const std::string path =
        std::filesystem::temp_directory_path() / ("show-sweep-report-test-" + std::to_string(getpid()));
    const std::string shown = ShowReport(report, path);
    EXPECT_TRUE(shown.starts_with(report.substr(0, report.find("allocated from: 30\n"))));
    EXPECT_LT(shown.size(), report.size() / 4);
    EXPECT_NE(shown.find("the whole report is in " + path), std::string::npos) << shown;
    EXPECT_EQ(ReadAll(path), report);
    std::filesystem::remove(path);
}

class ShowSweep : public testing::Test
{
protected:
    // How long one step may take on a busy machine under the sanitizers before the run counts as hung; a
    // step takes well under a second.
    const int m_patienceSeconds = EnvironmentNumber("FRAME_SHOW_PATIENCE", 120);

    // Plays the seed's steps (all of them, or those kept) in a process of its own.
    Outcome Run(const std::vector<int>& keep, int trace)
    {
        const std::string folder =
            std::filesystem::temp_directory_path() / ("show-sweep-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        const std::string report = folder + "/report";
        const std::string output = folder + "/output";
        std::filesystem::remove(report);

        std::vector<std::string> environment;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string_view text(*entry);
            if (!text.starts_with("FRAME_SHOW_KEEP=") && !text.starts_with("FRAME_SHOW_TRACE=") &&
                !text.starts_with("FRAME_SHOW_SEED=") && !text.starts_with("FRAME_SHOW_STEPS=")) {
                environment.emplace_back(text);
            }
        }
        environment.push_back("FRAME_SHOW_REPORT=" + report);
        environment.push_back("FRAME_SHOW_SEED=" + std::to_string(m_seed));
        environment.push_back("FRAME_SHOW_STEPS=" + std::to_string(m_steps));
        environment.push_back("FRAME_SHOW_TRACE=" + std::to_string(trace));
        if (!keep.empty()) {
            environment.push_back("FRAME_SHOW_KEEP=" + FormatSteps(keep));
        }
        std::vector<char*> envp;
        for (std::string& entry : environment) {
            envp.push_back(entry.data());
        }
        envp.push_back(nullptr);
        std::string program = std::filesystem::read_symlink("/proc/self/exe");
        std::string filter = "--gtest_filter=ShowSweepRun.Steps";
        std::vector<char*> argv{program.data(), filter.data(), nullptr};

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        pid_t child = 0;
        const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        Outcome outcome;
        if (spawned != 0) {
            outcome.failed = true;
            outcome.kind = "spawn";
            return outcome;
        }
        // A run whose steps stop moving for a long while hangs: it is ended, and that is its finding.
        int status = 0;
        bool hung = false;
        auto lastMove = std::chrono::steady_clock::now();
        std::uintmax_t lastSize = 0;
        while (waitpid(child, &status, WNOHANG) == 0) {
            std::error_code error;
            const std::uintmax_t size = std::filesystem::file_size(report, error);
            if (!error && size != lastSize) {
                lastSize = size;
                lastMove = std::chrono::steady_clock::now();
            } else if (std::chrono::steady_clock::now() - lastMove >
                       std::chrono::seconds(m_patienceSeconds)) {
                hung = true;
                kill(child, SIGABRT);
                waitpid(child, &status, 0);
                break;
            }
            usleep(20000);
        }
        outcome.output = ReadAll(output);
        const std::string progress = ReadAll(report);
        outcome.step = LastStep(progress);
        const std::size_t found = progress.find("finding ");
        if (found != std::string::npos) {
            const std::size_t end = progress.find('\n', found);
            outcome.kind = progress.substr(found + 8, end - found - 8);
            outcome.text = progress.substr(end + 1);
        } else if (const auto sanitizer = LineWith(outcome.output, "ERROR: AddressSanitizer: ")) {
            outcome.kind = sanitizer->substr(0, sanitizer->find(' ', 25));
            outcome.text = *sanitizer;
        } else if (const auto leak = LineWith(outcome.output, "ERROR: LeakSanitizer")) {
            outcome.kind = "leak";
            outcome.text = *leak;
        } else if (const auto undefined = LineWith(outcome.output, "runtime error:")) {
            outcome.kind = "undefined behaviour";
            outcome.text = *undefined;
        } else if (hung) {
            outcome.kind = "hang";
        } else if (WIFSIGNALED(status)) {
            outcome.kind = "signal " + std::to_string(WTERMSIG(status));
        } else if (WEXITSTATUS(status) != 0 || progress.find("done") == std::string::npos) {
            outcome.kind = "exit " + std::to_string(WEXITSTATUS(status));
        }
        outcome.failed = !outcome.kind.empty();
        if (outcome.failed && outcome.text.empty()) {
            outcome.text = outcome.kind + " at step " + std::to_string(outcome.step);
        }
        std::filesystem::remove_all(folder);
        return outcome;
    }

    // Whether the steps fail as the first run did; then they are cut after the step that failed.
    bool FailsAlike(std::vector<int>& keep, const Outcome& first)
    {
        const Outcome outcome = Run(keep, 0);
        if (!outcome.failed || outcome.kind != first.kind) {
            return false;
        }
        std::erase_if(keep, [&outcome](int step) { return outcome.step >= 0 && step > outcome.step; });
        return true;
    }

    // The shortest run of steps that still fails the same way, within the time given: whole chunks are left
    // out first, then ever smaller ones.
    std::vector<int> Shrink(const Outcome& first)
    {
        std::vector<int> keep;
        for (int step = 0; step <= first.step; ++step) {
            keep.push_back(step);
        }
        const auto deadline = std::chrono::steady_clock::now() +
                              std::chrono::seconds(EnvironmentNumber("FRAME_SHOW_SHRINK_SECONDS", 600));
        // The failing step stays; everything before it may go.
        for (std::size_t chunk = std::max<std::size_t>(1, keep.size() / 2);;
             chunk = std::max<std::size_t>(1, chunk / 2)) {
            bool removed = false;
            for (std::size_t start = 0;
                 start + 1 < keep.size() && std::chrono::steady_clock::now() < deadline;) {
                const std::size_t end = std::min(start + chunk, keep.size() - 1);
                std::vector<int> trial(keep.begin(), keep.begin() + static_cast<std::ptrdiff_t>(start));
                trial.insert(trial.end(), keep.begin() + static_cast<std::ptrdiff_t>(end), keep.end());
                if (FailsAlike(trial, first)) {
                    keep = trial;
                    removed = true;
                } else {
                    start = end;
                }
            }
            if (std::chrono::steady_clock::now() >= deadline || (chunk == 1 && !removed)) {
                break;
            }
        }
        return keep;
    }

    // Where a report too long for the screen is kept; it outlives the run's own folder.
    std::string ReportPath() const
    {
        return std::filesystem::temp_directory_path() /
               ("show-sweep-" + std::to_string(m_seed) + "-" + std::to_string(m_steps) + ".report");
    }

    unsigned m_seed = ShowSeed();
    int m_steps = EnvironmentNumber("FRAME_SHOW_STEPS", 500);
};

TEST_F(ShowSweep, RandomOperatorsBuildEditAndPlayShowsAndTheFrameStaysWhole)
{
    const std::set<int> given = ParseSteps(Environment("FRAME_SHOW_KEEP").value_or(""));
    const Outcome outcome = Run({given.begin(), given.end()}, EnvironmentNumber("FRAME_SHOW_TRACE", 0));
    if (!outcome.failed) {
        return;
    }
    std::ostringstream message;
    message << "seed " << m_seed << ", " << m_steps << " steps" << (ReverseRuns() ? "" : ", no reverse runs")
            << (PastTimesOfDay() ? "" : ", no past times of day")
            << (WaitsInLoops() ? "" : ", no waits in loops") << ": " << outcome.kind << " at step "
            << outcome.step << "\n"
            << outcome.text << "\n";
    if (outcome.step >= 0 && given.empty() && EnvironmentNumber("FRAME_SHOW_SHRINK_SECONDS", 600) > 0) {
        std::vector<int> keep = Shrink(outcome);
        Outcome shortest = Run(keep, 1);
        const bool repeats = shortest.failed && shortest.kind == outcome.kind;
        if (!repeats) {
            // A run that failed while shrinking but not when played again hangs on something that the seed
            // does not fix: the printout gives the whole run, which failed, and its report rather than a
            // line that does not repeat.
            message << "the shortest run found, " << keep.size() << " steps, "
                    << (shortest.failed ? "fails as " + shortest.kind : std::string("passes"))
                    << " when played again\n";
            keep.clear();
            for (int step = 0; step <= outcome.step; ++step) {
                keep.push_back(step);
            }
            shortest = outcome;
        }
        message << (repeats ? "the shortest run found, " : "the whole run, ") << keep.size()
                << " steps, fails as " << shortest.kind << (repeats ? ":\n" : "\n");
        std::istringstream lines(repeats ? shortest.output : std::string());
        for (std::string line; std::getline(lines, line);) {
            if (line.starts_with("SHOW STEP")) {
                // A step that the sanitizer stopped has the rule above its report on its line.
                line.resize(std::min(line.size(), line.find("==========")));
                message << "  " << line << "\n";
            }
        }
        // The shortest run's report is shown whole: the frames that tell where a block was freed or
        // taken come after the access itself.
        const std::string report = SanitizerReport(shortest.output);
        const std::optional<std::string> field = Environment("FRAME_SHOW_FIELD_DOMINANCE");
        message << (report.empty() ? shortest.text + "\n" : ShowReport(report, ReportPath()))
                << "repeat it: FRAME_SHOW_SEED=" << m_seed << " FRAME_SHOW_STEPS=" << m_steps
                << (ReverseRuns() ? "" : " FRAME_SHOW_REVERSE_RUNS=0")
                << (PastTimesOfDay() ? "" : " FRAME_SHOW_PAST_TIMES=0")
                << (WaitsInLoops() ? "" : " FRAME_SHOW_WAIT_LOOPS=0")
                << (field ? " FRAME_SHOW_FIELD_DOMINANCE=" + *field : std::string())
                << " FRAME_SHOW_KEEP=" << FormatSteps(keep)
                << " FRAME_SHOW_TRACE=1 robustness_tests --gtest_filter='ShowSweep.*'\n";
    } else if (const std::string report = SanitizerReport(outcome.output); !report.empty()) {
        message << ShowReport(report, ReportPath());
    } else {
        message << outcome.output.substr(outcome.output.size() > 4000 ? outcome.output.size() - 4000 : 0);
    }
    ADD_FAILURE() << message.str();
}

}  // namespace
}  // namespace mixer::show
