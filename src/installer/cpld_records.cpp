#include "installer/cpld_records.h"

#include "installer/message_manager.h"
#include "installer/station.h"
#include "platform/board/cpld.h"
#include "platform/board/i2c.h"
#include "platform/board/identity.h"
#include "platform/io/console.h"
#include "platform/shell/command.h"

#include <algorithm>

namespace installer {

namespace {

enum RecordOffset
{
    kHardwareIdentAt = 12,
    kCpldIdentAt = 18,
    kMinIndexAt = 20,
    kIndexAt = 22
};

struct DeviceRelation
{
    int deviceType;
    int eepromCount;
};

// The device types that take part in CPLD updates.
constexpr DeviceRelation DevCPLDRelTable[] = {{0x100, 2}, {0x200, 3}, {0x0A, 3}, {0x0E, 5}, {0x1F, 6}};

const DeviceRelation* FindDevice(int deviceType)
{
    const DeviceRelation* const row =
        std::ranges::find(DevCPLDRelTable, deviceType, &DeviceRelation::deviceType);
    return row != std::end(DevCPLDRelTable) ? row : nullptr;
}

template <class Condition>
const os::CpldRelation* FindRow(int deviceType, int board, Condition condition)
{
    for (const os::CpldRelation& row : os::DevBoardCPLDRelTable) {
        if (row.deviceType == deviceType && row.board == board && condition(row)) {
            return &row;
        }
    }
    return nullptr;
}

const os::CpldRelation* FirstRow(int deviceType, int board)
{
    return FindRow(deviceType, board, [](const os::CpldRelation&) { return true; });
}

BoardPlan PlanFrom(const os::CpldRelation& row, ECPLDUpdateType type, bool identityChanged)
{
    return {type, {row.hwIdent, row.cpldIdent}, identityChanged, row.baAllowed, row.bSelector};
}

os::STATUS ReadWord(int board, RecordOffset offset, std::uint16_t* value)
{
    return value != nullptr ? os::i2cRead(board, os::kI2cEepromDevice, value, sizeof(*value), offset)
                            : os::ERROR;
}

os::STATUS WriteWord(int board, RecordOffset offset, std::uint16_t value)
{
    return os::i2cWrite(board, os::kI2cEepromDevice, &value, sizeof(value), offset);
}

constexpr int kForcedUpdate = 99;

// Progress and result then go to the frame itself.
void sysCPLDUpdate(int kind)
{
    ResetIntoCpldUpdate(CMessageManager::GetIPAddress(), kind == kForcedUpdate);
}

void sysCPLDUpdateForce()
{
    sysCPLDUpdate(kForcedUpdate);
}

os::STATUS sysCPLDI2CClear()
{
    os::STATUS status = os::OK;
    for (int board = 0; board < getEepromCount(); ++board) {
        if (sysCPLDSWIndexSet(board, 0) != os::OK) {
            status = os::ERROR;
        }
    }
    return status;
}

void sysCPLDI2CShow()
{
    os::printf("Board    HWIdent   CPLDIdent   CPLDVersion   CPLDMinVersion\n");
    for (int board = 0; board < getEepromCount(); ++board) {
        BoardIdentity identity;
        std::uint16_t index = 0;
        std::uint16_t minIndex = 0;
        if (sysHWVersionIdentGet(board, &identity.hardware) != os::OK) {
            continue;
        }
        sysCPLDSWIdentGet(board, &identity.cpld);
        sysCPLDSWIndexGet(board, &index);
        sysCPLDMinSWIndexGet(board, &minIndex);
        os::printf("    %d       %04d        %04d          %04d             %04d\n", board, identity.hardware,
                   identity.cpld, index, minIndex);
    }
}

SHELL_COMMAND(sysCPLDUpdate, "[99]  reset the frame and update its CPLDs; 99 also those that are up to date");
SHELL_COMMAND(sysCPLDUpdateForce, "reset the frame and program all its CPLDs");
SHELL_COMMAND(sysCPLDI2CClear, "make the next CPLD update find every image newer");
SHELL_COMMAND(sysCPLDI2CShow, "show the CPLD records of the boards");
SHELL_COMMAND(sysHWVersionIdentGet, "board, pointer  read a board's hardware identity");
SHELL_COMMAND(sysHWVersionIdentSet, "board, value  write a board's hardware identity");
SHELL_COMMAND(sysCPLDSWIdentGet, "board, pointer  read a board's CPLD identity");
SHELL_COMMAND(sysCPLDSWIdentSet, "board, value  write a board's CPLD identity");
SHELL_COMMAND(sysCPLDMinSWIndexGet, "board, pointer  read a board's minimum CPLD image index");
SHELL_COMMAND(sysCPLDMinSWIndexSet, "board, value  write a board's minimum CPLD image index");
SHELL_COMMAND(sysCPLDSWIndexGet, "board, pointer  read the index of a board's CPLD image");
SHELL_COMMAND(sysCPLDSWIndexSet, "board, value  write the index of a board's CPLD image");

}  // namespace

bool isDeviceKnown(int deviceType)
{
    return FindDevice(deviceType) != nullptr;
}

bool isBoardKnown(int deviceType, int board)
{
    return FirstRow(deviceType, board) != nullptr;
}

BoardPlan checkUpdateType(int deviceType, int board, BoardIdentity found)
{
    const auto isPresent = [found](const os::CpldRelation& row) {
        return found == BoardIdentity{row.hwIdent, row.cpldIdent};
    };

    // Zeros in a row mean that it has no predecessor, and must not vouch for a blank EEPROM.
    const auto isPrevious = [found](const os::CpldRelation& row) {
        return found != BoardIdentity{} && found == BoardIdentity{row.previousHwIdent, row.previousCpldIdent};
    };

    if (const os::CpldRelation* row = FindRow(deviceType, board, isPresent)) {
        return PlanFrom(*row, ECPLDUpdateType::WithoutRisk, false);
    }
    if (const os::CpldRelation* row = FindRow(deviceType, board, isPrevious)) {
        return PlanFrom(*row, ECPLDUpdateType::WithoutRisk, true);
    }
    if (const os::CpldRelation* row = FirstRow(deviceType, board)) {
        return PlanFrom(*row, ECPLDUpdateType::Doubtful, true);
    }
    return {};
}

int getEepromCount()
{
    const DeviceRelation* const device = FindDevice(os::sysDeviceTypeGet());
    return device != nullptr ? device->eepromCount : 0;
}

os::STATUS sysHWVersionIdentGet(int board, std::uint16_t* value)
{
    return ReadWord(board, kHardwareIdentAt, value);
}

os::STATUS sysHWVersionIdentSet(int board, std::uint16_t value)
{
    return WriteWord(board, kHardwareIdentAt, value);
}

os::STATUS sysCPLDSWIdentGet(int board, std::uint16_t* value)
{
    return ReadWord(board, kCpldIdentAt, value);
}

os::STATUS sysCPLDSWIdentSet(int board, std::uint16_t value)
{
    return WriteWord(board, kCpldIdentAt, value);
}

os::STATUS sysCPLDMinSWIndexGet(int board, std::uint16_t* value)
{
    return ReadWord(board, kMinIndexAt, value);
}

os::STATUS sysCPLDMinSWIndexSet(int board, std::uint16_t value)
{
    return WriteWord(board, kMinIndexAt, value);
}

os::STATUS sysCPLDSWIndexGet(int board, std::uint16_t* value)
{
    return ReadWord(board, kIndexAt, value);
}

os::STATUS sysCPLDSWIndexSet(int board, std::uint16_t value)
{
    return WriteWord(board, kIndexAt, value);
}

}  // namespace installer
