// The base of the elements that hold a playing sequence until a condition is met: an input fires, time
// passes, the clock or a device's timecode reaches a value, the operator continues, or the master track lets
// the slave tracks go on. While it holds, the memory shows the wait to the panels. Called under the video
// lock.
#pragma once

#include "mixer/recall/sequences/elements/sequence_object.h"

#include <cstdint>

namespace mixer {

class CSeqWait : public CSequenceObject
{
public:
    explicit CSeqWait(CSeqMemoIfc* memo) : CSequenceObject(memo) {}

    std::uint32_t GetDuration(CSeqMemoIfc* /*memo*/) const override { return kUndetermined; }
    bool IsWait() const override { return true; }
    int PrepareExecute(CSeqMemoIfc* memo, EPlayDirection direction) override;
    using CSequenceObject::Execute;
    // Passes at once while the memory's own tape status is stop; otherwise starts the wait, holds while the
    // condition holds, and ends it.
    int Execute(CSeqMemoIfc* memo, std::uint32_t tick, std::uint32_t elapsed,
                EPlayDirection direction) override;
    // A copy of a track waits for its master track instead.
    CSequenceObject* CopyTrack(const CMixDescrPtr& subtree) const override;

protected:
    // What the memory's wait display shows.
    virtual std::uint8_t WaitKind() const = 0;
    virtual std::uint32_t WaitValue() const { return 0; }
    // Looks at the world before anything else; false ends the wait at once.
    virtual bool Sample() { return true; }
    // When the wait starts; false passes it without showing it.
    virtual bool Begin() { return true; }
    virtual bool Holds(std::uint32_t elapsed) const = 0;
    // After an edit of a wait that is on: takes up anew what the start took from the world.
    virtual void Restart() {}

    // An edit of a wait that is on reaches the memory, which waits for and shows the new value.
    void Rearm();

    // A clip that cuts takes the whole wait out of its list.
    CSequenceObject* CutOut();

private:
    int End(CSeqMemoIfc* memo);
};

}  // namespace mixer
