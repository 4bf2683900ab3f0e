#include "mixer/recall/mix_description/tree/track_id_index.h"

#include "mixer/core/scheduling/field_slices.h"
#include "mixer/recall/mix_description/nodes/mix_descr_node.h"
#include "mixer/recall/mix_description/nodes/mix_descr_object.h"
#include "mixer/recall/mix_description/tree/mix_descr_ptr.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace mixer {
namespace {

constexpr std::uint32_t kUnknownOrder = 0xFFFFFFFF;
// Appends deeper than this let the index go: the search would stop counting levels there.
constexpr std::size_t kDeepestAppend = 200;
// The trees whose indexes are kept at once; the one searched longest ago goes first.
constexpr std::size_t kMostIndexes = 8;
// A search that meets fewer nodes costs less than keeping an index.
constexpr std::size_t kLongSearch = 256;
// A removal that takes more nodes than this lets the index go, which is freed after the lock, where taking
// them out one by one would cost their frees under it.
constexpr std::size_t kMostRemoved = 256;
// Indexes let go of and not yet freed; past that, the oldest is freed at once.
constexpr std::size_t kMostDropped = 16;
// A unit of a request in slices is about what a reference's share of a consolidation costs; a node that an
// append of a subtree takes in costs half of one.
constexpr std::uint32_t kNodesMetPerUnit = 2;

const CMixDescrObject* AsObject(const CMixDescrNode* node)
{
    return dynamic_cast<const CMixDescrObject*>(node);
}

CMixDescrPtr SearchCursor(CMixDescrNode* root)
{
    CMixDescrPtr cursor(1);
    cursor.Down(root);
    cursor.FollowReferences().StopAtReferences().VisitAll();
    return cursor;
}

struct Index
{
    struct Met
    {
        // The node on the search's path above, null for the root.
        CMixDescrNode* above = nullptr;
        // Where the search met it; an appended node's place among the others is not known.
        std::uint32_t order = kUnknownOrder;
    };

    explicit Index(CMixDescrNode* tree) : root(tree) {}
    // With `slices`, the walk counts its nodes into the request that it runs in.
    void Build(CFieldSlices* slices = nullptr);
    bool Holds(const CMixDescrNode* node) const { return met.contains(node); }
    // Whether `node` was met below `above`.
    bool Below(const CMixDescrNode* node, const CMixDescrNode* above) const;
    bool Append(const CMixDescrObject& object, CMixDescrNode* node, CFieldSlices& slices);
    // A node with a subtree, appended where the search meets it after everything it met: the search goes on
    // through the new nodes as it would have.
    bool AppendBehindAll(CMixDescrNode* entry, CMixDescrNode* node, CFieldSlices& slices);
    bool Visit(CMixDescrNode* node, CMixDescrNode* above, std::vector<const CMixDescrNode*>& path,
               CFieldSlices& slices);
    bool Remove(CMixDescrNode* node);
    bool Retarget(const CMixDescrNode& reference, CMixDescrNode* old, CMixDescrNode* target);
    // An object taken out with what the search met below it, when nothing else leads there.
    bool RemoveSubtree(CMixDescrNode* node);
    CMixDescrPtr Path(CMixDescrNode* node) const;

