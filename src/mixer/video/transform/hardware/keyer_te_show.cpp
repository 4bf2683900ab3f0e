// The register dump of a transform keyer, for the shell.
#include "mixer/hardware/registers/log_in_out_map.h"
#include "mixer/video/transform/hardware/keyer_te.h"
#include "platform/io/console.h"

namespace mixer {

namespace {

constexpr int kFilterControlBytes = 512;
constexpr int kOutputControlBytes = 256;
constexpr int kTransformControlBytes = 256;
constexpr int kMagicNumberWords = 8;

void PrintWords(const std::int16_t* words, int count)
{
    for (int i = 0; i < count; ++i) {
        if (i % 32 == 0) {
            os::printf("\n");
        }
        if (i % 8 == 0) {
            os::printf("\n");
        }
        os::printf("%04x\t", static_cast<std::uint16_t>(words[i]));
    }
}

}  // namespace

void cKeyerTE::showRegisters(const char* title, const std::int16_t* words, int count) const
{
    os::printf("\n\t %s:  size=%ld bytes, address=%p", title, static_cast<long>(2 * count),
               static_cast<const void*>(words));
    PrintWords(words, count);
}

void cKeyerTE::showRegisters()
{
    const CLogInOutMap* map = CLogInOutMap::GetInstance();
    std::int16_t* window = map->GetLogTETransformEngine(mMeId);
    std::int16_t* orWindow = map->GetLogTEOutputRecursive(mMeId);
    std::int16_t* filter = map->GetLogTEFilterControl(mMeId);
    std::int16_t* engine = window != nullptr ? window + kEngineBlockWords * mEngine : nullptr;
    os::printf("\n*************TE CHANNEL  MEID = %d  KEYID = %d***************", mMeId, mKeyer);
    os::printf("\nBase ptrs:");
    os::printf("\n mpHw=%p, \tmpORHw=%p ", static_cast<void*>(window), static_cast<void*>(orWindow));
    os::printf("\n mpHwFcfBase= %p, \t mpTransformPairHw= %p", static_cast<void*>(filter),
               static_cast<void*>(engine));
    if (window != nullptr) {
        os::printf("\n\t RagPageWindow and MagicNumbers: size=%d bytes, address=%p", 2 * kMagicNumberWords,
                   static_cast<void*>(window));
        PrintWords(window, kMagicNumberWords);
        os::printf("\n\t Rag control register: size=2 bytes, address=%p",
                   static_cast<void*>(window + kControlRegisterOffset));
        PrintWords(window + kControlRegisterOffset, 1);
    }
    os::printf("\n\n****TEFilter****\n");
    if (filter != nullptr) {
        os::printf("\n\t TEFilter Control Block:  size=%d bytes, address=%p", kFilterControlBytes,
                   static_cast<void*>(filter));
        PrintWords(filter, kFilterControlBytes / 2);
    }
    showRegisters("fpgaXformImage", mFilterImage.data(), kTransformsChannelSize);
    os::printf("\n\n****TEOutputRec****\n");
    if (orWindow != nullptr) {
        os::printf("\n\t OR Control Block:  size=%d bytes, address=%p", kOutputControlBytes,
                   static_cast<void*>(orWindow));
        PrintWords(orWindow, kOutputControlBytes / 2);
    }
    showRegisters("ORFoldMatteImage", mFoldMatteImage.data(), 4);
    showRegisters("ORShadowMatteImage", mShadow.matte.data(), 4);
    os::printf("\n\n****TETransform****\n");
    if (engine != nullptr) {
        os::printf("\n\t TETransform Control Block:  size=%d bytes, address=%p", kTransformControlBytes,
                   static_cast<void*>(engine));
        PrintWords(engine, kTransformControlBytes / 2);
    }
    showRegisters("fpgaXformImage", mXformImage.data(), kTransformsChannelSize);
    showRegisters("fpgaCropPositionImage", mCropPositionImage.data(), 4);
    showRegisters("fpgaCropSoftnessImage", mCropSoftnessImage.data(), 4);
    os::printf("\n\t shadow OpacityRegister:  size=%ld bytes, address=%p", 4L,
               static_cast<const void*>(&mShadow.opacity));
    os::printf("\n%04x\t%04x", 1024, mShadow.opacity);
    showRegisters("CropFoldPosition", mFoldCropImage.data(), 4);
    showRegisters("FoldMatteImage", mFoldMatteImage.data(), 4);
    showRegisters("ShadowMatteImage", mShadow.matte.data(), 4);
    showRegisters("SplitsImage", mSplitsImage.data(), static_cast<int>(mSplitsImage.size()));
    showRegisters("ShadowOffsetImage", &mShadow.offsetX, 2);
    showRegisters("ShadowScaleImage", &mShadow.scaleX, 2);
    showRegisters("ShadowCropPositionImage", mShadow.cropPosition.data(), 4);
    showRegisters("ShadowCropSoftnessImage", mShadow.cropSoftness.data(), 4);
    showRegisters("WarpImage", mWarpImage.data(), 31);
    os::printf("\n\t WarpControlRegister:  size=2 bytes, address=%p",
               static_cast<const void*>(&mWarpImage[kWarpControlRegOffset]));
    os::printf("\n");
}

}  // namespace mixer
