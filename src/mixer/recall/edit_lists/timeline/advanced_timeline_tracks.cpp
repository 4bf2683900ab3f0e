// The tracks of a timeline and the references of its tree that carry them: each linked reference ends up
// with exactly one track, a reference that has none links again to its target in the bank's tree, and a
// track that no reference carries goes.
#include "mixer/recall/edit_lists/advanced_timeline.h"
#include "mixer/recall/edit_lists/timeline/timeline_tree.h"

#include "mixer/recall/mix_description/tree/track_data_subscription.h"
#include "mixer/recall/mix_description/tree/track_id_index.h"
#include "mixer/recall/sequences/elements/seq_trace.h"
#include "mixer/recall/sequences/sequence/sequence.h"
#include "platform/io/console.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace mixer {

using namespace timeline_tree;

CSequence* CAdvancedTimeline::GetTrack(int n)
{
    if (n < -1 || n >= m_numberOfTracks) {
        return nullptr;
    }
    const auto index = static_cast<std::size_t>(n == -1 ? m_currentTrack : n);
    if (m_tracks.size() <= index) {
        m_tracks.resize(index + 1);
    }
    if (m_tracks[index] == nullptr) {
        m_tracks[index].reset(new CSequence(m_pMemo));
        m_trackIndex.Set(m_tracks[index].get(), static_cast<int>(index));
        ++m_trackChanges;
    }
    if (m_pClient != nullptr) {
        m_tracks[index]->Attach(*m_pClient);
    }
    return m_tracks[index].get();
}

const CSequence* CAdvancedTimeline::GetTrack(int n) const
{
    if (n < -1 || n >= m_numberOfTracks) {
        return nullptr;
    }
    const auto index = static_cast<std::size_t>(n == -1 ? m_currentTrack : n);
    return index < m_tracks.size() ? m_tracks[index].get() : nullptr;
}

bool CAdvancedTimeline::HoldsTrack(const CSequence* track) const
{
    if (track == nullptr) {
        return false;
    }
    const int index = m_trackIndex.Find(track);
    return index >= 0 && index < m_numberOfTracks;
}

void CAdvancedTimeline::DropTrack(std::size_t index)
{
    if (index >= m_tracks.size() || m_tracks[index] == nullptr) {
        return;
    }
    const std::unique_ptr<CSequence> track = std::move(m_tracks[index]);
    m_trackIndex.Erase(track.get());
    ++m_trackChanges;
    // A long track's elements go in slices here, not in its destructor, which runs in one piece.
    track->Delete();
}

CSequence* CAdvancedTimeline::OwnTrack(CMixDescrNode& node) const
{
    CSequence* track = node.AttachedTimeline();
    return HoldsTrack(track) ? track : nullptr;
}

bool CAdvancedTimeline::AnothersTrack(const CSequence* track) const
{
    return track != nullptr && !HoldsTrack(track) && HolderOf(track) != nullptr;
}

CAdvancedTimeline* CAdvancedTimeline::HolderOf(const CSequence* track)
{
    if (track == nullptr) {
        return nullptr;
    }
    const auto& timelines = Timelines();
    const auto found = std::ranges::find_if(
        timelines, [track](const CAdvancedTimeline* timeline) { return timeline->HoldsTrack(track); });
    return found == timelines.end() ? nullptr : *found;
}

void CAdvancedTimeline::RemoveTrack(int n)
{
    if (n < 0 || n >= m_numberOfTracks) {
        return;
    }
    if (sPrintTrk != 0) {
        os::printf("CAdvancedTimeline::RemoveTrack %d\n", n);
    }
    const auto index = static_cast<std::size_t>(n);
    if (index < m_tracks.size() && m_tracks[index] != nullptr) {
        DetachFromCarriers({m_tracks[index].get()});
        DropTrack(index);
    }
    if (n == m_numberOfTracks - 1) {
        --m_numberOfTracks;
    }
}

