// The index of the track searches must answer as the search does after every change of the trees: what it
// follows and what makes it go.
#include "mixer/recall/mix_description/tree/track_id_index.h"
#include "tree_fixture.h"

#include <functional>
#include <string>
#include <vector>

namespace mixer::test {
namespace {

// Checks CMixDescrNode::FindTrack against a plain cursor search while an index is kept for the
// root both start from. The fixture builds BANK, LATE, EDIT and AWAY, joins the first two to EDIT
// by references, and calls Keep for EDIT last, when the trees stand. The tests then change the
// trees and call ExpectSearchesAgree, which compares both cursors for the nodes of all four. The
// kept indexes are static state, so SetUp and TearDown both clear them.
class TrackIdIndexTest : public MixDescrTest
{
protected:
    void SetUp() override
    {
        MixDescrTest::SetUp();
        CTrackIdIndexes::Clear();
        bank = Own(new CMixDescrObject("BANK"));
        a = Object(bank, "A");
        a1 = Leaf(a, "A1", 0);
        a2 = Leaf(a, "A2", 1);
        b = Object(bank, "B");
        b1 = Leaf(b, "B1", 2);
        late = Own(new CMixDescrObject("LATE"));
        lateLeaf = Leaf(late, "L1", 3);
        edit = Own(new CMixDescrObject("EDIT"));
        // The order below EDIT decides the answers: BANK comes first, so A1 is found through this
        // reference and not through R1 in GROUP, and L1 only at the end through LATE.
        edit->AppendToSubtree(new CMixDescrReference(bank, "BANK"));
        group = Object(edit, "GROUP");
        group->AppendToSubtree(new CMixDescrReference(a1, "R1"));
        group->AppendToSubtree(new CMixDescrReference(b, "RB"));
        other = Object(edit, "OTHER");
        edit->AppendToSubtree(new CMixDescrReference(late, "LATE"));
        // No reference leads here at first, so a search from EDIT for W1 must come back empty
        // until a test links it in.
        unreached = Own(new CMixDescrObject("AWAY"));
        Leaf(unreached, "W1", 4);
        CTrackIdIndexes::Keep(edit);
    }
    void TearDown() override
    {
        CTrackIdIndexes::Clear();
        MixDescrTest::TearDown();
    }

    // The search without any index: the first place in preorder, every reference followed, each node
    // looked below once.
    static CMixDescrPtr Searched(CMixDescrNode* root, std::uint32_t id)
    {
        CMixDescrPtr cursor(1);
        cursor.Down(root);
        cursor.FollowReferences().StopAtReferences().VisitAll();
        cursor.Search([id](CMixDescrPtr& at) {
            return (*at)->TrackId(id) ? CMixDescrPtr::Verdict::Found : CMixDescrPtr::Verdict::GoOn;
        });
        return cursor;
    }

    // Every node of every tree of the test, found from the edit's root as the search finds i
    void ExpectSearchesAgree(const std::string& step)
    {
        // Collected anew at each call, since the steps add, move and delete nodes; a list from an
        // earlier step could hold freed ones.
        std::vector<CMixDescrNode*> nodes;
        for (CMixDescrNode* root : {bank, late, edit, unreached}) {
            const std::vector<CMixDescrNode*> owned = CMixDescrNode::OwnedSubtree(root);
            nodes.insert(nodes.end(), owned.begin(), owned.end());
        }
        for (const CMixDescrNode* node : nodes) {
            const CMixDescrPtr found = CMixDescrNode::FindTrack(edit, node->TrackId(), kAnyId);
            const CMixDescrPtr expected = Searched(edit, node->TrackId());
            // The whole path is compared because one node can be reached in several ways: A1
            // through R1 instead of BANK would be the right node in the wrong place.
            EXPECT_EQ(found.Path(), expected.Path()) << step << ": " << node->GetName();
            EXPECT_EQ(found.Level(), expected.Level()) << step << ": " << node->GetName();
            EXPECT_EQ(found.GetOffset(), expected.GetOffset()) << step << ": " << node->GetName();
            EXPECT_EQ(found.GetCdco(), expected.GetCdco()) << step << ": " << node->GetName();
        }
        EXPECT_EQ(*CMixDescrNode::FindTrack(edit, 0x7FFFFFF0, kAnyId), nullptr) << step;
    }

