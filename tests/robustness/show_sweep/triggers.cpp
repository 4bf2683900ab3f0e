// Triggers and waits as a tape plays them. An operator builds a short programme on a stopped memory, plays
// it forward as a tape to its end, goes back near the end and plays it in reverse to its start, and listens:
// each trigger fires once in each pass, when the tape passes its place, and reaches its own target and no
// other. A wait for a time of day or for another memory's timecode holds the tape until that time comes, and
// no longer.
#include "show_sweep.h"

#include "elements.h"
#include "mixer/devices/gpo/gpo.h"
#include "mixer/devices/pbus/ext_pbus.h"
#include "mixer/recall/sequences/elements/element_kinds.h"
#include "mixer/recall/sequences/elements/sequence_object.h"
#include "mixer/recall/sequences/sequence/sequence.h"
#include "mixer/recall/sequences/sequencer.h"
#include "mixer/recall/sequences/structure/seq_extern_sequence.h"
#include "mixer/transport/vtr_keywords.h"
#include "platform/kernel/clock.h"
#include "support/mixer/command_trigger.h"

namespace mixer::show {

namespace {

// Where a memory stands, from its own state, and its bank's transition amount in the same field.
struct Tape
{
    std::uint8_t mode = OP_MODE_STOP;
    BcdTime tc{};
    int amount = 0;
    int fields = 0;
    // The tape status: stopped while a step or a cue holds the tape, playing while it runs.
    std::uint8_t tmc = VTRCTL_STOP;
    bool waiting = false;
    std::uint8_t awaited = WAIT_CONTINUE;
};

int BcdValue(std::uint8_t byte)
{
    return (byte >> 4) * 10 + (byte & 0x0F);
}

Tape TapeOf(std::uint8_t bank)
{
    Tape tape;
    test::FrameTest::Locked([bank, &tape] {
        if (const CMemo* memo = CMemo::GetMemo(bank, kMemoCo)) {
            const TMemo& state = memo->State();
            const auto& tc = state.vtrCtl.tc;
            const int rate = os::sysClkRateGet();
            tape.mode = state.operationMode;
            tape.tc = tc;
            tape.fields = ((BcdValue(tc[0]) * 60 + BcdValue(tc[1])) * 60 + BcdValue(tc[2] & 0x7F)) * rate +
                          BcdValue(tc[3]) * 2 + ((tc[2] & 0x80) != 0 ? 1 : 0);
            tape.tmc = state.vtrCtl.tmcState;
            tape.waiting = state.waitStatus == WAIT_STATE_WAITING;
            tape.awaited = state.waitForWhat;
        }
        tape.amount = TransitionAmount(bank);
    });
    return tape;
}

int ElementCount(std::uint8_t bank)
{
    int count = 0;
    test::FrameTest::Locked([bank, &count] {
        if (const CMemo* memo = CMemo::GetMemo(bank, kMemoCo)) {
            count = memo->State().numSeqObjects.Get();
        }
    });
    return count;
}

std::uint8_t BcdByte(int value)
{
    return static_cast<std::uint8_t>(value / 10 << 4 | value % 10);
}

// Frames of the tape's timecode in a second.
int FramesPerSecond()
{
    return os::sysClkRateGet() / 2;
}

// A tape time of so many frames, as a goto names it.
Bytes TimeOfFrames(int frames)
{
    const int fps = FramesPerSecond();
    return Bytes{BcdByte(frames / fps / 3600), BcdByte(frames / fps / 60 % 60), BcdByte(frames / fps % 60),
                 BcdByte(frames % fps)};
}

bool Plays(std::uint8_t mode)
{
    return mode == OP_MODE_CUT || mode == OP_MODE_FADE || mode == OP_MODE_CUT_THROUGH || mode == OP_MODE_AUTO;
}

// The seconds of the day of the frame's clock.
int SecondOfDay()
{
    const std::time_t now = os::time();
    std::tm fields{};
    os::localtime_r(&now, &fields);
    return (fields.tm_hour * 60 + fields.tm_min) * 60 + fields.tm_sec;
}

constexpr const char* kTriggerKinds[] = {"output", "command", "make memory", "P-Bus"};

// The P-Bus command that a trigger element of type 3 sends.
constexpr std::uint8_t kPBusTriggerCommand = 4;

std::uint32_t Word(const Bytes& element, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4 && at + i < element.size(); ++i) {
        value |= static_cast<std::uint32_t>(element[at + i]) << (8 * i);
    }
    return value;
}

// Where each element of a track starts, in fields of the tape, and where the track ends: the keyframes'
// holds and the transitions' frames add up, as the track reads.
std::vector<int> StartFields(const Elements& elements, int& end)
{
    std::vector<int> starts;
    int time = 0;
    for (const Bytes& element : elements) {
        starts.push_back(time);
        const std::uint8_t kind = element.empty() ? 0 : element.front();
        if (kind == SeqObjKind::Keyframe || kind == SeqObjKind::TransitionLinear ||
            kind == SeqObjKind::TransitionLinear2 || kind == SeqObjKind::TransitionSLinear ||
            kind == SeqObjKind::TransitionTcb || kind == SeqObjKind::WaitTime) {
            time += 2 * static_cast<int>(Word(element, 1));
        }
    }
    end = time;
    return starts;
}

// What a pass heard: for each trigger, the tape's fields at each time it fired.
struct Heard
{
    std::vector<std::vector<int>> fired;
    // For each output trigger, the ticks of the answers heard of it: its answer to each firing and its
    // feedback.
    std::vector<std::vector<std::uint32_t>> outputTicks;
    std::string stray;
};

// The tape commands that the tape triggers of a list, and of the lists that its extern sequences play, send
// to the memory at `address`.
void CommandsIn(const CSequence& list, std::uint16_t address, std::set<std::uint32_t>& commands, int depth)
{
    for (const CSequenceObject* element = list.GetFirstObject(); element != nullptr;
         element = element->GetNextObject(0)) {
        if (element->TypeCode() == SeqType::TriggerTmc) {
            const std::uint32_t object = element->TrackObjectParameter(0);
            if (object >> 16 == address) {
                commands.insert(object & 0xFFFF);
            }
        }
        const auto* plays = dynamic_cast<const CSeqExternSequence*>(element);
        if (plays != nullptr && plays->Nested() != nullptr && depth < 8) {
            CommandsIn(*plays->Nested(), address, commands, depth + 1);
        }
    }
}

}  // namespace

