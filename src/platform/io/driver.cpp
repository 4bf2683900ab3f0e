/*
 * Connects installable driver routines to the name space, so that ordinary descriptors reach them.
 * iosDrvInstall files a set of routines under a number, and iosDevAdd copies that set into a
 * DriverDevice and registers it by name. Opening a path on the device yields a DriverFile, which
 * keeps the driver's own value for the file and hands it to the routines. Deleting a device clears
 * its header; files still open on it check that before each call and fail with ENXIO.
 */
#include "platform/io/driver.h"

#include "platform/io/name_space.h"
#include "platform/kernel/handle_table.h"

#include <cerrno>
#include <cstring>
#include <map>

namespace os {
namespace {

struct Driver
{
    DriverCreate create = nullptr;
    DriverDelete remove = nullptr;
    DriverOpen open = nullptr;
    DriverClose close = nullptr;
    DriverRead read = nullptr;
    DriverWrite write = nullptr;
    DriverIoctl ioctl = nullptr;
};

// Held by the device table and by the files open on it, so a deleted device stays in memory until
// the last of those files is gone.
struct DriverDevice : Device, std::enable_shared_from_this<DriverDevice>
{
    std::shared_ptr<Channel> Open(const std::string& rest, int flags, int mode) override;
    STATUS Remove(const std::string& rest) override;

    std::string name;
    int driverNumber = 0;
    Driver driver;
    DEV_HDR* header = nullptr;  // null once the device is deleted
    // One entry per open file: a value that the driver returned for two opens stands here twice,
    // and closing one file takes out one entry.
    std::vector<Arg> openFiles;
};

// Drivers are only code, and stay installed when the platform stops; their devices go.
struct Drivers
{
    std::map<int, Driver> installed;
    int lastNumber = 0;
    std::vector<std::shared_ptr<DriverDevice>> devices;
};

class DriverFile : public Channel
{
public:
    DriverFile(std::shared_ptr<DriverDevice> device, Arg file) : m_device(std::move(device)), m_file(file)
    {
        m_device->openFiles.push_back(m_file);
    }

    int Read(void* buffer, std::size_t size) override
    {
        return Call(m_device->driver.read, static_cast<char*>(buffer), size);
    }

    int Write(const void* data, std::size_t size) override
    {
        return Call(m_device->driver.write, static_cast<const char*>(data), size);
    }

    int Ioctl(int request, Arg argument) override { return Call(m_device->driver.ioctl, request, argument); }

    STATUS Close() override
    {
        // The entry goes before the driver's close routine runs, since that routine may wait: an
        // iosDrvRemove in the meantime then neither counts this file as open nor closes it a
        // second time.
        m_device->openFiles.erase(std::ranges::find(m_device->openFiles, m_file));
        return m_device->driver.close ? Call(m_device->driver.close) : OK;
    }

private:
    template <class Routine, class... Arguments>
    int Call(Routine routine, Arguments... arguments) const
    {
        if (!m_device->header) {
            return failWith(ENXIO);
        }
        return routine ? routine(m_file, arguments...) : failWith(ENOTSUP);
    }

