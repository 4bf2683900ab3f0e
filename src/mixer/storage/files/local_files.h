// Small tools over the platform's file calls, for code that works on whole files and folders.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mixer/base/bytes.h"

namespace mixer {

// An open descriptor that closes itself.
class ScopedFile
{
public:
    enum class Access {
        Read,
        Write,    // the file or device exists
        Replace,  // created, or emptied
    };

    ScopedFile() = default;
    ScopedFile(const std::string& path, Access access);
    ScopedFile(ScopedFile&& other) noexcept;
    ScopedFile& operator=(ScopedFile&& other) noexcept;
    ~ScopedFile() { Close(); }

    bool IsOpen() const { return m_fd >= 0; }
    int Descriptor() const { return m_fd; }

    // The number of bytes between here and the end, if the file can tell.
    std::optional<int> UnreadBytes() const;

    // Nothing after a read error.
    std::optional<std::string> ReadToEnd();
    bool Write(ByteSpan bytes);

    // False when the close failed, which is how a device says that it refused the file.
    bool Close();

private:
    int m_fd = -1;
};

inline ByteSpan BytesOfText(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::optional<std::string> ReadWholeFile(const std::string& path);
bool WriteWholeFile(const std::string& path, std::string_view content);

struct FolderEntry
{
    enum class Kind { File, Folder, Other, StatusUnreadable };

    std::string name;
    Kind kind = Kind::Other;
    std::uint32_t modificationTime = 0;
};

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
