/*
 * Checks how a transform channel stores, limits and answers its parameters, and how its per-field
 * calculation turns them into output values. Some tests act as a panel, with Set and Read on a
 * target of bank, channel and keyword; others work on the channel object itself inside Locked. A
 * Set names an entry counted from 1, while FloatAt counts from 0, so what goes in as entry 6 is
 * read back at index 5. Where a setting or a loaded record has to reach the channel, the test runs
 * fields before it looks at the result.
 */
#include "mixer/application/settings/app_settings_keywords.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/recall/memories/object/reset_memory.h"
#include "mixer/video/transform/channel/te_channel_vid_obj.h"
#include "support/mixer/frame_test.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace mixer {
namespace {

using TEChannelTest = test::FrameTest;
using test::Bytes;
using test::U32;

constexpr std::uint8_t kChannel1 = 0xA1;
// The third number is the keyword. For kDefaults, the value sent with it chooses what goes back: 1
// restores the crop among others, 14 the shadow offset.
constexpr test::Target kKeyerFrame{Cd::ME1, kChannel1, 41};
constexpr test::Target kDefaults{Cd::ME1, kChannel1, 16};
constexpr test::Target kFormat{kDefaultAppSettings, AppSettingsKeyword::Format16To9};

// Reads one float from a record answer, which has one byte ahead of its values: index 5 starts at
// byte 1 + 4 * 5 = 21. The size is not checked here, so the index must lie within the record that
// was read.
float FloatAt(const Bytes& answer, std::size_t index)
{
    float value = 0.0F;
    // Behind that single byte the floats are not aligned, so the bytes are copied out instead of
    // being read through a float pointer.
    std::memcpy(&value, answer.data() + 1 + 4 * index, sizeof value);
    return value;
}

// Right, left, top and bottom of the keyer frame's crop.
CVectorF4 Crop(test::TestPanel& panel)
{
    const Bytes frame = panel.Read<Bytes>(kKeyerFrame);
    return {FloatAt(frame, 5), FloatAt(frame, 6), FloatAt(frame, 7), FloatAt(frame, 8)};
}

// The result of TryAs is dereferenced at once, so the address must be that of a transform channel.
// Callers stay inside Locked for as long as they use the reference.
CTEChannelVidObj& Channel(std::uint8_t cd = Cd::ME1, std::uint8_t co = kChannel1)
{
    return *CDataBase::GetInstance()->GetVideoObject({cd, co}).TryAs<CTEChannelVidObj>();
}

TEST_F(TEChannelTest, DefaultsFollowTheBanksFormatAndHoldAfterARestart)
{
    panel->Set(kKeyerFrame, 6, 2.0f);
    panel->Set(kDefaults, 1);
    // The edge set to 2 is back at 4, and the four edges are the 4:3 defaults.
    EXPECT_EQ(Crop(*panel), CVectorF4(4, -4, 3, -3));

    panel->Set(kFormat, 1);
    RunFields(2);
    EXPECT_EQ(Crop(*panel), CVectorF4(16, -16, 9, -9));
    // 10 lies outside the 4:3 crop and inside the 16:9 one, so the defaults that follow have to
    // bring the edge to 16 and not to 4.
    panel->Set(kKeyerFrame, 6, 10.0f);
    panel->Set(kDefaults, 1);
    EXPECT_EQ(Crop(*panel), CVectorF4(16, -16, 9, -9));

    // 15 is the default of neither format; a restart that put defaults over the stored crop would
    // show as 16 or 4.
    panel->Set(kKeyerFrame, 6, 15.0f);
    Restart();
    EXPECT_EQ(Crop(*panel), CVectorF4(15, -16, 9, -9));
    // The limits are the 16:9 ones, not those of 4:3.
    panel->Set(kKeyerFrame, 7, -12.0f);
    // Under the 4:3 limits the left edge could not pass -4, so -12 comes through only if the
    // restarted channel knows its format.
    EXPECT_EQ(Crop(*panel)[1], -12.0F);
    panel->Set(kDefaults, 1);
    EXPECT_EQ(Crop(*panel), CVectorF4(16, -16, 9, -9));
    EXPECT_EQ(FloatAt(panel->Read<Bytes>({Cd::ME1, kChannel1, 3}), 14), vIZAspect16x9PerspectiveZDefault);
}

TEST_F(TEChannelTest, TheKeyerFrameClampsToTheProductionCropAndAnswersWhole)
{
    panel->Set(kKeyerFrame, 6, 5.0f);
    EXPECT_EQ(Crop(*panel)[0],
              panel->Read<float>({kDefaultAppSettings, AppSettingsKeyword::ProductionCrop4To3Right}));
    panel->Set(kKeyerFrame, 14, 1.0f);
    // The read names entry 2 but the answer is the whole record, and its leading byte is 0 instead
    // of the entry asked for.
    const Bytes frame = panel->Read<Bytes>(kKeyerFrame, 2);
    ASSERT_EQ(frame.size(), 1 + sizeof(CTEKeyerFrameParams));
    EXPECT_EQ(frame[0], 0);

    panel->Set({kDefaultAppSettings, AppSettingsKeyword::ProductionCrop4To3Right}, 3.5F);
    RunFields(2);
    // The same 5.0 now stops at 3.5: the limit follows the setting and is no constant of the
    // channel.
    panel->Set(kKeyerFrame, 6, 5.0f);
    EXPECT_EQ(Crop(*panel)[0], 3.5F);
}

TEST_F(TEChannelTest, KeywordZeroAnswersTheWholeRecordInOneMessage)
{
    const Bytes image = panel->Read<Bytes>({Cd::ME1, kChannel1, 0});
    // Keyword 0 answers in another layout than the single records: a 4-byte length, which does not
    // count itself, and then the state.
    ASSERT_EQ(image.size(), 4 + sizeof(TTEChannelState));
    std::uint32_t length = 0;
    std::memcpy(&length, image.data(), sizeof length);
    EXPECT_EQ(length, sizeof(TTEChannelState));
}

TEST_F(TEChannelTest, AllDefaultsKeepTheSourcesAndKeys)
{
    panel->Set({Cd::ME1, kChannel1, 39}, U32(7));
    panel->Set({Cd::ME1, kChannel1, 44}, 1);
    panel->Set(kDefaults, 1);
    // Keyword 39 keeps its 7 through the defaults, whereas keyword 44 falls from 1 back to 0.
    EXPECT_EQ(panel->Read<std::uint32_t>({Cd::ME1, kChannel1, 39}), 7U);
    EXPECT_EQ(panel->Read<std::int32_t>({Cd::ME1, kChannel1, 44}), 0);
    EXPECT_EQ(panel->Read<std::int32_t>({Cd::ME1, kChannel1, 165}), 1);
}

TEST_F(TEChannelTest, AReadOfTheDefaultsKeywordChangesNothingOnAChannel)
{
    panel->Set({Cd::ME1, kChannel1, 54}, 1, 2.0f);  // shadow offset x
    // Shows first that a set of this keyword does move the offset, from 2.0 to 0.5; without that,
    // the unchanged value after the read would prove nothing.
    panel->Set(kDefaults, 14);
    EXPECT_EQ(FloatAt(panel->Read<Bytes>({Cd::ME1, kChannel1, 54}), 0), 0.5F);
    panel->Set({Cd::ME1, kChannel1, 54}, 1, 2.0f);
    panel->ReadAll(kDefaults);
    // Gives an effect that comes only with the next fields the time to show.
    RunFields(2);
    EXPECT_EQ(FloatAt(panel->Read<Bytes>({Cd::ME1, kChannel1, 54}), 0), 2.0F);
}

TEST_F(TEChannelTest, ValuesThatAreNoNumbersAreRefused)
{
    panel->Set({Cd::ME1, kChannel1, 54}, 1, 2.0f);
    for (const float bad :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        panel->Set({Cd::ME1, kChannel1, 54}, 1, bad);
        panel->Set({Cd::ME1, kChannel1, 111}, bad);
    }
    // The value from before the loop stands. Infinity is refused like NaN and not clamped, as a
    // clamp would have left the upper limit here.
    EXPECT_EQ(FloatAt(panel->Read<Bytes>({Cd::ME1, kChannel1, 54}), 0), 2.0F);
    EXPECT_EQ(panel->Read<float>({Cd::ME1, kChannel1, 111}), 0.0F);
}

TEST_F(TEChannelTest, AChannelListsItsBindingsInTheirStoredOrder)
{
    Locked([] {
        CTEChannelVidObj& channel = Channel();
        CTLDataID id;
        eTLBindDataType type{};
        CKWParam* value = nullptr;
        CKWParam* path = nullptr;
        std::vector<std::pair<int, CKWParam*>> records;
        // The first binding comes without a path, so its record gets a null one.
        channel.getFirstBinding(id, type, value);
        records.emplace_back(id.getKW(), nullptr);
        int last = 0;
        // Each call takes the index that the last one returned, and a negative result ends the
        // list.
        while ((last = channel.getNextBinding(id, type, static_cast<std::int16_t>(last), value, path)) >= 0) {
            records.emplace_back(id.getKW(), path);
        }
        // Leaves the lambda if the count is off, before the fixed indices below, up to 142, are
        // used on a shorter list.
        ASSERT_EQ(records.size(), 144U);
        EXPECT_EQ(records[17].first, 44);
        EXPECT_EQ(records[74].first, 52);
        EXPECT_EQ(records[142].first, 164);
        EXPECT_EQ(records[23].second, records[22].second);
        EXPECT_EQ(channel.getBindIndexForFileLoad(143), 143);
        // The indices run from 0 to 143. The first one past the end gives -2, and -2 itself passes
        // through as -2.
        EXPECT_EQ(channel.getBindIndexForFileLoad(144), -2);
        EXPECT_EQ(channel.getBindIndexForFileLoad(-2), -2);
    });
}

TEST_F(TEChannelTest, ASnapshotFromAFileIsCheckedAsItArrives)
{
    Locked([] {
        CTEChannelVidObj& channel = Channel();
        CTEChannelWBDataAll bad;
        bad.mAdvanced.mORMatteMode = 4;
        bad.mKeyer.mFrameParams.mAspectX = 99.0F;
        bad.mBasic.mLocatePath.mPathType = 9;
        CADTBuf holder;
        holder.setBuf(reinterpret_cast<std::uint8_t*>(&bad), sizeof bad);
        // Setting keyword 0 loads the whole record at once, so the check has to cover every part
        // of it: matte mode 4 becomes 2, aspect 99 becomes 12.34 and path type 9 becomes 2.
        channel.KWParam(0).setVal(holder);
        const TTEChannelState& state = channel.ChannelRecord();
        EXPECT_EQ(state.advanced.mORMatteMode, 2);
        EXPECT_EQ(state.keyer.mFrameParams.mAspectX.Get(), 12.34F);
        EXPECT_EQ(state.view.mBasic.mLocatePath.mPathType, 2);
    });
}

// A snapshot with a crop edge that is no number: the check returns it to the format's default, the fields run
// on and the calculation gets finite edges.
TEST_F(TEChannelTest, ASnapshotCropEdgeThatIsNoNumberIsBroughtToRestAndTheFieldsRunOn)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Locked([nan] {
        CTEChannelWBDataAll bad;
        // The edges stand as right, left, top, bottom, so only the left one is bad, and only it
        // has to change, to -4.
        bad.mKeyer.mFrameParams.mCropPos = {4.0F, nan, 3.0F, -3.0F};
        CADTBuf holder;
        holder.setBuf(reinterpret_cast<std::uint8_t*>(&bad), sizeof bad);
        Channel().KWParam(0).setVal(holder);
    });
    RunFields(2);
    EXPECT_EQ(Crop(*panel), CVectorF4(4, -4, 3, -3));
    Locked([] {
        // The calculated crop is held apart from the record, so a sound record alone does not show
        // that the calculation got finite edges.
        const CCrop& crop = Channel().Frills().mCrop;
        for (const float edge : {crop.mTop, crop.mBottom, crop.mLeft, crop.mRight}) {
            EXPECT_TRUE(std::isfinite(edge));
        }
    });
}

