#include "mixer/recall/sequences/sequence/sequence.h"

#include "mixer/base/logging/debug_output.h"
#include "mixer/core/scheduling/field_slices.h"
#include "mixer/recall/memories/memo_state_buffer.h"
#include "mixer/recall/mix_description/nodes/mix_descr_node.h"
#include "mixer/recall/mix_description/tree/mix_descr_ptr.h"
#include "mixer/recall/sequences/elements/seq_memo_ifc.h"
#include "mixer/recall/sequences/elements/seq_trace.h"
#include "mixer/recall/sequences/elements/sequence_object.h"
#include "mixer/recall/sequences/elements/walk_index.h"
#include "mixer/recall/sequences/keyframes/seq_keyframe.h"
#include "mixer/recall/sequences/structure/seq_extern_sequence.h"
#include "mixer/recall/sequences/structure/seq_loop.h"
#include "mixer/recall/sequences/structure/seq_start_end_symbol.h"
#include "mixer/recall/sequences/transitions/seq_transition.h"
#include "mixer/system/system.h"

#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace mixer {

namespace {

// About half a millisecond of elements given up.
constexpr int kElementsDeletedPerSlice = 4000;
// A change of all keyframes' times does a few hundred keyframes in a field; one that changes their data
// makes each keyframe whole first, which takes longer.
constexpr int kUnitsPerSlice = 400;
constexpr int kUnitsPerTimeChange = 1;
constexpr int kUnitsPerDataChange = 40;
constexpr std::uint8_t kModifyTimesOnly = 5;
// A check goes through a keyframe's data entry by entry, a few microseconds a keyframe of a bank; any other
// element it only asks.
constexpr int kUnitsPerKeyframeChecked = 4;
constexpr int kUnitsPerElementChecked = 1;

}  // namespace

bool IsValidPathName(const char* path)
{
    if (path == nullptr) {
        return false;
    }
    for (const char* at = path; *at != '\0'; ++at) {
        const char c = *at;
        // The space is the one in the names of the misc groups ("MISC INT", "MISC EXT"), which the path of
        // a track bound to an internal or external misc object runs through.
        const bool valid = c == '/' || c == '_' || c == ' ' || (c >= '0' && c <= '9') ||
                           (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!valid) {
            return false;
        }
    }
    return true;
}

namespace {

// Whether `element` is `owner`, or lies at any depth in the list that `owner` plays as an extern sequence:
// the ends of a nested list name the element that plays it. Only an extern sequence plays a list, so for any
// other owner the walk to the list's head, as long as the track, is left out.
bool LiesWithin(const CSequenceObject* element, const CSequenceObject* owner, bool ownerPlaysList)
{
    if (element == owner) {
        return true;
    }
    if (!ownerPlaysList) {
        return false;
    }
    for (const CSequenceObject* at = element; at != nullptr;) {
        if (at == owner) {
            return true;
        }
        const CSequenceObject* first = at;
        while (first->GetPreviousObject(0) != nullptr) {
            first = first->GetPreviousObject(0);
        }
        at = first->Exit();
    }
    return false;
}

}  // namespace

CSequence::CSequence(CSeqMemoIfc* memo) : CMemoObject(1), m_pMemo(memo)
{
    // A timeline that steps over its tracks while none has a follow to do looks at its tracks again.
    CCursorChanges::Note();
}

void CSequence::ForgetElement(const CSequenceObject* gone)
{
    // The memory shows, and waits for, the wait that the play stands in: with that element gone, or the
    // extern sequence whose list holds it, nothing would ever end it. Ended while the element is still in the
    // list, the wait lets the play go on to what follows it, as the wait's own end would. A master-track wait
    // never told the memory.
    ForgetFollowWay();
    const CSequenceObject* const current = m_pCurrentObject;
    const bool playsList = dynamic_cast<const CSeqExternSequence*>(gone) != nullptr;
    if (gone != nullptr && current != nullptr && LiesWithin(current, gone, playsList) && current->IsWait() &&
        current->Waiting() && current->TypeCode() != SeqType::WaitMasterTrack && m_pMemo != nullptr) {
        m_pMemo->DoWait(MemoWait::None, 0);
    }
    for (CSequenceObject** pointer : {&m_pCurrentObject, &m_pFirstPlayed, &m_pPrevStopKeyframe,
                                      &m_pNextStopKeyframe, &m_pFirstKeyframeStop}) {
        if (*pointer != nullptr && LiesWithin(*pointer, gone, playsList)) {
            *pointer = nullptr;
        }
    }
    if (m_pTrackPrevObject != nullptr && LiesWithin(m_pTrackPrevObject, gone, playsList)) {
        m_pTrackPrevObject = nullptr;
    }
}

