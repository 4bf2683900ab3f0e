/*
 * Exercises keyframes from their byte buffer up to whole tracks: purging, restoring, merging,
 * copying, editing, loading and playing. A purge drops entries whose value play brings along
 * anyway, or marks them as needless in one direction, and the tests compare exact buffers to see
 * both. List builders own the elements while the links between them are plain pointers, so loops
 * are unpaired and foreign elements removed before the owners let go. Randomly built lists check
 * the fast whole-list purge against a slow one made keyframe by keyframe. Counting elements bound
 * the number of steps a purge or a copy may take.
 */
#include "seq_test_memo.h"

#include "mixer/core/objects/data_base.h"
#include "mixer/recall/memories/editing/memo_clipboard.h"
#include "mixer/recall/memories/memo_state_buffer.h"
#include "mixer/recall/memories/state_records/memo_state_cdco.h"
#include "mixer/recall/mix_description/nodes/mix_descr_object.h"
#include "mixer/recall/mix_description/tree/mix_descr_ptr.h"
#include "mixer/recall/sequences/elements/element_kinds.h"
#include "mixer/recall/sequences/elements/walk_index.h"
#include "mixer/recall/sequences/keyframes/seq_extern_snapshot.h"
#include "mixer/recall/sequences/keyframes/seq_keyframe.h"
#include "mixer/recall/sequences/keyframes/seq_trackframe.h"
#include "mixer/recall/sequences/sequence/sequence.h"
#include "mixer/recall/sequences/structure/seq_extern_sequence.h"
#include "mixer/recall/sequences/structure/seq_loop.h"
#include "mixer/recall/sequences/structure/seq_start_end_symbol.h"
#include "mixer/recall/sequences/tracks/track_data_response.h"
#include "mixer/recall/sequences/transitions/seq_transition.h"
#include "mixer/recall/sequences/waits/seq_wait_time.h"
#include "mixer/video/keyer/key_state.h"
#include "support/mixer/frame_test.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <vector>

namespace mixer {
namespace {

using namespace test_seq;
namespace E = KeyframeEntry;

// Two objects of the same bank. The entries built with Entry(1, 0x20, ...) and Entry(1, 0x21, ...)
// belong to them, and comments below call them A and B.
constexpr _TCmdDestObj kA{1, 0x20};
constexpr _TCmdDestObj kB{1, 0x21};

// The count has to match the entries in the data, and purged the two-byte items behind them, as
// the constructor is given both numbers separately. The keyframe belongs to no memo and has no
// hold time.
std::unique_ptr<CSeqKeyframe> Keyframe(const Bytes& data, int count, std::uint16_t number = 1, int purged = 0,
                                       std::uint8_t purgedFlag = 0)
{
    return std::make_unique<CSeqKeyframe>(nullptr, number, 0, data.data(),
                                          static_cast<std::uint16_t>(data.size()), count, purged, purgedFlag);
}

// Gives the raw buffer, with the marks inside the size words and the list of purged items at its
// end. A keyframe without data gives an empty vector, since a null pointer must not be used to
// form the range.
Bytes BufferOf(const CSeqKeyframe& keyframe)
{
    const std::uint8_t* data = keyframe.GetKeyframeData();
    return data == nullptr ? Bytes{} : Bytes(data, data + keyframe.GetKeyframeDataSize());
}

// start, then transition and keyframe for each buffer, then end.
class KeyframeList
{
public:
    // For n buffers the elements are the start at 0, transition and keyframe k at 2k + 1 and 2k +
    // 2, counted from 0, and the end at 2n + 1.
    explicit KeyframeList(const std::vector<Bytes>& buffers)
    {
        m_elements.push_back(std::make_unique<CSeqStartEndSymbol>(nullptr, PLAY_FORWARD));
        std::uint16_t number = 1;
        for (const Bytes& buffer : buffers) {
            m_elements.push_back(std::make_unique<CSeqTransition>(nullptr, 10));
            auto keyframe = Keyframe(buffer, CountEntries(buffer), number++);
            // The plain pointer is taken before the move below empties the unique_ptr. It stays
            // valid because the keyframe itself does not move when the vector grows.
            keyframes.push_back(keyframe.get());
            m_elements.push_back(std::move(keyframe));
        }
        m_elements.push_back(std::make_unique<CSeqStartEndSymbol>(nullptr, PLAY_REVERSE));
        // Links are made only once all elements exist, each one appended behind its predecessor.
        for (std::size_t index = 1; index < m_elements.size(); ++index) {
            m_elements[index - 1]->Append(m_elements[index].get(), 0);
        }
    }

    CSequenceObject* First() const { return m_elements.front().get(); }

    // Borrowed pointers in track order; m_elements owns the keyframes.
    std::vector<CSeqKeyframe*> keyframes;

private:
    // Steps from head to head by the full size of each entry. It works only on buffers without
    // purged items, because those are two bytes long and have no size word to step by.
    static int CountEntries(const Bytes& buffer)
    {
        int count = 0;
        for (std::size_t at = 0; at < buffer.size();
             at += static_cast<std::size_t>(E::Size(buffer.data() + at))) {
            ++count;
        }
        return count;
    }

