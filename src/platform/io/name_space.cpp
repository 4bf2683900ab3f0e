/*
 * Resolves the frame's paths and carries out opens, status queries and name changes on them.
 * Locate turns a path into a device, a spot on a drive or "/", and HostPathOf turns a spot on a
 * drive into a path on the host, matching existing names without regard to case. The drives,
 * devices and current directory live in one shared NameSpace, which Start fills and Stop resets.
 * The limits of each drive sit in a separate table, which the change, quota and delay functions
 * consult by the drive's name as mounted.
 */
#include "platform/io/name_space.h"

#include "platform/io/console.h"
#include "platform/kernel/handle_table.h"
#include "platform/kernel/host.h"
#include "platform/kernel/lifecycle.h"
#include "platform/kernel/task.h"
#include "platform/shell/command.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <strings.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace os {
namespace {

constexpr const char* kStandardDrives[] = {"/flash", "/ramdisk", "/appdisk"};
constexpr const char* kStandardDirectories[] = {"/flash/appli", "/flash/drv"};
constexpr mode_t kDirectoryMode = 0777;

// What a test or the shell has done to a simulated drive.
struct DriveLimits
{
    bool readOnly = false;
    // Any negative value given to driveQuotaSet is stored as -1, so readers need only test for a
    // value below 0.
    std::int64_t quota = -1;  // bytes of files, or none
    int writeTicks = 0;       // that each write to its files takes
    int openTicks = 0;        // that each open of its files takes
};

struct NameSpace
{
    // LocateDevice relies on the sorted order of this map to find the longest matching name.
    std::map<std::string, std::shared_ptr<Device>> devices;
    // Kept in the order of mounting and in the spelling of the mount; lookups ignore case, but
    // Limits() is keyed by exactly this spelling.
    std::vector<std::string> drives;  // without the slash
    std::string currentDirectory = "/flash";
};

// By the drive's name as mounted. Like a disk's write protection, they outlast a reset of the frame.
using DriveLimitsTable = std::map<std::string, DriveLimits, std::less<>>;
DriveLimitsTable& Limits()
{
    return Immortal<DriveLimitsTable>();
}

// Exactly one of `device` and `drive` is set, except for "/".
struct Location
{
    std::string path;
    std::shared_ptr<Device> device;
    std::string drive;
    // What follows the name of the device or drive. For "/flash/a/b" on the drive "flash" it is
    // "/a/b"; for the drive itself it is empty, which HostPathBelowDrive uses to recognise it.
    std::string rest;
};

// Splits at slashes and drops empty pieces, so "/flash//appli/" gives "flash" and "appli", while
// "" and "/" give nothing.
std::vector<std::string> Components(const std::string& path)
{
    std::vector<std::string> components;
    for (std::size_t begin = 0; begin < path.size();) {
        // Without a further slash, find returns npos; the minimum turns that into the end of the
        // string, and the step past it ends the loop.
        const std::size_t end = std::min(path.find('/', begin), path.size());
        if (end > begin) {
            components.push_back(path.substr(begin, end - begin));
        }
        begin = end + 1;
    }
    return components;
}

// The result points into `names`, so it holds only while that vector lives and is not changed. Of
// several names that differ only in case, the first one wins.
const std::string* FindIgnoringCase(const std::vector<std::string>& names, const std::string& wanted)
{
    const auto found = std::ranges::find_if(
        names, [&wanted](const std::string& name) { return strcasecmp(name.c_str(), wanted.c_str()) == 0; });
    return found == names.end() ? nullptr : &*found;
}

// Compares plain text, with case and without regard to slashes: a device "/pipe" also matches
// "/pipe7", with "7" as the rest. Later matches overwrite earlier ones, and a longer name sorts
// after its own prefix, so the longest match remains.
std::optional<Location> LocateDevice(const std::string& path)
{
    std::optional<Location> location;
    for (const auto& [name, device] :
         Immortal<NameSpace>().devices)  // sorted, so a longer prefix comes later
    {
        if (path.starts_with(name)) {
            location = Location{.path = path, .device = device, .rest = path.substr(name.size())};
        }
    }
    return location;
}

std::optional<Location> Locate(const char* given)
{
    taskPreemptionPoint();
    // A device's name need not begin with a slash.
    if (auto device = given && given[0] != '/' ? LocateDevice(given) : std::nullopt) {
        return device;
    }

    // Comes out empty for a null or empty path, for one that climbs above "/", and for one that is
    // too long. An empty path matches no device, since DeviceAdd refuses empty names, and no
    // drive, so all of these end in ENOENT below.
    const std::string path = absolutePath(given);
    if (path == "/") {
        return Location{.path = path};
    }

    std::optional<Location> location = LocateDevice(path);
    const std::string* drive =
        path.empty() ? nullptr : FindIgnoringCase(Immortal<NameSpace>().drives, Components(path).front());
    if (drive) {
        std::string rest = path.substr(1 + drive->size());
        // The shorter rest belongs to the longer match. For "/flash/dev/x", a device "/flash/dev"
        // leaves "/x" and beats the drive's "/dev/x", but a device "/fl" leaves "ash/dev/x" and
        // loses to the drive. On a tie the device stays.
        if (!location || rest.size() < location->rest.size()) {
            location = Location{.path = path, .drive = *drive, .rest = std::move(rest)};
        }
    }
    if (!location) {
        errno = ENOENT;
    }
    return location;
}

// Walks the path one name at a time, because each directory must be known in its host spelling
// before the next name can be looked up in it. An absent location passes through with the errno
// that Locate set.
std::optional<std::string> HostPathOf(const std::optional<Location>& location)
{
    if (!location) {
        return std::nullopt;
    }
    if (location->drive.empty()) {
        errno = ENOTSUP;
        return std::nullopt;
    }

    std::string hostPath = rootPath(location->drive);
    for (std::string& name : Components(location->rest)) {
        FileStatus status{};
        // The exact spelling is tried first, so a directory is listed only when that fails. A name
        // that matches nothing stays as given, which is how a new file gets the caller's spelling.
        if (lstat((hostPath + '/' + name).c_str(), &status) != 0) {
            const std::vector<std::string> names = HostDirectoryNames(hostPath);
            if (const std::string* existing = FindIgnoringCase(names, name)) {
                name = *existing;
            }
        }
        hostPath += '/' + name;
        // Checked at every level, the last one included, because a link could lead out of the
        // drive's folder.
        if (lstat(hostPath.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
            errno = ELOOP;
            return std::nullopt;
        }
    }
    return hostPath;
}

// For calls that take a name away, which a drive itself must keep.
std::optional<std::string> HostPathBelowDrive(const std::optional<Location>& location)
{
    // "/" has an empty rest too, as does a path that is exactly a device's name, so these also
    // give EBUSY.
    if (location && location->rest.empty()) {
        errno = EBUSY;
        return std::nullopt;
    }
    return HostPathOf(location);
}

FileStatus TopStatus()
{
    FileStatus status{};
    status.st_mode = S_IFDIR | S_IRUSR | S_IXUSR;
    return status;
}

// A device receives the rest of the path with flags and mode. On a drive the mode is not used, and
// "/" gives a listing of the drives whatever the flags are.
std::shared_ptr<Channel> OpenLocation(const Location& location, int flags, int mode)
{
    if (location.device) {
        return location.device->Open(location.rest, flags, mode);
    }
    if (location.drive.empty()) {
        // Sorts a copy, so that the order of mounting in the name space stays as it is.
        std::vector<std::string> drives = Immortal<NameSpace>().drives;
        std::ranges::sort(drives);
        return OpenListing(std::move(drives), TopStatus());
    }
    // Creating or truncating counts as a change even with O_RDONLY, so O_RDONLY | O_CREAT is
    // refused on a read-only drive as well.
    const bool changes = (flags & O_ACCMODE) != O_RDONLY || (flags & (O_CREAT | O_TRUNC)) != 0;
    if (changes && driveChangeAllowed(location.drive) == ERROR) {
        return nullptr;
    }
    const auto hostPath = HostPathOf(location);
    return hostPath ? OpenHostFile(*hostPath, location.path, flags, location.drive) : nullptr;
}

// A change of a name on a drive: ERROR with EROFS on a read-only one.
STATUS ChangeAllowed(const std::optional<Location>& location)
{
    // OK for an absent location or one that is not on a drive; callers rely on HostPathOf having
    // refused those already.
    return location && !location->drive.empty() ? driveChangeAllowed(location->drive) : OK;
}

// Declared ahead because MountedDrive needs it before its definition.
std::string DriveName(const char* name);

// Gives the spelling under which the drive was mounted, which is the key for Limits(). A malformed
// name becomes "", which matches nothing because driveMount refuses empty names. The pointer goes
// stale when a drive is mounted or unmounted.
const std::string* MountedDrive(const char* name)
{
    return FindIgnoringCase(Immortal<NameSpace>().drives, DriveName(name));
}

// Walks the whole tree on each call and adds up the lengths of the regular files, not the blocks
// they occupy. With the error code passed in, a folder that cannot be opened counts as 0 bytes
// instead of throwing.
std::int64_t BytesOfFiles(const std::string& hostRoot)
{
    std::int64_t bytes = 0;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator entry(hostRoot, error), end; entry != end;
         entry.increment(error)) {
        if (entry->is_regular_file(error)) {
            bytes += static_cast<std::int64_t>(entry->file_size(error));
        }
    }
    return bytes;
}

STATUS SimDriveReadOnly(const char* name, int readOnly)
{
    return driveReadOnlySet(name, readOnly != 0);
}
SHELL_COMMAND_AS("simDriveReadOnly", &SimDriveReadOnly,
                 "\"drive\", on  a drive that refuses every change, or 0 a writable one again");

// The shell's int holds at most 2147483647 bytes; driveQuotaSet itself takes 64 bits.
STATUS SimDriveQuota(const char* name, int bytes)
{
    return driveQuotaSet(name, bytes);
}
SHELL_COMMAND_AS("simDriveQuota", &SimDriveQuota,
                 "\"drive\", bytes  a drive that holds no more files than that, or -1 as many as fit");

STATUS SimDriveWriteTicks(const char* name, int ticks)
{
    return driveWriteTicksSet(name, ticks);
}
SHELL_COMMAND_AS("simDriveWriteTicks", &SimDriveWriteTicks,
                 "\"drive\", ticks  a drive on which each write takes that many fields, or 0 none");

STATUS SimDriveOpenTicks(const char* name, int ticks)
{
    return driveOpenTicksSet(name, ticks);
}
SHELL_COMMAND_AS("simDriveOpenTicks", &SimDriveOpenTicks,
                 "\"drive\", ticks  a drive on which each open takes that many fields, or 0 none");

// "flash" for "/flash" or "/flash/"; empty for anything that is not one name.
std::string DriveName(const char* name)
{
    const std::vector<std::string> components = Components(name ? name : "");
    const bool valid = components.size() == 1 && components[0] != "." && components[0] != "..";
    return valid ? components[0] : "";
}

// Lets a plain function serve as a device. The opener gets no mode, and the text it is passed is
// only sure to last for the duration of the call.
class ChannelDevice : public Device
{
public:
    explicit ChannelDevice(ChannelOpener open) : m_open(std::move(open)) {}

