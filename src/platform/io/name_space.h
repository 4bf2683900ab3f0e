// Where a frame path leads: to an installed device or onto a drive. Private to the platform.
#pragma once

#include "platform/io/channel.h"
#include "platform/io/directory.h"

#include <optional>
#include <string>
#include <vector>

namespace os {

// Something with a name that can be opened.
class Device
{
public:
    virtual ~Device() = default;

    // Null, with `errno` set, on failure.
    virtual std::shared_ptr<Channel> Open(const std::string& rest, int flags, int mode) = 0;
    virtual STATUS Remove(const std::string& rest);
};

// ERROR for a name that is taken.
STATUS DeviceAdd(const std::string& name, std::shared_ptr<Device> device);
void DeviceRemove(const std::string& name);
// In the order of their names.
std::vector<std::string> DeviceNames();

// The host's name for a path on a drive, in the case that the existing names have. Nothing, with `errno`
// set, for a path that leads to a device, to no drive, or through a symbolic link.
std::optional<std::string> HostPathOf(const char* path);

// Files and directories of the host as channels.
// `drive` is the drive that the file lies on, whose limits its writes honour.
std::shared_ptr<Channel> OpenHostFile(const std::string& hostPath, const std::string& path, int flags,
                                      const std::string& drive = {});
std::shared_ptr<Channel> OpenListing(std::vector<std::string> names, const FileStatus& status);
STATUS HostFileStatus(const std::string& hostPath, FileStatus* status);
std::vector<std::string> HostDirectoryNames(const std::string& hostPath);

// A drive's quota as a write that runs off the platform's thread needs it: the most bytes of files (-1 for no
// limit), and the host folder whose files count.
struct DriveQuota
{
    std::int64_t bytes = -1;
    std::string hostRoot;
};
DriveQuota DriveQuotaOf(const std::string& drive);
// The bytes that the drive takes still, or -1 for no limit. Touches only the host, so any thread may ask.
std::int64_t HostRoomLeft(const DriveQuota& quota);

// Steps of stopping the I/O system.
void DetachDriverDevices();
void CloseAllDescriptors();

}  // namespace os