std::set<std::uint32_t> TapeCommandsTo(std::uint8_t bank)
{
    std::set<std::uint32_t> commands;
    const auto address = static_cast<std::uint16_t>(bank | kMemoCo << 8);
    test::FrameTest::Locked([&] {
        for (const std::uint8_t other : kBanks) {
            const CMemo* memo = CMemo::GetMemo(other, kMemoCo);
            // A memory that edits, or that the edit-list editor steps, fires nothing.
            const std::uint8_t mode =
                memo == nullptr ? std::uint8_t{OP_MODE_STOP} : memo->State().operationMode;
            if (other == bank || memo == nullptr || memo->Player() == nullptr ||
                (mode != OP_MODE_CUT && mode != OP_MODE_AUTO && mode != OP_MODE_FADE &&
                 mode != OP_MODE_CUT_THROUGH)) {
                continue;
            }
            const CAdvancedTimeline* timeline = memo->Player()->GetCurrentTimeline();
            for (int track = 0; timeline != nullptr && track < timeline->NumberOfTracks(); ++track) {
                if (const CSequence* list = timeline->GetTrack(track)) {
                    CommandsIn(*list, address, commands, 0);
                }
            }
        }
    });
    return commands;
}

bool DrivenByTriggers(std::uint8_t bank)
{
    if (!TapeCommandsTo(bank).empty()) {
        return true;
    }
    std::set<std::uint32_t> commands;
    const auto address = static_cast<std::uint16_t>(bank | kMemoCo << 8);
    test::FrameTest::Locked([&] {
        const CMemo* memo = CMemo::GetMemo(bank, kMemoCo);
        const CAdvancedTimeline* timeline =
            memo == nullptr || memo->Player() == nullptr ? nullptr : memo->Player()->GetCurrentTimeline();
        for (int track = 0; timeline != nullptr && track < timeline->NumberOfTracks(); ++track) {
            if (const CSequence* list = timeline->GetTrack(track)) {
                CommandsIn(*list, address, commands, 0);
            }
        }
    });
    return !commands.empty();
}

