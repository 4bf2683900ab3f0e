// The state record of a keyer, and the numbers by which the rest of a bank refers to its keyers.
//
// The record is shared with the other frames of the product line. This frame's key processor has functions
// that theirs lack, and keeps them in fields that it has no other use for: the comments say "here".
#pragma once

#include "mixer/core/objects/video_input_number.h"
#include "mixer/hardware/registers/board_addresses.h"
#include "mixer/video/keyer/matte/color_matte.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace mixer {

inline constexpr std::uint8_t CO_KEY1 = BankCo::Key1;

// What the operator has selected.
enum EKeyMode : std::uint8_t
{
    MODE_CHROMA = 1,
    MODE_LUMINANCE = 2,
    MODE_ADDITIVE = 3,
    MODE_PATTERN_WIPE1 = 4,
    MODE_PATTERN_WIPE2 = 5,
    MODE_PATTERN_PRESET = 6,  // the keyer's own pattern generator
};

// How the keyer really keys: the key mode in the high nibble, its variant in the low one. A self key takes
// fill and key from one source and has nothing else switched on.
enum class EKeyModes : std::uint8_t
{
    Chroma = 0x10,
    ChromaSelf = 0x11,
    ChromaSelfFaded = 0x12,
    Luminance = 0x20,
    LuminanceSelf = 0x21,
    LinearLuminance = 0x22,
    LinearLuminanceSelf = 0x23,
    Additive = 0x30,
    AdditiveModified = 0x31,  // inverted, or filled with the matte
    LinearAdditive = 0x32,
    LinearAdditiveModified = 0x33,
    PatternWipe1 = 0x40,
    PatternWipe2 = 0x50,
    PatternPreset = 0x60,
};

constexpr EKeyMode KeyModeOf(EKeyModes display)
{
    return static_cast<EKeyMode>(static_cast<std::uint8_t>(display) >> 4);
}

constexpr EKeyModes LuminanceKeyDisplay(bool linear, bool self)
{
    if (linear) {
        return self ? EKeyModes::LinearLuminanceSelf : EKeyModes::LinearLuminance;
    }
    return self ? EKeyModes::LuminanceSelf : EKeyModes::Luminance;
}

// The index of clip, gain, clean-up and density: each kind of key remembers its own.
enum EKeyType : int
{
    KEY_TYPE_ADDITIVE = 0,
    KEY_TYPE_LUMINANCE = 1,
    KEY_TYPE_CHROMA = 2
};

enum ECoupledMode : std::uint8_t
{
    COUPLED_MODE_SPLIT = 0,  // fill and key are chosen independently
    COUPLED_MODE_TABLE = 1,  // the key is the one that the fill's input names
    COUPLED_MODE_BUS = 2,    // the key is the fill
};

enum EKeyAutomatics : std::uint8_t
{
    AA_OFF = 0,
    AA_CURSOR = 1,  // the cursor is shown and can be moved
    AA_FULL_PICTURE = 2,
    AA_UNDER_CURSOR = 3,
    AA_SELECTIVITY = 4,
    AA_COLOR_COPY = 5,
};

// Where a mask, the preset pattern or a wash takes its shape from, on this frame.
namespace KeyGenSource {
inline constexpr std::uint8_t Off = 0;  // washes only: a plain colour
inline constexpr std::uint8_t KeyerWipe = 4;
inline constexpr std::uint8_t SpecialBus1 = 5;
inline constexpr std::uint8_t SpecialBus2 = 6;  // the bank has no second one: becomes the first when driven
inline constexpr std::uint8_t Box = 15;
inline constexpr std::uint8_t Wipe1 = 16;
inline constexpr std::uint8_t Wipe2 = 17;
}  // namespace KeyGenSource

// The mask types of the other frames.
namespace KeyMaskType {
inline constexpr std::uint8_t MaskBus = 0;
inline constexpr std::uint8_t Box = 1;
inline constexpr std::uint8_t Wipe1 = 2;
inline constexpr std::uint8_t Wipe2 = 3;
inline constexpr std::uint8_t MaskStore = 4;
}  // namespace KeyMaskType

// The wash modes of the other frames' mattes, and of the colour backgrounds.
namespace IndexedWashMode {
inline constexpr std::uint8_t Wash = 1;
inline constexpr std::uint8_t RetiredWash = 2;
inline constexpr std::uint8_t SecondColor = 3;
}  // namespace IndexedWashMode

// What a chroma key puts out.
enum class KeyOutputMode : std::uint8_t
{
    Composite = 0,
    Foreground = 1,  // the processed fill, without a key
    Background = 2,  // the key, filled with black
};

enum class StoreReadout : std::uint8_t
{
    Frame = 0,
    Field1 = 1,
    Field2 = 2
};

inline constexpr std::uint8_t kBorderTypeShadowStore = 4;
inline constexpr std::int16_t kFullOpacity = 4095;
inline constexpr std::int16_t kKeyMidLevel = 2048;

struct _TKey
{
    using Value = Le<std::int16_t>;
    using Triple = std::array<Value, 3>;

    // The elements of selLeft, selRight and selY on the other frames, and of each of them here.
    enum
    {
        kMain = 0,
        kInner = 1,
        kOuter = 2,

        kInhibitSize = 0,
        kInhibitSoftness = 1,
        kInhibitOpacity = 2,

        kShadowClip = 0,
        kShadowGain = 1,
        kShadowDensity = 2,

        kSecondaryHue = 0,
        kSecondaryChroma = 1,
        kSecondaryLuminance = 2,
    };

    // The elements of luminance.
    enum
    {
        kKeyLuminance = 0,
        kFadeLuminance = 1
    };