    std::shared_ptr<DriverDevice> m_device;
    Arg m_file = 0;
};

std::shared_ptr<Channel> DriverDevice::Open(const std::string& rest, int flags, int mode)
{
    Arg file = ERROR;
    // The create routine gets the access mode alone: O_WRONLY | O_CREAT | O_TRUNC arrives as
    // O_WRONLY. Without a create routine, the open routine gets all the flags, O_CREAT included.
    if ((flags & O_CREAT) && driver.create) {
        file = driver.create(header, rest.c_str(), flags & O_ACCMODE);
    } else if (driver.open) {
        file = driver.open(header, rest.c_str(), flags, mode);
    } else {
        errno = ENOTSUP;
    }
    return file == ERROR ? nullptr : std::make_shared<DriverFile>(shared_from_this(), file);
}

STATUS DriverDevice::Remove(const std::string& rest)
{
    return driver.remove ? driver.remove(header, rest.c_str()) : failWith(ENOTSUP);
}

template <class Condition>
void DetachDevices(Condition condition)
{
    // The condition is asked before the header is cleared, because iosDevDelete matches by header.
    std::erase_if(Immortal<Drivers>().devices, [&condition](const std::shared_ptr<DriverDevice>& device) {
        if (!condition(*device)) {
            return false;
        }
        device->header = nullptr;
        DeviceRemove(device->name);
        return true;
    });
}

}  // namespace

int iosDrvInstall(DriverCreate create, DriverDelete remove, DriverOpen open, DriverClose close,
                  DriverRead read, DriverWrite write, DriverIoctl ioctl)
{
    Drivers& drivers = Immortal<Drivers>();
    // Numbers start at 1 and are not reused, so the number of a removed driver cannot come to mean
    // a later one.
    drivers.installed[++drivers.lastNumber] = {create, remove, open, close, read, write, ioctl};
    return drivers.lastNumber;
}

STATUS iosDrvRemove(int driver, bool forceClose)
{
    Drivers& drivers = Immortal<Drivers>();
    const auto installed = drivers.installed.find(driver);
    if (installed == drivers.installed.end()) {
        return failWith(ENXIO);
    }

    std::vector<Arg> openFiles;
    for (const auto& device : drivers.devices) {
        if (device->driverNumber == driver) {
            openFiles.insert(openFiles.end(), device->openFiles.begin(), device->openFiles.end());
        }
    }
    if (!openFiles.empty() && !forceClose) {
        return failWith(EBUSY);
    }

    // The routine and the open values are copied out first: erasing invalidates `installed`, and
    // detaching drops the devices that hold the lists.
    const DriverClose closeFile = installed->second.close;
    drivers.installed.erase(installed);
    DetachDevices([driver](const DriverDevice& device) { return device.driverNumber == driver; });
    if (closeFile) {
        // With the headers cleared, DriverFile::Close no longer reaches the driver, so a forced
        // removal closes the driver's files here.
        std::ranges::for_each(openFiles, closeFile);
    }
    return OK;
}

STATUS iosDevAdd(DEV_HDR* header, const char* name, int driver)
{
    Drivers& drivers = Immortal<Drivers>();
    const auto installed = drivers.installed.find(driver);
    if (!header || !name || installed == drivers.installed.end()) {
        return failWith(EINVAL);
    }

    const auto device = std::make_shared<DriverDevice>();
    device->name = name;
    device->driverNumber = driver;
    device->driver = installed->second;
    device->header = header;
    // The caller's record is filled in only after the name is registered, so a refused name leaves
    // it unchanged.
    if (DeviceAdd(device->name, device) == ERROR) {
        return ERROR;
    }
    drivers.devices.push_back(device);
    header->drvNum = driver;
    header->name = device->name.c_str();
    return OK;
}

void iosDevDelete(DEV_HDR* header)
{
    DetachDevices([header](const DriverDevice& device) { return device.header == header; });
}

DEV_HDR* iosDevFind(const char* path, const char** rest)
{
    const std::string_view wanted = path ? path : "";
    const DriverDevice* best = nullptr;
    for (const auto& device : Immortal<Drivers>().devices) {
        // With devices "/dev/a" and "/dev/a/b", the path "/dev/a/b/c" matches both; the longer
        // name wins and the rest is "/c". A match need not end at a slash: "/dev/a1" leads to
        // "/dev/a" with the rest "1".
        if (wanted.starts_with(device->name) && (!best || device->name.size() > best->name.size())) {
            best = device.get();
        }
    }
    if (!best) {
        return nullptr;
    }
    if (rest) {
        *rest = path + best->name.size();
    }
    return best->header;
}

void DetachDriverDevices()
{
    DetachDevices([](const DriverDevice&) { return true; });
}

}  // namespace os