TEST_F(TEChannelTest, FrillsFollowTheRecords)
{
    Locked([] {
        CTEChannelVidObj& channel = Channel();
        CTEAdvancedKeyerData& a = channel.ChannelRecord().advanced;
        // The direction counts in turns: 1.125 turns are 405 degrees, which wrap to 45.
        a.mORTrailWindDirectionSpeed[0] = 1.125F;
        a.mORDecayStarDecayBlur[0] = 0.5F;
        a.mORDecayStarDecayBlur[1] = 0.5F;
        a.mWarpMode = 7;
        a.mORMatteMode = 2;
        a.mORMatteHueSatBrightSpeed = {10.0F, 1.0F, 1.0F, 3.0F};
        channel.ChannelRecord().keyer.mFrameParams.mAspectRatio = 0.0F;
        channel.fieldCalc(kFieldCalcBefore);
        // A reference to the live values: the checks after the second fieldCalc see its results
        // without fetching them again.
        const CTEFrills& f = channel.Frills();
        EXPECT_EQ(f.mOutputRecur.mWindDirection, 45.0F);
        // The decays are not linear: 0.5 gives 0.25, its square, and for the star decay 0.0625,
        // its fourth power.
        EXPECT_EQ(f.mOutputRecur.mDecay, 0.25F);
        EXPECT_EQ(f.mOutputRecur.mStarDecay, 0.0625F);
        EXPECT_EQ(f.mWarps.mWarpMode, kWarpOff);
        // The calculation also corrects the record it reads from: the unknown warp mode 7 is
        // stored back as 0, and the aspect ratio 0 as 0.01.
        EXPECT_EQ(a.mWarpMode, 0);
        EXPECT_EQ(channel.ChannelRecord().keyer.mFrameParams.mAspectRatio.Get(), 0.01F);
        // A change to the rainbow starts it at the hue for one field, then runs it at the speed.
        EXPECT_EQ(f.mOutputRecur.mMatteMode, 4);
        EXPECT_EQ(f.mOutputRecur.mMatte.mHue, 10.0F);
        channel.fieldCalc(kFieldCalcBefore);
        EXPECT_EQ(f.mOutputRecur.mMatteMode, 2);
        // In this mode the hue slot carries the speed, the fourth matte value, and no longer the
        // hue of 10.
        EXPECT_EQ(f.mOutputRecur.mMatte.mHue, 3.0F);
    });
}

