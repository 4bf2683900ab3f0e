/*
 * Numbers the elements of a linked list and records, for each kind of walk, at which positions it
 * would stop, so that a stop is found by searching sorted positions instead of stepping along the
 * list. Built or Build fills a record through Enter, which asks the elements what they stop;
 * FindPreserve and FindLookup turn the asking element into a position, let Nearest pick the
 * closest stop and turn that back into an element. Positions are fixed at construction, and an
 * element whose entries change must go through Refresh before the next question. After Release
 * both searches answer "not indexed".
 */
#include "mixer/recall/sequences/elements/walk_index.h"

#include "mixer/recall/sequences/elements/sequence_object.h"

#include <algorithm>
#include <iterator>

namespace mixer {

CWalkIndex::CWalkIndex(CSequenceObject* element, const std::function<void()>& each)
{
    CSequenceObject* head = element;
    // Any element of the list may be handed in, so the walk first backs up to the head; position 0
    // is then the head and positions grow towards the tail.
    while (head != nullptr && head->GetPreviousObject(0) != nullptr) {
        head = head->GetPreviousObject(0);
    }
    for (CSequenceObject* at = head; at != nullptr; at = at->GetNextObject(0)) {
        m_position.emplace(at, static_cast<int>(m_elements.size()));
        m_elements.push_back(at);
        if (each) {
            each();
        }
    }
    // A null element leaves the index empty, and front() and back() must not be called on an empty
    // vector.
    if (!m_elements.empty()) {
        // A nested list's ends lead into the list around it.
        m_leavesAtHead = m_elements.front()->GetPreviousObject(1) != nullptr;
        m_leavesAtTail = m_elements.back()->GetNextObject(1) != nullptr;
    }
}

// A purge asks only where the preserve walks end, a copy mostly where the lookups do: each map is made when
// it is first asked for, from what the elements hold then, and kept up to date from there on.
const CWalkIndex::Stops& CWalkIndex::Built(EWalk walk) const
{
    Stops& stops = m_stops[walk];
    if (!stops.built) {
        stops.built = true;
        // Enter writes to the slot of its position, so all slots have to exist before the first
        // call.
        stops.at.resize(m_elements.size());
        for (int position = 0; position < static_cast<int>(m_elements.size()); ++position) {
            Enter(walk, position);
        }
    }
    return stops;
}

void CWalkIndex::Build(EWalk walk, const std::function<void(int objects)>& step) const
{
    Stops& stops = m_stops[walk];
    if (stops.built) {
        return;
    }
    stops.at.resize(m_elements.size());
    for (int position = 0; position < static_cast<int>(m_elements.size()); ++position) {
        Enter(walk, position);
        // An element that passes walks on, or stops every one of them, has no objects listed here,
        // so the step then gets 0.
        step(static_cast<int>(stops.at[static_cast<std::size_t>(position)].size()));
    }
    stops.built = true;
}

// Entries are taken out singly just so that the caller can pause between them. The memory itself
// goes back when the monotonic resource is destroyed, since its deallocate does nothing.
void CWalkIndex::Release(const std::function<void()>& each)
{
    for (Stops& stops : m_stops) {
        for (auto& entry : stops.some) {
            std::pmr::set<int>& positions = entry.second;
            while (!positions.empty()) {
                positions.erase(positions.begin());
                each();
            }
        }
        stops.some.clear();
        while (!stops.at.empty()) {
            stops.at.pop_back();
            each();
        }
        stops.all = {};
        stops.built = false;
    }
    while (!m_position.empty()) {
        m_position.erase(m_position.begin());
        each();
    }
    m_elements = {};
}

void CWalkIndex::Enter(EWalk walk, int position) const
{
    Stops& stops = m_stops[walk];
    const CSequenceObject& element = *m_elements[static_cast<std::size_t>(position)];
    std::vector<_TCmdDestObj> cdcos;
    const CSequenceObject::EWalkStop stop =
        walk == PRESERVE ? element.PreserveStop(cdcos) : element.LookupStop(cdcos);
    switch (stop) {
    case CSequenceObject::EWalkStop::PASS:
        break;
    case CSequenceObject::EWalkStop::ALL:
        // Positions come in ascending order, and an element that stops every walk keeps doing so.
        if (stops.all.empty() || stops.all.back() < position) {
            stops.all.push_back(position);
        }
        break;
    case CSequenceObject::EWalkStop::SOME:
        for (const _TCmdDestObj cdco : cdcos) {
            // The two containers mirror each other: `some` answers where an object stops, `at`
            // tells Refresh which sets hold this position. An object listed twice by its element
            // is in the set once, and erasing it a second time does no harm.
            stops.some[cdco.Word()].insert(position);
            stops.at[static_cast<std::size_t>(position)].push_back(cdco.Word());
        }
        break;
    }
}

int CWalkIndex::PositionOf(const CSequenceObject* element) const
{
    const auto found = m_position.find(element);
    return found == m_position.end() ? -1 : found->second;
}

int CWalkIndex::Nearest(const Stops& stops, int start, _TCmdDestObj cdco, EPlayDirection direction,
                        bool* all) const
{
    const auto some = stops.some.find(cdco.Word());
    int nearestSome = -1;
    int nearestAll = -1;
    if (direction == PLAY_FORWARD) {
        // Forward wants the largest position not above start, so it takes the one before
        // upper_bound. With stops at 2, 5 and 9 and start 7, that is 5; in reverse, lower_bound
        // gives 9. A stop at start itself counts in both directions.
        if (some != stops.some.end()) {
            const auto at = some->second.upper_bound(start);
            if (at != some->second.begin()) {
                nearestSome = *std::prev(at);
            }
        }
        const auto at = std::upper_bound(stops.all.begin(), stops.all.end(), start);
        if (at != stops.all.begin()) {
            nearestAll = *std::prev(at);
        }
    } else {
        if (some != stops.some.end()) {
            const auto at = some->second.lower_bound(start);
            if (at != some->second.end()) {
                nearestSome = *at;
            }
        }
        const auto at = std::lower_bound(stops.all.begin(), stops.all.end(), start);
        if (at != stops.all.end()) {
            nearestAll = *at;
        }
    }
    // With -1 for "none", the larger value is the one that exists, or -1 if neither does.
    if (nearestSome < 0 || nearestAll < 0) {
        const int nearest = std::max(nearestSome, nearestAll);
        if (all != nullptr) {
            *all = nearest >= 0 && nearest == nearestAll;
        }
        return nearest;
    }
    // On a tie the element that stops every walk wins, so that FindLookup gives the question back
    // to the step-by-step walk.
    const bool allFirst = direction == PLAY_FORWARD ? nearestAll >= nearestSome : nearestAll <= nearestSome;
    if (all != nullptr) {
        *all = allFirst;
    }
    return allFirst ? nearestAll : nearestSome;
}

CWalkIndex::Stop CWalkIndex::FindPreserve(const CSequenceObject& from, _TCmdDestObj cdco,
                                          EPlayDirection direction, const CSequenceObject* origin) const
{
    const int start = PositionOf(&from);
    if (start < 0) {
        return {};
    }
    int nearest = Nearest(Built(PRESERVE), start, cdco, direction);
    // The walk also ends where it comes back to its origin.
    const int end = PositionOf(origin);
    // The origin counts only if it lies between start and the stop found. Forward from 7 with a
    // stop at 3, an origin at 5 ends the walk at 5, while one at 2 or 8 changes nothing. An origin
    // outside this list has position -1 and is ignored.
    const bool ahead = direction == PLAY_FORWARD ? end <= start && end > nearest
                                                 : end >= start && (nearest < 0 || end < nearest);
    if (end >= 0 && ahead) {
        nearest = end;
    }
    return {true, nearest < 0 ? nullptr : m_elements[static_cast<std::size_t>(nearest)]};
}

CWalkIndex::Stop CWalkIndex::FindLookup(const CSequenceObject& from, _TCmdDestObj cdco,
                                        EPlayDirection direction) const
{
    const int position = PositionOf(&from);
    if (position < 0) {
        return {};
    }
    // The asking element is left out, so the search begins at its neighbour: position 4 starts at
    // 3 forward and at 5 in reverse.
    const int start = direction == PLAY_FORWARD ? position - 1 : position + 1;
    if (start < 0 || start >= static_cast<int>(m_elements.size())) {
        return {true, nullptr};
    }
    bool all = false;
    const int nearest = Nearest(Built(LOOKUP), start, cdco, direction, &all);
    // Without a stop in a nested list, the step-by-step lookup could go on in the surrounding
    // list, which has no positions here, so a null answer would be wrong.
    if (all || (nearest < 0 && (direction == PLAY_FORWARD ? m_leavesAtHead : m_leavesAtTail))) {
        return {};
    }
    return {true, nearest < 0 ? nullptr : m_elements[static_cast<std::size_t>(nearest)]};
}

void CWalkIndex::Refresh(const CSequenceObject& element)
{
    const int position = PositionOf(&element);
    if (position < 0) {
        return;
    }
    for (const EWalk walk : {PRESERVE, LOOKUP}) {
        Stops& stops = m_stops[walk];
        // A map not made yet needs no update: it will read what the element holds when it is
        // built.
        if (!stops.built) {
            continue;
        }
        std::pmr::vector<std::uint16_t>& entered = stops.at[static_cast<std::size_t>(position)];
        // The old objects are taken from the slot and not from the element, which no longer knows
        // what it held before the change.
        for (const std::uint16_t word : entered) {
            const auto some = stops.some.find(word);
            if (some != stops.some.end()) {
                some->second.erase(position);
            }
        }
        entered.clear();
        Enter(walk, position);
    }
}

}  // namespace mixer
