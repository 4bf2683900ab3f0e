// The edit-list clients' view of the catalogued trees: every node is a track, found by its track id within a
// tree found by its root's. These requests list, rename, set options of, add, delete, move and copy tracks,
// and answer through a responder: one record per track reported, or one error.
#include "mixer/core/scheduling/field_slices.h"
#include "mixer/recall/edit_lists/advanced_timeline.h"
#include "mixer/recall/edit_lists/editor/atl_edit_responder.h"
#include "mixer/recall/edit_lists/timeline/timeline_tree.h"
#include "mixer/recall/mix_description/nodes/mix_descr_node.h"
#include "mixer/recall/mix_description/nodes/mix_descr_object.h"
#include "mixer/recall/mix_description/nodes/mix_descr_reference.h"
#include "mixer/recall/mix_description/tree/mix_descr_ptr.h"
#include "mixer/recall/mix_description/tree/track_data_subscription.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace mixer {
namespace {

using Code = std::uint32_t;

// A unit of a request in slices is about what a reference's share of a consolidation costs; a node that a
// walk meets takes a quarter of one.
constexpr int kNodesLookedUpPerUnit = 4;
// A track answered to the editor that asked: its record made and sent take about a microsecond.
constexpr int kUnitsPerResponse = 1;

// What a request's slices wait for: the memory that edits or plays the timeline of the tree, if any.
const void* SliceSubject(std::uint32_t treeId)
{
    const CAdvancedTimeline* timeline = CAdvancedTimeline::GetAtlByAtlId(treeId);
    return timeline == nullptr ? nullptr : timeline->GetMemo();
}

void Error(CAtlEditResponder* responder, std::uint32_t tree, std::uint32_t track, Code code)
{
    CAtlEditResponder::AtlError(responder, CAtlError(tree, track, kAnyId, code));
}

void Report(CAtlEditResponder* responder, std::uint32_t tree, std::uint32_t track)
{
    CMixDescrNode::TrackRequest(tree, kAnyId, track, responder);
}

// The track that a request names within its tree. The cursor is empty, and the error answered, when the tree
// or the track is missing.
CMixDescrPtr FindRequestedTrack(std::uint32_t treeId, std::uint32_t trackId, CAtlEditResponder* responder)
{
    CMixDescrNode* tree = CMixDescrNode::FindTree(treeId);
    CMixDescrPtr cursor = tree == nullptr ? CMixDescrPtr() : CMixDescrNode::FindTrack(tree, trackId, kAnyId);
    if (tree == nullptr) {
        Error(responder, treeId, kAnyId, AtlErrorCode::NoTimeline);
    } else if (*cursor == nullptr) {
        Error(responder, treeId, trackId, AtlErrorCode::NoTrack);
    }
    return cursor;
}

// The track that a move or a copy takes and the parent that it goes under. False, and the error answered,
// when a tree or either track is missing.
bool FindMoveEnds(std::uint32_t treeId, std::uint32_t trackId, std::uint32_t destinationTreeId,
                  std::uint32_t destinationParentId, CAtlEditResponder* responder, CMixDescrPtr& source,
                  CMixDescrPtr& destination)
{
    CMixDescrNode* tree = CMixDescrNode::FindTree(treeId);
    CMixDescrNode* destinationTree = CMixDescrNode::FindTree(destinationTreeId);
    if (tree == nullptr || destinationTree == nullptr) {
        Error(responder, tree == nullptr ? treeId : destinationTreeId, kAnyId, AtlErrorCode::NoTimeline);
        return false;
    }
    source = CMixDescrNode::FindTrack(tree, trackId, kAnyId);
    destination = CMixDescrNode::FindTrack(destinationTree, destinationParentId, kAnyId);
    if (*source == nullptr) {
        Error(responder, treeId, trackId, AtlErrorCode::NoTrack);
        return false;
    }
    if (*destination == nullptr) {
        Error(responder, destinationTreeId, destinationParentId, AtlErrorCode::NoTrack);
        return false;
    }
    return true;
}

// A subtree taken out of its tree, to be deleted. A task unwound from a gap before the delete began lets
// go of what refers into it and deletes it in one piece; the delete itself finishes what it began.
class DoomedSubtree
{
public:
    explicit DoomedSubtree(CMixDescrNode* node) : m_node(node) {}
    ~DoomedSubtree()
    {
        if (m_node == nullptr) {
            return;
        }
        const CFieldSlices::InOnePiece onePiece;
        CMixDescrNode::UnlinkReferencesInto(m_node);
        CMixDescrNode::DeleteTree(m_node);
    }
    DoomedSubtree(const DoomedSubtree&) = delete;
    DoomedSubtree& operator=(const DoomedSubtree&) = delete;

