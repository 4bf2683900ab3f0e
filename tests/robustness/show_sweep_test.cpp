// Two operators and an edit-list editor build, edit and play shows on one frame, through random runs of
// operations that are each valid where they are sent: registers that hold something, element and track ids
// that the last answers named, effects that are stored. After every step the frame must still be whole: no
// unearned entry in the error log, a read answered within its field, no id in an editor's answer that the
// editor never heard of, an edit that leaves alone what it does not name, a memory held in edit mode that
// keeps the edit's picture, and after a restart every stored file as it was. The sanitizers watch it all.
//
//     FRAME_SHOW_SEED=random FRAME_SHOW_STEPS=20000 build/asan/bin/robustness_tests
//     --gtest_filter='ShowSweep.*'
//
// The run plays in a process of its own, so that a crash is caught too. A failure prints its seed, the step,
// and the shortest run of steps that still fails the same way, with the line that repeats it:
// FRAME_SHOW_KEEP lists the steps to play (others are skipped), FRAME_SHOW_TRACE=1 names every step as it is
// played, and FRAME_SHOW_SHRINK_SECONDS bounds the search for the shortest run (0 skips it).
#include "mixer/core/objects/source_numbers.h"
#include "mixer/devices/aux_panel/aux_cp_protocol.h"
#include "mixer/devices/ram_recorder/channel/ram_rec_channel.h"
#include "mixer/devices/ram_recorder/ram_rec_meta.h"
#include "mixer/recall/edit_lists/editor/atl_editor.h"
#include "mixer/recall/memories/memo_keywords.h"
#include "mixer/recall/memories/memo_state.h"
#include "mixer/recall/memories/object/memo.h"
#include "mixer/recall/sequences/elements/element_kinds.h"
#include "mixer/recall/sequences/elements/track_object_type.h"
#include "mixer/video/keyer/key_keywords.h"
#include "mixer/video/transform/master/te_master.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/task.h"
#include "support/mixer/frame_test.h"
#include "wire/byte_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Plays a seeded run of steps against a frame in a child process and cuts a failing run down to
// few steps. ShowSweep starts this same test program again with its settings in the environment,
// and ShowSweepRun.Steps turns the seed into steps there. Play hands each kept step to Execute,
// which passes it to the helper of its group, and CheckAfterStep follows; the first Find ends the
// run. The child writes its place and its finding to a report file, which Run reads back into an
// Outcome. Shrink calls Run again and again with fewer steps and compares the kinds.
extern char** environ;

