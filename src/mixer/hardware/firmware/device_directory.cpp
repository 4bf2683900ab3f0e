#include "mixer/hardware/firmware/device_directory.h"

#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "platform/io/console.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/task.h"
#include "platform/net/tftp.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace mixer {
namespace {

constexpr int kDirectoryItself = 0;
constexpr int kSlotShift = 16;
constexpr int kOpenFlagsForDevice = 0xF;
constexpr mode_t kPermissions = 0x0DED;
constexpr int kLongestListedName = 99;
constexpr const char* kNotLoadedText = "EOF detected before DONE";
// What the peer of a transfer that the stop ended is told.
constexpr const char* kStoppingText = "the application is going down";

// Counts a call of the file server while it is under way, for the stop to wait for: a picture's block can
// wait for a free buffer or the end of a transfer in the middle of the call, and an open for the end of a
// load of the same device.
class CallInFlight
{
public:
    explicit CallInFlight(int& count) : m_count(count) { ++m_count; }
    ~CallInFlight() { --m_count; }
    CallInFlight(const CallInFlight&) = delete;
    CallInFlight& operator=(const CallInFlight&) = delete;

private:
    int& m_count;
};

int EntryNumber(os::Arg handle)
{
    return static_cast<int>(handle & ((1 << kSlotShift) - 1));
}

std::string_view BaseName(std::string_view path)
{
    return path.substr(path.rfind('/') + 1);
}

}  // namespace

CDeviceDirectory::CDeviceDirectory(const char* objName, const char* dirName, int maxNumEntries)
    : m_maxNumEntries(static_cast<std::size_t>(std::max(maxNumEntries, 0))), m_creationTime(os::time())
{
    m_debugMask = kDefaultDebugMask;
    if (ASSERT_TEXT(objName != nullptr, "objName != NULL")) {
        m_objectName = objName;
    }
    ASSERT(maxNumEntries > 0);

    const auto slot = std::ranges::find(s_deviceDirectoryTable, nullptr);
    if (ASSERT_TEXT(dirName != nullptr, "dirName != NULL") &&
        ASSERT_TEXT(slot != s_deviceDirectoryTable.end(), "s_deviceDirectoryTableSize < MAX_NUM_DEV_DIR")) {
        m_dirName = dirName;
        m_index = static_cast<int>(slot - s_deviceDirectoryTable.begin());
        *slot = this;
        Install();
    }
}

void CDeviceDirectory::Install()
{
    m_driver =
        os::iosDrvInstall(IODevCreate, IODevDelete, IODevOpen, IODevClose, IODevRead, IODevWrite, IODevIoctl);
    if (m_driver == os::ERROR) {
        return;
    }
    m_header.directory = this;
    const os::STATUS ios = os::iosDevAdd(&m_header, GetDirName(), m_driver);
    const os::STATUS tftp = os::tftpdDirectoryAdd(GetDirName());
    if (Traces()) {
        DebugPrint("result : ios=%d tftp=%d\n", ios, tftp);
    }
}

// The driver goes first, because closing what is still open reaches the entries. A call that is under way,
// an open that waits for a load of its device to end, comes back before the entries go.
CDeviceDirectory::~CDeviceDirectory()
{
    if (m_driver != os::ERROR) {
        os::tftpdDirectoryRemove(GetDirName());
        os::iosDrvRemove(m_driver, true);
    }
    while (m_callsInFlight > 0) {
        os::taskDelay(1);
    }
    if (m_index >= 0) {
        s_deviceDirectoryTable[m_index] = nullptr;
    }
}

CDeviceFile* CDeviceDirectory::AddDevice(const char* name, std::unique_ptr<CDeviceFile> device)
{
    if (m_entries.size() >= m_maxNumEntries) {
        return nullptr;
    }
    device->m_directory = this;
    device->m_fileName = name;
    device->m_changeTime = device->m_modificationTime = device->m_accessTime = os::time();
    device->m_open = false;
    return m_entries.emplace_back(std::move(device)).get();
}

// -1 if there is no such entry.
int CDeviceDirectory::NumberOf(const char* path) const
{
    const auto entry = std::ranges::find_if(
        m_entries, [name = BaseName(path)](const auto& device) { return device->m_fileName == name; });
    return entry != m_entries.end() ? static_cast<int>(entry - m_entries.begin()) + 1 : -1;
}

CDeviceFile* CDeviceDirectory::EntryAt(int number) const
{
    return number >= 1 && number <= std::ssize(m_entries) ? m_entries[number - 1].get() : nullptr;
}

CDeviceFile* CDeviceDirectory::GetDevice(const char* path) const
{
    return path != nullptr ? EntryAt(NumberOf(path)) : nullptr;
}

os::Arg CDeviceDirectory::HandleOf(int number) const
{
    return m_index << kSlotShift | number;
}

