/*
 * Gives a node a list of children and carries operations down through it. The children are reached
 * through m_listInUse, a pointer to the first-child pointer, which a sharing object takes from the
 * object it shares with, so both see the same list. Name look-ups walk that list or use an index
 * that is rebuilt when the tree generation has moved, and appends use a kept last child. Whoever
 * changes the first child must go through SetFirst, before the sibling links that it depends on
 * are cleared. Copies either rebuild the structure below or merely refer to the children.
 */
#include "mixer/recall/mix_description/nodes/mix_descr_object.h"

#include "mixer/core/scheduling/field_slices.h"
#include "mixer/recall/memories/files/input_stream.h"
#include "mixer/recall/memories/files/output_stream.h"
#include "mixer/recall/mix_description/nodes/mix_descr_reference.h"
#include "mixer/recall/mix_description/nodes/mix_descr_trace.h"
#include "mixer/recall/mix_description/nodes/mix_descr_track.h"
#include "mixer/recall/mix_description/tree/track_id_index.h"
#include "platform/io/console.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

namespace mixer {
namespace {

// The payload length in bytes: the single 16-bit word that the stream constructor reads back.
constexpr std::uint8_t kCdcoPayload = 2;
// A unit of a request in slices is about what a reference's share of a consolidation costs; a child copied
// takes half of one.
constexpr int kNodesCopiedPerUnit = 2;

// A name as nodes compare it: its first eight characters.
std::string_view Cut(std::string_view name)
{
    return name.substr(0, std::min(name.size(), kMixDescrNameLength));
}

}  // namespace

CMixDescrObject::CMixDescrObject(const char* name) : CMixDescrNode(name) {}

CMixDescrObject::CMixDescrObject(const char* name, std::uint32_t trackId) : CMixDescrNode(name, trackId) {}

// Head of the doubly linked list of the living objects made by the sharing constructor. New ones
// enter at the front, and the one without a previous sharer is the head, which the destructor
// relies on when it unlinks.
CMixDescrObject* CMixDescrObject::s_firstSharer = nullptr;

// Sharing an object that itself shows another's children means sharing those: its own list is not what it
// shows, and anything appended to it would sit there unseen.
CMixDescrObject::CMixDescrObject(const char* name, CMixDescrObject& other)
    : CMixDescrNode(name), m_listInUse(other.m_listInUse), m_sharer(true), m_nextSharer(s_firstSharer)
{
    if (s_firstSharer != nullptr) {
        s_firstSharer->m_previousSharer = this;
    }
    s_firstSharer = this;
}

CMixDescrObject::~CMixDescrObject()
{
    // The last child still points back to this object through m_endOf; left in place, a later
    // unlinking of that child would write into a destroyed object.
    KeepEnd(nullptr);
    TreeChanged();
    CTrackIdIndexes::NodeChanged(this);
    if (m_sharer) {
        (m_previousSharer != nullptr ? m_previousSharer->m_nextSharer : s_firstSharer) = m_nextSharer;
        if (m_nextSharer != nullptr) {
            m_nextSharer->m_previousSharer = m_previousSharer;
        }
    }
}

void CMixDescrObject::ListChanged() const
{
    CTrackIdIndexes::ListChanged(*this);
}

// Copies the node part only. The children are not taken along; CopyStructure or DuplicateSubtree
// fills the copy afterwards.
CMixDescrObject::CMixDescrObject(const CMixDescrObject& other) : CMixDescrNode(other) {}

// Takes over a ready chain: `first` and whatever is linked behind it become the children.
CMixDescrObject::CMixDescrObject(CMixDescrNode* first, const char* name)
    : CMixDescrNode(name), m_ownFirst(first)
{
}

CMixDescrObject::CMixDescrObject(CInputStream& stream) : CMixDescrNode(stream)
{
    // Read here for both kinds of object, so that the stream stands at the payload itself when the
    // derived constructor goes on.
    std::uint8_t payloadLength = 0;
    stream.Read(payloadLength);
}

// The names are views of the children's own (or their targets') names: a change of a name, a list or a
// target, and so every delete of a node, makes the index stale before a view could outlive its name.
struct CMixDescrObject::NameIndex
{
    // The tree generation at which the map was filled; any other current value means that it is
    // stale.
    std::uint64_t generation = 0;
    std::unordered_map<std::string_view, CMixDescrNode*> first;
};

const CMixDescrObject::NameIndex& CMixDescrObject::Index() const
{
    if (m_nameIndex != nullptr && m_nameIndex->generation == TreeGeneration()) {
        return *m_nameIndex;
    }
    if (m_nameIndex == nullptr) {
        m_nameIndex = std::make_unique<NameIndex>();
    }
    // The old keys may view names of nodes that no longer exist, so they are dropped before
    // anything is looked up.
    m_nameIndex->first.clear();
    m_nameIndex->generation = TreeGeneration();
    for (CMixDescrNode* child = *m_listInUse; child != nullptr; child = child->GetNext()) {
        // try_emplace leaves an entry that is already there, so of several children with the same
        // name the first in the list is found, as it is by the walk in GetSubtree.
        m_nameIndex->first.try_emplace(Cut(child->GetName()), child);
    }
    return *m_nameIndex;
}

CMixDescrNode* CMixDescrObject::GetSubtree(const char* name) const
{
    // The name is cut once, not for every child: a path is looked up through lists of many children.
    const std::string_view wanted = Cut(name == nullptr ? "" : name);
    if (NameIndexesInUse()) {
        const NameIndex& index = Index();
        const auto found = index.first.find(wanted);
        return found == index.first.end() ? nullptr : found->second;
    }
    for (CMixDescrNode* child = *m_listInUse; child != nullptr; child = child->GetNext()) {
        if (Cut(child->GetName()) == wanted) {
            return child;
        }
    }
    return nullptr;
}

// A node that is no track answers kNoOffset by default and so does not match a real offset.
CMixDescrNode* CMixDescrObject::GetSubtree(std::uint32_t offset) const
{
    for (CMixDescrNode* child = *m_listInUse; child != nullptr; child = child->GetNext()) {
        if (child->GetOffset() == offset) {
            return child;
        }
    }
    return nullptr;
}

// An append to a list of thousands of children finds its end where it walked the list to it.
CMixDescrNode* CMixDescrObject::LastChild() const
{
    // The kept end counts only while s_firstsChanged still has the value that KeepEnd stored with
    // it. Otherwise the list is walked once and its end kept anew.
    if (m_last != nullptr && m_lastFound == s_firstsChanged) {
        return m_last;
    }
    CMixDescrNode* last = *m_listInUse;
    while (last != nullptr && last->GetNext() != nullptr) {
        last = last->GetNext();
    }
    KeepEnd(last);
    return last;
}

// m_last and the node's m_endOf are a pair and must change together, so that either side can find
// and clear the other. Null just gives up the present end.
void CMixDescrObject::KeepEnd(CMixDescrNode* last) const
{
    // Done first so that it also works when `last` is the node already kept: its mark is empty by
    // the time it is tested below.
    if (m_last != nullptr) {
        m_last->m_endOf = nullptr;
        m_last = nullptr;
    }
    if (last == nullptr) {
        return;
    }
    // Another object that shows the same list gives its kept end up: a node keeps one.
    if (last->m_endOf != nullptr) {
        last->m_endOf->m_last = nullptr;
    }
    last->m_endOf = const_cast<CMixDescrObject*>(this);
    m_last = last;
    m_lastFound = s_firstsChanged;
}

bool CMixDescrObject::AppendToSubtree(CMixDescrNode* node)
{
    if (node == nullptr) {
        return false;
    }
    {
        // The inner block ends this guard before Appended is called, so the report on the whole
        // append comes after it.
        const CTrackIdIndexes::Quiet quiet;
        if (CMixDescrNode* last = LastChild(); last != nullptr) {
            last->LinkBehind(*node);
        } else {
            // LinkBehind takes the node out of its old list by itself; here it has to be done by
            // hand, or its former siblings would come along as children.
            node->Remove();
            SetFirst(node);
        }
    }
    CTrackIdIndexes::Appended(*this, node);
    return true;
}

// The list is searched before anything is touched, so a node that is not a child here gives null
// and stays where it is. The removed child is not freed but handed back to the caller.
CMixDescrNode* CMixDescrObject::RemoveFromSubtree(CMixDescrNode* node)
{
    CMixDescrNode* child = *m_listInUse;
    while (child != nullptr && child != node) {
        child = child->GetNext();
    }
    if (child == nullptr) {
        return nullptr;
    }
    {
        const CTrackIdIndexes::Quiet quiet;
        // Must come before Remove, which clears the child's next pointer and would leave the list
        // looking empty.
        if (child == *m_listInUse) {
            SetFirst(child->GetNext());
        }
        child->Remove();
    }
    CTrackIdIndexes::Removed(child);
    return child;
}

CMixDescrNode& CMixDescrObject::Replace(CMixDescrNode& other)
{
    CMixDescrNode::Replace(other);
    // The chain itself is taken over, not a copy of it. The children shown until now are neither
    // unlinked nor freed here; what becomes of them is up to the caller.
    SetFirst(other.GetSubtree(false));
    return *this;
}

CMixDescrNode& CMixDescrObject::ReplaceInSubtree(CMixDescrNode* old, CMixDescrNode* replacement)
{
    if (old == nullptr || replacement == nullptr) {
        return *this;
    }
    const bool first = old == *m_listInUse;
    // Linking behind the old node and then taking that one out leaves the replacement in exactly
    // its place. If the old node was the last child, the first step has already passed the kept
    // end to the replacement. The old node is not freed.
    old->LinkBehind(*replacement);
    old->Remove();
    if (first) {
        SetFirst(replacement);
    }
    return *this;
}

CMixDescrObject& CMixDescrObject::RearrangeSubtree(CMixDescrNode* node, CMixDescrNode* before)
{
    if (node == nullptr || before == nullptr || node == before) {
        return *this;
    }
    // Moved on while the node still has its next pointer, which LinkBefore clears.
    if (node == *m_listInUse) {
        SetFirst(node->GetNext());
    }
    // Looked up after the step above on purpose. With A, B, C and A moved before B, the list
    // begins with B by now, so B counts as first and A is made the first child again.
    const bool first = before == *m_listInUse;
    before->LinkBefore(*node);
    if (first) {
        SetFirst(node);
    }
    return *this;
}

CMixDescrNode& CMixDescrObject::PrefixReferencePath(const char* prefix)
{
    for (CMixDescrNode* child = *m_listInUse; child != nullptr; child = child->GetNext()) {
        child->Prefix(prefix);
    }
    return *this;
}

CMixDescrNode& CMixDescrObject::SetTlids(std::uint32_t tlid, std::uint32_t old)
{
    TlidWalk walk;
    if (!walk.First(*this, old)) {
        return *this;
    }
    // Here kAnyId means the id this object has now, which must be read before it is overwritten.
    // An object with id 3 that is set to 9 this way gives 9 to child nodes with 3 or 0, while a
    // plain child with 7 keeps it.
    if (old == kAnyId) {
        old = Tlid();
    }
    // Unlike a plain node, an object takes the new id whatever it had before, and so does an
    // object among the children.
    SetTlid(tlid);
    for (CMixDescrNode* child = *m_listInUse; child != nullptr; child = child->GetNext()) {
        child->SetTlids(tlid, old);
    }
    return *this;
}

CMixDescrNode& CMixDescrObject::ResetTlids(std::uint32_t old, std::uint32_t tlid)
{
    TlidWalk walk;
    if (!walk.First(*this, old)) {
        return *this;
    }
    // The object changes only if its own id matches, but the children are visited either way,
    // since they may carry `old` where the parent does not.
    CMixDescrNode::ResetTlids(old, tlid);
    for (CMixDescrNode* child = *m_listInUse; child != nullptr; child = child->GetNext()) {
        child->ResetTlids(old, tlid);
    }
    return *this;
}

CMixDescrNode& CMixDescrObject::DefineMemo(std::uint32_t mask)
{
    // The view and edit bits are set if any child has them, the subtree bits only if all do.
    // Children with 0x66 and 0x44 give 0x46 for mask 0x06: view and edit, but only edit for the
    // whole subtree. Without children, `any` stays 0 and `all` stays 0xFF, so the subtree bits end
    // set and the other two cleared.
    std::uint8_t any = 0;
    std::uint8_t all = 0xFF;
    for (CMixDescrNode* child = *m_listInUse; child != nullptr; child = child->GetNext()) {
        any |= child->DefineMemo();
        all &= child->DefineMemo();
    }
    const std::uint32_t viewEdit = mask & MixDescrOption::ViewEdit;
    const std::uint8_t subtree = MixDescrOption::SubtreeOf(viewEdit);
    // Bits of the mask outside view and edit end cleared: only those two are summed up.
    const auto kept = static_cast<std::uint8_t>(DefineMemo() & ~mask & ~subtree);
    SetOptions(static_cast<std::uint8_t>(kept | (any & viewEdit) | (subtree & all)));
    return *this;
}

CMixDescrNode& CMixDescrObject::DefineMemo(std::uint32_t mask, std::uint32_t value, std::uint32_t direct,
                                           std::uint32_t inherited)
{
    // The counts from before show below whether this call really changed them.
    const std::uint32_t directBefore = Subscriptions(true, false);
    const std::uint32_t inheritedBefore = Subscriptions(false, true);
    // The base version adjusts its own copy of `value`. A count that stays above 0 keeps this
    // object's bit, while the children still get the request to count down.
    CMixDescrNode::DefineMemo(mask, value, direct, inherited);
    // An unchanged count has nothing to pass on. Cancelling a subscription that this object never
    // had must not take away those its children got elsewhere.
    if ((mask & MixDescrOption::Subscribed) != 0 && Subscriptions(true, false) == directBefore) {
        mask &= ~MixDescrOption::Subscribed;
    }
    if ((mask & MixDescrOption::SubscribedAbove) != 0 && Subscriptions(false, true) == inheritedBefore) {
        mask &= ~MixDescrOption::SubscribedAbove;
    }
    if ((mask & MixDescrOption::Subscribed) != 0) {
        // Only the direct count changed: a request with mask and value 0x08 and `direct` 1 reaches
        // the children as mask and value 0x10 with `inherited` 1.
        if ((mask & MixDescrOption::SubscribedAbove) == 0) {
            // Below a subscribed node the subscription counts as inherited.
            mask = (mask & ~MixDescrOption::Subscribed) | MixDescrOption::SubscribedAbove;
            if ((value & MixDescrOption::Subscribed) != 0) {
                value = (value & ~MixDescrOption::Subscribed) | MixDescrOption::SubscribedAbove;
            }
            inherited = direct;
            direct = 0;
        } else if (direct != kAnyId && inherited != kAnyId) {
            // When both counts changed, the children get the sum as inherited, so 1 direct and 2
            // inherited arrive as 3. With kAnyId in either, the two go down as they are, because a
            // sum with 0xFFFFFFFF would wrap round.
            inherited += direct;
            direct = 0;
        }
    }
    for (CMixDescrNode* child = *m_listInUse; child != nullptr; child = child->GetNext()) {
        child->DefineMemo(mask, value, direct, inherited);
    }
    return *this;
}

CMixDescrNode* CMixDescrObject::Child(std::uint32_t trackId)
{
    for (CMixDescrNode* child = *m_listInUse; child != nullptr; child = child->GetNext()) {
        if (child->TrackId(trackId)) {
            return child;
        }
    }
    return nullptr;
}

std::uint16_t CMixDescrObject::NumberOfChildren() const
{
    std::uint16_t count = 0;
    for (const CMixDescrNode* child = *m_listInUse; child != nullptr; child = child->GetNext()) {
        ++count;
    }
    return count;
}

CMixDescrNode* CMixDescrObject::NthChild(int n)
{
    // Counts from 0; a negative n, or one past the last child, gives null.
    CMixDescrNode* child = n < 0 ? nullptr : *m_listInUse;
    for (; child != nullptr && n > 0; --n) {
        child = child->GetNext();
    }
    return child;
}

const CMixDescrObject& CMixDescrObject::DuplicateSubtree(CMixDescrObject* dest) const
{
    CMixDescrNode* previous = nullptr;
    for (CMixDescrNode* child = *m_listInUse; child != nullptr; child = child->GetNext()) {
        // GetName returns a view, so a string is made of it to have a terminated name for the
        // constructor.
        auto* reference = new CMixDescrReference(child, std::string(child->GetName()).c_str());
        // The first reference goes behind whatever `dest` already holds; each further one is
        // linked straight behind its predecessor.
        if (previous == nullptr) {
            dest->AppendToSubtree(reference);
        } else {
            previous->LinkBehind(*reference);
        }
        previous = reference;
    }
    return *this;
}

// Each copy goes behind the one before it: an append looks for the end of the list, which for a group of
// many references would make the copy grow with the square of their count.
template <typename Copy>
Copy* CMixDescrObject::CopyStructure(Copy* copy) const
{
    // The copy of a big group counts into the slices of the request that makes it: the copy is nobody's yet.
    CFieldSlices slices(1, nullptr);
    int copied = 0;
    CMixDescrNode* previous = nullptr;
    for (const CMixDescrNode* child = *m_listInUse; child != nullptr; child = child->GetNext()) {
        if (++copied % kNodesCopiedPerUnit == 0) {
            slices.Step();
        }
        CMixDescrNode* const childCopy = child->TrackCopy();
        // A child that gives no copy is left out, and the next copy still goes behind the last one
        // linked.
        if (childCopy == nullptr) {
            continue;
        }
        if (previous != nullptr) {
            previous->LinkBehind(*childCopy);
        } else if (!copy->AppendToSubtree(childCopy)) {
            continue;
        }
        previous = childCopy;
    }
    return copy;
}

// Child objects copy their own structure in turn, so groups are rebuilt on every level of nesting.
CMixDescrNode* CMixDescrObject::TrackCopy() const
{
    return CopyStructure(new CMixDescrObject(*this));
}

// Goes one level deep: a group among the children is not copied but referred to like any other
// child.
CMixDescrNode* CMixDescrObject::Duplicate() const
{
    auto* copy = new CMixDescrObject(*this);
    DuplicateSubtree(copy);
    return copy;
}

std::string CMixDescrObject::Print() const
{
    return "OBJ " + PrintNode();
}

int CMixDescrObject::Write(COutputStream& stream) const
{
    // The zero is the payload length of a plain object. The record says nothing about the
    // children, whose own Write is not called from here.
    return WriteHead(stream, MixDescrRecord::Object) + stream.Write(std::uint8_t{0});
}

CMixDescrObject& CMixDescrObject::FillSubtreeWithBinaryTracks(std::uint32_t length)
{
    // The free pieces form a chain of their own until they are handed to the children list.
    auto* pieces = new CMixDescrTrackBinary(0, length, "BIN");
    for (CMixDescrNode* child = *m_listInUse; child != nullptr; child = child->GetNext()) {
        for (CMixDescrNode* piece = pieces; piece != nullptr; piece = piece->GetNext()) {
            if (static_cast<CMixDescrTrackBinary*>(piece)->Split(child->GetOffset(), child->GetLength())) {
                break;
            }
        }
    }
    // The pieces join the children only after the loop above has finished; appended earlier, they
    // would be met there as children themselves.
    while (pieces != nullptr) {
        auto* piece = pieces;
        // The next piece is fetched before Remove clears the link to it.
        pieces = static_cast<CMixDescrTrackBinary*>(piece->GetNext());
        piece->Remove();
        // A piece with no bytes left is in no list after Remove, so it is deleted here.
        if (piece->GetLength() == 0) {
            delete piece;
            continue;
        }
        AppendToSubtree(&piece->BuildName());
    }
    return *this;
}

const CMixDescrObject& CMixDescrObject::Modify(std::uint8_t* state, std::uint8_t mode,
                                               const std::uint8_t* oldImage, const std::uint8_t* newImage,
                                               std::uint32_t limit) const
{
    for (CMixDescrNode* child = *m_listInUse; child != nullptr; child = child->GetNext()) {
        // A cd/co object of the state buffer holds tracks only; anything else has nothing to merge.
        const std::uint64_t end = std::uint64_t{child->GetOffset()} + child->GetLength();
        // The cast is unchecked, so the tests before it have to single out the tracks. `end` is
        // summed in 64 bits, since in 32 an offset near the top would wrap round and pass. A track
        // may end exactly at `limit`.
        if (child->GetOffset() != kNoOffset && !IsReference(child) && end <= limit) {
            static_cast<CMixDescrTrack*>(child)->Modify(state, mode, oldImage, newImage);
        }
    }
    return *this;
}

int CMixDescrObject::CopyTracks(std::uint8_t* destination, const std::uint8_t* source, int size,
                                std::uint32_t tlid)
{
    // With any timeline id allowed, the whole record is copied in one go, including bytes that no
    // child describes.
    if (tlid == kAnyId) {
        std::memcpy(destination, source, static_cast<std::size_t>(std::max(size, 0)));
        return size;
    }
    int copied = 0;
    for (CMixDescrNode* child = *m_listInUse; child != nullptr; child = child->GetNext()) {
        const std::uint32_t length = child->GetLength();
        if (!Tlid(child, tlid)) {
            if (sPrintAtl != 0) {
                const std::string name(child->GetName().data(),
                                       static_cast<std::size_t>(child->GetNameLength()));
                os::printf("CMixDescrObject::CopyTracks could not copy tlid %d to %s tlid %d\n",
                           static_cast<int>(tlid), name.c_str(), static_cast<int>(child->Tlid()));
            }
            continue;
        }
        // A child without a length, such as a plain object, covers no bytes of the record.
        if (length == 0) {
            continue;
        }
        const std::uint32_t offset = child->GetOffset();
        // Compared in signed 64 bits, so a huge offset cannot wrap into range. With a size of 16,
        // a track at offset 12 may be 4 bytes long but not 5.
        if (static_cast<std::int64_t>(offset) + length > size) {
            os::printf("CMixDescrObject::CopyTracks would overwrite memory - track offset %x length %x not "
                       "copied.\n",
                       offset, length);
            continue;
        }
        // Source and destination share one layout, so the same offset serves both; they must not
        // overlap.
        std::memcpy(destination + offset, source + offset, length);
        copied += static_cast<int>(length);
    }
    // Counts only the bytes of tracks that were copied; skipped ones add nothing.
    return copied;
}

CMixDescrCdcoObject::CMixDescrCdcoObject(const char* name) : CMixDescrObject(name) {}

CMixDescrCdcoObject::CMixDescrCdcoObject(const _TCmdDestObj& cdco, const char* name)
    : CMixDescrObject(name), m_cdco(cdco)
{
}

CMixDescrCdcoObject::CMixDescrCdcoObject(const _TCmdDestObj& cdco, CMixDescrNode* first, const char* name)
    : CMixDescrObject(first, name), m_cdco(cdco)
{
}

CMixDescrCdcoObject::CMixDescrCdcoObject(const CMixDescrCdcoObject& other)
    : CMixDescrObject(other), m_cdco(other.m_cdco)
{
}

CMixDescrCdcoObject::CMixDescrCdcoObject(CInputStream& stream) : CMixDescrObject(stream)
{
    std::uint16_t word = 0;
    // The base constructor has already consumed the name and the payload length, so this word is
    // the payload.
    stream.Read(word);
    m_cdco = _TCmdDestObj::FromWord(word);
}

CMixDescrNode* CMixDescrCdcoObject::TrackCopy() const
{
    // Overridden, as is Duplicate, so that the copy is of this type and keeps m_cdco; the base
    // version would make a plain object.
    return CopyStructure(new CMixDescrCdcoObject(*this));
}

CMixDescrNode* CMixDescrCdcoObject::Duplicate() const
{
    auto* copy = new CMixDescrCdcoObject(*this);
    DuplicateSubtree(copy);
    return copy;
}

std::string CMixDescrCdcoObject::Print() const
{
    return "OCD " + PrintNode() + os::format(" %02x %02x", m_cdco.cd, m_cdco.co);
}

int CMixDescrCdcoObject::Write(COutputStream& stream) const
{
    return WriteHead(stream, MixDescrRecord::CdcoObject) + stream.Write(kCdcoPayload) +
           stream.Write(m_cdco.Word());
}

}  // namespace mixer