TEST_F(TEChannelTest, AStoredMatteModeOfFourIsReportedOncePerChange)
{
    Locked([] {
        CTEChannelVidObj& channel = Channel();
        // Written straight into the record, past the check that turns a 4 arriving by keyword 0
        // into 2.
        channel.ChannelRecord().advanced.mORMatteMode = 4;
        for (int field = 0; field < 5; ++field) {
            channel.fieldCalc(kFieldCalcBefore);
        }
    });
    int reports = 0;
    for (const std::string& entry : TakeErrors()) {
        reports += entry.find("Illegal startRainbowFill") != std::string::npos ? 1 : 0;
    }
    // All five calculations meet the same 4, but only the first finds it changed.
    EXPECT_EQ(reports, 1);
}

TEST_F(TEChannelTest, TheDeviceKeywordsGoToTheDevicePart)
{
    const Bytes state = panel->Read<Bytes>({Cd::ME1, kChannel1, 79});
    EXPECT_EQ(state.size(), TVtrCtlOperational::kVtrStateSize);
}

}  // namespace
}  // namespace mixer

namespace mixer {
namespace {

TEST_F(TEChannelTest, ALightTakesOneValueAndAnswersItsWholeRecord)
{
    const test::Target light2{Cd::ME1, kChannel1, 153};
    panel->Set(light2, 12, 90.0f);  // the hue of the light's colour
    panel->Set(light2, 1, 7);       // the type: at most 3
    const Bytes record = panel->Read<Bytes>(light2, 12);
    ASSERT_EQ(record.size(), 1 + sizeof(CTELightParams));
    // The type is the first byte of the record, behind the leading byte; 7 was cut to 3.
    EXPECT_EQ(record[1], 3);
    float hue = 0.0F;
    std::memcpy(&hue, record.data() + 1 + offsetof(CTELightParams, mLightColor), sizeof hue);
    EXPECT_EQ(hue, 90.0F);
    panel->Set(light2, 20, 1.0f);  // no such entry
    // Asked for with another entry number, the answer is the same byte for byte, so the refused
    // entry 20 touched no part of the record.
    EXPECT_EQ(panel->Read<Bytes>(light2, 1), record);
}

}  // namespace
}  // namespace mixer

