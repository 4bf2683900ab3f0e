// What each board's EEPROM says about its CPLD, and what that means for an update.
#pragma once

#include "platform/kernel/status.h"

#include <cstdint>

namespace installer {

enum class ECPLDUpdateType
{
    None = 0,
    WithoutRisk = 1,
    Doubtful = 2
};

struct BoardIdentity
{
    std::uint16_t hardware = 0;
    std::uint16_t cpld = 0;

    bool operator==(const BoardIdentity&) const = default;
};

// What a board should carry.
struct BoardPlan
{
    ECPLDUpdateType type = ECPLDUpdateType::None;
    BoardIdentity identity;
    bool identityChanged = false;
    bool baAllowed = false;
    std::uint16_t bSelector = 0;
};

bool isDeviceKnown(int deviceType);
bool isBoardKnown(int deviceType, int board);

// A board that the table knows by its present or an earlier identity is safe to update. Any other is taken
// for the first kind that fits its place, which is doubtful.
BoardPlan checkUpdateType(int deviceType, int board, BoardIdentity found);

// The boards of this frame that have a record.
int getEepromCount();

os::STATUS sysHWVersionIdentGet(int board, std::uint16_t* value);
os::STATUS sysHWVersionIdentSet(int board, std::uint16_t value);
os::STATUS sysCPLDSWIdentGet(int board, std::uint16_t* value);
os::STATUS sysCPLDSWIdentSet(int board, std::uint16_t value);
os::STATUS sysCPLDMinSWIndexGet(int board, std::uint16_t* value);
os::STATUS sysCPLDMinSWIndexSet(int board, std::uint16_t value);
os::STATUS sysCPLDSWIndexGet(int board, std::uint16_t* value);
os::STATUS sysCPLDSWIndexSet(int board, std::uint16_t value);

}  // namespace installer