    CMixDescrNode* root;
    // Long searches since the index went.
    int searches = 0;
    bool built = false;
    // A search that gave up its once-only walk (a list that leads round, a very deep tree) is not kept.
    bool usable = false;
    std::unordered_map<const CMixDescrNode*, Met> met;
    std::unordered_map<std::uint32_t, CMixDescrNode*> byId;
    // The first object met that shows each list: the list's nodes are met below it.
    std::unordered_map<const void*, CMixDescrNode*> lists;
    // How many references met stand for each node.
    std::unordered_map<const CMixDescrNode*, int> targeted;
    bool duplicateIds = false;
    // The node met last, and where; an append below it comes behind everything met.
    const CMixDescrNode* last = nullptr;
    std::uint32_t lastOrder = 0;
};

void Index::Build(CFieldSlices* slices)
{
    built = true;
    usable = true;
    std::uint32_t order = 0;
    CMixDescrPtr cursor = SearchCursor(root);
    cursor.Search([this, &order, slices](CMixDescrPtr& at) {
        if (slices != nullptr && order % kNodesMetPerUnit == 0) {
            slices->Step();
        }
        CMixDescrNode* node = *at;
        const auto& path = at.Path();
        CMixDescrNode* above = path.size() > 1 ? path[path.size() - 2] : nullptr;
        // The search went back to its start to walk step by step.
        last = node;
        lastOrder = order;
        if (!met.try_emplace(node, Met{above, order++}).second) {
            usable = false;
            return CMixDescrPtr::Verdict::Ends;
        }
        if (const std::uint32_t id = node->TrackId(); id != kAnyId && !byId.try_emplace(id, node).second) {
            duplicateIds = true;
        }
        if (const CMixDescrObject* object = AsObject(node)) {
            lists.try_emplace(object->ListKey(), node);
        }
        if (CMixDescrNode::IsReference(node) && **node != nullptr) {
            ++targeted[**node];
        }
        return CMixDescrPtr::Verdict::GoOn;
    });
    if (!usable) {
        met.clear();
        byId.clear();
        lists.clear();
        targeted.clear();
        return;
    }
    // Room for as many again, so that a big append (a copy of a group) does not rehash the maps under the
    // lock.
    met.reserve(2 * met.size());
    byId.reserve(2 * byId.size());
    targeted.reserve(2 * targeted.size());
}

bool Index::Below(const CMixDescrNode* node, const CMixDescrNode* above) const
{
    for (std::size_t depth = 0; node != nullptr && depth <= kDeepestAppend; ++depth) {
        if (node == above) {
            return true;
        }
        const auto at = met.find(node);
        node = at == met.end() ? nullptr : at->second.above;
    }
    return false;
}

// False when the index must go.
bool Index::Append(const CMixDescrObject& object, CMixDescrNode* node, CFieldSlices& slices)
{
    const auto list = lists.find(object.ListKey());
    if (list == lists.end()) {
        // A list that the search never reaches; a node taken from one that it reaches is not told apart.
        return !Holds(node);
    }
    CMixDescrNode* const entry = list->second;
    if (!duplicateIds && !Holds(node) && CMixDescrNode::HasSubtree(node)) {
        return AppendBehindAll(entry, node, slices);
    }
    if (duplicateIds || Holds(node)) {
        return false;
    }
    if (node->TrackId() != kAnyId && byId.contains(node->TrackId())) {
        return false;
    }
    std::size_t depth = 0;
    for (const CMixDescrNode* up = entry; up != nullptr && depth <= kDeepestAppend; ++depth) {
        up = met.at(up).above;
    }
    if (depth >= kDeepestAppend) {
        return false;
    }
    CMixDescrNode* const target = CMixDescrNode::IsReference(node) ? **node : nullptr;
    if (target != nullptr) {
        // The search follows the new reference unless it met the target before: above the list, or below
        // the object whose list it walks before it comes to the list's end.
        const auto at = met.find(target);
        if (at == met.end()) {
            return false;
        }
        const std::uint32_t entryOrder = met.at(entry).order;
        const bool before =
            at->second.order != kUnknownOrder && entryOrder != kUnknownOrder && at->second.order < entryOrder;
        if (!before && !Below(target, entry)) {
            return false;
        }
    }
    if (const CMixDescrObject* added = AsObject(node)) {
        if (!lists.try_emplace(added->ListKey(), node).second) {
            return false;
        }
    }
    std::uint32_t order = kUnknownOrder;
    if (last != nullptr && lastOrder + 1 != kUnknownOrder && Below(last, entry)) {
        order = ++lastOrder;
        last = node;
    }
    met.emplace(node, Met{entry, order});
    if (node->TrackId() != kAnyId) {
        byId.emplace(node->TrackId(), node);
    }
    if (target != nullptr) {
        ++targeted[target];
    }
    return true;
}

bool Index::Remove(CMixDescrNode* node)
{
    const auto at = met.find(node);
    if (at == met.end()) {
        return true;
    }
    // What the search met below it, or through a reference to it, would be met elsewhere or not at all.
    if (duplicateIds || targeted.contains(node) || at->second.above == nullptr) {
        return false;
    }
    if (AsObject(node) != nullptr) {
        return RemoveSubtree(node);
    }
    CMixDescrNode* const target = CMixDescrNode::IsReference(node) ? **node : nullptr;
    if (target != nullptr) {
        const auto reached = met.find(target);
        if (reached == met.end() || reached->second.above == node) {
            return false;
        }
        if (const auto count = targeted.find(target); count != targeted.end() && --count->second == 0) {
            targeted.erase(count);
        }
    }
    met.erase(at);
    byId.erase(node->TrackId());
    if (last == node) {
        last = nullptr;
    }
    return true;
}

bool Index::Retarget(const CMixDescrNode& reference, CMixDescrNode* old, CMixDescrNode* target)
{
    const auto at = met.find(&reference);
    if (at == met.end()) {
        return true;
    }
    if (old != nullptr) {
        const auto reached = met.find(old);
        if (reached == met.end() || reached->second.above == &reference) {
            return false;
        }
        if (const auto count = targeted.find(old); count != targeted.end() && --count->second == 0) {
            targeted.erase(count);
        }
    }
    if (target != nullptr) {
        // The search goes on through the reference unless it met the new target before it.
        const auto reached = met.find(target);
        const std::uint32_t before = at->second.order;
        if (reached == met.end() || reached->second.order == kUnknownOrder || before == kUnknownOrder ||
            reached->second.order >= before) {
            return false;
        }
        ++targeted[target];
    }
    return true;
}

bool Index::AppendBehindAll(CMixDescrNode* entry, CMixDescrNode* node, CFieldSlices& slices)
{
    if (last == nullptr || !Below(last, entry)) {
        return false;
    }
    std::vector<const CMixDescrNode*> path;
    for (const CMixDescrNode* up = entry; up != nullptr && path.size() <= kDeepestAppend;
         up = met.at(up).above) {
        path.push_back(up);
    }
    return path.size() < kDeepestAppend && Visit(node, entry, path, slices);
}

bool Index::Visit(CMixDescrNode* node, CMixDescrNode* above, std::vector<const CMixDescrNode*>& path,
                  CFieldSlices& slices)
{
    if (Holds(node)) {
        return true;
    }
    if (path.size() >= kDeepestAppend || lastOrder + 1 == kUnknownOrder) {
        return false;
    }
    met.emplace(node, Met{above, ++lastOrder});
    if (lastOrder % kNodesMetPerUnit == 0) {
        slices.Step();
    }
    last = node;
    if (const std::uint32_t id = node->TrackId(); id != kAnyId && !byId.try_emplace(id, node).second) {
        duplicateIds = true;
    }
    if (const CMixDescrObject* object = AsObject(node)) {
        lists.try_emplace(object->ListKey(), node);
    }
    const auto onPath = [&path](const CMixDescrNode* each) {
        return std::ranges::find(path, each) != path.end();
    };
    path.push_back(node);
    if (CMixDescrNode::IsReference(node)) {
        if (CMixDescrNode* target = **node; target != nullptr) {
            ++targeted[target];
            if (!onPath(target) && !Visit(target, node, path, slices)) {
                return false;
            }
        }
    } else {
        for (CMixDescrNode* child = node->GetSubtree(false); child != nullptr; child = child->GetNext()) {
            // A list that holds a node above it leads round: the search walks step by step there.
            if (onPath(child) || !Visit(child, node, path, slices)) {
                return false;
            }
        }
    }
    path.pop_back();
    return true;
}

bool Index::RemoveSubtree(CMixDescrNode* node)
{
    // What the search met first below the node: nothing else may stand for it, and no object outside may
    // show one of its lists, or the search would meet it there now.
    std::vector<CMixDescrNode*> span{node};
    std::unordered_map<const CMixDescrNode*, bool> inSpan{{node, true}};
    for (std::size_t next = 0; next < span.size(); ++next) {
        CMixDescrNode* const at = span[next];
        // A big group costs less let go of with the whole index, which is freed after the lock.
        if (span.size() > kMostRemoved || (at != node && targeted.contains(at))) {
            return false;
        }
        const auto add = [&](CMixDescrNode* below) {
            const auto found = met.find(below);
            if (found != met.end() && found->second.above == at && inSpan.try_emplace(below, true).second) {
                span.push_back(below);
            }
        };
        if (CMixDescrNode::IsReference(at)) {
            if (CMixDescrNode* target = **at; target != nullptr) {
                add(target);
            }
            continue;
        }
        const CMixDescrObject* object = AsObject(at);
        if (object == nullptr) {
            continue;
        }
        if (const auto list = lists.find(object->ListKey()); list != lists.end() && list->second == at) {
            if (!object->ShowsOwnChildren() && at->GetSubtree(false) != nullptr) {
                return false;
            }
        }
        // A group of thousands is known to be too big by its first few hundred children.
        for (CMixDescrNode* child = at->GetSubtree(false); child != nullptr; child = child->GetNext()) {
            add(child);
            if (span.size() > kMostRemoved) {
                return false;
            }
        }
    }
    bool shownElsewhere = false;
    CMixDescrObject::ForEachSharer([&](CMixDescrObject& sharer) {
        if (Holds(&sharer) && !inSpan.contains(&sharer)) {
            const auto list = lists.find(sharer.ListKey());
            shownElsewhere = shownElsewhere || (list != lists.end() && inSpan.contains(list->second));
        }
    });
    if (shownElsewhere) {
        return false;
    }
    for (CMixDescrNode* each : span) {
        if (CMixDescrNode::IsReference(each) && **each != nullptr) {
            if (const auto count = targeted.find(**each); count != targeted.end() && --count->second == 0) {
                targeted.erase(count);
            }
        }
        if (const CMixDescrObject* object = AsObject(each)) {
            if (const auto list = lists.find(object->ListKey());
                list != lists.end() && list->second == each) {
                lists.erase(list);
            }
        }
        if (const auto id = byId.find(each->TrackId()); id != byId.end() && id->second == each) {
            byId.erase(id);
        }
        met.erase(each);
        if (last == each) {
            last = nullptr;
        }
    }
    return true;
}

CMixDescrPtr Index::Path(CMixDescrNode* node) const
{
    std::vector<CMixDescrNode*> nodes;
    for (CMixDescrNode* at = node; at != nullptr; at = met.at(at).above) {
        nodes.push_back(at);
    }
    CMixDescrPtr cursor(1);
    cursor.FollowReferences().StopAtReferences().VisitAll();
    for (auto each = nodes.rbegin(); each != nodes.rend(); ++each) {
        cursor.Down(*each);
    }
    return cursor;
}

std::vector<std::unique_ptr<Index>>& Indexes()
{
    static std::vector<std::unique_ptr<Index>> indexes;
    return indexes;
}

// Every change told to the indexes, counted: an index that was out of the list knows whether it missed one.
std::uint64_t& Changes()
{
    static std::uint64_t changes = 0;
    return changes;
}

std::vector<std::shared_ptr<void>>& Dropped()
{
    static std::vector<std::shared_ptr<void>> dropped;
    return dropped;
}

// Keeps what an index held for the caller to free after the lock; only the maps' heads move here.
void Bury(Index&& index)
{
    auto& dropped = Dropped();
    if (index.met.empty() && index.byId.empty() && index.lists.empty() && index.targeted.empty()) {
        return;
    }
    if (dropped.size() >= kMostDropped) {
        dropped.erase(dropped.begin());
    }
    dropped.push_back(std::make_shared<Index>(std::move(index)));
}

// Lets go of what the index knows; the next two searches make it again.
void Drop(Index& index)
{
    CMixDescrNode* const root = index.root;
    Bury(std::move(index));
    index = Index(root);
}

// Takes an index out of the kept ones.
void Forget(std::vector<std::unique_ptr<Index>>::iterator at)
{
    Bury(std::move(**at));
    Indexes().erase(at);
}

// The indexes that were out of the list go back before the ones that searches made meanwhile, which are
// newer. One that missed a change is let go of; of two for one tree, the one made meanwhile stays when it
// was built.
void PutBack(std::vector<std::unique_ptr<Index>> taken, bool missedChanges)
{
    std::vector<std::unique_ptr<Index>> made = std::exchange(Indexes(), {});
    auto& indexes = Indexes();
    for (auto& index : taken) {
        if (missedChanges && index->built) {
            Drop(*index);
        }
        const CMixDescrNode* root = index->root;
        const auto newer =
            std::ranges::find_if(made, [root](const auto& each) { return each->root == root; });
        if (newer != made.end() && (*newer)->built) {
            Bury(std::move(*index));
            continue;
        }
        if (newer != made.end()) {
            made.erase(newer);
        }
        indexes.push_back(std::move(index));
    }
    for (auto& index : made) {
        indexes.push_back(std::move(index));
    }
    while (indexes.size() > kMostIndexes) {
        Forget(indexes.begin());
    }
}

}  // namespace

