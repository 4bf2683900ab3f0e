#include "mixer/recall/mix_description/tree/mix_descr_ptr.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/recall/mix_description/nodes/mix_descr_node.h"
#include "mixer/recall/mix_description/nodes/mix_descr_reference.h"
#include "mixer/recall/mix_description/nodes/mix_descr_trace.h"
#include "platform/io/console.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace mixer {
namespace {

constexpr std::uint8_t kNoVisitLimit = 255;
// Deeper than any tree that the levels of a cursor can count.
constexpr std::size_t kMaxDepth = 2 * kNoVisitLimit;

}  // namespace

// The nodes met, by address, in an open table that only grows: a walk meets every node of large trees, and
// a set that allocated for each would cost more than the walk.
class CMixDescrPtr::MetNodes
{
public:
    // Room for `nodes` from the start: a table that grows to a big tree's size moves every node it holds at
    // each doubling.
    MetNodes() : MetNodes(0) {}
    explicit MetNodes(std::size_t nodes)
    {
        while ((std::size_t{1} << m_bits) < 2 * (nodes + 1)) {
            ++m_bits;
        }
        m_slots.resize(std::size_t{1} << m_bits);
    }
    // False when the node was met before.
    bool Insert(const CMixDescrNode* node);
    bool Contains(const CMixDescrNode* node) const { return m_slots[Slot(node)] == node; }

private:
    std::size_t Slot(const CMixDescrNode* node) const;

    unsigned m_bits = 10;
    std::vector<const CMixDescrNode*> m_slots;
    std::size_t m_count = 0;
};

std::size_t CMixDescrPtr::MetNodes::Slot(const CMixDescrNode* node) const
{
    // The high bits of the product: nodes of one size lie at addresses that differ in their low bits alike.
    const std::uint64_t hash =
        static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(node)) * 0x9E3779B97F4A7C15U;
    const std::size_t mask = (std::size_t{1} << m_bits) - 1;
    auto slot = static_cast<std::size_t>(hash >> (64 - m_bits));
    const CMixDescrNode* const* slots = m_slots.data();
    while (slots[slot] != nullptr && slots[slot] != node) {
        slot = (slot + 1) & mask;
    }
    return slot;
}

bool CMixDescrPtr::MetNodes::Insert(const CMixDescrNode* node)
{
    const std::size_t slot = Slot(node);
    if (m_slots[slot] == node) {
        return false;
    }
    if (2 * (m_count + 1) <= m_slots.size()) {
        m_slots[slot] = node;
    } else {
        // Twice the room, every node in its new place.
        std::vector<const CMixDescrNode*> old(2 * m_slots.size());
        old.swap(m_slots);
        ++m_bits;
        for (const CMixDescrNode* kept : old) {
            if (kept != nullptr) {
                m_slots[Slot(kept)] = kept;
            }
        }
        m_slots[Slot(node)] = node;
    }
    ++m_count;
    return true;
}

CMixDescrPtr::CMixDescrPtr(std::uint8_t followReferences) : m_followReferences(followReferences) {}

CMixDescrPtr::~CMixDescrPtr() = default;

CMixDescrPtr::CMixDescrPtr(CMixDescrNode* root, std::uint8_t followReferences)
    : CMixDescrPtr(followReferences)
{
    Down(root);
}

CMixDescrPtr::CMixDescrPtr(CMixDescrNode* root, const char* path, std::uint8_t followReferences)
    : CMixDescrPtr(followReferences)
{
    bool failed = false;
    while (!failed && path != nullptr && *path != '\0') {
        while (*path == '/') {
            ++path;
        }
        // A name longer than a node's runs on into the next component.
        std::string component;
        while (*path != '\0' && *path != '/' && component.size() < kMixDescrNameLength) {
            component += *path++;
        }
        CMixDescrNode* candidate = m_path.empty() ? root : (**this)->GetSubtree(component.c_str());
        if (candidate != nullptr) {
            Down(candidate);
            if (CMixDescrNode::IsReference(candidate) && **candidate != nullptr) {
                Down(**candidate);
            }
        }
        failed = candidate == nullptr || !(**this)->Named(component);
        if (failed && sPrintAtl != 0) {
            os::printf("CMixDescrPtr::CMixDescrPtr node %p not named %s\n", static_cast<void*>(candidate),
                       component.c_str());
        }
    }
    if (failed) {
        while (!m_path.empty()) {
            Up();
        }
        m_level = 0;
    }
}