namespace mixer {
namespace {

TEST_F(TEChannelTest, AResetOfTheBankBringsItsTransformLevelsBackToTheirDefaults)
{
    panel->Set(kKeyerFrame, 6, 2.0f);
    panel->Set({Cd::ME1, 0xB1, 3}, 7, 0.25f);
    bool reset = false;
    // The result is carried out of the lambda because an ASSERT inside it would leave only the
    // lambda and not the test.
    Locked([&reset] { reset = CResetMemory().Reset(EResetType::Factory, Cd::ME1, 0); });
    ASSERT_TRUE(reset);
    RunFields(2);
    EXPECT_EQ(Crop(*panel)[0], 4.0F);
    EXPECT_EQ(FloatAt(panel->Read<Bytes>({Cd::ME1, 0xB1, 3}), 6), 0.0F);
}

}  // namespace
}  // namespace mixer

namespace mixer {
namespace {

TEST_F(TEChannelTest, AGangSharesEveryEditButTheChannelsPriority)
{
    constexpr std::uint8_t kChannel2 = kChannel1 + 1;
    constexpr std::uint8_t kChannel3 = kChannel1 + 2;
    // One bit per channel, the lowest for channel 1; channel 3 stays outside and shows that an
    // edit goes no further than the gang.
    panel->Set({Cd::ME1, 0xA0, 38}, test::U16(0x3));  // channels 1 and 2 edited together
    RunFields(1);
    panel->Set({Cd::ME1, kChannel1, 45}, test::U16(2));
    panel->Set({Cd::ME1, kChannel1, 44}, 1);
    panel->Set({Cd::ME1, kChannel1, 41}, 1, 0.5f);  // skew x
    EXPECT_EQ(panel->Read<std::uint16_t>({Cd::ME1, kChannel1, 45}), 2);
    // Keyword 45 is the exception: channel 2 keeps its 0 although the gang is in force.
    EXPECT_EQ(panel->Read<std::uint16_t>({Cd::ME1, kChannel2, 45}), 0);
    for (const std::uint8_t co : {kChannel1, kChannel2, kChannel3}) {
        const bool ganged = co != kChannel3;
        EXPECT_EQ(panel->Read<std::int32_t>({Cd::ME1, co, 44}), ganged ? 1 : 0) << int{co};
        EXPECT_EQ(FloatAt(panel->Read<Bytes>({Cd::ME1, co, 41}), 0), ganged ? 0.5F : 0.0F) << int{co};
    }
}

}  // namespace
}  // namespace mixer