bool CTrackIdIndexes::Find(CMixDescrNode* root, std::uint32_t trackId, CMixDescrPtr& found)
{
    if (root == nullptr || trackId == kAnyId) {
        return false;
    }
    auto& indexes = Indexes();
    auto at = std::ranges::find_if(indexes, [root](const auto& index) { return index->root == root; });
    if (at == indexes.end()) {
        if (indexes.size() >= kMostIndexes) {
            Forget(indexes.begin());
        }
        indexes.push_back(std::make_unique<Index>(root));
        at = indexes.end() - 1;
    } else if (at != indexes.end() - 1) {
        std::rotate(at, at + 1, indexes.end());
        at = indexes.end() - 1;
    }
    Index& index = **at;
    if (!index.built) {
        // One search costs less than the index: it is made at the second search since the last one went, once
        // one walked far; a search for the root itself ends where it starts.
        if (index.searches < 1 || root->TrackId(trackId)) {
            return false;
        }
        index.Build();
    }
    if (!index.usable) {
        return false;
    }
    const auto node = index.byId.find(trackId);
    if (node == index.byId.end()) {
        found = SearchCursor(root);
        found.Init();
        return true;
    }
    found = index.Path(node->second);
    return true;
}

void CTrackIdIndexes::Keep(CMixDescrNode* root)
{
    if (root == nullptr) {
        return;
    }
    auto& indexes = Indexes();
    if (std::ranges::any_of(indexes,
                            [root](const auto& index) { return index->root == root && index->built; })) {
        return;
    }
    // The walk of a big tree (the bank's thousands of parts) goes in the slices of the request that keeps
    // it, out of the list meanwhile: a search in a gap walks the tree, and a change in one lets it go.
    auto made = std::make_unique<Index>(root);
    const std::uint64_t told = Changes();
    {
        CFieldSlices slices(1, nullptr);
        made->Build(&slices);
    }
    const bool builtMeanwhile = std::ranges::any_of(
        indexes, [root](const auto& index) { return index->root == root && index->built; });
    if (Changes() != told || builtMeanwhile) {
        Bury(std::move(*made));
        return;
    }
    if (const auto at =
            std::ranges::find_if(indexes, [root](const auto& index) { return index->root == root; });
        at != indexes.end()) {
        Forget(at);
    }
    if (indexes.size() >= kMostIndexes) {
        Forget(indexes.begin());
    }
    indexes.push_back(std::move(made));
}

