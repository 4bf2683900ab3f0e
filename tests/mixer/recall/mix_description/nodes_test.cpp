/*
 * Pins down the behaviour of mix description nodes, one method or rule at a time. Most tests build
 * a small tree with Leaf and Object, change it and compare the getters or the printed line with
 * literal values, while the two list tests replay a series of changes on one list and check it
 * after each. Children are heap nodes held by raw pointer below an object on the stack, so many
 * tests end by freeing them through DeleteTree, references ahead of the nodes they point to. Track
 * ids come from a counter of the whole class, which the id test sets itself.
 */
#include "mixer/recall/memories/files/byte_streams.h"
#include "tree_fixture.h"

#include <gmock/gmock.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace mixer::test {
namespace {

using testing::ElementsAre;

using NodeTest = MixDescrTest;

TEST_F(NodeTest, TrackIdsStartAtOneAndSkipTheFixedRangeOnTheSecondLap)
{
    EXPECT_EQ(CMixDescrNode::NextTrackId(), 1U);
    // ResetCatalog sets the last id handed out, so the next one is 0xFFFFB3FF. The counter wraps
    // behind it, to 0x10000 and not to 1, which leaves the ids 1 to 0xFFFF out of the second lap.
    CMixDescrNode::ResetCatalog(0xFFFFB3FE);
    EXPECT_EQ(CMixDescrNode::NextTrackId(), 0xFFFFB3FFU);
    EXPECT_EQ(CMixDescrNode::NextTrackId(), 0x10000U);
}

TEST_F(NodeTest, ACopyHasANewIdTheNameAndTimelineButNoSubscriptions)
{
    CMixDescrTrackBinary track(0, 2, "ABCDEFGHIJ");
    // DefineMemo takes a mask, the new bits below it and two counts, own and inherited. Setting
    // 0x08 with a count of 1 adds one own subscription and turns the initial 0x66 into 0x6E.
    track.SetTlid(7).DefineMemo(0x08, 0x08, 1, 0);
    EXPECT_EQ(track.GetName(), "ABCDEFGH");
    EXPECT_EQ(track.GetNameLength(), 8);
    EXPECT_EQ(track.DefineMemo(), 0x6E);

    // Subscriptions stay with the node they were made on: the copy starts with a count of 0 and
    // without the bit 0x08, so 0x6E becomes 0x66. The timeline id 7 does come along.
    const CMixDescrTrackBinary copy(track);
    EXPECT_NE(copy.TrackId(), track.TrackId());
    EXPECT_EQ(copy.Tlid(), 7U);
    EXPECT_EQ(copy.GetName(), "ABCDEFGH");
    EXPECT_EQ(copy.DefineMemo(), 0x66);
    EXPECT_EQ(copy.Subscriptions(true, true), 0U);
    EXPECT_EQ(copy.Print(), "BINTRK ABCDEFGH (tlid=7 defm=66) 0000 0002");
}

TEST_F(NodeTest, PathsMatchTheirFirstComponent)
{
    const CMixDescrObject me0("ME0");
    const CMixDescrObject me01("ME01");
    // The second argument sets how much is compared. With 0 the leading slashes are passed over
    // and the component up to the next slash, ME0, must be the whole name. With 3 three characters
    // are enough, so ME01 answers to ME0. With -1 neither name may be longer than the other.
    EXPECT_TRUE(me0.MatchPath("//ME0/X", 0));
    EXPECT_FALSE(me01.MatchPath("//ME0/X", 0));
    EXPECT_TRUE(me01.MatchPath("ME01", 3));
    EXPECT_TRUE(me01.MatchPath("ME0", 3));
    EXPECT_FALSE(me0.MatchPath("ME01", -1));
    EXPECT_FALSE(me01.MatchPath("ME0", -1));
}

TEST_F(NodeTest, TimelineIdsTakeANewIdOnlyFromNoneOrTheOldOne)
{
    struct Case
    {
        // The timeline id before the call, the id to be replaced, and the id expected afterwards.
        std::uint32_t had, old, has;
    };
    // The new id is 5 in each case. A track with 3 keeps it when 7 is to be replaced, a track with
    // 0 has no timeline yet and takes 5, and kAnyId as the old id replaces whatever is there.
    for (const Case& c : {Case{3, 7, 3}, Case{0, 7, 5}, Case{7, 7, 5}, Case{3, kAnyId, 5}}) {
        CMixDescrTrackBinary track(0, 1, "T");
        track.SetTlid(c.had).SetTlids(5, c.old);
        EXPECT_EQ(track.Tlid(), c.has) << c.had << " " << c.old;
    }
    // A null node is allowed in both static forms: it passes the comparison with timeline 9,
    // although its id reads as 0.
    EXPECT_TRUE(CMixDescrNode::Tlid(nullptr, 9));
    EXPECT_EQ(CMixDescrNode::Tlid(nullptr), 0U);
}

TEST_F(NodeTest, SubscriptionCountsNeverGoBelowZero)
{
    CMixDescrTrackBinary track(0, 1, "T");
    // Two subscriptions made and one given back leave a count of 1. Clearing 0x08 in the mask form
    // takes the count off instead of adding it, and the option stays set while the count is above
    // zero.
    track.DefineMemo(0x08, 0x08, 1, 0).DefineMemo(0x08, 0x08, 1, 0).DefineMemo(0x08, 0, 1, 0);
    EXPECT_EQ(track.Subscriptions(true, false), 1U);
    EXPECT_EQ(track.DefineMemo() & MixDescrOption::Subscribed, MixDescrOption::Subscribed);
    // Giving back 5 with 1 left must stop at 0. The counts are unsigned, so a plain subtraction
    // would wrap to a huge number and the option would never go out again.
    track.DefineMemo(0x08, 0, 5, 0);
    EXPECT_EQ(track.Subscriptions(true, false), 0U);
    EXPECT_EQ(track.DefineMemo(), 0x66);

    // On a track the bits 0x06 are repeated four places higher, as 0x60. Leaving just 0x02 of them
    // therefore clears 0x40 too, and 0x66 becomes 0x22.
    track.DefineMemo(0x06, 0x02, 0, 0);
    EXPECT_EQ(track.DefineMemo(), 0x22);
}

TEST_F(NodeTest, AnObjectSumsItsChildrenAndPassesSubscriptionsDownAsInherited)
{
    CMixDescrObject empty("E");
    // The form with a mask alone recomputes an object's bits from its children. The low bits say
    // that some child has the option, the high ones that no child lacks it, so an object without
    // children ends at 0x60.
    empty.DefineMemo(0x06);
    EXPECT_EQ(empty.DefineMemo(), 0x60);

    CMixDescrObject object("O");
    auto* a = Leaf(&object, "A");
    auto* b = Leaf(&object, "B");
    b->DefineMemo(0x06, 0x02, 0, 0);
    // A has 0x66 and B 0x22. Some child has each of the low bits, 6 | 2 = 6, but both share just
    // one of the high ones, 6 & 2 = 2, which gives 0x26.
    object.DefineMemo(0x06);
    EXPECT_EQ(object.DefineMemo(), 0x26);

    // The object counts both subscriptions as its own and hands them to its children as inherited.
    // In a child 0x08 stands for own subscriptions and 0x10 for inherited ones, so A shows 0x10
    // alone.
    object.DefineMemo(0x08, 0x08, 1, 0).DefineMemo(0x08, 0x08, 1, 0);
    EXPECT_EQ(object.Subscriptions(true, false), 2U);
    EXPECT_EQ(a->Subscriptions(false, true), 2U);
    EXPECT_EQ(a->Subscriptions(true, false), 0U);
    EXPECT_EQ(a->DefineMemo() & 0x18, 0x10);
    // Giving subscriptions back has to travel down the same way, or the children would keep a
    // count that no one takes off again.
    object.DefineMemo(0x08, 0, 1, 0).DefineMemo(0x08, 0, 1, 0);
    EXPECT_EQ(a->Subscriptions(true, true), 0U);
    EXPECT_EQ(a->DefineMemo() & 0x18, 0);
}

TEST_F(NodeTest, ChildrenAreFoundRemovedAndMoved)
{
    CMixDescrObject object("O");
    auto* a = Leaf(&object, "A");
    auto* b = Leaf(&object, "B");
    auto* c = Leaf(&object, "C");
    EXPECT_EQ(object.NumberOfChildren(), 3);
    EXPECT_EQ(object.NthChild(0), a);
    // Positions count from 0, so with three children both 3 and -1 lie outside and give null.
    EXPECT_EQ(object.NthChild(3), nullptr);
    EXPECT_EQ(object.NthChild(-1), nullptr);
    EXPECT_EQ(object.Child(b->TrackId()), b);
    EXPECT_EQ(object.GetSubtree("C"), c);

    // The first argument is taken out of its place and put in front of the second: A, B, C becomes
    // C, A, B.
    object.RearrangeSubtree(c, a);
    EXPECT_EQ(object.NthChild(0), c);
    EXPECT_EQ(object.NthChild(1), a);
    EXPECT_EQ(object.NthChild(2), b);

    CMixDescrTrackBinary stranger(0, 1, "S");
    // Taking out a node that is not a child gives null and leaves the list as it is. A child that
    // is taken out passes to the caller, which is why c is deleted by hand below.
    EXPECT_EQ(object.RemoveFromSubtree(&stranger), nullptr);
    EXPECT_EQ(object.RemoveFromSubtree(c), c);
    EXPECT_EQ(object.NthChild(0), a);
    delete c;
}

// Inside a scope of name indexes a look-up by name goes through the object's index of its children. Whatever
// changes a list or a name, the index must give what a walk over the children gives: the first child of the
// name, or none.
TEST_F(NodeTest, ALookUpByNameThroughTheIndexFollowsEveryChangeOfTheChildren)
{
    CMixDescrObject object("O");
    CMixDescrObject other("OTHER");
    auto* a = Leaf(&object, "A");
    auto* b = Leaf(&object, "B");
    Leaf(&object, "C");
    CMixDescrTrackBinary target(0, 1, "T");
    CMixDescrTrackBinary elsewhere(0, 1, "U");
    // Without a name of its own a reference goes by the name of its target. It is found as T here,
    // and as U once it is linked to the other track, although neither the list nor a stored name
    // changes then.
    auto* unnamed = new CMixDescrReference(&target, nullptr);
    object.AppendToSubtree(unnamed);
    const std::vector<const char*> names{"A", "B", "C", "D", "T", "U", "AB"};
    // The plain walk has to come before the scope is opened, since inside the scope the same call
    // goes through the index.
    const auto agree = [&](const std::string& after) {
        for (const char* name : names) {
            CMixDescrNode* walked = object.GetSubtree(name);
            const CMixDescrNode::NameIndexScope indexes;
            EXPECT_EQ(object.GetSubtree(name), walked) << after << ": " << name;
        }
    };
    ASSERT_EQ(object.GetSubtree("B"), b);
    // The changes build on each other, so their order matters: a serves as the place for the
    // second B before it is deleted, and b is renamed before it moves to the other list. At the
    // end the object holds a new C, the old C, the reference and D.
    const std::vector<std::pair<const char*, std::function<void()>>> changes{
        {"an append", [&] { Leaf(&object, "D"); }},
        {"a second of a name, in front", [&] { object.RearrangeSubtree(Leaf(&object, "B"), a); }},
        {"a rename", [&] { b->SetName("AB"); }},
        {"a removal", [&] { delete object.RemoveFromSubtree(a); }},
        {"a move to another list", [&] { other.AppendToSubtree(object.RemoveFromSubtree(b)); }},
        {"a new target of a reference without a name", [&] { unnamed->Link(&elsewhere, nullptr); }},
        {"a link behind a child",
         [&] { object.GetSubtree(false)->LinkBehind(*new CMixDescrTrackBinary(0, 1, "C")); }},
        {"a removal of the first child", [&] { delete object.RemoveFromSubtree(object.GetSubtree(false)); }},
    };
    for (const auto& [change, apply] : changes) {
        // Made before the change, so that the change must make it stale.
        {
            // The scope closes before the change is applied, and agree opens a new one for each
            // name. An index that outlived its scope without noticing the change would show up
            // there.
            const CMixDescrNode::NameIndexScope indexes;
            EXPECT_EQ(object.GetSubtree("ZZ"), nullptr);
        }
        apply();
        agree(change);
    }
    CMixDescrNode::DeleteTree(object.GetSubtree(false));
    CMixDescrNode::DeleteTree(other.GetSubtree(false));
}

// An append finds the end of the list where the last look left it, handed on by every change of the end
// since: whatever changed the list, the new child comes behind the last one that a walk finds, also for an
// object that shows the same list.
TEST_F(NodeTest, AnAppendComesBehindTheLastChildWhateverChangedTheList)
{
    CMixDescrObject object("O");
    CMixDescrObject sharer("O", object);
    CMixDescrObject other("OTHER");
    Leaf(&object, "A");
    Leaf(&object, "B");
    // Walks the next pointers from the first child, so that it does not lean on the remembered end
    // which the test is about. An empty list gives null.
    const auto last = [](const CMixDescrObject& list) {
        CMixDescrNode* node = list.GetSubtree(false);
        while (node != nullptr && node->GetNext() != nullptr) {
            node = node->GetNext();
        }
        return node;
    };
    // Each change works on the list that the earlier rounds left. The X appended at the start of
    // every round makes sure that there is a last child for the changes that use it without a
    // check.
    const std::vector<std::pair<const char*, std::function<void()>>> changes{
        {"nothing", [] {}},
        {"the last removed", [&] { delete object.RemoveFromSubtree(last(object)); }},
        {"the last moved to another list",
         [&] { other.AppendToSubtree(object.RemoveFromSubtree(last(object))); }},
        {"a node linked behind the last",
         [&] { last(object)->LinkBehind(*new CMixDescrTrackBinary(0, 1, "L")); }},
        {"a node linked in front of the last",
         [&] { last(object)->LinkBefore(*new CMixDescrTrackBinary(0, 1, "F")); }},
        {"the last moved to the front",
         [&] { object.RearrangeSubtree(last(object), object.GetSubtree(false)); }},
        {"an append through the other object", [&] { Leaf(&sharer, "S"); }},
        {"the last deleted where it stands", [&] { delete last(object); }},
        {"the first removed", [&] { delete object.RemoveFromSubtree(object.GetSubtree(false)); }},
        {"every child removed",
         [&] {
             while (CMixDescrNode* child = object.GetSubtree(false)) {
                 delete object.RemoveFromSubtree(child);
             }
         }},
    };
    for (const auto& [change, apply] : changes) {
        SCOPED_TRACE(change);
        // The end that this append finds is kept for the next.
        Leaf(&object, "X");
        apply();
        // Null after the round that removes every child; the new child must then have nothing in
        // front of it either.
        CMixDescrNode* const before = last(object);
        CMixDescrNode* const appended = Leaf(&object, "N");
        EXPECT_EQ(last(object), appended);
        EXPECT_EQ(appended->GetPrevious(), before);
        EXPECT_EQ(last(sharer), appended);
        // The sharer appends to the same list, so it must find N as the end although the append of
        // N went through the object.
        CMixDescrNode* const throughOther = Leaf(&sharer, "M");
        EXPECT_EQ(throughOther->GetPrevious(), appended);
    }
    CMixDescrNode::DeleteTree(object.GetSubtree(true));
    CMixDescrNode::DeleteTree(other.GetSubtree(true));
}

TEST_F(NodeTest, ASharingObjectShowsAndExtendsTheOthersChildren)
{
    CMixDescrObject owner("PP");
    CMixDescrObject sharer("PP", owner);
    Leaf(&owner, "A");
    Leaf(&sharer, "B");
    EXPECT_EQ(owner.NumberOfChildren(), 2);
    EXPECT_EQ(sharer.NumberOfChildren(), 2);
    // With true the call gives just the children an object owns, and a sharer owns none. Freeing
    // through it therefore frees nothing, and the list is deleted once, through its owner.
    EXPECT_EQ(sharer.GetSubtree(true), nullptr);
    EXPECT_NE(owner.GetSubtree(true), nullptr);
    CMixDescrNode::DeleteTree(owner.GetSubtree(true));
}

TEST_F(NodeTest, TimelineIdsOfAnObjectReachItsTracks)
{
    CMixDescrObject object("O");
    object.SetTlid(3);
    Leaf(&object, "A")->SetTlid(3);
    Leaf(&object, "B");
    Leaf(&object, "C")->SetTlid(4);
    // The object itself had 3 and takes 5 because of kAnyId. Its children are measured against
    // that former 3 and not against kAnyId: A had 3 and B had none, so both follow, while C
    // belongs to timeline 4 and stays.
    object.SetTlids(5, kAnyId);
    EXPECT_EQ(object.Tlid(), 5U);
    EXPECT_EQ(object.NthChild(0)->Tlid(), 5U);
    EXPECT_EQ(object.NthChild(1)->Tlid(), 5U);
    EXPECT_EQ(object.NthChild(2)->Tlid(), 4U);
    // Works the other way round: tracks with 5 go back to 0, others keep what they have.
    object.ResetTlids(5, 0);
    EXPECT_EQ(object.NthChild(0)->Tlid(), 0U);
    EXPECT_EQ(object.NthChild(2)->Tlid(), 4U);
}

TEST_F(NodeTest, BinaryTracksFillTheGapsBehindTheTypedOnes)
{
    CMixDescrCdcoObject object({0x25, 0x01}, "CD25CO01");
    object.AppendToSubtree(new CMixDescrTrackInt16(1, 0, 4, "INT0004"));
    // The typed track covers the bytes 4 and 5 of the 16. What is left is 0 to 3 and 6 to 15, so
    // the runs have the lengths 4 and 0x0a. They are appended, hence the typed track stays in
    // front although a run starts before it.
    object.FillSubtreeWithBinaryTracks(16);
    std::vector<std::string> lines;
    for (CMixDescrNode* child = object.GetSubtree(false); child != nullptr; child = child->GetNext()) {
        lines.push_back(child->Print());
    }
    EXPECT_THAT(lines, ElementsAre("UI16TRK INT0004 (tlid=0 defm=66) 0004 01",
                                   "BINTRK BIN0000 (tlid=0 defm=66) 0000 0004",
                                   "BINTRK BIN0006 (tlid=0 defm=66) 0006 000a"));

    CMixDescrObject empty("E");
    empty.FillSubtreeWithBinaryTracks(16);
    ASSERT_EQ(empty.NumberOfChildren(), 1);
    EXPECT_EQ(empty.NthChild(0)->GetLength(), 16U);
    CMixDescrObject none("N");
    none.FillSubtreeWithBinaryTracks(0);
    EXPECT_EQ(none.NumberOfChildren(), 0);
    CMixDescrNode::DeleteTree(object.GetSubtree(true));
    CMixDescrNode::DeleteTree(empty.GetSubtree(true));
}

TEST_F(NodeTest, BinaryRunsSplitAsTheCutFalls)
{
    struct Case
    {
        std::uint32_t start, length, cut, cutLength;
        // True when the run dealt with the whole cut. A cut that reaches over an edge still takes
        // its share from the run but gives false, as the rest of it lies elsewhere.
        bool handled;
        std::uint32_t newStart, newLength;
        std::uint32_t tailStart, tailLength;  // the run left behind, length 0 for none
    };
    // Cutting 2 bytes at 0x10 out of 0x40 leaves a head of 0x10 bytes and a tail from 0x12 with
    // 0x40 - 0x12 = 0x2e. Cutting everything leaves an empty run at 0x40, not a deleted one. A cut
    // of length 0 splits the run in the middle but changes nothing at its start.
    const Case cases[] = {
        {0x00, 0x40, 0x10, 0x02, true, 0x00, 0x10, 0x12, 0x2e},
        {0x00, 0x40, 0x00, 0x02, true, 0x02, 0x3e, 0, 0},
        {0x00, 0x40, 0x3e, 0x02, true, 0x00, 0x3e, 0, 0},
        {0x00, 0x40, 0x00, 0x40, true, 0x40, 0x00, 0, 0},
        {0x00, 0x40, 0x40, 0x02, false, 0x00, 0x40, 0, 0},
        {0x00, 0x40, 0x3f, 0x03, false, 0x00, 0x3f, 0, 0},
        {0x10, 0x30, 0x0e, 0x04, false, 0x12, 0x2e, 0, 0},
        {0x00, 0x40, 0x20, 0x00, true, 0x00, 0x20, 0x20, 0x20},
        {0x00, 0x40, 0x00, 0x00, false, 0x00, 0x40, 0, 0},
    };
    for (const Case& c : cases) {
        CMixDescrTrackBinary run(c.start, c.length, "BIN");
        EXPECT_EQ(run.Split(c.cut, c.cutLength), c.handled) << c.cut << "+" << c.cutLength;
        EXPECT_EQ(run.GetOffset(), c.newStart);
        EXPECT_EQ(run.GetLength(), c.newLength);
        // The tail is a new node linked directly behind the run. The run has no parent here, so
        // the test has to delete it.
        CMixDescrNode* tail = run.GetNext();
        EXPECT_EQ(tail != nullptr, c.tailLength != 0);
        if (tail != nullptr) {
            EXPECT_EQ(tail->GetOffset(), c.tailStart);
            EXPECT_EQ(tail->GetLength(), c.tailLength);
            delete tail;
        }
    }
    CMixDescrTrackBinary named(0x12, 2, "BIN");
    // The name gets the offset as four hexadecimal digits, 0x12 as 0012.
    EXPECT_EQ(named.BuildName().GetName(), "BIN0012");
}

TEST_F(NodeTest, SixteenBitTracksInterpolateAndInvert)
{
    CMixDescrTrackUInt16 unsignedTrack(1, 0, 0, "U");
    const std::uint8_t low[] = {0xFF, 0xFF};
    const std::uint8_t high[] = {0x01, 0x00};
    // The bytes are the low end 65535 and the high end 1. The increment is 1 - 65535 = -65534,
    // which does not fit into 16 bits, so it has to be held in a wider type.
    unsignedTrack.Interpolate(low, high);
    EXPECT_EQ(unsignedTrack.Increment(), -65534);
    EXPECT_EQ(unsignedTrack.BeginValue(), 65535);

    CMixDescrTrackInt16 track(1, 0, 2, "S");
    track.Interpolate(std::int16_t{-32768}, std::int16_t{32767});
    EXPECT_EQ(track.Increment(), 65535);
    EXPECT_TRUE(track.Included());

    std::uint8_t state[4] = {};
    track.Interpolate(std::int16_t{100}, std::int16_t{300});
    // Writes the end value into the image at the track's offset 2 and returns it.
    EXPECT_EQ(track.Interpolate(state, nullptr), 300);
    EXPECT_EQ(track.ActualValue(state), 300);
    // Puts 123 into the image and turns the ramp round: it ran from 100 to 300, and now ends at
    // 100 with an increment of 100 - 300 = -200.
    track.Invert(state, 123);
    EXPECT_EQ(track.ActualValue(state), 123);
    EXPECT_EQ(track.EndValue(), 100);
    EXPECT_EQ(track.Increment(), -200);

    std::uint8_t copy[4] = {};
    // The result is the number of bytes copied, and -1 means no limit. With an image of 1 byte the
    // track at offset 2 lies outside and nothing is copied.
    EXPECT_EQ(track.CopyTrack(copy, state, -1), 2);
    EXPECT_EQ(track.CopyTrack(copy, state, 1), 0);
    CMixDescrTrackBoolean flag(1, 0, 0, "F");
    EXPECT_EQ(flag.CopyTrack(copy, state, -1), 0);
}

TEST_F(NodeTest, ModifyMergesBytesOrValuesByMode)
{
    const auto image = [](std::int16_t value) {
        std::array<std::uint8_t, 2> bytes{};
        std::memcpy(bytes.data(), &value, 2);
        return bytes;
    };
    const CMixDescrTrackInt16 track(1, 0, 0, "S");
    const auto before = image(10);
    const auto after = image(15);
    // The value changes from 10 to 15 while the destination holds 32765. Modes 0 and 3 put in 15
    // as a whole, 1 and 2 leave the destination, and 4 adds the difference: 32765 + 5 wraps to
    // -32766.
    const std::pair<std::uint8_t, std::int16_t> values[] = {
        {0, 15}, {1, 32765}, {2, 32765}, {3, 15}, {4, -32766}};
    for (const auto& [mode, expected] : values) {
        auto destination = image(32765);
        track.Modify(destination.data(), mode, before.data(), after.data());
        EXPECT_EQ(destination, image(expected)) << int{mode};
    }

    const CMixDescrTrackBinary bytes(0, 3, "B");
    const std::uint8_t oldImage[] = {1, 2, 3};
    const std::uint8_t newImage[] = {1, 9, 8};
    // Byte 0 is the same in both images, so 7 survives in every mode. Modes 0 and 1 take each byte
    // that changed. Mode 2 takes it just where the destination still has the old value, which
    // holds for the 2 but not for the last 7. Modes 3 and 4 change nothing in a binary track.
    const std::pair<std::uint8_t, std::array<std::uint8_t, 3>> merges[] = {
        {0, {7, 9, 8}}, {1, {7, 9, 8}}, {2, {7, 9, 7}}, {3, {7, 2, 7}}, {4, {7, 2, 7}}};
    for (const auto& [mode, expected] : merges) {
        std::array<std::uint8_t, 3> destination = {7, 2, 7};
        bytes.Modify(destination.data(), mode, oldImage, newImage);
        EXPECT_EQ(destination, expected) << int{mode};
    }
}

TEST_F(NodeTest, AModificationLeavesTracksBeyondAShorterImage)
{
    CMixDescrCdcoObject object({1, 2}, "CD01CO02");
    Leaf(&object, "A", 0, 2);
    Leaf(&object, "B", 2, 2);
    const std::uint8_t oldImage[2] = {1, 1};
    const std::uint8_t newImage[2] = {2, 2};
    std::uint8_t destination[4] = {1, 1, 7, 7};
    // The images are 2 bytes long, so B at offset 2 must be passed over: comparing it would read
    // behind both arrays.
    object.Modify(destination, ModifyMode::All, oldImage, newImage, 2);
    EXPECT_THAT(destination, ElementsAre(2, 2, 7, 7));
    CMixDescrNode::DeleteTree(object.GetSubtree(true));
}

TEST_F(NodeTest, CopyTracksTakesOneTimelineAndStaysInsideTheImage)
{
    CMixDescrCdcoObject object({1, 2}, "CD01CO02");
    Leaf(&object, "A", 0, 2)->SetTlid(4);
    Leaf(&object, "B", 2, 2)->SetTlid(5);
    Leaf(&object, "C", 4, 4)->SetTlid(4);
    const std::uint8_t source[6] = {1, 2, 3, 4, 5, 6};
    std::uint8_t destination[6] = {};
    // A and C belong to timeline 4, but C runs from 4 to 8 and the image ends at 6, so it is left
    // out entirely and 2 bytes are counted.
    EXPECT_EQ(object.CopyTracks(destination, source, 6, 4), 2);
    EXPECT_THAT(destination, ElementsAre(1, 2, 0, 0, 0, 0));
    EXPECT_EQ(object.CopyTracks(destination, source, 6, 9), 0);
    // With kAnyId all 6 bytes come over, also the bytes 4 and 5, which were left out with C above.
    EXPECT_EQ(object.CopyTracks(destination, source, 6, kAnyId), 6);
    EXPECT_THAT(destination, ElementsAre(1, 2, 3, 4, 5, 6));
    CMixDescrNode::DeleteTree(object.GetSubtree(true));
}

TEST_F(NodeTest, ReferencesCopyPrefixAndDereference)
{
    CMixDescrObject target("X");
    Leaf(&target, "X1");
    Leaf(&target, "X2");

    CMixDescrReference unlinked("U");
    // Without a target there is nothing to replace the reference by, so it gives itself back, and
    // its path is null even after a prefix was set.
    EXPECT_EQ(unlinked.Dereference(nullptr), &unlinked);
    EXPECT_TRUE(CMixDescrNode::IsReference(&unlinked));
    unlinked.Prefix("A");
    EXPECT_EQ(unlinked.Print(), "REF A U (tlid=0 defm=66)");
    EXPECT_EQ(unlinked.GetPath(), nullptr);

    // The count goes down by one for each reference destroyed, so it is compared with its value
    // from before.
    const int destroyed = CMixDescrReference::Destroyed();
    CMixDescrObject parent("P");
    auto* reference = new CMixDescrReference(&target, nullptr);
    parent.AppendToSubtree(reference);
    EXPECT_EQ(reference->GetName(), "X");
    EXPECT_STREQ(reference->GetPath(), "X");
    reference->Prefix("A");
    EXPECT_STREQ(reference->GetPath(), "A/X");
    // The single child of a reference is its target, not the children of the target.
    EXPECT_EQ(reference->NthChild(0), &target);
    EXPECT_EQ(reference->Child(target.TrackId()), &target);

    // The reference is replaced in its parent by a copy of the target and is deleted, so it must
    // not be used from here on. The children of the copy are references again, and their paths
    // continue the prefixed one: A/X becomes A/X/X1.
    CMixDescrNode* copy = reference->Dereference(&parent);
    EXPECT_EQ(CMixDescrReference::Destroyed(), destroyed - 1);
    EXPECT_EQ(parent.NthChild(0), copy);
    EXPECT_EQ(copy->NumberOfChildren(), 2);
    auto* first = dynamic_cast<CMixDescrReference*>(copy->NthChild(0));
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->GetPath(), "A/X/X1");
    EXPECT_EQ(**first, target.NthChild(0));
    CMixDescrNode::DeleteTree(parent.GetSubtree(true));
    CMixDescrNode::DeleteTree(target.GetSubtree(true));
}

TEST_F(NodeTest, TrackCopyCopiesObjectsAndMakesTracksReferences)
{
    CMixDescrObject source("S");
    CMixDescrObject* inner = Object(&source, "I");
    Leaf(inner, "T1");
    Leaf(&source, "T2");
    // Objects are copied at every level and just the tracks become references, so the copy can be
    // rearranged without touching the source.
    CMixDescrNode* copy = source.TrackCopy();
    ASSERT_EQ(copy->NumberOfChildren(), 2);
    EXPECT_EQ(copy->NthChild(0)->TrackType(), MixDescrTrackType::Object);
    EXPECT_EQ(copy->NthChild(0)->NthChild(0)->TrackType(), MixDescrTrackType::Reference);
    EXPECT_EQ(**copy->NthChild(1), source.NthChild(1));

    CMixDescrNode* duplicate = source.Duplicate();
    EXPECT_EQ(**duplicate->NthChild(0), inner);
    EXPECT_EQ(duplicate->NthChild(0)->GetName(), "I");
    CMixDescrNode::DeleteTree(copy);
    CMixDescrNode::DeleteTree(duplicate);
    CMixDescrNode::DeleteTree(source.GetSubtree(true));
}

}  // namespace
}  // namespace mixer::test
