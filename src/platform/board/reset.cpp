/*
 * Keeps the cause of the current start and passes reset requests on to the platform. The
 * general-purpose register lives in the controller store, while the cause and the CPLD
 * confirmation are plain variables set afresh at each start.
 */
#include "platform/board/reset.h"

#include "platform/board/controller_store.h"
#include "platform/kernel/lifecycle.h"
#include "platform/shell/command.h"
#include "platform/sim/controller.h"

namespace os {

namespace {

int g_resetIdent = kResetPowerOn;
bool g_cpldUpdateConfirmed = false;

SHELL_COMMAND(sysHWReset, "[code]  reset the frame");
SHELL_COMMAND(sysResetIdent, "the cause of the last reset");

}  // namespace

void board::StartReset()
{
    const bool powerUp = platformConfig().cause == StartCause::PowerUp;
    g_resetIdent = powerUp ? kResetPowerOn : kResetRegister;
    g_cpldUpdateConfirmed = false;
    // Only a power-up clears the register; after a reset the CPLD bits are still there to be read.
    if (powerUp) {
        sysGPRSet(0);
    }
}

void sim::SetResetIdent(int ident)
{
    g_resetIdent = ident;
}

int sysResetIdent()
{
    return g_resetIdent;
}

void sysHWReset(std::uint32_t code)
{
    // The forced update is tested first: code 0xC after a confirmation sets both bits, 0xC0, while
    // 0x4 sets only 0x40.
    if (g_cpldUpdateConfirmed && (code & kResetCpldForced) != 0) {
        sysGPRSet(sysGPRGet() | kGprCpldPending | kGprCpldForced);
    } else if (g_cpldUpdateConfirmed && (code & kResetCpldUpdate) != 0) {
        sysGPRSet(sysGPRGet() | kGprCpldPending);
    }
    platformReset();
}

// The modules cannot be restarted under a running kernel, so this differs only in leaving the CPLDs alone.
void sysSWReset(std::uint32_t)
{
    platformReset();
}

bool sysResetPending()
{
    return platformStopRequest() == StopRequest::Reset;
}

std::uint8_t sysGPRGet()
{
    return board::Store().generalPurposeRegister;
}

void sysGPRSet(std::uint8_t value)
{
    board::Store().generalPurposeRegister = value;
}

void sysCPLDUpdateConfirm()
{
    g_cpldUpdateConfirmed = true;
}

}  // namespace os