void CSequence::ReplaceElement(const CSequenceObject* old, CSequenceObject* replacement)
{
    ForgetFollowWay();
    if (m_pFirstKeyframeStop == old) {
        m_pFirstKeyframeStop = nullptr;
    }
    for (CSequenceObject** pointer : {&m_pFirstObject, &m_pLastObject, &m_pCursorObject, &m_pCurrentObject,
                                      &m_pPrevStopKeyframe, &m_pNextStopKeyframe, &m_pFirstPlayed}) {
        if (*pointer == old) {
            *pointer = replacement;
        }
    }
    for (CursorWatched<CSequenceObject*>* pointer : {&m_pTrackCursorObject, &m_pTrackPrevObject}) {
        if (*pointer == old) {
            *pointer = replacement;
        }
    }
}

CSequence::~CSequence()
{
    // A task is never deleted between two slices of a destructor's work, which could not be unwound: the
    // owner of a long track gives its elements up before, in slices (CAdvancedTimeline::DropTrack).
    const CFieldSlices::InOnePiece onePiece;
    CCursorChanges::Note();
    Delete();
    // The clip list outlives every reset of the sequence, but not the sequence.
    EmptyClipBoard(m_pTrackClipList);
    CStaticNode::Free(m_pathName);
    // A track dropped in the middle of a transition never reaches the release at its end.
    if (CMemoStateBuffer* buffer = CMemoStateBuffer::GetInstance(0); buffer != nullptr) {
        buffer->Forget(this);
    }
}

namespace {

// The elements from `first` on, which go with it whichever way the delete ends: a task deleted between two
// slices leaves none behind.
class ElementsToDelete
{
public:
    // A whole chain's places need no keeping while it goes.
    explicit ElementsToDelete(CSequenceObject* first) : m_first(first)
    {
        if (first != nullptr && first->GetPreviousObject(0) == nullptr) {
            CElementPlaces::Dissolving(*first);
        }
    }
    ~ElementsToDelete()
    {
        while (!Done()) {
            DeleteOne();
        }
    }
    ElementsToDelete(const ElementsToDelete&) = delete;
    ElementsToDelete& operator=(const ElementsToDelete&) = delete;

    bool Done() const { return m_first == nullptr; }
    void DeleteOne()
    {
        CSequenceObject* const element = std::exchange(m_first, m_first->GetNextObject(0));
        // Loops are unpaired first: a partner must not point at a deleted element.
        element->Disconnect();
        delete element;
    }

private:
    CSequenceObject* m_first = nullptr;
};

}  // namespace

void CSequence::DeleteElements()
{
    ElementsToDelete elements(m_pFirstObject);
    // The track is empty before its elements go: a long one goes in slices between fields, and meanwhile
    // nothing can meet an element that is already deleted.
    ClearElements();
    CFieldSlices slices(kElementsDeletedPerSlice, m_pMemo);
    while (!elements.Done()) {
        slices.Step();
        elements.DeleteOne();
    }
}

void CSequence::ClearElements()
{
    m_pFirstObject = nullptr;
    m_pLastObject = nullptr;
    m_pCursorObject = nullptr;
    m_pCurrentObject = nullptr;
    m_pPrevStopKeyframe = nullptr;
    m_pNextStopKeyframe = nullptr;
    m_pTrackCursorObject = nullptr;
    m_pTrackPrevObject = nullptr;
    m_pFirstPlayed = nullptr;
    m_pFirstKeyframeStop = nullptr;
    m_numObjects = 0;
}

void CSequence::Append(CSequenceObject* element)
{
    if (element == nullptr) {
        return;
    }
    if (m_pLastObject == nullptr) {
        m_pFirstObject = element;
        m_pLastObject = element;
        m_pCursorObject = element;
    } else {
        m_pLastObject->Append(element, 0);
        m_pLastObject = element;
    }
    ++m_numObjects;
}

