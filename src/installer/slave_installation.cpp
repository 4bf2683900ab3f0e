// Installing software: the slave prepares a partition, the master copies into it, and the slave verifies the
// copy, installs its boot files and activates it. Until that last step the old partition is the one to start.
#include "installer/slave.h"

#include "installer/environment_files.h"
#include "installer/station.h"
#include "platform/board/file_lists.h"
#include "platform/board/memory.h"
#include "platform/board/partitions.h"
#include "platform/board/reset.h"
#include "platform/io/console.h"
#include "platform/io/directory.h"
#include "platform/kernel/task.h"
#include "platform/net/nfs.h"

namespace installer {

namespace {

constexpr int kFileServerPriority = 25;
constexpr char kFileServerDisk[] = "/rdNfsHash";
constexpr std::size_t kFileServerDiskSize = 0x200000;

constexpr char kListingDisk[] = "/rdSlvDirList";
constexpr std::size_t kListingDiskSize = 20000;

}  // namespace

bool CSlave::OnPrepareInstallation(const CCCIMMessage& request)
{
    wire::ByteReader reader = request.ParameterReader();
    const Partition requested{reader.I32()};
    const ApplicationVersion version{reader.U16(), reader.U8()};
    if (!PrepareInstallation(requested, version)) {
        return false;
    }
    Reply(&request, Command::PrepareInstallation, Parameters().Text(PathOf(m_installPartition)));
    return true;
}

bool CSlave::PrepareInstallation(Partition requested, ApplicationVersion version)
{
    // The boot-file task may be reading the very partition that would be formatted.
    if (InstallationRunning() || BootInstallRunning()) {
        os::logMsg("CSlave::PrepareInstallation: already in installation state.\n");
        return setError(ErrorCode::Installation, "already in installation state");
    }
    if (version.number < os::sysMinVersionToInstall()) {
        os::logMsg("CSlave::PrepareInstallation: newer version required.\n");
        return setError(ErrorCode::Installation, "hardware requires newer software version");
    }

    const Partition running = GetCurrentPartition();
    const Partition target = IsApplicationPartition(requested) ? requested : OtherPartition(running);
    if ((slaveDebug & kDebugInstallation) != 0) {
        os::printf("CSlave::PrepareInstallation: preparing %s\n", PathOf(target));
    }
    if (!StartFileServer()) {
        return false;
    }

    SaveEnvironmentFiles(running, target, GetApplicationVersion(running).number, version.number);
    if (!OpenPartition(target, version)) {
        DiscardEnvironmentFiles();
        return false;
    }

    m_installPartition = target;
    SendPartitionStatus(nullptr);
    m_status |= kStatusInstalling;
    BroadcastStatus();
    return true;
}

bool CSlave::StartFileServer()
{
    if (os::taskNameToId(os::kNfsServerTask) == os::ERROR && os::nfsdInit(1, kFileServerPriority) != os::OK) {
        os::logMsg("CSlave::PrepareInstallation: starting nfs server failed.\n");
        return setError(ErrorCode::Installation, "starting nfs server failed");
    }
    if (!os::driveExists(kFileServerDisk)) {
        os::sysRAMDiskCreate(kFileServerDisk, kFileServerDiskSize);
        os::nfsdHashTableParamsSet(kFileServerDisk);
    }
    return true;
}

bool CSlave::OpenPartition(Partition target, ApplicationVersion version)
{
    const char* const path = PathOf(target);
    os::printf("formating %s ... ", path);
    if (!FormatDisk(path)) {
        os::logMsg("CSlave::PrepareInstallation: ERROR formating failed.\n");
        os::printf("failed.\n");
        return setError(ErrorCode::Installation, "formating failed");
    }
    os::printf("done.\n");

    if (os::sysPartitionStatusSet(path, os::kPartitionPrepared) != os::OK) {
        return setError(ErrorCode::Installation, "access to partition failed");
    }
    os::sysApplicationVersionSet(path, version.number, version.revision);

    if (os::nfsExport(path) != os::OK) {
        os::logMsg("CSlave::PrepareInstallation: exporting filesystem failed.\n");
        return setError(ErrorCode::Installation, "exporting filesystem failed");
    }
    return true;
}

bool CSlave::OnEndOfCopying(const CCCIMMessage& request)
{
    return FinishInstallationProlog(request, ECCIMMasterInstResult{request.ParameterReader().U8()});
}

// False only when the request is refused; how the installation ends is told by the epilog.
bool CSlave::FinishInstallationProlog(const CCCIMMessage& request, ECCIMMasterInstResult result)
{
    if (!InstallationRunning()) {
        os::logMsg("CSlave::FinishInstallation: no installation running.\n");
        return true;
    }

    // Once the boot files are being exchanged it is too late to abort, and too early to begin again.
    if (m_prologTaken) {
        return result == ECCIMMasterInstResult::Aborted || RefuseSecondBootInstall();
    }

    m_prologTaken = true;
    m_savedRequest = request;
    StoreMasterAddress(request.SourceIP());
    if (os::nfsUnexport(PathOf(m_installPartition)) != os::OK) {
        os::logMsg("CSlave::FinishInstallation: unexporting filesystem failed.\n");
    }

    if (result == ECCIMMasterInstResult::Failed || result == ECCIMMasterInstResult::Aborted) {
        CheckDisk(PathOf(m_installPartition));
    }
    if (result != ECCIMMasterInstResult::Copied || !VerifyCopy() || !StartBootFilesOfCopy()) {
        DiscardEnvironmentFiles();
        FinishInstallationEpilog(ECCIMSlaveInstResult::Failure, true);
    }
    return true;
}

bool CSlave::VerifyCopy()
{
    const bool onRamDisk = os::sysRAMDiskCreate(kListingDisk, kListingDiskSize) == os::OK;
    if (!onRamDisk) {
        os::printf("CSlave::FinishInstallationProlog: Warning: sysRAMDiskCreate(/rdSlvDirList) failed\n");
    }

    const std::string listing = os::format("%s/srclist.dat", onRamDisk ? kListingDisk : kRunningFolder);
    const bool equal = CompareFileLists(listing);
    if (onRamDisk) {
        os::sysRAMDiskDestroy(kListingDisk);
    } else {
        os::remove(listing.c_str());
    }
    return equal;
}

bool CSlave::CompareFileLists(const std::string& listing)
{
    const char* const target = PathOf(m_installPartition);
    os::UniqueFd file(os::open(listing.c_str(), O_WRONLY | O_CREAT));
    if (!file || os::dirList(file.Get(), target, true, true) != os::OK || file.Close() != os::OK) {
        os::printf("(CMaster::CopyFiles) ERROR: creating %s failed.\n", listing.c_str());
        return setError(ErrorCode::Installation, os::format("creating %s failed", listing.c_str()));
    }

    const int found = os::sysFileListChecksumGet(listing.c_str());
    const int promised = os::sysFileListChecksumGet(os::format("%s/filelist.dat", target).c_str());
    if (found != promised || found == os::ERROR) {
        os::printf("(CMaster::CopyFiles) ERROR: src and dest checksum are different %d %d\n", found,
                   promised);
        return setError(ErrorCode::Installation, "checksum error");
    }
    os::printf("(CSlave::FinishInstallationProlog) Checksum OK.\n");
    return true;
}

bool CSlave::StartBootFilesOfCopy()
{
    if (!RestoreEnvironmentFiles(m_installPartition)) {
        return setError(ErrorCode::Installation, "restoring the environment failed");
    }
    if (!CheckBootInstallationFiles(m_installPartition)) {
        os::printf("CSlave::FinishInstallation: boot files not ok.\n");
        return false;
    }
    return SpawnBootfileInstallionTask({.partition = m_installPartition});
}

void CSlave::FinishInstallationEpilog(ECCIMSlaveInstResult result, bool error)
{
    const bool installed = result != ECCIMSlaveInstResult::Failure;
    os::sysPartitionStatusSet(PathOf(m_installPartition),
                              installed ? os::kPartitionInstalled : os::kPartitionFailed);
    if (installed && !ActivatePartition(m_installPartition)) {
        error = true;
    }

    SendPartitionStatus(nullptr);
    m_status &= ~kStatusInstalling;
    m_installPartition = Partition::None;
    BroadcastStatus();
    m_prologTaken = false;

    if (error) {
        ReplyErrorToSavedRequest();
        return;
    }
    Reply(m_savedRequest.IsComplete() ? &m_savedRequest : nullptr, Command::EndOfCopying,
          Parameters().U8(static_cast<std::uint8_t>(result)));
}

bool CSlave::ActivatePartition(Partition partition)
{
    if (!IsApplicationPartition(partition) || os::sysPartitionActivate(PathOf(partition)) != os::OK) {
        return setError(ErrorCode::PartitionStatus, "activation failed");
    }
    EndEmergency(kEmergencyNoInstallation);
    m_resetCode |= os::kResetNewSoftware;
    return true;
}

}  // namespace installer
