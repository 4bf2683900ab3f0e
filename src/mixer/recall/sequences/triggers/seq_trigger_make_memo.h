// Sends a one-byte make-memory value to the panel that last selected the memory.
#pragma once

#include "mixer/recall/sequences/triggers/seq_trigger.h"

namespace mixer {

class CSeqTriggerMAKEMEMO : public CSeqTrigger
{
public:
    static constexpr _TCmdDestObj kPanelObject{0x21, 0x02};

    CSeqTriggerMAKEMEMO(CSeqMemoIfc* memo, std::uint8_t value) : CSeqTrigger(memo, kPanelObject, value) {}

    const char* GetName() const override;
    std::uint8_t TypeCode() const override { return SeqType::TriggerMakeMemo; }
    CSequenceObject& Read(CInputStream& stream, std::uint8_t withSize) override;
    std::uint32_t Write(COutputStream& stream, std::uint8_t withHeader) const override;
    const CSequenceObject& AppendTo(CCommandSender& sender) const override;
    int ChangeParameters(TSequenceObject& record) override;
    std::uint8_t TrackObjectType(int index) const override
    {
        return index == 0 ? TrackObjectType::TriggerMakeMemo : TrackObjectType::None;
    }
    std::uint32_t TrackObjectParameter(int index) const override
    {
        return index == 0 ? m_parameter : kNoTrackObject;
    }
    CSequenceObject* TrackObjectModify(std::uint32_t id, std::uint32_t value) override;
    CSequenceObject* TrackObjectClip(std::uint32_t start, std::uint32_t rest, std::uint8_t cut) override;

    // One byte goes out and into the file, however wide the value was set.
    template <class Self, class Visit>
    static void Fields(Self& self, Visit& field)
    {
        field.Byte(self.m_parameter);
    }

protected:
    void Fire(CSeqMemoIfc& memo) override;
};

}  // namespace mixer
