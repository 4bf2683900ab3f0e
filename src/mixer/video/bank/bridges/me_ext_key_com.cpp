/*
 * Passes amounts to the external keyers on the program/preset bank and does nothing on other
 * banks. Init looks up the keyer interfaces once; Actuate then drains the external key events, and
 * Send works out keyer, mode and component from the event number alone.
 */
#include "mixer/video/bank/bridges/me_ext_key_com.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/video/bank/bridges/keyer_interface.h"
#include "mixer/video/keyer/external/transi_ext_key_ifc.h"
#include "mixer/video/transition/state/transi_core_param.h"

namespace mixer {
namespace {

// In the order of the groups of events.
constexpr std::uint8_t kFirstMode = 1;
// In this mode the keyer is sent the amount to end at, not the present one.
constexpr std::uint8_t kAutoMode = 2;

}  // namespace

void CMeExtKeyCom::Init(CTransiCoreParam* param)
{
    CTransiCoreCom::Init(param);
    m_bank = param->GetResourceHandler()->GetCdCo().cd;
    if (m_bank != Cd::PP) {
        return;
    }
    for (int keyer = 0; keyer < ExtKeyEvent::kKeyers; ++keyer) {
        m_pcExtKeyIfc[keyer] = FindKeyerInterface<CTransiExtKeyIfc>(m_bank, Comp::ExtKey1 + keyer,
                                                                    CTransiExtKeyIfc::kInterfaceNumber);
    }
    ASSERT_TEXT(std::ranges::count(m_pcExtKeyIfc, nullptr) == 0, "0");
}

void CMeExtKeyCom::Actuate()
{
    // Send indexes the interfaces unchecked, so all three must be there; if one is missing,
    // nothing is drained.
    if (m_bank == Cd::PP && ASSERT(m_pcTransiParam) && ASSERT(m_pcExtKeyIfc[0]) && ASSERT(m_pcExtKeyIfc[1]) &&
        ASSERT(m_pcExtKeyIfc[2])) {
        DrainFlags(m_pcTransiParam->GetExtKeyEventArray(), [this](int event) { Send(event); });
    }
}

void CMeExtKeyCom::Send(int event)
{
    // Events lie in groups of one per keyer, with the fade to black's groups from FtbAmount on.
    // With three keyers, event 4 below FtbAmount is keyer 1 in mode 1 + 4 / 3 = 2, the automatic
    // one. FtbAmount must be a multiple of kKeyers, or the fade to black's events would reach the
    // wrong keyer.
    const int keyer = event % ExtKeyEvent::kKeyers;
    const bool fadeToBlack = event >= ExtKeyEvent::FtbAmount;
    const auto mode =
        static_cast<std::uint8_t>(kFirstMode + event % ExtKeyEvent::FtbAmount / ExtKeyEvent::kKeyers);
    const int comp = fadeToBlack ? Comp::FadeToBlack : Comp::ExtKey1 + keyer;
    const Amount amount = mode == kAutoMode ? AutoTarget(comp) : m_pcTransiParam->GetCompAmount(comp);
    const auto time = static_cast<std::int16_t>(m_pcTransiParam->GetAutoTime(comp));
    if (fadeToBlack) {
        m_pcExtKeyIfc[keyer]->SetFtbCompAmount(amount, time, mode);
    } else {
        m_pcExtKeyIfc[keyer]->SetKeyCompAmount(amount, time, mode);
    }
}

Amount CMeExtKeyCom::AutoTarget(int comp) const
{
    CTransiCoreParam& param = *m_pcTransiParam;
    // The fade to black, and any component under a limit, ends at its automatic transition's own
    // end value. Otherwise the direction picks the lower or upper amount limit.
    if (comp == Comp::FadeToBlack || param.GetLimitFlag() != 0) {
        return static_cast<Amount>(param.GetAutoTransi(comp)->GetEndValue());
    }
    return param.GetTranDir(comp) == TransDir::FadeOut ? param.GetLimitAmountMin(comp)
                                                       : param.GetLimitAmountMax(comp);
}

}  // namespace mixer