// A programme of a first keyframe, then for each trigger a keyframe with its transition and its hold and the
// trigger behind it, and a last keyframe whose transition and hold leave room behind the last trigger.
void ShowSweepRun::TriggerPassStep(const Step& step)
{
    TestPanel& who = Operator(step);
    TestPanel& other = &who == panel.get() ? *m_second : *panel;
    const std::uint8_t bank = Bank(step);
    if (!ReadyForPass(bank)) {
        return;
    }
    const int reg = static_cast<int>(step.r[2] % kRegisters);
    const int count = 1 + static_cast<int>(step.r[3] % 3);
    struct Trigger
    {
        int kind;
        std::uint8_t mark;
        int at;
    };
    std::vector<Trigger> triggers;
    const auto keyframe = [](std::uint32_t word) {
        return std::pair{static_cast<int>(word % 12), 2 + static_cast<int>(word / 12 % 10)};
    };
    std::vector<std::pair<int, int>> keyframes;
    for (int i = 0; i < count; ++i) {
        keyframes.push_back(keyframe(step.r[4] >> (8 * i)));
        m_passMark = static_cast<std::uint8_t>(m_passMark % 200 + 1);
        triggers.push_back({static_cast<int>((step.r[5] >> (4 * i)) % std::size(kTriggerKinds)),
                            static_cast<std::uint8_t>(0x30 + m_passMark), -1});
    }
    keyframes.push_back(keyframe(step.r[6]));
    // The P-Bus line runs through the framework; where it does not open, an output stands in.
    test::FrameworkPeer::Session* const pbus =
        std::ranges::any_of(triggers, [](const Trigger& trigger) { return trigger.kind == 3; }) ? PBusLine()
                                                                                                : nullptr;
    if (pbus == nullptr) {
        for (Trigger& trigger : triggers) {
            if (trigger.kind == 3) {
                Say("no P-Bus line");
                trigger.kind = 0;
            }
        }
    }

    const std::optional<Elements> built = BuildPassProgramme(
        who, bank, reg, step.r[7],
        [&](int index, const Target& element) {
            // Keyframe `index` is in; its trigger goes behind it.
            if (index >= count) {
                return;
            }
            const Trigger& trigger = triggers[static_cast<std::size_t>(index)];
            switch (trigger.kind) {
            case 0:
                who.Event(element, U16(ElementCount(bank) - 1), 1, SeqObjKind::TriggerGpo,
                          U16(1 + trigger.mark % kGpoCount));
                break;
            case 1:
                who.Event(element, U16(ElementCount(bank) - 1), 1, test::TriggerTo(who, trigger.mark));
                break;
            case 2:
                who.Event(element, U16(ElementCount(bank) - 1), 1, SeqObjKind::TriggerMakeMemo,
                          U16(trigger.mark));
                break;
            default:
                // A trigger command to the first machine.
                who.Event(element, U16(ElementCount(bank) - 1), 1, SeqObjKind::TriggerPBus, U32(1), 3,
                          U16(trigger.mark));
                break;
            }
        },
        keyframes);
    if (!built) {
        return;
    }
    // Each trigger's place, as the track reads.
    int end = 0;
    const std::vector<int> starts = StartFields(*built, end);
    for (std::size_t i = 0; i < built->size(); ++i) {
        const Bytes& element = (*built)[i];
        for (Trigger& trigger : triggers) {
            const bool same =
                element.size() >= 2 && ((trigger.kind == 0 && element[0] == SeqObjKind::TriggerGpo &&
                                         element[1] == 1 + trigger.mark % kGpoCount) ||
                                        (trigger.kind == 1 && element[0] == SeqObjKind::TriggerCommand &&
                                         element.back() == trigger.mark) ||
                                        (trigger.kind == 2 && element[0] == SeqObjKind::TriggerMakeMemo &&
                                         element[1] == trigger.mark) ||
                                        (trigger.kind == 3 && element[0] == SeqObjKind::TriggerPBus &&
                                         element.size() >= 7 && element[6] == trigger.mark));
            if (same) {
                trigger.at = starts[i];
            }
        }
    }
    for (const Trigger& trigger : triggers) {
        if (trigger.at < 0) {
            Find("pass programme", std::string("the ") + kTriggerKinds[trigger.kind] + " trigger " +
                                       std::to_string(trigger.mark) + " put into register " +
                                       std::to_string(reg) + " is not in its track: " + Kinds(*built));
            return;
        }
    }
    std::string plan;
    for (const Trigger& trigger : triggers) {
        plan += std::string(plan.empty() ? "" : ", ") + kTriggerKinds[trigger.kind] + " " +
                std::to_string(trigger.mark) + " at field " + std::to_string(trigger.at);
    }
    std::string times;
    for (const auto& [transition, hold] : keyframes) {
        times += " " + std::to_string(transition) + "+" + std::to_string(hold);
    }
    Say(plan + ", end at field " + std::to_string(end) + ", keyframes of frames" + times);

    // Each field, what the panels heard of the triggers since the last one, with where the tape stood.
    std::size_t pbusFrom = pbus != nullptr ? pbus->data.size() : 0;
    const auto listen = [&](Heard& heard, std::size_t& whoFrom, std::size_t& otherFrom, int fields) {
        const auto take = [&](const TestPanel& listener, std::size_t& from, bool own) {
            const std::vector<Message>& messages = listener.Heard();
            for (; from < messages.size(); ++from) {
                const Message& message = messages[from];
                for (std::size_t i = 0; i < triggers.size(); ++i) {
                    const Trigger& trigger = triggers[i];
                    const bool output =
                        trigger.kind == 0 && message.argClass == ArgClass::Answer &&
                        message.target == Target{kGpoCd,
                                                 static_cast<std::uint8_t>(1 + trigger.mark % kGpoCount),
                                                 GpoKeyword::Trigger};
                    const bool command = trigger.kind == 1 && message.target == test::kTriggered &&
                                         !message.value.empty() && message.value.front() == trigger.mark;
                    const bool memo = trigger.kind == 2 && message.argClass == ArgClass::Event &&
                                      message.target == Target{0x21, 2, 19} && !message.value.empty() &&
                                      message.value.front() == trigger.mark;
                    // The output's answer goes to every panel; the others to the one that started the play.
                    if (output && !own) {
                        continue;
                    }
                    if ((command || memo) && !own) {
                        heard.stray += std::string(heard.stray.empty() ? "" : ", ") +
                                       kTriggerKinds[trigger.kind] + " " + std::to_string(trigger.mark) +
                                       " reached the other panel";
                        continue;
                    }
                    // An output answers its trigger in the field it fires, and tells its feedback when the
                    // feedback demon comes round to it, which a busy field can put off by several fields:
                    // two answers are one firing. A second firing before that feedback went out shares it,
                    // so three answers are two firings, and every second answer is the feedback of the one
                    // before.
                    if (output) {
                        heard.outputTicks[i].push_back(message.tick);
                        if (heard.outputTicks[i].size() % 2 == 0) {
                            continue;
                        }
                    }
                    if (output || command || memo) {
                        heard.fired[i].push_back(fields);
                    }
                }
            }
        };
        take(who, whoFrom, true);
        take(other, otherFrom, false);
        // A P-Bus trigger sends its command down the line once.
        for (; pbus != nullptr && pbusFrom < pbus->data.size(); ++pbusFrom) {
            const Bytes& data = pbus->data[pbusFrom];
            for (std::size_t i = 0; i < triggers.size(); ++i) {
                if (triggers[i].kind == 3 && data.size() >= 4 && data[0] == 0x21 &&
                    data[1] == kPBusTriggerCommand && data[2] == triggers[i].mark && data[3] == 0) {
                    heard.fired[i].push_back(fields);
                }
            }
        }
    };
    // Plays until the memory stops or the tape has stood still a while; false when it does not. At field
    // `hold` of the pass the tape holds for the oracle to look at the bank, and plays on; at field `look`,
    // where the tape runs on a field, the oracle judges the transition amount that the bank shows as it runs.
    const auto pass = [&](Heard& heard, const char* direction, int hold, int look, int motion) {
        heard.fired.assign(triggers.size(), {});
        heard.outputTicks.assign(triggers.size(), {});
        std::size_t whoFrom = who.Heard().size();
        std::size_t otherFrom = other.Heard().size();
        pbusFrom = pbus != nullptr ? pbus->data.size() : 0;
        int still = 0;
        int last = -1;
        for (int field = 0; field < end + 200; ++field) {
            const Tape before = TapeOf(bank);
            if (field == hold && Plays(before.mode)) {
                who.Set(Target{bank, kMemoCo, VtrKeyword::Tmc}, static_cast<int>(VTRCTL_STOP));
                RunFields(1);
                Say(std::string("held ") + direction + " at field " + std::to_string(TapeOf(bank).fields));
                CheckPlayPicture(bank);
                if (m_finding) {
                    return false;
                }
                who.Set(Target{bank, kMemoCo, VtrKeyword::Tmc}, motion);
            }
            RunFields(1);
            const Tape after = TapeOf(bank);
            // A trigger fires somewhere in the field, between where the tape stood before and after it.
            listen(heard, whoFrom, otherFrom,
                   std::min(before.fields, after.fields) << 16 | std::max(before.fields, after.fields));
            if (!Plays(after.mode)) {
                return true;
            }
            const int run = motion == VTRCTL_REV_PLAY ? -1 : 1;
            if (field == look && field != hold && !after.waiting && after.fields - before.fields == run) {
                CheckMovingAmount(bank, after.tc, run < 0, after.amount);
                if (m_finding) {
                    return false;
                }
            }
            still = after.fields == last ? still + 1 : 0;
            last = after.fields;
            if (still > 20) {
                Find("trigger pass",
                     std::string("the tape stands at field ") + std::to_string(after.fields) + " of " +
                         std::to_string(end) + " in " + direction + " play" +
                         (after.waiting ? ", waiting for " + std::to_string(after.awaited) : std::string()) +
                         ", in mode " + std::to_string(after.mode) + ", its track " + Kinds(*built));
                return false;
            }
        }
        Find("trigger pass", std::string("the memory still plays after ") + std::to_string(end + 200) +
                                 " fields of " + direction + " play");
        return false;
    };
    const auto judge = [&](const Heard& heard, const char* direction) {
        if (!heard.stray.empty()) {
            Find("trigger pass", std::string("in ") + direction + " play " + heard.stray);
            return false;
        }
        for (std::size_t i = 0; i < triggers.size(); ++i) {
            const Trigger& trigger = triggers[i];
            const std::vector<int>& fired = heard.fired[i];
            std::string where;
            for (const int span : fired) {
                where += " " + std::to_string(span >> 16) + "-" + std::to_string(span & 0xFFFF);
            }
            std::string ticks;
            for (const std::uint32_t tick : heard.outputTicks[i]) {
                ticks += " " + std::to_string(tick);
            }
            const bool placed = fired.size() == 1 && (fired.front() >> 16) - 2 <= trigger.at &&
                                trigger.at <= (fired.front() & 0xFFFF) + 2;
            if (!placed) {
                Find("trigger pass", std::string(kTriggerKinds[trigger.kind]) + " trigger " +
                                         std::to_string(trigger.mark) + " at field " +
                                         std::to_string(trigger.at) + " of register " + std::to_string(reg) +
                                         " fired " + std::to_string(fired.size()) + " times in " + direction +
                                         " play" + (where.empty() ? "" : ", at fields" + where) +
                                         (ticks.empty() ? "" : ", its answers at ticks" + ticks));
                return false;
            }
        }
        return true;
    };

    who.Set(Target{bank, kMemoCo, VtrKeyword::Tmc}, static_cast<int>(VTRCTL_PLAY));
    // The oracle watches the play from its start.
    WatchPlay(bank);
    Heard forward;
    if (!pass(forward, "forward", static_cast<int>((step.r[3] >> 8) % static_cast<std::uint32_t>(end)),
              static_cast<int>((step.r[5] >> 16) % static_cast<std::uint32_t>(end)), VTRCTL_PLAY) ||
        !judge(forward, "forward")) {
        return;
    }
    // Back to a frame behind the last trigger, short of the end, and from there in reverse.
    int last = 0;
    for (const Trigger& trigger : triggers) {
        last = std::max(last, trigger.at);
    }
    const int room = end / 2 - 1 - (last / 2 + 1);
    if (room < 0) {
        Say("no room behind the last trigger");
        return;
    }
    const int back = last / 2 + 1 + static_cast<int>((step.r[3] >> 4) % static_cast<std::uint32_t>(room + 1));
    who.Set(Target{bank, kMemoCo, VtrKeyword::Goto}, 2, TimeOfFrames(back));
    Tape cued;
    for (int field = 0; field < 50; ++field) {
        RunFields(1);
        cued = TapeOf(bank);
        if (!Plays(cued.mode) || (cued.fields == 2 * back && cued.tmc == VTRCTL_STOP)) {
            break;
        }
    }
    Say("forward fine");
    if (!Plays(cued.mode) || cued.fields != 2 * back) {
        Say("the goto to frame " + std::to_string(back) + " stands at field " + std::to_string(cued.fields) +
            " in mode " + std::to_string(cued.mode));
        return;
    }
    // The goto from the stop at the end plays the register to there, and a reverse play goes back over it.
    CheckPlayPicture(bank);
    if (m_finding) {
        return;
    }
    who.Set(Target{bank, kMemoCo, VtrKeyword::Tmc}, static_cast<int>(VTRCTL_REV_PLAY));
    Heard reverse;
    if (pass(reverse, "reverse", static_cast<int>((step.r[3] >> 16) % static_cast<std::uint32_t>(2 * back)),
             static_cast<int>((step.r[5] >> 24) % static_cast<std::uint32_t>(2 * back)), VTRCTL_REV_PLAY) &&
        judge(reverse, "reverse")) {
        Say("each fired once each way");
    }
}

