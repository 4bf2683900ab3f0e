/*
 * Drives a CSequence through edit commands and checks the resulting object list, mostly as pairs
 * of track kind and frames. Edits work relative to the sequence's edit cursor, so several tests
 * place it or assert its position before they insert. A call gives 0 when accepted and -1 when
 * refused, and the refusal tests also check that the list stayed as it was. The remaining tests
 * cover reading and storing, loop durations and track data windows on lists built the same way.
 */
#include "seq_test_memo.h"

#include "mixer/recall/memories/files/byte_streams.h"
#include "mixer/recall/sequences/keyframes/seq_keyframe.h"
#include "mixer/recall/sequences/keyframes/seq_trackframe.h"
#include "mixer/recall/sequences/sequence/sequence.h"
#include "mixer/recall/sequences/sequence_object_record.h"
#include "mixer/recall/sequences/structure/seq_loop.h"
#include "mixer/recall/sequences/tracks/track_data_response.h"
#include "mixer/recall/sequences/waits/seq_wait_time.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace mixer {
namespace {

using namespace test_seq;

constexpr std::uint8_t kInsert = 1;
constexpr std::uint8_t kDelete = 3;
// Kinds in a command are numbered apart from the kinds Shape reports. A wait is asked for as 15
// but shows up as 12 in the track, where 15 is the end symbol; a keyframe is asked for as 3 and
// shows up as 5, behind a transition of kind 1.
constexpr std::uint8_t kKeyframe = 3;
constexpr std::uint8_t kWaitTime = 15;
constexpr std::uint32_t kAutoTime = 25;
constexpr std::uint8_t kNoClipboard = 0xFF;

// The kinds and frames of a track, as the editor sees it.
std::vector<std::pair<int, std::uint32_t>> Shape(const CSequence& sequence)
{
    // The start symbol (14) and end symbol (15) are listed too, so an initialized sequence without
    // content gives two pairs.
    std::vector<std::pair<int, std::uint32_t>> shape;
    for (const CSequenceObject* e = sequence.GetFirstObject(); e != nullptr; e = e->GetNextObject(0)) {
        shape.emplace_back(e->TrackObjectType(0), e->GetDuration(nullptr));
    }
    return shape;
}

class SequenceEditTest : public testing::Test
{
protected:
    SequenceEditTest() { sequence.Init(&memo); }

    // With before at 1 an insert goes in front of the cursor object, with 0 behind it. The index
    // picks the object to delete, counted from the start symbol at 0. The frames give a wait its
    // length; a keyframe's transition takes kAutoTime instead.
    int Modify(std::uint8_t command, std::uint8_t kind, std::uint8_t before, std::uint16_t index = 0,
               std::uint32_t frames = 0)
    {
        TSequenceObjectTriggerCmd record;
        record.seqObjType = kind;
        record.seqObjIndex = index;
        record.duration = frames;
        return sequence.Modify(command, record, before, &memo, kAutoTime, kNoClipboard);
    }

