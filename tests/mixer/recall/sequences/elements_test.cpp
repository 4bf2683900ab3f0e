/*
 * Builds sequence elements of many kinds and checks the bytes they write, the way they link to
 * their neighbours and the arithmetic of their durations. Records pass through Written and
 * ReadBack, so a kind is judged by whether its bytes build an element that writes the same bytes
 * again. Records in older layouts and damaged ones are spelled out byte by byte. Lists are linked
 * by hand from stack objects that know each other only by pointer. The rescaling tests share a
 * remainder that CSequenceObject keeps statically, so they call ResetCutoff before the first
 * Rescale.
 */
#include "seq_test_memo.h"

#include "mixer/recall/sequences/elements/element_kinds.h"
#include "mixer/recall/sequences/keyframes/seq_extern_snapshot.h"
#include "mixer/recall/sequences/keyframes/seq_keyframe.h"
#include "mixer/recall/sequences/keyframes/seq_trackframe.h"
#include "mixer/recall/sequences/seq_interpolator.h"
#include "mixer/recall/sequences/structure/seq_extern_sequence.h"
#include "mixer/recall/sequences/structure/seq_loop.h"
#include "mixer/recall/sequences/structure/seq_start_end_symbol.h"
#include "mixer/recall/sequences/transitions/seq_trans_s_linear.h"
#include "mixer/recall/sequences/triggers/seq_trigger_command.h"
#include "mixer/recall/sequences/triggers/seq_trigger_gpo.h"
#include "mixer/recall/sequences/triggers/seq_trigger_make_memo.h"
#include "mixer/recall/sequences/triggers/seq_trigger_pbus.h"
#include "mixer/recall/sequences/triggers/seq_trigger_tmc.h"
#include "mixer/recall/sequences/waits/seq_wait_gpi.h"
#include "mixer/recall/sequences/waits/seq_wait_master_track.h"
#include "mixer/recall/sequences/waits/seq_wait_time.h"
#include "mixer/recall/sequences/waits/seq_wait_time_of_day.h"
#include "mixer/recall/sequences/waits/seq_wait_timecode.h"
#include "mixer/recall/sequences/waits/seq_wait_user.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace mixer {
namespace {

using namespace test_seq;

// Takes ownership of what Build returns. The version tells the stream which record layout to
// expect; 4 is the one that Written's output is read back with. A bad stream is reported here, but
// the element is still returned to the caller.
std::unique_ptr<CSequenceObject> ReadBack(const Bytes& bytes, int version = 4)
{
    CInputStreamBytes in(bytes, version);
    std::unique_ptr<CSequenceObject> element(CSequenceObject::Build(nullptr, in));
    EXPECT_FALSE(in.Bad());
    return element;
}

// Checks on the way that the count returned by Write equals the bytes that reached the stream, so
// each test using this helper also guards that count.
Bytes Written(const CSequenceObject& element)
{
    COutputStreamBytes out;
    const std::uint32_t count = element.Write(out, 1);
    EXPECT_EQ(count, out.Bytes().size()) << element.GetName();
    return out.Bytes();
}

// An element draws two consecutive ids when it is made, even if it shows fewer track objects. That
// is why the second wait starts 2 above the first, and why a copy gets a pair of its own instead
// of sharing its source's.
TEST(SequenceElement, OwnsTwoFreshTrackObjectIdsAndShowsOnlyItsOwn)
{
    CSeqWaitUser first(nullptr, -1);
    CSeqWaitUser second(nullptr, -1);
    EXPECT_EQ(second.GetTrackObjectId(), first.GetTrackObjectId() + 2);
    const CSeqWaitUser copy(second);
    EXPECT_EQ(copy.GetTrackObjectId(), second.GetTrackObjectId() + 2);

    // Indexes on both sides of the valid range, -1 and TrackObjects(), give the no-object value.
    EXPECT_EQ(first.TrackObjectId(-1), kNoTrackObject);
    EXPECT_EQ(first.TrackObjectId(first.TrackObjects()), kNoTrackObject);
    EXPECT_TRUE(first.HasTrackObjectId(first.GetTrackObjectId()));
    // The second id of the pair is reserved, but this wait does not show it, so a lookup by that
    // id must not match.
    EXPECT_FALSE(first.HasTrackObjectId(first.GetTrackObjectId() + 1));

    // With no track objects at all, the element must not answer even to its own first id.
    const CSeqWaitMasterTrack none(nullptr);
    EXPECT_EQ(none.TrackObjects(), 0);
    EXPECT_FALSE(none.HasTrackObjectId(none.GetTrackObjectId()));
}

// Every kind that a file can hold, as its record says it and as it reads back.
TEST(SequenceElement, EveryKindReadsBackItsOwnRecord)
{
    // The last maker captures this array by reference, so it has to live as long as the list of
    // makers.
    const std::uint8_t command[] = {0x01, 0x01, 0x01, 0x01, 0x05};
    // Each maker returns a raw pointer that the loop below takes over. Loops and start/end symbols
    // appear once for each direction, because their ends are separate kinds.
    const std::vector<std::function<CSequenceObject*()>> kinds{
        [] { return new CSeqExternSequence(nullptr, 12); },
        [] { return new CSeqLoop(nullptr, PLAY_FORWARD, 7, 3, 1); },
        [] { return new CSeqLoop(nullptr, PLAY_REVERSE, 0, 3, 0); },
        [] { return new CSeqStartEndSymbol(nullptr, PLAY_FORWARD); },
        [] { return new CSeqStartEndSymbol(nullptr, PLAY_REVERSE); },
        [] { return new CSeqWaitGpi(nullptr, 4); },
        [] { return new CSeqWaitTime(nullptr, 250); },
        [] { return new CSeqWaitTimeOfDay(nullptr, TBinaryTime(12, 30, 0, 0)); },
        [] { return new CSeqWaitUser(nullptr, -1); },
        [] { return new CSeqWaitMasterTrack(nullptr); },
        [] { return new CSeqTriggerGPO(nullptr, 0x45); },
        [] { return new CSeqTransition(nullptr, 25, 10); },
        [] { return new CSeqTranSLinear(nullptr, 30); },
        [] {
            // This vector dies when the lambda returns, while the element is written later: the
            // keyframe needs its own copy of the bytes. The slice of the trackframe below is in
            // the same position.
            const Bytes data = Join({Entry(1, 8, {1, 2, 3}), Entry(1, 0x40, {4})});
            return new CSeqKeyframe(nullptr, 1, 50, data.data(), static_cast<std::uint16_t>(data.size()), 2,
                                    0, 0);
        },
        [] {
            const std::uint8_t slice[] = {9, 8};
            return new CSeqTrackframe(nullptr, 2, 10, _TCmdDestObj{1, 0x20}, 4, slice, 2);
        },
        [] { return new CSeqExternSnapshot(nullptr, 7, 20); },
        [] { return new CSeqTriggerTMC(nullptr, 0x0016, 3, TBinaryTime(0, 1, 2, 6)); },
        [] { return new CSeqWaitTimecode(nullptr, 0x0116, TBinaryTime(1, 0, 0, 0)); },
        [] { return new CSeqTriggerMAKEMEMO(nullptr, 0x21); },
        [] { return new CSeqTriggerPBus(nullptr, 0xF0, 2, 300); },
        [&command] { return new CSeqTriggerCommand(nullptr, "CUT", 0x0A00007F, 0xB41C, 0, 5, command); },
    };
    // Only the number of kinds is compared. A kind added to SeqElementKinds fails here until a
    // maker for it joins the list above.
    ASSERT_EQ(kinds.size(), SeqElementKinds().size());
    for (const auto& make : kinds) {
        const std::unique_ptr<CSequenceObject> element(make());
        const Bytes bytes = Written(*element);
        // The body size stands little-endian in bytes 1 and 2, behind the type code. It leaves out
        // those three bytes, hence the 3 added below.
        const std::uint16_t size = static_cast<std::uint16_t>(bytes[1] | bytes[2] << 8);
        EXPECT_EQ(size + 3U, bytes.size()) << element->GetName();
        const std::unique_ptr<CSequenceObject> back = ReadBack(bytes);
        ASSERT_NE(back, nullptr) << element->GetName();
        // Comparing the second writing with the first covers every field in the record without an
        // accessor for each. A field that is not written would go unnoticed.
        EXPECT_EQ(Written(*back), bytes) << element->GetName();
        EXPECT_EQ(back->TypeCode(), element->TypeCode());
    }
}

// Begin and end share one type code and differ in the direction byte. The record has room for
// direction, count and sync only, so the id 7 comes back as 0 and the partner as null.
TEST(SequenceElement, ALoopEndIsWrittenAsLoopCodeAndReadBackAsAnUnpairedEnd)
{
    CSeqLoop begin(nullptr, PLAY_FORWARD, 7, 3, 0);
    CSeqLoop end(nullptr, PLAY_REVERSE, 7, 3, &begin, 1);
    const Bytes bytes = Written(end);
    EXPECT_EQ(bytes, (Bytes{SeqType::LoopBegin, 3, 0, PLAY_REVERSE, 3, 1}));
    const auto back = ReadBack(bytes);
    const auto& loop = static_cast<const CSeqLoop&>(*back);
    EXPECT_TRUE(loop.IsLoopEnd(PLAY_FORWARD));
    EXPECT_EQ(loop.LoopCount(), 3);
    EXPECT_EQ(loop.WaitsForSync(), 1);
    EXPECT_EQ(loop.LoopId(), 0);
    EXPECT_EQ(loop.Partner(), nullptr);
    // Parts the pair while both stack objects still exist; end is destroyed before begin.
    begin.Disconnect();

    // A damaged direction byte leaves the element the begin that its kind code gives: an end in one play
    // direction only.
    const auto damaged = ReadBack(Bytes{SeqType::LoopBegin, 3, 0, 2, 3, 0});
    ASSERT_NE(damaged, nullptr);
    EXPECT_TRUE(damaged->IsLoopBegin(PLAY_FORWARD));
    EXPECT_FALSE(damaged->IsLoopEnd(PLAY_FORWARD));
}

TEST(SequenceElement, TheEndOfAListLeavesTheStreamGoodAndAnUnknownCodeFailsIt)
{
    // Build can return null for two reasons, the end of a list or a code it does not know. Only
    // the stream's state tells them apart, so both outcomes are listed.
    struct Case
    {
        Bytes bytes;
        int version;
        bool built;
        bool bad;
    };
    const Case cases[]{
        {{0xFF}, 4, false, false},
        {{22}, 4, false, true},
        {{0}, 3, false, true},
        // Old files frame each element with the panel's kind: 5 is an extern sequence, 9 is no element.
        {{0, 0, 5, 0}, 1, true, false},
        {{0, 0, 9}, 1, false, true},
        {{0, 0, 0xFF}, 1, false, true},
    };
    for (const Case& c : cases) {
        Bytes bytes = c.bytes;
        if (c.version < 3 && c.built) {
            // The old record that is expected to build needs its parameters behind the kind. The
            // 33 added bytes are zero; the failing cases stay short because their kind alone
            // decides.
            bytes.resize(bytes.size() + 33);
        }
        CInputStreamBytes in(bytes, c.version);
        const std::unique_ptr<CSequenceObject> element(CSequenceObject::Build(nullptr, in));
        // The braces turn the byte into an int, so that the message prints a number and not a
        // character.
        EXPECT_EQ(element != nullptr, c.built) << int{c.bytes[0]} << " v" << c.version;
        EXPECT_EQ(in.Bad(), c.bad) << int{c.bytes[0]} << " v" << c.version;
    }
}

// One set of values serves three kinds, each of which picks its own fields from it. The values
// differ from one another, so a field read from the wrong place shows up.
TEST(SequenceElement, TheOldParameterRecordReachesEachKind)
{
    // Version 1.0: u16 size, u16 kind, then the short record.
    const auto v0 = [](std::uint8_t kind) {
        // The byte 0x0A is the keyframe's hold of 10, and 0x32 is the wait's 50. The 3 is the loop
        // count, and the 7 serves as keyframe number or as loop id, depending on the kind.
        return Bytes{0, 0, kind, 0, 0x0A, 0x00, 0x32, 0x00, 0x00, 0x00, 0x03, 0x07, 0, 0, 0, 0, 0, 0};
    };
    const auto keyframe = ReadBack(v0(SeqObjKind::Keyframe), 0);
    // The keyframe's own part follows the record: its entry count, 0 here.
    ASSERT_NE(keyframe, nullptr);
    EXPECT_EQ(keyframe->GetDuration(nullptr), 10U);
    EXPECT_EQ(static_cast<CSeqDataframe&>(*keyframe).GetKeyframeNumber(), 7);

    const auto wait = ReadBack(v0(SeqObjKind::WaitTime), 0);
    EXPECT_EQ(wait->GetDuration(nullptr), 50U);

    const auto loop = ReadBack(v0(SeqObjKind::LoopBegin), 0);
    EXPECT_EQ(static_cast<CSeqLoop&>(*loop).LoopCount(), 3);
    EXPECT_EQ(static_cast<CSeqLoop&>(*loop).LoopId(), 7);
    EXPECT_TRUE(loop->IsLoopBegin(PLAY_FORWARD));
}

// A slice of the largest 16-bit length pushes the body past what the size field can say. All bytes
// are still written; only the size in front of them loses its upper part.
TEST(SequenceElement, TheBodySizeIsCutTo16Bits)
{
    std::vector<std::uint8_t> slice(65535, 0x5A);
    const CSeqTrackframe frame(nullptr, 1, 10, _TCmdDestObj{1, 1}, 0, slice.data(), 65535);
    COutputStreamBytes out;
    frame.Write(out, 1);
    // The body comes to 65553 bytes, and 65553 - 65536 = 17 is what the two size bytes hold.
    const std::uint32_t body = 4 + 4 + 4 + 65535 + 2 + 4;
    EXPECT_EQ(out.Bytes().size(), 3 + body);
    EXPECT_EQ(out.Bytes()[1] | out.Bytes()[2] << 8, static_cast<int>(body & 0xFFFF));
}

// Remove returns the element behind the removed one, failing that the one in front, and null for
// an element that stood alone. The steps below meet all three results.
TEST(SequenceElement, ListLinksAndExits)
{
    CSeqWaitUser outerBefore(nullptr, -1);
    CSeqWaitUser only(nullptr, -1);
    EXPECT_EQ(only.Remove(), nullptr);
    EXPECT_EQ(only.GetNextObject(0), nullptr);
    EXPECT_EQ(only.GetPreviousObject(0), nullptr);

    // The ends of a nested list leave, when asked to, beside the element that plays the list: to what
    // stands there now.
    CSeqWaitUser plays(nullptr, -1);
    CSeqWaitUser outerAfter(nullptr, -1);
    outerBefore.Append(&plays, 0);
    plays.Append(&outerAfter, 0);
    // Sets the way out of the nested list. The argument 1 of GetNextObject allows a step through
    // it; with 0 the search ends at the end of the list.
    only.SetExit(&plays);
    EXPECT_EQ(only.GetNextObject(1), &outerAfter);
    EXPECT_EQ(only.GetNextObject(0), nullptr);
    EXPECT_EQ(only.GetNextObject(PLAY_REVERSE, 1), &outerBefore);
    // The exit names the element that plays the list, not that element's neighbour. Once
    // outerAfter is gone, the same call therefore finds nothing.
    EXPECT_EQ(outerAfter.Remove(), &plays);
    EXPECT_EQ(only.GetNextObject(1), nullptr);
    plays.Remove();

    CSeqWaitUser a(nullptr, -1);
    CSeqWaitUser b(nullptr, -1);
    CSeqWaitUser c(nullptr, -1);
    a.Append(&c, 0);
    // Insert places its argument in front of the element, where Append places it behind: a, c
    // becomes a, b, c.
    c.Insert(&b, 0);
    EXPECT_EQ(a.GetNextObject(0), &b);
    EXPECT_EQ(c.GetPreviousObject(0), &b);
    EXPECT_EQ(b.Remove(), &c);
    EXPECT_EQ(a.GetNextObject(0), &c);
    EXPECT_EQ(c.Remove(), &a);
}

// Counts the fields that the integral form of Execute sees.
class ElapsedProbe : public CSeqWaitUser
{
public:
    ElapsedProbe() : CSeqWaitUser(nullptr, -1) {}
    using CSequenceObject::Execute;
    // Declaring one Execute hides the inherited overloads of that name. The using declaration
    // above keeps the CFixpoint form callable on a probe, and that form is what leads here.
    int Execute(CSeqMemoIfc*, std::uint32_t, std::uint32_t elapsed, EPlayDirection) override
    {
        seen = elapsed;
        return 1;
    }
    std::uint32_t seen = 0;
};

// The CFixpoint is a fraction of 2^32. With 0x80000000, exactly one half, 10 becomes 11; one step
// less, 0x7FFFFFFF, stays at 10.
TEST(SequenceElement, APartOfAFieldRoundsTheElapsedTimeFromOneHalf)
{
    ElapsedProbe probe;
    probe.Execute(nullptr, 0, 10, CFixpoint(0x80000000), PLAY_FORWARD);
    EXPECT_EQ(probe.seen, 11U);
    probe.Execute(nullptr, 0, 10, CFixpoint(0x7FFFFFFF), PLAY_FORWARD);
    EXPECT_EQ(probe.seen, 10U);
}

// The arguments are the end value and the distance travelled, not start and end. For 100 and 40
// the run starts at 100 - 40 = 60, is at 80 halfway and ends at 100. With -100 and -40 it starts
// at -60, and a quarter of the way gives -70.
TEST(SequenceElement, InterpolationRunsFromTheStartToTheEnd)
{
    struct Position : CSeqInterpolator
    {
        explicit Position(std::uint32_t raw) : CSeqInterpolator(CFixpoint(raw), 1, 0, 1) {}
    };
    EXPECT_EQ(Position(0).interpolate(100, 40), 60);
    EXPECT_EQ(Position(0x80000000).interpolate(100, 40), 80);
    EXPECT_EQ(Position(0xFFFFFFFF).interpolate(100, 40), 100);
    EXPECT_EQ(Position(0x40000000).interpolate(-100, -40), -70);
}

TEST(SequenceElement, RescaledDurationsCarryWhatTruncationCutOff)
{
    TestMemo memo;
    CSeqWaitTime a(&memo, 3);
    CSeqWaitTime b(&memo, 3);
    CSeqWaitTime c(&memo, 3);
    memo.scale = 0.5;
    // The remainder is shared by all elements, so it has to be cleared before a pass, and the
    // order of the Rescale calls affects the results.
    CSequenceObject::ResetCutoff();
    for (CSeqWaitTime* wait : {&a, &b, &c}) {
        wait->Rescale();
    }
    // Each exact share is 1.5. The running sums 1.5, 3 and 4.5 come out as 2, 3 and 5, so the
    // total stays within one half of the exact length instead of drifting with each element.
    EXPECT_EQ(a.GetDuration(nullptr), 2U);
    EXPECT_EQ(b.GetDuration(nullptr), 1U);
    EXPECT_EQ(c.GetDuration(nullptr), 2U);

    // A scale of 0 undoes the scaling: the durations return to 3, and an unscaled duration of 0
    // says that none is stored.
    memo.scale = 0.0;
    for (CSeqWaitTime* wait : {&a, &b, &c}) {
        wait->Rescale();
        EXPECT_EQ(wait->GetDuration(nullptr), 3U);
        EXPECT_EQ(wait->UnscaledDuration(), 0U);
    }
}

// An effect duration far beyond the sequence's own length scales the elements to the longest duration there
// is.
TEST(SequenceElement, ARescaleBeyondTheLongestDurationStopsThere)
{
    TestMemo memo;
    CSeqWaitTime wait(&memo, 4600);
    // 4600 times 1.08 million is 4968000000, more than 32 bits can hold. The result stops one
    // below kUndetermined, so that a very long duration is not mistaken for one that is not set.
    memo.scale = 1.08e6;
    CSequenceObject::ResetCutoff();
    wait.Rescale();
    EXPECT_EQ(wait.GetDuration(nullptr), kUndetermined - 1);
    // A second pass must start from the stored 4600 and not from the capped value; otherwise the
    // original length could not be brought back below.
    wait.Rescale();
    EXPECT_EQ(wait.GetDuration(nullptr), kUndetermined - 1);
    EXPECT_EQ(wait.UnscaledDuration(), 4600U);

    memo.scale = 0.0;
    wait.Rescale();
    EXPECT_EQ(wait.GetDuration(nullptr), 4600U);
}

// The loop's name ends in its id 7, not its count 2, and the GPO number is printed in lower-case
// hex. The unnamed elements live until the end of the full expression, long enough for the text
// comparison.
TEST(SequenceElement, NamesAndDescriptions)
{
    const CSeqLoop loop(nullptr, PLAY_FORWARD, 7, 2, 0);
    EXPECT_STREQ(loop.GetName(), "SLOOPB7");
    EXPECT_STREQ(CSeqStartEndSymbol(nullptr, PLAY_REVERSE).GetName(), "SSYMEND");
    EXPECT_STREQ(CSeqExternSequence(nullptr, 12).GetName(), "SEXTSEQ12");
    EXPECT_STREQ(CSeqWaitGpi(nullptr, 3).GetName(), "SWAITGPI3");
    EXPECT_STREQ(CSeqTriggerGPO(nullptr, 0xA3).GetName(), "SGPOa3");
    EXPECT_STREQ(CSeqTranSLinear(nullptr, 5).GetName(), "STRANSL");
}

}  // namespace
}  // namespace mixer
