// Plays the steps: sends each to its topic, lets the fields pass, restarts the frame, and checks the frame
// after every step.
#include "show_sweep.h"

#include "mixer/application/settings/app_settings_keywords.h"
#include "platform/kernel/clock.h"
#include "support/mixer/index_checks.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace mixer::show {

namespace {

// The steps between two checks of the track-id indexes.
constexpr unsigned kTreeCheckEvery = 4;

// Entries that a valid operation earns when the frame rightly refuses it where it is sent.
constexpr std::string_view kEarned[] = {
    "Memo is not in operation mode STOP",  // a copy between memories, one of which edits or plays
    // A store while the memory plays or edits, into a protected register, or whose define memo holds no
    // object; a store into a locked effect.
    "store refused",
    "register failed",  // a register keyword for an empty or protected register
    "no free register",
    "copy can't overwrite register",
    "copy register failed",  // a copy between memories onto a protected register
    // A change of all keyframes whose capture takes nothing: the define memo leaves out every object that
    // the edit's track holds.
    "memo - store modify all keyframes error",
    "Can't get file info of register",
    "in CMemo::RenameFile.",  // a rename of a protected register, whose file refuses the writer
    // A define memo that takes a bank's transition without its misc object, or the other way round: the set
    // is mended so that both are in or out, and the mend is logged.
    "TRANSI and ME_MISC not synced.",
    // A P-Bus trigger that a memory's play fires while the line is not open again after a restart, a reset
    // or a power cut.
    "was not sent: the pbus session of",
};

}  // namespace

void ShowSweepRun::SetUp()
{
    FrameTest::SetUp();
    m_second = std::make_unique<TestPanel>("127.0.0.21", TestPanel::kControlPanel, "SECOND");
    m_editor = std::make_unique<TestPanel>("127.0.0.22", TestPanel::kControlPanel, "EDITOR");
    m_effectFiles = std::make_unique<test::TftpPeer>("127.0.0.23");
    m_station = std::make_unique<test::TftpPeer>("127.0.0.20");
    m_secondStation = std::make_unique<test::TftpPeer>("127.0.0.21");
    m_dirty.fill(true);
}

void ShowSweepRun::TearDown()
{
    m_slicedFields.Stop();
    m_framework.reset();
    m_second.reset();
    m_editor.reset();
    m_effectFiles.reset();
    m_station.reset();
    m_secondStation.reset();
    FrameTest::TearDown();
}

// Plays the steps; the first finding ends the run.
std::optional<Finding> ShowSweepRun::Play(const std::vector<Step>& steps, const std::set<int>& keep,
                                          int trace, const std::function<void(int)>& progress)
{
    m_trace = trace;
    // The frame starts with the field dominance on the first field, as the check of its settings leaves it,
    // so that a memory holds its selects, operations, recalls, undos and continues for that field; left
    // unset, this plays the runs that seeds made before. FRAME_SHOW_FIELD_DOMINANCE=0 has them act in any
    // field, 2 on the second, 1 on the first as before.
    if (Environment("FRAME_SHOW_FIELD_DOMINANCE")) {
        const int field = EnvironmentNumber("FRAME_SHOW_FIELD_DOMINANCE", FIELD_1);
        if (field >= FIELD_ANY && field <= FIELD_2) {
            panel->Set({kDefaultAppSettings, AppSettingsKeyword::FieldDominance}, field);
            RunFields(2);
        }
    }
    for (int index = 0; index < static_cast<int>(steps.size()); ++index) {
        if (!keep.empty() && !keep.contains(index)) {
            continue;
        }
        progress(index);
        m_finding.reset();
        m_description.clear();
        if (trace) {
            std::printf("SHOW STEP %d:", index);
        }
        WatchPlaysBefore();
        Execute(steps[static_cast<std::size_t>(index)]);
        if (!m_finding) {
            WatchPlaysAfter(steps[static_cast<std::size_t>(index)]);
            CheckPlayPictures();
        }
        if (trace) {
            std::printf("\n");
            std::fflush(stdout);
        }
        if (!m_finding) {
            CheckAfterStep();
        }
        if (m_finding) {
            m_finding->text =
                "step " + std::to_string(index) + " (" + m_description + "): " + m_finding->text;
            return m_finding;
        }
    }
    m_description.clear();
    if (!m_endsTheApplication) {
        return std::nullopt;
    }
    CheckPoolAtEnd();
    if (m_finding) {
        m_finding->text = "after the last step (" + m_description + "): " + m_finding->text;
        return m_finding;
    }
    return std::nullopt;
}

