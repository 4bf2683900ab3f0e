// The objects that belong to an application, as the [Resources] section of its file lists them.
#pragma once

#include "mixer/core/objects/cmd_dest_obj.h"

#include <cstdint>
#include <string>
#include <vector>

namespace mixer {

class CResourceTable
{
public:
    // The banks are listed as if they were the objects of this cd.
    static constexpr std::uint8_t kBanksCd = kAny;

    // Needs the video-object lock.
    void InitWithApplication(int application);
    // False when the table is full. A bank is entered as all the objects of its cd.
    bool Append(_TCmdDestObj cdCo);
    const std::vector<_TCmdDestObj>& Entries() const { return m_entries; }
    void Print() const;

    // "Key = 0-2,5" with the objects of one cd, over as many lines as it takes; empty if there are none.
    std::string GenerateResourceLines(const char* key, std::uint8_t cd) const;

private:
    std::vector<int> SortedCosOf(std::uint8_t cd) const;

    std::vector<_TCmdDestObj> m_entries;
};

}  // namespace mixer
