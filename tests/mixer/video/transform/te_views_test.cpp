/*
 * Checks how the transform levels of ME1 turn edits into working values and working values into
 * views. Edits arrive through the panel, or as a message built by hand. Under Locked the tests
 * then call fieldCalc with kFieldCalcBefore, which takes pending edits into the working record, or
 * put results into RefData and call it with kFieldCalcAfter, which derives the views from them.
 * The later tests set path parameters and read them back as raw bytes, one leading byte followed
 * by floats, to see how far an edit spreads.
 */
#include "mixer/core/objects/data_base.h"
#include "mixer/video/transform/channel/te_channel_vid_obj.h"
#include "mixer/video/transform/levels/te_common_vid_obj.h"
#include "mixer/video/transform/timelines/time/tl_run_state.h"
#include "support/mixer/frame_test.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace mixer {
namespace {

using TEViewTest = test::FrameTest;

constexpr std::uint8_t kGlobal1 = 0xB1;
constexpr std::uint8_t kChannel1 = 0xA1;
// The sine and cosine of an eighth of a turn. A quaternion holds half the angle, so two components
// of this size make a quarter turn.
constexpr float kHalfRoot2 = 0.70710677F;

CTECommonVidObj& Level(std::uint8_t co = kGlobal1)
{
    // The object must exist and be a CTECommonVidObj, because the pointer is dereferenced at once.
    return *CDataBase::GetInstance()->GetVideoObject({Cd::ME1, co}).TryAs<CTECommonVidObj>();
}

// The rotation matrix of a unit quaternion, as the calculation deposits it.
CMatrixF3x3 MatrixOf(const CVectorQuat& q)
{
    const float x = q[0];
    const float y = q[1];
    const float z = q[2];
    const float w = q[3];
    // Components run x, y, z, w, and the formula needs unit length: (0, 0, 1, 1) would give -2 at
    // (0, 1), where its unit form gives -1.
    return {{1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)},
            {2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)},
            {2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)}};
}

void ExpectNear(const CVectorF4& actual, const CVectorF4& expected)
{
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(actual[i], expected[i], 1e-5) << i;
    }
}

void ExpectNear(const CVectorF3& actual, const CVectorF3& expected)
{
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(actual[i], expected[i], 1e-5) << i;
    }
}

TEST_F(TEViewTest, AnEulerSettingTurnsTheRotationBeforeTheCalculation)
{
    // The indices 10, 11 and 12 are the three Euler angles. A positive quarter turn of them goes
    // about +y, -x and -z in that order, as the signs show.
    const std::pair<int, CVectorQuat> cases[] = {{10, {0, kHalfRoot2, 0, kHalfRoot2}},
                                                 {11, {-kHalfRoot2, 0, 0, kHalfRoot2}},
                                                 {12, {0, 0, -kHalfRoot2, kHalfRoot2}}};
    for (const auto& [index, rotation] : cases) {
        // This write and the three zeros below clear the way for the case, which would otherwise
        // inherit the quarter turn of the case before.
        panel->Set({Cd::ME1, kGlobal1, 16}, 1);
        panel->Set({Cd::ME1, kGlobal1, 3}, 10, 0.0f);
        panel->Set({Cd::ME1, kGlobal1, 3}, 11, 0.0f);
        panel->Set({Cd::ME1, kGlobal1, 3}, 12, 0.0f);
        panel->Set({Cd::ME1, kGlobal1, 3}, index, 0.25f);
        Locked([&rotation] {
            CTECommonVidObj& level = Level();
            // The panel edit only marks the Euler triple as changed. The call with
            // kFieldCalcBefore converts it to the working quaternion, clears the mark and raises
            // mRotateChanged in TransInfo.
            EXPECT_TRUE(level.rotateEulerIsChanged());
            level.fieldCalc(kFieldCalcBefore);
            EXPECT_FALSE(level.rotateEulerIsChanged());
            ExpectNear(ToQuat(level.StateRecord().mBasic.mRotate), rotation);
            EXPECT_TRUE(level.TransInfo().mRotateChanged);
        });
    }
}

