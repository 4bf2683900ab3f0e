/*
 * Presents a bank's effects as files, through two drivers that share one cycle of Open, then Read
 * or Write, then Close. Open finds the master from the bank digit in the name and, for a read,
 * takes the whole content from it at once, so Read only hands out bytes already held. Write only
 * collects bytes; the master sees them in Close, in one step. Each call into the master's data
 * runs under a VideoLock, while Read and Write take none. The state between the calls lives in the
 * driver, and Close drops the master pointer and the buffer.
 */
#include "mixer/video/transform/files/te_file_driver.h"

#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/storage/files/object_file.h"
#include "mixer/video/transform/master/te_master.h"
#include "mixer/video/transform/timelines/files/tl_file_oper.h"
#include "platform/io/console.h"
#include "platform/kernel/task.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace mixer {
namespace {

constexpr std::uint32_t kDebugCalls = 0x10;

// Each call of the factory makes a new driver, so two transfers share no buffer or position.
const FileDriverRegistration kEffectFiles{
    "TE_EFFS", [](const ObjectDeviceSpec&) { return std::make_shared<CTEFileDriver>(); }};
const FileDriverRegistration kEffectHeaderFiles{
    "tl_eff", [](const ObjectDeviceSpec&) { return std::make_shared<CTLEffHdrFileDriver>(); }};

// The bank is the first character of the name behind the device's.
CTEMaster* MasterOf(std::string_view name, bool& named)
{
    // The empty test must come first, since name[0] is read only if it passes. The flag lets
    // callers tell a bad name from a bank without a master, as both give nullptr.
    named = !name.empty() && name[0] >= '0' && name[0] <= '3';
    if (!named) {
        SYSTEM_ERROR("illegal object file name!");
        return nullptr;
    }
    // The digit's character becomes the bank number: '2' - '0' gives 2.
    return FindObject<CTEMaster>({static_cast<std::uint8_t>(name[0] - '0'), CTEMaster::kCo});
}

}  // namespace

CTEFileDriver::CTEFileDriver()
{
    if (Debugs(kDebugCalls)) {
        DebugPrint("\n CTEFileDriver created ");
    }
}

CTEFileDriver::~CTEFileDriver()
{
    if (Debugs(kDebugCalls)) {
        DebugPrint("\n CTEFileDriver deleted ");
    }
}

int CTEFileDriver::Open(const FileOpenRequest& request)
{
    KeepOpenRequest(request);
    const VideoLock lock;
    bool named = false;
    mpTEMaster = MasterOf(request.name, named);
    if (!named) {
        return -1;
    }
    if (mpTEMaster == nullptr) {
        SYSTEM_ERROR("ERROR CTEFileDriver get pTEMaster returned null!");
        os::printf("\nERROR CTEFileDriver get pTEMaster returned null ");
        return -1;
    }
    // A string_view need not end in a null character, so the name is copied to get a proper C
    // string for the conversion.
    const std::string name(request.name);
    mEffectNum = CTEMaster::convertTEFileNameToEffectNum(name.c_str());
    // Only user effects have files: the header file of all effects has a device of its own.
    if (mEffectNum < 0 || mEffectNum >= kTEUserEffects) {
        SYSTEM_ERROR("Invalid file name in TEFileDriver::Open(), aborting..");
        mpTEMaster = nullptr;
        return -1;
    }
    if (Debugs(kDebugCalls)) {
        DebugPrint("and regNum=%d", mEffectNum);
    }
    if (request.mode != FileMode::Read && request.mode != FileMode::Write) {
        SYSTEM_ERROR("CTEFileDriver::Open called with invalid mode");
        mpTEMaster = nullptr;
        return -1;
    }
    mPosition = 0;
    mBuffer.clear();
    mpFileOper = std::make_unique<CTLFileOper>();
    mpFileOper->setCd(mpTEMaster->bank());
    // A read encodes the effect and copies the result while the lock is held, so a later change to
    // the effect does not reach a transfer already under way. For a write mBuffer stays empty, and
    // the bytes go to mpFileOper instead.
    if (request.mode == FileMode::Read) {
        if (!mpTEMaster->saveEffectData(static_cast<std::int16_t>(mEffectNum), *mpFileOper)) {
            SYSTEM_ERROR("TEFileDriver using SaveEffectData failed. Aborting save");
            mpFileOper.reset();
            return -1;
        }
        const int size = mpFileOper->getSize();
        // A negative size is raised to 0 before it counts as a length; cast directly, -1 would
        // become the largest size_t.
        mBuffer.assign(static_cast<std::size_t>(std::max(size, 0)), 0);
        if (!mpFileOper->saveToBuffer(size, mBuffer.data())) {
            SYSTEM_ERROR("TEFileDriver ERROR  mpFileOper->saveToBuffer failed");
            mpFileOper.reset();
            return -1;
        }
    }
    mpFileOper->open(request.mode == FileMode::Read ? 0 : 1);
    m_open = true;
    return 0;
}

