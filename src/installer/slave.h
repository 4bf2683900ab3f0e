// The installation slave: it tells installation masters who the frame is, changes its settings, installs
// software into its partitions and updates its CPLDs.
//
// Commands run on the receiver task, and only that task changes the state of an installation. The boot-file
// task reports back to it with an instruction message. The check task shares the status word and the
// emergency bits, each of which changes in one step.
#pragma once

#include "installer/cpld_records.h"
#include "installer/message_manager_slave.h"
#include "installer/partitions.h"
#include "platform/board/boot_files.h"
#include "platform/board/calendar.h"
#include "platform/io/io.h"
#include "platform/kernel/semaphore.h"

#include <memory>

namespace installer {

class CSlaveDispatcher;

// Bits that switch traces on.
extern int slaveDebug;
inline constexpr int kDebugMessages = 0x2;
inline constexpr int kDebugInstallation = 0x4;
inline constexpr int kDebugLog = 0x80;

class CSlave : public CMessageManagerSlave
{
public:
    static CSlave* GetInstance();

    // Ends the slave's tasks. The frame itself never does this: the slave lives until the next reset.
    static void DeleteInstance();

    bool Init();
    void StartProcessing();

    std::uint8_t GetGroup() const override { return kSlaveGroup; }
    bool ProcessMessage(const CCCIMMessage& message) override;
    std::string getLastErrorMessage() const override;

private:
    static constexpr char kCheckTask[] = "tT9TCheck";
    static constexpr char kBootInstallTask[] = "tT9TBootInst";
    static constexpr char kProgressTask[] = "tT9TCPLDPrss";

    struct BootInstallJob
    {
        Partition partition = Partition::None;
        std::uint8_t selectionMode = 1;
        bool all = false;
        bool keepEnvironment = false;
    };

    enum class CpldMode
    {
        CheckOnly,
        Update,
        Force
    };

    struct CpldOutcome
    {
        int result = kCpldOk;
        ECPLDUpdateType pending = ECPLDUpdateType::None;  // what a check has found to do
    };

    CSlave();
    ~CSlave() override;

    // Start-up and self-checks.
    void OpenLogDevice();
    void Check();
    static bool CheckDate();
    bool CheckIPAddress();
    static bool CheckInstallation();
    bool CheckForDuplicateIPInLog();
    void CheckTask();
    void CheckCycle();
    bool RunPendingCpldUpdate();
    bool WaitForGui();
    void EndEmergency(std::uint32_t bit);

    // Commands. One that returns false is answered with the pending error.
    bool ProcessCommand(const CCCIMMessage& request);
    bool OnCommonStatus(const CCCIMMessage& request);
    bool OnAlive(const CCCIMMessage& request);
    bool OnAliveWithInfo(const CCCIMMessage& request);
    bool OnReset(const CCCIMMessage& request);
    bool OnReInit(const CCCIMMessage& request);
    bool OnIPAddress(const CCCIMMessage& request);
    bool OnNetmask(const CCCIMMessage& request);
    bool OnGateway(const CCCIMMessage& request);
    bool OnSetDate(const CCCIMMessage& request);
    bool OnGetDate(const CCCIMMessage& request);
    bool OnDeviceName(const CCCIMMessage& request);
    bool OnApplicationId(const CCCIMMessage& request);
    bool OnReleaseGui(const CCCIMMessage& request);
    bool OnNetworkDeviceIPAddress(const CCCIMMessage& request);
    bool OnNetworkDeviceNetmask(const CCCIMMessage& request);
    bool OnNetworkDeviceGateway(const CCCIMMessage& request);
    bool OnPartitionStatus(const CCCIMMessage& request);
    bool OnApplicationVersions(const CCCIMMessage& request);
    bool OnPrepareInstallation(const CCCIMMessage& request);
    bool OnEndOfCopying(const CCCIMMessage& request);
    bool OnInstallBootFiles(const CCCIMMessage& request);
    bool OnKernelVersion(const CCCIMMessage& request);
    bool OnInstallRunningBootFiles(const CCCIMMessage& request);
    bool ProcessInstruction(const CCCIMMessage& instruction);
    bool RefuseParameters();

    // Settings.
    bool SetIPAddress(std::uint32_t address, bool checkOnly, bool& duplicate);
    bool SetDate(const os::DateAndTime& date);
    bool ReInitComponent(std::uint32_t bits);

    // Reports. A null request means a broadcast.
    void SendAlive(const CCCIMMessage* request, bool withInfo);
    Parameters AliveInformation() const;
    void SendEmergency(const CCCIMMessage* request, bool recheck);
    void SendInfo(const CCCIMMessage* request, Info info, int first, int second = 0,
                  std::string_view text = {});
    void SendPartitionStatus(const CCCIMMessage* request);
    void BroadcastStatus();
    void ReplyErrorToSavedRequest();

    // Installation.
    bool InstallationRunning() const { return m_installPartition != Partition::None; }
    bool PrepareInstallation(Partition requested, ApplicationVersion version);
    bool StartFileServer();
    bool OpenPartition(Partition target, ApplicationVersion version);
    bool FinishInstallationProlog(const CCCIMMessage& request, ECCIMMasterInstResult result);
    bool VerifyCopy();
    bool CompareFileLists(const std::string& listing);
    bool StartBootFilesOfCopy();
    void FinishInstallationEpilog(ECCIMSlaveInstResult result, bool error);
    bool ActivatePartition(Partition partition);

    // Boot files.
    static bool BootInstallRunning();
    bool RefuseSecondBootInstall();
    bool CheckBootInstallationFiles(Partition partition);
    bool SpawnBootfileInstallionTask(const BootInstallJob& job);
    void BootInstallTask(const BootInstallJob& job);
    ECCIMSlaveInstResult InstallBootFiles(const BootInstallJob& job);
    bool ExchangeBootfiles(const std::string& bootFolder, os::BootFileSelection selection);

    // CPLDs. `folder` is the partition whose "firmware" holds the images.
    CpldOutcome CPLDUpdate(const std::string& folder, CpldMode mode);
    bool CPLDUpdateBoard(const std::string& folder, int board, CpldMode mode, CpldOutcome& outcome);
    int CPLDDoUpdate(const std::string& folder, const BoardPlan& plan, std::uint16_t imageIndex);
    int CPLDProgram(const std::string& imagePath);
    void CPLDSpawnProgressTask();
    void CPLDProgressTask();

    static CSlave* m_pTheInstance;

    std::unique_ptr<CSlaveDispatcher> m_dispatcher;
    os::SEM_ID m_addressMutex = nullptr;  // around every change or check of the frame's address
    os::SEM_ID m_guiRelease = nullptr;
    int m_logDevice = os::ERROR;
    bool m_processing = false;

    std::uint32_t m_emergencyBits = 0;
    std::uint16_t m_status = 0;
    std::uint16_t m_statusSent = 0;
    std::uint32_t m_resetCode = 0;

    Partition m_installPartition = Partition::None;
    bool m_prologTaken = false;
    CCCIMMessage m_savedRequest;  // its sender hears how the installation ends

    bool m_cpldProgressRuns = false;
    std::string m_cpldImageName;
};

}  // namespace installer
