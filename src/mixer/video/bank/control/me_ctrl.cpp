/*
 * Builds one bank's control and makes it reachable. The constructor enters the object in a static
 * table and sets the start status of the layers; Init then creates the driver and ties the
 * dispatcher and driver to the one shadow state. Find hands out a control only after that, which
 * is how the shell commands reach a bank.
 */
#include "mixer/video/bank/control/me_ctrl.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/video/bank/control/me_ctrl_driver.h"
#include "mixer/video/bank/control/me_ctrl_trace.h"
#include "platform/io/console.h"

#include <algorithm>
#include <string>

namespace mixer {

CMeCtrl::CMeCtrl()
{
    // Takes the first empty slot, so the number that Find expects follows the order of
    // construction and not m_myCd, which arrives only with Init. The third control built gets slot
    // 2. When the table is full the object is left out and Find cannot return it.
    const auto free = std::ranges::find(s_pMeCtrl, nullptr);
    if (ASSERT_TEXT(free != s_pMeCtrl.end(), "s_nMeCtrlCount < 4")) {
        *free = this;
    }
    InitState();
}

CMeCtrl::~CMeCtrl()
{
    std::ranges::replace(s_pMeCtrl, this, nullptr);
}

void CMeCtrl::InitState()
{
    constexpr std::array<EComponentStatus, KEY_COUNT> kKeyStatus{COMP_OUT, COMP_IN, COMP_OUT, COMP_FADE_IN};
    m_state.bgd.front().status = COMP_IN;
    m_state.bgd.back().status = COMP_OUT;
    for (int index = 0; index < KEY_COUNT; ++index) {
        m_state.key[index].status = kKeyStatus[index];
    }
}

void CMeCtrl::Init(std::uint8_t cd, TLogTransi* pHw, TLogWipe* wipe)
{
    m_myCd = cd;
    InitHw(pHw, wipe);
    InitBasicConections();
}

void CMeCtrl::InitHw(TLogTransi* pHw, TLogWipe* wipe)
{
    m_hardware = pHw;
    if (ASSERT(pHw)) {
        m_driver = std::make_unique<CMeCtrlDriver>(m_myCd);
        m_driver->InitHw(pHw, wipe);
    }
}

void CMeCtrl::InitBasicConections()
{
    // Runs after InitHw, since the driver can be given the state only once it exists. Connecting
    // the state is also what makes Find return this bank.
    m_dispatcher.ConnectMeCtrl(this);
    m_dispatcher.Connect(&m_state);
    if (m_driver) {
        m_driver->ConnectState(&m_state);
    }
}

CMeCtrl* CMeCtrl::Find(int me)
{
    CMeCtrl* control = me >= 0 && me < kBankCount ? s_pMeCtrl[me] : nullptr;
    return control != nullptr && control->m_dispatcher.GetState() != nullptr ? control : nullptr;
}

void CMeCtrl::SetTrsBitOn(bool on)
{
    TraceMeCtrl(1, "CMeCtrl::SetTrsBitOn()\n");
    TraceMeCtrl(5, "   trsBit = %i\n", on);
    // The flag is in the static common part of the state, so one call applies to all banks.
    TMeCtrlState::common.trsBit = on;
}

const char* CMeCtrl::GetName() const
{
    constexpr std::array<const char*, kBankCount> kNames{"MECTRL0", "MECTRL1", "MECTRL2", "MECTRL3"};
    return ASSERT_TEXT(m_myCd < kBankCount, "m_myCd <= 3") ? kNames[m_myCd] : "MECTRL";
}

bool CMeCtrl::OnShowState()
{
    constexpr std::size_t kLineWidth = 83;
    os::printf("\nmy this = 0x%p\n", static_cast<void*>(this));
    if (m_driver) {
        m_driver->PrintState();
    }
    m_state.PrintState();
    os::puts(std::string(kLineWidth, '-').c_str());
    return true;
}

}  // namespace mixer
