// The task that writes the effects' flash files. A save under the video-object lock only marks its effect;
// this task, holding the bank's file mutex and not the video-object lock, makes the flash file follow the
// effect as memory has it then: written when the effect holds something, removed when it is empty. So a save,
// a swap or a memory recall that saves an edited effect never makes a field wait for the flash.
#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/feedback/warning_dialog.h"
#include "mixer/core/scheduling/application_tasks.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/video/transform/master/te_master.h"
#include "platform/io/console.h"
#include "platform/io/directory.h"
#include "platform/io/io.h"
#include "platform/io/stream.h"
#include "platform/kernel/semaphore.h"
#include "platform/kernel/task.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace mixer {
namespace {

constexpr std::uint32_t kDebugMaster = 0x10;
// Below the command task and the feedback demon: the files follow once the panels are served.
constexpr int kWriterPriority = 150;
constexpr int kWriterStack = 16384;
constexpr int kPathBufferSize = 63;
constexpr int kShortestPath = 16;
// Every tenth of a second for some fifteen seconds: longer than a file transfer holds the effect device.
constexpr int kRetryTicks = 5;
constexpr std::uint8_t kMostAttempts = 150;
// Beside the error log, on the drive that keeps it from one start to the next.
constexpr const char* kUnwrittenAtStopFile = "/ramdisk/tflash.not";

}  // namespace

os::TASK_ID CTEMaster::mFlashWriterTaskId = -1;
os::SEM_ID CTEMaster::mFlashWriterSignal = nullptr;

void CTEMaster::QueueFlashWork()
{
    if (mFlashWriterSignal == nullptr) {
        mFlashWriterSignal = os::semBCreate(os::SEM_Q_PRIORITY, os::SEM_EMPTY);
    }
    if (mFlashWriterTaskId == -1) {
        mFlashWriterTaskId =
            SpawnTask("tTEFlash", kWriterPriority, 0, kWriterStack, [] { FlashWriterTask(); });
        if (mFlashWriterTaskId == os::ERROR) {
            mFlashWriterTaskId = -1;
            SYSTEM_ERROR("Can't spawn the effect file writer");
            return;
        }
    }
    os::semGive(mFlashWriterSignal);
}

// A write that fails, most often because a file transfer holds the effect device, is tried again a little
// later, until the effect's file follows or the attempts run out.
void CTEMaster::FlashWriterTask()
{
    while (os::semTake(mFlashWriterSignal, os::WAIT_FOREVER) == os::OK) {
        for (bool due = true; due;) {
            due = false;
            for (CTEMaster* master : mpThis) {
                if (master != nullptr) {
                    master->writeDueFlashFiles();
                    due = due || master->mFlashDue.any();
                }
            }
            if (due) {
                os::taskDelay(kRetryTicks);
            }
        }
    }
}

void CTEMaster::writeDueFlashFiles()
{
    const os::SemGuard files(mFileMutex);
    if (!files.Taken()) {
        return;
    }
    for (int effect = 0; effect < kTEUserEffects; ++effect) {
        const auto bit = static_cast<std::size_t>(effect);
        if (!mFlashDue.test(bit)) {
            continue;
        }
        mFlashDue.reset(bit);
        mFlashWriting = effect;
        int driveError = 0;
        const bool written = WriteFlashFile(static_cast<std::uint8_t>(effect), driveError);
        mFlashWriting = -1;
        std::uint8_t& attempts = mFlashAttempts[bit];
        if (written) {
            attempts = 0;
        } else if (driveError != 0) {
            // A full or read-only drive does not pass in a tenth of a second: one report, no retries.
            attempts = 0;
            ReportFlashRefusal(static_cast<std::uint8_t>(effect), driveError);
        } else if (++attempts < kMostAttempts) {
            mFlashDue.set(bit);
        } else {
            // Out of attempts without the drive naming why: told as a refusal is, so that no store is lost
            // in silence.
            attempts = 0;
            ReportFlashRefusal(static_cast<std::uint8_t>(effect), 0);
        }
    }
    if (std::exchange(mLoadAllDue, false)) {
        startLoadAllFromFlashDisk(this, false);
    }
}

// No panel hears the stop: what it could not write is noted beside the error log, and the next start, which
// loads the older effect from flash, says so in the log.
void CTEMaster::writeDueFlashFilesAtStop()
{
    std::string unwritten;
    for (CTEMaster* master : mpThis) {
        if (master != nullptr) {
            master->writeOwnDueFlashFilesAtStop(unwritten);
        }
    }
    if (!unwritten.empty() && os::writeFile(kUnwrittenAtStopFile, unwritten) != os::OK) {
        SYSTEM_ERROR("the effects that the stop could not write are not noted for the next start: %s\n",
                     os::errorText(os::errnoGet()));
    }
}

