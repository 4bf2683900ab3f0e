/*
 * Keeps tree nodes in doubly linked sibling lists and looks after each node's id, name, timeline
 * id and option bits. Linking and unlinking report the change first, then hand on the mark of the
 * list's end, so that an object which keeps its last child for quick appends is not left with a
 * stale one. Names are cut to eight characters when stored and compared. The four-argument
 * DefineMemo moves the two subscription counters together with their option bits. The versions
 * here act on a single node; objects override several of them to go on to their children.
 */
#include "mixer/recall/mix_description/nodes/mix_descr_node.h"
#include "mixer/recall/mix_description/nodes/mix_descr_object.h"

#include "mixer/recall/memories/files/input_stream.h"
#include "mixer/recall/memories/files/output_stream.h"
#include "mixer/recall/mix_description/tree/track_id_index.h"
#include "platform/io/console.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>

namespace mixer {

// Non-zero makes CMixDescrObject::CopyTracks print the tracks that it skips because of their
// timeline id.
std::uint8_t sPrintAtl = 0;

namespace {

// Ids from here up are kept for roots with fixed ids; after the first lap the low ones are not reused.
constexpr std::uint32_t kFirstFixedId = 0xFFFFB400;
constexpr std::uint32_t kSecondLapId = 0x10000;

std::string_view Cut(std::string_view name)
{
    return name.substr(0, std::min(name.size(), kMixDescrNameLength));
}

// Looks at no more than eight characters, so a name field that is full and has no terminator can
// be passed; null gives an empty view.
std::string_view Cut(const char* name)
{
    return name == nullptr ? std::string_view()
                           : Cut(std::string_view(name, strnlen(name, kMixDescrNameLength)));
}

// Subtracts down to 0; a count that stays above 0 keeps the node subscribed.
std::uint8_t CountDown(std::uint8_t count, std::uint32_t by)
{
    // A count of 3 less 1 gives 2; less kAnyId it gives 0, which is how all subscriptions are
    // dropped at once.
    return by >= count ? 0 : static_cast<std::uint8_t>(count - by);
}

}  // namespace

std::uint32_t CMixDescrNode::s_trackid = 0;

std::uint32_t CMixDescrNode::NextTrackId()
{
    ++s_trackid;
    // The id after 0xFFFFB3FF is 0x10000. A test for equality is enough because the counter goes
    // up by one at a time.
    if (s_trackid == kFirstFixedId) {
        s_trackid = kSecondLapId;
    }
    return s_trackid;
}

CMixDescrNode::CMixDescrNode(const char* name) : CMixDescrNode(name, NextTrackId()) {}

CMixDescrNode::CMixDescrNode(const char* name, std::uint32_t trackId) : m_trackId(trackId)
{
    SetName(Cut(name));
}

// The copy is in no list and its subscription counters start at 0, so the two subscription bits
// are masked out to agree with them.
CMixDescrNode::CMixDescrNode(const CMixDescrNode& other)
    : CStaticNode(), m_trackId(NextTrackId()), m_tlid(other.m_tlid),
      m_options(other.m_options & ~(MixDescrOption::Subscribed | MixDescrOption::SubscribedAbove))
{
    SetName(other.GetName());
}

CMixDescrNode::CMixDescrNode(CInputStream& stream) : m_trackId(NextTrackId())
{
    std::uint8_t length = 0;
    stream.Read(length);
    // A length byte of 12 keeps 8 characters and puts the terminator in m_name[8], the last
    // element. Read gets the full length as well as the kept one.
    const int kept = std::min<int>(length, kMixDescrNameLength);
    stream.Read(m_name, kept, length);
    m_name[kept] = '\0';
}

CMixDescrNode::~CMixDescrNode()
{
    Remove();
}

void CMixDescrNode::PassEndTo(CMixDescrNode* next)
{
    CMixDescrObject* const object = std::exchange(m_endOf, nullptr);
    if (object == nullptr) {
        return;
    }
    object->m_last = nullptr;
    // The new end is taken only if nothing follows it and no other object keeps it. Otherwise the
    // object is left without a kept end, and its next LastChild walks the list.
    if (next != nullptr && next->m_endOf == nullptr && next->m_next == nullptr) {
        next->m_endOf = object;
        object->m_last = next;
    }
}

void CMixDescrNode::LinkBehind(CMixDescrNode& node)
{
    TreeChanged();
    CTrackIdIndexes::NodeChanged(this);
    CTrackIdIndexes::NodeChanged(&node);
    // Comes before m_next is read, since node may be the neighbour itself. With A, B, C and B
    // linked behind A, the removal first joins A to C, and B then goes between them; an earlier
    // read would link B to itself. Node must be another node than this one.
    node.Remove();
    if (m_next == nullptr) {
        PassEndTo(&node);
    }
    node.m_previous = this;
    node.m_next = m_next;
    if (m_next != nullptr) {
        m_next->m_previous = &node;
    }
    m_next = &node;
}

void CMixDescrNode::LinkBefore(CMixDescrNode& node)
{
    TreeChanged();
    CTrackIdIndexes::NodeChanged(this);
    CTrackIdIndexes::NodeChanged(&node);
    // No end is handed on below, because this node still follows the inserted one. If node was the
    // end of its list, Remove has already passed the mark to its predecessor.
    node.Remove();
    node.m_next = this;
    node.m_previous = m_previous;
    if (m_previous != nullptr) {
        m_previous->m_next = &node;
    }
    m_previous = &node;
}

// Mends the sibling links and the kept end, but not an object's pointer to its first child. That
// is why the object's methods call SetFirst themselves when the first child goes.
CMixDescrNode& CMixDescrNode::Remove()
{
    TreeChanged();
    CTrackIdIndexes::NodeChanged(this);
    // Noted before the links are cleared. The mark is passed on last, when the previous node has
    // become a true end, which PassEndTo checks.
    const bool end = m_next == nullptr;
    CMixDescrNode* const previous = m_previous;
    if (m_previous != nullptr) {
        m_previous->m_next = m_next;
    }
    if (m_next != nullptr) {
        m_next->m_previous = m_previous;
    }
    m_previous = nullptr;
    m_next = nullptr;
    if (end) {
        PassEndTo(previous);
    }
    return *this;
}

// The track id and the place among the siblings stay this node's own.
CMixDescrNode& CMixDescrNode::Replace(CMixDescrNode& other)
{
    SetName(other.GetName());
    m_tlid = other.m_tlid;
    m_options = other.m_options;
    return *this;
}

namespace {

// The nodes that the change of timeline ids under way has gone below, with the `old` it brought; null while
// none is under way.
std::set<std::pair<const CMixDescrNode*, std::uint32_t>>*& sTlidWalk()
{
    static std::set<std::pair<const CMixDescrNode*, std::uint32_t>>* walk = nullptr;
    return walk;
}

}  // namespace

CMixDescrNode::TlidWalk::TlidWalk()
{
    // Only the outermost walk creates the set and frees it; walks opened further down the
    // recursion share it.
    if (sTlidWalk() == nullptr) {
        sTlidWalk() = new std::set<std::pair<const CMixDescrNode*, std::uint32_t>>();
        m_keeps = true;
    }
}

CMixDescrNode::TlidWalk::~TlidWalk()
{
    if (m_keeps) {
        delete sTlidWalk();
        sTlidWalk() = nullptr;
    }
}

bool CMixDescrNode::TlidWalk::First(const CMixDescrNode& node, std::uint32_t old)
{
    // The key is the pair, so a node met again with another `old` is visited again: that value may
    // match ids the first one did not.
    return sTlidWalk()->emplace(&node, old).second;
}

CMixDescrNode& CMixDescrNode::SetTlids(std::uint32_t tlid, std::uint32_t old)
{
    // With `old` 5 and `tlid` 9, ids 0 and 5 become 9 and an id of 7 stays.
    if (m_tlid == 0 || old == kAnyId || m_tlid == old) {
        m_tlid = tlid;
    }
    return *this;
}

// The arguments come in the opposite order to SetTlids, and an id of 0 gets no special treatment:
// only an exact match changes.
CMixDescrNode& CMixDescrNode::ResetTlids(std::uint32_t old, std::uint32_t tlid)
{
    if (m_tlid == old) {
        m_tlid = tlid;
    }
    return *this;
}

CMixDescrNode& CMixDescrNode::DefineMemo(std::uint32_t mask, std::uint32_t value, std::uint32_t direct,
                                         std::uint32_t inherited)
{
    // A counter that is still above 0 after counting down puts its bit back into `value`, so the
    // option stays on. With two subscribers, one leaving keeps the bit and the second clears it.
    // Both counts must therefore run before the options are put together.
    const auto count = [&](std::uint8_t bit, std::uint8_t& counter, std::uint32_t by) {
        if ((mask & bit) == 0) {
            return;
        }
        if ((value & bit) != 0) {
            counter = static_cast<std::uint8_t>(counter + by);
            return;
        }
        if (counter != 0) {
            counter = CountDown(counter, by);
            if (counter != 0) {
                value |= bit;
            }
        }
    };
    count(MixDescrOption::Subscribed, m_directSubscriptions, direct);
    count(MixDescrOption::SubscribedAbove, m_inheritedSubscriptions, inherited);
    // A view or edit bit takes its subtree bit along. From the initial 0x66, mask 0x02 with value
    // 0 gives 0x44; value 0x02 then gives 0x66 again.
    const auto kept = static_cast<std::uint8_t>(m_options & ~mask & ~MixDescrOption::SubtreeOf(mask));
    m_options = static_cast<std::uint8_t>(kept | (value & mask) | MixDescrOption::SubtreeOf(value & mask));
    return *this;
}

std::string_view CMixDescrNode::GetName() const
{
    return std::string_view(m_name);
}

std::string CMixDescrNode::PrintNode() const
{
    return os::format("%.*s (tlid=%d defm=%x)", GetNameLength(), GetName().data(), static_cast<int>(m_tlid),
                      m_options);
}

std::string CMixDescrNode::Print() const
{
    return PrintNode();
}

int CMixDescrNode::WriteHead(COutputStream& stream, std::uint8_t type) const
{
    const auto length = static_cast<std::uint8_t>(GetNameLength());
    int written = stream.Write(type);
    // The name goes out without a terminator, as the stream constructor expects it after the
    // length byte.
    written += stream.Write(length);
    if (length > 0) {
        written += stream.Write(GetName().data(), length);
    }
    return written;
}

int CMixDescrNode::GetNameLength(const char* name) const
{
    return static_cast<int>(name == nullptr ? Cut(GetName()).size() : Cut(name).size());
}

CMixDescrNode& CMixDescrNode::SetName(std::string_view name)
{
    const std::string_view cut = Cut(name.substr(0, name.find('\0')));
    // Name indexes hold views into m_name, so the generation must move on whenever it is
    // rewritten. The new name must not be a view of this same buffer, which is cleared before the
    // copy.
    TreeChanged();
    std::memset(m_name, 0, sizeof(m_name));
    std::memcpy(m_name, cut.data(), cut.size());
    return *this;
}

bool CMixDescrNode::Named(std::string_view name) const
{
    return Cut(GetName()) == Cut(name.substr(0, name.find('\0')));
}

bool CMixDescrNode::MatchPath(const char* path, int n) const
{
    if (path == nullptr) {
        return false;
    }
    while (*path == '/') {
        ++path;
    }
    const std::string_view name = Cut(GetName());
    const int length = static_cast<int>(name.size());
    // For the name FADER, n = 3 compares just FAD. An n of 0, or of the length and above, asks for
    // the whole name.
    const bool prefix = n > 0 && n < length;
    const int compared = prefix ? n : length;
    if (std::strncmp(name.data(), path, static_cast<std::size_t>(compared)) != 0) {
        return false;
    }
    if (prefix) {
        return true;
    }
    // strncmp stopped at a terminator in the path if the path was shorter; then the name is longer.
    if (static_cast<int>(strnlen(path, static_cast<std::size_t>(length))) < length) {
        return false;
    }
    // The path component has to end where the name does: CH1 matches CH1 and CH1/EQ, but not CH12.
    return path[length] == '\0' || path[length] == '/';
}

bool CMixDescrNode::IsReference(const CMixDescrNode* node)
{
    // The first star follows the pointer, the second calls operator*, which gives the node itself
    // unless it is a reference.
    return node != nullptr && **node != node;
}

bool CMixDescrNode::HasSubtree(const CMixDescrNode* node)
{
    return node != nullptr && node->GetSubtree(false) != nullptr;
}

CMixDescrNode& CMixDescrNode::SetTlid(std::uint32_t tlid)
{
    m_tlid = tlid;
    return *this;
}

// Changes this one bit only; the subtree bit and the children stay as they are, unlike with the
// four-argument DefineMemo.
CMixDescrNode& CMixDescrNode::DefineMemoView(bool on)
{
    m_options = on ? m_options | MixDescrOption::View : m_options & ~MixDescrOption::View;
    return *this;
}

CMixDescrNode& CMixDescrNode::DefineMemoEdit(bool on)
{
    m_options = on ? m_options | MixDescrOption::Edit : m_options & ~MixDescrOption::Edit;
    return *this;
}

std::uint32_t CMixDescrNode::Subscriptions(bool direct, bool inherited) const
{
    return (direct ? m_directSubscriptions : 0U) + (inherited ? m_inheritedSubscriptions : 0U);
}

}  // namespace mixer
