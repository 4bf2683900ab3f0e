/*
 * Drives the mixer's shell commands as text lines and checks both the text they print and the
 * state they leave behind. Each test sends its command through Run, which hands it to the shell
 * and returns the captured output, then compares that output or reads the globals, record buffer,
 * track or clock the command works on. Work on mixer objects made directly by the tests mostly
 * goes through Locked, while the commands themselves are run outside it.
 */
#include "mixer/recall/edit_lists/advanced_timeline.h"
#include "mixer/recall/edit_lists/editor/atl_editor.h"
#include "mixer/recall/memories/memo_state_buffer.h"
#include "mixer/recall/memories/shell/memo_trace.h"
#include "mixer/recall/mix_description/nodes/mix_descr_trace.h"
#include "mixer/recall/sequences/sequence/sequence.h"
#include "mixer/recall/sequences/structure/seq_loop.h"
#include "mixer/recall/sequences/waits/seq_wait_time.h"
#include "mixer/recall/sequences/waits/seq_wait_time_of_day.h"
#include "platform/kernel/clock.h"
#include "platform/shell/shell.h"
#include "support/mixer/frame_test.h"
#include "wire/byte_reader.h"

#include <gmock/gmock.h>

namespace mixer {
namespace {

using testing::HasSubstr;
using testing::StartsWith;

class MemoShellTest : public test::FrameTest
{
protected:
    void SetUp() override
    {
        test::FrameTest::SetUp();
        // The base set-up has to come first, and TearDown mirrors it by deleting the buffer before
        // the base is taken down.
        Locked([] { CMemoStateBuffer::GetInstance(1)->Init(); });
    }
    void TearDown() override
    {
        Locked([] { CMemoStateBuffer::DeleteInstance(); });
        test::FrameTest::TearDown();
    }