namespace mixer {
namespace {

using test::ArgClass;
using test::Bytes;
using test::Message;
using test::Pack;
using test::Target;
using test::TestPanel;
using test::U16;
using test::U32;

// Stands for no id. A TreeNode without a parent carries it, Unheard tells a node from an object by
// it, and Learn passes over it in a cursor's answer instead of looking for it among the known ids.
constexpr std::uint32_t kNone = 0xFFFFFFFF;
// The order matters twice: Bank takes a bank by a step's random word, and BankIndex gives the
// place in m_stored and m_dirty. Another order makes the same seed play on other banks.
constexpr std::uint8_t kBanks[] = {Cd::PP, Cd::ME1, Cd::ME2, Cd::ME3};
// A few registers per bank, so that operators meet on them.
constexpr int kRegisters = 8;

// ---- Settings ----

std::optional<std::string> Environment(const char* name)
{
    const char* text = std::getenv(name);
    // A variable that is set but empty counts as not set, so FRAME_SHOW_KEEP= plays all steps,
    // just as leaving it out does.
    if (text == nullptr || *text == '\0') {
        return std::nullopt;
    }
    return std::string(text);
}

// The fallback stands in only for a variable that is missing or empty. Text that is no number goes
// through atoi and gives 0, so FRAME_SHOW_TRACE=yes leaves the trace off.
int EnvironmentNumber(const char* name, int fallback)
{
    const std::optional<std::string> text = Environment(name);
    return text ? std::atoi(text->c_str()) : fallback;
}

// A fixed seed by default, so that CI repeats its run; "random" for a new one.
unsigned ShowSeed()
{
    const std::optional<std::string> text = Environment("FRAME_SHOW_SEED");
    if (!text) {
        return 2026;
    }
    if (*text == "random") {
        // Each call draws another seed. The sweep therefore calls ShowSeed once for its m_seed and
        // hands the children the number, or a second run would play other steps than the one that
        // failed.
        return std::random_device{}();
    }
    // Base 0 lets the seed be written in decimal or, with 0x in front, in hexadecimal.
    return static_cast<unsigned>(std::strtoul(text->c_str(), nullptr, 0));
}

// "3,17,40-52": the steps to play.
std::set<int> ParseSteps(const std::string& text)
{
    // An empty text leaves the set empty, which Play takes as no restriction, not as nothing to
    // play. The set also sorts the numbers and drops repeated ones, so the order in which the list
    // names the steps has no effect on the run.
    std::set<int> steps;
    std::istringstream list(text);
    for (std::string item; std::getline(list, item, ',');) {
        const std::size_t dash = item.find('-');
        if (dash == std::string::npos) {
            steps.insert(std::atoi(item.c_str()));
        } else {
            // Both ends of a span belong to it: "40-52" gives 13 steps. A span whose end lies
            // below its start gives none.
            for (int step = std::atoi(item.substr(0, dash).c_str());
                 step <= std::atoi(item.substr(dash + 1).c_str()); ++step) {
                steps.insert(step);
            }
        }
    }
    return steps;
}

// The reverse of ParseSteps, for steps in rising order without repeats: 3, 17, 40, 41, 42 become
// "3,17,40-42". Run puts the text in the child's environment and the failure message prints it, so
// what this writes must stay readable to ParseSteps.
std::string FormatSteps(const std::vector<int>& steps)
{
    std::string text;
    for (std::size_t i = 0; i < steps.size();) {
        std::size_t j = i;
        // Moves j to the last step of the unbroken span that begins at i. With 40, 41, 42 it stops
        // at 42, and with a lone 17 it stays at i, so that no dash is written.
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

enum class Op : std::uint8_t
{
    // Memories, on any bank, by either operator.
    Store,
    RecallCut,
    RecallDissolve,
    Select,
    Operation,
    Undo,
    UndoEnable,
    Protect,
    Copy,
    Reassign,
    Delete,
    Rename,
    DefineMemo,
    TapeMotion,
    StopNextKeyframe,
    TBar,
    AutoTime,
    Continue,
    UndoEdit,
    // Sequences through the element keyword.
    ElementInsert,
    ElementChange,
    ElementDelete,
    ElementCutCopy,
    ElementPaste,
    ElementCursor,
    // The banks themselves.
    Source,
    KeyOpacity,
    BankCut,
    BankAuto,
    // The edit-list editor.
    Browse,
    AddChild,
    OptionsSet,
    NameSet,
    TrackMove,
    TrackCopy,
    TrackDelete,
    EditStart,
    EditStop,
    TrackData,
    Subscribe,
    InsertKeyframe,
    InsertObject,
    InsertLoop,
    DeleteObject,
    ClipRange,
    InsertClipboard,
    ObjectModify,
    TransitionModify,
    TransitionModifyRange,
    KeyframeModifyRange,
    KeyframeUpdate,
    Cursor,
    // The transform engine of ME1.
    EffectStore,
    EffectRecall,
    EffectKeyframe,
    EffectRun,
    EffectDelete,
    // The stills of the RAM recorder, on either channel, and keyed on ME1.
    StillRecord,
    StillLoad,
    StillDelete,
    StillKey,
    // Time and life.
    Fields,
    Restart,
    // Not an operation but their number. It sizes kOps, and since MakeSteps draws among the
    // entries of kOps it is not drawn itself.
    Count
};

// What the sweep needs to know of an operation besides its code: the name that begins the step's
// description, and how often it is drawn in relation to the others.
struct OpInfo
{
    const char* name;
    int weight;
};

// An operation's place in Op is its index here, for its name as well as its weight, so an entry
// added to one list must be added at the same place in the other. The weights add up to 189:
// "fields" comes about 12 times in 189 steps and "restart" about once, which makes two or three
// restarts in a run of 500. A changed weight changes the steps of every seed.
constexpr std::array<OpInfo, static_cast<std::size_t>(Op::Count)> kOps = {{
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
    {"tape motion", 3},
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
    {"still record", 2},
    {"still load", 2},
    {"still delete", 1},
    {"still key", 1},
    {"fields", 12},
    {"restart", 1},
}};

// One step of a run, fixed before the run starts. The words are raw 32-bit numbers that the
// helpers reduce with a modulo only when they know what there is to choose from, so the same step
// can land on another register or track when the frame holds other things.
struct Step
{
    Op op = Op::Fields;
    // A word has no fixed meaning over all operations. In the steps that call Operator and Bank,
    // r[0] picks the panel and r[1] the bank; in a tree step r[1] picks the node, and in a
    // timeline step the timeline.
    std::array<std::uint32_t, 8> r{};
};

// The steps of a seed. Each step's operation and its random words are fixed here, apart from what the frame
// answers, so that a step left out of a run leaves the others as they were.
std::vector<Step> MakeSteps(unsigned seed, int count)
{
    // One generator feeds the whole run in order, so a larger count only adds steps at the end:
    // the first 500 steps of a run of 20000 are those of a run of 500 with the same seed. The
    // numbers of std::discrete_distribution are left to the standard library, so a seed repeats
    // its run only with the same one.
    std::mt19937 random(seed);
    std::vector<int> weights;
    for (const OpInfo& info : kOps) {
        weights.push_back(info.weight);
    }
    std::discrete_distribution<int> pick(weights.begin(), weights.end());
    std::vector<Step> steps(static_cast<std::size_t>(count));
    for (Step& step : steps) {
        step.op = static_cast<Op>(pick(random));
        // All eight words are drawn even when the operation uses two. A helper can then start to
        // use another word without moving the random numbers of the steps that follow.
        for (std::uint32_t& word : step.r) {
            word = random();
        }
    }
    return steps;
}

// ---- What the editor knows ----

struct TrackObject
{
    // The id comes from the frame's track data. CheckOutside compares id, type and value together
    // through the defaulted operator==, so an object that was replaced by an equal one with a new
    // id counts as changed.
    std::uint32_t id = 0;
    std::uint8_t type = 0;
    std::uint32_t value = 0;
    bool operator==(const TrackObject&) const = default;
};

// A node as a track record told it. Its track id is looked up together with its tree, so the same
// track id in two trees gives two nodes.
struct TreeNode
{
    std::uint32_t tree = 0;
    std::uint32_t track = 0;
    std::uint32_t parent = kNone;
    std::uint8_t type = 0;
};

// A track of a timeline that the editor has opened, known by the pair of timeline and track.
// TimelineStep chooses its tracks among these.
struct EditTrack
{
    std::uint32_t atl = 0;
    std::uint32_t track = 0;
    std::vector<TrackObject> objects;
};

// A finding: what kind it is (the same kind must fail when the run is shrunk) and what was seen.
struct Finding
{
    // Shrink compares this text for equality, so it must hold nothing that differs from run to
    // run, such as an id or a step number; those belong in the text below.
    std::string kind;
    std::string text;
};

// Entries that a valid operation earns when the frame rightly refuses it where it is sent.
constexpr std::string_view kEarned[] = {
    "Memo is not in operation mode STOP",  // a copy or delete while the memory plays
    "store refused",                       // a store while the memory plays or edits
    "register failed",                     // a register keyword for an empty or protected register
    "no free register",
    "copy can't overwrite register",
    "Can't get file info of register",
    "in CMemo::RenameFile.",  // a rename of a protected register, whose file refuses the writer
    // A define memo that takes a bank's transition without its misc object, or the other way round: the set
    // is mended so that both are in or out, and the mend is logged.
    "TRANSI and ME_MISC not synced.",
};

// The fixture that plays the steps. It holds three panels, two operators and the editor, and a
// record of what the frame has told them, from which later steps take their registers, nodes,
// tracks and objects. The record is only as fresh as the last answer, so the code that changes
// registers marks them with Touched and the code that removes nodes calls ForgetNode.
class ShowSweepRun : public test::FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        m_second = std::make_unique<TestPanel>("127.0.0.21", TestPanel::kControlPanel, "SECOND");
        m_editor = std::make_unique<TestPanel>("127.0.0.22", TestPanel::kControlPanel, "EDITOR");
        // A fresh array holds false, which would mean that the empty lists in m_stored are up to
        // date. Filled with true, the first call of Stored asks the frame.
        m_dirty.fill(true);
    }

    void TearDown() override
    {
        // The panels that SetUp added go first, while the frame that they talk to is still up.
        m_second.reset();
        m_editor.reset();
        FrameTest::TearDown();
    }

public:
    // Plays the steps; the first finding ends the run.
    std::optional<Finding> Play(const std::vector<Step>& steps, const std::set<int>& keep, int trace,
                                const std::function<void(int)>& progress)
    {
        // Kept as a member because Say and Learn need it too: 1 shows the steps, and anything
        // above 1 also shows the bytes of the editor's answers.
        m_trace = trace;
        for (int index = 0; index < static_cast<int>(steps.size()); ++index) {
            // A step that is left out is neither played nor checked and leaves no progress mark,
            // but its index is still counted. Step 17 is therefore the same step in the full run
            // and in a shrunk one.
            if (!keep.empty() && !keep.contains(index)) {
                continue;
            }
            // Told before the step is played, so that a crash or a hang inside the step leaves
            // this index as the last one in the report.
            progress(index);
            m_finding.reset();
            m_description.clear();
            if (trace) {
                std::printf("SHOW STEP %d:", index);
            }
            Execute(steps[static_cast<std::size_t>(index)]);
            if (trace) {
                std::printf("\n");
                std::fflush(stdout);
            }
            // A step that has already found something is not checked further, as the first finding
            // decides the kind and ends the run.
            if (!m_finding) {
                CheckAfterStep();
            }
            if (m_finding) {
                m_finding->text =
                    "step " + std::to_string(index) + " (" + m_description + "): " + m_finding->text;
                return m_finding;
            }
        }
        return std::nullopt;
    }

private:
    // ---- Findings ----

    void Find(const std::string& kind, const std::string& text)
    {
        // Only the first finding of a step is kept. What follows is often a consequence of it, and
        // the kind must stay the same for a shrunk run to be recognised.
        if (!m_finding) {
            m_finding = Finding{kind, text};
        }
    }

    // Adds to the description of the step; a trace shows it at once, so that a crash shows how far it got.
    void Say(const std::string& text)
    {
        // The separator depends on whether the description is still empty, so the text is printed
        // before it is added. A step then reads "SHOW STEP 12: store; bank 1 register 3", on the
        // one line that the sweep later copies into its message.
        if (m_trace) {
            std::printf("%s %s", m_description.empty() ? "" : ";", text.c_str());
            std::fflush(stdout);
        }
        m_description += (m_description.empty() ? "" : "; ") + text;
    }

    static std::string Hex(std::uint32_t value)
    {
        char text[16];
        std::snprintf(text, sizeof text, "%x", value);
        return text;
    }

    // ---- Choices ----

    static std::uint32_t Pick(std::uint32_t word, std::size_t count) { return count == 0 ? 0 : word % count; }

    // An even word gives the first panel and an odd one the second, so each operator sends about
    // half of the steps.
    TestPanel& Operator(const Step& step) { return step.r[0] % 2 == 0 ? *panel : *m_second; }

    static std::uint8_t Bank(const Step& step) { return kBanks[step.r[1] % std::size(kBanks)]; }

    static Target Memo(std::uint8_t bank, MemoKeyword keyword) { return {bank, kMemoCo, keyword}; }

    // A register of the bank that holds something, or -1 when none does; with `any`, now and then one of the
    // few that may be empty.
    int Register(std::uint8_t bank, std::uint32_t word, bool any = false)
    {
        // With any, one word in five goes straight to one of the eight registers, full or empty:
        // word 35 gives 35 / 5 = 7, register 7. The division by 5 takes out the part of the word
        // that made the choice, or only multiples of 5 would reach the modulo.
        if (any && word % 5 == 0) {
            return static_cast<int>((word / 5) % kRegisters);
        }
        const std::vector<int>& stored = Stored(bank);
        if (stored.empty()) {
            // On a bank with nothing stored, a caller that allows empty registers still gets one
            // of the eight. The others get -1 and must stop there, as MemoryStep does for the
            // operations that need a register.
            return any ? static_cast<int>((word / 5) % kRegisters) : -1;
        }
        // Word 36 with registers 1, 4 and 6 stored gives 36 / 5 = 7 and 7 % 3 = 1, hence register
        // 4.
        return stored[(word / 5) % stored.size()];
    }

    // The registers of a bank that hold something, read from the frame only when a step has marked
    // the bank with Touched or a restart has marked them all. The reference points into m_stored,
    // and the next call for the same bank may refill that list, so the callers use it at once.
    const std::vector<int>& Stored(std::uint8_t bank)
    {
        const std::size_t b = BankIndex(bank);
        if (m_dirty[b]) {
            m_stored[b].clear();
            for (int reg = 0; reg < kRegisters; ++reg) {
                const std::vector<Bytes> answers = panel->ReadAll(Memo(bank, MemoKeyword::Dir), reg);
                // A register counts as stored when the second byte of its directory answer is not
                // 0. An answer that is missing or shorter than two bytes counts as empty.
                if (!answers.empty() && answers.front().size() > 1 && answers.front()[1] != 0) {
                    m_stored[b].push_back(reg);
                }
            }
            m_dirty[b] = false;
        }
        return m_stored[b];
    }

    // Looks into the frame's memories instead of asking over a panel, so the search adds no
    // traffic to the run. When several banks are in edit mode the first in the order of kBanks
    // wins; with none the result is kNoBank.
    static std::uint8_t BankInEdit()
    {
        std::uint8_t found = kNoBank;
        Locked([&found] {
            for (const std::uint8_t bank : kBanks) {
                const CMemo* memo = CMemo::GetMemo(bank, kMemoCo);
                if (found == kNoBank && memo != nullptr && memo->State().operationMode == OP_MODE_EDIT) {
                    found = bank;
                }
            }
        });
        return found;
    }

    static int PresetRegister(std::uint8_t bank)
    {
        int reg = -1;
        Locked([bank, &reg] {
            if (const CMemo* memo = CMemo::GetMemo(bank, kMemoCo)) {
                reg = memo->State().prstRegisterIndex;
            }
        });
        // The sweep follows only registers 0 to 7, so a preset beyond them gives -1 like a bank
        // without a memory. The callers then leave it out or say that nothing is stored.
        return reg < kRegisters ? reg : -1;
    }

    static std::size_t BankIndex(std::uint8_t bank)
    {
        // The bank must be one of kBanks. For another one the search ends at 4, one past the last
        // place of m_stored and m_dirty.
        return static_cast<std::size_t>(std::ranges::find(kBanks, bank) - std::begin(kBanks));
    }

    // To be called after an operation that may fill, empty or move registers of the bank. Without
    // it Register goes on choosing from the old list and the steps name registers that are no
    // longer there.
    void Touched(std::uint8_t bank) { m_dirty[BankIndex(bank)] = true; }

    void TouchedAll() { m_dirty.fill(true); }

    // ---- Reads ----

    int ReadByte(const Target& target)
    {
        const std::vector<Bytes> answers = panel->ReadAll(target);
        // No answer gives -1, which no byte can be, so it is not taken for an answer of 0.
        return answers.empty() || answers.front().empty() ? -1 : answers.front().front();
    }

    int OperationMode(std::uint8_t bank) { return ReadByte(Memo(bank, MemoKeyword::Operation)); }

    // What an operator sees of a bank: its buses, the first keyer's opacity, how far its transition is.
    Bytes BankPicture(std::uint8_t bank)
    {
        Bytes picture;
        for (const Target& target : {Target{bank, BankCo::Crossbar, 1}, Target{bank, BankCo::Crossbar, 2},
                                     Target{bank, BankCo::Key1, 0x0d}}) {
            const std::vector<Bytes> answers = panel->ReadAll(target);
            if (!answers.empty()) {
                picture.insert(picture.end(), answers.front().begin(), answers.front().end());
            }
            // Ends the part of each target, with or without an answer. A read that went unanswered
            // then still has its place, and the bytes of one target cannot pass for those of the
            // next when two pictures are compared.
            picture.push_back(0xEE);
        }
        return picture;
    }

    bool TransitionRuns(std::uint8_t bank)
    {
        const std::vector<Bytes> answers = panel->ReadAll(Target{bank, BankCo::Transi, 0x0d});
        // A read without an answer counts as a transition that does not run; any answer other than
        // two zero bytes counts as one that does. MemoryStep asks this before and after an
        // operation, since a running transition changes the picture by itself.
        return !answers.empty() && answers.front() != Bytes{0, 0};
    }

    // ---- The steps ----

    void Execute(const Step& step)
    {
        // Said first, so that a trace names the operation even when the step crashes before it has
        // chosen a bank or a track.
        Say(kOps[static_cast<std::size_t>(step.op)].name);
        // Sorts the operations into the helpers by what they act on. There is no default on
        // purpose of the list: a new operation needs a case here and another in its helper's own
        // switch, and a compiler that warns of unhandled enumerators points to one left out here.
        switch (step.op) {
        case Op::Store:
        case Op::RecallCut:
        case Op::RecallDissolve:
        case Op::Select:
        case Op::Operation:
        case Op::Undo:
        case Op::UndoEnable:
        case Op::Protect:
        case Op::Copy:
        case Op::Reassign:
        case Op::Delete:
        case Op::Rename:
        case Op::DefineMemo:
        case Op::TapeMotion:
        case Op::StopNextKeyframe:
        case Op::TBar:
        case Op::AutoTime:
        case Op::Continue:
        case Op::UndoEdit:
            MemoryStep(step);
            break;
        case Op::ElementInsert:
        case Op::ElementChange:
        case Op::ElementDelete:
        case Op::ElementCutCopy:
        case Op::ElementPaste:
        case Op::ElementCursor:
            ElementStep(step);
            break;
        case Op::Source:
        case Op::KeyOpacity:
        case Op::BankCut:
        case Op::BankAuto:
            BankStep(step);
            break;
        case Op::Browse:
        case Op::AddChild:
        case Op::OptionsSet:
        case Op::NameSet:
        case Op::TrackMove:
        case Op::TrackCopy:
        case Op::TrackDelete:
            TreeStep(step);
            break;
        case Op::EditStart:
        case Op::EditStop:
        case Op::TrackData:
        case Op::Subscribe:
        case Op::InsertKeyframe:
        case Op::InsertObject:
        case Op::InsertLoop:
        case Op::DeleteObject:
        case Op::ClipRange:
        case Op::InsertClipboard:
        case Op::ObjectModify:
        case Op::TransitionModify:
        case Op::TransitionModifyRange:
        case Op::KeyframeModifyRange:
        case Op::KeyframeUpdate:
        case Op::Cursor:
            TimelineStep(step);
            break;
        case Op::EffectStore:
        case Op::EffectRecall:
        case Op::EffectKeyframe:
        case Op::EffectRun:
        case Op::EffectDelete:
            EffectStep(step);
            break;
        case Op::StillRecord:
        case Op::StillLoad:
        case Op::StillDelete:
        case Op::StillKey:
            StillStep(step);
            break;
        case Op::Fields: {
            // One step in sixteen runs 100 to 299 fields, long enough for dissolves and sequences
            // of the lengths used here to move on; the others run 1 to 20, which leaves them under
            // way when the next step comes.
            const int fields = step.r[1] % 16 == 0 ? 100 + static_cast<int>(step.r[2] % 200)
                                                   : 1 + static_cast<int>(step.r[2] % 20);
            Say(std::to_string(fields));
            RunFields(fields);
            break;
        }
        case Op::Restart:
            RestartStep(step);
            break;
        case Op::Count:
            break;
        }
    }

    void MemoryStep(const Step& step)
    {
        TestPanel& who = Operator(step);
        // Half of the time an operator turns to a bank whose memory the other one is editing.
        const bool meets = step.op == Op::Undo || step.op == Op::Protect || step.op == Op::Select ||
                           step.op == Op::RecallCut || step.op == Op::Rename;
        const std::uint8_t editing = meets && step.r[6] % 2 == 0 ? BankInEdit() : kNoBank;
        const std::uint8_t bank = editing != kNoBank ? editing : Bank(step);
        const bool any = step.op == Op::Store || step.op == Op::Select;
        // A store or a select may go to an empty register. The other operations take one that
        // holds something, or -1 when the bank has none; those that need no register go on with -1
        // and simply do not use it.
        int reg = Register(bank, step.r[2], any);
        // Operators meet on the register that a memory has on preset, which it may be editing or playing.
        if ((step.op == Op::Protect || step.op == Op::Rename) && step.r[5] % 2 == 0) {
            // This replaces the register chosen above and can be -1, when the preset lies beyond
            // the registers that the sweep follows. The check for operations that need a register
            // therefore has to stay below it.
            reg = PresetRegister(bank);
        }
        Say("bank " + std::to_string(bank) + " register " + std::to_string(reg));
        const bool needsRegister = step.op == Op::RecallCut || step.op == Op::RecallDissolve ||
                                   step.op == Op::Protect || step.op == Op::Copy || step.op == Op::Reassign ||
                                   step.op == Op::Delete || step.op == Op::Rename;
        if (needsRegister && reg < 0) {
            Say("nothing stored");
            return;
        }
        // A memory that stays in edit mode through a select, a recall or an undo keeps the edit's picture:
        // those are refused while the edit cannot be left.
        const bool guarded = step.op == Op::Select || step.op == Op::RecallCut || step.op == Op::Undo;
        // A picture is compared only if the memory is in edit mode and no transition runs, both
        // now and after the operation. In the other cases the picture may rightly change.
        const bool held = guarded && OperationMode(bank) == OP_MODE_EDIT && !TransitionRuns(bank);
        // The files and the preset are read before the operation is sent. Read afterwards, a
        // register written by mistake would look as if it had been so all along, and the preset
        // that an edit has just left would be missing from the named ones.
        const std::map<std::string, std::string> registersBefore = RegisterFiles();
        const int presetBefore = PresetRegister(bank);
        const Bytes before = held ? BankPicture(bank) : Bytes{};

        switch (step.op) {
        case Op::Store:
            who.Event(Memo(bank, MemoKeyword::StoreSnapshot), reg, 0xFE, 0xFF);
            Touched(bank);
            break;
        case Op::RecallCut:
            who.Event(Memo(bank, MemoKeyword::RecallSnapshot), reg, 0xFE, 0xFF);
            break;
        case Op::RecallDissolve:
            // Three settings make the dissolve: the register is selected, the rate of 0 to 29
            // frames is set, and only then is the memory told to run. Started earlier it would run
            // with the register or the rate of an earlier step.
            who.Set(Memo(bank, MemoKeyword::Select), 1, reg);
            who.Set(Memo(bank, MemoKeyword::AutoTime), U16(static_cast<int>(step.r[3] % 30)));
            who.Set(Memo(bank, MemoKeyword::Operation), OP_MODE_AUTO);
            break;
        case Op::Select:
            who.Set(Memo(bank, MemoKeyword::Select), static_cast<int>(step.r[3] % 2), reg);
            break;
        case Op::Operation: {
            // Stop and edit stand twice among the nine, so each is drawn twice as often as another
            // mode. Runs need many entries into edit mode, since ElementStep does nothing without
            // it, and as many ways out of it.
            constexpr int kModes[] = {OP_MODE_STOP, OP_MODE_STOP,   OP_MODE_CUT,
                                      OP_MODE_AUTO, OP_MODE_CANCEL, OP_MODE_EDIT,
                                      OP_MODE_EDIT, OP_MODE_FADE,   OP_MODE_CUT_THROUGH};
            const int mode = kModes[step.r[3] % std::size(kModes)];
            Say("mode " + std::to_string(mode));
            who.Set(Memo(bank, MemoKeyword::Operation), mode);
            // A change of mode can end an edit, which writes the register on preset, so the bank's
            // list is read again.
            Touched(bank);
            break;
        }
        case Op::Undo:
            who.Event(Memo(bank, MemoKeyword::Undo));
            break;
        case Op::UndoEnable:
            who.Set(Memo(bank, MemoKeyword::UndoEnable), static_cast<int>(step.r[3] % 3 != 0));
            break;
        case Op::Protect:
            who.Set(Memo(bank, MemoKeyword::DeleteProtect), reg, static_cast<int>(step.r[3] % 2));
            Touched(bank);
            break;
        case Op::Copy:
            who.Event(Memo(bank, MemoKeyword::Copy), reg, static_cast<int>(step.r[3] % kRegisters));
            Touched(bank);
            break;
        case Op::Reassign:
            who.Event(Memo(bank, MemoKeyword::Reassign), reg, static_cast<int>(step.r[3] % kRegisters));
            Touched(bank);
            break;
        case Op::Delete:
            who.Event(Memo(bank, MemoKeyword::Delete), reg);
            Touched(bank);
            break;
        case Op::Rename:
            who.Event(Memo(bank, MemoKeyword::Rename), reg, "SHOW" + std::to_string(step.r[3] % 100));
            break;
        case Op::DefineMemo: {
            const std::uint8_t co =
                step.r[3] % 3 == 0 ? 0xFF : static_cast<std::uint8_t>(1 + step.r[3] % 0x30);
            who.Set(Memo(bank, MemoKeyword::DefineMemo), bank, co, static_cast<int>(step.r[4] % 4 != 0));
            break;
        }
        case Op::TapeMotion: {
            // The value 1 stands twice and so is drawn in two of five steps.
            constexpr int kMotions[] = {0x00, 0x01, 0x01, 0x02, 0x0f};
            const int motion = kMotions[step.r[3] % std::size(kMotions)];
            Say("motion " + std::to_string(motion));
            who.Set(Target{bank, kMemoCo, 65}, motion);
            break;
        }
        case Op::StopNextKeyframe:
            who.Set(Memo(bank, MemoKeyword::StopNextKFrame), static_cast<int>(step.r[3] % 2));
            break;
        case Op::TBar:
            // The modulo keeps the value at 0 to 32767, which a signed 16-bit number holds without
            // turning negative.
            who.Set(Memo(bank, MemoKeyword::TBar), test::I16(static_cast<int>(step.r[3] % 0x8000)));
            break;
        case Op::AutoTime:
            who.Set(Memo(bank, MemoKeyword::AutoTime), U16(static_cast<int>(step.r[3] % 40)));
            break;
        case Op::Continue:
            who.Set(Memo(bank, MemoKeyword::Pause), 0);
            break;
        case Op::UndoEdit:
            who.Event(Memo(bank, MemoKeyword::UndoEdit));
            Touched(bank);
            break;
        default:
            break;
        }
        // The operation gets one field to take effect before the mode, the picture and the files
        // are looked at.
        RunFields(1);
        // The mode is read again because the operation may have left the edit, and then a new
        // picture is right. Only a memory that was in edit mode before and still is must show the
        // same bytes.
        if (held && OperationMode(bank) == OP_MODE_EDIT && !TransitionRuns(bank) &&
            BankPicture(bank) != before) {
            Find("edit picture", "the bank's picture changed while its memory stayed in edit mode");
        }
        // A memory's keyword writes the registers of its own memory only: the one it names, the one it copies
        // or moves to, and the one on preset that an edit ends on. An undo of a store brings back whichever
        // the store replaced.
        std::set<std::string> named;
        if (reg >= 0) {
            named.insert(RegisterFile(bank, reg));
        }
        if (step.op == Op::Copy || step.op == Op::Reassign) {
            named.insert(RegisterFile(bank, static_cast<int>(step.r[3] % kRegisters)));
        }
        if (const int preset = PresetRegister(bank); preset >= 0) {
            named.insert(RegisterFile(bank, preset));
        }
        if (presetBefore >= 0) {
            named.insert(RegisterFile(bank, presetBefore));
        }
        // An undo of an edit may bring back a register that this step cannot know of, so its files
        // are not compared at all.
        if (step.op != Op::UndoEdit) {
            CheckRegistersOutside(registersBefore, named);
        }
    }

    std::string RegisterFile(std::uint8_t bank, int reg) const
    {
        std::string folder;
        Locked([bank, &folder] {
            if (const CMemo* memo = CMemo::GetMemo(bank, kMemoCo)) {
                folder = memo->GetPathName();
            }
        });
        // The folder comes from the memory itself, so the check follows wherever the frame keeps
        // the bank's registers. The full path is the key by which the named registers and the
        // files on disk are matched.
        return Root() + folder + "/reg." + std::to_string(reg);
    }

    // Every register file of the banks' memories, by its host path.
    std::map<std::string, std::string> RegisterFiles() const
    {
        std::map<std::string, std::string> files;
        for (const std::uint8_t bank : kBanks) {
            for (int reg = 0; reg < kRegisters; ++reg) {
                const std::string path = RegisterFile(bank, reg);
                std::ifstream stream(path, std::ios::binary);
                // A register without a file gets no entry at all, so a file that appears or goes
                // away can be told from one that is empty.
                if (stream) {
                    std::ostringstream bytes;
                    bytes << stream.rdbuf();
                    files[path] = bytes.str();
                }
            }
        }
        return files;
    }

    void CheckRegistersOutside(const std::map<std::string, std::string>& before,
                               const std::set<std::string>& named)
    {
        // Reads all files again and compares both ways: a file that was there must still hold the
        // same bytes, and a file that is new must be one of the named. The finding prints the path
        // without the root, which may differ between runs.
        const std::map<std::string, std::string> after = RegisterFiles();
        for (const auto& [path, bytes] : before) {
            const auto found = after.find(path);
            if (!named.contains(path) && (found == after.end() || found->second != bytes)) {
                Find("outside the operation",
                     path.substr(Root().size()) + " changed, which the step did not name");
            }
        }
        for (const auto& [path, bytes] : after) {
            if (!named.contains(path) && !before.contains(path)) {
                Find("outside the operation",
                     path.substr(Root().size()) + " appeared, which the step did not name");
            }
        }
    }

    // The element keyword, on a bank's memory in edit mode or entering it.
    void ElementStep(const Step& step)
    {
        TestPanel& who = Operator(step);
        const std::uint8_t bank = Bank(step);
        const Target element = Memo(bank, MemoKeyword::SequenceObject);
        const std::vector<Bytes> total = who.ReadAll(Memo(bank, MemoKeyword::TotalObjects));
        // The count comes as two bytes with the low one first: 5 and 1 make 5 + 256 = 261. An
        // answer shorter than that counts as no elements.
        const int count =
            total.empty() || total.front().size() < 2 ? 0 : total.front()[0] | total.front()[1] << 8;
        // Elements are edited only in edit mode, and with fewer than two of them there is nothing
        // to work on. The step then ends without sending anything, and the general checks still
        // follow.
        if (OperationMode(bank) != OP_MODE_EDIT || count < 2) {
            Say("bank " + std::to_string(bank) + " not in edit");
            return;
        }
        const auto index = static_cast<std::uint16_t>(step.r[2] % static_cast<std::uint32_t>(count));
        Say("bank " + std::to_string(bank) + " element " + std::to_string(index) + " of " +
            std::to_string(count));
        switch (step.op) {
        case Op::ElementInsert:
        case Op::ElementChange: {
            const int operation =
                step.op == Op::ElementChange ? (step.r[3] % 2 == 0 ? 4 : 2) : (step.r[3] % 2 == 0 ? 1 : 8);
            const Bytes fields = ElementFields(bank, step);
            // ElementFields puts the kind in the first byte of whatever it returns, and this line
            // counts on that.
            Say("operation " + std::to_string(operation) + " kind " + std::to_string(fields.front()));
            who.Event(element, index, operation, fields);
            break;
        }
        case Op::ElementDelete:
            who.Event(element, index, 3);
            break;
        case Op::ElementCutCopy:
            who.Event(element, index, step.r[3] % 2 == 0 ? 5 : 6, static_cast<int>(step.r[4] % 3));
            break;
        case Op::ElementPaste:
            who.Event(element, index, step.r[3] % 2 == 0 ? 7 : 9, static_cast<int>(step.r[4] % 3));
            break;
        case Op::ElementCursor:
            who.Set(Memo(bank, MemoKeyword::CursorIndex), index);
            break;
        default:
            break;
        }
        RunFields(1);
        // Marked for every element operation, even one that the frame may refuse: an extra read
        // costs little, while a list out of date would lead later steps astray.
        Touched(bank);
    }

    // An element of a kind that a panel inserts, with fields that fit it.
    Bytes ElementFields(std::uint8_t bank, const Step& step)
    {
        // Durations run from 0 to 29 frames, so elements that take no time at all occur as well.
        const std::uint32_t frames = step.r[5] % 30;
        // Ten equal chances: three for a keyframe and one for each of the other seven kinds, the
        // last of them under default.
        switch (step.r[4] % 10) {
        case 0:
        case 1:
        case 2:
            return Pack(SeqObjKind::Keyframe, U32(frames), U16(0));
        case 3:
            return Pack(SeqObjKind::WaitTime, U32(frames));
        case 4:
            return Pack(SeqObjKind::WaitUser);
        case 5:
            return Pack(SeqObjKind::LoopBegin, static_cast<int>(1 + step.r[5] % 3));
        case 6:
            return Pack(SeqObjKind::TransitionLinear, U32(frames));
        case 7:
            return Pack(SeqObjKind::TransitionSLinear, U32(frames));
        case 8:
            // The register may be empty, and as it is of the same bank it may even be the one that
            // is being edited. A sequence that names a missing register, or itself, is thus part
            // of the run. The next case works alike.
            return Pack(SeqObjKind::ExternSnapshot, U32(frames), U16(Register(bank, step.r[6], true)));
        default:
            return Pack(SeqObjKind::ExternSequence, U32(frames), U16(Register(bank, step.r[6], true)));
        }
    }

    void BankStep(const Step& step)
    {
        TestPanel& who = Operator(step);
        const std::uint8_t bank = Bank(step);
        Say("bank " + std::to_string(bank));
        switch (step.op) {
        case Op::Source:
            who.Set(Target{bank, BankCo::Crossbar, 1 + static_cast<int>(step.r[2] % 2)},
                    _TVideoInputNumber{static_cast<std::uint8_t>(1 + step.r[3] % 8)});
            break;
        case Op::KeyOpacity:
            who.Set(Target{bank, BankCo::Key1, 0x0d}, test::I16(static_cast<int>(step.r[3] % 4096)));
            break;
        case Op::BankCut:
            who.Event(Target{bank, BankCo::Transi, 6}, 0);
            break;
        case Op::BankAuto:
            who.Event(Target{bank, BankCo::Transi, 5}, 0);
            break;
        default:
            break;
        }
        RunFields(1);
    }

    // ---- The editor ----

    // Sends a request and gathers what the editor answers it, checking the ids of the answers.
    std::vector<Message> Request(ArgClass argClass, AtlEditorKeyword keyword, const Bytes& arguments)
    {
        // Drops what the editor heard before, so that the messages read below came after this
        // request was sent. Changes that the frame reported on its own in earlier fields are not
        // taken for answers.
        m_editor->Forget();
        m_editor->SendRun({{argClass, Target{kAtlEditorAddress, keyword}, arguments}});
        RunFields(1);
        std::vector<Message> answers;
        for (const Message& message : m_editor->Heard()) {
            if (message.argClass == ArgClass::Answer && message.target.cd == kAtlEditorAddress.cd &&
                message.target.co == kAtlEditorAddress.co) {
                answers.push_back(message);
            }
        }
        m_editor->Forget();
        // Learn works on the gathered copy, not on the panel's list, because checking the unheard
        // ids sends further requests that clear that list.
        Learn(answers);
        // VerifyUnheard sends requests of its own through this method. Without the flag each of
        // them could start another round of checks inside the first.
        if (!m_verifying) {
            VerifyUnheard();
        }
        return answers;
    }

    // An id that the editor has not heard of must name something that is there: a node that the tree
    // reports, or an object of the track's data.
    struct Unheard
    {
        std::uint32_t tree;
        std::uint32_t track;  // of an object
        std::uint32_t id;
        const char* what;
    };

    void VerifyUnheard()
    {
        m_verifying = true;
        // The list is taken out and left empty before the loop, because the requests in the loop
        // run Learn, which may add to it. Ids added that way wait for the next request made
        // outside a check.
        for (const Unheard& unheard : std::exchange(m_unheard, {})) {
            bool there = false;
            // A node is asked for by its tree and its id. An object can only be found in the data
            // of its track, so there the whole track is read.
            if (unheard.track == kNone) {
                const std::vector<Message> answers =
                    Request(ArgClass::Read, AtlEditorKeyword::TrackParentRequest,
                            Pack(U32(unheard.tree), U32(unheard.id)));
                there = std::ranges::any_of(answers, [&unheard](const Message& answer) {
                    ByteReader reader(answer.value);
                    // A track record begins with the tree's id in 4 bytes and a number of 2 bytes.
                    // Skipping 6 leads to the track's own id, at the same place from which Learn
                    // reads it.
                    reader.Skip(6);
                    return answer.target.keyword ==
                               static_cast<std::uint8_t>(AtlEditorKeyword::TrackResponse) &&
                           reader.U32() == unheard.id;
                });
            } else {
                const std::optional<std::vector<TrackObject>> objects =
                    ReadTrack(unheard.tree, unheard.track);
                there = objects && std::ranges::any_of(*objects, [&unheard](const TrackObject& object) {
                            return object.id == unheard.id;
                        });
            }
            if (!there) {
                Find("editor id", std::string(unheard.what) + " " + Hex(unheard.id) + " in tree " +
                                      Hex(unheard.tree) + " names nothing there");
            }
        }
        m_verifying = false;
    }

    // Takes in what the answers tell, and finds ids in them that name nothing the editor has heard of.
    void Learn(const std::vector<Message>& answers)
    {
        std::set<std::uint32_t> toldNow;
        for (const Message& answer : answers) {
            if (m_trace > 1) {
                std::string bytes;
                for (const std::uint8_t byte : answer.value) {
                    bytes += " " + Hex(byte);
                }
                std::printf("\n  answer %d:%s\n", answer.target.keyword, bytes.c_str());
            }
            ByteReader reader(answer.value);
            switch (static_cast<AtlEditorKeyword>(answer.target.keyword)) {
            case AtlEditorKeyword::AtlEdit: {
                const std::uint32_t atl = reader.U32();
                // Edit starts are the only source of m_atls, so every timeline in that list was
                // opened by this editor. Being told as well, its id may stand in later answers
                // without a finding.
                m_told.insert(atl);
                m_atls.push_back(atl);
                break;
            }
            case AtlEditorKeyword::TrackResponse: {
                const std::uint32_t tree = reader.U32();
                reader.U16();
                const std::uint32_t track = reader.U32();
                const std::uint32_t parent = reader.U32();
                reader.U16();
                const std::uint8_t type = reader.U8();
                if (!reader.Ok()) {
                    Find("editor answer", "a track record too short");
                    break;
                }
                // A record may name a tree that was not told before only when it is that tree's
                // root: the track is the tree itself and has no parent. That is how a first look
                // at the roots brings in new trees.
                if (!m_told.contains(tree) && !(tree == track && parent == kNone)) {
                    Find("editor id", "a track record of tree " + Hex(tree) + ", which no answer named");
                }
                if (parent != kNone && !m_told.contains(parent) && !toldNow.contains(parent)) {
                    // An unknown parent is not yet a finding, since its own record may simply not
                    // have been read. It is set aside and asked for once the answers are taken in.
                    m_unheard.push_back({tree, kNone, parent, "a track record's parent"});
                }
                m_told.insert(tree);
                m_told.insert(track);
                toldNow.insert(track);
                if (tree == track && parent == kNone && std::ranges::find(m_roots, tree) == m_roots.end()) {
                    m_roots.push_back(tree);
                }
                AddNode({tree, track, parent, type});
                break;
            }
            case AtlEditorKeyword::TrackData: {
                const std::uint32_t atl = reader.U32();
                const int responses = reader.U16();
                if (atl != kNone && !m_told.contains(atl)) {
                    Find("editor id", "track data of timeline " + Hex(atl) + ", which no answer named");
                }
                // The loop ends at the count or at the end of the bytes, whichever comes first, so
                // a count that is too large does not keep it going.
                for (int n = 0; n < responses && reader.Remaining() > 0; ++n) {
                    const std::uint32_t track = reader.U32();
                    reader.U32();
                    const int objects = reader.U16();
                    std::vector<TrackObject> list;
                    // Each object takes 9 bytes: an id of 4, a type of 1 and a value of 4. The
                    // loop stops as soon as the reader has run past the end.
                    for (int i = 0; i < objects && reader.Ok(); ++i) {
                        TrackObject object;
                        object.id = reader.U32();
                        object.type = reader.U8();
                        object.value = reader.U32();
                        list.push_back(object);
                        toldNow.insert(object.id);
                        m_told.insert(object.id);
                    }
                    m_told.insert(track);
                    toldNow.insert(track);
                    // Only a list that was read to its end is stored. ReadTrack, which removed the
                    // old one before it asked, then reports no data instead of half a track.
                    if (reader.Ok()) {
                        m_lastData[{atl, track}] = list;
                        // Data may also come for a timeline that is not open here. Its objects are
                        // kept for ReadTrack, but its tracks are not offered to TimelineStep.
                        if (std::ranges::find(m_atls, atl) != m_atls.end()) {
                            AddTrack(atl, track);
                        }
                    }
                }
                break;
            }
            // A cursor names a timeline, a track and an object. An unknown timeline is a finding
            // at once, as there is nothing to ask about it; an unknown track or object is first
            // looked up in the frame.
            case AtlEditorKeyword::AtlCursor: {
                const std::uint32_t atl = reader.U32();
                const std::uint32_t track = reader.U32();
                const std::uint32_t object = reader.U32();
                if (atl != kNone && !m_told.contains(atl)) {
                    Find("editor id", "a cursor of timeline " + Hex(atl) + ", which no answer named");
                }
                if (track != kNone && !m_told.contains(track) && !toldNow.contains(track)) {
                    m_unheard.push_back({atl, kNone, track, "a cursor's track"});
                }
                if (object != kNone && !m_told.contains(object) && !toldNow.contains(object)) {
                    m_unheard.push_back({atl, track, object, "a cursor's object"});
                }
                break;
            }
            default:
                break;
            }
        }
    }

    void AddNode(const TreeNode& node)
    {
        const auto same = [&node](const TreeNode& known) {
            return known.tree == node.tree && known.track == node.track;
        };
        const auto at = std::ranges::find_if(m_nodes, same);
        if (at == m_nodes.end()) {
            // Bounds the list in a long run, where each copied track can bring many nodes. Beyond
            // 4000 new nodes are passed over, while known ones are still brought up to date.
            if (m_nodes.size() < 4000) {
                m_nodes.push_back(node);
            }
        } else if (node.parent != kNone) {
            at->parent = node.parent;
            at->type = node.type;
        }
    }

    // Forgets a node and what lies below it.
    void ForgetNode(std::uint32_t tree, std::uint32_t track)
    {
        std::set<std::uint32_t> gone{track};
        // The nodes stand in the order in which they were heard, so a child can come before its
        // parent, and one pass may miss it. With C below B below A, listed in that order,
        // forgetting A takes B in the first pass and C in the second; the third finds nothing more
        // and ends the loop.
        for (bool more = true; more;) {
            more = false;
            for (const TreeNode& node : m_nodes) {
                if (node.tree == tree && gone.contains(node.parent) && !gone.contains(node.track)) {
                    gone.insert(node.track);
                    more = true;
                }
            }
        }
        // Only the list to choose from gets shorter. The ids stay in m_told, so a later answer
        // that still mentions one of them is not a finding.
        std::erase_if(m_nodes,
                      [&](const TreeNode& node) { return node.tree == tree && gone.contains(node.track); });
    }

    void AddTrack(std::uint32_t atl, std::uint32_t track)
    {
        const auto at = std::ranges::find_if(
            m_tracks, [&](const EditTrack& known) { return known.atl == atl && known.track == track; });
        if (at == m_tracks.end()) {
            m_tracks.push_back({atl, track, {}});
        }
    }

    void TreeStep(const Step& step)
    {
        // Without roots there is nothing to choose from, so whatever the operation was, the step
        // asks for the roots. One step in fifty does so even when they are known, which brings
        // trees that are new since then.
        if (m_roots.empty() || step.r[1] % 50 == 0) {
            Say("the roots");
            Request(ArgClass::Read, AtlEditorKeyword::TrackRequest, Pack(U32(kNone), U16(1), U32(kNone)));
            return;
        }
        // Moves and deletes can empty the list while the roots are still known. Such steps do
        // nothing until the roots are asked for again or a timeline is opened.
        if (m_nodes.empty()) {
            return;
        }
        // Copies, not references: Request lets Learn add to m_nodes, which can move its elements,
        // and ForgetNode removes some of them.
        const TreeNode node = m_nodes[Pick(step.r[1], m_nodes.size())];
        const TreeNode other = m_nodes[Pick(step.r[2], m_nodes.size())];
        Say("tree " + Hex(node.tree) + " track " + Hex(node.track));
        switch (step.op) {
        case Op::Browse:
            Request(ArgClass::Read, AtlEditorKeyword::TrackRequest,
                    Pack(U32(node.tree), U16(1), U32(node.track)));
            break;
        case Op::AddChild: {
            // Often the source is the parent itself, or a node of the parent's own tree.
            const TreeNode source = step.r[3] % 3 == 0 ? node : other;
            const int share = static_cast<int>(step.r[4] % 2);
            Say("source " + Hex(source.tree) + "/" + Hex(source.track) + " share " + std::to_string(share));
            const std::string name = "N" + std::to_string(step.r[5] % 1000);
            // One child in eight is made without a source, with kNone in both places of it.
            if (step.r[6] % 8 == 0) {
                Say("a plain child");
                Request(ArgClass::Absolute, AtlEditorKeyword::TrackAddChild,
                        Pack(U32(node.tree), U32(node.track), name, U32(kNone), U32(kNone), 0));
            } else {
                Request(
                    ArgClass::Absolute, AtlEditorKeyword::TrackAddChild,
                    Pack(U32(node.tree), U32(node.track), name, U32(source.tree), U32(source.track), share));
            }
            break;
        }
        case Op::OptionsSet:
            Request(
                ArgClass::Absolute, AtlEditorKeyword::TrackOptionsSet,
                Pack(U32(node.tree), U16(6), U16(1), U32(node.track), U16(static_cast<int>(step.r[3] & 6))));
            break;
        case Op::NameSet:
            Request(ArgClass::Absolute, AtlEditorKeyword::TrackNameSet,
                    Pack(U32(node.tree), U16(1), U32(node.track), "R" + std::to_string(step.r[3] % 100)));
            break;
        case Op::TrackMove: {
            // Three moves in four stay within the node's tree; the fourth goes to any node, which
            // may also lie there. The destination can be the node itself or one below it, a move
            // that the frame has to answer with an error or carry out whole.
            const TreeNode destination = step.r[3] % 4 == 0 ? other : SameTree(node, step.r[4]);
            Say("to " + Hex(destination.tree) + "/" + Hex(destination.track));
            const std::vector<Message> answers =
                Request(ArgClass::Absolute, AtlEditorKeyword::TrackMove,
                        Pack(U32(node.tree), U32(node.track), U32(destination.tree), U32(destination.track)));
            // The node has left its old place, so it and all below it are forgotten there. This
            // comes after Request has learned from the answers, so a record that they held of the
            // same node goes as well, until a browse names it again.
            if (!HasError(answers)) {
                ForgetNode(node.tree, node.track);
            }
            break;
        }
        case Op::TrackCopy: {
            const TreeNode destination = SameTree(node, step.r[4]);
            Say("to " + Hex(destination.track));
            Request(ArgClass::Absolute, AtlEditorKeyword::TrackCopy,
                    Pack(U32(node.tree), U32(node.track), U32(destination.track)));
            break;
        }
        case Op::TrackDelete: {
            const std::vector<Message> answers = Request(ArgClass::Absolute, AtlEditorKeyword::TrackDelete,
                                                         Pack(U32(node.tree), U32(node.track)));
            if (!HasError(answers)) {
                ForgetNode(node.tree, node.track);
            }
            break;
        }
        default:
            break;
        }
    }

    TreeNode SameTree(const TreeNode& node, std::uint32_t word) const
    {
        std::vector<TreeNode> same;
        std::ranges::copy_if(m_nodes, std::back_inserter(same),
                             [&node](const TreeNode& known) { return known.tree == node.tree; });
        // The node itself is among those found, so it can be its own destination. It is also the
        // result when nothing is found.
        return same.empty() ? node : same[Pick(word, same.size())];
    }

    static bool HasError(const std::vector<Message>& answers)
    {
        // No answer at all counts as no error. After a move or a delete the node is then
        // forgotten, and a browse brings it back if it is still there.
        return std::ranges::any_of(answers, [](const Message& answer) {
            return answer.target.keyword == static_cast<std::uint8_t>(AtlEditorKeyword::Error);
        });
    }

    // The objects of a track as the editor reads them now.
    std::optional<std::vector<TrackObject>> ReadTrack(std::uint32_t atl, std::uint32_t track)
    {
        // Removes the data of an earlier read first, so that a frame that does not answer gives no
        // result instead of the old objects. TimelineStep also calls this with kNone as the track,
        // and there what counts is the tracks that Learn adds on the way, not the result.
        m_lastData.erase({atl, track});
        Request(ArgClass::Read, AtlEditorKeyword::TrackDataRequest,
                Pack(U32(atl), 0, U32(kNone), U32(kNone), U32(kNone), U32(kNone), U16(1), U32(track)));
        const auto found = m_lastData.find({atl, track});
        if (found == m_lastData.end()) {
            return std::nullopt;
        }
        return found->second;
    }

    void TimelineStep(const Step& step)
    {
        // With no open timeline, every timeline operation becomes an edit start. Early steps and
        // those after a restart are thus put to use instead of being lost.
        if (step.op == Op::EditStart || m_atls.empty()) {
            const std::uint8_t bank = Bank(step);
            const bool none = step.r[2] % 6 == 0;
            // One start in six names no memory and sends 255 three times. Otherwise the register
            // may be an empty one.
            const int reg = none ? 255 : Register(bank, step.r[3], true);
            Say(none ? "edit start without a memory"
                     : "edit start of bank " + std::to_string(bank) + " register " + std::to_string(reg));
            const std::vector<Message> answers = Request(
                ArgClass::Absolute, AtlEditorKeyword::AtlEditStart,
                none ? Pack(255, 255, 255) : Pack(static_cast<int>(bank), static_cast<int>(kMemoCo), reg));
            for (const Message& answer : answers) {
                if (answer.target.keyword == static_cast<std::uint8_t>(AtlEditorKeyword::AtlEdit)) {
                    const std::uint32_t atl = ByteReader(answer.value).U32();
                    // Learn has already put the timeline into m_atls. This read asks for its data
                    // so that its tracks are known when a later step chooses one.
                    ReadTrack(atl, kNone);
                    // Its tree, so that its tracks can be browsed and references added to it.
                    Request(ArgClass::Read, AtlEditorKeyword::TrackRequest,
                            Pack(U32(atl), U16(1), U32(kNone)));
                }
            }
            return;
        }
        // A copy of the id, as std::erase below compares with it while it moves the elements of
        // that same list.
        const std::uint32_t atl = m_atls[Pick(step.r[1], m_atls.size())];
        if (step.op == Op::EditStop) {
            Say("timeline " + Hex(atl));
            Request(ArgClass::Absolute, AtlEditorKeyword::AtlEditStop, Pack(U32(atl)));
            // The timeline's id must leave all three lists together. A track or a node left behind
            // would let a later step edit something that the editor has closed.
            std::erase(m_atls, atl);
            std::erase_if(m_tracks, [atl](const EditTrack& track) { return track.atl == atl; });
            std::erase_if(m_nodes, [atl](const TreeNode& node) { return node.tree == atl; });
            return;
        }
        std::vector<EditTrack> tracks;
        for (const EditTrack& track : m_tracks) {
            if (track.atl == atl) {
                tracks.push_back(track);
            }
        }
        if (tracks.empty()) {
            Say("timeline " + Hex(atl) + " without tracks");
            ReadTrack(atl, kNone);
            return;
        }
        // A copy: the answers to the requests below may add tracks to the list.
        const EditTrack track = tracks[Pick(step.r[2], tracks.size())];
        Say("timeline " + Hex(atl) + " track " + Hex(track.track));
        // Read afresh for every step, because the other steps and the operators change tracks as
        // well. The ids that the request names, and the state that CheckOutside compares with,
        // both come from this read.
        const std::optional<std::vector<TrackObject>> before = ReadTrack(atl, track.track);
        if (!before) {
            Say("it answers no data");
            // A track without data is dropped, so that later steps do not choose it again. It
            // returns when the timeline's data names it once more.
            std::erase_if(m_tracks, [&](const EditTrack& known) {
                return known.atl == track.atl && known.track == track.track;
            });
            return;
        }
        const std::vector<TrackObject>& objects = *before;
        const auto object = [&](std::uint32_t word) {
            return objects.empty() ? kNone : objects[Pick(word, objects.size())].id;
        };
        // The range of a range request: two objects in track order.
        std::size_t first = Pick(step.r[3], objects.size());
        std::size_t last = Pick(step.r[4], objects.size());
        if (first > last) {
            std::swap(first, last);
        }
        const std::uint32_t firstId = objects.empty() ? kNone : objects[first].id;
        const std::uint32_t lastId = objects.empty() ? kNone : objects[last].id;
        const std::uint32_t frames = step.r[5] % 40;
        // Set by the operations that modify the objects they name, for which the rest of the track
        // must stay as it was. Inserts, deletes and the clipboard move or remove objects, so they
        // are not judged this way.
        bool keepsOutside = false;
        switch (step.op) {
        case Op::TrackData:
            break;
        case Op::Subscribe:
            Say(step.r[3] % 2 == 0 ? "subscribe" : "unsubscribe");
            Request(ArgClass::Read, AtlEditorKeyword::TrackDataRequest,
                    Pack(U32(atl), step.r[3] % 2 == 0 ? 3 : 2, U32(kNone), U32(kNone), U32(kNone), U32(kNone),
                         U16(1), U32(track.track)));
            break;
        case Op::InsertKeyframe:
            Request(ArgClass::Absolute, AtlEditorKeyword::TrackInsertKeyframe,
                    Pack(U32(atl), 0, static_cast<int>(1 + step.r[3] % 3), U32(frames), U32(step.r[6] % 30),
                         U16(1), U32(track.track)));
            break;
        case Op::InsertObject: {
            constexpr std::uint8_t kKinds[] = {SeqObjKind::WaitTime,       SeqObjKind::WaitUser,
                                               SeqObjKind::WaitGpi,        SeqObjKind::LoopBegin,
                                               SeqObjKind::ExternSnapshot, SeqObjKind::ExternSequence};
            const std::uint8_t kind = kKinds[step.r[3] % std::size(kKinds)];
            Say("kind " + std::to_string(kind));
            Request(ArgClass::Absolute, AtlEditorKeyword::TrackInsertObject,
                    Pack(U32(atl), 0, static_cast<int>(kind), U32(frames), U16(1), U32(track.track)));
            break;
        }
        case Op::InsertLoop:
            Say("objects " + Hex(firstId) + " to " + Hex(lastId));
            Request(
                ArgClass::Absolute, AtlEditorKeyword::TrackInsertLoop,
                Pack(U32(atl), U32(1 + step.r[6] % 3), U16(1), U32(track.track), U32(firstId), U32(lastId)));
            break;
        case Op::DeleteObject: {
            const std::uint32_t id = object(step.r[3]);
            Say("object " + Hex(id) + " mode " + std::to_string(step.r[6] % 2));
            Request(
                ArgClass::Absolute, AtlEditorKeyword::TrackDeleteObject,
                Pack(U32(atl), static_cast<int>(step.r[6] % 2), U16(1), U32(track.track), U16(1), U32(id)));
            break;
        }
        case Op::ClipRange:
            Say("action " + std::to_string(step.r[6] % 3));
            Request(ArgClass::Absolute, AtlEditorKeyword::TrackClipRange,
                    Pack(U32(atl), static_cast<int>(step.r[6] % 3), U32(firstId), U32(lastId), U32(kNone),
                         U32(kNone), U16(1), U32(track.track)));
            break;
        case Op::InsertClipboard:
            Request(ArgClass::Absolute, AtlEditorKeyword::TrackInsertClipboard,
                    Pack(U32(atl), 0, U16(1), U32(track.track)));
            break;
        case Op::ObjectModify: {
            const std::uint32_t id = object(step.r[3]);
            Say("object " + Hex(id) + " value " + std::to_string(frames));
            Request(ArgClass::Absolute, AtlEditorKeyword::TrackObjectModify,
                    Pack(U32(atl), U16(1), U32(track.track), U16(1), U32(id), U32(frames)));
            break;
        }
        case Op::TransitionModify: {
            // The object is the one at first, and the range is narrowed to it below. A change to a
            // single object is then held to the same rule as a change to a range.
            const std::uint32_t id = objects.empty() ? kNone : objects[first].id;
            const int mask = static_cast<int>(1 + step.r[6] % 3);
            Say("object " + Hex(id) + " mask " + std::to_string(mask));
            Request(ArgClass::Absolute, AtlEditorKeyword::TrackTransitionModify,
                    Pack(U32(atl), mask, U16(1), U32(track.track), U16(1), U32(id),
                         static_cast<int>(1 + step.r[7] % 3), U32(frames), U16(0)));
            last = first;
            keepsOutside = true;
            break;
        }
        case Op::TransitionModifyRange: {
            const int mask = static_cast<int>(1 + step.r[6] % 3);
            Say("objects " + Hex(firstId) + " to " + Hex(lastId) + " mask " + std::to_string(mask));
            Request(ArgClass::Absolute, AtlEditorKeyword::TrackTransitionModifyRange,
                    Pack(U32(atl), U32(firstId), U32(lastId), U32(kNone), U32(kNone), mask,
                         static_cast<int>(1 + step.r[7] % 3), U32(frames), U16(0), U16(1), U32(track.track)));
            keepsOutside = true;
            break;
        }
        case Op::KeyframeModifyRange:
            Say("objects " + Hex(firstId) + " to " + Hex(lastId));
            Request(ArgClass::Absolute, AtlEditorKeyword::TrackKeyframeModifyRange,
                    Pack(U32(atl), U32(firstId), U32(lastId), U32(kNone), U32(kNone), 1, U32(frames), U32(0),
                         U16(1), U32(track.track)));
            keepsOutside = true;
            break;
        case Op::KeyframeUpdate:
            Request(ArgClass::Absolute, AtlEditorKeyword::TrackKeyframeUpdate,
                    Pack(U32(atl), U16(1), U32(track.track), U32(object(step.r[3])), U16(1),
                         U32(object(step.r[6]))));
            break;
        case Op::Cursor:
            if (step.r[3] % 2 == 0) {
                Request(ArgClass::Absolute, AtlEditorKeyword::AtlCursorIndex,
                        Pack(U32(atl), U32(track.track), U32(object(step.r[6])),
                             static_cast<int>(step.r[7] % 2)));
            } else {
                Request(ArgClass::Absolute, AtlEditorKeyword::AtlCursorTime,
                        Pack(U32(atl), U32(frames), static_cast<int>(step.r[7] % 2)));
            }
            break;
        default:
            break;
        }
        // Read after every operation, even when nothing is compared: the ids of new objects are
        // learned here, and an answer that names an unknown one is caught.
        const std::optional<std::vector<TrackObject>> after = ReadTrack(atl, track.track);
        if (keepsOutside && after && !objects.empty()) {
            // A range takes whole elements: a keyframe's hold, and the time of a trigger or a wait, belong to
            // the object before them.
            while (first > 0 && IsSecondObject(objects[first].type)) {
                --first;
            }
            while (last + 1 < objects.size() && IsSecondObject(objects[last + 1].type)) {
                ++last;
            }
            CheckOutside(objects, *after, first, last);
        }
    }

    static bool IsSecondObject(std::uint8_t type)
    {
        return type == TrackObjectType::KeyframeHold || type == TrackObjectType::TimeValue;
    }

    // The objects before the first and after the last of a range are as they were.
    void CheckOutside(const std::vector<TrackObject>& before, const std::vector<TrackObject>& after,
                      std::size_t first, std::size_t last)
    {
        // Counts the objects behind the range, so last must be an index into the track. With 6
        // objects and the range 2 to 3 there are 2 before it and 2 behind it; the track may
        // afterwards have any length from 4 up.
        const std::size_t tail = before.size() - last - 1;
        if (after.size() < first + tail) {
            Find("outside the range", "the track lost objects outside the range");
            return;
        }
        for (std::size_t i = 0; i < first; ++i) {
            if (before[i] != after[i]) {
                Find("outside the range", "object " + Hex(before[i].id) + " before the range changed");
                return;
            }
        }
        for (std::size_t i = 0; i < tail; ++i) {
            // Counted from the end of both lists, because the range may have grown or shrunk and
            // moved what follows it. In a track that went from 6 objects to 5, the last two are
            // compared at 5 and 4 before, and at 4 and 3 after.
            const TrackObject& was = before[before.size() - 1 - i];
            const TrackObject& now = after[after.size() - 1 - i];
            if (was != now) {
                Find("outside the range",
                     "object " + Hex(was.id) + " after the range changed from type " +
                         std::to_string(was.type) + " value " + std::to_string(was.value) + " to type " +
                         std::to_string(now.type) + " value " + std::to_string(now.value));
                return;
            }
        }
    }

    // ---- The transform engine of ME1 ----

    static Target Master(TEMasterKeyword keyword) { return {Cd::ME1, CTEMaster::kCo, keyword}; }

    void EffectStep(const Step& step)
    {
        TestPanel& who = Operator(step);
        // Four effects, 1 to 4, are few enough for stores, recalls and deletes to meet on the same
        // one.
        const auto effect = static_cast<std::uint8_t>(1 + step.r[2] % 4);
        Say("effect " + std::to_string(effect));
        switch (step.op) {
        case Op::EffectStore:
            who.Set(Master(TEMasterKeyword::Store), effect);
            break;
        case Op::EffectRecall:
            who.Set(Master(TEMasterKeyword::RecallRegister), effect);
            break;
        case Op::EffectKeyframe:
            // The cursor goes to a time from 0 to 899, then a value of 0.5, 1, 1.5 or 2 is set,
            // and the insert comes last, so that the new keyframe finds both in place.
            who.Set(Master(TEMasterKeyword::EditCursorTime), static_cast<float>(step.r[3] % 900));
            who.Set(Target{Cd::ME1, 0xA1, 2}, std::uint8_t{1}, 0.5F + static_cast<float>(step.r[4] % 4) / 2);
            who.Set(Master(TEMasterKeyword::InsertAfter));
            break;
        case Op::EffectRun:
            if (step.r[3] % 2 == 0) {
                // A run starts with the edit mode off and the cursor at 0, whatever an earlier
                // keyframe step left behind. The other half of these steps stops the engine,
                // running or not.
                who.Set(Master(TEMasterKeyword::EditMode), std::uint8_t{0});
                who.Set(Master(TEMasterKeyword::EditCursorTime), 0.0F);
                who.Set(Master(TEMasterKeyword::Run), std::uint8_t{0});
            } else {
                who.Set(Master(TEMasterKeyword::Stop), std::uint8_t{0});
            }
            break;
        case Op::EffectDelete:
            who.Set(Master(TEMasterKeyword::DeleteEffect), effect);
            break;
        default:
            break;
        }
        RunFields(1);
    }

    // ---- The RAM recorder ----

    void StillStep(const Step& step)
    {
        TestPanel& who = Operator(step);
        // The two channels have consecutive numbers, so the offset 0 or 1 chooses between them;
        // the description shows them as 1 and 2.
        const auto channel = static_cast<std::uint8_t>(kRamRecFirstChannelCo + step.r[1] % 2);
        const auto still = U16(static_cast<int>(1 + step.r[2] % 4));
        Say("channel " + std::to_string(channel - kRamRecFirstChannelCo + 1) + " still " +
            std::to_string(still));
        switch (step.op) {
        case Op::StillRecord:
            who.Set(Target{kRamRecCd, channel, RamRecChannelKeyword::RecordStill}, still);
            break;
        case Op::StillLoad:
            who.Set(Target{kRamRecCd, channel, RamRecChannelKeyword::LoadStill}, still);
            break;
        case Op::StillDelete:
            who.Set(Target{kRamRecCd, channel, RamRecChannelKeyword::StillDelete}, still);
            break;
        case Op::StillKey:
            who.Set(
                Target{Cd::ME1, BankCo::Key1 + 1, KeyKeyword::FillSource},
                _TVideoInputNumber{static_cast<std::uint8_t>(step.r[3] % 2 == 0 ? IN_RAM_RECORDER_1 : 3)});
            break;
        default:
            break;
        }
        // Waits 1 to 10 fields, so that the next step meets a recording or a loading at different
        // points of its work.
        RunFields(1 + static_cast<int>(step.r[4] % 10));
    }

    // ---- Restarts ----

    // Every stored file but the logs, by its path under the root.
    std::map<std::string, std::string> StoredFiles() const
    {
        std::map<std::string, std::string> files;
        namespace fs = std::filesystem;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(Root())) {
            if (!entry.is_regular_file()) {
                continue;
            }
            const std::string path = fs::relative(entry.path(), Root()).string();
            // What lies under these names is not expected to outlast a restart, or, like the logs,
            // is written during the start. The comparison is by the beginning or the end of the
            // path, so it covers whole folders.
            if (path.starts_with("ramdisk") || path.starts_with("appram") || path == "sram.bin" ||
                path.ends_with(".log")) {
                continue;
            }
            std::ifstream stream(entry.path(), std::ios::binary);
            std::ostringstream bytes;
            bytes << stream.rdbuf();
            files[path] = bytes.str();
        }
        return files;
    }

