// Holds a sequence for a number of frames.
#pragma once

#include "mixer/recall/sequences/waits/seq_wait.h"

namespace mixer {

// One number serves as duration, wait value and track parameter, so a change of m_duration shows
// in all three. The memory's display of a running wait needs Rearm as well.
class CSeqWaitTime : public CSeqWait
{
public:
    // A wait of zero frames, which ends on its first step.
    explicit CSeqWaitTime(CSeqMemoIfc* memo) : CSeqWait(memo) {}
    CSeqWaitTime(CSeqMemoIfc* memo, std::uint32_t frames);

    const char* GetName() const override;
    std::uint8_t TypeCode() const override { return SeqType::WaitTime; }
    CSequenceObject& Read(CInputStream& stream, std::uint8_t withSize) override;
    std::uint32_t Write(COutputStream& stream, std::uint8_t withHeader) const override;
    CSequenceObject& Rescale() override;
    // A known length, where the base reports kUndetermined.
    std::uint32_t GetDuration(CSeqMemoIfc* /*memo*/) const override { return m_duration; }
    const CSequenceObject& AppendTo(CCommandSender& sender) const override;
    int ChangeParameters(TSequenceObject& record) override;
    int TrackObjects() const override { return 1; }
    std::uint8_t TrackObjectType(int index) const override
    {
        return index == 0 ? TrackObjectType::WaitTime : TrackObjectType::None;
    }
    std::uint32_t TrackObjectParameter(int index) const override
    {
        return index == 0 ? m_duration : kNoTrackObject;
    }
    CSequenceObject* TrackInsert(std::uint32_t time) override;
    CSequenceObject* TrackObjectModify(std::uint32_t id, std::uint32_t value) override;
    CSequenceObject* TrackObjectClip(std::uint32_t start, std::uint32_t rest, std::uint8_t cut) override;
    void _SubtractAddTime(__SubtractAddTime& walk) override;

    std::uint32_t UnscaledDuration() const { return m_unscaledDuration; }

    // Self is deduced, so that one list takes both a const and a mutable element.
    template <class Self, class Visit>
    static void Fields(Self& self, Visit& field)
    {
        field(self.m_duration);
        field.FromVersion4(self.m_unscaledDuration, std::uint32_t{0});
    }

protected:
    std::uint8_t WaitKind() const override;
    std::uint32_t WaitValue() const override { return m_duration; }
    // elapsed counts two for each frame: 25 frames hold from 0 to 49 and end at 50. The product is
    // formed in 64 bits because a length of 0x80000000 or more would wrap in 32.
    bool Holds(std::uint32_t elapsed) const override { return elapsed < 2 * std::uint64_t{m_duration}; }

private:
    std::uint32_t m_duration = 0;  // frames
    // Goes into _Rescale beside m_duration; kUndetermined when a length has just been given.
    std::uint32_t m_unscaledDuration = 0;
};

}  // namespace mixer
