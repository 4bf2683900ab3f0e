/*
 * Sends a tape-motion command with a timecode to a device named by its address word. Fire looks
 * the device up and tries two interfaces in turn, the recorder's own first and then the timeline
 * interface of a video object; an object with neither is reported like a missing one. A command
 * aimed at the memory that holds the trigger is dropped without a report. For the track, device
 * and command are packed into one number and the time into a second.
 */
#include "mixer/recall/sequences/triggers/seq_trigger_tmc.h"

#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/messaging/command_sender.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/objects/video_object.h"
#include "mixer/recall/sequences/elements/element_fields.h"
#include "mixer/recall/sequences/elements/element_kinds.h"
#include "mixer/recall/sequences/elements/seq_memo_ifc.h"
#include "mixer/recall/sequences/sequence_object_record.h"
#include "mixer/transport/vtr_ifc.h"
#include "mixer/video/transform/vov_vtr_ifc.h"

#include <bit>
#include <cstdio>

namespace mixer {

CSeqTriggerTMC::CSeqTriggerTMC(CSeqMemoIfc* memo, std::uint16_t device, std::uint32_t command,
                               const TBinaryTime& time)
    : CSeqTrigger(memo, _TCmdDestObj::FromWord(device), command), m_timecode(time)
{
}

// Takes the layout of the first track value, device above command: 0x12340005 gives device word
// 0x1234 and command 5. The timecode keeps its default.
CSeqTriggerTMC::CSeqTriggerTMC(CSeqMemoIfc* memo, std::uint32_t deviceAndCommand)
    : CSeqTrigger(memo, _TCmdDestObj::FromWord(static_cast<std::uint16_t>(deviceAndCommand >> 16)),
                  deviceAndCommand & 0xFFFF)
{
}

const char* CSeqTriggerTMC::GetName() const
{
    std::snprintf(s_buffer, sizeof s_buffer, "STMC%x", m_target.Word());
    return s_buffer;
}

CSequenceObject& CSeqTriggerTMC::Read(CInputStream& stream, std::uint8_t withSize)
{
    return ReadElement(*this, stream, withSize);
}

std::uint32_t CSeqTriggerTMC::Write(COutputStream& stream, std::uint8_t withHeader) const
{
    return WriteElement(*this, stream, withHeader);
}

void CSeqTriggerTMC::Fire(CSeqMemoIfc& memo)
{
    CVideoObject* const object = CDataBase::GetInstance()->GetVideoObject(m_target, true);
    // Keeps a memory from commanding itself out of its own timeline. The test acts only once an
    // interface is found, so a memory offering neither still ends in the error below.
    const bool itself = object != nullptr && object == memo.AsVideoObject();
    if (object != nullptr) {
        if (CVtrIfc* const device = object->GetVtrInterface(); device != nullptr) {
            if (itself) {
                return;
            }
            if (m_debugLevel > 2 && (m_debugMask & 0x10) != 0) {
                DebugPrint("send tmc to cd:%02x co:%02x\r\n", m_target.cd, m_target.co);
            }
            device->TimelineTMC(m_parameter, m_timecode);
            return;
        }
        // Reached only when the object has no recorder interface. The cast relies on the id and
        // the type belonging together, so change both or neither.
        if (auto* const timeline = static_cast<CVovVtrIfc*>(object->GetInterface(CVovVtrIfc::kInterfaceId));
            timeline != nullptr) {
            if (itself) {
                return;
            }
            if (m_debugLevel > 2 && (m_debugMask & 0x10) != 0) {
                DebugPrint("send tmc to cd:%02x co:%02x\r\n", m_target.cd, m_target.co);
            }
            timeline->TimelineTMC_VOV(m_parameter, m_timecode);
            return;
        }
    }
    // Told as a failure of the element's run, whose part this is.
    CErrorBox::GetInstance()->SystemError(__FILE__, __LINE__, "Execute",
                                          "CSeqTriggerTMC::Execute cd:%02x co:%02x not found\n", m_target.cd,
                                          m_target.co);
}

const CSequenceObject& CSeqTriggerTMC::AppendTo(CCommandSender& sender) const
{
    sender.Append(SeqObjKind::TriggerTmc, m_parameter, m_timecode, m_target.Word());
    return *this;
}

int CSeqTriggerTMC::ChangeParameters(TSequenceObject& record)
{
    // All three values are replaced together, and the command is taken here in the record's full
    // width.
    m_target = _TCmdDestObj::FromWord(record.objectIdentity);
    m_parameter = record.tmc;
    m_timecode = TBinaryTimeSpeed(record.absoluteTime);
    return 0;
}

std::uint8_t CSeqTriggerTMC::TrackObjectType(int index) const
{
    switch (index) {
    case 0:
        return TrackObjectType::TriggerTmc;
    case 1:
        return TrackObjectType::TimeValue;
    default:
        return TrackObjectType::None;
    }
}

std::uint32_t CSeqTriggerTMC::TrackObjectParameter(int index) const
{
    switch (index) {
    case 0:
        // Only the low 16 bits of the command fit beside the device: word 0x1234 with command 5
        // gives 0x12340005.
        return static_cast<std::uint32_t>(m_target.Word()) << 16 | (m_parameter & 0xFFFF);
    case 1:
        // The BCD time travels as its raw bits; bit_cast compiles only while that type is four
        // bytes wide.
        return std::bit_cast<std::uint32_t>(static_cast<const TBinaryTime&>(m_timecode).ToBcd());
    default:
        return kNoTrackObject;
    }
}

CSequenceObject* CSeqTriggerTMC::TrackObjectModify(std::uint32_t id, std::uint32_t value)
{
    if (id == TrackObjectId(0)) {
        m_target = _TCmdDestObj::FromWord(static_cast<std::uint16_t>(value >> 16));
        // An edit through the track leaves a command of at most 16 bits, even if a wider one was
        // set before.
        m_parameter = value & 0xFFFF;
    } else if (id == TrackObjectId(1)) {
        // The way back from the BCD bits: first to binary time, then to the type the member holds.
        m_timecode = TBinaryTimeSpeed(TBinaryTime(std::bit_cast<BcdTime>(value)));
    }
    return this;
}

CSequenceObject* CSeqTriggerTMC::TrackObjectClip(std::uint32_t, std::uint32_t, std::uint8_t cut)
{
    // The four-argument constructor is needed here: it carries the timecode and the whole command,
    // where the packed form would lose the time and cut the command to 16 bits.
    return cut != 0 ? CutOut() : new CSeqTriggerTMC(m_pMemo, m_target.Word(), m_parameter, m_timecode);
}

}  // namespace mixer