    void RestartStep(const Step& step)
    {
        // Nothing may be on its way to a file when the files are compared.
        for (const std::uint8_t bank : kBanks) {
            // Stopping a memory ends an edit that it is in, which may write a register. The two
            // seconds that follow give such writes time to reach the files.
            panel->Set(Memo(bank, MemoKeyword::Operation), OP_MODE_STOP);
        }
        RunSeconds(2);
        // Looks for errors that the stopping has caused while the frame still runs. They would
        // otherwise be taken for errors of the restart.
        CheckAfterStep();
        if (m_finding) {
            return;
        }
        const std::map<std::string, std::string> before = StoredFiles();
        // One restart in three cuts the power and the others are resets. The stored files are held
        // to the same rule in both cases.
        const By how = step.r[1] % 3 == 0 ? By::PowerCycle : By::Reset;
        Say(how == By::PowerCycle ? "power cut" : "reset");
        Restart(how);
        m_second->Forget();
        m_editor->Forget();
        CheckErrors();
        const std::map<std::string, std::string> after = StoredFiles();
        // Only files that were there before are compared. A file that the start itself creates is
        // no finding.
        for (const auto& [path, bytes] : before) {
            const auto found = after.find(path);
            if (found == after.end()) {
                Find("restart", path + " is gone after the restart");
            } else if (found->second != bytes) {
                Find("restart", path + " changed with the restart");
            }
        }
        // The editor starts again from the roots; its timelines have gone.
        m_atls.clear();
        m_tracks.clear();
        m_nodes.clear();
        m_roots.clear();
        m_lastData.clear();
        // The lists of stored registers are read again too, so that the steps after the restart
        // choose from what the frame has loaded and not from what it held before.
        TouchedAll();
    }