    std::vector<std::unique_ptr<CSequenceObject>> m_elements;
};

// A entry takes 6 bytes of head and its value. A purged one leaves only the two bytes that name
// its object, and one needed in a single direction stays whole with a mark for the other.
TEST(Keyframe, APurgeDropsWhatBothNeighboursGiveAndARestoreBringsItBack)
{
    KeyframeList list({Join({Entry(1, 0x20, {1}), Entry(1, 0x21, {2})}),
                       Join({Entry(1, 0x20, {1}), Entry(1, 0x21, {3, 3})}),
                       Join({Entry(1, 0x20, {1}), Entry(1, 0x21, {3, 3})})});
    CSeqKeyframe& first = *list.keyframes[0];
    CSeqKeyframe& middle = *list.keyframes[1];
    CSeqKeyframe& last = *list.keyframes[2];

    const std::uint32_t freed = CSequenceObject::PurgeKeyframeData(list.First());
    // A's entry of 7 bytes in the middle keyframe gives way to a two-byte item. Marks change bits
    // inside a size word and free nothing.
    EXPECT_EQ(freed, 7U - 2U);

    // Nothing comes before the first keyframe in forward play: it keeps all, A marked for reverse play.
    EXPECT_EQ(BufferOf(first), Join({Entry(1, 0x20, {1}, kReverseMark), Entry(1, 0x21, {2})}));
    // A equals both neighbours and is gone; B is needed forward only.
    EXPECT_EQ(BufferOf(middle), Join({Entry(1, 0x21, {3, 3}, kReverseMark), Bytes{1, 0x20}}));
    EXPECT_EQ(middle.GetVideoObjectCount(), 1);
    EXPECT_EQ(middle.GetPurgedCdcos(), 1);
    EXPECT_TRUE(middle.IsPurged());
    // Forward play brings both from before, and nothing follows in reverse.
    EXPECT_EQ(BufferOf(last),
              Join({Entry(1, 0x20, {1}, kForwardMark), Entry(1, 0x21, {3, 3}, kForwardMark)}));

    // With 0 the lookup stays inside the keyframe and finds the two-byte item at the end of the
    // buffer. With 1 it goes on to the keyframe that supplies the value, here the first, whose
    // buffer begins with A.
    const std::uint8_t* const item = middle.GetKeyframeData(kA, 0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item, middle.GetKeyframeData() + middle.GetKeyframeDataSize() - 2);
    EXPECT_EQ(middle.GetKeyframeData(kA, 1), first.GetKeyframeData());

    // A purge of a list that is already purged must find nothing more to free.
    EXPECT_EQ(CSequenceObject::PurgeKeyframeData(list.First()), 0U);

    // The restore puts back 7 bytes for the 2 it removes, which makes 5. It also clears the mark
    // on B, and A returns behind B instead of to its former place.
    EXPECT_EQ(middle.RestoreKeyframeData(0), 5U);
    EXPECT_EQ(BufferOf(middle), Join({Entry(1, 0x21, {3, 3}), Entry(1, 0x20, {1})}));
    EXPECT_EQ(middle.GetPurgedCdcos(), 0);
    EXPECT_FALSE(middle.IsPurged());
    EXPECT_EQ(middle.RestoreKeyframeData(0), 0U);
}

// With the same single entry in all three keyframes, the middle one keeps no entry at all, yet its
// buffer is not empty: two bytes still say which object it dropped.
TEST(Keyframe, AKeyframeThatRepeatsItsNeighboursShrinksToItsPurgedList)
{
    KeyframeList list({Entry(1, 0x20, {5, 6}), Entry(1, 0x20, {5, 6}), Entry(1, 0x20, {5, 6})});
    CSequenceObject::PurgeKeyframeData(list.First());
    const CSeqKeyframe& middle = *list.keyframes[1];
    EXPECT_EQ(BufferOf(middle), (Bytes{1, 0x20}));
    EXPECT_EQ(middle.GetVideoObjectCount(), 0);
    EXPECT_EQ(middle.GetPurgedCdcos(), 1);
}

TEST(Keyframe, AnEditOfAnObjectAKeyframeDroppedFreesTheNeighboursThatSkippedItAgainstTheFarSide)
{
    // The middle keyframe drops A; the last marks A for forward play against the first keyframe, the first
    // for reverse play against the last.
    KeyframeList list({Entry(1, 0x20, {5}), Entry(1, 0x20, {5}), Entry(1, 0x20, {5})});
    CSequenceObject::PurgeKeyframeData(list.First());
    CSeqKeyframe& first = *list.keyframes[0];
    CSeqKeyframe& middle = *list.keyframes[1];
    CSeqKeyframe& last = *list.keyframes[2];
    // Both conditions matter for what follows: the middle must really have dropped A, and the last
    // must have skipped it because of a value that reached it across the middle.
    ASSERT_EQ(middle.GetVideoObjectCount(), 0);
    ASSERT_EQ(BufferOf(last), Entry(1, 0x20, {5}, kForwardMark));

    Bytes edit = Entry(1, 0x20, {9});
    // From here on, play arrives at the outer keyframes with A at 9. If their marks stayed, their
    // own 5 would be skipped and 9 would remain.
    middle.ChangeData(static_cast<int>(edit.size()), edit.data());
    CSequenceObject::PurgeKeyframeData(list.First());

    // Played either way, each keyframe now gives A its own value again.
    EXPECT_EQ(BufferOf(middle), Entry(1, 0x20, {9}));
    EXPECT_EQ(BufferOf(last), Entry(1, 0x20, {5}));
    EXPECT_EQ(BufferOf(first), Entry(1, 0x20, {5}));
}

// Two buffers are involved: a stolen one that ends in a purged item, then an entry added to it.
// The count of purged items has to travel with the block, or the item would be taken for the start
// of an entry.
TEST(Keyframe, AStolenBufferKeepsThePurgedItemsItEndsIn)
{
    // After a restore that found no data for B, the source still ends in B's item.
    auto source = Keyframe(Join({Entry(1, 0x20, {8, 8}), Bytes{1, 0x21}}), 1, 1, 1, 0);
    // The typed zero selects the constructor that makes a keyframe without data; a plain number
    // would not name that overload clearly.
    CSeqKeyframe target(nullptr, std::uint8_t{0});
    // The second argument 1 lets the target take the source's block over, so the source must give
    // up its counts as well.
    target.Accumulate(*source, 1, 0);
    EXPECT_EQ(target.GetVideoObjectCount(), 1);
    EXPECT_EQ(target.GetPurgedCdcos(), 1);
    EXPECT_EQ(source->GetPurgedCdcos(), 0);

    auto more = Keyframe(Entry(1, 0x22, {4}), 1);
    target.Accumulate(*more, 0, 1);
    // Entries have to come first and purged items last, and together they must fill the buffer.
    // The added entry may therefore not simply land behind the item for B.
    EXPECT_TRUE(KeyframeLayoutHolds(target.GetKeyframeData(), target.GetKeyframeDataSize(),
                                    target.GetVideoObjectCount(), target.GetPurgedCdcos()));
    EXPECT_NE(target.GetKeyframeData(_TCmdDestObj{1, 0x22}, 0), nullptr);
}

// What the snapshot recalls is not in the list, so equal values on its two sides prove nothing.
// Neither keyframe may be marked: not the later one for forward play, nor the earlier one for
// reverse.
TEST(Keyframe, AnExternSnapshotStopsThePurgeAgainstStateBeforeIt)
{
    CSeqStartEndSymbol start(nullptr, PLAY_FORWARD);
    const Bytes data = Entry(1, 0x20, {7});
    auto earlier = Keyframe(data, 1, 1);
    CSeqExternSnapshot snapshot(nullptr, 5, 0);
    auto later = Keyframe(data, 1, 2);
    CSeqStartEndSymbol end(nullptr, PLAY_REVERSE);
    start.Append(earlier.get(), 0);
    earlier->Append(&snapshot, 0);
    snapshot.Append(later.get(), 0);
    later->Append(&end, 0);
    CSequenceObject::PurgeKeyframeData(&start);
    EXPECT_EQ(BufferOf(*later), data);
    EXPECT_EQ(BufferOf(*earlier), data);
}

// The trackframe turns A from {1, 2} into {9, 2}. Play in either direction then reaches the next
// keyframe with a changed A, although the two keyframes agree.
TEST(Keyframe, ATrackframeOfTheObjectKeepsTheKeyframesOnEitherSideFromDroppingIt)
{
    // Between two keyframes with equal A, a trackframe changes the first byte of A in play.
    CSeqStartEndSymbol start(nullptr, PLAY_FORWARD);
    const Bytes data = Join({Entry(1, 0x20, {1, 2}), Entry(1, 0x21, {3})});
    auto earlier = Keyframe(data, 2, 1);
    const std::uint8_t slice[] = {9};
    // Object A, offset 0 and a slice of one byte: only the first byte of A's state is affected,
    // but that is enough for the whole entry to be needed.
    CSeqTrackframe track(nullptr, 2, 0, kA, 0, slice, 1);
    auto later = Keyframe(data, 2, 3);
    CSeqStartEndSymbol end(nullptr, PLAY_REVERSE);
    start.Append(earlier.get(), 0);
    earlier->Append(&track, 0);
    track.Append(later.get(), 0);
    later->Append(&end, 0);
    CSequenceObject::PurgeKeyframeData(&start);
    // B, which the trackframe does not touch, is still skipped as before.
    EXPECT_EQ(BufferOf(*later), Join({Entry(1, 0x20, {1, 2}), Entry(1, 0x21, {3}, kForwardMark)}));
    EXPECT_EQ(BufferOf(*earlier), Join({Entry(1, 0x20, {1, 2}), Entry(1, 0x21, {3}, kReverseMark)}));
}

// The entries of A differ in their marks alone and still count as shared. Building the combined
// keyframe moves them out of both sources, and accumulating it puts them back.
TEST(Keyframe, TheCombinedKeyframeHoldsWhatFirstAndLastShareAndGivesItBack)
{
    auto first = Keyframe(Join({Entry(1, 0x20, {1, 2}, kReverseMark), Entry(1, 0x21, {3})}), 2);
    auto last = Keyframe(Join({Entry(1, 0x21, {4}), Entry(1, 0x20, {1, 2}, kForwardMark)}), 2);

    // Takes both keyframes by reference and changes them: the shared entry leaves first and last
    // and stands in the combined keyframe without a mark.
    CSeqKeyframe combined(*first, *last, 0);
    EXPECT_EQ(BufferOf(combined), Entry(1, 0x20, {1, 2}));
    EXPECT_EQ(BufferOf(*first), Entry(1, 0x21, {3}));
    EXPECT_EQ(BufferOf(*last), Entry(1, 0x21, {4}));

    // The combined entry lost the marks that its two sources had. The mask set before each
    // Accumulate puts the right one back: reverse for the first keyframe, forward for the last.
    combined.SetPurgeMask(kReverseMark);
    first->Accumulate(combined, 0, 1);
    combined.SetPurgeMask(kForwardMark);
    last->Accumulate(combined, 0, 1);
    // A returns at the end of the buffer, so in the first keyframe the order of the entries is now
    // B, A where it was A, B.
    EXPECT_EQ(BufferOf(*first), Join({Entry(1, 0x21, {3}), Entry(1, 0x20, {1, 2}, kReverseMark)}));
    EXPECT_EQ(BufferOf(*last), Join({Entry(1, 0x21, {4}), Entry(1, 0x20, {1, 2}, kForwardMark)}));

    // Nothing shared: the combined keyframe is empty and neither changes.
    auto other = Keyframe(Entry(1, 0x20, {9, 9}, kForwardMark), 1);
    const CSeqKeyframe none(*first, *other, 0);
    EXPECT_EQ(none.GetKeyframeDataSize(), 0);
    EXPECT_EQ(BufferOf(*other), Entry(1, 0x20, {9, 9}, kForwardMark));
}

// An entry of the source replaces the target's entry for the same object even when their sizes
// differ. The old one is taken out and the new one goes to the end, so the count stays at 2.
TEST(Keyframe, AccumulateLetsTheSourceWinAndStealsIntoAnEmptyKeyframe)
{
    auto target = Keyframe(Join({Entry(1, 0x20, {1}), Entry(1, 0x21, {2})}), 2);
    auto source = Keyframe(Entry(1, 0x20, {8, 8}), 1);
    target->Accumulate(*source, 0, 0);
    EXPECT_EQ(BufferOf(*target), Join({Entry(1, 0x21, {2}), Entry(1, 0x20, {8, 8})}));
    EXPECT_EQ(target->GetVideoObjectCount(), 2);
    // With 0 as the second argument the source is only read and can be used again below.
    EXPECT_EQ(BufferOf(*source), Entry(1, 0x20, {8, 8}));

    CSeqKeyframe empty(nullptr, std::uint8_t{0});
    // With 1, and nothing in the target, the block changes hands. The source must be left with a
    // null pointer and a count of 0, or two keyframes would hold the same block.
    empty.Accumulate(*source, 1, 0);
    EXPECT_EQ(BufferOf(empty), Entry(1, 0x20, {8, 8}));
    EXPECT_EQ(source->GetKeyframeData(), nullptr);
    EXPECT_EQ(source->GetVideoObjectCount(), 0);
}

// The copy stands in no list, so whatever the source dropped has to be found through the source's
// neighbours. The source itself is only read.
TEST(Keyframe, CopyTakesTheWholeDataWithoutMarks)
{
    KeyframeList list(
        {Entry(1, 0x20, {5}), Join({Entry(1, 0x20, {5}), Entry(1, 0x21, {6})}), Entry(1, 0x20, {5})});
    CSequenceObject::PurgeKeyframeData(list.First());
    const Bytes purged = BufferOf(*list.keyframes[1]);
    CSeqKeyframe copy(nullptr, std::uint8_t{0});
    copy.Copy(*list.keyframes[1]);
    // B is what the middle keyframe kept; A, taken from the first keyframe, follows behind it.
    EXPECT_EQ(BufferOf(copy), Join({Entry(1, 0x21, {6}), Entry(1, 0x20, {5})}));
    // The source stays purged as it was.
    EXPECT_EQ(BufferOf(*list.keyframes[1]), purged);
    EXPECT_TRUE(list.keyframes[1]->IsPurged());
}

// Builds a version 4 record by hand: type code, body size, hold time of 25, buffer size, unscaled
// hold time, buffer, entry count, purged count and flag. The body size stays 0, and the sound
// records are accepted all the same.
Bytes KeyframeRecord(const Bytes& buffer, std::int32_t count, std::int32_t purged, std::uint8_t flag = 0)
{
    Bytes record{SeqType::Keyframe, 0, 0};
    Put32(record, 25);
    Put32(record, static_cast<std::uint32_t>(buffer.size()));
    Put32(record, 0);
    record.insert(record.end(), buffer.begin(), buffer.end());
    Put32(record, static_cast<std::uint32_t>(count));
    Put32(record, static_cast<std::uint32_t>(purged));
    // The flag is the last byte, behind both counts.
    record.push_back(flag);
    return record;
}

// Entry lengths and counts come from a file: every one must lie inside the buffer and fill it exactly.
TEST(Keyframe, ARecordWhoseEntriesDoNotFillItsBufferIsRefusedAndLeavesNothing)
{
    // Entries of 8 and 7 bytes, 15 in all. The damaged cases below change one length or one count
    // of this sound buffer, so that a single rule is broken at a time.
    const Bytes two = Join({Entry(1, 0x20, {1, 2}), Entry(1, 0x21, {3})});
    Bytes overlong = two;
    // Byte 2 is the lowest byte of the first entry's size word, which now gives a length of 240 in
    // a buffer of 15 bytes.
    overlong[2] = 0xF0;  // the first length runs far past the buffer
    Bytes huge = two;
    // Byte 5 is the highest byte of the same size word, so the length becomes 0x3F000002.
    huge[5] = 0x3F;  // a length near 2^30: a 32-bit sum would wrap
    struct Case
    {
        const char* what;
        Bytes record;
        bool accepted;
    };
    // The two bytes {2, 8} form one purged item. With a purged count of 0 they are left over; with
    // a count of 1 but no item, two bytes are lacking. A third entry would have to start at byte
    // 15, where the buffer ends.
    const Case cases[]{
        {"sound", KeyframeRecord(two, 2, 0), true},
        {"sound, purged", KeyframeRecord(Join({two, Bytes{2, 8}}), 2, 1, 1), true},
        {"entry past the end", KeyframeRecord(overlong, 2, 0), false},
        {"length that wraps", KeyframeRecord(huge, 2, 0), false},
        {"more entries than bytes", KeyframeRecord(two, 3, 0), false},
        {"purged count too small", KeyframeRecord(Join({two, Bytes{2, 8}}), 2, 0, 1), false},
        {"purged count too large", KeyframeRecord(two, 2, 1, 1), false},
        {"negative count", KeyframeRecord(two, -1, 0), false},
        {"negative purged count", KeyframeRecord(two, 2, -4), false},
    };
    for (const Case& c : cases) {
        CInputStreamBytes in(c.record, 4);
        const std::unique_ptr<CSequenceObject> element(CSequenceObject::Build(nullptr, in));
        // Even a refused record yields an element. The refusal shows in the stream's state and in
        // the empty keyframe, not in a null pointer.
        ASSERT_NE(element, nullptr) << c.what;
        const auto& keyframe = static_cast<const CSeqKeyframe&>(*element);
        EXPECT_EQ(in.Bad(), !c.accepted) << c.what;
        if (c.accepted) {
            EXPECT_EQ(keyframe.GetVideoObjectCount(), 2) << c.what;
            continue;
        }
        // All three must be reset together: a count left over a null buffer would send later walks
        // over the entries into nothing.
        EXPECT_EQ(keyframe.GetKeyframeData(), nullptr) << c.what;
        EXPECT_EQ(keyframe.GetVideoObjectCount(), 0) << c.what;
        EXPECT_EQ(keyframe.GetPurgedCdcos(), 0) << c.what;
    }
}

// The same two checks, in bounds and exactly filled, have to hold for a layout with a 16-bit count
// and no purged items. A count of 3 runs past the end, and a count of 1 leaves 7 bytes unclaimed.
TEST(Keyframe, OldLayoutsAreCheckedTheSameWay)
{
    // Version 1.2: size, kind, the parameter record and its four empty texts, a u16 count, a 32-bit size
    // and the entries.
    const auto v2 = [](std::uint16_t count, const Bytes& buffer) {
        Bytes record{0, 0, SeqObjKind::Keyframe};
        // The added bytes are all zero: 33 for the parameters and one for each of the four empty
        // texts.
        record.resize(3 + 33 + 4);
        record.push_back(static_cast<std::uint8_t>(count));
        record.push_back(static_cast<std::uint8_t>(count >> 8));
        Put32(record, static_cast<std::uint32_t>(buffer.size()));
        record.insert(record.end(), buffer.begin(), buffer.end());
        return record;
    };
    const Bytes entries = Join({Entry(1, 0x20, {1}), Entry(1, 0x21, {2})});
    // The count alone varies while the entries stay the same, so the size of the buffer can be
    // ruled out as the cause of a refusal.
    for (const auto& [count, accepted] : {std::pair{2, true}, std::pair{3, false}, std::pair{1, false}}) {
        const Bytes record = v2(static_cast<std::uint16_t>(count), entries);
        CInputStreamBytes in(record, 2);
        const std::unique_ptr<CSequenceObject> element(CSequenceObject::Build(nullptr, in));
        ASSERT_NE(element, nullptr);
        const auto& keyframe = static_cast<const CSeqKeyframe&>(*element);
        EXPECT_EQ(keyframe.GetVideoObjectCount(), accepted ? 2 : 0) << count;
        EXPECT_EQ(in.Bad(), !accepted) << count;
    }
}

TEST(Keyframe, RecordsReadBackAndVersion13HasNoUnscaledHoldTime)
{
    // Version 1.3 lacks the unscaled hold time: the buffer size is followed by the data at once.
    Bytes old{SeqType::Keyframe, 0, 0};
    Put32(old, 25);
    // The 8 is the size of the one entry below, a head of 6 bytes and a value of 2. Reading it
    // with the version 4 layout would take the first four bytes of that entry for a time.
    Put32(old, 8);
    const Bytes entry = Entry(2, 8, {4, 5});
    old.insert(old.end(), entry.begin(), entry.end());
    Put32(old, 1);
    Put32(old, 0);
    old.push_back(0);
    CInputStreamBytes in(old, 3);
    const std::unique_ptr<CSequenceObject> element(CSequenceObject::Build(nullptr, in));
    ASSERT_NE(element, nullptr);
    EXPECT_FALSE(in.Bad());
    EXPECT_EQ(BufferOf(static_cast<CSeqKeyframe&>(*element)), entry);
    EXPECT_EQ(element->GetDuration(nullptr), 25U);
}

// The edit runs through the given entries in order and writes each value over the held entry of
// the same object. Entries are not added, resized or moved, so the buffer keeps its order.
TEST(Keyframe, EditorDataReplacesOnlyEntriesOfTheSameSizeAndStopsAtWhatDoesNotFit)
{
    auto keyframe = Keyframe(Join({Entry(1, 0x20, {1, 1}), Entry(1, 0x21, {2})}), 2);
    // B with {7} fits and is taken. A with one byte does not match the two that the keyframe holds
    // and is passed over, without ending the run, so A with {5, 5} still gets through.
    Bytes given = Join({Entry(1, 0x21, {7}), Entry(1, 0x20, {9}), Entry(1, 0x20, {5, 5})});
    keyframe->ChangeData(static_cast<int>(given.size()), given.data());
    EXPECT_EQ(BufferOf(*keyframe), Join({Entry(1, 0x20, {5, 5}), Entry(1, 0x21, {7})}));

    // A length that claims more than was sent ends the run; one near 2^30 does not wrap.
    Bytes lying = Join({Entry(1, 0x21, {3}), Entry(1, 0x20, {6, 6})});
    // Damages the first entry's length. Since the next entry can only be found by that length, the
    // sound one behind it must not be applied either.
    lying[5] = 0x3F;
    keyframe->ChangeData(static_cast<int>(lying.size()), lying.data());
    EXPECT_EQ(BufferOf(*keyframe), Join({Entry(1, 0x20, {5, 5}), Entry(1, 0x21, {7})}));
}

// A keyframe shows two track objects: one of type 5, whose parameter is the keyframe's number, and
// one of type 6, whose parameter is the hold time.
TEST(Keyframe, TrackObjectsAndDetails)
{
    const Bytes data = Entry(1, 8, {1, 2, 3});
    auto keyframe = std::make_unique<CSeqKeyframe>(nullptr, 4, 30, data.data(), 9, 1, 0, 0);
    EXPECT_EQ(keyframe->TrackObjects(), 2);
    EXPECT_EQ(keyframe->TrackObjectType(0), 5);
    EXPECT_EQ(keyframe->TrackObjectParameter(0), 4U);
    EXPECT_EQ(keyframe->TrackObjectType(1), 6);
    EXPECT_EQ(keyframe->TrackObjectParameter(1), 30U);
    EXPECT_EQ(keyframe->TrackObjectParameter(2), kNoTrackObject);

    // With a null pointer the call only reports the size needed, here 9 bytes in front of the 9
    // bytes of data. The second call fills a buffer of that size.
    EXPECT_EQ(keyframe->TrackObjectDetails(nullptr), 18);
    Bytes details(18);
    keyframe->TrackObjectDetails(details.data());
    EXPECT_EQ(details, Join({Bytes{1, 0, 0, 0, 0, 0, 0, 0, 0}, data}));

    const std::uint8_t slice[] = {7, 7};
    // The offset 0x104 comes out as the four bytes 4, 1, 0, 0. With two bytes for the object and
    // two for the slice that makes 8.
    const CSeqTrackframe frame(nullptr, 1, 10, _TCmdDestObj{1, 0x20}, 0x104, slice, 2);
    Bytes frameDetails(8);
    EXPECT_EQ(frame.TrackObjectDetails(frameDetails.data()), 8);
    EXPECT_EQ(frameDetails, (Bytes{1, 0x20, 4, 1, 0, 0, 7, 7}));
}

// Splitting, shortening, lengthening and cutting all act on the hold time, and each return value
// tells the caller how to go on. The steps build on one another: 100 becomes 40, then 0, then 10.
TEST(Keyframe, HoldTimesSplitClipAndAbsorbTime)
{
    CSeqStartEndSymbol start(nullptr, PLAY_FORWARD);
    auto keyframe = std::make_unique<CSeqKeyframe>(nullptr, 1, 100);
    CSeqStartEndSymbol end(nullptr, PLAY_REVERSE);
    start.Append(keyframe.get(), 0);
    keyframe->Append(&end, 0);

    // A split at the very end would leave a rest of length 0, so none is made and the hold stays
    // at 100.
    EXPECT_EQ(keyframe->TrackInsert(100), nullptr);
    // The rest of 60 is already linked behind the keyframe when it is returned, but the caller has
    // to delete it.
    const std::unique_ptr<CSequenceObject> rest(keyframe->TrackInsert(40));
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(keyframe->GetDuration(nullptr), 40U);
    EXPECT_EQ(rest->GetDuration(nullptr), 60U);
    EXPECT_EQ(keyframe->GetNextObject(0), rest.get());
    // Taken out of the list before the next steps, which expect the end symbol right behind the
    // keyframe.
    rest->Remove();

    // Subtracting more than the hold goes on to the next element.
    EXPECT_EQ(keyframe->SubtractAddTime(50, 0, PLAY_FORWARD), nullptr);
    EXPECT_EQ(keyframe->GetDuration(nullptr), 0U);
    EXPECT_EQ(keyframe->SubtractAddTime(0, 10, PLAY_FORWARD), keyframe.get());
    EXPECT_EQ(keyframe->GetDuration(nullptr), 10U);

    // Cutting the whole keyframe takes it out of the list with its hold.
    EXPECT_EQ(keyframe->TrackObjectClip(0, 0, 1), keyframe.get());
    EXPECT_EQ(start.GetNextObject(0), &end);
    EXPECT_EQ(keyframe->GetDuration(nullptr), 10U);
}

// TestMemo notes each recall instead of performing it, so the two steps can be told apart: first
// the data is prepared ahead of time, then the prepared state is recalled without naming the
// keyframe again.
TEST(Keyframe, PlayRecallsInTwoStepsAndHolds)
{
    TestMemo memo;
    const Bytes data = Entry(1, 8, {1});
    CSeqKeyframe keyframe(&memo, 3, 2, data.data(), 7, 1, 0, 0);
    keyframe.PrepareExecute(&memo, PLAY_REVERSE);
    ASSERT_EQ(memo.recalls.size(), 1U);
    EXPECT_EQ(memo.recalls[0].dataframe, &keyframe);
    // In reverse play the mask is the reverse mark, so entries marked as needless in that
    // direction can be skipped.
    EXPECT_EQ(memo.recalls[0].mask, kReverseMark);
    EXPECT_EQ(memo.recalls[0].switches.prepare, 1);
    EXPECT_EQ(memo.recalls[0].switches.drive, 0);

    // At a transition's switch point: recalled, not driven, and play does not go on.
    EXPECT_EQ(keyframe.Execute(&memo, 0, 0xFFFFFFFF, PLAY_REVERSE), 0);
    EXPECT_TRUE(keyframe.Executing());
    ASSERT_EQ(memo.recalls.size(), 2U);
    EXPECT_EQ(memo.recalls[1].dataframe, nullptr);
    EXPECT_EQ(memo.recalls[1].switches.recall, 1);
    EXPECT_EQ(memo.recalls[1].switches.drive, 0);

    // With a hold of 2, play still waits at an elapsed time of 3 and goes on at 4.
    EXPECT_EQ(keyframe.Execute(&memo, 0, 3, PLAY_REVERSE), 0);
    EXPECT_EQ(keyframe.Execute(&memo, 0, 4, PLAY_REVERSE), 1);
    EXPECT_TRUE(keyframe.Executed());
    // The hold itself recalls nothing more, and the keyframe is reported as done once, by its
    // number 3.
    EXPECT_EQ(memo.recalls.size(), 2U);
    EXPECT_EQ(memo.keyframesDone, std::vector<int>{3});
}

using KeyframeErrorTest = test::UnbootedFrameTest;

// A capture that large could be written to its register but never read back.
TEST_F(KeyframeErrorTest, ACaptureAboveWhatAMemoryFileCarriesIsRefusedAndChangesNothing)
{
    // One byte above the limit is 65281, which still fits the 16-bit size that Assign takes. What
    // refuses the capture is therefore the limit and not a size that was cut.
    constexpr std::size_t kTooLarge = kMaxKeyframeData + 1;
    auto keyframe = Keyframe(Entry(1, 8, {1}), 1);
    const Bytes before = BufferOf(*keyframe);
    Bytes large(kTooLarge, 0);
    large[0] = kA.cd;
    large[1] = kA.co;
    // The six bytes of the head are left out of the length. The single entry fills the block
    // exactly, so its layout gives no reason for a refusal.
    E::SetSizeWord(large.data(), kTooLarge - 6);
    // The block comes from CStaticNode::Alloc, and the test does not touch it again after passing
    // it to Assign.
    auto* const block = static_cast<std::uint8_t*>(CStaticNode::Alloc(large.size()));
    std::copy(large.begin(), large.end(), block);
    keyframe->Assign(block, static_cast<std::uint16_t>(large.size()), 1, 1);
    ExpectError("keyframe of 65281 bytes refused");
    EXPECT_EQ(BufferOf(*keyframe), before);
    EXPECT_EQ(keyframe->GetVideoObjectCount(), 1);
}

// A memory whose store hands the keyframe a capture as the state buffer does, and reports its size.
class CapturingMemo : public TestMemo
{
public:
    // Returns the size of the capture whether or not the keyframe took it, so the return value
    // alone does not tell ChangeKeyframeData that a capture was refused.
    int Store(_TCmdDestObj, CSeqDataframe* dataframe, std::uint8_t) override
    {
        auto* const block = static_cast<std::uint8_t*>(CStaticNode::Alloc(capture.size()));
        std::copy(capture.begin(), capture.end(), block);
        dataframe->Assign(block, static_cast<std::uint16_t>(capture.size()), 1, 1);
        return static_cast<int>(capture.size());
    }