// A wait for a time of day some seconds on, or for a timecode of another memory that the operator plays
// as a tape, between two keyframes: the tape holds at the wait until that time, and goes on at once then.
void ShowSweepRun::WaitPassStep(const Step& step)
{
    TestPanel& who = Operator(step);
    const std::uint8_t bank = Bank(step);
    if (!ReadyForPass(bank)) {
        return;
    }
    const int reg = static_cast<int>(step.r[2] % kRegisters);
    const bool timecode = step.r[3] % 2 == 0;
    std::uint8_t device =
        kBanks[(BankIndex(bank) + 1 + step.r[4] % (std::size(kBanks) - 1)) % std::size(kBanks)];
    int deviceReg = -1;
    if (timecode) {
        // The device: another stopped memory with a sequence on preset.
        for (const int stored : Stored(device)) {
            if (RegisterType(device, stored) == 2 && deviceReg < 0) {
                deviceReg = stored;
            }
        }
        if (OperationMode(device) != OP_MODE_STOP || deviceReg < 0) {
            Say("no memory to watch");
            return;
        }
    }
    const int seconds = 1 + static_cast<int>(step.r[5] % 4);
    const int now = SecondOfDay();
    // One wait in eight waits for a time that went by today, up to a minute ago: it waits for the next day.
    const int ago = 1 + static_cast<int>(step.r[5] / 4 % 60);
    const bool past = !timecode && PastTimesOfDay() && step.r[5] / 256 % 8 == 0 && now >= ago;
    const int target = past ? now - ago : now + seconds;
    if (!timecode && target >= 24 * 3600) {
        Say("too near midnight");
        return;
    }
    // The timecode waited for, in frames of the device's tape.
    const int frames = 1 + static_cast<int>(step.r[5] % 40);
    const std::vector<std::pair<int, int>> keyframes = {{static_cast<int>(step.r[6] % 10), 1},
                                                        {static_cast<int>(step.r[6] / 10 % 10), 2}};
    // Half of the waits stand in a loop of one pass, which play goes through once.
    const bool inLoop = WaitsInLoops() && step.r[6] / 100 % 2 == 0;
    const std::optional<Elements> built = BuildPassProgramme(
        who, bank, reg, step.r[7],
        [&](int index, const Target& element) {
            if (index != 0) {
                return;
            }
            if (inLoop) {
                // A loop's begin brings its end: the wait goes in ahead of the end, where the cursor goes.
                who.Event(element, U16(ElementCount(bank) - 1), 1, SeqObjKind::LoopBegin, 1);
                RunFields(1);
                who.Set(Memo(bank, MemoKeyword::CursorIndex), U16(ElementCount(bank) - 2));
            }
            if (timecode) {
                who.Event(element, U16(ElementCount(bank) - 1), 1, SeqObjKind::WaitTimecode,
                          TimeOfFrames(frames), U16(device | kMemoCo << 8));
            } else {
                who.Event(element, U16(ElementCount(bank) - 1), 1, SeqObjKind::WaitTimeOfDay,
                          Bytes{BcdByte(target / 3600), BcdByte(target / 60 % 60), BcdByte(target % 60),
                                std::uint8_t{0}});
            }
            if (inLoop) {
                // The next keyframe goes in behind the loop.
                RunFields(1);
                who.Set(Memo(bank, MemoKeyword::CursorIndex), U16(ElementCount(bank) - 1));
            }
        },
        keyframes);
    if (!built) {
        return;
    }
    int end = 0;
    const std::vector<int> starts = StartFields(*built, end);
    int at = -1;
    for (std::size_t i = 0; i < built->size(); ++i) {
        if (!(*built)[i].empty() &&
            (*built)[i].front() == (timecode ? SeqObjKind::WaitTimecode : SeqObjKind::WaitTimeOfDay)) {
            at = starts[i];
        }
    }
    if (at < 0) {
        Find("pass programme",
             "the wait put into register " + std::to_string(reg) + " is not in its track: " + Kinds(*built));
        return;
    }
    if (timecode) {
        Say("wait at field " + std::to_string(at) + " for frame " + std::to_string(frames) + " of bank " +
            std::to_string(device) + " register " + std::to_string(deviceReg));
        who.Set(Memo(device, MemoKeyword::Select), 1, deviceReg);
    } else if (past) {
        Say("wait at field " + std::to_string(at) + " for " + std::to_string(ago) + " s ago");
    } else {
        Say("wait at field " + std::to_string(at) + " for " + std::to_string(seconds) + " s on");
    }
    who.Set(Target{bank, kMemoCo, VtrKeyword::Tmc}, static_cast<int>(VTRCTL_PLAY));
    if (WaitsInLoops()) {
        // The oracle watches the play from its start.
        WatchPlay(bank);
    }
    // Until the tape comes to the wait.
    bool began = false;
    for (int field = 0; field < at + 20 && !began; ++field) {
        RunFields(1);
        const Tape tape = TapeOf(bank);
        began = tape.waiting && tape.awaited == (timecode ? WAIT_TIMECODE : WAIT_TIME_OF_DAY);
        if (!Plays(tape.mode)) {
            break;
        }
    }
    if (!began && !timecode && SecondOfDay() == target) {
        // It came to the wait in the very field of its time, and went on at once.
        Say("it came to the wait at its time");
        who.Set(Memo(bank, MemoKeyword::Operation), OP_MODE_STOP);
        RunFields(1);
        return;
    }
    if (!began) {
        Find("wait pass", std::string("the tape of register ") + std::to_string(reg) +
                              " did not wait for the " + (timecode ? "timecode" : "time of day") +
                              " at field " + std::to_string(at));
        return;
    }
    // Whether the time went by before the tape came to the wait, read before the picture is, which takes
    // fields.
    const bool wentBy = !timecode && SecondOfDay() >= target;
    if (WaitsInLoops()) {
        Say(std::string(inLoop ? "in a loop" : "alone") + " in " + Kinds(*built));
        CheckPlayPicture(bank);
        if (m_finding) {
            return;
        }
    }
    if (wentBy) {
        // The time went by before the tape came to the wait: it is the time of the next day, and the tape
        // waits over midnight.
        for (int field = 0; field < 10; ++field) {
            RunFields(1);
            if (!TapeOf(bank).waiting) {
                Find("wait pass", "the wait of register " + std::to_string(reg) +
                                      " for a time of day that went by before the tape came to it ended " +
                                      std::to_string(field) + " fields on, where it waits for the next day");
                return;
            }
        }
        Say("its time went by before the tape came to it, and it waits for the next day");
        who.Set(Memo(bank, MemoKeyword::Operation), OP_MODE_STOP);
        RunFields(1);
        return;
    }
    if (timecode) {
        who.Set(Target{device, kMemoCo, VtrKeyword::Tmc}, static_cast<int>(VTRCTL_PLAY));
    }
    // The wait ends when the time comes: not before, and within a field of it. What the watched memory
    // plays may drive this tape by its triggers, and so may a memory that those triggers start: the commands
    // that they send to it are gathered in every field in which they play.
    int reached = -1;
    bool ended = false;
    std::set<std::uint32_t> driven;
    const int limit = os::sysClkRateGet() * (seconds + 2) + 2 * frames;
    for (int field = 0; field < limit && !ended; ++field) {
        for (const std::uint32_t command : TapeCommandsTo(bank)) {
            driven.insert(command);
        }
        RunFields(1);
        for (const std::uint32_t command : TapeCommandsTo(bank)) {
            driven.insert(command);
        }
        const Tape watched = timecode ? TapeOf(device) : Tape{};
        const bool come =
            timecode ? watched.fields >= 2 * frames && Plays(watched.mode) : SecondOfDay() >= target;
        if (come && reached < 0) {
            reached = field;
        }
        const Tape waiter = TapeOf(bank);
        ended = !waiter.waiting;
        // A stop that such a trigger gives ends the wait where it stands, as any stop of the memory does,
        // also where it only halts the tape of a cut under tape control and leaves the memory in cut; a step
        // halts the tape and lets the wait through, as a step of the operator's does.
        if (ended && (!Plays(waiter.mode) || waiter.tmc == VTRCTL_STOP) && waiter.fields == at &&
            driven.contains(static_cast<std::uint32_t>(TimelineTmc::Stop))) {
            Say("a trigger of a memory that plays stopped the tape at the wait");
            break;
        }
        if (ended && Plays(waiter.mode) && waiter.tmc == VTRCTL_STOP &&
            driven.contains(static_cast<std::uint32_t>(TimelineTmc::Step))) {
            Say("a trigger of a memory that plays stepped the tape out of the wait");
            break;
        }
        if (ended && reached < 0) {
            Find("wait pass", std::string("the wait for the ") + (timecode ? "timecode" : "time of day") +
                                  " of register " + std::to_string(reg) + " ended " +
                                  (timecode ? "at frame " + std::to_string(watched.fields / 2) + " of " +
                                                  std::to_string(frames)
                                            : std::to_string(target - SecondOfDay()) + " s early"));
        } else if (ended && field > reached + 1) {
            Find("wait pass", "the wait of register " + std::to_string(reg) + " ended " +
                                  std::to_string(field - reached) + " fields after its time");
        } else if (ended) {
            Say("it ended at its time");
        } else if (reached >= 0 && field > reached + 1) {
            Find("wait pass", "the wait of register " + std::to_string(reg) + " goes on " +
                                  std::to_string(field - reached) + " fields after its time");
            ended = true;
        } else if (timecode && !Plays(watched.mode)) {
            Say("the device stopped before the timecode");
            break;
        }
    }
    if (!ended && !m_finding) {
        Say("its time did not come in " + std::to_string(limit) + " fields");
    }
    if (timecode) {
        who.Set(Memo(device, MemoKeyword::Operation), OP_MODE_STOP);
    }
    who.Set(Memo(bank, MemoKeyword::Operation), OP_MODE_STOP);
    RunFields(1);
}

