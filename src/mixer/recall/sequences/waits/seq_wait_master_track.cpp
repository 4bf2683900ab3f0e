/*
 * Runs as a small state machine that is released from outside. Execute turns PREPARED into WAITING
 * and returns 0 until SyncContinue sets EXECUTING; the next step marks it EXECUTED and returns 1.
 * Unlike the base's Execute, this one looks at neither the memory nor its tape status, and shows
 * no wait. For the editor, the element's place in its list decides what it stands for.
 */
#include "mixer/recall/sequences/waits/seq_wait_master_track.h"

#include "mixer/base/logging/debug_output.h"
#include "mixer/core/messaging/command_sender.h"
#include "mixer/recall/sequences/elements/element_fields.h"
#include "mixer/recall/sequences/elements/element_kinds.h"
#include "mixer/recall/sequences/elements/seq_trace.h"
#include "mixer/recall/sequences/sequence_object_record.h"

namespace mixer {

CSequenceObject& CSeqWaitMasterTrack::Read(CInputStream& stream, std::uint8_t withSize)
{
    return ReadElement(*this, stream, withSize);
}

std::uint32_t CSeqWaitMasterTrack::Write(COutputStream& stream, std::uint8_t withHeader) const
{
    return WriteElement(*this, stream, withHeader);
}

int CSeqWaitMasterTrack::Execute(CSeqMemoIfc*, std::uint32_t, std::uint32_t, EPlayDirection)
{
    if (m_state == PREPARED) {
        m_state = WAITING;
    }
    if (m_state == WAITING) {
        if (sPrintAtl != 0) {
            DebugPrint("CSeqWaitMasterTrack::SyncContinue waiting.\n");
        }
        return 0;
    }
    m_state = EXECUTED;
    if (sPrintAtl != 0) {
        DebugPrint("CSeqWaitMasterTrack::SyncContinue executed.\n");
    }
    return 1;
}

int CSeqWaitMasterTrack::SyncContinue(int pending)
{
    // A release may arrive before the first Execute; PREPARED then goes straight to EXECUTING and
    // the track does not stop here. The result tells the caller whether this wait took the
    // release.
    if (pending == 0 || (m_state != PREPARED && m_state != WAITING)) {
        return 0;
    }
    if (sPrintAtl != 0) {
        DebugPrint("CSeqWaitMasterTrack::SyncContinue continue.\n");
    }
    m_state = EXECUTING;
    return 1;
}

const CSequenceObject& CSeqWaitMasterTrack::AppendTo(CCommandSender& sender) const
{
    sender.Append(SeqObjKind::WaitMasterTrack, std::uint16_t{0});
    return *this;
}

int CSeqWaitMasterTrack::ChangeParameters(TSequenceObject& /*record*/)
{
    return 0;
}

// The first or the last element of a list; a wait that stands alone, such as one just made, stands for none.
bool CSeqWaitMasterTrack::StandsForASymbol() const
{
    // With one neighbour exactly one test is true; with none or two the tests agree and the result
    // is false.
    return (GetPreviousObject(0) == nullptr) != (GetNextObject(0) == nullptr);
}

std::uint8_t CSeqWaitMasterTrack::TrackObjectType(int index) const
{
    if (index != 0 || !StandsForASymbol()) {
        return TrackObjectType::None;
    }
    // One side is known to be empty here, so no previous object means the start.
    return GetPreviousObject(0) == nullptr ? TrackObjectType::SequenceStart : TrackObjectType::SequenceEnd;
}

CSequenceObject* CSeqWaitMasterTrack::TrackObjectClip(std::uint32_t, std::uint32_t, std::uint8_t cut)
{
    return cut != 0 ? CutOut() : new CSeqWaitMasterTrack(m_pMemo);
}

}  // namespace mixer
