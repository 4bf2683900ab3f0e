/*
 * Checks how a sequence turns into a byte record and back, and what the reader makes of records
 * that are damaged, out of order or of another file type. The usual path is to build a list with
 * Append, store it through Written, wrap the bytes in a CInputStreamBytes with a version and a
 * file type, and read them into a second sequence whose elements are inspected. BufferOf and
 * EntriesOf copy keyframe data out, so that states before and after a store can be compared.
 * Further tests load a register through an extern sequence and follow track paths into a mix
 * description tree. In the fixture's tests the work on sequences runs inside Locked, and reported
 * errors are examined or taken after it.
 */
#include "seq_test_memo.h"

#include "mixer/recall/mix_description/nodes/mix_descr_object.h"
#include "mixer/recall/mix_description/nodes/mix_descr_reference.h"
#include "mixer/recall/sequences/keyframes/seq_keyframe.h"
#include "mixer/recall/sequences/sequence/sequence.h"
#include "mixer/recall/sequences/sequence_client.h"
#include "mixer/recall/sequences/structure/seq_extern_sequence.h"
#include "mixer/recall/sequences/structure/seq_loop.h"
#include "mixer/recall/sequences/structure/seq_start_end_symbol.h"
#include "mixer/recall/sequences/transitions/seq_transition.h"
#include "mixer/recall/sequences/triggers/seq_trigger_command.h"
#include "mixer/recall/sequences/waits/seq_wait_time.h"
#include "support/fuzz.h"
#include "support/mixer/frame_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace mixer {
namespace {

using namespace test_seq;
using SequenceRecordTest = test::FrameTest;

// The size goes to the element as 16 bits, so data has to stay below 65536 bytes. The tests hand
// the element to a sequence with Append and do not delete it themselves.
CSeqKeyframe* NewKeyframe(const Bytes& data, int count, std::uint16_t number)
{
    return new CSeqKeyframe(nullptr, number, 10, data.data(), static_cast<std::uint16_t>(data.size()), count,
                            0, 0);
}

// The cast is unchecked: the element must be a keyframe and not null. The result is a copy, so it
// keeps the state of this moment even if a later purge or store changes the element's own buffer.
Bytes BufferOf(const CSequenceObject* element)
{
    const auto* keyframe = static_cast<const CSeqKeyframe*>(element);
    const std::uint8_t* data = keyframe->GetKeyframeData();
    return data == nullptr ? Bytes{} : Bytes(data, data + keyframe->GetKeyframeDataSize());
}

// The entries of a keyframe in any order: the shared ones come back behind the others.
std::vector<Bytes> EntriesOf(const CSequenceObject* element)
{
    const Bytes buffer = BufferOf(element);
    std::vector<Bytes> entries;
    // Size needs a whole head to read, so the walk ends once fewer than HeadSize bytes are left.
    // It is also the step to the next head, so the walk relies on entries that lie back to back
    // and fill the buffer.
    for (std::size_t at = 0; at + KeyframeEntry::HeadSize <= buffer.size();) {
        const auto size = static_cast<std::size_t>(KeyframeEntry::Size(buffer.data() + at));
        entries.emplace_back(buffer.begin() + static_cast<std::ptrdiff_t>(at),
                             buffer.begin() + static_cast<std::ptrdiff_t>(at + size));
        at += size;
    }
    // Vectors compare position by position, so both sides of a later comparison need one common
    // order.
    std::ranges::sort(entries);
    return entries;
}

// Builds seven elements: start, transition, keyframe 1, transition, wait, keyframe 2, end.
// GetKeyframe(0) then gives the one made from first and GetKeyframe(-1) the one made from last.
// Both keyframes are given a count of 2, whatever the buffers hold.
void Fill(CSequence& sequence, const Bytes& first, const Bytes& last)
{
    sequence.Append(new CSeqStartEndSymbol(nullptr, PLAY_FORWARD));
    sequence.Append(new CSeqTransition(nullptr, 0));
    sequence.Append(NewKeyframe(first, 2, 1));
    sequence.Append(new CSeqTransition(nullptr, 10));
    sequence.Append(new CSeqWaitTime(nullptr, 7));
    sequence.Append(NewKeyframe(last, 2, 2));
    sequence.Append(new CSeqStartEndSymbol(nullptr, PLAY_REVERSE));
}

// Checks on each store that the count Write returns equals the bytes it put out. Although the
// sequence is const here, a store can still replace its path name by the default one, so some
// tests call this only for that effect.
Bytes Written(const CSequence& sequence)
{
    COutputStreamBytes out;
    const int count = sequence.Write(out);
    EXPECT_EQ(count, static_cast<int>(out.Bytes().size()));
    return out.Bytes();
}

TEST_F(SequenceRecordTest, TheStateThatFirstAndLastKeyframeShareIsStoredOnceAndComesBack)
{
    Locked([] {
        CSequence sequence(nullptr);
        sequence.SetPathName("/JX48ME1", nullptr);
        sequence.SetNames("OPEN9", "OPENING", "", "");
        Fill(sequence, Join({Entry(1, 0x20, {1, 1, 1}), Entry(1, 0x21, {2})}),
             Join({Entry(1, 0x20, {1, 1, 1}), Entry(1, 0x21, {3})}));
        // Purging comes before the copies below, so that they hold the buffers as it leaves them.
        // The store has to bring back exactly that state.
        CSequenceObject::PurgeKeyframeData(sequence.GetFirstObject());
        const std::vector<Bytes> first = EntriesOf(sequence.GetKeyframe(0));
        const std::vector<Bytes> last = EntriesOf(sequence.GetKeyframe(-1));

        const Bytes bytes = Written(sequence);
        // The shared entry went into the combined keyframe in front of the elements...
        // Names (each a length byte and its characters), timeline id, synchronize, path.
        const std::size_t marker = (1 + 4) + (1 + 7) + 1 + 1 + 4 + 1 + 1 + 8;
        // For this sequence the sum is 5 + 8 + 1 + 1 for the names, 4 for the id, 1 for the flag
        // and 1 + 8 for the path, which makes index 29. OPEN9 counts with four characters, so the
        // record itself holds the shortened name and it is not the small buffer further down that
        // cuts it.
        ASSERT_GT(bytes.size(), marker);
        EXPECT_EQ(bytes[marker], 0xF0);
        // ...and both keyframes have it back with the marks they had.
        EXPECT_EQ(EntriesOf(sequence.GetKeyframe(0)), first);
        EXPECT_EQ(EntriesOf(sequence.GetKeyframe(-1)), last);

        // The 4 is the version under which the reader takes the record. It has to match the format
        // that Write produces.
        CInputStreamBytes in(bytes, 4, SeqFileType::Sequence);
        CSequence back(nullptr);
        back.Read(in);
        EXPECT_FALSE(in.Bad());
        EXPECT_EQ(back.GetNumObjects(), 7);
        EXPECT_STREQ(back.GetPathName(), "/JX48ME1");
        std::array<char, 5> shortName{};
        std::array<char, 9> normName{};
        back.GetNames(shortName.data(), shortName.size(), normName.data(), normName.size(), nullptr, 0,
                      nullptr, 0);
        EXPECT_STREQ(shortName.data(), "OPEN");
        EXPECT_STREQ(normName.data(), "OPENING");
        EXPECT_EQ(EntriesOf(back.GetKeyframe(0)), first);
        EXPECT_EQ(EntriesOf(back.GetKeyframe(-1)), last);
        // A second store that gives the same bytes also covers what the checks above do not look
        // at, such as the length of the wait and of the transitions.
        EXPECT_EQ(Written(back), bytes);
    });
}

// The record is written by the keyframe itself and not through a sequence, so it has no names,
// path or start and end symbols around it. Only the Snapshot file type tells the reader to expect
// that.
TEST_F(SequenceRecordTest, ASnapshotFileReadIntoASequenceNumbersItsKeyframeOne)
{
    Locked([] {
        const Bytes entry = Entry(1, 0x20, {4, 5});
        // A snapshot holds its state without time.
        const auto snapshot = std::make_unique<CSeqKeyframe>(
            nullptr, 0, 0, entry.data(), static_cast<std::uint16_t>(entry.size()), 1, 0, 0);
        COutputStreamBytes out;
        snapshot->Write(out);
        CInputStreamBytes in(out.Bytes(), 4, SeqFileType::Snapshot);
        CSequence sequence(nullptr);
        sequence.Read(in);
        EXPECT_FALSE(in.Bad());
        EXPECT_EQ(sequence.Type(), 1);
        // A cast of a null pointer stays null, so a missing keyframe is caught by the assertion
        // below before anything reads from it.
        const auto* keyframe = static_cast<const CSeqKeyframe*>(sequence.GetKeyframe(0));
        ASSERT_NE(keyframe, nullptr);
        EXPECT_EQ(keyframe->GetKeyframeNumber(), 1);
        EXPECT_EQ(BufferOf(keyframe), entry);
    });
}

TEST_F(SequenceRecordTest, KeyframesOfOneObjectEachAreWrittenWithoutTheCombinedKeyframe)
{
    Locked([] {
        CSequence sequence(nullptr);
        sequence.SetPathName("/JX48ME1", nullptr);
        sequence.Append(new CSeqStartEndSymbol(nullptr, PLAY_FORWARD));
        sequence.Append(new CSeqTransition(nullptr, 0));
        const Bytes one = Entry(1, 0x20, {4});
        sequence.Append(NewKeyframe(one, 1, 1));
        sequence.Append(new CSeqStartEndSymbol(nullptr, PLAY_REVERSE));
        const Bytes bytes = Written(sequence);
        // Four empty names take a length byte each, then come 4 bytes of id, 1 flag and 1 + 8
        // bytes of path, so index 18 is the first byte behind the header. Finding the start
        // symbol's code there shows that no combined keyframe was put in front of the elements.
        EXPECT_EQ(bytes[4 + 4 + 1 + 1 + 8], SeqType::SequenceStart);
    });
}

TEST_F(SequenceRecordTest, APathThatNamesNoNodeIsStoredAsTheDefaultOnceAndSaidOnce)
{
    EXPECT_TRUE(IsValidPathName("/JX48PP/CD01CO0e"));
    for (const char* path : {"/JX48-ME", "a.b", "/JX48\tME"}) {
        EXPECT_FALSE(IsValidPathName(path)) << path;
    }
    Locked([] {
        CSequence sequence(nullptr);
        sequence.Init(nullptr);
        // No path name was set, so this store is the one that changes it. The bytes are not
        // needed.
        Written(sequence);
        EXPECT_STREQ(sequence.GetPathName(), CSequence::kDefaultPath);
    });
    // This has to come before the second store: the check at the end expects an empty error list,
    // so the message of the first store must be dealt with here. The second sequence carries the
    // same path by its own choice and must cause no message.
    ExpectError("in CSequence::Write: invalid pathname changed to /JX48.");
    Locked([] {
        CSequence sequence(nullptr);
        sequence.Init(nullptr);
        sequence.SetPathName("/JX48", nullptr);
        Written(sequence);
    });
    EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(SequenceRecordTest, ATrackOfAMiscObjectKeepsItsPathThroughAStore)
{
    // The misc groups' names hold a space, and a track of a misc object's value runs through one.
    for (const char* path : {"/JX48ME1/MISC INT/CD11COc5", "/JX48ME3/MISC EXT/CD13CO01/INT0010"}) {
        Locked([path] {
            CSequence track(nullptr);
            track.SetPathName(path, nullptr);
            track.Append(new CSeqWaitTime(nullptr, 3));
            const Bytes bytes = Written(track);
            // A store replaces a path it refuses inside the track itself, so the track is checked
            // as well as the copy that is read back.
            EXPECT_STREQ(track.GetPathName(), path);
            CInputStreamBytes in(bytes, 4, SeqFileType::Timeline);
            CSequence back(nullptr);
            back.Read(in);
            EXPECT_STREQ(back.GetPathName(), path);
        });
    }
    EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(SequenceRecordTest, ABrokenListIsReplacedByAnEmptySequence)
{
    Locked([] {
        CSequence sequence(nullptr);
        sequence.SetPathName("/JX48ME2", nullptr);
        // The list is whole at first, with both symbols and a state that the two keyframes share,
        // so the one byte changed below is the only reason for the reader to refuse it.
        Fill(sequence, Join({Entry(1, 0x20, {1}), Entry(1, 0x21, {2})}),
             Join({Entry(1, 0x20, {1}), Entry(1, 0x21, {3})}));
        Bytes bytes = Written(sequence);
        // An element code that names nothing, in place of the end symbol.
        const auto end = std::find(bytes.rbegin(), bytes.rend(), SeqType::SequenceEnd);
        // The search runs from the back because the same value may occur earlier as plain data,
        // while the end symbol is the last element written.
        ASSERT_NE(end, bytes.rend());
        *end = 22;
        CInputStreamBytes in(bytes, 4, SeqFileType::Sequence);
        CSequence back(nullptr);
        back.Read(in);
        EXPECT_TRUE(back.IsEmpty());
        // An empty sequence is not a list without elements: it holds the start and the end symbol,
        // hence two.
        EXPECT_EQ(back.GetNumObjects(), 2);

        // A timeline track needs no start and end symbols; a sequence does.
        CSequence track(nullptr);
        track.SetPathName("/JX48ME2", nullptr);
        track.Append(new CSeqWaitTime(nullptr, 3));
        const Bytes trackBytes = Written(track);
        CInputStreamBytes asTrack(trackBytes, 4, SeqFileType::Timeline);
        CSequence readTrack(nullptr);
        readTrack.Read(asTrack);
        EXPECT_EQ(readTrack.GetNumObjects(), 1);
        CInputStreamBytes asSequence(trackBytes, 4, SeqFileType::Sequence);
        // The same bytes are read again as a sequence, into an object that still holds the wait
        // from the read before. The old element must not survive the refused read.
        readTrack.Read(asSequence);
        EXPECT_TRUE(readTrack.IsEmpty());
    });
}

// Registers stored by earlier builds can hold elements ahead of the start symbol, where an insert before the
// start put them. They read back with the start first and every element behind it in its order.
TEST_F(SequenceRecordTest, ElementsAheadOfTheStartSymbolReadBackBehindIt)
{
    Locked([] {
        CSequence sequence(nullptr);
        sequence.SetPathName("/JX48ME1", nullptr);
        sequence.Append(new CSeqWaitTime(nullptr, 5));
        sequence.Append(new CSeqWaitTime(nullptr, 6));
        sequence.Append(new CSeqStartEndSymbol(nullptr, PLAY_FORWARD));
        sequence.Append(new CSeqTransition(nullptr, 0));
        sequence.Append(NewKeyframe(Entry(1, 0x20, {4}), 1, 1));
        sequence.Append(new CSeqStartEndSymbol(nullptr, PLAY_REVERSE));
        const Bytes bytes = Written(sequence);
        // The file type decides whether the symbols are required, but a misplaced start has to be
        // put right under either type.
        for (const int type : {SeqFileType::Sequence, SeqFileType::Timeline}) {
            CInputStreamBytes in(bytes, 4, type);
            CSequence back(nullptr);
            back.Read(in);
            // Nothing is dropped or added: two waits, start, transition, keyframe and end make six
            // before and after.
            ASSERT_EQ(back.GetNumObjects(), 6) << type;
            const CSequenceObject* at = back.GetFirstObject();
            EXPECT_TRUE(at->IsSequenceStart(PLAY_FORWARD)) << type;
            at = at->GetNextObject(0);
            EXPECT_EQ(at->GetDuration(nullptr), 5U) << type;
            at = at->GetNextObject(0);
            EXPECT_EQ(at->GetDuration(nullptr), 6U) << type;
            EXPECT_TRUE(at->GetNextObject(0)->IsTransition()) << type;
            EXPECT_TRUE(back.GetLastObject()->IsSequenceEnd(PLAY_FORWARD)) << type;
        }
    });
}

TEST_F(SequenceRecordTest, AnUnpairedLoopEndIsDroppedAndAFirstKeyframeGetsItsTransition)
{
    Locked([] {
        CSequence sequence(nullptr);
        sequence.SetPathName("/JX48ME1", nullptr);
        sequence.Append(new CSeqStartEndSymbol(nullptr, PLAY_FORWARD));
        const Bytes one = Entry(1, 0x20, {4});
        sequence.Append(NewKeyframe(one, 1, 1));
        sequence.Append(new CSeqStartEndSymbol(nullptr, PLAY_REVERSE));
        // No store writes a loop end without partner; a file of an earlier build may hold one behind the
        // start, where it goes in here.
        Bytes bytes = Written(sequence);
        // The start symbol and the loop end are each written alone, to get their exact bytes: the
        // first to find the place in the record, the second to put in there.
        COutputStreamBytes start;
        CSeqStartEndSymbol(nullptr, PLAY_FORWARD).Write(start, 1);
        COutputStreamBytes loopEnd;
        CSeqLoop(nullptr, PLAY_REVERSE, 0, 2, 0).Write(loopEnd, 1);
        // The end of the match is the offset just behind the start symbol. Without a match, search
        // returns an empty range at the end of the bytes, so the offset equals the size and the
        // assertion below stops the test.
        const auto behindStart = std::ranges::search(bytes, start.Bytes()).end() - bytes.begin();
        ASSERT_LT(static_cast<std::size_t>(behindStart), bytes.size());
        bytes.insert(bytes.begin() + behindStart, loopEnd.Bytes().begin(), loopEnd.Bytes().end());
        CInputStreamBytes in(bytes, 4, SeqFileType::Sequence);
        CSequence back(nullptr);
        back.Read(in);
        // Three elements were stored and the loop end made four. Dropping it and adding the
        // transition gives four again, so the count alone would also hold if neither had happened;
        // the checks on the second and third element settle it.
        ASSERT_EQ(back.GetNumObjects(), 4);
        const CSequenceObject* const second = back.GetFirstObject()->GetNextObject(0);
        EXPECT_TRUE(second->IsTransition());
        EXPECT_TRUE(second->GetNextObject(0)->IsKeyframe());
    });
}

}  // namespace
}  // namespace mixer

namespace mixer {
namespace {

TEST_F(SequenceRecordTest, AnExternSequencePlaysItsRegisterInItsPlaceButNeverItself)
{
    // The memo stands outside the lambda because the elements are built with its address and must
    // not outlive it.
    test_seq::TestMemo memo;
    Locked([&memo] {
        CSequence nested(&memo);
        nested.SetPathName("/JX48ME1", nullptr);
        nested.Append(new CSeqStartEndSymbol(&memo, PLAY_FORWARD));
        nested.Append(new CSeqWaitTime(&memo, 3));
        nested.Append(new CSeqStartEndSymbol(&memo, PLAY_REVERSE));
        memo.registers.emplace_back(5, Written(nested));

        CSequence outer(&memo);
        outer.SetPathName("/JX48ME1", nullptr);
        outer.Append(new CSeqStartEndSymbol(&memo, PLAY_FORWARD));
        auto* const plays = new CSeqExternSequence(&memo, 5);
        outer.Append(plays);
        outer.Append(new CSeqStartEndSymbol(&memo, PLAY_REVERSE));
        // Gives the outer sequence the number 7, the same number that the second extern sequence
        // further down asks for.
        outer.Recursive(7, nullptr);
        // The entry has to be the last one added, because its bytes are filled in through back()
        // later on.
        memo.registers.emplace_back(7, Bytes{});

        // Reset is what loads the register: the nested sequence is there after it, read from the
        // bytes stored under 5.
        plays->Reset(&memo);
        ASSERT_NE(plays->Nested(), nullptr);
        CSequenceObject* const first = plays->GetNextExecutionObject(PLAY_FORWARD);
        EXPECT_EQ(first, plays->Nested()->GetFirstObject());
        // The nested list is left into the outer one.
        EXPECT_EQ(plays->Nested()->GetLastObject()->GetNextObject(1), outer.GetLastObject());
        EXPECT_TRUE(outer.Contains(plays->Nested()));
        // Its nested sequence's fields, counted in frames.
        EXPECT_EQ(plays->GetDuration(&memo), 3U);

        // Register 7 holds the outer sequence itself.
        memo.registers.back().second = Written(outer);
        auto* const itself = new CSeqExternSequence(&memo, 7);
        // Insert with 0 puts the element in front of the end symbol. The bytes under 7 were stored
        // before this, so they name register 5 only, and the refusal below cannot come from
        // finding a 7 in them.
        outer.GetLastObject()->Insert(itself, 0);
        itself->Reset(&memo);
        EXPECT_TRUE(itself->LoadFailed());
        EXPECT_EQ(itself->Nested(), nullptr);
        // An element whose load failed is passed over: play goes on with what follows it in the
        // outer list instead of entering a nested one.
        EXPECT_EQ(itself->GetNextExecutionObject(PLAY_FORWARD), outer.GetLastObject());
        // It never tries again.
        const int reads = memo.registerReads;
        itself->Reset(&memo);
        EXPECT_EQ(memo.registerReads, reads);
        // The element is unlinked before it is deleted, as the outer list would otherwise keep a
        // pointer to freed memory.
        itself->Remove();
        delete itself;
    });
}

}  // namespace
}  // namespace mixer

namespace mixer {
namespace {

// Whatever a damaged file holds, the reader leaves a list whose keyframes fill their buffers exactly.
TEST_F(SequenceRecordTest, AMutatedRecordLeavesASoundSequence)
{
    // A failed ASSERT returns from the lambda only, so it ends all remaining rounds but not the
    // statements behind Locked.
    Locked([] {
        CSequence sequence(nullptr);
        sequence.SetPathName("/JX48ME1", nullptr);
        sequence.SetNames("A", "B", "C", "D");
        Fill(sequence, Join({Entry(1, 0x20, {1, 1, 1}), Entry(1, 0x21, {2}), Entry(2, 8, {5, 5})}),
             Join({Entry(1, 0x20, {1, 1, 1}), Entry(1, 0x21, {3}), Entry(2, 8, {5, 5})}));
        auto* const loop = new CSeqLoop(nullptr, PLAY_FORWARD, 0, 3, std::uint8_t{1});
        // Each insert goes in front of the end symbol, so the order becomes loop begin, loop end,
        // trigger, end. The record to be damaged thereby holds a loop pair and a command with data
        // besides the keyframes.
        sequence.GetLastObject()->Insert(loop, 0);
        sequence.GetLastObject()->Insert(new CSeqLoop(nullptr, PLAY_REVERSE, 0, 3, loop, 1), 0);
        const std::uint8_t command[] = {1, 2, 3};
        sequence.GetLastObject()->Insert(new CSeqTriggerCommand(nullptr, "X", 1, 2, 3, 3, command), 0);
        CSequenceObject::PurgeKeyframeData(sequence.GetFirstObject());
        const Bytes valid = Written(sequence);

        test::Fuzz fuzz;
        for (int round = 0; round < test::Fuzz::Rounds(300); ++round) {
            const Bytes bytes = fuzz.Mutate(valid);
            // The same damaged bytes are read under four versions. The undamaged record is in the
            // format of version 4, so the lower ones make the reader take the fields by a layout
            // that they were not written in.
            for (const int version : {1, 2, 3, 4}) {
                CInputStreamBytes in(bytes, version, SeqFileType::Sequence);
                CSequence back(nullptr);
                back.Read(in);
                // Even a record that is refused as a whole must leave a list to walk.
                ASSERT_NE(back.GetFirstObject(), nullptr);
                for (const CSequenceObject* at = back.GetFirstObject(); at != nullptr;
                     at = at->GetNextObject(0)) {
                    // Damage can turn any element into one of another kind, so the type is tested
                    // at run time here, unlike in BufferOf.
                    if (const auto* keyframe = dynamic_cast<const CSeqKeyframe*>(at); keyframe != nullptr) {
                        ASSERT_TRUE(
                            KeyframeLayoutHolds(keyframe->GetKeyframeData(), keyframe->GetKeyframeDataSize(),
                                                keyframe->GetVideoObjectCount(), keyframe->GetPurgedCdcos()));
                    }
                }
                // Purging and storing walk the entries by the sizes in their heads, so they come
                // after the layout check and show that the list can still be worked on. Written
                // also checks its byte count for each of these lists.
                CSequenceObject::PurgeKeyframeData(back.GetFirstObject());
                Written(back);
            }
        }
    });
    // Reading damaged lists may report paths and keyframes that were refused.
    TakeErrors();
}

}  // namespace
}  // namespace mixer

namespace mixer {
namespace {

TEST(SequencePath, AParentPathMatchesWithOrWithoutItsLeadingSlash)
{
    CSequence sequence(nullptr);
    sequence.SetPathName("JX48ME0", nullptr);
    // The result is the length of the stored path as it was set: 7 for JX48ME0 without the slash,
    // 8 for /JX48ME1 with it. A path that is no parent gives 0.
    EXPECT_EQ(sequence.ParentPathLength("/JX48ME0/CD01"), 7);
    // The second argument is put in front of the name as it is, with no slash between the two.
    sequence.SetPathName("ME1", "/JX48");
    EXPECT_STREQ(sequence.GetPathName(), "/JX48ME1");
    EXPECT_TRUE(sequence.HasPathName("/JX48ME1"));
    EXPECT_EQ(sequence.ParentPathLength("/JX48ME0/CD01"), 0);
    EXPECT_EQ(sequence.ParentPathLength("/JX48ME1/CD01"), 8);
}

// A client that the tracks may be attached to; what it is told does not matter here.
class QuietClient : public CSequenceClient
{
protected:
    void _NumSeqObjects(CSequence&, int) override {}
    void _TotalTime(CSequence&, std::uint32_t) override {}
    void _CursorIndex(CSequence&, int, CSequenceObject*) override {}
    void _CursorTime(CSequence&, std::uint32_t) override {}
    void _TapeTime(CSequence&, std::uint32_t) override {}
    void _InsideLoop(CSequence&, std::uint8_t) override {}
    void _StopSequencePlay(CSequence&, std::uint8_t) override {}
    bool _Synchronize(CSequence&, int) override { return false; }
    void _Attach(CAdvancedTimeline&) override {}
    void _Detach(CAdvancedTimeline&) override {}
    void _Reset() override {}
};

// A track marks the part of the tree that its path leads to with its timeline id, and takes the mark away
// again; a path through a reference leads where the reference leads at that moment, also after the
// reference took another target under the same name, and a path into a tree that left the catalogue leads
// nowhere.
TEST_F(SequenceRecordTest, ATracksPathLeadsWhereItsReferenceLeadsNow)
{
    Locked([] {
        // Two parts of one name in two groups, and a reference of that name to the first.
        auto* tree = new CMixDescrObject("TPLACE");
        auto* reference = new CMixDescrReference(nullptr, "X");
        tree->AppendToSubtree(reference);
        auto* first = new CMixDescrObject("X");
        auto* second = new CMixDescrObject("X");
        tree->AppendToSubtree(new CMixDescrObject("P"));
        tree->AppendToSubtree(new CMixDescrObject("Q"));
        // The reference was appended first and is child 0, so P is child 1 and Q is child 2.
        tree->NthChild(1)->AppendToSubtree(first);
        tree->NthChild(2)->AppendToSubtree(second);
        reference->Link(first, "TPLACE/P/X");
        // Cataloguing comes once the tree is complete, and before the track looks for its path.
        CMixDescrNode::CatalogTree(tree);
        QuietClient client;
        {
            CSequence track(nullptr);
            track.SetPathName("/TPLACE/X", nullptr);
            track.Attach(client);
            // The id must be set before AttachTree, which marks the node with it.
            track.SetTlid(0x77);
            track.AttachTree(1);
            EXPECT_EQ(CMixDescrNode::Tlid(first), 0x77u);
            track.DetachTree(0);
            // A node without a mark of its own reports the same id as the root, so equality with
            // the tree means that the mark is gone.
            EXPECT_EQ(CMixDescrNode::Tlid(first), CMixDescrNode::Tlid(tree));

            reference->Link(second, "TPLACE/Q/X");
            // The track's path was not set again, so it must be resolved anew at each attach. A
            // target remembered from the first attach would put the mark on the wrong node.
            track.AttachTree(0);
            EXPECT_EQ(CMixDescrNode::Tlid(second), 0x77u);
            EXPECT_EQ(CMixDescrNode::Tlid(first), CMixDescrNode::Tlid(tree));
            track.DetachTree(0);
            EXPECT_EQ(CMixDescrNode::Tlid(second), CMixDescrNode::Tlid(tree));

            // From here the path finds nothing, so the attach below leaves the node unmarked, and
            // the detach after it has to cope with having no mark to take away.
            CMixDescrNode::UncatalogTree(tree);
            track.AttachTree(0);
            EXPECT_EQ(CMixDescrNode::Tlid(second), CMixDescrNode::Tlid(tree));
            track.DetachTree(1);
            track.Detach(client);
        }
        // The inner scope has ended the track by now, so nothing that was attached to these nodes
        // is left when they are deleted.
        CMixDescrNode::DeleteTree(tree);
    });
}

}  // namespace
}  // namespace mixer
