// Converts between the members of a settings record and the lines of its section in the environment file.
// Most objects need only ReadEnvironmentSection and WriteEnvironmentSection.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "mixer/base/bytes.h"
#include "mixer/base/le.h"
#include "mixer/core/objects/setting_list.h"

namespace mixer {

// With MultiLine::Yes a text member may hold CR and LF; it is written in quotes, with those two escaped.
enum class MultiLine
{
    No,
    Yes
};

// Stores `text` in the member that `setting` describes. A text that does not fit the setting gives the
// default.
void SetStructElementWithSettingEx(std::span<std::uint8_t> record, const TSetting& setting,
                                   std::string_view text, MultiLine multiLine);

// Writes the line "key=value": 0, or -1 when the file does not take it.
int WriteStructElementToFileEx(ByteSpan record, const TSetting& setting, std::FILE* file,
                               MultiLine multiLine);

// The value as it stands behind the "=".
std::string FormatStructElement(ByteSpan record, const TSetting& setting,
                                MultiLine multiLine = MultiLine::No);

// Sets every member of the list from the section, or to its default.
void ReadEnvironmentSection(std::string_view section, const TSettingList& settings,
                            std::span<std::uint8_t> record, MultiLine multiLine = MultiLine::No);

// Writes "[section]" and a line for each setting. Gives the number of settings, or -1 after a write error.
int WriteEnvironmentSection(std::FILE* file, std::string_view section, const TSettingList& settings,
                            ByteSpan record, MultiLine multiLine = MultiLine::No);

// The same for a record as such.

template <Record R>
void SetStructElementWithSetting(R& record, const TSetting& setting, std::string_view text)
{
    SetStructElementWithSettingEx(WritableBytesOf(record), setting, text, MultiLine::No);
}

template <Record R>
int WriteStructElementToFile(const R& record, const TSetting& setting, std::FILE* file)
{
    return WriteStructElementToFileEx(BytesOf(record), setting, file, MultiLine::No);
}

template <Record R>
void ReadEnvironmentSection(std::string_view section, const TSettingList& settings, R& record,
                            MultiLine multiLine = MultiLine::No)
{
    ReadEnvironmentSection(section, settings, WritableBytesOf(record), multiLine);
}

template <Record R>
int WriteEnvironmentSection(std::FILE* file, std::string_view section, const TSettingList& settings,
                            const R& record, MultiLine multiLine = MultiLine::No)
{
    return WriteEnvironmentSection(file, section, settings, BytesOf(record), multiLine);
}

}  // namespace mixer