void CAdvancedTimeline::RemoveTracksFrom(int first)
{
    // Each track that goes looks its path up in the bank's tree to take its marks away.
    const CMixDescrNode::NameIndexScope indexes;
    first = std::max(first, 0);
    if (first >= m_numberOfTracks) {
        return;
    }
    const auto end = std::min(static_cast<std::size_t>(m_numberOfTracks), m_tracks.size());
    std::vector<CSequence*> going;
    for (auto index = static_cast<std::size_t>(first); index < end; ++index) {
        if (m_tracks[index] != nullptr) {
            going.push_back(m_tracks[index].get());
        }
    }
    DetachFromCarriers(going);
    // The tracks of a big edit list go in slices, the last first: the count ends before the ones gone.
    CFieldSlices slices(kUnitsPerSlice, nullptr);
    for (int n = m_numberOfTracks - 1; n >= first; --n) {
        if (sPrintTrk != 0) {
            os::printf("CAdvancedTimeline::RemoveTrack %d\n", n);
        }
        if (static_cast<std::size_t>(n) < end) {
            DropTrack(static_cast<std::size_t>(n));
        }
        m_numberOfTracks = n;
        slices.Step();
    }
    m_numberOfTracks = first;
}

// No reference may keep a track that is gone. It is one of the own tree's, unless a move of the editor took
// it into another tree with its track. Each track lets go of the first reference that carries it, the own
// tree's before the others'; one walk over the trees serves all the tracks, since a walk for each would
// cost a read of a register of many tracks beside large trees of the editor's minutes. A track that no
// reference carries any more (the own tree's references went first) needs no walk at all.
void CAdvancedTimeline::DetachFromCarriers(std::vector<CSequence*> tracks)
{
    std::erase_if(tracks,
                  [](const CSequence* track) { return track->TrackId() == kNoId || !track->MayBeCarried(); });
    if (tracks.empty()) {
        return;
    }
    std::ranges::sort(tracks);
    const auto detach = [&tracks](CMixDescrPtr cursor) {
        for (; *cursor != nullptr && !tracks.empty(); ++cursor) {
            CSequence* const attached = (*cursor)->AttachedTimeline();
            if (attached == nullptr) {
                continue;
            }
            const auto found = std::ranges::lower_bound(tracks, attached);
            if (found != tracks.end() && *found == attached) {
                (*cursor)->DetachTimeline();
                tracks.erase(found);
            }
        }
    };
    detach(OwnTreeCursor(m_atlNode));
    for (CMixDescrNode* root : CMixDescrNode::CataloguedTrees()) {
        if (tracks.empty()) {
            return;
        }
        if (root != &m_atlNode) {
            detach(OwnTreeCursor(*root));
        }
    }
}

void CAdvancedTimeline::DeleteOwnReferences()
{
    // The editor's trees may refer to the nodes or show their children as their own. One pass over the trees
    // for all of them: a pass for each would cost a played field several milliseconds.
    if (m_atlNode.GetSubtree(false) != nullptr) {
        CMixDescrNode::UnlinkReferencesIntoChildrenOf(&m_atlNode);
    }
    // The tree of a big edit list goes in slices, each child once it is out of the tree.
    CFieldSlices slices(kUnitsPerSlice, nullptr);
    while (CMixDescrNode* child = m_atlNode.GetSubtree(false)) {
        child->DetachTimeline();
        m_atlNode.RemoveFromSubtree(child);
        LetOwnTracksGo(child->GetSubtree(true));
        CMixDescrNode::DeleteTree(child, &slices);
    }
}

// The references below that are about to go give up the tracks of this timeline that they carry, as they
// are, so that a track that no other reference carries goes without a walk over every tree for its carriers.
// The lists walked are the ones that go, as a tree's delete walks them.
void CAdvancedTimeline::LetOwnTracksGo(CMixDescrNode* node)
{
    for (; node != nullptr; node = node->GetNext()) {
        LetOwnTracksGo(node->GetSubtree(true));
        if (CMixDescrReference* reference = AsReference(node);
            reference != nullptr && HoldsTrack(reference->AttachedTimeline())) {
            reference->LetGoOfTimeline();
        }
    }
}

