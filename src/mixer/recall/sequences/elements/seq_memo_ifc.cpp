#include "mixer/recall/sequences/elements/seq_memo_ifc.h"

#include "mixer/recall/memories/memo_state.h"

namespace mixer {

int CSeqMemoIfc::ReadNestedRegister(CMemoObject& object, std::uint8_t reg)
{
    // A plain register read takes the effect duration of what it read: a memory that can read without it
    // does so, and for any other the edited register's own duration is put back.
    const TBinaryTime effect = MemoState().effectDuration;
    const int result = ReadRegister(object, reg, 1);
    MemoState().effectDuration = effect;
    return result;
}

}  // namespace mixer
