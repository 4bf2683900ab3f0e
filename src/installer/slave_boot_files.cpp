// Exchanging the boot files in "/flash0" for those of an application partition, as the last step of an
// installation or by itself. The work runs on a task of its own, of which there is never more than one.
#include "installer/slave.h"

#include "installer/environment_files.h"
#include "platform/board/file_lists.h"
#include "platform/board/partitions.h"
#include "platform/io/console.h"
#include "platform/io/directory.h"
#include "platform/kernel/task.h"

namespace installer {

namespace {

constexpr int kBootInstallPriority = 198;
constexpr int kBootInstallStackSize = 10000;

// Sends the calling task's standard output to the boot task's log for a scope.
class OutputToLog
{
public:
    OutputToLog()
    {
        if (m_log) {
            os::ioTaskStdSet(0, os::STD_OUT, m_log.Get());
        }
    }
    ~OutputToLog() { os::ioTaskStdSet(0, os::STD_OUT, os::STD_OUT); }
    OutputToLog(const OutputToLog&) = delete;
    OutputToLog& operator=(const OutputToLog&) = delete;

private:
    os::UniqueFd m_log{os::open("/ramdisk/bootTask.log", O_WRONLY | O_CREAT)};
};

// What went wrong, or null. A new boot ROM always gets the kernel that was built with it.
const char* InstallSelected(const char* bootFolder, os::BootFileSelection selection)
{
    const char* const target = PathOf(Partition::Boot);
    if (selection.bootrom && os::sysBootromInstall(bootFolder, target) != os::OK) {
        return "installing bootrom failed";
    }
    if ((selection.bootrom || selection.kernel) && os::sysKernelInstall(bootFolder, target) != os::OK) {
        return "installing kernel failed";
    }
    if (selection.modules && os::sysModulesInstall(bootFolder, target) != os::OK) {
        return "installing modules failed";
    }
    return nullptr;
}

}  // namespace

bool CSlave::OnInstallBootFiles(const CCCIMMessage& request)
{
    if (BootInstallRunning()) {
        return RefuseSecondBootInstall();
    }
    m_savedRequest = request;

    wire::ByteReader reader = request.ParameterReader();
    const Partition partition{reader.U8()};
    const std::uint8_t selectionMode = reader.U8();
    if (!IsApplicationPartition(partition) ||
        (GetInstallationStatus(partition) & os::kPartitionInstalled) == 0) {
        return setError(ErrorCode::PartitionStatus, "no valid installation");
    }
    return CheckBootInstallationFiles(partition) &&
           SpawnBootfileInstallionTask(
               {.partition = partition, .selectionMode = selectionMode, .keepEnvironment = true});
}

bool CSlave::OnInstallRunningBootFiles(const CCCIMMessage& request)
{
    if (BootInstallRunning()) {
        return RefuseSecondBootInstall();
    }
    m_savedRequest = request;

    const Partition partition = GetCurrentPartition();
    if (!IsApplicationPartition(partition)) {
        return setError(ErrorCode::PartitionStatus, "no valid installation");
    }
    return CheckBootInstallationFiles(partition) &&
           SpawnBootfileInstallionTask({.partition = partition, .all = true});
}

bool CSlave::BootInstallRunning()
{
    return os::taskNameToId(kBootInstallTask) != os::ERROR;
}

bool CSlave::RefuseSecondBootInstall()
{
    os::printf("(CSlave::SpawnBootfileInstallion) ERROR: '%s' already running.\n", kBootInstallTask);
    return setError(ErrorCode::Installation, os::format("'%s' already running.\n", kBootInstallTask));
}

bool CSlave::CheckBootInstallationFiles(Partition partition)
{
    if (!os::fileExists(os::format("%s/boot/bootline.dat", PathOf(partition)).c_str())) {
        return setError(ErrorCode::InvalidBootFiles, "no bootline.dat");
    }
    if (!os::fileExists(os::format("%s/boot/script", PathOf(partition)).c_str())) {
        return setError(ErrorCode::InvalidBootFiles, "no script");
    }
    return true;
}

bool CSlave::SpawnBootfileInstallionTask(const BootInstallJob& job)
{
    if (os::taskSpawn(kBootInstallTask, kBootInstallPriority, 0, kBootInstallStackSize,
                      &CSlave::BootInstallTask, this, job) != os::ERROR) {
        return true;
    }
    os::printf("(CSlave::StartInstallation) ERROR: taskSpawn '%s' failed.\n", kBootInstallTask);
    return setError(ErrorCode::Installation, os::format("taskSpawn '%s' failed.\n", kBootInstallTask));
}

void CSlave::BootInstallTask(const BootInstallJob& job)
{
    const OutputToLog log;
    const ECCIMSlaveInstResult result = InstallBootFiles(job);

    Instruction instruction = Instruction::BootFilesFailed;
    Parameters parameters;
    parameters.U8(static_cast<std::uint8_t>(job.partition));
    if (result != ECCIMSlaveInstResult::Failure) {
        instruction = Instruction::BootFilesInstalled;
        parameters.U8(static_cast<std::uint8_t>(result));
    }

    // To the frame's own address: the loopback address belongs to the host, and so to another station.
    Send(GetIPAddress(), kSlavePort, MessageType::Instruction, static_cast<std::uint8_t>(instruction),
         parameters);
}

ECCIMSlaveInstResult CSlave::InstallBootFiles(const BootInstallJob& job)
{
    const std::string bootFolder = os::format("%s/boot", PathOf(job.partition));
    const os::BootFileSelection selection =
        job.all ? os::BootFileSelection{true, true, true}
                : os::sysBootfilesUpdateCheck(bootFolder.c_str(), job.selectionMode);
    os::sysDirAttribSet(bootFolder.c_str(), "+R");
    if (!ExchangeBootfiles(bootFolder, selection)) {
        return ECCIMSlaveInstResult::Failure;
    }

    // Software without CPLD images is still good software, so only what the check has found counts.
    const ECPLDUpdateType pending = CPLDUpdate(PathOf(job.partition), CpldMode::CheckOnly).pending;
    if (job.keepEnvironment) {
        SettleEnvironmentFile(OtherPartition(job.partition));
    }

    switch (pending) {
    case ECPLDUpdateType::WithoutRisk:
        return ECCIMSlaveInstResult::SafeCpldUpdatePending;
    case ECPLDUpdateType::Doubtful:
        return ECCIMSlaveInstResult::DoubtfulCpldUpdatePending;
    default:
        return ECCIMSlaveInstResult::Success;
    }
}

bool CSlave::ExchangeBootfiles(const std::string& bootFolder, os::BootFileSelection selection)
{
    if (!selection.bootrom && !selection.kernel && !selection.modules) {
        return true;
    }
    if (os::saveSystemFilesToRamdisk() != os::OK) {
        os::printf("CSlave::FinishInstallation: saveSystemFilesToRamdisk failed.\n");
        return setError(ErrorCode::ExchangingBootFiles, "saveSystemFilesToRamdisk() failed");
    }

    const char* const failure = InstallSelected(bootFolder.c_str(), selection);
    if (failure != nullptr) {
        const bool restored = os::restoreSystemFilesFromRamdisk() == os::OK;
        setError(ErrorCode::ExchangingBootFiles, restored ? os::format("%s (restored)", failure) : failure);
    }
    os::destroySystemFilesRamdisk();
    return failure == nullptr;
}

// An instruction activates a partition, so nobody but the boot-file task may give one.
bool CSlave::ProcessInstruction(const CCCIMMessage& message)
{
    const Instruction instruction{message.CommandNumber()};
    const bool installed = instruction == Instruction::BootFilesInstalled;
    if (!message.IsFromOwnSocket() || (!installed && instruction != Instruction::BootFilesFailed)) {
        os::logMsg("CMaster::ProcessMessage: invalid internal message\n");
        return false;
    }

    wire::ByteReader reader = message.ParameterReader();
    const Partition partition{reader.U8()};
    const ECCIMSlaveInstResult result =
        installed ? ECCIMSlaveInstResult{reader.U8()} : ECCIMSlaveInstResult::Failure;
    if (m_prologTaken) {
        FinishInstallationEpilog(result, !installed);
    } else if (installed && ActivatePartition(partition)) {
        SendPartitionStatus(nullptr);
    } else {
        ReplyErrorToSavedRequest();
    }
    return true;
}

}  // namespace installer