void CAdvancedTimeline::RemoveTracks()
{
    DeleteOwnReferences();
    RemoveTracksFrom(0);
    AppendBankTrack(false);
}

// The editor may delete or move away the reference that carried a timeline's last track. The timeline then
// keeps one empty track, as a cleared one does: the memory that edits or plays it is told the elements that
// are there, and what it edits is in the register that the edit's end writes.
void CAdvancedTimeline::KeepATrack()
{
    if (m_numberOfTracks > 0) {
        return;
    }
    AppendBankTrack(true);
}

void CAdvancedTimeline::AppendBankTrack(bool empty)
{
    m_numberOfTracks = 1;
    m_currentTrack = 0;
    if (empty) {
        // Attached to the player, the track tells the memory its element count as it takes its symbols.
        GetTrack(0)->Init(m_pMemo);
    }
    PrepareTrack0();
    auto* reference =
        new CMixDescrReference(CMixDescrNode::FindTree(m_pMixerName.data()), m_pMixerName.data());
    reference->AttachTimeline(GetTrack(0));
    m_atlNode.AppendToSubtree(reference);
    // Every request of the editor searches an edit's tree, and the bank's tree that it refers to.
    if (AllowEditStop()) {
        CTrackIdIndexes::Keep(&m_atlNode);
        CTrackIdIndexes::Keep(CMixDescrNode::FindTree(m_pMixerName.data()));
    }
    ConsolidateTracks();
    // Without its bank tree the reference has no target and the consolidation took the track: the timeline
    // keeps one empty track all the same, which register contents are read into.
    if (m_numberOfTracks == 0) {
        m_numberOfTracks = 1;
        if (empty) {
            GetTrack(0)->Init(m_pMemo);
        }
        PrepareTrack0();
        reference->AttachTimeline(GetTrack(0));
    }
}

void CAdvancedTimeline::AttachTrack(int index, CMixDescrNode& reference, CMixDescrPtr& cursor)
{
    CSequence* track = GetTrack(index);
    const std::uint32_t tlid = index == 0 ? 0 : NextTlid();
    track->SetTlid(tlid);
    if (AllowEditStop()) {
        track->AttachTree(1);
    }
    reference.AttachTimeline(track);
    if (sPrintTrk != 0) {
        os::printf("  attach track %d tlid %08x\n", index, tlid);
    }
    if (reference.Subscriptions(true, true) != 0) {
        SubscriptionRegistry()->Send(GetAtlId(), cursor);
    }
}

// Where the bank's tree holds each track id: the place where a search for the id ends, taken from one walk
// over the tree for all the references that a consolidation links again, since a walk for each would cost
// a read of a register of many tracks minutes. A walk that passes through a reference is made again for
// each search, as a link of the consolidation may change where it leads.
struct CAdvancedTimeline::BankPlaces
{
    BankPlaces(CMixDescrNode* root, CFieldSlices& walkSlices) : tree(root), slices(walkSlices) {}
    CMixDescrPtr Find(std::uint32_t trackId);

    CMixDescrNode* tree;
    // The consolidation's: the walk of a big bank tree counts into them.
    CFieldSlices& slices;
    // Made at the second search: a consolidation for one new reference searches once, and one search costs
    // less than the map.
    std::optional<std::unordered_map<std::uint32_t, CMixDescrPtr>> places;
    bool searchEachTime = false;
    bool searched = false;
};