void ShowSweepRun::Execute(const Step& step)
{
    Say(kOps[static_cast<std::size_t>(step.op)].name);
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
    case Op::BuildSequence:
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
    case Op::ElementTrigger:
    case Op::ElementWait:
        EventElementStep(step);
        break;
    case Op::ElementMove:
        ElementMoveStep(step);
        break;
    case Op::TriggerPass:
        TriggerPassStep(step);
        break;
    case Op::WaitPass:
        WaitPassStep(step);
        break;
    case Op::ClipboardAcross:
        ClipboardAcrossStep(step);
        break;
    case Op::CopyAcross:
        CopyAcrossStep(step);
        break;
    case Op::ModifyAll:
        ModifyAllStep(step);
        break;
    case Op::Meddle:
        MeddleStep(step);
        break;
    case Op::Satisfy:
        SatisfyStep(step);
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
    case Op::ObjectMove:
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
    case Op::EffectLock:
    case Op::EffectRename:
        EffectAttributeStep(step);
        break;
    case Op::EffectClipboard:
        EffectClipboardStep(step);
        break;
    case Op::KeyframeEdit:
        KeyframeEditStep(step);
        break;
    case Op::EffectTransfer:
        EffectTransferStep(step);
        break;
    case Op::EffectTransition:
        EffectTransitionStep(step);
        break;
    case Op::StillRecord:
    case Op::StillLoad:
    case Op::StillDelete:
    case Op::StillKey:
        StillStep(step);
        break;
    case Op::ApplicationStore:
    case Op::ApplicationLoad:
    case Op::Kill:
        ApplicationStep(step);
        break;
    case Op::ClipRecord:
    case Op::ClipPlay:
    case Op::ClipRename:
    case Op::ClipDelete:
    case Op::ClipTransfer:
    case Op::RecorderNumbers:
        ClipStep(step);
        break;
    case Op::StillRename:
    case Op::StillSelect:
    case Op::StillTransfer:
        StillStoreStep(step);
        break;
    case Op::DVxSave:
    case Op::DVxRename:
    case Op::DVxProtect:
    case Op::DVxFileOperation:
    case Op::DVxSelect:
        DVxStep(step);
        break;
    case Op::Fields: {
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

// Every stored file but the logs, by its path under the root.
std::map<std::string, std::string> ShowSweepRun::StoredFiles() const
{
    std::map<std::string, std::string> files;
    namespace fs = std::filesystem;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(Root())) {
        if (!entry.is_regular_file()) {
            continue;
        }
        const std::string path = fs::relative(entry.path(), Root()).string();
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

bool ShowSweepRun::MovedToFlash(const std::string& path, const std::optional<std::string>& now,
                                const std::optional<std::string>& lastRun)
{
    return path == "flash1/environ.ini" && now && now == lastRun;
}

std::optional<std::string> ShowSweepRun::LastRunEnvironment() const
{
    std::ifstream stream(Root() + "/ramdisk/environ.ini", std::ios::binary);
    if (!stream) {
        return std::nullopt;
    }
    std::ostringstream bytes;
    bytes << stream.rdbuf();
    return bytes.str();
}

void ShowSweepRun::RestartStep(const Step& step)
{
    // Nothing may be on its way to a file when the files are compared.
    for (const std::uint8_t bank : kBanks) {
        panel->Set(Memo(bank, MemoKeyword::Operation), OP_MODE_STOP);
    }
    RunSeconds(2);
    CheckAfterStep();
    if (m_finding) {
        return;
    }
    const std::map<std::string, std::string> before = StoredFiles();
    const std::optional<std::string> lastRun = LastRunEnvironment();
    const By how = step.r[1] % 3 == 0 ? By::PowerCycle : By::Reset;
    Say(how == By::PowerCycle ? "power cut" : "reset");
    Restart(how);
    m_second->Forget();
    m_editor->Forget();
    CheckErrors();
    CheckPool();
    const std::map<std::string, std::string> after = StoredFiles();
    for (const auto& [path, bytes] : before) {
        const auto found = after.find(path);
        if (found == after.end()) {
            Find("restart", path + " is gone after the restart");
        } else if (found->second != bytes && !MovedToFlash(path, found->second, lastRun)) {
            Find("restart", path + " changed with the restart");
        }
    }
    ForgetAfterRestart();
    TouchedAll();
}

void ShowSweepRun::StartAgain()
{
    Restart(By::Stop);
    m_second->Forget();
    m_editor->Forget();
    ForgetAfterRestart();
    TouchedAll();
}

void ShowSweepRun::ForgetAfterRestart()
{
    // The ids of the trees, tracks and objects heard before: an editor that names one of them after the
    // start must have told of it again since.
    m_told.clear();
    m_atls.clear();
    m_atlBanks.clear();
    m_tracks.clear();
    m_nodes.clear();
    m_roots.clear();
    m_lastData.clear();
    // The effect clipboards hold nothing after a start.
    m_effectClipboards = {};
}

void ShowSweepRun::CheckErrors()
{
    CheckErrors(TakeErrors());
}

void ShowSweepRun::CheckErrors(const std::vector<std::string>& entries)
{
    for (const std::string& entry : entries) {
        const bool earned = std::ranges::any_of(
            kEarned, [&entry](std::string_view text) { return entry.find(text) != entry.npos; });
        if (!earned) {
            Find("error log", entry);
        }
    }
}

void ShowSweepRun::CheckAfterStep()
{
    CheckErrors();
    // A read is answered within its field, once a request in slices is done: until then it waits behind it,
    // and the tasks that waited for the lock meanwhile take it at their next field.
    if (CFieldSlices::Busy()) {
        RunUntil([] { return !CFieldSlices::Busy(); }, kSlicedFields);
        RunFields(1);
    }
    CheckIndexes();
    const std::uint32_t sent = os::tickGet();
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

// The indexes that live with the chains and the trees answer as a walk along them does, whatever change
// the step made. The chains are held after every step; the track searches, which walk the trees and would
// double the time of a run, after every fourth, each time for other ids.
void ShowSweepRun::CheckIndexes()
{
    std::string disagreement;
    Locked([this, &disagreement] {
        const unsigned turn = m_indexChecks++;
        disagreement = test::IndexDisagreement(turn / kTreeCheckEvery, 12, turn % kTreeCheckEvery == 0);
    });
    if (!disagreement.empty()) {
        Find("index", disagreement);
    }
}

}  // namespace mixer::show
