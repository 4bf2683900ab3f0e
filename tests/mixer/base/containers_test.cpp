/*
 * Takes the containers through short sequences of calls and compares what they then report with
 * written-out results, or for the address index with a standard map. Many checks build on the
 * state the lines before them left, so the order of statements within a test matters. The list and
 * the tree receive addresses of the test's own local variables, so those have to outlive the
 * calls.
 */
#include "mixer/base/containers/address_index.h"
#include "mixer/base/containers/bin_tree.h"
#include "mixer/base/containers/bit_array.h"
#include "mixer/base/containers/list.h"
#include "mixer/base/containers/shared_string.h"
#include "mixer/base/containers/sparse_array.h"

#include <gmock/gmock.h>

#include <random>
#include <unordered_map>

namespace mixer {
namespace {

using testing::ElementsAre;

// Collects the bits from pos onwards by repeated GetPos, which takes the bit it returns out of the
// array and moves pos behind it. The array comes by value, so the caller's bits survive the walk.
// A negative result ends the loop, and by then GetPos has put pos back to 0.
template <int N>
std::vector<int> Drain(TBitArray<N> bits, int pos = 0)
{
    std::vector<int> taken;
    for (int bit = bits.GetPos(pos); bit >= 0; bit = bits.GetPos(pos)) {
        taken.push_back(bit);
    }
    EXPECT_EQ(pos, 0);
    return taken;
}

TEST(BitArray, AWalkTakesEachBitOnceAndStopsBehindTheLast)
{
    TBitArray_256 bits;
    bits.Set(255).Set(3).Set(31).Set(32).Set(256).Set(-1);
    EXPECT_THAT(Drain(bits), ElementsAre(3, 31, 32, 255));
    EXPECT_THAT(Drain(bits, 4), ElementsAre(31, 32, 255));

    int pos = 0;
    EXPECT_EQ(bits.GetPos(pos), 3);
    EXPECT_EQ(pos, 4);
    EXPECT_FALSE(bits[3]);

    EXPECT_EQ(Drain(TBitArray<22>().SetAllBits()).size(), 22U);
}

TEST(BitArray, ChangesRunDownTheChainAndBitZeroMeansEverythingThere)
{
    TBitArray_256 own, first, second;
    own.Couple(&first);
    first.Couple(&second);

    own.Set(5);
    first.Set(6);
    EXPECT_THAT(Drain(own), ElementsAre(5));
    EXPECT_THAT(Drain(second), ElementsAre(5, 6));

    // This clears own alone and leaves bit 5 in second. The plain reset still passes down the
    // chain, although own is already empty by then.
    own.ResetAllBitsCoupleIgnored();
    EXPECT_TRUE(second[5]);
    own.ResetAllBits();
    EXPECT_FALSE(second.AnyBitSet());

    // In own this is an ordinary bit, but second, at the end of the chain, gets all its 256 bits
    // set.
    own.Set(0);
    EXPECT_THAT(Drain(own), ElementsAre(0));
    EXPECT_EQ(Drain(second).size(), 256U);
}

TEST(BitArray, TakesOnlyTheBytesThatFitAndKeepsTheRest)
{
    TBitArray<64> bits;
    // Bits count from the low end of a byte: 0x02 in byte 0 is bit 1, and 0x80 in byte 1 is bit 8
    // + 7 = 15. Bit 40 belongs to byte 5, which two bytes do not reach.
    bits.Set(40).Set(std::vector<std::uint8_t>{0x02, 0x80});
    EXPECT_THAT(Drain(bits), ElementsAre(1, 15, 40));
    EXPECT_FALSE(bits.Set(std::vector<std::uint8_t>(100)).AnyBitSet());
}

TEST(List, KeepsOnePositionThroughInsertsRemovalsAndWalks)
{
    int one = 1, two = 2, three = 3, absent = 4;
    TList<int> list;
    const auto walk = [&] {
        std::vector<int> seen;
        list.Forward([&](int* element) { return seen.push_back(*element), true; });
        return seen;
    };

    // The stored order is 1, 2, 3: Insert puts 2 ahead of 3, the position after the second Append,
    // and makes 2 the position. Forward starts there and wraps around, hence 2, 3, 1.
    list.Append(&one).Append(&three).Insert(&two);
    EXPECT_THAT(walk(), ElementsAre(2, 3, 1));
    EXPECT_EQ(*list, &two);

    EXPECT_EQ(list.GotoNode(&absent), 3);
    EXPECT_THAT(walk(), ElementsAre());
    EXPECT_EQ(list.Remove(false), nullptr);

    // The flag picks the neighbour that becomes the position: false steps back from 3 to 2, true
    // steps forward, and behind 2 there is nothing left.
    EXPECT_EQ(list.GotoLast().Remove(false), &three);
    EXPECT_EQ(*list, &two);
    EXPECT_EQ(list.Remove(true), &two);
    EXPECT_EQ(*list, nullptr);
    EXPECT_EQ(--list.GotoFirst(), nullptr);
}

// Places set, moved and taken away in a random order, as a timeline's tracks come, swap and go, are found as
// a map finds them: among a few objects in a small table, where a removal often closes a gap that wraps
// around the table's end, and among thousands of objects next to each other, which crowd into neighbouring
// slots of a table that grew on the way.
TEST(AddressIndex, FindsWhatAMapFindsThroughGrowthAndRemovals)
{
    std::mt19937 random(45);
    for (const std::size_t count : {std::size_t{7}, std::size_t{60}, std::size_t{3000}}) {
        SCOPED_TRACE(count);
        std::vector<long> objects(count);
        TAddressIndex<long> index;
        std::unordered_map<const long*, int> expected;
        for (int round = 0; round < 20000; ++round) {
            const long* object = &objects[random() % count];
            if (random() % 3 == 0) {
                index.Erase(object);
                expected.erase(object);
            } else {
                const int place = static_cast<int>(random() % 10000);
                index.Set(object, place);
                expected[object] = place;
            }
            // Comparing all objects in each round would cost 60 million lookups for 3000 objects,
            // so the large table is compared in every 997th round, 21 times in all.
            if (count < 100 || round % 997 == 0) {
                for (const long& each : objects) {
                    const auto found = expected.find(&each);
                    ASSERT_EQ(index.Find(&each), found == expected.end() ? -1 : found->second) << round;
                }
            }
        }
        EXPECT_EQ(index.Size(), expected.size());
        EXPECT_EQ(index.Find(nullptr), -1);
        index.Clear();
        EXPECT_FALSE(index.Contains(&objects[0]));
        EXPECT_EQ(index.Size(), 0u);
    }
}

TEST(SparseArray, HoldsOnlyWhatWasTouchedInAscendingOrder)
{
    TArray<int> array;
    array[0xFFFFFFFF] = 9;
    array[5] = 50;
    array[1] = 10;
    EXPECT_EQ(array.Find(3), nullptr);

    // The failed Find created nothing at index 3, so the swap moves 50 there and leaves no entry
    // at 5. Subtracting 1 then removes the entry at index 1.
    array.Swap(5, 3);
    array -= 1;
    std::vector<std::pair<std::uint32_t, int>> seen;
    array.Forward([&](int value, std::uint32_t index) { return seen.emplace_back(index, value), true; });
    EXPECT_THAT(seen, ElementsAre(std::pair(3U, 50), std::pair(0xFFFFFFFFU, 9)));
}

TEST(BinTree, FindsByValueAndKeepsTheFirstOfEqualEntries)
{
    int entries[]{3, 1, 2, 2};
    TBinTree<int> tree;
    for (int& entry : entries) {
        tree.Add(&entry);
    }
    EXPECT_EQ(tree.Access(&entries[3]), &entries[2]);
    EXPECT_EQ(tree.Remove(&entries[3]), &entries[2]);
    EXPECT_EQ(tree.Access(&entries[2]), nullptr);

    std::vector<int> seen;
    EXPECT_TRUE(tree.Backward([&](int* entry) { return seen.push_back(*entry), true; }));
    EXPECT_FALSE(tree.Forward([&](int* entry) { return seen.push_back(*entry), false; }));
    EXPECT_THAT(seen, ElementsAre(3, 1, 1));
}

TEST(StaticNode, BlocksAreAlignedDisjointAndUsedAgain)
{
    for (const std::size_t size : {0, 1, 13, 100, 300, 70000}) {
        std::vector<std::uint8_t*> blocks;
        for (int i = 0; i < 40; ++i) {
            blocks.push_back(static_cast<std::uint8_t*>(CStaticNode::Alloc(size)));
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(blocks.back()) % alignof(std::max_align_t), 0U);
            // Each block is filled with its own number while all 40 are still held, so an overlap
            // would spoil a count below.
            std::fill_n(blocks.back(), size, i);
        }
        for (int i = 0; i < 40; ++i) {
            EXPECT_EQ(std::count(blocks[i], blocks[i] + size, i), std::ptrdiff_t(size));
            CStaticNode::Free(blocks[i]);
        }
        void* again = CStaticNode::Alloc(size);
        EXPECT_THAT(blocks, testing::Contains(again));
        CStaticNode::Free(again);
    }
}

TEST(SharedString, ACopyIsSharedUntilItChanges)
{
    const String first("abcdef");
    String second = first;
    EXPECT_EQ(*second, *first);

    second.Strcut(1, 2);
    EXPECT_STREQ(*first, "abcdef");
    EXPECT_STREQ(*second, "adef");

    second += second;
    EXPECT_STREQ(*second.Strncat(first, 2), "adefadefab");
    // A cut behind the end changes nothing, the next one keeps three characters, and after Shrink
    // GetLen is 4: it counts the buffer with its terminator, not the text.
    second.Strcut(20).Strcut(3).Shrink();
    EXPECT_STREQ(*second, "ade");
    EXPECT_EQ(second.GetLen(), 4U);
    EXPECT_TRUE(first < second);
    EXPECT_STREQ(*String(), "");
}

TEST(SharedString, BoundedCopiesLeaveRoomForAllTheyMayTake)
{
    const String source("abc");
    // atLeast is the old text plus count plus the terminator, however short the source is:
    // appending up to 8 characters to "xy" needs 2 + 8 + 1 = 11, though three are copied.
    struct Case
    {
        const char* start;
        bool append;
        std::size_t count;
        const char* text;
        std::size_t atLeast;
    };
    for (const auto& [start, append, count, text, atLeast] : {
             Case{"xy", false, 2, "ab", 3},
             Case{"xy", false, 8, "abc", 9},
             Case{"xy", true, 2, "xyab", 5},
             Case{"xy", true, 8, "xyabc", 11},
         }) {
        String target(start);
        if (append) {
            target.Strncat(source, count);
        } else {
            target.Strncpy(source, count);
        }
        EXPECT_STREQ(*target, text) << start << count;
        EXPECT_GE(target.GetLen(), atLeast) << text;
    }
}

}  // namespace
}  // namespace mixer
