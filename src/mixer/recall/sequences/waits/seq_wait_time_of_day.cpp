/*
 * Compares a target with the local clock, which Sample reads into m_now. Sample must run before
 * Begin and Holds, since both use that reading: Begin notes whether the target has already gone by
 * today, and Holds drops the note once the clock has wrapped to the new day. HRSystemTime builds
 * the reading from calendar seconds and the tick counter.
 */
#include "mixer/recall/sequences/waits/seq_wait_time_of_day.h"

#include "mixer/core/messaging/command_sender.h"
#include "mixer/recall/sequences/elements/element_fields.h"
#include "mixer/recall/sequences/elements/element_kinds.h"
#include "mixer/recall/sequences/elements/seq_memo_ifc.h"
#include "mixer/recall/sequences/sequence_object_record.h"
#include "platform/kernel/clock.h"

#include <bit>

namespace mixer {

int globalTickModulo = 0;

int HRSystemTime(TBinaryTime& now)
{
    now = TBinaryTime();
    const std::time_t seconds = os::time();
    std::tm fields{};
    const int rate = os::sysClkRateGet();
    // The rate is checked before it divides, and a phase below the rate means that one correction
    // is enough further down.
    if (os::localtime_r(&seconds, &fields) == nullptr || rate <= 0 || globalTickModulo >= rate) {
        return -1;
    }
    // At a rate of 60 with phase 50, tick 130 gives 10 - 50 = -40, corrected to 20 fields.
    int field = static_cast<int>(os::tickGet() % static_cast<std::uint32_t>(rate)) - globalTickModulo;
    if (field < 0) {
        field += rate;
    }
    now = TBinaryTime(fields.tm_hour, fields.tm_min, fields.tm_sec, field);
    return 0;
}

std::uint8_t CSeqWaitTimeOfDay::WaitKind() const
{
    return MemoWait::TimeOfDay;
}

std::uint32_t CSeqWaitTimeOfDay::WaitValue() const
{
    // Packs the BCD form into 32 bits; TrackObjectModify undoes it with the reverse cast.
    return std::bit_cast<std::uint32_t>(m_timeOfDay.ToBcd());
}

CSequenceObject& CSeqWaitTimeOfDay::Read(CInputStream& stream, std::uint8_t withSize)
{
    return ReadElement(*this, stream, withSize);
}

std::uint32_t CSeqWaitTimeOfDay::Write(COutputStream& stream, std::uint8_t withHeader) const
{
    return WriteElement(*this, stream, withHeader);
}

bool CSeqWaitTimeOfDay::Sample()
{
    HRSystemTime(m_now);
    return true;
}

bool CSeqWaitTimeOfDay::Begin()
{
    // The test is strict: a target equal to now is not past, and Holds then ends the wait in the
    // same step.
    m_pastMidnight = m_timeOfDay < m_now ? 1 : 0;
    return true;
}

// A new time is measured from now, as if the wait had started with it.
void CSeqWaitTimeOfDay::Restart()
{
    Sample();
    Begin();
}

bool CSeqWaitTimeOfDay::Holds(std::uint32_t /*elapsed*/) const
{
    // Holds is const in the base, yet has to clear the flag. With a target of 10:00 started at
    // 11:00, the flag holds the wait until midnight; at 00:00 it is cleared, and the plain
    // comparison holds until 10:00.
    auto& self = const_cast<CSeqWaitTimeOfDay&>(*this);
    if (m_pastMidnight != 0 && m_now < m_timeOfDay) {
        // The clock has passed midnight.
        self.m_pastMidnight = 0;
    }
    return m_pastMidnight != 0 || m_now < m_timeOfDay;
}

const CSequenceObject& CSeqWaitTimeOfDay::AppendTo(CCommandSender& sender) const
{
    sender.Append(SeqObjKind::WaitTimeOfDay, m_timeOfDay);
    return *this;
}

int CSeqWaitTimeOfDay::ChangeParameters(TSequenceObject& record)
{
    TraceCall("int CSeqWaitTimeOfDay::ChangeParameters (TSequenceObject &)");
    // Set first, because Rearm measures the new time against the clock.
    m_timeOfDay = record.absoluteTime;
    Rearm();
    return 0;
}

std::uint32_t CSeqWaitTimeOfDay::TrackObjectParameter(int index) const
{
    return index == 0 ? WaitValue() : kNoTrackObject;
}

CSequenceObject* CSeqWaitTimeOfDay::TrackObjectModify(std::uint32_t id, std::uint32_t value)
{
    if (id == TrackObjectId(0)) {
        m_timeOfDay = TBinaryTime(std::bit_cast<BcdTime>(value));
        Rearm();
    }
    return this;
}

CSequenceObject* CSeqWaitTimeOfDay::TrackObjectClip(std::uint32_t, std::uint32_t, std::uint8_t cut)
{
    return cut != 0 ? CutOut() : new CSeqWaitTimeOfDay(m_pMemo, m_timeOfDay);
}

}  // namespace mixer