CDeviceDirectory* CDeviceDirectory::GetThisFromIndex(os::Arg handle)
{
    const os::Arg slot = handle >> kSlotShift;
    return slot >= 0 && slot < MAX_NUM_DEV_DIR ? s_deviceDirectoryTable[slot] : nullptr;
}

// Nothing is ever created or deleted: the entries are hardware.
os::Arg CDeviceDirectory::IODevCreate(os::DEV_HDR* header, const char* name, int flags)
{
    return IODevOpen(header, name, flags, 0);
}

int CDeviceDirectory::IODevDelete(os::DEV_HDR*, const char*)
{
    return os::ERROR;
}

os::Arg CDeviceDirectory::IODevOpen(os::DEV_HDR* header, const char* name, int flags, int)
{
    return static_cast<_TDeviceHeader*>(header)->directory->DeviceOpen(name, flags);
}

int CDeviceDirectory::IODevClose(os::Arg handle)
{
    CDeviceDirectory* directory = GetThisFromIndex(handle);
    return directory != nullptr ? directory->DeviceClose(EntryNumber(handle)) : os::ERROR;
}

int CDeviceDirectory::IODevRead(os::Arg handle, char* buffer, std::size_t size)
{
    CDeviceDirectory* directory = GetThisFromIndex(handle);
    return directory != nullptr ? directory->DeviceRead(EntryNumber(handle), buffer, static_cast<int>(size))
                                : 0;
}

int CDeviceDirectory::IODevWrite(os::Arg handle, const char* data, std::size_t size)
{
    CDeviceDirectory* directory = GetThisFromIndex(handle);
    return directory != nullptr ? directory->DeviceWrite(EntryNumber(handle), data, static_cast<int>(size))
                                : 0;
}

int CDeviceDirectory::IODevIoctl(os::Arg handle, int request, os::Arg argument)
{
    CDeviceDirectory* directory = GetThisFromIndex(handle);
    return directory != nullptr ? directory->DeviceIoctl(EntryNumber(handle), request, argument) : os::ERROR;
}

os::Arg CDeviceDirectory::DeviceOpen(const char* name, int flags)
{
    if (BaseName(name).empty()) {
        return HandleOf(kDirectoryItself);
    }

    if (m_transfersEnded) {
        os::taskFailureTextSet(kStoppingText);
        return os::failWith(EACCES);
    }
    const CallInFlight call(m_callsInFlight);
    const std::time_t now = os::time();
    const int number = NumberOf(name);
    CDeviceFile* device = EntryAt(number);
    if (device == nullptr || device->m_open) {
        return os::failWith(device == nullptr ? ENOENT : EBUSY);
    }
    device->m_open = true;
    device->m_accessTime = now;
    device->m_openForWriting = (flags & O_ACCMODE) != O_RDONLY;
    if (device->m_openForWriting) {
        device->m_modificationTime = now;
    }

    const int status = device->Open(flags & kOpenFlagsForDevice);

    // Set again, because Open may have waited for a load, and the end of that closed the device.
    device->m_open = status != os::ERROR;
    if (!device->m_open) {
        device->m_openForWriting = false;
        device->m_mode = CDeviceFile::kClosedMode;
        return os::ERROR;
    }
    return HandleOf(number);
}

int CDeviceDirectory::DeviceClose(int number)
{
    if (number == kDirectoryItself) {
        return os::OK;
    }
    const CallInFlight call(m_callsInFlight);
    // The stop closes what is still open itself.
    if (m_transfersEnded) {
        os::taskFailureTextSet(kStoppingText);
        return os::ERROR;
    }
    CDeviceFile* device = EntryAt(number);
    if (device == nullptr || !device->IsOpen()) {
        return os::ERROR;
    }
    const bool loading = std::exchange(device->m_openForWriting, false);
    const int status = device->Close();
    if (status < 0 || !loading || device->IsDone()) {
        return status;
    }
    // A device reports how a load went only by being done. A copy or a file transfer that wrote it must not
    // hear of success when the hardware did not take the file.
    os::taskFailureTextSet(kNotLoadedText);
    return os::ERROR;
}

int CDeviceDirectory::DeviceRead(int number, char* buffer, int size)
{
    const CallInFlight call(m_callsInFlight);
    CDeviceFile* device = EntryAt(number);
    if (device != nullptr && device->IsOpen() && !m_transfersEnded) {
        return device->Read(buffer, size);
    }
    if (m_transfersEnded) {
        os::taskFailureTextSet(kStoppingText);
    }
    return os::ERROR;
}

int CDeviceDirectory::DeviceWrite(int number, const char* data, int size)
{
    const CallInFlight call(m_callsInFlight);
    CDeviceFile* device = EntryAt(number);
    if (device != nullptr && device->IsOpen() && !m_transfersEnded) {
        return device->Write(data, size);
    }
    if (m_transfersEnded) {
        os::taskFailureTextSet(kStoppingText);
    }
    return os::ERROR;
}

