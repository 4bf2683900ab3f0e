#include "mixer/startup/environment_save.h"

#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/base/logging/standing_report.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/feedback/warning_dialog.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/storage/ini/profile.h"
#include "platform/io/console.h"
#include "platform/io/directory.h"
#include "platform/io/stream.h"
#include "platform/kernel/clock.h"

#include <cerrno>

namespace mixer {
namespace {

constexpr char kTemporaryFile[] = "/ramdisk/environ.tmp";
// The file of a write that another task asks for while the save task may be writing its own.
constexpr char kAskedTemporaryFile[] = "/ramdisk/environ.now";

constexpr char headerDevLine[] = "device:JX48 MAINFRAME";
constexpr char headerFileLine[] = "ENVIRON.INI";
constexpr char headerTypeLine[] = "ASCII";
constexpr char headerVersionLine[] = "VERSION:0.0";

// The names under which the log knows the task and the writer.
constexpr char kTaskName[] = "int CMixerSaveEnvSettings (CMixer *)";
constexpr char kWriterName[] = "CMixer :: WriteEnvironmentSettings";

constexpr std::uint32_t kTraceWrites = 0x10;
constexpr std::uint8_t kErrorDialog = 1;
// Less than this is a full drive: no memory register or effect fits any more.
constexpr std::int64_t kLowSpaceBytes = 64 * 1024;
constexpr const char* kWatchedDrives[] = {"/flash", "/flash3", "/ramdisk", "/appdisk"};

// If the copy fails the file stays, and the next start tries again.
void MoveLastRunToFlash()
{
    os::FileStatus status{};
    if (os::stat(kRamEnvironmentFile, &status) != os::OK || status.st_size == 0) {
        return;
    }
    if (profileDebug > 0) {
        os::printf("\n%s: found %s", kTaskName, kRamEnvironmentFile);
    }
    const int copied = CopyEnvironmentToFlash(kRamEnvironmentFile);
    // A damaged file stays until a save replaces it; the log has told of it already, once.
    if (copied == kEnvironmentDamaged) {
        return;
    }
    if (copied == os::ERROR) {
        ERROR_LOG("%s: could not copy %s to flash\n", kTaskName, kRamEnvironmentFile);
        return;
    }
    if (profileDebug > 0) {
        os::printf("%s: copied %s to flash\n", kTaskName, kRamEnvironmentFile);
    }
    os::remove(kRamEnvironmentFile);
}

int WriteSection(CVideoObject& object, FILE* file)
{
    const VideoLock lock;
    return object.SaveEnvironmentSettings(file);
}

}  // namespace

CEnvironmentSave::CEnvironmentSave() : m_semEnvSave(os::semBCreate(os::SEM_Q_PRIORITY, os::SEM_EMPTY))
{
    SetDebug(kDefaultDebugMask);
    Listen<&CEnvironmentSave::SaveEnvironmentSettings>(SystemEvent::EnvironmentChanged, this);
}

CEnvironmentSave::~CEnvironmentSave()
{
    os::semDelete(m_semEnvSave);
}

bool CEnvironmentSave::CanBeRequested()
{
    const CEnvironmentSave* save = FindInstance();
    return save != nullptr && save->m_semEnvSave != nullptr;
}

void CEnvironmentSave::SaveEnvironmentSettings()
{
    ASSERT_TEXT(os::semGive(m_semEnvSave) == os::OK, "FALSE");
}

namespace {

// A drive that is full at the start makes every store onto it fail: the log says so at once.
void WarnOfFullDrives()
{
    for (const char* drive : kWatchedDrives) {
        const std::int64_t free = os::driveExists(drive) ? os::driveFreeBytes(drive) : -1;
        const std::string key = std::string("full drive ") + drive;
        if (free >= 0 && free < kLowSpaceBytes) {
            // The bytes left change from start to start while the drive stays full: that is told once.
            if (TakeStandingReport(key, "full")) {
                SYSTEM_ERROR("drive %s is full: %lld bytes free, stores onto it fail\n", drive,
                             static_cast<long long>(free));
            }
        } else {
            ForgetStandingReport(key);
        }
    }
}

}  // namespace

void CEnvironmentSave::Run()
{
    PassStartBarrier();
    MoveLastRunToFlash();
    WarnOfFullDrives();
    while (os::semTake(m_semEnvSave, os::WAIT_FOREVER) == os::OK) {
        AwaitQuietSecond();
        const int error = WriteEnvironmentSettings(kTemporaryFile);
        if (error != 0) {
            ReportRefusal(error);
        }
        m_refused = error != 0;
    }
}

// The settings stay as the operator set them, in memory only: the panels must know that a start loses them.
void CEnvironmentSave::ReportRefusal(int error)
{
    SYSTEM_ERROR("frame settings not saved: cannot write %s: %s\n", kRamEnvironmentFile,
                 os::errorText(error));
    if (m_refused) {
        return;
    }
    CWarningDialog dialog;
    dialog.New(
        kErrorDialog, "ERROR!", "Frame settings not saved",
        os::format("The frame's settings cannot be saved: %s (%s). Changes are lost at the next start.",
                   os::errorText(error), kRamEnvironmentFile));
    dialog.ExecuteWithDevice(Route::Panels);
}

void CEnvironmentSave::AwaitQuietSecond() const
{
    while (os::semTake(m_semEnvSave, os::sysClkRateGet()) == os::OK) {
        // Each request starts the second anew.
    }
}

// The file takes its name only when it is complete, so there is a good one at every moment.
int CEnvironmentSave::WriteNow() const
{
    return WriteEnvironmentSettings(kAskedTemporaryFile);
}

int CEnvironmentSave::WriteEnvironmentSettings(const char* temporary) const
{
    os::UniqueFile file(os::fopen(temporary, "w"));
    if (!file) {
        const int error = os::errnoGet();
        SYSTEM_ERROR("Error creating %s\n", kRamEnvironmentFile);
        ERROR_LOG("%s: Error creating %s\n", kWriterName, kRamEnvironmentFile);
        return error != 0 ? error : EIO;
    }
    os::fprintf(file.get(), "%s\n%s\n%s\n%s\n\n", headerDevLine, headerFileLine, headerTypeLine,
                headerVersionLine);
    bool written = WriteSections(file.get()) && os::ferror(file.get()) == 0;
    int error = written ? 0 : os::errnoGet();
    if (os::fclose(file.release()) == EOF) {
        written = false;
        error = error != 0 ? error : os::errnoGet();
        ERROR_LOG("%s: EOF on fclose %s \n", kWriterName, temporary);
    }

    if (!written) {
        ERROR_LOG("%s: ERROR with %s no RENAME\n", kWriterName, temporary);
        os::remove(temporary);
    } else if (os::rename(temporary, kRamEnvironmentFile) != os::OK) {
        error = os::errnoGet();
        ERROR_LOG("%s: could not rename %s to %s\n", kWriterName, temporary, kRamEnvironmentFile);
    }
    if (Traces(9)) {
        DebugPrint("%s done\n", kWriterName);
    }
    return written && error == 0 ? 0 : (error != 0 ? error : EIO);
}

// The lock is taken for one object at a time, so that commands and fields go on meanwhile.
bool CEnvironmentSave::WriteSections(FILE* file) const
{
    bool written = true;
    for (CVideoObject* object : CDataBase::GetInstance()->VideoObjects()) {
        if (Traces(11)) {
            DebugPrint("%s->SaveEnvironmentSettings..\n", object->GetName());
        }
        const int result = WriteSection(*object, file);
        if (Traces(10)) {
            DebugPrint("%s->SaveEnvironmentSettings.. result = %x\n", object->GetName(), result);
        }
        if (result > 0) {
            os::fputs("\n", file);
        }
        written &= result != os::ERROR;
    }
    return written;
}

bool CEnvironmentSave::Traces(std::uint32_t level) const
{
    return Debugs(kTraceWrites) && m_debugLevel > level;
}

}  // namespace mixer
