#include "mixer/recall/edit_lists/advanced_timeline.h"
#include "mixer/recall/edit_lists/timeline/timeline_memo.h"
#include "mixer/recall/edit_lists/timeline/timeline_tree.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/scheduling/field_slices.h"
#include "mixer/recall/memories/files/input_stream.h"
#include "mixer/recall/memories/files/output_stream.h"
#include "mixer/recall/mix_description/nodes/mix_descr_object.h"
#include "mixer/recall/mix_description/nodes/mix_descr_reference.h"
#include "mixer/recall/mix_description/tree/mix_descr_ptr.h"
#include "mixer/recall/mix_description/tree/track_data_subscription.h"
#include "mixer/recall/sequences/elements/seq_trace.h"
#include "mixer/recall/sequences/sequence/sequence.h"
#include "mixer/recall/sequences/sequence_client.h"
#include "mixer/system/system.h"
#include "platform/io/console.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace mixer {

std::uint32_t CAdvancedTimeline::sTimelineNumber = 0;
std::uint32_t CAdvancedTimeline::s_lastTlid = 0;

namespace {

using namespace timeline_tree;

constexpr const char* kModelName = "JX48";
constexpr std::size_t kModelPrefix = 2;  // a bank tree's name begins like the model's

std::vector<CAdvancedTimeline*>& spCAdvancedTimelines()
{
    static std::vector<CAdvancedTimeline*> timelines;
    return timelines;
}

void CopyName(std::array<char, CAdvancedTimeline::kNameSize>& target, std::string_view name)
{
    target.fill('\0');
    std::copy_n(name.begin(), std::min(name.size(), target.size() - 1), target.begin());
}

}  // namespace

CAdvancedTimeline::CAdvancedTimeline(CSeqMemoIfc* memo, std::uint8_t edit, const char* name,
                                     std::uint32_t treeId, const char* path)
    : CMemoObject(1), m_pMemo(memo), m_atlNode("")
{
    if (path == nullptr) {
        path = name;
    }
    CopyName(m_pMixerName, kModelName);
    if (name != nullptr && name[0] != '\0') {
        CopyName(m_pTimelineName, name);
    } else {
        std::array<char, 16> text{};
        std::snprintf(text.data(), text.size(), "ATL%04x", ++sTimelineNumber);
        CopyName(m_pTimelineName, text.data());
    }
    if (treeId != kNoId) {
        if (const CMixDescrNode* tree = CMixDescrNode::FindTree(treeId)) {
            CopyName(m_pMixerName,
                     tree->GetName().substr(0, static_cast<std::size_t>(tree->GetNameLength())));
        }
    } else if (path != nullptr) {
        // A memory's name tells its bank: PP_MEMO, ME1_MEMO to ME3_MEMO.
        const std::string_view text(path);
        const bool pp = text.starts_with("PP_MEMO");
        const bool me = text.size() >= 8 && text.starts_with("ME") && text[2] >= '1' && text[2] <= '3' &&
                        text.substr(3).starts_with("_MEMO");
        if (pp || me) {
            CopyName(m_pMixerName, std::string(kModelName) + std::string(text.substr(0, text.find('_'))));
        }
    }
    CSequence* track0 = GetTrack(0);
    if (edit != 0) {
        track0->Init(m_pMemo);
        track0->AttachTree(1);
    }
    m_atlNode.SetName(m_pTimelineName.data());
    m_atlNode.DefineMemo(MixDescrOption::TimelineEdit, edit != 0 ? MixDescrOption::TimelineEdit : 0, 1, 1);
    PrepareTrack0();
    auto* reference =
        new CMixDescrReference(CMixDescrNode::FindTree(m_pMixerName.data()), m_pMixerName.data());
    reference->AttachTimeline(track0);
    m_atlNode.AppendToSubtree(reference);
    CMixDescrNode::CatalogTree(&m_atlNode);
    SubscriptionRegistry();
    spCAdvancedTimelines().push_back(this);
}

CAdvancedTimeline::~CAdvancedTimeline()
{
    // Its tracks go in one piece: a destructor is not left between two slices. Whoever wants them to go in
    // slices takes the timeline apart before.
    const CFieldSlices::InOnePiece onePiece;
    TakeApart();
}