// The chain keeps its places as it changes: no walk along a long track.
int CSequence::IndexOf(const CSequenceObject* element) const
{
    if (element == nullptr || m_pFirstObject == nullptr ||
        !CElementPlaces::SameChain(*m_pFirstObject, *element)) {
        return -1;
    }
    const int index = CElementPlaces::PlaceOf(*element) - CElementPlaces::PlaceOf(*m_pFirstObject);
    return index >= 0 ? index : -1;
}

// --- queries

bool CSequence::IsEmpty() const
{
    if (m_numObjects == 0) {
        return true;
    }
    return m_numObjects == 2 && m_pFirstObject->IsSequenceStart(PLAY_FORWARD) &&
           m_pLastObject->IsSequenceEnd(PLAY_FORWARD);
}

bool CSequence::IsSnapshot() const
{
    const bool americanized = CSystem::GetInstance()->IsAmericanizedTMem();
    if (m_numObjects != (americanized ? 5 : 4)) {
        return false;
    }
    const CSequenceObject* const second = m_pFirstObject->GetNextObject(0);
    const CSequenceObject* beforeLast = m_pLastObject->GetPreviousObject(0);
    if (!second->IsTransition() || second->GetDuration(nullptr) != 0) {
        return false;
    }
    if (americanized) {
        if (!beforeLast->IsTransition() || beforeLast->GetDuration(nullptr) != 0) {
            return false;
        }
        beforeLast = beforeLast->GetPreviousObject(0);
    }
    return beforeLast->IsInternalKeyframe() && beforeLast->GetDuration(nullptr) == 0;
}

std::uint8_t CSequence::Type() const
{
    return IsSnapshot() ? SeqFileType::Snapshot : SeqFileType::Sequence;
}

CSequenceObject* CSequence::GetKeyframe(int n) const
{
    if (n >= 0) {
        for (CSequenceObject* at = m_pFirstObject; at != nullptr; at = at->GetNextObject(0)) {
            if (at->IsKeyframe() && n-- == 0) {
                return at;
            }
        }
        return nullptr;
    }
    for (CSequenceObject* at = m_pLastObject; at != nullptr; at = at->GetPreviousObject(0)) {
        if (at->IsKeyframe() && ++n == 0) {
            return at;
        }
    }
    return nullptr;
}

CSequenceObject* CSequence::GetTransition(int n) const
{
    for (CSequenceObject* at = m_pFirstObject; at != nullptr; at = at->GetNextObject(0)) {
        if (at->IsTransition() && n-- == 0) {
            return at;
        }
    }
    return nullptr;
}

CSequenceObject* CSequence::GetFirstTransition() const
{
    return GetTransition(0);
}

CSequenceObject* CSequence::GetFirstChangingTransition() const
{
    for (CSequenceObject* at = m_pFirstObject; at != nullptr; at = at->GetNextObject(0)) {
        if (!at->IsTransition()) {
            continue;
        }
        auto* const transition = dynamic_cast<CSeqTransition*>(at);
        if (transition == nullptr || !transition->LeavesItsKeyframe(PLAY_FORWARD)) {
            return at;
        }
    }
    return nullptr;
}

CSequenceObject* CSequence::GetLastTransition() const
{
    for (CSequenceObject* at = m_pLastObject; at != nullptr; at = at->GetPreviousObject(0)) {
        if (at->IsTransition()) {
            return at;
        }
    }
    return nullptr;
}

void CSequence::GetNames(char* shortName, std::size_t shortSize, char* normName, std::size_t normSize,
                         char* longName, std::size_t longSize, char* text, std::size_t textSize) const
{
    const CSeqKeyframe* const keyframe =
        IsSnapshot() ? dynamic_cast<const CSeqKeyframe*>(GetKeyframe(0)) : nullptr;
    if (keyframe != nullptr) {
        keyframe->GetNames(shortName, shortSize, normName, normSize, longName, longSize, text, textSize);
        return;
    }
    CMemoObject::GetNames(shortName, shortSize, normName, normSize, longName, longSize, text, textSize);
}

