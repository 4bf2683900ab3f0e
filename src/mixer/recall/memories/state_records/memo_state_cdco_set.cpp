/*
 * Keeps an owning map and a flat index of raw pointers in step: creation, replacement and clearing
 * write both, so Find is one array read.
 */
#include "mixer/recall/memories/state_records/memo_state_cdco_set.h"

#include <typeinfo>

namespace mixer {

CMemoStateCdco* CMemoStateCdcoSet::Find(std::uint16_t cdco) const
{
    return m_index[cdco];
}

CMemoStateCdco& CMemoStateCdcoSet::FindOrCreate(std::uint16_t cdco)
{
    // A new key gets an empty slot here, which must be filled because Forward dereferences each
    // record unchecked.
    std::unique_ptr<CMemoStateCdco>& record = m_records[cdco];
    if (record == nullptr) {
        record = std::make_unique<CMemoStateCdco>(_TCmdDestObj::FromWord(cdco));
        m_index[cdco] = record.get();
    }
    return *record;
}

CMemoStateCdco& CMemoStateCdcoSet::SetCdco(_TCmdDestObj cdco)
{
    std::unique_ptr<CMemoStateCdco>& record = m_records[cdco.Word()];
    // Built even when a record exists, since its dynamic type tells which kind the address needs.
    std::unique_ptr<CMemoStateCdco> fresh = CMemoStateCdco::Make(cdco);
    // A bank object's kind always starts afresh; any other record keeps what it has.
    if (record == nullptr || typeid(*fresh) != typeid(CMemoStateCdco)) {
        record = std::move(fresh);
    }
    record->m_cdco = cdco;
    // A replacement destroyed the record that this entry pointed to.
    m_index[cdco.Word()] = record.get();
    return *record;
}

void CMemoStateCdcoSet::Cleanup()
{
    // Runs before the clear, which would lose the keys.
    for (const auto& [key, record] : m_records) {
        m_index[key] = nullptr;
    }
    m_records.clear();
}

bool CMemoStateCdcoSet::Forward(FunctionRef<bool(CMemoStateCdco&)> visitor) const
{
    // The visitor must not call Cleanup, which would invalidate this walk.
    for (const auto& [key, record] : m_records) {
        if (!visitor(*record)) {
            return false;
        }
    }
    return true;
}

}  // namespace mixer
