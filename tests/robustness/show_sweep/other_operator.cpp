// The other operator at a memory while one edits or plays it, and the world outside that fires what the
// waits wait for: an input's edge, the time of day, a timecode that runs.
#include "show_sweep.h"

#include "elements.h"
#include "mixer/devices/gpi/gpi.h"
#include "mixer/recall/sequences/elements/element_kinds.h"
#include "mixer/recall/sequences/waits/seq_wait_time_of_day.h"
#include "mixer/transport/vtr_keywords.h"
#include "platform/kernel/clock.h"
#include "platform/sim/controller.h"
#include "support/mixer/command_trigger.h"

#include <ctime>

namespace mixer::show {

namespace {

// A bank whose memory edits or plays, or none.
std::uint8_t BankAtWork(std::uint32_t word)
{
    std::vector<std::uint8_t> busy;
    test::FrameTest::Locked([&busy] {
        for (const std::uint8_t bank : kBanks) {
            const CMemo* memo = CMemo::GetMemo(bank, kMemoCo);
            if (memo != nullptr && memo->State().operationMode != OP_MODE_STOP) {
                busy.push_back(bank);
            }
        }
    });
    return busy.empty() ? kNoBank : busy[word % busy.size()];
}

// What a bank's memory waits for now, and for which input or time.
struct Awaited
{
    std::uint8_t what = WAIT_CONTINUE;
    std::uint8_t gpi = 0;
    TBinaryTime time;
};

Awaited AwaitedBy(std::uint8_t bank)
{
    Awaited awaited;
    test::FrameTest::Locked([bank, &awaited] {
        if (const CMemo* memo = CMemo::GetMemo(bank, kMemoCo)) {
            const TMemo& state = memo->State();
            if (state.waitStatus == WAIT_STATE_WAITING) {
                awaited = Awaited{state.waitForWhat, state.waitGpi, state.waitTimecode};
            }
        }
    });
    return awaited;
}

// A bank waiting for something, or none.
std::uint8_t BankWaiting(std::uint32_t word)
{
    std::vector<std::uint8_t> waiting;
    test::FrameTest::Locked([&waiting] {
        for (const std::uint8_t bank : kBanks) {
            const CMemo* memo = CMemo::GetMemo(bank, kMemoCo);
            if (memo != nullptr && memo->State().waitStatus == WAIT_STATE_WAITING) {
                waiting.push_back(bank);
            }
        }
    });
    return waiting.empty() ? kNoBank : waiting[word % waiting.size()];
}

}  // namespace

// The other operator turns to a bank while one edits or plays it. What the frame refuses there leaves
// the edit's elements and picture alone; what it takes names its own registers only.
void ShowSweepRun::MeddleStep(const Step& step)
{
    const std::uint8_t bank = BankAtWork(step.r[1]);
    if (bank == kNoBank) {
        Say("no memory edits or plays");
        return;
    }
    TestPanel& who = Operator(step);
    const int mode = OperationMode(bank);
    const bool editing = mode == OP_MODE_EDIT;
    const int preset = PresetRegister(bank);
    const int reg = Register(bank, step.r[2], true);
    Say("bank " + std::to_string(bank) + " in mode " + std::to_string(mode) + " register " +
        std::to_string(reg));
    // A play of another memory whose trigger plays this one as a tape ends the edit, whatever the other
    // operator does.
    std::set<std::uint32_t> driven = TapeCommandsTo(bank);
    const std::optional<Elements> before = editing ? ReadElements(who, bank) : std::nullopt;
    if (editing && !before) {
        return;
    }
    const bool still = editing && !TransitionRuns(bank);
    const Bytes picture = still ? BankPicture(bank) : Bytes{};
    const std::map<std::string, std::string> filesBefore = RegisterFiles();
    const std::map<std::uint8_t, int> editsBefore = Edits();
    std::set<std::string> named;
    const std::uint8_t other = kBanks[step.r[4] % std::size(kBanks)];
    // Whatever ends an edit writes the register on preset.
    bool mayEnd = false;
    // A store or a copy into the busy memory, which it takes once it has stopped.
    bool takesOnceStopped = false;
    switch (step.r[3] % 10) {
    case 0:
        Say("store");
        who.Event(Memo(bank, MemoKeyword::StoreSnapshot), reg, 0xFE, 0xFF);
        takesOnceStopped = true;
        break;
    case 1:
        Say("recall");
        who.Event(Memo(bank, MemoKeyword::RecallSnapshot),
                  Register(bank, step.r[2]) < 0 ? reg : Register(bank, step.r[2]), 0xFE, 0xFF);
        mayEnd = true;
        break;
    case 2:
        Say("copy");
        // A copy and a delete take the stored register, whatever the memory does with its working one.
        who.Event(Memo(bank, MemoKeyword::Copy), reg, static_cast<int>(step.r[5] % kRegisters));
        named.insert(RegisterFile(bank, static_cast<int>(step.r[5] % kRegisters)));
        break;
    case 3:
        Say("delete");
        who.Event(Memo(bank, MemoKeyword::Delete), reg);
        named.insert(RegisterFile(bank, reg));
        break;
    case 4:
        Say("rename");
        who.Event(Memo(bank, MemoKeyword::Rename), reg, "MEDDLE" + std::to_string(step.r[5] % 10));
        named.insert(RegisterFile(bank, reg));
        break;
    case 5:
        Say("protect");
        who.Set(Memo(bank, MemoKeyword::DeleteProtect), reg, static_cast<int>(step.r[5] % 2));
        named.insert(RegisterFile(bank, reg));
        break;
    case 6:
        Say("define memo");
        who.Set(Memo(bank, MemoKeyword::DefineMemo), bank, 0xFF, static_cast<int>(step.r[5] % 4 != 0));
        break;
    case 7:
        Say("auto time");
        who.Set(Memo(bank, MemoKeyword::AutoTime), U16(static_cast<int>(step.r[5] % 40)));
        break;
    case 8: {
        // A copy into the busy memory, which takes none while it is not stopped.
        const int source = Register(other, step.r[5]);
        Say("copy from bank " + std::to_string(other));
        if (source >= 0 && other != bank) {
            who.Event(Memo(bank, MemoKeyword::CopyRegFromTo), 0, reg, source, static_cast<int>(other),
                      static_cast<int>(kMemoCo), 1, 0);
            takesOnceStopped = true;
        }
        break;
    }
    default:
        // A copy out of the busy memory into another that may take it.
        Say("copy to bank " + std::to_string(other));
        if (other != bank && Register(bank, step.r[2]) >= 0) {
            const int destination = static_cast<int>(step.r[5] % kRegisters);
            who.Event(Memo(bank, MemoKeyword::CopyRegFromTo), 1, Register(bank, step.r[2]), destination,
                      static_cast<int>(other), static_cast<int>(kMemoCo), 1, 0);
            named.insert(RegisterFile(other, destination));
            Touched(other);
        }
        break;
    }
    RunFields(1);
    Touched(bank);
    for (const std::uint32_t command : TapeCommandsTo(bank)) {
        driven.insert(command);
    }
    // A memory that plays may stop by itself before the store or the copy into it comes, and then it takes
    // it.
    if (takesOnceStopped && OperationMode(bank) == OP_MODE_STOP) {
        named.insert(RegisterFile(bank, reg));
    }
    const bool stillEditing = OperationMode(bank) == OP_MODE_EDIT;
    if (editing && !stillEditing && !mayEnd) {
        if (driven.contains(static_cast<std::uint32_t>(TimelineTmc::Play))) {
            Say("a trigger of a memory that plays played this one as a tape, which ended the edit");
            mayEnd = true;
        } else {
            Find("meddle", "the other operator's step ended the edit");
        }
    }
    if (editing && stillEditing) {
        const std::optional<Elements> after = ReadElements(who, bank);
        if (after && *after != *before) {
            Find("meddle", "the edit's elements changed: " + Kinds(*before) + " to " + Kinds(*after));
        }
        if (still && !TransitionRuns(bank) && BankPicture(bank) != picture) {
            Find("meddle", "the edit's picture changed");
        }
    }
    if (preset >= 0 && (mayEnd || !editing)) {
        named.insert(RegisterFile(bank, preset));
    }
    if (const int now = PresetRegister(bank); now >= 0) {
        named.insert(RegisterFile(bank, now));
    }
    // The fields of the step play what the memories play, and a trigger that drives another memory as a tape
    // ends its edit, which writes the register on its preset. The reads above run fields too, so the edits
    // that ended are taken after the last of them.
    NameEndedEdits(editsBefore, bank, named);
    CheckRegistersOutside(filesBefore, named);
}

// The world outside answers the waits and fires what the triggers wait for: an input's edge or its
// trigger keyword, the clock of the day moved on, a tape play that runs a timecode, or the time that
// passes.
void ShowSweepRun::SatisfyStep(const Step& step)
{
    TestPanel& who = Operator(step);
    const std::uint8_t waiting = step.r[6] % 4 != 0 ? BankWaiting(step.r[1]) : kNoBank;
    const std::uint8_t bank = waiting != kNoBank ? waiting : Bank(step);
    const Awaited awaited = AwaitedBy(bank);
    Say("bank " + std::to_string(bank) + " waits for " + std::to_string(awaited.what));
    switch (step.r[2] % 5) {
    case 0:
    case 1: {
        // The input that the wait names, or another.
        const int gpi = awaited.what == WAIT_GPI && step.r[3] % 4 != 0
                            ? awaited.gpi
                            : 1 + static_cast<int>(step.r[3] % kGpiCount);
        if (step.r[2] % 5 == 0) {
            Say("trigger gpi " + std::to_string(gpi));
            who.Event(Target{kGpiCd, gpi, GpiKeyword::Trigger});
        } else {
            // A rising edge on the contact, which fires while the input is enabled. Its edge stays as it is:
            // that is a setting of the frame's environment file.
            Say("edge on gpi " + std::to_string(gpi));
            who.Set(Target{kGpiCd, gpi, GpiKeyword::Enable}, 1);
            const std::uint32_t bit = 1U << (gpi - 1);
            os::sim::Controller().gpiLevels &= ~bit;
            RunFields(2);
            os::sim::Controller().gpiLevels |= bit;
        }
        RunFields(2);
        break;
    }
    case 2: {
        // The clock of the day moves to the time awaited, or some seconds on.
        std::time_t now = os::time();
        std::time_t then = now + 1 + static_cast<std::time_t>(step.r[3] % 30);
        if (awaited.what == WAIT_TIME_OF_DAY) {
            std::tm fields{};
            os::localtime_r(&now, &fields);
            const std::time_t midnight = now - (fields.tm_hour * 3600 + fields.tm_min * 60 + fields.tm_sec);
            then = midnight + static_cast<std::time_t>(awaited.time.Fields() / os::sysClkRateGet());
            if (then <= now) {
                then += 24 * 3600;
            }
        }
        Say("clock " + std::to_string(then - now) + " s on");
        os::timeSet(then);
        RunFields(2);
        break;
    }
    case 3:
        // A tape play of the bank, whose timecode another bank's wait may watch.
        Say("tape play");
        who.Set(Target{bank, kMemoCo, 65}, 1);
        RunFields(1 + static_cast<int>(step.r[3] % 50));
        break;
    default:
        // A continue cuts a wait short, as the operator's does: the play then runs ahead of its tape's time.
        Say("continue");
        who.Set(Memo(bank, MemoKeyword::Pause), 0);
        m_playWatches[BankIndex(bank)].continued = true;
        if (awaited.what == WAIT_TIME) {
            m_playWatches[BankIndex(bank)].aheadOfTime = true;
        }
        RunFields(2);
        break;
    }
}

}  // namespace mixer::show
