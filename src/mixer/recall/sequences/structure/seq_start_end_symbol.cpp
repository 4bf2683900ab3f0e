/*
 * Brackets a sequence and, when play reaches the closing side, decides whether it runs on, holds
 * the tape or hands over through the memo. Which symbol closes depends on the play direction: in
 * reverse play the forward symbol is the end. The keyframe walks stop at either symbol, and the
 * copy made for a timeline track is a wait for the master track instead of a symbol.
 */
#include "mixer/recall/sequences/structure/seq_start_end_symbol.h"

#include "mixer/core/messaging/command_sender.h"
#include "mixer/recall/sequences/elements/element_fields.h"
#include "mixer/recall/sequences/elements/element_kinds.h"
#include "mixer/recall/sequences/elements/seq_memo_ifc.h"
#include "mixer/recall/sequences/elements/seq_trace.h"
#include "mixer/recall/sequences/waits/seq_wait_master_track.h"

#include <cstdio>

namespace mixer {

const char* CSeqStartEndSymbol::GetName() const
{
    std::snprintf(s_buffer, sizeof s_buffer, "SSYM%s", IsSequenceStart(PLAY_FORWARD) ? "START" : "END");
    return s_buffer;
}

// The type code alone carries the direction in the record, since Fields visits nothing.
std::uint8_t CSeqStartEndSymbol::TypeCode() const
{
    return IsSequenceStart(PLAY_FORWARD) ? SeqType::SequenceStart : SeqType::SequenceEnd;
}

CSequenceObject& CSeqStartEndSymbol::Read(CInputStream& stream, std::uint8_t withSize)
{
    return ReadElement(*this, stream, withSize);
}

std::uint32_t CSeqStartEndSymbol::Write(COutputStream& stream, std::uint8_t withHeader) const
{
    return WriteElement(*this, stream, withHeader);
}

int CSeqStartEndSymbol::PrepareExecute(CSeqMemoIfc* /*memo*/, EPlayDirection /*direction*/)
{
    m_state = PREPARED;
    return 0;
}

int CSeqStartEndSymbol::Execute(CSeqMemoIfc* memo, std::uint32_t, std::uint32_t, EPlayDirection direction)
{
    // Inside an extern sequence play goes on in the outer list.
    if (m_pExit != nullptr || !IsSequenceEnd(direction)) {
        m_state = EXECUTED;
        return 1;
    }
    if (sMemoStopAtEot == 0 && memo != nullptr && memo->TapeControl()) {
        // Tape play holds at the end until it is driven elsewhere.
        memo->TapeSpeed(0);
        // m_state stays as it was: EXECUTED is set only on the paths that return 1.
        return 0;
    }
    if (memo != nullptr) {
        memo->FlipFlop();
    }
    m_state = EXECUTED;
    return 1;
}

void CSeqStartEndSymbol::_PreserveKeyframeData(__PreserveKeyframeData& walk)
{
    walk.current = nullptr;
    // A 1 keeps a loop marker that asked through here from going on to its partner, which it tries
    // only on 0.
    walk.result = 1;
}

void CSeqStartEndSymbol::_DistributeKeyframeData(__DistributeKeyframeData& walk)
{
    walk.current = nullptr;
}

void CSeqStartEndSymbol::_RestoreNextKeyframe(__RestoreNextKeyframe& walk)
{
    walk.current = nullptr;
}

const CSequenceObject& CSeqStartEndSymbol::AppendTo(CCommandSender& sender) const
{
    sender.Append(IsSequenceStart(PLAY_FORWARD) ? SeqObjKind::SequenceStart : SeqObjKind::SequenceEnd);
    return *this;
}

CSequenceObject* CSeqStartEndSymbol::CopyTrack(const CMixDescrPtr& /*subtree*/) const
{
    return new CSeqWaitMasterTrack(m_pMemo);
}

std::uint8_t CSeqStartEndSymbol::TrackObjectType(int index) const
{
    if (index != 0) {
        return TrackObjectType::None;
    }
    return m_direction == PLAY_FORWARD ? TrackObjectType::SequenceStart : TrackObjectType::SequenceEnd;
}

// With a cut the symbol itself leaves the list and is handed back; without one the list stays as
// it is and the caller gets a new symbol of the same direction.
CSequenceObject* CSeqStartEndSymbol::TrackObjectClip(std::uint32_t, std::uint32_t, std::uint8_t cut)
{
    if (cut != 0) {
        Remove();
        return this;
    }
    return new CSeqStartEndSymbol(m_pMemo, m_direction);
}

}  // namespace mixer
