// Every video standard that the frame can run, with its raster and its rates. The field rate of the current
// standard is also the rate of the clock tick. A code that is not listed is never an error, only "no".
#pragma once

#include <cstdint>

namespace mixer {

// The codes travel in messages and files, so a value need not be one of these.
enum class EVideoStandard : std::uint32_t
{
    Automatic = 0x000,
    Sd625_50i = 0x001,
    Sd525_59i = 0x002,
    Sd525_59iLB = 0x102,  // with enhanced vertical blanking
    Hd720_50p = 0x025,
    Hd720_59p = 0x026,
    Hd720_60p = 0x024,
    Hd1080_23p = 0x0AE,
    Hd1080_24p = 0x0AC,
    Hd1080_23sF = 0x0CE,
    Hd1080_24sF = 0x0CC,
    Hd1080_25p = 0x02D,
    Hd1080_50i = 0x00D,
    Hd1080_29p = 0x02E,
    Hd1080_30p = 0x02C,
    Hd1080_59i = 0x00E,
    Hd1080_60i = 0x00C,
    Hd1035_59i = 0x00A,
    Hd1035_60i = 0x008,
    Hd1080_25sF = 0x04D,
    Hd1080_29sF = 0x04E,
    Hd1080_30sF = 0x04C,
};

inline constexpr std::uint32_t kStandardSegmentedFrame = 0x40;
inline constexpr std::uint32_t kStandardEnhanced525VBlanking = 0x100;
inline constexpr int kVideoStandardCount = 22;

inline constexpr std::uint8_t kScanProgressive = 1;
inline constexpr std::uint8_t kScanInterlaced = 2;  // or segmented frame

struct VideoStandardData
{
    EVideoStandard code = EVideoStandard::Automatic;
    const char* name = "";
    std::uint16_t activePixels = 0;
    std::uint16_t visibleLines = 0;
    std::uint8_t verticalRate = 0;  // whole part of the field rate in Hz
    std::uint8_t scan = 0;
    std::uint16_t totalPixels = 0;
    std::uint16_t totalLines = 0;
    std::uint16_t line1 = 0;
    std::uint16_t line2 = 0;
    std::uint16_t line3 = 0;
    std::uint16_t line4 = 0;
    std::uint16_t pixelsH = 0;
    std::uint8_t fieldsPerSecond = 0;  // the tick rate
};

// Null for a code that is not listed.
const VideoStandardData* GetVideoStandardData(EVideoStandard standard);

// -1 for a code that is not listed; Automatic for an index outside the table.
int GetIndexFromVideoStandard(EVideoStandard standard);
EVideoStandard GetVideoStandardFromIndex(int index);

// Automatic is neither.
bool VideoStandardIsSD(EVideoStandard standard);
bool VideoStandardIsHD(EVideoStandard standard);

// For a code that is not listed these give false and leave the value alone.
bool GetVideoStandardPixPerLine(EVideoStandard standard, int* value);
bool GetVideoStandardVisibleLines(EVideoStandard standard, int* value);
bool GetVideoStandardTotalPixPerLine(EVideoStandard standard, int* value);

// The variant of a standard if there is one, else the standard itself.
EVideoStandard SetVideoStandardSegmentedFrame(EVideoStandard standard, bool on);
EVideoStandard SetVideoStandardEnhanced525VBlanking(EVideoStandard standard, bool on);

}  // namespace mixer
