// Where the clip of a wipe transition begins and ends.
#include "mixer/video/wipe/drivers/transition_wipe_driver.h"

#include "mixer/video/wipe/generator/wipe_solids.h"

namespace mixer {
namespace {

// Two periods to the turn.
constexpr float kRot = 12.56637F;

// A square on its corner is this much wider, in half widths.
constexpr double kDiagonalGrowth = 0.828;

// The cat's eye and the heart. Only a transition has to clear their tips; a mask keeps the plain range.
constexpr std::initializer_list<eWipeSolid> kPointedShapes{13, 28};
constexpr WipeValueRange kPointedRange{.high = 0x3800};

// How a pattern's reach varies over half a turn.
enum class Growth
{
    Half,
    Steep,
    TwoRange,
    FlatTop
};

enum class Ends
{
    EndOnly,
    Both
};

struct RotationMargin
{
    eWipeSolid shape = 0;
    Growth growth = Growth::Half;
    Ends ends = Ends::EndOnly;
    double factor = 1;
};

constexpr RotationMargin kRotationMargins[] = {
    {0, Growth::Half, Ends::Both, 1},
    {10, Growth::Steep, Ends::Both, 0.65},
    {20, Growth::Half, Ends::EndOnly, 1.5},
    {23, Growth::TwoRange, Ends::EndOnly, 0.65},
    {kShapeBlindsH, Growth::Half, Ends::Both, 1},
    {kShapeBlindsV, Growth::Half, Ends::Both, 1},
    {30, Growth::Steep, Ends::EndOnly, 0.65},
    {kShapeCombV, Growth::Steep, Ends::EndOnly, 0.65},
    {kShapeCombH, Growth::Half, Ends::EndOnly, 1},
    {37, Growth::Half, Ends::EndOnly, 1.5},
    {42, Growth::FlatTop, Ends::EndOnly, 0.65},
};

// `turns` from 0 to 0.5; the curve is symmetrical about a quarter turn.
float GrowthAt(Growth growth, float turns)
{
    const double fromRest = turns < 0.25F ? turns : 0.5 - turns;
    const float sine = SinF(fromRest * kRot);
    if (growth == Growth::FlatTop) {
        return turns < 0.125F || turns > 0.375F ? sine : 1;
    }
    if (growth == Growth::TwoRange || turns < 0.125F || turns >= 0.375F) {
        return sine;
    }
    return static_cast<float>(growth == Growth::Half ? sine / 2.0 + 0.5 : 1.5 * sine - 0.5);
}

struct Margins
{
    int start = 0;
    int end = 0;
};

Margins MarginsForRotation(eWipeSolid shape, float rotation, int halfRange)
{
    const auto* const rule = std::ranges::find(kRotationMargins, shape, &RotationMargin::shape);
    if (rule == std::end(kRotationMargins)) {
        return {};
    }
    float turns = std::abs(rotation);
    if (turns > 0.5F) {
        turns -= 0.5F;
    }
    const auto growth = static_cast<float>(GrowthAt(rule->growth, turns) * kDiagonalGrowth);
    const auto share = static_cast<float>(growth * rule->factor);
    const int margin = Truncate(share * static_cast<float>(halfRange));
    return {rule->ends == Ends::Both ? margin : 0, margin};
}

}  // namespace

int CTransitionWipeDriver::LimitToLimitCalcs(bool fixedSource, bool rotationOn, int pattern, float amount,
                                             float softness, int borderWidth, float rotation, bool forward)
{
    WipeValueRange range = kUtilityValueRange;
    Margins turned;
    if (!fixedSource) {
        if (pattern == kShapeSlidingMatrix) {
            return kSlidingMatrixClip;
        }
        range = IsOneOf(pattern, kPointedShapes) ? kPointedRange : ValueRangeOfShape(pattern);
        turned = rotationOn ? MarginsForRotation(pattern, rotation, range.Half()) : Margins{};
    }
    const int reach = range.Half() + range.MarginFor(softness) + borderWidth;
    const int start = range.Middle() - reach - turned.start;
    const int end = range.Middle() + reach + turned.end;
    const int travel = Truncate(double{amount} * (end - start));
    return forward ? start + travel : end - travel;
}

}  // namespace mixer
