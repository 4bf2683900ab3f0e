#include "mixer/recall/sequences/keyframes/seq_extern_snapshot.h"

#include "mixer/core/messaging/command_sender.h"
#include "mixer/recall/memories/files/input_stream.h"
#include "mixer/recall/memories/files/output_stream.h"
#include "mixer/recall/sequences/elements/element_fields.h"
#include "mixer/recall/sequences/elements/element_kinds.h"
#include "mixer/recall/sequences/elements/seq_memo_ifc.h"
#include "mixer/recall/sequences/sequence_object_record.h"
#include "mixer/recall/sequences/waits/seq_wait_time.h"

#include <cstdio>

namespace mixer {
namespace {

constexpr SeqRecallSwitches kView{1, 1, 1, 1, 1, 0, 1, 1};

}  // namespace

CSeqExternSnapshot::CSeqExternSnapshot(CSeqMemoIfc* memo) : CSeqKeyframe(memo, std::uint8_t{0})
{
    TraceCall("CSeqExternSnapshot::CSeqExternSnapshot (CMemo *)");
}

CSeqExternSnapshot::CSeqExternSnapshot(CSeqMemoIfc* memo, std::uint8_t reg, std::uint32_t holdTime)
    : CSeqKeyframe(memo, reg, holdTime)
{
    TraceCall("CSeqExternSnapshot::CSeqExternSnapshot (CMemo *, unsigned char, unsigned int)");
}

const char* CSeqExternSnapshot::GetName() const
{
    std::snprintf(s_buffer, sizeof s_buffer, "SEXTSNAP%d", m_keyframeNumber);
    return s_buffer;
}

CSequenceObject& CSeqExternSnapshot::Read(CInputStream& stream, std::uint8_t withSize)
{
    const int version = stream.FileVersionIndex();
    if (version < kFirstElementFieldsVersion) {
        return CSequenceObject::Read(stream, withSize);
    }
    SkipElementSize(stream, withSize);
    stream.Read(m_keyframeNumber);
    stream.Read(m_holdTime);
    if (version > 3) {
        stream.Read(m_unscaledHoldTime);
    } else {
        m_unscaledHoldTime = m_holdTime;
    }
    return *this;
}

std::uint32_t CSeqExternSnapshot::Write(COutputStream& stream, std::uint8_t withHeader) const
{
    std::uint32_t count = withHeader != 0 ? WriteElementHeader(*this, stream) : 0;
    ElementFieldWriter field(stream);
    field(m_keyframeNumber);
    field(m_holdTime);
    field(m_unscaledHoldTime);
    return count + field.Written();
}

void CSeqExternSnapshot::_PreserveKeyframeData(__PreserveKeyframeData& walk)
{
    // State recorded before it may have changed in its register since.
    walk.current = nullptr;
    walk.result = 1;
}

void CSeqExternSnapshot::_DistributeKeyframeData(__DistributeKeyframeData& walk)
{
    walk.current = nullptr;
}

void CSeqExternSnapshot::_RestoreNextKeyframe(__RestoreNextKeyframe& walk)
{
    walk.current = nullptr;
}

CSequenceObject& CSeqExternSnapshot::Reset(CSeqMemoIfc* memo)
{
    TraceCall("CSequenceObject &CSeqExternSnapshot::Reset (CMemo *)");
    if (m_pKeyframeDataBuffer != nullptr || memo == nullptr) {
        return *this;
    }
    // The register's snapshot record overwrites the number and the hold times with its own.
    const std::uint16_t reg = m_keyframeNumber;
    const std::uint32_t hold = m_holdTime;
    const std::uint32_t unscaled = m_unscaledHoldTime;
    memo->ReadNestedRegister(*this, static_cast<std::uint8_t>(reg));
    m_keyframeNumber = reg;
    m_holdTime = hold;
    m_unscaledHoldTime = unscaled;
    return *this;
}

int CSeqExternSnapshot::View(CSeqMemoIfc* memo)
{
    TraceCall("int CSeqExternSnapshot::View (CMemo *)");
    Reset(memo);
    if (memo != nullptr) {
        memo->Recall(kDefineMemoObjects, this, 0, kView);
    }
    return 0;
}

const CSequenceObject& CSeqExternSnapshot::AppendTo(CCommandSender& sender) const
{
    sender.Append(SeqObjKind::ExternSnapshot, m_holdTime, m_keyframeNumber);
    return *this;
}

int CSeqExternSnapshot::ChangeParameters(TSequenceObject& record)
{
    TraceCall("int CSeqExternSnapshot::ChangeParameters (TSequenceObject &)");
    m_keyframeNumber = record.objectIdentity;
    m_holdTime = record.holdTime;
    m_unscaledHoldTime = kUndetermined;
    Rescale();
    return 0;
}

std::uint8_t CSeqExternSnapshot::TrackObjectType(int index) const
{
    switch (index) {
    case 0:
        return TrackObjectType::ExternSnapshotPoint;
    case 1:
        return TrackObjectType::KeyframeHold;
    default:
        return TrackObjectType::None;
    }
}

std::uint32_t CSeqExternSnapshot::TrackObjectParameter(int index) const
{
    switch (index) {
    case 0:
        return m_keyframeNumber;
    case 1:
        return m_holdTime;
    default:
        return kNoTrackObject;
    }
}

CSequenceObject* CSeqExternSnapshot::TrackObjectClip(std::uint32_t start, std::uint32_t rest,
                                                     std::uint8_t cut)
{
    if (start > 0) {
        auto* const piece = new CSeqWaitTime(m_pMemo, m_holdTime - start - rest);
        if (cut != 0) {
            m_holdTime = start + rest;
        }
        return piece;
    }
    if (cut == 0) {
        return new CSeqExternSnapshot(m_pMemo, SnapshotRegister(), m_holdTime - rest);
    }
    if (rest > 0) {
        Append(new CSeqWaitTime(m_pMemo, rest), 0);
        m_holdTime -= rest;
    }
    CSequenceObject::Remove();
    return this;
}

CSeqDataframe* CSeqExternSnapshot::CopyKeyframe() const
{
    return new CSeqExternSnapshot(*this);
}

}  // namespace mixer
