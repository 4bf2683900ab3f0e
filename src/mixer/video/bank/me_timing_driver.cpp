#include "mixer/video/bank/me_timing_driver.h"

#include "mixer/hardware/registers/log_in_out_map.h"
#include "mixer/hardware/registers/log_mixer.h"

namespace mixer {
namespace {

// The hardware's codes of the orders that process M/E1 before PP; the codes skip two before every eight
// orders.
constexpr bool PutsMe1BeforePp(std::uint8_t code)
{
    return code <= 0x0C || code == 0x0E || code == 0x10 || code == 0x12;
}

}  // namespace

CMeTimingDriver::CMeTimingDriver() : m_logMixer(CLogInOutMap::GetInstance()->GetLogMixer()) {}

// The frame has hardware for two banks, so only their places matter.
void CMeTimingDriver::SetMePosition(std::uint8_t code)
{
    if (m_logMixer == nullptr) {
        return;
    }
    const bool ppIsLate = PutsMe1BeforePp(code);
    SetTimeZone(ppIsLate ? Cd::PP : Cd::ME1, TLogFpgaAutoTimer::kLateTimeZone);
    SetTimeZone(ppIsLate ? Cd::ME1 : Cd::PP, TLogFpgaAutoTimer::kEarlyTimeZone);
}

void CMeTimingDriver::SetTimeZone(int bank, std::uint16_t zone)
{
    for (const TLogFpgaAutoTimer::Timer& timer : m_logMixer->logME[bank].logAutoTimer.timer) {
        *timer.rwTimeZone = zone;
    }
}

}  // namespace mixer