CMixDescrPtr::CMixDescrPtr(const CMixDescrPtr& other)
    : m_path(other.m_path), m_level(other.m_level), m_cdco(other.m_cdco), m_offset(other.m_offset),
      m_length(other.m_length), m_followReferences(other.m_followReferences),
      m_stopAtReferences(other.m_stopAtReferences), m_objectsOnly(other.m_objectsOnly),
      m_tracksOnly(other.m_tracksOnly), m_visitLevel(other.m_visitLevel), m_subtreeRoot(other.m_subtreeRoot),
      m_met(other.m_met)
{
}

CMixDescrPtr& CMixDescrPtr::operator=(const CMixDescrPtr& other)
{
    if (this == &other) {
        return *this;
    }
    // Everything but the count of the last step.
    m_path = other.m_path;
    m_level = other.m_level;
    m_cdco = other.m_cdco;
    m_offset = other.m_offset;
    m_length = other.m_length;
    m_followReferences = other.m_followReferences;
    m_stopAtReferences = other.m_stopAtReferences;
    m_objectsOnly = other.m_objectsOnly;
    m_tracksOnly = other.m_tracksOnly;
    m_visitLevel = other.m_visitLevel;
    m_subtreeRoot = other.m_subtreeRoot;
    m_met = other.m_met;
    return *this;
}

CMixDescrPtr& CMixDescrPtr::Init()
{
    m_path.clear();
    m_level = 0;
    m_cdco = nullptr;
    m_offset = kNoOffset;
    m_length = 0;
    return *this;
}

CMixDescrPtr& CMixDescrPtr::FollowReferences()
{
    m_followReferences = 1;
    return *this;
}

CMixDescrPtr& CMixDescrPtr::DontFollowReferences()
{
    m_followReferences = 0;
    return *this;
}

CMixDescrPtr& CMixDescrPtr::StopAtReferences()
{
    m_stopAtReferences = 1;
    return *this;
}

CMixDescrPtr& CMixDescrPtr::DontStopAtReferences()
{
    m_stopAtReferences = 0;
    return *this;
}

CMixDescrPtr& CMixDescrPtr::VisitObjectsOnly()
{
    m_objectsOnly = 1;
    m_tracksOnly = 0;
    return *this;
}

CMixDescrPtr& CMixDescrPtr::VisitTracksOnly()
{
    m_objectsOnly = 0;
    m_tracksOnly = 1;
    return *this;
}

CMixDescrPtr& CMixDescrPtr::VisitLevel(std::uint8_t level)
{
    m_visitLevel = level;
    return *this;
}

CMixDescrPtr& CMixDescrPtr::VisitAll()
{
    m_objectsOnly = 0;
    m_tracksOnly = 0;
    m_visitLevel = kNoVisitLimit;
    m_subtreeRoot = nullptr;
    return *this;
}

CMixDescrPtr& CMixDescrPtr::VisitThisSubtreeOnly()
{
    m_subtreeRoot = **this;
    return *this;
}

CMixDescrPtr& CMixDescrPtr::VisitEachNodeOnce(std::size_t nodes)
{
    m_met = std::make_shared<MetNodes>(nodes + m_path.size());
    for (const CMixDescrNode* node : m_path) {
        m_met->Insert(node);
    }
    return *this;
}

bool CMixDescrPtr::FollowsThrough(const CMixDescrNode* node) const
{
    return m_followReferences != 0 && CMixDescrNode::IsReference(node);
}

CMixDescrPtr& CMixDescrPtr::Down(CMixDescrNode* node)
{
    if (node == nullptr) {
        return *this;
    }
    m_path.push_back(node);
    if (!FollowsThrough(node)) {
        ++m_level;
    }
    if (m_cdco == nullptr) {
        m_cdco = node->GetCdco();
    }
    if (m_offset == kNoOffset) {
        m_length = node->GetLength();
        m_offset = node->GetOffset();
    }
    return *this;
}