    // Set by the test before each recording; it has to hold one whole entry, head included, as
    // Store passes it on unchecked.
    Bytes capture;
};

// Re-recording a keyframe whose new capture is too large for a memory file keeps what the keyframe held,
// with the new hold time; a capture that fits replaces it.
TEST_F(KeyframeErrorTest, AReRecordThatCannotBeTakenKeepsTheKeyframe)
{
    CapturingMemo memo;
    KeyframeList list({Entry(1, 8, {1}), Entry(1, 8, {2})});
    CSeqKeyframe& keyframe = *list.keyframes[1];
    const Bytes before = BufferOf(keyframe);
    // One entry that fills its block but is one byte too large, as in the test above, now reaching
    // the keyframe through the memo's Store.
    memo.capture.assign(kMaxKeyframeData + 1, 0);
    memo.capture[0] = kA.cd;
    memo.capture[1] = kA.co;
    E::SetSizeWord(memo.capture.data(), kMaxKeyframeData + 1 - 6);
    TSequenceObject record{};
    record.holdTime = 7;
    keyframe.ChangeKeyframeData(&memo, record);
    ExpectError("refused");
    EXPECT_EQ(BufferOf(keyframe), before);
    EXPECT_EQ(keyframe.GetVideoObjectCount(), 1);
    // The new hold time is taken although the data is refused, so the two parts of a re-record
    // succeed or fail separately.
    EXPECT_EQ(keyframe.GetDuration(nullptr), 7U);

    // Shows that the refusal leaves no lasting state behind: the same keyframe accepts the next
    // capture that fits.
    memo.capture = Entry(1, 8, {3});
    keyframe.ChangeKeyframeData(&memo, record);
    EXPECT_EQ(BufferOf(keyframe), Entry(1, 8, {3}));
}

// Check returns its findings as bits. Each one is masked out on its own, so that further findings
// do not disturb the test.
TEST_F(KeyframeErrorTest, ACheckFindsHalfABankAndObjectsThatAreNotThere)
{
    auto keyframe = Keyframe(Entry(1, 8, {1}), 1);
    const int bits = keyframe->Check(0);
    EXPECT_EQ(bits & 0x01, 0x01);
    EXPECT_EQ(bits & 0x08, 0x08);
    EXPECT_EQ(bits & 0x80, 0);
}

}  // namespace
}  // namespace mixer

