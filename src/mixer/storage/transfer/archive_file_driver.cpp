#include "mixer/storage/transfer/archive_file_driver.h"

#include <charconv>

#include "mixer/storage/files/object_file.h"
#include "mixer/storage/transfer/tftp_copy.h"
#include "platform/io/directory.h"
#include "platform/io/io.h"

namespace mixer {
namespace {

using FileType = AppliFileTypeData::FileType;

constexpr int kRetryDelayTicks = 25;
constexpr int kRetries = 8;
constexpr int kFilePermissions = 0644;
constexpr const char* kSetAsideSuffix = ".old";

void RemoveFolder(const std::string& folder)
{
    for (const std::string& name : os::listDirectory(folder.c_str())) {
        os::remove((folder + "/" + name).c_str());
    }
    os::rmdir(folder.c_str());
}

struct ArchiveRegistrations
{
    ArchiveRegistrations()
    {
        for (int index = 0; index < AppliFileTypeData::kFirstPanelType; ++index) {
            const auto type = static_cast<FileType>(index);
            FileDriverRegistration{
                AppliFileTypeData::getFileData(type).name,
                [type](const ObjectDeviceSpec&) { return std::make_shared<CArchiveFileDriver>(type); }};
        }
    }
};

const ArchiveRegistrations kArchiveFiles;

// "show/mf1\" gives "show/usrwipes.mf1". Where there is no separator or digit, npos + 1 is the beginning.
std::string ServerFileOf(FileType type, std::string_view folder)
{
    folder.remove_suffix(folder.empty() ? 0 : 1);
    const std::string_view digits = folder.substr(folder.find_last_not_of("0123456789") + 1);
    int deviceNumber = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), deviceNumber);

    const std::string parent(folder.substr(0, folder.find_last_of("/\\") + 1));
    return parent + AppliFileTypeData::getSpArchive(type, deviceNumber);
}

int Transfer(FileType type, const std::string& folder, const std::string& server, const char* command,
             int flags)
{
    os::UniqueFd device(os::open(AppliFileTypeData::getMfArchive(type).c_str(), flags, kFilePermissions));
    if (!device) {
        return -1;
    }
    const int result = appTFTPCopy(server, 0, ServerFileOf(type, folder), command, "binary", device.Get(),
                                   kRetryDelayTicks, kRetries);
    return device.Close() == os::OK ? result : -1;
}

}  // namespace

int CArchiveFileDriver::saveArchive(FileType type, const std::string& folder, const std::string& server)
{
    return Transfer(type, folder, server, "put", O_RDONLY);
}

int CArchiveFileDriver::loadArchive(FileType type, const std::string& folder, const std::string& server)
{
    return Transfer(type, folder, server, "get", O_WRONLY);
}

int CArchiveFileDriver::loadArchiveReplacing(FileType type, const std::string& live,
                                             const std::string& folder, const std::string& server)
{
    const std::string setAside = live + kSetAsideSuffix;
    RemoveFolder(setAside);
    if (os::isDirectory(live.c_str()) && os::rename(live.c_str(), setAside.c_str()) != os::OK) {
        return -1;
    }
    if (os::mkdir(live.c_str()) != os::OK && !os::isDirectory(live.c_str())) {
        os::rename(setAside.c_str(), live.c_str());
        return -1;
    }
    if (loadArchive(type, folder, server) != 0) {
        RemoveFolder(live);
        os::rename(setAside.c_str(), live.c_str());
        return -1;
    }
    RemoveFolder(setAside);
    return 0;
}

int CArchiveFileDriver::Open(const FileOpenRequest& request)
{
    KeepOpenRequest(request);
    const AppliFileTypeData::TypeData& type = AppliFileTypeData::getFileData(m_type);
    const std::string folder = AppliFileTypeData::getMfDir(m_type, m_appNr, "default");
    if (m_mode == FileMode::Read) {
        m_archive.createArchive(folder, type.pattern, type.name);
    } else if (m_mode == FileMode::Write) {
        m_archive.openArchive(folder, type.name);
    }
    return 0;
}

int CArchiveFileDriver::Write(ByteSpan bytes)
{
    return m_mode == FileMode::Write ? m_archive.deserialize(bytes) : -1;
}

int CArchiveFileDriver::Close(bool, int)
{
    return m_mode != FileMode::Write || m_archive.finishUnpacking() ? 0 : -1;
}

}  // namespace mixer
