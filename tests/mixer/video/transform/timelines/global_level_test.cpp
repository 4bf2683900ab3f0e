/*
 * Binds a timeline level to the frame's own global level, captures two keyframes of one vector
 * parameter and checks that playback writes the value between them into that parameter. Binding
 * has to come first, then the captures, then recallReg to choose the time and interp to evaluate
 * it.
 */
#include "mixer/core/objects/data_base.h"
#include "mixer/video/transform/parameters/kw_param.h"
#include "mixer/video/transform/timelines/level/timeline_level.h"
#include "support/mixer/frame_test.h"

namespace mixer::test_tl {
namespace {

// A level bound to the frame's own global transform level of the first bank, driven as its master would.
class GlobalLevelTimelineTest : public test::FrameTest
{
};

TEST_F(GlobalLevelTimelineTest, KeyframesOfTheLevelObjectPlayBackIntoItsParameters)
{
    Locked([] {
        CVideoObject* global = CDataBase::GetInstance()->GetEntry({0x00, 0xB1}).TryAs<CVideoObject>();
        ASSERT_NE(global, nullptr);
        CTimelineLevel level(Global1);
        level.initBindList(global);
        ASSERT_GT(level.bindList().size(), 3U);
        EXPECT_EQ(level.bindList().front()->getDataType(), eTLBindDataType::kTLSnapshotType);
        CKWParam* axis = nullptr;
        // The snapshot binding stands at the front of the list; the search takes the first binding
        // whose type is a path of three floats.
        for (const auto& binding : level.bindList()) {
            if (binding->getDataType() == eTLBindDataType::kTLFloat3XWPathType) {
                axis = binding->getKWParam();
                break;
            }
        }
        ASSERT_NE(axis, nullptr);
        const auto set = [axis](const CVectorF3& value) {
            CADTMulti holder;
            holder.setVal(value);
            axis->setVal(holder);
        };
        set({0, 0, 0});
        CTLTime at(0);
        level.insertKF(at, 3, kTLKFInsertCapture, kTLMainLineMask);
        set({4, -2, 8});
        at = CTLTime(300);
        level.insertKF(at, 3, kTLKFInsertCapture, kTLMainLineMask);
        // Only the axis changed between the two captures, so the line binds that one parameter.
        EXPECT_EQ(level.effect(3).line().boundList().size(), 1U);

        set({9, 9, 9});
        // The live value was just set to (9, 9, 9), which is in neither keyframe. The half of (4,
        // -2, 8) expected at 150 of 300 can therefore only come from playback.
        CTLTime time(150);
        CTLTime out;
        level.recallReg(3, time, out, false);
        CTriggerQueue triggers;
        bool interpolated = false;
        level.interp(CTLTime(0), triggers, out, interpolated, 0);
        CADTMulti holder;
        axis->getVal(holder);
        CVectorF3 value;
        holder.getVal(value);
        // Half way along a curve without tension the value stands half way.
        EXPECT_EQ(value, CVectorF3(2, -1, 4));
        level.deleteEffect(3);
    });
}

}  // namespace
}  // namespace mixer::test_tl
