#include "mixer/recall/sequences/elements/seq_memo_ifc.h"

#include "mixer/recall/memories/memo_state.h"

namespace mixer {

int CSeqMemoIfc::ReadNestedRegister(CMemoObject& object, std::uint8_t reg)
{
    // A register read takes the effect duration of what it read and rescales the memory's track by it.
    // PENDING(memories): a read that leaves the memory's effect duration and the scale of its track alone;
    // until then the effect duration is put back here, and the track keeps the scale of the read.
    const TBinaryTime effect = MemoState().effectDuration;
    const int result = ReadRegister(object, reg, 1);
    MemoState().effectDuration = effect;
    return result;
}

}  // namespace mixer