CMixDescrPtr& CMixDescrPtr::Up(CMixDescrNode* node)
{
    if (node != nullptr && node != **this) {
        return *this;
    }
    CMixDescrNode* left = nullptr;
    if (!m_path.empty()) {
        left = m_path.back();
        m_path.pop_back();
    }
    if (!FollowsThrough(left)) {
        --m_level;
    }
    if (left == nullptr) {
        return *this;
    }
    if (m_offset != kNoOffset && left->GetOffset() == m_offset) {
        m_offset = kNoOffset;
    }
    if (m_cdco != nullptr && left->GetCdco() == m_cdco) {
        m_cdco = nullptr;
    }
    return *this;
}

bool CMixDescrPtr::OnPath(const CMixDescrNode* node) const
{
    return std::find(m_path.begin(), m_path.end(), node) != m_path.end();
}

bool CMixDescrPtr::SkipsOver(const CMixDescrNode* node) const
{
    return (FollowsThrough(node) && m_stopAtReferences == 0) ||
           (m_objectsOnly != 0 && node->GetCdco() == nullptr) ||
           (m_tracksOnly != 0 && node->GetOffset() == kNoOffset);
}

bool CMixDescrPtr::GoesBelow(const CMixDescrNode* node) const
{
    if (FollowsThrough(node)) {
        return **node != nullptr && !OnPath(**node);
    }
    return CMixDescrNode::HasSubtree(node) && (node->GetCdco() == nullptr || m_objectsOnly == 0) &&
           m_level < m_visitLevel;
}

bool CMixDescrPtr::MetBefore(const CMixDescrNode* node)
{
    if (m_met == nullptr) {
        return false;
    }
    // Copies share what was met until one of them meets something new.
    if (m_met.use_count() > 1) {
        if (m_met->Contains(node)) {
            return true;
        }
        m_met = std::make_shared<MetNodes>(*m_met);
    }
    // One probe of the table tells and marks.
    return !m_met->Insert(node);
}

CMixDescrPtr& CMixDescrPtr::operator++()
{
    m_subtreesFinished = 0;
    bool endedAtSubtree = false;
    // The step came to a node that the walk met before: it neither stops there nor goes below it.
    bool metBefore = false;
    while (CMixDescrNode* node = **this) {
        const bool deeper = !metBefore && GoesBelow(node);
        if (deeper && m_path.size() >= kMaxDepth) {
            // No tree is this deep: the nodes below lead back into themselves. The walk ends here.
            ERROR_LOG("mix description walk ended at a depth of %zu below %s: the tree goes round.\n",
                      m_path.size(),
                      std::string(m_path.front()->GetName().substr(0, kMixDescrNameLength)).c_str());
            while (!m_path.empty()) {
                Up();
            }
            break;
        }
        if (deeper && FollowsThrough(node)) {
            Down(**node);
        } else if (deeper) {
            Down(node->GetSubtree(false));
        } else {
            CMixDescrNode* left = nullptr;
            do {
                left = **this;
                if (m_subtreeRoot != nullptr && left == m_subtreeRoot) {
                    endedAtSubtree = true;
                    break;
                }
                Up();
                if (!FollowsThrough(left)) {
                    ++m_subtreesFinished;
                }
                // Behind a reference's target come the target's own siblings, not the reference's: the walk
                // climbs on to the reference and goes on behind it.
            } while (left != nullptr && (left->GetNext() == nullptr || FollowsThrough(**this)));
            if (endedAtSubtree) {
                break;
            }
            if (left == nullptr) {
                continue;
            }
            Down(left->GetNext());
        }
        metBefore = MetBefore(**this);
        if (!metBefore && !SkipsOver(**this)) {
            break;
        }
    }
    if (endedAtSubtree) {
        while (!m_path.empty()) {
            Up();
        }
    }
    return *this;
}

// A node that the walk meets again has nothing new below it: what a walk from there could reach without
// going through a node on its path it reached the first time, or through a node above that first place,
// whose walk is over too. So a search that goes below each node once stops at the node, on the path, where
// the steps would stop first. That holds while no depth limit holds the walk back and no list leads back
// into the nodes above it; where either happens, the search is made again with the steps.
struct CMixDescrPtr::OnceSearch
{
    enum class Outcome : std::uint8_t
    {
        GoOn,
        Over,
        Unsure
    };

