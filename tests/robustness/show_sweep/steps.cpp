// The kinds of step with their weights, the steps that a seed makes, and the settings of a run.
#include "show_sweep.h"

#include <cstdlib>
#include <random>
#include <sstream>

namespace mixer::show {

// ---- Settings ----

std::optional<std::string> Environment(const char* name)
{
    // A variable set to nothing counts as unset, so FRAME_SHOW_KEEP= with no value plays like no
    // FRAME_SHOW_KEEP. The text is returned as a copy, since getenv's pointer may not outlast a
    // change of the environment.
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') {
        return std::nullopt;
    }
    return std::string(text);
}

// The fallback stands in only for an unset or empty variable. Text that is no number goes through
// atoi and gives 0, so FRAME_SHOW_STEPS=abc asks for 0 steps, not the default.
int EnvironmentNumber(const char* name, int fallback)
{
    const std::optional<std::string> text = Environment(name);
    return text ? std::atoi(text->c_str()) : fallback;
}

// On unless the variable is 0. The value is read once per process and held; the run's own process
// inherits the variable from the sweep, so both see the same setting.
bool ReverseRuns()
{
    static const bool reverse = EnvironmentNumber("FRAME_SHOW_REVERSE_RUNS", 1) != 0;
    return reverse;
}

bool PastTimesOfDay()
{
    static const bool past = EnvironmentNumber("FRAME_SHOW_PAST_TIMES", 1) != 0;
    return past;
}

bool WaitsInLoops()
{
    static const bool loops = EnvironmentNumber("FRAME_SHOW_WAIT_LOOPS", 1) != 0;
    return loops;
}

// A fixed seed by default, so that CI repeats its run; "random" for a new one.
unsigned ShowSeed()
{
    const std::optional<std::string> text = Environment("FRAME_SHOW_SEED");
    if (!text) {
        return 2026;
    }
    // Each call draws another seed here, so a caller that needs to name its run must keep the
    // number: the sweep holds it and hands it to the run's process as digits.
    if (*text == "random") {
        return std::random_device{}();
    }
    // Base 0 reads "0x10" as 16 and "010" as octal 8; text that is no number gives seed 0.
    return static_cast<unsigned>(std::strtoul(text->c_str(), nullptr, 0));
}

// "3,17,40-52": the steps to play.
std::set<int> ParseSteps(const std::string& text)
{
    std::set<int> steps;
    std::istringstream list(text);
    for (std::string item; std::getline(list, item, ',');) {
        const std::size_t dash = item.find('-');
        if (dash == std::string::npos) {
            steps.insert(std::atoi(item.c_str()));
        } else {
            // Both ends are included: "40-52" adds 13 steps. A range whose end is below its start
            // adds nothing, and neither does one from step 1 or later with no end, as "7-" ends at
            // atoi's 0.
            for (int step = std::atoi(item.substr(0, dash).c_str());
                 step <= std::atoi(item.substr(dash + 1).c_str()); ++step) {
                steps.insert(step);
            }
        }
    }
    return steps;
}

// The inverse of ParseSteps for steps in ascending order without duplicates: 3, 17, 40, 41, 42
// becomes "3,17,40-42". An empty list gives an empty text.
std::string FormatSteps(const std::vector<int>& steps)
{
    std::string text;
    for (std::size_t i = 0; i < steps.size();) {
        std::size_t j = i;
        // j moves to the last step of the unbroken run that starts at i; a lone step leaves j at i
        // and is written without a dash.
        while (j + 1 < steps.size() && steps[j + 1] == steps[j] + 1) {
            ++j;
        }
        text += (text.empty() ? "" : ",") + std::to_string(steps[i]);
        if (j > i) {
            text += "-" + std::to_string(steps[j]);
        }
        i = j + 1;
    }
    return text;
}

// ---- The steps ----