TEST_F(TEViewTest, ANewRotationMatrixGivesTheSmallerEulerTriple)
{
    // A half turn about y combined with one about z is the same rotation as a single half turn
    // about x. So (0.5, 0, 0.5) comes back as (0, -0.5, 0), whose magnitudes add up to 0.5 instead
    // of 1.
    const std::pair<CVectorF3, CVectorF3> cases[] = {
        {{0.1F, 0.2F, 0.3F}, {0.1F, 0.2F, 0.3F}}, {{0.5F, 0, 0.5F}, {0, -0.5F, 0}}, {{0, 0, 0}, {0, 0, 0}}};
    for (const auto& [euler, expected] : cases) {
        for (int i = 0; i < 3; ++i) {
            panel->Set({Cd::ME1, kGlobal1, 3}, 10 + i, euler[i]);
        }
        Locked([&expected] {
            CTECommonVidObj& level = Level();
            level.fieldCalc(kFieldCalcBefore);
            // The test plays the part of the calculation here: it deposits the matrix of the
            // working quaternion and sets the flag that announces it. The call with
            // kFieldCalcAfter then derives the Euler triple and clears the flag.
            level.RefData().mRotateMatrix = MatrixOf(ToQuat(level.StateRecord().mBasic.mRotate));
            level.RefData().mRotateMatrixChanged = true;
            level.fieldCalc(kFieldCalcAfter);
            ExpectNear(level.RotateEuler(), expected);
            ExpectNear(ToVector(level.StateRecord().mRotateTarget), expected);
            EXPECT_FALSE(level.RefData().mRotateMatrixChanged);
        });
    }
}

TEST_F(TEViewTest, WithoutTurnsTheViewsAreTheWorkingLocate)
{
    // The views follow what the bank's calculation left: that of a level at its defaults.
    panel->Set({Cd::ME1, kGlobal1, 16}, std::uint8_t{1});
    RunFields(2);
    Locked([] {
        CTECommonVidObj& level = Level();
        CTEBasicDataPlusUserView& view = level.StateRecord();
        Store(view.mBasic.mLocate, CVectorF3(1, 2, 3));
        Store(view.mBasic.mLocateAxis, CVectorF3(0.5F, 0, 0));
        level.fieldCalc(kFieldCalcAfter);
        EXPECT_EQ(ToVector(view.mLocateTarget), CVectorF3(1, 2, 3));
        EXPECT_EQ(ToVector(view.mLocateSource), CVectorF3(1, 2, 3));
        EXPECT_EQ(ToVector(view.mLocateAxisSource), CVectorF3(0.5F, 0, 0));
        // The target view gives the axis point with the locate added: 0.5 + 1 in x, and 2 and 3
        // unchanged because the axis is 0 there. The source view gives the axis alone.
        EXPECT_EQ(ToVector(view.mLocateAxisTarget), CVectorF3(1.5F, 2, 3));
    });
    // Keyword 3 is the target view and keyword 2 the source view. Only x becomes 4; y stays at 2,
    // where the dropped edit would have made it 9.
    panel->Set({Cd::ME1, kGlobal1, 3}, 1, 4.0f);
    panel->Set({Cd::ME1, kGlobal1, 2}, 2, 9.0f);  // dropped: the target edit of the same field wins
    Locked([] {
        CTECommonVidObj& level = Level();
        level.fieldCalc(kFieldCalcBefore);
        EXPECT_EQ(ToVector(level.StateRecord().mBasic.mLocate), CVectorF3(4, 2, 3));
    });
}