    std::shared_ptr<Channel> Open(const std::string& rest, int flags, int) override
    {
        return m_open(rest.c_str(), flags);
    }

private:
    ChannelOpener m_open;
};

void Start()
{
    for (const char* drive : kStandardDrives) {
        // An existing folder satisfies driveMount even if it cannot be written to, hence the
        // separate access check.
        if (driveMount(drive) == ERROR || access(rootPath(DriveName(drive)).c_str(), W_OK) != 0) {
            throw StartError("cannot write to the folder " + rootPath(DriveName(drive)) + ": " +
                             errorText(errno));
        }
    }
    // Must follow the mounts, since mkdir finds its way through the mounted drives. The result is
    // ignored because a directory left by an earlier run fails with EEXIST.
    for (const char* directory : kStandardDirectories) {
        mkdir(directory);
    }
}

// Drivers are cut off first: closing a half-written device file would apply it.
void Stop()
{
    DetachDriverDevices();
    CloseAllDescriptors();
    Immortal<NameSpace>() = NameSpace();
}

const Service kService{Stage::Io, Start, Stop};

void ShowDevices()
{
    // Works on a copy, so the loops do not depend on the name space staying unchanged while they
    // print.
    const NameSpace names = Immortal<NameSpace>();
    for (const std::string& drive : names.drives) {
        printf("/%-23s %s\n", drive.c_str(), rootPath(drive).c_str());
    }
    for (const auto& device : names.devices) {
        printf("%s\n", device.first.c_str());
    }
}
SHELL_COMMAND_AS("devs", &ShowDevices, "the drives and devices");

}  // namespace