namespace mixer {
namespace {

// start, K1, loop begin, K2, K3, loop end, end: the second pass reaches K2 from K3.
TEST(Keyframe, AKeyframeInsideALoopKeepsWhatTheSecondPassNeeds)
{
    // Forward play meets A as 1 in the first keyframe, 1 at the loop's start and 2 at its end. On
    // the second pass the inner keyframe is reached with A at 2 and has to set it back to 1.
    CSeqStartEndSymbol start(nullptr, PLAY_FORWARD);
    auto first = Keyframe(Entry(1, 0x20, {1}), 1, 1);
    CSeqLoop begin(nullptr, PLAY_FORWARD, 1, 2, 0);
    auto inside = Keyframe(Entry(1, 0x20, {1}), 1, 2);
    auto last = Keyframe(Entry(1, 0x20, {2}), 1, 3);
    CSeqLoop end(nullptr, PLAY_REVERSE, 1, 2, &begin, 0);
    CSeqStartEndSymbol stop(nullptr, PLAY_REVERSE);
    // Borrowed pointers, used only to link the stack objects in order.
    std::vector<CSequenceObject*> list{&start, first.get(), &begin, inside.get(), last.get(), &end, &stop};
    for (std::size_t index = 1; index < list.size(); ++index) {
        list[index - 1]->Append(list[index], 0);
    }
    CSequenceObject::PurgeKeyframeData(&start);
    // Equal to K1 before the loop, but not to K3 at the end of the first pass.
    EXPECT_EQ(E::Marks(inside->GetKeyframeData()) & kForwardMark, 0U);
    // Unpairs the loop while both of its ends still exist; the end is destroyed first.
    begin.Disconnect();
}

}  // namespace
}  // namespace mixer

namespace mixer {
namespace {

// A transfer rewrites the bank byte of the entries that belong to the source bank and leaves their
// values alone. The 0x11 entry lies outside the banks and must pass through untouched.
TEST(Keyframe, ATransferMovesOneBankOrKeepsOnlyTheDestination)
{
    const Bytes data = Join({Entry(1, 8, {1}), Entry(2, 8, {2}), Entry(0x11, 3, {3}), Entry(1, 0x40, {4})});
    auto keyframe = Keyframe(data, 4);
    // A transfer to 4 returns 0 and must leave the whole buffer as it was.
    EXPECT_EQ(keyframe->Transfer(1, 4, 0, 0), 0);
    EXPECT_EQ(BufferOf(*keyframe), data);

    keyframe->Transfer(1, 3, 0, 0);
    EXPECT_EQ(BufferOf(*keyframe),
              Join({Entry(3, 8, {1}), Entry(2, 8, {2}), Entry(0x11, 3, {3}), Entry(3, 0x40, {4})}));

    // From all banks, with removal: what belongs to another bank goes, objects outside the banks stay.
    keyframe->Transfer(0xFF, 3, 1, 0);
    EXPECT_EQ(BufferOf(*keyframe), Join({Entry(3, 8, {1}), Entry(0x11, 3, {3}), Entry(3, 0x40, {4})}));
    EXPECT_EQ(keyframe->GetVideoObjectCount(), 3);
}

}  // namespace
}  // namespace mixer

