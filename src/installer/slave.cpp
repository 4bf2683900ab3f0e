// The slave's start and its self-checks.
#include "installer/slave.h"

#include "installer/slave_dispatcher.h"
#include "installer/station.h"
#include "platform/board/log_ring.h"
#include "platform/board/partitions.h"
#include "platform/board/reset.h"
#include "platform/io/console.h"
#include "platform/kernel/clock.h"
#include "platform/loader/loader.h"
#include "platform/shell/command.h"

#include <utility>

namespace installer {

int slaveDebug = 0;

SHELL_VARIABLE(slaveDebug, "installation slave traces: 0x2 messages, 0x4 installation, 0x80 address log");

CSlave* CSlave::m_pTheInstance = nullptr;

namespace {

constexpr int kCheckPriority = 201;
constexpr int kCheckStackSize = 10000;
constexpr int kCheckPeriodSeconds = 5;
constexpr int kGuiPatienceSeconds = 30;

// All that the slave knows of the application.
constexpr char kApplicationTask[] = "Command";

constexpr char kLogDevice[] = "/lrio";

// What the network layer logs when another station answers for the frame's address.
constexpr char kDuplicateText[] = "is using my IP address";

constexpr std::pair kFirstValidMonth{2003, 5};
constexpr int kLastValidYear = 2030;

bool NamesAddress(const char* line, std::uint32_t address)
{
    std::uint8_t octets[4] = {};
    return std::sscanf(line, "is using my IP address %hhu.%hhu.%hhu.%hhu", &octets[0], &octets[1], &octets[2],
                       &octets[3]) == 4 &&
           wire::ByteReader(octets).U32() == address;
}

}  // namespace

CSlave::CSlave() = default;

CSlave::~CSlave()
{
    for (const char* name : {kCheckTask, kBootInstallTask, kProgressTask}) {
        if (const os::TASK_ID task = os::taskNameToId(name); task != os::ERROR) {
            os::taskDelete(task);
        }
    }
    m_dispatcher.reset();
    if (m_logDevice != os::ERROR) {
        os::logFdDelete(m_logDevice);
        os::close(m_logDevice);
    }
    os::semDelete(m_addressMutex);
    os::semDelete(m_guiRelease);
}

CSlave* CSlave::GetInstance()
{
    if (m_pTheInstance == nullptr) {
        m_pTheInstance = new CSlave;
    }
    return m_pTheInstance;
}

void CSlave::DeleteInstance()
{
    delete std::exchange(m_pTheInstance, nullptr);
}

bool CSlave::Init()
{
    if (m_dispatcher) {
        return true;
    }

    // The receiver task may get a command before this returns, so it comes after all that a command needs.
    m_dispatcher = std::make_unique<CSlaveDispatcher>();
    m_dispatcher->AddConfigManager(this);
    AnnounceDispatcher(m_dispatcher.get());
    if (m_addressMutex == nullptr) {
        m_addressMutex = os::semMCreate(os::SEM_Q_PRIORITY);
        m_guiRelease = os::semBCreate(os::SEM_Q_PRIORITY, os::SEM_EMPTY);
    }
    if (!m_dispatcher->SetupNetwork(0, kSlavePort, kMasterPort)) {
        os::logMsg("CSlave::Init: SetupNetwork failed.\n");
        AnnounceDispatcher(nullptr);
        m_dispatcher.reset();
        return false;
    }

    OpenLogDevice();
    if (os::taskSpawn(kCheckTask, kCheckPriority, 0, kCheckStackSize, &CSlave::CheckTask, this) ==
        os::ERROR) {
        os::printf("(CSlaveDispatcher::SetupNetwork) ERROR: taskSpawn '%s' failed.\n", kCheckTask);
        return false;
    }
    return true;
}

void CSlave::OpenLogDevice()
{
    os::logRingIODevCreate(kLogDevice);
    m_logDevice = os::open(kLogDevice, O_RDWR);
    if (m_logDevice == os::ERROR) {
        os::printf("(CSlave::Init) ERROR: opening logRing device.\n");
        return;
    }
    os::ioctl(m_logDevice, os::kLogRingSetFilter, kDuplicateText);
    os::logFdAdd(m_logDevice);
}

void CSlave::StartProcessing()
{
    if (!m_dispatcher) {
        return;
    }
    Check();
    SendAlive(nullptr, true);
    if (m_emergencyBits != 0) {
        SendEmergency(nullptr, false);
    }
    m_processing = true;
}

// Only sets bits; each is cleared by whatever ends its condition.
void CSlave::Check()
{
    if (!m_dispatcher) {
        os::logMsg("CSlave::Check(): no dispatcher.\n");
        return;
    }
    if (!CheckDate()) {
        m_emergencyBits |= kEmergencyDate;
    }
    if (!CheckIPAddress()) {
        m_emergencyBits |= kEmergencyIPAddress;
    }
    if (!CheckInstallation()) {
        m_emergencyBits |= kEmergencyNoInstallation;
    }
}

bool CSlave::CheckDate()
{
    const os::DateAndTime now = os::sysDateAndTimeGet();
    return std::pair<int, int>(now.year, now.month) >= kFirstValidMonth && now.year <= kLastValidYear;
}

// Applying the address again makes the network layer ask who else has it.
bool CSlave::CheckIPAddress()
{
    const os::SemGuard lock(m_addressMutex);
    bool duplicate = false;
    SetIPAddress(GetIPAddress(), true, duplicate);
    return !duplicate;
}

bool CSlave::CheckInstallation()
{
    const int bothWords = GetInstallationStatus(Partition::First) | GetInstallationStatus(Partition::Second);
    return (bothWords & os::kPartitionActive) != 0;
}

bool CSlave::CheckForDuplicateIPInLog()
{
    if (m_logDevice == os::ERROR) {
        return false;
    }

    bool duplicate = false;
    char line[os::kLogRingLineSize] = {};
    while (os::ioctl(m_logDevice, os::kLogRingReadLine, line) == os::OK) {
        if ((slaveDebug & kDebugLog) != 0) {
            os::printf("CheckForDuplicateIPInLog %s\n", line);
        }
        duplicate |= NamesAddress(line, GetIPAddress());
    }
    return duplicate;
}

void CSlave::CheckTask()
{
    while (!m_processing) {
        os::taskDelay(1);
    }

    // After an update the master resets the frame, so there is nothing left to watch.
    if (RunPendingCpldUpdate()) {
        return;
    }

    os::printf("CSlave::CheckTask\n");
    for (;;) {
        CheckCycle();
        os::taskDelay(kCheckPeriodSeconds * os::sysClkRateGet());
    }
}

void CSlave::CheckCycle()
{
    if (os::taskNameToId(kApplicationTask) != os::ERROR) {
        m_status |= kStatusApplicationRuns;
    } else {
        m_status &= ~kStatusApplicationRuns;
    }
    if (m_status != m_statusSent) {
        BroadcastStatus();
    }

    // The lock also keeps this task from taking the log line that a change of address is waiting for.
    const os::SemGuard lock(m_addressMutex);
    if ((m_emergencyBits & kEmergencyIPAddress) != 0) {
        if (CheckIPAddress()) {
            EndEmergency(kEmergencyIPAddress);
        }
    } else if (CheckForDuplicateIPInLog()) {
        m_emergencyBits |= kEmergencyIPAddress;
        SendEmergency(nullptr, false);
    }
}

// True when an update has run, with whatever result.
bool CSlave::RunPendingCpldUpdate()
{
    constexpr int kStarts = 0;
    constexpr int kSucceeded = 1;
    constexpr int kFailed = -1;

    const std::uint8_t flags = os::sysGPRGet();
    if ((flags & os::kGprCpldPending) == 0) {
        return false;
    }

    const std::optional<std::uint32_t> masterAddress = StoredMasterAddress();
    CCCIMMessage fromMaster;
    fromMaster.AddSrc({}, masterAddress.value_or(0));
    const CCCIMMessage* const master = masterAddress ? &fromMaster : nullptr;
    SendInfo(master, Info::CpldUpdate, kStarts);

    const bool mayRun = !IsControlPanel() || WaitForGui();
    os::sysGPRSet(flags & ~(os::kGprCpldPending | os::kGprCpldForced));
    if (!mayRun) {
        return false;
    }

    m_status |= kStatusCpldUpdate;
    BroadcastStatus();
    os::printf("instslave: starting CPLD update ...\n");
    const CpldMode mode = (flags & os::kGprCpldForced) != 0 ? CpldMode::Force : CpldMode::Update;
    const int result = CPLDUpdate(kRunningFolder, mode).result;
    SendInfo(master, Info::CpldUpdate, result == kCpldOk ? kSucceeded : kFailed, result);
    return true;
}

// A control panel shows the progress on its own screen, which has to be up first.
bool CSlave::WaitForGui()
{
    os::printf("Waiting for GUI ...\n");
    const bool released = os::semTake(m_guiRelease, kGuiPatienceSeconds * os::sysClkRateGet()) == os::OK;
    os::print(released ? "GUI up and running.\n" : "ERROR: timeout waiting for GUI.\n");
    return released;
}

void CSlave::EndEmergency(std::uint32_t bit)
{
    if ((m_emergencyBits & bit) == 0) {
        return;
    }
    m_emergencyBits &= ~bit;
    SendEmergency(nullptr, false);
}

}  // namespace installer

MODULE_ENTRY int CreateConfigSlave()
{
    installer::CSlave* const slave = installer::CSlave::GetInstance();
    const bool initialised = slave->Init();
    if (!initialised) {
        os::printf("theConfigSlave->Init() failed\n");
    }
    slave->StartProcessing();
    return initialised ? os::OK : os::ERROR;
}
