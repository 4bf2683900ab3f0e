/*
 * Turns a pulse slot into register writes: an equipped aux slot sets the change flag of its own
 * output, and a bank slot selects the ancillary data source of that bank.
 */
#include "mixer/video/buses/crosspoint_changed_driver.h"

#include "mixer/hardware/registers/log_in_out_map.h"
#include "mixer/hardware/registers/main_board/log_video_change.h"

namespace mixer {

CCrosspointChangedDriver::CCrosspointChangedDriver()
    : m_ptLogVideoChange(CLogInOutMap::GetInstance()->GetLogVideoChangeMap())
{
}

void CCrosspointChangedDriver::DriveChanged(eVideoCpChangedBus slot, bool on)
{
    if (slot >= SLOT_FIRST_AUX && slot < SLOT_FIRST_AUX + kEquippedAuxBuses) {
        m_ptLogVideoChange->outputAUX[slot - SLOT_FIRST_AUX]->change = on;
        return;
    }
    using enum TLogVideoChange::EAncillarySrc;
    for (int bank = 0; bank < kBankCount; ++bank) {
        // Slot 40 matches bank 1, as 39 + 1 = 40, while slot 43 matches in every round. An aux
        // slot beyond the equipped ones matches none.
        if (slot == SLOT_FIRST_BANK + bank || slot == SLOT_ALL_BANKS) {
            m_ptLogVideoChange->SetAncillaryDataSrc(bank, on ? PulseOn : PulseOff);
        }
    }
}

}  // namespace mixer
