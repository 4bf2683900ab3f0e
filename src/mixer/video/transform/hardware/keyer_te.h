// The transform keyer of one keyer of a bank: turns its channel's result record into the register values of
// the bank's transform hardware once a field. Each bank has two engines of two sides; keyer k uses engine
// k / 2, side k % 2. The keyer keeps a private image of every block, recomputes the images from the record
// (the transform from a record some fields old, through a delay line) and copies them into the register
// windows, which the refresh task takes to the board. The windows are fetched anew every field, so a rebuilt
// register map or a bank without a board needs no notice. Called by the hardware layer in the periodic task
// under the video-object lock; allocates nothing.
#pragma once

#include "mixer/video/transform/calc/te_ll.h"
#include "mixer/video/transform/calc/te_matrix4x4.h"
#include "mixer/video/transform/timelines/time/tl_convert.h"

#include <array>
#include <cstdint>

namespace mixer {

class CTEAdapted2MEBoard;
struct YUVcomponents;

enum KeyerIDType : std::uint8_t
{
    kKeyer1 = 0,
    kKeyer2 = 1,
    kKeyer3 = 2,
    kKeyer4 = 3,
};

inline constexpr int kKeyersPerTEBank = 4;

// Shell switches: the delay of the transform in fields (0 to 8); dump the registers of the next n channel
// calculations; skip every keyer's field work.
extern std::uint16_t gTransformDelay;
extern std::int32_t R_TestTEShow;
extern std::int16_t R_TestTESkipHWWrite;

// The base layer always shows at full opacity; the fold layer carries the shadow's.
inline constexpr std::int16_t kBaseLayerOpacity = 1024;

using TEImage64 = std::array<std::int16_t, kTransformsChannelSize>;
using TEImage4 = std::array<std::int16_t, 4>;

// The initial images, by line standard.
extern const TEImage64 kXformImageInit525;
extern const TEImage64 kXformImageInit625;
extern const TEImage4 kCropPositionImageInit525;
extern const TEImage4 kCropPositionImageInit625;
extern const TEImage4 kCropSoftnessImageInit;

// Value formats of the transform hardware. Every float becomes an integer toward zero; a value beyond the
// integer, infinity included, saturates and not-a-number gives 0.
std::int64_t TruncSat(double value);
std::int16_t Trunc16(double value);                       // the low 16 bits
void coefficientMap(double value, std::int16_t* words);   // 20.16 bits in three words
void coefficientWMap(double value, std::int16_t* words);  // 26 fraction bits in three words
std::int16_t cropEdgeMap(float pixels);
std::int16_t cropSoftnessMap(float softness);

// The ten wave tables of the warp look-up tables: 256 entries of amplitude 16384, then 256 slopes.
inline constexpr int kWaveTables = 10;
inline constexpr int kWavePatternRandom = 5;
using TWaveTable = std::array<std::int16_t, kWarpLUTBlockSize>;
const TWaveTable* WaveTable(int pattern);  // null outside 0 to 9

class cKeyerTE;

// The anti-alias filter in front of the transform, driven from the forward transform.
class cKeyerTEFilter
{
public:
    cKeyerTEFilter(MEIdType me, KeyerIDType keyer, CTEAdapted2MEBoard* board, cKeyerTE* owner);

    void doFcfCalcs(const CTELL& values, bool is625);
    void doFullRasterKey(bool on);

    const TEImage64& filterImage() const { return mFilterImage; }
    bool fullRaster() const { return mFullRaster; }

protected:
    bool mFullRaster = false;
    KeyerIDType mKeyer = kKeyer1;
    CTEAdapted2MEBoard* mpBoard = nullptr;
    MEIdType mMeId = kME1;
    cKeyerTE* mpOwner = nullptr;
    int mKeyerOffset = 0;
    TEImage64 mFilterImage{};
};

class cKeyerTE : public cKeyerTEFilter
{
public:
    cKeyerTE(MEIdType me, KeyerIDType keyer, CTEAdapted2MEBoard* board);

    void TransformCalcs(bool is625, const CTELL& values);
    // The next record fills the whole delay line, as the first after construction does.
    void restartDelayLine()
    {
        mFirstFill = true;
        mDelayIndex = 0;
    }
    void showRegisters();
    void revMatrixPrint() const {}

    float SUtoHPix(float su, std::int16_t aspect) const;
    float SUtoVPix(float su, std::int16_t aspect) const;
    static float ScaleSoftnessToPixels(float softness);

    // Turns a matrix in screen units into one in pixels and lines of the current standard.
    void matrixScaleScreenUnitsToPixels(cTEMatrix4x4& m, std::int16_t aspect) const;
    static void matrixConvert(const cTEMatrix4x4& m, std::array<double, 9>& reverse);