CMixDescrPtr CAdvancedTimeline::BankPlaces::Find(std::uint32_t trackId)
{
    if (!searched) {
        searched = true;
        return CMixDescrNode::FindTrack(tree, trackId, kNoId);
    }
    if (tree != nullptr && !places && !searchEachTime) {
        places.emplace();
        CMixDescrPtr cursor(1);
        cursor.Down(tree);
        cursor.FollowReferences().StopAtReferences().VisitAll();
        for (std::size_t met = 1; *cursor != nullptr; ++cursor, ++met) {
            if (met % kNodesWalkedPerUnit == 0) {
                slices.Step();
            }
            if (CMixDescrNode::IsReference(*cursor) || cursor.PathGoesThroughReference(0)) {
                searchEachTime = true;
                places.reset();
                break;
            }
            if (const std::uint32_t id = (*cursor)->TrackId(); id != kAnyId) {
                places->try_emplace(id, cursor);
            }
        }
    }
    if (places) {
        if (const auto found = places->find(trackId); found != places->end()) {
            return found->second;
        }
        return CMixDescrNode::FindTrack(nullptr, trackId, kNoId);
    }
    return CMixDescrNode::FindTrack(tree, trackId, kNoId);
}

// What one consolidation keeps while it walks the tree, so that each reference costs the same however many
// tracks the timeline has: the tracks by their index and whether a reference claimed each, the tracks by
// their paths, and where the references of the own tree carry which track. The last two are made at their
// first need; the paths only at their second, as one search costs less than the map.
struct CAdvancedTimeline::Consolidation
{
    Consolidation(const CAdvancedTimeline& owner, CMixDescrNode* bankTree, CFieldSlices& walkSlices)
        : timeline(owner), bank(bankTree, walkSlices), slices(walkSlices)
    {
    }

    // The order of the tracks that go: the new ones, the newest first, then the others by their index.
    std::vector<CSequence*> Unclaimed() const;
    // Where the track stands among `tracks`, or `kNone` when it is none of the timeline's.
    std::size_t IndexOf(const CSequence* track);
    // The track at `index` is claimed, unless another reference claimed it first.
    bool Claim(std::size_t index);
    // A track made at `index`, its path set.
    void Added(CSequence& track, int index);
    // The reference now carries the track.
    void Carries(CMixDescrNode& reference, const CSequence& track);

    const CAdvancedTimeline& timeline;
    BankPlaces bank;
    // The maps that a walk over a big tree makes count into these.
    CFieldSlices& slices;
    // Every track of the timeline by its index, the ones it had first and the new ones after them.
    std::vector<CSequence*> tracks;
    std::vector<bool> claimed;
    std::size_t originals = 0;
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    // Behind the track found last: the tracks were mostly made in the order of the walk, so the next
    // reference's track mostly stands there.
    std::size_t behindLast = 0;
    // The indexes of the new tracks in the order they were made.
    std::vector<std::size_t> added;
    // The lowest index of each path, the timeline's own where it holds, else made at the second look-up: a
    // first look-up searches the tracks instead. Null until then.
    std::unordered_map<std::string_view, int>* byPath = nullptr;
    // The path of the first look-up, and the parent that the same search found for a new track of it.
    std::optional<std::string> searchedPath;
    int searchedParent = -1;
    // The own tree's nodes in the order of the walk, and the references that carry each track in that
    // order. A reference may have let go of its track since: the carriers are asked again.
    std::optional<std::unordered_map<const CMixDescrNode*, std::size_t>> walkOrder;
    std::unordered_map<const CSequence*, std::vector<CMixDescrNode*>> carriers;
};

std::vector<CSequence*> CAdvancedTimeline::Consolidation::Unclaimed() const
{
    std::vector<CSequence*> going;
    for (auto index = added.rbegin(); index != added.rend(); ++index) {
        if (!claimed[*index]) {
            going.push_back(tracks[*index]);
        }
    }
    for (std::size_t index = 0; index < originals; ++index) {
        if (!claimed[index]) {
            going.push_back(tracks[index]);
        }
    }
    return going;
}

