#include "mixer/storage/files/object_transfer.h"

#include <algorithm>

#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/scheduling/field_slices.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/storage/files/default_file_driver.h"
#include "platform/kernel/task.h"

#include <optional>

namespace mixer {
namespace {

constexpr int kCloseLockTimeoutTicks = 100;
constexpr const char* kHeaderIncompleteText = "received header incomplete";

// These types are no memory areas. Their files do not open while their drivers are missing.
constexpr std::string_view kTypesWithOwnDriver[] = {
    "TE_EFFS",
    "tl_eff",
    "RAM_REC_BIN",
};

// The lock of a device's area for one copy. The video objects' lock is taken as every other task takes it:
// a transfer that comes in the middle of a request in slices waits for the request's end, as it would for
// any holder, instead of taking the lock in a gap that belongs to the field's own work. A request in slices
// lets the fields run however long it takes, so the wait for it is no sign of a stuck holder: the timeout
// counts only the wait for a task that holds the lock, and a close never gives up a file behind a request.
class AreaLock
{
public:
    AreaLock(os::SEM_ID sema, int timeout)
    {
        if (sema == nullptr || sema != semMVideoObject) {
            m_other.emplace(sema, timeout);
            return;
        }
        for (;;) {
            m_video.emplace(ELockRequest::None, timeout);
            if (m_video->Taken() || !CFieldSlices::Busy()) {
                return;
            }
            m_video.reset();
        }
    }

    bool Taken() const { return m_video ? m_video->Taken() : m_other->Taken(); }

private:
    std::optional<VideoLock> m_video;
    std::optional<os::SemGuard> m_other;
};

}  // namespace

ObjectTransfer::ObjectTransfer(ObjectDeviceSpec device, FileMode mode, bool fromLoader,
                               std::string nameSuffix)
    : m_device(std::move(device)), m_mode(mode), m_fromLoader(fromLoader), m_nameSuffix(std::move(nameSuffix))
{
}

bool ObjectTransfer::Open()
{
    const std::string_view versions[] = {m_device.fileVersion};
    m_header = m_parser.CreateFileHeader(m_device.objNr, m_device.hwVersion, m_device.fileType,
                                         m_device.fileFormat, versions);
    m_header->user = TFileHeader::User::Device;
    m_header->binary = m_device.fileFormat != kFormatAscii;
    if (m_device.includeHeader) {
        m_renderedHeader = m_parser.GenerateHeader(*m_header);
    }
    m_headerPosition = 0;
    m_headerAccepted = !m_device.includeHeader;
    m_contentWritten = 0;
    m_failed = false;

    std::shared_ptr<CFileDriver> driver = CreateDriver();
    if (driver == nullptr) {
        return false;
    }
    if (driver->Open({m_fromLoader, m_mode, m_device.fileFormat, m_device.appNr, m_nameSuffix}) == -1) {
        if (!driver->OpenFailedIsOk()) {
            SYSTEM_ERROR("spec. filedriver Open() failure!");
        }
        return false;
    }
    m_driver = std::move(driver);
    return true;
}

std::shared_ptr<CFileDriver> ObjectTransfer::CreateDriver()
{
    if (const FileDriverFactory* factory = FindFileDriverFactory(m_device.fileType)) {
        return (*factory)(m_device);
    }
    if (std::ranges::find(kTypesWithOwnDriver, m_device.fileType) != std::end(kTypesWithOwnDriver)) {
        return nullptr;
    }
    return CreateMemoryDriver();
}

// An area with a lock is read from a copy and written through one. An area without is worked on in place.
std::shared_ptr<CFileDriver> ObjectTransfer::CreateMemoryDriver()
{
    if (!ASSERT(!m_device.area.empty())) {
        return nullptr;
    }
    if (m_device.sema == nullptr) {
        return std::make_shared<CDefaultFiledriver>(m_device.area);
    }
    const AreaLock lock(m_device.sema, os::WAIT_FOREVER);
    if (!ASSERT(lock.Taken())) {
        DebugPrint("Open Object File: semTake timeout!\n");
        return nullptr;
    }
    m_copy.assign(m_device.area.begin(), m_device.area.end());
    return std::make_shared<CDefaultFiledriver>(m_copy);
}

// Header and content never share one read.
int ObjectTransfer::Read(std::span<std::uint8_t> buffer)
{
    if (m_mode == FileMode::Write || m_driver == nullptr) {
        m_failed = true;
        return -1;
    }
    if (m_headerPosition < m_renderedHeader.size()) {
        return DeliverBytes(m_renderedHeader, m_headerPosition, buffer);
    }
    return m_driver->Read(buffer);
}

int ObjectTransfer::Write(ByteSpan bytes)
{
    if (m_mode == FileMode::Read || m_driver == nullptr) {
        m_failed = true;
        return -1;
    }
    ByteSpan content = bytes;
    if (!m_headerAccepted) {
        const HeaderResult result = m_parser.ParseFileHeader(*m_header, content);
        if (result == HeaderResult::Rejected) {
            DebugPrint("CObjectFile::LocObjWrite: Error in received header!\n");
            m_failed = true;
            return -1;
        }
        m_headerAccepted = result == HeaderResult::Complete;
    }
    if (m_driver->Write(content) == -1) {
        m_failed = true;
        return -1;
    }
    m_contentWritten += content.size();
    return static_cast<int>(bytes.size());
}

bool ObjectTransfer::Restart()
{
    MarkFailed();
    Close();
    return Open();
}

bool ObjectTransfer::Close()
{
    // A driver that has registered with the loader lives on there.
    const std::shared_ptr<CFileDriver> driver = std::move(m_driver);
    if (driver == nullptr) {
        return false;
    }
    const bool fileOk = m_headerAccepted && !m_failed;
    if (m_mode == FileMode::Write && !m_headerAccepted && !m_failed) {
        // Nothing was wrong with what came, but it ended before the header did: say so to a client.
        os::taskFailureTextSet(kHeaderIncompleteText);
    }
    const int result = driver->Close(fileOk, static_cast<int>(m_header->receivedObjects));
    if (m_mode != FileMode::Write) {
        return true;
    }
    const bool taken = fileOk && result != -1 && WriteCopyBack();
    // A file that is begun again gets a new driver, which registers anew; a file that is given up has
    // nothing to apply. Either way this driver must not hold one of the loader's places.
    if (!taken && m_fromLoader) {
        driver->WithdrawFromLoader();
    }
    return taken;
}

// Bytes that the writer did not reach keep what the area holds now.
bool ObjectTransfer::WriteCopyBack()
{
    if (m_copy.empty()) {
        return true;
    }
    const AreaLock lock(m_device.sema, kCloseLockTimeoutTicks);
    if (!lock.Taken()) {
        DebugPrint("Close Object File: semTake timeout!\n");
        return false;
    }
    std::copy_n(m_copy.begin(), m_contentWritten, m_device.area.begin());
    return true;
}

}  // namespace mixer