    CMixDescrNode* Release() { return std::exchange(m_node, nullptr); }

private:
    CMixDescrNode* m_node = nullptr;
};

// A timeline whose tree changed its references takes its tracks from the tree again.
void ConsolidateTimeline(std::uint32_t atlId)
{
    if (CAdvancedTimeline* timeline = CAdvancedTimeline::GetAtlByAtlId(atlId); timeline != nullptr) {
        timeline->ConsolidateTracks();
    }
}

// The timelines whose tracks the references of the node's own subtree carry. A list of children that the
// trees of two timelines show may hold a reference of the one that a request through the other takes away.
std::vector<CAdvancedTimeline*> TimelinesCarriedIn(CMixDescrNode* node)
{
    std::vector<CAdvancedTimeline*> carried;
    for (CMixDescrNode* each : CMixDescrNode::OwnedSubtree(node)) {
        CAdvancedTimeline* holder = CAdvancedTimeline::HolderOf(each->AttachedTimeline());
        if (holder != nullptr && std::ranges::find(carried, holder) == carried.end()) {
            carried.push_back(holder);
        }
    }
    return carried;
}

// A delete or a move took references from below `changed`. The timeline that the request names takes its
// tracks again, and so do the timeline whose tree holds the node, when the request reached it through a
// reference of another tree, and the timelines whose tracks the references taken carried. A timeline left
// without a track keeps an empty one. The timelines that took their tracks again, in that order.
std::vector<CAdvancedTimeline*> ConsolidateAfterTaking(std::uint32_t atlId, const CMixDescrPtr& changed,
                                                       const std::vector<CAdvancedTimeline*>& carried)
{
    std::vector<CAdvancedTimeline*> timelines{CAdvancedTimeline::GetAtlByAtlId(atlId),
                                              CAdvancedTimeline::OwnerOf(changed)};
    timelines.insert(timelines.end(), carried.begin(), carried.end());
    std::vector<CAdvancedTimeline*> done;
    for (CAdvancedTimeline* timeline : timelines) {
        if (timeline == nullptr || std::ranges::find(done, timeline) != done.end()) {
            continue;
        }
        done.push_back(timeline);
        timeline->ConsolidateTracks();
        timeline->KeepATrack();
    }
    return done;
}

// A move, a copy or an added reference put a node below `changed`: the timeline whose tree holds it, reached
// through another tree's reference, takes its tracks again as the one that the request names does.
void ConsolidateOwner(std::uint32_t atlId, const CMixDescrPtr& changed)
{
    CAdvancedTimeline* const owner = CAdvancedTimeline::OwnerOf(changed);
    if (owner != nullptr && owner != CAdvancedTimeline::GetAtlByAtlId(atlId)) {
        owner->ConsolidateTracks();
    }
}

bool CanAddChild(std::uint32_t treeId, std::uint32_t sourceTreeId, std::uint32_t sourceTrackId)
{
    return CAdvancedTimeline::_TrackCanAddChild(treeId, sourceTreeId, sourceTrackId);
}

CTrackDataSubscriptionRegistry* Registry()
{
    return CAdvancedTimeline::SubscriptionRegistry();
}

void MarkSubscriptions(std::uint32_t treeId, const CMixDescrPtr& cursor)
{
    if (CTrackDataSubscriptionRegistry* registry = Registry(); registry != nullptr) {
        registry->Send(treeId, cursor);
    }
}

// A node that takes a place below a subscribed node inherits its subscriptions.
void InheritSubscriptions(CMixDescrNode& node, std::uint32_t treeId, const CMixDescrPtr& destination)
{
    const std::uint32_t count = (*destination)->Subscriptions(true, true);
    if (count == 0) {
        return;
    }
    node.DefineMemo(MixDescrOption::SubscribedAbove, MixDescrOption::SubscribedAbove, 0, count);
    MarkSubscriptions(treeId, destination);
}

// Whether `node` or anything in its subtree, references followed, is one of the objects that show the list
// of children `destination` appends to. The walk over a big copy counts into a request's slices.
bool ReachesAListOf(const CMixDescrNode* node, const CMixDescrObject& destination,
                    std::unordered_set<const CMixDescrNode*>& seen, CFieldSlices& slices)
{
    if (node == nullptr || !seen.insert(node).second) {
        return false;
    }
    if (seen.size() % kNodesLookedUpPerUnit == 0) {
        slices.Step();
    }
    if (const auto* object = dynamic_cast<const CMixDescrObject*>(node);
        object != nullptr && object->ShowsTheChildrenOf(destination)) {
        return true;
    }
    if (CMixDescrNode::IsReference(node)) {
        return ReachesAListOf(**node, destination, seen, slices);
    }
    for (const CMixDescrNode* child = node->GetSubtree(false); child != nullptr; child = child->GetNext()) {
        if (ReachesAListOf(child, destination, seen, slices)) {
            return true;
        }
    }
    return false;
}

// Whether hanging `node` below `destination` would let a walk come round to where it started. The node
// appears below every object that shows the destination's children, the destination itself, its owner when
// it shows another's, and their other sharers: it must reach none of them, through its children, the
// children it shows, or its references.
bool MakesCycle(const CMixDescrNode* node, const CMixDescrNode* destination)
{
    const auto* parent = dynamic_cast<const CMixDescrObject*>(destination);
    if (parent == nullptr) {
        return node == destination;
    }
    std::unordered_set<const CMixDescrNode*> seen;
    CFieldSlices slices(1, nullptr);
    return ReachesAListOf(node, *parent, seen, slices);
}

// Whether the node or anything below it that goes with it belongs to a builder that keeps pointers into it.
// The children that an object only shows stay where they are.
bool HoldsFixed(CMixDescrNode* node)
{
    const std::vector<CMixDescrNode*> owned = CMixDescrNode::OwnedSubtree(node);
    return std::any_of(owned.begin(), owned.end(), [](const CMixDescrNode* each) { return each->Fixed(); });
}

void RecomputeUpwards(CMixDescrPtr cursor, std::uint32_t treeId, CAtlEditResponder* responder)
{
    for (; *cursor != nullptr; cursor.Up()) {
        (*cursor)->DefineMemo(MixDescrOption::ViewEdit);
        Report(responder, treeId, (*cursor)->TrackId());
    }
}

CTrackResponse RecordOf(const CMixDescrNode& node, std::uint32_t treeId, std::uint32_t parentId,
                        std::uint16_t options)
{
    CTrackResponse record(treeId, node.TrackId(), parentId, node.NumberOfChildren(), node.TrackType(),
                          options);
    record.SetName(node.GetName().substr(0, static_cast<std::size_t>(node.GetNameLength())));
    return record;
}

}  // namespace

