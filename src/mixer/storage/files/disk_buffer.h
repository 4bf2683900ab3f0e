// File operations on the mirror of a path. The memories keep their files on a main disk and on a second,
// faster one; the mirror of a path is the same path with its first folder replaced by a device's root.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace mixer {

class CDiskBuffer
{
public:
    enum Device : int
    {
        kDevice1,
        kDevice2
    };

    CDiskBuffer(std::string_view root1, std::string_view root2);

    // False, and the root alone, when the path has no first folder to replace.
    bool ReplaceDeviceName(Device device, std::string_view path, std::string& result) const;
    std::string GetDevFileName(Device device, std::string_view path) const;

    // Always 0; a failure is only logged.
    int MakeDir(Device device, const std::string& path) const;

    // These give 0 or -1, and act on the path's mirror on `device`.
    int ClearDirectory(Device device, const std::string& folder) const;
    int Delete(Device device, const std::string& path) const;
    int CopyFile(Device device, const std::string& path) const;
    int CopyDir(Device device, const std::string& folder, bool withSubFolders) const;

    // Falls back to copying the file at `newPath` when the mirror cannot be renamed.
    int RenameFile(Device device, const std::string& oldPath, const std::string& newPath) const;

    static int CopyFile(const std::string& source, const std::string& target);

    // Sub-folders are copied one level deep. A file that fails does not stop the others.
    static int CopyDir(const std::string& source, const std::string& target, bool withSubFolders);

    static inline int s_debugLevel = 0;

private:
    std::array<std::string, 2> m_roots;
};

// Copies a stream to its end: 0 or -1.
int CopyStreamsEx(int inputFd, int outputFd);

}  // namespace mixer
