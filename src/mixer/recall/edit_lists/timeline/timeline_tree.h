// What the timeline's own files share of its tree: the id that stands for none, the longest path, and the
// walk through the timeline's own nodes.
#pragma once

#include "mixer/core/scheduling/field_slices.h"
#include "mixer/recall/mix_description/nodes/mix_descr_reference.h"
#include "mixer/recall/mix_description/tree/mix_descr_ptr.h"

#include <cstddef>
#include <cstdint>

namespace mixer::timeline_tree {

inline constexpr std::uint32_t kNoId = 0xFFFFFFFF;
inline constexpr std::size_t kMaxPath = 255;
// A request of a big edit list works in slices of this many units: a track written takes one, a reference
// that keeps its track one, a track read or attached four, a track that takes or lets go of its player, or
// goes, one.
inline constexpr int kUnitsPerSlice = 400;
inline constexpr int kUnitsPerTrack = 4;
// A node that a walk meets on its way, or a track that goes into a map, takes a quarter of a unit.
inline constexpr int kNodesWalkedPerUnit = 4;

inline CMixDescrReference* AsReference(CMixDescrNode* node)
{
    return CMixDescrNode::IsReference(node) ? static_cast<CMixDescrReference*>(node) : nullptr;
}

// Walks the timeline's own tree, stopping at references and not following them. The walks act on what they
// meet, a reference's track above all: a list of children that two objects of the tree show is walked once.
// `nodes` is about how many the walk will meet, where known: a reference for each track, mostly.
inline CMixDescrPtr OwnTreeCursor(CMixDescrNode& root, std::size_t nodes = 0)
{
    CMixDescrPtr cursor(&root, 0);
    cursor.DontFollowReferences().StopAtReferences().VisitAll().VisitEachNodeOnce(nodes);
    return cursor;
}

}  // namespace mixer::timeline_tree
