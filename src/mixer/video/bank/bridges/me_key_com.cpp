/*
 * Tells the keyers about their VOV flags and feeds keyer 4 with the return of the selected effect
 * device. The keyers are looked up on the first Actuate, not in SetInterface, and the key events
 * are then drained into calls on them.
 */
#include "mixer/video/bank/bridges/me_key_com.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/video/bank/bridges/effect_index.h"
#include "mixer/video/bank/bridges/keyer_interface.h"
#include "mixer/video/bank/me_misc.h"
#include "mixer/video/keyer/key_interfaces.h"
#include "mixer/video/transition/state/transi_core_param.h"

#include <bit>

namespace mixer {
namespace {

struct KeyLevels
{
    std::int16_t clip = 0;
    std::int16_t gain = 0;
};

constexpr KeyLevels kHardKey{102, 4095};
constexpr KeyLevels kLinearKey{2048, 0};

// True for exactly one bit within the device's channels: 0b0100 passes, 0b0110 and 0 do not. A
// null device counts as 0, so it gets the linear key.
bool UsesOneChannel(const CTransiDveIfc* device)
{
    const unsigned channels = device != nullptr ? device->GetGroupArchitecture() : 0;
    return std::has_single_bit(channels) && channels < 1U << kDveChannels;
}

}  // namespace

void CMeKeyCom::SetInterface(CMeMisc* pcMeMisc, CMeCtrl* meCtrl)
{
    ASSERT_TEXT(pcMeMisc != nullptr, "pcMeMisc != 0");
    ASSERT_TEXT(meCtrl != nullptr, "m_pcMeInterface != 0");
    m_pcMeMiscInterface = pcMeMisc;
}

void CMeKeyCom::Actuate()
{
    if (!ASSERT(m_pcTransiParam)) {
        return;
    }
    // Keyer 4's pointer doubles as the sign that binding is done. Until it is found, each call
    // tries again and discards the key events that have gathered.
    if (m_pcKey4DveIfc != nullptr || BindKeyers()) {
        SetHardware();
    } else {
        m_pcTransiParam->GetKeyEventArray().ResetAllBits();
    }
}

bool CMeKeyCom::BindKeyers()
{
    const std::uint8_t bank = m_pcTransiParam->GetResourceHandler()->GetCdCo().cd;
    m_pcKey4DveIfc = FindKeyerInterface<CKey4DveIfc>(bank, Comp::Key4, CKey4DveIfc::kInterfaceId);
    if (!ASSERT(m_pcKey4DveIfc)) {
        return false;
    }
    // Keyers without the interface stay null here, and SetHardware skips them.
    for (int keyer = 0; keyer < KEY_COUNT; ++keyer) {
        m_pcKeyTransiIfc[keyer] =
            FindKeyerInterface<CKeyTransiIfc>(bank, Comp::OfKeyer(keyer), CKeyTransiIfc::kInterfaceId);
    }
    return true;
}

// With the key-5 option a device returns past the keyers, so keyer 4 is left alone.
void CMeKeyCom::SetHardware()
{
    CTransiCoreParam& param = *m_pcTransiParam;
    DrainFlags(param.GetKeyEventArray(), [&](int event) {
        // VovOn must remain the last group of key events, since everything from it upwards is read
        // as a keyer number: VovOn + 2 is keyer 2.
        if (const int keyer = event - KeyEvent::VovOn; keyer >= 0) {
            if (m_pcKeyTransiIfc[keyer] != nullptr) {
                m_pcKeyTransiIfc[keyer]->SetVovFlag(param.GetVovOn(keyer) != 0);
            }
        } else if (param.GetKey5Option()) {
            // Leaves only the handler for this event, so VOV flags still get through with the
            // option set.
            return;
        } else if (event == KeyEvent::DveReturn) {
            SetDveReturn();
        } else {
            // Takes every remaining event below VovOn. The sense is inverted: a stored 0 turns the
            // return mode on.
            m_pcKey4DveIfc->SetKeyToDveReturnMode(param.GetKey4NonReturn() == 0);
        }
    });
}

void CMeKeyCom::SetDveReturn()
{
    const int receiver = GetEffectIndex();
    const CEffectParameter* effect =
        receiver != kNoEffect ? m_pcTransiParam->GetResourceHandler()->GetVideoParameter(receiver) : nullptr;
    // Without a device, keyer 4 keeps its sources, clip and gain.
    if (effect == nullptr) {
        return;
    }
    const KeyLevels levels = UsesOneChannel(effect->GetObjectIfc()) ? kHardKey : kLinearKey;
    m_pcKey4DveIfc->SetDveFillSrc(effect->GetReturnVideo());
    m_pcKey4DveIfc->SetDveKeySrc(effect->GetReturnKey());
    m_pcKey4DveIfc->SetClip(levels.clip);
    m_pcKey4DveIfc->SetGain(levels.gain);
}

// The bank's own transform engine needs no return.
int CMeKeyCom::GetEffectIndex() const
{
    const int receiver =
        m_pcMeMiscInterface != nullptr ? EffectIndexOf(m_pcMeMiscInterface->GetFxOver()) : kNoEffect;
    return receiver != RECEIVER_VOV ? receiver : kNoEffect;
}

}  // namespace mixer
