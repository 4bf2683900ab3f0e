// What the board offers for programming the CPLDs of the frame.
#pragma once

#include "platform/kernel/status.h"

#include <array>
#include <cstdint>

namespace os {

// Which CPLD design belongs on which board. The identities are part codes.
struct CpldRelation
{
    std::uint16_t deviceType = 0;
    std::uint8_t board = 0;
    std::uint16_t hwIdent = 0;
    std::uint16_t cpldIdent = 0;
    std::uint16_t previousHwIdent = 0;  // an older pair that this one replaces, or 0
    std::uint16_t previousCpldIdent = 0;
    bool baAllowed = false;       // the image variant "ba" suits this board
    std::uint16_t bSelector = 0;  // board 0 with this hardware identity calls for the variant "b"
};

extern const std::array<CpldRelation, 14> DevBoardCPLDRelTable;

// The bridge between the controller and the backplane.
struct PlxDeviceRecord
{
    int revision = 0xAB;
    bool interruptsEnabled = true;
};

extern PlxDeviceRecord PlxDevice;

void sysPlxIRDisable();
void sysPlxIREnable();

// Not 0 while a CPLD is being programmed.
extern int HWAccessForbidden;

// The programming module adds `int svfProgramCPLD(const char* image)`, which returns 0 on success, and
// `int svfGetProgress()`, in percent, to the system symbol table.
inline constexpr int kCpldProgrammingModule = 1;

STATUS sysModuleLoad(int number);

}  // namespace os
