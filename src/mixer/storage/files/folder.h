// Listing and emptying a folder, for the archives, the file sets and the disk buffer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mixer {

struct FolderEntry
{
    enum class Kind
    {
        File,
        Folder,
        Other,
        StatusUnreadable
    };

    std::string name;
    Kind kind = Kind::Other;
    std::uint32_t modificationTime = 0;
};

std::string JoinPath(const std::string& folder, const std::string& name);

// The entries in directory order, without "." and "..". Nothing when the folder cannot be opened.
std::optional<std::vector<FolderEntry>> ListFolder(const std::string& folder);

// What the error log is told when a folder cannot be emptied.
struct ClearFolderTexts
{
    const char* statusUnreadable = "";
    const char* notDeleted = "";
    const char* summary = "";
};

// Removes the regular files of a folder and leaves its sub-folders. 0, or -1 when the folder cannot be opened
// or anything is left.
int ClearFolder(const std::string& folder, const ClearFolderTexts& texts);

}  // namespace mixer
