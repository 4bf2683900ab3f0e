// The store's slow work, in tasks of its own: loading the effects from their files, saving the work buffer,
// the file operations on effects, the rewrites of effect headers, and the channels' feedback poll. File work
// runs without the video lock, so that the fields go on meanwhile; the lock is taken for the records and the
// driver, and the load takes it for one effect at a time. The file mutex keeps the tasks' file work apart,
// and is always taken before the video lock.
#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/feedback/warning_dialog.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/scheduling/application_tasks.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/devices/dvx/dvx_channel.h"
#include "mixer/devices/dvx/dvx_common.h"
#include "mixer/storage/files/file_sync.h"
#include "mixer/storage/transfer/archive_file_driver.h"
#include "platform/io/console.h"
#include "platform/io/directory.h"
#include "platform/shell/command.h"

#include <cerrno>
#include <cstring>
#include <string_view>

namespace mixer {
namespace {

using Kw = DVxCommonKeyword;

constexpr int kFeedbackPriority = 102;
constexpr int kWorkPriority = 101;
constexpr int kFeedbackStack = 4096;
constexpr int kFileStack = 4096;
constexpr int kLoadStack = 16384;
constexpr int kIdWaitTicks = 5;
constexpr int kProcessingWaitTicks = 2;
// More file requests than a panel's operator can ask for while one effect is copied.
constexpr std::size_t kMaxPendingFileWork = 32;
// More saves than an operator asks for while one effect is written.
constexpr std::size_t kMaxPendingSaves = 32;
constexpr const char* s_dirNameTemplate = "/appdisk/app%d/dvx/";
constexpr std::string_view kFilesTitle = "DVx Effects";
constexpr std::uint16_t kNoApplication = 255;

}  // namespace

bool CDVxCommon::TasksIdle() const
{
    return loadTaskID == os::ERROR && saveTaskID == os::ERROR;
}

std::string CDVxCommon::GetEffectsDirectory() const
{
    const std::uint16_t application = CDataBase::GetInstance() != nullptr
                                          ? CDataBase::GetInstance()->GetApplication({kDVxCd, kDVxCommonCo})
                                          : kNoApplication;
    return os::format(s_dirNameTemplate, application);
}

void CDVxCommon::StartFeedbackTask()
{
    if (feedbackTaskID == os::ERROR) {
        feedbackTaskID =
            SpawnTask("tDVxFeedback", kFeedbackPriority, 0, kFeedbackStack, [this] { FeedbackTask(); });
    }
}

bool CDVxCommon::FileWorkIdle() const
{
    return fileTaskID == os::ERROR && m_pendingFileWork.empty();
}

// Called under the video lock. A request that comes while a file operation runs waits for its turn: the
// running task carries it out when its own work is done, so that no panel's request is lost. Only one that
// can never come is refused, and the panel that asked hears it.
void CDVxCommon::StartFileTask(EDVxFileOperation operation, std::uint8_t first, std::uint8_t second)
{
    const PendingFileWork work{operation, first, second, m_folderGeneration};
    if (fileTaskID != os::ERROR) {
        if (m_pendingFileWork.size() >= kMaxPendingFileWork) {
            RefuseFileRequest(
                operation, first, second,
                os::format("%d requests wait already", static_cast<int>(m_pendingFileWork.size())).c_str());
            return;
        }
        m_pendingFileWork.push_back(work);
        return;
    }
    m_fileWorkInHand = work;
    m_fileWorkBegun = false;
    fileTaskID = SpawnTask("tDVxFile", kWorkPriority, 0, kFileStack, [this] { FileTask(); });
    if (fileTaskID == os::ERROR) {
        // The error log names the task that could not start.
        m_fileWorkInHand.reset();
        RefuseFileRequest(operation, first, second, "the file task could not start");
    }
}

void CDVxCommon::StartLoadTask()
{
    if (loadTaskID == os::ERROR) {
        loadTaskID = SpawnTask("tDVxLoad", kWorkPriority, 0, kLoadStack, [this] { LoadTask(); });
    }
}

// Called under the video lock. A save that comes while one runs waits for its turn, so that each lands in
// the order it was asked for and the later content is on the drive last. Only a save that can never come is
// refused, and the panel that asked hears it.
bool CDVxCommon::StartSaveTask(std::uint8_t source, std::uint8_t destination)
{
    if (saveTaskID != os::ERROR) {
        if (m_pendingSaves.size() >= kMaxPendingSaves) {
            RefuseSave(destination,
                       os::format("%d saves wait already", static_cast<int>(m_pendingSaves.size())).c_str());
            return false;
        }
        m_pendingSaves.push_back({source, destination, m_folderGeneration});
        return true;
    }
    m_saveInWork = PendingSave{source, destination, m_folderGeneration};
    saveTaskID = SpawnTask("tDVxSave", kWorkPriority, 0, kLoadStack, [this] { SaveTask(); });
    if (saveTaskID == os::ERROR) {
        // The error log names the task that could not start.
        m_saveInWork.reset();
        RefuseSave(destination, "the save task could not start");
        return false;
    }
    return true;
}

void CDVxCommon::StartHeaderTask()
{
    // At a stop the headers are written by the stop itself, once the rest is done.
    if (headerTaskID == os::ERROR && !m_stopped) {
        headerTaskID = SpawnTask("tDVxHeader", kWorkPriority, 0, kLoadStack, [this] { HeaderTask(); });
    }
}

void CDVxCommon::RewriteHeaderLater(std::uint8_t effectNo)
{
    if (effectNo >= kDVxRecords) {
        return;
    }
    m_headerRewrites.Set(effectNo);
    StartHeaderTask();
}

// Each pending effect's header is written from the record as it stands when its turn comes, so a name that
// changes twice is written at least once with its latest value. An effect whose file went meanwhile, by a
// delete, a move or an application load, gets none.
void CDVxCommon::HeaderTask()
{
    WaitForOwnId(headerTaskID);
    for (;;) {
        const os::SemGuard files(m_fileSem);
        int position = 0;
        const int next = m_headerRewrites.GetPos(position);
        if (next < 0 || next >= kDVxRecords) {
            // Cleared before the mutex goes, so that a request from now on starts a task of its own.
            headerTaskID = os::ERROR;
            return;
        }
        RewriteHeader(static_cast<std::uint8_t>(next));
    }
}

void CDVxCommon::RewriteHeader(std::uint8_t effectNo)
{
    const CDVxEffect& record = m_pDVxEffects[effectNo];
    if (!record.HasFile()) {
        return;
    }
    CDVxEffect header;
    header.SetEffectNo(effectNo);
    header.Copy(record, false);
    std::optional<_TDVxFileEffectHeader> onFile;
    // Its request is gone already: a stop that cuts the write off writes it again.
    m_headerWriting = effectNo;
    const bool written = header.SaveHeaderToFile(*this, &onFile);
    m_headerWriting = -1;
    if (written || !onFile) {
        return;
    }
    // The file keeps its header, as on a full drive: the record takes it back, so that the panels and the
    // channels show the name, protection and playback mode that the effect keeps.
    const VideoLock lock;
    CDVxEffect& effect = m_pDVxEffects[effectNo];
    effect.SetFileEffectHeader(*onFile);
    for (std::uint8_t c = 0; c < kDVxChannels; ++c) {
        if (m_pVolatile->currentEffect[c] == effectNo) {
            m_pVolatile->playbackOptions[c] = effect.GetPlaybackOptions();
        }
    }
    m_pcDVxCommonDrv->DrivePlaybackOptions();
    TriggerGetDVxEffectInfo(effectNo);
}

void CDVxCommon::WriteDueHeaders()
{
    for (std::uint8_t n = 0; n < kDVxRecords; ++n) {
        if (m_headerRewrites[n]) {
            m_headerRewrites.Reset(n);
            RewriteHeader(n);
        }
    }
}

void CDVxCommon::CarryHeaderRewrite(std::uint8_t from, std::uint8_t to)
{
    if (from < kDVxRecords && m_headerRewrites[from]) {
        RewriteHeaderLater(to);
    }
}

// A task that clears its own id at its end must not run before its spawner has stored that id.
void CDVxCommon::WaitForOwnId(const os::TASK_ID& id) const
{
    while (id == os::ERROR) {
        os::taskDelay(kIdWaitTicks);
    }
}

void CDVxCommon::FeedbackTask()
{
    for (;;) {
        os::taskDelay(1);
        CheckFeedback();
        for (CDVxChannel* channel : m_pDVxChannel) {
            if (channel != nullptr) {
                channel->CheckFeedback();
            }
        }
    }
}

bool CDVxCommon::FileRequestHasWork(const PendingFileWork& work) const
{
    const std::uint8_t first = work.first;
    const std::uint8_t second = work.second;
    if (first >= kDVxEffects || (work.operation != DVX_FILE_DELETE && second >= kDVxEffects)) {
        return false;
    }
    switch (work.operation) {
    case DVX_FILE_DELETE:
        return m_pDVxEffects[first].HasFile();
    case DVX_FILE_COPY:
    case DVX_FILE_MOVE:
        return first != second && m_pDVxEffects[first].HasFile();
    case DVX_FILE_SWAP:
        return first != second && (m_pDVxEffects[first].HasFile() || m_pDVxEffects[second].HasFile());
    }
    return false;
}

void CDVxCommon::RunFileOperation(const PendingFileWork& work)
{
    const std::uint8_t first = work.first;
    const std::uint8_t second = work.second;
    // The numbers name effects of a folder that an application load has replaced meanwhile.
    if (work.generation != m_folderGeneration) {
        ReportFileFailure(work, "an application load replaced the effects meanwhile");
        return;
    }
    // An effect without a file, or one copied onto itself, leaves nothing to do, and the panels show that.
    const bool hasWork = FileRequestHasWork(work);
    // A copy leaves its source's file as it is.
    m_filesInWork = {work.operation == DVX_FILE_COPY ? -1 : first,
                     work.operation == DVX_FILE_DELETE ? -1 : static_cast<int>(second)};
    os::errnoSet(0);
    bool done = false;
    switch (work.operation) {
    case DVX_FILE_DELETE:
        done = DeleteDVxEffect(first);
        break;
    case DVX_FILE_COPY:
        done = CopyDVxEffect(first, second);
        break;
    case DVX_FILE_MOVE:
        done = MoveDVxEffect(first, second);
        break;
    case DVX_FILE_SWAP:
        done = SwapDVxEffects(first, second);
        break;
    }
    const int driveError = done ? 0 : os::errnoGet();
    m_filesInWork = {-1, -1};
    if (!done && hasWork) {
        const bool named = driveError == EROFS || driveError == ENOSPC || driveError == EDQUOT;
        ReportFileFailure(work, named ? os::errorText(driveError) : "the drive refused the effect's file");
    }
}

void CDVxCommon::ReportFileFailure(const PendingFileWork& work, const std::string& why)
{
    const std::string what = DescribeFileRequest(work);
    SYSTEM_ERROR("%s failed: %s\n", what.c_str(), why.c_str());
    CWarningDialog dialog;
    dialog.New(1, "ERROR!", "Request failed",
               os::format("%s was not done: %s. The effects keep their files.", what.c_str(), why.c_str()));
    dialog.ExecuteWithDevice(Route::Panels);
}

void CDVxCommon::RefuseWaitingFileRequest(const PendingFileWork& work, const std::string& why)
{
    const std::string what = DescribeFileRequest(work);
    SYSTEM_ERROR("%s was refused: %s.\n", what.c_str(), why.c_str());
    CWarningDialog dialog;
    dialog.New(1, "ERROR!", "Request refused", os::format("%s was not done: %s.", what.c_str(), why.c_str()));
    dialog.ExecuteWithDevice(Route::Panels);
}

// Runs the operation it was started for, then those that were asked for meanwhile, one after the other. The
// operation in hand stays named until it has ended, so that a stop that cuts it off can end it. The id is
// cleared under the video lock once none is left, so that a request from then on starts a task of its own.
void CDVxCommon::FileTask()
{
    WaitForOwnId(fileTaskID);
    const os::SemGuard files(m_fileSem);
    for (;;) {
        if (m_fileWorkInHand) {
            m_fileWorkBegun = true;
            m_fileWorkTaken = false;
            m_swapProgress = 0;
            RunFileOperation(*m_fileWorkInHand);
            // Done, or failed and told: a stop that comes while the task waits for the lock must not make it
            // again. Nothing else touches it while the task is there, and no switch comes before the lock.
            m_fileWorkInHand.reset();
            m_fileWorkBegun = false;
        }
        const VideoLock lock;
        if (m_pendingFileWork.empty()) {
            fileTaskID = os::ERROR;
            return;
        }
        m_fileWorkInHand = m_pendingFileWork.front();
        m_pendingFileWork.pop_front();
    }
}

void CDVxCommon::LoadAllDVxEffects(bool clear, bool inTask)
{
    if (clear) {
        for (CDVxEffect& effect : m_pDVxEffects) {
            effect.Clear();
        }
    }
    if (inTask) {
        StartLoadTask();
        return;
    }
    loadTaskID = 0;
    LoadTask();
}

// Keywords that drive the store wait for the whole load (ParseMessage); the fields run between the effects.
void CDVxCommon::LoadTask()
{
    WaitForOwnId(loadTaskID);
    const os::SemGuard files(m_fileSem);
    // A name, protection or playback mode that was taken before the reload was asked for is in the file that
    // the reload reads.
    WriteDueHeaders();
    // Here, and not in the drive that asks for the load: that may come under the video lock, for which a
    // file operation holding the folder waits.
    TidyEffectFiles();
    // The work buffer is never loaded from a file. Without frames, each file is read without the lock, which
    // the field waits for, and only its record is put in place under it: the drives keep none of the fields
    // waiting. The driving keywords wait for the whole load, so no request changes a record meanwhile. Frames
    // go to the channels' memory, which wants the lock while they are read.
    const auto loadAll = [this](bool withFrames) {
        for (std::uint8_t n = 0; n < kDVxEffects; ++n) {
            if (withFrames) {
                const VideoLock lock;
                m_pDVxEffects[n].LoadFromFile(*this, n, true);
            } else {
                CDVxEffect read;
                read.SetEffectNo(n);
                const bool found = read.ReadFromFile(*this, n);
                const VideoLock lock;
                m_pDVxEffects[n].TakeFromFile(*this, read, found);
            }
            os::printf(".");
        }
    };
    if (!m_pcDVxCommonDrv->IsDVxPresent()) {
        os::printf("Loading DVxEffects internally ");
        loadAll(false);
        // The start drove the last played effect before its record was there: the channels take it now.
        const VideoLock lock;
        SelectEffect(m_pOperational->lastEffectPlay, DVX_LOAD_PLAY);
    } else if (!m_pcDVxCommonDrv->IsVideoProcessing()) {
        os::printf("Loading DVxEffects delayed ...");
    } else if (m_pcDVxCommonDrv->DriveStartLoadAllDVxEffects()) {
        os::printf("Loading DVxEffects ");
        loadAll(true);
        if (!m_pcDVxCommonDrv->DriveEndLoadAllDVxEffects()) {
            os::printf("CDVxCommon::LoadTask() : EndLoadAllDVxEffects failed !\n");
        }
        os::taskDelay(kProcessingWaitTicks);
        const VideoLock lock;
        SelectEffect(m_pOperational->lastEffectPlay, DVX_LOAD_PLAY);
    } else {
        os::printf("CDVxCommon::LoadTask() : StartLoadAllDVxEffects failed !\n");
        loadAll(false);
        const VideoLock lock;
        TransiNotifyDVxEffectChanged();
    }
    os::printf(" done\n");
    const VideoLock lock;
    loadTaskID = os::ERROR;
    m_feedbackEffects.SetAllBits(kDVxRecords);
    SetFeedbackBits({Kw::GetDVxEffectInfo, Kw::LoadPlayDVxEffect});
}

// Runs the save it was started for, then those that were asked for meanwhile, one after the other. The save
// in hand stays named until it is done, so that a stop that cuts it off carries it out. The id is cleared
// under the video lock once none is left, so that a save from then on starts a task of its own, and the
// keywords that drive the store wait until the last one is done.
void CDVxCommon::SaveTask()
{
    WaitForOwnId(saveTaskID);
    const os::SemGuard files(m_fileSem);
    for (;;) {
        if (m_saveInWork) {
            RunSave(*m_saveInWork);
        }
        const VideoLock lock;
        m_saveInWork.reset();
        if (m_pendingSaves.empty()) {
            saveTaskID = os::ERROR;
            return;
        }
        m_saveInWork = m_pendingSaves.front();
        m_pendingSaves.pop_front();
    }
}

void CDVxCommon::RunSave(PendingSave work)
{
    const std::uint8_t source = work.source;
    const std::uint8_t destination = work.destination;
    // The number names an effect of a folder that an application load has replaced meanwhile: the save
    // would land on another effect.
    if (work.generation != m_folderGeneration) {
        ReportSaveFailure(destination, "an application load replaced the effects meanwhile");
        return;
    }
    // A copy or a move that waited for the folder may have brought the effect its protection meanwhile.
    if (destination != kDVxWorkBuffer && m_pDVxEffects[destination].IsDeleteProtected()) {
        ReportSaveFailure(destination, "the effect is delete-protected");
        return;
    }
    if (GetDebugLevel() != 0) {
        DebugPrint("CDVxCommon::SaveTask() : Saving DVxEffect %d as %d ...\n", source, destination);
    }
    m_filesInWork = {destination, -1};
    const bool saved = m_pDVxEffects[destination].SaveToFile(*this, &m_pDVxEffects[source]);
    const int driveError = saved ? 0 : os::errnoGet();
    {
        const VideoLock lock;
        m_filesInWork = {-1, -1};
        if (destination < kDVxWorkBuffer) {
            m_pcDVxCommonDrv->DriveSaveEffectNo(destination);
        }
        TriggerGetDVxEffectInfo(destination);
    }
    if (GetDebugLevel() != 0) {
        DebugPrint(saved ? " done\n" : " failed\n");
    }
    if (!saved) {
        const bool named = driveError == EROFS || driveError == ENOSPC || driveError == EDQUOT;
        ReportSaveFailure(destination, named ? os::errorText(driveError) : "the file could not be written");
    }
}

void CDVxCommon::RefuseSave(std::uint8_t destination, const char* why)
{
    ERROR_LOG("DVx effect %d - store refused: %s.\n", destination, why);
    CWarningDialog dialog;
    dialog.New(1, "ERROR!", "Store refused",
               os::format("DVx effect %d was not saved: %s.", destination, why));
    dialog.Execute();
}

// The effect's old file, if it had one, is still whole: the new one was written beside it.
void CDVxCommon::ReportSaveFailure(std::uint8_t destination, const std::string& why)
{
    SYSTEM_ERROR("DVx effect %d not saved: %s\n", destination, why.c_str());
    CWarningDialog dialog;
    dialog.New(1, "ERROR!", "Store failed",
               os::format("DVx effect %d was not saved: %s. It keeps what it held before.", destination,
                          why.c_str()));
    dialog.ExecuteWithDevice(Route::Panels);
}

bool CDVxCommon::SaveEffect(std::uint8_t source, std::uint8_t destination)
{
    if (GetDebugLevel() != 0) {
        DebugPrint("SaveEffect() : effectNo=%d ==> %d\n", source, destination);
    }
    if (source != kDVxWorkBuffer || destination > kDVxWorkBuffer) {
        if (GetDebugLevel() != 0) {
            DebugPrint("CDVxCommon::SaveEffect(src=%d,dst=%d) not implemented yet !\n", source, destination);
        }
        return false;
    }
    if (destination != kDVxWorkBuffer && m_pDVxEffects[destination].IsDeleteProtected()) {
        RefuseSave(destination, "the effect is delete-protected");
        return false;
    }
    return StartSaveTask(source, destination);
}

void CDVxCommon::MarkChanged(std::initializer_list<std::uint8_t> effects)
{
    for (const std::uint8_t effectNo : effects) {
        TriggerGetDVxEffectInfo(effectNo);
    }
}

bool CDVxCommon::DeleteDVxEffect(std::uint8_t effectNo)
{
    if (effectNo >= kDVxEffects || !m_pDVxEffects[effectNo].HasFile()) {
        return false;
    }
    if (os::unlink(CDVxEffect::GetFilename(*this, effectNo).c_str()) != os::OK) {
        return false;
    }
    const VideoLock lock;
    m_pDVxEffects[effectNo].Clear();
    m_pcDVxCommonDrv->DriveDeleteDVxEffect(effectNo);
    MarkChanged({effectNo});
    m_fileWorkTaken = true;
    return true;
}

// The file part of a copy or a move: the source's file is renamed to the destination's name, or copied
// aside and renamed there once the copy is whole. A rename replaces the destination's file in one step, so
// at every moment the destination holds its old file or its new one: a copy that the drive cuts short, a
// kill or a power cut leaves the old one. No record changes here. An effect copied or moved onto itself
// keeps its file.
bool CDVxCommon::TransferEffectFile(std::uint8_t source, std::uint8_t destination, bool move)
{
    if (source >= kDVxEffects || destination >= kDVxEffects || !m_pDVxEffects[source].HasFile() ||
        source == destination) {
        return false;
    }
    const std::string from = CDVxEffect::GetFilename(*this, source);
    const std::string to = CDVxEffect::GetFilename(*this, destination);
    if (move) {
        return os::rename(from.c_str(), to.c_str()) == os::OK;
    }
    const std::string temporary = CDVxEffect::GetTempFilename(*this);
    // The file task is more urgent than the feedback task: on a drive that ends each block at once it would
    // never give the processor up, and a feedback task that it put aside holding the lock would keep the
    // lock, and the field tick behind it, for the whole copy. Before each block that holder finishes.
    if (os::copy(from.c_str(), temporary.c_str(), LetVideoLockHolderFinish) != os::OK ||
        !SyncFile(temporary.c_str()) || os::rename(temporary.c_str(), to.c_str()) != os::OK) {
        os::remove(temporary.c_str());
        return false;
    }
    return true;
}

bool CDVxCommon::CopyDVxEffect(std::uint8_t source, std::uint8_t destination)
{
    if (!TransferEffectFile(source, destination, false)) {
        return false;
    }
    const VideoLock lock;
    m_pDVxEffects[destination].Copy(m_pDVxEffects[source], false);
    CarryHeaderRewrite(source, destination);
    m_pcDVxCommonDrv->DriveCopyDVxEffect(source, destination);
    MarkChanged({destination});
    m_fileWorkTaken = true;
    return true;
}

bool CDVxCommon::MoveDVxEffect(std::uint8_t source, std::uint8_t destination)
{
    if (!TransferEffectFile(source, destination, true)) {
        return false;
    }
    TakeMovedRecord(source, destination);
    return true;
}

void CDVxCommon::TakeMovedRecord(std::uint8_t source, std::uint8_t destination)
{
    const VideoLock lock;
    m_pDVxEffects[destination].Copy(m_pDVxEffects[source], false);
    CarryHeaderRewrite(source, destination);
    m_pDVxEffects[source].Clear();
    m_pcDVxCommonDrv->DriveMoveDVxEffect(source, destination);
    MarkChanged({source, destination});
    m_fileWorkTaken = true;
}

// Three renames through a temporary name that names both effects, undone in turn where one fails, so that
// each effect keeps its own file. A power cut between two renames leaves the first effect's file under that
// name, where the next start finds it and puts it where one of the two names has no file.
bool CDVxCommon::SwapDVxEffects(std::uint8_t first, std::uint8_t second)
{
    if (first >= kDVxEffects || second >= kDVxEffects) {
        return false;
    }
    const bool firstHasFile = m_pDVxEffects[first].HasFile();
    const bool secondHasFile = m_pDVxEffects[second].HasFile();
    if (!firstHasFile || !secondHasFile) {
        if (firstHasFile) {
            return MoveDVxEffect(first, second);
        }
        return secondHasFile && MoveDVxEffect(second, first);
    }
    const std::string a = CDVxEffect::GetFilename(*this, first);
    const std::string b = CDVxEffect::GetFilename(*this, second);
    const std::string t = CDVxEffect::GetSwapFilename(*this, first, second);
    m_swapProgress = 0;
    if (os::rename(a.c_str(), t.c_str()) != os::OK) {
        return false;
    }
    m_swapProgress = 1;
    if (os::rename(b.c_str(), a.c_str()) != os::OK) {
        m_swapProgress = kSwapUndoing;
        os::rename(t.c_str(), a.c_str());
        m_swapProgress = 0;
        return false;
    }
    m_swapProgress = 2;
    if (os::rename(t.c_str(), b.c_str()) != os::OK) {
        m_swapProgress = kSwapUndoing;
        os::rename(a.c_str(), b.c_str());
        os::rename(t.c_str(), a.c_str());
        m_swapProgress = 0;
        return false;
    }
    m_swapProgress = 3;
    TakeSwappedRecords(first, second);
    return true;
}

// The records as the keywords have left them by the time the lock is had.
void CDVxCommon::TakeSwappedRecords(std::uint8_t first, std::uint8_t second)
{
    const VideoLock lock;
    const CDVxEffect kept(m_pDVxEffects[first]);
    m_pDVxEffects[first].Copy(m_pDVxEffects[second], false);
    m_pDVxEffects[second].Copy(kept, false);
    const bool firstDue = m_headerRewrites[first];
    CarryHeaderRewrite(second, first);
    if (firstDue) {
        RewriteHeaderLater(second);
    }
    m_pcDVxCommonDrv->DriveSwapDVxEffects(first, second);
    MarkChanged({first, second});
    m_fileWorkTaken = true;
}

void CDVxCommon::DriveEnvirAndAppli()
{
    StartFeedbackTask();
    const std::string directory = GetEffectsDirectory();
    const std::string folder = directory.substr(0, directory.size() - 1);
    if (!os::isDirectory(folder.c_str())) {
        const bool made = os::mkdir(folder.c_str()) == os::OK;
        if (GetDebugLevel() != 0) {
            DebugPrint(made ? "DVx effects folder \"%s\" created\n"
                            : "DVx effects folder \"%s\" not created\n",
                       folder.c_str());
        }
    }
    LoadAllDVxEffects(false, true);
}

// What a power cut leaves in the folder: the file of a swap under its temporary name, which goes back under
// the first effect's name when that has no file (the swap had not begun the second rename) or else under the
// second's (it had), and the part-written file of a save, a copy or a header's rewrite, whose effect still
// has its old file.
void CDVxCommon::TidyEffectFiles()
{
    const os::SemGuard files(m_fileSem);
    const std::string directory = GetEffectsDirectory();
    const std::string headerRewrite = CDVxEffect::GetHeaderRewriteFilename(*this);
    for (const std::string& name : os::listDirectory(directory.c_str())) {
        const std::string path = directory + name;
        unsigned first = 0;
        unsigned second = 0;
        if (CDVxEffect::IsSwapFilename(name, first, second) && first < kDVxEffects && second < kDVxEffects) {
            const std::string a = CDVxEffect::GetFilename(*this, first);
            const std::string b = CDVxEffect::GetFilename(*this, second);
            const std::string& back = !os::fileExists(a.c_str()) ? a : b;
            if (os::fileExists(back.c_str())) {
                // Both effects have files of their own: kept for whoever looks, never put over one.
                os::printf("DVx effects: \"%s\" left beside two whole files\n", name.c_str());
            } else if (os::rename(path.c_str(), back.c_str()) != os::OK) {
                os::printf("DVx effects: \"%s\" not put back\n", name.c_str());
            }
        } else if (CDVxEffect::IsTempFilename(name) || path == headerRewrite) {
            os::remove(path.c_str());
        }
    }
}

int CDVxCommon::SaveApplicationFiles(std::uint8_t application, const char* server, const char* path)
{
    if (GetDebugLevel() != 0) {
        DebugPrint("CDvxCommon::SaveApplicationFiles() appNo=%d  m_appNr=%d\npPathName=\"%s\"\n", application,
                   CDataBase::GetInstance()->GetApplication(m_tCdCo), path != nullptr ? path : "");
    }
    if (!ASSERT_TEXT(server != nullptr && path != nullptr, "FALSE")) {
        return -1;
    }
    // The archive takes no file that a task is still writing, nor the temporary file beside it, and every
    // header as the effects answer it.
    const os::SemGuard files(m_fileSem);
    WriteDueHeaders();
    return CArchiveFileDriver::saveArchive(AppliFileTypeData::FILE_DVX, path, server);
}

// The effects in use stay until the whole archive is in.
int CDVxCommon::LoadApplicationFiles(std::uint8_t application, const char* server, const char* path, bool,
                                     bool)
{
    if (!ASSERT_TEXT(server != nullptr && path != nullptr, "FALSE")) {
        return -1;
    }
    if (GetDebugLevel() != 0) {
        DebugPrint("CDVxCommon::LoadApplicationFiles() appNo=%d  m_appNr=%d\npPathName=\"%s\"\n", application,
                   CDataBase::GetInstance()->GetApplication(m_tCdCo), path);
    }
    const std::string directory = GetEffectsDirectory();
    const std::string folder = directory.substr(0, directory.size() - 1);
    if (GetDebugLevel() != 0) {
        DebugPrint("CDVxCommon::LoadApplicationFiles() : mkdir(%s)\n", folder.c_str());
    }
    os::mkdir(folder.c_str());  // it may be there already
    // No header, save or file operation of the effects that go may reach the new folder, whether it was
    // asked for before the archive or while it came.
    const os::SemGuard files(m_fileSem);
    m_headerRewrites.ResetAllBits();
    const int result =
        CArchiveFileDriver::loadArchiveReplacing(AppliFileTypeData::FILE_DVX, folder, path, server);
    if (result == 0) {
        // In one step for the keywords, and before the folder is let go: work asked for up to here names the
        // effects that go, the records go, and the load is under way, so that a load that a reload asked for
        // meanwhile reads the new files after the clear. From here the store takes no driving keyword until
        // the load has ended.
        const VideoLock lock;
        m_headerRewrites.ResetAllBits();
        ++m_folderGeneration;
        LoadAllDVxEffects(true, true);
    }
    return result;
}

int CDVxCommon::GetApplicationFilesTitle(std::span<char> title, std::uint8_t) const
{
    if (!ASSERT_TEXT(title.size() > kFilesTitle.size(), "size > strlen(buff)")) {
        return 0;
    }
    std::copy(kFilesTitle.begin(), kFilesTitle.end(), title.begin());
    title[kFilesTitle.size()] = '\0';
    return static_cast<int>(kFilesTitle.size());
}

namespace {

PVideoObject FindStore()
{
    return CDataBase::GetInstance()->GetVideoObject({kDVxCd, kDVxCommonCo}, true);
}

int DVxCommonReloadDVxEffects()
{
    if (const PVideoObject store = FindStore()) {
        const VideoLock lock;
        store->DriveEnvirAndAppli();
    }
    return 0;
}

int DVxCommonSetSaveEffectMode(int mode)
{
    if (const PVideoObject store = FindStore()) {
        if (auto* common = store.As<CDVxCommon>()) {
            common->SetSaveEffectMode(static_cast<EDVxSaveEffectMode>(mode));
        }
    }
    return 0;
}

}  // namespace

SHELL_COMMAND(DVxCommonReloadDVxEffects, "load the DVx effects from their files again");
SHELL_COMMAND(DVxCommonSetSaveEffectMode,
              "mode  1: save DVx frames from the frame cache, else from the channels");

}  // namespace mixer
