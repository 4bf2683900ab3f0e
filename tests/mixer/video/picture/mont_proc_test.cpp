/*
 * Exercises a pair of picture processors through the test panel: freeze and grab, coupling,
 * sources, the colour generator, and what memories and restarts do to their state. Commands go in
 * by keyword, and fields are run before a result that takes effect later, such as a source, a
 * dissolve or a tally lamp, is read. Some steps reach past the panel to the video object itself or
 * raise an event, and do so under Locked. The limiter of the colour generator belongs to the
 * application settings, so the tests set it there and expect no memory to change it.
 */
#include "mixer/video/picture/effects/mp_mont_proc.h"

#include "mixer/application/settings/app_settings_keywords.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/objects/source_numbers.h"
#include "mixer/recall/memories/memo_keywords.h"
#include "mixer/recall/memories/memo_state.h"
#include "mixer/recall/memories/object/memo.h"
#include "mixer/video/buses/bus_keywords.h"
#include "mixer/video/keyer/matte/color_block.h"
#include "mixer/video/tally/tally_keywords.h"
#include "mixer/video/tally/tally_table.h"
#include "mixer/video/tally/tally_walk.h"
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

// Names an output of ME1 as a source: co picks the part of the bank, keyword the output. For a
// keyer the tests below use 1 for the main output and 2 for the key that goes with it.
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
        // The freeze keyword is answered once per item, with the flag in byte 1. The order is
        // frame, field 1, field 2, so 0, 1, 0, ITEM_FIELD_1 means that field 1 is frozen and is
        // also the output.
        std::vector<int> values;
        for (const test::Bytes& answer : panel->ReadAll(First(Kw::Freeze))) {
            values.push_back(answer.at(1));
        }
        values.push_back(panel->Read(First(Kw::OutputMode)));
        return values;
    }

    _TVideoInputNumber SourceOf(_TCmdDestObj processor)
    {
        // A source can wait for its field, so a read straight after the command could still give
        // the old one.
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
    // The increment switches field 2 on. When field 1 is then released, the output mode stays at
    // field 1: a release does not choose another output.
    panel->Increment(First(Kw::Freeze), ITEM_FIELD_2, 1);
    panel->Set(First(Kw::Freeze), ITEM_FIELD_1, 0);
    EXPECT_THAT(Readout(), ElementsAre(0, 0, 1, ITEM_FIELD_1));

    // Unlike the freeze above, a grab does go from field to frame, and it clears the flag of field
    // 2.
    panel->Set(First(Kw::Grab), ITEM_FRAME);
    panel->Set(First(Kw::OutputMode), ITEM_FRAME);
    EXPECT_THAT(Readout(), ElementsAre(1, 0, 0, ITEM_FRAME));
    // From a frozen frame, a grab of field 2 clears the frame flag, sets the flags of both fields
    // and turns the output to field 2.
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
    // The cause has to be in place before Boot, since the start decides by it whether a freeze is
    // kept.
    os::sim::SetResetIdent(os::kResetWatchdog);
    Boot();
    EXPECT_THAT(Readout(), ElementsAre(1, 0, 0, ITEM_FRAME));

    // A power-up clears the freeze flags but not the settings: the output mode is still the frame,
    // and the palette still 700.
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
    // The position is set on the second processor before that one is coupled, so this also shows
    // the direction: the processor that gets the Coupled command passes its values to the other.
    panel->Set(Second(Kw::PositionV), I16(-40));
    panel->Set(Second(Kw::Coupled), 1);
    EXPECT_THAT(both(Kw::PositionV), ElementsAre(-40, -40));

    panel->Send(test::ArgClass::AbsoluteInterpolated, First(Kw::PositionH), I16(600));
    RunSeconds(1);
    EXPECT_THAT(both(Kw::PositionH), ElementsAre(600, 600));
    // StrobeLive is outside the coupling: the first processor takes the 9, the second reads 4095.
    panel->Set(First(Kw::StrobeLive), I16(9));
    EXPECT_THAT(both(Kw::StrobeLive), ElementsAre(9, 4095));

    // Both stored copies say that they are coupled and have their positions at 0. If the check of
    // a copy passed its values on to the live processors, PositionH would fall from 600 to 0. One
    // copy goes through each processor, so both directions are tried.
    _TMontProc stored{.coupled = 1};
    Locked([&] { FindObject<CVideoObject>(kMontProc1)->CheckExtra(WritableBytesOf(stored), true); });
    _TMontProc lastCoupled{.coupled = 1};
    Locked([&] { FindObject<CVideoObject>(kMontProc2)->CheckExtra(WritableBytesOf(lastCoupled), true); });
    EXPECT_THAT(both(Kw::PositionH), ElementsAre(600, 600)) << "a stored copy's check is its own";

    // Centring with 1 moves the horizontal position alone; -40 stays, on both processors.
    panel->Set(First(Kw::PositionCenter), 1);
    EXPECT_THAT(both(Kw::PositionH), ElementsAre(0, 0));
    EXPECT_THAT(both(Kw::PositionV), ElementsAre(-40, -40));
}

