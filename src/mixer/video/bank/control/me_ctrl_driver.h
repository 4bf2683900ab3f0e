// The driver of a bank's mixer, made of one driver for each of its sections.
#pragma once

#include "mixer/video/bank/control/me_ctrl_bgd.h"
#include "mixer/video/bank/control/me_ctrl_key.h"
#include "mixer/video/bank/control/me_ctrl_output.h"
#include "mixer/video/bank/control/me_ctrl_transition.h"

namespace mixer {

class CMeCtrlDriver final : public CMeCtrlBaseDriver
{
public:
    explicit CMeCtrlDriver(std::uint8_t cd) : m_cd(cd), m_transition(cd) {}

    void InitHw(TLogTransi* hardware, TLogWipe* wipe);
    void ConnectState(TMeCtrlState* state) override;
    void Drive() override;

    // What the register images hold.
    void PrintState() const;

private:
    // In the order in which they drive.
    std::array<CMeCtrlBaseDriver*, 3 + KEY_COUNT> Sections();
    void DrvVIntervallBlanked();
    void PrintPath(const BFD_MIXER_TimeSlice& path) const;

    std::uint8_t m_cd = 0;
    CMeCtrlBgd m_background;
    CMeCtrlTransition m_transition;
    CMeCtrlOutput m_output;
    std::array<CMeCtrlKey, KEY_COUNT> m_keys{CMeCtrlKey(0), CMeCtrlKey(1), CMeCtrlKey(2), CMeCtrlKey(3)};
};

}  // namespace mixer
