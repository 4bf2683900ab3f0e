/*
 * Drives the colour background generators from the panel, from recalled records and from memories,
 * and checks the answers, the board's registers and the tally. A colour set by keyword passes the
 * limiter, whose level and switch are application settings, before it reaches the registers.
 * Recalls and dissolves bring colours but must leave the limiter as it is. A generator can also
 * show a store, and then the source in that store matters to the tally. The register checks need
 * some fields to run first, as the board follows at a refresh.
 */
#include "mixer/video/picture/background/color_background.h"

#include "mixer/application/settings/app_settings_keywords.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/objects/source_numbers.h"
#include "mixer/recall/memories/memo_keywords.h"
#include "mixer/recall/memories/memo_state.h"
#include "mixer/recall/memories/object/memo.h"
#include "mixer/video/buses/bus_keywords.h"
#include "mixer/video/keyer/key_state.h"
#include "mixer/video/tally/tally_keywords.h"
#include "mixer/video/tally/tally_table.h"
#include "mixer/video/tally/tally_walk.h"
#include "support/mixer/frame_test.h"
#include "support/mixer/registers.h"

namespace mixer {
namespace {

using test::I16;
using test::Target;
using testing::ElementsAre;
using enum ColorItem;

// The floating setting by which a generator shows its store.
constexpr std::uint8_t kFloatStore = 2;

// Objects count from 1 and registers from 0, so this generator's registers are logBgd[1].
constexpr _TCmdDestObj kSecond{kColorBackgroundCd, 2};
constexpr _TCmdDestObj kApplication{0x23, 0};

constexpr Target Item(ColorItem item, _TCmdDestObj generator = kSecond)
{
    return {generator, ColorKeyword(kFillColorKeywords, item).number};
}

class ColorBackgroundTest : public test::FrameTest
{
protected:
    // The level goes in before the switch, so a limiter being turned on finds its new level in
    // place.
    void SetLimiter(bool on, int level)
    {
        panel->Set({kApplication, AppSettingsKeyword::ColorLimit}, I16(level));
        panel->Set({kApplication, AppSettingsKeyword::ColLimitOn}, on);
    }

    int Read(ColorItem item, _TCmdDestObj generator = kSecond)
    {
        return panel->Read<std::int16_t>(Item(item, generator));
    }