void CMixDescrNode::TrackRequest(std::uint32_t treeId, std::uint32_t parentId, std::uint32_t trackId,
                                 CAtlEditResponder* responder)
{
    if (!CatalogExists()) {
        return;
    }
    // A list of thousands of children is answered in slices between fields; the request changes nothing,
    // and nothing in a gap takes a track away.
    CFieldSlices slices(timeline_tree::kUnitsPerSlice, responder);
    const bool anyTree = treeId == kAnyId;
    for (CMixDescrNode* root : CataloguedTrees()) {
        if (!anyTree && !root->TrackId(treeId)) {
            continue;
        }
        const std::uint32_t rootId = root->TrackId();
        std::uint16_t through = 0;
        std::uint32_t parent = parentId;
        CMixDescrNode* node = root;
        // A track asked for by its id alone is answered as the child of its parent that has the id: the first
        // in preorder, which the search found, is the first of its list with it.
        CMixDescrNode* found = nullptr;
        const bool searched = parentId != kAnyId || trackId != kAnyId;
        if (searched) {
            CMixDescrPtr cursor = FindTrack(root, parentId != kAnyId ? parentId : trackId, kAnyId);
            if (parentId == kAnyId && *cursor != nullptr) {
                CMixDescrNode* track = *cursor;
                cursor.Up();
                if (*cursor != nullptr) {
                    parent = (*cursor)->TrackId();
                    // Below a reference the list walked is its target's, which does not hold the target.
                    if (!IsReference(*cursor)) {
                        found = track;
                    }
                } else {
                    cursor.Down(track);
                }
            }
            node = *cursor;
            if (node != nullptr && cursor.PathGoesThroughReference(0)) {
                through = MixDescrOption::TimelineEdit;
            }
            if (node == nullptr && !anyTree) {
                Error(responder, rootId, parentId, AtlErrorCode::NoTrack);
                return;
            }
        }
        const bool listing = parent != kAnyId;
        // A list is walked child by child: counting to each from the first would take a list of thousands
        // of tracks the square of that.
        CMixDescrNode* child =
            listing && node != nullptr ? (found != nullptr ? found : node->NthChild(0)) : nullptr;
        for (int i = 0; node != nullptr; ++i, child = child != nullptr ? child->GetNext() : nullptr) {
            CMixDescrNode* candidate = listing ? child : node;
            if (candidate == nullptr) {
                if (i == 0) {
                    Error(responder, rootId, parentId, AtlErrorCode::NoChildren);
                }
                break;
            }
            if (trackId != kAnyId && !candidate->TrackId(trackId)) {
                if (!listing) {
                    break;
                }
                continue;
            }
            const auto options = static_cast<std::uint16_t>(candidate->TrackOptions() | through);
            slices.Step(kUnitsPerResponse);
            CAtlEditResponder::TrackResponse(responder, RecordOf(*candidate, rootId, parent, options));
            if (!listing || trackId != kAnyId) {
                break;
            }
        }
        if (!anyTree || (searched && node != nullptr)) {
            return;
        }
    }
    if (!anyTree) {
        Error(responder, treeId, kAnyId, AtlErrorCode::NoTimeline);
    }
}