    // Searches the node that the cursor stands on and what lies below it. With `GoOn` the cursor stands on
    // the node again.
    Outcome Node(bool first);
    // Goes down to `next` and searches there, unless it was met before.
    Outcome Below(CMixDescrNode* next);

    CMixDescrPtr& cursor;
    const std::function<Verdict(CMixDescrPtr&)>& judge;
    MetNodes met;
};

CMixDescrPtr::OnceSearch::Outcome CMixDescrPtr::OnceSearch::Node(bool first)
{
    CMixDescrNode* const node = cursor.m_path.back();
    met.Insert(node);
    if (first || !cursor.SkipsOver(node)) {
        switch (judge(cursor)) {
        case Verdict::Found:
            return Outcome::Over;
        case Verdict::Ends:
            cursor.Init();
            return Outcome::Over;
        case Verdict::GoOn:
            break;
        }
    }
    if (cursor.FollowsThrough(node)) {
        CMixDescrNode* const target = **node;
        if (target == nullptr || cursor.OnPath(target)) {
            return Outcome::GoOn;
        }
        // The steps would break off the walk here.
        if (cursor.m_path.size() >= kMaxDepth) {
            return Outcome::Unsure;
        }
        return Below(target);
    }
    if (!CMixDescrNode::HasSubtree(node) || (node->GetCdco() != nullptr && cursor.m_objectsOnly != 0)) {
        return Outcome::GoOn;
    }
    if (cursor.m_level >= cursor.m_visitLevel || cursor.m_path.size() >= kMaxDepth) {
        return Outcome::Unsure;
    }
    for (CMixDescrNode* child = node->GetSubtree(false); child != nullptr; child = child->GetNext()) {
        // A list that holds a node above it leads round.
        if (cursor.OnPath(child)) {
            return Outcome::Unsure;
        }
        if (const Outcome outcome = Below(child); outcome != Outcome::GoOn) {
            return outcome;
        }
    }
    return Outcome::GoOn;
}

CMixDescrPtr::OnceSearch::Outcome CMixDescrPtr::OnceSearch::Below(CMixDescrNode* next)
{
    if (met.Contains(next)) {
        return Outcome::GoOn;
    }
    cursor.Down(next);
    if (const Outcome outcome = Node(false); outcome != Outcome::GoOn) {
        return outcome;
    }
    // Climbing out of the subtree that the walk keeps to ends it.
    if (cursor.m_subtreeRoot != nullptr && next == cursor.m_subtreeRoot) {
        cursor.Init();
        return Outcome::Over;
    }
    cursor.Up();
    return Outcome::GoOn;
}

CMixDescrPtr& CMixDescrPtr::Search(const std::function<Verdict(CMixDescrPtr&)>& judge)
{
    const CMixDescrPtr start(*this);
    OnceSearch search{*this, judge, {}};
    for (const CMixDescrNode* above : m_path) {
        search.met.Insert(above);
    }
    bool first = true;
    while (CMixDescrNode* node = **this) {
        if (first || !search.met.Contains(node)) {
            const OnceSearch::Outcome outcome = search.Node(first);
            if (outcome == OnceSearch::Outcome::Over) {
                return *this;
            }
            if (outcome == OnceSearch::Outcome::Unsure) {
                *this = start;
                for (bool firstStep = true; **this != nullptr; ++*this, firstStep = false) {
                    if (firstStep || !SkipsOver(**this)) {
                        switch (judge(*this)) {
                        case Verdict::Found:
                            return *this;
                        case Verdict::Ends:
                            return Init();
                        case Verdict::GoOn:
                            break;
                        }
                    }
                }
                return Init();
            }
        }
        first = false;
        // On behind the node as a step goes: a reference's target has no siblings of its own on the walk.
        CMixDescrNode* left = nullptr;
        do {
            left = **this;
            if (m_subtreeRoot != nullptr && left == m_subtreeRoot) {
                return Init();
            }
            Up();
        } while (left != nullptr && (left->GetNext() == nullptr || FollowsThrough(**this)));
        if (left == nullptr) {
            break;
        }
        Down(left->GetNext());
    }
    return Init();
}

