/*
 * Decides whether two extended sources of one bank use the same link and, if so, makes a bus
 * follow the announced one.
 */
#include "mixer/video/buses/xbar_base_driver.h"

#include "mixer/base/logging/debug_output.h"

namespace mixer {
namespace {

constexpr std::uint8_t kMainKeyword = 1;
constexpr std::uint8_t kKeyKeyword = 2;

bool IsMainOutput(const _TVideoInputNumber& source)
{
    return source.tCdCo.co == BankCo::Crossbar || source.keyword == kMainKeyword;
}

bool IsKeyOutput(const _TVideoInputNumber& source)
{
    return source.tCdCo.co != BankCo::Crossbar && source.keyword == kKeyKeyword;
}

bool ShareLink(const _TVideoInputNumber& a, const _TVideoInputNumber& b)
{
    // Anything from the crossbar, or keyword 1, counts as main, and keyword 2 from elsewhere as
    // key. Another keyword outside the crossbar belongs to neither, so such a source shares no
    // link.
    return a.IsExtended() && b.IsExtended() && a.tCdCo.cd == b.tCdCo.cd &&
           ((IsMainOutput(a) && IsMainOutput(b)) || (IsKeyOutput(a) && IsKeyOutput(b)));
}

}  // namespace

bool CXBarBaseDriver::ExtendedInputChanged(_TVideoInputNumber& own, const _TVideoInputNumber& announced) const
{
    const bool changed = ShareLink(own, announced);
    if (Traces()) {
        DebugPrint("\nExtendedInputChanged: own=%08x announced=%08x changed=%d", own.Packed(),
                   announced.Packed(), changed);
    }
    if (changed) {
        own = announced;
    }
    return changed;
}

}  // namespace mixer