std::vector<std::string> DeviceNames()
{
    std::vector<std::string> names;
    for (const auto& device : Immortal<NameSpace>().devices) {
        names.push_back(device.first);
    }
    return names;
}

// The default for a device that has nothing to remove; remove() on a path passes the rest behind
// the device's name here.
STATUS Device::Remove(const std::string&)
{
    return failWith(ENOTSUP);
}

STATUS DeviceAdd(const std::string& name, std::shared_ptr<Device> device)
{
    // An empty name would be a prefix of every path and so match them all in LocateDevice.
    if (name.empty()) {
        return failWith(EINVAL);
    }
    return Immortal<NameSpace>().devices.emplace(name, std::move(device)).second ? OK : failWith(EEXIST);
}

// An unknown name is ignored. A Location holds a share of its device, so a call that has already
// located it can still finish.
void DeviceRemove(const std::string& name)
{
    Immortal<NameSpace>().devices.erase(name);
}

STATUS channelDeviceAdd(const char* name, ChannelOpener open)
{
    return DeviceAdd(name, std::make_shared<ChannelDevice>(std::move(open)));
}

std::optional<std::string> HostPathOf(const char* path)
{
    return HostPathOf(Locate(path));
}

// Works on the text alone, without asking the host whether anything exists. With "/flash" as
// current directory, "../ramdisk/./a" goes from "/flash" to "", then "/ramdisk", and ends as
// "/ramdisk/a".
std::string absolutePath(const char* path)
{
    if (!path || !*path) {
        return {};
    }
    std::string result;
    for (const std::string& name : Components(path[0] == '/' ? path : currentDirectory() + '/' + path)) {
        if (name == "..") {
            if (result.empty()) {
                return {};
            }
            // A non-empty result begins with a slash, so rfind finds one, and the last name goes
            // together with its slash.
            result.erase(result.rfind('/'));
        } else if (name != ".") {
            result += '/' + name;
        }
    }
    if (result.size() >= kMaxPathSize) {
        return {};
    }
    return result.empty() ? "/" : result;
}

