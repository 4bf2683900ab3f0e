// One end of a loop. A begin (forward) and an end (reverse) point to each other; play that reaches the end in
// its direction jumps back to the begin until the count is used up, or for ever with count 0. The keyframe
// walks branch at the two ends, so that a keyframe inside a loop keeps what the second pass needs.
#pragma once

#include "mixer/recall/sequences/elements/sequence_object.h"

namespace mixer {

class CSeqLoop : public CSequenceObject
{
public:
    CSeqLoop(CSeqMemoIfc* memo, EPlayDirection direction) : CSequenceObject(memo), m_direction(direction) {}
    CSeqLoop(CSeqMemoIfc* memo, EPlayDirection direction, std::uint16_t id, std::uint8_t count,
             std::uint8_t waitForSync);
    // Pairs the two when a partner is given.
    CSeqLoop(CSeqMemoIfc* memo, EPlayDirection direction, std::uint16_t id, std::uint8_t count,
             CSeqLoop* partner, std::uint8_t waitForSync);

    const char* GetName() const override;
    // Either end is written as a loop begin: the record's own direction says which it is.
    std::uint8_t TypeCode() const override { return SeqType::LoopBegin; }
    CSequenceObject& Read(CInputStream& stream, std::uint8_t withSize) override;
    std::uint32_t Write(COutputStream& stream, std::uint8_t withHeader) const override;
    CSequenceObject* GetNextExecutionObject(EPlayDirection direction) override;
    void _GetNextKeyframe(__GetNextKeyframe& walk) override;
    void _PreserveKeyframeData(__PreserveKeyframeData& walk) override;
    EWalkStop PreserveStop(std::vector<_TCmdDestObj>& /*cdcos*/) const override { return EWalkStop::ALL; }
    void _DistributeKeyframeData(__DistributeKeyframeData& walk) override;
    void _RestoreNextKeyframe(__RestoreNextKeyframe& walk) override;
    int PrepareExecute(CSeqMemoIfc* memo, EPlayDirection direction) override;
    using CSequenceObject::Execute;
    int Execute(CSeqMemoIfc* memo, std::uint32_t tick, std::uint32_t elapsed,
                EPlayDirection direction) override;
    std::uint32_t GetDuration(CSeqMemoIfc* memo) const override;
    CSequenceObject& Reset(CSeqMemoIfc* memo) override;
    bool IsLoopBegin(EPlayDirection direction) const override { return m_direction == direction; }
    bool IsLoopEnd(EPlayDirection direction) const override { return m_direction != direction; }
    const CSequenceObject& AppendTo(CCommandSender& sender) const override;
    int ChangeParameters(TSequenceObject& record) override;
    CSequenceObject* CopyTrack(const CMixDescrPtr& subtree) const override;
    int SyncContinue(int pending) override;
    CSequenceObject* Connect() override;
    CSequenceObject* Disconnect() override;
    int TrackObjects() const override { return 1; }
    std::uint8_t TrackObjectType(int index) const override;
    std::uint32_t TrackObjectParameter(int index) const override;
    CSequenceObject* TrackObjectModify(std::uint32_t id, std::uint32_t value) override;
    CSequenceObject* TrackObjectClip(std::uint32_t start, std::uint32_t rest, std::uint8_t cut) override;

    // Pairs an unpaired element with the matching end beyond any nested loops.
    virtual bool IsConnected();
    virtual std::uint8_t LoopCount() const { return m_loopCount; }

    CSeqLoop* Partner() const { return m_pPartner; }
    // The marker that play coming here in `direction` now goes back to, or null where it goes on.
    CSeqLoop* JumpsBackTo(EPlayDirection direction) const
    {
        return m_pPartner != nullptr && ClosesLoop(direction) && JumpTaken() ? m_pPartner : nullptr;
    }
    // Makes the two markers each other's partner.
    void Pair(CSeqLoop& other);
    std::uint8_t PassCount() const { return m_passCount; }
    std::uint16_t LoopId() const { return m_loopId; }
    std::uint8_t WaitsForSync() const { return m_waitForSync; }

    template <class Self, class Visit>
    static void Fields(Self& self, Visit& field)
    {
        field.Byte(self.m_direction);
        field(self.m_loopCount);
        field(self.m_waitForSync);
    }

private:
    bool ClosesLoop(EPlayDirection direction) const { return direction != m_direction; }
    // Whether play that closes the loop now goes back to its begin.
    bool JumpTaken() const { return m_loopCount == 0 || m_passCount + 1 < m_loopCount; }
    // The loop depth of a walk that passes this end, entering the loop body or leaving it; true when the
    // walk leaves a loop that it had entered.
    bool CountNesting(int& depth, bool entering) const;
    // The free marker that this one would pair with, or null.
    CSeqLoop* FindPartner(bool nesting);

    std::uint16_t m_loopId = 0;
    std::uint8_t m_loopCount = 0;  // 0: endless
    std::uint8_t m_passCount = 0;
    std::uint32_t m_lastTick = 0;
    std::uint8_t m_inKeyframeWalk = 0;
    std::uint8_t m_waitForSync = 0;
    EPlayDirection m_direction = PLAY_FORWARD;
    CSeqLoop* m_pPartner = nullptr;
};

}  // namespace mixer
