// Fires a P-Bus trigger on the machines of a mask through the P-Bus interface.
#pragma once

#include "mixer/recall/sequences/triggers/seq_trigger.h"

namespace mixer {

// Keeps the machine mask in the base's m_parameter and adds the event type and trigger number. The
// base's target stays unset until Fire fills it in.
class CSeqTriggerPBus : public CSeqTrigger
{
public:
    static constexpr _TCmdDestObj kPBusObject{0x44, 0x01};

    // With the defaults the element is empty, ready to be filled by Read or ChangeParameters.
    explicit CSeqTriggerPBus(CSeqMemoIfc* memo, std::uint32_t mask = 0, std::uint8_t eventType = 0,
                             std::uint16_t trigger = 0)
        : CSeqTrigger(memo, mask), m_eventType(eventType), m_triggerNumber(trigger)
    {
    }

    const char* GetName() const override;
    std::uint8_t TypeCode() const override { return SeqType::TriggerPBus; }
    CSequenceObject& Read(CInputStream& stream, std::uint8_t withSize) override;
    std::uint32_t Write(COutputStream& stream, std::uint8_t withHeader) const override;
    const CSequenceObject& AppendTo(CCommandSender& sender) const override;
    int ChangeParameters(TSequenceObject& record) override;
    // One more than the base gives: index 0 is the mask, index 1 the type and number together. The
    // track methods must agree on this count.
    int TrackObjects() const override { return 2; }
    std::uint8_t TrackObjectType(int index) const override
    {
        return index == 0 || index == 1 ? TrackObjectType::TriggerPBus : TrackObjectType::None;
    }
    std::uint32_t TrackObjectParameter(int index) const override;
    CSequenceObject* TrackObjectModify(std::uint32_t id, std::uint32_t value) override;
    CSequenceObject* TrackObjectClip(std::uint32_t start, std::uint32_t rest, std::uint8_t cut) override;

    // Self is left open so that a const element can be visited as well as one being filled.
    // Changing the order or widths here changes the stored layout.
    template <class Self, class Visit>
    static void Fields(Self& self, Visit& field)
    {
        field(self.m_parameter);
        field(self.m_eventType);
        field(self.m_triggerNumber);
    }

protected:
    void Fire(CSeqMemoIfc& memo) override;

private:
    std::uint8_t m_eventType = 0;
    std::uint16_t m_triggerNumber = 0;
};

}  // namespace mixer
