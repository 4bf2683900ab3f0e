// Holds a sequence until a general purpose input fires; the memory hears the input and lets play go on.
#pragma once

#include "mixer/recall/sequences/waits/seq_wait.h"

namespace mixer {

class CSeqWaitGpi : public CSeqWait
{
public:
    explicit CSeqWaitGpi(CSeqMemoIfc* memo, std::uint8_t gpi = 0) : CSeqWait(memo), m_gpi(gpi) {}

    const char* GetName() const override;
    std::uint8_t TypeCode() const override { return SeqType::WaitGpi; }
    CSequenceObject& Read(CInputStream& stream, std::uint8_t withSize) override;
    std::uint32_t Write(COutputStream& stream, std::uint8_t withHeader) const override;
    const CSequenceObject& AppendTo(CCommandSender& sender) const override;
    int ChangeParameters(TSequenceObject& record) override;
    int TrackObjects() const override { return 1; }
    std::uint8_t TrackObjectType(int index) const override
    {
        return index == 0 ? TrackObjectType::WaitGpi : TrackObjectType::None;
    }
    std::uint32_t TrackObjectParameter(int index) const override
    {
        return index == 0 ? m_gpi : kNoTrackObject;
    }
    CSequenceObject* TrackObjectModify(std::uint32_t id, std::uint32_t value) override;
    CSequenceObject* TrackObjectClip(std::uint32_t start, std::uint32_t rest, std::uint8_t cut) override;

    std::uint8_t Gpi() const { return m_gpi; }

    template <class Self, class Visit>
    static void Fields(Self& self, Visit& field)
    {
        field(self.m_gpi);
    }

protected:
    std::uint8_t WaitKind() const override;
    std::uint32_t WaitValue() const override { return m_gpi; }
    // Only the memory ends it, when it hears the input.
    bool Holds(std::uint32_t /*elapsed*/) const override { return true; }

private:
    std::uint8_t m_gpi = 0;  // the input's co
};

}  // namespace mixer