bool CMixDescrPtr::Seek(const char* name)
{
    const std::string_view wanted = name == nullptr ? std::string_view() : std::string_view(name);
    while (**this != nullptr && !(**this)->Named(wanted)) {
        ++*this;
    }
    return **this != nullptr;
}

bool CMixDescrPtr::Seek(const _TCmdDestObj& cdco)
{
    while (**this != nullptr) {
        if (m_cdco == nullptr) {
            ++*this;
            continue;
        }
        if (*m_cdco == cdco) {
            return true;
        }
        // Out of the object that does not match, and on behind it: a plain step from its parent would only
        // enter it again.
        const _TCmdDestObj* inside = m_cdco;
        while (**this != nullptr && (**this)->GetCdco() != inside) {
            Up();
        }
        const std::uint8_t visitLevel = m_visitLevel;
        m_visitLevel = m_level;
        ++*this;
        m_visitLevel = visitLevel;
    }
    return false;
}

CMixDescrPtr& CMixDescrPtr::Append(CMixDescrNode* node)
{
    while (**this != nullptr) {
        if ((**this)->AppendToSubtree(node)) {
            return Down(node);
        }
        Up();
    }
    return *this;
}

bool CMixDescrPtr::GetPath(char* buffer, std::size_t size) const
{
    if (size == 0) {
        return false;
    }
    buffer[0] = '\0';
    std::string path;
    for (const CMixDescrNode* node : m_path) {
        if (CMixDescrNode::IsReference(node)) {
            continue;
        }
        path += '/';
        path.append(node->GetName().substr(0, kMixDescrNameLength));
        if (sPrintAtl != 0) {
            os::printf("CMixDescrPtr::GetPath %s ...\n", path.c_str());
        }
    }
    if (path.size() >= size) {
        return false;
    }
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    if (sPrintAtl != 0) {
        os::printf("CMixDescrPtr::GetPath %s done.\n", buffer);
    }
    return true;
}

std::string CMixDescrPtr::GetPath() const
{
    std::string path;
    for (const CMixDescrNode* node : m_path) {
        if (!CMixDescrNode::IsReference(node)) {
            path += '/';
            path.append(node->GetName());
        }
    }
    return path;
}

bool CMixDescrPtr::PathGoesThroughReference(int n) const
{
    const auto references = std::count_if(m_path.begin(), m_path.end(), [](const CMixDescrNode* node) {
        return CMixDescrNode::IsReference(node);
    });
    return references > n;
}

CMixDescrPtr& CMixDescrPtr::DuplicatePath(CMixDescrNode* parent)
{
    if (m_path.empty()) {
        return *this;
    }
    CMixDescrPtr fresh(1);
    CMixDescrNode* first = m_path.front();
    fresh.Down(CMixDescrNode::IsReference(first) ? first : new CMixDescrReference(first, nullptr));
    std::size_t next = 0;
    for (;;) {
        if (CMixDescrNode::IsReference(m_path[next])) {
            ++next;
        }
        ++next;
        CMixDescrNode* top = *fresh;
        fresh.Up();
        CMixDescrNode* own = top->Dereference(parent);
        fresh.Down(own);
        parent = own;
        if (next >= m_path.size()) {
            break;
        }
        CMixDescrNode* child = own->GetSubtree(std::string(m_path[next]->GetName()).c_str());
        if (child == nullptr) {
            break;
        }
        fresh.Down(child);
    }
    *this = fresh;
    return *this;
}

CMixDescrPtr& CMixDescrPtr::operator-=(const CMixDescrPtr& other)
{
    CMixDescrPtr copy(other);
    std::size_t searchEnd = m_path.size();
    while (*copy != nullptr) {
        const auto begin = m_path.begin();
        const auto found =
            std::find(std::make_reverse_iterator(begin + static_cast<std::ptrdiff_t>(searchEnd)),
                      std::make_reverse_iterator(begin), *copy);
        if (found == std::make_reverse_iterator(begin)) {
            break;
        }
        const auto at = std::prev(found.base());
        searchEnd = static_cast<std::size_t>(at - begin);
        m_path.erase(at);
        copy.Up();
    }
    m_level = static_cast<std::uint8_t>(m_level - (other.m_level - copy.m_level));
    return *this;
}

}  // namespace mixer
