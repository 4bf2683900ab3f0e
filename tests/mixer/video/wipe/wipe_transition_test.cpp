// Transitions as the clip-and-gain units see them.
#include "wipe_test.h"

#include "mixer/video/transition/state/transi_color_keywords.h"
#include "mixer/video/transition/state/transi_components.h"
#include "mixer/video/wipe/drivers/transition_wipe_driver.h"
#include "mixer/video/wipe/generator/wipe_wash.h"

namespace mixer {
namespace {

using test::OnBoard;
using Mode = CWipeWash::eMode;

// Each frame has two fields, so an automatic transition takes 16.
constexpr int kFrames = 8;
// The fader's whole travel is 0x8000.
constexpr int kHalfWay = 0x4000;
// The gain word for softness 0.005, a factor of 200.
constexpr int kHardEdge = 0xA640;

// Moves the transition by fader or automatically and reads back the wash units. Units 0 and 1 hold
// the two edges of the wipe, and unit 2 the wash that goes with them.
class WipeTransitionTest : public WipeTest
{
protected:
    struct Unit
    {
        Mode mode;
        int offset;
        int gain;

        bool operator==(const Unit&) const = default;
        friend void PrintTo(const Unit& unit, std::ostream* out)
        {
            *out << static_cast<int>(unit.mode) << ", " << unit.offset << ", " << unit.gain;
        }
    };

    static TLogWipe::WashUnit& Units() { return Registers().wash[TLogWipe::kTrans]; }
    static BFD_WIPE_WashControl Control(int unit) { return {OnBoard(Units().control[unit])}; }

    static Unit UnitNo(int unit)
    {
        return {static_cast<Mode>(Control(unit).mode.Get()), Signed(Units().offset[unit]),
                OnBoard(Units().gain[unit])};
    }

    template <typename... Values>
    void SetTransi(TransiKeyword keyword, const Values&... values)
    {
        // The three fields in the next line bring the change to the registers before the caller
        // reads them.
        panel->Set({Cd::ME1, BankCo::Transi, keyword}, values...);
        RunFields(3);
    }

    void MoveFaderTo(int position)
    {
        // Going back to 0 first makes each move start at the beginning of the travel, wherever the
        // fader stood before.
        SetTransi(TransiKeyword::Fader, I16(0));
        SetTransi(TransiKeyword::Fader, I16(position));
    }

