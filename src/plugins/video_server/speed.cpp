/*
 * Turns a host speed into the row and fraction of a logarithmic table that is filled once at
 * start-up and then searched by magnitude; the sign is dropped here.
 */
#include "plugins/video_server/speed.h"

#include <algorithm>
#include <cmath>

namespace vsrv {
namespace {

constexpr int kPlaySpeed = 0x10000;
constexpr std::size_t kTopRow = 128;
constexpr int kRowsPerDecade = 32;
constexpr int kPlayRow = 64;
constexpr int kFractionSteps = 256;

// Two rows are bent, so that servers run at exactly half and three times play speed.
constexpr std::size_t kHalfSpeedRow = 55;
// Triple speed, 196608, falls in this row with a fraction of 66, which the addend of 2 raises to
// 68.
constexpr std::size_t kTripleSpeedRow = 79;

struct SpeedRow
{
    std::int32_t threshold = 0;
    std::int32_t fractionAddend = 0;
};

using SpeedTable = std::array<SpeedRow, kTopRow + 1>;

SpeedTable MakeSpeedTable()
{
    SpeedTable table{};
    for (std::size_t row = 1; row <= kTopRow; ++row) {
        const double decades = (static_cast<double>(row) - kPlayRow) / kRowsPerDecade;
        table[row].threshold = static_cast<std::int32_t>(std::lround(kPlaySpeed * std::pow(10.0, decades)));
    }
    // The formula would give about 34295; with 32768 here, half speed comes out as row 55 with
    // fraction 0.
    table[kHalfSpeedRow].threshold = kPlaySpeed / 2;
    table[kTripleSpeedRow].fractionAddend = 2;
    return table;
}

const SpeedTable snSpeedTab = MakeSpeedTable();

}  // namespace

Bytes ConvSpeedEStoSN(const HostSpeed& speed)
{
    const int magnitude =
        std::abs(static_cast<std::int8_t>(speed[0]) * 0x10000 + speed[1] * 0x100 + speed[2]);
    // Row 0 has threshold 0, so even a standstill finds a row below `above`, and `above - 1` stays
    // in the table.
    const auto above = std::ranges::upper_bound(snSpeedTab, magnitude, {}, &SpeedRow::threshold);
    if (above == snSpeedTab.end()) {
        return Compose(kTopRow);
    }
    const auto row = above - 1;
    const int fraction = (magnitude - row->threshold) * kFractionSteps / (above->threshold - row->threshold);
    return Compose(row - snSpeedTab.begin(), fraction + row->fractionAddend);
}

}  // namespace vsrv