TEST_F(TEViewTest, AQuarterTurnAboutTheAxisPointComesBackThroughTheLocateConversion)
{
    Locked([] {
        CTECommonVidObj& level = Level();
        CTEBasicDataPlusUserView& view = level.StateRecord();
        Store(view.mBasic.mLocate, CVectorF3(0, 0, 0));
        Store(view.mBasic.mLocateAxis, CVectorF3(1, 0, 0));
        // A quarter turn about z. The size is taken as 1, so the matrix with size is the same one,
        // and the inverse has to be made from it for the way back from view to working locate.
        level.RefData().mSpinRotateMatrix = CMatrixF3x3({0, -1, 0}, {1, 0, 0}, {0, 0, 1});
        level.RefData().mSpinRotateSizeMatrix = level.RefData().mSpinRotateMatrix;
        level.RefData().mSpinRotateSizeInverse.inverse(level.RefData().mSpinRotateSizeMatrix);
        level.fieldCalc(kFieldCalcAfter);
        const CVectorF3 target = ToVector(view.mLocateTarget);
        // The operator % is the dot product. Turning about (1, 0, 0) instead of the origin moves
        // the picture by the axis point minus its turned image, (1, 0, 0) - (0, 1, 0), of length
        // root 2. The opposite sense of turning gives the same length.
        EXPECT_NEAR(std::sqrt(target % target), std::sqrt(2.0F), 1e-6);
    });
    Locked([] {
        CTECommonVidObj& level = Level();
        const CVectorF3 target = ToVector(level.StateRecord().mLocateTarget);
        CVideoObjectMsg msg;
        msg.argumentClass = AC_ABSOLUTE;
        msg.keyword = 3;
        msg.bfd.actuate = true;
        // The first byte is the field index, 1 for x, and the float follows at offset 1. It is
        // copied in with memcpy because that offset is not aligned for a float.
        std::array<std::uint8_t, 5> data{1};
        const float x = target[0];
        std::memcpy(&data[1], &x, sizeof x);
        msg.data = ByteSpan(data);
        level.ParseMessage(msg);
        level.fieldCalc(kFieldCalcBefore);
        // The edit sends the view's own x back unchanged, so the conversion must land on the
        // locate it came from.
        ExpectNear(ToVector(level.StateRecord().mBasic.mLocate), CVectorF3(0, 0, 0));
    });
}

// The working size, locate, axis and rotation have no view entry of their own; the check of the target view
// holds them as the start-up's state check, a snapshot and a recalled record ask it.
TEST_F(TEViewTest, AWorkingGeometryThatIsNoNumberGoesBackToRest)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float size;
        CVectorF3 locate;
        CVectorF3 axis;
        CVectorQuat rotation;
        int verdict;
        float sizeAfter;
        CVectorF3 locateAfter;
    };
    const CVectorQuat turned(0, kHalfRoot2, 0, kHalfRoot2);
    // One bad number in the size, the locate or the axis takes the size and the locate back to
    // rest together. In the second case only the axis is infinite, yet the size 2 becomes 1 and
    // the locate (1, 2, 3) becomes 0. The last quaternion has a length of about 1.000001, which is
    // accepted.
    const Case cases[] = {
        {2, {nan, 2, 3}, {0, 0, 0}, turned, CHK_NOK, 1, {0, 0, 0}},
        {2, {1, 2, 3}, {0, inf, 0}, turned, CHK_NOK, 1, {0, 0, 0}},
        {nan, {1, 2, 3}, {0, 0, 0}, turned, CHK_NOK, 1, {0, 0, 0}},
        // Only the rotation goes, and the rest of the picture stays.
        {2, {1, 2, 3}, {0, 0, 0}, {nan, 0, 0, 1}, CHK_NOK, 2, {1, 2, 3}},
        // A locate far out and a rotation a rounding off its unit length are the picture's own.
        {2, {2.0e6F, 2, 3}, {0, 0, 0}, CVectorQuat(0, 0.7071075F, 0, 0.7071075F), CHK_OK, 2, {2.0e6F, 2, 3}},
    };
    for (const Case& c : cases) {
        Locked([&c] {
            CTEBasicData& basic = Level().StateRecord().mBasic;
            basic.mSize = c.size;
            Store(basic.mLocate, c.locate);
            Store(basic.mLocateAxis, c.axis);
            for (std::size_t i = 0; i < 4; ++i) {
                basic.mRotate[i] = c.rotation[static_cast<int>(i)];
            }
        });
        EXPECT_EQ(CheckKeyword(Level(), 3), c.verdict) << c.locate[0];
        Locked([&c] {
            const CTEBasicData& basic = Level().StateRecord().mBasic;
            EXPECT_EQ(basic.mSize.Get(), c.sizeAfter);
            EXPECT_EQ(ToVector(basic.mLocate), c.locateAfter);
            const CVectorQuat rotation = ToQuat(basic.mRotate);
            for (int i = 0; i < 4; ++i) {
                EXPECT_TRUE(std::isfinite(rotation[i])) << i;
            }
        });
    }
}

