// The sweep itself: which objects it finds, and the reads and writes that it sends them.
#include "keyword_sweep.h"
#include "mixer/application/loader/app_load.h"
#include "mixer/base/time/binary_time.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/recall/memories/memo_state.h"
#include "mixer/recall/memories/object/memo.h"
#include "mixer/startup/catalogue.h"
#include "mixer/video/transition/object/transi.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace mixer::keyword_sweep {

namespace {

// An unset and an empty variable both give the fallback. Text that does not start with a number
// gives 0, which SetUp raises to 1 for the rounds and takes as off for the trace.
int EnvironmentNumber(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::atoi(text) : fallback;
}

// A fixed seed by default, so that a run in CI finds the same as the one before it; "random" for a new one.
unsigned SweepSeed()
{
    const char* text = std::getenv("FRAME_SWEEP_SEED");
    if (text == nullptr || *text == '\0') {
        return 1;
    }
    if (std::string_view(text) == "random") {
        return std::random_device{}();
    }
    // Base 0 lets the prefix decide: "31" and "0x1F" are the same seed, while "017" is octal and
    // gives 15.
    return static_cast<unsigned>(std::strtoul(text, nullptr, 0));
}

}  // namespace

// The pattern must match a whole name, so "ME1" does not select "ME10"; "ME1.*" does. The objects
// keep the catalogue's order, and lastKeyword is itself a valid keyword, so loops run up to and
// including it. Callers hold the lock.
std::vector<SweptObject> ObjectsThatExist(const char* pattern)
{
    const std::regex names(pattern);
    std::vector<SweptObject> objects;
    const CDataBase* dataBase = CDataBase::GetInstance();
    for (const CatalogueEntry& entry : Catalogue()) {
        const PMessageTarget target = dataBase->GetEntryMsgTarget(entry.address);
        if (target && std::regex_match(entry.name, names)) {
            objects.push_back({entry.address, entry.name, target->GetLastKeyword()});
        }
    }
    return objects;
}

void KeywordSweep::SetUp()
{
    FrameTest::SetUp();
    m_seed = SweepSeed();
    m_rounds = std::max(1, EnvironmentNumber("FRAME_SWEEP_ROUNDS", 1));
    m_trace = EnvironmentNumber("FRAME_SWEEP_TRACE", 0) != 0;
    // A bad stored value is then logged with its keyword.
    Shell("global_LogDetailedCheckResults = 2");
    // The seed is printed even when it was drawn at random, so that a failing run can be repeated.
    std::printf("keyword sweep: seed %u, %d round(s); repeat with FRAME_SWEEP_SEED=%u\n", m_seed, m_rounds,
                m_seed);
    Locked([this] {
        const char* only = std::getenv("FRAME_SWEEP_OBJECTS");
        m_objects = ObjectsThatExist(only != nullptr && *only != '\0' ? only : ".*");
        m_setSpeed = SetSpeedBytes();
    });
}

// Packs messages in order into runs of at most kDatagramRoom bytes. With room for 1000 and
// messages of 400, two go together and the third opens the next run. A message longer than the
// room goes alone. Once a reset has been requested it returns without sending the batch in hand or
// adding to m_sent, and the callers test for the reset themselves.
void KeywordSweep::Send(const std::vector<Message>& messages)
{
    std::vector<Message> batch;
    std::size_t size = 0;
    for (const Message& message : messages) {
        const std::size_t length = Encode(message).size();
        if (ResetRequested()) {
            return;
        }
        if (size + length > kDatagramRoom && !batch.empty()) {
            panel->SendRun(batch);
            batch.clear();
            size = 0;
        }
        batch.push_back(message);
        size += length;
    }
    if (!batch.empty()) {
        panel->SendRun(batch);
    }
    m_sent += messages.size();
}

// The seed mixes the run's seed, the round, the pass (0 for reads, 1 for writes) and the address.
// An object's values therefore do not depend on which others are swept: a failure found in a full
// run gets the same values when FRAME_SWEEP_OBJECTS selects that object alone.
ValueSource KeywordSweep::ValuesFor(const SweptObject& object, int round, unsigned pass) const
{
    std::seed_seq seeds{m_seed, static_cast<unsigned>(round), pass,
                        static_cast<unsigned>(object.address.Word())};
    std::uint32_t seed = 0;
    seeds.generate(&seed, &seed + 1);
    return ValueSource(seed);
}

void KeywordSweep::ReadEverything(int round)
{
    for (const SweptObject& object : m_objects) {
        ValueSource values = ValuesFor(object, round, 0);
        std::vector<Message> reads;
        for (int keyword = 0; keyword <= object.lastKeyword; ++keyword) {
            // Keywords whose read does something are left out, since this pass is meant to ask
            // only.
            if (ReadActs(object.address, keyword)) {
                continue;
            }
            const Target target(object.address, keyword);
            // Each keyword is read three times: without data, with one byte and with random data,
            // as a read may carry arguments too.
            reads.push_back({ArgClass::Read, target, {}});
            reads.push_back({ArgClass::Read, target, Bytes(1, static_cast<std::uint8_t>(values()))});
            reads.push_back({ArgClass::Read, target, values.Random()});
        }
        Send(reads);
        // A failed ASSERT leaves only this method, so a caller that must stop as well has to test
        // for the failure.
        ASSERT_FALSE(ResetRequested()) << "a read of " << object.name << " reset the frame";
        NoteErrors(object.name, "read");
        RunFields(1);
        panel->Forget();
    }
}

