// The state of one wipe generator. State files, memories, user wipes and pattern memories hold it byte for
// byte. Its 16-bit values are 12-bit quantities: 0 to 4095, or -2048 to 2047.
#pragma once

#include "mixer/base/le.h"
#include "mixer/video/keyer/matte/color_matte.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace mixer {

enum EWipeRotationMode : std::uint8_t
{
    WIPE_ROTATION_ANGLE = 0,
    WIPE_ROTATION_CONTINUOUS = 1,
    WIPE_ROTATION_COUPLED = 2,  // turns with the transition
    WIPE_ROTATION_OFF = 255,
};

enum EWipeCombineMode : std::uint8_t
{
    WIPE_COMBINE_MIX = 0,
    WIPE_COMBINE_NAM_PLUS = 1,
    WIPE_COMBINE_NAM_MINUS = 2,
    WIPE_COMBINE_OFF = 255,
};

struct _TWipe
{
    _TColorMatte colBorder;  // its limit and limiter switch follow the application's settings
    Le<std::int16_t> patternNo;
    Le<std::int16_t> patternNoCombine;
    Le<std::int16_t> softness;
    Le<std::int16_t> softnessSymetry;
    Le<std::int16_t> borderWidth;
    Le<std::int16_t> borderOpacity;
    Le<std::int16_t> rotationCouple;
    Le<std::int16_t> rotationAngle;
    Le<std::int16_t> rotationSpeed;
    Le<std::int16_t> positionH;
    Le<std::int16_t> positionV;
    Le<std::int16_t> size;
    Le<std::int16_t> splitOffset;  // also the O-multiplication
    Le<std::int16_t> hMulti;
    Le<std::int16_t> vMulti;
    Le<std::int16_t> xMulti;
    Le<std::int16_t> ratio;
    Le<std::int16_t> stretchH;
    Le<std::int16_t> stretchV;
    Le<std::int16_t> modulationMulti;
    std::uint8_t modulationShape = 0;
    std::uint8_t modulationShapeV = 0;
    Le<std::int16_t> modulationShift;
    Le<std::int16_t> modulationSpeed;
    Le<std::int16_t> modulationFrequency;
    Le<std::int16_t> modulationAmplitude;
    Le<std::int16_t> matrixHMulti;
    Le<std::int16_t> matrixVMulti;
    Le<std::int16_t> matrixBlockSize;
    Le<std::int16_t> combine;
    std::array<std::uint8_t, 6> reserved1{};
    Le<std::int16_t> limitSize;  // where a limited transition stops
    Le<std::int16_t> limitClip;
    Le<std::int16_t> bendSize;  // where the lever last turned round
    Le<std::int16_t> bendClip;
    Le<std::int16_t> modulationShiftV;
    Le<std::int16_t> modulationSpeedV;
    Le<std::int16_t> modulationFrequencyV;
    Le<std::int16_t> modulationAmplitudeV;
    std::uint8_t borderOn = 0;
    std::uint8_t softnessOn = 0;
    std::uint8_t rotationOn = 0;
    std::uint8_t positionOn = 0;
    std::uint8_t extPositionOn = 0;
    std::uint8_t positionCouple = 0;
    std::uint8_t multiOn = 0;
    std::uint8_t aspectOn = 0;
    std::uint8_t modulationOn = 0;
    std::uint8_t modulationLock = 0;
    std::uint8_t matrixModifOn = 0;
    std::uint8_t combineOn = 0;
    std::uint8_t normalReverse = 0;  // the direction turns round after each transition
    std::uint8_t reverse = 0;        // as the operator set it
    std::uint8_t directionWipe = 0;  // as it is in force
    std::uint8_t textureOn = 0;
    std::uint8_t format16To9 = 0;  // follows the bank's settings
    std::uint8_t patternMemoryOn = 0;
    std::uint8_t limitOn = 0;
    std::uint8_t videoInBorderOn = 0;
    std::uint8_t modulationOnV = 0;
    std::uint8_t modulationLockV = 0;
    std::uint8_t splitOn = 0;
    std::array<std::uint8_t, 2> reserved2{};
    std::uint8_t patternNoUser = 0;  // the user wipe on show, or 0
    std::uint8_t rotationMode = 0;   // EWipeRotationMode
    std::uint8_t modulationDirection = 0;
    std::uint8_t combineMode = 0;  // EWipeCombineMode
    std::array<std::uint8_t, 15> reserved3{};
    Le<std::int16_t> delta;
    std::array<std::uint8_t, 2> reserved4{};
};

static_assert(sizeof(_TWipe) == 156 && Record<_TWipe>);
static_assert(offsetof(_TWipe, patternNo) == 0x1C && offsetof(_TWipe, modulationShape) == 0x44);
static_assert(offsetof(_TWipe, limitSize) == 0x5C && offsetof(_TWipe, borderOn) == 0x6C);
static_assert(offsetof(_TWipe, patternNoUser) == 0x85 && offsetof(_TWipe, delta) == 0x98);

}  // namespace mixer