std::size_t CAdvancedTimeline::Consolidation::IndexOf(const CSequence* track)
{
    if (track == nullptr) {
        return kNone;
    }
    if (behindLast < tracks.size() && tracks[behindLast] == track) {
        return behindLast++;
    }
    // The timeline's index says where the track stands; the tracks do not move while the walk goes on, but
    // where one did, it is looked for among them all.
    const int place = timeline.m_trackIndex.Find(track);
    if (place < 0) {
        return kNone;
    }
    auto index = static_cast<std::size_t>(place);
    if (index >= tracks.size() || tracks[index] != track) {
        const auto moved = std::ranges::find(tracks, track);
        if (moved == tracks.end()) {
            return kNone;
        }
        index = static_cast<std::size_t>(moved - tracks.begin());
    }
    behindLast = index + 1;
    return index;
}

bool CAdvancedTimeline::Consolidation::Claim(std::size_t index)
{
    if (index >= tracks.size() || claimed[index]) {
        return false;
    }
    claimed[index] = true;
    return true;
}

void CAdvancedTimeline::Consolidation::Added(CSequence& track, int index)
{
    const auto at = static_cast<std::size_t>(index);
    if (tracks.size() <= at) {
        tracks.resize(at + 1, nullptr);
        claimed.resize(at + 1, true);
    }
    tracks[at] = &track;
    claimed[at] = false;
    added.push_back(at);
    if (byPath && track.GetPathName() != nullptr) {
        byPath->try_emplace(std::string_view(track.GetPathName()), index);
    }
}

void CAdvancedTimeline::Consolidation::Carries(CMixDescrNode& reference, const CSequence& track)
{
    if (!walkOrder) {
        return;
    }
    const auto at = walkOrder->find(&reference);
    if (at == walkOrder->end()) {
        return;
    }
    std::vector<CMixDescrNode*>& nodes = carriers[&track];
    const auto place = std::ranges::lower_bound(
        nodes, at->second, {}, [this](const CMixDescrNode* node) { return walkOrder->at(node); });
    if (place == nodes.end() || *place != &reference) {
        nodes.insert(place, &reference);
    }
}

// Every linked reference ends up with exactly one track, and the tracks that no reference carries go.
void CAdvancedTimeline::ConsolidateTracks()
{
    if (sPrintTrk != 0) {
        os::printf("ConsolidateTracks for %d tracks ...\n", m_numberOfTracks);
    }
    // Compared only: the track may go.
    const CSequence* const current = std::as_const(*this).GetTrack(-1);
    // Each track that is attached looks its path up in the bank's tree, several times.
    const CMixDescrNode::NameIndexScope indexes;
    CFieldSlices slices(kUnitsPerSlice, m_pMemo);
    Consolidation work(*this, CMixDescrNode::FindTree(m_pMixerName.data()), slices);
    work.tracks.reserve(static_cast<std::size_t>(m_numberOfTracks));
    for (int n = 0; n < m_numberOfTracks; ++n) {
        // A track that stands is the player's already, as the tracks are made and attached together: only a
        // place without one yet makes it, where a look at each track's player would touch every track.
        const auto index = static_cast<std::size_t>(n);
        work.tracks.push_back(index < m_tracks.size() && m_tracks[index] != nullptr ? m_tracks[index].get()
                                                                                    : GetTrack(n));
        if ((n + 1) % kNodesWalkedPerUnit == 0) {
            slices.Step();
        }
    }
    work.originals = work.tracks.size();
    work.claimed.assign(work.originals, false);
    if (PathIndexHolds()) {
        work.byPath = &m_pathIndex.lowest;
    }
    for (CMixDescrPtr cursor = OwnTreeCursor(m_atlNode, work.originals); *cursor != nullptr; ++cursor) {
        CMixDescrReference* reference = AsReference(*cursor);
        if (reference == nullptr || **reference == nullptr) {
            continue;
        }
        // A damaged file can link a reference to a node above it: a track of the tree that holds it is none.
        if (const auto& path = cursor.Path();
            std::find(path.begin(), path.end(), **reference) != path.end()) {
            reference->DetachTimeline();
            reference->Unlink();
            continue;
        }
        // A list that another timeline's tree shows too may hold that timeline's references: they are its
        // own. One look-up of where the track stands serves that and the claim.
        const CSequence* const attached = reference->AttachedTimeline();
        std::size_t held = work.IndexOf(attached);
        if (attached != nullptr && held == Consolidation::kNone && HolderOf(attached) != nullptr) {
            continue;
        }
        if (sPrintTrk != 0) {
            os::printf("  reference %s found\n",
                       std::string(reference->GetName().substr(0, kMixDescrNameLength)).c_str());
        }
        if (attached == nullptr) {
            held = AttachTrackFor(*reference, cursor, work);
            slices.Step(kUnitsPerTrack - 1);
        }
        if (reference->AttachedTimeline() != nullptr) {
            ClaimAttachedTrack(*reference, cursor, held, work);
        }
        slices.Step();
    }
    RemoveTracks(work.Unclaimed());
    // When the current track went, another took its place: the player that edits or plays the timeline is
    // told that one's elements, or it goes on counting those of the track that went.
    if (CSequence* const now = m_numberOfTracks > 0 ? GetTrack(-1) : nullptr;
        now != nullptr && now != current) {
        now->TellElements(m_pMemo);
    }
    if (sPrintTrk != 0) {
        os::printf("ConsolidateTracks done.\n");
    }
}