    // The clip of each field in which the wipe is on the picture.
    std::vector<int> RunAuto()
    {
        std::vector<int> clips;
        panel->Event({Cd::ME1, BankCo::Transi, TransiKeyword::StartAuto}, 0);
        // The 16 fields of the transition and 8 to spare, so that its end falls within the loop.
        for (int field = 0; field < 2 * kFrames + 8; ++field) {
            RunFields(1);
            // A unit at a fixed level has no travelling clip: the wipe has not begun or is already
            // over.
            if (UnitNo(0).mode != Mode::FixedLevel) {
                clips.push_back(UnitNo(0).offset);
            }
        }
        return clips;
    }
};

TEST_F(WipeTransitionTest, TheClipOfEveryPatternTravelsFromLimitToLimit)
{
    SetTransi(TransiKeyword::TransitionType, 0, TransType::Wipe1);
    SetTransi(TransiKeyword::AutoTime, 0, test::U16(kFrames));
    int patterns = 0;
    for (int pattern = 1; pattern < 600; ++pattern) {
        const eWipeSolid shape = CWipeCommon::ConvertPatternNoToOrvane(pattern);
        // Unknown numbers convert to shape 0, which is also the proper shape of pattern 2, so that
        // pattern is let through by its number.
        if (shape == 0 && pattern != 2) {
            continue;
        }
        ++patterns;
        SCOPED_TRACE(pattern);
        Set(WipeKeyword::PatternNo, I16(pattern));
        // The limits come from the driver's own function, so this test judges only the travel
        // between them. For shape 0 the step is (8448 + 256) / 16 = 544, and the first clip is
        // expected at -256 + 544 = 288.
        const int start = CTransitionWipeDriver::LimitToLimitCalcs(false, true, shape, 0, 0, 0, 0, true);
        const int end = CTransitionWipeDriver::LimitToLimitCalcs(false, true, shape, 1, 0, 0, 0, true);
        const double step = (end - start) / (2.0 * kFrames);

        const std::vector<int> clips = RunAuto();
        // The loop below indexes 15 clips, so a shorter run has to stop the test here.
        ASSERT_GE(clips.size(), 2U * kFrames - 1);
        for (int field = 0; field < 2 * kFrames - 1; ++field) {
            EXPECT_NEAR(clips[field], start + step * (field + 1), 1 + step / 16) << "in field " << field;
        }
        EXPECT_EQ(UnitNo(0).mode, Mode::FixedLevel);
    }
    EXPECT_EQ(patterns, 59);
}

TEST_F(WipeTransitionTest, AMixWritesFixedLevels)
{
    MoveFaderTo(kHalfWay / 2);
    EXPECT_EQ(UnitNo(0).mode, Mode::FixedLevel);
    EXPECT_EQ(UnitNo(1).mode, Mode::FixedLevel);
    // Levels count in 1024ths: a quarter of the travel leaves 3/4 for one unit and 1/4 for the
    // other.
    EXPECT_EQ(Control(0).value, 768);
    EXPECT_EQ(Control(1).value, 256);
}

TEST_F(WipeTransitionTest, ABorderPartsTheEdgesAndCarriesItsWash)
{
    SetTransi(TransiKeyword::TransitionType, 0, TransType::Wipe1);
    SetTransi(TransiKeyword::ColorBorderWidth, I16(2047));
    MoveFaderTo(kHalfWay);
    // The width is set but the border is still off, so both edges stand together at 4096, the
    // middle of -256 to 8448.
    EXPECT_EQ(UnitNo(0), (Unit{Mode::Normal, 4096, kHardEdge}));
    EXPECT_EQ(UnitNo(1), (Unit{Mode::Inverted, 4096, kHardEdge}));
    EXPECT_EQ(UnitNo(2).offset, 8194);

    SetTransi(TransiKeyword::ColorBorderOn, 1);
    SetTransi(TransiKeyword::ColorBorderSoftnessOn, 1);
    SetTransi(TransiKeyword::ColorPatternSoftness, I16(4095));
    SetTransi(TransiKeyword::ColorSymmetrie, I16(2047));
    SetTransi(TransiKeyword::ColorWashFloat, ColorPattern::Wipe1);
    SetTransi(TransiKeyword::ColorWashOffset, I16(2047));
    // With the border on, each edge moves 2047 away from the middle. Full softness is a gain of
    // one, 0x3400, and the symmetry at its end gives all of it to one edge, while the other stays
    // hard.
    const Unit upper{Mode::Normal, 4096 + 2047, 0x3400};
    const Unit lower{Mode::Inverted, 4096 - 2047, kHardEdge};
    EXPECT_EQ(UnitNo(0), upper);
    EXPECT_EQ(UnitNo(1), lower);
    EXPECT_EQ(UnitNo(2).offset, lower.offset);

    // The direction swaps the two edges between the units. The wash stays with unit 1, so its
    // offset changes from the lower edge to the upper.
    SetTransi(TransiKeyword::ColorDirection, 1);
    EXPECT_EQ(UnitNo(0), lower);
    EXPECT_EQ(UnitNo(1), upper);
    EXPECT_EQ(UnitNo(2).offset, upper.offset);
}

TEST_F(WipeTransitionTest, TheSelectedWipeTurnsAndMovesWithTheAmount)
{
    const auto set = [this](WipeKeyword keyword, auto value) { panel->Set({kMeWipe2, keyword}, value); };
    set(WipeKeyword::PatternNo, kCircle);
    set(WipeKeyword::PositionOn, 1);
    set(WipeKeyword::PositionH, I16(1023));
    set(WipeKeyword::PositionCouple, 1);
    set(WipeKeyword::RotationMode, 2);
    set(WipeKeyword::RotationCouple, I16(512));
    SetTransi(TransiKeyword::TransitionType, 0, TransType::Wipe2);
    SetTransi(TransiKeyword::ColorPatternSource, ColorPattern::Wipe2);
    MoveFaderTo(kHalfWay);

    const TLogWipe::Rotation& pattern = Registers().wipeRotation;
    EXPECT_EQ(OnBoard(Units().select) & 0xFF, 0x11);
    // Half way through, the wipe has made half a turn, so A is -16384. The coupled position has
    // reached half of 16383, and the half turn makes its shift positive. Index 2 is a slot of the
    // second wipe; index 0 belongs to the first, which stays upright.
    EXPECT_EQ(Signed(pattern.rotCoeffA[2]), -16384);
    EXPECT_EQ(Signed(pattern.xOffsetC[2]), 8191);
    EXPECT_EQ(Signed(pattern.rotCoeffA[0]), 16384);
    // The coupled movement shows only in the registers; the position set by keyword is unchanged.
    EXPECT_EQ(State(kMeWipe2).positionH, 1023);
}

TEST_F(WipeTransitionTest, AClockTurnsItsHand)
{
    Set(WipeKeyword::PatternNo, I16(191));
    SetTransi(TransiKeyword::TransitionType, 0, TransType::Wipe1);
    // The hand turns with the fader: a quarter of the travel gives a quarter turn, with cosine 0
    // and sine 1, and three quarters give sine -1. The combination in the low two bits differs
    // between these two positions as well.
    const std::tuple<int, int, int, int> cases[] = {{0x2000, 0, 16384, 2}, {0x6000, 0, -16384, 3}};
    for (const auto& [fader, a, b, combination] : cases) {
        MoveFaderTo(fader);
        EXPECT_EQ(Signed(Registers().solid1.rotCoeffA[0]), a);
        EXPECT_EQ(Signed(Registers().solid1.rotCoeffB[0]), b);
        EXPECT_EQ(OnBoard(Registers().rwSolid1XYNamCtrl) & 3, combination);
    }
}

}  // namespace
}  // namespace mixer
