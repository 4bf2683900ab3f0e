#include "mixer/recall/sequences/waits/seq_wait_user.h"

#include "mixer/core/messaging/command_sender.h"
#include "mixer/recall/sequences/elements/element_fields.h"
#include "mixer/recall/sequences/elements/element_kinds.h"
#include "mixer/recall/sequences/elements/seq_memo_ifc.h"
#include "mixer/recall/sequences/sequence_object_record.h"

namespace mixer {

CSequenceObject& CSeqWaitUser::Read(CInputStream& stream, std::uint8_t withSize)
{
    return ReadElement(*this, stream, withSize);
}

std::uint32_t CSeqWaitUser::Write(COutputStream& stream, std::uint8_t withHeader) const
{
    return WriteElement(*this, stream, withHeader);
}

std::uint8_t CSeqWaitUser::WaitKind() const
{
    return MemoWait::User;
}

bool CSeqWaitUser::Begin()
{
    if (m_remainingStops == 0) {
        return false;
    }
    if (m_remainingStops > 0) {
        --m_remainingStops;
    }
    return true;
}

const CSequenceObject& CSeqWaitUser::AppendTo(CCommandSender& sender) const
{
    sender.Append(SeqObjKind::WaitUser, std::uint16_t{0});
    return *this;
}

int CSeqWaitUser::ChangeParameters(TSequenceObject& /*record*/)
{
    TraceCall("int CSeqWaitUser::ChangeParameters (TSequenceObject &)");
    return 0;
}

CSequenceObject* CSeqWaitUser::TrackObjectClip(std::uint32_t, std::uint32_t, std::uint8_t cut)
{
    return cut != 0 ? CutOut() : new CSeqWaitUser(m_pMemo, -1);
}

}  // namespace mixer