    // The images, as tests and the register dump see them.
    const TEImage64& xformImage() const { return mXformImage; }
    const TEImage4& cropPositionImage() const { return mCropPositionImage; }
    const TEImage4& cropSoftnessImage() const { return mCropSoftnessImage; }
    const TEImage4& foldCropImage() const { return mFoldCropImage; }
    const std::array<std::int16_t, 32>& warpImage() const { return mWarpImage; }
    const TWaveTable& lut1Image() const { return mLUT1Image; }
    const TWaveTable& lut2Image() const { return mLUT2Image; }
    const std::array<std::int16_t, 6>& splitsImage() const { return mSplitsImage; }
    std::uint16_t splitsControlBits() const { return mSplitsControlBits; }
    const std::array<double, 9>& revMatrix() const { return mRevMatrix; }
    int engine() const { return mEngine; }
    int side() const { return mSide; }

    struct ShadowImage
    {
        TEImage4 matte{};  // Cb, Cr, Y, 0
        std::int16_t offsetX = 0;
        std::int16_t offsetY = 0;
        std::int16_t scaleX = 0;
        std::int16_t scaleY = 0;
        TEImage4 cropPosition{};
        TEImage4 cropSoftness{};
        std::uint16_t opacity = 0;
    };
    const ShadowImage& shadowImage() const { return mShadow; }

    // The warp state that lasts from field to field.
    struct PhaseControlInfo
    {
        float accumulatorA = 0.0F;
        float accumulatorB = 0.0F;
        double extraWidth = 0.0;
        double extraHeight = 0.0;
    };
    const PhaseControlInfo& phaseInfo() const { return persistentPhaseControlInfo; }

    struct LocalFactors
    {
        double k1 = 0.0;  // x to y
        double k2 = 0.0;  // y to x
        double sx = 0.0;  // screen units to pixels
        double sy = 0.0;  // screen units to lines, negative
        double ix = 0.0;  // pixels to screen units
        double fieldPeriod = 0.0;
        double screenHeight = 0.0;
        double screenWidth = 0.0;
    };
    const LocalFactors& localFactors() const { return mFactors; }
    void setupLocalConversionFactors(bool is625, bool is16x9);

    static void bsh2yuv(YUVcomponents& out, float brightness, float saturation, float hue);
    static void removeMatteBias(std::int16_t& y, std::int16_t& cb, std::int16_t& cr);

private:
    struct LUTInfo;
    struct BurstControlInfo;
    struct OtherWarpControlInfo;
    struct RotationMatrices;

    const CTELL& doXformDelay(const CTELL& values);
    void doXformCalcs(const CTELL& d);
    void scaleXformsForWarps();
    void blankTransforms();
    void mapTransformsToHardware();
    bool clipAllTransformsToHardware() const;
    void mapWToHardware(double deltaX, double deltaY, double seed);
    void doXformCropCalcs(const CTELL& d);
    void defaultCrops();
    void doCropCalcs(const CCrop& crop, std::int16_t aspect, TEImage4& position, TEImage4& softness) const;
    void doHardCropCalcs(const CCrop& crop, std::int16_t aspect);
    void doShadowCropCalcs(const CTELL& d);
    void doShadowCalcs(const CTELL& d);

    // Warps and splits.
    struct SplitsMirrors
    {
        bool singleImage = false;
        bool mirrorRight = false;
        bool mirrorLeft = false;
        bool mirrorTop = false;
        bool mirrorBottom = false;
        double xSplit = 0.0;
        double ySplit = 0.0;
        double rightPanel = 0.0;
        double topPanel = 0.0;
        double leftPanel = 0.0;
        double bottomPanel = 0.0;
    };

    void doWarpsCalcs(CTELL& d);
    void doSplitsCalcs(const CTELL& d);
    void setSplitsMirrorsFromPacket(const CTESplitsLL& packet, SplitsMirrors& splits) const;
    void mapSplitsMirrorsToHardware(const SplitsMirrors& splits);
    void cKeyerTEWarpsInit();
    void forgetPhaseCalcs();
    void forgetHPhaseCalcs();
    void forgetRPhaseCalcs();
    void forgetVPhaseCalcs();
    static double extraSplitsWidthGet(const CTESplitsLL& splits);
    static double extraSplitsHeightGet(const CTESplitsLL& splits);
    static void calculateCordicAspect(float aspect, float (&cordic)[2]);
    void limitPacketValues(CTEWarps& warps) const;
    void forgetPhaseCalcsOnWarpChange(std::uint16_t mode);
    void setRotationMatricesFromPacket(const CTEWarps& warps, RotationMatrices& rotation) const;
    void setLUTControlsFromPacket(const CTEWarps& warps, LUTInfo& lut, BurstControlInfo& burst,
                                  float (&cordic)[2]);
    void setOtherWarpControlsFromPacket(const CTEWarps& warps, const LUTInfo& lut,
                                        OtherWarpControlInfo& other);
    void setModulationLUTs(const CTEWarps& warps, LUTInfo& lut, BurstControlInfo& burst);
    void setRippleLUTs(const CTEWarps& warps, LUTInfo& lut, BurstControlInfo& burst, float (&cordic)[2]);
    void setSlitsLUTs(const CTEWarps& warps, LUTInfo& lut, BurstControlInfo& burst);
    void mapOpacitiesToHardware(const OtherWarpControlInfo& other);
    void mapFoldMatteToHardware(const OtherWarpControlInfo& other);
    void mapRotationMatricesToHardware(const RotationMatrices& rotation);
    void mapWarpsToHardware(const LUTInfo& lut, const BurstControlInfo& burst, const float (&cordic)[2],
                            const OtherWarpControlInfo& other);
    void mapLUTToHardware(const LUTInfo& lut);
    void generateRandomLUT(int count, float randomness);

