#include "mixer/storage/transfer/tftp_file_manager.h"

#include <algorithm>
#include <cctype>

#include "mixer/base/logging/error_box.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/storage/files/folder.h"
#include "mixer/storage/transfer/tftp_copy.h"
#include "platform/io/console.h"
#include "platform/io/directory.h"
#include "platform/io/stream.h"
#include "platform/shell/command.h"

namespace mixer {
namespace {

constexpr int kRetryDelayTicks = 3;
constexpr int kRetries = 3;
constexpr std::string_view kNfsMount = "/appli_sp";
constexpr const char* kDefaultTestServer = "127.0.0.1";

constexpr ClearFolderTexts kClearTexts{"can not read file status\n", "can not delete file\n",
                                       "readdir error\n"};

bool FitsPath(const std::string& path)
{
    return ASSERT(path.size() < CTFTPFileManager::FILENAME_LEN);
}

void ReportOpenError(const std::string& path)
{
    SYSTEM_ERROR("open error\n");
    ERROR_LOG("can not open '%s'\n", path.c_str());
}

// The mount stands for the server's folder "appli". A folder outside it is taken as relative to the mount.
std::string NfsPathOf(std::string_view serverFolder, const std::string& name)
{
    constexpr std::string_view kRoot = "appli";
    const std::size_t root = std::min(serverFolder.find(kRoot), serverFolder.find("Appli"));
    std::string path(kNfsMount);
    if (root != std::string_view::npos) {
        path += serverFolder.substr(root + kRoot.size());
    } else {
        path.append("/").append(serverFolder);
    }
    std::ranges::replace(path, '\\', '/');
    return path + name;
}

bool CopyThroughNfs(const std::string& source, const std::string& target, int targetFd)
{
    const os::UniqueFd input(os::open(source.c_str(), O_RDONLY));
    if (!input) {
        os::printf("*** Open error (from) %s\n", source.c_str());
        return false;
    }
    // The loading task may be more urgent than a holder of the video lock that it put aside, and a mounted
    // drive may end each block at once: that holder finishes before each block, so that the field behind it
    // does not wait for the whole file.
    if (os::copyStreams(input.Get(), targetFd, LetVideoLockHolderFinish) == os::ERROR) {
        os::printf("*** Copy from %s to %s fails\n", source.c_str(), target.c_str());
        return false;
    }
    return true;
}

// Closes a fetched file, and removes it unless it is whole.
bool KeepIfComplete(os::UniqueFd& file, const std::string& path, bool transferred)
{
    const bool complete = file.Close() == os::OK && transferred;
    if (!complete) {
        os::remove(path.c_str());
    }
    return complete;
}

int TFTPFileManagerHelp()
{
    os::printf("TFTPFileManagerHelp          - Print this text\n");
    os::printf("TFTPFileManagerDebug[level]  - Print debug output\n");
    return 0;
}

int TFTPFileManagerDebug(int level)
{
    CTFTPFileManager::s_debugLevel = level;
    return 0;
}

int TFTPFileManagerTest(const char* server)
{
    const std::string host = server != nullptr ? server : kDefaultTestServer;
    CTFTPFileManager manager;
    os::mkdir("/ramdisk/test");
    const bool put = manager.PutFiles("/ramdisk/", host, "c:\\xxx\\");
    return put && manager.GetFiles(host, "c:\\xxx\\", "/ramdisk/test/") ? 0 : -1;
}

}  // namespace

SHELL_COMMAND(TFTPFileManagerHelp, "list the commands of the TFTP file sets");
SHELL_COMMAND(TFTPFileManagerDebug, "level  trace the TFTP file sets");
SHELL_COMMAND(TFTPFileManagerTest,
              "[\"server\"]  put /ramdisk/ to a server and get it back into /ramdisk/test/");
SHELL_COMMAND_AS("EnableNFS", &CTFTPFileManager::EnableNFS, "get file sets through /appli_sp");
SHELL_COMMAND_AS("DisableNFS", &CTFTPFileManager::DisableNFS, "get file sets by TFTP");

CTFTPFileManager::CTFTPFileManager()
{
    if (s_debugLevel > 0) {
        os::printf(" CTFTPFileManager :: CTFTPFileManager()\n");
    }
}

CTFTPFileManager::~CTFTPFileManager()
{
    if (s_debugLevel > 0) {
        os::printf(" CTFTPFileManager :: ~CTFTPFileManager()\n");
    }
}

int CTFTPFileManager::EnableNFS()
{
    s_nfsEnabled = true;
    return 0;
}

int CTFTPFileManager::DisableNFS()
{
    s_nfsEnabled = false;
    return 0;
}

bool CTFTPFileManager::PutFiles(const std::string& localFolder, const std::string& server,
                                const std::string& serverFolder)
{
    const auto put = [&](const std::string& name) {
        return PutSingleFile(name, localFolder, server, serverFolder);
    };
    if (!CreateContentsFile(localFolder, m_contentsFilename)) {
        SYSTEM_ERROR("create contents file fails\n");
        return false;
    }
    if (!put(m_contentsFilename)) {
        SYSTEM_ERROR("tftp put error\n");
        return false;
    }
    const auto listing = os::readFile((localFolder + m_contentsFilename).c_str());
    if (!listing) {
        SYSTEM_ERROR("open error\n");
        return false;
    }
    return TransferListedFiles(*listing, "tftp put error\n", put);
}

bool CTFTPFileManager::GetFiles(const std::string& server, const std::string& serverFolder,
                                const std::string& localFolder)
{
    const auto get = [&](const std::string& name) {
        return GetSingleFile(name, server, serverFolder, localFolder);
    };
    if (!get(m_contentsFilename)) {
        SYSTEM_ERROR("tftp get contents file error\n");
        return false;
    }
    const auto listing = os::readFile((localFolder + m_contentsFilename).c_str());
    if (!listing) {
        SYSTEM_ERROR("open contents file error\n");
        return false;
    }
    return TransferListedFiles(*listing, "tftp get error\n", get);
}

bool CTFTPFileManager::TransferListedFiles(std::string_view listing, const char* failureText,
                                           const std::function<bool(const std::string& name)>& transfer)
{
    bool allMoved = true;
    while (!listing.empty()) {
        const std::string_view line = listing.substr(0, listing.find('\n'));
        listing.remove_prefix(std::min(line.size() + 1, listing.size()));
        const std::string name = ExtractFilename(line);
        if (!name.empty() && !transfer(name)) {
            SYSTEM_ERROR("%s", failureText);
            allMoved = false;
        }
    }
    return allMoved;
}

std::string CTFTPFileManager::ExtractFilename(std::string_view line)
{
    const auto inName = [](unsigned char c) { return std::isalnum(c) != 0 || c == '_' || c == '.'; };
    line = line.substr(0, line.find_last_not_of("\r\n \t") + 1);
    const std::string name(std::find_if_not(line.rbegin(), line.rend(), inName).base(), line.end());
    if (name.size() >= FILENAME_LEN) {
        SYSTEM_ERROR("buffer overflow\n");
        return {};
    }
    return name == "." || name == ".." ? std::string() : name;
}

bool CTFTPFileManager::CreateContentsFile(const std::string& folder, std::string_view listingName)
{
    const std::string path = folder + std::string(listingName);
    const auto entries = FitsPath(path) ? ListFolder(folder) : std::nullopt;
    if (!entries) {
        return false;
    }
    os::UniqueFile file(os::fopen(path.c_str(), "w+"));
    if (file == nullptr) {
        SYSTEM_ERROR("can not open contents file\n");
        return false;
    }

    bool complete = true;
    std::string listing;
    for (const FolderEntry& entry : *entries) {
        if (entry.kind == FolderEntry::Kind::StatusUnreadable) {
            SYSTEM_ERROR("%s", kClearTexts.statusUnreadable);
            complete = false;
        } else if (entry.kind == FolderEntry::Kind::File && entry.name != listingName) {
            listing += entry.name + "\r\n";
        }
    }
    if (os::fputs(listing.empty() ? "\r\n" : listing.c_str(), file.get()) < 0 ||
        os::fclose(file.release()) != 0) {
        SYSTEM_ERROR("can not write entry name\n");
        return false;
    }
    return complete;
}

bool CTFTPFileManager::PutSingleFile(const std::string& name, const std::string& localFolder,
                                     const std::string& server, const std::string& serverFolder)
{
    const std::string path = localFolder + name;
    if (!FitsPath(path) || !FitsPath(serverFolder + name)) {
        return false;
    }
    const os::UniqueFd file(os::open(path.c_str(), O_RDONLY));
    if (!file) {
        ReportOpenError(path);
        return false;
    }
    return appTFTPCopy(server, 0, serverFolder + name, "put", "binary", file.Get(), kRetryDelayTicks,
                       kRetries) == 0;
}

bool CTFTPFileManager::GetSingleFile(const std::string& name, const std::string& server,
                                     const std::string& serverFolder, const std::string& localFolder)
{
    const std::string path = localFolder + name;
    if (!FitsPath(path) || !FitsPath(serverFolder + name)) {
        return false;
    }
    if (s_nfsEnabled) {
        return GetSingleFileNFS(name, serverFolder, localFolder);
    }
    os::UniqueFd file(os::open(path.c_str(), O_WRONLY | O_CREAT));
    if (!file) {
        ReportOpenError(path);
        return false;
    }
    const bool transferred = appTFTPCopy(server, 0, serverFolder + name, "get", "binary", file.Get(),
                                         kRetryDelayTicks, kRetries) == 0;
    if (!transferred) {
        SYSTEM_ERROR("tftp error\n");
    }
    return KeepIfComplete(file, path, transferred);
}

bool CTFTPFileManager::GetSingleFileNFS(const std::string& name, const std::string& serverFolder,
                                        const std::string& localFolder)
{
    const std::string path = localFolder + name;
    os::UniqueFd file(os::open(path.c_str(), O_WRONLY | O_CREAT));
    if (!file) {
        os::printf("*** Open error (to) %s\n", path.c_str());
        return false;
    }
    return KeepIfComplete(file, path, CopyThroughNfs(NfsPathOf(serverFolder, name), path, file.Get()));
}

int CTFTPFileManager::ClearDirectory(const std::string& folder)
{
    return FitsPath(folder) ? ClearFolder(folder, kClearTexts) : -1;
}

}  // namespace mixer