// The P-Bus line, open through the framework's stand-in, with every machine's commands sent; none where it
// does not open (its port taken by another device, say).
test::FrameworkPeer::Session* ShowSweepRun::PBusLine()
{
    if (!m_framework) {
        m_framework = std::make_unique<test::FrameworkPeer>();
        m_framework->Connect();
    }
    const auto pbus = [](PBusKeyword keyword) { return Target{kPBusCd, 1, keyword}; };
    if (test::FrameworkPeer::Session* session = m_framework->AwaitSession("/pbus/bus")) {
        return session;
    }
    panel->Set(pbus(PBusKeyword::Type), std::uint8_t{0}, std::uint8_t{1}, "bus");
    panel->Set(pbus(PBusKeyword::Port), 3);
    panel->Set(pbus(PBusKeyword::Enable), std::uint32_t{0xFFFFFF});
    return m_framework->AwaitSession("/pbus/bus");
}

// The memory of the pass, stopped, with its flags as a plain tape play needs them, and no other memory
// playing that could fire the same triggers or hold the bank. Memories that edit, or that the edit-list
// editor plays, fire nothing.
bool ShowSweepRun::ReadyForPass(std::uint8_t bank)
{
    for (const std::uint8_t each : kBanks) {
        const int mode = OperationMode(each);
        if (each == bank && (mode == OP_MODE_EDIT || mode == OP_MODE_ATL)) {
            Say("bank " + std::to_string(each) + " is in mode " + std::to_string(mode));
            return false;
        }
        if (mode != OP_MODE_STOP && mode != OP_MODE_EDIT && mode != OP_MODE_ATL) {
            // The operator stops the others first.
            panel->Set(Memo(each, MemoKeyword::Operation), OP_MODE_STOP);
        }
    }
    RunFields(2);
    if (OperationMode(bank) != OP_MODE_STOP) {
        Say("the memory does not stop");
        return false;
    }
    panel->Set(Memo(bank, MemoKeyword::StopNextKFrame), 0);
    panel->Set(Memo(bank, MemoKeyword::AutoRun), 1);
    panel->Set(Memo(bank, MemoKeyword::FlipFlop), 0);
    RunFields(1);
    bool scaled = false;
    Locked([bank, &scaled] {
        if (const CMemo* memo = CMemo::GetMemo(bank, kMemoCo)) {
            scaled = memo->State().effectDuration.Fields() != 0;
        }
    });
    if (scaled) {
        // Its sequences are played to a time of their own.
        Say("the memory scales its sequences");
        return false;
    }
    return true;
}

