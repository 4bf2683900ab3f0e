// What the option vector says about this frame.
#include "mixer/system/system.h"

#include "mixer/base/logging/error_box.h"

#include <algorithm>

namespace mixer {
namespace {

constexpr int kBitsPerOption = 8;
constexpr int kAuxBusesInFirstRun = 40;
constexpr int kInputScalers = 32;
constexpr int kOutputScalers = 16;
constexpr std::uint8_t kHalfBank = 4;

// The mainframe type: the family, and the number of banks with 0 for four.
constexpr int kFamilyMask = 0xF0;
constexpr int kFamilySD = 0x70;
constexpr int kFamilyHD = 0x80;
constexpr int kBankCountMask = 0x0F;

constexpr std::uint8_t kFirstBankWipe = 0x10;
constexpr int kBankWipes = 2;
constexpr std::uint8_t kFirstKeyerWipe = 0x18;
constexpr std::uint8_t kLastKeyerWipe = 0x1B;
constexpr std::uint8_t kFirstFrameStore = 16;
constexpr std::uint8_t kLastFrameStore = 21;

enum Keyer
{
    Key1,
    Key2,
    Key3,
    Key4
};

// In the order of their option bits.
constexpr EVideoStandard kStandardBits[] = {
    EVideoStandard::Automatic,   EVideoStandard::Sd625_50i,   EVideoStandard::Sd525_59i,
    EVideoStandard::Hd720_50p,   EVideoStandard::Hd720_59p,   EVideoStandard::Hd720_60p,
    EVideoStandard::Hd1080_23p,  EVideoStandard::Hd1080_23sF, EVideoStandard::Hd1080_24p,
    EVideoStandard::Hd1080_24sF, EVideoStandard::Hd1080_25p,  EVideoStandard::Hd1080_25sF,
    EVideoStandard::Hd1080_29p,  EVideoStandard::Hd1080_29sF, EVideoStandard::Hd1080_30p,
    EVideoStandard::Hd1080_30sF, EVideoStandard::Hd1080_50i,  EVideoStandard::Hd1080_59i,
    EVideoStandard::Hd1080_60i,  EVideoStandard::Hd1035_59i,  EVideoStandard::Hd1035_60i,
    EVideoStandard::Sd525_59iLB,
};

}  // namespace

// True, or an assertion in the name of the getter.
#define IN_RANGE(condition) ASSERT_TEXT(condition, "FALSE")

std::uint8_t CSystem::GetSOVecIdx(int number) const
{
    return number >= 0 && number < kNumSysOptions ? m_options[static_cast<std::size_t>(number)] : 0;
}

bool CSystem::OptionBit(int number, int bit) const
{
    return (GetSOVecIdx(number) >> bit % kBitsPerOption & 1) != 0;
}

bool CSystem::OptionRunBit(int first, int bit) const
{
    return OptionBit(first + bit / kBitsPerOption, bit);
}

bool CSystem::GetSysOptionAuxBus(std::uint8_t bus) const
{
    return bus < kAuxBusesInFirstRun ? OptionRunBit(SysOption::AUX_1_8, bus)
                                     : OptionRunBit(SysOption::AUX_41_48, bus - kAuxBusesInFirstRun);
}

bool CSystem::GetSysOptionKeyFillMatte(std::uint8_t bank, std::uint8_t keyer) const
{
    return OptionBit(SysOption::KFMATTE_PP + bank, keyer);
}

bool CSystem::GetSysOptionKeyCleanupDensity(std::uint8_t bank, std::uint8_t keyer) const
{
    return OptionBit(SysOption::KCLNDNS_PP + bank, keyer);
}

bool CSystem::GetSysOptionInputScaler(std::uint8_t scaler) const
{
    return IN_RANGE(scaler < kInputScalers) && OptionRunBit(SysOption::INPUT_SCALER_1_8, scaler);
}

bool CSystem::GetSysOptionOutputScaler(std::uint8_t scaler) const
{
    return IN_RANGE(scaler < kOutputScalers) && OptionRunBit(SysOption::OUTPUT_SCALER_1_8, scaler);
}

std::uint8_t CSystem::GetSysOptionVirtualSet(std::uint8_t bank) const
{
    return IN_RANGE(bank >= Cd::ME1 && bank <= Cd::ME3) ? GetSOVecIdx(SysOption::VRSET_ME1 + bank - Cd::ME1)
                                                        : 0;
}

bool CSystem::GetSysOptionVideoStandard(EVideoStandard standard) const
{
    const auto* found = std::ranges::find(kStandardBits, standard);
    return found != std::end(kStandardBits) &&
           OptionRunBit(SysOption::VID_STAND_1, static_cast<int>(found - kStandardBits));
}

bool CSystem::IsMerloMF_SD() const
{
    return (m_options[SysOption::MF_TYPE] & kFamilyMask) == kFamilySD;
}

bool CSystem::IsMerloMF_HD() const
{
    return (m_options[SysOption::MF_TYPE] & kFamilyMask) == kFamilyHD;
}

bool CSystem::MEAvailable(std::uint8_t bank) const
{
    if (bank >= kBankCount) {
        return bank == kHalfBank;
    }
    const int banks = m_options[SysOption::MF_TYPE] & kBankCountMask;
    return (banks == 0 || bank < banks) && GetSOVecIdx(SysOption::PP__PRSNT + bank) != 0;
}

bool CSystem::GetSysOptionKeyFullblown(std::uint8_t bank, std::uint8_t keyer) const
{
    switch (keyer) {
    case Key1:
    case Key2:
        return true;
    case Key3:
        return OptionBit(SysOption::KEY3_FB, bank);
    case Key4:
        return OptionBit(SysOption::KEY4_FB, bank);
    default:
        return false;
    }
}

bool CSystem::GetSysOptionStaticChromaKey(std::uint8_t bank, std::uint8_t keyer) const
{
    switch (keyer) {
    case Key1:
        return GetSOVecIdx(SysOption::CKEY1_PP + bank) != 0;
    case Key2:
        return GetSOVecIdx(SysOption::CKEY2_PP + bank) != 0;
    default:
        return GetSysOptionKeyFullblown(bank, keyer);
    }
}

bool CSystem::GetSysOptionStaticWipe(std::uint8_t bank, std::uint8_t co) const
{
    if (co >= kFirstKeyerWipe && co <= kLastKeyerWipe) {
        return IsMerloMF() && MEAvailable(bank);
    }
    const int wipe = co - kFirstBankWipe;
    return IN_RANGE(bank < kBankCount && wipe >= 0 && wipe < kBankWipes) &&
           GetSOVecIdx(SysOption::PP_WIPE1 + kBankWipes * bank + wipe) != 0;
}

bool CSystem::GetSysOptionStaticShadowStore(std::uint8_t bank) const
{
    return IN_RANGE(bank < kBankCount) && OptionBit(SysOption::SHADOW_STORE, bank);
}

bool CSystem::GetSysOptionStaticMaskStore(std::uint8_t bank) const
{
    return IN_RANGE(bank < kBankCount);
}

bool CSystem::GetSysOptionStaticFrameStore(std::uint8_t co) const
{
    return IN_RANGE(co >= kFirstFrameStore && co <= kLastFrameStore);
}

bool CSystem::GetSysOptionTEChannel(std::uint8_t /*channel*/, std::uint8_t bank) const
{
    return IN_RANGE(bank < kBankCount);
}

}  // namespace mixer