    bool FillIsKey() const { return fillSource.Packed() == keySource.Packed(); }
    bool KeysFromPattern() const { return keyMode > MODE_ADDITIVE; }

    _TColorMatte fillColGen;
    _TColorMatte borderColGen;
    _TVideoInputNumber fillSource;
    _TVideoInputNumber keySource;

    Value borderOpacity;
    Value borderPosition;
    Value shadStorePosH;
    Value shadStorePosV;
    Value keyOpacity;
    Value dynThreshold;  // here: the opacity of the force mask
    Value hue;           // the key colour; here that of the primary suppression
    Value chroma;
    std::array<Value, 2> luminance{};
    Triple cleanup{};  // by EKeyType; here: the clip-low level
    Triple density{};  // here: the clip-high level
    Triple clip{};
    Triple gain{};
    Value keyColorSelY;  // here: the softness of the force mask
    Value selChroma;
    Triple selLeft{};   // here: the inhibit mask
    Triple selRight{};  // here: the chroma-key shadow
    Triple selY{};      // here: the colour of the secondary suppression
    Value pssPos;       // position, size and softness of the key signal
    Value pssSize;
    Value pssSoft;
    Value autoCurPosH;  // the cursor of the automatic alignment
    Value autoCurPosV;
    Value autoCurSize;
    Value maskPosH;  // the box
    Value maskPosV;
    Value maskLeft;
    Value maskRight;
    Value maskTop;
    Value maskBottom;
    Value borderWidth;
    Value maskBoxSoft;         // here: the softness of the preset pattern
    Value secondaryThreshold;  // an angle
    Value spareW;
    std::uint8_t inhibitMaskSoftOn = 0;
    std::uint8_t forceMaskSoftOn = 0;

    EKeyMode keyMode{};
    EKeyModes keyModeDisplay{};
    ECoupledMode coupledMode{};
    std::uint8_t fgdFade = 0;
    std::uint8_t borderOn = 0;
    std::uint8_t borderType = 0;
    std::uint8_t keyInvert = 0;
    std::uint8_t fillMatte = 0;
    std::uint8_t keyColor3d = 0;
    std::uint8_t colorCancel1 = 0;  // here: the fill store is on
    std::uint8_t colorCancel2 = 0;  // here: the key store is on
    std::uint8_t dynColorCancel = 0;
    std::uint8_t keyPreview = 0;
    std::uint8_t noiseReductionOn = 0;        // here: fringe
    std::array<std::uint8_t, 3> cleanDens{};  // by EKeyType: clean-up and density count, not clip and gain
    std::uint8_t selDuoOn = 0;                // selectivity masking; here: the secondary suppression
    std::uint8_t pssOn = 0;
    std::uint8_t keyMemoryOn = 0;
    std::uint8_t analogBlank = 0;
    EKeyAutomatics autoAlign = AA_OFF;
    std::array<std::uint8_t, 3> colorCopyDest{};
    std::uint8_t maskOn = 0;  // here these three are the force mask
    std::uint8_t maskType = 0;
    std::uint8_t maskInvert = 0;
    std::uint8_t forcedFgd = 0;
    std::uint8_t maskPreview = 0;
    std::uint8_t maskBoxSoftOn = 0;
    std::uint8_t videoInBorderOn = 0;

    // Only this frame uses the rest.
    std::uint8_t sShapingMode = 0;
    std::uint8_t presetPatternType = 0;
    std::uint8_t flareSuppressionOn = 0;
    std::uint8_t coringOn = 0;
    KeyOutputMode outputMode{};
    std::uint8_t shadowClipGainDensOn = 0;
    std::uint8_t inhibitMaskOn = 0;
    std::uint8_t inhibitMaskType = 0;
    std::uint8_t inhibitMaskInvert = 0;
    StoreReadout frameStoreReadoutMode{};
    Value flareSuppression;
    Value presetPatternSize;
    Value presetPatternBorderSoftSymmetry;
    Value selChromaSecondary;
    Value coring;
    Value fringe;
    Value forceMaskSize;
    std::uint8_t vovOn = 0;
    std::uint8_t useVovSource = 0;
    std::array<std::uint8_t, 2> spareB2{};
};
static_assert(Record<_TKey> && sizeof(_TKey) == 224);
static_assert(offsetof(_TKey, fillSource) == 56 && offsetof(_TKey, keySource) == 60);
static_assert(offsetof(_TKey, keyColorSelY) == 108 && offsetof(_TKey, keyMode) == 164);
static_assert(offsetof(_TKey, sShapingMode) == 196 && offsetof(_TKey, vovOn) == 220);

// The buses of a bank, as its timing and the crosspoint event number them: the keyers follow the two
// background buses. `keyer` counts from 0.
constexpr int KeyBusSlot(int keyer)
{
    return 2 * keyer + 2;
}

constexpr int FillBusSlot(int keyer)
{
    return 2 * keyer + 3;
}

// The previews that a keyer can ask its bank's transition for.
enum class KeyPreviewKind : std::uint8_t
{
    Key = 0,
    SecondKey = 1,
    Alignment = 2,
    Mask = 3,
    None = 0xFF
};

constexpr int KeyPreviewCode(int keyer, KeyPreviewKind kind)
{
    return 3 + 4 * keyer + static_cast<int>(kind);
}

// A keyer's nodes in the tally.
namespace KeyTallyPart {
inline constexpr std::uint8_t FillBus = 1;
inline constexpr std::uint8_t KeyBus = 2;
inline constexpr std::uint8_t Keyer = 3;
}  // namespace KeyTallyPart

}  // namespace mixer
