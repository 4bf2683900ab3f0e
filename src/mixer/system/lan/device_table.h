// Every device on the studio LAN that has announced itself, and the pings that tell whether it is still
// there.
//
// Only "PingTask" changes the table: keyword handlers and the LAN identity post to its queue, and readers in
// any task get copies under the table's own lock. "FastPongTask" answers the pings of other devices from a
// socket of its own, so that the answer does not depend on how busy the application is.
// The frame's own announcement decides which rules apply, those of a mainframe or those of a control panel.
#pragma once

#include "mixer/base/singleton.h"
#include "mixer/core/objects/object.h"
#include "mixer/system/lan/device_info.h"
#include "platform/kernel/message_queue.h"
#include "platform/kernel/semaphore.h"
#include "platform/kernel/task.h"

#include <cstdint>
#include <optional>
#include <vector>

struct sockaddr_in;

namespace mixer {

constexpr std::uint16_t JX48_PING_PORT = 0xB41E;

enum class IAmOrigin
{
    IAm,
    IAmReady,
    Myself
};

class CDeviceTable : public CObject, public Singleton<CDeviceTable>
{
public:
    // Modes of Show; any other number lists like the first, without a heading.
    static constexpr int kShowEthernet = 0;
    static constexpr int kShowConnections = 1;
    static constexpr int kShowPingStatistics = 10;

    CDeviceTable();
    ~CDeviceTable() override;

    static void DeleteInstance();
    static GenericDeviceType GenericType(std::uint8_t deviceType) { return GenericTypeOf(deviceType); }

    const char* GetName() const override { return "DEVTAB"; }
    bool OnShowState() override;

    // IP addresses are in network order. The frame's own is 0 until it has announced itself.
    std::uint32_t GetMyIpAddr() const;
    bool DeviceExists(std::uint32_t ipAddr) const;
    bool GetDeviceInfo(std::uint32_t ipAddr, TDEVICE_INFO* device) const;
    // Start with index 0 and call until it fails. The frame itself is not among the devices.
    bool GetNextDevice(TDEVICE_INFO& device, GenericDeviceType type, unsigned& index) const;

    int GetDeviceErrorCount(std::uint32_t ipAddr) const;
    int GetDeviceErrorCountFatal(std::uint32_t ipAddr) const;
    void SetDeviceErrorCount(std::uint32_t ipAddr, int count, int fatalCount);

    // These take the value of the keyword message, and never wait.
    void IAmCommand(IAmOrigin origin, ByteSpan value);
    void PongCommand(ByteSpan value);
    void StartPing();

    // In tenths of a second, of which only whole seconds count; 0 stops the pings.
    void SetPingInterval(int interval);
    // Unanswered pings in a row after which a device is dropped; 0 for never.
    void SetPongThreshold(int threshold) { m_pongThreshold = threshold; }
    void PingPause(int enable);

    void Clear();
    void Show(int mode) const;
    void PrintDevInfo(const TDEVICE_INFO& device, int mode) const;
    // Fills the table with made-up devices and pings them without using the network. Takes 45 minutes.
    void ClassTest(int debugLevel);

private:
    static constexpr std::uint32_t kTraceOperations = 0x10;
    static constexpr std::uint32_t kTraceITry = 0x20;
    static constexpr std::size_t kTableGrowth = 32;
    static constexpr std::uint16_t kNoIndex = 0xFFFF;

    struct ErrorCounts
    {
        int errors = 0;
        int fatalErrors = 0;
    };

    struct TTABLE_ENTRY
    {
        void StopWaiting(std::uint32_t now)
        {
            awaitingPong = false;
            ticks = now - ticks;
        }

        int sentPings = 0;
        int rcvdPongs = 0;
        int missedPongs = 0;  // in a row
        bool awaitingPong = false;
        std::uint32_t ticks = 0;  // while a pong is awaited the tick of the ping, afterwards the time waited
        int sendErrno = 0;
        std::uint16_t sequence = 0;
        TDEVICE_INFO device;
        bool valid = false;
        bool sendErrorReported = false;
        ErrorCounts errorCounts;
    };

    struct TPONG_INFO
    {
        std::uint32_t ipAddr = 0;
        std::uint16_t sequence = 0;
    };

    struct QueueMessage
    {
        enum class Kind : std::uint32_t
        {
            Pong = 0,
            IAm = 1,
            MyIAm = 2,
            StartPing = 4
        };

        Kind kind = Kind::Pong;
        TDEVICE_INFO device;
        TPONG_INFO pong;
    };

