// The register dump of a transform keyer, for the shell.
#include "mixer/hardware/registers/log_in_out_map.h"
#include "mixer/video/transform/hardware/keyer_te.h"
#include "platform/io/console.h"

namespace mixer {

namespace {

// Block sizes are in bytes while the dump counts 16-bit words, so callers halve them: 512 bytes
// become 256 words.
constexpr int kFilterControlBytes = 512;
constexpr int kOutputControlBytes = 256;
constexpr int kTransformControlBytes = 256;
constexpr int kMagicNumberWords = 8;
constexpr int kWordsPerLine = 8;
// Must stay a multiple of kWordsPerLine, or the group break would fall in the middle of a line.
constexpr int kWordsPerGroup = 32;
constexpr int kWarpImageWords = 31;  // the control register is shown on its own

}  // namespace

// The count is in 16-bit words, and the caller must pass at least that many readable words. A
// count of zero prints nothing.
void cKeyerTE::showRegisters(const std::int16_t* words, int count)
{
    for (int i = 0; i < count; ++i) {
        // At a multiple of 32 both tests hold, and the two newlines leave a blank line before the
        // group. At words 8, 16 and 24 just the second one fires.
        if (i % kWordsPerGroup == 0) {
            os::printf("\n");
        }
        if (i % kWordsPerLine == 0) {
            os::printf("\n");
        }
        // Without the cast a negative word would be sign-extended when promoted to int: -1 would
        // print as ffffffff instead of ffff.
        os::printf("%04x\t", static_cast<std::uint16_t>(words[i]));
    }
}

// Takes its count in words but prints the size in bytes, so 4 words are announced as 8 bytes.
void cKeyerTE::showBlock(const char* title, const std::int16_t* words, int count)
{
    os::printf("\n\t %s:  size=%ld bytes, address=%p", title, static_cast<long>(2 * count),
               static_cast<const void*>(words));
    showRegisters(words, count);
}

// Prints the addresses without reading through them, so a null pointer does no harm here.
void cKeyerTE::showBasePtrs(std::int16_t* window, std::int16_t* orWindow, std::int16_t* filter,
                            std::int16_t* engine) const
{
    os::printf("\nBase ptrs:");
    os::printf("\n mpHw=%p, \tmpORHw=%p ", static_cast<void*>(window), static_cast<void*>(orWindow));
    os::printf("\n mpHwFcfBase= %p, \t mpTransformPairHw= %p", static_cast<void*>(filter),
               static_cast<void*>(engine));
}

// Reads the live window, unlike the image dumps below, and therefore leaves at once when the
// window is null.
void cKeyerTE::showRegisters_HwControlMagicNumbers(std::int16_t* window)
{
    if (window == nullptr) {
        return;
    }
    os::printf("\n\t RagPageWindow and MagicNumbers: size=%d bytes, address=%p", 2 * kMagicNumberWords,
               static_cast<void*>(window));
    showRegisters(window, kMagicNumberWords);
    // The offset counts words, not bytes, because it is added to a pointer to 16-bit values. This
    // register lies apart from the first eight words and gets its own heading.
    os::printf("\n\t Rag control register: size=2 bytes, address=%p",
               static_cast<void*>(window + kControlRegisterOffset));
    showRegisters(window + kControlRegisterOffset, 1);
}

// Serves both the filter image and the transform image under the same title. The section banner
// printed before it tells the two apart.
void cKeyerTE::showRegisters_fpgaXformImage(const TEImage64& image)
{
    showBlock("fpgaXformImage", image.data(), kTransformsChannelSize);
}

void cKeyerTE::showRegisters_fpgaCropPositionImage() const
{
    showBlock("fpgaCropPositionImage", mCropPositionImage.data(), kCropPlaneSize);
}

void cKeyerTE::showRegisters_fpgaCropSoftnessImage() const
{
    showBlock("fpgaCropSoftnessImage", mCropSoftnessImage.data(), kCropPlaneSize);
}

void cKeyerTE::showRegisters_OpacityRegister() const
{
    // The pair is printed by hand because the base layer's opacity is a constant and not a stored
    // word next to the shadow's.
    os::printf("\n\t shadow OpacityRegister:  size=%ld bytes, address=%p",
               static_cast<long>(2 * kLayerOpacityPlaneSize), static_cast<const void*>(&mShadow.opacity));
    os::printf("\n%04x\t%04x", kBaseLayerOpacity, mShadow.opacity);
}

void cKeyerTE::showRegisters_CropFoldPositionRegister() const
{
    showBlock("CropFoldPosition", mFoldCropImage.data(), kCropPlaneSize);
}

void cKeyerTE::showRegisters_FoldMatteRegisters() const
{
    showBlock("FoldMatteImage", mFoldMatteImage.data(), kFoldMatteBlockSize);
}

void cKeyerTE::showRegisters_ShadowMatteRegisters() const
{
    showBlock("ShadowMatteImage", mShadow.matte.data(), kShadowMatteBlockSize);
}

void cKeyerTE::showRegisters_SplitsRegisters() const
{
    // The length comes from the array itself, so this dump follows a change of its size.
    showBlock("SplitsImage", mSplitsImage.data(), static_cast<int>(mSplitsImage.size()));
}

void cKeyerTE::showRegisters_ShadowOffsetRegisters() const
{
    // Reads on from offsetX for the whole block, so the members behind it must stay adjacent
    // 16-bit words in register order.
    showBlock("ShadowOffsetImage", &mShadow.offsetX, kShadowOffsetBlockSize);
}

void cKeyerTE::showRegisters_ShadowScaleRegisters() const
{
    // Relies on the layout behind scaleX in the same way as the offset dump does on offsetX.
    showBlock("ShadowScaleImage", &mShadow.scaleX, kShadowScaleBlockSize);
}

void cKeyerTE::showRegisters_ShadowCropPositionRegisters() const
{
    showBlock("ShadowCropPositionImage", mShadow.cropPosition.data(), kCropPlaneSize);
}

void cKeyerTE::showRegisters_ShadowCropSoftnessRegisters() const
{
    showBlock("ShadowCropSoftnessImage", mShadow.cropSoftness.data(), kCropPlaneSize);
}

void cKeyerTE::showRegisters_WarpRegisters() const
{
    showBlock("WarpImage", mWarpImage.data(), kWarpImageWords);
    os::printf("\n\t WarpControlRegister:  size=2 bytes, address=%p",
               static_cast<const void*>(&mWarpImage[kWarpControlRegOffset]));
}

// Reads the same stored image as showRegisters_FoldMatteRegisters, so the two sections show equal
// words under different titles.
void cKeyerTE::showRegisters_ORFoldMatteRegisters() const
{
    showBlock("ORFoldMatteImage", mFoldMatteImage.data(), kFoldMatteBlockSize);
}

void cKeyerTE::showRegisters_ORShadowMatteRegisters() const
{
    showBlock("ORShadowMatteImage", mShadow.matte.data(), kShadowMatteBlockSize);
}

// Goes through filter, output and transform in turn, showing for each the live registers first and
// then the images kept in memory. A missing mapping skips the live part alone.
void cKeyerTE::showRegisters()
{
    const CLogInOutMap* map = CLogInOutMap::GetInstance();
    std::int16_t* window = map->GetLogTETransformEngine(mMeId);
    std::int16_t* orWindow = map->GetLogTEOutputRecursive(mMeId);
    std::int16_t* filter = map->GetLogTEFilterControl(mMeId);
    // The engine block lies inside the window, so engine 0 starts at the window itself. The test
    // keeps the offset from being added to a null pointer.
    std::int16_t* engine = window != nullptr ? window + kEngineBlockWords * mEngine : nullptr;
    os::printf("\n*************TE CHANNEL  MEID = %d  KEYID = %d***************", mMeId, mKeyer);
    showBasePtrs(window, orWindow, filter, engine);
    showRegisters_HwControlMagicNumbers(window);

    os::printf("\n\n****TEFilter****\n");
    if (filter != nullptr) {
        os::printf("\n\t TEFilter Control Block:  size=%d bytes, address=%p", kFilterControlBytes,
                   static_cast<void*>(filter));
        showRegisters(filter, kFilterControlBytes / 2);
    }
    showRegisters_fpgaXformImage(mFilterImage);

    os::printf("\n\n****TEOutputRec****\n");
    if (orWindow != nullptr) {
        os::printf("\n\t OR Control Block:  size=%d bytes, address=%p", kOutputControlBytes,
                   static_cast<void*>(orWindow));
        showRegisters(orWindow, kOutputControlBytes / 2);
    }
    showRegisters_ORFoldMatteRegisters();
    showRegisters_ORShadowMatteRegisters();

    os::printf("\n\n****TETransform****\n");
    if (engine != nullptr) {
        os::printf("\n\t TETransform Control Block:  size=%d bytes, address=%p", kTransformControlBytes,
                   static_cast<void*>(engine));
        showRegisters(engine, kTransformControlBytes / 2);
    }
    showRegisters_fpgaXformImage(mXformImage);
    showRegisters_fpgaCropPositionImage();
    showRegisters_fpgaCropSoftnessImage();
    showRegisters_OpacityRegister();
    showRegisters_CropFoldPositionRegister();
    showRegisters_FoldMatteRegisters();
    showRegisters_ShadowMatteRegisters();
    showRegisters_SplitsRegisters();
    showRegisters_ShadowOffsetRegisters();
    showRegisters_ShadowScaleRegisters();
    showRegisters_ShadowCropPositionRegisters();
    showRegisters_ShadowCropSoftnessRegisters();
    showRegisters_WarpRegisters();
    // Ends the last line, since the dump routines put their newlines before the text and not after
    // it.
    os::printf("\n");
}

}  // namespace mixer
