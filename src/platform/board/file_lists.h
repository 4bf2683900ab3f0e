// Listings and sums by which an installation is verified.
#pragma once

#include "platform/kernel/status.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace os {

struct ListedFile
{
    std::string name;  // relative to the listed folder
    std::int64_t size = 0;
};

// The files of a folder, sorted by name; nothing when it cannot be read.
std::optional<std::vector<ListedFile>> listFiles(const char* folder, bool recursive);

// Writes a line for each of those files: its name, after its size and a blank in the long form.
STATUS dirList(int fd, const char* folder, bool longForm, bool recursive);

// The checksum of such a listing, or ERROR. The order of the lines, their ends and the line of
// "filelist.dat" itself do not count.
int sysFileListChecksumGet(const char* listing);

// The sum of a file's bytes in 31 bits, or ERROR.
int sysFilesumGet(const char* path);

// The decimal number in a checksum file, or ERROR.
int sysCSGet(const char* path);

// "+R" write-protects the files below a folder, "-R" lifts that.
STATUS sysDirAttribSet(const char* folder, const char* attribute);

}  // namespace os