void CAdvancedTimeline::TakeApart()
{
    // Not begun again while it is under way further up the stack. One that the unwinding of a deleted task
    // cut off is marked as no longer under way, and each of its steps takes up where it stopped.
    if (m_takenApart || m_takingApart) {
        return;
    }
    struct Underway
    {
        explicit Underway(bool& flag) : m_flag(flag) { m_flag = true; }
        ~Underway() { m_flag = false; }
        Underway(const Underway&) = delete;
        Underway& operator=(const Underway&) = delete;
        bool& m_flag;
    };
    const Underway underway(m_takingApart);
    if (CSequenceClient* client = m_pClient) {
        Detach(*client);
        CSequenceClient::Detach(client, *this);
    }
    std::erase(spCAdvancedTimelines(), this);
    SubscriptionRegistry()->Forget(this);
    DeleteOwnReferences();
    // What stood for the timeline itself or showed its references as its own lets go too.
    CMixDescrNode::UnlinkReferencesInto(&m_atlNode);
    RemoveTracksFrom(0);
    m_tracks.clear();
    m_trackIndex.Clear();
    ++m_trackChanges;
    CMixDescrNode::UncatalogTree(&m_atlNode);
    m_takenApart = true;
}

void CAdvancedTimeline::StayAmongTheEdits()
{
    std::vector<CAdvancedTimeline*>& timelines = spCAdvancedTimelines();
    if (std::ranges::find(timelines, this) == timelines.end()) {
        timelines.push_back(this);
    }
}

const std::vector<CAdvancedTimeline*>& CAdvancedTimeline::Timelines()
{
    return spCAdvancedTimelines();
}

std::uint32_t CAdvancedTimeline::NextTlid()
{
    do {
        ++s_lastTlid;
    } while (s_lastTlid == 0 || s_lastTlid == kNoId);
    return s_lastTlid;
}

void CAdvancedTimeline::PrepareTrack0()
{
    CSequence* track0 = GetTrack(0);
    track0->SetTlid(kNoId);
    track0->SetPathName(m_pMixerName.data(), "/");
    if (AllowEditStop()) {
        track0->AttachTree(1);
    }
}

void CAdvancedTimeline::Attach(CSequenceClient& client)
{
    m_pClient = &client;
    // Each track that takes the player marks its part of the bank's tree, found by its path.
    const CMixDescrNode::NameIndexScope indexes;
    CFieldSlices slices(kUnitsPerSlice, nullptr);
    for (int n = 0; n < m_numberOfTracks; ++n) {
        if (CSequence* track = GetTrack(n)) {
            track->Attach(*m_pClient);
        }
        slices.Step();
    }
}

void CAdvancedTimeline::Detach(CSequenceClient& client)
{
    if (m_pClient != &client) {
        return;
    }
    // Every track held lets the player go, also one past the count: a player that asks a timeline without
    // tracks for its current track makes one there. Kept bound, it would report to the player after that
    // is gone, when the timeline goes. Each takes its marks away from the bank's tree, found by its path.
    // The timeline lets the player go when its last track has: a detach cut off in a gap of its slices is
    // called again and goes on with the tracks that still hold the player.
    const CMixDescrNode::NameIndexScope indexes;
    CFieldSlices slices(kUnitsPerSlice, nullptr);
    for (const std::unique_ptr<CSequence>& track : m_tracks) {
        if (track != nullptr && track->Client() == &client) {
            track->Detach(client);
            slices.Step();
        }
    }
    m_pClient = nullptr;
}

bool CAdvancedTimeline::AllowEditStop() const
{
    return (m_atlNode.DefineMemo() & MixDescrOption::TimelineEdit) != 0;
}

CAdvancedTimeline* CAdvancedTimeline::GetAtlByAtlId(std::uint32_t id)
{
    for (CAdvancedTimeline* timeline : spCAdvancedTimelines()) {
        if (timeline->AtlId(id)) {
            return timeline;
        }
    }
    return nullptr;
}

