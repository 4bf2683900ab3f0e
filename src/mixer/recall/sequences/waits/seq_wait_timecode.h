// Holds a sequence until a tape-style device's timecode reaches a value, from either side.
#pragma once

#include "mixer/base/time/binary_time.h"
#include "mixer/core/objects/cmd_dest_obj.h"
#include "mixer/recall/sequences/waits/seq_wait.h"

namespace mixer {

class CVtrIfc;

// m_device and m_timecode describe the wait; the other members are run state, filled in when it is
// prepared, started or stepped, so Fields leaves them out.
class CSeqWaitTimecode : public CSeqWait
{
public:
    explicit CSeqWaitTimecode(CSeqMemoIfc* memo) : CSeqWait(memo) {}
    CSeqWaitTimecode(CSeqMemoIfc* memo, std::uint16_t device, const TBinaryTime& timecode);
    CSeqWaitTimecode(CSeqMemoIfc* memo, std::uint8_t cd, std::uint8_t co, const TBinaryTime& timecode);
    // The device in the low 16 bits; the target is the device's timecode now.
    CSeqWaitTimecode(CSeqMemoIfc* memo, std::uint32_t device);

    const char* GetName() const override { return "SWAITTC"; }
    std::uint8_t TypeCode() const override { return SeqType::WaitTimecode; }
    CSequenceObject& Read(CInputStream& stream, std::uint8_t withSize) override;
    std::uint32_t Write(COutputStream& stream, std::uint8_t withHeader) const override;
    int PrepareExecute(CSeqMemoIfc* memo, EPlayDirection direction) override;
    const CSequenceObject& AppendTo(CCommandSender& sender) const override;
    int ChangeParameters(TSequenceObject& record) override;
    // Index 0 is the device and 1 the time; type, parameter and modify must keep the same order.
    int TrackObjects() const override { return 2; }
    std::uint8_t TrackObjectType(int index) const override;
    std::uint32_t TrackObjectParameter(int index) const override;
    CSequenceObject* TrackObjectModify(std::uint32_t id, std::uint32_t value) override;
    CSequenceObject* TrackObjectClip(std::uint32_t start, std::uint32_t rest, std::uint8_t cut) override;

    template <class Self, class Visit>
    static void Fields(Self& self, Visit& field)
    {
        field(self.m_device);
        field(self.m_timecode);
    }

protected:
    std::uint8_t WaitKind() const override;
    std::uint32_t WaitValue() const override;
    // False, which ends the wait, when no timecode can be read.
    bool Sample() override;
    bool Begin() override;
    void Restart() override;
    // Compares the latest reading; the device itself is not asked here.
    bool Holds(std::uint32_t elapsed) const override;

private:
    static CVtrIfc* FindDevice(_TCmdDestObj device);

    std::uint16_t m_device = 0;  // cd in the low byte
    TBinaryTime m_timecode;
    // 1 when the target lay below the device's timecode at the start, so that the tape must come
    // down to it.
    std::uint8_t m_targetBehind = 0;
    // Not owned; null until a lookup succeeds, and again after one that fails.
    CVtrIfc* m_pVtrDevice = nullptr;
    // The latest reading, which Begin and Holds compare with the target.
    TBinaryTime m_now;
};

}  // namespace mixer
