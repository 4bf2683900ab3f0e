#include "mixer/storage/files/object_file.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <utility>
#include <vector>

#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/objects/operation_phase.h"
#include "mixer/storage/files/object_transfer.h"
#include "mixer/storage/files/video_store_file_driver.h"
#include "platform/io/driver.h"
#include "platform/io/io.h"
#include "platform/kernel/task.h"

namespace mixer {
namespace {

constexpr int kStatusNoDriver = 2;
constexpr int kErrorNoDriver = 0xC0001;
constexpr int kOpenModeBits = 0x3;
constexpr std::size_t kMaxSuffixLength = 31;
// What the peer of a transfer that the stop ended is told.
constexpr const char* kStoppingText = "the application is going down";

// The drivers of these types select their data by the name behind the device's.
constexpr std::string_view kTypesWithAnySuffix[] = {"TE_EFFS", "tl_eff", kVideoStore1FileType,
                                                    kVideoStore2FileType};

// The effect devices select the effect by the suffix: one too long to keep would reach the effect named
// before, so it is refused.
constexpr std::string_view kTypesWithKeptSuffix[] = {"TE_EFFS", "tl_eff"};

// The tasks that open as the loader now; one entry for each marker that lives.
std::vector<os::TASK_ID>& LoaderOpeners()
{
    static std::vector<os::TASK_ID> tasks;
    return tasks;
}

std::map<std::string, FileDriverFactory, std::less<>>& Factories()
{
    static std::map<std::string, FileDriverFactory, std::less<>> factories;
    return factories;
}

}  // namespace

AppLoaderOpens::AppLoaderOpens()
{
    LoaderOpeners().push_back(os::taskIdSelf());
}

AppLoaderOpens::~AppLoaderOpens()
{
    auto& tasks = LoaderOpeners();
    const os::TASK_ID self = os::taskIdSelf();
    tasks.erase(std::ranges::find(tasks, self));
}

bool AppLoaderOpens::ByCallingTask()
{
    return std::ranges::find(LoaderOpeners(), os::taskIdSelf()) != LoaderOpeners().end();
}

FileDriverRegistration::FileDriverRegistration(std::string_view fileType, FileDriverFactory factory)
{
    Factories()[std::string(fileType)] = std::move(factory);
}

const FileDriverFactory* FindFileDriverFactory(std::string_view fileType)
{
    const auto found = Factories().find(fileType);
    return found != Factories().end() ? &found->second : nullptr;
}

// The record of one device, and the handle of its open file. A device that is deleted while open stays in the
// I/O system, unlinked, so that the descriptor remains good; applying a file may well delete its own device.
class OBJ_DEV : public os::DEV_HDR
{
public:
    OBJ_DEV(CObjectFile& owner, ObjectDeviceSpec spec) : m_owner(owner), m_spec(std::move(spec)) {}

    static os::Arg ObjCreate(os::DEV_HDR* device, const char* rest, int flags)
    {
        OBJ_DEV& self = *static_cast<OBJ_DEV*>(device);
        const CallInFlight call(self.m_owner);
        return self.LocObjOpen(rest, flags);
    }
    static os::Arg ObjOpen(os::DEV_HDR* device, const char* rest, int flags, int)
    {
        return ObjCreate(device, rest, flags);
    }
    static os::STATUS ObjClose(os::Arg file)
    {
        const CallInFlight call(Of(file).m_owner);
        return Of(file).LocObjClose();
    }
    static int ObjRead(os::Arg file, char* buffer, std::size_t size);
    static int ObjWrite(os::Arg file, const char* data, std::size_t size);
    static int ObjIoctl(os::Arg file, int request, os::Arg argument);

    bool IsOpen() const { return m_transfer != nullptr; }
    bool IsUnlinkedUnder(std::string_view deviceName) const
    {
        return m_unlinked && m_spec.name == deviceName;
    }
    const std::string& Name() const { return m_spec.name; }

    void Unlink() { m_unlinked = true; }
    // Drops what has moved so far, and lets the driver go while the objects that it serves still exist. A
    // file whose descriptor was closed meanwhile lets its device go as well; this may free the record.
    void Abandon()
    {
        m_transfer->MarkFailed();
        m_transfer->Close();
        if (std::exchange(m_closedWhileEnding, false)) {
            EndTransfer();
        } else {
            m_transfer.reset();
            m_ended = true;
        }
    }
    void Relink(ObjectDeviceSpec spec)
    {
        m_spec = std::move(spec);
        m_nameSuffix.clear();
        m_unlinked = false;
    }

private:
    // Counts the calls of the file server that are under way, for the stop to wait for: a driver may wait
    // for the video lock in the middle of a block, and the stop must not end the transfer under it.
    class CallInFlight
    {
    public:
        explicit CallInFlight(CObjectFile& owner) : m_owner(owner) { ++m_owner.m_callsInFlight; }
        ~CallInFlight() { --m_owner.m_callsInFlight; }
        CallInFlight(const CallInFlight&) = delete;
        CallInFlight& operator=(const CallInFlight&) = delete;