void CMixDescrNode::TrackParentRequest(std::uint32_t treeId, std::uint32_t trackId,
                                       CAtlEditResponder* responder)
{
    TrackRequest(treeId, kAnyId, trackId, responder);
}

void CMixDescrNode::TrackOptionsSet(std::uint32_t treeId, std::uint32_t trackId, std::uint16_t mask,
                                    std::uint16_t value, CAtlEditResponder* responder)
{
    CMixDescrPtr cursor = FindRequestedTrack(treeId, trackId, responder);
    if (*cursor == nullptr) {
        return;
    }
    const std::uint32_t viewEdit = mask & MixDescrOption::ViewEdit;
    (*cursor)->DefineMemo(viewEdit, value, 1, 1);
    Report(responder, treeId, trackId);
    cursor.Up();
    for (; *cursor != nullptr; cursor.Up()) {
        (*cursor)->DefineMemo(viewEdit);
        Report(responder, treeId, (*cursor)->TrackId());
    }
}

void CMixDescrNode::TrackNameSet(std::uint32_t treeId, std::uint32_t trackId, const char* name,
                                 CAtlEditResponder* responder)
{
    CMixDescrPtr cursor = FindRequestedTrack(treeId, trackId, responder);
    if (*cursor == nullptr) {
        return;
    }
    CMixDescrNode* node = *cursor;
    const std::string_view wanted =
        name == nullptr ? std::string_view() : std::string_view(name, strnlen(name, kMixDescrNameLength));
    // The stored paths of the registers' tracks, and the lookups of the bank trees, name a fixed node by its
    // name: renamed, it would no longer be found, and a register written then would lose its tracks.
    if (node->Fixed() &&
        wanted != node->GetName().substr(0, static_cast<std::size_t>(node->GetNameLength()))) {
        Error(responder, treeId, trackId, AtlErrorCode::RemoveRefused);
        return;
    }
    node->SetName(wanted);
    Report(responder, treeId, trackId);
}