std::string currentDirectory()
{
    return Immortal<NameSpace>().currentDirectory;
}

STATUS chdir(const char* path)
{
    FileStatus status{};
    if (os::stat(path, &status) == ERROR) {
        return ERROR;
    }
    if (!S_ISDIR(status.st_mode)) {
        return failWith(ENOTDIR);
    }
    // Stored in absolute form, resolved against the old directory, and in the caller's spelling.
    // It is reached only after the checks, so a failed call leaves the current directory as it
    // was.
    Immortal<NameSpace>().currentDirectory = absolutePath(path);
    return OK;
}

int open(const char* path, int flags, int mode)
{
    const auto location = Locate(path);
    auto channel = location ? OpenLocation(*location, flags, mode) : nullptr;
    // The descriptor remembers the resolved path, not the argument, so a later chdir does not
    // change its meaning.
    return channel ? fdAllocate(std::move(channel), location->path) : ERROR;
}

// Permissions such as 0644 have both access bits clear, which reads as O_RDONLY and therefore
// becomes O_RDWR.
int creat(const char* path, int flags)
{
    // A file that is created for reading only would be of no use; callers also pass permissions here.
    const int access = (flags & O_ACCMODE) == O_WRONLY ? O_WRONLY : O_RDWR;
    return open(path, access | O_CREAT);
}

STATUS stat(const char* path, FileStatus* status)
{
    const auto location = Locate(path);
    if (location && location->drive.empty()) {
        // A device and "/" have no host path to ask about, so they are opened for the length of
        // the query; a device that refuses to open for reading therefore has no status either.
        const UniqueFd file(open(path, O_RDONLY));
        return file ? os::fstat(file.Get(), status) : ERROR;
    }
    const auto hostPath = HostPathOf(location);
    return hostPath ? HostFileStatus(*hostPath, status) : ERROR;
}

