// Fires a general purpose output, or runs the trigger of a general purpose input, where it stands.
#pragma once

#include "mixer/recall/sequences/triggers/seq_trigger.h"

namespace mixer {

class CSeqTriggerGPO : public CSeqTrigger
{
public:
    static constexpr std::uint8_t kOutputsCd = 0x16;
    static constexpr std::uint8_t kInputsCd = 0x15;

    CSeqTriggerGPO(CSeqMemoIfc* memo, std::uint8_t output)
        : CSeqTrigger(memo, _TCmdDestObj{kOutputsCd, output}, 0)
    {
    }

    const char* GetName() const override;
    std::uint8_t TypeCode() const override { return SeqType::TriggerGpo; }
    CSequenceObject& Read(CInputStream& stream, std::uint8_t withSize) override;
    std::uint32_t Write(COutputStream& stream, std::uint8_t withHeader) const override;
    const CSequenceObject& AppendTo(CCommandSender& sender) const override;
    int ChangeParameters(TSequenceObject& record) override;
    std::uint8_t TrackObjectType(int index) const override
    {
        return index == 0 ? TrackObjectType::TriggerGpo : TrackObjectType::None;
    }
    std::uint32_t TrackObjectParameter(int index) const override;
    CSequenceObject* TrackObjectModify(std::uint32_t id, std::uint32_t value) override;
    CSequenceObject* TrackObjectClip(std::uint32_t start, std::uint32_t rest, std::uint8_t cut) override;

    std::uint8_t Output() const { return m_target.co; }
    // Where an output number leads: some ranges address the inputs, or outputs under another number.
    struct Route
    {
        _TCmdDestObj destination;
        std::uint8_t keyword = 0;
    };
    static Route RouteOf(std::uint8_t output);

    template <class Self, class Visit>
    static void Fields(Self& self, Visit& field)
    {
        field(self.m_target.co);
    }

protected:
    void Fire(CSeqMemoIfc& memo) override;
};

}  // namespace mixer