    // These pointers own nothing: the roots are deleted through Own, other nodes with their trees.
    // A test that deletes a node must not use its pointer again.
    CMixDescrObject* bank = nullptr;
    CMixDescrObject* a = nullptr;
    CMixDescrNode* a1 = nullptr;
    CMixDescrNode* a2 = nullptr;
    CMixDescrObject* b = nullptr;
    CMixDescrNode* b1 = nullptr;
    CMixDescrObject* late = nullptr;
    CMixDescrNode* lateLeaf = nullptr;
    CMixDescrObject* edit = nullptr;
    CMixDescrObject* group = nullptr;
    CMixDescrObject* other = nullptr;
    CMixDescrObject* unreached = nullptr;
};

TEST_F(TrackIdIndexTest, AppendsMovesAndRelinksOfReferencesKeepTheIndexRight)
{
    ASSERT_EQ(CTrackIdIndexes::Kept(), 1);
    ExpectSearchesAgree("built");

    // A2 is already met through BANK, so it keeps its place and only the reference itself is a new
    // find.
    auto* added = new CMixDescrReference(a2, "ADDED");
    group->AppendToSubtree(added);
    ExpectSearchesAgree("a reference appended");
    auto* copy = new CMixDescrReference(b1, "COPY");
    edit->AppendToSubtree(copy);
    ExpectSearchesAgree("a reference appended to the root");

    ASSERT_NE(group->RemoveFromSubtree(added), nullptr);
    ExpectSearchesAgree("a reference taken out");
    // RemoveFromSubtree left the reference to the caller; appending it here gives it an owner
    // again, so it needs no Own.
    other->AppendToSubtree(added);
    ExpectSearchesAgree("the reference moved");

    copy->Unlink();
    ExpectSearchesAgree("a reference unlinked");
    copy->Link(a1, "/BANK/A/A1");
    ExpectSearchesAgree("a reference linked again");
    EXPECT_EQ(CTrackIdIndexes::Kept(), 1) << "none of these changes needed a new index";

    // Comes after the count above, which therefore says nothing about a deletion.
    CMixDescrNode::DeleteTree(other->RemoveFromSubtree(added));
    ExpectSearchesAgree("a reference deleted");
}

// Taking out a big group lets the whole index go, and what it held waits to be freed by the caller once the
// lock is free; a small group is followed, and nothing waits.
TEST_F(TrackIdIndexTest, ABigGroupTakenOutLetsTheIndexGoToBeFreedLater)
{
    CMixDescrObject* big = Object(edit, "BIG");
    // 300 references here against two in GROUP put the removals below on either side of the size
    // at which an index is let go.
    for (int n = 0; n < 300; ++n) {
        big->AppendToSubtree(new CMixDescrReference(a2, nullptr));
    }
    // Taken anew with BIG in place, the index does not depend on how the 300 appends were
    // followed.
    CTrackIdIndexes::Clear();
    CTrackIdIndexes::Keep(edit);
    ASSERT_EQ(CTrackIdIndexes::Kept(), 1);
    EXPECT_TRUE(CTrackIdIndexes::TakeDropped().empty());

    Own(edit->RemoveFromSubtree(big));
    EXPECT_EQ(CTrackIdIndexes::Kept(), 0) << "the index went";
    EXPECT_EQ(CTrackIdIndexes::TakeDropped().size(), 1u) << "what it held waits for the caller";
    EXPECT_TRUE(CTrackIdIndexes::TakeDropped().empty()) << "and is handed over once";
    ExpectSearchesAgree("a big group taken out");

    CTrackIdIndexes::Keep(edit);
    Own(edit->RemoveFromSubtree(group));
    EXPECT_EQ(CTrackIdIndexes::Kept(), 1) << "a small group is followed";
    EXPECT_TRUE(CTrackIdIndexes::TakeDropped().empty());
    ExpectSearchesAgree("a small group taken out");
}

// Each change moves what the search finds below the changed node or its target: an index that stayed as it
// was would answer with the old place, or with a node that is gone.
TEST_F(TrackIdIndexTest, ChangesThatMoveOtherNodesAreFollowed)
{
    struct Case
    {
        const char* change;
        std::function<void()> apply;
    };
    // The cases run in this order on the same trees and build on each other: COPY is added by one
    // and taken out by the next. Moving or dropping a case changes what later ones test.
    const std::vector<Case> cases{
        {"a reference to a node that the search meets later now meets it first",
         [this] { group->AppendToSubtree(new CMixDescrReference(lateLeaf, "EARLY")); }},
        {"a reference to a node out of reach brings it in",
         [this] { other->AppendToSubtree(new CMixDescrReference(unreached->GetSubtree(false), "FAR")); }},
        {"an object with children appended",
         [this] {
             CMixDescrObject* inner = Object(other, "INNER");
             Leaf(inner, "I1", 5);
         }},
        {"a copy of a group appended behind everything, with a reference into a tree out of reach",
         [this] {
             CMixDescrObject* copy = Object(edit, "COPY");
             copy->AppendToSubtree(new CMixDescrReference(a2, "R2"));
             copy->AppendToSubtree(new CMixDescrReference(unreached, "FAR"));
             Leaf(Object(copy, "INNER"), "I2", 6);
         }},
        {"a group taken out with its references",
         [this] { Own(edit->RemoveFromSubtree(edit->GetSubtree("COPY"))); }},
        {"a group taken out whose list another object shows further on",
         [this] {
             // SHOWS shares GROUP's list but stands behind LATE, so L1, found through EARLY in
             // GROUP until now, moves back to the reference to LATE. Own keeps GROUP alive, and
             // later cases change the shared list through it.
             edit->AppendToSubtree(new CMixDescrObject("SHOWS", *group));
             Own(edit->RemoveFromSubtree(group));
         }},
        {"a node that a reference stands for taken out of its list",
         [this] { Own(a->RemoveFromSubtree(a1)); }},
        {"a reference that the search went through taken out",
         [this] { Own(edit->RemoveFromSubtree(edit->GetSubtree(false))); }},
        {"a reference that led into a tree relinked elsewhere",
         [this] { static_cast<CMixDescrReference*>(group->NthChild(1))->Link(unreached, "/AWAY"); }},
        {"a list shown by a second object",
         [this] {
             // The reference to BANK is gone by now, so the first child of EDIT is OTHER. SHOWS
             // enters the list through that sibling, not through AppendToSubtree on EDIT.
             auto* shows = new CMixDescrObject("SHOWS", *group);
             edit->GetSubtree(false)->LinkBehind(*shows);
             group->AppendToSubtree(new CMixDescrReference(b1, "SHOWN"));
         }},
        {"a shared list at its start", [this] { Own(group->RemoveFromSubtree(group->GetSubtree(false))); }},
        {"a leaf renamed and a node deleted",
         [this] {
             // References into B1, such as SHOWN, are unlinked while it still exists, so that none
             // keeps a freed target.
             b1->SetName("RENAMED");
             CMixDescrNode::UnlinkReferencesInto(b1);
             CMixDescrNode::DeleteTree(b->RemoveFromSubtree(b1));
             b1 = nullptr;
         }},
    };
    for (const Case& each : cases) {
        // Each change starts from a fresh index of the trees as the changes before left them.
        CTrackIdIndexes::Clear();
        CTrackIdIndexes::Keep(edit);
        // A failure here points to the fresh index, one after the change to how the change was
        // followed.
        ExpectSearchesAgree(std::string("before: ") + each.change);
        each.apply();
        ExpectSearchesAgree(each.change);
    }
}

}  // namespace
}  // namespace mixer::test