void CTrackIdIndexes::Searched(const CMixDescrNode* root, std::size_t met)
{
    if (met < kLongSearch) {
        return;
    }
    for (const auto& index : Indexes()) {
        if (index->root == root) {
            ++index->searches;
        }
    }
}

void CTrackIdIndexes::NodeChanged(const CMixDescrNode* node)
{
    ++Changes();
    if (s_quiet > 0) {
        return;
    }
    for (const auto& index : Indexes()) {
        if (index->built && (!index->usable || index->Holds(node))) {
            Drop(*index);
        }
    }
}

void CTrackIdIndexes::ListChanged(const CMixDescrObject& object)
{
    ++Changes();
    if (s_quiet > 0) {
        return;
    }
    for (const auto& index : Indexes()) {
        if (index->built &&
            (!index->usable || index->Holds(&object) || index->lists.contains(object.ListKey()))) {
            Drop(*index);
        }
    }
}

// The append of a big subtree (the copy of a group) is taken into the indexes in the slices of the request
// that makes it. Meanwhile the indexes are out of the list: a search in a gap walks the tree, and what it
// finds is not what an index half taken in would say.
void CTrackIdIndexes::Appended(const CMixDescrObject& object, CMixDescrNode* node)
{
    ++Changes();
    std::vector<std::unique_ptr<Index>> appending = std::exchange(Indexes(), {});
    const std::uint64_t told = Changes();
    {
        CFieldSlices slices(1, nullptr);
        for (const auto& index : appending) {
            if (index->built && (!index->usable || !index->Append(object, node, slices))) {
                Drop(*index);
            }
        }
    }
    PutBack(std::move(appending), Changes() != told);
}

