// Every object of the frame gets every keyword in every argument class, with empty, short, extreme and random
// values, while fields run. Nothing may crash, hang or trip a sanitizer; reads alone must leave every state
// record as it was; and a restart must accept whatever the sweep left stored, and keep it: a stored byte that
// the restart changes fails the sweep, unless the start or the environment file sets it afresh by design.
//
//     FRAME_SWEEP_ROUNDS=20 FRAME_SWEEP_SEED=random build/asan/bin/robustness_tests --gtest_filter='*Sweep*'
//
// The seed of a run is printed with every failure, so a failing run can be repeated with FRAME_SWEEP_SEED.
// Each object draws values of its own, so FRAME_SWEEP_OBJECTS='ME1_TE_.*' repeats a finding on the objects
// whose names match, in a fraction of the time. FRAME_SWEEP_TRACE=1 names each object as its writes begin,
// and shows the first values that the start's range checks correct without a word.
#include "keyword_sweep.h"
#include "support/mixer/index_checks.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace mixer::keyword_sweep {

TEST_F(KeywordSweep, NoKeywordValueCrashesReadsChangeNothingAndARestartKeepsWhatWasStored)
{
    SCOPED_TRACE("FRAME_SWEEP_SEED=" + std::to_string(m_seed));
    if (std::getenv("FRAME_SWEEP_OBJECTS") == nullptr) {
        ASSERT_GT(m_objects.size(), 400U);
    }
    for (int round = 0; round < m_rounds; ++round) {
        // What moves by itself while as many fields run as the reads take is no finding.
        Settle();
        if (round > 0) {
            // What the writes of the round before started has ended, and what it logged is theirs.
            NoteErrors("round " + std::to_string(round - 1) + " and the fields after it", "write");
        }
        const Snapshot settled = TakeSnapshot();
        RunFields(static_cast<int>(m_objects.size()) + 2);
        const Snapshot before = TakeSnapshot();
        const std::set<std::string> moving = WithWholeWords(Differences(settled, before));

        ReadEverything(round);
        if (HasFatalFailure()) {
            return;
        }
        RunFields(2);
        std::vector<std::string> changed;
        std::ranges::set_difference(Differences(before, TakeSnapshot()), moving, std::back_inserter(changed));
        EXPECT_THAT(changed, testing::IsEmpty()) << "reads changed these bytes in round " << round;
        if (!moving.empty()) {
            std::printf("%zu bytes moved by themselves in round %d, e.g. %s\n", moving.size(), round,
                        moving.begin()->c_str());
        }

        WriteEverything(round);
        if (HasFatalFailure()) {
            return;
        }
        NoteCheck("the end of round " + std::to_string(round), m_objects);
        // Whatever the writes did to the memories' tracks and the trees, the indexes kept with them agree.
        std::string disagreement;
        Locked([round, &disagreement] {
            disagreement = test::IndexDisagreement(static_cast<unsigned>(round), 64);
        });
        EXPECT_EQ(disagreement, "") << "at the end of round " << round;
    }
    ReportErrors();
    std::printf("keyword sweep: %zu messages to %zu objects\n", m_sent, m_objects.size());

    // Whatever is in force now must pass the check of the next start.
    Settle();
    RunSeconds(1);
    NoteErrors("the last fields", "run");
    const RestartState beforeRestart = TakeRestartState();
    Restart();
    NoteErrors("the restart", "check", false);
    ReportErrors();
    for (const std::string& finding : RestartFindings(beforeRestart, TakeRestartState())) {
        ADD_FAILURE() << finding;
    }
}

}  // namespace mixer::keyword_sweep
