#include "mixer/base/logging/version.h"

#include "platform/io/console.h"
#include "platform/shell/command.h"

#include <cstdio>
#include <cstring>

namespace mixer {

const VersionRecord kVersionRecord{
    .version = "RB5513.692",
    .creationDate = __DATE__ ", " __TIME__,
    .name = "MERLO_SD_MAINFRAME",
    .format = "\n%s application '%s' created %s\n",
};

void SWVersion()
{
    os::printf(kVersionRecord.format, kVersionRecord.name, kVersionRecord.version,
               kVersionRecord.creationDate);
}
SHELL_COMMAND(SWVersion, "print the application's name, version and build date");
SHELL_COMMAND_AS("RB5513", &SWVersion, "the same as SWVersion");

void GetShortSwVersion(char* buffer, std::size_t size)
{
    std::snprintf(buffer, size, "%s", kVersionRecord.version);
}

void GetSwVersionDateTime(char* buffer, std::size_t size)
{
    const std::string text = os::format("%s, %s", kVersionRecord.version, kVersionRecord.creationDate);
    std::snprintf(buffer, size, "%s", text.size() < size ? text.c_str() : kVersionRecord.version);
}

}  // namespace mixer
