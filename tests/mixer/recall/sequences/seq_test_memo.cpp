/*
 * Records what sequence elements ask of the memory for tests to check, and serves register reads
 * from bytes the test supplied.
 */
#include "seq_test_memo.h"

#include "mixer/recall/memories/contents/memo_object.h"
#include "mixer/recall/sequences/seq_interpolator.h"
#include "mixer/recall/sequences/sequence/sequence.h"

namespace mixer::test_seq {

void TestMemo::Dissolve(const CSeqInterpolator& interpolator)
{
    dissolves.push_back(interpolator.Factor().Raw());
}

void TestMemo::DoWait(std::uint8_t kind, std::uint32_t value)
{
    waits.push_back({kind, value});
    const bool ends = kind == MemoWait::None;
    // A None with no wait on is recorded but continues nothing.
    if (ends && waitOn && player != nullptr) {
        player->Continue(this);
    }
    waitOn = !ends;
}

int TestMemo::ReadRegister(CMemoObject& object, std::uint8_t reg, std::uint8_t /*force*/)
{
    ++registerReads;
    // The first entry with this number wins; an unknown register leaves object and state
    // untouched.
    for (const auto& [number, bytes] : registers) {
        if (number == reg) {
            CInputStreamBytes in(bytes, 4, SeqFileType::Sequence);
            object.Read(in);
            // Overwritten even when the read fails.
            state.effectDuration = registerEffect;
            return in.Bad() ? -1 : 0;
        }
    }
    return -1;
}

}  // namespace mixer::test_seq
