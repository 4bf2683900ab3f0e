// Holds a sequence until the operator continues it. A count of stops lets it pass after the last one.
#pragma once

#include "mixer/recall/sequences/waits/seq_wait.h"

namespace mixer {

class CSeqWaitUser : public CSeqWait
{
public:
    // A negative count stops the sequence every time.
    CSeqWaitUser(CSeqMemoIfc* memo, int stops) : CSeqWait(memo), m_remainingStops(stops) {}

    const char* GetName() const override { return "SWAITUSER"; }
    std::uint8_t TypeCode() const override { return SeqType::WaitUser; }
    CSequenceObject& Read(CInputStream& stream, std::uint8_t withSize) override;
    std::uint32_t Write(COutputStream& stream, std::uint8_t withHeader) const override;
    const CSequenceObject& AppendTo(CCommandSender& sender) const override;
    int ChangeParameters(TSequenceObject& record) override;
    int TrackObjects() const override { return 1; }
    std::uint8_t TrackObjectType(int index) const override
    {
        return index == 0 ? TrackObjectType::WaitUser : TrackObjectType::None;
    }
    std::uint32_t TrackObjectParameter(int index) const override { return index == 0 ? 0 : kNoTrackObject; }
    CSequenceObject* TrackObjectClip(std::uint32_t start, std::uint32_t rest, std::uint8_t cut) override;

    template <class Self, class Visit>
    static void Fields(Self& /*self*/, Visit& /*field*/)
    {
    }

protected:
    std::uint8_t WaitKind() const override;
    bool Begin() override;
    bool Holds(std::uint32_t /*elapsed*/) const override { return true; }

private:
    std::int32_t m_remainingStops = -1;
};

}  // namespace mixer