// A store that left the register as it was must have been refused where the operator hears it, in a dialog
// to the panel that asked, and for a reason that stands: the memory is stopped, the register unprotected and
// no load is under way, so the one rule left that keeps a store from taking anything is a define memo that
// leaves out every object (a play that stopped before it recalled anything leaves its define memo so).
void ShowSweepRun::StoreRefused(TestPanel& who, std::uint8_t bank, int reg)
{
    const std::string store =
        "the store into register " + std::to_string(reg) + " of bank " + std::to_string(bank);
    std::string dialog;
    for (const test::Message& message : who.Heard()) {
        const std::string text(message.value.begin(), message.value.end());
        if (text.find("Store refused") != std::string::npos ||
            text.find("Store failed") != std::string::npos) {
            dialog = text;
        }
    }
    if (dialog.empty()) {
        Find("pass programme", store + " took nothing, and the panel that asked heard nothing of it");
        return;
    }
    const std::size_t from = dialog.find("Register ");
    const std::string reason = dialog.substr(from == std::string::npos ? 0 : from);
    const std::string said = reason.substr(0, reason.find('\0'));
    if (said.find("the define memo holds none") == std::string::npos) {
        Find("pass programme", store + " was refused: " + said);
        return;
    }
    constexpr std::uint8_t kGroupCd = 0x24;  // the define memo's group bits come as records of this cd
    const std::vector<Bytes> answers = who.Ask({ArgClass::Read, Memo(bank, MemoKeyword::DefineMemo), {}},
                                               Memo(bank, MemoKeyword::WholeDefineMemo));
    for (const Bytes& answer : answers) {
        for (std::size_t at = 2; at + 3 <= answer.size(); at += 3) {
            if (answer[at] != kGroupCd && answer[at + 2] != 0) {
                Find("pass programme", store +
                                           " was refused for a define memo without objects, which holds " +
                                           Hex(answer[at]) + " " + Hex(answer[at + 1]));
                return;
            }
        }
    }
    Say(store + " was refused: the define memo holds no object");
}

