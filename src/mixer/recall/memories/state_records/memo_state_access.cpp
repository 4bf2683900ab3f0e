/*
 * Keeps for each sequence its listed records and the mask bits granted to it. Listing and claiming
 * are separate steps: a claim notes its bits only when the record agrees, and a release clears the
 * records' bits, the list and the note together.
 */
#include "mixer/recall/memories/state_records/memo_state_access.h"

#include "mixer/recall/memories/state_records/memo_state_cdco.h"

namespace mixer {

CMemoStateAccessList& CMemoStateAccessList::Append(CMemoStateCdco* record)
{
    m_records.push_back(record);
    return *this;
}

bool CMemoStateAccessList::Claim(CMemoStateCdco& record, std::uint32_t mask)
{
    if (!record.Access(mask)) {
        return false;
    }
    m_claimed |= mask;
    return true;
}

CMemoStateAccessList& CMemoStateAccessList::RemoveLast(const CMemoStateCdco* record)
{
    if (!m_records.empty() && m_records.back() == record) {
        m_records.pop_back();
    }
    return *this;
}

CMemoStateAccessList& CMemoStateAccessList::Release(std::uint32_t mask)
{
    for (CMemoStateCdco* record : m_records) {
        record->Release(mask);
    }
    m_records.clear();
    m_claimed = 0;
    return *this;
}

CMemoStateAccessList& CMemoStateAccessList::FinishTransition(std::uint8_t done)
{
    for (CMemoStateCdco* record : m_records) {
        record->FinishTransition(done);
    }
    return *this;
}

CMemoStateAccess& CMemoStateAccess::operator-=(const CSequence* sequence)
{
    // The erase touches no record: access bits are given back by a Release made before it.
    m_lists.erase(sequence);
    return *this;
}

}  // namespace mixer
