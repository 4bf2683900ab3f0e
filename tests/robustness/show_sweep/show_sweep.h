// The show sweep: two operators and an edit-list editor play random runs of steps on one frame, and after
// every step the frame must still be whole. This header is what the sweep's files share: a step and the
// table of its kinds, what the editor has learned, a finding, and the fixture `ShowSweepRun` that plays the
// steps. Each kind of step is played in the file of its topic; the sweep itself (the process of its own,
// the judging, the shrinking) is in show_sweep_test.cpp.
//
// To add a kind of step: add it to `Op`, in the group of its topic; add its row (name and weight) to `kOps`
// in steps.cpp, at the same place, since a table row stands for the enum value of its place; send it from
// `Execute` in run.cpp to its topic's function; and play it there, declared below under its topic. A new
// kind changes the steps that every seed makes, so the runs of old seeds change with it.
#pragma once

#include "mixer/core/scheduling/field_slices.h"
#include "mixer/recall/edit_lists/editor/atl_editor.h"
#include "mixer/recall/memories/memo_keywords.h"
#include "mixer/recall/memories/memo_state.h"
#include "mixer/recall/memories/object/memo.h"
#include "mixer/recall/sequences/elements/sequence_object.h"
#include "mixer/video/transform/master/te_master.h"
#include "platform/kernel/task.h"
#include "support/mixer/frame_test.h"
#include "support/mixer/framework_peer.h"
#include "support/tftp_peer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace test {
class TftpPeer;
}

