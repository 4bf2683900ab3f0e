// The places of the elements of one chain, kept with the chain as it changes, so that the place of an
// element, the element at a place and the nearest loop marker before a place are found without a walk along
// the whole chain: a track of ten thousand elements answers them as fast as one of ten.
//
// The chain is cut into runs of neighbouring elements. Each element knows its run; each run knows its first
// element, its length and how many loop markers it holds; the runs stand in chain order. The element's own
// link operations (Insert, Append, Remove, ReplaceWith and its destructor) tell the places of every change,
// so they are right through every edit, paste, cut, undo and read, whoever makes it. The places belong to
// the chain, not to a sequence: they go with its elements wherever the chain goes, and with its last one.
// An element that stands alone has none. No lock of its own: used under the video lock.
#pragma once

#include <algorithm>
#include <memory>
#include <vector>

namespace mixer {

class CSequenceObject;

class CElementPlaces
{
public:
    // A run of neighbouring elements of the chain.
    struct Run
    {
        CElementPlaces* places = nullptr;
        CSequenceObject* first = nullptr;
        int count = 0;
        int loopMarkers = 0;
        int slot = 0;   // its place among the runs
        int start = 0;  // the place of its first element, while the runs' starts are up to date
    };

    // `element` was just linked in before (or after) `beside`.
    static void Linked(CSequenceObject& element, CSequenceObject& beside, bool before);
    // `element` is about to leave its chain: its links are still those of the chain, or it goes with the
    // rest of the chain from the front (a chain deleted from its first element on).
    static void Leaving(CSequenceObject& element);
    // `replacement` took the place of `old` in the chain.
    static void Replaced(CSequenceObject& old, CSequenceObject& replacement);
    // The whole chain of `element` is about to go, from its head on: its places only count down to their
    // end, and no question is asked of them any more.
    static void Dissolving(const CSequenceObject& element);

    // The place of `element` in its chain from the chain's head, 0 for one that stands alone.
    static int PlaceOf(const CSequenceObject& element);
    // Whether the two stand in one chain.
    static bool SameChain(const CSequenceObject& a, const CSequenceObject& b);
    // The element `steps` places behind `from` (before it for a negative number), or null past either end.
    static CSequenceObject* Beside(CSequenceObject& from, int steps);
    // The nearest loop marker at or before `from` towards the head, or null: the runs without a marker are
    // passed in one step each.
    static CSequenceObject* LoopMarkerAtOrBefore(CSequenceObject* from);

    // Whether every place agrees with the links, walked from the chain's head `head`; for the tests.
    static bool Agree(const CSequenceObject* head);
    // The chains that keep places now: each goes with its last element.
    static int Chains() { return s_chains; }

    ~CElementPlaces() { --s_chains; }
    CElementPlaces(const CElementPlaces&) = delete;
    CElementPlaces& operator=(const CElementPlaces&) = delete;

private:
    // A run holds about this many elements: a place is found in at most twice as many steps.
    static constexpr int kRun = 64;

    CElementPlaces() { ++s_chains; }

    static bool IsLoopMarker(const CSequenceObject& element);
    static void Join(CSequenceObject& element, Run& run);
    void Grown(Run& run);
    void Shrunk(Run& run);
    void Drop(Run& run);
    void Merge(Run& into, Run& from);
    void Renumber(int fromSlot);
    // The starts of every run up to `slot` included.
    void StartsUpTo(int slot);
    void Changed(const Run& run) { m_startsValid = std::min(m_startsValid, run.slot + 1); }
    int Place(const CSequenceObject& element);
    CSequenceObject* At(int place);

    std::vector<std::unique_ptr<Run>> m_runs;
    int m_count = 0;
    int m_startsValid = 0;  // the runs whose start is up to date, from the first
    bool m_dissolving = false;

    static inline int s_chains = 0;
};

}  // namespace mixer
