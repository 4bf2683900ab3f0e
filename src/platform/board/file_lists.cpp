#include "platform/board/file_lists.h"

#include "platform/io/console.h"
#include "platform/io/directory.h"
#include "platform/io/stream.h"
#include "platform/kernel/lifecycle.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <zlib.h>

namespace os {

namespace {

constexpr std::uint32_t kSumMask = 0x7FFFFFFF;

bool Collect(const std::string& folder, const std::string& prefix, bool recursive,
             std::vector<ListedFile>& files)
{
    for (const std::string& name : listDirectory(folder.c_str())) {
        const std::string path = folder + "/" + name;
        FileStatus status{};
        if (os::stat(path.c_str(), &status) != OK) {
            return false;
        }
        if (!S_ISDIR(status.st_mode)) {
            files.push_back({prefix + name, status.st_size});
        } else if (recursive && !Collect(path, prefix + name + "/", true, files)) {
            return false;
        }
    }
    return true;
}

// A list cannot know its own size.
bool NamesTheListItself(std::string_view line)
{
    const std::size_t blank = line.find(' ');
    return line.substr(blank == std::string_view::npos ? 0 : blank + 1) == "filelist.dat";
}

}  // namespace

std::optional<std::vector<ListedFile>> listFiles(const char* folder, bool recursive)
{
    std::vector<ListedFile> files;
    if (!isDirectory(folder) || !Collect(folder, "", recursive, files)) {
        return std::nullopt;
    }
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return files;
}

STATUS dirList(int fd, const char* folder, bool longForm, bool recursive)
{
    const std::optional<std::vector<ListedFile>> files = listFiles(folder, recursive);
    if (!files) {
        return ERROR;
    }
    for (const ListedFile& file : *files) {
        const std::string size = longForm ? std::to_string(file.size) + " " : "";
        if (fdprintf(fd, "%s%s\n", size.c_str(), file.name.c_str()) < 0) {
            return ERROR;
        }
    }
    return OK;
}

int sysFileListChecksumGet(const char* listing)
{
    const std::optional<std::string> text = readFile(listing);
    if (!text) {
        return ERROR;
    }

    std::uint32_t sum = 0;
    for (std::string_view rest = *text; !rest.empty();) {
        const std::string_view line = rest.substr(0, rest.find_first_of("\r\n"));
        rest.remove_prefix(std::min(line.size() + 1, rest.size()));
        if (!NamesTheListItself(line)) {
            sum += static_cast<std::uint32_t>(
                crc32_z(0, reinterpret_cast<const Bytef*>(line.data()), line.size()));
        }
    }
    return static_cast<int>(sum & kSumMask);
}

int sysFilesumGet(const char* path)
{
    const std::optional<std::string> contents = readFile(path);
    if (!contents) {
        return ERROR;
    }
    std::uint32_t sum = 0;
    for (const char byte : *contents) {
        sum += static_cast<std::uint8_t>(byte);
    }
    return static_cast<int>(sum & kSumMask);
}

int sysCSGet(const char* path)
{
    int value = ERROR;
    if (const std::optional<std::string> text = readFile(path)) {
        std::from_chars(text->data(), text->data() + text->size(), value);
    }
    return value;
}

STATUS sysDirAttribSet(const char* folder, const char* attribute)
{
    constexpr mode_t kProtected = 0444;
    constexpr mode_t kWritable = 0644;

    const bool protect = std::strcmp(attribute, "+R") == 0;
    if (!protect && std::strcmp(attribute, "-R") != 0) {
        return failWith(EINVAL);
    }
    const std::optional<std::vector<ListedFile>> files = listFiles(folder, true);
    if (!files) {
        return ERROR;
    }

    const std::string hostFolder = rootPath(absolutePath(folder).substr(1));
    for (const ListedFile& file : *files) {
        const std::string path = hostFolder + "/" + file.name;
        if (::fchmodat(AT_FDCWD, path.c_str(), protect ? kProtected : kWritable, AT_SYMLINK_NOFOLLOW) != 0) {
            return ERROR;
        }
    }
    return OK;
}

}  // namespace os
