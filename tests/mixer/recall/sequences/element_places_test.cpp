#include "seq_test_memo.h"

#include "mixer/recall/sequences/elements/element_places.h"
#include "mixer/recall/sequences/sequence/sequence.h"
#include "mixer/recall/sequences/structure/seq_loop.h"
#include "mixer/recall/sequences/waits/seq_wait_time.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace mixer {
namespace {

using namespace test_seq;

// A sequence and, beside it, the order of its elements as a plain vector: what every place must agree with.
class ElementPlacesTest : public testing::Test
{
protected:
    ElementPlacesTest()
    {
        sequence.Init(&memo);
        order = {sequence.GetFirstObject(), sequence.GetLastObject()};
    }

    // A wait (or a loop marker) linked in before or after the element at `at`.
    void LinkAt(std::size_t at, bool before, bool loop)
    {
        CSequenceObject* element = loop ? static_cast<CSequenceObject*>(new CSeqLoop(&memo, PLAY_FORWARD))
                                        : new CSeqWaitTime(&memo, 1);
        if (before) {
            order[at]->Insert(element, 0);
            order.insert(order.begin() + static_cast<std::ptrdiff_t>(at), element);
        } else {
            order[at]->Append(element, 0);
            order.insert(order.begin() + static_cast<std::ptrdiff_t>(at) + 1, element);
        }
        ExpectPlacesAround(before ? at : at + 1);
    }

    // The places that a change at `at` moves: there, and at the far end.
    void ExpectPlacesAround(std::size_t at)
    {
        if (at < order.size()) {
            ASSERT_EQ(sequence.GetObjectIndex(order[at]), static_cast<int>(at));
            ASSERT_EQ(sequence.GetObject(static_cast<int>(at)), order[at]);
        }
        ASSERT_EQ(sequence.GetObjectIndex(order.back()), static_cast<int>(order.size()) - 1);
    }

    void UnlinkAt(std::size_t at)
    {
        CSequenceObject* element = order[at];
        element->Remove();
        order.erase(order.begin() + static_cast<std::ptrdiff_t>(at));
        EXPECT_EQ(sequence.GetObjectIndex(element), -1) << "an element that left has no place";
        delete element;
        ExpectPlacesAround(at);
    }

    void ReplaceAt(std::size_t at, bool loop)
    {
        CSequenceObject* replacement = loop ? static_cast<CSequenceObject*>(new CSeqLoop(&memo, PLAY_REVERSE))
                                            : new CSeqWaitTime(&memo, 2);
        order[at]->ReplaceWith(*replacement);
        delete order[at];
        order[at] = replacement;
    }

    // Every place, both ways, against the vector; and the loop marker nearest to each of a few places.
    void ExpectAgreement(const char* when)
    {
        ASSERT_TRUE(CElementPlaces::Agree(sequence.GetFirstObject())) << when;
        for (std::size_t at = 0; at < order.size(); at += 1 + order.size() / 97) {
            ASSERT_EQ(sequence.GetObject(static_cast<int>(at)), order[at]) << when << ", place " << at;
            ASSERT_EQ(sequence.GetObjectIndex(order[at]), static_cast<int>(at)) << when << ", place " << at;
            const CSequenceObject* walked = nullptr;
            for (std::size_t back = at + 1; back-- > 0;) {
                if (order[back]->IsLoopBegin(PLAY_FORWARD) || order[back]->IsLoopEnd(PLAY_FORWARD)) {
                    walked = order[back];
                    break;
                }
            }
            ASSERT_EQ(CElementPlaces::LoopMarkerAtOrBefore(order[at]), walked) << when << ", place " << at;
        }
        EXPECT_EQ(sequence.GetObject(static_cast<int>(order.size())), nullptr) << when;
        EXPECT_EQ(sequence.GetObject(-1), nullptr) << when;
        EXPECT_EQ(sequence.GetNumberOfObjects(), static_cast<int>(order.size())) << when;
    }

    // A place between the two symbols, which stay where they are.
    std::size_t Inner(std::mt19937& random) const
    {
        return 1 + std::uniform_int_distribution<std::size_t>(0, order.size() - 3)(random);
    }

