// Keeps one matte colour inside the RGB gamut and inside the excursion that a composite signal may have. It
// remembers whether the colour lies on a corner of that space, so that turning the hue then follows the
// corner instead of cutting the chroma ever further. A matte driver owns one for each colour.
#pragma once

#include <cstdint>

namespace mixer {

enum class LimitComponentType
{
    Hue = 0,
    Chroma = 1,
    Luminance = 2
};

// The legal triangle of one hue in the chroma/luminance plane, in 8-bit units. Slopes are in 1/8192.
struct Win_par
{
    int cornerChroma = 0;
    int cornerLum = 0;
    int compositeSlope = 0;
    int lowerSlope = 0;  // from black to the corner
    int upperSlope = 0;  // from white to the corner; negative
};

// The row for a hue index, 4096 to the turn from +Cb towards +Cr.
const Win_par& Wp(int hueIndex);

class CColorLimiter
{
public:
    enum ECorrected : int
    {
        CHROMA_CORRECTED = 2,
        LUM_CORRECTED = 4
    };

    // All values in 12-bit units. Gives the ECorrected bits of those that it has changed.
    int Limit(std::int16_t hue, std::int16_t& chroma, std::int16_t& lum, int limitLevel,
              LimitComponentType changed, bool init);

private:
    // In 8-bit units.
    struct MATTE_TYP
    {
        int hue = 0;
        int chroma = 0;
        int lum = 0;
    };

    // The legal luminances at one chroma, and where the composite window cuts the gamut.
    struct LumWindow
    {
        int min = 0;
        int max = 0;
        int crossChroma = 0;
        int crossLum = 0;
    };

    void InitBegrenz();
    void BerechneGrenzwerte(MATTE_TYP& color, LimitComponentType changed);
    void FollowHue(MATTE_TYP& color, const Win_par& row) const;
    void FollowLuminance(MATTE_TYP& color, const Win_par& row);
    void ChrMaxCalc(MATTE_TYP& color, const Win_par& row);
    int ChrTest(const Win_par& row, int lum) const;
    LumWindow LumTest(const Win_par& row, int chroma) const;

    int m_upperBound = 0;  // of luminance plus excursion
    bool m_onCorner = false;
};

}  // namespace mixer