// The cursor's path says where its node hangs. Where it leads from a timeline's own node down through lists
// of children alone, no reference on the way, and no object on it shows a list that another object shows too,
// the node hangs in that timeline's tree and in no other: a node lives in one list, and a timeline's own node
// in none, so a walk of any other tree could only reach it through a shared list. Then no walk is needed;
// otherwise every tree is walked as for a bare node.
CAdvancedTimeline* CAdvancedTimeline::OwnerOf(const CMixDescrPtr& cursor)
{
    const std::vector<CMixDescrNode*>& path = cursor.Path();
    if (path.empty()) {
        return nullptr;
    }
    const auto& timelines = spCAdvancedTimelines();
    const auto root = std::ranges::find_if(timelines, [&path](const CAdvancedTimeline* timeline) {
        return &timeline->m_atlNode == path.front();
    });
    if (root == timelines.end()) {
        return OwnerOf(*cursor);
    }
    // The lists that objects show in place of their own, and the own lists of the objects they show.
    std::vector<const void*> shared;
    CMixDescrObject::ForEachSharer(
        [&shared](const CMixDescrObject& sharer) { shared.push_back(sharer.ListKey()); });
    for (std::size_t n = 0; n + 1 < path.size(); ++n) {
        const auto* object = dynamic_cast<const CMixDescrObject*>(path[n]);
        if (object == nullptr || CMixDescrNode::IsReference(path[n]) ||
            std::ranges::find(shared, object->ListKey()) != shared.end()) {
            return OwnerOf(*cursor);
        }
        // The next node stands in the list that the object shows: the list's first node is found behind it.
        const CMixDescrNode* first = path[n + 1];
        while (first->GetPrevious() != nullptr) {
            first = first->GetPrevious();
        }
        if (first != object->GetSubtree(false)) {
            return OwnerOf(*cursor);
        }
    }
    return *root;
}

const void* CAdvancedTimeline::SlicesSubject(std::uint32_t atlId)
{
    const CAdvancedTimeline* timeline = atlId == timeline_tree::kNoId ? nullptr : GetAtlByAtlId(atlId);
    return timeline == nullptr ? nullptr : timeline->SlicesSubject();
}

const void* CAdvancedTimeline::SlicesSubject() const
{
    return m_pMemo != nullptr ? static_cast<const void*>(m_pMemo) : static_cast<const void*>(this);
}

const void* CAdvancedTimeline::ReadSubject(std::uint32_t atlId)
{
    const CAdvancedTimeline* timeline = atlId == timeline_tree::kNoId ? nullptr : GetAtlByAtlId(atlId);
    return timeline == nullptr ? nullptr : timeline->ReadSubject();
}

CTrackDataSubscriptionRegistry* CAdvancedTimeline::SubscriptionRegistry()
{
    static CTrackDataSubscriptionRegistry spSubscriptionRegistry;
    return &spSubscriptionRegistry;
}

bool CAdvancedTimeline::_TrackCanAddChild(std::uint32_t atlId, std::uint32_t, std::uint32_t trackId)
{
    const CAdvancedTimeline* timeline = GetAtlByAtlId(atlId);
    if (timeline == nullptr) {
        return true;
    }
    CMixDescrNode* tree = CMixDescrNode::FindTree(timeline->m_pMixerName.data());
    return tree != nullptr && *CMixDescrNode::FindTrack(tree, trackId, kNoId) != nullptr;
}

bool CAdvancedTimeline::IsBasicTimeline() const
{
    if (m_numberOfTracks != 1) {
        return false;
    }
    CMixDescrNode* first = m_atlNode.GetSubtree(false);
    return CMixDescrNode::IsReference(first) && **first != nullptr &&
           **first == CMixDescrNode::FindTree(m_pMixerName.data());
}

bool CAdvancedTimeline::IsSnapshot() const
{
    const CSequence* track0 = GetTrack(0);
    return IsBasicTimeline() && track0 != nullptr && track0->IsSnapshot();
}