// A reference without a track links again to its target in the bank's tree, and takes the track of that
// path, or a new one.
std::size_t CAdvancedTimeline::AttachTrackFor(CMixDescrReference& reference, CMixDescrPtr& cursor,
                                              Consolidation& work)
{
    if (sPrintTrk != 0) {
        os::printf("  no timeline attached\n");
    }
    CMixDescrNode* target = *reference;
    const CMixDescrPtr found = work.bank.Find(target->TrackId());
    std::array<char, kMaxPath + 1> path{};
    if (*found != nullptr) {
        found.GetPath(path.data(), path.size());
        reference.Link(target, path.data());
    } else {
        reference.Unlink();
    }
    if (*reference == nullptr) {
        return Consolidation::kNone;
    }
    if (sPrintTrk != 0) {
        os::printf("  path %s\n  find timeline ...\n", path.data());
    }
    const int known = TrackOfPath(path.data(), work);
    const int index = known >= 0 ? known : AddTrackFor(path.data(), found, work);
    AttachTrack(index, reference, cursor);
    work.Carries(reference, *GetTrack(index));
    return work.IndexOf(GetTrack(index));
}

// The lowest index of a track of that path, or -1. The first look-up of a consolidation goes through the
// tracks, as a consolidation for one new reference looks up once; the map of the paths comes at the second.
int CAdvancedTimeline::TrackOfPath(const char* path, Consolidation& work)
{
    const std::string_view wanted(path);
    if (!work.byPath && !work.searchedPath) {
        // The same pass finds the parent that a new track of the path starts from, as ParentTrackOf does
        // without the map: the longest start of the path, the lowest index among equals.
        work.searchedPath.emplace(wanted);
        int found = -1;
        int longest = 0;
        for (int n = 0; n < m_numberOfTracks; ++n) {
            const CSequence* track = std::as_const(*this).GetTrack(n);
            if (const char* name = track != nullptr ? track->GetPathName() : nullptr; name != nullptr) {
                if (found < 0 && std::strcmp(name, path) == 0) {
                    found = n;
                }
                if (const int length = track->ParentPathLength(path); length > longest) {
                    longest = length;
                    work.searchedParent = n;
                }
            }
            if ((n + 1) % kNodesWalkedPerUnit == 0) {
                work.slices.Step();
            }
        }
        return found;
    }
    if (!work.byPath) {
        work.byPath = &m_pathIndex.lowest;
        work.byPath->clear();
        work.byPath->reserve(static_cast<std::size_t>(m_numberOfTracks));
        for (int n = 0; n < m_numberOfTracks; ++n) {
            if (const char* name = GetTrack(n)->GetPathName(); name != nullptr) {
                work.byPath->try_emplace(std::string_view(name), n);
            }
            if ((n + 1) % kNodesWalkedPerUnit == 0) {
                work.slices.Step();
            }
        }
        PathIndexTaken();
    }
    const auto known = work.byPath->find(wanted);
    return known != work.byPath->end() ? known->second : -1;
}

