#include "mixer/storage/files/folder.h"

#include "mixer/base/logging/error_box.h"
#include "platform/io/directory.h"

namespace mixer {
namespace {

FolderEntry Examine(const std::string& folder, const std::string& name)
{
    os::FileStatus status{};
    if (os::stat(JoinPath(folder, name).c_str(), &status) == os::ERROR) {
        return {name, FolderEntry::Kind::StatusUnreadable};
    }
    FolderEntry entry{name, FolderEntry::Kind::Other, static_cast<std::uint32_t>(status.st_mtime)};
    if (S_ISREG(status.st_mode)) {
        entry.kind = FolderEntry::Kind::File;
    } else if (S_ISDIR(status.st_mode)) {
        entry.kind = FolderEntry::Kind::Folder;
    }
    return entry;
}

}  // namespace

std::string JoinPath(const std::string& folder, const std::string& name)
{
    return folder.ends_with('/') ? folder + name : folder + '/' + name;
}

std::optional<std::vector<FolderEntry>> ListFolder(const std::string& folder)
{
    os::DIR* const directory = os::opendir(folder.c_str());
    if (directory == nullptr) {
        return std::nullopt;
    }
    std::vector<FolderEntry> entries;
    while (const os::dirent* const entry = os::readdir(directory)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            entries.push_back(Examine(folder, name));
        }
    }
    os::closedir(directory);
    return entries;
}

int ClearFolder(const std::string& folder, const ClearFolderTexts& texts)
{
    const auto entries = ListFolder(folder);
    if (!entries) {
        return -1;
    }
    bool cleared = true;
    for (const FolderEntry& entry : *entries) {
        if (entry.kind == FolderEntry::Kind::StatusUnreadable) {
            SYSTEM_ERROR("%s", texts.statusUnreadable);
            cleared = false;
        } else if (entry.kind == FolderEntry::Kind::File &&
                   os::remove(JoinPath(folder, entry.name).c_str()) == os::ERROR) {
            SYSTEM_ERROR("%s", texts.notDeleted);
            cleared = false;
        }
    }
    if (!cleared) {
        SYSTEM_ERROR("%s", texts.summary);
    }
    return cleared ? 0 : -1;
}

}  // namespace mixer
