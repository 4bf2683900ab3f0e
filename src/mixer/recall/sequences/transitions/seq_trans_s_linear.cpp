/*
 * Bends the linear factor that the base class computes from elapsed time into an S, and supplies
 * the copies and cut pieces that keep this curve when the base edits tracks.
 */
#include "mixer/recall/sequences/transitions/seq_trans_s_linear.h"

#include "mixer/core/messaging/command_sender.h"
#include "mixer/recall/sequences/elements/element_kinds.h"

#include <cstdio>

namespace mixer {
namespace {

constexpr std::uint32_t kHalf = 0x80000000;
constexpr std::uint32_t kQuarter = 0x40000000;
// Below a quarter after the subtraction, so that the factor stays under 1 once shifted.
constexpr std::uint32_t kUpperClamp = 0x3FFFFFFF;

}  // namespace

const char* CSeqTranSLinear::GetName() const
{
    std::snprintf(s_buffer, sizeof s_buffer, "STRANSL");
    return s_buffer;
}

const CSequenceObject& CSeqTranSLinear::AppendTo(CCommandSender& sender) const
{
    sender.Append(SeqObjKind::TransitionSLinear, m_duration);
    return *this;
}

CSequenceObject* CSeqTranSLinear::CopyTrack(const CMixDescrPtr& /*subtree*/) const
{
    // The base copy constructor puts the copy's switch point at its end.
    return new CSeqTranSLinear(*this);
}

CSeqTransition* CSeqTranSLinear::MakePiece(std::uint32_t frames, std::uint32_t switchPoint) const
{
    return new CSeqTranSLinear(m_pMemo, frames, switchPoint);
}

CSeqTransition& CSeqTranSLinear::PrepareInterpolation(std::uint32_t elapsed, CFixpoint fraction)
{
    // Must come first: it sets the linear factor that is read below.
    CSeqTransition::PrepareInterpolation(elapsed, fraction);
    const CFixpoint x = m_factor;
    const CFixpoint square = x * x;
    if (x.Raw() >= kHalf) {
        // A quarter of 1 - 2(1 - x)², so that no step overflows: x = 0.75 gives 0.5 - 0.28125 =
        // 0.21875, shifted to 0.875.
        std::uint32_t rest = (x.Raw() - kQuarter) - (square.Raw() >> 1);
        rest = std::min(rest, kUpperClamp);
        m_factor = CFixpoint(rest << 2);
    } else {
        // Below half the square stays under a quarter, so doubling cannot overflow.
        m_factor = CFixpoint(square.Raw() << 1);
    }
    return *this;
}

}  // namespace mixer
