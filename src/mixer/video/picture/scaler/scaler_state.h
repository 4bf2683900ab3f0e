// The state records and the keywords of the scalers and of their setting sets.
#pragma once

#include "mixer/base/le.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace mixer {

// The scaler keywords and the setting set keywords overlap in number, so a keyword means something
// only together with the object it is sent to.
inline constexpr std::uint8_t kInputScalerCd = 0x4A;
inline constexpr std::uint8_t kOutputScalerCd = 0x4B;
// Each of the two has one object that holds its setting sets.
inline constexpr std::uint8_t kScalerSetsCo = 0xE0;

// A mode is stored as one byte in _TScalerOperational and numbered by its place here, from 0. A
// new mode belongs at the end: placed before Video, it would make a stored 1 mean something else.
enum class EScalerDeInterlacerMode : std::uint8_t
{
    Automatic,
    Video,
    Film
};

enum class EScalerAspectRationConvMode : std::uint8_t
{
    Off,
    Anamorphic,
    Letterbox,
    Pillarbox,
    Compromise,
    CenterCut,
    Panorama
};

// The reserved bytes are part of the layout and keep the later fields in place: 6 bytes of
// standards, 2 reserved, 1 of bypass, 3 reserved and 4 of offsets make 16.
struct _TScalerApplication
{
    Le<std::uint16_t> inputVideoStandard;  // the codes of EVideoStandard
    Le<std::uint16_t> outputVideoStandard;
    Le<std::uint16_t> currentInputVideoStandard;  // as the converter detects it
    std::array<std::uint8_t, 2> reserved1{};
    std::uint8_t bypass = 0;
    std::array<std::uint8_t, 3> reserved2{};
    Le<std::int16_t> hRefOffset;
    Le<std::int16_t> vRefOffset;
};
static_assert(Record<_TScalerApplication> && sizeof(_TScalerApplication) == 16);

struct _TScalerOperational
{
    // The empty braces give 0, which is Off here and Automatic in the next field.
    EScalerAspectRationConvMode aspectRatioConversion{};
    EScalerDeInterlacerMode deInterlacerMode{};
    Le<std::int16_t> detailEnhancement;
    Le<std::int16_t> detailEnhancementThreshold;
    std::uint8_t detailEnhancementOn = 0;
    // This starts at the odd offset 7, right after a single byte. Le fields need no alignment, so
    // the compiler puts no gap before them.
    Le<std::int16_t> noiseReduction;
    std::uint8_t noiseReductionOn = 0;
    std::uint8_t freeze = 0;
    std::uint8_t cropOn = 0;
    std::array<std::uint8_t, 4> reserved1{};
    Le<std::int16_t> panoramaLeft;
    Le<std::int16_t> panoramaRight;
    Le<std::int16_t> panoramaTop;
    Le<std::int16_t> panoramaBottom;
    Le<std::int16_t> zoom;
    Le<std::int16_t> zoomAspect;
    Le<std::int16_t> pan;
    Le<std::int16_t> tilt;
    Le<std::int16_t> size;
    Le<std::int16_t> aspect;
    Le<std::int16_t> hPosition;
    Le<std::int16_t> vPosition;
    Le<std::int16_t> cropLeft;
    Le<std::int16_t> cropRight;
    Le<std::int16_t> cropTop;
    Le<std::int16_t> cropBottom;
    Le<std::int16_t> colorBgndHue;
    Le<std::int16_t> colorBgndChroma;
    Le<std::int16_t> colorBgndLum;
    std::uint8_t colorBgndIllegal = 0;  // EMatteLegality
    Le<std::int16_t> colorBgndLimit;    // this and the next follow the application
    std::uint8_t colorBgndLimitOn = 0;
    std::array<std::uint8_t, 2> reserved2{};
};
static_assert(Record<_TScalerOperational> && sizeof(_TScalerOperational) == 60);
// The size alone would stay 60 if a byte moved from one reserved array to the other; these offsets
// would not.
static_assert(offsetof(_TScalerOperational, panoramaLeft) == 16 &&
              offsetof(_TScalerOperational, colorBgndLimit) == 55);

// Everything that a scaler keeps.
struct _TScalerSet
{
    _TScalerApplication application;
    _TScalerOperational operational;
};
// 16 + 60 bytes. A change here also changes _TScalerSettings, where 32 sets of 76 bytes and 32
// comments of 32 bytes make 3456.
static_assert(Record<_TScalerSet> && sizeof(_TScalerSet) == 76);

// Which fields a reset to the defaults, or a drive of several at once, is about.
namespace ScalerGroup {
// The low byte holds the groups of the operational record, the high byte those of the application
// record. Zoom | Standards is 0x0102: masked with OperationalRecord it leaves 0x0002, with
// ApplicationRecord 0x0100. A new group therefore needs a free bit in the byte of its own record.
inline constexpr std::uint16_t None = 0;
inline constexpr std::uint16_t Aspect = 0x0001;
inline constexpr std::uint16_t Zoom = 0x0002;  // with the panorama
inline constexpr std::uint16_t Position = 0x0004;
inline constexpr std::uint16_t Processing = 0x0008;  // with the crop
inline constexpr std::uint16_t Color = 0x0010;
inline constexpr std::uint16_t Standards = 0x0100;  // with the bypass
inline constexpr std::uint16_t OperationalRecord = 0x00FF;
inline constexpr std::uint16_t ApplicationRecord = 0xFF00;
inline constexpr std::uint16_t All = 0xFFFF;
}  // namespace ScalerGroup

enum class ScalerKeyword : std::uint8_t
{
    Null = 0,
    InputVideoStandard = 1,
    CurrentInputVideoStandard = 2,
    OutputVideoStandard = 3,
    Bypass = 4,
    DeInterlacerMode = 5,
    DetailEnhancement = 6,
    DetailEnhancementThreshold = 7,
    DetailEnhancementOn = 8,
    NoiseReduction = 9,
    NoiseReductionOn = 10,
    Freeze = 11,
    AspectRatioConversion = 12,
    Zoom = 13,
    ZoomAspect = 14,
    Pan = 15,
    Tilt = 16,
    Size = 17,
    Aspect = 18,
    HPosition = 19,
    VPosition = 20,
    VRefOffset = 21,
    HRefOffset = 22,
    // Right comes before left here, and likewise for the crop, while the record has left first. A
    // field's place cannot be worked out from its keyword number.
    PanoramaRight = 23,
    PanoramaLeft = 24,
    PanoramaTop = 25,
    PanoramaBottom = 26,
    Reset = 27,
    CropRight = 28,
    CropLeft = 29,
    CropTop = 30,
    CropBottom = 31,
    CropOn = 32,
    ColorBGNDLimit = 64,
    ColorBGNDLimitOn = 65,
    ColorBGNDHue = 70,
    ColorBGNDChroma = 71,
    ColorBGNDLum = 72,
    ColorBGNDIllegal = 73,
    SaveSetting = 96,
    RecallSetting = 97,
    DefaultSetting = 98,
    Last = 100,
};

enum class ScalerSetsKeyword : std::uint8_t
{
    Null = 0,
    CheckAndInit = 1,
    SettingDefault = 2,
    SettingComment = 3,
    AllSettingComments = 4,
    Last = 10,
};

}  // namespace mixer