    enum class ESearchState
    {
        Partners,
        Others
    };

    // Holds the table's lock, which is not recursive, for a scope.
    class Secured
    {
    public:
        explicit Secured(const CDeviceTable& table);

    private:
        os::SemGuard m_guard;
    };

    void Trace(unsigned level, const char* operation) const;
    void Post(const QueueMessage& message, const char* sender);

    // The table; all under the lock.
    const TTABLE_ENTRY* FindEntry(std::uint32_t ipAddr) const;
    TTABLE_ENTRY* FindEntry(std::uint32_t ipAddr);
    ErrorCounts ErrorCountsOf(std::uint32_t ipAddr) const;
    bool IsMyself(std::uint32_t ipAddr) const { return m_myselfKnown && ipAddr == m_myself.ipAddr; }
    bool IAmControlPanel() const;
    bool IsPartner(const TDEVICE_INFO& device) const;
    int KnownDevices() const;
    int PingableHosts() const;
    void SetMyself(const TDEVICE_INFO& device);
    void AddHost(const TDEVICE_INFO& device);
    void UpdateEntry(TTABLE_ENTRY& entry, const TDEVICE_INFO& device);
    std::uint16_t FindNextFreeEntry();
    void DeleteHost(const TDEVICE_INFO& device);
    void DeleteSharedMemoryHosts(std::uint32_t mainframe);
    void ShowPresence(const TDEVICE_INFO& device, bool present) const;
    void RefreshPartnerErrorBits();
    bool CheckAttachedSidepanel(const TDEVICE_INFO& sidePanel);

    // The ping task.
    void PingTask();
    int TicksToNextCycle() const;
    std::optional<QueueMessage> GetMessage(int wait);
    void ReceivePongs();
    void HandleMessage(const QueueMessage& message);
    void OpenPingSockets();
    void PingCycle();
    void CheckPong();
    void GotPong(const TPONG_INFO& pong);
    bool IsHostToPing(std::uint32_t now, TTABLE_ENTRY& entry) const;
    std::uint16_t FindNextToPing(ESearchState state);
    void SendPingToNextDevice();
    void PingPartnersOfPanel();
    void SendPing(TTABLE_ENTRY& entry);
    void LoopWuvPing(const TTABLE_ENTRY& entry);
    void ReportPingFailure(TTABLE_ENTRY& entry, int error);
    void SendITry(std::uint32_t address);

    // The fast-pong task.
    void FastPongTask();
    bool OpenFastPongSocket();
    void WaitForPings();
    void SendPong(ByteSpan pong, const sockaddr_in& to);

    void ShowSupervision() const;
    void ShowWrongSidePanel() const;
    void PrintShowHeader(int mode) const;
    void PrintPingStat(const TTABLE_ENTRY& entry) const;
    char ConnectionMark(const TDEVICE_INFO& device) const;

    std::vector<TTABLE_ENTRY> m_entries{kTableGrowth};
    std::uint16_t m_nextFreeIndex = 0;
    TDEVICE_INFO m_myself;
    bool m_myselfKnown = false;
    ErrorCounts m_myErrorCounts;
    bool m_sidePanelWrongConnected = false;
    bool m_sidePanelWrongAttached = false;

    bool m_startPing = false;
    bool m_pingDisabled = false;
    bool m_loopback = false;
    int m_pingInterval = 10;
    int m_pongTimeout = 0;  // ticks
    int m_pongThreshold = 6;
    std::uint32_t m_lastCycleTick = 0;
    std::uint16_t m_sequence = 0;
    std::uint16_t m_lastPartner = kNoIndex;
    std::uint16_t m_lastOther = kNoIndex;
    int m_iTryCycles = 0;

    os::SEM_ID m_lock = nullptr;
    os::MSG_Q_ID m_queue = nullptr;
    os::TASK_ID m_pingTask = os::ERROR;
    os::TASK_ID m_fastPongTask = os::ERROR;
    int m_mySocket = os::ERROR;
    int m_fastPongSocket = os::ERROR;

    // What went wrong, for Show.
    unsigned m_failedPosts = 0;  // in a row
    unsigned m_maxFailedPosts = 0;
    int m_postErrno = 0;
    int m_pingNoBuffers = 0;
    int m_fastPongNoBuffers = 0;
    int m_fastPongErrno = 0;
    int m_iTryErrno = 0;
    bool m_fastPongErrorLogged = false;
    bool m_iTryErrorReported = false;
};

}  // namespace mixer
