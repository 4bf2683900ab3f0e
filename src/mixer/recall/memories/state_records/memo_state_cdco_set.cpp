#include "mixer/recall/memories/state_records/memo_state_cdco_set.h"

#include <typeinfo>

namespace mixer {

CMemoStateCdco* CMemoStateCdcoSet::Find(std::uint16_t cdco) const
{
    const auto found = m_records.find(cdco);
    return found == m_records.end() ? nullptr : found->second.get();
}

CMemoStateCdco& CMemoStateCdcoSet::FindOrCreate(std::uint16_t cdco)
{
    std::unique_ptr<CMemoStateCdco>& record = m_records[cdco];
    if (record == nullptr) {
        record = std::make_unique<CMemoStateCdco>(_TCmdDestObj::FromWord(cdco));
    }
    return *record;
}

CMemoStateCdco& CMemoStateCdcoSet::SetCdco(_TCmdDestObj cdco)
{
    std::unique_ptr<CMemoStateCdco>& record = m_records[cdco.Word()];
    std::unique_ptr<CMemoStateCdco> fresh = CMemoStateCdco::Make(cdco);
    // A bank object's kind always starts afresh; any other record keeps what it has.
    if (record == nullptr || typeid(*fresh) != typeid(CMemoStateCdco)) {
        record = std::move(fresh);
    }
    record->m_cdco = cdco;
    return *record;
}

bool CMemoStateCdcoSet::Forward(FunctionRef<bool(CMemoStateCdco&)> visitor) const
{
    for (const auto& [key, record] : m_records) {
        if (!visitor(*record)) {
            return false;
        }
    }
    return true;
}

}  // namespace mixer