// A new track for the path, which starts as a copy of the track of its nearest parent path.
int CAdvancedTimeline::AddTrackFor(const char* path, const CMixDescrPtr& found, Consolidation& work)
{
    if (sPrintTrk != 0) {
        os::printf("  create new timeline ...\n");
    }
    const int index = m_numberOfTracks++;
    CSequence* track = GetTrack(index);
    track->SetPathName(path, nullptr);
    work.Added(*track, index);
    // The index took the new track in; the copy below may change what it holds again.
    if (work.byPath != nullptr) {
        PathIndexTaken();
    }
    const int parent = ParentTrackOf(path, index, work);
    if (parent >= 0) {
        if (sPrintTrk != 0) {
            os::printf("  find parent %s (%d)\n  copy track\n", GetTrack(parent)->GetPathName(), parent);
        }
        GetTrack(parent)->CopyTrack(m_pMemo, *track, found);
    }
    return index;
}

// A track's path is a parent of `path` when it is the start of it, compared from the first name on when only
// one of the two begins with a slash. A path of the bank's tree begins with one, so the parent is found by
// asking for each start of the path, the longest first; other paths are compared with every track.
int CAdvancedTimeline::ParentTrackOf(const char* path, int index, Consolidation& work)
{
    const std::string_view whole(path);
    // The first look-up of the consolidation searched the tracks below the new one already.
    if (!work.byPath && work.searchedPath == whole && index == static_cast<int>(work.originals)) {
        return work.searchedParent;
    }
    if (!whole.starts_with('/') || !work.byPath) {
        int parent = -1;
        int longest = 0;
        for (int n = 0; n < index; ++n) {
            const int length = GetTrack(n)->ParentPathLength(path);
            if (length > longest) {
                longest = length;
                parent = n;
            }
        }
        return parent;
    }
    std::string_view names = whole;
    while (names.starts_with('/')) {
        names.remove_prefix(1);
    }
    const auto lowest = [&work, index](std::string_view start, int best) {
        const auto found = work.byPath->find(start);
        if (found == work.byPath->end() || found->second >= index) {
            return best;
        }
        return best < 0 ? found->second : std::min(best, found->second);
    };
    for (std::size_t length = whole.size(); length > 0; --length) {
        int parent = lowest(whole.substr(0, length), -1);
        if (length <= names.size()) {
            parent = lowest(names.substr(0, length), parent);
        }
        if (parent >= 0) {
            return parent;
        }
    }
    return -1;
}

// The reference's track is its own when no other reference claimed it first; otherwise the reference lets go.
void CAdvancedTimeline::ClaimAttachedTrack(CMixDescrReference& reference, CMixDescrPtr& cursor,
                                           std::size_t held, Consolidation& work)
{
    if (sPrintTrk != 0) {
        os::printf("  find attached timeline ...\n");
    }
    if (work.Claim(held)) {
        if (sPrintTrk != 0) {
            os::printf("  timeline found\n");
        }
        return;
    }
    if (sPrintTrk != 0) {
        os::printf("  timeline not found\n");
    }
    reference.Unlink();
    // A track that another reference of the tree claimed stays that one's: detached from it, the track would
    // no longer be found and taken from that reference when it goes.
    CSequence* track = reference.AttachedTimeline();
    if (CMixDescrNode* carrier = CarrierOf(*track, reference, work)) {
        reference.LetGoOfTimeline();
        track->AttachTrack(*carrier);
    } else {
        reference.DetachTimeline();
    }
    if (reference.Subscriptions(true, true) != 0) {
        SubscriptionRegistry()->Send(GetAtlId(), cursor);
    }
}

