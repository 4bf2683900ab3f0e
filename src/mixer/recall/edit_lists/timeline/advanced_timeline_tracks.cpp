// The tracks of a timeline and the references of its tree that carry them: each linked reference ends up
// with exactly one track, a reference that has none links again to its target in the bank's tree, and a
// track that no reference carries goes.
#include "mixer/recall/edit_lists/advanced_timeline.h"
#include "mixer/recall/edit_lists/timeline/timeline_tree.h"

#include "mixer/recall/mix_description/tree/track_data_subscription.h"
#include "mixer/recall/sequences/elements/seq_trace.h"
#include "mixer/recall/sequences/sequence/sequence.h"
#include "platform/io/console.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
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
    const auto end = std::min(static_cast<std::size_t>(std::max(m_numberOfTracks, 0)), m_tracks.size());
    return track != nullptr &&
           std::any_of(m_tracks.begin(), m_tracks.begin() + static_cast<std::ptrdiff_t>(end),
                       [track](const auto& held) { return held.get() == track; });
}

CSequence* CAdvancedTimeline::OwnTrack(CMixDescrNode& node) const
{
    CSequence* track = node.AttachedTimeline();
    return HoldsTrack(track) ? track : nullptr;
}

bool CAdvancedTimeline::AnothersTrack(const CSequence* track) const
{
    const CAdvancedTimeline* holder = HolderOf(track);
    return holder != nullptr && holder != this;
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
        m_tracks[index].reset();
    }
    if (n == m_numberOfTracks - 1) {
        --m_numberOfTracks;
    }
}

void CAdvancedTimeline::RemoveTracksFrom(int first)
{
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
    for (int n = m_numberOfTracks - 1; n >= first; --n) {
        if (sPrintTrk != 0) {
            os::printf("CAdvancedTimeline::RemoveTrack %d\n", n);
        }
        if (static_cast<std::size_t>(n) < end) {
            m_tracks[static_cast<std::size_t>(n)].reset();
        }
    }
    m_numberOfTracks = first;
}

