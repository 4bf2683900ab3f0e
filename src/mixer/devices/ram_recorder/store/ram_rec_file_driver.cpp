// The RAM recorder's bookkeeping as one file, "/rr_meta.bin": the virtual still table, the clip records, the
// clip lengths and the still records, each behind its byte count. A read serialises the store's tables when
// the file opens; a written file replaces them when it closes, and only when it is whole and sound. Runs in
// the task of the transfer, which holds the lock of the file's device.
#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/devices/ram_recorder/store/ram_rec_common.h"
#include "mixer/storage/files/file_driver.h"
#include "mixer/storage/files/object_file.h"
#include "platform/board/status.h"
#include "platform/io/console.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace mixer {
namespace {

constexpr std::uint32_t kDebugFile = 0x10;
constexpr std::size_t kCountSize = sizeof(std::uint32_t);

class CRamRecFileDriver : public CFileDriver
{
public:
    // Each transfer traces as far as the frame's debug level says at its start.
    CRamRecFileDriver()
    {
        SetDebug(kDefaultDebugMask);
        SetDebugLevel(static_cast<std::uint32_t>(std::max(os::sysDebugLevel, 0)));
    }

    const char* GetName() const override { return "RAMREC_FD"; }

    int Open(const FileOpenRequest& request) override;
    int Read(std::span<std::uint8_t> buffer) override;
    int Write(ByteSpan bytes) override;
    int Close(bool fileOk, int objNr) override;
    int Drive(int) override { return 0; }
    bool OpenFailedIsOk() override { return m_store != nullptr && !m_store->IsMetaDataReady(); }

private:
    using Getter = bool (CRamRecCommon::*)(std::span<std::uint8_t>) const;
    using Saver = bool (CRamRecCommon::*)(ByteSpan);

    struct Section
    {
        std::uint16_t size;
        Getter get;
        Saver save;
    };

    static constexpr std::array<Section, 4> kSections{{
        {CRamRecCommon::GetSizeOfVirtualTable(), &CRamRecCommon::GetVirtualBuffer,
         &CRamRecCommon::SaveVirtualBuffer},
        {CRamRecCommon::GetSizeOfClipTable(), &CRamRecCommon::GetClipBuffer, &CRamRecCommon::SaveClipBuffer},
        {CRamRecCommon::GetSizeOfClipLengthTable(), &CRamRecCommon::GetClipLengthBuffer,
         &CRamRecCommon::SaveClipLengthBuffer},
        {CRamRecCommon::GetSizeOfStillTable(), &CRamRecCommon::GetStillBuffer,
         &CRamRecCommon::SaveStillBuffer},
    }};

    int ApplyWritten();

    std::vector<std::uint8_t> m_buffer;
    CRamRecCommon* m_store = nullptr;
    std::size_t m_position = 0;  // the next byte to read, or the end of what has been written
};

int CRamRecFileDriver::Open(const FileOpenRequest& request)
{
    if (Debugs(kDebugFile)) {
        DebugPrint("CRamRecFileDriver :: Open(mode %i)\n", static_cast<int>(request.mode));
    }
    if (request.mode != FileMode::Read && request.mode != FileMode::Write) {
        SYSTEM_ERROR("CRamRecFileDriver::Open called with invalid mode");
        return -1;
    }
    KeepOpenRequest(request);
    if (m_store == nullptr) {
        m_store = FindObject<CRamRecCommon>({kRamRecCd, kRamRecCommonCo});
    }
    if (m_store == nullptr) {
        return -1;
    }
    std::size_t size = 0;
    for (const Section& section : kSections) {
        size += kCountSize + section.size;
    }
    m_buffer.assign(size, 0);
    m_position = 0;
    if (request.mode == FileMode::Write) {
        return 0;
    }
    if (!m_store->IsMetaDataReady()) {
        return -1;
    }
    std::size_t at = 0;
    for (const Section& section : kSections) {
        const std::uint32_t count = section.size;
        std::memcpy(&m_buffer[at], &count, kCountSize);
        at += kCountSize;
        if (!(m_store->*section.get)(std::span(m_buffer).subspan(at))) {
            return -1;
        }
        at += section.size;
    }
    return 0;
}

int CRamRecFileDriver::Read(std::span<std::uint8_t> buffer)
{
    if (Debugs(kDebugFile)) {
        DebugPrint("CRamRecFileDriver :: Read(%p,%d)\n", static_cast<void*>(buffer.data()),
                   static_cast<int>(buffer.size()));
    }
    if (!ASSERT_TEXT(!buffer.empty(), "maxBytes > 0")) {
        return -1;
    }
    if (m_mode == FileMode::Write) {
        SYSTEM_ERROR("CRamRecFileDriver::Read called with illegal write access!");
        return -1;
    }
    const std::size_t count =
        std::min(m_buffer.size() - std::min(m_position, m_buffer.size()), buffer.size());
    std::memcpy(buffer.data(), m_buffer.data() + m_position, count);
    m_position += count;
    if (GetDebugLevel() > 2) {
        DebugPrint("Bytes read = %d", static_cast<int>(count));
    }
    return static_cast<int>(count);
}

int CRamRecFileDriver::Write(ByteSpan bytes)
{
    if (m_mode != FileMode::Write) {
        SYSTEM_ERROR("CRamRecFileDriver::Write called with non-write access!");
        return -1;
    }
    if (m_position + bytes.size() > m_buffer.size()) {
        SYSTEM_ERROR("CRamRecFileDriver::Write transfer size is bigger than buffer");
        return -1;
    }
    std::memcpy(m_buffer.data() + m_position, bytes.data(), bytes.size());
    m_position += bytes.size();
    return static_cast<int>(bytes.size());
}

// A file is taken whole or not at all: every section must lie in what was written and fit its table, so a
// cut or damaged upload leaves the recorder's catalogue as it was.
int CRamRecFileDriver::ApplyWritten()
{
    const ByteSpan written = std::span(m_buffer).first(m_position);
    std::array<ByteSpan, kSections.size()> bodies;
    std::size_t at = 0;
    for (std::size_t index = 0; index < kSections.size(); ++index) {
        if (written.size() - at < kCountSize) {
            return -1;
        }
        std::uint32_t count = 0;
        std::memcpy(&count, &written[at], kCountSize);
        at += kCountSize;
        if (count > kSections[index].size || count > written.size() - at) {
            return -1;
        }
        bodies[index] = written.subspan(at, count);
        at += count;
    }
    const VideoLock lock;
    for (std::size_t index = 0; index < kSections.size(); ++index) {
        (m_store->*kSections[index].save)(bodies[index]);
    }
    if (_TRamRecCommonMeta* meta = m_store->GetMetaData()) {
        meta->MarkChanged();
    }
    m_store->SetFeedbackBits({RamRecCommonKeyword::ClipInfos, RamRecCommonKeyword::StillInfos,
                              RamRecCommonKeyword::RelatedStillTable});
    return 0;
}

int CRamRecFileDriver::Close(bool fileOk, int)
{
    int result = 0;
    if (m_mode == FileMode::Write) {
        result = m_store != nullptr && fileOk ? ApplyWritten() : -1;
    } else if (m_mode != FileMode::Read) {
        result = -1;
    }
    m_buffer.clear();
    m_position = 0;
    if (GetDebugLevel() > 2) {
        DebugPrint("\n CRamRecFileDriver::Closed");
    }
    return result;
}

const FileDriverRegistration kRamRecorderMetadataFiles{
    "RAM_REC_BIN", [](const ObjectDeviceSpec&) { return std::make_shared<CRamRecFileDriver>(); }};

}  // namespace
}  // namespace mixer