bool CAdvancedTimeline::HasKeyframes(CFieldSlices* slices) const
{
    for (int n = 0; n < m_numberOfTracks; ++n) {
        const CSequence* track = GetTrack(n);
        if (track != nullptr && track->HasKeyframes()) {
            return true;
        }
        if (slices != nullptr && (n + 1) % kTracksLookedAtPerReset == 0) {
            slices->Step();
        }
    }
    return false;
}

std::uint8_t CAdvancedTimeline::Type() const
{
    const CSequence* track0 = GetTrack(0);
    if (IsBasicTimeline() && track0 != nullptr) {
        return track0->Type();
    }
    return REG_TYPE_TIMELINE;
}

bool CAdvancedTimeline::IsEmpty() const
{
    if (m_numberOfTracks < 1) {
        return true;
    }
    if (!IsBasicTimeline()) {
        return false;
    }
    const CSequence* track0 = GetTrack(0);
    return track0 == nullptr || track0->IsEmpty();
}

void CAdvancedTimeline::SetNames(const char* shortName, const char* normName, const char* longName,
                                 const char* text)
{
    CMemoObject::SetNames(shortName, normName, longName, text);
    if (IsBasicTimeline()) {
        GetTrack(0)->SetNames(shortName, normName, longName, text);
    }
}

void CAdvancedTimeline::GetNames(char* shortName, std::size_t shortSize, char* normName, std::size_t normSize,
                                 char* longName, std::size_t longSize, char* text, std::size_t textSize) const
{
    const CSequence* track0 = GetTrack(0);
    if (IsBasicTimeline() && track0 != nullptr) {
        track0->GetNames(shortName, shortSize, normName, normSize, longName, longSize, text, textSize);
        return;
    }
    CMemoObject::GetNames(shortName, shortSize, normName, normSize, longName, longSize, text, textSize);
}

void CAdvancedTimeline::Delete()
{
    RemoveTracks();
}

void CAdvancedTimeline::Init()
{
    Delete();
    if (CSequence* track0 = GetTrack(0)) {
        track0->Init(m_pMemo);
    }
    const CSystem* system = CSystem::FindInstance();
    SetAmericanized(system != nullptr && system->IsAmericanizedTMem() ? 1 : 0);
    SetDualModeEdit(0);
}

int CAdvancedTimeline::Check(std::uint8_t mode)
{
    int result = 0;
    for (int n = 0; n < m_numberOfTracks; ++n) {
        if (CSequence* track = GetTrack(n)) {
            result |= track->Check(mode);
        }
    }
    return result;
}

bool CAdvancedTimeline::Contains(const CMemoObject* other) const
{
    for (int n = 0; n < m_numberOfTracks; ++n) {
        const CSequence* track = GetTrack(n);
        if (track != nullptr && track->Contains(other)) {
            return true;
        }
    }
    return false;
}

void CAdvancedTimeline::MixerNameOf(std::uint8_t bank, std::array<char, kNameSize>& name)
{
    std::string text = kModelName;
    if (bank == 0) {
        text += "PP";
    } else if (bank < kBankCount) {
        text += "ME" + std::to_string(bank);
    }
    CopyName(name, text);
}