    private:
        CObjectFile& m_owner;
    };

    static OBJ_DEV& Of(os::Arg file) { return *reinterpret_cast<OBJ_DEV*>(file); }
    // The transfer of an open file, or null (and errno set) for one that the stop has ended.
    static ObjectTransfer* TransferOf(os::Arg file);

    os::Arg LocObjOpen(std::string_view suffix, int flags);
    os::STATUS LocObjClose();
    bool AcceptSuffix(std::string_view suffix);
    void EndTransfer();

    CObjectFile& m_owner;
    ObjectDeviceSpec m_spec;
    std::string m_nameSuffix;  // stays until another one is accepted
    std::unique_ptr<ObjectTransfer> m_transfer;
    bool m_unlinked = false;
    bool m_ended = false;
    bool m_closedWhileEnding = false;
};

// No platform call lies between the test for an open file and its creation, so no other task comes between.
os::Arg OBJ_DEV::LocObjOpen(std::string_view suffix, int flags)
{
    const bool fromLoader = suffix == kAppLoadSuffix && AppLoaderOpens::ByCallingTask();
    if (m_unlinked) {
        return os::failWith(ENOENT);
    }
    if (m_owner.m_transfersEnded) {
        os::taskFailureTextSet(kStoppingText);
        return os::failWith(EACCES);
    }
    if (operationPhase != OP_NORMAL) {
        os::taskFailureTextSet("the frame is not in normal operation");
        return os::failWith(EACCES);
    }
    if (IsOpen()) {
        DebugPrint("\nOpen Object File blocked / already opened!\n");
        // The file server passes this on to a client whose transfer meets another of the same file.
        os::taskFailureTextSet("Open Object File blocked / already opened!");
        return os::failWith(EACCES);
    }
    if (!fromLoader && !AcceptSuffix(suffix)) {
        return os::failWith(ENAMETOOLONG);
    }
    const auto mode = static_cast<FileMode>(flags & kOpenModeBits);
    m_transfer = std::make_unique<ObjectTransfer>(m_spec, mode, fromLoader, m_nameSuffix);
    if (!m_transfer->Open()) {
        EndTransfer();
        return os::failWith(EACCES);
    }
    return reinterpret_cast<os::Arg>(this);
}

bool OBJ_DEV::AcceptSuffix(std::string_view suffix)
{
    if (suffix.empty()) {
        return true;
    }
    const bool namesAUnit = suffix.starts_with(".mf") || suffix.starts_with(".cp");
    if (!namesAUnit &&
        std::ranges::find(kTypesWithAnySuffix, m_spec.fileType) == std::end(kTypesWithAnySuffix)) {
        return false;
    }
    if (suffix.size() <= kMaxSuffixLength) {
        m_nameSuffix = suffix;
        return true;
    }
    return std::ranges::find(kTypesWithKeptSuffix, m_spec.fileType) == std::end(kTypesWithKeptSuffix);
}

ObjectTransfer* OBJ_DEV::TransferOf(os::Arg file)
{
    OBJ_DEV& device = Of(file);
    ObjectTransfer* const transfer = device.m_owner.m_transfersEnded ? nullptr : device.m_transfer.get();
    if (transfer == nullptr) {
        os::taskFailureTextSet(kStoppingText);
        os::errnoSet(EIO);
    }
    return transfer;
}

int OBJ_DEV::ObjRead(os::Arg file, char* buffer, std::size_t size)
{
    const CallInFlight call(Of(file).m_owner);
    ObjectTransfer* const transfer = TransferOf(file);
    if (transfer == nullptr) {
        return os::ERROR;
    }
    const int count = transfer->Read({reinterpret_cast<std::uint8_t*>(buffer), size});
    return count >= 0 ? count : os::failWith(EACCES);
}

int OBJ_DEV::ObjWrite(os::Arg file, const char* data, std::size_t size)
{
    const CallInFlight call(Of(file).m_owner);
    ObjectTransfer* const transfer = TransferOf(file);
    if (transfer == nullptr) {
        return os::ERROR;
    }
    const int count = transfer->Write({reinterpret_cast<const std::uint8_t*>(data), size});
    return count >= 0 ? count : os::failWith(EACCES);
}

// The file has no positions; a transfer can only be given up or begun again.
int OBJ_DEV::ObjIoctl(os::Arg file, int request, os::Arg argument)
{
    const CallInFlight call(Of(file).m_owner);
    ObjectTransfer* const transfer = TransferOf(file);
    if (transfer == nullptr) {
        return os::ERROR;
    }
    if (request == os::FIOABORT) {
        transfer->MarkFailed();
        return os::OK;
    }
    if (request == os::FIOSEEK && argument == 0) {
        return transfer->Restart() ? os::OK : os::failWith(EACCES);
    }
    return os::failWith(ENOTSUP);
}

// The close of a file that the stop ended only lets the device go; there is nothing left to judge. One that
// comes while the stop ends the transfers leaves the transfer to the stop.
os::STATUS OBJ_DEV::LocObjClose()
{
    if (m_ended) {
        m_ended = false;
        EndTransfer();
        return os::failWith(EIO);
    }
    if (m_owner.m_transfersEnded) {
        m_closedWhileEnding = true;
        os::taskFailureTextSet(kStoppingText);
        return os::failWith(EIO);
    }
    const bool taken = m_transfer->Close();
    EndTransfer();
    return taken ? os::OK : os::failWith(EACCES);
}

// May free this record.
void OBJ_DEV::EndTransfer()
{
    m_transfer.reset();
    if (m_unlinked) {
        m_owner.FreeDevice(this);
    }
}

CObjectFile::CObjectFile()
    : m_driverNumber(os::iosDrvInstall(OBJ_DEV::ObjCreate, nullptr, OBJ_DEV::ObjOpen, OBJ_DEV::ObjClose,
                                       OBJ_DEV::ObjRead, OBJ_DEV::ObjWrite, OBJ_DEV::ObjIoctl))
{
    if (m_driverNumber == os::ERROR) {
        SYSTEM_ERROR("Install file driver: iosDrvInstall()!");
    }
}

// The devices go first, so that a file that is still being written is dropped and not applied.
CObjectFile::~CObjectFile()
{
    while (!m_devices.empty()) {
        FreeDevice(m_devices.back().get());
    }
    if (m_driverNumber != os::ERROR) {
        os::iosDrvRemove(m_driverNumber, true);
    }
}

OBJ_DEV* CObjectFile::ObjDeviceCreate(ObjectDeviceSpec spec)
{
    if (m_driverNumber == os::ERROR) {
        SYSTEM_ERROR("driver not installed");
        os::errnoSet(kErrorNoDriver);
        return nullptr;
    }
    OBJ_DEV* const device = AddDevice(std::move(spec));
    if (device == nullptr) {
        SYSTEM_ERROR("iosDevAdd() failed!");
    }
    return device;
}

int CObjectFile::objDeviceCreate(ObjectDeviceSpec spec)
{
    spec.appNr = 0;
    return m_driverNumber != os::ERROR && AddDevice(std::move(spec)) != nullptr ? 0 : -1;
}

OBJ_DEV* CObjectFile::AddDevice(ObjectDeviceSpec spec)
{
    for (const auto& device : m_devices) {
        if (device->IsUnlinkedUnder(spec.name)) {
            device->Relink(std::move(spec));
            return device.get();
        }
    }
    auto device = std::make_unique<OBJ_DEV>(*this, std::move(spec));
    if (os::iosDevAdd(device.get(), device->Name().c_str(), m_driverNumber) == os::ERROR) {
        return nullptr;
    }
    return m_devices.emplace_back(std::move(device)).get();
}

OBJ_DEV* CObjectFile::ObjDeviceDelete(OBJ_DEV* device)
{
    const bool isOurs =
        std::ranges::find(m_devices, device, &std::unique_ptr<OBJ_DEV>::get) != m_devices.end();
    if (isOurs && device->IsOpen()) {
        device->Unlink();
    } else if (isOurs) {
        FreeDevice(device);
    }
    return nullptr;
}

void CObjectFile::FreeDevice(OBJ_DEV* device)
{
    os::iosDevDelete(device);
    std::erase_if(m_devices, [device](const auto& owned) { return owned.get() == device; });
}

// A call that is under way finishes first, against objects that still exist; every later one is refused. No
// other task frees a record meanwhile, since a close that comes now leaves that to the abandon.
void CObjectFile::EndTransfers()
{
    m_transfersEnded = true;
    while (m_callsInFlight > 0) {
        os::taskDelay(1);
    }
    std::vector<OBJ_DEV*> open;
    for (const auto& device : m_devices) {
        if (device->IsOpen()) {
            open.push_back(device.get());
        }
    }
    for (OBJ_DEV* const device : open) {
        device->Abandon();
    }
}

int CObjectFile::GetStatus()
{
    return m_driverNumber != os::ERROR ? 0 : kStatusNoDriver;
}

}  // namespace mixer