void KeywordSweep::WriteEverything(int round)
{
    for (const SweptObject& object : m_objects) {
        if (m_trace) {
            std::printf("keyword sweep: writes to %s in round %d\n", object.name.c_str(), round);
            std::fflush(stdout);
        }
        ValueSource values = ValuesFor(object, round, 1);
        // Read before the first write, because one of the writes may change the rate;
        // SettleTimesOfFieldRate needs the old one.
        const int fieldRate = TBinaryTime::FieldsPerSecond();
        // The turn picks the kind of value and runs on across the object's keywords. Round 0 gives
        // the first write class turns 0 and 1, round 1 gives it 1 and 2, so a later round meets
        // the same keyword with a shifted choice.
        std::size_t turn = static_cast<std::size_t>(round);
        for (int keyword = 0; keyword <= object.lastKeyword; ++keyword) {
            if (kStopsTheFrame.contains({object.address.Word(), static_cast<std::uint8_t>(keyword)})) {
                continue;
            }
            const Target target(object.address, keyword);
            std::vector<Message> messages;
            for (const ArgClass argClass : kWriteClasses) {
                messages.push_back({argClass, target, values.Next(turn++)});
                messages.push_back({argClass, target, values.Next(turn++)});
            }
            // One keyword is sent at a time, so that a reset, a log entry or a corrected value can
            // be put down to it.
            Send(messages);
            ASSERT_FALSE(ResetRequested()) << object.name << " keyword " << keyword << " reset the frame";
            const std::string what = object.name + " keyword " + std::to_string(keyword);
            NoteErrors(what, "write");
            NoteCheck(what, {object});
        }
        RunFields(1);
        NoteErrors(object.name + " and a field", "write");
        // This must come before the check of all objects, which would otherwise report times that
        // only the new field rate put out of range.
        SettleTimesOfFieldRate(fieldRate);
        // After a keyword only the written object is checked; this wider check finds what the
        // writes and the field did to the others.
        NoteCheck(object.name + " and a field, in any object", m_objects);
        panel->Forget();
    }
}

// A transition counts while an auto run or a keyer's auto run is on. A memory counts only when its
// mode is cut, auto or fade and its wait status is running; the mode alone is not enough.
bool KeywordSweep::SomethingPlays()
{
    bool plays = false;
    Locked([&plays] {
        const CDataBase* dataBase = CDataBase::GetInstance();
        for (const CatalogueEntry& entry : Catalogue()) {
            const PVideoObject target = dataBase->GetEntryVideoObject(entry.address);
            CVideoObject* found = target ? target.Get() : nullptr;
            if (auto* transition = dynamic_cast<CTransi*>(found)) {
                const CTransiCoreParam* param = transition->GetTransiCoreParam();
                plays = plays || (param != nullptr && (param->GetAutoRun() || param->GetDskAutoRun() != 0));
            } else if (auto* memory = dynamic_cast<CMemo*>(found)) {
                const TMemo& state = memory->MemoState();
                const bool playing = state.operationMode == OP_MODE_CUT ||
                                     state.operationMode == OP_MODE_AUTO ||
                                     state.operationMode == OP_MODE_FADE;
                plays = plays || (playing && state.waitStatus == WAIT_STATE_RUNNING);
            }
        }
    });
    return plays;
}

bool KeywordSweep::TransferRuns()
{
    bool runs = false;
    Locked([&runs] {
        const CAppLoad* loader = FindObject<CAppLoad>(kAppLoader);
        // Either sign is enough, so a request still waiting at the loader counts as well. Without
        // a loader object the flag decides alone.
        runs = global_AppLoadActive != 0 || (loader != nullptr && loader->HasRequest());
    });
    return runs;
}

// An application's store or load that a sweep's value asked for runs to its end too: a restart that cut it
// off would rightly be told at the next start as a store that did not finish, and what it logs belongs to the
// writes that asked for it, not to the reads after them. Its length is what the file server's silence and the
// host's speed make of it, so the wait asks the loader, and gives up only far beyond any transfer.
void KeywordSweep::Settle()
{
    constexpr int kLongestPlaySeconds = 60;
    constexpr int kLongestTransferSeconds = 600;
    // One second always passes before the first look, so that what the last writes set off has
    // time to show.
    RunSeconds(1);
    for (int second = 0; second < kLongestTransferSeconds; ++second) {
        // From second 60 on, playing no longer holds up the wait and is not reported as a failure;
        // only a transfer can prolong it, up to 600.
        const bool plays = second < kLongestPlaySeconds && SomethingPlays();
        if (!plays && !TransferRuns()) {
            return;
        }
        RunSeconds(1);
    }
    // Asks once more, because the transfer may have ended in the last second that was run after
    // the loop's final look.
    EXPECT_FALSE(TransferRuns()) << "an application's load or store has not ended after "
                                 << kLongestTransferSeconds << " seconds";
}

}  // namespace mixer::keyword_sweep