// Only the directory opens an entry, so an entry that is open has a descriptor behind it; a link closes the
// device that it names with itself. A call that is under way finishes first, against a recorder that still
// exists, and every later one is refused.
void CDeviceDirectory::EndTransfers()
{
    m_transfersEnded = true;
    while (m_callsInFlight > 0) {
        os::taskDelay(1);
    }
    for (const auto& device : m_entries) {
        if (!device->IsOpen()) {
            continue;
        }
        device->Abort();
        device->m_openForWriting = false;
        device->Close();
    }
}

int CDeviceDirectory::DeviceIoctl(int number, int request, os::Arg argument)
{
    CDeviceFile* device = EntryAt(number);
    if (device == nullptr && number != kDirectoryItself) {
        return os::ERROR;
    }
    if (request == os::FIOABORT) {
        const CallInFlight call(m_callsInFlight);
        return device != nullptr && device->IsOpen() && !m_transfersEnded ? device->Abort() : os::ERROR;
    }
    const char* name = device != nullptr ? device->GetFileName() : GetDirName();

    switch (request) {
    case os::FIOREADDIR:
        return device == nullptr ? ReadDirectory(*reinterpret_cast<os::DIR*>(argument)) : os::ERROR;
    case os::FIOFSTATGET:
        GetFileStatus(number, *reinterpret_cast<os::FileStatus*>(argument));
        return os::OK;
    case os::FIOGETNAME:
        std::snprintf(reinterpret_cast<char*>(argument), os::kMaxPathSize, "%s", name);
        return os::OK;
    case FIOINODETONAME:
        *reinterpret_cast<InodeName*>(argument) = {number, name};
        return os::OK;
    default:
        os::printf("ioctl : devIndex=%d function=%d arg=%d\n", number, request, static_cast<int>(argument));
        return os::ERROR;
    }
}

int CDeviceDirectory::ReadDirectory(os::DIR& cursor) const
{
    // The end of the list is no error.
    os::errnoSet(0);
    const CDeviceFile* device = EntryAt(++cursor.dd_cookie);
    if (device == nullptr) {
        return os::ERROR;
    }
    std::snprintf(cursor.dd_dirent.d_name, kLongestListedName + 1, "%s", device->GetFileName());
    return os::OK;
}

void CDeviceDirectory::GetFileStatus(int number, os::FileStatus& status) const
{
    status = {};
    status.st_dev = static_cast<dev_t>(m_driver);
    status.st_ino = static_cast<ino_t>(number);
    if (CDeviceFile* device = EntryAt(number)) {
        status.st_mode = kPermissions | S_IFREG;
        status.st_size = device->GetSize();
        status.st_atime = device->m_accessTime;
        status.st_mtime = device->m_modificationTime;
        status.st_ctime = device->m_changeTime;
    } else {
        status.st_mode = kPermissions | S_IFDIR;
        status.st_atime = status.st_mtime = status.st_ctime = m_creationTime;
    }
}

int CDeviceDirectory::DeviceCopy(const char* source, const char* destination, bool force)
{
    if (source == nullptr || destination == nullptr) {
        return os::ERROR;
    }
    for (CDeviceDirectory* directory : s_deviceDirectoryTable) {
        if (directory == nullptr) {
            continue;
        }
        if (std::string_view(destination).starts_with(directory->m_dirName)) {
            return directory->CopyIn(source, destination, force);
        }
        if (std::string_view(source).starts_with(directory->m_dirName)) {
            return directory->CopyOut(source, destination);
        }
    }
    return os::ERROR;
}

int CDeviceDirectory::CopyIn(const char* source, const char* destination, bool force)
{
    CDeviceFile* device = GetDevice(destination);
    if (device == nullptr) {
        return kNoSuchDevice;
    }
    const bool due = force || !device->IsDone();
    device->SetSourceFileName(source);
    if (!due) {
        return os::OK;
    }

    // A busy device copies nothing and does not call that a failure; for this caller it is one.
    const int copied = device->CopyFrom(source);
    const bool refused = copied == 0 && !device->IsIgnored() && device->IsBusy();
    return copied == os::ERROR || refused ? os::ERROR : os::OK;
}

int CDeviceDirectory::CopyOut(const char* source, const char* destination)
{
    CDeviceFile* device = GetDevice(source);
    if (device == nullptr) {
        return kNoSuchDevice;
    }
    return device->CopyTo(destination) == os::ERROR ? os::ERROR : os::OK;
}

bool CDeviceDirectory::OnShowState()
{
    os::printf("*** DeviceDirectory ***\n");
    for (int number = 1; const CDeviceFile* device = EntryAt(number); ++number) {
        os::printf("#%-2.2d : name=\"%s\" %s", number, device->GetFileName(),
                   device->IsOpen() ? "open" : "closed");
        if (device->IsOpen()) {
            os::printf(" id=%#x", static_cast<unsigned>(HandleOf(number)));
        }
        os::printf("\n");
    }
    os::printf("***********************\n");
    return true;
}

}  // namespace mixer
