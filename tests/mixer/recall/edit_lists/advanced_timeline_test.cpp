#include "mixer/recall/edit_lists/advanced_timeline.h"

#include "mixer/recall/edit_lists/editor/atl_edit_responder.h"
#include "mixer/recall/edit_lists/timeline/timeline_requests.h"
#include "mixer/recall/memories/files/byte_streams.h"
#include "mixer/recall/memories/files/memo_file_streams.h"
#include "mixer/recall/memories/memo_state_buffer.h"
#include "mixer/recall/memories/object/memo.h"
#include "mixer/recall/memories/shell/memo_trace.h"
#include "mixer/recall/mix_description/nodes/mix_descr_object.h"
#include "mixer/recall/mix_description/nodes/mix_descr_reference.h"
#include "mixer/recall/mix_description/tree/mix_descr_ptr.h"
#include "mixer/recall/mix_description/tree/track_data_subscription.h"
#include "mixer/recall/sequences/keyframes/seq_keyframe.h"
#include "mixer/recall/sequences/sequence/sequence.h"
#include "mixer/recall/sequences/sequence_client.h"
#include "mixer/recall/sequences/tracks/track_data_response.h"
#include "mixer/recall/sequences/waits/seq_wait_time.h"
#include "support/mixer/frame_test.h"
#include "support/tftp_peer.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace mixer {
namespace {

constexpr std::uint32_t kNone = 0xFFFFFFFF;

class AdvancedTimelineTest : public test::FrameTest
{
protected:
    void SetUp() override
    {
        test::FrameTest::SetUp();
        // The bank trees that timelines refer to come with the memory state buffer.
        Locked([] { CMemoStateBuffer::GetInstance(1); });
    }
};

TEST_F(AdvancedTimelineTest, NamesComeFromACounterOrAreCutAndTheMixerNameFromTheMemorysName)
{
    Locked([] {
        CAdvancedTimeline first(nullptr, 0, nullptr, kNone, nullptr);
        CAdvancedTimeline second(nullptr, 0, "", kNone, nullptr);
        EXPECT_STREQ(first.GetTimelineName(), "ATL0001");
        EXPECT_STREQ(second.GetTimelineName(), "ATL0002");
        CAdvancedTimeline named(nullptr, 0, "ABCDEFGHIJ", kNone, nullptr);
        EXPECT_STREQ(named.GetTimelineName(), "ABCDEFGH");

        for (const auto& [path, mixer] :
             {std::pair{"ME2_MEMO", "JX48ME2"}, std::pair{"PP_MEMO", "JX48PP"}, std::pair{"ME4_MEMO", "JX48"},
              std::pair{"ME0_MEMO", "JX48"}, std::pair{"AUX_MEMO", "JX48"}}) {
            const CAdvancedTimeline timeline(nullptr, 0, nullptr, kNone, path);
            EXPECT_STREQ(timeline.GetMixerName(), mixer) << path;
        }
    });
}

TEST_F(AdvancedTimelineTest, ATimelineThatGoesLeavesNoTreeOfTheEditorPointingIntoIt)
{
    Locked([] {
        auto timeline = std::make_unique<CAdvancedTimeline>(nullptr, 0, nullptr, kNone, "ME1_MEMO");
        CMixDescrNode& own = timeline->GetAtlNode();
        auto* other = new CMixDescrObject("OTHER");
        CMixDescrNode::CatalogTree(other);
        auto* toTimeline = new CMixDescrReference(&own, nullptr);
        auto* toTrack = new CMixDescrReference(own.NthChild(0), "TRACK");
        auto* sharer = new CMixDescrObject("SHARED", static_cast<CMixDescrObject&>(own));
        other->AppendToSubtree(toTimeline);
        other->AppendToSubtree(toTrack);
        other->AppendToSubtree(sharer);
        ASSERT_EQ(sharer->NumberOfChildren(), 1);

        timeline.reset();
        EXPECT_EQ(**toTimeline, nullptr);
        EXPECT_EQ(**toTrack, nullptr);
        EXPECT_EQ(sharer->NumberOfChildren(), 0);
        CMixDescrNode::DeleteTree(other);
    });
}

// An emptied or read timeline deletes the references of its tree: a reference of the editor's to one of them,
// and an object that showed the children of one of its groups, let go of it first.
TEST_F(AdvancedTimelineTest, ATimelineThatEmptiesOrReadsLeavesNoTreeOfTheEditorPointingIntoItsOldTracks)
{
    const std::vector<std::uint8_t> badTag{0, 0, 0, 0, 0xF0, 0xAF, 0x1C, 0xB5};
    const std::vector<std::pair<const char*, std::function<void(CAdvancedTimeline&)>>> doors{
        {"RemoveTracks", [](CAdvancedTimeline& timeline) { timeline.RemoveTracks(); }},
        {"Read", [&badTag](CAdvancedTimeline& timeline) {
             CInputStreamBytes stream(badTag, 4, REG_TYPE_TIMELINE);
             timeline.Read(stream);
         }}};
    for (const auto& [door, empty] : doors) {
        Locked([&, door = door, empty = empty] {
            CAdvancedTimeline timeline(nullptr, 0, nullptr, kNone, "ME1_MEMO");
            CMixDescrNode& own = timeline.GetAtlNode();
            auto* group = new CMixDescrObject("GROUP");
            own.AppendToSubtree(group);
            auto* other = new CMixDescrObject("OTHER");
            CMixDescrNode::CatalogTree(other);
            auto* toTrack = new CMixDescrReference(own.NthChild(0), "TRACK");
            auto* sharer = new CMixDescrObject("SHARED", *group);
            other->AppendToSubtree(toTrack);
            other->AppendToSubtree(sharer);

            empty(timeline);
            EXPECT_EQ(**toTrack, nullptr) << door;
            EXPECT_EQ(sharer->NumberOfChildren(), 0) << door;
            // A walk through the references of the editor's tree meets nothing that is gone.
            EXPECT_EQ(*CMixDescrNode::FindTrack(other, own.TrackId(), kNone), nullptr) << door;
            CMixDescrNode::DeleteTree(other);
        });
    }
}

// The editor may move a track of a timeline into a tree of its own; the timeline then lets the track go, and
// the moved reference must not keep it.
TEST_F(AdvancedTimelineTest, ATrackMovedOutOfItsTimelineIsNotKeptByTheMovedReference)
{
    Locked([] {
        CAdvancedTimeline timeline(nullptr, 0, nullptr, kNone, "ME1_MEMO");
        CMixDescrNode* moved = timeline.GetAtlNode().NthChild(0);
        ASSERT_NE(moved->AttachedTimeline(), nullptr);
        auto* other = new CMixDescrObject("OTHER");
        CMixDescrNode::CatalogTree(other);

        CMixDescrNode::TrackMove(timeline.GetAtlId(), moved->TrackId(), other->TrackId(), other->TrackId(),
                                 nullptr);
        ASSERT_EQ(other->NthChild(0), moved);
        EXPECT_EQ(moved->AttachedTimeline(), nullptr);
        moved->DefineMemo(MixDescrOption::ViewEdit);
        CMixDescrNode::DeleteTree(other);
    });
}

// A move within one timeline's tree, below another object and back to the root, leaves every reference with
// the track it had and the timeline with as many tracks, each carried by exactly one reference.
TEST_F(AdvancedTimelineTest, AMoveWithinTheTimelinesTreeKeepsEveryReferencesTrack)
{
    Locked([] {
        CAdvancedTimeline timeline(nullptr, 1, nullptr, kNone, "ME1_MEMO");
        CMixDescrNode* bank = CMixDescrNode::FindTree("JX48ME1");
        ASSERT_NE(bank, nullptr);
        auto* group = new CMixDescrObject("GROUP");
        auto* other = new CMixDescrObject("OTHER");
        timeline.GetAtlNode().AppendToSubtree(group);
        timeline.GetAtlNode().AppendToSubtree(other);
        std::vector<CMixDescrNode*> references;
        for (CMixDescrNode* part = bank->NthChild(0); part != nullptr && references.size() < 3;
             part = part->GetNext()) {
            if (!CMixDescrNode::IsReference(part)) {
                references.push_back(new CMixDescrReference(part, nullptr));
                group->AppendToSubtree(references.back());
            }
        }
        ASSERT_EQ(references.size(), 3u);
        timeline.ConsolidateTracks();
        ASSERT_EQ(timeline.NumberOfTracks(), 4);
        std::vector<CSequence*> tracks;
        for (CMixDescrNode* reference : references) {
            tracks.push_back(reference->AttachedTimeline());
        }
        const auto kept = [&](const char* after) {
            SCOPED_TRACE(after);
            EXPECT_EQ(timeline.NumberOfTracks(), 4);
            std::set<const CSequence*> held;
            for (int n = 0; n < timeline.NumberOfTracks(); ++n) {
                held.insert(timeline.GetTrack(n));
            }
            std::set<const CSequence*> carried{timeline.GetTrack(0)};
            for (std::size_t n = 0; n < references.size(); ++n) {
                EXPECT_EQ(references[n]->AttachedTimeline(), tracks[n]) << n;
                ASSERT_NE(tracks[n], nullptr) << n;
                EXPECT_EQ(tracks[n]->TrackId(), references[n]->TrackId()) << n;
                EXPECT_TRUE(held.contains(tracks[n])) << n;
                carried.insert(tracks[n]);
            }
            EXPECT_EQ(carried.size(), 4u) << "a track for each reference and the bank's";
        };
        const std::uint32_t atl = timeline.GetAtlId();
        CMixDescrNode::TrackMove(atl, references[1]->TrackId(), atl, other->TrackId(), nullptr);
        ASSERT_EQ(other->NthChild(0), references[1]);
        kept("a move below another object");
        CMixDescrNode::TrackMove(atl, references[1]->TrackId(), atl, atl, nullptr);
        ASSERT_EQ(other->NthChild(0), nullptr);
        kept("a move to the root");
    });
}

// A second reference to the path of a track loses the track to the first, whichever of them comes first in
// the tree; the track stays the winner's, so that a move of the winner takes the track from it as well.
TEST_F(AdvancedTimelineTest, AReferenceThatLosesATrackToAnotherLeavesItTheWinners)
{
    for (const bool secondFirst : {false, true}) {
        Locked([secondFirst] {
            CAdvancedTimeline timeline(nullptr, 0, nullptr, kNone, "ME1_MEMO");
            CMixDescrObject& own = timeline.GetAtlNode();
            CMixDescrNode* winner = own.NthChild(0);
            auto* second = new CMixDescrReference(CMixDescrNode::FindTree("JX48ME1"), "SECOND");
            if (secondFirst) {
                own.RemoveFromSubtree(winner);
                own.AppendToSubtree(second);
                own.AppendToSubtree(winner);
            } else {
                own.AppendToSubtree(second);
            }
            timeline.ConsolidateTracks();
            ASSERT_EQ(timeline.NumberOfTracks(), 1);
            CMixDescrNode* kept = secondFirst ? static_cast<CMixDescrNode*>(second) : winner;
            CMixDescrNode* lost = secondFirst ? winner : static_cast<CMixDescrNode*>(second);
            EXPECT_EQ(lost->AttachedTimeline(), nullptr) << secondFirst;
            ASSERT_EQ(kept->AttachedTimeline(), timeline.GetTrack(0)) << secondFirst;
            EXPECT_EQ(timeline.GetTrack(0)->TrackId(), kept->TrackId()) << secondFirst;

            auto* other = new CMixDescrObject("OTHER");
            CMixDescrNode::CatalogTree(other);
            CMixDescrNode::TrackMove(timeline.GetAtlId(), kept->TrackId(), other->TrackId(), other->TrackId(),
                                     nullptr);
            ASSERT_EQ(other->NthChild(0), kept);
            EXPECT_EQ(kept->AttachedTimeline(), nullptr) << secondFirst;
            kept->DefineMemo(MixDescrOption::ViewEdit);
            CMixDescrNode::DeleteTree(other);
        });
    }
}

// A node of the editor's that counts how often a walk asks it for its track.
class CountedNode : public CMixDescrObject
{
public:
    CountedNode(const char* name, int& asked) : CMixDescrObject(name), m_asked(asked) {}
    CSequence* AttachedTimeline() override
    {
        ++m_asked;
        return CMixDescrObject::AttachedTimeline();
    }

private:
    int& m_asked;
};

// A node of the bank's that counts how often a walk looks below it.
class WalkedNode : public CMixDescrObject
{
public:
    WalkedNode(const char* name, int& walked) : CMixDescrObject(name), m_walked(walked) {}
    CMixDescrNode* GetSubtree(bool own) const override
    {
        ++m_walked;
        return CMixDescrObject::GetSubtree(own);
    }

private:
    int& m_walked;
};

// The references of a timeline's tree that a consolidation links again to the bank find their places in
// one walk over the bank's tree for all of them, and each takes a track of its own path.
TEST_F(AdvancedTimelineTest, ReferencesLinkedAgainFindTheirPlacesInTheBankInOneWalk)
{
    constexpr int kReferences = 24;
    Locked([] {
        CMixDescrNode* bank = CMixDescrNode::FindTree("JX48ME1");
        ASSERT_NE(bank, nullptr);
        int walked = 0;
        std::vector<CMixDescrNode*> places;
        for (int n = 0; n < kReferences; ++n) {
            const std::string name = "WALKED" + std::to_string(n);
            places.push_back(new WalkedNode(name.c_str(), walked));
            ASSERT_TRUE(bank->AppendToSubtree(places.back()));
        }
        {
            CAdvancedTimeline timeline(nullptr, 0, nullptr, kNone, "ME1_MEMO");
            auto* group = new CMixDescrObject("GROUP");
            timeline.GetAtlNode().AppendToSubtree(group);
            std::vector<CMixDescrNode*> references;
            for (CMixDescrNode* place : places) {
                references.push_back(new CMixDescrReference(place, nullptr));
                group->AppendToSubtree(references.back());
            }
            walked = 0;
            timeline.ConsolidateTracks();
            EXPECT_LE(walked, 4 * kReferences);
            ASSERT_EQ(timeline.NumberOfTracks(), kReferences + 1);
            std::set<const CSequence*> tracks;
            for (std::size_t n = 0; n < places.size(); ++n) {
                EXPECT_EQ(*static_cast<CMixDescrReference&>(*references[n]), places[n]) << n;
                ASSERT_NE(references[n]->AttachedTimeline(), nullptr) << n;
                EXPECT_EQ(references[n]->AttachedTimeline()->TrackId(), references[n]->TrackId()) << n;
                tracks.insert(references[n]->AttachedTimeline());
            }
            EXPECT_EQ(tracks.size(), places.size());
        }
        for (CMixDescrNode* place : places) {
            bank->RemoveFromSubtree(place);
            CMixDescrNode::DeleteTree(place);
        }
    });
}

// A new track starts as a copy of the track of the longest start of its path: one of a part's children takes
// the part's track, not the bank's. It does so alike when it is the only new track of a consolidation, which
// looks its path up among the tracks, and when it is one of several, which look theirs up in a map.
TEST_F(AdvancedTimelineTest, ANewTrackStartsFromItsNearestParentsTrackAloneOrAmongOthers)
{
    Locked([] {
        CMixDescrNode* bank = CMixDescrNode::FindTree("JX48ME1");
        ASSERT_NE(bank, nullptr);
        // A part of the bank with two children that are parts too.
        CMixDescrNode* part = nullptr;
        for (CMixDescrNode* child = bank->NthChild(0); child != nullptr && part == nullptr;
             child = child->GetNext()) {
            CMixDescrNode* first = child->NthChild(0);
            if (!CMixDescrNode::IsReference(child) && first != nullptr && first->GetNext() != nullptr &&
                !CMixDescrNode::IsReference(first) && !CMixDescrNode::IsReference(first->GetNext())) {
                part = child;
            }
        }
        ASSERT_NE(part, nullptr);
        // The bank's track holds one wait, the part's two.
        const auto waits = [](CSequence& track, int count) {
            track.Init(nullptr);
            for (int n = 0; n < count; ++n) {
                track.SetCursor(1);
                ASSERT_EQ(track.Insert(nullptr, new CSeqWaitTime(nullptr, 2), 1, 0, 0), 0);
            }
        };
        for (const int added : {1, 2}) {
            SCOPED_TRACE(added == 1 ? "one new track" : "two new tracks");
            CAdvancedTimeline timeline(nullptr, 1, nullptr, kNone, "ME1_MEMO");
            auto* partReference = new CMixDescrReference(part, "PART");
            timeline.GetAtlNode().AppendToSubtree(partReference);
            timeline.ConsolidateTracks();
            ASSERT_EQ(timeline.NumberOfTracks(), 2);
            waits(*timeline.GetTrack(0), 1);
            ASSERT_NE(partReference->AttachedTimeline(), nullptr);
            waits(*partReference->AttachedTimeline(), 2);
            const std::uint16_t partObjects = partReference->AttachedTimeline()->GetNumObjects();
            ASSERT_NE(partObjects, timeline.GetTrack(0)->GetNumObjects());

            std::vector<CMixDescrReference*> children;
            for (CMixDescrNode* child = part->NthChild(0); static_cast<int>(children.size()) < added;
                 child = child->GetNext()) {
                children.push_back(new CMixDescrReference(child, nullptr));
                timeline.GetAtlNode().AppendToSubtree(children.back());
            }
            timeline.ConsolidateTracks();
            ASSERT_EQ(timeline.NumberOfTracks(), 2 + added);
            if (added == 2) {
                // The paths that the two looked up stay known to the next consolidation, of one more.
                children.push_back(new CMixDescrReference(children.back()->GetNext() != nullptr
                                                              ? **children.back()->GetNext()
                                                              : (**children.back())->GetNext(),
                                                          nullptr));
                ASSERT_NE(**children.back(), nullptr);
                timeline.GetAtlNode().AppendToSubtree(children.back());
                timeline.ConsolidateTracks();
                ASSERT_EQ(timeline.NumberOfTracks(), 2 + added + 1);
            }
            for (CMixDescrReference* child : children) {
                ASSERT_NE(child->AttachedTimeline(), nullptr);
                EXPECT_EQ(child->AttachedTimeline()->GetNumObjects(), partObjects)
                    << "the part's track, not the bank's";
            }
        }
    });
}

// A consolidation keeps the paths of the tracks for the next one, which trusts them only while no track and
// no path changed since: a track whose path changed in between is found by its new path, and a reference to
// that path takes no second track of it.
TEST_F(AdvancedTimelineTest, ATrackWhosePathChangedSinceTheLastConsolidationIsFoundByItsNewPath)
{
    Locked([] {
        CMixDescrNode* bank = CMixDescrNode::FindTree("JX48ME1");
        ASSERT_NE(bank, nullptr);
        std::vector<CMixDescrNode*> parts;
        for (CMixDescrNode* child = bank->NthChild(0); child != nullptr && parts.size() < 3;
             child = child->GetNext()) {
            if (!CMixDescrNode::IsReference(child)) {
                parts.push_back(child);
            }
        }
        ASSERT_EQ(parts.size(), 3u);
        for (const bool changed : {false, true}) {
            SCOPED_TRACE(changed ? "a path changed" : "nothing changed");
            CAdvancedTimeline timeline(nullptr, 1, nullptr, kNone, "ME1_MEMO");
            auto* first = new CMixDescrReference(parts[0], nullptr);
            timeline.GetAtlNode().AppendToSubtree(first);
            timeline.GetAtlNode().AppendToSubtree(new CMixDescrReference(parts[1], nullptr));
            timeline.ConsolidateTracks();
            ASSERT_EQ(timeline.NumberOfTracks(), 3);
            CSequence* track = first->AttachedTimeline();
            ASSERT_NE(track, nullptr);
            const CMixDescrPtr third = CMixDescrNode::FindTrack(bank, parts[2]->TrackId(), kNone);
            ASSERT_EQ(*third, parts[2]);
            const std::string path = third.GetPath();
            if (changed) {
                track->SetPathName(path.c_str(), nullptr);
            }
            timeline.GetAtlNode().AppendToSubtree(new CMixDescrReference(parts[2], nullptr));
            timeline.ConsolidateTracks();
            int ofThePath = 0;
            for (int n = 0; n < timeline.NumberOfTracks(); ++n) {
                ofThePath += timeline.GetTrack(n)->HasPathName(path.c_str()) ? 1 : 0;
            }
            EXPECT_EQ(ofThePath, 1);
            EXPECT_EQ(timeline.NumberOfTracks(), changed ? 3 : 4);
        }
    });
}

// A timeline whose tracks go walks the editor's trees once for all of them, not once for every track, and
// still takes its track from a reference that went into another tree: a register of many tracks beside
// large trees of the editor's took minutes to read on a loaded machine. Where no reference went elsewhere
// with a track, the editor's trees are not walked at all.
TEST_F(AdvancedTimelineTest, TracksThatGoAreLookedForInTheEditorsTreesInOneWalk)
{
    constexpr int kTracks = 24;
    constexpr int kOtherNodes = 40;
    const std::vector<std::uint8_t> badTag{0, 0, 0, 0, 0xF0, 0xAF, 0x1C, 0xB5};
    const std::vector<std::pair<const char*, std::function<void(std::unique_ptr<CAdvancedTimeline>&)>>> doors{
        {"RemoveTracks", [](auto& timeline) { timeline->RemoveTracks(); }},
        {"Read",
         [&badTag](auto& timeline) {
             CInputStreamBytes stream(badTag, 4, REG_TYPE_TIMELINE);
             timeline->Read(stream);
         }},
        {"delete", [](auto& timeline) { timeline.reset(); }}};
    for (const auto& [door, empty] : doors) {
        for (const bool move : {true, false}) {
            Locked([&, door = door, empty = empty, move] {
                auto timeline = std::make_unique<CAdvancedTimeline>(nullptr, 0, nullptr, kNone, "ME1_MEMO");
                // The tracks are carried by references below a group of the timeline's tree, each to a node
                // of the bank of its own.
                auto* group = new CMixDescrObject("GROUP");
                timeline->GetAtlNode().AppendToSubtree(group);
                CMixDescrNode* bank = CMixDescrNode::FindTree("JX48ME1");
                ASSERT_NE(bank, nullptr);
                int references = 0;
                for (CMixDescrPtr cursor(bank, 0); *cursor != nullptr && references < kTracks; ++cursor) {
                    if (*cursor != bank && !CMixDescrNode::IsReference(*cursor)) {
                        group->AppendToSubtree(new CMixDescrReference(*cursor, nullptr));
                        ++references;
                    }
                }
                ASSERT_EQ(references, kTracks) << door;
                timeline->ConsolidateTracks();
                ASSERT_GT(timeline->NumberOfTracks(), kTracks) << door;

                int asked = 0;
                auto* other = new CMixDescrObject("OTHER");
                CMixDescrNode::CatalogTree(other);
                for (int n = 0; n < kOtherNodes; ++n) {
                    other->AppendToSubtree(new CountedNode("COUNTED", asked));
                }
                // One reference went into the other tree with its track, as a move of the editor's takes it.
                CMixDescrNode* moved = group->NthChild(0);
                if (move) {
                    group->RemoveFromSubtree(moved);
                    other->AppendToSubtree(moved);
                    ASSERT_NE(moved->AttachedTimeline(), nullptr) << door;
                }

                empty(timeline);
                if (move) {
                    EXPECT_LE(asked, 2 * kOtherNodes) << door;
                    EXPECT_EQ(moved->AttachedTimeline(), nullptr) << door;
                } else {
                    EXPECT_EQ(asked, 0) << door;
                }
                CMixDescrNode::DeleteTree(other);
            });
        }
    }
}

TEST_F(AdvancedTimelineTest, ABasicTimelineIsStoredAsItsSequenceAndABadTagLeavesOneEmptyTrack)
{
    Locked([] {
        CAdvancedTimeline timeline(nullptr, 1, nullptr, kNone, "ME1_MEMO");
        ASSERT_TRUE(timeline.IsBasicTimeline());
        EXPECT_EQ(timeline.Type(), REG_TYPE_SEQUENCE);
        COutputStreamBytes asTimeline;
        COutputStreamBytes asSequence;
        timeline.Write(asTimeline);
        timeline.GetTrack(0)->Write(asSequence);
        EXPECT_EQ(asTimeline.Bytes(), asSequence.Bytes());

        // Names, then a tag that is not the timeline's.
        const std::vector<std::uint8_t> bad{0, 0, 0, 0, 0xF0, 0xAF, 0x1C, 0xB5, 1, 'A'};
        CInputStreamBytes stream(bad, 4, REG_TYPE_TIMELINE);
        timeline.Read(stream);
        EXPECT_FALSE(stream.Good());
        EXPECT_EQ(timeline.NumberOfTracks(), 1);
        EXPECT_TRUE(timeline.IsBasicTimeline());
    });
}

// A track that holds one keyframe has the shape of a snapshot register, but a timeline file reads every track
// as a whole sequence record: the keyframe alone would be taken apart as one, with its path and the tracks
// behind it lost.
TEST_F(AdvancedTimelineTest, ATrackOfOneKeyframeIsStoredWholeAndReadsBackWithItsPath)
{
    Locked([] {
        CAdvancedTimeline source(nullptr, 0, "SRC", kNone, "ME1_MEMO");
        // A second track, on a node of the bank, makes the timeline more than its bank's sequence.
        source.GetAtlNode().AppendToSubtree(
            new CMixDescrReference(CMixDescrNode::FindTree("JX48ME1")->NthChild(0), nullptr));
        source.ConsolidateTracks();
        ASSERT_EQ(source.NumberOfTracks(), 2);
        ASSERT_FALSE(source.IsBasicTimeline());
        CSequence* const track = source.GetTrack(0);
        ASSERT_NE(track, nullptr);
        // cd 1, co 0x20, two bytes of state.
        const std::vector<std::uint8_t> entry{1, 0x20, 2, 0, 0, 0, 4, 5};
        {
            CSeqKeyframe keyframe(nullptr, 0, 0, entry.data(), static_cast<std::uint16_t>(entry.size()), 1, 0,
                                  0);
            COutputStreamBytes snapshot;
            keyframe.Write(snapshot);
            CInputStreamBytes in(snapshot.Bytes(), 4, REG_TYPE_SNAPSHOT);
            track->Read(nullptr, in);
        }
        ASSERT_EQ(track->Type(), REG_TYPE_SNAPSHOT);
        const std::string paths[] = {source.GetTrack(0)->GetPathName(), source.GetTrack(1)->GetPathName()};
        ASSERT_FALSE(paths[0].empty());
        ASSERT_FALSE(paths[1].empty());

        COutputStreamBytes record;
        source.Write(record);
        CAdvancedTimeline back(nullptr, 0, nullptr, kNone, nullptr);
        CInputStreamBytes stream(record.Bytes(), 4, REG_TYPE_TIMELINE);
        back.Read(stream);
        EXPECT_TRUE(stream.Good());
        ASSERT_EQ(back.NumberOfTracks(), 2);
        EXPECT_EQ(back.GetTrack(0)->GetPathName(), paths[0]);
        EXPECT_EQ(back.GetTrack(1)->GetPathName(), paths[1]);
        const CSequence* const read = back.GetTrack(0);
        EXPECT_EQ(read->Type(), REG_TYPE_SNAPSHOT);
        const auto* keyframe = dynamic_cast<const CSeqKeyframe*>(read->GetKeyframe(0));
        ASSERT_NE(keyframe, nullptr);
        ASSERT_NE(keyframe->GetKeyframeData(), nullptr);
        EXPECT_EQ(std::vector<std::uint8_t>(keyframe->GetKeyframeData(),
                                            keyframe->GetKeyframeData() + keyframe->GetKeyframeDataSize()),
                  entry);
    });
}

// A track removed from the middle of a timeline leaves its place empty. The record counts the tracks that it
// holds, so it reads back whole: the tracks behind the gap keep their elements.
TEST_F(AdvancedTimelineTest, ATimelineWithATrackRemovedFromTheMiddleReadsBackWithTheOthers)
{
    Locked([] {
        CAdvancedTimeline source(nullptr, 0, "SRC", kNone, "ME1_MEMO");
        CMixDescrNode* const bank = CMixDescrNode::FindTree("JX48ME1");
        for (int n = 0; n < 2; ++n) {
            source.GetAtlNode().AppendToSubtree(new CMixDescrReference(bank->NthChild(n), nullptr));
        }
        source.ConsolidateTracks();
        ASSERT_EQ(source.NumberOfTracks(), 3);
        CSequence* const last = source.GetTrack(2);
        last->Init(nullptr);
        last->SetCursor(1);
        ASSERT_EQ(last->Insert(nullptr, new CSeqWaitTime(nullptr, 7), 1, 0, 0), 0);
        const std::string lastPath = last->GetPathName();
        const std::uint16_t lastCount = last->GetNumObjects();
        source.RemoveTrack(1);
        ASSERT_EQ(source.NumberOfTracks(), 3);

        COutputStreamBytes record;
        std::as_const(source).Write(record);
        CAdvancedTimeline back(nullptr, 0, nullptr, kNone, nullptr);
        CInputStreamBytes stream(record.Bytes(), 4, REG_TYPE_TIMELINE);
        back.Read(stream);
        ASSERT_TRUE(stream.Good());
        const CSequence* found = nullptr;
        for (int n = 0; n < back.NumberOfTracks(); ++n) {
            if (back.GetTrack(n)->HasPathName(lastPath.c_str())) {
                found = back.GetTrack(n);
            }
        }
        ASSERT_NE(found, nullptr) << "the track behind the gap";
        EXPECT_EQ(found->GetNumObjects(), lastCount);
    });
}

// Each timeline keeps an index of where its tracks stand, which says whose a track is. It must follow every
// change of the tracks: new ones, a track that goes from the middle and lets the last take its place, a move
// to another timeline, an emptied slot, a read and an emptying.
TEST_F(AdvancedTimelineTest, EveryTrackIsFoundAsItsTimelinesWhateverChangedItsTracks)
{
    Locked([] {
        CAdvancedTimeline first(nullptr, 0, "FIRST", kNone, "ME1_MEMO");
        CAdvancedTimeline second(nullptr, 0, "SECOND", kNone, "ME1_MEMO");
        CMixDescrNode* const bank = CMixDescrNode::FindTree("JX48ME1");
        ASSERT_NE(bank, nullptr);
        // Parts of the bank of paths of their own, each a track.
        std::vector<CMixDescrNode*> parts;
        for (CMixDescrPtr cursor(bank, 0); *cursor != nullptr && parts.size() < 8; ++cursor) {
            if (*cursor != bank && !CMixDescrNode::IsReference(*cursor)) {
                parts.push_back(*cursor);
            }
        }
        ASSERT_EQ(parts.size(), 8u);
        std::vector<std::uint32_t> references;
        for (int n = 0; n < 6; ++n) {
            auto* reference = new CMixDescrReference(parts[static_cast<std::size_t>(n)], nullptr);
            first.GetAtlNode().AppendToSubtree(reference);
            references.push_back(reference->TrackId());
        }
        first.ConsolidateTracks();
        const auto sound = [&](const std::string& after) {
            for (CAdvancedTimeline* timeline : {&first, &second}) {
                std::set<const CSequence*> held;
                for (int n = 0; n < timeline->NumberOfTracks(); ++n) {
                    const CSequence* track = std::as_const(*timeline).GetTrack(n);
                    if (track == nullptr) {
                        continue;
                    }
                    EXPECT_EQ(CAdvancedTimeline::HolderOf(track), timeline) << after << ", track " << n;
                    held.insert(track);
                }
                // Every reference of the tree carries one of the timeline's tracks.
                for (CMixDescrNode* node = timeline->GetAtlNode().GetSubtree(false); node != nullptr;
                     node = node->GetNext()) {
                    if (**node != nullptr) {
                        EXPECT_TRUE(held.contains(node->AttachedTimeline())) << after;
                    }
                }
            }
        };
        sound("the first consolidation");
        ASSERT_EQ(first.NumberOfTracks(), 7);

        CMixDescrNode::TrackDelete(first.GetAtlId(), references[1], nullptr);
        EXPECT_EQ(first.NumberOfTracks(), 6);
        sound("a delete from the middle");
        CMixDescrNode::TrackMove(first.GetAtlId(), references[2], second.GetAtlId(), second.GetAtlId(),
                                 nullptr);
        EXPECT_EQ(first.NumberOfTracks(), 5);
        EXPECT_EQ(second.NumberOfTracks(), 2);
        sound("a move to the other timeline");
        CMixDescrNode::TrackAddChild(first.GetAtlId(), first.GetAtlId(), "ADDED", bank->TrackId(),
                                     parts[7]->TrackId(), 0, nullptr);
        EXPECT_EQ(first.NumberOfTracks(), 6);
        sound("an added reference");

        // An emptied slot takes a new track at its next use; the last one goes with the count.
        first.RemoveTrack(2);
        EXPECT_EQ(first.NumberOfTracks(), 6);
        EXPECT_EQ(CAdvancedTimeline::HolderOf(first.GetTrack(2)), &first);
        first.RemoveTrack(5);
        EXPECT_EQ(first.NumberOfTracks(), 5);
        EXPECT_EQ(std::as_const(first).GetTrack(5), nullptr);
        first.ConsolidateTracks();
        sound("removed tracks");

        COutputStreamBytes record;
        std::as_const(first).Write(record);
        CInputStreamBytes stream(record.Bytes(), 4, REG_TYPE_TIMELINE);
        second.Read(stream);
        ASSERT_TRUE(stream.Good());
        EXPECT_EQ(second.NumberOfTracks(), first.NumberOfTracks());
        sound("a read");
        second.RemoveTracks();
        EXPECT_EQ(second.NumberOfTracks(), 1);
        sound("an emptying");
    });
}

// A count of no tracks is a timeline whose tracks were all taken away: it reads, and its tree's references
// get tracks again; only a count that no file can hold fails the record.
TEST_F(AdvancedTimelineTest, ATrackCountThatTheFileCannotHoldFailsTheRecord)
{
    Locked([] {
        CAdvancedTimeline source(nullptr, 0, "SRC", kNone, "ME1_MEMO");
        COutputStreamBytes written;
        // A record of a timeline that is not basic, by hand: names, tag, names, an empty tree, a count.
        for (int i = 0; i < 4; ++i) {
            written.Write(static_cast<std::uint8_t>(0));
        }
        written.Write(CAdvancedTimeline::kRecordTag);
        written.Write("T");
        written.Write("JX48ME1");
        CMixDescrNode::WriteTree(&source.GetAtlNode(), written);
        for (const std::int32_t count : {0, -1, 0x7FFFFFFF}) {
            COutputStreamBytes record;
            record.Write(written.Bytes().data(), static_cast<int>(written.Bytes().size()));
            record.Write(count);
            CAdvancedTimeline timeline(nullptr, 0, nullptr, kNone, nullptr);
            CInputStreamBytes stream(record.Bytes(), 4, REG_TYPE_TIMELINE);
            timeline.Read(stream);
            EXPECT_EQ(stream.Good(), count == 0) << count;
            EXPECT_EQ(timeline.NumberOfTracks(), 1) << count;
            EXPECT_TRUE(timeline.IsEmpty()) << count;
        }
    });
}

// A player that counts what it is told after it has let its timeline go.
class WatchingClient : public CSequenceClient
{
public:
    bool gone = false;
    int toldAfterGoing = 0;

protected:
    void Told() { toldAfterGoing += gone ? 1 : 0; }
    void _NumSeqObjects(CSequence&, int) override { Told(); }
    void _TotalTime(CSequence&, std::uint32_t) override { Told(); }
    void _CursorIndex(CSequence&, int, CSequenceObject*) override { Told(); }
    void _CursorTime(CSequence&, std::uint32_t) override { Told(); }
    void _TapeTime(CSequence&, std::uint32_t) override { Told(); }
    void _InsideLoop(CSequence&, std::uint8_t) override { Told(); }
    void _StopSequencePlay(CSequence&, std::uint8_t) override { Told(); }
    bool _Synchronize(CSequence&, int) override
    {
        Told();
        return false;
    }
    void _Attach(CAdvancedTimeline&) override { Told(); }
    void _Detach(CAdvancedTimeline&) override { Told(); }
    void _Reset() override { Told(); }
};

// A played timeline that reads a record without tracks keeps none of its old ones: once its player lets it
// go, the timeline goes without telling that player anything, as at a restart where the memories, and with
// them their players, go before the editor and the timelines it still holds.
TEST_F(AdvancedTimelineTest, ATimelineReadWithoutTracksKeepsNoTrackThatStillReportsToItsPlayer)
{
    Locked([] {
        COutputStreamBytes record;
        {
            CAdvancedTimeline bare(nullptr, 0, "BARE", kNone, "ME1_MEMO");
            CMixDescrNode* const reference = bare.GetAtlNode().NthChild(0);
            reference->DetachTimeline();
            bare.GetAtlNode().RemoveFromSubtree(reference);
            CMixDescrNode::DeleteTree(reference);
            bare.ConsolidateTracks();
            ASSERT_EQ(bare.NumberOfTracks(), 0);
            bare.Write(record);
        }
        WatchingClient player;
        auto timeline = std::make_unique<CAdvancedTimeline>(nullptr, 1, "PLAYED", kNone, "ME1_MEMO");
        timeline->Attach(player);
        CInputStreamBytes stream(record.Bytes(), 4, REG_TYPE_TIMELINE);
        timeline->Read(stream);
        ASSERT_TRUE(stream.Good());
        EXPECT_EQ(timeline->NumberOfTracks(), 0);
        EXPECT_TRUE(timeline->IsEmpty());

        timeline->Detach(player);
        player.gone = true;
        timeline.reset();
        EXPECT_EQ(player.toldAfterGoing, 0);
    });
}

// Every track of a played timeline reports to its player, whatever made it: a consolidation, which takes the
// tracks it finds as they stand, a slot emptied in the middle that a consolidation fills and lets go again, a
// read, and a change of player, which the tracks follow as a whole. Without a player none reports.
TEST_F(AdvancedTimelineTest, EveryTrackOfAPlayedTimelineReportsToItsPlayer)
{
    Locked([] {
        CMixDescrNode* const bank = CMixDescrNode::FindTree("JX48ME1");
        ASSERT_NE(bank, nullptr);
        std::vector<CMixDescrNode*> parts;
        for (CMixDescrPtr cursor(bank, 0); *cursor != nullptr && parts.size() < 6; ++cursor) {
            if (*cursor != bank && !CMixDescrNode::IsReference(*cursor)) {
                parts.push_back(*cursor);
            }
        }
        ASSERT_EQ(parts.size(), 6u);
        WatchingClient first;
        WatchingClient second;
        CAdvancedTimeline timeline(nullptr, 1, "PLAYED", kNone, "ME1_MEMO");
        const auto reportTo = [&timeline](const CSequenceClient* player, const std::string& after) {
            for (int n = 0; n < timeline.NumberOfTracks(); ++n) {
                const CSequence* track = std::as_const(timeline).GetTrack(n);
                ASSERT_NE(track, nullptr) << after << ", track " << n;
                EXPECT_EQ(track->Client(), player) << after << ", track " << n;
            }
        };
        const auto add = [&](std::size_t part) {
            timeline.GetAtlNode().AppendToSubtree(new CMixDescrReference(parts[part], nullptr));
            timeline.ConsolidateTracks();
        };
        timeline.Attach(first);
        for (std::size_t part = 0; part < 4; ++part) {
            add(part);
        }
        ASSERT_EQ(timeline.NumberOfTracks(), 5);
        reportTo(&first, "references added");

        timeline.RemoveTrack(2);
        ASSERT_EQ(std::as_const(timeline).GetTrack(2), nullptr);
        timeline.ConsolidateTracks();
        reportTo(&first, "a slot emptied in the middle");

        timeline.Detach(first);
        timeline.Attach(second);
        add(4);
        reportTo(&second, "a change of player");

        COutputStreamBytes record;
        std::as_const(timeline).Write(record);
        CInputStreamBytes stream(record.Bytes(), 4, REG_TYPE_TIMELINE);
        timeline.Read(stream);
        ASSERT_TRUE(stream.Good());
        reportTo(&second, "a read");

        timeline.Detach(second);
        add(5);
        reportTo(nullptr, "no player");
    });
}

// A timeline whose edit took every track away: a store empties its register, and a register file of one that
// comes from elsewhere reads as an empty timeline, so that the memory's archive that holds it still comes in.
TEST_F(AdvancedTimelineTest, ARegisterOfATimelineWithoutTracksIsEmptyAndKeepsItsArchive)
{
    constexpr const char* kArchive = "/appfiles/tmem_me1";
    CMemo* const memo = CMemo::GetMemo(1, kMemoCo);
    ASSERT_NE(memo, nullptr);
    Locked([memo] {
        CAdvancedTimeline timeline(memo, 0, "BARE", kNone, "ME1_MEMO");
        CMixDescrNode* const reference = timeline.GetAtlNode().NthChild(0);
        reference->DetachTimeline();
        timeline.GetAtlNode().RemoveFromSubtree(reference);
        CMixDescrNode::DeleteTree(reference);
        timeline.ConsolidateTracks();
        ASSERT_EQ(timeline.NumberOfTracks(), 0);
        ASSERT_TRUE(timeline.IsEmpty());

        EXPECT_EQ(memo->WriteRegister(timeline, 8, 0), 0);
        EXPECT_EQ(memo->GetRegisterType(8), REG_TYPE_EMPTY) << "a store empties the register";
        // As a file that this frame did not write would hold it.
        COutputStreamMemo writer(memo, "/flash3/tmem_me1/reg.7", kMemoFileBuffer, 0);
        writer.Write(timeline);
        ASSERT_EQ(writer.Close(), 0);
    });
    test::TftpPeer client;
    const std::optional<std::string> archive = client.Get(kArchive);
    ASSERT_TRUE(archive.has_value());
    EXPECT_TRUE(client.Put(kArchive, *archive)) << "the archive comes back whole";
    Locked([memo] {
        CAdvancedTimeline read(memo, 0, nullptr, kNone, "ME1_MEMO");
        EXPECT_EQ(memo->ReadRegister(read, 7, 1), 0);
        EXPECT_TRUE(read.IsEmpty());
    });

    // The memory plays and edits it as any empty register.
    panel->Set({1, kMemoCo, MemoKeyword::Select}, CMemo::MEMO_PRESET, 7);
    RunFields(2);
    EXPECT_EQ(memo->State().prstRegisterIndex, 7);
    for (const std::uint8_t operation : {OP_MODE_AUTO, OP_MODE_EDIT, OP_MODE_STOP}) {
        panel->Set({1, kMemoCo, MemoKeyword::Operation}, operation);
        RunFields(5);
    }
    EXPECT_EQ(memo->State().operationMode, OP_MODE_STOP);
}

// A damaged register file can name the timeline's own tree as its bank and give its tree a reference to
// that tree: the reference is let go, and no walk of the tree comes round to where it started.
TEST_F(AdvancedTimelineTest, AReferenceOfAFileThatLeadsBackIntoItsOwnTreeIsLetGo)
{
    CMemo* const memo = CMemo::GetMemo(1, kMemoCo);
    ASSERT_NE(memo, nullptr);
    Locked([memo] {
        COutputStreamBytes record;
        for (int i = 0; i < 4; ++i) {
            record.Write(static_cast<std::uint8_t>(0));
        }
        record.Write(CAdvancedTimeline::kRecordTag);
        record.Write("LOOP");
        record.Write("LOOP");
        CMixDescrObject root("LOOP");
        CMixDescrObject named("LOOP");
        auto* back = new CMixDescrReference(&named, "BACK");
        root.AppendToSubtree(back);
        CMixDescrNode::WriteTree(&root, record);
        root.RemoveFromSubtree(back);
        delete back;
        record.Write(std::int32_t{1});
        CAdvancedTimeline(memo, 1, "SRC", kNone, "ME1_MEMO").GetTrack(0)->Write(record);

        CAdvancedTimeline timeline(memo, 1, "LOOP", kNone, "ME1_MEMO");
        CInputStreamBytes stream(record.Bytes(), 4, REG_TYPE_TIMELINE);
        timeline.Read(stream);
        CMixDescrObject& own = timeline.GetAtlNode();
        EXPECT_TRUE(stream.Good());
        EXPECT_STREQ(timeline.GetMixerName(), "LOOP");
        ASSERT_EQ(own.NumberOfChildren(), 1);
        EXPECT_EQ(own.NthChild(0)->GetName(), "BACK");
        EXPECT_EQ(**own.NthChild(0), nullptr);
        own.SetTlids(5, kNone);
        own.DefineMemo(MixDescrOption::ViewEdit, 0, 1, 1);
        CMixDescrNode::TrackOptionsSet(timeline.GetAtlId(), own.NthChild(0)->TrackId(), 0xFFFF, 0, nullptr);
        CMixDescrNode::TrackRequest(timeline.GetAtlId(), own.NthChild(0)->TrackId(), kNone, nullptr);
    });
}

TEST_F(AdvancedTimelineTest, AMoveToAnotherBankRewritesTheBankElementsOfAPath)
{
    Locked([] {
        CAdvancedTimeline timeline(nullptr, 0, nullptr, kNone, "ME1_MEMO");
        EXPECT_EQ(timeline.Transfer(1, 1, 0, 0), 0);
        EXPECT_STREQ(timeline.GetMixerName(), "JX48ME1");
        ASSERT_EQ(timeline.Transfer(1, 2, 0, 0), 0);
        EXPECT_STREQ(timeline.GetMixerName(), "JX48ME2");
        char path[256] = "";
        timeline.TransferPathName(1, 2, "/JX48ME1/ME1/CD01CO05/X", path);
        EXPECT_STREQ(path, "/JX48ME2/ME2/CD02CO05/X");
        char other[256] = "";
        ASSERT_EQ(timeline.Transfer(2, 255, 0, 0), 0);
        timeline.TransferPathName(2, 255, "/JX48ME2/ME2/CD02CO05", other);
        EXPECT_STREQ(other, "/JX48/ME2/CD02CO05");
    });
}

TEST_F(AdvancedTimelineTest, TimelineIdsOfTracksAreNeverNoneAndNeverShared)
{
    Locked([] {
        CAdvancedTimeline a(nullptr, 0, nullptr, kNone, "ME1_MEMO");
        CAdvancedTimeline b(nullptr, 0, nullptr, kNone, "ME2_MEMO");
        EXPECT_NE(a.GetAtlId(), b.GetAtlId());
        EXPECT_EQ(CAdvancedTimeline::GetAtlByAtlId(b.GetAtlId()), &b);
        EXPECT_TRUE(CAdvancedTimeline::_TrackCanAddChild(0x7FFFFFF0, 0, 1));
        a.Reset(nullptr, PLAY_FORWARD);
        EXPECT_EQ(a.GetTrack(0)->Tlid(), kNone);  // the one track of a basic timeline
    });
}

// Keeps the cursors that the edits answer and, track by track, the ids of the last data answered.
class CursorAnswers : public CAtlEditResponder
{
public:
    std::vector<CAtlCursor> cursors;
    std::map<std::uint32_t, std::vector<std::uint32_t>> ids;
    std::map<std::uint32_t, std::vector<std::uint8_t>> types;
    // Whether it gives an address to subscribe with, as the editor does for a panel.
    bool subscribes = false;

protected:
    void _TrackResponse(const CTrackResponse&) override {}
    void _AtlError(const CAtlError&) override {}
    void _TrackDataResponse(const CTrackDataResponseMsg& answer) override
    {
        std::vector<std::uint32_t>& list = ids[answer.response.TrackId()];
        std::vector<std::uint8_t>& kinds = types[answer.response.TrackId()];
        list.clear();
        kinds.clear();
        for (const CTrackDataResponseObject& object : answer.response.Objects()) {
            list.push_back(object.Id());
            kinds.push_back(object.Type());
        }
    }
    void _TrackObjectDetailsResponse(const CTrackDataResponseMsg&) override {}
    void _AtlCursor(const CAtlCursor& answer) override { cursors.push_back(answer); }
    void _AtlEditResponse(const CAtlEditResponse&) override {}
    bool _Subscribe(std::uint8_t* address, int length) override
    {
        if (subscribes) {
            std::fill_n(address, length, std::uint8_t{7});
        }
        return subscribes;
    }
    bool _Feedback(std::uint8_t*, int) override { return false; }
};

// A panel that subscribes to the tracks of each new timeline, as one that follows the edit list the operator
// opens does: the subscriptions of a timeline go with it, so the list holds those of the timelines that are
// left and no more, however many came and went.
TEST_F(AdvancedTimelineTest, ATimelineThatGoesTakesItsSubscriptionsAlong)
{
    Locked([] {
        const CTrackDataSubscriptionRegistry& registry = *CAdvancedTimeline::SubscriptionRegistry();
        const std::size_t before = registry.Subscriptions().size();
        CursorAnswers panel;
        panel.subscribes = true;
        const auto subscribe = [&panel](CAdvancedTimeline& timeline) {
            timeline.TrackDataRequest(timeline.GetAtlId(), kNone,
                                      timeline_requests::DataMode::SubscribeAndRead, kNone, kNone, kNone,
                                      kNone, &panel);
        };
        CAdvancedTimeline staying(nullptr, 1, nullptr, kNone, "ME1_MEMO");
        subscribe(staying);
        const std::size_t stays = registry.Subscriptions().size();
        ASSERT_GT(stays, before);
        for (int round = 0; round < 4; ++round) {
            auto timeline = std::make_unique<CAdvancedTimeline>(nullptr, 1, nullptr, kNone, "ME2_MEMO");
            subscribe(*timeline);
            ASSERT_GT(registry.Subscriptions().size(), stays) << "round " << round;
            timeline.reset();
            EXPECT_EQ(registry.Subscriptions().size(), stays) << "round " << round;
        }
        for (std::size_t at = before; at < registry.Subscriptions().size(); ++at) {
            EXPECT_EQ(registry.Subscriptions()[at]->Timeline(), &staying);
            EXPECT_EQ(registry.Subscriptions()[at]->AtlId(), staying.GetAtlId());
        }
    });
}

// A track copied for a part of the bank holds its ends, as every wait, as master-track waits, and only those
// at its ends show the editor anything. Every cursor answered names an object that the track's data holds,
// or none.
TEST_F(AdvancedTimelineTest, ACursorOnACopiedTrackNamesAnObjectOfItsData)
{
    Locked([] {
        CAdvancedTimeline timeline(nullptr, 1, nullptr, kNone, "ME1_MEMO");
        CMixDescrNode* bank = CMixDescrNode::FindTree("JX48ME1");
        ASSERT_NE(bank, nullptr);
        ASSERT_NE(bank->NthChild(0), nullptr);
        auto* part = new CMixDescrReference(bank->NthChild(0), "PART");
        timeline.GetAtlNode().AppendToSubtree(part);
        timeline.ConsolidateTracks();
        ASSERT_EQ(timeline.NumberOfTracks(), 2);
        const std::uint32_t atl = timeline.GetAtlId();
        const std::uint32_t track = part->TrackId();

        // Every cursor answered since the last check names an object of its track's data as it stands now.
        CursorAnswers answers;
        const auto check = [&](const char* after) {
            const std::vector<CAtlCursor> cursors = std::exchange(answers.cursors, {});
            EXPECT_FALSE(cursors.empty()) << after;
            timeline.TrackDataRequest(atl, kNone, 0, kNone, kNone, kNone, kNone, &answers);
            for (const CAtlCursor& cursor : cursors) {
                if (cursor.objectId != kNone) {
                    EXPECT_TRUE(std::ranges::find(answers.ids[cursor.trackId], cursor.objectId) !=
                                answers.ids[cursor.trackId].end())
                        << after << ": track " << cursor.trackId << " object " << cursor.objectId;
                }
            }
        };

        timeline.SetCursor(atl, kNone, 0, kNone, 1, &answers);
        check("a cursor set at the start");
        timeline.SetCursor(atl, kNone, 500, kNone, 1, &answers);
        check("a cursor set beyond the end");

        // A keyframe led into by a transition, then taken out with ripple: nothing is left but the ends, and
        // the cursor stands on the end.
        timeline.TrackInsert(atl, track, 0, 1, 30, 5, 5, &answers);
        check("a keyframe inserted");
        const std::vector<std::uint32_t> inserted = answers.ids[track];
        ASSERT_EQ(inserted.size(), 5u);  // start, transition, the keyframe's point and hold, end
        timeline.TrackDeleteObject(atl, track, 1, inserted[3], &answers);
        ASSERT_EQ(answers.cursors.size(), 1u);
        EXPECT_EQ(answers.cursors[0].objectId, inserted[4]);
        EXPECT_EQ(answers.cursors[0].cursorTime, 0u);
        check("the keyframe deleted with ripple");
    });
}

// A track added for a part of the bank starts as a copy of the bank's track, whose symbols it holds as waits
// for the master track. It shows the editor its start and end all the same, as the bank's track does, and
// the edits of a track leave both where they are: a cut of everything, a loop around everything.
TEST_F(AdvancedTimelineTest, ACopiedTrackShowsItsEndsAsTheBanksTrackDoesAndItsEditsKeepThem)
{
    Locked([] {
        CAdvancedTimeline timeline(nullptr, 1, nullptr, kNone, "ME1_MEMO");
        CMixDescrNode* bank = CMixDescrNode::FindTree("JX48ME1");
        ASSERT_NE(bank, nullptr);
        ASSERT_NE(bank->NthChild(0), nullptr);
        auto* part = new CMixDescrReference(bank->NthChild(0), "PART");
        timeline.GetAtlNode().AppendToSubtree(part);
        timeline.ConsolidateTracks();
        ASSERT_EQ(timeline.NumberOfTracks(), 2);
        const std::uint32_t atl = timeline.GetAtlId();

        CursorAnswers answers;
        timeline.TrackDataRequest(atl, kNone, 0, kNone, kNone, kNone, kNone, &answers);
        ASSERT_EQ(answers.types.size(), 2u);
        ASSERT_TRUE(answers.types.contains(part->TrackId()));
        for (const auto& [track, kinds] : std::map(answers.types)) {
            SCOPED_TRACE(track == part->TrackId() ? "the copied track" : "the bank's track");
            const auto data = [&] {
                timeline.TrackDataRequest(atl, track, 0, kNone, kNone, kNone, kNone, &answers);
                return answers.types[track];
            };
            const auto framed = [](const std::vector<std::uint8_t>& shown) {
                return shown.size() >= 2 && shown.front() == TrackObjectType::SequenceStart &&
                       shown.back() == TrackObjectType::SequenceEnd;
            };
            EXPECT_EQ(kinds, (std::vector<std::uint8_t>{TrackObjectType::SequenceStart,
                                                        TrackObjectType::SequenceEnd}));

            timeline.TrackInsert(atl, track, 0, 1, 30, 5, 5, &answers);
            const std::vector<std::uint8_t> inserted = data();
            EXPECT_TRUE(framed(inserted));
            EXPECT_GT(inserted.size(), 2u);
            const std::vector<std::uint32_t> ids = answers.ids[track];

            // A loop from the start or to the end is refused.
            timeline.TrackInsertLoop(atl, 2, track, ids.front(), ids.back(), &answers);
            EXPECT_EQ(data(), inserted) << "a loop around the ends";

            timeline.TrackClipRange(atl, track, 4, kNone, kNone, 0, 1000, &answers);
            const std::vector<std::uint8_t> cut = data();
            EXPECT_TRUE(framed(cut)) << "a cut of everything";
            EXPECT_EQ(answers.ids[track].front(), ids.front());
            EXPECT_EQ(answers.ids[track].back(), ids.back());
        }
    });
}

// The editor may hang two objects into a timeline's tree that show the children of one bank group, and add a
// reference below one of them: the timeline's walks meet it below both. It is met once: a consolidation
// leaves it linked and carrying its track, and an edit of every track inserts once into that track.
TEST_F(AdvancedTimelineTest, AReferenceThatTwoObjectsOfTheTreeShowIsOneTrackEditedOnce)
{
    Locked([] {
        CAdvancedTimeline timeline(nullptr, 1, nullptr, kNone, "ME1_MEMO");
        CMixDescrObject& own = timeline.GetAtlNode();
        CMixDescrNode* bank = CMixDescrNode::FindTree("JX48ME1");
        ASSERT_NE(bank, nullptr);
        CMixDescrNode* group = bank->NthChild(0);
        CMixDescrNode* misc = bank->NthChild(1);
        ASSERT_NE(misc, nullptr);
        const std::uint32_t atl = timeline.GetAtlId();
        for (const char* name : {"FIRST", "SECOND"}) {
            CMixDescrNode::TrackAddChild(atl, atl, name, bank->TrackId(), group->TrackId(), 1, nullptr);
        }
        ASSERT_EQ(own.NumberOfChildren(), 3);
        CMixDescrNode::TrackAddChild(atl, own.NthChild(1)->TrackId(), "PART", bank->TrackId(),
                                     misc->TrackId(), 0, nullptr);
        CMixDescrNode* part = group->GetSubtree("PART");
        ASSERT_NE(part, nullptr);
        ASSERT_EQ(own.NthChild(2)->GetSubtree("PART"), part);

        EXPECT_EQ(**part, misc);
        ASSERT_NE(part->AttachedTimeline(), nullptr);
        EXPECT_EQ(timeline.NumberOfTracks(), 2);
        timeline.ConsolidateTracks();
        EXPECT_EQ(**part, misc);
        ASSERT_NE(part->AttachedTimeline(), nullptr);
        EXPECT_EQ(timeline.NumberOfTracks(), 2);

        CursorAnswers answers;
        timeline.TrackInsert(atl, kNone, 0, 1, 30, 5, 5, &answers);
        timeline.TrackDataRequest(atl, part->TrackId(), 0, kNone, kNone, kNone, kNone, &answers);
        EXPECT_EQ(answers.ids[part->TrackId()].size(), 5u);  // start, transition, the keyframe's two, end

        // Asked through the second object, met after the first on the way, the reference is still below it.
        const std::uint32_t second = own.NthChild(2)->TrackId();
        const std::uint16_t elements = part->AttachedTimeline()->GetNumObjects();
        timeline.TrackInsert(atl, second, 0, 1, 60, 5, 5, &answers);
        EXPECT_GT(part->AttachedTimeline()->GetNumObjects(), elements);
        timeline.TrackDataRequest(atl, second, 0, kNone, kNone, kNone, kNone, &answers);
        EXPECT_FALSE(answers.ids[second].empty());
    });
}

// Two timelines of one bank may each show the children of a bank group, and the editor adds a reference
// below one of them: the other timeline's tree shows it too. The track is the timeline's that took it: the
// other's consolidation leaves the reference linked and carrying it, and the other's edits leave it alone.
TEST_F(AdvancedTimelineTest, AReferenceThatAnotherTimelinesTreeShowsKeepsItsTrack)
{
    Locked([] {
        CAdvancedTimeline first(nullptr, 1, nullptr, kNone, "ME1_MEMO");
        CAdvancedTimeline second(nullptr, 1, nullptr, kNone, "ME1_MEMO");
        CMixDescrNode* bank = CMixDescrNode::FindTree("JX48ME1");
        ASSERT_NE(bank, nullptr);
        CMixDescrNode* group = bank->NthChild(0);
        CMixDescrNode* misc = bank->NthChild(1);
        ASSERT_NE(misc, nullptr);
        for (CAdvancedTimeline* timeline : {&first, &second}) {
            CMixDescrNode::TrackAddChild(timeline->GetAtlId(), timeline->GetAtlId(), "SHOWS", bank->TrackId(),
                                         group->TrackId(), 1, nullptr);
            ASSERT_EQ(timeline->GetAtlNode().NumberOfChildren(), 2);
        }
        CMixDescrNode::TrackAddChild(first.GetAtlId(), first.GetAtlNode().NthChild(1)->TrackId(), "PART",
                                     bank->TrackId(), misc->TrackId(), 0, nullptr);
        CMixDescrNode* part = group->GetSubtree("PART");
        ASSERT_NE(part, nullptr);
        ASSERT_EQ(first.NumberOfTracks(), 2);
        CSequence* track = first.GetTrack(1);
        ASSERT_EQ(part->AttachedTimeline(), track);
        const std::uint16_t elements = track->GetNumObjects();

        second.ConsolidateTracks();
        EXPECT_EQ(**part, misc);
        EXPECT_EQ(part->AttachedTimeline(), track);
        EXPECT_EQ(second.NumberOfTracks(), 1);
        CursorAnswers answers;
        second.TrackInsert(second.GetAtlId(), kNone, 0, 1, 30, 5, 5, &answers);
        EXPECT_EQ(track->GetNumObjects(), elements);
        EXPECT_FALSE(answers.ids.contains(part->TrackId()));
        first.ConsolidateTracks();
        EXPECT_EQ(part->AttachedTimeline(), track);
        EXPECT_EQ(first.NumberOfTracks(), 2);

        // The other timeline goes to another bank: the reference stays where it leads, with its track.
        ASSERT_EQ(second.Transfer(1, 2, 0, 0), 0);
        EXPECT_EQ(**part, misc);
        EXPECT_EQ(part->AttachedTimeline(), track);
        EXPECT_EQ(first.NumberOfTracks(), 2);
    });
}

// The reference that one timeline's track plays is taken away through another timeline's tree that shows
// it: deleted, or moved into that other tree. The first timeline lets go of the track as if the reference had
// gone from its own tree, and a reference moved is the other timeline's with a track of its own.
TEST_F(AdvancedTimelineTest, AReferenceTakenThroughAnotherTimelinesTreeTakesItsTrackAlong)
{
    for (const bool move : {false, true}) {
        SCOPED_TRACE(move ? "moved" : "deleted");
        Locked([move] {
            CAdvancedTimeline first(nullptr, 1, nullptr, kNone, "ME1_MEMO");
            CAdvancedTimeline second(nullptr, 1, nullptr, kNone, "ME1_MEMO");
            CMixDescrNode* bank = CMixDescrNode::FindTree("JX48ME1");
            ASSERT_NE(bank, nullptr);
            CMixDescrNode* group = bank->NthChild(0);
            CMixDescrNode* misc = bank->NthChild(1);
            ASSERT_NE(misc, nullptr);
            for (CAdvancedTimeline* timeline : {&first, &second}) {
                CMixDescrNode::TrackAddChild(timeline->GetAtlId(), timeline->GetAtlId(), "SHOWS",
                                             bank->TrackId(), group->TrackId(), 1, nullptr);
            }
            CMixDescrNode::TrackAddChild(first.GetAtlId(), first.GetAtlNode().NthChild(1)->TrackId(), "PART",
                                         bank->TrackId(), misc->TrackId(), 0, nullptr);
            CMixDescrNode* part = group->GetSubtree("PART");
            ASSERT_NE(part, nullptr);
            ASSERT_EQ(first.NumberOfTracks(), 2);

            if (move) {
                CMixDescrNode::TrackMove(second.GetAtlId(), part->TrackId(), second.GetAtlId(),
                                         second.GetAtlId(), nullptr);
                ASSERT_EQ(second.GetAtlNode().NthChild(2), part);
                EXPECT_EQ(**part, misc);
                ASSERT_NE(part->AttachedTimeline(), nullptr);
                EXPECT_EQ(second.GetTrack(1), part->AttachedTimeline());
                EXPECT_EQ(second.NumberOfTracks(), 2);
            } else {
                CMixDescrNode::TrackDelete(second.GetAtlId(), part->TrackId(), nullptr);
                EXPECT_EQ(group->GetSubtree("PART"), nullptr);
                EXPECT_EQ(second.NumberOfTracks(), 1);
            }
            EXPECT_EQ(first.NumberOfTracks(), 1);
        });
    }
}

// The timeline whose tree holds a node, asked with the path that found it: a path down a timeline's own lists
// tells it at once, but a list that an earlier timeline's object shows too is that timeline's first, as a
// walk of every tree finds, and so is a node that a path through a reference reaches.
TEST_F(AdvancedTimelineTest, TheTimelineThatHoldsANodeIsTheOneThatAWalkOfEveryTreeMeetsItInFirst)
{
    Locked([] {
        CAdvancedTimeline first(nullptr, 1, nullptr, kNone, "ME1_MEMO");
        CAdvancedTimeline second(nullptr, 1, nullptr, kNone, "ME1_MEMO");
        CMixDescrNode* bank = CMixDescrNode::FindTree("JX48ME1");
        ASSERT_NE(bank, nullptr);
        auto* shown = new CMixDescrObject("SHOWN");
        auto* alone = new CMixDescrObject("ALONE");
        second.GetAtlNode().AppendToSubtree(shown);
        second.GetAtlNode().AppendToSubtree(alone);
        auto* inShown = new CMixDescrObject("INSHOWN");
        auto* inAlone = new CMixDescrObject("INALONE");
        shown->AppendToSubtree(inShown);
        alone->AppendToSubtree(inAlone);
        first.GetAtlNode().AppendToSubtree(new CMixDescrObject("SHOWS", *shown));
        first.GetAtlNode().AppendToSubtree(new CMixDescrReference(alone, nullptr));

        struct Case
        {
            const char* what;
            CMixDescrNode* tree;
            CMixDescrNode* node;
            CAdvancedTimeline* owner;
        };
        const Case cases[] = {
            {"down its own lists", &second.GetAtlNode(), inAlone, &second},
            {"the tree's own node", &second.GetAtlNode(), &second.GetAtlNode(), &second},
            {"in a list that an earlier tree shows", &second.GetAtlNode(), inShown, &first},
            {"a shared list's object", &second.GetAtlNode(), shown, &second},
            {"through a reference", &first.GetAtlNode(), inAlone, &second},
            {"in the bank's tree", bank, bank->NthChild(0), nullptr},
        };
        for (const Case& each : cases) {
            SCOPED_TRACE(each.what);
            const CMixDescrPtr cursor = CMixDescrNode::FindTrack(each.tree, each.node->TrackId(), kNone);
            ASSERT_EQ(*cursor, each.node);
            EXPECT_EQ(CAdvancedTimeline::OwnerOf(cursor), each.owner);
            EXPECT_EQ(CAdvancedTimeline::OwnerOf(each.node), each.owner);
        }
    });
}

// A player that lets the tracks go on after each element, as the memory's player does, and counts the stops.
class CountingPlayer : public CSequenceClient
{
public:
    int stops = 0;

protected:
    void _NumSeqObjects(CSequence&, int) override {}
    void _TotalTime(CSequence&, std::uint32_t) override {}
    void _CursorIndex(CSequence&, int, CSequenceObject*) override {}
    void _CursorTime(CSequence&, std::uint32_t) override {}
    void _TapeTime(CSequence&, std::uint32_t) override {}
    void _InsideLoop(CSequence&, std::uint8_t) override {}
    void _StopSequencePlay(CSequence&, std::uint8_t) override { ++stops; }
    bool _Synchronize(CSequence&, int units) override { return units != 0; }
    void _Attach(CAdvancedTimeline&) override {}
    void _Detach(CAdvancedTimeline&) override {}
    void _Reset() override {}
};

// A track that comes to its end in a later pass of a step, after the player let it go on past an element,
// has stopped: the player hears so in that step, where it heard it only from a later step, which a tape
// standing still never takes.
TEST_F(AdvancedTimelineTest, ATrackThatEndsInALaterPassOfAStepStopsPlayInThatStep)
{
    Locked([] {
        CAdvancedTimeline timeline(nullptr, 0, "ENDS", kNone, "ME1_MEMO");
        CSequence* const track = timeline.GetTrack(0);
        ASSERT_NE(track, nullptr);
        track->Init(nullptr);
        track->SetCursor(1);
        ASSERT_EQ(track->Insert(nullptr, new CSeqWaitTime(nullptr, 2), 1, 0, 0), 0);
        CountingPlayer player;
        timeline.Attach(player);
        timeline.Reset(nullptr, PLAY_FORWARD);
        ASSERT_FALSE(track->Stopped());
        timeline.Play(nullptr, 10, CFixpoint(), 200, OP_MODE_CUT, 0);
        EXPECT_TRUE(track->Stopped()) << "the track ran into its end";
        EXPECT_EQ(player.stops, 1);
        timeline.Detach(player);
    });
}

}  // namespace
}  // namespace mixer
