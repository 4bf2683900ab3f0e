// The keywords of an external downstream keyer, and the two records in which it keeps their values.
#pragma once

#include "mixer/base/counted_name.h"
#include "mixer/base/le.h"
#include "mixer/core/objects/video_input_number.h"

namespace mixer {

// The three external keyers follow the four own keyers of the PP bank.
inline constexpr std::uint8_t kFirstExternKeyCo = 0x24;

// Up to 140 the numbers are those of the frame's own keyers.
enum class ExternKeyKeyword : std::uint8_t
{
    Null = 0,
    KeyMode = 1,
    FillSource = 2,
    KeySource = 3,
    CoupledMode = 4,
    ForegroundFade = 5,
    KeyInvert = 12,
    KeyOpacity = 13,
    FillMatteOn = 14,
    KeyPreview = 19,
    KeyModeDisplay = 31,
    Hue = 32,
    Chroma = 33,
    VexaLuminance = 34,
    ClipAddKey = 39,
    GainAddKey = 40,
    ClipLumKey = 44,
    GainLumKey = 45,
    ClipChrKey = 49,
    GainChrKey = 50,
    KeyReset = 79,
    ColFill1Hue = 102,
    ColFill1Chroma = 103,
    ColFill1Lum = 104,
    MaskOn = 128,
    MaskInvert = 130,
    MaskPosH = 133,
    MaskPosV = 134,
    MaskLeft = 135,
    MaskRight = 136,
    MaskTop = 137,
    MaskBottom = 138,
    MaskBoxReset = 139,
    MaskBoxCenter = 140,
    PortNumber = 160,
    ExtKeyerType = 161,
    AuxBusKey = 162,
    AuxBusFill = 163,
    BgdSource = 164,
    ReturnProgram = 165,
    ReturnPreset = 166,
    TallyExtern = 167,
    OptionMask = 176,
    OptionWipe = 177,
    OptionFillMatte = 179,
    OptionChromaKey = 180,
    OptionKeyOpacity = 181,
    OptionFtbExtAutoOnly = 182,
    OptionKeyExtAutoOnly = 183,
    Wmx307InpCfg = 192,
};

struct _TExternKey
{
    enum Mode : std::uint8_t
    {
        ChromaKey = 1,
        LuminanceKey = 2,
        AdditiveKey = 3
    };
    // Where the key source comes from: its own choice, the input's coupled key, or the fill itself.
    enum Coupling : std::uint8_t
    {
        COUPLED_MODE_SPLIT,
        COUPLED_MODE_TABLE,
        COUPLED_MODE_BUS
    };

    struct FillMatte
    {
        Le<std::int16_t> Hue;
        Le<std::int16_t> Chr;
        Le<std::int16_t> Lum;
    };

    FillMatte fillMatte;
    _TVideoInputNumber FillSrc;
    _TVideoInputNumber KeySrc;
    Le<std::int16_t> Opac;
    Le<std::int16_t> CKeyHue;
    Le<std::int16_t> CKeyChroma;
    Le<std::int16_t> CKeyLuminance;
    Le<std::int16_t> AddClip;
    Le<std::int16_t> LumClip;
    Le<std::int16_t> ChrClip;
    Le<std::int16_t> AddGain;
    Le<std::int16_t> LumGain;
    Le<std::int16_t> ChrGain;
    Le<std::int16_t> HPos;  // the box mask
    Le<std::int16_t> VPos;
    Le<std::int16_t> Left;
    Le<std::int16_t> Right;
    Le<std::int16_t> Top;
    Le<std::int16_t> Bottom;
    std::array<std::uint8_t, 8> reserved{};
    std::uint8_t KeyMode = LuminanceKey;
    std::uint8_t KeyModeDisp = 0;
    std::uint8_t Coupled = COUPLED_MODE_SPLIT;
    std::uint8_t FgdFade = 0;
    std::uint8_t KeyInv = 0;
    std::uint8_t FillMatOn = 0;
    std::uint8_t KeyPvw = 0;
    std::uint8_t MskOn = 0;
    std::uint8_t MaskInv = 0;
    std::array<std::uint8_t, 9> reserved2{};
};
static_assert(Record<_TExternKey> && sizeof(_TExternKey) == 72 && offsetof(_TExternKey, KeyMode) == 54);

struct _TExternKeyEnv
{
    // What is cabled to the device's background input: none, an aux bus by its number, or one of these.
    enum Background : std::uint8_t
    {
        ProgramME1 = 80,
        ProgramME2,
        ProgramME3,
        ProgramPP,
        CleanPP,
        ExternKey1,
        ExternKey2,
        ExternKey3,
    };

    CountedName<31> ExtKeyType{};
    char terminator = 0;
    std::uint8_t PortNo = 0;  // 0: no session
    std::uint8_t auxBusKey = 0;
    std::uint8_t auxBusFill = 0;
    std::uint8_t BgdSrc = 0;
    std::uint8_t RetProgram = 0;  // the inputs on which the device's outputs come back
    std::uint8_t ReturnPst = 0;
    std::uint8_t OptMask = 0;  // what the device can do
    std::uint8_t OptWipe = 0;
    std::uint8_t OptFillMatte = 0;
    std::uint8_t OptChrKey = 0;
    std::uint8_t OptOpac = 0;
    std::uint8_t OptFtbAuto = 0;
    std::uint8_t Wmx307InpCfg = 0;
    std::uint8_t wmx307KeyModeAuto = 0;
    std::uint8_t TallyExt = 0;  // the device makes the tally of its sources
    std::uint8_t OptionKeyExtAutoOnly = 0;
    std::uint8_t reserved = 0;
};
static_assert(Record<_TExternKeyEnv> && sizeof(_TExternKeyEnv) == 49);

// The messages to the device's plug-in: kExtKeyBlockMark, one of these, then the block's values.
inline constexpr std::uint8_t kExtKeyBlockMark = 0x10;

enum class ExtKeyBlock : std::uint8_t
{
    KeyMode = 1,
    Fader,
    ClipGain,
    Mask,
    FillMatte,
    ChromaKey,
    Option,
    InputConfiguration
};

}  // namespace mixer
