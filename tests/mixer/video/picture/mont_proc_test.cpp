#include "mixer/video/picture/effects/mp_mont_proc.h"

#include "mixer/application/settings/app_settings_keywords.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/video/buses/bus_keywords.h"
#include "mixer/video/keyer/matte/color_block.h"
#include "platform/board/reset.h"
#include "platform/sim/controller.h"
#include "support/mixer/frame_test.h"

namespace mixer {
namespace {

using test::I16;
using test::Target;
using testing::ElementsAre;
using Kw = MontProcKeyword;

constexpr Target First(Kw keyword)
{
    return {kMontProc1, keyword};
}

constexpr Target Second(Kw keyword)
{
    return {kMontProc2, keyword};
}

constexpr _TVideoInputNumber OutputOfBank1(std::uint8_t co, std::uint8_t keyword)
{
    return {kExtendedInput, {Cd::ME1, co}, keyword};
}

class MontProcTest : public test::FrameTest
{
protected:
    // The three freeze flags, then the output mode.
    std::vector<int> Readout()
    {
        std::vector<int> values;
        for (const test::Bytes& answer : panel->ReadAll(First(Kw::Freeze))) {
            values.push_back(answer.at(1));
        }
        values.push_back(panel->Read(First(Kw::OutputMode)));
        return values;
    }