    TestMemo memo;
    CSequence sequence{&memo};
    std::vector<CSequenceObject*> order;
};

TEST_F(ElementPlacesTest, EveryPlaceFollowsTheLinksThroughGrowthEditsAndShrinking)
{
    std::mt19937 random(4711);
    // Grows to thousands of elements, in bursts at one spot (a paste) and scattered (single inserts), with a
    // few loop markers; then is edited and cut back to the two symbols.
    for (int burst = 0; burst < 40; ++burst) {
        const std::size_t at = 1 + random() % (order.size() - 1);
        for (int element = 0; element < 100; ++element) {
            LinkAt(std::min(at, order.size() - 1), true, random() % 50 == 0);
        }
        LinkAt(Inner(random), random() % 2 == 0, random() % 30 == 0);
    }
    ExpectAgreement("grown");
    for (int edit = 0; edit < 3000; ++edit) {
        switch (random() % 4) {
        case 0:
            LinkAt(Inner(random), true, random() % 40 == 0);
            break;
        case 1:
            LinkAt(Inner(random), false, random() % 40 == 0);
            break;
        case 2:
            UnlinkAt(Inner(random));
            break;
        default:
            ReplaceAt(Inner(random), random() % 20 == 0);
            break;
        }
        if (edit % 500 == 0) {
            ExpectAgreement("edited");
        }
    }
    ExpectAgreement("edited");
    // A stretch cut out in one piece from the middle, then the rest from the front: runs grow small and
    // join their neighbours.
    const std::size_t middle = order.size() / 3;
    for (std::size_t cut = 0; cut < order.size() / 3; ++cut) {
        UnlinkAt(middle);
    }
    ExpectAgreement("a third cut out");
    while (order.size() > 2) {
        UnlinkAt(1);
    }
    ExpectAgreement("cut back to its symbols");
}

TEST_F(ElementPlacesTest, TheLoopAroundTheEditCursorIsFoundAcrossALongTrack)
{
    for (int element = 0; element < 3000; ++element) {
        LinkAt(1, true, false);
    }
    auto* begin = new CSeqLoop(&memo, PLAY_FORWARD, 1, 2, 0);
    auto* end = new CSeqLoop(&memo, PLAY_REVERSE, 1, 2, begin, 0);
    order[10]->Insert(begin, 0);
    order[2500]->Append(end, 0);
    ASSERT_EQ(sequence.SetCursor(2000), 0);
    EXPECT_EQ(sequence.GetPrevLoopBegin(0), begin);
    EXPECT_EQ(sequence.GetNextLoopEnd(), end);
    EXPECT_TRUE(sequence.IsInsideLoop());
    ASSERT_EQ(sequence.SetCursor(2800), 0);
    EXPECT_EQ(sequence.GetPrevLoopBegin(0), nullptr) << "behind the loop's end";
    ASSERT_EQ(sequence.SetCursor(5), 0);
    EXPECT_EQ(sequence.GetPrevLoopBegin(0), nullptr) << "before the loop's begin";
}

TEST_F(ElementPlacesTest, AChainGoesWithItsPlacesWhicheverWayItsElementsGo)
{
    const int before = CElementPlaces::Chains();
    {
        CSequence other{&memo};
        other.Init(&memo);
        for (int element = 0; element < 1000; ++element) {
            other.GetLastObject()->Insert(new CSeqWaitTime(&memo, 1), 0);
        }
        EXPECT_EQ(CElementPlaces::Chains(), before + 1);
        // The sequence's delete goes from the head on without unlinking.
        other.Delete();
        EXPECT_EQ(CElementPlaces::Chains(), before);
        // Its places are as right as ever again once it is framed anew and grows.
        other.Init(&memo);
        for (int element = 0; element < 300; ++element) {
            other.GetLastObject()->Insert(new CSeqWaitTime(&memo, 1), 0);
        }
        EXPECT_TRUE(CElementPlaces::Agree(other.GetFirstObject()));
        EXPECT_EQ(other.GetObjectIndex(other.GetLastObject()), 301);
    }
    // A chain of its own, unlinked element by element from its tail.
    std::vector<CSequenceObject*> chain{new CSeqWaitTime(&memo, 1)};
    for (int element = 0; element < 500; ++element) {
        chain.push_back(chain.back()->Append(new CSeqWaitTime(&memo, 1), 0));
    }
    EXPECT_EQ(CElementPlaces::Chains(), before + 1);
    EXPECT_TRUE(CElementPlaces::Agree(chain.front()));
    while (!chain.empty()) {
        chain.back()->Remove();
        delete chain.back();
        chain.pop_back();
    }
    EXPECT_EQ(CElementPlaces::Chains(), before);
}

}  // namespace
}  // namespace mixer