namespace mixer {
namespace {

TEST_F(TEChannelTest, AChangeTo16To9ScalesThePageTurnAndTheShadowCropAndTakesItsPerspective)
{
    const test::Target page{Cd::ME1, kChannel1, 93};
    const test::Target shadowCrop{Cd::ME1, kChannel1, 55};
    panel->Set(page, 1, 2.0f);  // the radius
    panel->Set(kFormat, 1);
    RunFields(2);
    const Bytes turned = panel->Read<Bytes>(page);
    // The radius grows by 4, as the right crop edge does from 4 to 16: 2.0 becomes 8.0.
    EXPECT_EQ(FloatAt(turned, 0), 8.0F);
    EXPECT_FLOAT_EQ(FloatAt(turned, 1), 0.4F);
    EXPECT_EQ(FloatAt(turned, 2), 0.0F);
    const Bytes crop = panel->Read<Bytes>(shadowCrop);
    EXPECT_EQ(CVectorF4(FloatAt(crop, 0), FloatAt(crop, 1), FloatAt(crop, 2), FloatAt(crop, 3)),
              CVectorF4(16, -16, 9, -9));
    // Here the change of format alone brings the perspective, with no defaults asked for.
    EXPECT_EQ(FloatAt(panel->Read<Bytes>({Cd::ME1, kChannel1, 3}), 14), vIZAspect16x9PerspectiveZDefault);
    // In 16:9 the radius runs from 0.5 to 32.
    panel->Set(page, 1, 0.1f);
    EXPECT_EQ(FloatAt(panel->Read<Bytes>(page), 0), 0.5F);
}

// The channels take a hue of a full turn; a shadow that is switched off passes its hue on as it stands, and a
// page's back always does. The keyers take it for hue 0 instead of complaining every field.
TEST_F(TEChannelTest, AHueOfAFullTurnIsTakenQuietlyInEveryField)
{
    constexpr test::Target kShadowOn{Cd::ME1, kChannel1, 52};
    constexpr test::Target kShadowColour{Cd::ME1, kChannel1, 57};
    constexpr test::Target kWarpMode{Cd::ME1, kChannel1, 86};
    constexpr test::Target kPageBack{Cd::ME1, kChannel1, 94};
    panel->Set(kShadowOn, std::uint8_t{1});
    panel->Set(kShadowColour, 1, 360.0f);
    panel->Set(kPageBack, 1, 360.0f);
    RunFields(2);
    panel->Set(kShadowOn, std::uint8_t{0});
    panel->Set(kWarpMode, std::uint8_t{1});
    // Drops what was printed so far, so that the search below sees the output of the next ten
    // fields only.
    TakeConsole();
    RunFields(10);
    // The stored hue is still 360 and was not wrapped to 0; taking it for 0 is left to the keyers.
    EXPECT_EQ(FloatAt(panel->Read<Bytes>(kShadowColour), 0), 360.0F);
    EXPECT_EQ(TakeConsole().find("Something wrong with the colors."), std::string::npos);
}

}  // namespace
}  // namespace mixer