void CSequence::SetNames(const char* shortName, const char* normName, const char* longName, const char* text)
{
    CMemoObject::SetNames(shortName, normName, longName, text);
    if (!IsSnapshot()) {
        return;
    }
    if (auto* keyframe = dynamic_cast<CSeqKeyframe*>(GetKeyframe(0)); keyframe != nullptr) {
        keyframe->SetNames(shortName, normName, longName, text);
    }
}

bool CSequence::Contains(const CMemoObject* object) const
{
    for (const CSequenceObject* at = m_pFirstObject; at != nullptr; at = at->GetNextObject(0)) {
        if (at->Contains(object)) {
            return true;
        }
    }
    return false;
}

int CSequence::Check(std::uint8_t flag)
{
    // A long track is checked in slices between fields, its memory's play waiting for the end.
    CFieldSlices slices(kUnitsPerSlice, m_pMemo);
    int bits = 0;
    for (CSequenceObject* at = m_pFirstObject; at != nullptr; at = at->GetNextObject(0)) {
        bits |= at->Check(flag);
        slices.Step(at->IsKeyframe() ? kUnitsPerKeyframeChecked : kUnitsPerElementChecked);
    }
    return bits;
}

int CSequence::Transfer(std::uint8_t sourceCd, std::uint8_t destCd, std::uint8_t remove, std::uint32_t memoId)
{
    for (CSequenceObject* at = m_pFirstObject; at != nullptr; at = at->GetNextObject(0)) {
        at->Transfer(sourceCd, destCd, remove, memoId);
    }
    CSequenceObject::PurgeKeyframeData(m_pFirstObject);
    return 0;
}

int CSequence::GetActualKeyframe(CSeqKeyframe* out)
{
    if (out == nullptr || m_pCursorObject == nullptr) {
        return -1;
    }
    CSequenceObject* const cursor = m_pCursorObject;
    CSequenceObject* const next = cursor->GetNextObject(0);
    CSequenceObject* const previous = cursor->GetPreviousObject(0);
    CSequenceObject* chosen = nullptr;
    if (cursor->IsTransition()) {
        chosen = next;
    } else if (cursor->IsKeyframe()) {
        chosen = cursor;
    } else if (previous != nullptr && previous->IsKeyframe()) {
        chosen = previous;
    } else if (next != nullptr && next->IsTransition()) {
        chosen = next->GetNextObject(0);
    }
    // A trackframe holds only a slice of one object: no whole keyframe to copy.
    auto* const keyframe =
        chosen != nullptr && chosen->IsKeyframe() ? dynamic_cast<CSeqKeyframe*>(chosen) : nullptr;
    if (keyframe == nullptr) {
        return -1;
    }
    out->Copy(*keyframe);
    return 0;
}

void CSequence::ModifyAllKeyframes(CSeqMemoIfc* memo, std::uint8_t what, const CSeqKeyframe* from,
                                   const CSeqKeyframe* to, std::uint32_t transitionTime,
                                   std::uint32_t holdTime, std::uint16_t start, std::uint16_t stop,
                                   std::uint8_t transitionType)
{
    if (sPrintTrk != 0) {
        DebugPrint("CSequence::ModifyAllKeyframes: trtm %d, htm %d, start %d, stop %d, trtype %d\n",
                   static_cast<int>(transitionTime), static_cast<int>(holdTime), start, stop, transitionType);
    }
    const bool americanized = CSystem::GetInstance()->IsAmericanizedTMem();
    // A long track goes in slices between fields, its memory's play waiting for the end; the purge behind
    // goes on in the same slices.
    CFieldSlices slices(kUnitsPerSlice, memo);
    const int units = what == kModifyTimesOnly ? kUnitsPerTimeChange : kUnitsPerDataChange;
    int number = 0;
    for (CSequenceObject* at = m_pFirstObject; at != nullptr; at = at->GetNextObject(0), ++number) {
        if (!at->IsKeyframe() || number < start || number > stop) {
            continue;
        }
        slices.Step(units);
        // A new transition type replaces the keyframe's transition: behind it in the americanized layout,
        // in front of it otherwise. The old element is gone when Modify returns.
        const CSequenceObject* const before = americanized ? at->GetNextObject(0) : at->GetPreviousObject(0);
        static_cast<CSeqDataframe*>(at)->Modify(what, from, to, transitionTime, holdTime, transitionType);
        CSequenceObject* const after = americanized ? at->GetNextObject(0) : at->GetPreviousObject(0);
        if (after != before) {
            ReplaceElement(before, after);
        }
    }
    CSequenceObject::PurgeKeyframeData(m_pFirstObject, memo);
    UpdateTotalTime(memo);
}