CMixDescrNode* CAdvancedTimeline::CarrierOf(const CSequence& track, const CMixDescrNode& except,
                                            Consolidation& work)
{
    if (!work.walkOrder) {
        work.walkOrder.emplace();
        std::size_t order = 0;
        for (CMixDescrPtr cursor = OwnTreeCursor(m_atlNode); *cursor != nullptr; ++cursor) {
            if (order % kNodesWalkedPerUnit == kNodesWalkedPerUnit - 1) {
                work.slices.Step();
            }
            work.walkOrder->try_emplace(*cursor, order++);
            if (CSequence* carried = (*cursor)->AttachedTimeline()) {
                work.carriers[carried].push_back(*cursor);
            }
        }
    }
    const auto nodes = work.carriers.find(&track);
    if (nodes == work.carriers.end()) {
        return nullptr;
    }
    for (CMixDescrNode* node : nodes->second) {
        if (node != &except && node->AttachedTimeline() == &track) {
            return node;
        }
    }
    return nullptr;
}

void CAdvancedTimeline::RemoveTracks(const std::vector<CSequence*>& unclaimed)
{
    if (sPrintTrk != 0) {
        os::printf("  remove timelines ...\n");
    }
    DetachFromCarriers(unclaimed);
    for (CSequence* track : unclaimed) {
        const int found = m_trackIndex.Find(track);
        if (found < 0 || found >= m_numberOfTracks) {
            continue;
        }
        const auto n = static_cast<std::size_t>(found);
        if (sPrintTrk != 0) {
            os::printf("  remove timeline %d\n", found);
        }
        const auto last = static_cast<std::size_t>(m_numberOfTracks - 1);
        std::swap(m_tracks[n], m_tracks[last]);
        ++m_trackChanges;
        if (m_tracks[n] != nullptr) {
            m_trackIndex.Set(m_tracks[n].get(), static_cast<int>(n));
        }
        m_trackIndex.Set(m_tracks[last].get(), static_cast<int>(last));
        if (sPrintTrk != 0) {
            os::printf("CAdvancedTimeline::RemoveTrack %d\n", m_numberOfTracks - 1);
        }
        DropTrack(last);
        m_numberOfTracks = static_cast<int>(last);
    }
}

bool CAdvancedTimeline::PathIndexHolds() const
{
    return m_pathIndex.tracks == m_numberOfTracks && m_pathIndex.trackChanges == m_trackChanges &&
           m_pathIndex.pathChanges == CSequence::PathChanges();
}

void CAdvancedTimeline::PathIndexTaken()
{
    m_pathIndex.tracks = m_numberOfTracks;
    m_pathIndex.trackChanges = m_trackChanges;
    m_pathIndex.pathChanges = CSequence::PathChanges();
}

CAdvancedTimeline* CAdvancedTimeline::OwnerOf(const CMixDescrNode* node)
{
    if (node == nullptr) {
        return nullptr;
    }
    for (CAdvancedTimeline* timeline : Timelines()) {
        for (CMixDescrPtr cursor = OwnTreeCursor(timeline->m_atlNode); *cursor != nullptr; ++cursor) {
            if (*cursor == node) {
                return timeline;
            }
        }
    }
    return nullptr;
}

CSequence* CAdvancedTimeline::GetTrackByTrackId(std::uint32_t id)
{
    CMixDescrPtr found = CMixDescrNode::FindTrack(&m_atlNode, id, kNoId);
    return *found == nullptr ? nullptr : OwnTrack(**found);
}

const CSequence* CAdvancedTimeline::GetTrackByTrackId(std::uint32_t id) const
{
    return const_cast<CAdvancedTimeline*>(this)->GetTrackByTrackId(id);
}

}  // namespace mixer
