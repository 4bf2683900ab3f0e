/*
 * Keeps a wait's length in frames and lets a timeline split, clip, lengthen and shorten it. The
 * base's Execute runs the wait and asks Holds whether the length is over. A split or a cut moves
 * frames from this element into a new one, so that their sum stays the same.
 */
#include "mixer/recall/sequences/waits/seq_wait_time.h"

#include "mixer/core/messaging/command_sender.h"
#include "mixer/recall/sequences/elements/element_fields.h"
#include "mixer/recall/sequences/elements/element_kinds.h"
#include "mixer/recall/sequences/elements/seq_memo_ifc.h"
#include "mixer/recall/sequences/sequence_object_record.h"

#include <cstdio>

namespace mixer {

CSeqWaitTime::CSeqWaitTime(CSeqMemoIfc* memo, std::uint32_t frames)
    : CSeqWait(memo), m_duration(frames), m_unscaledDuration(kUndetermined)
{
    CSeqWaitTime::Rescale();
}

const char* CSeqWaitTime::GetName() const
{
    std::snprintf(s_buffer, sizeof s_buffer, "SWAITTIME%i", static_cast<int>(m_duration));
    return s_buffer;
}

CSequenceObject& CSeqWaitTime::Read(CInputStream& stream, std::uint8_t withSize)
{
    return ReadElement(*this, stream, withSize);
}

std::uint32_t CSeqWaitTime::Write(COutputStream& stream, std::uint8_t withHeader) const
{
    return WriteElement(*this, stream, withHeader);
}

CSequenceObject& CSeqWaitTime::Rescale()
{
    _Rescale(m_unscaledDuration, m_duration, 1);
    return *this;
}

std::uint8_t CSeqWaitTime::WaitKind() const
{
    return MemoWait::Time;
}

const CSequenceObject& CSeqWaitTime::AppendTo(CCommandSender& sender) const
{
    sender.Append(SeqObjKind::WaitTime, m_duration);
    return *this;
}

int CSeqWaitTime::ChangeParameters(TSequenceObject& record)
{
    TraceCall("int CSeqWaitTime::ChangeParameters (TSequenceObject &)");
    m_duration = record.duration;
    // The old unscaled value belongs to the old length, so it is dropped before Rescale passes it
    // on.
    m_unscaledDuration = kUndetermined;
    Rescale();
    Rearm();
    return 0;
}

CSequenceObject* CSeqWaitTime::TrackInsert(std::uint32_t time)
{
    if (time == 0) {
        return this;
    }
    // A point at or past the end is not inside this wait: for 100 frames, 100 gives null, while 30
    // leaves 30 here and puts 70 in the new element.
    if (time >= m_duration) {
        return nullptr;
    }
    auto* const rest = new CSeqWaitTime(m_pMemo, m_duration - time);
    m_duration = time;
    Append(rest, 0);
    return rest;
}

CSequenceObject* CSeqWaitTime::TrackObjectModify(std::uint32_t id, std::uint32_t value)
{
    if (id == TrackObjectId(0)) {
        m_duration = value;
        Rearm();
    }
    return this;
}

CSequenceObject* CSeqWaitTime::TrackObjectClip(std::uint32_t start, std::uint32_t rest, std::uint8_t cut)
{
    // start and rest are the frames left before and after the piece. Together they must not exceed
    // m_duration, since the unsigned subtraction would wrap. From 100 with 20 and 30 the piece is
    // 50, and a cut leaves the other 50 here.
    if (cut == 0) {
        return new CSeqWaitTime(m_pMemo, m_duration - start - rest);
    }
    if (start == 0 && rest == 0) {
        return CutOut();
    }
    auto* const piece = new CSeqWaitTime(m_pMemo, m_duration - start - rest);
    m_duration = start + rest;
    return piece;
}

void CSeqWaitTime::_SubtractAddTime(__SubtractAddTime& walk)
{
    if (walk.subtract != 0) {
        // A wait of 40 asked to give up 100 drops to 0 and passes on 60; asked for exactly 40, it
        // drops to 0 with nothing left to subtract.
        if (walk.subtract > m_duration) {
            walk.subtract -= m_duration;
            m_duration = 0;
            CSequenceObject::_SubtractAddTime(walk);
            return;
        }
        m_duration -= walk.subtract;
        walk.subtract = 0;
        if (walk.add == 0) {
            walk.current = nullptr;
            walk.result = this;
            return;
        }
        // A pending add is left to the base's step; this wait takes one in when it arrives with
        // nothing to subtract.
        CSequenceObject::_SubtractAddTime(walk);
        return;
    }
    if (walk.add != 0) {
        m_duration += walk.add;
        walk.add = 0;
        walk.current = nullptr;
        walk.result = this;
        return;
    }
    CSequenceObject::_SubtractAddTime(walk);
}

}  // namespace mixer