int CAdvancedTimeline::Transfer(std::uint8_t fromBank, std::uint8_t toBank, std::uint8_t remove,
                                std::uint32_t value)
{
    if (fromBank == toBank) {
        return 0;
    }
    const std::array<char, kNameSize> oldName = m_pMixerName;
    if (sPrintTrf != 0) {
        os::printf("CAdvancedTimeline::Transfer: old m_pMixerName: %s\n", oldName.data());
    }
    MixerNameOf(toBank, m_pMixerName);
    CMixDescrNode* newTree = CMixDescrNode::FindTree(m_pMixerName.data());
    if (newTree == nullptr) {
        m_pMixerName = oldName;
        return -1;
    }
    if (sPrintTrf != 0) {
        os::printf("CAdvancedTimeline::Transfer: new m_pMixerName: %s\n", m_pMixerName.data());
    }
    for (CMixDescrPtr cursor = OwnTreeCursor(m_atlNode); *cursor != nullptr; ++cursor) {
        if (sPrintTrf != 0) {
            os::printf("  node %s found\n",
                       std::string((*cursor)->GetName().substr(0, kMixDescrNameLength)).c_str());
        }
        CMixDescrReference* reference = AsReference(*cursor);
        // A list that another timeline's tree shows too may hold that timeline's references: they stay with
        // it.
        if (reference == nullptr || **reference == nullptr || AnothersTrack(reference->AttachedTimeline())) {
            continue;
        }
        if (sPrintTrf != 0) {
            os::printf("  reference %s found\n",
                       std::string(reference->GetName().substr(0, kMixDescrNameLength)).c_str());
        }
        reference->DetachTimeline();
        const char* oldPath = reference->GetPath();
        std::array<char, kMaxPath + 1> newPath{};
        if (oldPath != nullptr) {
            if (sPrintTrf != 0) {
                os::printf("  path: %s\n", oldPath);
            }
            TransferPathName(fromBank, toBank, oldPath, newPath.data());
        }
        if (newPath[0] == '\0') {
            continue;
        }
        if (sPrintTrf != 0) {
            os::printf("  transfer path name done: new path: %s\n", newPath.data());
        }
        const char* relative = newPath.data();
        while (*relative == '/') {
            ++relative;
        }
        CMixDescrPtr found(newTree, relative, 1);
        if (*found == nullptr) {
            if (sPrintTrf != 0) {
                os::printf("  unlink: %p\n", static_cast<void*>(reference));
            }
            reference->Unlink();
        } else {
            if (sPrintTrf != 0) {
                os::printf("  old ref:%p new pointer: %p\n", static_cast<void*>(**reference),
                           static_cast<void*>(*found));
            }
            reference->Link(*found, newPath.data());
        }
    }
    for (int n = 0; n < m_numberOfTracks; ++n) {
        CSequence* track = GetTrack(n);
        track->Transfer(fromBank, toBank, remove, value);
        std::array<char, kMaxPath + 1> newPath{};
        TransferPathName(fromBank, toBank, track->GetPathName(), newPath.data());
        if (newPath[0] != '\0') {
            track->SetPathName(newPath.data(), nullptr);
        }
    }
    ConsolidateTracks();
    return 0;
}

void CAdvancedTimeline::TransferPathName(std::uint8_t fromBank, std::uint8_t toBank, const char* oldPath,
                                         char* newPath) const
{
    if (oldPath == nullptr) {
        return;
    }
    if (sPrintTrf != 0) {
        os::printf("  old path: %s\n", oldPath);
    }
    std::string result(newPath);
    const std::string_view path(oldPath);
    std::size_t position = 0;
    while (position <= path.size()) {
        const std::size_t slash = path.find('/', position);
        const std::string_view element = path.substr(
            position, slash == std::string_view::npos ? std::string_view::npos : slash - position);
        if (!element.empty()) {
            const std::string text(element);
            if (sPrintTrf != 0) {
                os::printf("  found subpath: /%s \n", text.c_str());
            }
            if (element.substr(0, kModelPrefix) == std::string_view(kModelName).substr(0, kModelPrefix)) {
                if (sPrintTrf != 0) {
                    os::printf("  found Wuv in subpath: /%s \n", text.c_str());
                }
                result += m_pMixerName.data();
            } else if (fromBank < kBankCount && toBank < kBankCount &&
                       (element.starts_with("ME") || element.starts_with("PP"))) {
                if (sPrintTrf != 0) {
                    os::printf("  found ME in subpath: /%s \n", text.c_str());
                }
                result += toBank == 0 ? std::string("PP") : "ME" + std::to_string(toBank);
            } else if (fromBank < kBankCount && toBank < kBankCount && element.starts_with("CD0") &&
                       element.size() >= 4) {
                if (sPrintTrf != 0) {
                    os::printf("  found CD0X in subpath: /%s \n", text.c_str());
                }
                std::string changed(element);
                changed[3] = static_cast<char>('0' + toBank);
                result += changed;
            } else {
                result += element;
            }
        }
        if (slash == std::string_view::npos) {
            break;
        }
        result += '/';
        position = slash + 1;
    }
    result.resize(std::min(result.size(), kMaxPath));
    std::memcpy(newPath, result.c_str(), result.size() + 1);
    if (sPrintTrf != 0) {
        os::printf("  new path: %s\n", newPath);
    }
}