    _TVideoInputNumber SourceOf(_TCmdDestObj processor)
    {
        RunFields(2);
        return panel->Read<_TVideoInputNumber>({processor, Kw::Source});
    }
};

TEST_F(MontProcTest, FreezeAndGrabMoveThroughTheirTables)
{
    panel->Set(First(Kw::Freeze), ITEM_FIELD_1, 1);
    EXPECT_THAT(Readout(), ElementsAre(0, 1, 0, ITEM_FIELD_1));
    panel->Set(First(Kw::Freeze), ITEM_FRAME, 1);
    EXPECT_THAT(Readout(), ElementsAre(0, 1, 0, ITEM_FIELD_1)) << "only a grab goes from field to frame";
    panel->Increment(First(Kw::Freeze), ITEM_FIELD_2, 1);
    panel->Set(First(Kw::Freeze), ITEM_FIELD_1, 0);
    EXPECT_THAT(Readout(), ElementsAre(0, 0, 1, ITEM_FIELD_1));

    panel->Set(First(Kw::Grab), ITEM_FRAME);
    panel->Set(First(Kw::OutputMode), ITEM_FRAME);
    EXPECT_THAT(Readout(), ElementsAre(1, 0, 0, ITEM_FRAME));
    panel->Set(First(Kw::Grab), ITEM_FIELD_2);
    EXPECT_EQ(panel->Feedback(First(Kw::OutputMode)), ITEM_FIELD_2);
    EXPECT_THAT(Readout(), ElementsAre(0, 1, 1, ITEM_FIELD_2));
}

TEST_F(MontProcTest, AFreezeSurvivesAWatchdogResetButNotAPowerUp)
{
    panel->Set(First(Kw::Freeze), ITEM_FRAME, 1);
    panel->Set(First(Kw::Palette), I16(700));
    Shutdown();
    Reset();
    os::sim::SetResetIdent(os::kResetWatchdog);
    Boot();
    EXPECT_THAT(Readout(), ElementsAre(1, 0, 0, ITEM_FRAME));

    Restart(By::PowerCycle);
    EXPECT_THAT(Readout(), ElementsAre(0, 0, 0, ITEM_FRAME));
    EXPECT_EQ(panel->Read<std::int16_t>(First(Kw::Palette)), 700);
}

TEST_F(MontProcTest, CoupledProcessorsMoveTogetherAndARampOnlyOnce)
{
    const auto both = [this](Kw keyword) {
        return std::array{panel->Read<std::int16_t>(First(keyword)),
                          panel->Read<std::int16_t>(Second(keyword))};
    };
    panel->Set(Second(Kw::PositionV), I16(-40));
    panel->Set(Second(Kw::Coupled), 1);
    EXPECT_THAT(both(Kw::PositionV), ElementsAre(-40, -40));

    panel->Send(test::ArgClass::AbsoluteInterpolated, First(Kw::PositionH), I16(600));
    RunSeconds(1);
    EXPECT_THAT(both(Kw::PositionH), ElementsAre(600, 600));
    panel->Set(First(Kw::StrobeLive), I16(9));
    EXPECT_THAT(both(Kw::StrobeLive), ElementsAre(9, 4095));

    _TMontProc stored{.coupled = 1};
    Locked([&] { FindObject<CVideoObject>(kMontProc1)->CheckExtra(WritableBytesOf(stored), true); });
    _TMontProc lastCoupled{.coupled = 1};
    Locked([&] { FindObject<CVideoObject>(kMontProc2)->CheckExtra(WritableBytesOf(lastCoupled), true); });
    EXPECT_THAT(both(Kw::PositionH), ElementsAre(600, 600)) << "a stored copy's check is its own";

    panel->Set(First(Kw::PositionCenter), 1);
    EXPECT_THAT(both(Kw::PositionH), ElementsAre(0, 0));
    EXPECT_THAT(both(Kw::PositionV), ElementsAre(-40, -40));
}

TEST_F(MontProcTest, PositionAndLatchExcludeEachOther)
{
    panel->Set(First(Kw::PositionOn), 1);
    panel->Set(First(Kw::LatchOn), 1);
    EXPECT_EQ(panel->Feedback(First(Kw::PositionOn)), 0);
    panel->Set(First(Kw::PositionOn), 1);
    EXPECT_EQ(panel->Feedback(First(Kw::LatchOn)), 0);
}

TEST_F(MontProcTest, TheSecondProcessorTakesTheKeyOfTheFirst)
{
    panel->Set(First(Kw::Source), OutputOfBank1(BankCo::Crossbar, 1));
    EXPECT_EQ(SourceOf(kMontProc2).input, kWhiteInput);
    panel->Set(First(Kw::SetExtAux), 1, OutputOfBank1(BankCo::Key1 + 1, 1));
    EXPECT_EQ(SourceOf(kMontProc2), OutputOfBank1(BankCo::Key1 + 1, 2));

    // An aux bus takes the bank's main link elsewhere; the key link stays.
    Locked([] { Trigger(SystemEvent::AuxCrosspointChanged, kAuxBusCd, 40, OutputOfBank1(BankCo::Key1, 1)); });
    EXPECT_EQ(SourceOf(kMontProc1), OutputOfBank1(BankCo::Key1, 1));
    EXPECT_EQ(SourceOf(kMontProc2), OutputOfBank1(BankCo::Key1 + 1, 2));

    panel->Set(First(Kw::Source), _TVideoInputNumber{5});
    panel->Set(First(Kw::SetExtAux), 0, _TVideoInputNumber{6});
    EXPECT_EQ(SourceOf(kMontProc1).input, 5);
    EXPECT_EQ(SourceOf(kMontProc2), OutputOfBank1(BankCo::Key1 + 1, 2));
}

TEST_F(MontProcTest, ASourceWaitsForTheDominantField)
{
    panel->Set({0x23, 0, AppSettingsKeyword::FieldDominance}, 1);
    const CBusMaster& bus = *FindObject<CVideoObject>(kMontProc1)->GetBusMaster();
    int atOnce = 0;
    for (std::uint8_t input = 1; input <= 2; ++input) {
        panel->Set(First(Kw::Source), _TVideoInputNumber{input});
        atOnce += bus.GetVideoSource(0).input == input;
        RunFields(3);
        EXPECT_EQ(bus.GetVideoSource(0).input, input);
    }
    EXPECT_EQ(atOnce, 1);
}

TEST_F(MontProcTest, TheColourGeneratorFollowsTheLimiterOfTheApplication)
{
    const auto colour = [](ColorItem item) {
        return Target{kMontProc1, ColorKeyword(kFillColorKeywords, item).number};
    };
    const std::uint8_t colourPart = ColorKeyword(kFillColorKeywords, ColorItem::Float).number;
    panel->Set({0x23, 0, AppSettingsKeyword::ColorLimit}, I16(0));
    panel->Set({0x23, 0, AppSettingsKeyword::ColLimitOn}, 1);
    EXPECT_EQ(panel->Read(colour(ColorItem::LimitOn)), 1);
    panel->Set(colour(ColorItem::Hue2), I16(2047));
    panel->Set(colour(ColorItem::Chroma2), I16(4080));
    EXPECT_LT(panel->Feedback<std::int16_t>(colour(ColorItem::Chroma2)), 4080);
    EXPECT_EQ(panel->Feedback(colour(ColorItem::Illegal2)), MATTE_LEGAL);

    panel->Set({0x23, 0, AppSettingsKeyword::ColLimitOn}, 0);
    panel->Set(colour(ColorItem::Chroma1), I16(4095));
    EXPECT_EQ(panel->Feedback(colour(ColorItem::Illegal1)), MATTE_ILLEGAL);
    EXPECT_EQ(panel->Read<std::int16_t>(colour(ColorItem::Chroma1)), 4095);

    // A processor shows no store, so a recalled block that asks for one gets the wash.
    CVideoObject& processor = *FindObject<CVideoObject>(kMontProc1);
    const _TColorMatte block{.floating = 2};
    std::array<std::uint8_t, sizeof block - 1> tooSmall{};
    Locked([&] {
        EXPECT_EQ(processor.RecallPartOfObject(VID_OBJ_PART_COLGEN, colourPart, BytesOf(block)),
                  static_cast<int>(sizeof block));
        EXPECT_EQ(processor.SavePartOfObject(VID_OBJ_PART_COLGEN, colourPart, tooSmall), 0);
    });
    ExpectError("saved > 0");
    EXPECT_EQ(panel->Read(colour(ColorItem::Float)), 1);
}

TEST_F(MontProcTest, TheStateShowsWhateverARecallHasBrought)
{
    const _TMontProc stored{.outputMode = 200, .latchMode = 7};
    CVideoObject& processor = *FindObject<CVideoObject>(kMontProc1);
    Locked([&] { processor.RecallExtraFrom(BytesOf(stored), 0, _TCmdDestObj{0x1E, 1}); });
    EXPECT_TRUE(processor.Recalled(0));
    const std::string text = Capture([&] { processor.OnShowState(); });
    EXPECT_THAT(text, testing::HasSubstr("  outputMode   =200 (?)\n"));
    EXPECT_THAT(text, testing::HasSubstr("  latchMode    =7 (horiz+vert+inv)\n"));
}

}  // namespace
}  // namespace mixer