void CSequence::CopyTrack(CSeqMemoIfc* memo, CSequence& dest, const CMixDescrPtr& subtree) const
{
    // The copies leave this track as it is; what its purged keyframes dropped is looked up through one map
    // of the list, made when the first of them comes.
    std::optional<CWalkIndex> walks;
    // The copies of loop markers pair as their originals do. Paired by their places alone, a marker whose
    // partner an edit took away would take the partner of another loop.
    std::unordered_map<const CSequenceObject*, CSeqLoop*> loops;
    for (const CSequenceObject* at = m_pFirstObject; at != nullptr; at = at->GetNextObject(0)) {
        // An extern snapshot is a keyframe of its own kind, which a copy leaves out.
        const auto* const keyframe =
            at->IsInternalKeyframe() ? dynamic_cast<const CSeqKeyframe*>(at) : nullptr;
        if (keyframe != nullptr && keyframe->IsPurged() && !walks) {
            walks.emplace(m_pFirstObject);
        }
        CSequenceObject* const copy =
            keyframe != nullptr && walks ? keyframe->CopyTrack(subtree, &*walks) : at->CopyTrack(subtree);
        if (copy == nullptr) {
            continue;
        }
        dest.Append(copy);
        const auto* const loop = dynamic_cast<const CSeqLoop*>(at);
        auto* const loopCopy = dynamic_cast<CSeqLoop*>(copy);
        if (loop == nullptr || loopCopy == nullptr || loop->Partner() == nullptr) {
            continue;
        }
        loops.emplace(loop, loopCopy);
        if (const auto partner = loops.find(loop->Partner()); partner != loops.end()) {
            loopCopy->Pair(*partner->second);
        }
    }
    CSequenceObject* first = dest.m_pFirstObject;
    CSequenceObject* last = dest.m_pLastObject;
    dest.TrackCleanup(memo, first, last);
    CSequenceObject::PurgeKeyframeData(m_pFirstObject);
    CSequenceObject::PurgeKeyframeData(dest.m_pFirstObject);
}

void CSequence::SyncContinue(int units)
{
    m_syncCount += units;
    if (sPrintAtl != 0) {
        DebugPrint("CSequence::SyncContinue %d -> %d\n", units, m_syncCount);
    }
}

// --- the bound subtree

const char* CSequence::GetPathName() const
{
    return m_pathName != nullptr ? m_pathName : "";
}

bool CSequence::HasPathName(const char* path) const
{
    return m_pathName != nullptr && path != nullptr && std::strcmp(m_pathName, path) == 0;
}

int CSequence::ParentPathLength(const char* path) const
{
    const char* p = path;
    const char* q = m_pathName;
    if (p == nullptr || q == nullptr) {
        return 0;
    }
    if (*q != '/' && *q != '\0') {
        while (*p == '/') {
            ++p;
        }
    }
    if (*p != '/' && *p != '\0') {
        while (*q == '/') {
            ++q;
        }
    }
    // One pass, which ends at the first character where the two part: a consolidation asks every track.
    std::size_t length = 0;
    for (; q[length] != '\0'; ++length) {
        if (p[length] != q[length]) {
            return 0;
        }
    }
    return static_cast<int>(length);
}

void CSequence::StorePath(const char* path)
{
    ++s_pathChanges;
    CStaticNode::Free(m_pathName);
    const std::size_t length = std::strlen(path);
    m_pathName = static_cast<char*>(CStaticNode::Alloc(length + 1));
    if (m_pathName != nullptr) {
        std::memcpy(m_pathName, path, length + 1);
    }
}