namespace mixer {
namespace {

using KeyframeTreeTest = test::FrameTest;

// Copying a track of a bank's tree takes from a keyframe what lies under the cursor.
TEST_F(KeyframeTreeTest, ACopyOfATrackTakesTheWholeKeyframeAnObjectOrOneTrack)
{
    Locked([] {
        CMemoStateBuffer* const buffer = CMemoStateBuffer::GetInstance(0);
        ASSERT_NE(buffer, nullptr);
        constexpr _TCmdDestObj kMaskStore{0, 0x30};
        const CMemoStateCdco* const record = buffer->DefineMemo(kMaskStore);
        ASSERT_NE(record, nullptr);
        // The size in the record includes the six bytes of the entry's head, so they are
        // subtracted to get the length of the state alone.
        Bytes state(static_cast<std::size_t>(record->StateBufferSize() - E::HeadSize));
        for (std::size_t index = 0; index < state.size(); ++index) {
            // Neighbouring bytes get different values, so a slice taken from the wrong offset is
            // noticed: offset 2 holds 3 and offset 3 holds 4.
            state[index] = static_cast<std::uint8_t>(index + 1);
        }
        Bytes data{kMaskStore.cd, kMaskStore.co, 0, 0, 0, 0};
        E::SetSizeWord(data.data(), static_cast<std::uint32_t>(state.size()));
        data.insert(data.end(), state.begin(), state.end());
        const Bytes other = Entry(0, 0x08, {9});
        // A second object in the keyframe makes it visible whether a copy takes everything or only
        // the object under the cursor.
        const Bytes both = Join({data, other});
        CSeqKeyframe keyframe(nullptr, 2, 40, both.data(), static_cast<std::uint16_t>(both.size()), 2, 0, 0);
        CMixDescrNode* const tree = buffer->GetMixerME(0);

        // The depth of the path decides what is copied: a bank gives the whole keyframe, an object
        // one entry, and a track inside the object a trackframe with a slice.
        const std::unique_ptr<CSequenceObject> whole(keyframe.CopyTrack(CMixDescrPtr(tree, "JX48PP/PP", 1)));
        EXPECT_EQ(BufferOf(static_cast<CSeqKeyframe&>(*whole)), both);

        const std::unique_ptr<CSequenceObject> object(
            keyframe.CopyTrack(CMixDescrPtr(tree, "JX48PP/PP/CD00CO30", 1)));
        // The type is asserted first, because the static_cast on the next line would not notice an
        // element of another kind.
        ASSERT_EQ(object->TypeCode(), SeqType::Keyframe);
        EXPECT_EQ(BufferOf(static_cast<CSeqKeyframe&>(*object)), data);

        const std::unique_ptr<CSequenceObject> track(
            keyframe.CopyTrack(CMixDescrPtr(tree, "JX48PP/PP/CD00CO30/INT0002", 1)));
        ASSERT_EQ(track->TypeCode(), SeqType::Trackframe);
        const auto& frame = static_cast<const CSeqTrackframe&>(*track);
        // The trackframe keeps the offset within the object's state, not within the keyframe's
        // buffer, so the head does not count.
        EXPECT_EQ(frame.GetOffset(), 2U);
        EXPECT_EQ(*frame.GetCdco(), kMaskStore);
        EXPECT_EQ(Bytes(frame.GetKeyframeData(), frame.GetKeyframeData() + frame.GetKeyframeDataSize()),
                  (Bytes{3, 4}));
        // Whatever part is taken, the copy lasts as long as the keyframe it came from.
        EXPECT_EQ(track->GetDuration(nullptr), 40U);

        // An object that the keyframe does not hold keeps the copy's time only.
        const std::unique_ptr<CSequenceObject> none(
            keyframe.CopyTrack(CMixDescrPtr(buffer->GetMixerME(1), "JX48ME1/ME1/CD01CO30", 1)));
        // A wait takes the place of the missing data, so elements behind it in a copied track keep
        // their position in time.
        EXPECT_EQ(none->TypeCode(), SeqType::WaitTime);
        EXPECT_EQ(none->GetDuration(nullptr), 40U);
    });
}

// A purged keyframe copied takes what it dropped from the keyframe before it, without the marks of the
// purge, and stays as it is.
TEST_F(KeyframeTreeTest, ACopyOfAPurgedKeyframeTakesWhatItDroppedAndLeavesItAsItIs)
{
    Locked([] {
        CMixDescrNode* const tree = CMemoStateBuffer::GetInstance(0)->GetMixerME(1);
        const Bytes data = Join({Entry(1, 0x30, {1, 2}), Entry(1, 0x31, {3})});
        // Three equal keyframes: the purge leaves the first with marks for reverse play and the
        // middle one with nothing but its purged items. These are the two states that a copy has
        // to see through.
        KeyframeList list({data, data, data});
        CSequenceObject::PurgeKeyframeData(list.First());
        CSeqKeyframe& first = *list.keyframes[0];
        CSeqKeyframe& middle = *list.keyframes[1];
        ASSERT_TRUE(middle.IsPurged());
        ASSERT_EQ(middle.GetVideoObjectCount(), 0);
        const Bytes purged = BufferOf(middle);
        // The address is kept as well as the content. A copy that restored the keyframe and purged
        // it again could produce equal bytes in a new block.
        const std::uint8_t* const block = middle.GetKeyframeData();

        for (CSeqKeyframe* keyframe : {&first, &middle}) {
            const std::unique_ptr<CSequenceObject> object(
                keyframe->CopyTrack(CMixDescrPtr(tree, "JX48ME1/ME1/CD01CO30", 1)));
            ASSERT_EQ(object->TypeCode(), SeqType::Keyframe);
            // The first keyframe's entry is marked and the middle one's is missing, yet both
            // copies give the same unmarked entry.
            EXPECT_EQ(BufferOf(static_cast<CSeqKeyframe&>(*object)), Entry(1, 0x30, {1, 2}));
        }
        const std::unique_ptr<CSequenceObject> whole(middle.CopyTrack(CMixDescrPtr(tree, "JX48ME1/ME1", 1)));
        EXPECT_EQ(BufferOf(middle), purged);
        EXPECT_EQ(middle.GetKeyframeData(), block);
        EXPECT_TRUE(middle.IsPurged());

        // The restore changes the middle keyframe, so it comes after the checks that the copies
        // left it alone. The data has 15 bytes and the purged list 4, which makes 11 regained.
        ASSERT_EQ(middle.RestoreKeyframeData(0), data.size() - purged.size());
        const auto& copy = static_cast<const CSeqKeyframe&>(*whole);
        // Same bytes in the same order: a copy adds the dropped entries just as a restore does.
        EXPECT_EQ(BufferOf(copy), BufferOf(middle));
        EXPECT_EQ(copy.GetVideoObjectCount(), 2);
        EXPECT_FALSE(copy.IsPurged());
    });
}

}  // namespace
}  // namespace mixer

namespace mixer {
namespace {

// A value edit from one stored state to another: the keyframe takes the new values, and a trackframe whose
// slice is shorter than its track takes only what its slice holds.
TEST_F(KeyframeTreeTest, AValueEditChangesWhatTheObjectsTracksSayAndNoMoreThanASliceHolds)
{
    Locked([] {
        CMemoStateBuffer* const buffer = CMemoStateBuffer::GetInstance(0);
        ASSERT_NE(buffer, nullptr);
        constexpr _TCmdDestObj kMaskStore{0, 0x30};
        const CMemoStateCdco* const record = buffer->DefineMemo(kMaskStore);
        ASSERT_NE(record, nullptr);
        const auto length = static_cast<std::size_t>(record->StateBufferSize() - E::HeadSize);
        // Gives a whole entry whose state is zero except for the byte at offset 2, so the two
        // stored states differ in exactly one place.
        const auto entryOf = [&](std::uint8_t second) {
            Bytes entry{kMaskStore.cd, kMaskStore.co, 0, 0, 0, 0};
            E::SetSizeWord(entry.data(), static_cast<std::uint32_t>(length));
            entry.resize(E::HeadSize + length, 0);
            entry[E::HeadSize + 2] = second;
            return entry;
        };
        const Bytes before = entryOf(0x10);
        const Bytes after = entryOf(0x20);
        auto from = Keyframe(before, 1, 1);
        auto to = Keyframe(after, 1, 2);
        auto edited = Keyframe(entryOf(0x10), 1, 3);
        // The edit is described by the states before and after it. kUndetermined in place of a
        // time leaves that time as it is.
        edited->Modify(0, from.get(), to.get(), kUndetermined, kUndetermined, 0xFF);
        EXPECT_EQ(BufferOf(*edited), after);

        // Times only: nothing of the state changes.
        auto timesOnly = Keyframe(entryOf(0x10), 1, 4);
        // The first argument 5 restricts the edit to times, so the difference between the two
        // states is ignored and only the 9 is taken.
        timesOnly->Modify(5, from.get(), to.get(), kUndetermined, 9, 0xFF);
        EXPECT_EQ(BufferOf(*timesOnly), before);
        EXPECT_EQ(timesOnly->GetDuration(nullptr), 9U);

        const std::uint8_t byte[] = {0x10};
        // The slice covers offset 2 alone, while the track there is two bytes wide, as the copied
        // track INT0002 above shows. The edit must write the one byte and not grow the slice or
        // write past it.
        CSeqTrackframe slice(nullptr, 1, 0, kMaskStore, 2, byte, 1);
        slice.Modify(0, from.get(), to.get(), kUndetermined, kUndetermined, 0xFF);
        EXPECT_EQ(slice.GetKeyframeData()[0], 0x20);
        EXPECT_EQ(slice.GetKeyframeDataSize(), 1);
    });
}

// A relative edit adds the change to the value that each keyframe holds. A sum past the value's range is set
// right by the object as its check would set it, in a keyframe and in a slice alike; a sum within the range
// stands as it is.
TEST_F(KeyframeTreeTest, ARelativeValueEditKeepsEachValueInsideItsRange)
{
    constexpr _TCmdDestObj kKey{1, 0x20};
    constexpr std::uint32_t kOpacity = offsetof(_TKey, keyOpacity);
    constexpr std::uint8_t kRelative = 4;
    Locked([&] {
        const CMemoStateCdco* const record = CMemoStateBuffer::GetInstance(0)->DefineMemo(kKey);
        CVideoObject* const key = CDataBase::GetInstance()->GetVideoObject(kKey, true);
        ASSERT_NE(record, nullptr);
        ASSERT_NE(key, nullptr);
        const auto length = static_cast<std::size_t>(record->StateBufferSize() - E::HeadSize);
        Bytes live(length);
        // The object's own current state serves as a base, so its other fields hold real values
        // and the opacity is the only one that a case can push out of range.
        ASSERT_EQ(key->SaveExtra(CVideoObject::Block(live)), static_cast<int>(length));
        const auto valueAt = [](const std::uint8_t* at) {
            // Joins two bytes, low byte first, and converts to a signed type, so that a value
            // below zero is seen as negative instead of as a large number.
            return static_cast<std::int16_t>(at[0] | at[1] << 8);
        };
        const auto entryWith = [&](std::int16_t value) {
            Bytes entry{kKey.cd, kKey.co, 0, 0, 0, 0};
            E::SetSizeWord(entry.data(), static_cast<std::uint32_t>(length));
            entry.insert(entry.end(), live.begin(), live.end());
            // Low byte first, matching valueAt; the cast drops the upper half.
            entry[E::HeadSize + kOpacity] = static_cast<std::uint8_t>(value);
            entry[E::HeadSize + kOpacity + 1] = static_cast<std::uint8_t>(value >> 8);
            return entry;
        };
        struct Case
        {
            std::int16_t held, before, after;
            int expected;  // -1: anywhere inside the range
            const char* what;
        };
        // The change is added to what is held: 4095 + 642 = 4737 is past the top and becomes 4095,
        // 1000 + 642 = 1642 stays, and 100 - 642 = -542 must come back somewhere from 0 to 4095.
        const Case cases[] = {
            {4095, 3000, 3642, 4095, "past full"},
            {1000, 3000, 3642, 1642, "inside the range"},
            {100, 3642, 3000, -1, "below nothing"},
        };
        for (const Case& c : cases) {
            const auto from = Keyframe(entryWith(c.before), 1, 1);
            const auto to = Keyframe(entryWith(c.after), 1, 2);
            const auto held = Keyframe(entryWith(c.held), 1, 3);
            held->Modify(kRelative, from.get(), to.get(), kUndetermined, kUndetermined, 0xFF);
            // Correcting a value must not change the size of the entry; the offset used on the
            // next line depends on that.
            ASSERT_EQ(held->GetKeyframeDataSize(), static_cast<int>(E::HeadSize + length));
            const std::int16_t got = valueAt(held->GetKeyframeData() + E::HeadSize + kOpacity);

            // The same held value as a two-byte slice. A trackframe lacks the rest of the object's
            // state, yet it has to reach the same result as the keyframe.
            const std::uint8_t slice[] = {static_cast<std::uint8_t>(c.held),
                                          static_cast<std::uint8_t>(c.held >> 8)};
            CSeqTrackframe frame(nullptr, 1, 0, kKey, kOpacity, slice, 2);
            frame.Modify(kRelative, from.get(), to.get(), kUndetermined, kUndetermined, 0xFF);
            const std::int16_t sliced = valueAt(frame.GetKeyframeData());
            if (c.expected >= 0) {
                EXPECT_EQ(got, c.expected) << c.what;
                EXPECT_EQ(sliced, c.expected) << c.what << ", in a slice";
            } else {
                EXPECT_TRUE(got >= 0 && got <= 4095) << c.what << ": " << got;
                EXPECT_TRUE(sliced >= 0 && sliced <= 4095) << c.what << ", in a slice: " << sliced;
            }
        }
    });
}

// The editor hands in whole entries or a slice of bytes, and any value may stand in them. What lies past its
// object's range is set right by the object as its check would, in a keyframe and in a slice alike, before
// a recall or a store can take it; a value within the range stands as the editor gave it.
TEST_F(KeyframeTreeTest, AnEditorsDataChangeKeepsEachValueInsideItsRange)
{
    constexpr _TCmdDestObj kKey{1, 0x20};
    constexpr std::uint32_t kOpacity = offsetof(_TKey, keyOpacity);
    Locked([&] {
        const CMemoStateCdco* const record = CMemoStateBuffer::GetInstance(0)->DefineMemo(kKey);
        CVideoObject* const key = CDataBase::GetInstance()->GetVideoObject(kKey, true);
        ASSERT_NE(record, nullptr);
        ASSERT_NE(key, nullptr);
        const auto length = static_cast<std::size_t>(record->StateBufferSize() - E::HeadSize);
        Bytes live(length);
        ASSERT_EQ(key->SaveExtra(CVideoObject::Block(live)), static_cast<int>(length));
        const auto valueAt = [](const std::uint8_t* at) {
            return static_cast<std::int16_t>(at[0] | at[1] << 8);
        };
        const auto entryWith = [&](std::int16_t value) {
            Bytes entry{kKey.cd, kKey.co, 0, 0, 0, 0};
            E::SetSizeWord(entry.data(), static_cast<std::uint32_t>(length));
            entry.insert(entry.end(), live.begin(), live.end());
            entry[E::HeadSize + kOpacity] = static_cast<std::uint8_t>(value);
            entry[E::HeadSize + kOpacity + 1] = static_cast<std::uint8_t>(value >> 8);
            return entry;
        };
        struct Case
        {
            std::int16_t given;
            int expected;  // -1: anywhere inside the range
            const char* what;
        };
        // The values given stand for themselves and are not added to the 1000 that is held: 5000
        // is cut to 4095, -300 has to land in the range, and 1642 is kept.
        const Case cases[] = {
            {5000, 4095, "past full"},
            {-300, -1, "below nothing"},
            {1642, 1642, "inside the range"},
        };
        const auto within = [](const Case& c, std::int16_t got) {
            // A negative expected value means that only the range from 0 to 4095 is checked, not
            // the exact result.
            return c.expected >= 0 ? got == c.expected : got >= 0 && got <= 4095;
        };
        for (const Case& c : cases) {
            const auto held = Keyframe(entryWith(1000), 1);
            Bytes given = entryWith(c.given);
            // The given entry is as long as the held one; otherwise ChangeData would pass it over
            // and the check would see the old 1000.
            held->ChangeData(static_cast<int>(given.size()), given.data());
            ASSERT_EQ(held->GetKeyframeDataSize(), static_cast<int>(E::HeadSize + length));
            const std::int16_t got = valueAt(held->GetKeyframeData() + E::HeadSize + kOpacity);
            EXPECT_TRUE(within(c, got)) << c.what << ": " << got;
            // If the edit had left something out of range, this check would correct it and report
            // so. A clear bit shows that the correction was made during the edit.
            EXPECT_EQ(held->Check(0) & BLOCK_CHANGED, 0)
                << c.what << ": the keyframe's check sets nothing right";

            // 0x03E8 is 1000, the same starting value as in the keyframe.
            const std::uint8_t slice[] = {0xE8, 0x03};
            CSeqTrackframe frame(nullptr, 1, 0, kKey, kOpacity, slice, 2);
            std::uint8_t bytes[] = {static_cast<std::uint8_t>(c.given),
                                    static_cast<std::uint8_t>(c.given >> 8)};
            frame.ChangeData(2, bytes);
            const std::int16_t sliced = valueAt(frame.GetKeyframeData());
            EXPECT_TRUE(within(c, sliced)) << c.what << ", in a slice: " << sliced;
        }
    });
}

}  // namespace
}  // namespace mixer

