// A directory of device files, such as "/lca". It is an I/O device and a directory of the TFTP server, so a
// device is loaded by copying a file onto its path. The routines run in the calling task; each entry can be
// open only once.
#pragma once

#include "mixer/core/objects/object.h"
#include "mixer/hardware/firmware/device_file.h"
#include "platform/io/directory.h"
#include "platform/io/driver.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace mixer {

class CDeviceDirectory : public CObject
{
public:
    static constexpr int MAX_NUM_DEV_DIR = 10;

    // What DeviceCopy returns for a path that names no entry.
    static constexpr int kNoSuchDevice = 3;

    // A control request that only these directories know, and its argument.
    static constexpr int FIOINODETONAME = 45;
    struct InodeName
    {
        int inode = 0;
        const char* name = nullptr;
    };

    CDeviceDirectory(const char* objName, const char* dirName, int maxNumEntries);
    ~CDeviceDirectory() override;

    const char* GetName() const override { return m_objectName.c_str(); }
    const char* GetDirName() const { return m_dirName.c_str(); }
    bool OnShowState() override;

    // Takes the device over and returns it. A full directory destroys it instead and returns null.
    CDeviceFile* AddDevice(const char* name, std::unique_ptr<CDeviceFile> device);

    // By the part of the path after its last '/'.
    CDeviceFile* GetDevice(const char* path) const;

    // For the stop, once the application's tasks have stopped: a file server's transfer runs in a task of
    // the platform, and an entry may serve an object of the application that goes after this. Every entry
    // that is open is given up and closed now, while that object still exists; its descriptor fails from
    // here on, and no entry opens again until the directory is made anew. A call that is under way, a block
    // that waits for the recorder, is waited for first.
    void EndTransfers();

    // Copies between a plain file and a device of any directory: 0, -1 or kNoSuchDevice. Without `force` a
    // device that is done only notes the source.
    static int DeviceCopy(const char* source, const char* destination, bool force);

private:
    struct _TDeviceHeader : os::DEV_HDR
    {
        CDeviceDirectory* directory = nullptr;
    };

    // A handle has the directory's slot in its upper half and the entry number in its lower. Entries count
    // from 1; 0 is the directory itself.
    static CDeviceDirectory* GetThisFromIndex(os::Arg handle);
    os::Arg HandleOf(int number) const;
    int NumberOf(const char* path) const;
    CDeviceFile* EntryAt(int number) const;

    static os::Arg IODevCreate(os::DEV_HDR* header, const char* name, int flags);
    static int IODevDelete(os::DEV_HDR* header, const char* name);
    static os::Arg IODevOpen(os::DEV_HDR* header, const char* name, int flags, int mode);
    static int IODevClose(os::Arg handle);
    static int IODevRead(os::Arg handle, char* buffer, std::size_t size);
    static int IODevWrite(os::Arg handle, const char* data, std::size_t size);
    static int IODevIoctl(os::Arg handle, int request, os::Arg argument);

    void Install();
    os::Arg DeviceOpen(const char* name, int flags);
    int DeviceClose(int number);
    int DeviceRead(int number, char* buffer, int size);
    int DeviceWrite(int number, const char* data, int size);
    int DeviceIoctl(int number, int request, os::Arg argument);
    int ReadDirectory(os::DIR& cursor) const;
    void GetFileStatus(int number, os::FileStatus& status) const;
    int CopyIn(const char* source, const char* destination, bool force);
    int CopyOut(const char* source, const char* destination);

    static inline std::array<CDeviceDirectory*, MAX_NUM_DEV_DIR> s_deviceDirectoryTable{};

    int m_index = -1;
    int m_driver = os::ERROR;
    std::size_t m_maxNumEntries = 0;
    std::time_t m_creationTime = 0;
    std::string m_objectName;
    std::string m_dirName;
    _TDeviceHeader m_header;
    std::vector<std::unique_ptr<CDeviceFile>> m_entries;
    bool m_transfersEnded = false;
    int m_callsInFlight = 0;
};

}  // namespace mixer