void CMixDescrNode::TrackAddChild(std::uint32_t treeId, std::uint32_t parentId, const char* name,
                                  std::uint32_t sourceTreeId, std::uint32_t sourceTrackId, std::uint8_t share,
                                  CAtlEditResponder* responder)
{
    if (treeId == kAnyId && parentId == kAnyId) {
        auto* root = new CMixDescrObject(name);
        CatalogTree(root);
        CAtlEditResponder::TrackResponse(responder,
                                         RecordOf(*root, root->TrackId(), kAnyId, root->TrackOptions()));
        return;
    }
    CMixDescrNode* tree = FindTree(treeId);
    if (tree == nullptr) {
        Error(responder, treeId, kAnyId, AtlErrorCode::NoTimeline);
        return;
    }
    const CMixDescrPtr destination = FindTrack(tree, parentId, kAnyId);
    CMixDescrNode* source = nullptr;
    const bool withSource = sourceTreeId != kAnyId && sourceTrackId != kAnyId;
    if (withSource) {
        CMixDescrNode* sourceTree = FindTree(sourceTreeId);
        if (sourceTree == nullptr) {
            Error(responder, sourceTreeId, kAnyId, AtlErrorCode::NoTimeline);
            return;
        }
        source = *FindTrack(sourceTree, sourceTrackId, kAnyId);
        if (source == nullptr || !CanAddChild(treeId, sourceTreeId, sourceTrackId) ||
            (share != 0 && source->TrackType() != MixDescrTrackType::Object)) {
            Error(responder, sourceTreeId, sourceTrackId, AtlErrorCode::NoTrack);
            return;
        }
    }
    if (*destination == nullptr) {
        Error(responder, treeId, parentId, AtlErrorCode::NoTrack);
        return;
    }
    CMixDescrNode* node = nullptr;
    if (source == nullptr) {
        node = new CMixDescrObject(name);
    } else if (share == 0) {
        node = new CMixDescrReference(source, name);
    } else {
        node = new CMixDescrObject(name, *static_cast<CMixDescrObject*>(source));
    }
    // A node below its own target would send every walk that follows references round for ever.
    if (MakesCycle(node, *destination) || !(*destination)->AppendToSubtree(node)) {
        delete node;
        Error(responder, treeId, parentId, AtlErrorCode::AddRefused);
        return;
    }
    if (withSource) {
        ConsolidateTimeline(treeId);
        ConsolidateOwner(treeId, destination);
    }
    InheritSubscriptions(*node, treeId, destination);
    Report(responder, treeId, node->TrackId());
}

void CMixDescrNode::TrackDelete(std::uint32_t treeId, std::uint32_t trackId, CAtlEditResponder* responder)
{
    CMixDescrPtr cursor = FindRequestedTrack(treeId, trackId, responder);
    CMixDescrNode* node = *cursor;
    if (node == nullptr) {
        return;
    }
    cursor.Up();
    if (*cursor == nullptr) {
        Error(responder, treeId, trackId, AtlErrorCode::NoParent);
        return;
    }
    if (HoldsFixed(node) || (*cursor)->RemoveFromSubtree(node) == nullptr) {
        Error(responder, treeId, trackId, AtlErrorCode::RemoveRefused);
        return;
    }
    const int destroyed = CMixDescrReference::Destroyed();
    std::vector<CAdvancedTimeline*> carried;
    {
        // The node is out of the tree and nobody's: what referred into it lets go and it goes in slices, a
        // field between two, while the memory that edits the timeline and every later request wait. The
        // timelines take their tracks again after, each in slices of its own memory.
        CFieldSlices slices(timeline_tree::kUnitsPerSlice, SliceSubject(treeId));
        DoomedSubtree doomed(node);
        CMixDescrNode::UnlinkReferencesInto(node);
        carried = TimelinesCarriedIn(node);
        DeleteTree(doomed.Release(), &slices);
    }
    if (CMixDescrReference::Destroyed() != destroyed) {
        ConsolidateAfterTaking(treeId, cursor, carried);
    }
    MarkSubscriptions(treeId, cursor);
    Report(responder, treeId, (*cursor)->TrackId());
}

