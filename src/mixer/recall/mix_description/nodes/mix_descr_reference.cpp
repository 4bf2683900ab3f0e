/*
 * Keeps a reference's link to its target, its path and its attached timeline in step with the
 * shared state around them. Constructors and the destructor maintain one static list of live
 * references and two counters, which calls on different objects share without a lock. Changes of
 * target after construction go through SetTarget, which tells the tree and the track id indexes,
 * while the path text is replaced on its own by SetPath. Walks, names and child lookups are
 * forwarded to the target, and memo definitions and timeline changes are passed on to the attached
 * sequence.
 */
#include "mixer/recall/mix_description/nodes/mix_descr_reference.h"

#include "mixer/recall/memories/files/input_stream.h"
#include "mixer/recall/memories/files/output_stream.h"
#include "mixer/recall/mix_description/tree/mix_descr_ptr.h"
#include "mixer/recall/mix_description/tree/track_id_index.h"
#include "mixer/recall/sequences/sequence/sequence.h"

#include <cstring>

namespace mixer {
namespace {

// A path travels as a counted string.
constexpr int kPathBuffer = 256;

}  // namespace

int CMixDescrReference::s_created = 0;
int CMixDescrReference::s_destroyed = 0;
CMixDescrReference* CMixDescrReference::s_firstLive = nullptr;

// Puts the newest reference at the head, so ForEachLive meets it first, and a reference made
// during a visit is not reached by that walk.
void CMixDescrReference::Enlist()
{
    m_nextLive = s_firstLive;
    if (s_firstLive != nullptr) {
        s_firstLive->m_previousLive = this;
    }
    s_firstLive = this;
}

// With no previous neighbour this is the head, so s_firstLive itself moves on to the next
// reference.
void CMixDescrReference::Delist()
{
    (m_previousLive != nullptr ? m_previousLive->m_nextLive : s_firstLive) = m_nextLive;
    if (m_nextLive != nullptr) {
        m_nextLive->m_previousLive = m_previousLive;
    }
    m_previousLive = nullptr;
    m_nextLive = nullptr;
}

CMixDescrReference::CMixDescrReference(const char* name) : CMixDescrNode(name)
{
    ++s_created;
    Enlist();
}

CMixDescrReference::CMixDescrReference(CMixDescrNode* target, const char* name)
    : CMixDescrNode(name != nullptr || target == nullptr ? name : std::string(target->GetName()).c_str()),
      m_target(target)
{
    ++s_created;
    Enlist();
    if (target != nullptr) {
        SetPath(std::string(target->GetName()).c_str());
    }
}

// The copy shares the target but gets its own path text, since each destructor frees its path.
// List links, attached timeline and walk flag start at their defaults, so a copy of a subscribed
// reference carries no sequence.
CMixDescrReference::CMixDescrReference(const CMixDescrReference& other)
    : CMixDescrNode(other), m_target(other.m_target)
{
    ++s_created;
    Enlist();
    SetPath(other.m_path);
}

CMixDescrReference::CMixDescrReference(CInputStream& stream) : CMixDescrNode(stream)
{
    ++s_created;
    Enlist();
    char path[kPathBuffer] = {};
    stream.Read(path, kPathBuffer);
    if (path[0] == '\0') {
        return;
    }
    SetPath(path);
    // When no tree is found or the cursor's level is zero, the path is kept and the reference
    // stays unlinked.
    if (CMixDescrNode* tree = FindTree(path); tree != nullptr) {
        const CMixDescrPtr cursor(tree, path, 1);
        if (cursor.Level() > 0) {
            SetTarget(*cursor);
        }
    }
}

CMixDescrReference::~CMixDescrReference()
{
    --s_destroyed;
    Delist();
    CStaticNode::Free(m_path);
}

void CMixDescrReference::SetTarget(CMixDescrNode* target)
{
    // The old name has to be taken before m_target changes, because an unnamed reference reads it
    // from the target. Moving an unnamed reference from a target "a" to a target "b" calls
    // TreeChanged; one with its own name, or two targets of equal name, does not.
    const std::string_view before = GetName();
    const bool named = !CMixDescrNode::GetName().empty();
    if (m_target != target) {
        TargetChanged();
        CTrackIdIndexes::Retargeted(*this, m_target, target);
    }
    m_target = target;
    if (!named && GetName() != before) {
        TreeChanged();
    }
}

void CMixDescrReference::SetPath(const char* path)
{
    // The old text is freed before the new one is read, so `path` must not point into m_path. Null
    // and empty both end as a null m_path, as does a failed allocation.
    CStaticNode::Free(m_path);
    m_path = nullptr;
    if (path == nullptr || path[0] == '\0') {
        return;
    }
    const std::size_t size = std::strlen(path) + 1;
    m_path = static_cast<char*>(CStaticNode::Alloc(size));
    if (m_path != nullptr) {
        std::memcpy(m_path, path, size);
    }
}

CMixDescrReference& CMixDescrReference::Link(CMixDescrNode* target, const char* path)
{
    SetTarget(target);
    SetPath(path);
    return *this;
}

CMixDescrReference& CMixDescrReference::Unlink()
{
    SetTarget(nullptr);
    SetPath(nullptr);
    return *this;
}

const char* CMixDescrReference::GetPath() const
{
    // An unlinked reference can still hold a path; it is hidden here, while Print and Write use
    // m_path directly.
    return m_target != nullptr && m_path != nullptr && m_path[0] != '\0' ? m_path : nullptr;
}

// A reference met again while the walk through it goes on closes a cycle (a damaged file can link one to its
// own ancestor): the walk has already been below it and goes no further.
CMixDescrNode& CMixDescrReference::SetTlids(std::uint32_t tlid, std::uint32_t old)
{
    TlidWalk walk;
    if (m_target != nullptr && !m_walkingThrough && walk.First(*this, old)) {
        // The flag is up only during the descent, so a later walk can pass through this reference
        // again.
        m_walkingThrough = true;
        m_target->SetTlids(tlid, old);
        m_walkingThrough = false;
    }
    return *this;
}

CMixDescrNode& CMixDescrReference::ResetTlids(std::uint32_t old, std::uint32_t tlid)
{
    TlidWalk walk;
    if (m_target != nullptr && !m_walkingThrough && walk.First(*this, old)) {
        m_walkingThrough = true;
        m_target->ResetTlids(old, tlid);
        m_walkingThrough = false;
    }
    return *this;
}

// Replaces this reference by a duplicate of its target and deletes it, so it must live on the heap
// and the caller may go on only with the returned node. Unlinked, it stays and returns itself.
CMixDescrNode* CMixDescrReference::Dereference(CMixDescrNode* parent)
{
    if (m_target == nullptr) {
        return this;
    }
    CMixDescrNode* copy = m_target->Duplicate();
    copy->PrefixReferencePath(m_path);
    if (parent != nullptr) {
        parent->ReplaceInSubtree(this, copy);
    }
    delete this;
    // Only locals are used after the delete. If the target was itself a reference, the duplicate
    // is one too, and this call resolves it in turn until a node that stays is reached.
    return copy->Dereference(parent);
}

CMixDescrNode& CMixDescrReference::Prefix(const char* prefix)
{
    const std::string head = prefix == nullptr ? std::string() : std::string(prefix);
    if (m_path == nullptr) {
        SetPath(head.c_str());
        return *this;
    }
    // The joined string is complete before SetPath frees the old text: prefix "A" on path "B/C"
    // gives "A/B/C". Without a path, the prefix alone becomes the path.
    SetPath((head + "/" + m_path).c_str());
    return *this;
}

void CMixDescrReference::TellSequenceTheView()
{
    CSequence::DefineMemoView(m_attachedTimeline, DefineMemoView() ? 1 : 0);
}

CMixDescrNode& CMixDescrReference::DefineMemo(std::uint32_t mask)
{
    // The base class takes the new memo values first, so that the view read afterwards for the
    // sequence reflects them.
    CMixDescrNode::DefineMemo(mask);
    TellSequenceTheView();
    return *this;
}

CMixDescrNode& CMixDescrReference::DefineMemo(std::uint32_t mask, std::uint32_t value, std::uint32_t direct,
                                              std::uint32_t inherited)
{
    CMixDescrNode::DefineMemo(mask, value, direct, inherited);
    TellSequenceTheView();
    return *this;
}

CMixDescrNode* CMixDescrReference::Child(std::uint32_t trackId)
{
    // Only the target itself is tested for the id; nothing below it is searched.
    return m_target != nullptr && m_target->TrackId(trackId) ? m_target : nullptr;
}

std::uint16_t CMixDescrReference::TrackOptions() const
{
    const std::uint16_t options = CMixDescrNode::TrackOptions();
    // Subscribed is derived from the attached timeline at each call, so attaching and detaching
    // need no update of the stored options.
    return m_attachedTimeline != nullptr ? options | MixDescrOption::Subscribed : options;
}

CMixDescrNode* CMixDescrReference::TrackCopy() const
{
    return new CMixDescrReference(*this);
}

CMixDescrNode* CMixDescrReference::Duplicate() const
{
    return new CMixDescrReference(*this);
}

CMixDescrNode& CMixDescrReference::AttachTimeline(CSequence* sequence)
{
    // A sequence that this one took the place of stays counted: it may be gone already.
    if (sequence != nullptr && sequence != m_attachedTimeline) {
        // Attaching the same sequence again skips this, so one reference does not count twice for
        // it.
        sequence->Carried();
    }
    m_attachedTimeline = sequence;
    if (sequence != nullptr) {
        sequence->AttachTrack(*this);
    }
    TellSequenceTheView();
    return *this;
}

CMixDescrNode& CMixDescrReference::DetachTimeline()
{
    if (m_attachedTimeline != nullptr) {
        // The sequence is told before the pointer is cleared; a second call finds null and does
        // nothing.
        m_attachedTimeline->NoLongerCarried();
        m_attachedTimeline->DetachTrack();
        m_attachedTimeline = nullptr;
    }
    return *this;
}

// Unlike DetachTimeline, this ends the count without calling DetachTrack, so the sequence's track
// is left alone.
CMixDescrReference& CMixDescrReference::LetGoOfTimeline()
{
    if (m_attachedTimeline != nullptr) {
        m_attachedTimeline->NoLongerCarried();
        m_attachedTimeline = nullptr;
    }
    return *this;
}

std::string_view CMixDescrReference::GetName() const
{
    const std::string_view own = CMixDescrNode::GetName();
    // The view may point into the target's name, so it must not be kept beyond a change of target
    // or the target's life.
    return m_target != nullptr && own.empty() ? m_target->GetName() : own;
}

std::string CMixDescrReference::Print() const
{
    const bool hasPath = m_path != nullptr && m_path[0] != '\0';
    return std::string("REF ") + (hasPath ? m_path : "-") + " " + PrintNode();
}

int CMixDescrReference::Write(COutputStream& stream) const
{
    // The path is written whether or not the reference is linked, so reading it back can try the
    // link again.
    return WriteHead(stream, MixDescrRecord::Reference) + stream.Write(m_path);
}

}  // namespace mixer
