#include "mixer/base/logging/startup_record.h"
#include "mixer/core/objects/object.h"
#include "mixer/core/objects/operation_phase.h"
#include "mixer/hardware/frame/mainframe_hardware.h"
#include "mixer/system/environment/environment_keywords.h"
#include "platform/board/status.h"
#include "support/mixer/frame_test.h"

namespace mixer {
namespace {

using namespace test;
using testing::HasSubstr;

constexpr Target kPhase{kEnvironmentObject, EnvironmentKeyword::GenlockPhase};

TEST_F(FrameTest, AnEmptyRootStartsCleanly)
{
    EXPECT_EQ(operationPhase, OP_NORMAL);
    EXPECT_EQ(os::sysErrorBitsGet(), 0U);
    EXPECT_TRUE(CMainframeHardware::GetInstance()->IsHWRefreshOutEnabled());
    EXPECT_EQ(StartupRecord::Get().marker, StartupRecord::kCompleted);
    EXPECT_STREQ(StartupRecord::Get().step.data(), "End of Creation");
    EXPECT_THAT(TakeConsole(), HasSubstr("DMA block transfer enabled."));
    EXPECT_THAT(ReadFile("/ramdisk/error.log"), HasSubstr("Reset Ident => POWER_ON ( power up)"));
}

TEST_F(FrameTest, SettingsSurviveEveryKindOfRestart)
{
    std::int16_t phase = -300;
    for (const By how : {By::Stop, By::Reset, By::PowerCycle}) {
        panel->Set(kPhase, ++phase);
        EXPECT_EQ(panel->Feedback<std::int16_t>(kPhase), phase);
        RunSeconds(2);
        Restart(how);
        EXPECT_EQ(panel->Read<std::int16_t>(kPhase), phase);
    }
}

}  // namespace
}  // namespace mixer
