// The memory steps, the element keyword on a memory in edit mode, and the steps on the banks themselves.
#include "show_sweep.h"

#include "elements.h"

#include "mixer/core/objects/source_numbers.h"
#include "mixer/recall/sequences/elements/element_kinds.h"
#include "mixer/transport/vtr_keywords.h"

#include <fstream>
#include <sstream>

namespace mixer::show {

void ShowSweepRun::MemoryStep(const Step& step)
{
    TestPanel& who = Operator(step);
    // Half of the time an operator turns to a bank whose memory the other one is editing.
    const bool meets = step.op == Op::Undo || step.op == Op::Protect || step.op == Op::Select ||
                       step.op == Op::RecallCut || step.op == Op::Rename;
    const std::uint8_t editing = meets && step.r[6] % 2 == 0 ? BankInEdit() : kNoBank;
    std::uint8_t bank = editing != kNoBank ? editing : Bank(step);
    // Tape motions turn mostly to a memory that plays, where they move something.
    if (step.op == Op::TapeMotion && step.r[5] % 3 != 0) {
        std::vector<std::uint8_t> playing;
        for (const std::uint8_t each : kBanks) {
            const int mode = OperationMode(each);
            if (mode == OP_MODE_CUT || mode == OP_MODE_FADE || mode == OP_MODE_CUT_THROUGH) {
                playing.push_back(each);
            }
        }
        if (!playing.empty()) {
            bank = playing[Pick(step.r[1], playing.size())];
        } else {
            // Or to a stopped memory that has a sequence to play.
            std::vector<std::uint8_t> sequenced;
            for (const std::uint8_t each : kBanks) {
                if (OperationMode(each) == OP_MODE_STOP && std::ranges::any_of(Stored(each), [&](int stored) {
                        return RegisterType(each, stored) == 2;
                    })) {
                    sequenced.push_back(each);
                }
            }
            if (!sequenced.empty()) {
                bank = sequenced[Pick(step.r[1], sequenced.size())];
            }
        }
    }
    if (step.op == Op::TapeMotion || step.op == Op::Continue || step.op == Op::StopNextKeyframe) {
        m_movedBank = bank;
    }
    const bool any = step.op == Op::Store || step.op == Op::Select || step.op == Op::BuildSequence;
    int reg = Register(bank, step.r[2], any);
    // Operators meet on the register that a memory has on preset, which it may be editing or playing.
    if ((step.op == Op::Protect || step.op == Op::Rename) && step.r[5] % 2 == 0) {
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
    const bool held = guarded && OperationMode(bank) == OP_MODE_EDIT && !TransitionRuns(bank);
    const std::map<std::string, std::string> registersBefore = RegisterFiles();
    const int presetBefore = PresetRegister(bank);
    const std::map<std::uint8_t, int> editsBefore = Edits();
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
        who.Set(Memo(bank, MemoKeyword::Select), 1, reg);
        who.Set(Memo(bank, MemoKeyword::AutoTime), U16(static_cast<int>(step.r[3] % 30)));
        if (ReverseRuns() && OperationMode(bank) == OP_MODE_STOP) {
            // Half of the runs then go backwards, from the register's end.
            Say(step.r[5] % 2 != 0 ? "backwards" : "forward");
            who.Set(Memo(bank, MemoKeyword::Reverse), static_cast<int>(step.r[5] % 2));
        }
        who.Set(Memo(bank, MemoKeyword::Operation), OP_MODE_AUTO);
        break;
    case Op::Select:
        if (ReverseRuns() && step.r[3] % 2 == 0 && OperationMode(bank) == OP_MODE_STOP) {
            Say(step.r[5] % 2 != 0 ? "backwards" : "forward");
            who.Set(Memo(bank, MemoKeyword::Reverse), static_cast<int>(step.r[5] % 2));
        }
        who.Set(Memo(bank, MemoKeyword::Select), static_cast<int>(step.r[3] % 2), reg);
        break;
    case Op::Operation: {
        constexpr int kModes[] = {OP_MODE_STOP, OP_MODE_STOP,   OP_MODE_CUT,
                                  OP_MODE_AUTO, OP_MODE_CANCEL, OP_MODE_EDIT,
                                  OP_MODE_EDIT, OP_MODE_FADE,   OP_MODE_CUT_THROUGH};
        const int mode = kModes[step.r[3] % std::size(kModes)];
        Say("mode " + std::to_string(mode));
        who.Set(Memo(bank, MemoKeyword::Operation), mode);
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
        const std::uint8_t co = step.r[3] % 3 == 0 ? 0xFF : static_cast<std::uint8_t>(1 + step.r[3] % 0x30);
        who.Set(Memo(bank, MemoKeyword::DefineMemo), bank, co, static_cast<int>(step.r[4] % 4 != 0));
        break;
    }
    case Op::TapeMotion: {
        // Hold, play, reverse, a field back and on, and a goto (-1) to a frame of the first six seconds.
        constexpr int kMotions[] = {0x00, 0x01, 0x01, 0x02, 0x0f, 0x0f, 0x0e, -1, -1};
        const int motion = kMotions[step.r[3] % std::size(kMotions)];
        // Mostly a stopped memory is given a sequence on preset first, which the motion then plays.
        if (step.r[6] % 4 != 0 && OperationMode(bank) == OP_MODE_STOP) {
            std::vector<int> sequences;
            for (const int stored : Stored(bank)) {
                if (RegisterType(bank, stored) == 2) {
                    sequences.push_back(stored);
                }
            }
            if (!sequences.empty()) {
                const int chosen = sequences[Pick(step.r[7], sequences.size())];
                Say("sequence " + std::to_string(chosen) + " to preset");
                who.Set(Memo(bank, MemoKeyword::Select), 1, chosen);
            }
        }
        if (motion < 0) {
            const auto frames = static_cast<int>(step.r[4] % 60);
            const auto bcd = [](int value) {
                return static_cast<std::uint8_t>(value / 10 << 4 | value % 10);
            };
            Say("goto frame " + std::to_string(frames));
            m_movedByGoto = true;
            who.Set(Target{bank, kMemoCo, 69}, 2, bcd(0), bcd(0), bcd(frames / 25), bcd(frames % 25));
        } else if (motion == VTRCTL_STEP_FORWARD || motion == VTRCTL_STEP_BACK) {
            // A step is pressed a few times over.
            const int times = 1 + static_cast<int>(step.r[4] % 8);
            Say("motion " + std::to_string(motion) + " " + std::to_string(times) + " times");
            for (int time = 0; time < times; ++time) {
                who.Set(Target{bank, kMemoCo, 65}, motion);
            }
        } else {
            Say("motion " + std::to_string(motion));
            who.Set(Target{bank, kMemoCo, 65}, motion);
            m_playedOn = motion == VTRCTL_PLAY;
            m_playedBack = motion == VTRCTL_REV_PLAY;
        }
        break;
    }
    case Op::BuildSequence:
        BuildSequence(step, who, bank, reg);
        Touched(bank);
        break;
    case Op::StopNextKeyframe:
        who.Set(Memo(bank, MemoKeyword::StopNextKFrame), static_cast<int>(step.r[3] % 2));
        break;
    case Op::TBar:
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
    RunFields(1);
    if (held && OperationMode(bank) == OP_MODE_EDIT && !TransitionRuns(bank) && BankPicture(bank) != before) {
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
    // A continue lets a sequence go on to its triggers, and the fields of any step play what the memories
    // play: a trigger that drives another memory as a tape ends that memory's edit first, which writes the
    // register on its preset.
    NameEndedEdits(editsBefore, bank, named);
    if (step.op != Op::UndoEdit) {
        CheckRegistersOutside(registersBefore, named);
    }
}

// A short programme as an operator builds it on a stopped memory: a snapshot of one source stored into the
// register, then in edit a wait and two keyframes of other sources, each with the auto time as its
// transition, and the edit left, which writes the register.
void ShowSweepRun::BuildSequence(const Step& step, TestPanel& who, std::uint8_t bank, int reg)
{
    if (OperationMode(bank) != OP_MODE_STOP) {
        Say("not stopped");
        return;
    }
    const auto source = [bank, &who](std::uint32_t word) {
        who.Set(Target{bank, BankCo::Crossbar, 1},
                _TVideoInputNumber{static_cast<std::uint8_t>(1 + word % 8)});
    };
    const auto total = [bank, &who] {
        const std::vector<Bytes> answers = who.ReadAll(Memo(bank, MemoKeyword::TotalObjects));
        return answers.empty() || answers.front().size() < 2 ? 0
                                                             : answers.front()[0] | answers.front()[1] << 8;
    };
    const Target element = Memo(bank, MemoKeyword::SequenceObject);
    source(step.r[3]);
    who.Event(Memo(bank, MemoKeyword::StoreSnapshot), reg, 0xFE, 0xFF);
    who.Set(Memo(bank, MemoKeyword::Select), 1, reg);
    who.Set(Memo(bank, MemoKeyword::Operation), OP_MODE_EDIT);
    RunFields(1);
    if (OperationMode(bank) != OP_MODE_EDIT || total() < 2) {
        Say("no edit");
        return;
    }
    who.Set(Memo(bank, MemoKeyword::AutoTime), U16(static_cast<int>(step.r[4] % 30)));
    who.Set(Memo(bank, MemoKeyword::CursorIndex), U16(total() - 1));
    who.Event(element, U16(total() - 1), 1, SeqObjKind::WaitTime, U32(step.r[5] % 40));
    source(step.r[3] / 8);
    who.Event(element, U16(total() - 1), 1, SeqObjKind::Keyframe, U32(step.r[6] % 20), U16(0));
    who.Set(Memo(bank, MemoKeyword::AutoTime), U16(static_cast<int>(step.r[7] % 30)));
    who.Set(Memo(bank, MemoKeyword::CursorIndex), U16(total() - 1));
    source(step.r[3] / 64);
    who.Event(element, U16(total() - 1), 1, SeqObjKind::Keyframe, U32(0), U16(0));
    Say(std::to_string(total()) + " elements");
    who.Set(Memo(bank, MemoKeyword::Operation), OP_MODE_STOP);
}

std::string ShowSweepRun::RegisterFile(std::uint8_t bank, int reg) const
{
    std::string folder;
    Locked([bank, &folder] {
        if (const CMemo* memo = CMemo::GetMemo(bank, kMemoCo)) {
            folder = memo->GetPathName();
        }
    });
    return Root() + folder + "/reg." + std::to_string(reg);
}

// The banks whose memory edits, each with the register on its preset (-1 beyond the registers watched).
std::map<std::uint8_t, int> ShowSweepRun::Edits()
{
    std::map<std::uint8_t, int> edits;
    Locked([&edits] {
        for (const std::uint8_t bank : kBanks) {
            const CMemo* memo = CMemo::GetMemo(bank, kMemoCo);
            if (memo != nullptr &&
                (memo->State().operationMode == OP_MODE_EDIT || memo->State().operationMode == OP_MODE_ATL)) {
                const int reg = memo->State().prstRegisterIndex;
                edits[bank] = reg < kRegisters ? reg : -1;
            }
        }
    });
    return edits;
}

// The register on the preset of each memory, other than the bank's own, whose edit has ended since.
void ShowSweepRun::NameEndedEdits(const std::map<std::uint8_t, int>& before, std::uint8_t bank,
                                  std::set<std::string>& named)
{
    const std::map<std::uint8_t, int> after = Edits();
    for (const auto& [edited, preset] : before) {
        if (edited != bank && preset >= 0 && !after.contains(edited)) {
            named.insert(RegisterFile(edited, preset));
            Touched(edited);
        }
    }
}

// Whether `who` heard an edit of the bank's memory end in the answers from `from` on: a mode other than edit
// while the memory edited, as it did from the start with `editing`, or after an answer that showed an edit
// begin. A trigger of another memory's sequence that drives the memory as a tape ends its edit even while a
// step edits its track, and the step's next element keyword opens a new edit on the same register, so that
// the mode at the end of the step does not show the end that wrote the register.
bool ShowSweepRun::HeardEditEnd(const TestPanel& who, std::uint8_t bank, std::size_t from, bool editing) const
{
    const Target mode = Memo(bank, MemoKeyword::Operation);
    for (std::size_t i = from; i < who.Heard().size(); ++i) {
        const Message& message = who.Heard()[i];
        if (message.target != mode || message.argClass != ArgClass::Answer || message.value.size() != 1) {
            continue;
        }
        const bool edit = message.value[0] == OP_MODE_EDIT || message.value[0] == OP_MODE_ATL;
        if (editing && !edit) {
            return true;
        }
        editing = edit;
    }
    return false;
}

// An edit of the track writes no register: the edit's register when the edit ends, the undo register on
// the way. Another memory's edit that a playing sequence's trigger ends writes the register on its preset,
// and so does the bank's own edit when such a trigger ends it: the edit that stood when the step began, or
// one that the step's element keyword opened on the preset register after a trigger had ended that one
// already, before the watch began.
AtEnd ShowSweepRun::WatchEditRegisters(TestPanel& who, std::uint8_t bank)
{
    return AtEnd{[this, &who, bank, files = RegisterFiles(), edits = Edits(), preset = PresetRegister(bank),
                  heard = who.Heard().size()] {
        std::set<std::string> named;
        NameEndedEdits(edits, bank, named);
        const auto own = edits.find(bank);
        const int reg = own != edits.end() ? own->second : preset;
        if (reg >= 0 && HeardEditEnd(who, bank, heard, own != edits.end())) {
            Say("the edit ended meanwhile");
            named.insert(RegisterFile(bank, reg));
        }
        CheckRegistersOutside(files, named);
    }};
}

// Every register file of the banks' memories, by its host path.
std::map<std::string, std::string> ShowSweepRun::RegisterFiles() const
{
    std::map<std::string, std::string> files;
    for (const std::uint8_t bank : kBanks) {
        for (int reg = 0; reg < kRegisters; ++reg) {
            const std::string path = RegisterFile(bank, reg);
            std::ifstream stream(path, std::ios::binary);
            if (stream) {
                std::ostringstream bytes;
                bytes << stream.rdbuf();
                files[path] = bytes.str();
            }
        }
    }
    return files;
}

void ShowSweepRun::CheckRegistersOutside(const std::map<std::string, std::string>& before,
                                         const std::set<std::string>& named)
{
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
void ShowSweepRun::ElementStep(const Step& step)
{
    TestPanel& who = Operator(step);
    const std::uint8_t bank = Bank(step);
    const Target element = Memo(bank, MemoKeyword::SequenceObject);
    const std::vector<Bytes> total = who.ReadAll(Memo(bank, MemoKeyword::TotalObjects));
    const int count =
        total.empty() || total.front().size() < 2 ? 0 : total.front()[0] | total.front()[1] << 8;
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
        Say("operation " + std::to_string(operation) + " kind " + std::to_string(fields.front()));
        // A trigger or a wait takes its fields from a change whatever kind it names: the fields of another
        // kind would aim it at nothing. Its own step changes it. A keyframe's fields named at a transition
        // go to the element after it, which need not be the transition's keyframe.
        if (step.op == Op::ElementChange) {
            const auto kindAt = [&](std::uint16_t at) {
                const std::vector<Bytes> read = who.ReadAll(element, at);
                return read.empty() || read.front().size() <= 3 ? SeqObjKind::None : read.front()[3];
            };
            std::uint8_t reached = kindAt(index);
            const bool keyframeFields = fields.front() == SeqObjKind::Keyframe ||
                                        fields.front() == SeqObjKind::ExternSnapshot ||
                                        fields.front() == SeqObjKind::Trackframe;
            if (keyframeFields && reached >= SeqObjKind::TransitionLinear &&
                reached <= SeqObjKind::TransitionTcb) {
                reached = kindAt(static_cast<std::uint16_t>(index + 1));
            }
            if (reached >= SeqObjKind::TriggerGpo && reached != SeqObjKind::Trackframe) {
                Say("a trigger or a wait");
                break;
            }
        }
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
    Touched(bank);
}

// An element of a kind that a panel inserts, with fields that fit it.
Bytes ShowSweepRun::ElementFields(std::uint8_t bank, const Step& step)
{
    const std::uint32_t frames = step.r[5] % 30;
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
        return Pack(SeqObjKind::ExternSnapshot, U32(frames), U16(Register(bank, step.r[6], true)));
    default:
        return Pack(SeqObjKind::ExternSequence, U32(frames), U16(Register(bank, step.r[6], true)));
    }
}

void ShowSweepRun::BankStep(const Step& step)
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

}  // namespace mixer::show
