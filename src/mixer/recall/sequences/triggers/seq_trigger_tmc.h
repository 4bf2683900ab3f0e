// Sends a tape-motion command to a tape-style device or to a transform-engine timeline.
#pragma once

#include "mixer/base/time/binary_time.h"
#include "mixer/recall/sequences/triggers/seq_trigger.h"

namespace mixer {

class CSeqTriggerTMC : public CSeqTrigger
{
public:
    explicit CSeqTriggerTMC(CSeqMemoIfc* memo) : CSeqTrigger(memo, 0) {}
    CSeqTriggerTMC(CSeqMemoIfc* memo, std::uint16_t device, std::uint32_t command, const TBinaryTime& time);
    // The device in the high 16 bits, the command in the low ones.
    CSeqTriggerTMC(CSeqMemoIfc* memo, std::uint32_t deviceAndCommand);

    const char* GetName() const override;
    std::uint8_t TypeCode() const override { return SeqType::TriggerTmc; }
    CSequenceObject& Read(CInputStream& stream, std::uint8_t withSize) override;
    std::uint32_t Write(COutputStream& stream, std::uint8_t withHeader) const override;
    const CSequenceObject& AppendTo(CCommandSender& sender) const override;
    int ChangeParameters(TSequenceObject& record) override;
    int TrackObjects() const override { return 2; }
    std::uint8_t TrackObjectType(int index) const override;
    std::uint32_t TrackObjectParameter(int index) const override;
    CSequenceObject* TrackObjectModify(std::uint32_t id, std::uint32_t value) override;
    CSequenceObject* TrackObjectClip(std::uint32_t start, std::uint32_t rest, std::uint8_t cut) override;

    template <class Self, class Visit>
    static void Fields(Self& self, Visit& field)
    {
        field(self.m_target.cd);
        field(self.m_target.co);
        field(self.m_parameter);
        field(self.m_timecode);
    }

protected:
    void Fire(CSeqMemoIfc& memo) override;

private:
    TBinaryTimeSpeed m_timecode;  // the cue time, or the speed that goes with the command
};

}  // namespace mixer