void CTEMaster::ReportUnwrittenAtLastStop()
{
    const std::optional<std::string> noted = os::readFile(kUnwrittenAtStopFile);
    if (!noted) {
        return;
    }
    std::size_t at = 0;
    while (at < noted->size()) {
        const std::size_t end = std::min(noted->find('\n', at), noted->size());
        if (end > at) {
            SYSTEM_ERROR("%s: the last stop could not write it to flash, and it came back as it was before\n",
                         noted->substr(at, end - at).c_str());
        }
        at = end + 1;
    }
    os::remove(kUnwrittenAtStopFile);
}

// No other task is left: the file mutex may still be held by the writer that the stop ended, and a file
// transfer that the stop ends may hold the effect device, so the files are made from memory. A file that the
// writer was in the middle of is written again; its old file is still whole.
void CTEMaster::writeOwnDueFlashFilesAtStop(std::string& unwritten)
{
    if (mFlashWriting >= 0 && mFlashWriting < kTEUserEffects) {
        mFlashDue.set(static_cast<std::size_t>(mFlashWriting));
    }
    mFlashWriting = -1;
    for (int effect = 0; effect < kTEUserEffects; ++effect) {
        const auto bit = static_cast<std::size_t>(effect);
        if (!mFlashDue.test(bit)) {
            continue;
        }
        mFlashDue.reset(bit);
        mFlashAttempts[bit] = 0;
        const auto slot = static_cast<std::uint8_t>(effect);
        std::array<char, kPathBufferSize> flash{};
        bool empty = true;
        std::vector<std::uint8_t> bytes;
        {
            const VideoLock lock;
            if (buildTEFlashFilePathname(slot, flash.data(), flash.size()) < kShortestPath) {
                continue;
            }
            empty = isEffectEmpty(slot);
            if (!empty) {
                bytes = EncodeEffectFile(slot);
            }
        }
        os::errnoSet(0);
        const bool written = empty ? os::remove(flash.data()) == os::OK || !os::fileExists(flash.data())
                                   : !bytes.empty() && ReplaceFlashFileWith(bytes, flash.data());
        if (!written) {
            const int error = os::errnoGet();
            const std::string why = error != 0 ? os::errorText(error) : "the file could not be written";
            SYSTEM_ERROR("TEMaster: effect %d of bank %d could not be written to flash: %s", effect, bank(),
                         why.c_str());
            unwritten +=
                os::format("effect %d of bank %d (%s: %s)\n", effect, bank(), flash.data(), why.c_str());
        }
    }
}

// The effect stays in memory, where the show goes on with it, but the panels hear that it is not on flash and
// so is gone after the next start. A drive error of 0 is a write that kept failing without the drive saying
// why.
void CTEMaster::ReportFlashRefusal(std::uint8_t effect, int driveError)
{
    std::array<char, kPathBufferSize> flash{};
    {
        const VideoLock lock;
        buildTEFlashFilePathname(effect, flash.data(), flash.size());
    }
    const char* why = driveError != 0 ? os::errorText(driveError) : "the file could not be written";
    SYSTEM_ERROR("effect %d of bank %d not stored: cannot write %s: %s\n", effect, bank(), flash.data(), why);
    CWarningDialog dialog;
    dialog.New(1, "ERROR!", "Effect store failed",
               os::format("Effect %d of bank %d is not on flash: %s (%s). It is lost at the next start.",
                          effect, bank(), why, flash.data()));
    dialog.ExecuteWithDevice(Route::Panels);
}

// A save that comes while the file is written marks the effect again, and the file is written once more.
bool CTEMaster::WriteFlashFile(std::uint8_t effect, int& driveError)
{
    std::array<char, kPathBufferSize> device{};
    std::array<char, kPathBufferSize> flash{};
    bool empty = true;
    {
        const VideoLock lock;
        empty = isEffectEmpty(effect);
        if (buildTEDriverFilePathname(effect, device.data(), device.size()) < kShortestPath ||
            buildTEFlashFilePathname(effect, flash.data(), flash.size()) < kShortestPath) {
            return true;
        }
    }
    if (empty) {
        if (Debugs(kDebugMaster)) {
            DebugPrint("\n deleteEffectFile():  %s", flash.data());
        }
        if (os::remove(flash.data()) == os::OK) {
            return true;
        }
        const int error = os::errnoGet();
        driveError = error == EROFS ? error : 0;
        return !os::fileExists(flash.data());
    }
    return ReplaceFlashFile(device.data(), flash.data(), driveError);
}

}  // namespace mixer
