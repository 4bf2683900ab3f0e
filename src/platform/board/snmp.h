// The management data of the frame and its notifications. The application fills the record and asks for the
// notifications; both are held for inspection (snmpTrapShow), as the platform runs no agent.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/kernel/status.h"

namespace os {

// These limits size the arrays in TSnmpDeviceData. Changing one moves the members after it and
// breaks the layout checks below.
inline constexpr int kSnmpTrapTargets = 4;
inline constexpr int kSnmpMaxModules = 20;
inline constexpr int kSnmpMaxPowerSupplies = 8;
inline constexpr int kSnmpMaxFans = 20;
inline constexpr int kSnmpMaxSensors = 32;
inline constexpr int kSnmpMaxNetworkIfcs = 4;

inline constexpr std::int32_t kSnmpTargetActive = 1;
inline constexpr std::int32_t kSnmpTargetNotActive = 2;

// A record links to its description text through a handle; 0 is none.
using SnmpTextHandle = std::uint32_t;
inline constexpr std::size_t kSnmpTextSize = 256;

// A new empty text of kSnmpTextSize bytes, which lives as long as the record.
SnmpTextHandle sysSNMPTextCreate();

// Null for handle 0.
char* sysSNMPText(SnmpTextHandle handle);

// Takes 4 + 64 + 4 + 4 = 76 bytes, so the four targets fill 304 bytes of the record.
struct TSnmpTrapTarget
{
    std::uint32_t address = 0;
    char community[64] = {};
    std::int32_t status = kSnmpTargetNotActive;
    std::uint8_t reserved[4] = {};
};

// Takes 124 bytes. The members are ordered and filled up so that the compiler adds no padding of
// its own.
struct TSnmpModule
{
    std::int32_t index = 0;
    std::int32_t type = 0;
    std::int32_t typeIndex = 0;
    std::int32_t slotIndex = 0;
    std::uint16_t partCode = 0;
    std::uint16_t firmwareRevision = 0;
    std::uint16_t hardwareRevision = 0;
    std::uint16_t reserved1 = 0;
    std::int32_t tableIndex = 0;
    char description1[25] = {};
    char description2[26] = {};
    // Brings the two descriptions from 25 + 26 = 51 to 52 bytes, so that slotNumber starts on a
    // multiple of four.
    std::uint8_t reserved2 = 0;
    std::int32_t slotNumber = 0;
    char revision[28] = {};
    std::int32_t status = 0;
    std::uint32_t statusInfo = 0;
    SnmpTextHandle statusInfoDesc = 0;
};

// The description is stored in the record itself, while the text for statusInfo is reached through
// a handle. Takes 284 bytes.
struct TSnmpPowerSupply
{
    std::int32_t index = 0;
    std::int32_t type = 0;
    std::int32_t typeIndex = 0;
    std::int32_t unit = 0;
    char description[256] = {};
    std::int32_t status = 0;
    std::uint32_t statusInfo = 0;
    SnmpTextHandle statusInfoDesc = 0;
};

// Serves for a single fan as well as for fansOverall. Unlike a module or a power supply it has no
// handle to a status text, which makes it 280 bytes.
struct TSnmpFan
{
    std::int32_t index = 0;
    std::int32_t type = 0;
    std::int32_t typeIndex = 0;
    std::int32_t unit = 0;
    char description[256] = {};
    std::int32_t status = 0;
    std::uint32_t statusInfo = 0;
};

// Takes 288 bytes, and like the fan serves both for one sensor and for the overall entry.
struct TSnmpTemperatureSensor
{
    std::int32_t index = 0;
    std::int32_t type = 0;
    std::int32_t threshold = 0;
    std::int32_t hysteresis = 0;
    std::int32_t value = 0;
    std::int32_t id = 0;
    char description[256] = {};
    std::int32_t status = 0;
    std::uint32_t statusInfo = 0;
};

struct TVideoTiming
{
    std::int32_t format = 0;
    std::int32_t rate = 0;
    std::uint8_t lockState = 0;
    std::uint8_t source = 0;
    // Fills the two single bytes before it up to four, which puts `status` at offset 12.
    std::uint8_t reserved[2] = {};
    std::int32_t status = 0;
    std::uint32_t statusInfo = 0;
    SnmpTextHandle statusInfoDesc = 0;
};

struct TSnmpNetworkIfc
{
    std::int32_t index = 0;
    char name[16] = {};
    std::uint32_t address = 0;
    std::uint32_t netmask = 0;
    std::uint32_t gateway = 0;
    std::int32_t type = 0;
};

struct TSnmpVersion
{
    std::int32_t majorVersion = 0;
    std::int32_t minorVersion = 0;
};

// One block with a fixed layout: texts and tables lie inside it, and only the handles refer to
// something outside. A new member or a changed size moves what follows, so room has to come from
// the reserved bytes. Each table from `modules` on has its full length whatever its count says.
struct TSnmpDeviceData
{
    char compatibilityTag[12] = "16APR2005";
    std::int32_t deviceGroup = 0;
    std::int32_t deviceType = 0;
    std::int32_t rackType = 0;
    char deviceName[64] = {};
    std::int32_t deviceStatus = 0;
    std::int32_t panelStatus = 0;
    char description1[65] = {};
    char description2[65] = {};
    // The two descriptions end at 96 + 65 + 65 = 226; these two bytes put deviceKind at 228.
    std::uint8_t reserved1[2] = {};
    std::int32_t deviceKind = 0;
    char description3[65] = {};
    char assetTag[65] = {};
    // Runs from offset 362 to 880, where nextTrapTarget follows.
    std::uint8_t reserved2[518] = {};
    std::int32_t nextTrapTarget = 1;
    TSnmpTrapTarget trapTargets[kSnmpTrapTargets];
    TSnmpFan fansOverall;
    TSnmpTemperatureSensor temperatureOverall;
    TSnmpModule modules[kSnmpMaxModules];
    std::int32_t moduleCount = 0;
    TSnmpPowerSupply powerSupplies[kSnmpMaxPowerSupplies];
    std::int32_t powerSupplyCount = 0;
    TSnmpFan fans[kSnmpMaxFans];
    std::int32_t fanCount = 0;
    TSnmpTemperatureSensor sensors[kSnmpMaxSensors];
    std::int32_t sensorCount = 0;
    TVideoTiming videoTiming;
    TSnmpNetworkIfc networkIfcs[kSnmpMaxNetworkIfcs];
    std::int32_t networkIfcCount = 0;
    TSnmpVersion kernelVersion;
    TSnmpVersion applicationVersion;
};

// From 884, the targets (304), fansOverall (280) and temperatureOverall (288) lead to 1756. A
// change of size that these checks catch must be balanced before the record can be used.
static_assert(offsetof(TSnmpDeviceData, trapTargets) == 884 && offsetof(TSnmpDeviceData, modules) == 1756);
static_assert(offsetof(TSnmpDeviceData, videoTiming) == 21340 && sizeof(TSnmpDeviceData) == 21528);

// Points to a static record and is valid before the board starts, but the start sets the contents
// back to their defaults.
extern TSnmpDeviceData* SnmpDeviceData;

// Texts of at most 127 characters.
STATUS sysSNMPContactGet(char* buffer, std::size_t size);
// A null or overlong text fails and leaves the earlier one in place. Contact and location are both
// empty again after a start, so they have to be set each time.
STATUS sysSNMPContactSet(const char* text);
STATUS sysSNMPLocationGet(char* buffer, std::size_t size);
STATUS sysSNMPLocationSet(const char* text);

// `target` is the index of a trap target. Texts may be null.
void sysSNMPSendDeviceStateChanged(int target, int status);
// The texts are joined into one string of the notification's own, so the caller may reuse its
// buffers afterwards.
void sysSNMPSendModuleStatusChanged(int target, int severity, int index, int typeIndex,
                                    const char* description1, const char* description2, int status,
                                    const char* statusInfoDesc);
void sysSNMPSendPowerSupplyStatusChanged(int target, int severity, int index, int unit,
                                         const char* description, int status);
// This call and the two below carry no index, unit or text; those members keep their defaults.
void sysSNMPSendFanStatusChanged(int target, int severity, int status);
void sysSNMPSendTempStatusChanged(int target, int severity, int status);
void sysSNMPSendReferenceStatusChanged(int target, int severity, int status);

}  // namespace os
