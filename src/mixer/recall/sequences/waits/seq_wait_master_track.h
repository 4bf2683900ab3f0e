// In the slave tracks of a timeline: holds the track until the master track passes a wait of its own.
#pragma once

#include "mixer/recall/sequences/waits/seq_wait.h"

namespace mixer {

class CSeqWaitMasterTrack : public CSeqWait
{
public:
    explicit CSeqWaitMasterTrack(CSeqMemoIfc* memo) : CSeqWait(memo) {}

    const char* GetName() const override { return "SWAITMTRK"; }
    std::uint8_t TypeCode() const override { return SeqType::WaitMasterTrack; }
    CSequenceObject& Read(CInputStream& stream, std::uint8_t withSize) override;
    std::uint32_t Write(COutputStream& stream, std::uint8_t withHeader) const override;
    using CSeqWait::Execute;
    int Execute(CSeqMemoIfc* memo, std::uint32_t tick, std::uint32_t elapsed,
                EPlayDirection direction) override;
    std::uint32_t GetDuration(CSeqMemoIfc* /*memo*/) const override { return 0; }
    const CSequenceObject& AppendTo(CCommandSender& sender) const override;
    int ChangeParameters(TSequenceObject& record) override;
    int SyncTracks(EPlayDirection /*direction*/) override { return 0; }
    int SyncContinue(int pending) override;
    CSequenceObject* TrackObjectClip(std::uint32_t start, std::uint32_t rest, std::uint8_t cut) override;
    // A copied track begins and ends with the copies of the start and end symbols: there the wait shows the
    // editor the track's start or end, as the symbol does. Anywhere else it shows nothing.
    int TrackObjects() const override { return StandsForASymbol() ? 1 : 0; }
    std::uint8_t TrackObjectType(int index) const override;
    std::uint32_t TrackObjectParameter(int index) const override
    {
        return index == 0 && StandsForASymbol() ? 0 : kNoTrackObject;
    }

    template <class Self, class Visit>
    static void Fields(Self& /*self*/, Visit& /*field*/)
    {
    }

protected:
    std::uint8_t WaitKind() const override { return 0; }
    bool StandsForASymbol() const;
    bool Holds(std::uint32_t /*elapsed*/) const override { return true; }
};

}  // namespace mixer