void CTrackIdIndexes::Retargeted(const CMixDescrNode& reference, CMixDescrNode* old, CMixDescrNode* target)
{
    ++Changes();
    for (const auto& index : Indexes()) {
        if (index->built && (!index->usable || !index->Retarget(reference, old, target))) {
            Drop(*index);
        }
    }
}

void CTrackIdIndexes::Removed(CMixDescrNode* node)
{
    ++Changes();
    for (const auto& index : Indexes()) {
        if (index->built && (!index->usable || !index->Remove(node))) {
            Drop(*index);
        }
    }
}

std::vector<CMixDescrNode*> CTrackIdIndexes::InUse()
{
    std::vector<CMixDescrNode*> roots;
    for (const auto& index : Indexes()) {
        if (index->built && index->usable) {
            roots.push_back(index->root);
        }
    }
    return roots;
}

bool CTrackIdIndexes::Answer(CMixDescrNode* root, std::uint32_t trackId, CMixDescrPtr& found)
{
    const auto at = std::ranges::find_if(Indexes(), [root](const auto& index) {
        return index->root == root && index->built && index->usable;
    });
    if (at == Indexes().end()) {
        return false;
    }
    const Index& index = **at;
    const auto node = index.byId.find(trackId);
    if (node == index.byId.end()) {
        found = SearchCursor(root);
        found.Init();
        return true;
    }
    found = index.Path(node->second);
    return true;
}

int CTrackIdIndexes::Kept()
{
    return static_cast<int>(std::ranges::count_if(Indexes(), [](const auto& index) { return index->built; }));
}

std::vector<std::shared_ptr<void>> CTrackIdIndexes::TakeDropped()
{
    return std::exchange(Dropped(), {});
}

void CTrackIdIndexes::Clear()
{
    Indexes().clear();
    Dropped().clear();
}

}  // namespace mixer