// No reference may keep a track that is gone. It is one of the own tree's, unless a move of the editor took
// it into another tree with its track. Each track lets go of the first reference that carries it, the own
// tree's before the others'; one walk over the trees serves all the tracks, since a walk for each would
// cost a read of a register of many tracks beside large trees of the editor's minutes.
void CAdvancedTimeline::DetachFromCarriers(std::vector<CSequence*> tracks)
{
    std::erase_if(tracks, [](const CSequence* track) { return track->TrackId() == kNoId; });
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
    while (CMixDescrNode* child = m_atlNode.GetSubtree(false)) {
        child->DetachTimeline();
        m_atlNode.RemoveFromSubtree(child);
        CMixDescrNode::DeleteTree(child);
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
    explicit BankPlaces(CMixDescrNode* root) : tree(root) {}
    CMixDescrPtr Find(std::uint32_t trackId);

    CMixDescrNode* tree;
    // Made at the first search.
    std::optional<std::unordered_map<std::uint32_t, CMixDescrPtr>> places;
    bool searchEachTime = false;
};

CMixDescrPtr CAdvancedTimeline::BankPlaces::Find(std::uint32_t trackId)
{
    if (tree != nullptr && !places && !searchEachTime) {
        places.emplace();
        CMixDescrPtr cursor(1);
        cursor.Down(tree);
        cursor.FollowReferences().StopAtReferences().VisitAll();
        for (; *cursor != nullptr; ++cursor) {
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

// Every linked reference ends up with exactly one track, and the tracks that no reference carries go.
void CAdvancedTimeline::ConsolidateTracks()
{
    if (sPrintTrk != 0) {
        os::printf("ConsolidateTracks for %d tracks ...\n", m_numberOfTracks);
    }
    // Compared only: the track may go.
    const CSequence* const current = std::as_const(*this).GetTrack(-1);
    std::vector<CSequence*> unclaimed;
    for (int n = 0; n < m_numberOfTracks; ++n) {
        unclaimed.push_back(GetTrack(n));
    }
    BankPlaces bank(CMixDescrNode::FindTree(m_pMixerName.data()));
    for (CMixDescrPtr cursor = OwnTreeCursor(m_atlNode); *cursor != nullptr; ++cursor) {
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
        // own.
        if (AnothersTrack(reference->AttachedTimeline())) {
            continue;
        }
        if (sPrintTrk != 0) {
            os::printf("  reference %s found\n",
                       std::string(reference->GetName().substr(0, kMixDescrNameLength)).c_str());
        }
        if (reference->AttachedTimeline() == nullptr) {
            AttachTrackFor(*reference, cursor, bank, unclaimed);
        }
        if (reference->AttachedTimeline() != nullptr) {
            ClaimAttachedTrack(*reference, cursor, unclaimed);
        }
    }
    RemoveTracks(unclaimed);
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
void CAdvancedTimeline::AttachTrackFor(CMixDescrReference& reference, CMixDescrPtr& cursor, BankPlaces& bank,
                                       std::vector<CSequence*>& unclaimed)
{
    if (sPrintTrk != 0) {
        os::printf("  no timeline attached\n");
    }
    CMixDescrNode* target = *reference;
    const CMixDescrPtr found = bank.Find(target->TrackId());
    std::array<char, kMaxPath + 1> path{};
    if (*found != nullptr) {
        found.GetPath(path.data(), path.size());
        reference.Link(target, path.data());
    } else {
        reference.Unlink();
    }
    if (*reference == nullptr) {
        return;
    }
    if (sPrintTrk != 0) {
        os::printf("  path %s\n  find timeline ...\n", path.data());
    }
    int index = -1;
    for (int n = 0; n < m_numberOfTracks && index < 0; ++n) {
        if (GetTrack(n)->HasPathName(path.data())) {
            index = n;
        }
    }
    if (index < 0) {
        index = AddTrackFor(path.data(), found, unclaimed);
    }
    AttachTrack(index, reference, cursor);
}

// A new track for the path, which starts as a copy of the track of its nearest parent path.
int CAdvancedTimeline::AddTrackFor(const char* path, const CMixDescrPtr& found,
                                   std::vector<CSequence*>& unclaimed)
{
    if (sPrintTrk != 0) {
        os::printf("  create new timeline ...\n");
    }
    const int index = m_numberOfTracks++;
    CSequence* track = GetTrack(index);
    track->SetPathName(path, nullptr);
    unclaimed.insert(unclaimed.begin(), track);
    int parent = -1;
    int longest = 0;
    for (int n = 0; n < index; ++n) {
        const int length = GetTrack(n)->ParentPathLength(path);
        if (length > longest) {
            longest = length;
            parent = n;
        }
    }
    if (parent >= 0) {
        if (sPrintTrk != 0) {
            os::printf("  find parent %s (%d)\n  copy track\n", GetTrack(parent)->GetPathName(), parent);
        }
        GetTrack(parent)->CopyTrack(m_pMemo, *track, found);
    }
    return index;
}

// The reference's track is its own when no other reference claimed it first; otherwise the reference lets go.
void CAdvancedTimeline::ClaimAttachedTrack(CMixDescrReference& reference, CMixDescrPtr& cursor,
                                           std::vector<CSequence*>& unclaimed)
{
    if (sPrintTrk != 0) {
        os::printf("  find attached timeline ...\n");
    }
    const auto claimed = std::find(unclaimed.begin(), unclaimed.end(), reference.AttachedTimeline());
    if (claimed != unclaimed.end()) {
        if (sPrintTrk != 0) {
            os::printf("  timeline found\n");
        }
        unclaimed.erase(claimed);
        return;
    }
    if (sPrintTrk != 0) {
        os::printf("  timeline not found\n");
    }
    reference.Unlink();
    // A track that another reference of the tree claimed stays that one's: detached from it, the track would
    // no longer be found and taken from that reference when it goes.
    CSequence* track = reference.AttachedTimeline();
    if (CMixDescrNode* carrier = CarrierOf(*track, reference)) {
        reference.LetGoOfTimeline();
        track->AttachTrack(*carrier);
    } else {
        reference.DetachTimeline();
    }
    if (reference.Subscriptions(true, true) != 0) {
        SubscriptionRegistry()->Send(GetAtlId(), cursor);
    }
}

CMixDescrNode* CAdvancedTimeline::CarrierOf(const CSequence& track, const CMixDescrNode& except)
{
    for (CMixDescrPtr cursor = OwnTreeCursor(m_atlNode); *cursor != nullptr; ++cursor) {
        if (*cursor != &except && (*cursor)->AttachedTimeline() == &track) {
            return *cursor;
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
        for (int n = m_numberOfTracks - 1; n >= 0; --n) {
            if (m_tracks[static_cast<std::size_t>(n)].get() != track) {
                continue;
            }
            if (sPrintTrk != 0) {
                os::printf("  remove timeline %d\n", n);
            }
            const int last = m_numberOfTracks - 1;
            std::swap(m_tracks[static_cast<std::size_t>(n)], m_tracks[static_cast<std::size_t>(last)]);
            if (sPrintTrk != 0) {
                os::printf("CAdvancedTimeline::RemoveTrack %d\n", last);
            }
            m_tracks[static_cast<std::size_t>(last)].reset();
            m_numberOfTracks = last;
            break;
        }
    }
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
