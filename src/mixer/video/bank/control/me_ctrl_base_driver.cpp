/*
 * Derives facts for the drivers from the shadow state alone, without touching a register, so
 * ConnectState must have run but hardware is not needed.
 */
#include "mixer/video/bank/control/me_ctrl_base_driver.h"

namespace mixer {

KeyPreview CMeCtrlBaseDriver::GetPreviewMode() const
{
    constexpr std::array<KeyPreview, kPvwModesPerKeyer> kKinds{KeyPreview::Color, KeyPreview::BlackAndWhite,
                                                               KeyPreview::Aka, KeyPreview::Mask};
    const int mode = m_state->pvwMode;
    if (mode >= PVW_KEY1 && mode <= PVW_MASK4) {
        // The modes run on from keyer to keyer with the four kinds in the same order, so the
        // remainder gives the kind and drops the keyer. An offset of 5 is the second keyer, and 5
        // % 4 = 1 gives BlackAndWhite.
        return kKinds[(mode - PVW_KEY1) % kPvwModesPerKeyer];
    }
    if (mode == PVW_PERMANENT_KEY_BW) {
        return KeyPreview::BlackAndWhite;
    }
    return mode == PVW_PERMANENT_KEY ? KeyPreview::Color : KeyPreview::None;
}

bool CMeCtrlBaseDriver::IsPureVovTransition() const
{
    const auto fades = [](EComponentStatus status) {
        return status == COMP_FADE_OUT || status == COMP_FADE_IN;
    };
    if (fades(m_state->Program().status)) {
        return false;
    }
    bool anyFades = false;
    for (const TMeCtrlState::TKey& key : m_state->key) {
        if (fades(key.status)) {
            // One fading key of another type is enough to rule it out; keys that stand still do
            // not count.
            if (key.type != TransType::Vov) {
                return false;
            }
            anyFades = true;
        }
    }
    return anyFades;
}

}  // namespace mixer
