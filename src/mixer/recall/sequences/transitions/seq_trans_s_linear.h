// A transition whose factor follows an S: slow at both ends, 2x² up to half-way and 1 - 2(1 - x)² beyond.
#pragma once

#include "mixer/recall/sequences/transitions/seq_transition.h"

namespace mixer {

class CSeqTranSLinear : public CSeqTransition
{
public:
    explicit CSeqTranSLinear(CSeqMemoIfc* memo) : CSeqTransition(memo) {}
    CSeqTranSLinear(CSeqMemoIfc* memo, std::uint32_t frames) : CSeqTransition(memo, frames) {}
    CSeqTranSLinear(CSeqMemoIfc* memo, std::uint32_t frames, std::uint32_t switchPoint)
        : CSeqTransition(memo, frames, switchPoint)
    {
    }
    // From either kind, so that a transition can change its curve.
    explicit CSeqTranSLinear(const CSeqTransition& other) : CSeqTransition(other) {}

    const char* GetName() const override;
    std::uint8_t TypeCode() const override { return SeqType::TransitionSLinear; }
    const CSequenceObject& AppendTo(CCommandSender& sender) const override;
    CSequenceObject* CopyTrack(const CMixDescrPtr& subtree) const override;
    std::uint8_t TrackObjectType(int index) const override
    {
        return index == 0 ? TrackObjectType::TranSLinear : TrackObjectType::None;
    }
    CSeqTransition& PrepareInterpolation(std::uint32_t elapsed, CFixpoint fraction) override;

protected:
    CSeqTransition* MakePiece(std::uint32_t frames, std::uint32_t switchPoint) const override;
};

}  // namespace mixer
