// The addresses and the keywords of the wipe objects.
#pragma once

#include <cstdint>

namespace mixer {

namespace BankCo {
// Fixes the numbers by which wipe objects and their keywords are addressed in messages and in the
// handler table. A keyword picks the handler on the way in and labels the answer on the way out,
// so both directions share one numbering. For FileSize a further byte tells which of two kinds of
// file a number refers to.
inline constexpr std::uint8_t Wipe1 = 0x10;
inline constexpr std::uint8_t Wipe2 = 0x11;
inline constexpr std::uint8_t KeyWipe1 = 0x18;  // those of the further keyers follow
}  // namespace BankCo

// These numbers travel in the answers to the panels, so an existing one must keep its value. The
// numbering has gaps, such as 29 to 31, 54 and 55, so don't treat it as a dense range.
enum class WipeKeyword : std::uint8_t
{
    Null = 0,
    PatternNo = 1,
    PatternNoCombine = 2,
    PatternNoUser = 3,
    ModifiersAvailable = 4,
    ResetModifiers = 5,
    SoftnessOn = 6,
    Softness = 7,
    SoftnessSymetry = 8,
    BorderOn = 9,
    BorderWidth = 10,
    BorderOpacity = 11,
    RotationOn = 12,
    RotationMode = 13,
    RotationCouple = 14,
    RotationAngle = 15,
    RotationSpeed = 16,
    PositionOn = 17,
    ExtPositionOn = 18,
    PositionCouple = 19,
    PositionH = 20,
    PositionV = 21,
    PositionCenter = 22,
    Size = 23,
    PatterNoBasic = 24,
    PatternMemoryOn = 25,
    CpPositionOn = 26,
    CpExtPositionOn = 27,
    VideoInBorderOn = 28,
    MultiOn = 32,
    OMulti = 33,
    HMulti = 34,
    VMulti = 35,
    XMulti = 36,
    AspectOn = 37,
    Ratio = 38,
    StretchH = 39,
    StretchV = 40,
    ModulationFrequency = 41,
    ModulationOn = 42,
    ModulationLock = 43,
    ModulationMulti = 44,  // has no handler
    ModulationShape = 45,
    ModulationShift = 46,
    ModulationSpeed = 47,
    ModulationAmplitude = 48,
    ModulationDirection = 49,
    MatrixModifOn = 50,
    MatrixHMulti = 51,
    MatrixVMulti = 52,
    MatrixBlockSize = 53,
    NormalReverse = 56,
    Reverse = 57,
    DirectionWipe = 58,
    TextureOn = 59,
    TextureGrab = 60,
    UserWipeName = 61,
    StoreUserWipe = 62,
    DeleteUserWipe = 63,
    UndoRecall = 64,
    Combine = 66,
    CombineMode = 67,
    CombineOn = 68,
    FileSize = 71,
    Format16To9 = 72,
    ModulationOnV = 73,
    ModulationLockV = 74,
    ModulationFrequencyV = 75,
    ModulationAmplitudeV = 76,
    ModulationShapeV = 77,
    ModulationShiftV = 78,
    ModulationSpeedV = 79,
    // This and the next two carry no value; their handlers act only on a drive.
    DrvActualClip = 80,
    DrvBendClip = 81,
    DrvBendSize = 82,
    SplitOn = 84,
    SplitOffset = 85,
    InitPatternList = 96,
    // MakeKeywordTable passes only this enumerator for the whole colour block, so the ones below
    // must keep their distance from it.
    ColBorderLimit = 112,
    ColBorderLimitOn = 113,
    ColBorderFloat = 114,
    ColBorderSoft = 115,
    ColBorderPosition = 116,
    ColBorderAngle = 117,
    ColBorder1Hue = 118,
    ColBorder1Chroma = 119,
    ColBorder1Lum = 120,
    ColBorder1Illegal = 121,
    ColBorder2Hue = 122,
    ColBorder2Chroma = 123,
    ColBorder2Lum = 124,
    ColBorder2Illegal = 125,
};

// The first value byte of FileSize.
enum class WipeFileKind : std::uint8_t
{
    // The kind decides which set of pending numbers a request goes into, and is sent back in front
    // of the number and the size.
    UserWipe = 0,
    PatternMemory = 1,
};

}  // namespace mixer