STATUS mkdir(const char* path)
{
    const auto location = Locate(path);
    const auto hostPath = HostPathOf(location);
    if (!hostPath || ChangeAllowed(location) == ERROR) {
        return ERROR;
    }
    // The lambda carries its own copy of the path. For a drive itself the host finds the folder in
    // place and answers EEXIST.
    return hostCall([hostPath = *hostPath] { return ::mkdir(hostPath.c_str(), kDirectoryMode); });
}

STATUS rmdir(const char* path)
{
    const auto location = Locate(path);
    const auto hostPath = HostPathBelowDrive(location);
    if (!hostPath || ChangeAllowed(location) == ERROR) {
        return ERROR;
    }
    return hostCall([hostPath = *hostPath] { return ::rmdir(hostPath.c_str()); });
}

STATUS remove(const char* path)
{
    const auto location = Locate(path);
    if (location && location->device) {
        return location->device->Remove(location->rest);
    }
    const auto hostPath = HostPathBelowDrive(location);
    if (!hostPath || ChangeAllowed(location) == ERROR) {
        return ERROR;
    }
    // The C library's remove takes files and empty directories alike, so unlink does too.
    return hostCall([hostPath = *hostPath] { return std::remove(hostPath.c_str()); });
}

STATUS unlink(const char* path)
{
    return remove(path);
}

STATUS rename(const char* from, const char* to)
{
    const auto source = Locate(from);
    const auto target = Locate(to);
    const auto hostSource = HostPathBelowDrive(source);
    auto hostTarget = HostPathBelowDrive(target);
    if (!hostSource || !hostTarget) {
        return ERROR;
    }
    // Both names come from the mounted list, so "/FLASH/a" and "/flash/b" count as the same drive.
    // One check for read-only then covers both ends.
    if (source->drive != target->drive) {
        return failWith(EXDEV);
    }
    if (ChangeAllowed(source) == ERROR) {
        return ERROR;
    }
    if (*hostSource == *hostTarget) {  // only the case changes
        // Renaming "/flash/a.txt" to "/flash/A.TXT" resolves both to the existing "a.txt", and the
        // host would have nothing to do. Putting the caller's last name back gives "A.TXT". The
        // rest cannot be empty here, as HostPathBelowDrive has refused that.
        hostTarget->replace(hostTarget->rfind('/') + 1, std::string::npos, Components(target->rest).back());
    }
    return hostCall([from = *hostSource, to = *hostTarget] { return std::rename(from.c_str(), to.c_str()); });
}

// Mounting a drive again, in any case, succeeds and keeps the first spelling.
STATUS driveMount(const char* name)
{
    const std::string drive = DriveName(name);
    if (drive.empty() || !platformRunning()) {
        return failWith(EINVAL);
    }
    if (driveExists(name)) {
        return OK;
    }
    // A folder that is already there is taken over with its files.
    if (::mkdir(rootPath(drive).c_str(), kDirectoryMode) != 0 && errno != EEXIST) {
        return ERROR;
    }
    Immortal<NameSpace>().drives.push_back(drive);
    return OK;
}

// Only the name goes: the files on the host and the entry in Limits() stay, and mounting under the
// same name brings them back into use.
STATUS driveUnmount(const char* name)
{
    return std::erase(Immortal<NameSpace>().drives, DriveName(name)) > 0 ? OK : failWith(ENODEV);
}

bool driveExists(const char* name)
{
    return FindIgnoringCase(Immortal<NameSpace>().drives, DriveName(name)) != nullptr;
}

STATUS dosFsVolFormat(const char* name, int)
{
    // The check must come first: for a malformed name DriveName gives "", and the path to delete
    // would become "/".
    return driveExists(name) ? xdelete(('/' + DriveName(name)).c_str()) : failWith(ENODEV);
}

std::int64_t driveFreeBytes(const char* name)
{
    const auto hostPath = HostPathOf(name);
    struct statvfs volume = {};
    if (!hostPath || statvfs(hostPath->c_str(), &volume) != 0) {
        return ERROR;
    }
    const std::string* drive = MountedDrive(name);
    const std::int64_t room = drive != nullptr ? driveRoomLeft(*drive) : -1;
    // A quota takes precedence over the host's figure: with 1000 bytes allowed and 300 used, the
    // result is 700. Without one, it is what the host grants an unprivileged user.
    return room >= 0 ? room : static_cast<std::int64_t>(volume.f_bavail * volume.f_frsize);
}

