// The bank settings that the parameter block mirrors for the bridges.
#include "mixer/video/transition/state/transi_core_param.h"

namespace mixer {

// A keyer out of range is ignored, which also keeps the sum within its flag group: keyer 3 raises
// flag 46, while 4 would raise HalfMeCoupledMode, 47. Only with `raise` does the keyer bridge get
// an event as well.
void CTransiCoreParam::SetVovOn(int keyer, std::uint8_t on, bool raise)
{
    if (keyer < 0 || keyer >= KEY_COUNT) {
        return;
    }
    m_vovOn[keyer] = on;
    m_ctrlFlags.Set(CtrlFlag::VovOn + keyer);
    if (raise) {
        m_keyEvents.Set(KeyEvent::VovOn + keyer);
    }
}

// Wipes and Vov depend on a resource being there. Of the remaining types, those up to Add are
// taken as present and higher ones as missing.
bool CTransiCoreParam::ExistResource(int type) const
{
    if (TransType::IsWipe(type)) {
        return m_resourceHandler.GetResourceWipe(TransiCo::Wipe1 + TransType::WipeOf(type));
    }
    return type == TransType::Vov ? CheckDveResource() : type <= TransType::Add;
}

void CTransiCoreParam::SetHalfMeCoupledMode(EHalfMeCouple mode)
{
    m_halfMeCoupledMode = mode;
    m_ctrlFlags.Set(CtrlFlag::HalfMeCoupledMode);
}

void CTransiCoreParam::SetHalfMeCoupledTo(std::uint8_t bank)
{
    m_halfMeCoupledTo = bank;
    m_ctrlFlags.Set(CtrlFlag::HalfMeCoupledTo);
}

// The mode alone is not enough: the option must be there and a bank must have been set.
bool CTransiCoreParam::IsHalfMeCoupled(EHalfMeCouple mode) const
{
    return m_halfMeOption && m_halfMeCoupledTo != kNoBank && m_halfMeCoupledMode == mode;
}

bool CTransiCoreParam::SetWipeBorderOn(int wipe, std::uint8_t on)
{
    // The index is tested first, so a wipe number out of range returns false before Mirror touches
    // the array. The other wipe setters rely on the same order.
    return IsIndex(wipe, ceWipeNum) && Mirror(m_wipeBorderOn, wipe, on, CtrlFlag::WipeBorderOn);
}

bool CTransiCoreParam::SetWipeVideoInBorderOn(int wipe, std::uint8_t on)
{
    return IsIndex(wipe, ceWipeNum) && Mirror(m_wipeVideoInBorderOn, wipe, on, CtrlFlag::WipeVideoInBorder);
}

bool CTransiCoreParam::SetWipeBorderPolarity(int wipe, std::uint8_t negative)
{
    return IsIndex(wipe, ceWipeNum) &&
           Mirror(m_wipeBorderPolarity, wipe, negative, CtrlFlag::WipeBorderPolarity);
}

bool CTransiCoreParam::SetWipeDirection(int wipe, std::uint8_t direction)
{
    return IsIndex(wipe, ceWipeNum) && Mirror(m_wipeDirection, wipe, direction, CtrlFlag::WipeDirection);
}

bool CTransiCoreParam::SetSyntheticKey(int comp, std::uint8_t fill, std::uint8_t key)
{
    return Mirror(m_syntheticKey, comp, CSynthKey{fill, key}, CtrlFlag::SyntheticKey);
}

void CTransiCoreParam::SetPreviewAutoAux(std::uint8_t cd, std::uint8_t aux)
{
    constexpr std::uint8_t kLastAuxBus = 48;
    // A bus above 48 is stored as 0: 48 stays 48, 49 becomes 0.
    m_previewAutoAux = {cd, aux <= kLastAuxBus ? aux : std::uint8_t{0}};
}

bool CTransiCoreParam::SetVIntervalBlack(std::uint32_t low, std::uint32_t high)
{
    constexpr int kBanksShift = 20;  // the twelve top bits of the low word
    constexpr int kHalfBankShift = 28;
    constexpr int kBitsPerBank = 3;
    // The mask drops the top bit of the high word and keeps bits 28 to 30.
    const std::uint32_t halfBank = (high >> kHalfBankShift) & ((1U << kBitsPerBank) - 1);
    // The half bank's three bits go above those of the full banks. With four banks, low 0xABC00000
    // and high 0x50000000 give 0xABC | 5 << 12 = 0x5ABC.
    const std::uint32_t bits = low >> kBanksShift | halfBank << (kBitsPerBank * kBankCount);
    return Mirror(m_vIntervalBlack, bits, CtrlFlag::VIntervalBlack);
}

bool CTransiCoreParam::SetOutputConfig(int output, std::uint8_t function)
{
    return Mirror(m_outputConfig, output, function, CtrlFlag::OutputConfig);
}

bool CTransiCoreParam::GetBusEnableFlags(int comp) const
{
    if (Comp::IsKeyer(comp)) {
        // Bit 0 belongs to the background and the keyers follow from bit 1, so keyer 2 tests 2 <<
        // 2 = 8. A component that is neither gives false.
        return (m_busEnableFlags & 2U << Comp::KeyerOf(comp)) != 0;
    }
    return Comp::IsBackground(comp) && (m_busEnableFlags & 1U) != 0;
}

}  // namespace mixer
