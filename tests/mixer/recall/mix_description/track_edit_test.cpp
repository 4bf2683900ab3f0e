/*
 * Runs the static edit operations of CMixDescrNode on two small catalogued trees and checks the
 * nodes together with the answers sent to a responder. The operations take ids of a tree and of a
 * track in it, and a track may also be found through a reference into another tree. A responder
 * that records its calls stands in for the editor and is emptied between steps by assigning a new
 * one. The last tests cover the data subscriptions: how a window grows, how the registry adds and
 * drops entries, and which changes mark them.
 */
#include "mixer/recall/edit_lists/advanced_timeline.h"
#include "mixer/recall/edit_lists/editor/atl_edit_responder.h"
#include "mixer/recall/mix_description/tree/track_data_subscription.h"
#include "mixer/recall/sequences/tracks/track_data_response.h"
#include "tree_fixture.h"

#include <gmock/gmock.h>

#include <cstring>

namespace mixer::test {
namespace {

using testing::ElementsAre;

// Keeps what the operations answer, as a line each.
class Answers : public CAtlEditResponder
{
public:
    // Track names and errors share this list, so it also shows the order in which they came.
    std::vector<std::string> lines;
    std::vector<CTrackResponse> tracks;
    std::vector<CAtlError> errors;
    // When false, _Subscribe refuses and the registry keeps no subscription.
    bool giveAddress = true;
    bool acceptFeedback = true;
    // Counts just the calls that bring an address, whatever acceptFeedback makes them return.
    int feedbacks = 0;

protected:
    void _TrackResponse(const CTrackResponse& answer) override
    {
        tracks.push_back(answer);
        lines.push_back(std::string(answer.Name()));
    }
    void _AtlError(const CAtlError& answer) override
    {
        errors.push_back(answer);
        lines.push_back("error " + std::to_string(answer.code));
    }
    void _TrackDataResponse(const CTrackDataResponseMsg&) override {}
    void _TrackObjectDetailsResponse(const CTrackDataResponseMsg&) override {}
    void _AtlCursor(const CAtlCursor&) override {}
    void _AtlEditResponse(const CAtlEditResponse&) override {}
    bool _Subscribe(std::uint8_t* address, int length) override
    {
        // The address is the caller's buffer of the given length. It is filled with 7 so that a
        // granted subscription has one to send back later.
        if (giveAddress) {
            std::memset(address, 7, static_cast<std::size_t>(length));
        }
        return giveAddress;
    }
    bool _Feedback(std::uint8_t* address, int) override
    {
        feedbacks += address != nullptr ? 1 : 0;
        return acceptFeedback;
    }
};

class TrackEditTest : public MixDescrTest
{
protected:
    // Tree T (tracks A with A1, A2, and B) and bank tree X (X1), which T refers to through R.
    void SetUp() override
    {
        MixDescrTest::SetUp();
        tree = Own(new CMixDescrObject("T"));
        a = Object(tree, "A");
        a1 = Leaf(a, "A1");
        Leaf(a, "A2");
        b = Leaf(tree, "B");
        bank = Own(new CMixDescrObject("X"));
        x1 = Leaf(bank, "X1");
        // The reference has a name of its own, R, while a walk through it shows its target X. The
        // tree holds it as its third child, behind A and B.
        reference = new CMixDescrReference(bank, "R");
        tree->AppendToSubtree(reference);
        // The operations below get ids instead of pointers, and the tree is looked up by its id in
        // the catalog, so both trees have to be entered before a test starts.
        CMixDescrNode::CatalogTree(tree);
        CMixDescrNode::CatalogTree(bank);
    }

    std::uint32_t T() const { return tree->TrackId(); }