namespace mixer {
namespace {

// Elements that count the steps of the preserve walks they take.
class CountingKeyframe : public CSeqKeyframe
{
public:
    // The counter belongs to the test and is shared by all its elements, so it has to outlive
    // them.
    CountingKeyframe(const Bytes& data, int count, std::uint16_t number, int& steps)
        : CSeqKeyframe(nullptr, number, 0, data.data(), static_cast<std::uint16_t>(data.size()), count, 0, 0),
          m_steps(steps)
    {
    }
    // Counts, then passes the walk on to the real element, so the purge gives the same result as
    // without counting.
    void _PreserveKeyframeData(__PreserveKeyframeData& walk) override
    {
        ++m_steps;
        CSeqKeyframe::_PreserveKeyframeData(walk);
    }
    void _GetNextKeyframe(__GetNextKeyframe& walk) override
    {
        ++m_steps;
        CSeqKeyframe::_GetNextKeyframe(walk);
    }

private:
    int& m_steps;
};

// Transitions stand between the keyframes and are stepped over by the same walks, so they add to
// the same counter.
class CountingTransition : public CSeqTransition
{
public:
    explicit CountingTransition(int& steps) : CSeqTransition(nullptr, 10), m_steps(steps) {}
    void _PreserveKeyframeData(__PreserveKeyframeData& walk) override
    {
        ++m_steps;
        CSeqTransition::_PreserveKeyframeData(walk);
    }
    void _GetNextKeyframe(__GetNextKeyframe& walk) override
    {
        ++m_steps;
        CSeqTransition::_GetNextKeyframe(walk);
    }

private:
    int& m_steps;
};

// The bound is on steps, not on time, so the test does not depend on the machine. Going back to
// the first keyframe for every entry would take about 400 * 400 / 2 steps for each object and
// direction.
TEST(Keyframe, APurgeOfALongTrackTakesAStepOrSoPerEntryAndPass)
{
    // Every keyframe repeats the first: all in between drop both objects, so each entry's walk would have to
    // go back over all of them to the first keyframe.
    constexpr int kKeyframes = 400;
    const Bytes data = Join({Entry(1, 0x20, {1, 2}), Entry(1, 0x21, {3})});
    int steps = 0;
    std::vector<std::unique_ptr<CSequenceObject>> elements;
    std::vector<CSeqKeyframe*> keyframes;
    elements.push_back(std::make_unique<CSeqStartEndSymbol>(nullptr, PLAY_FORWARD));
    for (int number = 1; number <= kKeyframes; ++number) {
        elements.push_back(std::make_unique<CountingTransition>(steps));
        auto keyframe =
            std::make_unique<CountingKeyframe>(data, 2, static_cast<std::uint16_t>(number), steps);
        keyframes.push_back(keyframe.get());
        elements.push_back(std::move(keyframe));
    }
    elements.push_back(std::make_unique<CSeqStartEndSymbol>(nullptr, PLAY_REVERSE));
    for (std::size_t index = 1; index < elements.size(); ++index) {
        elements[index - 1]->Append(elements[index].get(), 0);
    }

    const std::uint32_t freed = CSequenceObject::PurgeKeyframeData(elements.front().get());

    // Two entries, two passes, one walk each, and each walk ends on the element it meets first.
    EXPECT_LE(steps, 2 * 2 * kKeyframes);
    // The 398 inner keyframes each give up both entries, 15 bytes, for two items of 2 bytes: 398 *
    // 11 = 4378.
    EXPECT_EQ(freed, static_cast<std::uint32_t>((kKeyframes - 2) * (data.size() - 4)));
    EXPECT_EQ(BufferOf(*keyframes.front()),
              Join({Entry(1, 0x20, {1, 2}, kReverseMark), Entry(1, 0x21, {3}, kReverseMark)}));
    // The item dropped first stands last, so the list names B before A.
    EXPECT_EQ(BufferOf(*keyframes[kKeyframes / 2]), (Bytes{1, 0x21, 1, 0x20}));
    EXPECT_EQ(BufferOf(*keyframes.back()),
              Join({Entry(1, 0x20, {1, 2}, kForwardMark), Entry(1, 0x21, {3}, kForwardMark)}));
}

// A list of random elements, built the same from the same seed: keyframes holding some of three objects,
// transitions, waits, trackframes, extern snapshots and nested loops, with or without a start symbol.
class RandomList
{
public:
    // Two lists are equal only if they draw the same random numbers in the same order. A draw
    // added or skipped in one branch changes everything behind it, but equally in each list made
    // from that seed.
    explicit RandomList(unsigned seed)
    {
        std::mt19937 random(seed);
        const auto chance = [&random](int percent) {
            return std::uniform_int_distribution<int>(0, 99)(random) < percent;
        };
        if (chance(80)) {
            Add(std::make_unique<CSeqStartEndSymbol>(nullptr, PLAY_FORWARD));
        }
        // The loops begun and not yet closed, innermost last.
        std::vector<CSeqLoop*> open;
        const int length = std::uniform_int_distribution<int>(5, 60)(random);
        std::uint16_t number = 1;
        for (int step = 0; step < length; ++step) {
            const int kind = std::uniform_int_distribution<int>(0, 99)(random);
            // Out of 100 draws, 45 give a keyframe, 20 a transition, 7 a wait, 6 a trackframe, 2
            // an extern snapshot, 1 an extern sequence and 10 a loop begin. The rest close a loop
            // if one is open, as does a draw for a begin when three are open.
            if (kind < 45) {
                Bytes data;
                int count = 0;
                for (const std::uint8_t co : {0x20, 0x21, 0x22}) {
                    if (!chance(75)) {
                        continue;
                    }
                    // Mostly the same value, so that neighbours often agree and the purge finds
                    // much to drop. The few two-byte entries add cases where the sizes differ.
                    const auto value = static_cast<std::uint8_t>(chance(70) ? 1 : 2);
                    const Bytes entry = chance(90) ? Entry(1, co, {value}) : Entry(1, co, {value, value});
                    data.insert(data.end(), entry.begin(), entry.end());
                    ++count;
                }
                // A keyframe may end up without any entry, which the purge has to cope with too.
                auto keyframe = Keyframe(data, count, number++);
                keyframes.push_back(keyframe.get());
                Add(std::move(keyframe));
            } else if (kind < 65) {
                Add(std::make_unique<CSeqTransition>(nullptr, 10));
            } else if (kind < 72) {
                Add(std::make_unique<CSeqWaitTime>(nullptr, 5));
            } else if (kind < 78) {
                const std::uint8_t slice[] = {static_cast<std::uint8_t>(chance(50) ? 1 : 2)};
                Add(std::make_unique<CSeqTrackframe>(nullptr, number++, 0, chance(50) ? kA : kB, 0, slice,
                                                     1));
            } else if (kind < 80) {
                Add(std::make_unique<CSeqExternSnapshot>(nullptr, 5, 0));
            } else if (kind < 81) {
                Add(std::make_unique<CSeqExternSequence>(nullptr));
            } else if (kind < 91 && open.size() < 3) {
                auto begin =
                    std::make_unique<CSeqLoop>(nullptr, PLAY_FORWARD, static_cast<std::uint16_t>(step), 2, 0);
                open.push_back(begin.get());
                m_loops.push_back(begin.get());
                Add(std::move(begin));
            } else if (!open.empty()) {
                CloseLoop(open);
            }
        }
        // Closes the loops that are still open, so each begin in the list has its end.
        while (!open.empty()) {
            CloseLoop(open);
        }
        if (chance(80)) {
            Add(std::make_unique<CSeqStartEndSymbol>(nullptr, PLAY_REVERSE));
        }
    }

