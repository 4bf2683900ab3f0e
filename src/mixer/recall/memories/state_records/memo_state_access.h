// Which video objects each playing sequence holds. One sequence at a time may move an object: a recall
// claims the objects that its keyframe touches (the record's access bits), the sequence's list remembers
// them, a dissolve moves only those, and the release gives them back. A refused claim is told to the
// sequence's player. Lists are kept by sequence; nothing here owns a record. Under the video lock.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace mixer {

class CMemoStateCdco;
class CSeqDataframe;
class CSequence;

class CMemoStateAccessList
{
public:
    CMemoStateAccessList& Append(CMemoStateCdco* record);
    // Asks the record for the bits of `mask` and notes what was granted. A trackframe or a capture puts
    // records in the list without a claim, so the list alone does not tell what this sequence holds.
    bool Claim(CMemoStateCdco& record, std::uint32_t mask);
    // The bits granted to this list since its last release.
    std::uint32_t Claimed() const { return m_claimed; }
    // Takes out the record appended last, if it is that one.
    CMemoStateAccessList& RemoveLast(const CMemoStateCdco* record);
    // Every record gives up the bits of `mask`; the list is emptied and holds no claim any more.
    CMemoStateAccessList& Release(std::uint32_t mask);
    // Every record is told that the transition ended; the list stays.
    CMemoStateAccessList& FinishTransition(std::uint8_t done);
    const std::vector<CMemoStateCdco*>& Records() const { return m_records; }
    bool Empty() const { return m_records.empty(); }

    // The trackframe of the sequence's last recall, or null.
    const CSeqDataframe* m_pTrackDataframe = nullptr;

private:
    std::vector<CMemoStateCdco*> m_records;
    std::uint32_t m_claimed = 0;
};

class CMemoStateAccess
{
public:
    // Made on first use.
    CMemoStateAccessList& operator[](const CSequence* sequence) { return m_lists[sequence]; }
    bool Has(const CSequence* sequence) const { return m_lists.contains(sequence); }
    CMemoStateAccess& operator-=(const CSequence* sequence);
    int Count() const { return static_cast<int>(m_lists.size()); }

private:
    // By the sequence itself: lists of two sequences never share an entry.
    std::map<const CSequence*, CMemoStateAccessList> m_lists;
};

}  // namespace mixer