    CMixDescrObject* tree = nullptr;
    CMixDescrObject* a = nullptr;
    CMixDescrNode* a1 = nullptr;
    CMixDescrNode* b = nullptr;
    CMixDescrObject* bank = nullptr;
    CMixDescrNode* x1 = nullptr;
    CMixDescrReference* reference = nullptr;
    Answers answers;
};

TEST_F(TrackEditTest, RequestsListRootsChildrenAndParents)
{
    // Without a tree id the request lists the roots, and a root reports kAnyId as its parent.
    CMixDescrNode::TrackRequest(kAnyId, kAnyId, kAnyId, &answers);
    EXPECT_THAT(answers.lines, ElementsAre("T", "X"));
    EXPECT_EQ(answers.tracks[0].parentId, kAnyId);

    answers = {};
    CMixDescrNode::TrackRequest(T(), a->TrackId(), kAnyId, &answers);
    EXPECT_THAT(answers.lines, ElementsAre("A1", "A2"));
    EXPECT_EQ(answers.tracks[0].parentId, a->TrackId());
    // 0xFFFF marks a track that cannot have children, as opposed to 0 for an object that has none
    // yet.
    EXPECT_EQ(answers.tracks[0].childCount, 0xFFFF);

    answers = {};
    CMixDescrNode::TrackParentRequest(T(), a1->TrackId(), &answers);
    ASSERT_EQ(answers.tracks.size(), 1U);
    EXPECT_EQ(answers.tracks[0].parentId, a->TrackId());
    EXPECT_EQ(answers.tracks[0].options, 0x66);

    answers = {};
    // X1 is found from T through the reference R, and the answer then carries the TimelineEdit
    // option.
    CMixDescrNode::TrackParentRequest(T(), x1->TrackId(), &answers);
    ASSERT_EQ(answers.tracks.size(), 1U);
    EXPECT_EQ(answers.tracks[0].options & MixDescrOption::TimelineEdit, MixDescrOption::TimelineEdit);

    answers = {};
    // Below a reference the request lists its target as the single child.
    CMixDescrNode::TrackRequest(T(), reference->TrackId(), kAnyId, &answers);
    EXPECT_THAT(answers.lines, ElementsAre("X"));

    answers = {};
    CMixDescrNode::TrackParentRequest(T(), T(), &answers);
    ASSERT_EQ(answers.tracks.size(), 1U);
    EXPECT_EQ(answers.tracks[0].parentId, kAnyId);
}

TEST_F(TrackEditTest, RequestErrorsSayWhatIsMissing)
{
    struct Case
    {
        std::uint32_t tree, parent, track;
        std::uint32_t code;
    };
    // The ids are checked from the outside in: a tree that is not known, a parent that is not in
    // the tree, and B, which is found but is a track and has no children to list.
    const Case cases[] = {
        {0x4242, kAnyId, kAnyId, AtlErrorCode::NoTimeline},
        {T(), 0x4242, kAnyId, AtlErrorCode::NoTrack},
        {T(), b->TrackId(), kAnyId, AtlErrorCode::NoChildren},
    };
    for (const Case& c : cases) {
        answers = {};
        CMixDescrNode::TrackRequest(c.tree, c.parent, c.track, &answers);
        ASSERT_EQ(answers.errors.size(), 1U);
        EXPECT_EQ(answers.errors[0].code, c.code);
        EXPECT_TRUE(answers.tracks.empty());
    }
    answers = {};
    // Without a tree there is no place to look for the parent, and the request ends with neither a
    // track nor an error.
    CMixDescrNode::TrackRequest(kAnyId, 0x4242, kAnyId, &answers);
    EXPECT_TRUE(answers.lines.empty());
}

TEST_F(TrackEditTest, OptionsAndNamesChangeAndReportUpwards)
{
    // The mask 0xFFFF with the value 0 clears every option. The change can alter the sums of the
    // objects above, so the answers go from the track up to the root.
    CMixDescrNode::TrackOptionsSet(T(), a1->TrackId(), 0xFFFF, 0, &answers);
    EXPECT_EQ(a1->DefineMemo(), 0x00);
    EXPECT_THAT(answers.lines, ElementsAre("A1", "A", "T"));
    // A2 still has 0x66. Some child therefore has the low bits 0x06, but no high bit is shared by
    // both, so 0x66 falls to 0x06.
    EXPECT_EQ(a->DefineMemo(), 0x06);

    answers = {};
    CMixDescrNode::TrackNameSet(T(), b->TrackId(), "ABCDEFGHIJKL", &answers);
    EXPECT_THAT(answers.lines, ElementsAre("ABCDEFGH"));
}

// A fixed node keeps its name, found directly or through a reference; giving it the name it has changes
// nothing.
TEST_F(TrackEditTest, AFixedNodeKeepsItsName)
{
    x1->SetFixed();
    // Looked up from T the track is reached through R, from the bank directly; the refusal must
    // not depend on the way.
    for (const std::uint32_t in : {T(), bank->TrackId()}) {
        answers = {};
        CMixDescrNode::TrackNameSet(in, x1->TrackId(), "OTHER", &answers);
        ASSERT_EQ(answers.errors.size(), 1U) << in;
        EXPECT_EQ(answers.errors[0].code, AtlErrorCode::RemoveRefused);
        // The error names the refused track in b, and a refused rename has the same code as a
        // refused delete.
        EXPECT_EQ(answers.errors[0].b, x1->TrackId());
        EXPECT_TRUE(answers.tracks.empty());
        EXPECT_EQ(x1->GetName(), "X1");
    }
    answers = {};
    CMixDescrNode::TrackNameSet(T(), x1->TrackId(), "X1", &answers);
    EXPECT_THAT(answers.lines, ElementsAre("X1"));
    answers = {};
    CMixDescrNode::TrackNameSet(T(), a1->TrackId(), "OTHER", &answers);
    EXPECT_THAT(answers.lines, ElementsAre("OTHER"));
}

TEST_F(TrackEditTest, ChildrenAreAddedAsObjectsReferencesOrShares)
{
    // Without a tree and a parent the new object becomes a root of its own: the tree id in the
    // answer is its own id. The test takes it over, since no parent holds it.
    CMixDescrNode::TrackAddChild(kAnyId, kAnyId, "NEW", kAnyId, kAnyId, 0, &answers);
    ASSERT_EQ(answers.tracks.size(), 1U);
    CMixDescrNode* made = CMixDescrNode::FindTree(answers.tracks[0].trackId);
    ASSERT_NE(made, nullptr);
    Own(made);
    EXPECT_EQ(answers.tracks[0].treeId, made->TrackId());
    EXPECT_EQ(answers.tracks[0].childCount, 0);

    answers = {};
    // A source tree and track with a last argument of 0 make a reference to that track.
    CMixDescrNode::TrackAddChild(T(), a->TrackId(), "REF", bank->TrackId(), x1->TrackId(), 0, &answers);
    ASSERT_EQ(a->NumberOfChildren(), 3);
    EXPECT_EQ(**a->NthChild(2), x1);

    answers = {};
    // B is a track and can hold nothing, so the child is refused.
    CMixDescrNode::TrackAddChild(T(), b->TrackId(), "NO", kAnyId, kAnyId, 0, &answers);
    ASSERT_EQ(answers.errors.size(), 1U);
    EXPECT_EQ(answers.errors[0].code, AtlErrorCode::AddRefused);

    answers = {};
    // The last argument 1 asks for a share of the source's children. R is a reference and not an
    // object with a list to share, so it counts as not found and its id comes back in b.
    CMixDescrNode::TrackAddChild(T(), a->TrackId(), "SH", T(), reference->TrackId(), 1, &answers);
    ASSERT_EQ(answers.errors.size(), 1U);
    EXPECT_EQ(answers.errors[0].code, AtlErrorCode::NoTrack);
    EXPECT_EQ(answers.errors[0].b, reference->TrackId());
}

TEST_F(TrackEditTest, AReferenceBelowItsOwnTargetIsRefused)
{
    // A reference to A below A would make each walk through it come back to A without end.
    CMixDescrNode::TrackAddChild(T(), a->TrackId(), "LOOP", T(), a->TrackId(), 0, &answers);
    ASSERT_EQ(answers.errors.size(), 1U);
    EXPECT_EQ(answers.errors[0].code, AtlErrorCode::AddRefused);
    EXPECT_EQ(a->NumberOfChildren(), 2);

    answers = {};
    // R points to X, so a copy of it below X would close the same kind of loop, this time across
    // two trees.
    CMixDescrNode::TrackCopy(T(), reference->TrackId(), bank->TrackId(), bank->TrackId(), &answers);
    ASSERT_EQ(answers.errors.size(), 1U);
    EXPECT_EQ(answers.errors[0].code, AtlErrorCode::AddRefused);
    EXPECT_EQ(bank->NumberOfChildren(), 1);

    answers = {};
    // A1 lies below A, so A would end up inside itself. The refusal comes after A was taken out,
    // which is why it has to be put back.
    CMixDescrNode::TrackMove(T(), a->TrackId(), T(), a1->TrackId(), &answers);
    ASSERT_EQ(answers.errors.size(), 1U);
    EXPECT_EQ(answers.errors[0].code, AtlErrorCode::AddRefused);
    EXPECT_EQ(tree->NthChild(2), a);  // back at the end of its parent
}

// A reference to a track that has siblings behind it stands for that track alone: a walk through it goes on
// behind the reference, so a reference to a track placed after it in the same tree and a copy of the tree
// into that track leave every request answered.
TEST_F(TrackEditTest, AReferenceToATrackWithSiblingsBehindItIsWalkedThroughOnce)
{
    CMixDescrNode::TrackAddChild(T(), T(), "C", kAnyId, kAnyId, 0, &answers);
    CMixDescrNode::TrackAddChild(T(), T(), "RA", T(), a->TrackId(), 0, &answers);
    ASSERT_TRUE(answers.errors.empty());
    ASSERT_EQ(tree->NumberOfChildren(), 5);
    auto* c = static_cast<CMixDescrObject*>(tree->NthChild(3));
    // References show their target here: R appears as X with X1, and RA as A with A1 and A2.
    // Behind the target the walk must not go on to its sibling B, which would lead to RA again.
    EXPECT_THAT(Walk(CMixDescrPtr(tree, 1)),
                ElementsAre("T", "A", "A1", "A2", "B", "X", "X1", "C", "A", "A1", "A2"));

    answers = {};
    CMixDescrNode::TrackCopy(T(), T(), T(), c->TrackId(), &answers);
    ASSERT_TRUE(answers.errors.empty());
    ASSERT_EQ(c->NumberOfChildren(), 1);
    answers = {};
    // An id that no track has forces the search through the whole tree, so it answers just when
    // every way through the references ends.
    CMixDescrNode::TrackRequest(T(), 0x4242, kAnyId, &answers);
    ASSERT_EQ(answers.errors.size(), 1U);
    EXPECT_EQ(answers.errors[0].code, AtlErrorCode::NoTrack);
    answers = {};
    // The copy holds the five children T had when it was made, C among them, and not a copy of the
    // copy. A listing gives references by their own names, R and RA.
    CMixDescrNode::TrackRequest(T(), c->NthChild(0)->TrackId(), kAnyId, &answers);
    EXPECT_THAT(answers.lines, ElementsAre("A", "B", "R", "C", "RA"));
}

// A request for a track's parent, or for a track that no tree holds, looks below the nodes that many
// references share once: the editor's request for a parent held the panel for minutes after tracks had been
// moved and copied between trees. The parent is the one of the first path to the track.
TEST_F(TrackEditTest, RequestsLookBelowNodesSharedByManyReferencesOnce)
{
    constexpr int kLayers = 17;
    int walked = 0;
    const std::vector<CMixDescrObject*> layers = SharedLayers(a, kLayers, walked);
    CMixDescrNode* bottom = Leaf(layers.back(), "BOTTOM");
    // Appended to A after the shared layers, so the search has to pass all of them before it gets
    // here.
    CMixDescrNode* behind = Leaf(a, "BEHIND");
    // For 17 layers this is 2 * (3 * 17 + 12) = 126 steps. The bound grows with the number of
    // layers, while a search that went below a shared node again for each path to it would grow
    // with the number of paths.
    const int bound = 2 * (3 * kLayers + 12);

    // Set back to 0 so that the building of the layers does not count against the bound.
    walked = 0;
    CMixDescrNode::TrackParentRequest(T(), behind->TrackId(), &answers);
    EXPECT_LE(walked, bound);
    ASSERT_EQ(answers.tracks.size(), 1U);
    EXPECT_EQ(answers.tracks[0].parentId, a->TrackId());

    answers = {};
    // The bottom track is reached through references on every path, so the answer has the layer
    // that holds it as parent and the TimelineEdit option set.
    CMixDescrNode::TrackParentRequest(T(), bottom->TrackId(), &answers);
    ASSERT_EQ(answers.tracks.size(), 1U);
    EXPECT_EQ(answers.tracks[0].parentId, layers.back()->TrackId());
    EXPECT_EQ(answers.tracks[0].options & MixDescrOption::TimelineEdit, MixDescrOption::TimelineEdit);

    answers = {};
    walked = 0;
    // No tree has this id, so no early hit can cut the search short and the bound is tested at its
    // worst.
    CMixDescrNode::TrackRequest(T(), 0x7FFF0000, kAnyId, &answers);
    EXPECT_LE(walked, bound);
    ASSERT_EQ(answers.errors.size(), 1U);
    EXPECT_EQ(answers.errors[0].code, AtlErrorCode::NoTrack);
}

// An object that shows another's children shows whatever is appended to them: below the object whose
// children it shows, or with that object moved below it, it would hold itself.
TEST_F(TrackEditTest, ASharerBelowTheChildrenItShowsIsRefused)
{
    CMixDescrNode::TrackAddChild(T(), a->TrackId(), "SH", T(), a->TrackId(), 1, &answers);
    ASSERT_EQ(answers.errors.size(), 1U);
    EXPECT_EQ(answers.errors[0].code, AtlErrorCode::AddRefused);
    EXPECT_EQ(a->NumberOfChildren(), 2);

    answers = {};
    // Both sharers lie below X and show the list of A, so a node put below either of them lands
    // among A's own children.
    CMixDescrNode::TrackAddChild(bank->TrackId(), bank->TrackId(), "SH1", T(), a->TrackId(), 1, &answers);
    CMixDescrNode::TrackAddChild(bank->TrackId(), bank->TrackId(), "SH2", T(), a->TrackId(), 1, &answers);
    ASSERT_TRUE(answers.errors.empty());
    ASSERT_EQ(bank->NumberOfChildren(), 3);
    CMixDescrNode* first = bank->NthChild(1);
    CMixDescrNode* second = bank->NthChild(2);
    struct Case
    {
        CMixDescrNode* moved;
        CMixDescrNode* onto;
    };
    // A below SH1 would be a child of its own list. SH1 below SH2 would join the list that SH1
    // itself shows. Both are found from T, the sharers by way of R.
    for (const Case& c : {Case{a, first}, Case{first, second}}) {
        answers = {};
        CMixDescrNode::TrackMove(T(), c.moved->TrackId(), T(), c.onto->TrackId(), &answers);
        ASSERT_EQ(answers.errors.size(), 1U) << c.moved->GetName();
        EXPECT_EQ(answers.errors[0].code, AtlErrorCode::AddRefused);
    }
    // Each refused track is back at the end of its parent.
    EXPECT_EQ(tree->NthChild(2), a);
    // SH1 was taken out and appended again, so the order is now X1, SH2, SH1.
    EXPECT_EQ(bank->NthChild(2), first);
    EXPECT_EQ(first->NumberOfChildren(), 2);

    // What stays is a tree that every walk gets through.
    answers = {};
    // The answers stop at the root of the bank: T refers to X through R but gets no line.
    CMixDescrNode::TrackOptionsSet(bank->TrackId(), second->TrackId(), 0xFFFF, 0, &answers);
    EXPECT_THAT(answers.lines, ElementsAre("SH2", "X"));
    EXPECT_THAT(Walk(CMixDescrPtr(bank, 1)), ElementsAre("X", "X1", "SH2", "A1", "A2", "SH1", "A1", "A2"));
}

TEST_F(TrackEditTest, DeletesKeepRootsTargetsAndFixedNodes)
{
    struct Case
    {
        std::uint32_t track;
        std::uint32_t code;
    };
    x1->SetFixed();
    // A root has no parent to be taken from. X is found from T as the target of R and cannot be
    // deleted through that reference, and X1 is refused because it is fixed.
    for (const Case& c :
         {Case{T(), AtlErrorCode::NoParent}, Case{bank->TrackId(), AtlErrorCode::RemoveRefused},
          Case{x1->TrackId(), AtlErrorCode::RemoveRefused}}) {
        answers = {};
        CMixDescrNode::TrackDelete(T(), c.track, &answers);
        ASSERT_EQ(answers.errors.size(), 1U) << c.track;
        EXPECT_EQ(answers.errors[0].code, c.code);
    }

    answers = {};
    CMixDescrNode::TrackDelete(T(), a->TrackId(), &answers);
    // The deleted track can no longer answer, so the one line is from its parent. B and R are
    // left.
    EXPECT_THAT(answers.lines, ElementsAre("T"));
    EXPECT_EQ(tree->NumberOfChildren(), 2);
}

TEST_F(TrackEditTest, DeletingATargetUnlinksTheReferencesToIt)
{
    CMixDescrObject* other = Own(new CMixDescrObject("O"));
    auto* toB = new CMixDescrReference(b, nullptr);
    other->AppendToSubtree(toB);
    CMixDescrNode::CatalogTree(other);
    CMixDescrNode::TrackDelete(T(), b->TrackId(), &answers);
    // The reference itself stays in its tree with no target, so that it does not point to a freed
    // node.
    EXPECT_EQ(**toB, nullptr);
}

TEST_F(TrackEditTest, DeletingASharedObjectLeavesItsSharerEmpty)
{
    CMixDescrNode::TrackAddChild(bank->TrackId(), bank->TrackId(), "SH", T(), a->TrackId(), 1, &answers);
    ASSERT_EQ(bank->NumberOfChildren(), 2);
    CMixDescrNode* sharer = bank->NthChild(1);
    EXPECT_EQ(sharer->NumberOfChildren(), 2);
    // A owns the list that SH shows. With A the children are freed, and the sharer must then show
    // an empty list rather than the old pointers.
    CMixDescrNode::TrackDelete(T(), a->TrackId(), &answers);
    EXPECT_EQ(sharer->NumberOfChildren(), 0);
}

// Sharing a sharer shares what it shows, the children of the object it shares: one list below all three,
// which stays below the second sharer when the first goes, and leaves both once its owner goes.
TEST_F(TrackEditTest, ASharerOfASharerShowsTheSharedChildren)
{
    CMixDescrNode::TrackAddChild(bank->TrackId(), bank->TrackId(), "SH1", T(), a->TrackId(), 1, &answers);
    ASSERT_EQ(bank->NumberOfChildren(), 2);
    CMixDescrNode* first = bank->NthChild(1);
    answers = {};
    // The source is itself a sharer. The new object shows the list of A directly and reports its 2
    // children.
    CMixDescrNode::TrackAddChild(T(), T(), "SH2", bank->TrackId(), first->TrackId(), 1, &answers);
    ASSERT_EQ(answers.tracks.size(), 1U);
    EXPECT_EQ(answers.tracks[0].childCount, 2);
    ASSERT_EQ(tree->NumberOfChildren(), 4);
    CMixDescrNode* second = tree->NthChild(3);
    EXPECT_THAT(Walk(CMixDescrPtr(second, 1)), ElementsAre("SH2", "A1", "A2"));

    answers = {};
    // Added through the second sharer, the child lands in the one list that A and the first sharer
    // show too, so each counts 3.
    CMixDescrNode::TrackAddChild(T(), second->TrackId(), "C", kAnyId, kAnyId, 0, &answers);
    ASSERT_TRUE(answers.errors.empty());
    EXPECT_EQ(a->NumberOfChildren(), 3);
    EXPECT_EQ(first->NumberOfChildren(), 3);

    // Below the object whose children it would show, a sharer of its sharer would hold itself.
    answers = {};
    // SH1 shows the list of A, so SH3 would be a child in the very list that it shows.
    CMixDescrNode::TrackAddChild(T(), a->TrackId(), "SH3", bank->TrackId(), first->TrackId(), 1, &answers);
    ASSERT_EQ(answers.errors.size(), 1U);
    EXPECT_EQ(answers.errors[0].code, AtlErrorCode::AddRefused);

    answers = {};
    // The first sharer goes without touching the list, and the second must not depend on it: it
    // still has 3 children. Deleting the owner A is what empties it.
    CMixDescrNode::TrackDelete(bank->TrackId(), first->TrackId(), &answers);
    EXPECT_TRUE(answers.errors.empty());
    EXPECT_EQ(second->NumberOfChildren(), 3);
    CMixDescrNode::TrackDelete(T(), a->TrackId(), &answers);
    EXPECT_EQ(second->NumberOfChildren(), 0);
}

// A sharer frees none of the children it shows: deleting it keeps the references to them, a timeline's tracks
// among them, and is not held up by their being fixed.
TEST_F(TrackEditTest, DeletingASharerKeepsTheReferencesToTheChildrenItShowed)
{
    // The fixed track would block the delete below if the sharer counted it as its own.
    x1->SetFixed();
    CMixDescrObject* other = Own(new CMixDescrObject("O"));
    auto* toX1 = new CMixDescrReference(x1, nullptr);
    other->AppendToSubtree(toX1);
    CMixDescrNode::CatalogTree(other);
    CMixDescrNode::TrackAddChild(T(), T(), "SH", bank->TrackId(), bank->TrackId(), 1, &answers);
    ASSERT_EQ(tree->NumberOfChildren(), 4);
    CMixDescrNode* sharer = tree->NthChild(3);
    ASSERT_EQ(sharer->NthChild(0), x1);

    answers = {};
    CMixDescrNode::TrackDelete(T(), sharer->TrackId(), &answers);
    EXPECT_TRUE(answers.errors.empty());
    EXPECT_EQ(tree->NumberOfChildren(), 3);
    // The target is still linked, which shows that the delete did not treat the shown children as
    // freed.
    EXPECT_EQ(**toX1, x1);
    EXPECT_EQ(bank->NthChild(0), x1);
}

TEST_F(TrackEditTest, MovesAndCopiesTakeTheEndOfTheNewParent)
{
    // A move to the same parent puts B behind R: A, B, R becomes A, R, B.
    CMixDescrNode::TrackMove(T(), b->TrackId(), T(), T(), &answers);
    EXPECT_EQ(tree->NthChild(2), b);
    EXPECT_THAT(answers.lines, ElementsAre("B", "T", "T", "T"));

    answers = {};
    // A copied object is a second object with references in place of its tracks, so A1 stays where
    // it is and is shown from X as well.
    CMixDescrNode::TrackCopy(T(), a->TrackId(), bank->TrackId(), bank->TrackId(), &answers);
    ASSERT_EQ(bank->NumberOfChildren(), 2);
    CMixDescrNode* copy = bank->NthChild(1);
    EXPECT_EQ(copy->TrackType(), MixDescrTrackType::Object);
    EXPECT_EQ(copy->NumberOfChildren(), 2);
    EXPECT_EQ(**copy->NthChild(0), a1);
}

TEST_F(TrackEditTest, ANullResponderStillEdits)
{
    // Without a responder the answers are dropped but the edit is made, so the name is the one
    // thing left to check.
    CMixDescrNode::TrackNameSet(T(), b->TrackId(), "QUIET", nullptr);
    EXPECT_EQ(b->GetName(), "QUIET");
}

TEST(TrackDataSubscription, WindowsWidenToCoverEveryChange)
{
    CMixDescrPtr cursor(1);
    CAdvancedTimeline* const timeline = nullptr;
    Answers responder;
    struct Case
    {
        std::uint32_t start, end, wantedStart, wantedEnd;
    };
    // The window first covers 100 to 200. The start moves to the smaller of the two, and the end
    // can grow even for a change inside the window: 150 to 160 gives 100 to 210, and 50 to 150
    // gives 50 to 250.
    for (const Case& c : {Case{300, 350, 100, 350}, Case{10, 20, 10, 210}, Case{150, 160, 100, 210},
                          Case{50, 150, 50, 250}}) {
        CTrackDataSubscription subscription(1, 2, timeline, cursor, &responder);
        subscription.Widen(100, 200);
        subscription.Widen(c.start, c.end);
        EXPECT_EQ(subscription.Start(), c.wantedStart) << c.start;
        EXPECT_EQ(subscription.End(), c.wantedEnd) << c.start;
    }
    CTrackDataSubscription whole(1, 2, timeline, cursor, &responder);
    // Send widens the window to the whole track. A later and smaller change must neither narrow it
    // nor push its end past kTrackEnd.
    whole.Send();
    whole.Widen(300, 400);
    EXPECT_EQ(whole.Start(), 0U);
    EXPECT_EQ(whole.End(), CTrackDataSubscription::kTrackEnd);
    // A start of kIdle stands for no change, so the end must not be replaced by 5.
    whole.Widen(CTrackDataSubscription::kIdle, 5);
    EXPECT_EQ(whole.End(), CTrackDataSubscription::kTrackEnd);
}

TEST_F(TrackEditTest, SubscriptionsComeAndGoByTrackAndResponder)
{
    CMixDescrPtr cursor(1);
    CAdvancedTimeline* const timeline = nullptr;
    CTrackDataSubscriptionRegistry registry;
    Answers silent;
    silent.giveAddress = false;
    // The responder gives no address, so there is nowhere to send to and no entry is made.
    registry.Subscribe(1, 5, timeline, cursor, &silent);
    EXPECT_TRUE(registry.Subscriptions().empty());

    // The same subscription made twice gives two entries, four in all with the other two. The call
    // with a track takes out one of the pair, and the one without a track takes the rest of
    // timeline 1 in one go, leaving timeline 2.
    registry.Subscribe(1, 5, timeline, cursor, &answers);
    registry.Subscribe(1, 5, timeline, cursor, &answers);
    registry.Subscribe(1, 6, timeline, cursor, &answers);
    registry.Subscribe(2, 5, timeline, cursor, &answers);
    EXPECT_TRUE(registry.Unsubscribe(1, 5, timeline, cursor, &answers));
    EXPECT_EQ(registry.Subscriptions().size(), 3U);
    EXPECT_TRUE(registry.Unsubscribe(1, timeline, &answers));
    ASSERT_EQ(registry.Subscriptions().size(), 1U);
    EXPECT_EQ(registry.Subscriptions()[0]->AtlId(), 2U);
}

// The class-wide registry outlives every responder: one that goes takes its subscriptions along, so that no
// later send reaches through it.
TEST_F(TrackEditTest, AResponderThatGoesTakesItsSubscriptionsAlong)
{
    CTrackDataSubscriptionRegistry* registry = CAdvancedTimeline::SubscriptionRegistry();
    // The registry belongs to the class and may hold entries from elsewhere, so the sizes are
    // compared with this one and not with 0.
    const std::size_t before = registry->Subscriptions().size();
    CMixDescrPtr cursor = CMixDescrNode::FindTrack(tree, a->TrackId(), kAnyId);
    registry->Subscribe(T(), a->TrackId(), nullptr, cursor, &answers);
    {
        // This responder ends with the block while its subscription is still registered, and no
        // one calls Unsubscribe for it.
        Answers gone;
        registry->Subscribe(T(), a->TrackId(), nullptr, cursor, &gone);
        ASSERT_EQ(registry->Subscriptions().size(), before + 2);
    }
    ASSERT_EQ(registry->Subscriptions().size(), before + 1);
    EXPECT_EQ(registry->Subscriptions().back()->Responder(), &answers);
    a->DefineMemo(0x08, 0x08, 1, 0);
    // Marks what is subscribed to A. SendSubscriptions then calls the responders, and an entry
    // left from the one that is gone would lead into a destroyed object.
    registry->Send(T(), cursor);
    answers.acceptFeedback = false;
    registry->SendSubscriptions();
    EXPECT_EQ(answers.feedbacks, 1);
    registry->Unsubscribe(&answers);
    EXPECT_EQ(registry->Subscriptions().size(), before);
}

TEST_F(TrackEditTest, AChangeMarksTheSubscriptionsOfItsNodeAndItsSubscribedAncestors)
{
    CMixDescrPtr anyCursor(1);
    CAdvancedTimeline* const timeline = nullptr;
    CTrackDataSubscriptionRegistry registry;
    registry.Subscribe(T(), a->TrackId(), timeline, anyCursor, &answers);
    // Send looks at the Subscribed option of the nodes above the changed one, so A needs it set
    // here for changes below it to count.
    a->DefineMemo(0x08, 0x08, 1, 0);

    // B is a sibling of A and has no subscribed node above it, so the window stays idle.
    registry.Send(T(), CMixDescrNode::FindTrack(tree, b->TrackId(), kAnyId));
    EXPECT_EQ(registry.Subscriptions()[0]->Start(), CTrackDataSubscription::kIdle);

    // A1 lies below A, and a change of a child marks the parent's subscription for the whole
    // track.
    registry.Send(T(), CMixDescrNode::FindTrack(tree, a1->TrackId(), kAnyId));
    EXPECT_EQ(registry.Subscriptions()[0]->Start(), 0U);
    EXPECT_EQ(registry.Subscriptions()[0]->End(), CTrackDataSubscription::kTrackEnd);

    answers.acceptFeedback = false;
    registry.SendSubscriptions();
    // A refused feedback is not repeated within the same send. The entry stays in the registry,
    // and its window goes back to idle.
    EXPECT_EQ(answers.feedbacks, 1);
    EXPECT_EQ(registry.Subscriptions()[0]->Start(), CTrackDataSubscription::kIdle);
}

}  // namespace
}  // namespace mixer::test