    // Unpairs all loops, begins and ends alike, before the vector starts to destroy elements one
    // after the other.
    ~RandomList()
    {
        for (CSeqLoop* loop : m_loops) {
            loop->Disconnect();
        }
    }

    CSequenceObject* First() const { return m_elements.front().get(); }

    std::vector<CSeqKeyframe*> keyframes;

private:
    // Links first and stores afterwards, because back() has to be the predecessor and not the new
    // element itself.
    void Add(std::unique_ptr<CSequenceObject> element)
    {
        if (!m_elements.empty()) {
            m_elements.back()->Append(element.get(), 0);
        }
        m_elements.push_back(std::move(element));
    }

    void CloseLoop(std::vector<CSeqLoop*>& open)
    {
        // The loop opened last is closed first, which keeps the loops nested and stops them from
        // overlapping.
        CSeqLoop* const begin = open.back();
        open.pop_back();
        auto end = std::make_unique<CSeqLoop>(nullptr, PLAY_REVERSE, 0, 2, begin, 0);
        m_loops.push_back(end.get());
        Add(std::move(end));
    }

    std::vector<std::unique_ptr<CSequenceObject>> m_elements;
    std::vector<CSeqLoop*> m_loops;
};

// The purge of a list keyframe by keyframe, each walk stepping over every element it passes.
std::uint32_t PurgeStepByStep(CSequenceObject* first)
{
    // Serves as the yardstick for the whole-list purge. Each keyframe purges itself in list order,
    // so later ones meet neighbours that have already been purged, and the bytes freed are added
    // up.
    std::uint32_t freed = 0;
    for (CSequenceObject* element = first; element != nullptr; element = element->GetNextObject(0)) {
        if (auto* keyframe = dynamic_cast<CSeqKeyframe*>(element);
            keyframe != nullptr && element->IsInternalKeyframe()) {
            freed += keyframe->PurgeKeyframeData();
        }
    }
    return freed;
}

// What a purge may change in a keyframe, with the marks included through the buffer. The defaulted
// comparison lets a whole vector of states be compared at once.
struct KeyframeState
{
    Bytes buffer;
    int count;
    int purgedCount;
    bool purged;
    bool operator==(const KeyframeState&) const = default;
};

std::vector<KeyframeState> StatesOf(const RandomList& list)
{
    std::vector<KeyframeState> states;
    for (const CSeqKeyframe* keyframe : list.keyframes) {
        states.push_back({BufferOf(*keyframe), keyframe->GetVideoObjectCount(), keyframe->GetPurgedCdcos(),
                          keyframe->IsPurged()});
    }
    return states;
}

TEST(Keyframe, APurgeOfAWholeListKeepsAndDropsWhatTheStepByStepWalksDo)
{
    for (unsigned seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE(seed);
        // Two lists from one seed, because a purge changes the list it works on and the two
        // methods each need an untouched one.
        RandomList list(seed);
        RandomList reference(seed);
        EXPECT_EQ(CSequenceObject::PurgeKeyframeData(list.First()), PurgeStepByStep(reference.First()));
        ASSERT_EQ(StatesOf(list), StatesOf(reference));
        // An edit makes some keyframes whole again; the next purge meets purged and whole ones side by side.
        std::mt19937 random(seed);
        for (std::size_t index = 0; index < list.keyframes.size(); ++index) {
            if (std::uniform_int_distribution<int>(0, 2)(random) == 0) {
                // About one keyframe in three is restored, the same ones in both lists.
                list.keyframes[index]->RestoreKeyframeData(0);
                reference.keyframes[index]->RestoreKeyframeData(0);
            }
        }
        ASSERT_EQ(StatesOf(list), StatesOf(reference));
        EXPECT_EQ(CSequenceObject::PurgeKeyframeData(list.First()), PurgeStepByStep(reference.First()));
        ASSERT_EQ(StatesOf(list), StatesOf(reference));

        // The lookups through the keyframes before each one find the same entries.
        CWalkIndex walks(list.First());
        for (std::size_t index = 0; index < list.keyframes.size(); ++index) {
            for (const _TCmdDestObj cdco : {kA, kB, _TCmdDestObj{1, 0x22}}) {
                for (const EPlayDirection direction : {PLAY_FORWARD, PLAY_REVERSE}) {
                    const std::uint8_t* const found =
                        list.keyframes[index]->GetPurgedKeyframeData(cdco, direction, &walks);
                    const std::uint8_t* const expected =
                        list.keyframes[index]->GetPurgedKeyframeData(cdco, direction);
                    // Compares addresses, not contents: both lookups run on the same list and have
                    // to arrive at the very same entry, or both at none.
                    ASSERT_EQ(found, expected) << index;
                }
            }
        }
        // A copy of each keyframe in turn, as a copy of a range of the track makes them.
        for (std::size_t index = 0; index < list.keyframes.size(); ++index) {
            // With 0 as the third argument a copy is made and the element stays in the list. One
            // copy is made through the index and the other without it.
            const std::unique_ptr<CSequenceObject> copy(
                list.keyframes[index]->TrackObjectClip(0, 0, 0, &walks));
            const std::unique_ptr<CSequenceObject> expected(
                reference.keyframes[index]->TrackObjectClip(0, 0, 0));
            const auto* const copied = dynamic_cast<const CSeqKeyframe*>(copy.get());
            // Within this loop body the name now means the copied keyframe and hides the list of
            // the same name.
            const auto* const reference = dynamic_cast<const CSeqKeyframe*>(expected.get());
            ASSERT_NE(copied, nullptr);
            ASSERT_NE(reference, nullptr);
            ASSERT_EQ(BufferOf(*copied), BufferOf(*reference)) << index;
            ASSERT_EQ(copied->GetVideoObjectCount(), reference->GetVideoObjectCount());
        }
        // Making the copies must not have restored or purged anything in either list.
        ASSERT_EQ(StatesOf(list), StatesOf(reference));
    }
}

// A restore looks up every object that the keyframe dropped in one walk along the keyframes before it: it
// finds for each what that object's own lookup finds.
TEST(Keyframe, ARestoreFindsForEachObjectWhatItsOwnLookupFinds)
{
    for (unsigned seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE(seed);
        RandomList list(seed);
        RandomList reference(seed);
        // Both lists are purged the same way first, so that any difference found below comes from
        // the restore.
        CSequenceObject::PurgeKeyframeData(list.First());
        CSequenceObject::PurgeKeyframeData(reference.First());
        ASSERT_EQ(StatesOf(list), StatesOf(reference));
        for (std::size_t index = 0; index < list.keyframes.size(); ++index) {
            list.keyframes[index]->RestoreKeyframeData(0);
            // Built anew for each keyframe, after the restore before it has changed the list.
            // States are compared after each restore, so a failure names the first keyframe that
            // differs.
            const CWalkIndex walks(reference.First());
            reference.keyframes[index]->RestoreKeyframeData(0, walks);
            ASSERT_EQ(StatesOf(list), StatesOf(reference)) << index;
        }
    }
}

// Every element of the list in order; for each keyframe whether it is purged, whether its buffer holds its
// entries, and the state of each object that play in either direction recalls there.
struct ListState
{
    // Describes a list by what playing it gives rather than by exact buffers, since two ways to
    // the same track may leave entries in another order.
    std::vector<std::uint8_t> kinds;
    std::vector<bool> purged;
    std::vector<bool> layouts;
    // Six values for each keyframe, three objects in two directions. An empty optional means that
    // no value was found.
    std::vector<std::optional<Bytes>> recalled;
    bool operator==(const ListState&) const = default;
};

ListState StateOfList(const CSequenceObject* first)
{
    ListState state;
    for (const CSequenceObject* at = first; at != nullptr; at = at->GetNextObject(0)) {
        state.kinds.push_back(at->TypeCode());
        const auto* keyframe = dynamic_cast<const CSeqKeyframe*>(at);
        if (keyframe == nullptr) {
            continue;
        }
        state.purged.push_back(keyframe->IsPurged());
        state.layouts.push_back(
            KeyframeLayoutHolds(keyframe->GetKeyframeData(), keyframe->GetKeyframeDataSize(),
                                keyframe->GetVideoObjectCount(), keyframe->GetPurgedCdcos()));
        for (const _TCmdDestObj cdco : {kA, kB, _TCmdDestObj{1, 0x22}}) {
            for (const EPlayDirection direction : {PLAY_FORWARD, PLAY_REVERSE}) {
                // The 1 lets the lookup go on through the neighbours, so an object that was
                // dropped here still yields the value that play would bring.
                const std::uint8_t* const entry = keyframe->GetKeyframeData(cdco, 1, direction, 0);
                state.recalled.push_back(
                    entry == nullptr ? std::nullopt
                                     : std::optional<Bytes>(Bytes(entry + E::HeadSize,
                                                                  entry + E::HeadSize + E::Length(entry))));
            }
        }
    }
    return state;
}

// A bank track as a panel builds it: the start, a transition and a keyframe for each state, the end. Each
// state gives the values of three objects; 0 leaves the object out.
class BankTrack
{
public:
    // Places are counted as in KeyframeList: for six states the transitions stand at 1, 3, 5 and
    // so on, and the end at 13.
    explicit BankTrack(const std::vector<std::array<std::uint8_t, 3>>& states)
    {
        m_elements.push_back(std::make_unique<CSeqStartEndSymbol>(nullptr, PLAY_FORWARD));
        for (const auto& state : states) {
            m_elements.push_back(std::make_unique<CSeqTransition>(nullptr, 10));
            m_elements.push_back(KeyframeOf(state));
        }
        m_elements.push_back(std::make_unique<CSeqStartEndSymbol>(nullptr, PLAY_REVERSE));
        for (std::size_t index = 1; index < m_elements.size(); ++index) {
            m_elements[index - 1]->Append(m_elements[index].get(), 0);
        }
    }
    // Not copyable: the elements are linked to each other by pointer and owned by one track.
    BankTrack(const BankTrack&) = delete;
    BankTrack& operator=(const BankTrack&) = delete;
    ~BankTrack()
    {
        // What a paste brought is the test's to delete.
        std::set<const CSequenceObject*> own;
        // What is in m_elements is freed by the vector. Anything else met in the list came with a
        // paste and has to be deleted by hand, exactly once.
        for (const auto& element : m_elements) {
            own.insert(element.get());
        }
        for (CSequenceObject* at = First(); at != nullptr;) {
            // Read before the element is removed and deleted, since its links are gone afterwards.
            CSequenceObject* const next = at->GetNextObject(0);
            if (!own.contains(at)) {
                at->Remove();
                delete at;
            }
            at = next;
        }
    }

