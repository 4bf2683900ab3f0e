/*
 * Checks the transform levels mostly from the outside: a test sets values through the panel, lets
 * fields run or restarts the frame, and reads the answer blocks back. What the panel cannot show,
 * such as a failed start, the list of bindings or a forwarded message, is tried on the level
 * objects themselves inside Locked. The answers are picked apart as one leading byte followed by
 * floats. Between them the tests cover defaults, limits and what a restart keeps.
 */
#include "mixer/application/settings/app_settings_keywords.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/video/transform/channel/te_channel_vid_obj.h"
#include "mixer/video/transform/levels/te_common_vid_obj.h"
#include "support/mixer/frame_test.h"

#include <cstring>

namespace mixer {
namespace {

using TELevelTest = test::FrameTest;
using test::Bytes;

constexpr std::uint8_t kGlobal1 = 0xB1;
constexpr std::uint8_t kTarget3D = 3;
constexpr std::uint8_t kSetDefaults = 16;

// Takes the float at a zero-based index behind the answer's first byte; index 6 starts at byte 25.
// The floats are therefore not aligned, so the bytes are copied and no pointer is cast. The answer
// must have at least 5 + 4 * index bytes, which is not checked here.
float FloatAt(const Bytes& answer, std::size_t index)
{
    float value = 0.0F;
    std::memcpy(&value, answer.data() + 1 + 4 * index, sizeof value);
    return value;
}

// The result of the cast is used without a test, so cd and co must name an existing level. Both
// callers hold the lock while they use the reference.
CTECommonVidObj& Level(std::uint8_t cd, std::uint8_t co)
{
    return *CDataBase::GetInstance()->GetVideoObject({cd, co}).TryAs<CTECommonVidObj>();
}

TEST_F(TELevelTest, AReadOfTheDefaultsKeywordLeavesTheGeometryAndASettingResetsIt)
{
    const test::Target target{Cd::ME1, kGlobal1, kTarget3D};
    // Parameter numbers in a setting start at 1 and float indexes at 0, so parameter 7 is read
    // back at index 6.
    panel->Set(target, 7, 0.25f);  // the target spin about x
    EXPECT_EQ(FloatAt(panel->Read<Bytes>(target), 6), 0.25F);
    panel->ReadAll({Cd::ME1, kGlobal1, kSetDefaults});
    // Two fields pass before the check, so that a reset carried out late by the read would still
    // be seen.
    RunFields(2);
    EXPECT_EQ(FloatAt(panel->Read<Bytes>(target), 6), 0.25F);
    panel->Set({Cd::ME1, kGlobal1, kSetDefaults}, 9);  // the target spin
    EXPECT_EQ(FloatAt(panel->Read<Bytes>(target), 6), 0.0F);

    // A setting without its mode does not carry out the mode before it again.
    panel->Set(target, 7, 0.25f);
    // No mode is given here. Had the level kept the 9 from the setting before, the spin would fall
    // to 0 again.
    panel->Set({Cd::ME1, kGlobal1, kSetDefaults});
    RunFields(2);
    EXPECT_EQ(FloatAt(panel->Read<Bytes>(target), 6), 0.25F);
}

// Without room in the state area a level says so as a system error, and works on a record that no restart
// keeps.
TEST_F(TELevelTest, ALevelWithoutRoomForItsStateReportsItAndWorksOnItsStandIn)
{
    Locked([] {
        CTECommonVidObj level;
        EXPECT_FALSE(level.Init({0x70, 0xB1}, nullptr));
        // The value is written and read through two separate calls, which shows that both reach
        // the same record even though Init failed.
        level.StateRecord().mBasic.mSize = 2.0F;
        EXPECT_EQ(level.StateRecord().mBasic.mSize.Get(), 2.0F);
    });
    ExpectError("in Init():\n   State allocation error");
    ExpectError("State allocation error for module CD=0x70 CO=0xb1 TE");
    ExpectError("Illegal instance");  // no bank has that cd, so no bank's events reach it
}

TEST_F(TELevelTest, TheViewAnswersCarryTheirWholeBlocks)
{
    const Bytes source = panel->Read<Bytes>({Cd::ME1, kGlobal1, 2});
    const Bytes target = panel->Read<Bytes>({Cd::ME1, kGlobal1, kTarget3D});
    // One byte and ten floats make 41, and one byte and eighteen floats make 73.
    ASSERT_EQ(source.size(), 41U);
    ASSERT_EQ(target.size(), 73U);
    EXPECT_EQ(source[0], 0);
    panel->Set({Cd::ME1, kGlobal1, kTarget3D}, 16, 5.0f);  // post-locate x
    EXPECT_EQ(FloatAt(panel->Read<Bytes>({Cd::ME1, kGlobal1, kTarget3D}), 15), 5.0F);
    // 5e7 is beyond the limit, so the level holds 1e6; the setting is neither refused nor left at
    // the 5.0 before it.
    panel->Set({Cd::ME1, kGlobal1, kTarget3D}, 16, 5e7f);
    EXPECT_EQ(FloatAt(panel->Read<Bytes>({Cd::ME1, kGlobal1, kTarget3D}), 15), 1e6F);
}

TEST_F(TELevelTest, AGlobalLevelListsTwelveBindingsAndMapsOnlyThoseFromAFile)
{
    Locked([] {
        CTECommonVidObj& level = Level(Cd::PP, kGlobal1);
        CTLDataID id;
        eTLBindDataType type{};
        CKWParam* value = nullptr;
        CKWParam* path = nullptr;
        EXPECT_EQ(level.getFirstBinding(id, type, value), 0);
        EXPECT_EQ(type, eTLBindDataType::kTLSnapshotType);
        int last = 0;
        // The count starts at 1 for the binding that getFirstBinding has already given. Each call
        // passes on the index returned before, and a negative index ends the list.
        int count = 1;
        while ((last = level.getNextBinding(id, type, static_cast<std::int16_t>(last), value, path)) >= 0) {
            ++count;
            if (last == 5) {
                EXPECT_EQ(id.getKW(), 2);
                EXPECT_EQ(id.getINDX(), 10);
                ASSERT_NE(path, nullptr);
                // The cast is unchecked and fits only a binding whose path has this type, so it
                // stays within the case for index 5.
                EXPECT_EQ(static_cast<CKWParamPathTCB*>(path)->getKW(), 8);
            }
        }
        EXPECT_EQ(count, 12);
        EXPECT_EQ(level.getBindIndexForFileLoad(5), 5);
        // A timeline file may hold any index: none outside the list is taken.
        for (const int index : {12, -1, -7, 32000}) {
            EXPECT_EQ(level.getBindIndexForFileLoad(static_cast<std::int16_t>(index)), -2) << index;
        }
    });
}

TEST_F(TELevelTest, ABankIn16To9TakesItsPerspectiveAndKeepsItAfterARestart)
{
    const test::Target format{kDefaultAppSettings, AppSettingsKeyword::Format16To9};
    panel->Set(format, 1);
    RunFields(2);
    EXPECT_EQ(FloatAt(panel->Read<Bytes>({Cd::ME1, kGlobal1, kTarget3D}), 14),
              vIZAspect16x9PerspectiveZDefault);
    // A value set by hand has to outlast the restart. If starting up in 16:9 applied the format's
    // default again, this 0.5 would be lost.
    panel->Set({Cd::ME1, kGlobal1, kTarget3D}, 15, 0.5f);
    Restart();
    EXPECT_EQ(FloatAt(panel->Read<Bytes>({Cd::ME1, kGlobal1, kTarget3D}), 14), 0.5F);
    // The default depends on the bank's present format, so in 16:9 the reset does not go to the
    // 4:3 value.
    panel->Set({Cd::ME1, kGlobal1, kSetDefaults}, 12);  // the perspective
    EXPECT_EQ(FloatAt(panel->Read<Bytes>({Cd::ME1, kGlobal1, kTarget3D}), 14),
              vIZAspect16x9PerspectiveZDefault);
    panel->Set(format, 0);
    RunFields(2);
    EXPECT_EQ(FloatAt(panel->Read<Bytes>({Cd::ME1, kGlobal1, kTarget3D}), 14),
              vIZAspect4x3PerspectiveZDefault);
}

}  // namespace
}  // namespace mixer

