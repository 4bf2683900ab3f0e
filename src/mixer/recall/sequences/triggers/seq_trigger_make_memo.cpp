/*
 * Hands a one-byte value to the memory, which passes it on to the panel object. The value is held
 * in the base's 32-bit m_parameter and is narrowed where it is used, not where it is set. Edits
 * and track changes therefore keep the wider number, while firing and copying take its low byte.
 */
#include "mixer/recall/sequences/triggers/seq_trigger_make_memo.h"

#include "mixer/core/messaging/command_sender.h"
#include "mixer/recall/sequences/elements/element_fields.h"
#include "mixer/recall/sequences/elements/element_kinds.h"
#include "mixer/recall/sequences/elements/seq_memo_ifc.h"
#include "mixer/recall/sequences/sequence_object_record.h"

#include <cstdio>

namespace mixer {

const char* CSeqTriggerMAKEMEMO::GetName() const
{
    // Shows the value in its full width: 0x1FF reads SUPK1ff, though 0xFF is what Fire sends.
    std::snprintf(s_buffer, sizeof s_buffer, "SUPK%x", static_cast<unsigned>(m_parameter));
    return s_buffer;
}

CSequenceObject& CSeqTriggerMAKEMEMO::Read(CInputStream& stream, std::uint8_t withSize)
{
    return ReadElement(*this, stream, withSize);
}

std::uint32_t CSeqTriggerMAKEMEMO::Write(COutputStream& stream, std::uint8_t withHeader) const
{
    return WriteElement(*this, stream, withHeader);
}

void CSeqTriggerMAKEMEMO::Fire(CSeqMemoIfc& memo)
{
    memo.TriggerMAKEMEMO(m_target, static_cast<std::uint8_t>(m_parameter));
}

const CSequenceObject& CSeqTriggerMAKEMEMO::AppendTo(CCommandSender& sender) const
{
    // Two bytes go into the answer, one more than Fire sends.
    sender.Append(SeqObjKind::TriggerMakeMemo, static_cast<std::uint16_t>(m_parameter));
    return *this;
}

int CSeqTriggerMAKEMEMO::ChangeParameters(TSequenceObject& record)
{
    m_parameter = record.objectIdentity;
    return 0;
}

CSequenceObject* CSeqTriggerMAKEMEMO::TrackObjectModify(std::uint32_t id, std::uint32_t value)
{
    if (id == TrackObjectId(0)) {
        m_parameter = value;
    }
    return this;
}

CSequenceObject* CSeqTriggerMAKEMEMO::TrackObjectClip(std::uint32_t, std::uint32_t, std::uint8_t cut)
{
    // The copy is made from the low byte, so a value of 0x1FF is copied as 0xFF.
    return cut != 0 ? CutOut() : new CSeqTriggerMAKEMEMO(m_pMemo, static_cast<std::uint8_t>(m_parameter));
}

}  // namespace mixer