    // The position in the array picks the object: index 0 is 0x20, index 1 is 0x21 and index 2 is
    // 0x22.
    static std::unique_ptr<CSeqKeyframe> KeyframeOf(const std::array<std::uint8_t, 3>& state)
    {
        Bytes data;
        int count = 0;
        for (std::size_t object = 0; object < state.size(); ++object) {
            if (state[object] != 0) {
                const Bytes entry = Entry(1, static_cast<std::uint8_t>(0x20 + object), {state[object]});
                data.insert(data.end(), entry.begin(), entry.end());
                ++count;
            }
        }
        return Keyframe(data, count);
    }

    CSequenceObject* First() const { return m_elements.front().get(); }
    // Counts the track's own elements only, so an index names the same element before and after a
    // paste.
    CSequenceObject* At(std::size_t index) const { return m_elements.at(index).get(); }

private:
    std::vector<std::unique_ptr<CSequenceObject>> m_elements;
};

// Three tracks are compared: one pasted at a stroke, one pasted pair by pair with a purge after
// each, and one left whole. All three have to recall the same values, and the first two have to
// agree on which keyframes are purged.
TEST(Keyframe, APasteOfAWholeClipboardPurgesOnceAndPlaysWhatPastesOfOneKeyframeAtATimeDo)
{
    using States = std::vector<std::array<std::uint8_t, 3>>;
    const States track{{1, 1, 1}, {1, 2, 1}, {1, 2, 1}, {2, 2, 1}, {2, 2, 0}, {2, 2, 0}};
    struct Case
    {
        const char* name;
        States clipboard;
        // An index for BankTrack::At: 7 is the transition in front of the fourth keyframe, 1 the
        // first transition and 13 the end symbol.
        std::size_t place;  // the element the paste goes in front of
    };
    const std::vector<Case> cases{
        {"alike, into the middle", {{2, 2, 1}, {2, 2, 1}, {2, 2, 1}, {2, 2, 1}}, 7},
        {"each its own, into the middle", {{1, 2, 1}, {3, 2, 1}, {3, 1, 1}, {0, 1, 2}, {1, 2, 1}}, 7},
        {"in front of the first transition", {{1, 1, 1}, {1, 1, 1}, {2, 1, 0}}, 1},
        {"in front of the end", {{2, 2, 0}, {2, 1, 0}, {2, 1, 0}, {1, 1, 1}}, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fills a clipboard with fresh elements each time it is called, as one set of elements
        // cannot stand in two tracks.
        const auto fill = [&c](CMemoClipboard& clipboard) {
            int position = 0;
            for (const auto& state : c.clipboard) {
                ASSERT_TRUE(clipboard.Cut(new CSeqTransition(nullptr, 10), position++));
                // The clipboard receives the released pointer. Transition and keyframe take
                // successive positions, so the pairs keep their order.
                ASSERT_TRUE(clipboard.Cut(BankTrack::KeyframeOf(state).release(), position++));
            }
        };
        BankTrack pasted(track);
        // The target is purged before the paste, so the new keyframes land between neighbours that
        // have already dropped values on the strength of what used to stand there.
        CSequenceObject::PurgeKeyframeData(pasted.First());
        CMemoClipboard clipboard(nullptr);
        fill(clipboard);
        // The paste returns the number of elements it placed, two for each state.
        EXPECT_EQ(clipboard.Paste(pasted.At(c.place), 1), 2 * static_cast<int>(c.clipboard.size()));
        CSequenceObject::PurgeKeyframeData(pasted.First());

        // The same copies pasted one pair at a time, the track purged behind each keyframe.
        BankTrack reference(track);
        CSequenceObject::PurgeKeyframeData(reference.First());
        for (const auto& state : c.clipboard) {
            CMemoClipboard one(nullptr);
            ASSERT_TRUE(one.Cut(new CSeqTransition(nullptr, 10), 0));
            ASSERT_TRUE(one.Cut(BankTrack::KeyframeOf(state).release(), 1));
            // Each pair goes in front of the same element and thus behind the pair before it,
            // which gives the order of the whole clipboard.
            EXPECT_EQ(one.Paste(reference.At(c.place), 1), 2);
            CSequenceObject::PurgeKeyframeData(reference.First());
        }
        // And never purged: every keyframe holds what it recalls.
        BankTrack whole(track);
        CMemoClipboard unpurged(nullptr);
        fill(unpurged);
        unpurged.Paste(whole.At(c.place), 0);

        const ListState state = StateOfList(pasted.First());
        const ListState expected = StateOfList(reference.First());
        EXPECT_EQ(state.kinds, expected.kinds);
        EXPECT_EQ(state.purged, expected.purged);
        EXPECT_THAT(state.purged, ::testing::Each(true));
        EXPECT_THAT(state.layouts, ::testing::Each(true));
        EXPECT_EQ(state.recalled, expected.recalled);
        // The strongest check: after all the dropping and marking, play must find the same values
        // as in a track that was never purged.
        EXPECT_EQ(state.recalled, StateOfList(whole.First()).recalled);
    }
}

TEST(Keyframe, ACopyOfALongRangeOfATrackTakesAStepOrSoPerEntryAndPass)
{
    // Each keyframe the copy takes is made whole from the keyframes before it and purged again; those in
    // between hold neither object.
    constexpr int kKeyframes = 400;
    const Bytes data = Join({Entry(1, 0x20, {1, 2}), Entry(1, 0x21, {3})});
    int steps = 0;
    // Declared before the track, so it is still there when the track and its elements are
    // destroyed.
    TestMemo memo;
    CSequence track(&memo);
    track.Append(new CSeqStartEndSymbol(&memo, PLAY_FORWARD));
    std::vector<CSeqKeyframe*> keyframes;
    for (int number = 1; number <= kKeyframes; ++number) {
        // The sequence is given elements made with new, and the test does not delete them itself.
        track.Append(new CountingTransition(steps));
        keyframes.push_back(new CountingKeyframe(data, 2, static_cast<std::uint16_t>(number), steps));
        track.Append(keyframes.back());
    }
    track.Append(new CSeqStartEndSymbol(&memo, PLAY_REVERSE));
    CSequenceObject::PurgeKeyframeData(track.GetFirstObject());
    // The purge above also counted steps; from here on only the copy is measured.
    steps = 0;

    CTrackDataResponse response(1);
    // The range runs from the first transition, element 1, to the last keyframe, so it takes in
    // all 400 keyframes.
    track.TrackClipRange(&memo, response, 2, track.GetObject(1)->GetTrackObjectId(),
                         keyframes.back()->GetTrackObjectId(), 0xFFFFFFFF, 0xFFFFFFFF);

    EXPECT_LE(steps, 2 * 2 * kKeyframes);
    // Purged again, the keyframes in between hold only their purged lists.
    const CSeqKeyframe& middle = *keyframes[kKeyframes / 2];
    EXPECT_TRUE(middle.IsPurged());
    EXPECT_EQ(middle.GetVideoObjectCount(), 0);
    // Both objects are on the purged list: the copy did not leave the keyframe whole, and it did
    // not lose track of what was dropped.
    EXPECT_EQ(middle.GetPurgedCdcos(), 2);
    // Start, end and 400 pairs make 802 elements: the copy took nothing out of the track.
    EXPECT_EQ(track.GetNumObjects(), 2 * kKeyframes + 2);
}

TEST(Keyframe, CopiesOfAPurgedTrackLeaveItAsItStandsAndPurgeAsItDoes)
{
    // A timeline gives each reference of a copied subtree a copy of its parent's track: many copies of one
    // track, none of which may make the track's keyframes whole and purge the track again.
    constexpr int kKeyframes = 200;
    constexpr int kCopies = 20;
    const Bytes data = Join({Entry(1, 0x20, {1, 2}), Entry(1, 0x21, {3})});
    const Bytes other = Join({Entry(1, 0x20, {4, 5}), Entry(1, 0x21, {3})});
    int steps = 0;
    TestMemo memo;
    // Builds the track and purges it. Every fiftieth keyframe has another value for A, so the
    // lookups have to find the right source and not just the first keyframe.
    const auto build = [&](CSequence& track, std::vector<CSeqKeyframe*>& keyframes) {
        track.Append(new CSeqStartEndSymbol(&memo, PLAY_FORWARD));
        for (int number = 1; number <= kKeyframes; ++number) {
            track.Append(new CountingTransition(steps));
            keyframes.push_back(new CountingKeyframe(number % 50 == 0 ? other : data, 2,
                                                     static_cast<std::uint16_t>(number), steps));
            track.Append(keyframes.back());
        }
        track.Append(new CSeqStartEndSymbol(&memo, PLAY_REVERSE));
        CSequenceObject::PurgeKeyframeData(track.GetFirstObject());
    };
    CSequence track(&memo);
    std::vector<CSeqKeyframe*> keyframes;
    build(track, keyframes);
    std::vector<Bytes> purged;
    // Addresses of the buffers. If one differs at the end, a keyframe was rebuilt even though its
    // bytes may be the same.
    std::vector<const std::uint8_t*> blocks;
    for (const CSeqKeyframe* keyframe : keyframes) {
        purged.push_back(BufferOf(*keyframe));
        blocks.push_back(keyframe->GetKeyframeData());
    }
    // A copy holds each keyframe made whole (what it dropped behind what it kept) and purged in the copy.
    CSequence reference(&memo);
    std::vector<CSeqKeyframe*> references;
    build(reference, references);
    for (CSeqKeyframe* keyframe : references) {
        // A restore puts entries back in another order than they were built in, so the expected
        // buffers are taken from a track that went through the same restore and purge, not from
        // the original one.
        keyframe->RestoreKeyframeData(0);
    }
    CSequenceObject::PurgeKeyframeData(reference.GetFirstObject());
    std::vector<Bytes> expected;
    for (const CSeqKeyframe* keyframe : references) {
        expected.push_back(BufferOf(*keyframe));
    }
    // Both builds purged their lists and counted steps, so the counter is cleared before the
    // copies.
    steps = 0;

    for (int n = 0; n < kCopies; ++n) {
        CSequence copy(&memo);
        // An empty tree position asks for the whole track rather than a part of it.
        track.CopyTrack(&memo, copy, CMixDescrPtr());
        std::vector<Bytes> copied;
        for (const CSequenceObject* at = copy.GetFirstObject(); at != nullptr; at = at->GetNextObject(0)) {
            if (const auto* keyframe = dynamic_cast<const CSeqKeyframe*>(at); keyframe != nullptr) {
                EXPECT_TRUE(keyframe->IsPurged());
                copied.push_back(BufferOf(*keyframe));
            }
        }
        // Order and marks have to match as well, for each of the 20 copies.
        ASSERT_EQ(copied, expected);
    }

    // The lookups of what the keyframes dropped leap through the map of the list; the track is not walked
    // for a purge, and its keyframes keep their own blocks.
    EXPECT_LE(steps, 2 * 2 * kKeyframes);
    for (std::size_t index = 0; index < keyframes.size(); ++index) {
        EXPECT_EQ(BufferOf(*keyframes[index]), purged[index]) << index;
        EXPECT_EQ(keyframes[index]->GetKeyframeData(), blocks[index]) << index;
    }
}

}  // namespace
}  // namespace mixer
