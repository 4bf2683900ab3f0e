// What the battery-backed state areas keep for an operator: the frame comes back as it was left, whether
// the application was stopped, the frame reset itself or the process was killed.
#include "mixer/application/settings/app_settings_keywords.h"
#include "mixer/core/objects/video_input_number.h"
#include "mixer/video/buses/bus_keywords.h"
#include "mixer/video/keyer/key_keywords.h"
#include "mixer/video/sources/input_keywords.h"
#include "support/mixer/frame_test.h"

namespace mixer {
namespace {

using test::I16;
using test::Target;

// Each Target names one setting by object, group and keyword, and the same constant serves the
// write and the read, so a pair cannot drift apart.
constexpr Target kProgram{Cd::ME1, BankCo::Crossbar, CrossbarKeyword::Program};
constexpr Target kPreset{Cd::ME1, BankCo::Crossbar, CrossbarKeyword::Preset};
constexpr Target kFill{Cd::PP, BankCo::Key1 + 1, KeyKeyword::FillSource};
constexpr Target kClip{Cd::PP, BankCo::Key1 + 1, KeyKeyword::ClipLumKey};
constexpr Target kName{Cd::Input, 7, InputKeyword::VideoIdent};
constexpr Target kAuxPreview{kDefaultAppSettings, AppSettingsKeyword::AuxPvwBus};
constexpr Target kCrop{kDefaultAppSettings, AppSettingsKeyword::ProductionCrop16To9Top};

using SurvivalTest = test::FrameTest;

TEST_F(SurvivalTest, CrosspointsKeyersAndSettingsOutliveStopResetAndKill)
{
    panel->Set({kDefaultAppSettings, AppSettingsKeyword::FieldDominance}, 0);
    int round = 0;
    // Each way of ending the frame gets its own values, so that what an earlier round left behind
    // cannot pass for a value kept in this one. Round 2, the reset, writes program 5, preset 12,
    // fill 22, clip 200 and CAM2.
    for (const By how : {By::Stop, By::Reset, By::PowerCycle}) {
        ++round;
        panel->Set(kProgram, _TVideoInputNumber{static_cast<std::uint8_t>(3 + round)});
        panel->Set(kPreset, _TVideoInputNumber{static_cast<std::uint8_t>(10 + round)});
        panel->Set(kFill, _TVideoInputNumber{static_cast<std::uint8_t>(20 + round)});
        panel->Set(kClip, I16(100 * round));
        panel->Set(kName, std::string("CAM") + std::to_string(round));
        panel->Set(kAuxPreview, round);
        panel->Set(kCrop, 8.75F + 0.1F * static_cast<float>(round));
        // Three fields pass between the last command and the end of the frame. The test therefore
        // promises nothing about a kill that comes sooner.
        RunFields(3);

        Restart(how);
        SCOPED_TRACE(round);
        EXPECT_EQ(panel->Read(kProgram), 3 + round);
        EXPECT_EQ(panel->Read(kPreset), 10 + round);
        EXPECT_EQ(panel->Read(kFill), 20 + round);
        EXPECT_EQ(panel->Read<std::int16_t>(kClip), 100 * round);
        EXPECT_EQ(panel->Read<std::string>(kName), "CAM" + std::to_string(round));
        EXPECT_EQ(panel->Read(kAuxPreview), round);
        // The float is compared exactly. Both sides use the same expression, so rounding is equal
        // and only a change in storage can make them differ.
        EXPECT_EQ(panel->Read<float>(kCrop), 8.75F + 0.1F * static_cast<float>(round));
    }
}

}  // namespace
}  // namespace mixer