int CTEFileDriver::Read(std::span<std::uint8_t> buffer)
{
    if (m_mode != FileMode::Read) {
        SYSTEM_ERROR("CTEFileDriver::Read called with illegal write access!");
        return -1;
    }
    return DeliverBytes(mBuffer, mPosition, buffer);
}

int CTEFileDriver::Write(ByteSpan bytes)
{
    // mpFileOper exists only between a successful Open and Close, so the null test also turns away
    // a write outside that span.
    if (m_mode != FileMode::Write || mpFileOper == nullptr) {
        SYSTEM_ERROR("CTEFileDriver::Write called with non-write access!");
        return -1;
    }
    if (bytes.empty()) {
        return 0;
    }
    return mpFileOper->write(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
}

int CTEFileDriver::Close(bool fileOk, int)
{
    int result = 0;
    if (m_mode == FileMode::Write) {
        // Failure is the starting value: only a load that ends with error code 0 replaces it, so a
        // missing master, a locked effect and a damaged file all return -1.
        result = -1;
        // One lock spans both the test of the effect's Lock and the load, so no other holder of
        // the video lock can change the effect between them.
        const VideoLock lock;
        if (mpTEMaster == nullptr || mpFileOper == nullptr) {
            if (Debugs(kDebugCalls)) {
                DebugPrint("\nCTEFileDriver: Error in writing data: mpTEMaster==NULL");
            }
        } else if (mpTEMaster->EffectInfo(mEffectNum).Lock != 0) {
            // A locked effect changes only once it is unlocked: its slot keeps the effect and the lock, as it
            // keeps them for a damaged file, and the sender hears why. The lock is the operator's and no
            // fault of the frame's, so nothing is logged.
            os::taskFailureTextSet("the effect is locked");
        } else {
            mpFileOper->close();
            // A file that did not arrive whole, or whose entries do not add up, leaves the slot as it was.
            int size = 0;
            std::uint8_t* header = nullptr;
            const int type = mpFileOper->getFileType();
            // An old snapshot passes on its type alone. A container must also yield a master
            // register header of at least the size of CTEMasterRegHdr; one byte less and the file
            // is not loaded.
            const bool whole =
                type == CFileOperBase::kOldSnapshotFile ||
                (type == CFileOperBase::kContainerFile && mpFileOper->getMasterRegisterHdr(size, header) &&
                 size >= static_cast<int>(sizeof(CTEMasterRegHdr)));
            if (fileOk && whole) {
                mpTEMaster->loadEffectData(static_cast<std::int16_t>(mEffectNum), *mpFileOper);
                if (Debugs(kDebugCalls)) {
                    DebugPrint("\n and loadEffectData was called");
                }
                // The sender learns that a file the master refused was not taken.
                result = mpFileOper->getErrorCode() == 0 ? 0 : -1;
            }
        }
    } else if (m_mode != FileMode::Read) {
        result = -1;
    }
    // Reached on success and failure alike, so the driver keeps no file object or master pointer
    // after the transfer.
    mpFileOper.reset();
    mBuffer.clear();
    mpTEMaster = nullptr;
    m_open = false;
    if (Debugs(kDebugCalls)) {
        DebugPrint("\n CTEFileDriver::Closed");
    }
    return result;
}

int CTLEffHdrFileDriver::Open(const FileOpenRequest& request)
{
    KeepOpenRequest(request);
    const VideoLock lock;
    bool named = false;
    mpTEMaster = MasterOf(request.name, named);
    if (!named) {
        return -1;
    }
    // Unlike the effect driver, a missing master does not fail the Open here: a read then delivers
    // 0 bytes, and a write is accepted until Close returns -1.
    if (mpTEMaster == nullptr) {
        os::printf("\nERROR CTLEffHdrFileDriver get pTEMaster returned null ");
    }
    if (request.mode != FileMode::Read && request.mode != FileMode::Write) {
        SYSTEM_ERROR("CTLEffHdrFileDriver::Open called with invalid mode");
        return -1;
    }
    // The buffer has its full size in both modes: room for the master to fill on a read, and the
    // upper limit for all chunks together on a write.
    mBuffer.assign(CTEMaster::kHeaderImageSize, 0);
    mSize = 0;
    mPosition = 0;
    if (request.mode == FileMode::Read && mpTEMaster != nullptr) {
        mSize = static_cast<std::size_t>(mpTEMaster->saveAllEffectHdrData(mBuffer.data(), mBuffer.size()));
    }
    m_open = true;
    return 0;
}

int CTLEffHdrFileDriver::Read(std::span<std::uint8_t> buffer)
{
    if (m_mode != FileMode::Read) {
        SYSTEM_ERROR("CTLEffHdrFileDriver::Read called with illegal write access!");
        return -1;
    }
    // Only the first mSize bytes are content, the rest is zero fill. mSize must not exceed the
    // buffer's size, which first() requires.
    return DeliverBytes(ByteSpan(mBuffer).first(mSize), mPosition, buffer);
}

int CTLEffHdrFileDriver::Write(ByteSpan bytes)
{
    if (m_mode != FileMode::Write) {
        SYSTEM_ERROR("CTLEffHdrFileDriver::Write called with non-write access!");
        return -1;
    }
    // A chunk is taken whole or not at all: with 10 bytes left, 10 fit, while 11 return -1 and
    // leave mPosition where it was.
    if (mPosition + bytes.size() > mBuffer.size()) {
        SYSTEM_ERROR("CTLEffHdrFileDriver::Write transfer size is bigger than buffer");
        return -1;
    }
    std::copy(bytes.begin(), bytes.end(), mBuffer.begin() + static_cast<std::ptrdiff_t>(mPosition));
    mPosition += bytes.size();
    // The size follows the write position, so Close passes on the bytes received and not the whole
    // buffer.
    mSize = mPosition;
    return static_cast<int>(bytes.size());
}

int CTLEffHdrFileDriver::Close(bool, int)
{
    int result = 0;
    if (m_mode == FileMode::Write) {
        const VideoLock lock;
        if (mpTEMaster != nullptr) {
            mpTEMaster->loadAllEffectHdrData(mBuffer.data(), mSize);
            if (Debugs(kDebugCalls)) {
                DebugPrint("\n and loadAllEffectHdrData was called");
            }
        } else {
            if (Debugs(kDebugCalls)) {
                DebugPrint("\nTLEffHdrDriver: Error in writing data: mpTEMaster==NULL");
            }
            result = -1;
        }
    } else if (m_mode != FileMode::Read) {
        result = -1;
    }
    mBuffer.clear();
    mpTEMaster = nullptr;
    m_open = false;
    if (Debugs(kDebugCalls)) {
        DebugPrint("\n CTLEffHdrFileDriver::Closed");
    }
    return result;
}

}  // namespace mixer
