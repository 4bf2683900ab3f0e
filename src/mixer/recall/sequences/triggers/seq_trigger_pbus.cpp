/*
 * Passes a machine mask, an event type and a trigger number to the P-Bus session when the element
 * fires. The mask lives in the base's m_parameter, the other two in members of this class. Fire
 * finds the session through the data base at a fixed address and asks it for the trigger
 * interface, so the element keeps no pointer to it between runs. The track shows the three values
 * as two numbers, which TrackObjectParameter packs and TrackObjectModify unpacks.
 */
#include "mixer/recall/sequences/triggers/seq_trigger_pbus.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/messaging/command_sender.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/objects/video_object.h"
#include "mixer/recall/sequences/elements/element_fields.h"
#include "mixer/recall/sequences/elements/element_kinds.h"
#include "mixer/recall/sequences/sequence_object_record.h"
#include "mixer/recall/sequences/triggers/pbus_trigger_ifc.h"

#include <cstdio>

namespace mixer {

const char* CSeqTriggerPBus::GetName() const
{
    std::snprintf(s_buffer, sizeof s_buffer, "SPBS%x", m_triggerNumber);
    return s_buffer;
}

CSequenceObject& CSeqTriggerPBus::Read(CInputStream& stream, std::uint8_t withSize)
{
    return ReadElement(*this, stream, withSize);
}

std::uint32_t CSeqTriggerPBus::Write(COutputStream& stream, std::uint8_t withHeader) const
{
    return WriteElement(*this, stream, withHeader);
}

void CSeqTriggerPBus::Fire(CSeqMemoIfc& /*memo*/)
{
    // The constructor gives the base no target, so it is set here, before the lookup and the error
    // text use it.
    m_target = kPBusObject;
    const PVideoObject object = CDataBase::GetInstance()->GetVideoObject(m_target, true);
    // A missing object and an object without the interface both end as null and are reported
    // alike.
    CPBusTriggerIfc* const pbus = object ? object.TryAs<CPBusTriggerIfc>() : nullptr;
    if (pbus == nullptr) {
        // Told as a failure of the element's run, whose part this is.
        CErrorBox::GetInstance()->SystemError(__FILE__, __LINE__, "Execute",
                                              "CSeqTriggerPBus::Execute cd:%02x co:%02x not found\n",
                                              m_target.cd, m_target.co);
        return;
    }
    pbus->TimelineEvent(m_parameter, m_eventType, m_triggerNumber);
}

const CSequenceObject& CSeqTriggerPBus::AppendTo(CCommandSender& sender) const
{
    sender.Append(SeqObjKind::TriggerPBus, m_parameter, m_eventType, m_triggerNumber);
    return *this;
}

int CSeqTriggerPBus::ChangeParameters(TSequenceObject& record)
{
    // The general record has no fields of its own for these values: tmc carries the mask,
    // loopCount the type and objectIdentity the number.
    m_parameter = record.tmc;
    m_eventType = record.loopCount;
    m_triggerNumber = record.objectIdentity;
    return 0;
}

std::uint32_t CSeqTriggerPBus::TrackObjectParameter(int index) const
{
    switch (index) {
    case 0:
        return m_parameter;
    case 1:
        // The type stands above the 16 bits of the number: type 2 with number 0x0105 gives
        // 0x00020105.
        return static_cast<std::uint32_t>(m_eventType) << 16 | m_triggerNumber;
    default:
        return kNoTrackObject;
    }
}

CSequenceObject* CSeqTriggerPBus::TrackObjectModify(std::uint32_t id, std::uint32_t value)
{
    if (id == TrackObjectId(0)) {
        m_parameter = value;
    } else if (id == TrackObjectId(1)) {
        // Undoes the packing of TrackObjectParameter: 0x00020105 gives type 2 and number 0x0105.
        // The top byte of the value is dropped.
        m_eventType = static_cast<std::uint8_t>(value >> 16);
        m_triggerNumber = static_cast<std::uint16_t>(value);
    }
    return this;
}

CSequenceObject* CSeqTriggerPBus::TrackObjectClip(std::uint32_t, std::uint32_t, std::uint8_t cut)
{
    return cut != 0 ? CutOut() : new CSeqTriggerPBus(m_pMemo, m_parameter, m_eventType, m_triggerNumber);
}

}  // namespace mixer
