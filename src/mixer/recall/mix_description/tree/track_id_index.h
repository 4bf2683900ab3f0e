// Where a search for a track id ends in a catalogued tree, kept for the trees that are searched again and
// again (an edit list of thousands of references, the bank tree it refers to), so that an editor's request
// finds its tracks without walking the whole tree each time. An index holds every node that a search from
// its root meets, in the order the search meets them, with the node it was met below. Each change of a list
// or of a reference's target that one of its nodes takes part in either moves the index along (a node
// appended to a list, or a reference taken out of one, where the search results of every other node stay)
// or lets it go; changes elsewhere leave it as it is. Only the search without a parent is served. Like the
// nodes, the indexes take no lock: they are asked and told under the video lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace mixer {

class CMixDescrNode;
class CMixDescrObject;
class CMixDescrPtr;

class CTrackIdIndexes
{
public:
    // The search's result when an index of the root serves it; false when the caller must search.
    static bool Find(CMixDescrNode* root, std::uint32_t trackId, CMixDescrPtr& found);

    // Makes the root's index now, for a tree that the editor is about to search again and again.
    static void Keep(CMixDescrNode* root);
    // A search from the root that found no index met that many nodes.
    static void Searched(const CMixDescrNode* root, std::size_t met);

    // What the nodes tell the indexes. `node` took part in a change of the list it is in, or of its target.
    static void NodeChanged(const CMixDescrNode* node);
    // The list of children that `object` shows changed at its start, or the object shows another list.
    static void ListChanged(const CMixDescrObject& object);
    // `node` is now the last child of the list that `object` shows. A big subtree is taken in within the
    // slices of the request that appends it; meanwhile the indexes are out of use and searches walk.
    static void Appended(const CMixDescrObject& object, CMixDescrNode* node);
    // The reference stands for `target` now, where it stood for `old`.
    static void Retargeted(const CMixDescrNode& reference, CMixDescrNode* old, CMixDescrNode* target);
    // `node` was taken out of the list of children it was in.
    static void Removed(CMixDescrNode* node);

    // While one lives, the single steps of an append or a removal tell nothing: the whole change is told
    // once it is done.
    class Quiet
    {
    public:
        Quiet() { ++s_quiet; }
        ~Quiet() { --s_quiet; }
        Quiet(const Quiet&) = delete;
        Quiet& operator=(const Quiet&) = delete;
    };

    // What the indexes let go of since the last call: a big index costs more to free than a field can spare
    // under the lock, so the caller frees it once the lock is let go. Until then it is kept; past a few, the
    // oldest is freed where it is let go of.
    static std::vector<std::shared_ptr<void>> TakeDropped();

    // The number of indexes kept, for the tests.
    static int Kept();
    // For the tests: the roots whose index is made and serves searches now, and what such an index answers,
    // false for a root without one. Neither makes, moves nor lets go of an index.
    static std::vector<CMixDescrNode*> InUse();
    static bool Answer(CMixDescrNode* root, std::uint32_t trackId, CMixDescrPtr& found);
    // Lets every index go.
    static void Clear();

private:
    static inline int s_quiet = 0;
};

}  // namespace mixer
