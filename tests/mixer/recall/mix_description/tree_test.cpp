#include "mixer/recall/memories/files/byte_streams.h"
#include "tree_fixture.h"

#include <gmock/gmock.h>

#include <functional>
#include <utility>

namespace mixer::test {
namespace {

using testing::ElementsAre;

class TreeTest : public MixDescrTest
{
protected:
    // ROOT with A (A1, A2) and B.
    void SetUp() override
    {
        MixDescrTest::SetUp();
        root = Own(new CMixDescrObject("ROOT"));
        a = Object(root, "A");
        a1 = Leaf(a, "A1", 0, 2);
        a2 = Leaf(a, "A2", 2, 2);
        b = Leaf(root, "B", 4, 2);
    }

    static std::vector<std::uint8_t> Written(const CMixDescrNode* tree)
    {
        COutputStreamBytes stream;
        const int written = CMixDescrNode::WriteTree(tree, stream);
        EXPECT_EQ(written, static_cast<int>(stream.Bytes().size()));
        return stream.Bytes();
    }

    static CMixDescrNode* Read(const std::vector<std::uint8_t>& bytes)
    {
        CInputStreamBytes stream(bytes);
        return CMixDescrNode::ReadTree(stream);
    }

    CMixDescrObject* root = nullptr;
    CMixDescrObject* a = nullptr;
    CMixDescrNode* a1 = nullptr;
    CMixDescrNode* a2 = nullptr;
    CMixDescrNode* b = nullptr;
};

TEST_F(TreeTest, AWalkVisitsInPreorderAndCountsTheSubtreesItLeaves)
{
    CMixDescrPtr cursor(root, 0);
    std::vector<std::string> names;
    std::vector<std::uint32_t> finished;
    while (*cursor != nullptr) {
        ++cursor;
        names.emplace_back(*cursor == nullptr ? "-" : std::string((*cursor)->GetName()));
        finished.push_back(cursor.SubtreesFinished());
    }
    EXPECT_THAT(names, ElementsAre("A", "A1", "A2", "B", "-"));
    EXPECT_THAT(finished, ElementsAre(0, 0, 1, 2, 3));
    EXPECT_EQ(cursor.Level(), 255);
}

TEST_F(TreeTest, SettingsLimitWhereAWalkStops)
{
    auto* objectA = new CMixDescrCdcoObject({1, 1}, "A");
    root->ReplaceInSubtree(a, objectA);
    objectA->AppendToSubtree(a->RemoveFromSubtree(a1));
    delete a;
    EXPECT_THAT(Walk(CMixDescrPtr(root, 0).VisitObjectsOnly()), ElementsAre("ROOT", "A"));
    EXPECT_THAT(Walk(CMixDescrPtr(root, 0).VisitLevel(2)), ElementsAre("ROOT", "A", "B"));
    EXPECT_THAT(Walk(CMixDescrPtr(root, 0).VisitTracksOnly()), ElementsAre("ROOT", "A1", "B"));

    CMixDescrPtr inside(root, 0);
    ++inside;
    inside.VisitThisSubtreeOnly();
    EXPECT_THAT(Walk(inside), ElementsAre("A", "A1"));
}

// S and, inside G, T show A's children: a plain walk goes through them below each, one that visits each node
// once passes over them where it meets them again. Made to start again for a subtree, it walks the whole
// subtree; a copy made before goes on with what it had met, and a copy of it walks without changing that.
TEST_F(TreeTest, AWalkThatVisitsEachNodeOncePassesOverAListItMetBefore)
{
    root->AppendToSubtree(new CMixDescrObject("S", *a));
    CMixDescrObject* group = Object(root, "G");
    group->AppendToSubtree(new CMixDescrObject("T", *a));
    EXPECT_THAT(Walk(CMixDescrPtr(root, 0)),
                ElementsAre("ROOT", "A", "A1", "A2", "B", "S", "A1", "A2", "G", "T", "A1", "A2"));
    EXPECT_THAT(Walk(CMixDescrPtr(root, 0).VisitEachNodeOnce()),
                ElementsAre("ROOT", "A", "A1", "A2", "B", "S", "G", "T"));

    CMixDescrPtr cursor(root, 0);
    cursor.VisitEachNodeOnce();
    while (*cursor != group) {
        ++cursor;
    }
    const CMixDescrPtr before(cursor);
    cursor.VisitThisSubtreeOnly().VisitEachNodeOnce();
    EXPECT_THAT(Walk(cursor), ElementsAre("G", "T", "A1", "A2"));
    EXPECT_THAT(Walk(before), ElementsAre("G", "T"));
    // The walk went on in a copy: what `before` had met is as it was.
    EXPECT_THAT(Walk(before), ElementsAre("G", "T"));
}

// A walk told about how many nodes it will meet makes room for them at once: it meets the same nodes, each
// once, whether the count is none, short of the tree, its size or far beyond, and a copy goes on alike.
TEST_F(TreeTest, AWalkThatVisitsEachNodeOnceMeetsTheSameNodesWhateverCountItIsTold)
{
    constexpr int kLeaves = 3000;
    CMixDescrObject* group = Object(root, "G");
    for (int n = 0; n < kLeaves; ++n) {
        Leaf(group, ("L" + std::to_string(n)).c_str());
    }
    root->AppendToSubtree(new CMixDescrObject("S", *group));
    const std::vector<std::string> plain = Walk(CMixDescrPtr(root, 0).VisitEachNodeOnce());
    ASSERT_EQ(plain.size(), static_cast<std::size_t>(kLeaves + 7))
        << "ROOT, A, A1, A2, B, G, S and the leaves";
    EXPECT_EQ(std::ranges::count(plain, "L0"), 1);
    for (const std::size_t nodes :
         {std::size_t{1}, std::size_t{100}, std::size_t{kLeaves + 7}, std::size_t{1} << 16}) {
        SCOPED_TRACE(testing::Message() << "told " << nodes << " nodes");
        EXPECT_EQ(Walk(CMixDescrPtr(root, 0).VisitEachNodeOnce(nodes)), plain);
        CMixDescrPtr cursor(root, 0);
        cursor.VisitEachNodeOnce(nodes);
        while (*cursor != group) {
            ++cursor;
        }
        const CMixDescrPtr copy(cursor);
        EXPECT_EQ(Walk(copy), std::vector<std::string>(plain.begin() + 5, plain.end()));
    }
}

TEST_F(TreeTest, PathsLeadFromTheRootOrNowhere)
{
    const CMixDescrPtr found(root, "/ROOT/A/A1", 0);
    EXPECT_EQ(*found, a1);
    EXPECT_EQ(found.Level(), 3);
    EXPECT_EQ(found.GetPath(), "/ROOT/A/A1");
    EXPECT_EQ(found.GetOffset(), 0U);
    EXPECT_EQ(found.GetLength(), 2U);
    for (const char* path : {"ROOT/C", "ROOT/A/", "OTHER/A", ""}) {
        const CMixDescrPtr lost(root, path, 0);
        EXPECT_EQ(*lost, nullptr) << path;
        EXPECT_EQ(lost.Level(), 0) << path;
    }

    char buffer[16];
    EXPECT_TRUE(found.GetPath(buffer, sizeof(buffer)));
    EXPECT_STREQ(buffer, "/ROOT/A/A1");
    char tooShort[10];
    EXPECT_FALSE(found.GetPath(tooShort, sizeof(tooShort)));
}

TEST_F(TreeTest, FollowedReferencesLeadIntoTheirTargetAndOutAgain)
{
    CMixDescrObject* other = Own(new CMixDescrObject("X"));
    CMixDescrNode* x1 = Leaf(other, "X1");
    auto* reference = new CMixDescrReference(other, nullptr);
    root->AppendToSubtree(reference);

    EXPECT_THAT(Walk(CMixDescrPtr(root, 1)), ElementsAre("ROOT", "A", "A1", "A2", "B", "X", "X1"));
    EXPECT_THAT(Walk(CMixDescrPtr(root, 1).StopAtReferences()),
                ElementsAre("ROOT", "A", "A1", "A2", "B", "X", "X", "X1"));
    EXPECT_THAT(Walk(CMixDescrPtr(root, 0)), ElementsAre("ROOT", "A", "A1", "A2", "B", "X"));

    CMixDescrPtr cursor(root, 1);
    while (*cursor != x1) {
        ++cursor;
    }
    EXPECT_EQ(cursor.GetPath(), "/ROOT/X/X1");
    EXPECT_TRUE(cursor.PathGoesThroughReference(0));
    EXPECT_FALSE(cursor.PathGoesThroughReference(1));
    const CMixDescrPtr copy(cursor);
    ++cursor;
    EXPECT_EQ(*copy, x1);
    EXPECT_EQ(*cursor, nullptr);
}

TEST_F(TreeTest, AReferenceToAnAncestorIsNotFollowedRoundAgain)
{
    a->AppendToSubtree(new CMixDescrReference(root, "LOOP"));
    EXPECT_THAT(Walk(CMixDescrPtr(root, 1)), ElementsAre("ROOT", "A", "A1", "A2", "B"));
    EXPECT_EQ(*CMixDescrNode::FindTrack(root, 0x12345, kAnyId), nullptr);

    // Nor by the timeline ids, which pass through references.
    root->SetTlids(5, kAnyId);
    EXPECT_EQ(a->NthChild(0)->Tlid(), 5U);
    root->ResetTlids(5, 0);
    EXPECT_EQ(a->NthChild(0)->Tlid(), 0U);
}

TEST_F(TreeTest, AppendClimbsToTheFirstNodeThatTakesChildren)
{
    CMixDescrPtr cursor(root, "ROOT/A/A1", 0);
    auto* a3 = new CMixDescrTrackBinary(4, 2, "A3");
    cursor.Append(a3);
    EXPECT_EQ(*cursor, a3);
    EXPECT_EQ(cursor.Level(), 3);
    EXPECT_EQ(a->NthChild(2), a3);
}

TEST_F(TreeTest, SeekFindsNamesAndObjects)
{
    auto* object = new CMixDescrCdcoObject({1, 2}, "CD01CO02");
    auto* second = new CMixDescrCdcoObject({1, 3}, "CD01CO03");
    root->AppendToSubtree(object);
    root->AppendToSubtree(second);
    Leaf(object, "T");
    Leaf(second, "U");
    CMixDescrPtr byName(root, 0);
    EXPECT_TRUE(byName.Seek("B"));
    EXPECT_EQ(*byName, b);
    CMixDescrPtr byCdco(root, 0);
    EXPECT_TRUE(byCdco.Seek(_TCmdDestObj{1, 3}));
    EXPECT_EQ(*byCdco, second);
    EXPECT_FALSE(byCdco.Seek(_TCmdDestObj{2, 2}));
}

TEST_F(TreeTest, AnAssignedCursorStandsWhereTheOtherStood)
{
    CMixDescrPtr cursor(1);
    cursor = CMixDescrPtr(root, "ROOT/A/A2", 0).VisitObjectsOnly();
    EXPECT_EQ(*cursor, a2);
    EXPECT_EQ(cursor.Level(), 3);
    ++cursor;
    EXPECT_EQ(*cursor, nullptr);  // objects only: B is no object
    cursor = cursor;
    EXPECT_EQ(*cursor, nullptr);
}

TEST_F(TreeTest, APrivateCopyOfAPathLeavesTheOriginal)
{
    CMixDescrObject* other = Own(new CMixDescrObject("X"));
    CMixDescrNode* x1 = Leaf(other, "X1");
    auto* reference = new CMixDescrReference(other, nullptr);
    root->AppendToSubtree(reference);
    CMixDescrPtr cursor(root, "ROOT/X/X1", 1);
    ASSERT_EQ(*cursor, x1);
    // Relative to the root, the path starts at the reference.
    CMixDescrPtr above(cursor);
    above.Up().Up().Up();
    cursor -= above;
    ASSERT_EQ(cursor.Path().front(), reference);
    cursor.DuplicatePath(root);
    ASSERT_NE(*cursor, nullptr);
    EXPECT_NE(*cursor, x1);
    EXPECT_EQ((*cursor)->GetName(), "X1");
    // The bank's own tree still has its track; the root now holds a private object in the reference's place.
    EXPECT_EQ(other->NthChild(0), x1);
    EXPECT_EQ(root->NthChild(2)->TrackType(), MixDescrTrackType::Object);
}

TEST_F(TreeTest, DereferencingATrackGivesTheTreeItsOwnCopyOfThePath)
{
    CMixDescrObject* other = Own(new CMixDescrObject("X"));
    CMixDescrNode* x1 = Leaf(other, "X1");
    root->AppendToSubtree(new CMixDescrReference(other, nullptr));
    CMixDescrNode::CatalogTree(root);
    CMixDescrNode::CatalogTree(other);
    EXPECT_EQ(CMixDescrNode::DereferenceTrack("ROOT", "ROOT/X/X1", nullptr), root);
    CMixDescrNode* copy = root->NthChild(2);
    EXPECT_EQ(copy->TrackType(), MixDescrTrackType::Object);
    EXPECT_NE(copy->NthChild(0), x1);
    EXPECT_EQ(copy->NthChild(0)->GetName(), "X1");
    EXPECT_EQ(other->NthChild(0), x1);
    EXPECT_EQ(CMixDescrNode::DereferenceTrack("NONE", "NONE/X", nullptr), nullptr);
    EXPECT_EQ(CMixDescrNode::DereferenceTrack("ROOT", "ROOT/A/A1", nullptr), root);
}

TEST_F(TreeTest, RelativePathsAndPrivateCopies)
{
    CMixDescrPtr track(root, "ROOT/A/A1", 0);
    CMixDescrPtr group(root, "ROOT/A", 0);
    group.Up();
    track -= group;
    ASSERT_EQ(track.Path().size(), 2U);
    EXPECT_EQ(track.Path()[0], a);
    EXPECT_EQ(track.Level(), 2);
}

TEST_F(TreeTest, AnObjectWithoutChildrenIsSixBytes)
{
    CMixDescrObject* single = Own(new CMixDescrObject("A"));
    EXPECT_THAT(Written(single), ElementsAre(1, 1, 'A', 0, 255, 255));
}

TEST_F(TreeTest, ATimelineTreeIsWrittenAndReadBack)
{
    CMixDescrObject* timeline = Own(new CMixDescrObject("ATL0001"));
    auto* reference = new CMixDescrReference("JX48ME0");
    reference->Link(nullptr, nullptr);
    timeline->AppendToSubtree(reference);
    CMixDescrObject bank("JX48ME0");
    reference->Link(&bank, "JX48ME0");
    const std::vector<std::uint8_t> bytes = Written(timeline);
    ASSERT_EQ(bytes.size(), 30U);
    EXPECT_EQ(bytes[10], MixDescrRecord::Reference);
    EXPECT_EQ(bytes[19], 7);

    CMixDescrNode* unlinked = Own(Read(bytes));
    ASSERT_NE(unlinked, nullptr);
    ASSERT_EQ(unlinked->NumberOfChildren(), 1);
    EXPECT_EQ(**unlinked->NthChild(0), nullptr);
    EXPECT_EQ(Written(unlinked), bytes);
    EXPECT_NE(unlinked->TrackId(), timeline->TrackId());

    CMixDescrNode::CatalogTree(&bank);
    CMixDescrNode::CatalogTree(nullptr);
    CMixDescrNode* linked = Own(Read(bytes));
    ASSERT_NE(linked, nullptr);
    EXPECT_EQ(**linked->NthChild(0), &bank);
    CMixDescrNode::UncatalogTree(&bank);
}

// The references of a tree read while names are looked up through indexes find what the catalogued lists
// hold when the read comes, also after a list changed between two reads.
TEST_F(TreeTest, AReadTreeLinksToWhatTheCataloguedListsHoldAtTheRead)
{
    CMixDescrObject bank("JX48ME0");
    auto* first = new CMixDescrObject("A");
    auto* second = new CMixDescrObject("B");
    bank.AppendToSubtree(first);
    bank.AppendToSubtree(second);
    CMixDescrObject* timeline = Own(new CMixDescrObject("ATL0001"));
    timeline->AppendToSubtree(new CMixDescrReference(first, nullptr));
    timeline->AppendToSubtree(new CMixDescrReference(second, nullptr));
    dynamic_cast<CMixDescrReference*>(timeline->NthChild(0))->Link(first, "JX48ME0/A");
    dynamic_cast<CMixDescrReference*>(timeline->NthChild(1))->Link(second, "JX48ME0/B");
    const std::vector<std::uint8_t> bytes = Written(timeline);
    CMixDescrNode::CatalogTree(&bank);

    const CMixDescrNode::NameIndexScope indexes;
    EXPECT_EQ(bank.GetSubtree("B"), second);
    CMixDescrNode* read = Own(Read(bytes));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(**read->NthChild(0), first);
    EXPECT_EQ(**read->NthChild(1), second);
    EXPECT_EQ(bank.GetSubtree("B"), second);

    second->SetName("C");
    auto* third = new CMixDescrObject("B");
    bank.AppendToSubtree(third);
    CMixDescrNode* again = Own(Read(bytes));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(**again->NthChild(0), first);
    EXPECT_EQ(**again->NthChild(1), third);
    EXPECT_EQ(bank.GetSubtree("C"), second);
    CMixDescrNode::UncatalogTree(&bank);
}

TEST_F(TreeTest, BadStreamsGiveNoTree)
{
    const std::vector<std::uint8_t> tree = Written(root);
    EXPECT_NE(Own(Read(tree)), nullptr);
    EXPECT_EQ(Read({255}), nullptr);
    EXPECT_EQ(Read({}), nullptr);
    EXPECT_EQ(Read({3, 1, 'A', 0, 255, 255}), nullptr);
    EXPECT_EQ(Read({20, 1, 'A', 0, 255, 255}), nullptr);
    // A second node where the tree's last end mark belongs.
    EXPECT_EQ(Read({1, 1, 'A', 0, 255, 1, 1, 'B', 0, 255, 255}), nullptr);
    // Nested deeper than any tree of the frame.
    std::vector<std::uint8_t> deep;
    for (int level = 0; level < 300; ++level) {
        deep.insert(deep.end(), {1, 1, 'D', 0});
    }
    deep.insert(deep.end(), 301, 255);
    EXPECT_EQ(Read(deep), nullptr);
    // Cut anywhere, the tree ends and nothing is built on.
    for (std::size_t length = 1; length < tree.size(); ++length) {
        EXPECT_EQ(Read(std::vector<std::uint8_t>(tree.begin(), tree.begin() + static_cast<long>(length))),
                  nullptr)
            << length;
    }
}

TEST_F(TreeTest, ChildrenOfAReferenceAreReadAndDropped)
{
    // A reference with a child object, then a sibling track.
    const std::vector<std::uint8_t> bytes = {1,   1,  'R', 0, 0, 1, 'X', 0, 1, 1, 'C', 0, 255, 255, 16,  1,
                                             'T', 11, 4,   0, 0, 0, 0,   0, 0, 2, 0,   0, 0,   255, 255, 255};
    CMixDescrNode* tree = Own(Read(bytes));
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->NumberOfChildren(), 2);
    EXPECT_EQ(tree->NthChild(0)->TrackType(), MixDescrTrackType::Reference);
    EXPECT_EQ(tree->NthChild(1)->GetOffset(), 4U);
    EXPECT_EQ(tree->NthChild(1)->GetLength(), 2U);
}

TEST_F(TreeTest, TheCatalogFindsRootsByNameAndIdAndLinksAtStartUp)
{
    CMixDescrObject* first = Own(new CMixDescrObject("JX48ME0"));
    CMixDescrObject* second = Own(new CMixDescrObject("JX48ME01"));
    auto* waitingRoot = Own(new CMixDescrReference("JX48ME1"));
    CMixDescrObject* holder = Own(new CMixDescrObject("HOLDER"));
    auto* waitingChild = new CMixDescrReference("JX48ME1");
    holder->AppendToSubtree(waitingChild);
    CMixDescrObject* deep = Object(holder, "DEEP");
    auto* waitingDeep = new CMixDescrReference("JX48ME1");
    deep->AppendToSubtree(waitingDeep);
    for (CMixDescrNode* tree : std::initializer_list<CMixDescrNode*>{first, second, waitingRoot, holder}) {
        CMixDescrNode::CatalogTree(tree);
    }
    EXPECT_EQ(CMixDescrNode::FindTree("/JX48ME0/MISC"), first);
    EXPECT_EQ(CMixDescrNode::FindTree(second->TrackId()), second);
    EXPECT_EQ(CMixDescrNode::FindTree("NONE"), nullptr);

    CMixDescrObject* me1 = Own(new CMixDescrObject("JX48ME1"));
    CMixDescrNode::CatalogTree(me1);
    EXPECT_EQ(**waitingRoot, me1);
    EXPECT_EQ(**waitingChild, me1);
    EXPECT_EQ(**waitingDeep, nullptr);

    CMixDescrNode::CatalogTree(nullptr);
    waitingChild->Unlink();
    CMixDescrObject* again = Own(new CMixDescrObject("JX48ME1"));
    CMixDescrNode::CatalogTree(again);
    EXPECT_EQ(**waitingChild, nullptr);
}

TEST_F(TreeTest, FindTrackGoesThroughReferencesAndByParent)
{
    CMixDescrNode::CatalogTree(root);
    CMixDescrObject* other = Own(new CMixDescrObject("X"));
    CMixDescrNode* x1 = Leaf(other, "X1");
    auto* reference = new CMixDescrReference(other, nullptr);
    root->AppendToSubtree(reference);

    const CMixDescrPtr found = CMixDescrNode::FindTrack(root, x1->TrackId(), kAnyId);
    EXPECT_EQ(*found, x1);
    EXPECT_TRUE(found.PathGoesThroughReference(0));
    EXPECT_EQ(*CMixDescrNode::FindTrack(root, a1->TrackId(), a->TrackId()), a1);
    EXPECT_EQ(*CMixDescrNode::FindTrack(root, b->TrackId(), a->TrackId()), nullptr);
    EXPECT_EQ(*CMixDescrNode::FindTrack(root, other->TrackId(), reference->TrackId()), other);
}

// The search of a track as single steps of a walk that follows every reference make it.
CMixDescrPtr SteppedSearch(CMixDescrNode* root, std::uint32_t trackId, std::uint32_t parentId)
{
    CMixDescrPtr cursor(1);
    cursor.Down(root);
    cursor.FollowReferences().StopAtReferences().VisitAll();
    for (; *cursor != nullptr; ++cursor) {
        if (trackId != kAnyId && (*cursor)->TrackId(trackId)) {
            return cursor;
        }
        if (parentId != kAnyId && (*cursor)->TrackId(parentId)) {
            if (CMixDescrNode* child = (*cursor)->Child(trackId); child != nullptr) {
                return cursor.Down(child);
            }
            return cursor.Init();
        }
    }
    return cursor.Init();
}

// Layers of objects, each with two references to the next, give a search that follows every reference
// 2^layers paths to the bottom. A search that found nothing below a layer does not look there again, and
// still finds what lies behind the layers, the path of the walk included.
TEST_F(TreeTest, FindTrackLooksBelowANodeSharedByManyReferencesOnce)
{
    constexpr int kLayers = 17;
    int walked = 0;
    CMixDescrObject* top = Own(new CMixDescrObject("TOP"));
    CMixDescrNode::CatalogTree(top);
    const std::vector<CMixDescrObject*> layers = SharedLayers(top, kLayers, walked);
    CMixDescrNode* bottom = Leaf(layers.back(), "BOTTOM");
    // More nodes than the search first makes room for.
    for (int n = 0; n < 1500; ++n) {
        Leaf(top, "WIDE");
    }
    CMixDescrNode* behind = Leaf(top, "BEHIND");
    const int nodes = 3 * kLayers + 1;

    walked = 0;
    EXPECT_EQ(*CMixDescrNode::FindTrack(top, 0x7FFF0000, kAnyId), nullptr);
    EXPECT_LE(walked, 2 * nodes);

    walked = 0;
    const CMixDescrPtr found = CMixDescrNode::FindTrack(top, behind->TrackId(), kAnyId);
    EXPECT_LE(walked, 2 * nodes);
    ASSERT_EQ(*found, behind);
    EXPECT_EQ(found.Path(), SteppedSearch(top, behind->TrackId(), kAnyId).Path());

    // By its parent, the bottom is found on the leftmost path.
    const CMixDescrPtr child = CMixDescrNode::FindTrack(top, bottom->TrackId(), layers.back()->TrackId());
    ASSERT_EQ(*child, bottom);
    EXPECT_EQ(child.Path().size(), static_cast<std::size_t>(2 * kLayers + 1));
    EXPECT_EQ(child.Path()[2]->GetName(), "LEFT");
}

// A change of the timeline ids reaches every node that references lead to, but goes below a node that many
// references share once: a sequence that took its tree through references shared across trees went every
// path through them.
TEST_F(TreeTest, TimelineIdsGoBelowANodeSharedByManyReferencesOnce)
{
    constexpr int kLayers = 17;
    int walked = 0;
    const std::vector<CMixDescrObject*> layers = SharedLayers(a, kLayers, walked);
    CMixDescrNode* bottom = Leaf(layers.back(), "BOTTOM");
    CMixDescrNode* other = Leaf(layers.back(), "OTHER");
    other->SetTlid(4);
    a->SetTlid(3);
    layers.back()->AppendToSubtree(new CMixDescrReference(root, "UP"));
    const int bound = 3 * kLayers;

    walked = 0;
    root->SetTlids(5, kAnyId);
    EXPECT_LE(walked, bound);
    EXPECT_EQ(bottom->Tlid(), 5U);
    EXPECT_EQ(other->Tlid(), 4U);
    EXPECT_EQ(layers.back()->Tlid(), 5U);
    EXPECT_EQ(a1->Tlid(), 5U);

    walked = 0;
    root->ResetTlids(5, 7);
    EXPECT_LE(walked, bound);
    EXPECT_EQ(bottom->Tlid(), 7U);
    EXPECT_EQ(other->Tlid(), 4U);
    EXPECT_EQ(root->Tlid(), 7U);

    // Another call goes the whole way again.
    walked = 0;
    a->SetTlids(8, 7);
    EXPECT_GE(walked, kLayers);
    EXPECT_EQ(bottom->Tlid(), 8U);
    EXPECT_EQ(root->Tlid(), 8U);
}

// On trees joined at random by references, to nodes of their own tree above and below and of the other, the
// search finds every track, and every child by its parent, where the steps find it.
TEST_F(TreeTest, FindTrackFindsWhatTheWalkFindsOnTreesJoinedAtRandom)
{
    std::uint32_t state = 12345;
    const auto random = [&state](std::size_t below) {
        state = state * 1103515245 + 12345;
        return static_cast<std::size_t>((state >> 16) % below);
    };
    for (int round = 0; round < 40; ++round) {
        std::vector<CMixDescrObject*> objects{Own(new CMixDescrObject("P")), Own(new CMixDescrObject("Q"))};
        std::vector<CMixDescrNode*> nodes(objects.begin(), objects.end());
        for (int n = 0; n < 14; ++n) {
            CMixDescrObject* parent = objects[random(objects.size())];
            if (random(3) == 0) {
                nodes.push_back(Leaf(parent, "L"));
            } else {
                objects.push_back(Object(parent, "O"));
                nodes.push_back(objects.back());
            }
        }
        for (int n = 0; n < 10; ++n) {
            auto* reference = new CMixDescrReference(nodes[random(nodes.size())], "R");
            objects[random(objects.size())]->AppendToSubtree(reference);
            nodes.push_back(reference);
        }
        std::vector<std::uint32_t> ids{0x7FFF0000};
        for (const CMixDescrNode* node : nodes) {
            ids.push_back(node->TrackId());
        }
        for (CMixDescrNode* tree : {nodes[0], nodes[1]}) {
            for (const std::uint32_t track : ids) {
                for (std::size_t parent = 0; parent < ids.size(); parent += 3) {
                    for (const std::uint32_t parentId : {kAnyId, ids[parent]}) {
                        const CMixDescrPtr found = CMixDescrNode::FindTrack(tree, track, parentId);
                        ASSERT_EQ(found.Path(), SteppedSearch(tree, track, parentId).Path())
                            << "round " << round << " track " << track << " below " << parentId;
                    }
                }
            }
        }
    }
}

// A search stops where a walk of single steps with the same settings stops first, for every setting that
// limits the walk.
TEST_F(TreeTest, ASearchFindsWhereTheStepsOfAWalkWouldStop)
{
    auto* objectA = new CMixDescrCdcoObject({1, 1}, "A");
    root->ReplaceInSubtree(a, objectA);
    objectA->AppendToSubtree(a->RemoveFromSubtree(a1));
    objectA->AppendToSubtree(a->RemoveFromSubtree(a2));
    delete a;
    CMixDescrObject* other = Own(new CMixDescrObject("X"));
    CMixDescrObject* group = Object(other, "G");
    Leaf(group, "G1", 6, 1);
    group->AppendToSubtree(new CMixDescrReference(root, "UP"));
    root->AppendToSubtree(new CMixDescrReference(group, "RG"));
    root->AppendToSubtree(new CMixDescrReference(group, "RG2"));
    Leaf(root, "LAST", 7, 1);

    const std::vector<std::pair<const char*, std::function<void(CMixDescrPtr&)>>> settings{
        {"all", [](CMixDescrPtr& cursor) { cursor.StopAtReferences(); }},
        {"through references", [](CMixDescrPtr&) {}},
        {"objects", [](CMixDescrPtr& cursor) { cursor.StopAtReferences().VisitObjectsOnly(); }},
        {"tracks", [](CMixDescrPtr& cursor) { cursor.VisitTracksOnly(); }},
        {"level 2", [](CMixDescrPtr& cursor) { cursor.StopAtReferences().VisitLevel(2); }},
        {"own tree", [](CMixDescrPtr& cursor) { cursor.DontFollowReferences(); }},
        {"subtree", [](CMixDescrPtr& cursor) {
             cursor.StopAtReferences();
             while (*cursor != nullptr && (*cursor)->GetName() != "RG") {
                 ++cursor;
             }
             cursor.VisitThisSubtreeOnly();
         }}};
    for (const auto& [name, set] : settings) {
        for (const char* wanted :
             {"ROOT", "A", "A1", "A2", "B", "RG", "G", "G1", "UP", "RG2", "LAST", "NONE"}) {
            CMixDescrPtr stepped(root, 1);
            set(stepped);
            CMixDescrPtr searched(stepped);
            stepped.Seek(wanted);
            searched.Search([wanted](CMixDescrPtr& at) {
                return (*at)->Named(wanted) ? CMixDescrPtr::Verdict::Found : CMixDescrPtr::Verdict::GoOn;
            });
            EXPECT_EQ(searched.Path(), stepped.Path()) << name << " " << wanted;
            if (*stepped != nullptr) {
                EXPECT_EQ(searched.Level(), stepped.Level()) << name << " " << wanted;
            }
        }
    }
}

// Where shared references, references to nodes above and a reference into another tree make the place of a
// node decide what can be reached from it, the search finds each track, and each child by its parent, on
// the path of the walk, and nothing where the walk finds nothing.
TEST_F(TreeTest, FindTrackFindsWhatTheWalkFindsWhereReferencesLeadBack)
{
    CMixDescrObject* other = Own(new CMixDescrObject("X"));
    CMixDescrNode::CatalogTree(other);
    CMixDescrObject* x = Object(other, "XA");
    Leaf(x, "X1", 6, 2);
    x->AppendToSubtree(new CMixDescrReference(root, "XROOT"));
    CMixDescrNode::CatalogTree(root);
    // A refers to C and C to A: reached through the other, each refers to a node above it.
    CMixDescrObject* c = Object(root, "C");
    a->AppendToSubtree(new CMixDescrReference(c, "AC"));
    c->AppendToSubtree(new CMixDescrReference(a, "CA"));
    c->AppendToSubtree(new CMixDescrReference(x, "CX"));
    Leaf(c, "C1", 8, 2);
    a->AppendToSubtree(new CMixDescrReference(root, "UP"));
    root->AppendToSubtree(new CMixDescrReference(x, "RX"));
    root->AppendToSubtree(new CMixDescrReference(c, "RC"));
    auto* unlinked = new CMixDescrReference(c, "GONE");
    root->AppendToSubtree(unlinked);
    unlinked->Unlink();

    std::vector<std::uint32_t> ids{0x7FFF0000};
    for (CMixDescrNode* tree : {static_cast<CMixDescrNode*>(root), static_cast<CMixDescrNode*>(other)}) {
        for (CMixDescrPtr cursor(tree, 0); *cursor != nullptr; ++cursor) {
            ids.push_back((*cursor)->TrackId());
        }
    }
    int searches = 0;
    for (CMixDescrNode* tree : {static_cast<CMixDescrNode*>(root), static_cast<CMixDescrNode*>(other)}) {
        for (const std::uint32_t parent : ids) {
            for (const std::uint32_t track : ids) {
                for (const std::uint32_t parentId : {kAnyId, parent}) {
                    const CMixDescrPtr found = CMixDescrNode::FindTrack(tree, track, parentId);
                    const CMixDescrPtr stepped = SteppedSearch(tree, track, parentId);
                    const std::string what = std::string(tree->GetName()) + " " + std::to_string(track) +
                                             " below " + std::to_string(parentId);
                    ASSERT_EQ(found.Path(), stepped.Path()) << what;
                    EXPECT_EQ(found.Level(), stepped.Level()) << what;
                    EXPECT_EQ(found.GetCdco(), stepped.GetCdco()) << what;
                    EXPECT_EQ(found.GetOffset(), stepped.GetOffset()) << what;
                    EXPECT_EQ(found.GetLength(), stepped.GetLength()) << what;
                    searches += *found != nullptr ? 1 : 0;
                }
            }
        }
    }
    // Most of the searches find something: the table does not only compare empty cursors.
    EXPECT_GT(searches, static_cast<int>(ids.size() * ids.size()));
    // From the other tree C1 lies behind two references that lead back to nodes above (to A and to XA).
    CMixDescrNode* c1 = c->NthChild(2);
    const CMixDescrPtr fromOther = CMixDescrNode::FindTrack(other, c1->TrackId(), kAnyId);
    ASSERT_EQ(*fromOther, c1);
    EXPECT_EQ(fromOther.GetPath(), "/X/XA/ROOT/A/C/C1");
}

TEST_F(TreeTest, APrintedTreeClosesEachLevelWithEnd)
{
    CMixDescrObject* small = Own(new CMixDescrObject("S"));
    Leaf(small, "A");
    Leaf(small, "B");
    std::vector<std::string> lines;
    for (const CMixDescrNode::PrintLine& line : CMixDescrNode::TreeLines(small)) {
        lines.push_back(line.text);
    }
    EXPECT_THAT(lines, ElementsAre(" OBJ S (tlid=0 defm=66)", "  BINTRK A (tlid=0 defm=66) 0000 0001",
                                   "  BINTRK B (tlid=0 defm=66) 0000 0001", "  END", " END"));
    // The END lines inside a tree do not count for the pages, those at its end do.
    const auto inner = CMixDescrNode::TreeLines(root);
    EXPECT_FALSE(inner[4].counted);
    EXPECT_EQ(inner[4].text, "   END");
    EXPECT_TRUE(inner.back().counted);
}

TEST_F(TreeTest, DeletingAReferenceLeavesItsTarget)
{
    CMixDescrObject* other = Own(new CMixDescrObject("X"));
    Leaf(other, "X1");
    CMixDescrNode::CatalogTree(other);
    auto* reference = new CMixDescrReference(other, nullptr);
    CMixDescrNode::DeleteTree(reference);
    EXPECT_EQ(other->NumberOfChildren(), 1);
    EXPECT_EQ(CMixDescrNode::CatalogSize(), 1);
}

}  // namespace
}  // namespace mixer::test