// Stores a snapshot into the register, then in edit puts in each keyframe (its transition and its hold, in
// frames) before the end, with `behind` putting in what goes behind each, and leaves the edit, which writes
// the register. The track as it reads in the edit; nothing when the memory did not take it.
std::optional<Elements>
ShowSweepRun::BuildPassProgramme(TestPanel& who, std::uint8_t bank, int reg, std::uint32_t sources,
                                 const std::function<void(int, const Target&)>& behind,
                                 const std::vector<std::pair<int, int>>& keyframes)
{
    const Target element = Memo(bank, MemoKeyword::SequenceObject);
    const auto source = [bank, &who](std::uint32_t word) {
        who.Set(Target{bank, BankCo::Crossbar, 1},
                _TVideoInputNumber{static_cast<std::uint8_t>(1 + word % 8)});
    };
    source(sources);
    who.Set(Memo(bank, MemoKeyword::DeleteProtect), reg, 0);
    RunFields(1);
    who.Forget();
    who.Event(Memo(bank, MemoKeyword::StoreSnapshot), reg, 0xFE, 0xFF);
    RunFields(1);
    const int type = RegisterType(bank, reg);
    if (type < 0) {
        Find("pass programme", "the directory of register " + std::to_string(reg) + " of bank " +
                                   std::to_string(bank) + " answers no read after a store");
        return std::nullopt;
    }
    if (type != 1) {
        StoreRefused(who, bank, reg);
        return std::nullopt;
    }
    who.Set(Memo(bank, MemoKeyword::Select), 1, reg);
    who.Set(Memo(bank, MemoKeyword::Operation), OP_MODE_EDIT);
    RunFields(1);
    Touched(bank);
    if (OperationMode(bank) != OP_MODE_EDIT || ElementCount(bank) < 2) {
        Say("no edit");
        return std::nullopt;
    }
    const int before = ElementCount(bank);
    for (std::size_t i = 0; i < keyframes.size(); ++i) {
        source(sources >> (3 * (i + 1)));
        who.Set(Memo(bank, MemoKeyword::AutoTime), U16(keyframes[i].first));
        who.Set(Memo(bank, MemoKeyword::CursorIndex), U16(ElementCount(bank) - 1));
        who.Event(element, U16(ElementCount(bank) - 1), 1, SeqObjKind::Keyframe, U32(keyframes[i].second),
                  U16(0));
        who.Set(Memo(bank, MemoKeyword::CursorIndex), U16(ElementCount(bank) - 1));
        behind(static_cast<int>(i), element);
        RunFields(1);
    }
    const int after = ElementCount(bank);
    std::optional<Elements> read = ReadElements(who, bank);
    who.Set(Memo(bank, MemoKeyword::Operation), OP_MODE_STOP);
    RunFields(1);
    if (after <= before) {
        Find("pass programme", "the edit of register " + std::to_string(reg) + " took none of its elements");
        return std::nullopt;
    }
    if (OperationMode(bank) != OP_MODE_STOP) {
        return std::nullopt;
    }
    return read;
}

}  // namespace mixer::show
