// What a run in real time may show of a transition that it came to late. The play engine begins such a
// transition in the field the run came to it, d fields after its start, and runs its elapsed time faster by
// the factor 1 + d / (L - 2 - the whole fields of d), L its length in fields, so that it comes to L - 2 in
// the field where a transition on time does; in the field before the keyframe it is ahead by less than one,
// and the keyframe comes in its own field. It squeezes only while the factor stays below 2, that is with d
// less than (L - 2) / 2; a transition on time, or one too late to squeeze, runs as a standing play runs it
// (d = 0). The samples of one run are held to one d.
#include "show_sweep.h"

#include "mixer/video/transition/state/transi_components.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace mixer::show {
namespace {

constexpr double kNear = 1e-6;
// Steps in which the delay is tried between two whole fields: a run in cut comes late by whole fields, and
// an amount between two fields is judged against both of them.
constexpr int kDelaySteps = 64;

// The span in the order the run passes it, from the keyframe that it leaves to the one that it goes to.
struct Travel
{
    int length = 0;
    // The transition's own amount at each field of its elapsed time, the end included: there it is what
    // the transition comes to as its time runs out, before the keyframe takes over.
    std::vector<int> amounts;
    // What stands before the run comes to the transition, and the keyframe at its end.
    int before = 0;
    int after = 0;
};

// What the transition itself comes to as its time runs out, before the keyframe takes over: its amount runs
// along its curve from where it began to where it ends, so its last two fields tell where that is. The
// keyframe at its end need not show it: it may name the sides of the finished transition the other way
// round (the one edge for the other), and another keyframe at the same time may put a picture of its own on
// air after it.
int OwnEnd(const TransitionSpan& span)
{
    const auto at = [&span](int field) {
        return static_cast<double>(span.amounts[static_cast<std::size_t>(field)]);
    };
    const int length = static_cast<int>(span.amounts.size()) - 1;
    if (length < 2) {
        return span.amounts.back();
    }
    const double last = TransitionCurve(span.sShaped, static_cast<double>(length - 1) / length);
    const double before = TransitionCurve(span.sShaped, static_cast<double>(length - 2) / length);
    const double whole = (at(length - 1) - at(length - 2)) / (last - before);
    const double end = at(length - 1) + whole * (1 - last);
    // Each field's amount is rounded: near an edge the transition comes to that edge.
    constexpr double kRounding = 2.0;
    if (end >= VC_AMOUNT_MAX - kRounding) {
        return VC_AMOUNT_MAX;
    }
    if (end <= VC_AMOUNT_MIN + kRounding) {
        return VC_AMOUNT_MIN;
    }
    return static_cast<int>(std::lround(end));
}

Travel TravelOf(const TransitionSpan& span, bool backwards)
{
    const std::vector<int>& forward = span.amounts;
    Travel travel;
    travel.length = static_cast<int>(forward.size()) - 1;
    travel.amounts = forward;
    travel.amounts.back() = OwnEnd(span);
    travel.before = forward.front();
    travel.after = forward.back();
    if (backwards) {
        std::ranges::reverse(travel.amounts);
        std::swap(travel.before, travel.after);
    }
    return travel;
}

// An amount that a field shows, to its rounding; an edge stands for the other edge, since the two name the
// sides of a transition at its end and at its start the other way round.
bool Near(int shown, int amount)
{
    const auto edge = [](int value) { return value == VC_AMOUNT_MIN || value == VC_AMOUNT_MAX; };
    return std::abs(shown - amount) <= 1 || (edge(shown) && edge(amount));
}

struct Range
{
    int low = VC_AMOUNT_MAX;
    int high = VC_AMOUNT_MIN;