// An effect's snapshot with a locate and a rotation that are no numbers: the channel takes its default
// geometry as the snapshot arrives, and the answer of its target view holds numbers only.
TEST_F(TEViewTest, ASnapshotWhoseGeometryIsNoNumberLeavesTheViewsAnsweringNumbers)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Locked([nan] {
        CTEChannelWBDataAll bad;
        bad.mBasic.mSize = 2.0F;
        bad.mBasic.mLocate[0] = nan;
        bad.mBasic.mRotate = {nan, nan, nan, nan};
        CADTBuf holder;
        holder.setBuf(reinterpret_cast<std::uint8_t*>(&bad), sizeof bad);
        CTECommonVidObj& channel = Level(kChannel1);
        channel.KWParam(0).setVal(holder);
        // The size of 2 was a proper number, but it goes back to 1 along with the rest of the
        // geometry.
        EXPECT_EQ(channel.StateRecord().mBasic.mSize.Get(), 1.0F);
    });
    RunFields(2);
    const auto target = panel->Read<test::Bytes>({Cd::ME1, kChannel1, 3});
    // One leading byte and 18 floats, 73 bytes in all. The size is asserted first because the loop
    // reads at fixed offsets.
    ASSERT_EQ(target.size(), 1U + 18 * 4);
    for (std::size_t i = 0; i < 18; ++i) {
        float value = 0.0F;
        std::memcpy(&value, target.data() + 1 + 4 * i, sizeof value);
        // The values are 0 apart from 0.06 at index 14 and 1 at index 17. A NaN equals nothing, so
        // this comparison rejects it too.
        EXPECT_EQ(value, 0.0F + (i == 14 ? 0.06F : 0.0F) + (i == 17 ? 1.0F : 0.0F)) << i;
    }
}

TEST_F(TEViewTest, AnEditOfOnePathReachesEveryPathWhenAskedAndASpinGroupOnItsOwn)
{
    const auto tension = [this](int keyword) {
        return panel->Read<test::Bytes>({Cd::ME1, kChannel1, keyword});
    };
    const auto tensionOf = [&](int keyword) {
        const test::Bytes path = tension(keyword);
        float value = 0;
        std::memcpy(&value, path.data() + 1, sizeof value);
        return value;
    };
    // Field 1 is the tension of this path alone, so keyword 10 stays at 0. Field 17 is the tension
    // of the group 9, 10 and 11, and keyword 6 lies outside that group.
    panel->Set({Cd::ME1, kChannel1, 9}, 1, 3.0f);
    EXPECT_EQ(tensionOf(10), 0.0F);
    panel->Set({Cd::ME1, kChannel1, 9}, 17, 3.0f);
    EXPECT_EQ(tensionOf(10), 3.0F);
    EXPECT_EQ(tensionOf(11), 3.0F);
    EXPECT_EQ(tensionOf(6), 0.0F);

    // With 14 set, an edit of one path goes to the others as well: keyword 7 is edited and the
    // listed ones follow. Keyword 50 is not reached.
    panel->Set({Cd::ME1, kChannel1, 14}, 1);
    panel->Set({Cd::ME1, kChannel1, 7}, 1, -2.0f);
    for (const int keyword : {4, 5, 6, 8, 9, 10, 11, 12, 13, 48, 49}) {
        EXPECT_EQ(tensionOf(keyword), -2.0F) << keyword;
    }
    EXPECT_EQ(tensionOf(50), 0.0F);
}

