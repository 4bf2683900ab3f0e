// The keyer's side of its pattern generator: the two masks, or the pattern key that is made of them, the
// washes of fill and border, and the mask box. The keyer binds its parameters and calls the drives; the
// keyer's wipe object hands over the register image, whose shape it drives itself. Until both have happened a
// drive does nothing. Runs under the video-object lock.
#pragma once

#include "mixer/base/le.h"
#include "mixer/core/objects/cmd_dest_obj.h"

#include <array>
#include <cstdint>
#include <memory>

namespace mixer {

class CKeyerWipe;

// What a mask, a wash or the pattern key is cut from.
enum EKeyGenSource : std::uint8_t
{
    GEN_SOURCE_UTILITY = 0,  // the bank's utility bus
    GEN_SOURCE_BOX = 1,
    GEN_SOURCE_WIPE1 = 2,
    GEN_SOURCE_WIPE2 = 3,
    GEN_SOURCE_KEY_WIPE = 4,
};

// Where the parameters lie in the keyer. The five sources are EKeyGenSource.
struct TKeyerWipe
{
    using Byte = const std::uint8_t*;
    using Word = const Le<std::int16_t>*;

    TKeyerWipe() = default;
    TKeyerWipe(const TKeyerWipe&) = delete;
    TKeyerWipe& operator=(const TKeyerWipe&) = delete;

    Byte patternOn = nullptr;
    Byte patternGenSource = nullptr;
    Word patternSize = nullptr;
    Byte patternInvert = nullptr;
    Byte borderOn = nullptr;
    Word borderWidth = nullptr;
    Word borderOpacity = nullptr;
    Byte softnessOn = nullptr;
    Word softness = nullptr;
    Word symmetry = nullptr;

    Byte forceOn = nullptr;
    Byte forceGenSource = nullptr;
    Word forceSize = nullptr;
    Word forceSoftness = nullptr;
    Byte forceSoftnessOn = &forceAlwaysSoft;
    Byte forceInvert = nullptr;

    Byte inhibitOn = nullptr;
    Byte inhibitGenSource = nullptr;
    Word inhibitSize = nullptr;
    Word inhibitSoftness = nullptr;
    Byte inhibitSoftnessOn = &inhibitAlwaysSoft;
    Byte inhibitInvert = nullptr;

    Byte fillWashGenSource = nullptr;
    Word fillWashSoftness = nullptr;
    Word fillWashPosition = nullptr;

    Byte borderWashGenSource = nullptr;
    Word borderWashSoftness = nullptr;
    Word borderWashPosition = nullptr;  // for a wash with a source of its own
    Word borderWashOffset = nullptr;    // for one that follows the pattern

    Word boxLeft = nullptr;
    Word boxRight = nullptr;
    Word boxTop = nullptr;
    Word boxBottom = nullptr;

    // For an owner that has no switch for a mask's softness.
    std::uint8_t forceAlwaysSoft = 1;
    std::uint8_t inhibitAlwaysSoft = 1;
};

class CKeyWipeDriver
{
public:
    // The driver of a keyer, by the keyer's address; null for any other. A record, if given, is bound.
    static CKeyWipeDriver* GetInstance(_TCmdDestObj cdco, const TKeyerWipe* state = nullptr);
    static void DeleteInstances();

    void SetState(const TKeyerWipe* state) { m_pState = state; }
    void SetDriver(CKeyerWipe* image) { m_pKeyerWipe = image; }

    void DrivePatternKeyParam() { Drive(&CKeyWipeDriver::DrvPresetPattern); }
    void DrivePatternUsageMode() { DrivePatternKeyParam(); }
    void DriveForceMask() { Drive(&CKeyWipeDriver::DrvForceMask); }
    void DriveInhibitMask() { Drive(&CKeyWipeDriver::DrvInhibitMask); }
    void DriveFillWash() { Drive(&CKeyWipeDriver::DrvFillWash); }
    void DriveBorderWash() { Drive(&CKeyWipeDriver::DrvBorderWash); }
    void DriveBoxEdges() { Drive(&CKeyWipeDriver::DrvBoxEdges); }
    void DriveAll() { Drive(&CKeyWipeDriver::DrvAll); }

private:
    static constexpr int kKeyers = 4;

    void Drive(void (CKeyWipeDriver::*part)());
    void DrvAll();
    void DrvPresetPattern();
    void DrvForceMask();
    void DrvInhibitMask();
    void DrvFillWash();
    void DrvBorderWash();
    void DrvBoxEdges();

    static std::array<std::unique_ptr<CKeyWipeDriver>, kBankCount * kKeyers> m_pInstance;

    const TKeyerWipe* m_pState = nullptr;
    CKeyerWipe* m_pKeyerWipe = nullptr;
};

}  // namespace mixer
