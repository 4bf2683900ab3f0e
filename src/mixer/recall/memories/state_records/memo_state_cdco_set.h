// All records of the memory state buffer, one per cd/co, in the order of their 16-bit key (co first, then
// cd). The set owns its records. A lookup that may create a record, one that never does, and a walk in key
// order that the visitor can stop. Under the video lock.
#pragma once

#include "mixer/base/function_ref.h"
#include "mixer/recall/memories/state_records/memo_state_cdco.h"

#include <map>
#include <memory>
#include <vector>

namespace mixer {

class CMemoStateCdcoSet
{
public:
    // Null when there is none.
    CMemoStateCdco* operator[](std::uint16_t cdco) const { return Find(cdco); }
    CMemoStateCdco* Find(std::uint16_t cdco) const;
    // Creates a plain record when there is none.
    CMemoStateCdco& operator[](std::uint16_t cdco) { return FindOrCreate(cdco); }
    CMemoStateCdco& FindOrCreate(std::uint16_t cdco);
    // The record of `cdco`, made of the kind that its object needs; a record of another kind is replaced by a
    // fresh one in its place. The caller goes on with the record given back.
    CMemoStateCdco& SetCdco(_TCmdDestObj cdco);
    // In key order; stops when the visitor answers false. True when the walk reached the end.
    bool Forward(FunctionRef<bool(CMemoStateCdco&)> visitor) const;
    void Cleanup();
    int Count() const { return static_cast<int>(m_records.size()); }

private:
    std::map<std::uint16_t, std::unique_ptr<CMemoStateCdco>> m_records;
    // The record of every key, or null: a recall looks up each object of the bank.
    std::vector<CMemoStateCdco*> m_index = std::vector<CMemoStateCdco*>(std::size_t{1} << 16);
};

}  // namespace mixer