STATUS driveSpace(const char* name, DriveSpace& space)
{
    const auto hostPath = HostPathOf(name);
    struct statvfs volume = {};
    if (!hostPath || statvfs(hostPath->c_str(), &volume) != 0) {
        return ERROR;
    }
    space.totalBytes = static_cast<std::int64_t>(volume.f_blocks * volume.f_frsize);
    space.freeBytes = static_cast<std::int64_t>(volume.f_bfree * volume.f_frsize);
    if (const std::string* drive = MountedDrive(name); drive != nullptr) {
        // Uses find, since indexing would add an entry for a drive that has no limits.
        const auto limits = Limits().find(*drive);
        if (limits != Limits().end() && limits->second.quota >= 0) {
            space.totalBytes = limits->second.quota;
            space.freeBytes = driveRoomLeft(*drive);
        }
    }
    return OK;
}

STATUS driveReadOnlySet(const char* name, bool readOnly)
{
    const std::string* drive = MountedDrive(name);
    if (drive == nullptr) {
        return failWith(ENODEV);
    }
    // Indexing creates the entry with its defaults on first use, so setting one limit leaves the
    // others off.
    Limits()[*drive].readOnly = readOnly;
    return OK;
}

STATUS driveQuotaSet(const char* name, std::int64_t bytes)
{
    const std::string* drive = MountedDrive(name);
    if (drive == nullptr) {
        return failWith(ENODEV);
    }
    Limits()[*drive].quota = bytes < 0 ? -1 : bytes;
    return OK;
}

namespace {

// The ticks of a slow drive's writes or opens.
STATUS DriveTicksSet(const char* name, int DriveLimits::*ticksOf, int ticks)
{
    const std::string* drive = MountedDrive(name);
    if (drive == nullptr) {
        return failWith(ENODEV);
    }
    // The member pointer selects writeTicks or openTicks, so both setters share this code. A
    // negative count becomes 0, which means no delay.
    Limits()[*drive].*ticksOf = std::max(ticks, 0);
    return OK;
}

// Expects the spelling of the mount, as Location::drive holds it. A drive without an entry has no
// delay.
int DriveTicks(const std::string& drive, int DriveLimits::*ticksOf)
{
    const auto& limits = Limits();
    const auto found = limits.find(drive);
    return found != limits.end() ? found->second.*ticksOf : 0;
}

}  // namespace

STATUS driveWriteTicksSet(const char* name, int ticks)
{
    return DriveTicksSet(name, &DriveLimits::writeTicks, ticks);
}

int driveWriteTicks(const std::string& drive)
{
    return DriveTicks(drive, &DriveLimits::writeTicks);
}

STATUS driveOpenTicksSet(const char* name, int ticks)
{
    return DriveTicksSet(name, &DriveLimits::openTicks, ticks);
}

int driveOpenTicks(const std::string& drive)
{
    return DriveTicks(drive, &DriveLimits::openTicks);
}

// Compares the name exactly, so pass it as mounted; a name without an entry counts as writable.
STATUS driveChangeAllowed(const std::string& drive)
{
    const auto& limits = Limits();
    const auto found = limits.find(drive);
    return found != limits.end() && found->second.readOnly ? failWith(EROFS) : OK;
}

std::int64_t driveRoomLeft(const std::string& drive)
{
    return HostRoomLeft(DriveQuotaOf(drive));
}

// Copies what HostRoomLeft needs, so that function never has to touch Limits(). Without a quota
// the default result says -1 and names no folder.
DriveQuota DriveQuotaOf(const std::string& drive)
{
    const auto& limits = Limits();
    const auto found = limits.find(drive);
    if (found == limits.end() || found->second.quota < 0) {
        return {};
    }
    return {.bytes = found->second.quota, .hostRoot = rootPath(drive)};
}

std::int64_t HostRoomLeft(const DriveQuota& quota)
{
    if (quota.bytes < 0) {
        return -1;
    }
    // Files may already exceed a quota that was set later: 1200 bytes under a quota of 1000 give
    // 0. A result of -200 would read as "no limit" to callers that test for a negative number.
    return std::max<std::int64_t>(0, quota.bytes - BytesOfFiles(quota.hostRoot));
}

}  // namespace os