// Whichever is switched on last wins. The second half goes the other way round, so a fixed
// priority of one over the other would show.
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
    // A crossbar output has no key to go with it, and the second processor gets white instead.
    panel->Set(First(Kw::Source), OutputOfBank1(BankCo::Crossbar, 1));
    EXPECT_EQ(SourceOf(kMontProc2).input, kWhiteInput);
    // Output 1 of a keyer on the first processor brings output 2 of the same keyer to the second.
    panel->Set(First(Kw::SetExtAux), 1, OutputOfBank1(BankCo::Key1 + 1, 1));
    EXPECT_EQ(SourceOf(kMontProc2), OutputOfBank1(BankCo::Key1 + 1, 2));

    // An aux bus takes the bank's main link elsewhere; the key link stays.
    Locked([] { Trigger(SystemEvent::AuxCrosspointChanged, kAuxBusCd, 40, OutputOfBank1(BankCo::Key1, 1)); });
    EXPECT_EQ(SourceOf(kMontProc1), OutputOfBank1(BankCo::Key1, 1));
    EXPECT_EQ(SourceOf(kMontProc2), OutputOfBank1(BankCo::Key1 + 1, 2));

    // A plain input leaves the second processor on the key it had. SetExtAux with 0 as its first
    // argument takes no source at all, so input 6 arrives nowhere.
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
    // Three fields are an odd number, so the two commands meet different fields of the frame. The
    // one that meets the dominant field takes effect at once and the other has to wait, hence a
    // count of exactly 1.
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
    // With the limiter on at level 0 the chroma is cut and the colour counts as legal. With the
    // limiter off, further down, 4095 stays as it was sent and the colour is merely marked as
    // illegal.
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
    // The block contradicts the application in both limiter values, so either one would show if
    // the recall took it over. The floating value 2 asks for the store and has to come out as 1.
    const _TColorMatte block{.limit = 4095, .floating = 2, .limitOn = 1};
    // One byte short of a block: the save has to return 0, not a part of the size, and it reports
    // the error that is expected below.
    std::array<std::uint8_t, sizeof block - 1> tooSmall{};
    Locked([&] {
        EXPECT_EQ(processor.RecallPartOfObject(VID_OBJ_PART_COLGEN, colourPart, BytesOf(block)),
                  static_cast<int>(sizeof block));
        EXPECT_EQ(processor.SavePartOfObject(VID_OBJ_PART_COLGEN, colourPart, tooSmall), 0);
    });
    ExpectError("saved > 0");
    EXPECT_EQ(panel->Read(colour(ColorItem::Float)), 1);
    EXPECT_EQ(panel->Read<std::int16_t>(colour(ColorItem::Limit)), 0) << "the limiter is the application's";
    EXPECT_EQ(panel->Read(colour(ColorItem::LimitOn)), 0);
}

TEST_F(MontProcTest, TheStateShowsWhateverARecallHasBrought)
{
    // The recall brings 200 in as it is, so the printout must cope with a mode it has no name for:
    // it gives the number and a question mark. A latch mode of 7 has three bits set and is printed
    // as three names.
    const _TMontProc stored{.outputMode = 200, .latchMode = 7};
    CVideoObject& processor = *FindObject<CVideoObject>(kMontProc1);
    Locked([&] { processor.RecallExtraFrom(BytesOf(stored), 0, _TCmdDestObj{0x1E, 1}); });
    EXPECT_TRUE(processor.Recalled(0));
    const std::string text = Capture([&] { processor.OnShowState(); });
    EXPECT_THAT(text, testing::HasSubstr("  outputMode   =200 (?)\n"));
    EXPECT_THAT(text, testing::HasSubstr("  latchMode    =7 (horiz+vert+inv)\n"));
}