    // ---- After every step ----

    void CheckErrors()
    {
        for (const std::string& entry : TakeErrors()) {
            // An entry is earned when it contains one of the texts anywhere, so the register
            // numbers and names around them do not matter. This holds after every step, whichever
            // operation was played.
            const bool earned = std::ranges::any_of(
                kEarned, [&entry](std::string_view text) { return entry.find(text) != entry.npos; });
            if (!earned) {
                Find("error log", entry);
            }
        }
    }

    void CheckAfterStep()
    {
        CheckErrors();
        // A read is answered within its field.
        const std::uint32_t sent = os::tickGet();
        // Clears the panel first, or an answer to an earlier read of the same bus could pass for
        // the answer to this one.
        panel->Forget();
        panel->SendRun({{ArgClass::Read, Target{Cd::ME1, BankCo::Crossbar, 1}, {}}});
        RunFields(1);
        const bool answered = std::ranges::any_of(panel->Heard(), [sent](const Message& message) {
            return message.argClass == ArgClass::Answer &&
                   message.target == Target{Cd::ME1, BankCo::Crossbar, 1} && message.tick - sent <= 1;
        });
        if (!answered) {
            Find("no answer", "the frame did not answer a read within its field");
        }
        panel->Forget();
        m_second->Forget();
    }

