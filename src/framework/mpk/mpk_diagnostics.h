// The MPK supervisor's diagnostic switches, which MpkSupvisDiag sets.
#pragma once

#include "framework/base/semaphores.h"

#include <source_location>

namespace rse {

// Any bit at all switches the general messages on.
enum class MpkTrace : std::uint8_t
{
    Acks = 0x01,
    SentFrames = 0x02,
    Tributary = 0x04,
    DeviceMessages = Acks | Tributary,
    Timeouts = 0x40,
    PortMessages = 0x80,
    General = 0xFF,
};

bool MpkTraces(MpkTrace trace);

// The same for traces that can be limited to one logical address.
bool MpkTraces(MpkTrace trace, std::uint8_t logAdr);

// Every bit is set.
bool MpkTracesAll();

// Whether the lock was had; logs the caller's line if not.
bool MpkLocked(const TimedLock& lock, std::source_location where = std::source_location::current());

void MpkSupvisDiag(std::uint8_t flags, std::uint8_t logAdr);

}  // namespace rse