void CSequence::SetPathName(const char* name, const char* prefix)
{
    DetachTree(0);
    const std::size_t prefixLength = prefix != nullptr ? std::strlen(prefix) : 0;
    const std::size_t nameLength = name != nullptr ? std::strlen(name) : 0;
    ++s_pathChanges;
    CStaticNode::Free(m_pathName);
    m_pathName = static_cast<char*>(CStaticNode::Alloc(prefixLength + nameLength + 1));
    if (m_pathName != nullptr) {
        if (prefixLength > 0) {
            std::memcpy(m_pathName, prefix, prefixLength);
        }
        if (nameLength > 0) {
            std::memcpy(m_pathName + prefixLength, name, nameLength);
        }
        m_pathName[prefixLength + nameLength] = '\0';
    }
    if (sPrintTrk != 0) {
        DebugPrint("CSequence::SetPathName %s, %s -> %s\n", name != nullptr ? name : "",
                   prefix != nullptr ? prefix : "", GetPathName());
    }
    AttachTree(0);
}

void CSequence::SetTlid(std::uint32_t tlid)
{
    DetachTree(0);
    m_tlid = tlid;
    AttachTree(0);
}

void CSequence::Attach(CSequenceClient& client)
{
    if (m_pClient == &client) {
        return;
    }
    DetachTree(0);
    m_pClient = &client;
    AttachTree(0);
}

void CSequence::Detach(CSequenceClient& /*client*/)
{
    DetachTree(0);
    m_pClient = nullptr;
}

void CSequence::AttachTrack(CMixDescrNode& node)
{
    DetachTree(0);
    m_trackId = node.TrackId();
    AttachTree(0);
}

void CSequence::DetachTrack()
{
    DetachTree(0);
    m_trackId = 0xFFFFFFFF;
}

namespace {

// Where a track's path ends in the bank's tree, and the node above. A track gives its part of the tree its
// id and takes it away again several times while a consolidation gives it an id and a reference, each time
// by its path: the last look-up serves again while no list, name, target or catalogue changed.
struct TreePlace
{
    CMixDescrNode* node = nullptr;
    const CMixDescrNode* parent = nullptr;
};

TreePlace PlaceOf(const char* path)
{
    static std::string lastPath;
    static std::optional<std::uint64_t> lastGeneration;
    static TreePlace last;
    if (lastGeneration == CMixDescrNode::PathGeneration() && lastPath == path) {
        return last;
    }
    const CMixDescrPtr cursor(CMixDescrNode::FindTree(path), path, 1);
    TreePlace place;
    if (cursor.Level() > 0 && *cursor != nullptr) {
        place.node = *cursor;
        const auto& nodes = cursor.Path();
        place.parent = nodes.size() > 1 ? nodes[nodes.size() - 2] : nullptr;
    }
    lastPath = path;
    lastGeneration = CMixDescrNode::PathGeneration();
    last = place;
    return place;
}

}  // namespace

void CSequence::AttachTree(std::uint8_t force)
{
    const bool asked = force != 0 || m_treeAttachRequested != 0;
    const bool validTlid = m_tlid != 0 && m_tlid != 0xFFFFFFFF;
    if (asked && m_pClient != nullptr && m_treeAttached == 0 && validTlid && m_pathName != nullptr) {
        if (const TreePlace place = PlaceOf(m_pathName); place.node != nullptr) {
            // The whole subtree takes the timeline's id.
            place.node->SetTlids(m_tlid, kAnyId);
        }
        m_treeAttached = 1;
    } else if (sPrintTrk != 0 && m_treeAttached == 0) {
        if (!asked) {
            DebugPrint("CSequence::AttachTree not attached\n");
        }
        if (m_pClient == nullptr) {
            DebugPrint("CSequence::AttachTree no client\n");
        }
        if (!validTlid) {
            DebugPrint("CSequence::AttachTree no tlid\n");
        }
        if (m_pathName == nullptr) {
            DebugPrint("CSequence::AttachTree no pathName\n");
        }
    }
    m_treeAttachRequested |= force;
}

void CSequence::DetachTree(std::uint8_t clear)
{
    if (clear != 0) {
        m_treeAttachRequested = 0;
    }
    if (m_treeAttached != 0 && m_tlid != 0 && m_tlid != 0xFFFFFFFF && m_pathName != nullptr) {
        if (const TreePlace place = PlaceOf(m_pathName); place.node != nullptr) {
            place.node->ResetTlids(m_tlid, CMixDescrNode::Tlid(place.parent));
        }
        m_treeAttached = 0;
    }
}

}  // namespace mixer