    std::unique_ptr<TestPanel> m_second;
    std::unique_ptr<TestPanel> m_editor;
    std::array<std::vector<int>, std::size(kBanks)> m_stored;
    // True means that the list of the same index in m_stored has to be read again before it is
    // used.
    std::array<bool, std::size(kBanks)> m_dirty{};

    // Every id that an answer has named since the run began. Nothing is taken out, not even at a
    // restart, so an id counts as unheard only if no answer ever told it.
    std::set<std::uint32_t> m_told;
    std::vector<std::uint32_t> m_roots;
    std::vector<TreeNode> m_nodes;
    std::vector<std::uint32_t> m_atls;
    std::vector<EditTrack> m_tracks;
    // The last complete list of objects by timeline and track. ReadTrack removes an entry, sends
    // its request and looks whether Learn has put it back.
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::vector<TrackObject>> m_lastData;

    std::vector<Unheard> m_unheard;
    // True while VerifyUnheard sends its own requests; Request then leaves the check of new ids
    // for later.
    bool m_verifying = false;

    std::optional<Finding> m_finding;
    std::string m_description;
    int m_trace = 0;
};

// The run itself, in the process that the sweep starts for it. It is skipped when run alone.
TEST_F(ShowSweepRun, Steps)
{
    const std::optional<std::string> report = Environment("FRAME_SHOW_REPORT");
    if (!report) {
        // The report's path tells a child of the sweep from a plain run of the whole test program,
        // in which this test would only repeat the sweep's work without its protection against a
        // crash.
        GTEST_SKIP() << "the show sweep starts this itself";
    }
    const int progress = ::open(report->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(progress, 0);
    const auto note = [progress](const std::string& line) {
        // Written straight to the file, without a buffer in the process, so that the marks up to a
        // crash are not lost with it. The sweep also watches the file grow to see that the run
        // moves.
        [[maybe_unused]] const ssize_t written = ::write(progress, line.data(), line.size());
    };
    const std::vector<Step> steps = MakeSteps(ShowSeed(), EnvironmentNumber("FRAME_SHOW_STEPS", 500));
    const std::set<int> keep = ParseSteps(Environment("FRAME_SHOW_KEEP").value_or(""));
    const int trace = EnvironmentNumber("FRAME_SHOW_TRACE", 0);
    const std::optional<Finding> finding =
        Play(steps, keep, trace, [&note](int index) { note("at " + std::to_string(index) + "\n"); });
    if (finding) {
        // The kind stands on the line of the word "finding" and the text on the lines after it.
        // Run takes the report apart by this form, so both places must change together.
        note("finding " + finding->kind + "\n" + finding->text + "\n");
        ADD_FAILURE() << finding->text;
    } else {
        // The mark of a run that came to its end. A child that exits with status 0 but without it
        // still counts as failed.
        note("done\n");
    }
    ::close(progress);
}

// ---- The sweep: runs, judges and shrinks ----

struct Outcome
{
    bool failed = false;
    // The last step that the child began, or -1 when it did not get that far. The sweep does not
    // shrink a run with -1, as it would not know where to cut it.
    int step = -1;
    std::string kind;  // the same kind must fail when the run is shrunk
    std::string text;
    std::string output;
};

std::string ReadAll(const std::string& path)
{
    // A file that is not there gives an empty text. A child that died before it opened its report
    // is then judged by its output and its exit status.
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

// Runs in the process that the tester started and plays nothing itself. It starts children, judges
// how they ended and reports the failure, so a crash of the frame cannot take the report with it.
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
        // Takes away a report left by an earlier run in the same folder, whose marks could be read
        // as those of the new child.
        std::filesystem::remove(report);

        std::vector<std::string> environment;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string_view text(*entry);
            // These four are set anew below and must not stand in the list twice. The sweep's own
            // values may differ from the child's: a seed of "random" has become a number, and a
            // shrunk run keeps other steps.
            if (!text.starts_with("FRAME_SHOW_KEEP=") && !text.starts_with("FRAME_SHOW_TRACE=") &&
                !text.starts_with("FRAME_SHOW_SEED=") && !text.starts_with("FRAME_SHOW_STEPS=")) {
                environment.emplace_back(text);
            }
        }
        environment.push_back("FRAME_SHOW_REPORT=" + report);
        environment.push_back("FRAME_SHOW_SEED=" + std::to_string(m_seed));
        environment.push_back("FRAME_SHOW_STEPS=" + std::to_string(m_steps));
        environment.push_back("FRAME_SHOW_TRACE=" + std::to_string(trace));
        // An empty list leaves the variable out, and the child plays all steps.
        if (!keep.empty()) {
            environment.push_back("FRAME_SHOW_KEEP=" + FormatSteps(keep));
        }
        std::vector<char*> envp;
        // The pointers lead into the strings of environment, so nothing may be added to it from
        // here on: a list that grows moves its strings. Both this array and argv end with a null
        // pointer, as posix_spawn requires.
        for (std::string& entry : environment) {
            envp.push_back(entry.data());
        }
        envp.push_back(nullptr);
        // The child is this same program, found through the link that Linux keeps for a running
        // process, so it plays with the same build and the same sanitizers.
        std::string program = std::filesystem::read_symlink("/proc/self/exe");
        std::string filter = "--gtest_filter=ShowSweepRun.Steps";
        std::vector<char*> argv{program.data(), filter.data(), nullptr};

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The actions are carried out in the order in which they were added: standard output is
        // opened on the file first, then standard error is joined to it. The sanitizers report on
        // standard error, and their lines are looked for in this file.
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
        // Asks without blocking, so that the loop can also watch the report. Each step adds a line
        // to it, so a changed size means that the run moves, and the patience starts again.
        while (waitpid(child, &status, WNOHANG) == 0) {
            std::error_code error;
            const std::uintmax_t size = std::filesystem::file_size(report, error);
            // The report does not exist until the child has opened it. Until then the size cannot
            // be read, and the time counts towards the patience from the start.
            if (!error && size != lastSize) {
                lastSize = size;
                lastMove = std::chrono::steady_clock::now();
            } else if (std::chrono::steady_clock::now() - lastMove >
                       std::chrono::seconds(m_patienceSeconds)) {
                hung = true;
                kill(child, SIGABRT);
                // Waits for the child to be gone, so that it has stopped writing to the output
                // that is read next and does not stay behind as a zombie.
                waitpid(child, &status, 0);
                break;
            }
            usleep(20000);
        }
        outcome.output = ReadAll(output);
        const std::string progress = ReadAll(report);
        const std::size_t at = progress.rfind("at ");
        outcome.step = at == std::string::npos ? -1 : std::atoi(progress.c_str() + at + 3);
        const std::size_t found = progress.find("finding ");
        if (found != std::string::npos) {
            const std::size_t end = progress.find('\n', found);
            // Skips the 8 characters of "finding " and takes the rest of the line: "finding error
            // log" gives the kind "error log". What follows the line is the text.
            outcome.kind = progress.substr(found + 8, end - found - 8);
            outcome.text = progress.substr(end + 1);
        } else if (const auto sanitizer = LineWith(outcome.output, "ERROR: AddressSanitizer: ")) {
            // The marker is 25 characters long, so the search for the next space starts at the
            // name of the error and the kind ends behind it. Addresses later in the line stay out,
            // as they would make each run look like another failure.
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
        // The kind alone decides, so a new case above must set a kind that is not empty.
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
        // What comes after the failing step had no part in the failure. If steps 3, 9, 12 and 20
        // fail at 12, 20 goes as well. The list changes only when the run fails alike, and a run
        // without a known step is left as it is.
        std::erase_if(keep, [&outcome](int step) { return outcome.step >= 0 && step > outcome.step; });
        return true;
    }

    // The shortest run of steps that still fails the same way, within the time given: whole chunks are left
    // out first, then ever smaller ones.
    std::vector<int> Shrink(const Outcome& first)
    {
        std::vector<int> keep;
        // Starts with all steps up to the one that failed, so first.step must not be negative. An
        // empty list would be played as the whole run.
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
                // The chunk stops before the last entry, which keeps the failing step in every
                // trial. Start and end are places in the list, not step numbers.
                const std::size_t end = std::min(start + chunk, keep.size() - 1);
                std::vector<int> trial(keep.begin(), keep.begin() + static_cast<std::ptrdiff_t>(start));
                trial.insert(trial.end(), keep.begin() + static_cast<std::ptrdiff_t>(end), keep.end());
                if (FailsAlike(trial, first)) {
                    // The start stays where it is, since the steps behind the removed chunk have
                    // moved up to it. Only when the trial does not fail alike is the chunk kept
                    // and passed over.
                    keep = trial;
                    removed = true;
                } else {
                    start = end;
                }
            }
            // The time is looked at between runs, not during one, so the last run may go beyond
            // it. What has been found up to then is returned and still fails in the same way.
            if (std::chrono::steady_clock::now() >= deadline || (chunk == 1 && !removed)) {
                break;
            }
        }
        return keep;
    }

    // Drawn once for the whole sweep, so that a random seed is the same in the first run, in every
    // trial and in the line that repeats the failure.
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
    message << "seed " << m_seed << ", " << m_steps << " steps: " << outcome.kind << " at step "
            << outcome.step << "\n"
            << outcome.text << "\n";
    // A run that was given its steps is not shrunk, since it usually repeats a run that already
    // was. The same goes for a failure without a known step and for a search time of 0; these get
    // the end of the output instead.
    if (outcome.step >= 0 && given.empty() && EnvironmentNumber("FRAME_SHOW_SHRINK_SECONDS", 600) > 0) {
        const std::vector<int> keep = Shrink(outcome);
        // Played once more with the trace on, as the trials ran without it. This gives the
        // description of each step for the message, and the kind and the text of the failure as it
        // shows now.
        const Outcome shortest = Run(keep, 1);
        message << "the shortest run found, " << keep.size() << " steps, fails as " << shortest.kind << ":\n";
        std::istringstream lines(shortest.output);
        for (std::string line; std::getline(lines, line);) {
            if (line.starts_with("SHOW STEP")) {
                message << "  " << line << "\n";
            }
        }
        message << shortest.text << "\nrepeat it: FRAME_SHOW_SEED=" << m_seed
                << " FRAME_SHOW_STEPS=" << m_steps << " FRAME_SHOW_KEEP=" << FormatSteps(keep)
                << " FRAME_SHOW_TRACE=1 robustness_tests --gtest_filter='ShowSweep.*'\n";
    } else {
        // The last 4000 characters at most: a crash or a failed check stands at the end of the
        // output, and the whole of it could be very long.
        message << outcome.output.substr(outcome.output.size() > 4000 ? outcome.output.size() - 4000 : 0);
    }
    ADD_FAILURE() << message.str();
}

}  // namespace
}  // namespace mixer