namespace mixer::show {

struct AtEnd;
class PlayOracle;

struct PlayOracleDeleter
{
    void operator()(PlayOracle* oracle) const;
};

using test::ArgClass;
using test::Bytes;
using test::Message;
using test::Pack;
using test::Target;
using test::TestPanel;
using test::U16;
using test::U32;

constexpr std::uint32_t kNone = 0xFFFFFFFF;
constexpr std::uint8_t kBanks[] = {Cd::PP, Cd::ME1, Cd::ME2, Cd::ME3};
// A few registers per bank, so that operators meet on them.
constexpr int kRegisters = 8;
// The fields that a request in slices may take at most before a step gives up waiting for its end.
constexpr int kSlicedFields = 2000;

// ---- Settings ----

std::optional<std::string> Environment(const char* name);
int EnvironmentNumber(const char* name, int fallback);
// A fixed seed by default, so that CI repeats its run; "random" for a new one.
unsigned ShowSeed();
// Auto runs and runs that a select starts go backwards half of the time, where otherwise only a tape that
// was last started backwards leaves its memory set to play backwards. FRAME_SHOW_REVERSE_RUNS=0 leaves that
// out, which plays the runs that seeds made before these became the default.
bool ReverseRuns();
// A wait for a time of day now and then waits for one that has gone by today, which comes on the next day.
// FRAME_SHOW_PAST_TIMES=0 leaves that out, which plays the runs that seeds made before it.
bool PastTimesOfDay();
// A wait pass puts half of its waits into a loop of one pass, and judges the picture that the wait holds.
// FRAME_SHOW_WAIT_LOOPS=0 leaves that out, which plays the runs that seeds made before it.
bool WaitsInLoops();
// "3,17,40-52": the steps to play.
std::set<int> ParseSteps(const std::string& text);
std::string FormatSteps(const std::vector<int>& steps);

// The amount of the bank's transition as it stands, for a caller that holds the lock.
int TransitionAmount(std::uint8_t bank);

// Whether a loop of the list that begins at `first` goes round more than once about nothing that takes time.
// A memory that a tape or a run drives goes round such a loop a pass a field, where a goto passes it within
// one: what follows the loop then comes late by those fields, so the two plays do not show alike.
bool HoldsALoopThatTakesNoTime(const CSequenceObject* first);

// The tape commands that the triggers of what the other memories play now send to the bank's memory, the
// lists of their extern sequences among them. Such a trigger stops, starts or steps this memory in the
// middle of whatever watches it.
std::set<std::uint32_t> TapeCommandsTo(std::uint8_t bank);
// Whether a tape trigger of what any memory plays, the bank's own memory among them, drives the bank's
// memory.
bool DrivenByTriggers(std::uint8_t bank);

// ---- A transition that a run in real time came to late (late_transition.cpp) ----

// One transition as a play that stands shows it: the field of its start in the memory's time, and the bank's
// transition amount at each field from there to the keyframe after it, that keyframe's field included; and
// whether it runs S-shaped.
struct TransitionSpan
{
    int start = 0;
    std::vector<int> amounts;
    bool sShaped = false;
};

// A field of a run: its time in fields and the bank's transition amount in that very field. A run in auto
// plays the memory's time at a scale, and may stand between two fields of it: `fraction` is how far.
struct AmountSample
{
    int field = 0;
    int amount = 0;
    double fraction = 0.0;
};

// How far a transition's curve has gone at `x`, from 0 at its start to 1 at its end.
double TransitionCurve(bool sShaped, double x);

// A run in real time (a select or the operation keyword started it) that comes to a transition late by less
// than half of it begins the transition there all the same and runs it faster, so that it still ends on
// time; a standing play never does. Nothing when the samples of one run, those within the span in the
// order they were taken, can all be what one such transition shows, played forward or backwards through
// the span; otherwise what is wrong.
std::optional<std::string> LateTransitionFault(const TransitionSpan& span,
                                               const std::vector<AmountSample>& samples, bool backwards);

// ---- The way from the picture that stood (oracle.cpp) ----

// A transition of what a memory plays: its start in the memory's time and its length, in fields, and whether
// it runs S-shaped.
struct CurveTransition
{
    int start = 0;
    int length = 0;
    bool sShaped = false;
};

// Keyframes that leave the bank's transition out leave it as it stood when play began. Forward, the way into
// the first keyframe that holds it runs from that picture; backwards from the end, so does the way back into
// the last one that holds it. Whether such a transition interpolates the amount from what stood to the
// keyframe's, or runs whole from an edge to the other, depends on the picture that stood; either way it runs
// from `stood`, or an edge, to `keyframe` (what play shows on that keyframe, nothing where play does not
// decide it), or an edge, along its own curve, squeezed where a run in real time came to it late. Forward,
// another keyframe that holds the transition may come at the first one's time and put a mix of its own on
// air there: the transition still runs towards the first one's own, `ownMix`. Backwards, the fields beyond
// the transition, up to the end, keep `stood`. Nothing when every sample fits one such transition;
// otherwise what is wrong with the last that was tried.
std::optional<std::string> WayFromStoodFault(const CurveTransition& transition, int stood,
                                             std::optional<int> keyframe, std::optional<int> ownMix,
                                             const std::vector<AmountSample>& samples, bool backwards);

// ---- A wait that holds play (oracle.cpp) ----

// What a goto passes beyond a wait: the first keyframe or transition after it on the track, where it starts
// in the memory's time and how many fields it lasts.
struct AfterWait
{
    bool keyframe = false;
    int start = 0;
    int length = 0;
};

// A wait that holds play leaves the bank as the elements before it left it, while a goto to the time goes on
// through the wait: true when that goto, to `field`, plays what comes after the wait (a keyframe or a
// transition that starts there or before: a transition at its very start is prepared, with the keyframe
// after it on preset), so that its picture is not the waiting play's.
bool GotoPassesWhatTheWaitHolds(const AfterWait& after, int field);

// ---- The waits of an auto run (oracle.cpp) ----

// A wait on the track that an auto run plays: its start in the memory's time and how many fields it lasts,
// and whether it lies inside a loop, whose later passes come to it at other times.
struct WaitSpan
{
    int start = 0;
    int length = 0;
    bool inLoop = false;
};

// An auto run plays the memory's time at a speed that is not the normal one, and a wait holds it for ticks
// while that time runs on: the element after the wait starts where the run stands when the wait ends, not
// at its own time, and everything after it is late by a part of a field. So an auto run is judged only
// until it comes to its first wait in its own direction: forward, ahead of the earliest start of a wait;
// backwards, past the latest end of one, where no wait lies in a loop (the last pass of a loop, where a
// run backwards comes first, does not stand at the times of the first). True while a run at `position`
// (fields and their parts) is still ahead of every wait.
bool AutoRunAheadOfItsWaits(const std::vector<WaitSpan>& waits, double position, bool backwards);

// An auto run that no wait or pause holds moves its time by its rate in every field that its memory plays,
// until it comes to its end, the end of its time forward (`total` fields, kNone where it has none) or its
// start backwards; a request in slices that works on its track holds its play still in the fields between
// the request's slices. True where it stood still (`moved` 0) inside its time through two fields or more in
// which nothing held its play (`played`): frozen on air.
bool AutoRunHasFrozen(double position, std::uint32_t total, bool backwards, std::uint64_t played,
                      double moved);

// Counts the fields of the application, and for each bank those in which a request in slices held its
// memory's play still. A read of the sweep's takes the lock only once such a request is done, so no sample
// of a run can see a hold that began or ended between two samples: the counts between them tell.
class SlicedFields
{
public:
    struct Count
    {
        std::uint64_t fields = 0;
        std::uint64_t held = 0;
    };

    SlicedFields() = default;
    SlicedFields(const SlicedFields&) = delete;
    SlicedFields& operator=(const SlicedFields&) = delete;
    ~SlicedFields() { Stop(); }

