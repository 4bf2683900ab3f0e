/*
 * Drives the mask store by its panel keywords in a running frame and reads back what the store
 * made of them. One setting can move another, a value that does not fit is replaced, and a restart
 * or a bank copy may change what is kept. Feedback shows what the store reports after a keyword,
 * Read what it holds.
 */
#include "mixer/video/keyer/stores/mask_store.h"

#include "mixer/hardware/options/sys_config.h"
#include "mixer/video/bank/transfer/mf_misc_keywords.h"
#include "support/mixer/frame_test.h"

namespace mixer {
namespace {

using MaskStoreTest = test::FrameTest;

constexpr test::Target Store(MaskStoreKeyword keyword, std::uint8_t bank = Cd::PP)
{
    return {bank, kMaskStoreCo, keyword};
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
    // The transition is no keyer, so the cursor goes to Key1, and the 1 sent with it becomes 0.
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

TEST_F(MaskStoreTest, ABankCopiedInKeepsNoPatternThatTheBankLacks)
{
    panel->Set(Store(MaskStoreKeyword::StoreSource, Cd::ME1), TMaskStore::Pattern1);
    ASSERT_EQ(panel->Read(Store(MaskStoreKeyword::StoreSource, Cd::ME1)), TMaskStore::Pattern1);
    // ME2 loses its wipe option before the copy, so Pattern1 cannot be used there and Key1 takes
    // its place. ME1, the bank copied from, keeps its pattern.
    Locked([] { CSysConfig::GetInstance()->SetSOVecIdx(SysOption::ME2_WIPE1, 0, false); });

    panel->Event({kMfMiscObject, MfMiscKeyword::TransferME}, ETransferType::Copy, Cd::ME1, Cd::ME2);
    RunFields(4);
    EXPECT_EQ(panel->Read(Store(MaskStoreKeyword::StoreSource, Cd::ME2)), TMaskStore::Key1);
    EXPECT_EQ(panel->Read(Store(MaskStoreKeyword::StoreSource, Cd::ME1)), TMaskStore::Pattern1);
}

}  // namespace
}  // namespace mixer