    float calcPhaseIncFromSpeed(float speed, float frequency) const;
    float calcHWfrmPhaseFromSpeed(float phase, float speed, float frequency);
    float calcRWfrmPhaseFromSpeed(float phase, float speed, float frequency);
    float calcVWfrmPhaseFromSpeed(float phase, float speed, float frequency);
    double calcMaxDistance(double angle) const;
    double calcMaxRadialDistance(double hpos, double vpos, double aspect, double angle) const;
    float calcHPhaseFromSpeed(float phase, float speed, float frequency, int count, float angle);
    float calcVPhaseFromSpeed(float phase, float speed, float frequency, int count, float angle);
    float calcRPhaseFromSpeed(float phase, float speed, float frequency, int count,
                              const CTEWarpsRipple& ripple);

    // Register writes.
    void writeFpgaRegisters(std::int16_t* window, std::int16_t* orWindow);
    static void setWindow(std::int16_t* window, int engine);
    void writeXformFpgaRegisters(std::int16_t* engine) const;
    void writeShadowFpgaRegisters(std::int16_t* engine, std::int16_t* orWindow) const;
    void writeWarpFpgaRegisters(std::int16_t* engine, std::int16_t* orWindow) const;
    void writeSplitsFpgaRegisters(std::int16_t* engine) const;
    void writeOpacityFpgaRegisters(std::int16_t* engine) const;
    int orFoldMatteOffset() const;
    int orShadowMatteOffset() const;

    // The register dump, block by block.
    static void showRegisters(const std::int16_t* words, int count);
    static void showBlock(const char* title, const std::int16_t* words, int count);
    void showBasePtrs(std::int16_t* window, std::int16_t* orWindow, std::int16_t* filter,
                      std::int16_t* engine) const;
    static void showRegisters_HwControlMagicNumbers(std::int16_t* window);
    static void showRegisters_fpgaXformImage(const TEImage64& image);
    void showRegisters_fpgaCropPositionImage() const;
    void showRegisters_fpgaCropSoftnessImage() const;
    void showRegisters_OpacityRegister() const;
    void showRegisters_CropFoldPositionRegister() const;
    void showRegisters_FoldMatteRegisters() const;
    void showRegisters_ShadowMatteRegisters() const;
    void showRegisters_SplitsRegisters() const;
    void showRegisters_ShadowOffsetRegisters() const;
    void showRegisters_ShadowScaleRegisters() const;
    void showRegisters_ShadowCropPositionRegisters() const;
    void showRegisters_ShadowCropSoftnessRegisters() const;
    void showRegisters_WarpRegisters() const;
    void showRegisters_ORFoldMatteRegisters() const;
    void showRegisters_ORShadowMatteRegisters() const;

    bool mIs625 = false;
    std::array<double, 9> mRevMatrix{};
    int mEngine = 0;
    int mSide = 0;
    TEImage64 mXformImage{};
    TEImage4 mCropPositionImage{};
    TEImage4 mCropSoftnessImage{};
    TEImage4 mFoldCropImage{};

    std::array<CTELL, kTransformDelayRingSize> mDelay{};
    std::uint16_t mDelayIndex = 0;
    bool mFirstFill = true;

    ShadowImage mShadow;
    LocalFactors mFactors;

    PhaseControlInfo persistentPhaseControlInfo;
    std::int32_t mLastWarpMode = 0;
    TEImage4 mFoldMatteImage{};
    std::array<std::int16_t, 32> mWarpImage{};
    TWaveTable mLUT1Image{};
    TWaveTable mLUT2Image{};
    std::uint16_t mSplitsControlBits = 0;
    std::array<std::int16_t, 6> mSplitsImage{};
};

}  // namespace mixer