int CAdvancedTimeline::Write(COutputStream& stream) const
{
    const CSequence* track0 = GetTrack(0);
    if (IsBasicTimeline() && track0 != nullptr) {
        return track0->Write(stream);
    }
    int bytes = CMemoObject::Write(stream);
    bytes += stream.Write(kRecordTag);
    bytes += stream.Write(m_pTimelineName.data());
    bytes += stream.Write(m_pMixerName.data());
    // The tree and the records of a big edit list are written in slices; the memory that plays it waits
    // meanwhile.
    CFieldSlices slices(kUnitsPerSlice, m_pMemo);
    bytes += CMixDescrNode::WriteTree(&m_atlNode, stream, &slices);
    // A track removed from the middle leaves its place empty until it is asked for again. The count says
    // how many records follow, so it counts only the tracks that are there: a read takes each record that
    // it counts as a track, and one counted too many would take the end of the file for one.
    std::int32_t written = 0;
    for (int n = 0; n < m_numberOfTracks; ++n) {
        written += GetTrack(n) != nullptr ? 1 : 0;
    }
    bytes += stream.Write(written);
    for (int n = 0; n < m_numberOfTracks; ++n) {
        // A track is read back as a whole sequence record, so one that holds a single keyframe is not cut
        // down to the keyframe as a snapshot register is.
        if (const CSequence* track = GetTrack(n)) {
            bytes += track->WriteRecord(stream);
            slices.Step();
        }
    }
    return bytes;
}

int CAdvancedTimeline::Read(CInputStream& stream)
{
    constexpr int kSequenceFile = 2;
    constexpr int kSnapshotFile = 1;
    // A big edit list is read in slices, a field between two; the memory that plays it waits meanwhile.
    CFieldSlices slices(kUnitsPerSlice, m_pMemo);
    RemoveTracks();
    if (stream.FileType() == kSequenceFile || stream.FileType() == kSnapshotFile) {
        CSequence* track0 = GetTrack(0);
        return track0 == nullptr ? 0 : track0->Read(m_pMemo, stream);
    }
    int bytes = CMemoObject::Read(stream);
    if (stream.Good()) {
        std::uint32_t tag = 0;
        bytes += stream.Read(tag);
        if (tag != kRecordTag) {
            stream.Read(static_cast<std::uint8_t*>(nullptr), -1);
        } else {
            bytes += stream.Read(m_pTimelineName.data(), static_cast<int>(kNameSize));
            bytes += stream.Read(m_pMixerName.data(), static_cast<int>(kNameSize));
            if (CMixDescrNode* root = CMixDescrNode::ReadTree(stream, &slices)) {
                const bool edit = AllowEditStop();
                DeleteOwnReferences();
                m_atlNode.Replace(*root);
                m_atlNode.DefineMemo(MixDescrOption::TimelineEdit, edit ? MixDescrOption::TimelineEdit : 0, 1,
                                     1);
                delete root;
            }
            std::int32_t count = 0;
            bytes += stream.Read(count);
            // Every track takes bytes of its own: a count that the file cannot hold is no count. No tracks
            // is a count: a timeline whose edit took all its tracks away, which old files may hold.
            if (count < 0 || count > stream.FileSize()) {
                stream.Read(static_cast<std::uint8_t*>(nullptr), -1);
            } else {
                // The tracks that the count leaves out go now, while whoever plays the timeline still knows
                // them: one kept past the count would be let go by no detach, and at the end would report
                // its emptying to a player that may be long gone.
                RemoveTracksFrom(count);
                m_numberOfTracks = count;
                // Each track read looks its path up in the bank's tree.
                const CMixDescrNode::NameIndexScope indexes;
                for (int n = 0; n < count && stream.Good(); ++n) {
                    bytes += GetTrack(n)->Read(m_pMemo, stream);
                    slices.Step(kUnitsPerTrack);
                }
            }
        }
    }
    if (stream.Good()) {
        ConsolidateTracks();
    } else {
        RemoveTracks();
    }
    return bytes;
}

}  // namespace mixer
