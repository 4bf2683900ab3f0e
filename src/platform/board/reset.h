// Resetting the frame, and learning afterwards why it happened.
#pragma once

#include <cstdint>

namespace os {

inline constexpr int kResetRegister = 0x01;
inline constexpr int kResetWatchdog = 0x04;
inline constexpr int kResetKey = 0x08;
inline constexpr int kResetPanelKeys = 0x10;
inline constexpr int kResetPowerOn = 0x80;

// kResetRegister after one of the calls below; any other start is a power-up.
int sysResetIdent();

// Bits of a reset code.
inline constexpr std::uint32_t kResetNewSoftware = 0x1;
inline constexpr std::uint32_t kResetReloadHardware = 0x2;
inline constexpr std::uint32_t kResetCpldUpdate = 0x4;
inline constexpr std::uint32_t kResetCpldForced = 0x8;

// Neither comes back to its caller.
void sysHWReset(std::uint32_t code);
void sysSWReset(std::uint32_t code);
// Whether this run ends in a reset: the hardware has then stopped, and nothing written after it reaches a
// drive. An application taken down after it only lets its objects go.
bool sysResetPending();

// The general-purpose register outlives a reset, but not a loss of power.
inline constexpr std::uint8_t kGprCpldPending = 0x40;
inline constexpr std::uint8_t kGprCpldForced = 0x80;

std::uint8_t sysGPRGet();
void sysGPRSet(std::uint8_t value);

// Arms the next reset: with kResetCpldUpdate or kResetCpldForced in its code it sets the two bits above.
void sysCPLDUpdateConfirm();

}  // namespace os