    // Hears the field tick of the application that runs now, once; a start since the last call took the
    // listener away with the application's events. Takes the lock.
    void Follow();
    // Hears it no longer; for an application that goes on after this one.
    void Stop();
    Count Of(std::uint8_t bank) const;
    // The fields from `since` to `now` in which the memory played, nothing holding it.
    static std::uint64_t Played(const Count& since, const Count& now)
    {
        const std::uint64_t fields = now.fields - since.fields;
        const std::uint64_t held = now.held - since.held;
        return fields > held ? fields - held : 0;
    }

private:
    void OnField();

    bool m_following = false;
    std::uint64_t m_fields = 0;
    std::array<std::uint64_t, std::size(kBanks)> m_held{};
};

// ---- After the first keyframe (oracle.cpp) ----

// Where the first keyframe of a play stands and what follows it: its field, the field of the keyframe after
// it (-1 where none follows), whether a transition runs into it, and what play shows on it (nothing where
// play does not decide it). `leftBehind`: the memory has stood on the keyframe after it or beyond since it
// last stood ahead of the first, or was last moved by a goto, and so came back, if it did, by playing that
// keyframe backwards, which shows play's own mix.
struct FirstKeyframe
{
    int field = -1;
    int next = -1;
    bool transitionInto = false;
    std::optional<int> shown;
    bool leftBehind = false;
};

// The transition into the first keyframe runs from the picture that stood when play began, and where that
// picture makes it run as a whole it ends at an edge, not on the mix that play shows on the keyframe; the
// bank then holds the edge until a transition moves it, and the transition after the keyframe starts from
// there. True when the bank's transition amount at `field` may be that one's: on the keyframe or after it,
// ahead of the next keyframe, an edge where no transition stands, or anything on the transition that
// follows, unless play shows 0 on the keyframe, where a whole run ends too, or the memory has left that
// stretch behind since.
bool FirstRunMayHaveEndedAtAnEdge(const FirstKeyframe& first, int field, int amount, bool onTransition);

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
    BuildSequence,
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
    // Triggers, waits and moves by the element keyword, elements and registers copied between registers and
    // banks, keyframes changed over a range, the other operator at a memory that edits or plays, and the
    // world outside that the waits wait for.
    ElementTrigger,
    ElementWait,
    ElementMove,
    TriggerPass,
    WaitPass,
    ClipboardAcross,
    CopyAcross,
    ModifyAll,
    Meddle,
    Satisfy,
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
    ObjectMove,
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
    // The effects of every bank's transform engine.
    EffectLock,
    EffectRename,
    EffectClipboard,
    KeyframeEdit,
    EffectTransfer,
    EffectTransition,
    // The stills of the RAM recorder, on either channel, and keyed on ME1.
    StillRecord,
    StillLoad,
    StillDelete,
    StillKey,
    // The application on the show's file server, and a power cut in the middle of what the frame writes.
    ApplicationStore,
    ApplicationLoad,
    Kill,
    // The recorder's clips, its stills through the store, and its numbers, by either operator or both.
    ClipRecord,
    ClipPlay,
    ClipRename,
    ClipDelete,
    ClipTransfer,
    RecorderNumbers,
    StillRename,
    StillSelect,
    StillTransfer,
    // The DVx effect store.
    DVxSave,
    DVxRename,
    DVxProtect,
    DVxFileOperation,
    DVxSelect,
    // Time and life.
    Fields,
    Restart,
    Count
};

struct OpInfo
{
    const char* name;
    int weight;
};

// One row for each `Op`, in its order: the name that a trace shows, and how often a seed picks it.
extern const std::array<OpInfo, static_cast<std::size_t>(Op::Count)> kOps;

struct Step
{
    Op op = Op::Fields;
    std::array<std::uint32_t, 8> r{};
};

// The steps of a seed. Each step's operation and its random words are fixed here, apart from what the frame
// answers, so that a step left out of a run leaves the others as they were.
std::vector<Step> MakeSteps(unsigned seed, int count);
// A step that lets 1 to 20 fields go by, as a fixture plays it.
Step FieldsStep(int fields);

// ---- What the editor knows ----

struct TrackObject
{
    std::uint32_t id = 0;
    std::uint8_t type = 0;
    std::uint32_t value = 0;
    bool operator==(const TrackObject&) const = default;
};

struct TreeNode
{
    std::uint32_t tree = 0;
    std::uint32_t track = 0;
    std::uint32_t parent = kNone;
    std::uint8_t type = 0;
};

struct EditTrack
{
    std::uint32_t atl = 0;
    std::uint32_t track = 0;
    std::vector<TrackObject> objects;
};

// The elements of the track that a memory edits, as a panel reads them: each one's description, in order.
using Elements = std::vector<Bytes>;
// What the panels read of the RAM recorder's catalogue (recorder.cpp).
struct RecorderCatalogue;