// A memory's dissolve moves every value of the processor to the register's, but the limiter stays with the
// application: its level and switch as they were before the dissolve, and the colours limited again.
TEST_F(MontProcTest, AMemorysDissolveLeavesTheLimiterOfTheApplication)
{
    constexpr _TCmdDestObj kAppMemo{CD_APP_MEMO, 0};
    const auto colour = [](ColorItem item) {
        return Target{kMontProc1, ColorKeyword(kFillColorKeywords, item).number};
    };
    const auto limiter = [&] {
        return std::array{int{panel->Read<std::int16_t>(colour(ColorItem::Limit))},
                          int{panel->Read(colour(ColorItem::LimitOn))}};
    };
    panel->Set({0x23, 0, AppSettingsKeyword::ColorLimit}, I16(0));
    panel->Set({0x23, 0, AppSettingsKeyword::ColLimitOn}, 1);
    panel->Set(First(Kw::Palette), I16(700));
    RunFields(2);
    // The memory holds limit 0, limiter on and palette 700. The application then goes to 1000 and
    // off, so any limiter value that comes from the memory can be told apart.
    panel->Event({kAppMemo, MemoKeyword::StoreSnapshot}, 6, kMontProc1.cd, 0xFF);
    RunFields(2);
    panel->Set({0x23, 0, AppSettingsKeyword::ColorLimit}, I16(1000));
    panel->Set({0x23, 0, AppSettingsKeyword::ColLimitOn}, 0);
    panel->Set(First(Kw::Palette), I16(100));
    panel->Set({kAppMemo, MemoKeyword::Select}, CMemo::MEMO_PRESET, 6);
    panel->Set({kAppMemo, MemoKeyword::AutoTime}, std::uint16_t{10});
    RunFields(2);
    // Drops what the panel has heard so far; the limit of 0 set at the beginning could otherwise
    // be taken for a step of the dissolve.
    panel->Forget();
    panel->Set({kAppMemo, MemoKeyword::Operation}, OP_MODE_AUTO);
    RunFields(5);
    // Hearing nothing about the limit is fine too; the loop rules out other values.
    for (const test::Message& heard : panel->Heard(colour(ColorItem::Limit))) {
        EXPECT_EQ(heard.As<std::int16_t>(), 1000) << "the panels hear no step of the register's limit";
    }
    EXPECT_THAT(limiter(), ElementsAre(1000, 0)) << "half-way";
    // What the application says during the dissolve is what stays.
    panel->Set({0x23, 0, AppSettingsKeyword::ColorLimit}, I16(300));
    RunFields(30);
    // The palette shows that the memory has really been applied. Without this, the limiter could
    // look right simply because no dissolve had taken place.
    ASSERT_EQ(panel->Read<std::int16_t>(First(Kw::Palette)), 700) << "the dissolve has ended";
    EXPECT_THAT(limiter(), ElementsAre(300, 0));
}

// The tally follows a processor on air to the source that a memory brings, by a cut or at a dissolve's end.
TEST_F(MontProcTest, TheTallyFollowsTheSourceThatAMemoryBrings)
{
    constexpr _TCmdDestObj kAppMemo{CD_APP_MEMO, 0};
    const auto isRed = [&](std::uint8_t input) {
        RunFields(5);
        const test::Bytes red = panel->Read<test::Bytes>({kTallyOverAll, TallyKeyword::TallyOut});
        // The lamps start at byte 1 of the answer: bit 10, for example, is bit 2 of byte 2. An
        // answer too short to hold the bit counts as not red.
        const int bit = TallyPlaces()[FindTallyPlace({Cd::Input, input}, kTallyWholeObject)].bit;
        return red.size() > static_cast<std::size_t>(1 + bit / 8) && (red[1 + bit / 8] >> bit % 8 & 1) != 0;
    };
    // The calculation runs in a task of its own: give it some fields to come round to the wanted lamps.
    const auto sources = [&](std::array<bool, 2> wanted) {
        std::array<bool, 2> lit{};
        // A pass runs ten fields, five for each lamp, so the wait is at most fifty. The last state
        // is returned, matching or not, so a failure shows which lamps were lit. Asking for two
        // dark lamps would end the loop before anything is read.
        for (int tries = 0; tries < 5 && lit != wanted; ++tries) {
            lit = {isRed(5), isRed(7)};
        }
        return lit;
    };
    // This input on the program of PP is what puts the first processor on air, so that the source
    // behind it turns red.
    panel->Set({Cd::PP, BankCo::Crossbar, CrossbarKeyword::Program},
               _TVideoInputNumber{static_cast<std::uint8_t>(IN_VIDEO_STORE + 1)});
    panel->Set(First(Kw::Source), _TVideoInputNumber{5});
    panel->Event({kAppMemo, MemoKeyword::StoreSnapshot}, 6, kMontProc1.cd, kMontProc1.co);
    RunFields(2);
    // The live source now differs from the stored one, so the recall has to move the red from 7
    // back to 5.
    panel->Set(First(Kw::Source), _TVideoInputNumber{7});
    ASSERT_THAT(sources({false, true}), ElementsAre(false, true));

    panel->Event({kAppMemo, MemoKeyword::RecallSnapshot}, 6, kMontProc1.cd, kMontProc1.co);
    EXPECT_THAT(sources({true, false}), ElementsAre(true, false)) << "a cut";

    panel->Set(First(Kw::Source), _TVideoInputNumber{7});
    panel->Set({kAppMemo, MemoKeyword::Select}, CMemo::MEMO_PRESET, 6);
    panel->Set({kAppMemo, MemoKeyword::AutoTime}, std::uint16_t{10});
    RunFields(2);
    // Input 5 was red after the cut. The lamp must have gone over to 7 first, or a stale one would
    // pass for the result of the dissolve.
    ASSERT_THAT(sources({false, true}), ElementsAre(false, true));
    panel->Set({kAppMemo, MemoKeyword::Operation}, OP_MODE_AUTO);
    RunFields(30);
    EXPECT_EQ(SourceOf(kMontProc1).input, 5);
    EXPECT_THAT(sources({true, false}), ElementsAre(true, false)) << "a dissolve";
}

}  // namespace
}  // namespace mixer
