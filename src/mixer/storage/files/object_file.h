// The object-file device: makes memory areas and file drivers look like ordinary files, so that the TFTP
// server, the application loader and the shell can read and write the frame's state and settings. Each device
// is one file with a fixed name, and is open at most once at a time. Devices open only in normal operation.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mixer/base/singleton.h"
#include "mixer/core/objects/object.h"
#include "mixer/storage/files/file_header.h"
#include "platform/kernel/semaphore.h"

namespace mixer {

class CFileDriver;
class OBJ_DEV;

// Behind a device's name, this marks an open by the application loader.
inline constexpr std::string_view kAppLoadSuffix = "-APP_LOAD-";

// While one lives, the opens of the task that made it are the application loader's own: only those take the
// loader's suffix as such. From any other task, the file server's among them, that name is an ordinary
// suffix, which the application's files refuse, so that no peer can slip a file into a running load.
class AppLoaderOpens
{
public:
    AppLoaderOpens();
    ~AppLoaderOpens();
    AppLoaderOpens(const AppLoaderOpens&) = delete;
    AppLoaderOpens& operator=(const AppLoaderOpens&) = delete;

    static bool ByCallingTask();
};

// What a device is. Creators name the members that they need.
struct ObjectDeviceSpec
{
    std::string name;
    std::span<std::uint8_t> area;  // the memory behind the file, if any
    os::SEM_ID sema = nullptr;     // the lock of that memory, if any
    int appNr = 0;
    bool includeHeader = true;
    int objNr = 0;  // the count in a binary header
    std::string hwVersion{kFrameHwVersion};
    std::string fileType;
    std::string fileFormat;
    std::string fileVersion{kFirstFileVersion};
};

using FileDriverFactory = std::function<std::shared_ptr<CFileDriver>(const ObjectDeviceSpec& device)>;

// Says which driver serves a file type. Define one at namespace scope beside the driver:
//
//     const FileDriverRegistration kKeyMemoryFiles{"KEYMEMORY_MF", [](const ObjectDeviceSpec& device) {
//         return std::make_shared<CKeyMemFiledriver>(device.area, device.sema);
//     }};
//
// A type that nobody registers is served as a plain memory area.
struct FileDriverRegistration
{
    FileDriverRegistration(std::string_view fileType, FileDriverFactory factory);
};

// Null when nobody has registered the type.
const FileDriverFactory* FindFileDriverFactory(std::string_view fileType);

class CObjectFile : public CObject, public Singleton<CObjectFile>
{
public:
    CObjectFile();
    ~CObjectFile() override;

    // The new device, which this object owns, or null after a system error.
    OBJ_DEV* ObjDeviceCreate(ObjectDeviceSpec spec);

    // The same for application 0, without messages: 0 or -1.
    int objDeviceCreate(ObjectDeviceSpec spec);

    // The name is free again at once. A transfer in progress goes on, and the device is freed at its close.
    // Gives null, for the caller's pointer.
    OBJ_DEV* ObjDeviceDelete(OBJ_DEV* device);

    // For the stop, once the application's tasks have stopped: the file server's transfers are no tasks of
    // the application, so one in flight could otherwise reach an object that is deleted after this. Every
    // open file is ended unapplied, and its descriptor fails from now on, which its peer hears; no device
    // opens again until this object is made anew at the next start. A call of the file server that is under
    // way, a driver waiting for the video lock in the middle of a block, is waited for first.
    void EndTransfers();

    int GetStatus() override;
    const char* GetName() const override { return "OBJFILE"; }

private:
    friend class OBJ_DEV;

    OBJ_DEV* AddDevice(ObjectDeviceSpec spec);
    void FreeDevice(OBJ_DEV* device);

    int m_driverNumber = os::ERROR;
    std::vector<std::unique_ptr<OBJ_DEV>> m_devices;
    bool m_transfersEnded = false;
    int m_callsInFlight = 0;
};

}  // namespace mixer