namespace mixer {
namespace {

TEST_F(TELevelTest, AForwardedDefaultsEditResetsAGlobalLevelButNotAChannel)
{
    Locked([] {
        CVideoObjectMsg msg;
        msg.argumentClass = AC_ABSOLUTE;
        msg.keyword = kSetDefaults;
        msg.bfd.actuate = true;
        const std::array<std::uint8_t, 1> mode{vIZSetDefaultMode_SpinTarget};
        msg.data = ByteSpan(mode);
        for (const std::uint8_t co : {kGlobal1, std::uint8_t{0xA1}}) {
            CTECommonVidObj& level = Level(Cd::ME1, co);
            // The spin is set anew for each level, so a 0 can only come from the message. The
            // channel at 0xA1 ignores it and keeps 0.25.
            level.StateRecord().mBasic.mSpinTarget[0] = 0.25F;
            level.parseForwardedMessage(msg);
            EXPECT_EQ(level.StateRecord().mBasic.mSpinTarget[0].Get(), co == kGlobal1 ? 0.0F : 0.25F)
                << int{co};
        }
    });
}

}  // namespace
}  // namespace mixer

namespace mixer {
namespace {

TEST_F(TELevelTest, AFreshFrameStartsEveryLevelAtItsDefaults)
{
    // The first start of this software clears every object: the levels then hold their defaults.
    for (const std::uint8_t co : {kGlobal1, std::uint8_t{0xA1}}) {
        EXPECT_EQ(FloatAt(panel->Read<Bytes>({Cd::ME1, co, 2}), 0), 1.0F) << int{co};
    }
    const Bytes frame = panel->Read<Bytes>({Cd::ME1, 0xA1, 41});
    EXPECT_EQ(FloatAt(frame, 2), 1.0F);
    EXPECT_EQ(FloatAt(frame, 5), 4.0F);
    // The size is moved away from its default of 1.0, so the restart shows that only the first
    // start clears the levels.
    panel->Set({Cd::ME1, kGlobal1, 2}, 1, 0.5f);
    Restart();
    EXPECT_EQ(FloatAt(panel->Read<Bytes>({Cd::ME1, kGlobal1, 2}), 0), 0.5F);
}

}  // namespace
}  // namespace mixer

namespace mixer {
namespace {

TEST_F(TELevelTest, ViewsWorkedOutPastTheirLimitsStayWithinThemAndARestartKeepsTheGeometry)
{
    // At half size a target position at the limit lies twice as far out in the picture's own space.
    panel->Set({Cd::ME1, kGlobal1, 2}, 1, 0.5f);
    panel->Set({Cd::ME1, kGlobal1, kTarget3D}, 1, 1e6f);
    RunFields(2);
    // 1e6 / 0.5 would be 2e6, and the answer stops at 1e6.
    EXPECT_EQ(FloatAt(panel->Read<Bytes>({Cd::ME1, kGlobal1, 2}), 1), 1e6F);
    Restart();
    EXPECT_EQ(FloatAt(panel->Read<Bytes>({Cd::ME1, kGlobal1, 2}), 0), 0.5F);
    // The target is still at its limit. Worked back from the limited source position it would have
    // come out as 1e6 * 0.5 = 5e5.
    EXPECT_EQ(FloatAt(panel->Read<Bytes>({Cd::ME1, kGlobal1, kTarget3D}), 0), 1e6F);
}

}  // namespace
}  // namespace mixer
