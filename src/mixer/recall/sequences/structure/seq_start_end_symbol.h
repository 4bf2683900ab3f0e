// The brackets of a sequence: the forward symbol opens it, the reverse one closes it. The symbol that ends
// play in the current direction decides what happens at the end of a top-level sequence.
#pragma once

#include "mixer/recall/sequences/elements/sequence_object.h"

namespace mixer {

class CSeqStartEndSymbol : public CSequenceObject
{
public:
    CSeqStartEndSymbol(CSeqMemoIfc* memo, EPlayDirection direction)
        : CSequenceObject(memo), m_direction(direction)
    {
    }

    const char* GetName() const override;
    std::uint8_t TypeCode() const override;
    CSequenceObject& Read(CInputStream& stream, std::uint8_t withSize) override;
    std::uint32_t Write(COutputStream& stream, std::uint8_t withHeader) const override;
    int PrepareExecute(CSeqMemoIfc* memo, EPlayDirection direction) override;
    using CSequenceObject::Execute;
    int Execute(CSeqMemoIfc* memo, std::uint32_t tick, std::uint32_t elapsed,
                EPlayDirection direction) override;
    void _PreserveKeyframeData(__PreserveKeyframeData& walk) override;
    EWalkStop PreserveStop(std::vector<_TCmdDestObj>& /*cdcos*/) const override { return EWalkStop::ALL; }
    void _DistributeKeyframeData(__DistributeKeyframeData& walk) override;
    void _RestoreNextKeyframe(__RestoreNextKeyframe& walk) override;
    bool IsSequenceStart(EPlayDirection direction) const override { return m_direction == direction; }
    bool IsSequenceEnd(EPlayDirection direction) const override { return m_direction != direction; }
    const CSequenceObject& AppendTo(CCommandSender& sender) const override;
    int ChangeParameters(TSequenceObject& /*record*/) override { return 0; }
    CSequenceObject* CopyTrack(const CMixDescrPtr& subtree) const override;
    int TrackObjects() const override { return 1; }
    std::uint8_t TrackObjectType(int index) const override;
    std::uint32_t TrackObjectParameter(int index) const override { return index == 0 ? 0 : kNoTrackObject; }
    CSequenceObject* TrackObjectClip(std::uint32_t start, std::uint32_t rest, std::uint8_t cut) override;

    template <class Self, class Visit>
    static void Fields(Self& /*self*/, Visit& /*field*/)
    {
    }

private:
    EPlayDirection m_direction = PLAY_FORWARD;
};

}  // namespace mixer
