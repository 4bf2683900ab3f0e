#include "mixer/video/keyer/stores/mask_store.h"

#include "support/mixer/frame_test.h"

namespace mixer {
namespace {

using MaskStoreTest = test::FrameTest;

constexpr test::Target Store(MaskStoreKeyword keyword)
{
    return {Cd::PP, kMaskStoreCo, keyword};
}

TEST_F(MaskStoreTest, PaintingFreezesAndUnfreezingEndsThePainting)
{
    panel->Set(Store(MaskStoreKeyword::PaintMode), TMaskStore::Paint);
    EXPECT_EQ(panel->Feedback(Store(MaskStoreKeyword::Freeze)), 1);
    panel->Set(Store(MaskStoreKeyword::Freeze), 0);
    EXPECT_EQ(panel->Feedback(Store(MaskStoreKeyword::PaintMode)), TMaskStore::Free);
}

TEST_F(MaskStoreTest, TheCursorGoesOnlyToAKeyer)
{
    panel->Set(Store(MaskStoreKeyword::PaintCursor), BankCo::Transi, 1);
    EXPECT_EQ(panel->Read<test::Bytes>(Store(MaskStoreKeyword::PaintCursor)), (test::Bytes{BankCo::Key1, 0}));
}

TEST_F(MaskStoreTest, AFreezeOutlivesAResetButNotAPowerCycle)
{
    panel->Set(Store(MaskStoreKeyword::Freeze), 1);
    Restart(By::Reset);
    EXPECT_EQ(panel->Read(Store(MaskStoreKeyword::Freeze)), 1);
    Restart(By::PowerCycle);
    EXPECT_EQ(panel->Read(Store(MaskStoreKeyword::Freeze)), 0);
}

}  // namespace
}  // namespace mixer
