/*
 * Waits on a device's timecode, which may approach the target forwards or backwards.
 * PrepareExecute looks the device up; the base's Execute then has Sample read the timecode, Begin
 * fix the side on which the target lies, and Holds compare until the target is reached or passed.
 * m_now carries the reading between them. A device that is missing or gives no timecode ends the
 * wait rather than holding play.
 */
#include "mixer/recall/sequences/waits/seq_wait_timecode.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/messaging/command_sender.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/objects/video_object.h"
#include "mixer/recall/sequences/elements/element_fields.h"
#include "mixer/recall/sequences/elements/element_kinds.h"
#include "mixer/recall/sequences/elements/seq_memo_ifc.h"
#include "mixer/recall/sequences/sequence_object_record.h"
#include "mixer/transport/vtr_ifc.h"

#include <bit>

namespace mixer {

// Stores the device word without a lookup; the pointer stays null until the wait is prepared.
CSeqWaitTimecode::CSeqWaitTimecode(CSeqMemoIfc* memo, std::uint16_t device, const TBinaryTime& timecode)
    : CSeqWait(memo), m_device(device), m_timecode(timecode)
{
}

CSeqWaitTimecode::CSeqWaitTimecode(CSeqMemoIfc* memo, std::uint8_t cd, std::uint8_t co,
                                   const TBinaryTime& timecode)
    : CSeqWait(memo), m_device(_TCmdDestObj{cd, co}.Word()), m_timecode(timecode)
{
}

CSeqWaitTimecode::CSeqWaitTimecode(CSeqMemoIfc* memo, std::uint32_t device)
    : CSeqWait(memo), m_device(static_cast<std::uint16_t>(device))
{
    m_pVtrDevice = FindDevice(_TCmdDestObj::FromWord(m_device));
    if (m_pVtrDevice != nullptr) {
        m_pVtrDevice->GetTimecode(m_timecode, VtrTime::Current);
    }
}

CVtrIfc* CSeqWaitTimecode::FindDevice(_TCmdDestObj device)
{
    CVideoObject* const object = CDataBase::GetInstance()->GetVideoObject(device, true);
    // Null when the object is not found, so callers test the result before use.
    return object != nullptr ? object->GetVtrInterface() : nullptr;
}

CSequenceObject& CSeqWaitTimecode::Read(CInputStream& stream, std::uint8_t withSize)
{
    return ReadElement(*this, stream, withSize);
}

std::uint32_t CSeqWaitTimecode::Write(COutputStream& stream, std::uint8_t withHeader) const
{
    return WriteElement(*this, stream, withHeader);
}

int CSeqWaitTimecode::PrepareExecute(CSeqMemoIfc* memo, EPlayDirection direction)
{
    // Looked up again for each run, since an edit made while the wait is not on changes m_device
    // without touching the pointer.
    m_pVtrDevice = FindDevice(_TCmdDestObj::FromWord(m_device));
    return CSeqWait::PrepareExecute(memo, direction);
}

std::uint8_t CSeqWaitTimecode::WaitKind() const
{
    return MemoWait::Timecode;
}

std::uint32_t CSeqWaitTimecode::WaitValue() const
{
    return std::bit_cast<std::uint32_t>(m_timecode.ToBcd());
}

bool CSeqWaitTimecode::Sample()
{
    // Cleared first, so that no reading from an earlier step stays behind when the device is
    // missing.
    m_now = TBinaryTime();
    if (m_pVtrDevice != nullptr && m_pVtrDevice->GetTimecode(m_now, VtrTime::Current)) {
        return true;
    }
    const _TCmdDestObj device = _TCmdDestObj::FromWord(m_device);
    // A failed reading for device 0 ends the wait without a report.
    if (m_device != 0) {
        // Told as a failure of the element's run, whose part this is.
        CErrorBox::GetInstance()->SystemError(__FILE__, __LINE__, "Execute", "device %02x %02x not found.",
                                              device.cd, device.co);
    }
    return false;
}

bool CSeqWaitTimecode::Begin()
{
    // Decided once at the start. If the side were worked out anew at each step, a tape that ran
    // past the target would look as if it had started beyond it, and the wait would go on.
    m_targetBehind = m_timecode < m_now ? 1 : 0;
    return true;
}

// The device may be another one now, and the target on its other side. A device that cannot be asked is
// reported by the next step, which ends the wait.
void CSeqWaitTimecode::Restart()
{
    m_pVtrDevice = FindDevice(_TCmdDestObj::FromWord(m_device));
    m_now = TBinaryTime();
    if (m_pVtrDevice != nullptr && m_pVtrDevice->GetTimecode(m_now, VtrTime::Current)) {
        Begin();
    }
}

bool CSeqWaitTimecode::Holds(std::uint32_t /*elapsed*/) const
{
    // With a target of 10:00, a tape that starts at 12:00 is waited for while above 10:00, and one
    // that starts at 08:00 while below. A jump from 09:59 to 10:02 still ends the wait, and
    // starting exactly on the target ends it in the first step.
    return m_targetBehind != 0 ? m_now > m_timecode : m_now < m_timecode;
}

const CSequenceObject& CSeqWaitTimecode::AppendTo(CCommandSender& sender) const
{
    sender.Append(SeqObjKind::WaitTimecode, m_timecode, m_device);
    return *this;
}

int CSeqWaitTimecode::ChangeParameters(TSequenceObject& record)
{
    TraceCall("int CSeqWaitTimecode::ChangeParameters (TSequenceObject &)");
    m_timecode = record.absoluteTime;
    m_device = record.objectIdentity;
    // Called once after both values are stored, since Restart uses the new device and the new
    // target together.
    Rearm();
    return 0;
}

std::uint8_t CSeqWaitTimecode::TrackObjectType(int index) const
{
    switch (index) {
    case 0:
        return TrackObjectType::WaitTimecode;
    case 1:
        return TrackObjectType::TimeValue;
    default:
        return TrackObjectType::None;
    }
}

std::uint32_t CSeqWaitTimecode::TrackObjectParameter(int index) const
{
    switch (index) {
    case 0:
        return m_device;
    case 1:
        return WaitValue();
    default:
        return kNoTrackObject;
    }
}

CSequenceObject* CSeqWaitTimecode::TrackObjectModify(std::uint32_t id, std::uint32_t value)
{
    if (id == TrackObjectId(0)) {
        m_device = static_cast<std::uint16_t>(value);
    } else if (id == TrackObjectId(1)) {
        m_timecode = TBinaryTime(std::bit_cast<BcdTime>(value));
    }
    Rearm();
    return this;
}

CSequenceObject* CSeqWaitTimecode::TrackObjectClip(std::uint32_t, std::uint32_t, std::uint8_t cut)
{
    // The copy takes the device and target but no run state; its own PrepareExecute finds the
    // device.
    return cut != 0 ? CutOut() : new CSeqWaitTimecode(m_pMemo, m_device, m_timecode);
}

}  // namespace mixer