void CMixDescrNode::TrackMove(std::uint32_t treeId, std::uint32_t trackId, std::uint32_t destinationTreeId,
                              std::uint32_t destinationParentId, CAtlEditResponder* responder)
{
    CMixDescrPtr source;
    CMixDescrPtr destination;
    if (!FindMoveEnds(treeId, trackId, destinationTreeId, destinationParentId, responder, source,
                      destination)) {
        return;
    }
    CMixDescrNode* node = *source;
    source.Up();
    if (*source == nullptr) {
        Error(responder, treeId, trackId, AtlErrorCode::NoParent);
        return;
    }
    CMixDescrNode* oldParent = *source;
    if (HoldsFixed(node) || oldParent->RemoveFromSubtree(node) == nullptr) {
        Error(responder, treeId, trackId, AtlErrorCode::RemoveRefused);
        return;
    }
    // Into its own subtree, or below a node that refers back to it, the track would hold itself.
    if (MakesCycle(node, *destination) || !(*destination)->AppendToSubtree(node)) {
        oldParent->AppendToSubtree(node);
        Error(responder, destinationTreeId, destinationParentId, AtlErrorCode::AddRefused);
        return;
    }
    if (oldParent->Subscriptions(true, true) != 0) {
        MarkSubscriptions(treeId, source);
    }
    node->DefineMemo(MixDescrOption::Subscribed | MixDescrOption::SubscribedAbove, 0, kAnyId, kAnyId);
    const std::vector<CAdvancedTimeline*> taken =
        ConsolidateAfterTaking(treeId, source, TimelinesCarriedIn(node));
    // A move within one timeline's tree had it take its tracks again just now, with the node in its new place
    // already, and nothing has changed since: a second consolidation of thousands of tracks would find
    // nothing to do. Where other timelines took theirs after it, they may have let go of tracks that its
    // references carried, and it takes its own once more.
    if (taken.size() != 1 || taken.front() != CAdvancedTimeline::GetAtlByAtlId(destinationTreeId)) {
        ConsolidateTimeline(destinationTreeId);
    }
    ConsolidateOwner(destinationTreeId, destination);
    InheritSubscriptions(*node, destinationTreeId, destination);
    Report(responder, destinationTreeId, node->TrackId());
    Report(responder, treeId, oldParent->TrackId());
    RecomputeUpwards(destination, destinationTreeId, responder);
    RecomputeUpwards(source, treeId, responder);
}

void CMixDescrNode::TrackCopy(std::uint32_t treeId, std::uint32_t trackId, std::uint32_t destinationTreeId,
                              std::uint32_t destinationParentId, CAtlEditResponder* responder)
{
    CMixDescrPtr source;
    CMixDescrPtr destination;
    if (!FindMoveEnds(treeId, trackId, destinationTreeId, destinationParentId, responder, source,
                      destination)) {
        return;
    }
    const int created = CMixDescrReference::Created();
    CMixDescrNode* copy = nullptr;
    bool referencesMade = false;
    {
        // A copy of a big group is made, checked, told to the search indexes and taken into the timeline's
        // tracks in slices, a field between two: the copy is nobody's until it is appended, and meanwhile
        // the memory that edits the timeline and every later request wait.
        CFieldSlices slices(timeline_tree::kUnitsPerSlice, SliceSubject(destinationTreeId));
        copy = (*source)->TrackCopy();
        if (copy == nullptr || MakesCycle(copy, *destination) || !(*destination)->AppendToSubtree(copy)) {
            DeleteTree(copy, &slices);
            Error(responder, destinationTreeId, destinationParentId, AtlErrorCode::AddRefused);
            return;
        }
        referencesMade = CMixDescrReference::Created() != created;
        if (referencesMade) {
            ConsolidateTimeline(destinationTreeId);
        }
    }
    if (referencesMade) {
        ConsolidateOwner(destinationTreeId, destination);
    }
    InheritSubscriptions(*copy, destinationTreeId, destination);
    Report(responder, destinationTreeId, copy->TrackId());
    RecomputeUpwards(destination, destinationTreeId, responder);
}

}  // namespace mixer