    void Add(int amount)
    {
        low = std::min(low, amount);
        high = std::max(high, amount);
    }
};

// The amounts between those of the fields around the transition's elapsed time `x`, in fields.
Range Between(const Travel& travel, double x)
{
    const int from = std::clamp(static_cast<int>(std::floor(x)), 0, travel.length);
    const int to = std::clamp(static_cast<int>(std::ceil(x)), 0, travel.length);
    Range range;
    range.Add(travel.amounts[static_cast<std::size_t>(from)]);
    range.Add(travel.amounts[static_cast<std::size_t>(to)]);
    return range;
}

// Whether the transition shows `amount` with its elapsed time at `x` fields: before it has begun what stood,
// or its start; at its end the keyframe; on a field what that field shows; between two fields what lies
// between them, near the straight line from the one to the other (an S-shaped transition bends away from it
// by a quarter of the field's step at most). On a keyframe a run backwards stands at the far end of the
// transition on its other side, whatever mix the keyframe holds: an edge passes there.
bool Shows(const Travel& travel, double x, int amount)
{
    const bool edge = amount == VC_AMOUNT_MIN || amount == VC_AMOUNT_MAX;
    if (x <= kNear) {
        return Near(travel.before, amount) || Near(travel.amounts.front(), amount) || edge;
    }
    if (x >= travel.length - kNear) {
        return Near(travel.after, amount) || edge;
    }
    const double field = std::round(x);
    if (std::abs(x - field) <= kNear) {
        return std::abs(travel.amounts[static_cast<std::size_t>(field)] - amount) <= 1;
    }
    const Range range = Between(travel, x);
    if (amount < range.low - 1 || amount > range.high + 1) {
        return false;
    }
    const int from = static_cast<int>(std::floor(x));
    const double low = travel.amounts[static_cast<std::size_t>(from)];
    const double high = travel.amounts[static_cast<std::size_t>(from + 1)];
    const double line = low + (high - low) * (x - from);
    return std::abs(amount - line) <= std::abs(high - low) / 4 + 2;
}

// What the transition may show at `x`, for a finding.
Range Reach(const Travel& travel, double x)
{
    Range range;
    if (x <= kNear) {
        range.Add(travel.before);
    } else if (x >= travel.length - kNear) {
        range.Add(travel.after);
    } else {
        range = Between(travel, x);
    }
    return range;
}

// The elapsed time of the transition, `elapsed` fields after its start, when the run came to it `delay`
// fields late.
double Stretched(int length, double delay, double elapsed)
{
    if (elapsed <= delay) {
        return 0.0;
    }
    // On time the transition runs as it stands; a transition of a frame or two is never squeezed.
    const double scale = delay > 0.0 ? delay / (length - 2 - std::floor(delay)) : 0.0;
    return std::min(static_cast<double>(length), (elapsed - delay) * (1.0 + scale));
}

// The delays that the play engine squeezes: on time, or late by less than half of the transition less a
// frame.
std::vector<double> Delays(int length)
{
    std::vector<double> delays{0.0};
    for (int whole = 0; 2 * whole < length - 2; ++whole) {
        for (int step = whole == 0 ? 1 : 0; step < kDelaySteps; ++step) {
            delays.push_back(whole + static_cast<double>(step) / kDelaySteps);
        }
    }
    return delays;
}

std::string AmountAt(const AmountSample& sample)
{
    std::string field = std::to_string(sample.field);
    if (sample.fraction > kNear) {
        char part[16];
        std::snprintf(part, sizeof part, "%.3f", sample.fraction);
        field += std::string(part).substr(1);
    }
    return std::to_string(sample.amount) + " at field " + field;
}

}  // namespace

double TransitionCurve(bool sShaped, double x)
{
    return !sShaped ? x : x < 0.5 ? 2 * x * x : 1 - 2 * (1 - x) * (1 - x);
}

std::optional<std::string> LateTransitionFault(const TransitionSpan& span,
                                               const std::vector<AmountSample>& samples, bool backwards)
{
    if (span.amounts.size() < 2) {
        return std::nullopt;
    }
    const Travel travel = TravelOf(span, backwards);
    const int length = travel.length;
    // Each sample with the fields from the start of the transition in the run's direction.
    std::vector<std::pair<AmountSample, double>> judged;
    for (const AmountSample& sample : samples) {
        const double at = sample.field + sample.fraction;
        const double elapsed = backwards ? span.start + length - at : at - span.start;
        if (elapsed >= -kNear && elapsed <= length + kNear) {
            judged.emplace_back(sample, std::clamp(elapsed, 0.0, static_cast<double>(length)));
        }
    }
    if (judged.empty()) {
        return std::nullopt;
    }
    const std::vector<double> delays = Delays(length);
    for (const auto& [sample, elapsed] : judged) {
        Range reach;
        bool shown = false;
        for (const double delay : delays) {
            const double x = Stretched(length, delay, elapsed);
            shown = shown || Shows(travel, x, sample.amount);
            const Range range = Reach(travel, x);
            reach.Add(range.low);
            reach.Add(range.high);
        }
        if (!shown) {
            return "transition amount " + AmountAt(sample) + ", where a transition of " +
                   std::to_string(length) + " fields from field " + std::to_string(span.start) +
                   " that the run came to late shows " + std::to_string(reach.low) + " to " +
                   std::to_string(reach.high) + " (play that stands there shows " +
                   std::to_string(span.amounts[static_cast<std::size_t>(
                       std::clamp(sample.field - span.start, 0, length))]) +
                   ")";
        }
    }
    for (const double delay : delays) {
        const bool all = std::ranges::all_of(judged, [&travel, length, delay](const auto& each) {
            return Shows(travel, Stretched(length, delay, each.second), each.first.amount);
        });
        if (all) {
            return std::nullopt;
        }
    }
    std::string amounts;
    for (const auto& [sample, elapsed] : judged) {
        amounts += (amounts.empty() ? "" : " and ") + AmountAt(sample);
    }
    return "transition amounts " + amounts + ", which no one transition of " + std::to_string(length) +
           " fields from field " + std::to_string(span.start) + " that the run came to late shows together";
}

}  // namespace mixer::show