    // Must stay declared ahead of the sequence, which is built with its address and is destroyed
    // first.
    TestMemo memo;
    CSequence sequence{&memo};
};

TEST_F(SequenceEditTest, KeyframesComeWithTheTransitionIntoThem)
{
    ASSERT_EQ(Modify(kInsert, kKeyframe, 1), 0);
    using Shape_t = std::vector<std::pair<int, std::uint32_t>>;
    // The first keyframe's transition lasts no time.
    EXPECT_EQ(Shape(sequence), (Shape_t{{14, 0}, {1, 0}, {5, 0}, {15, 0}}));
    ASSERT_EQ(Modify(kInsert, kKeyframe, 1), 0);
    EXPECT_EQ(Shape(sequence), (Shape_t{{14, 0}, {1, 0}, {5, 0}, {1, kAutoTime}, {5, 0}, {15, 0}}));
    EXPECT_EQ(sequence.GetNumberOfObjects(), 6);

    // Deleting the second keyframe takes its transition along.
    ASSERT_EQ(Modify(kDelete, kKeyframe, 1, 4), 0);
    EXPECT_EQ(Shape(sequence), (Shape_t{{14, 0}, {1, 0}, {5, 0}, {15, 0}}));
}

TEST_F(SequenceEditTest, InsertingBehindATransitionIsRefusedAndChangesNothing)
{
    ASSERT_EQ(Modify(kInsert, kKeyframe, 1), 0);
    // Object 1 is the transition, so a wait behind it would come between the transition and its
    // keyframe.
    ASSERT_EQ(sequence.SetCursor(sequence.GetObject(1), 1, 1), 0);
    const auto before = Shape(sequence);
    EXPECT_EQ(Modify(kInsert, kWaitTime, 0, 0, 10), -1);
    EXPECT_EQ(Shape(sequence), before);
}

// A trackframe holds a slice of one object, no whole state that a change of all keyframes could start from:
// at the cursor it gives no keyframe, and the keyframe asked for stays empty.
TEST_F(SequenceEditTest, ATrackframeAtTheCursorIsNoKeyframeToStartAChangeFrom)
{
    const std::uint8_t slice[] = {9};
    CSequence track{&memo};
    track.Append(new CSeqTrackframe(&memo, 1, 10, _TCmdDestObj{1, 0x20}, 0, slice, 1));
    // Without the cursor on this object, the -1 below could have another cause.
    ASSERT_EQ(track.GetCursorObject(), track.GetFirstObject());
    CSeqKeyframe start(&memo, std::uint8_t{0});
    EXPECT_EQ(track.GetActualKeyframe(&start), -1);
    EXPECT_EQ(start.GetVideoObjectCount(), 0);
}

TEST_F(SequenceEditTest, UnknownCommandsAndKindsAreRefused)
{
    // The kind is one that an insert accepts, so the refusal is down to the command number.
    EXPECT_EQ(Modify(0, kKeyframe, 1), -1);
    EXPECT_EQ(Modify(10, kKeyframe, 1), -1);
    for (const std::uint8_t kind : {0, 1, 2, 8, 9, 10, 11, 17, 18, 24}) {
        EXPECT_EQ(Modify(kInsert, kind, 1), -1) << int{kind};
    }
    // Just the start and end symbols: no refused call left an object behind.
    EXPECT_EQ(sequence.GetNumberOfObjects(), 2);
}

TEST_F(SequenceEditTest, ACommandTriggerCopiesItsCommandAndALongerOneIsRefused)
{
    TSequenceObjectTriggerCmd record;
    record.seqObjType = 23;
    record.cmdlen = 3;
    record.cmd[0] = 0x21;
    ASSERT_EQ(sequence.Modify(kInsert, record, 1, &memo, kAutoTime, kNoClipboard), 0);
    EXPECT_EQ(sequence.GetNumberOfObjects(), 3);
    // One above the limit, with the rest of the record as it was accepted before, so the length
    // alone decides.
    record.cmdlen = TSequenceObjectTriggerCmd::kLongestCommand + 1;
    EXPECT_EQ(sequence.Modify(kInsert, record, 1, &memo, kAutoTime, kNoClipboard), -1);
    EXPECT_EQ(sequence.GetNumberOfObjects(), 3);
}

TEST_F(SequenceEditTest, AnEmptySequencePutsTheEditCursorOnItsEnd)
{
    // Position 0 is accepted, yet the cursor ends up at index 1, the end symbol, and cannot
    // advance from there.
    EXPECT_EQ(sequence.SetCursor(0), 0);
    EXPECT_EQ(sequence.GetObjectIndex(), 1);
    EXPECT_EQ(sequence.AdvanceCursor(), -1);
}

// A snapshot read leaves the edit cursor on the start symbol. What is put in before it goes in behind it, so
// the list still begins with the start and a store of it reads back whole.
TEST_F(SequenceEditTest, AnInsertBeforeTheStartSymbolGoesInBehindIt)
{
    using Shape_t = std::vector<std::pair<int, std::uint32_t>>;
    const Bytes entry = Entry(1, 0x20, {4, 5});
    const auto snapshot = std::make_unique<CSeqKeyframe>(nullptr, 0, 0, entry.data(),
                                                         static_cast<std::uint16_t>(entry.size()), 1, 0, 0);
    COutputStreamBytes image;
    snapshot->Write(image);
    const struct
    {
        std::uint8_t kind;
        Shape_t shape;
    } cases[] = {
        {kWaitTime, {{14, 0}, {12, 3}, {1, 0}, {5, 0}, {15, 0}}},
        {kKeyframe, {{14, 0}, {1, 0}, {5, 0}, {1, kAutoTime}, {5, 0}, {15, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        CInputStreamBytes in(image.Bytes(), 4, SeqFileType::Snapshot);
        // Reading replaces the list, so the second case does not build on the first one's insert.
        ASSERT_EQ(sequence.Read(&memo, in), 0);
        ASSERT_EQ(sequence.GetObjectIndex(), 0);
        ASSERT_EQ(Modify(kInsert, c.kind, 1, 0, 3), 0);
        EXPECT_EQ(Shape(sequence), c.shape);
        EXPECT_EQ(sequence.GetNumberOfObjects(), static_cast<int>(c.shape.size()));

        sequence.SetPathName("/JX48ME1", nullptr);
        COutputStreamBytes out;
        sequence.Write(out);
        CSequence back(&memo);
        // The stored image is read as a Sequence, unlike the Snapshot image the list came from.
        CInputStreamBytes stored(out.Bytes(), 4, SeqFileType::Sequence);
        back.Read(&memo, stored);
        EXPECT_EQ(Shape(back), c.shape);
    }
}

TEST_F(SequenceEditTest, ALoopAroundAWaitRepeatsItsTime)
{
    ASSERT_EQ(Modify(kInsert, kWaitTime, 1, 0, 10), 0);
    TSequenceObjectTriggerCmd loop;
    loop.seqObjType = 6;
    loop.loopCount = 3;
    // Index 1 is the wait, the object the loop is to go around.
    ASSERT_EQ(sequence.SetCursor(1), 0);
    ASSERT_EQ(sequence.Modify(kInsert, loop, 1, &memo, kAutoTime, kNoClipboard), 0);
    // One wait of 10 frames with a loopCount of 3 gives 60: the count times the wait is 30, and a
    // factor of 2 comes on top.
    EXPECT_EQ(sequence.GetDuration(&memo, 1), 2u * 3 * 10);
    EXPECT_TRUE(sequence.IsInsideLoop());
}

TEST_F(SequenceEditTest, TrackDataReadsAWindowOfTheTrack)
{
    ASSERT_EQ(Modify(kInsert, kWaitTime, 1, 0, 10), 0);
    ASSERT_EQ(Modify(kInsert, kWaitTime, 1, 0, 20), 0);
    CTrackDataResponse all(1);
    // With 0xFFFFFFFF for the bounds the whole track is returned: start, two waits and end,
    // finishing at 10 + 20 = 30.
    sequence.TrackDataRead(all, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0);
    EXPECT_EQ(all.Objects().size(), 4u);
    EXPECT_EQ(all.End(), 30u);
    CTrackDataResponse later(1);
    // Frame 15 falls inside the second wait, which runs from 10 to 30. The window opens at the
    // beginning of that object, so Start is 10, and it holds the wait and the end symbol.
    sequence.TrackDataRead(later, 0xFFFFFFFF, 0xFFFFFFFF, 15, 0xFFFFFFFF, 0);
    EXPECT_EQ(later.Start(), 10u);
    EXPECT_EQ(later.Objects().size(), 2u);
}

}  // namespace
}  // namespace mixer
