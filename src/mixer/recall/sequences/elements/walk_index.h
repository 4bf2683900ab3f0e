// A map of one element list for the keyframe walks of an edit that visits the whole list: the preserve walk
// of a purge, and the lookup of an object's data through the keyframes before one (the restore). Most
// elements only pass such a walk on to their neighbour; the index remembers where the others stand, so that
// a walk leaps straight to the element that ends it instead of stepping over every element in between. The
// answers are those of the step-by-step walk as long as the index is told of every element whose entries
// change (`Refresh`) and the list itself does not change.
#pragma once

#include "mixer/core/objects/cmd_dest_obj.h"
#include "mixer/recall/sequences/play_direction.h"

#include <cstdint>
#include <functional>
#include <memory_resource>
#include <set>
#include <unordered_map>
#include <vector>

namespace mixer {

class CSequenceObject;

class CWalkIndex
{
public:
    enum EWalk : std::uint8_t
    {
        PRESERVE,
        LOOKUP
    };

    // Indexes the whole list that `element` belongs to, from its head to its tail (nested lists apart).
    // `each`, if given, is called behind every element taken in: a long list is indexed in slices.
    explicit CWalkIndex(CSequenceObject* element, const std::function<void()>& each = {});

    struct Stop
    {
        bool indexed = false;                // false: walk step by step
        CSequenceObject* element = nullptr;  // null: the walk runs off the end of the list
    };
    // Where the preserve walk of `cdco` that starts on `from` (included) first meets an element that does
    // more than pass it on, or the walk's origin.
    Stop FindPreserve(const CSequenceObject& from, _TCmdDestObj cdco, EPlayDirection direction,
                      const CSequenceObject* origin) const;
    // The nearest keyframe in front of `from` (in play direction, `from` left out) that holds an entry of
    // `cdco`. Not indexed when an element that leads the lookup elsewhere comes first, or when the lookup
    // would leave the list for the one that holds it.
    Stop FindLookup(const CSequenceObject& from, _TCmdDestObj cdco, EPlayDirection direction) const;
    // Takes up what the element now holds.
    void Refresh(const CSequenceObject& element);
    // Makes the map of `walk` now instead of at its first question, calling `step` behind each element with
    // the number of objects entered for it: a long purge goes in slices from the start.
    void Build(EWalk walk, const std::function<void(int objects)>& step) const;
    // Gives up everything the index holds, calling `each` behind every entry freed, so that a long list's
    // map goes in slices too; the index answers nothing afterwards.
    void Release(const std::function<void()>& each);

private:
    struct Stops
    {
        explicit Stops(std::pmr::memory_resource* memory) : all(memory), some(memory), at(memory) {}

        bool built = false;
        std::pmr::vector<int> all;  // ascending positions of the elements that end or turn every walk
        std::pmr::unordered_map<std::uint16_t, std::pmr::set<int>> some;
        std::pmr::vector<std::pmr::vector<std::uint16_t>> at;  // per position, the objects entered for it
    };

    int PositionOf(const CSequenceObject* element) const;
    const Stops& Built(EWalk walk) const;
    void Enter(EWalk walk, int position) const;
    // The nearest stop at or in front of `start` (forward play looks towards the head), or -1.
    int Nearest(const Stops& stops, int start, _TCmdDestObj cdco, EPlayDirection direction,
                bool* all = nullptr) const;

    // The index lives for one request and grows with the list: its entries come from a few big blocks,
    // which go together with it, rather than one by one from the heap.
    std::pmr::monotonic_buffer_resource m_memory;
    std::pmr::vector<CSequenceObject*> m_elements{&m_memory};
    std::pmr::unordered_map<const CSequenceObject*, int> m_position{&m_memory};
    mutable Stops m_stops[2]{Stops(&m_memory), Stops(&m_memory)};
    bool m_leavesAtHead = false;
    bool m_leavesAtTail = false;
};

}  // namespace mixer
