// Moves a folder to or from a server as single files. TFTP cannot list a folder, so every set carries a
// listing, "contents.cnt". Folders end with their separator unless said otherwise. Make one on the stack for
// each operation.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "mixer/core/objects/object.h"

namespace mixer {

inline constexpr std::string_view kContentsFileName = "contents.cnt";

class CTFTPFileManager : public CObject
{
public:
    // A folder, and a folder with a file name, are shorter than this.
    static constexpr std::size_t FILENAME_LEN = 80;

    CTFTPFileManager();
    ~CTFTPFileManager() override;

    // A file that fails does not stop the others, but makes the result false.
    bool PutFiles(const std::string& localFolder, const std::string& server, const std::string& serverFolder);
    bool GetFiles(const std::string& server, const std::string& serverFolder, const std::string& localFolder);

    // Deletes the regular files of a folder, named without its separator: 0 or -1.
    int ClearDirectory(const std::string& folder);

    bool CreateContentsFile(const std::string& folder, std::string_view listingName);
    bool PutSingleFile(const std::string& name, const std::string& localFolder, const std::string& server,
                       const std::string& serverFolder);
    bool GetSingleFile(const std::string& name, const std::string& server, const std::string& serverFolder,
                       const std::string& localFolder);
    bool GetSingleFileNFS(const std::string& name, const std::string& serverFolder,
                          const std::string& localFolder);

    // The file that a line of a listing names; empty when it names none.
    static std::string ExtractFilename(std::string_view line);

    static int EnableNFS();
    static int DisableNFS();

    const char* GetName() const override { return "tftpmng"; }

    static inline int s_debugLevel = 0;
    static inline bool s_nfsEnabled = false;  // get through the mount of the server's application folders

private:
    static bool TransferListedFiles(std::string_view listing, const char* failureText,
                                    const std::function<bool(const std::string& name)>& transfer);

    std::string m_contentsFilename{kContentsFileName};
};

}  // namespace mixer
