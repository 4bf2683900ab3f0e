/*
 * Runs one countdown per slot and switches the blanking control with it: a report loads the
 * counter and sets the control, and the refresh tick that brings the counter to 0 clears it. Aux
 * reports also record whether the bus shows a bank, which decides whether a later change of the
 * bank order pulses it.
 */
#include "mixer/video/buses/crosspoint_changed.h"

#include "mixer/base/logging/debug_output.h"
#include "mixer/core/objects/source_numbers.h"
#include "mixer/video/buses/bus_keywords.h"
#include "platform/io/console.h"

namespace mixer {

void CCrosspointChanged::VideoCrosspointChanged(_TCmdDestObj owner, eVideoCpChangedBusExt bus,
                                                CVideoInputNumber source)
{
    if (owner.cd == kAuxBusCd && owner.co >= Slot::SLOT_FIRST_AUX && owner.co <= Slot::SLOT_LAST_AUX) {
        // Rewritten with each report, so an aux bus that has left a bank's output is no longer
        // pulsed by MeTimingChanged.
        m_auxHasMeSource[owner.co] = source.IsExtended() || IsBankOutput(source.input);
        StartPulse(owner.co);
    } else if (owner.cd < kBankCount && owner.co == BankCo::Crossbar &&
               bus == eVideoCpChangedBusExt::Program) {
        StartPulse(Slot::SLOT_FIRST_BANK + owner.cd);
    }
}

void CCrosspointChanged::MeTimingChanged()
{
    for (int slot = 0; slot < Slot::SLOT_COUNT; ++slot) {
        // Only aux slots are ever marked. The single bank slots are therefore skipped, and
        // SLOT_ALL_BANKS covers them in one go.
        if (!m_auxHasMeSource[slot] && slot != Slot::SLOT_ALL_BANKS) {
            continue;
        }
        StartPulse(slot);
        if (Traces()) {
            DebugPrint("M/E timing changed for bus %i\n", slot);
        }
    }
}

void CCrosspointChanged::StartPulse(int slot)
{
    m_counter[slot] = initialVcValue;
    m_driver.DriveChanged(static_cast<Slot>(slot), true);
}

void CCrosspointChanged::DriveVideoCrosspointChanged()
{
    for (int slot = 0; slot < Slot::SLOT_COUNT; ++slot) {
        // The test for 0 skips idle slots and keeps the unsigned counter from wrapping to 255.
        // From 2, the first tick leaves 1 and the second clears the control.
        if (m_counter[slot] != 0 && --m_counter[slot] == 0) {
            m_driver.DriveChanged(static_cast<Slot>(slot), false);
        }
    }
}

bool CCrosspointChanged::OnShowState()
{
    os::printf("\n----- %s STATE: aux buses that show a bank -----\n", GetName());
    for (int aux = Slot::SLOT_FIRST_AUX; aux <= Slot::SLOT_LAST_AUX; ++aux) {
        os::printf("%2d:%d%s", aux, m_auxHasMeSource[aux], aux % 10 == 0 ? "\n" : "  ");
    }
    os::printf("\n");
    return true;
}

}  // namespace mixer
