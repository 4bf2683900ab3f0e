// What an orderly stop does for the store once its tasks have gone: it ends the file operation that it cut
// off, carries out the file requests and the saves that waited for their turn, and writes the headers that
// were due, so that the next start finds what the operator asked for.
#include "mixer/base/logging/error_box.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/devices/dvx/dvx_common.h"
#include "mixer/devices/dvx/dvx_common_driver.h"
#include "platform/io/directory.h"

namespace mixer {

// No other task is left, and the one that held the folder may have been stopped in the middle of its work,
// so the folder is not asked for. A file operation that the stop cut off is ended from what the folder shows
// of it, and those that waited for their turn follow; one that names an effect whose files the stop left
// unsettled is refused, and the panels hear it. The save that the stop cut off is made again, whole, and
// those that waited for their turn follow it; the effect's old file stays whole until each new one is. A
// header that a task was writing is written again; its effect's old file is still whole.
void CDVxCommon::WriteDueFilesAtStop()
{
    CDataBase* const objects = CDataBase::GetInstance();
    CDVxCommon* const store = objects != nullptr ? FindObject<CDVxCommon>({kDVxCd, kDVxCommonCo}) : nullptr;
    if (store == nullptr) {
        return;
    }
    store->m_stopped = true;
    if (store->m_headerWriting >= 0 && store->m_headerWriting < kDVxRecords) {
        store->m_headerRewrites.Set(store->m_headerWriting);
    }
    store->m_headerWriting = -1;
    // The file operations come first: a save that waits was asked for after them, since a file request is
    // refused while a save waits.
    if (store->m_fileWorkInHand && store->m_fileWorkBegun) {
        store->m_filesInWork = {-1, -1};
    }
    for (const int effectNo : store->m_filesInWork) {
        if (effectNo >= 0 && effectNo < kDVxRecords) {
            store->m_headerRewrites.Reset(effectNo);
        }
    }
    store->m_filesInWork = {-1, -1};
    store->RunFileWorkAtStop();
    if (store->m_saveInWork) {
        store->m_pendingSaves.push_front(*store->m_saveInWork);
        store->m_saveInWork.reset();
    }
    while (!store->m_pendingSaves.empty()) {
        const PendingSave work = store->m_pendingSaves.front();
        store->m_pendingSaves.pop_front();
        store->RunSave(work);
    }
    store->saveTaskID = os::ERROR;
    store->WriteDueHeaders();
}

// The operation that the stop cut off first, then those that waited. Effects whose files could not be
// settled are named by every later request that meets them, which is then refused: its outcome would depend
// on how far the cut-off one had come.
void CDVxCommon::RunFileWorkAtStop()
{
    TBitArray_NumDVxEffects unsettled;
    if (m_fileWorkInHand && m_fileWorkBegun) {
        const PendingFileWork cut = *m_fileWorkInHand;
        m_fileWorkInHand.reset();
        if (!FinishCutOffFileOperation(cut)) {
            SYSTEM_ERROR("%s was cut off by the stop; the next start finds it done or not done\n",
                         DescribeFileRequest(cut).c_str());
            for (const std::uint8_t effectNo : {cut.first, cut.second}) {
                if (effectNo < kDVxRecords) {
                    unsettled.Set(effectNo);
                    m_headerRewrites.Reset(effectNo);
                }
            }
        }
    }
    if (m_fileWorkInHand) {
        m_pendingFileWork.push_front(*m_fileWorkInHand);
        m_fileWorkInHand.reset();
    }
    m_fileWorkBegun = false;
    while (!m_pendingFileWork.empty()) {
        const PendingFileWork work = m_pendingFileWork.front();
        m_pendingFileWork.pop_front();
        const bool meets = work.generation == m_folderGeneration &&
                           (unsettled[work.first % kDVxRecords] ||
                            (work.operation != DVX_FILE_DELETE && unsettled[work.second % kDVxRecords]));
        if (meets) {
            RefuseWaitingFileRequest(work, "the stop cut off an operation on the same effects before it");
        } else {
            RunFileOperation(work);
        }
    }
    fileTaskID = os::ERROR;
}

// Each operation is taken up where the files show it stood; no rename is made onto a file that is there, so
// no effect's file is lost to another's, and one done already is not done again.
bool CDVxCommon::FinishCutOffFileOperation(const PendingFileWork& work)
{
    if (m_fileWorkTaken || work.generation != m_folderGeneration || !FileRequestHasWork(work)) {
        // Done, or nothing to do.
        return true;
    }
    const std::uint8_t first = work.first;
    const std::uint8_t second = work.second;
    switch (work.operation) {
    case DVX_FILE_DELETE:
        if (!os::fileExists(CDVxEffect::GetFilename(*this, first).c_str())) {
            // Removed before the record went.
            const VideoLock lock;
            m_pDVxEffects[first].Clear();
            m_pcDVxCommonDrv->DriveDeleteDVxEffect(first);
            MarkChanged({first});
            return true;
        }
        RunFileOperation(work);
        return true;
    case DVX_FILE_COPY:
        // The copy is made aside and takes its name in one step: made again, it is made whole.
        RunFileOperation(work);
        return true;
    case DVX_FILE_MOVE: {
        if (os::fileExists(CDVxEffect::GetFilename(*this, first).c_str())) {
            RunFileOperation(work);
            return true;
        }
        if (!os::fileExists(CDVxEffect::GetFilename(*this, second).c_str())) {
            return false;
        }
        // The rename was made before the records changed.
        TakeMovedRecord(first, second);
        return true;
    }
    case DVX_FILE_SWAP:
        return FinishCutOffSwap(first, second);
    }
    return true;
}

bool CDVxCommon::FinishCutOffSwap(std::uint8_t first, std::uint8_t second)
{
    if (!m_pDVxEffects[first].HasFile() || !m_pDVxEffects[second].HasFile()) {
        // A swap with one file is a move of that file.
        return m_pDVxEffects[first].HasFile()
                   ? FinishCutOffFileOperation({DVX_FILE_MOVE, first, second, m_folderGeneration})
                   : FinishCutOffFileOperation({DVX_FILE_MOVE, second, first, m_folderGeneration});
    }
    if (m_swapProgress == kSwapUndoing) {
        return false;
    }
    const std::string a = CDVxEffect::GetFilename(*this, first);
    const std::string b = CDVxEffect::GetFilename(*this, second);
    const std::string t = CDVxEffect::GetSwapFilename(*this, first, second);
    if (!os::fileExists(t.c_str())) {
        if (m_swapProgress == 0) {
            // Not begun: the whole swap.
            RunFileOperation({DVX_FILE_SWAP, first, second, m_folderGeneration});
        } else {
            // All three renames were made.
            TakeSwappedRecords(first, second);
        }
        return true;
    }
    const bool atA = os::fileExists(a.c_str());
    const bool atB = os::fileExists(b.c_str());
    if (atA == atB) {
        return false;
    }
    // The first effect's file waits under the temporary name; the second's is still to go to the first name.
    if (!atA && os::rename(b.c_str(), a.c_str()) != os::OK) {
        return false;
    }
    if (os::rename(t.c_str(), b.c_str()) != os::OK) {
        return false;
    }
    TakeSwappedRecords(first, second);
    return true;
}
}  // namespace mixer
