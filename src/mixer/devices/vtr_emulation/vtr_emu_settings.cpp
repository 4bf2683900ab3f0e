/*
 * Keeps eight text entries in the environment record and serves them as numbers from a parsed
 * table. Init binds the record and parses it; reading the environment section parses it again.
 * Lookups go through Get, which reads the table and not the text, so a change to the record
 * reaches them once ParseEntries has run. Saving writes the texts, not the table.
 */
#include "mixer/devices/vtr_emulation/vtr_emu_settings.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/storage/ini/setting_text.h"
#include "mixer/storage/state/state_areas.h"
#include "platform/io/console.h"

namespace mixer {
namespace {

const TSettingList& EnvSettingList()
{
    static const auto list =
        TSettingList::Of<TEnvVtrEmuSettings>([](TSettingList& list, const TEnvVtrEmuSettings& env) {
            // "3,-1,-2,1,0,0" gives type 3, in every instance, a field correction of -2 and a play
            // delay of 1. The entries of zeros are free places, since Get refuses type 0.
            static constexpr std::array<const char*, kVtrEmuSettingCount> kDefaults{
                "1,-1,0,0,0,0", "2,-1,0,0,0,0", "3,-1,-2,1,0,0", "4,-1,2,2,4,3",
                "0,0,0,0,0,0",  "0,0,0,0,0,0",  "0,0,0,0,0,0",   "0,0,0,0,0,0"};
            for (int set = 0; set < kVtrEmuSettingCount; ++set) {
                list.AddSetting("Set" + std::to_string(set), env.sets[set], Text{kDefaults[set]});
            }
        });
    return list;
}

}  // namespace

bool CVtrEmuSettings::Init(_TCmdDestObj cdCo, CVideoState*)
{
    CVideoObject::Init(cdCo);
    ASSERT_TEXT(CEnvironmentState::GetInstance() != nullptr, "CEnvironmentState :: GetInstance () != NULL");
    const bool bound = BindState(m_pEnvironment, CEnvironmentState::GetInstance(), cdCo, "VtrEmuSettings");
    ASSERT_TEXT(bound, "m_pEnvironment != NULL");
    ParseEntries();
    return true;
}

void CVtrEmuSettings::InitEnvironmentSettings()
{
    ReadEnvironmentSection(GetName(), EnvSettingList(), *m_pEnvironment);
    ParseEntries();
}

int CVtrEmuSettings::SaveEnvironmentSettings(FILE* file)
{
    if (WriteEnvironmentSection(file, GetName(), EnvSettingList(), *m_pEnvironment) < 0) {
        DebugPrint("CVtrEmuSettings::SaveEnvironmentSettings()\n");
        return -1;
    }
    return 1;
}

void CVtrEmuSettings::ParseEntries()
{
    for (int set = 0; set < kVtrEmuSettingCount; ++set) {
        const auto& text = m_pEnvironment->sets[set];
        // A length byte, then at most 30 characters; a longer length is cut to the field.
        const std::size_t length = std::min<std::size_t>(static_cast<std::uint8_t>(text[0]), text.size() - 2);
        const std::string line(text.data() + 1, length);
        Entry entry{};
        const int read = std::sscanf(line.c_str(), "%d,%d,%d,%d,%d,%d", &entry[0], &entry[1], &entry[2],
                                     &entry[3], &entry[4], &entry[5]);
        // Fewer than six numbers void the whole entry: "3,-1,-2" reads three and leaves type 0,
        // which no lookup matches, so a partial line cannot pass off zeros as delays.
        m_table[set] = read == 6 ? entry : Entry{};
    }
}

bool CVtrEmuSettings::Get(int id, int idx, Column column, int& value) const
{
    if (id == 0) {
        return false;
    }
    const auto column_of = [](const Entry& entry, Column which) { return entry[static_cast<int>(which)]; };
    // Two passes make the order of the sets irrelevant between an exact instance and -1; within a
    // pass the lowest set wins. When neither finds an entry, value stays as the caller left it.
    for (const int wanted : {idx, -1}) {
        for (const Entry& entry : m_table) {
            if (column_of(entry, Column::Id) == id && column_of(entry, Column::Idx) == wanted) {
                value = column_of(entry, column);
                return true;
            }
        }
    }
    return false;
}

bool CVtrEmuSettings::OnShowState()
{
    for (int set = 0; set < kVtrEmuSettingCount; ++set) {
        const Entry& entry = m_table[set];
        os::printf(
            "\n setting %d: id %d, idx %d, field offset %d, play delay %d, rec on delay %d, rec off delay %d",
            set, entry[0], entry[1], entry[2], entry[3], entry[4], entry[5]);
    }
    os::printf("\n");
    return true;
}

}  // namespace mixer