TEST_F(TEViewTest, AnEditOfASpinGroupReachesTheGroupOnTheOtherLevelsOfTheGang)
{
    const auto tensionOf = [this](std::uint8_t co, int keyword) {
        const test::Bytes path = panel->Read<test::Bytes>({Cd::ME1, co, keyword});
        float value = 0;
        std::memcpy(&value, path.data() + 1, sizeof value);
        return value;
    };
    panel->Set({Cd::ME1, 0xA0, 38}, test::U16(0x3));  // channels 1 and 2 edited together
    RunFields(1);
    panel->Set({Cd::ME1, kGlobal1, 9}, 17, 3.0f);
    // Field 18 is the continuity of the group 6, 7 and 8. It is stored as the second float, hence
    // the offset 5 below: the leading byte and the four bytes of the tension.
    panel->Set({Cd::ME1, kChannel1, 6}, 18, 2.0f);
    // Adding to a std::uint8_t gives an int. The braces turn the constant sum back, so that the
    // list has a single element type.
    for (const std::uint8_t co : {kGlobal1, std::uint8_t{kGlobal1 + 1}, std::uint8_t{kGlobal1 + 3}}) {
        for (const int keyword : {9, 10, 11}) {
            EXPECT_EQ(tensionOf(co, keyword), 3.0F) << int{co} << " " << keyword;
        }
    }
    for (const std::uint8_t co : {kChannel1, std::uint8_t{kChannel1 + 1}}) {
        for (const int keyword : {6, 7, 8}) {
            float continuity = 0;
            const test::Bytes path = panel->Read<test::Bytes>({Cd::ME1, co, keyword});
            std::memcpy(&continuity, path.data() + 5, sizeof continuity);
            EXPECT_EQ(continuity, 2.0F) << int{co} << " " << keyword;
        }
    }
}

TEST_F(TEViewTest, AStepOfASpinGroupWithEveryPathAskedReachesEachPathOnce)
{
    const auto tensionOf = [this](std::uint8_t co, int keyword) {
        const test::Bytes path = panel->Read<test::Bytes>({Cd::ME1, co, keyword});
        float value = 0;
        std::memcpy(&value, path.data() + 1, sizeof value);
        return value;
    };
    for (const std::uint8_t co : {kGlobal1, kChannel1}) {
        panel->Set({Cd::ME1, co, 14}, 1);
        // Field 17, the tension of the whole spin group, one unit up.
        panel->Increment({Cd::ME1, co, 6}, 17, std::int16_t{1024});
        // Keyword 6 is reached both as a member of its group and as one of all paths. Applying the
        // step for both reasons would read 2.0. An absolute edit could not show this, since
        // setting a value twice looks like setting it once.
        for (int keyword = 4; keyword <= 13; ++keyword) {
            EXPECT_EQ(tensionOf(co, keyword), 1.0F) << int{co} << " " << keyword;
        }
    }
}

TEST_F(TEViewTest, ARunStateReportGoesToThePanelsWithTheDeviceStatus)
{
    Locked([] {
        // A run state as constructed will do: the check is that the report arrives and has the
        // full size, not what it says.
        CTLRunState state;
        CDataBase::GetInstance()
            ->GetVideoObject({Cd::ME1, kChannel1})
            .TryAs<CTEChannelVidObj>()
            ->setTLRunStateChange(state);
    });
    const std::optional<test::Message> status = panel->Await({Cd::ME1, kChannel1, 79});
    // Await may come back empty, so the test has to stop here before the message is dereferenced.
    ASSERT_TRUE(status);
    EXPECT_EQ(status->value.size(), TVtrCtlOperational::kVtrStateSize);
}

}  // namespace
}  // namespace mixer
