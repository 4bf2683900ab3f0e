#include "mixer/recall/sequences/seq_interpolator.h"

namespace mixer {

int CSeqInterpolator::interpolate(int a, int b) const
{
    // 1 - 0 is no fraction: the whole span is taken away.
    if (m_factor.Raw() == 0) {
        return a - b;
    }
    return a - (-m_factor) * b;
}

}  // namespace mixer