    // Y, Cr and Cb of a register set of the second generator, as the board has them.
    static std::array<int, 3> OnBoard(int set)
    {
        // The values are signed, hence the casts: a Cb of -351 would otherwise read as 65185.
        RunFields(2);
        const TLogMatte::Color& color = test::Map().logBgd[1].matte[set];
        return {I16(test::OnBoard(color.y)), I16(test::OnBoard(color.cr)), I16(test::OnBoard(color.cb))};
    }
};

TEST_F(ColorBackgroundTest, AColourIsLimitedToLegalValuesAndReachesTheBoard)
{
    SetLimiter(true, 0);
    panel->Set(Item(Hue2), I16(2047));
    // Too much chroma for this hue changes both values: the chroma comes back as 2688, and the
    // luminance, which nobody set here, as 2720.
    panel->Set(Item(Chroma2), I16(4080));
    EXPECT_EQ(panel->Feedback<std::int16_t>(Item(Chroma2)), 2688);
    EXPECT_EQ(panel->Feedback<std::int16_t>(Item(Lum2)), 2720);
    EXPECT_EQ(panel->Feedback(Item(Illegal2)), MATTE_LEGAL);
    EXPECT_THAT(OnBoard(1), ElementsAre(614, 0, -351));

    // The first set holds the difference between the colours.
    panel->Set(Item(Chroma1), I16(0));
    panel->Set(Item(Lum1), I16(4095));
    // White less the second colour: 876 - 614 = 262 for Y, and 0 - -351 = 351 for Cb.
    EXPECT_THAT(OnBoard(0), ElementsAre(876 - 614, 0, 351));
    Restart();
    EXPECT_THAT(OnBoard(1), ElementsAre(614, 0, -351));
}

TEST_F(ColorBackgroundTest, WithTheLimiterOffAnIllegalColourIsOnlyReported)
{
    SetLimiter(false, 0);
    panel->Set(Item(Chroma1), I16(4095));
    EXPECT_EQ(panel->Feedback(Item(Illegal1)), MATTE_ILLEGAL);
    EXPECT_EQ(Read(Chroma1), 4095);

    // Turning the limiter on corrects the colour already there, without a new colour keyword.
    SetLimiter(true, 0);
    EXPECT_LT(panel->Feedback<std::int16_t>(Item(Chroma1)), 3000);
    EXPECT_EQ(panel->Feedback(Item(Illegal1)), MATTE_LEGAL);
}

TEST_F(ColorBackgroundTest, SuperBlackOutlastsTheLimiter)
{
    panel->Set(Item(Illegal2), MATTE_SUPER_BLACK);
    EXPECT_EQ(panel->Feedback<std::int16_t>(Item(Lum2)), 0);
    // Both steps would work the colour out anew, and the luminance of 0 would then give ordinary
    // black. Y stays at -60 instead, which with the offset of 64 is 4, the lowest code that 10-bit
    // video may use.
    SetLimiter(true, 100);
    panel->Set(Item(Hue2), I16(5));
    EXPECT_THAT(OnBoard(1), ElementsAre(-60, 0, 0));
}

TEST_F(ColorBackgroundTest, TheWashIsDrivenFromTheStart)
{
    const TLogMatte& registers = test::Map().logBgd[1];
    const auto ramp = [&] {
        return std::array{*registers.hInc, *registers.vInc, *registers.vStartLo, *registers.vStartHi};
    };
    EXPECT_THAT((std::array{Read(Hue1), Read(Hue2), Read(Angle)}), ElementsAre(256, 768, -512));
    // No wash keyword has been sent yet, so this step comes from the start itself.
    EXPECT_EQ(*registers.hInc, -270);

    panel->Set(Item(Float), 0);
    // With both increments at 0 the ramp stands still, and the whole picture has the start value,
    // 3 * 4096 + 0xFF0 = 16368.
    EXPECT_THAT(ramp(), ElementsAre(0, 0, 0xFF0, 3));
    panel->Set(Item(Float), 3);
    EXPECT_THAT(ramp(), ElementsAre(0, 0, 0, 0));
}

TEST_F(ColorBackgroundTest, ARecallKeepsTheLimiterAndOnlyTheFirstGeneratorShowsAStore)
{
    SetLimiter(true, 0);
    const _TColBgd stored{.color = {.tMatte = {{{2047, 4080, 2720}}}, .limit = 4095, .floating = 2}};
    Locked([&] { EXPECT_EQ(FindObject<CVideoObject>(kSecond)->RecallExtra(BytesOf(stored), 0), 32); });
    // The record's limit of 4095 is not taken over. Its chroma of 4080 is cut to 2672 by the level
    // of 0 that was in force before.
    EXPECT_THAT((std::array{Read(Limit), Read(Chroma1)}), ElementsAre(0, 2672));

    // Both generators get a block with floating 2, the store. The second turns it into 1, the
    // first keeps it.
    for (const auto& [generator, floating] : {std::pair{kSecond, 1}, {kColorBackground1, 2}}) {
        FindObject<CVideoObject>(generator)->RecallPartOfObject(VID_OBJ_PART_COLGEN, Item(Float).keyword,
                                                                BytesOf(stored.color));
        EXPECT_EQ(panel->Read(Item(Float, generator)), floating);
        EXPECT_THAT((std::array{Read(Limit, generator), int{panel->Read(Item(LimitOn, generator))},
                                Read(Chroma1, generator)}),
                    ElementsAre(0, 1, 2672))
            << "a copied colour block leaves the limiter";
    }
}

TEST_F(ColorBackgroundTest, TheStoreLeavesASourceThatTheBankNoLongerHas)
{
    constexpr Target kSource{kColorBackground1, ColBgdKeyword::Source};
    const struct
    {
        EStoreSource source;
        bool nonLayeredKey3;
        EStoreSource after;
    } kCases[] = {{STORE_KEY_3, true, STORE_KEY_3},
                  {STORE_KEY_3, false, STORE_KEY_1},
                  {STORE_KEY_4, true, STORE_KEY_1},
                  {STORE_MASK_BUS, false, STORE_MASK_BUS},
                  {STORE_MASK_BUS, true, STORE_KEY_1}};
    // Key 3 stays when the event's last value is true and the mask bus when it is false; otherwise
    // the store falls back to key 1, as key 4 does here. The source is set again for each case,
    // since the case before may have moved it.
    for (const auto& c : kCases) {
        panel->Set(kSource, c.source);
        Locked([&] { Trigger(Cd::ME1, BankEvent::LayeredOnChanged, Cd::ME1, false, c.nonLayeredKey3); });
        EXPECT_EQ(panel->Read(kSource), c.after);
    }
}

TEST_F(ColorBackgroundTest, ARecalledStoreSourceOutOfRangeEndsTheTally)
{
    // Floating 2 makes the generator show its store, so the tally has to look at the source. The
    // recall itself lets 200 through, and the range is checked when the tally is made.
    const _TColBgd stored{.color = {.floating = 2}, .store = {.source = 200}};
    CVideoObject& generator = *FindObject<CVideoObject>(kColorBackground1);
    Locked([&] {
        generator.RecallExtra(BytesOf(stored), 0);
        generator.MakeTally(TALLY_TYPE_RED, kTallyWholeObject);
    });
    ExpectError("ptColBgd->store.source < NUM_SOURCES");
}

// A memory's dissolve brings the register's colours, never its limiter.
TEST_F(ColorBackgroundTest, AMemorysDissolveBringsTheColoursButNotTheLimiter)
{
    constexpr _TCmdDestObj kAppMemo{CD_APP_MEMO, 0};
    SetLimiter(true, 0);
    panel->Set(Item(Soft), I16(700));
    // The snapshot must be complete before the settings change below, or it could pick up the new
    // ones.
    RunFields(2);
    panel->Event({kAppMemo, MemoKeyword::StoreSnapshot}, 6, kColorBackgroundCd, 0xFF);
    RunFields(2);
    // Limiter and softness now both differ from the memory, so after the dissolve it is clear
    // which of them it brought: softness goes from 100 to 700, the limiter stays off at 1000.
    SetLimiter(false, 1000);
    panel->Set(Item(Soft), I16(100));
    panel->Set({kAppMemo, MemoKeyword::Select}, CMemo::MEMO_PRESET, 6);
    panel->Set({kAppMemo, MemoKeyword::AutoTime}, std::uint16_t{10});
    RunFields(2);
    panel->Set({kAppMemo, MemoKeyword::Operation}, OP_MODE_AUTO);
    RunFields(35);
    // The limiter's values mean something only after the dissolve has arrived; before that they
    // would be unchanged in any case.
    ASSERT_EQ(Read(Soft), 700) << "the dissolve has ended";
    EXPECT_THAT((std::array{Read(Limit), int{panel->Read(Item(LimitOn))}}), ElementsAre(1000, 0));
}

// A generator on air that a memory turns to its store, by a cut or at a dissolve's end, brings the tally to
// what the store shows.
TEST_F(ColorBackgroundTest, TheTallyFollowsTheStoreThatAMemoryBrings)
{
    constexpr _TCmdDestObj kAppMemo{CD_APP_MEMO, 0};
    const auto keyerRed = [&](bool wanted) {
        const int bit = TallyPlaces()[FindTallyPlace({Cd::ME1, BankCo::Key1}, KeyTallyPart::Keyer)].bit;
        // Starting from the opposite of what is wanted makes the loop read the tally at least
        // once. The result is the last state seen, so a tally that does not come round within 25
        // fields is returned as it is.
        bool lit = !wanted;
        // The calculation runs in a task of its own: give it some fields to come round.
        for (int tries = 0; tries < 5 && lit != wanted; ++tries) {
            RunFields(5);
            const test::Bytes red = panel->Read<test::Bytes>({kTallyOverAll, TallyKeyword::TallyOut});
            // The bits start in the second byte: bit 10 is bit 2 of byte 2. An answer too short to
            // hold the bit counts as dark.
            lit =
                red.size() > static_cast<std::size_t>(1 + bit / 8) && (red[1 + bit / 8] >> bit % 8 & 1) != 0;
        }
        return lit;
    };
    panel->Set({Cd::PP, BankCo::Crossbar, CrossbarKeyword::Program},
               _TVideoInputNumber{IN_COLOR_BACKGROUND_1});
    panel->Set({kColorBackground1, ColBgdKeyword::Source}, STORE_KEY_1);
    panel->Set(Item(Float, kColorBackground1), kFloatStore);
    // The generator is on the PP program and its store shows key 1, which lights the keyer on ME1.
    // This proves the path before a memory is involved.
    ASSERT_TRUE(keyerRed(true));
    panel->Event({kAppMemo, MemoKeyword::StoreSnapshot}, 6, kColorBackgroundCd, kColorBackground1.co);
    RunFields(2);
    // The snapshot holds the generator with its store showing. Turning the store off darkens the
    // keyer, so a red light after the recall is the memory's doing.
    panel->Set(Item(Float, kColorBackground1), std::uint8_t{0});
    ASSERT_FALSE(keyerRed(false));

    panel->Event({kAppMemo, MemoKeyword::RecallSnapshot}, 6, kColorBackgroundCd, kColorBackground1.co);
    RunFields(2);
    // Checked apart from the tally, so a failure tells whether the setting did not arrive or the
    // tally did not follow it.
    ASSERT_EQ(panel->Read(Item(Float, kColorBackground1)), kFloatStore);
    EXPECT_TRUE(keyerRed(true)) << "a cut";

    // Back to dark once more, or the light left by the cut would pass for that of the dissolve.
    panel->Set(Item(Float, kColorBackground1), std::uint8_t{0});
    panel->Set({kAppMemo, MemoKeyword::Select}, CMemo::MEMO_PRESET, 6);
    panel->Set({kAppMemo, MemoKeyword::AutoTime}, std::uint16_t{10});
    RunFields(2);
    ASSERT_FALSE(keyerRed(false));
    panel->Set({kAppMemo, MemoKeyword::Operation}, OP_MODE_AUTO);
    RunFields(35);
    ASSERT_EQ(panel->Read(Item(Float, kColorBackground1)), kFloatStore);
    EXPECT_TRUE(keyerRed(true)) << "a dissolve";
}

}  // namespace
}  // namespace mixer
