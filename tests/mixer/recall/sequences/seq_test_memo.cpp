#include "seq_test_memo.h"

#include "mixer/recall/sequences/seq_interpolator.h"

namespace mixer::test_seq {

void TestMemo::Dissolve(const CSeqInterpolator& interpolator)
{
    dissolves.push_back(interpolator.Factor().Raw());
}

}  // namespace mixer::test_seq
