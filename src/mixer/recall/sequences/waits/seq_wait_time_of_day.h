// Holds a sequence until the clock reaches a time of day; a time already past waits for the next day.
#pragma once

#include "mixer/base/time/binary_time.h"
#include "mixer/recall/sequences/waits/seq_wait.h"

namespace mixer {

class CSeqWaitTimeOfDay : public CSeqWait
{
public:
    explicit CSeqWaitTimeOfDay(CSeqMemoIfc* memo, const TBinaryTime& time = {})
        : CSeqWait(memo), m_timeOfDay(time)
    {
    }

    const char* GetName() const override { return "SWAITTOD"; }
    std::uint8_t TypeCode() const override { return SeqType::WaitTimeOfDay; }
    CSequenceObject& Read(CInputStream& stream, std::uint8_t withSize) override;
    std::uint32_t Write(COutputStream& stream, std::uint8_t withHeader) const override;
    const CSequenceObject& AppendTo(CCommandSender& sender) const override;
    int ChangeParameters(TSequenceObject& record) override;
    int TrackObjects() const override { return 1; }
    std::uint8_t TrackObjectType(int index) const override
    {
        return index == 0 ? TrackObjectType::WaitTimeOfDay : TrackObjectType::None;
    }
    std::uint32_t TrackObjectParameter(int index) const override;
    CSequenceObject* TrackObjectModify(std::uint32_t id, std::uint32_t value) override;
    CSequenceObject* TrackObjectClip(std::uint32_t start, std::uint32_t rest, std::uint8_t cut) override;

    template <class Self, class Visit>
    static void Fields(Self& self, Visit& field)
    {
        field(self.m_timeOfDay);
    }

protected:
    std::uint8_t WaitKind() const override;
    std::uint32_t WaitValue() const override;
    bool Sample() override;
    bool Begin() override;
    void Restart() override;
    bool Holds(std::uint32_t elapsed) const override;

private:
    TBinaryTime m_timeOfDay;
    std::uint8_t m_pastMidnight = 0;  // the clock must pass midnight first
    TBinaryTime m_now;
};

// The tick phase at which the calendar's second last changed, as TickModulo measured it; 0 until then.
extern int globalTickModulo;

// The local time of day, with the fields elapsed since the calendar's second changed. 0, or -1 with the time
// cleared when the calendar cannot be read or the measured phase is no field of the current rate.
int HRSystemTime(TBinaryTime& now);

}  // namespace mixer