    static std::string Run(const char* line)
    {
        return Capture([&] { os::execute(line); });
    }
};

TEST_F(MemoShellTest, SwitchesAreSetAndTheTrackTablesRefuseOtherTracks)
{
    EXPECT_THAT(Run("MemoHelp"), StartsWith("MemoPrintAtl prints information advanced timelines\n"));
    Run("MemoPrintAll");
    EXPECT_EQ(sPrintAtl, 1);
    EXPECT_EQ(sPrintWrt, 1);
    Run("MemoHideAll");
    EXPECT_EQ(sPrintDis, 0);
    Run("MemoTrackNo 2");
    // The track number is kept as its bitwise complement, so 2 is stored as 0xFFFFFFFD and -1,
    // with all bits set, becomes 0.
    EXPECT_EQ(sTrackNo, ~2U);
    Run("MemoTrackNo -1");
    EXPECT_EQ(sTrackNo, 0U);
    Run("MemoStopEot 5");
    // The flag reads back as 1 although 5 was given, so the argument is not stored as it stands.
    EXPECT_EQ(sMemoStopAtEot, 1);
    Run("MemoTrackSpeedup 9, 50");
    EXPECT_EQ(sMemoTrackSpeedup[9], 50U);
    // Index 9, accepted just above, is the last valid one; 10 and -1 probe the two sides of the
    // range.
    EXPECT_THAT(Run("MemoTrackOffset 10, 5"), HasSubstr("not 0 to 9"));
    EXPECT_THAT(Run("MemoTrackSpeedup -1, 5"), HasSubstr("not 0 to 9"));
    EXPECT_EQ(Run("MemoPrintStateCheck"), "\nstateCheck=1\n");
}

TEST_F(MemoShellTest, RecordsAndTreesAreShown)
{
    // The arguments are decimal but the output is hexadecimal, so 48 comes back as 30.
    EXPECT_THAT(Run("MemoShowCdco 0, 48"), StartsWith("00 30: obj "));
    // Looking up a pair that has no record must print nothing and must not create one, hence the
    // count before and after.
    const int records = CMemoStateBuffer::GetInstance(0)->RecordCount();
    EXPECT_EQ(Run("MemoShowCdco 7, 7"), "");
    EXPECT_EQ(CMemoStateBuffer::GetInstance(0)->RecordCount(), records);
    // A tree small enough for one page.
    Run("MemoTrackAddChild 0xFFFFFFFF, 0xFFFFFFFF, \"SMALL\", 0xFFFFFFFF, 0xFFFFFFFF, 0");
    EXPECT_EQ(Run("MemoPrintTree \"SMALL\""), " OBJ SMALL (tlid=0 defm=66)\n END\n");
    EXPECT_EQ(Run("MemoPrintTree \"NOWHERE\""), "");
}

TEST_F(MemoShellTest, TreeRequestsPrintTheEditorsAnswers)
{
    EXPECT_THAT(Run("MemoTrackRequest 0xFFFFFFF0, 0xFFFFFFFF"),
                StartsWith("MemoTrackRequest:\n  TrackResponse: JX48PP\n  Id fffffff0 Parent ffffffff Type "
                           "01 Children 003"));
    EXPECT_EQ(Run("MemoTrackParentRequest 0x1234, 5"),
              "MemoTrackParentRequest:\n  AtlError: atl 00001234 not found.\n");
}

// The loop command takes its arguments in the order its help gives: timeline, track, count, first, last.
TEST_F(MemoShellTest, ALoopInsertedFromTheShellGoesIntoTheNamedTrackWithItsCount)
{
    constexpr int kNoMemory = 255;
    const std::vector<test::Bytes> started = panel->Ask({test::ArgClass::Absolute,
                                                         {kAtlEditorAddress, AtlEditorKeyword::AtlEditStart},
                                                         test::Pack(kNoMemory, kNoMemory, kNoMemory)},
                                                        {kAtlEditorAddress, AtlEditorKeyword::AtlEdit});
    // This must stop the test, because front() on an empty vector is undefined.
    ASSERT_EQ(started.size(), 1u);
    const std::uint32_t atlId = ByteReader(started.front()).U32();
    CSequence* track = nullptr;
    CSequenceObject* wait = nullptr;
    Locked([&] {
        CAdvancedTimeline* timeline = CAdvancedTimeline::GetAtlByAtlId(atlId);
        ASSERT_NE(timeline, nullptr);
        track = timeline->GetTrack(0);
        ASSERT_EQ(track->GetNumObjects(), 2);
        wait = new CSeqWaitTime(nullptr, 5);
        // The cursor stands on the second of the two objects, so inserting before it puts the wait
        // at index 1, between them.
        track->SetCursor(track->GetObject(1), 1, 1);
        ASSERT_EQ(track->InsertBeforeCursor(nullptr, wait, 0, 0), 0);
    });
    // A failed ASSERT inside the lambda leaves only the lambda; if that happens before the wait is
    // created, the pointer is still null and the test stops here.
    ASSERT_NE(wait, nullptr);
    const std::string id = std::to_string(wait->GetTrackObjectId());
    // The same id serves as first and last, so the loop encloses just the wait.
    const std::string command = "MemoTrackInsertLoop " + std::to_string(atlId) + ", " +
                                std::to_string(track->TrackId()) + ", 3, " + id + ", " + id;
    EXPECT_THAT(Run(command.c_str()), HasSubstr("TrackDataResponse"));
    Locked([&] {
        // Three objects plus the loop's begin and end make five, and the begin takes index 1,
        // where the wait was.
        ASSERT_EQ(track->GetNumObjects(), 5);
        auto* begin = dynamic_cast<CSeqLoop*>(track->GetObject(1));
        ASSERT_NE(begin, nullptr);
        EXPECT_EQ(begin->LoopCount(), 3);
    });
}

TEST_F(MemoShellTest, TickModuloSetsThePhaseThatTheTimeOfDayCountsFieldsFrom)
{
    const std::string out = Run("TickModulo");
    EXPECT_THAT(out, StartsWith("TickModulo:\ntime:"));
    EXPECT_THAT(out, HasSubstr(" clkRate:50 modulo:"));
    EXPECT_THAT(out, HasSubstr("End of TickModulo.\nvalue = "));
    // Right after the change of second the time of day stands at its first field.
    const int rate = os::sysClkRateGet();
    // This holds only while the tick has not moved on since the command set the phase.
    EXPECT_EQ(globalTickModulo, static_cast<int>(os::tickGet() % static_cast<std::uint32_t>(rate)));
    TBinaryTime now;
    EXPECT_EQ(HRSystemTime(now), 0);
    EXPECT_EQ(now.fields, 0);

    os::tickSet(53);  // remainder 3
    // The field is the tick's remainder less the phase, wrapped by the rate: 3 - 7 = -4, and -4 +
    // 50 = 46.
    globalTickModulo = 7;
    EXPECT_EQ(HRSystemTime(now), 0);
    EXPECT_EQ(now.fields, 46);
    globalTickModulo = rate;  // no field of this rate
    EXPECT_EQ(HRSystemTime(now), -1);
    // The previous call left 46 in the fields, so equality with a fresh value shows that the
    // failing call resets its output.
    EXPECT_EQ(now, TBinaryTime());
    // The phase is a global that outlives this test, so it is put back to zero for whatever runs
    // next.
    globalTickModulo = 0;
}

}  // namespace
}  // namespace mixer
