// The application's version record, for the console, the error log, the state memory and the SNMP data.
#pragma once

#include <cstddef>

namespace mixer {

struct VersionRecord
{
    const char* version;       // part number, dot, build number
    const char* creationDate;  // as "Aug 28 2007, 16:19:11"
    const char* name;
    const char* format;  // takes name, version and creationDate
};

extern const VersionRecord kVersionRecord;

// Prints the record. Also a shell command, under this name and under the part number.
void SWVersion();

// Both cut the text to the buffer and always terminate it. The date is added only if all of it fits.
void GetShortSwVersion(char* buffer, std::size_t size);
void GetSwVersionDateTime(char* buffer, std::size_t size);

}  // namespace mixer
