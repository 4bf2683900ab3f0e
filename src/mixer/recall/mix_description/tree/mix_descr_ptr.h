// The cursor over mix-description trees. It keeps the whole path from a root to the node it stands on, so it
// can climb back, tell the video object (cd/co) and the state bytes (offset, length) that the position lies
// in, and count the subtrees that a step closed. A step is one move of a preorder walk; the settings decide
// whether references are followed into their targets, whether the walk stops at references, at objects only
// or at tracks only, how deep it goes and whether it stays in one subtree. An empty cursor stands nowhere,
// which is also the end of a walk. It owns its path, not the nodes, and takes no lock.
#pragma once

#include "mixer/core/objects/cmd_dest_obj.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mixer {

class CMixDescrNode;

class CMixDescrPtr
{
public:
    explicit CMixDescrPtr(std::uint8_t followReferences = 0);
    CMixDescrPtr(CMixDescrNode* root, std::uint8_t followReferences);
    // Walks `path` from root: its first component must be the root's name. Empty when a component fails.
    CMixDescrPtr(CMixDescrNode* root, const char* path, std::uint8_t followReferences);
    // The step count of the last step is not copied.
    CMixDescrPtr(const CMixDescrPtr& other);
    CMixDescrPtr& operator=(const CMixDescrPtr& other);
    ~CMixDescrPtr();

    // Empties the path; the settings stay.
    CMixDescrPtr& Init();

    CMixDescrPtr& FollowReferences();
    CMixDescrPtr& DontFollowReferences();
    CMixDescrPtr& StopAtReferences();
    CMixDescrPtr& DontStopAtReferences();
    CMixDescrPtr& VisitObjectsOnly();
    CMixDescrPtr& VisitTracksOnly();
    CMixDescrPtr& VisitLevel(std::uint8_t level);
    CMixDescrPtr& VisitAll();
    // The walk ends where it would leave the current node's subtree.
    CMixDescrPtr& VisitThisSubtreeOnly();
    // From here on the steps pass over every node that they met since, and the nodes on the path now: they
    // neither stop at it nor go below it again. Two objects that show one list of children take a walk
    // through that list twice, and a walk that changes what it meets would change it twice. A copy of the
    // cursor takes a copy of what was met. `nodes`, where known, is about how many the walk will meet.
    CMixDescrPtr& VisitEachNodeOnce(std::size_t nodes = 0);

    CMixDescrNode* operator*() const { return m_path.empty() ? nullptr : m_path.back(); }
    std::uint8_t Level() const { return m_level; }
    const _TCmdDestObj* GetCdco() const { return m_cdco; }
    std::uint32_t GetOffset() const { return m_offset; }
    std::uint32_t GetLength() const { return m_length; }
    std::uint32_t SubtreesFinished() const { return m_subtreesFinished; }
    // "/" and the name of each node on the path that is not a reference. False, with what fitted, when the
    // path does not fit into `size` bytes.
    bool GetPath(char* buffer, std::size_t size) const;
    std::string GetPath() const;
    // Whether more than `n` references lie on the path.
    bool PathGoesThroughReference(int n) const;
    // The nodes from the root to the current one.
    const std::vector<CMixDescrNode*>& Path() const { return m_path; }

    CMixDescrPtr& Down(CMixDescrNode* node);
    // Pops the current node; with a node given, only if that is the current one.
    CMixDescrPtr& Up(CMixDescrNode* node = nullptr);
    CMixDescrPtr& operator++();
    // Steps on until a node of that name, starting with the current one.
    bool Seek(const char* name);
    bool Seek(const _TCmdDestObj& cdco);
    // What a search makes of the node that the cursor stands on: walk on, found (the cursor stands where the
    // judge left it, which may be below the node), or the search ends with nothing.
    enum class Verdict : std::uint8_t
    {
        GoOn,
        Found,
        Ends
    };
    // Walks on from the current node, which is judged first, through the nodes that the steps would stop at,
    // until the judge finds one or ends the search; with nothing found the cursor is emptied. It stops where
    // the steps would stop first, on the same path, but goes below each node only once, where the steps go
    // below a node again on every path that leads to it: many references shared across trees would make that
    // every path through them. The verdict must depend on the node alone.
    CMixDescrPtr& Search(const std::function<Verdict(CMixDescrPtr&)>& judge);
    // Appends `node` to the first node up the path that takes children and stands on it.
    CMixDescrPtr& Append(CMixDescrNode* node);
    // Gives the nodes on the path private copies, so that the current node can change alone.
    CMixDescrPtr& DuplicatePath(CMixDescrNode* parent);
    // Makes the path relative to the position of `other`, whose path is the start of this one.
    CMixDescrPtr& operator-=(const CMixDescrPtr& other);

private:
    class MetNodes;
    struct OnceSearch;

    bool FollowsThrough(const CMixDescrNode* node) const;
    bool SkipsOver(const CMixDescrNode* node) const;
    // Whether a walk that visits each node once met the node before; else it is met now.
    bool MetBefore(const CMixDescrNode* node);
    // Whether a step from `node` goes down to its target or its first child.
    bool GoesBelow(const CMixDescrNode* node) const;
    // A reference to a node above it would lead round for ever: a walk does not follow it.
    bool OnPath(const CMixDescrNode* node) const;

    std::vector<CMixDescrNode*> m_path;
    std::uint8_t m_level = 0;
    const _TCmdDestObj* m_cdco = nullptr;
    std::uint32_t m_offset = 0xFFFFFFFF;
    std::uint32_t m_length = 0;
    std::uint8_t m_followReferences = 0;
    std::uint8_t m_stopAtReferences = 0;
    std::uint8_t m_objectsOnly = 0;
    std::uint8_t m_tracksOnly = 0;
    std::uint8_t m_visitLevel = 255;
    CMixDescrNode* m_subtreeRoot = nullptr;
    // Null while the steps may meet a node again.
    std::shared_ptr<MetNodes> m_met;
    std::uint32_t m_subtreesFinished = 0;
};

}  // namespace mixer
