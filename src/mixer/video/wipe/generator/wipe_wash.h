// One clip-and-gain unit. It cuts a key signal out of a pattern: the offset places the edge and the gain
// makes it steep. Each keyer has one for each mask and wash, and the transition has three.
#pragma once

#include "mixer/hardware/registers/bank/log_wipe.h"
#include "mixer/video/wipe/generator/wipe_common.h"

namespace mixer {

// Sizes, softness and widths from 0 to 1.
struct TWashParams
{
    float size = 0;
    float softness = 0;
    float width = 0;
    float secondWidth = 0;
    float widthFactor = 0;  // where a border wash lies within the border, -1 to 1
    bool on = true;         // off: the unit puts out level 0
    bool direction = false;
    eWipeInputSourceType source = WIPE_INPUT_COMPLEX1;
    eWipeSolid shape = 0;
    bool zeroWidthCheck = false;  // without both widths the unit puts out full level
};

class CWipeWash
{
public:
    using eWashType = TLogWipe::Wash;

    enum class eMode
    {
        Normal = 0,
        Inverted = 1,
        FixedLevel = 2
    };

    static constexpr int kFullLevel = 0x400;

    explicit CWipeWash(eWashType type) : m_type(type) {}

    void setWashParams(const TWashParams& params);

    void setSource(eWipeInputSourceType source) { m_source = source; }
    void setMode(eMode mode) { m_mode = mode; }
    void setLevel(int level) { m_level = level; }
    void setOffset(int offset) { m_offset = offset; }
    // No edge gets harder than the minimum softness.
    void setSoftness(float softness);

    // `wipeId` is that of a keyer's slot.
    void refreshHwImage(int wipeId, TLogWipe* node) const;

    // 1 / softness in the format of the gain registers.
    static std::uint16_t DoGainOnly(float softness);
    // The clip value for a size. Sizes 0 and 1 leave the edge off the picture, with its softness and `extra`.
    static int PresetPatternSizeCalc(eWipeInputSourceType source, eWipeSolid shape, float size,
                                     float softness, int extra);

private:
    void SetModeAndLevel(const TWashParams& params);
    void PlaceEdge(const TWashParams& params, int clip, int width);

    eWashType m_type = TLogWipe::kForce;
    eWipeInputSourceType m_source = WIPE_INPUT_COMPLEX1;
    int m_offset = 0;
    std::uint16_t m_gain = 0x400;
    eMode m_mode = eMode::Normal;
    int m_level = 0;
};

}  // namespace mixer
