/*
 * Waits on one input number and leaves the release to the memory. The base's Execute hands m_gpi
 * to DoWait when the wait starts; since Holds stays true, later steps keep play held while the
 * memory's tape status is nonzero.
 */
#include "mixer/recall/sequences/waits/seq_wait_gpi.h"

#include "mixer/core/messaging/command_sender.h"
#include "mixer/recall/sequences/elements/element_fields.h"
#include "mixer/recall/sequences/elements/element_kinds.h"
#include "mixer/recall/sequences/elements/seq_memo_ifc.h"
#include "mixer/recall/sequences/sequence_object_record.h"

#include <cstdio>

namespace mixer {

const char* CSeqWaitGpi::GetName() const
{
    // The text lasts until the next name is written to s_buffer, so a caller that keeps it must
    // copy it.
    std::snprintf(s_buffer, sizeof s_buffer, "SWAITGPI%i", m_gpi);
    return s_buffer;
}

CSequenceObject& CSeqWaitGpi::Read(CInputStream& stream, std::uint8_t withSize)
{
    return ReadElement(*this, stream, withSize);
}

std::uint32_t CSeqWaitGpi::Write(COutputStream& stream, std::uint8_t withHeader) const
{
    return WriteElement(*this, stream, withHeader);
}

std::uint8_t CSeqWaitGpi::WaitKind() const
{
    return MemoWait::Gpi;
}

const CSequenceObject& CSeqWaitGpi::AppendTo(CCommandSender& sender) const
{
    sender.Append(SeqObjKind::WaitGpi, std::uint16_t{m_gpi});
    return *this;
}

int CSeqWaitGpi::ChangeParameters(TSequenceObject& record)
{
    TraceCall("int CSeqWaitGpi::ChangeParameters (TSequenceObject &)");
    // Keeps the low 8 bits, so 0x0105 selects input 5. It must be set before Rearm, which reads it
    // through WaitValue.
    m_gpi = static_cast<std::uint8_t>(record.objectIdentity);
    Rearm();
    return 0;
}

CSequenceObject* CSeqWaitGpi::TrackObjectModify(std::uint32_t id, std::uint32_t value)
{
    if (id == TrackObjectId(0)) {
        m_gpi = static_cast<std::uint8_t>(value);
        Rearm();
    }
    return this;
}

CSequenceObject* CSeqWaitGpi::TrackObjectClip(std::uint32_t, std::uint32_t, std::uint8_t cut)
{
    // A wait for an input has no length to split, so start and rest play no part.
    return cut != 0 ? CutOut() : new CSeqWaitGpi(m_pMemo, m_gpi);
}

}  // namespace mixer
