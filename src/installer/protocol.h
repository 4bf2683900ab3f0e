// The numbers of the installation protocol, which an installation master speaks with the frame over UDP.
#pragma once

#include <cstdint>

namespace installer {

inline constexpr std::uint16_t kSlavePort = 0xB49A;
inline constexpr std::uint16_t kMasterPort = 0xB49B;

inline constexpr char CIM_BROADCAST_ADDRESS[] = "255.255.255.255";

// The group of messages that the installation slave serves.
inline constexpr std::uint8_t kSlaveGroup = 1;

enum class MessageType : std::uint8_t
{
    Emergency = 1,
    Command = 2,
    Reply = 3,
    Error = 4,
    Notice = 5,
    Instruction = 6,  // from the slave to itself
    Info = 7,
};

enum class Command : std::uint8_t
{
    CommonStatus = 1,
    Alive = 2,
    AliveWithInfo = 3,
    Reset = 6,
    ReInit = 7,
    IPAddress = 36,
    Netmask = 37,
    Gateway = 38,
    SetDate = 39,
    GetDate = 40,  // answered like SetDate
    DeviceName = 49,
    ApplicationId = 50,
    ReleaseGui = 52,
    NetworkDevice = 53,  // exists only as a reply
    NetworkDeviceIPAddress = 54,
    NetworkDeviceNetmask = 55,
    NetworkDeviceGateway = 56,
    PartitionStatus = 65,
    ApplicationVersions = 66,
    PrepareInstallation = 67,
    EndOfCopying = 68,
    InstallBootFiles = 69,
    KernelVersion = 70,
    InstallRunningBootFiles = 71,
};

inline constexpr std::uint8_t kReplyOffset = 128;

constexpr std::uint8_t ReplyTo(Command command)
{
    return static_cast<std::uint8_t>(command) + kReplyOffset;
}

enum class Instruction : std::uint8_t
{
    BootFilesInstalled = 83,
    BootFilesFailed = 84
};

enum class Info : std::uint8_t
{
    CpldProgress = 113,
    CpldUpdate = 114
};

// The first parameter of Command::Alive.
inline constexpr std::uint8_t kAliveAddressedOnly = 1;

enum class ResetKind : std::uint8_t
{
    Software = 1,
    Hardware = 2,
    ConfirmCpldUpdate = 3
};

// Bits of Command::ReInit.
inline constexpr std::uint32_t kReInitRamdisk = 0x1;
inline constexpr std::uint32_t kReInitAppdisk = 0x2;
inline constexpr std::uint32_t kReInitStateMemory = 0x4;
inline constexpr std::uint32_t kReInitCheckFlash0 = 0x10;
inline constexpr std::uint32_t kReInitCheckFlash1 = 0x20;
inline constexpr std::uint32_t kReInitCheckFlash2 = 0x40;
inline constexpr std::uint32_t kReInitCheckFlash3 = 0x80;
inline constexpr std::uint32_t kReInitApplicationState = 0x100;
inline constexpr std::uint32_t kReInitOperationalState = 0x200;
inline constexpr std::uint32_t kReInitFactoryState = 0x2000;
inline constexpr std::uint32_t kReInitFormatFlash3 = 0x10000;

// Bits of an emergency message.
inline constexpr std::uint32_t kEmergencyDate = 0x1;
inline constexpr std::uint32_t kEmergencyIPAddress = 0x2;
inline constexpr std::uint32_t kEmergencyNoInstallation = 0x10;

// Bits of the common status.
inline constexpr std::uint16_t kStatusApplicationRuns = 0x1;
inline constexpr std::uint16_t kStatusInstalling = 0x2;
inline constexpr std::uint16_t kStatusCpldUpdate = 0x4;

enum class ErrorCode : std::uint32_t
{
    None = 0,
    Installing = 0xE0000001,
    IPAddress = 0xE0000002,
    InvalidBootFiles = 0xE0000003,
    Installation = 0xE0000004,
    Common = 0xE0000005,
    ExchangingBootFiles = 0xE0000006,
    PartitionStatus = 0xE0000007,
    InvalidDate = 0xE0000009,
};

enum class ECCIMFlashPartition : std::int32_t
{
    None = -1,
    Boot = 0,
    First = 1,
    Second = 2
};

// What the master says at the end of copying.
enum class ECCIMMasterInstResult : std::uint8_t
{
    Failed = 0,
    Aborted = 1,
    Copied = 2
};

enum class ECCIMSlaveInstResult : std::uint8_t
{
    Success = 0,
    Failure = 1,
    SafeCpldUpdatePending = 2,
    DoubtfulCpldUpdatePending = 3,
};

// Results of a CPLD update; any other is the programming module's own.
inline constexpr int kCpldOk = 0;
inline constexpr int kCpldNoImage = -1;
inline constexpr int kCpldRecordError = -2;
inline constexpr int kCpldBadChecksum = -3;
inline constexpr int kCpldNoProgrammer = -4;

}  // namespace installer