const std::array<OpInfo, static_cast<std::size_t>(Op::Count)> kOps = {{
    {"store", 6},
    {"recall cut", 5},
    {"recall dissolve", 4},
    {"select", 5},
    {"operation", 6},
    {"undo", 3},
    {"undo enable", 2},
    {"protect", 3},
    {"copy", 2},
    {"reassign", 2},
    {"delete", 2},
    {"rename", 2},
    {"define memo", 2},
    {"tape motion", 6},
    {"build sequence", 2},
    {"stop at next keyframe", 2},
    {"t-bar", 3},
    {"auto time", 2},
    {"continue", 2},
    {"undo edit", 2},
    {"element insert", 6},
    {"element change", 3},
    {"element delete", 3},
    {"element cut or copy", 3},
    {"element paste", 3},
    {"element cursor", 3},
    {"element trigger", 2},
    {"element wait", 2},
    {"element move", 1},
    {"trigger pass", 1},
    {"wait pass", 1},
    {"clipboard across", 1},
    {"copy across", 1},
    {"modify all", 1},
    {"meddle", 2},
    {"satisfy", 2},
    {"source", 4},
    {"key opacity", 3},
    {"bank cut", 2},
    {"bank auto", 2},
    {"browse", 8},
    {"add child", 5},
    {"options set", 4},
    {"name set", 2},
    {"track move", 4},
    {"track copy", 2},
    {"track delete", 2},
    {"edit start", 3},
    {"edit stop", 1},
    {"track data", 3},
    {"subscribe", 2},
    {"insert keyframe", 6},
    {"insert object", 4},
    {"insert loop", 2},
    {"delete object", 3},
    {"clip range", 2},
    {"insert clipboard", 2},
    {"object move", 1},
    {"object modify", 2},
    {"transition modify", 3},
    {"transition modify range", 4},
    {"keyframe modify range", 2},
    {"keyframe update", 2},
    {"cursor", 3},
    {"effect store", 2},
    {"effect recall", 2},
    {"effect keyframe", 2},
    {"effect run", 2},
    {"effect delete", 1},
    {"effect lock", 1},
    {"effect rename", 1},
    {"effect clipboard", 2},
    {"keyframe edit", 2},
    {"effect transfer", 1},
    {"effect transition", 1},
    {"still record", 2},
    {"still load", 2},
    {"still delete", 1},
    {"still key", 1},
    {"application store", 1},
    {"application load", 2},
    {"kill", 2},
    {"clip record", 1},
    {"clip play", 1},
    {"clip rename", 1},
    {"clip delete", 1},
    {"clip transfer", 1},
    {"recorder numbers", 1},
    {"still rename", 1},
    {"still select", 1},
    {"still transfer", 1},
    {"dvx save", 1},
    {"dvx rename", 1},
    {"dvx protect", 1},
    {"dvx file operation", 1},
    {"dvx select", 1},
    {"fields", 12},
    {"restart", 1},
}};

// The steps of a seed. Each step's operation and its random words are fixed here, apart from what the frame
// answers, so that a step left out of a run leaves the others as they were.
std::vector<Step> MakeSteps(unsigned seed, int count)
{
    std::mt19937 random(seed);
    // A weight's index becomes the Op value below, so kOps must keep the order of the enumerators.
    // Fields, with weight 12, comes up about twelve times as often as restart, with 1. A changed
    // weight or a new entry changes what a given seed plays.
    std::vector<int> weights;
    for (const OpInfo& info : kOps) {
        weights.push_back(info.weight);
    }
    std::discrete_distribution<int> pick(weights.begin(), weights.end());
    std::vector<Step> steps(static_cast<std::size_t>(count));
    for (Step& step : steps) {
        step.op = static_cast<Op>(pick(random));
        // All the words are drawn, whether or not the operation uses them, so what an operation
        // reads does not shift the steps after it. Drawing step by step also means that a larger
        // count keeps the earlier steps and adds new ones at the end.
        for (std::uint32_t& word : step.r) {
            word = random();
        }
    }
    return steps;
}

// A step made by hand rather than drawn: words 1 and 2 are set and the others stay 0. Word 2 holds
// one less than the number asked for, so 1 gives 0; fields must be at least 1, as 0 would wrap to
// 4294967295.
Step FieldsStep(int fields)
{
    Step step{Op::Fields, {}};
    step.r[1] = 1;
    step.r[2] = static_cast<std::uint32_t>(fields - 1);
    return step;
}

}  // namespace mixer::show
