/*
 * Collects the objects of an application and writes those of one cd as numbers and ranges. The
 * table is filled from the data base or by Append; GenerateResourceLines then takes the sorted
 * numbers from SortedCosOf, folds neighbours into runs and wraps long lines.
 */
#include "mixer/application/files/resource_table.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/objects/data_base.h"
#include "platform/io/console.h"

#include <algorithm>

namespace mixer {
namespace {

// A line ends after the run that takes it to this length.
constexpr std::size_t kLineLength = 61;

}  // namespace

void CResourceTable::InitWithApplication(int application)
{
    m_entries.clear();
    for (const auto* entry : CDataBase::GetInstance()->GetApplicationTable(application)) {
        Append(entry->cmdDestObj);
    }
}

bool CResourceTable::Append(_TCmdDestObj cdCo)
{
    if (!ASSERT(m_entries.size() < E_MAX_VID_OBJECTS)) {
        return false;
    }
    m_entries.push_back(cdCo);
    return true;
}

void CResourceTable::Print() const
{
    os::printf("\nResource Table\n");
    os::printf("--------------\n");
    for (const _TCmdDestObj entry : m_entries) {
        os::printf("0x%2x    0x%2x\n", entry.cd, entry.co);
    }
}

std::vector<int> CResourceTable::SortedCosOf(std::uint8_t cd) const
{
    std::vector<int> cos;
    for (const _TCmdDestObj entry : m_entries) {
        // A bank is listed by its cd as the number under kBanksCd, and its own co plays no part.
        const _TCmdDestObj listed = entry.cd < kBankCount ? _TCmdDestObj{kBanksCd, entry.cd} : entry;
        if (listed.cd == cd) {
            cos.push_back(listed.co);
        }
    }
    std::ranges::sort(cos);
    return cos;
}

std::string CResourceTable::GenerateResourceLines(const char* key, std::uint8_t cd) const
{
    const std::vector<int> cos = SortedCosOf(cd);
    std::string text;
    std::string line = os::format("%s = ", key);
    for (auto first = cos.begin(); first != cos.end();) {
        // A run ends before the first step larger than one: 1,2,3,7 gives "1-3,7". Equal
        // neighbours are no gap, so a duplicate vanishes within its run.
        const auto gap = std::adjacent_find(first, cos.end(), [](int co, int next) { return next > co + 1; });
        const auto last = gap != cos.end() ? gap : cos.end() - 1;
        line += *first == *last ? os::format("%i", *first) : os::format("%i-%i", *first, *last);
        first = last + 1;
        if (first != cos.end()) {
            line += ',';
        }
        // The comma is already on the line when it wraps, so a continued line ends with one.
        // Without any numbers the loop is not entered and the key is not written either.
        if (first == cos.end() || line.size() >= kLineLength) {
            text += line + "\r\n";
            line = "   ";
        }
    }
    return text;
}

}  // namespace mixer
