/*
 * Turns a size, a softness and a border width into the offset, gain and mode of a clip-and-gain
 * unit. setWashParams finds the clip value, picks the mode, shifts the edge by the border width as
 * the unit's type asks, and sets the gain. The results stay in members until refreshHwImage copies
 * them to the registers of one keyer slot.
 */
#include "mixer/video/wipe/generator/wipe_wash.h"

#include "mixer/video/wipe/generator/wipe_ramps.h"

namespace mixer {
namespace {

constexpr double kFullWidth = 4096;

constexpr float kSteepestSoftness = 0.0025F;
constexpr int kMantissaOne = 1024;
constexpr int kExponentBias = 3;
constexpr unsigned kLargestExponent = 15;
constexpr int kExponentShift = 12;

bool IsPatternInput(eWipeInputSourceType source)
{
    return source == WIPE_INPUT_COMPLEX1 || source == WIPE_INPUT_COMPLEX2 || source == WIPE_INPUT_KEY_WIPE;
}

}  // namespace

// The word holds a biased exponent from bit 12 up and a mantissa in which 1024 is one. Softness
// 0.5 gives 1 / 0.5 = 2, or 1.0 times 2 to the power 1, so the exponent field is 1 + 3 = 4 and the
// word is 0x4400.
std::uint16_t CWipeWash::DoGainOnly(float softness)
{
    int exponent = 0;
    // frexp gives 0.5 to 1, and the register wants 1 to 2.
    const float fraction = 2 * std::frexp(1 / std::max(softness, kSteepestSoftness), &exponent);
    const unsigned biased = std::min(static_cast<unsigned>(exponent - 1 + kExponentBias), kLargestExponent);
    return RegisterWord(static_cast<int>(biased << kExponentShift) | Truncate(fraction * kMantissaOne));
}

int CWipeWash::PresetPatternSizeCalc(eWipeInputSourceType source, eWipeSolid shape, float size,
                                     float softness, int extra)
{
    WipeValueRange range;
    if (source == WIPE_INPUT_UTILITY) {
        range = kUtilityValueRange;
    } else if (IsPatternInput(source)) {
        if (shape == kShapeSlidingMatrix) {
            return kSlidingMatrixClip;
        }
        range = ValueRangeOfShape(shape);
    }
    // With the default range, softness 0 and no extra, reach is 0x1000 + 0x100 = 0x1100. Size 0
    // then gives -0x100, size 0.5 gives 0x1000 and size 1 gives 0x2100.
    const int reach = range.Half() + range.MarginFor(softness) + extra;
    return range.Middle() - reach + Truncate(2.0 * reach * size);
}

void CWipeWash::setSoftness(float softness)
{
    m_gain = DoGainOnly(std::max(softness, CWipeCommon::cWipeSoftnessMin));
}

void CWipeWash::setWashParams(const TWashParams& params)
{
    const float softness = std::max(params.softness, CWipeCommon::cWipeSoftnessMin);
    const int width = Truncate(params.width * kFullWidth);
    const int clip = PresetPatternSizeCalc(params.source, params.shape, params.size, softness, width);

    SetModeAndLevel(params);
    // A pattern of size 0 must not leave its border on the picture.
    PlaceEdge(params, clip, params.size == 0 ? 0 : width);
    setSoftness(softness);
    m_source = params.source;
}

void CWipeWash::SetModeAndLevel(const TWashParams& params)
{
    // This test comes first, so a missing width gives full level even when the unit is off.
    if (params.zeroWidthCheck && (params.width == 0 || params.secondWidth == 0)) {
        m_mode = eMode::FixedLevel;
        m_level = kFullLevel;
    } else if (params.on) {
        m_mode = params.direction ? eMode::Normal : eMode::Inverted;
    } else {
        m_mode = eMode::FixedLevel;
        m_level = 0;
    }
}

void CWipeWash::PlaceEdge(const TWashParams& params, int clip, int width)
{
    const int outwards = params.direction ? width : -width;
    switch (m_type) {
    case TLogWipe::kForce:
    case TLogWipe::kFillWash:
        m_offset = clip + outwards;
        break;
    case TLogWipe::kInhibit:
        // Without a second width the edge moves the other way: clip 0x1000, width 0x100 and
        // direction set give 0xF00, where force gets 0x1100.
        m_offset = params.secondWidth == 0 ? clip - outwards : clip + outwards;
        break;
    case TLogWipe::kBorderWash:
        m_offset = clip + Truncate(double{params.widthFactor} * width);
        break;
    default:  // their owners place the edge
        break;
    }
}

void CWipeWash::refreshHwImage(int wipeId, TLogWipe* node) const
{
    if (!CanRefreshKeySlot(wipeId, node)) {
        return;
    }
    const int slot = wipeId - kFirstKeyGenerator;
    TLogWipe::WashUnit& unit = node->wash[m_type];
    *unit.offset[slot] = RegisterWord(m_offset);
    unit.gain[slot]->word = m_gain;
    unit.control[slot]->mode = m_mode;
    unit.control[slot]->value = m_level;
    unit.control[slot]->flag = 0;
    unit.select->SetBits(slot, m_source);
    // The inhibit unit's select bits for this slot take the same source, until the inhibit unit
    // itself is refreshed.
    if (m_type == TLogWipe::kTEWash) {
        node->wash[TLogWipe::kInhibit].select->SetBits(slot, m_source);
    }
}

}  // namespace mixer
