// An interpolation position: how far a dissolve has come, and whether the states it passes may be recalled,
// driven and interpolated. A memory is one (its factor is the fader), and so is each transition of a
// sequence; the memory state buffer reads the factor and the flags while it dissolves. Used under the
// video-object lock.
#pragma once

#include "mixer/base/math/fixpoint.h"

#include <cstdint>

namespace mixer {

class CSeqInterpolator
{
public:
    // The flags come in the order drive, recall, interpolate.
    CSeqInterpolator(std::uint8_t drive, std::uint8_t recall, std::uint8_t interpolate)
        : m_recallAllowed(recall), m_driveAllowed(drive), m_interpolateAllowed(interpolate)
    {
    }
    CSeqInterpolator(const CFixpoint& factor, std::uint8_t drive, std::uint8_t recall,
                     std::uint8_t interpolate)
        : m_factor(factor), m_recallAllowed(recall), m_driveAllowed(drive), m_interpolateAllowed(interpolate)
    {
    }
    virtual ~CSeqInterpolator() = default;
    CSeqInterpolator(const CSeqInterpolator&) = default;
    CSeqInterpolator& operator=(const CSeqInterpolator&) = default;

    // a - (1 - factor) * b: with a the end and b the span, the value a factor's way from the start to the
    // end. A factor of 0 gives the start.
    virtual int interpolate(int a, int b) const;

    virtual std::uint8_t RecallAllowed() const { return m_recallAllowed; }
    virtual std::uint8_t driveAllowed() const { return m_driveAllowed; }
    virtual std::uint8_t InterpolateAllowed() const { return m_interpolateAllowed; }

    const CFixpoint& Factor() const { return m_factor; }
    void SetFactor(const CFixpoint& factor) { m_factor = factor; }

protected:
    CFixpoint m_factor;
    std::uint8_t m_recallAllowed = 0;
    std::uint8_t m_driveAllowed = 0;
    std::uint8_t m_interpolateAllowed = 0;
};

}  // namespace mixer
