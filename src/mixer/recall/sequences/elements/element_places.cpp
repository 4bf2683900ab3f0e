/*
 * Keeps the runs of a chain in step with its links and answers questions about places from them.
 * Linked, Leaving and Replaced adjust the counts of one run; Grown and Shrunk then split or merge
 * runs to bound their length. The starts of the runs are sums over the runs before them and are
 * worked out late: an edit lowers m_startsValid, and the next question fills in the starts it
 * needs. Linked must be called after the links are set and Leaving before they are cleared,
 * because both rely on m_pNext. The object creates itself for the first pair of elements and
 * deletes itself with the last.
 */
#include "mixer/recall/sequences/elements/element_places.h"

#include "mixer/recall/sequences/elements/sequence_object.h"

#include <algorithm>

namespace mixer {

// Join and Replaced store this answer in m_loopMarker and count it in the run, so it must not
// change while the element stands in a chain.
bool CElementPlaces::IsLoopMarker(const CSequenceObject& element)
{
    return element.IsLoopBegin(PLAY_FORWARD) || element.IsLoopEnd(PLAY_FORWARD);
}

// Counts the element in, but leaves the run's first element and the starts to the caller.
void CElementPlaces::Join(CSequenceObject& element, Run& run)
{
    element.m_pRun = &run;
    element.m_loopMarker = IsLoopMarker(element);
    ++run.count;
    run.loopMarkers += element.m_loopMarker ? 1 : 0;
    ++run.places->m_count;
}

// The element must belong to no run yet, or its old run would go on counting it; Insert and Append
// call Leaving first for that reason.
void CElementPlaces::Linked(CSequenceObject& element, CSequenceObject& beside, bool before)
{
    if (beside.m_pRun == nullptr) {
        // Two elements that stood alone make a chain.
        auto* places = new CElementPlaces;
        auto run = std::make_unique<Run>();
        run->places = places;
        run->first = before ? &element : &beside;
        Join(beside, *run);
        Join(element, *run);
        places->m_runs.push_back(std::move(run));
        return;
    }
    Run& run = *beside.m_pRun;
    Join(element, run);
    // An element put in before the first of a run becomes the first of that same run, not the last
    // of the run before.
    if (before && run.first == &beside) {
        run.first = &element;
    }
    run.places->Changed(run);
    run.places->Grown(run);
}

// Splits a run that has passed 128 elements: at 129 the first 64 stay and the other 65 go to a new
// run right behind it.
void CElementPlaces::Grown(Run& run)
{
    if (run.count <= 2 * kRun) {
        return;
    }
    CSequenceObject* middle = run.first;
    for (int step = 0; step < kRun; ++step) {
        middle = middle->m_pNext;
    }
    auto second = std::make_unique<Run>();
    second->places = this;
    second->first = middle;
    second->count = run.count - kRun;
    CSequenceObject* element = middle;
    for (int moved = 0; moved < second->count; ++moved, element = element->m_pNext) {
        element->m_pRun = second.get();
        second->loopMarkers += element->m_loopMarker ? 1 : 0;
    }
    run.count = kRun;
    run.loopMarkers -= second->loopMarkers;
    // The vector holds pointers, so `run` stays valid while the insertion moves the entries. The
    // new run still has slot 0 until Renumber has passed it.
    m_runs.insert(m_runs.begin() + run.slot + 1, std::move(second));
    Renumber(run.slot + 1);
    Changed(run);
}

void CElementPlaces::Leaving(CSequenceObject& element)
{
    Run* const run = element.m_pRun;
    if (run == nullptr) {
        return;
    }
    CElementPlaces* const places = run->places;
    // While a chain dissolves, just the total is kept: the counts and first elements of the runs
    // go stale, and the last element to leave deletes them all.
    if (places->m_dissolving) {
        element.m_pRun = nullptr;
        if (--places->m_count == 0) {
            delete places;
        }
        return;
    }
    --run->count;
    run->loopMarkers -= element.m_loopMarker ? 1 : 0;
    --places->m_count;
    // The next element belongs to the same run as long as the run still counts any, which is why
    // the links must be intact here.
    if (run->first == &element) {
        run->first = run->count > 0 ? element.m_pNext : nullptr;
    }
    element.m_pRun = nullptr;
    element.m_loopMarker = false;
    if (places->m_count == 0) {
        delete places;
        return;
    }
    // Changed reads the slot of the run, so it comes before Shrunk, which may destroy the run.
    places->Changed(*run);
    places->Shrunk(*run);
}

void CElementPlaces::Shrunk(Run& run)
{
    if (run.count == 0) {
        Drop(run);
        return;
    }
    if (run.count >= kRun / 4) {
        return;
    }
    // A run that has grown small joins a neighbour, so that the runs stay few however the chain was cut.
    Run* const before = run.slot > 0 ? m_runs[run.slot - 1].get() : nullptr;
    Run* const after = run.slot + 1 < static_cast<int>(m_runs.size()) ? m_runs[run.slot + 1].get() : nullptr;
    // A run of 15 joins a neighbour of 100, giving 115, but not one of 120, since 135 would pass
    // the limit at which Grown splits.
    if (before != nullptr && before->count + run.count <= 2 * kRun) {
        Merge(*before, run);
    } else if (after != nullptr && after->count + run.count <= 2 * kRun) {
        Merge(run, *after);
    }
}

// `from` must stand directly behind `into`, so that the first element of `into` stays right. Drop
// comes last because it destroys `from`.
void CElementPlaces::Merge(Run& into, Run& from)
{
    CSequenceObject* element = from.first;
    for (int moved = 0; moved < from.count; ++moved, element = element->m_pNext) {
        element->m_pRun = &into;
    }
    into.count += from.count;
    into.loopMarkers += from.loopMarkers;
    Changed(into);
    Drop(from);
}

void CElementPlaces::Drop(Run& run)
{
    // The slot is copied because the erase destroys the run.
    const int slot = run.slot;
    m_runs.erase(m_runs.begin() + slot);
    Renumber(slot);
    m_startsValid = std::min(m_startsValid, slot);
}

void CElementPlaces::Renumber(int fromSlot)
{
    for (int slot = fromSlot; slot < static_cast<int>(m_runs.size()); ++slot) {
        m_runs[static_cast<std::size_t>(slot)]->slot = slot;
    }
}

// One element goes and one comes, so counts and starts stay as they are and just the loop markers
// are counted anew.
void CElementPlaces::Replaced(CSequenceObject& old, CSequenceObject& replacement)
{
    Run* const run = old.m_pRun;
    if (run == nullptr) {
        return;
    }
    if (run->first == &old) {
        run->first = &replacement;
    }
    run->loopMarkers -= old.m_loopMarker ? 1 : 0;
    old.m_pRun = nullptr;
    old.m_loopMarker = false;
    replacement.m_pRun = run;
    replacement.m_loopMarker = IsLoopMarker(replacement);
    run->loopMarkers += replacement.m_loopMarker ? 1 : 0;
}

void CElementPlaces::Dissolving(const CSequenceObject& element)
{
    if (element.m_pRun != nullptr) {
        element.m_pRun->places->m_dissolving = true;
    }
}

// Runs of 64, 65 and 40 elements get the starts 0, 64 and 129. Runs below m_startsValid are passed
// over.
void CElementPlaces::StartsUpTo(int slot)
{
    for (int at = std::max(m_startsValid, 0); at <= slot; ++at) {
        Run& run = *m_runs[static_cast<std::size_t>(at)];
        const Run* const before = at > 0 ? m_runs[static_cast<std::size_t>(at) - 1].get() : nullptr;
        run.start = before == nullptr ? 0 : before->start + before->count;
    }
    m_startsValid = std::max(m_startsValid, slot + 1);
}

// The element must have a run; PlaceOf and Beside test that first.
int CElementPlaces::Place(const CSequenceObject& element)
{
    const Run& run = *element.m_pRun;
    StartsUpTo(run.slot);
    int offset = 0;
    for (const CSequenceObject* at = run.first; at != nullptr && at != &element; at = at->m_pNext) {
        ++offset;
    }
    return run.start + offset;
}

CSequenceObject* CElementPlaces::At(int place)
{
    if (place < 0 || place >= m_count) {
        return nullptr;
    }
    StartsUpTo(static_cast<int>(m_runs.size()) - 1);
    // Finds the first run that starts behind the place; the one before it holds the place. With
    // starts 0, 64 and 129, place 70 gives the second run and six steps. The first run starts at
    // 0, so there is always one before.
    const auto found =
        std::upper_bound(m_runs.begin(), m_runs.end(), place,
                         [](int wanted, const std::unique_ptr<Run>& run) { return wanted < run->start; });
    const Run& run = **(found - 1);
    CSequenceObject* element = run.first;
    for (int step = run.start; step < place && element != nullptr; ++step) {
        element = element->m_pNext;
    }
    return element;
}

int CElementPlaces::PlaceOf(const CSequenceObject& element)
{
    return element.m_pRun == nullptr ? 0 : element.m_pRun->places->Place(element);
}

bool CElementPlaces::SameChain(const CSequenceObject& a, const CSequenceObject& b)
{
    if (a.m_pRun == nullptr || b.m_pRun == nullptr) {
        return &a == &b;
    }
    return a.m_pRun->places == b.m_pRun->places;
}

CSequenceObject* CElementPlaces::Beside(CSequenceObject& from, int steps)
{
    if (from.m_pRun == nullptr) {
        return steps == 0 ? &from : nullptr;
    }
    CElementPlaces& places = *from.m_pRun->places;
    return places.At(places.Place(from) + steps);
}

CSequenceObject* CElementPlaces::LoopMarkerAtOrBefore(CSequenceObject* from)
{
    CSequenceObject* at = from;
    while (at != nullptr) {
        const Run* const run = at->m_pRun;
        if (run == nullptr) {
            return IsLoopMarker(*at) ? at : nullptr;
        }
        if (run->loopMarkers == 0) {
            at = run->first->m_pPrev;
            continue;
        }
        // Leaves the loop at the front edge of the run, and the outer loop goes on with the run
        // before it.
        for (; at != nullptr && at->m_pRun == run; at = at->m_pPrev) {
            if (at->m_loopMarker) {
                return at;
            }
        }
    }
    return nullptr;
}

bool CElementPlaces::Agree(const CSequenceObject* head)
{
    if (head == nullptr) {
        return true;
    }
    if (head->m_pRun == nullptr) {
        return head->m_pNext == nullptr && head->m_pPrev == nullptr;
    }
    CElementPlaces& places = *head->m_pRun->places;
    int place = 0;
    int markers = 0;
    for (const CSequenceObject* at = head; at != nullptr; at = at->m_pNext, ++place) {
        // Checks both directions for each element, from element to place and back, and the stored
        // marker against a fresh answer.
        if (at->m_pRun == nullptr || at->m_pRun->places != &places || PlaceOf(*at) != place ||
            places.At(place) != at || at->m_loopMarker != IsLoopMarker(*at)) {
            return false;
        }
        markers += at->m_loopMarker ? 1 : 0;
    }
    int counted = 0;
    int runMarkers = 0;
    for (const auto& run : places.m_runs) {
        if (run->count <= 0 || run->count > 2 * kRun || run->first == nullptr ||
            run->first->m_pRun != run.get()) {
            return false;
        }
        counted += run->count;
        runMarkers += run->loopMarkers;
    }
    return place == places.m_count && counted == place && runMarkers == markers && head->m_pPrev == nullptr;
}

}  // namespace mixer
