/*
 * Holds one fixed table of standards and answers questions about a code by searching it. The
 * column readers, VideoStandardIsHD and the variant setters all depend on
 * GetIndexFromVideoStandard, whose -1 becomes a null pointer in GetVideoStandardData and then
 * false or an unchanged standard in the callers. Nothing here is modified at run time, so the
 * calls need no order.
 */
#include "mixer/base/time/video_standard.h"

#include <array>

namespace mixer {
namespace {

using enum EVideoStandard;

// clang-format off
constexpr std::array<VideoStandardData, kVideoStandardCount> VideoStandardTable{{
    // code       name              active lines rate scan total lines V1  V2  V3  V4    H  fields
    {Automatic,   "Automatic",         1,    1,   1,  1,    1,    1,  1,   1,  1,   1,   1, 45},
    {Sd625_50i,   "720x625_50i",     720,  575,  50,  2,  864,  625,  8, 321,  9, 322,  32, 50},
    {Sd525_59i,   "720x525_59i",     720,  486,  59,  2,  858,  525,  9, 272, 11, 274,  26, 60},
    {Sd525_59iLB, "720x525_59iLB",   720,  486,  59,  2,  858,  525,  9, 272, 11, 274,  26, 60},
    {Hd720_50p,   "1280x720_50p",   1280,  720,  50,  1, 1980,  750,  6,   6,  8,   8, 350, 50},
    {Hd720_59p,   "1280x720_59p",   1280,  720,  59,  1, 1650,  750,  6,   6,  8,   8, 185, 60},
    {Hd720_60p,   "1280x720_60p",   1280,  720,  60,  1, 1650,  750,  6,   6,  8,   8, 185, 60},
    {Hd1080_23p,  "1920x1080_23p",  1920, 1080,  47,  1, 2750, 1125,  6,   6,  8, 570, 735, 48},
    {Hd1080_24p,  "1920x1080_24p",  1920, 1080,  48,  1, 2750, 1125,  6,   6,  8, 570, 735, 48},
    {Hd1080_23sF, "1920x1080_23sF", 1920, 1080,  47,  2, 2750, 1125,  6,   6,  8, 570, 735, 48},
    {Hd1080_24sF, "1920x1080_24sF", 1920, 1080,  48,  2, 2750, 1125,  6,   6,  8, 570, 735, 48},
    {Hd1080_25p,  "1920x1080_25p",  1920, 1080,  50,  1, 2640, 1125,  6,   6,  8, 570, 680, 50},
    {Hd1080_50i,  "1920x1080_50i",  1920, 1080,  50,  2, 2640, 1125,  6, 568,  8, 570, 680, 50},
    {Hd1080_29p,  "1920x1080_29p",  1920, 1080,  59,  1, 2200, 1125,  6,   6,  8, 570, 460, 60},
    {Hd1080_30p,  "1920x1080_30p",  1920, 1080,  60,  1, 2200, 1125,  6,   6,  8, 570, 460, 60},
    {Hd1080_59i,  "1920x1080_59i",  1920, 1080,  59,  2, 2200, 1125,  6, 568,  8, 570, 460, 60},
    {Hd1080_60i,  "1920x1080_60i",  1920, 1080,  60,  2, 2200, 1125,  6, 568,  8, 570, 460, 60},
    {Hd1035_59i,  "1920x1035_59i",  1920, 1080,  59,  2, 2200, 1125,  6, 568,  8, 570, 460, 60},
    {Hd1035_60i,  "1920x1035_60i",  1920, 1080,  60,  2, 2200, 1125,  6, 568,  8, 570, 460, 60},
    {Hd1080_25sF, "1920x1080_25sF", 1920, 1080,  50,  2, 2640, 1125,  6,   6,  8, 570, 680, 50},
    {Hd1080_29sF, "1920x1080_29sF", 1920, 1080,  59,  2, 2200, 1125,  6,   6,  8, 570, 460, 60},
    {Hd1080_30sF, "1920x1080_30sF", 1920, 1080,  60,  2, 2200, 1125,  6,   6,  8, 570, 460, 60},
}};
// clang-format on

bool ReadColumn(EVideoStandard standard, std::uint16_t VideoStandardData::*column, int* value)
{
    const VideoStandardData* data = GetVideoStandardData(standard);
    // A null value pointer is allowed and makes the call a plain test of whether the code is
    // listed.
    if (data != nullptr && value != nullptr) {
        *value = data->*column;
    }
    return data != nullptr;
}

EVideoStandard Variant(EVideoStandard standard, std::uint32_t flag, bool on)
{
    const auto code = static_cast<std::uint32_t>(standard);
    // Setting or clearing a bit can give a code that has no row, so the result is looked up before
    // use. Hd1080_50i, 0x00D, with 0x40 becomes 0x04D, Hd1080_25sF; Hd1080_25p, 0x02D, would
    // become 0x06D and stays as it is.
    const auto variant = static_cast<EVideoStandard>(on ? code | flag : code & ~flag);
    return GetVideoStandardData(variant) != nullptr ? variant : standard;
}

}  // namespace

const VideoStandardData* GetVideoStandardData(EVideoStandard standard)
{
    const int index = GetIndexFromVideoStandard(standard);
    return index < 0 ? nullptr : &VideoStandardTable[index];
}

int GetIndexFromVideoStandard(EVideoStandard standard)
{
    // The codes are sparse and not in numerical order, so the rows are searched one by one. The
    // index is the row number, and moving a row changes what an index means.
    for (int index = 0; index < kVideoStandardCount; ++index) {
        if (VideoStandardTable[index].code == standard) {
            return index;
        }
    }
    return -1;
}

EVideoStandard GetVideoStandardFromIndex(int index)
{
    // Index 0 is Automatic as well, so the result does not tell a bad index from row 0.
    return index >= 0 && index < kVideoStandardCount ? VideoStandardTable[index].code : Automatic;
}

bool VideoStandardIsSD(EVideoStandard standard)
{
    return standard == Sd625_50i || standard == Sd525_59i || standard == Sd525_59iLB;
}

bool VideoStandardIsHD(EVideoStandard standard)
{
    // The lookup is needed because an unlisted code would pass both other tests.
    return GetVideoStandardData(standard) != nullptr && standard != Automatic && !VideoStandardIsSD(standard);
}

bool GetVideoStandardPixPerLine(EVideoStandard standard, int* value)
{
    // Automatic has a row of its own, so it gives true and the value 1.
    return ReadColumn(standard, &VideoStandardData::activePixels, value);
}

bool GetVideoStandardVisibleLines(EVideoStandard standard, int* value)
{
    return ReadColumn(standard, &VideoStandardData::visibleLines, value);
}

bool GetVideoStandardTotalPixPerLine(EVideoStandard standard, int* value)
{
    return ReadColumn(standard, &VideoStandardData::totalPixels, value);
}

EVideoStandard SetVideoStandardSegmentedFrame(EVideoStandard standard, bool on)
{
    // Clearing works only where the plain code exists: Hd1080_24sF, 0x0CC, would become 0x08C and
    // so stays segmented.
    return Variant(standard, kStandardSegmentedFrame, on);
}

EVideoStandard SetVideoStandardEnhanced525VBlanking(EVideoStandard standard, bool on)
{
    // Only Sd525_59i and Sd525_59iLB, 0x002 and 0x102, differ by this bit alone, so other
    // standards come back unchanged.
    return Variant(standard, kStandardEnhanced525VBlanking, on);
}

}  // namespace mixer