// A finding: what kind it is (the same kind must fail when the run is shrunk) and what was seen.
struct Finding
{
    std::string kind;
    std::string text;
};

// Plays the steps of a run on one frame, and keeps what the operators and the editor have learned of it.
class ShowSweepRun : public test::FrameTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The framework's stand-in goes first, so that no session outlives the application.
    void Restart(By how = By::Reset, Stage stage = Stage::OnAir)
    {
        m_framework.reset();
        FrameTest::Restart(how, stage);
    }

    // Starts the application again after a run has ended with it gone, for another run of steps on the same
    // drives; what the operators and the editor learned of the last start is forgotten.
    void StartAgain();

public:
    // Plays the steps; the first finding ends the run.
    std::optional<Finding> Play(const std::vector<Step>& steps, const std::set<int>& keep, int trace,
                                const std::function<void(int)>& progress);

private:
    // ---- Findings ----

    void Find(const std::string& kind, const std::string& text)
    {
        if (!m_finding) {
            m_finding = Finding{kind, text};
        }
    }

    // Adds to the description of the step; a trace shows it at once, so that a crash shows how far it got.
    void Say(const std::string& text)
    {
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

    TestPanel& Operator(const Step& step) { return step.r[0] % 2 == 0 ? *panel : *m_second; }

    static std::uint8_t Bank(const Step& step) { return kBanks[step.r[1] % std::size(kBanks)]; }

    static Target Memo(std::uint8_t bank, MemoKeyword keyword) { return {bank, kMemoCo, keyword}; }

    // A register of the bank that holds something, or -1 when none does; with `any`, now and then one of the
    // few that may be empty.
    int Register(std::uint8_t bank, std::uint32_t word, bool any = false)
    {
        if (any && word % 5 == 0) {
            return static_cast<int>((word / 5) % kRegisters);
        }
        const std::vector<int>& stored = Stored(bank);
        if (stored.empty()) {
            return any ? static_cast<int>((word / 5) % kRegisters) : -1;
        }
        return stored[(word / 5) % stored.size()];
    }

    // The registers of the bank that hold something, as its directory tells them. Each register's type comes
    // from an answer that names that register (`RegisterType`), so that a late answer to the read of one
    // register is never taken for the next; a register whose directory answers no read is a finding, and the
    // bank is read again the next time it is asked for.
    const std::vector<int>& Stored(std::uint8_t bank)
    {
        const std::size_t b = BankIndex(bank);
        if (m_dirty[b]) {
            m_stored[b].clear();
            bool answered = true;
            for (int reg = 0; reg < kRegisters; ++reg) {
                const int type = RegisterType(bank, reg);
                if (type < 0) {
                    answered = false;
                    Find("directory", "the directory of register " + std::to_string(reg) + " of bank " +
                                          std::to_string(bank) + " answers no read");
                } else if (type != 0) {
                    m_stored[b].push_back(reg);
                }
            }
            m_dirty[b] = !answered;
        }
        return m_stored[b];
    }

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
        return reg < kRegisters ? reg : -1;
    }

    static std::size_t BankIndex(std::uint8_t bank)
    {
        return static_cast<std::size_t>(std::ranges::find(kBanks, bank) - std::begin(kBanks));
    }

    void Touched(std::uint8_t bank) { m_dirty[BankIndex(bank)] = true; }

    void TouchedAll() { m_dirty.fill(true); }

    // ---- Reads ----

    int ReadByte(const Target& target)
    {
        const std::vector<Bytes> answers = panel->ReadAll(target);
        return answers.empty() || answers.front().empty() ? -1 : answers.front().front();
    }

    // The memory's mode, -1 when it answers no read. A read waits behind whatever the frame works through in
    // slices before it (a modify-all over a range, say), which can take longer than one read's patience: it
    // is asked again, as a register's type is.
    int OperationMode(std::uint8_t bank)
    {
        constexpr int kReads = 4;
        int mode = -1;
        for (int read = 0; read < kReads && mode < 0; ++read) {
            mode = ReadByte(Memo(bank, MemoKeyword::Operation));
        }
        return mode;
    }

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
            picture.push_back(0xEE);
        }
        return picture;
    }

    bool TransitionRuns(std::uint8_t bank)
    {
        const std::vector<Bytes> answers = panel->ReadAll(Target{bank, BankCo::Transi, 0x0d});
        return !answers.empty() && answers.front() != Bytes{0, 0};
    }

    // ---- The steps and what is checked after each one (run.cpp) ----

    void Execute(const Step& step);
    std::map<std::string, std::string> StoredFiles() const;
    // Whether a start after the step may have made the stored file `path` what it is now: the next start
    // moves the environment that the last run kept on the RAM disk to the flash, as `lastRun` held it.
    static bool MovedToFlash(const std::string& path, const std::optional<std::string>& now,
                             const std::optional<std::string>& lastRun);
    std::optional<std::string> LastRunEnvironment() const;
    void RestartStep(const Step& step);
    // After a restart the editor starts again from the roots, its timelines have gone, and the effect
    // clipboards hold nothing.
    void ForgetAfterRestart();
    // Each entry of the error log since the last look (or those given) that no operation of the sweep
    // earns is a finding.
    void CheckErrors();
    void CheckErrors(const std::vector<std::string>& entries);
    void CheckAfterStep();
    // The element places of every chain and the track-id indexes agree with the data they index.
    void CheckIndexes();

    // ---- The node pool (pool.cpp) ----

    // What the application that went at the last restart left in the node pool is a finding.
    void CheckPool();
    // At the run's end the application goes, and the pool holds no more than before the first start.
    void CheckPoolAtEnd();

    // ---- Memories, the element keyword and the banks (memories.cpp) ----

    void MemoryStep(const Step& step);
    void BuildSequence(const Step& step, TestPanel& who, std::uint8_t bank, int reg);
    std::string RegisterFile(std::uint8_t bank, int reg) const;
    std::map<std::string, std::string> RegisterFiles() const;
    void CheckRegistersOutside(const std::map<std::string, std::string>& before,
                               const std::set<std::string>& named);
    static std::map<std::uint8_t, int> Edits();
    void NameEndedEdits(const std::map<std::uint8_t, int>& before, std::uint8_t bank,
                        std::set<std::string>& named);
    bool HeardEditEnd(const TestPanel& who, std::uint8_t bank, std::size_t from, bool editing = true) const;
    AtEnd WatchEditRegisters(TestPanel& who, std::uint8_t bank);
    void ElementStep(const Step& step);
    Bytes ElementFields(std::uint8_t bank, const Step& step);
    void BankStep(const Step& step);

    // ---- The edit-list editor: its requests, what it learns, its trees (editor.cpp) ----

    // An id that the editor has not heard of must name something that is there: a node that the tree
    // reports, or an object of the track's data.
    struct Unheard
    {
        std::uint32_t tree;
        std::uint32_t track;  // of an object
        std::uint32_t id;
        const char* what;
    };

    std::vector<Message> Request(ArgClass argClass, AtlEditorKeyword keyword, const Bytes& arguments);
    void VerifyUnheard();
    void VerifyEachUnheard(const std::vector<Unheard>& unheards,
                           std::set<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>>& looked);
    void Learn(const std::vector<Message>& answers);
    void AddNode(const TreeNode& node);
    void ForgetNode(std::uint32_t tree, std::uint32_t track);
    void AddTrack(std::uint32_t atl, std::uint32_t track);
    void TreeStep(const Step& step);
    TreeNode SameTree(const TreeNode& node, std::uint32_t word) const;
    static bool HasError(const std::vector<Message>& answers);
    std::optional<std::vector<TrackObject>> ReadTrack(std::uint32_t atl, std::uint32_t track);

    // ---- The editor's timelines (timelines.cpp) ----

    void TimelineStep(const Step& step);
    static bool IsSecondObject(std::uint8_t type);
    void CheckOutside(const std::vector<TrackObject>& before, const std::vector<TrackObject>& after,
                      std::size_t first, std::size_t last);

    void CheckMoved(const std::vector<TrackObject>& before, const std::vector<TrackObject>& after,
                    const TrackObject& moved);

    // ---- Triggers, waits, clipboards, copies between banks, two operators (elements.cpp, copies.cpp,
    // other_operator.cpp) ----

    // A trigger or a wait as it is sent, and how its description reads back; empty when only its kind can
    // be compared.
    struct SentElement
    {
        Bytes fields;
        Bytes reads;
    };

    std::uint8_t EditedBank(const Step& step, TestPanel& who);
    std::optional<Elements> ReadElements(TestPanel& who, std::uint8_t bank);
    bool PasteOnTheStartRefused(TestPanel& who, std::uint8_t bank, int clipboard, const Elements& track,
                                const std::string& kind);
    SentElement TriggerElement(const Step& step, std::uint8_t bank, TestPanel& who);
    SentElement WaitElement(const Step& step, std::uint8_t bank);
    void EventElementStep(const Step& step);
    void ElementMoveStep(const Step& step);
    void JudgeLoopEndMove(const Elements& before, const Elements& after, int cursor, bool inside,
                          int cursorAfter);
    int RegisterType(std::uint8_t bank, int reg);
    std::string FileOf(const std::map<std::string, std::string>& files, std::uint8_t bank, int reg) const;
    void ClipboardAcrossStep(const Step& step);
    void CopyAcrossStep(const Step& step);
    void ModifyAllStep(const Step& step);
    void MeddleStep(const Step& step);
    void SatisfyStep(const Step& step);
    // A trigger or a wait as the editor puts it in: its track object type and its one value.
    std::pair<std::uint8_t, std::uint32_t> EditorEvent(const Step& step);
    static std::vector<TrackObject> Points(const std::vector<TrackObject>& objects);
    // A new value for a track object that fits its type: a time for a time, a device that is there for a
    // device, an input or an output that the frame has.
    std::uint32_t ModifiedValue(const TrackObject& object, const Step& step);

    // ---- The transform engine of ME1 (effects.cpp) ----

    static Target Master(TEMasterKeyword keyword);
    void EffectStep(const Step& step);

    // ---- The effects of every bank's transform engine (effects.cpp) ----

    // An effect's header as the bank's header device gives it.
    struct EffectHeader
    {
        std::string bytes;
        bool hollow = false;  // named, but without keyframes: the next save of it empties the slot

        std::string Name() const;
        bool Empty() const { return Name() == "-"; }
        bool IsLocked() const;
        // The same effect, in whatever slot: all but the slot's number and the file version.
        bool SameEffect(const EffectHeader& other) const;
        // The same effect but for the enables, which a save of the effect under edit takes from the master.
        bool SameButEnables(const EffectHeader& other) const;
    };

    // What a bank's effects are: their headers, and their files on the flash.
    struct EffectShot
    {
        std::vector<EffectHeader> headers;
        std::map<int, std::string> files;
        int current = -1;  // the current effect
        bool editing = false;
    };

    // What the sweep knows of a bank's effect clipboard, from the actions that it sent.
    struct EffectClipboard
    {
        std::optional<EffectHeader> held;  // what the clipboard holds, when it holds an effect
        bool undoable = false;
        std::uint8_t action = 0;
        std::uint8_t source = 0;
        std::uint8_t dest = 0;
        EffectHeader sourceBefore;
        EffectHeader destBefore;
    };

    static Target Master(std::uint8_t bank, TEMasterKeyword keyword);
    static std::optional<EffectHeader> Saved(const std::optional<EffectHeader>& header);
    void SettleEffectFiles(std::uint8_t bank);
    std::optional<EffectShot> ShootEffects(std::uint8_t bank);
    static std::pair<int, bool> EffectState(std::uint8_t bank);
    // The effects that the step did not name are as they were, and a locked effect too, named or not, but
    // for `lockSet`, whose lock the step set.
    void CheckEffectsAlone(std::uint8_t bank, const EffectShot& before, const EffectShot& after,
                           const std::set<int>& namedHeaders, const std::set<int>& namedFiles,
                           int lockSet = -1);
    static std::uint8_t PoolEffect(const EffectShot& shot, std::uint32_t word, bool stored);
    bool StoreFirstEffect(const Step& step, std::uint8_t bank, const EffectShot& before);
    void EffectAttributeStep(const Step& step);
    void EffectClipboardStep(const Step& step);
    void KeyframeEditStep(const Step& step);
    void EffectTransferStep(const Step& step);
    void EffectTransitionStep(const Step& step);

    // ---- The stills of the RAM recorder (recorder.cpp) ----

    void StillStep(const Step& step);

    // ---- The application, and a power cut in the middle of a write (application.cpp) ----

    void ApplicationStep(const Step& step);
    void PointAtServer(TestPanel& who);
    void StoreApplication();
    std::string SendLoad(test::TftpPeer& server, int fieldsBeforeCut);
    void LoadApplication(const Step& step);
    void KillStep(const Step& step);
    // The bank registers whose content the frame's own check changes, by their paths under the root.
    std::set<std::string> RegistersACheckRepairs(const std::map<std::string, std::string>& files) const;
    // A checking load may leave such a register in its repaired form, which the check then leaves alone.
    bool RepairedByTheLoad(const std::string& path, const std::optional<std::string>& now) const;
    bool HeldByTheApplication(const std::string& path, const std::optional<std::string>& now) const;
    // ---- The recorder's clips, its stills through the store, and its numbers (recorder.cpp) ----

    RecorderCatalogue ReadCatalogue();
    bool RecorderQuiet();
    bool MemoriesStand();
    void CheckCatalogueOutside(const RecorderCatalogue& before, const RecorderCatalogue& after,
                               const std::set<int>& clips, const std::set<int>& slots,
                               const std::set<int>& stills);
    // The last multicast feedback of the keyword that the first operator heard is what a read answers now,
    // over the first `compared` bytes.
    void CheckHeardIsRead(const Target& target, std::size_t compared = std::string::npos);
    test::TftpPeer& Station(const Step& step);
    TestPanel& OtherOperator(const Step& step);
    std::optional<std::string> FetchPicture(const Step& step, bool clip, std::uint16_t number);
    void ClipStep(const Step& step);
    void ClipTransfer(const Step& step, const RecorderCatalogue& before, std::uint16_t clip);
    void RecorderNumbers(const Step& step, int channel);
    void StillStoreStep(const Step& step);

    // ---- The DVx effect store (dvx.cpp) ----

    std::string DVxFolder() const;
    std::map<int, std::string> DVxFiles() const;
    Bytes DVxInfo(std::uint8_t effect);
    void CheckDVxFilesOutside(const std::map<int, std::string>& before,
                              const std::map<int, std::string>& after, const std::set<int>& named);
    void DVxStep(const Step& step);

    // ---- What play shows (oracle.cpp) ----

    // A memory's play, watched from its start from a stop: the register it plays, the memory's folder and
    // define memo as they were then, and whether a tape motion drives it.
    struct PlayWatch
    {
        bool watching = false;
        std::uint8_t modeBefore = 0;
        int reg = -1;
        bool tape = false;
        std::map<std::string, std::string> files;
        std::vector<Bytes> defineMemo;
        // A continue cuts a wait short, and the play then runs ahead of its tape's time: its running picture
        // is no longer judged.
        bool continued = false;
        // A continue that cut a wait for a time short: the elements after it came early by what it cut off,
        // and the picture stays ahead of the tape's time by that, standing as much as running, through every
        // motion after it. A wait with no time of its own holds the time, and one that it ended leaves none.
        bool aheadOfTime = false;
        // The memory waited for a time when the step began.
        bool waitedForTime = false;
        // It has stood on the keyframe after its first one, or beyond, since it last stood ahead of the first
        // or a goto moved it: what a way into the first keyframe that ran as a whole left is gone.
        bool leftFirstStretch = false;
        // A play begun backwards from its end that has not yet stood on the last keyframe that sets the
        // bank's transition, or before it: the keyframes after that one leave the transition as it stood when
        // the play began, and the way back into that keyframe runs from there.
        bool backIntoLastKeyframe = false;
        // A tape that forward play started from a stop and that no other motion has moved since: it runs as a
        // run in real time does, and takes the way into its first keyframe from the picture that stood.
        bool playedStraight = false;
        // The same for a tape that a reverse play started from a stop, on its way back into the last
        // keyframe that sets the bank's transition.
        bool playedBackStraight = false;
        // Why it is not watched, for the trace.
        std::string why;
        // A run in real time as it was sampled last: the tick and what it showed.
        struct Sample
        {
            std::uint32_t tick = 0;
            AmountSample shown;
            SlicedFields::Count counted;
        };
        std::optional<Sample> lastSample;
        // The bank's transition amount that stood before the step in which the play began, which the way
        // into the first keyframe starts from; nothing where the bank's own transition moved it then.
        std::optional<int> amountBefore;
        std::optional<int> standing;
        // It ran back past the start of its register, into the day before: a register without an end counts
        // its time back from 00:00:00:00 also when it is played backwards from its end, so there that time
        // names another place of the register, and a motion from there counts from where the run began: the
        // play is judged no more.
        bool pastItsStart = false;
        // What play shows on the first keyframe, once asked: nothing where play does not decide it.
        std::optional<std::optional<int>> firstKeyframeAmount;
        // The same of the last keyframe that sets the bank's transition, for a play begun backwards.
        std::optional<std::optional<int>> lastKeyframeAmount;
    };

    void WatchPlaysBefore();
    void WatchPlaysAfter(const Step& step);
    void WatchPlay(std::uint8_t bank);
    void CheckPlayPictures();
    void CheckPlayPicture(std::uint8_t bank);
    // A play that a wait holds behind a transition, ahead of its keyframe, against a goto onto that keyframe.
    void CheckWaitBehindATransition(std::uint8_t bank, const BcdTime& tc, const std::vector<Bytes>& picture);
    void SampleRealTimeRun(std::uint8_t bank);
    // A run in real time whose time moved by `moved` fields to `tc`, where it plays the way `played` says
    // (1 forward, -1 backwards): true, with a finding, where it turned round.
    bool TurnedRound(std::uint8_t bank, std::uint8_t mode, bool realTime, int played, int moved,
                     const BcdTime& tc);
    // `position` is the memory's time in fields and their parts, `rate` the fields of it that a tick plays.
    void SampleAutoRun(std::uint8_t bank, const BcdTime& tc, double position, double rate, int amount,
                       const std::optional<PlayWatch::Sample>& last);
    // A memory that plays at normal speed, sampled in one field: the bank's transition amount then against
    // what play shows at that time in its direction of travel. A memory that runs in real time may show
    // other amounts on a transition that it came to late; `others` are more fields of the same run, judged
    // with it there.
    void CheckMovingAmount(std::uint8_t bank, const BcdTime& tc, bool backwards, int amount,
                           bool realTime = false, const std::vector<AmountSample>& others = {},
                           double fraction = 0.0);
    void CheckLateTransition(std::uint8_t bank, const BcdTime& tc, bool backwards, const TransitionSpan& span,
                             const std::vector<AmountSample>& samples);
    // A run in real time on its way into its first keyframe, or one begun backwards from the end on its way
    // back into the last keyframe that sets the bank's transition, against the transitions that may run there
    // from the picture that stood.
    void CheckWayFromStood(std::uint8_t bank, const BcdTime& tc, const std::vector<AmountSample>& samples,
                           bool backwards);
    std::optional<int> FirstKeyframeAmount(std::uint8_t bank);
    std::optional<int> LastKeyframeAmount(std::uint8_t bank);
    // What forward play shows of the bank's transition, standing at the field: nothing where it does not
    // decide it.
    std::optional<int> AmountPlayShowsAt(std::uint8_t bank, int field);
    bool MayFollowAWholeFirstRun(std::uint8_t bank, int field, int amount);
    // Notes whether the memory stands past the stretch from its first keyframe to the next, or ahead of it.
    void NoteFirstStretch(std::uint8_t bank);

    // ---- Triggers and waits as a tape plays them (triggers.cpp) ----

    void TriggerPassStep(const Step& step);
    void WaitPassStep(const Step& step);
    bool ReadyForPass(std::uint8_t bank);
    void StoreRefused(TestPanel& who, std::uint8_t bank, int reg);
    test::FrameworkPeer::Session* PBusLine();
    std::optional<Elements> BuildPassProgramme(TestPanel& who, std::uint8_t bank, int reg,
                                               std::uint32_t sources,
                                               const std::function<void(int, const Target&)>& behind,
                                               const std::vector<std::pair<int, int>>& keyframes);

    // ---- What the run keeps between steps ----

    // Tells apart the triggers of one pass from those of the registers of earlier ones.
    std::uint8_t m_passMark = 0;
    // The framework's stand-in, which the P-Bus line runs through; it goes before every restart.
    std::unique_ptr<test::FrameworkPeer> m_framework;

    std::array<PlayWatch, std::size(kBanks)> m_playWatches{};
    // The bank whose tape the step moved, and whether it did so by a goto.
    std::uint8_t m_movedBank = kNoBank;
    bool m_movedByGoto = false;
    // The motion was forward play, or reverse play.
    bool m_playedOn = false;
    bool m_playedBack = false;
    std::unique_ptr<PlayOracle, PlayOracleDeleter> m_oracle;
    // The fields in which requests in slices held each bank's play, for the auto runs' samples.
    SlicedFields m_slicedFields;

    std::unique_ptr<TestPanel> m_second;
    std::unique_ptr<TestPanel> m_editor;
    // A file server's client, for the effects and their headers.
    std::unique_ptr<test::TftpPeer> m_effectFiles;
    std::array<EffectClipboard, std::size(kBanks)> m_effectClipboards;
    // The operators' file stations, at their panels' addresses: each keeps its own picture selections.
    std::unique_ptr<test::TftpPeer> m_station;
    std::unique_ptr<test::TftpPeer> m_secondStation;
    std::array<std::vector<int>, std::size(kBanks)> m_stored;
    std::array<bool, std::size(kBanks)> m_dirty{};

    std::set<std::uint32_t> m_told;
    std::vector<std::uint32_t> m_roots;
    std::vector<TreeNode> m_nodes;
    std::vector<std::uint32_t> m_atls;
    // The bank whose memory's register each edit timeline edits: its edit stop writes that register.
    std::map<std::uint32_t, std::uint8_t> m_atlBanks;
    std::vector<EditTrack> m_tracks;
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::vector<TrackObject>> m_lastData;

    // The application's files as the last store left them on the server, by the names that a load asks for,
    // and the stored files of the drive at that store.
    std::map<std::string, std::string> m_shelf;
    std::map<std::string, std::string> m_storedWith;
    // The files that something else than the store wrote while it ran (a memory's recall that saves the
    // effect under edit, say), as they were before it: the store may have sent either form.
    std::map<std::string, std::optional<std::string>> m_storedOrBefore;
    // The registers of that store that a checking load repairs.
    std::set<std::string> m_repairedOnLoad;

    std::vector<Unheard> m_unheard;
    bool m_verifying = false;

    std::optional<Finding> m_finding;
    unsigned m_indexChecks = 0;  // the checks of the indexes so far: each samples other track ids
    std::string m_description;
    int m_trace = 0;

protected:
    // The application goes at the run's end, where the pool is checked; a fixture that plays one run after
    // another on the same life of the application clears this.
    bool m_endsTheApplication = true;
    // The bank's picture against what play shows there, as after a tape motion, with what the judgement said.
    std::optional<Finding> JudgePicture(std::uint8_t bank, std::string& said);

private:
};

}  // namespace mixer::show
