// The automatic alignment, its cursor, and the previews that the bank's transition grants.
#include "keyer_fixture.h"

#include "mixer/storage/state/state_areas.h"
#include "mixer/video/keyer/alignment/auto_key.h"
#include "mixer/video/keyer/drive/cursor_image.h"
#include "platform/sim/video_frame.h"

namespace mixer {
namespace {

using AutoKeyFormulaTest = test::PlatformTest;

// The cloud colour runs twice, so only the additive flag can account for the luminance of 2204
// instead of 0 and for the other clip pair. The formula does not limit its results to what the
// keyer can store: a nearly grey sample gives a luminance of 32767, and another row a clip of
// 4422.
TEST_F(AutoKeyFormulaTest, APickedColourGivesItsSettings)
{
    using Results = std::array<int, 6>;  // hue, chroma, luminance, selectivity, clip high, clip low
    constexpr PickedColor kCloud{400, -100, 200, -120, -80, 180, 220};
    const struct
    {
        PickedColor color;
        bool additive;
        Results expected;
    } cases[]{
        {kCloud, false, {1325, 4095, 0, 156, 1403, 2201}},
        {kCloud, true, {1325, 4095, 2204, 156, 1470, 2054}},
        {{0, -512, 0, -512, -512, 0, 0}, false, {2047, 4095, 0, 0, 1893, 2201}},
        {{0, -2000, -1, -512, -512, -1, -1}, false, {-2048, 4095, 0, 0, 4422, 2201}},
        {{400, 1, 0, 1, 1, 0, 0}, true, {0, 4095, 32767, 0, 1025, 2054}},
        {{}, true, {0, 0, 0, 4095, 1023, 2047}},
    };
    for (const auto& each : cases) {
        const TAutoKeyReturnType r = CalculateAkaResults(each.color, each.additive);
        EXPECT_EQ((Results{r.hue, r.chroma, r.luminance, r.selectivity, r.clipHigh, r.clipLow}),
                  each.expected);
    }
}

// Starts from a chroma key with a colour already waiting on the simulated bank. No sources are
// chosen here, which leaves the self key of a new keyer unless a test separates fill and key.
class KeyAlignmentTest : public KeyerFixture
{
protected:
    // Enough fields for a run to end while aka_wait_ticks is 5. After a single field the run is
    // still under way, which the test of the broken run relies on.
    static constexpr int kFieldsToMeasure = 8;
    static constexpr _TCmdDestObj kNeighbour{kKeyer.cd, CO_KEY1};

    void SetUp() override
    {
        KeyerFixture::SetUp();
        SetByte(Kw::KeyMode, MODE_CHROMA);
        Pick({400, -100, 200});
    }

    static void Pick(os::sim::BankBoard::Colour colour)
    {
        os::sim::Bank(kKeyer.cd).SetPickedColour(kIndex, colour, 1000);
    }

    // An overlay word holds eight pixels of two bits, the leftmost in the lowest bits. For x = 382
    // that is word 47 of the line, shifted right by 2 * 6 = 12 before the mask.
    static int Pixel(int x, int y)
    {
        const int index = y * CursorImage::kWordsPerLine + x / 8;
        return os::sim::Bank(kKeyer.cd).OverlayWord(static_cast<std::uint16_t>(index)) >> 2 * (x % 8) & 3;
    }
};

TEST_F(KeyAlignmentTest, TheColourUnderTheCursorBecomesTheKey)
{
    SetSource(Kw::FillSource, 3);
    SetSource(Kw::KeySource, 4);
    SetWord(Kw::KeyOpacity, 1000);
    SetByte(Kw::FringeOn, 1);

    SetByte(Kw::AutoAlign, AA_CURSOR);
    EXPECT_EQ(panel->Feedback({kKeyer, Kw::AutoAlign}), AA_CURSOR);
    // While the cursor is up, the fill crosspoint carries the key source, input 4, although the
    // fill setting is still 3. The end of the run has to bring input 3 back.
    EXPECT_EQ(Board(Node().fillSrc), test::CrossbarCode(4));
    EXPECT_EQ(BoardBits(Node().ctrl_02).autoKeyAdjust, 1);

    SetByte(Kw::AutoAlign, AA_UNDER_CURSOR);
    RunFields(kFieldsToMeasure);
    EXPECT_EQ(panel->Feedback({kKeyer, Kw::AutoAlign}), AA_OFF);
    EXPECT_EQ(panel->Feedback<std::int16_t>({kKeyer, Kw::Hue}), 1325);
    EXPECT_EQ(panel->Feedback({kKeyer, Kw::FringeOn}), 0);
    const _TKey& key = State();
    EXPECT_EQ(key.chroma, 4095);
    // Fill and key differ, so the results follow the first, non-additive row of the formula's
    // table. Selectivity is the exception, 205 here against 156 there.
    EXPECT_EQ(key.luminance[0], 0);
    EXPECT_EQ(key.selChroma, 205);
    EXPECT_EQ(key.density[KEY_TYPE_CHROMA], 1403);
    EXPECT_EQ(key.cleanup[KEY_TYPE_CHROMA], 2201);
    EXPECT_EQ(key.keyOpacity, 4095);

    EXPECT_EQ(Board(Node().fillSrc), test::CrossbarCode(3));
    EXPECT_EQ(BoardBits(Node().ctrl_02).autoKeyAdjust, 0);
    EXPECT_EQ(Board(Node().rwPriOnSinCr), 1832);
    EXPECT_EQ(Board(Node().rwKeyClipGainOffset), 3647);
}

TEST_F(KeyAlignmentTest, ASelfKeyAlsoLosesLuminanceAndAGreySampleStaysWithinLimits)
{
    SetByte(Kw::AutoAlign, AA_UNDER_CURSOR);
    RunFields(kFieldsToMeasure);
    EXPECT_EQ(State().luminance[0], 2202);
    EXPECT_EQ(State().density[KEY_TYPE_CHROMA], 1470);

    Pick({400, 1, 0});
    SetByte(Kw::AutoAlign, AA_UNDER_CURSOR);
    RunFields(kFieldsToMeasure);
    EXPECT_EQ(State().luminance[0], 4095);
    // The formula gives 1025, which is 1029 below the clean-up level of 2054. The two levels may
    // lie at most 1021 apart in this direction, so the density ends at 1033.
    EXPECT_EQ(State().density[KEY_TYPE_CHROMA], 2054 - 1021);
}

TEST_F(KeyAlignmentTest, ARefusedStartLeavesTheBankUsable)
{
    panel->Set({kNeighbour, Kw::KeyMode}, MODE_CHROMA);
    panel->Set({kNeighbour, Kw::AutoAlign}, AA_UNDER_CURSOR);
    SetByte(Kw::SelDuoOn, 1);
    SetByte(Kw::AutoAlign, AA_UNDER_CURSOR);
    EXPECT_EQ(State(kNeighbour).autoAlign, AA_UNDER_CURSOR);
    EXPECT_EQ(State().autoAlign, AA_OFF);
    EXPECT_EQ(State().selDuoOn, 1);

    // The neighbour's run ends here. Its result must not land in this keyer, and the bank must be
    // free for the next start.
    RunFields(kFieldsToMeasure);
    EXPECT_EQ(State().hue, 0);
    SetByte(Kw::AutoAlign, AA_UNDER_CURSOR);
    RunFields(kFieldsToMeasure);
    EXPECT_EQ(State().hue, 1325);
}

TEST_F(KeyAlignmentTest, ABreakOrAShutdownEndsTheRunWithoutAResult)
{
    SetByte(Kw::AutoAlign, AA_UNDER_CURSOR);
    RunFields(1);
    SetByte(Kw::AutoAlign, AA_OFF);
    RunFields(kFieldsToMeasure);
    EXPECT_EQ(State().hue, 0);

    // The long wait makes sure that the shutdown meets the run before it can finish by itself. It
    // has to go back to 5 before the last run, or eight fields would be too few.
    Shell("aka_wait_ticks = 1000");
    SetByte(Kw::AutoAlign, AA_UNDER_CURSOR);
    RunFields(1);
    Restart(By::Stop);
    Shell("aka_wait_ticks = 5");
    EXPECT_EQ(State().hue, 0);
    SetByte(Kw::AutoAlign, AA_UNDER_CURSOR);
    RunFields(kFieldsToMeasure);
    EXPECT_EQ(State().hue, 1325);
}

TEST_F(KeyAlignmentTest, KeysThatCannotBeMeasuredGetTheirDefaults)
{
    for (const auto& [mode, clip] :
         {std::pair{MODE_LUMINANCE, Kw::ClipLumKey}, {MODE_ADDITIVE, Kw::ClipAddKey}}) {
        SetByte(Kw::KeyMode, mode);
        // Clip and opacity are moved away first, or a reset could not be told from no action. No
        // field is run before the checks, because the defaults are in place as soon as the command
        // returns.
        SetWord(clip, 100);
        SetWord(Kw::KeyOpacity, 100);
        SetByte(Kw::AutoAlign, AA_UNDER_CURSOR);
        EXPECT_EQ(panel->Feedback<std::int16_t>({kKeyer, clip}), 2048);
        EXPECT_EQ(State().autoAlign, AA_OFF);
        EXPECT_EQ(Board(Node().rwKeyClipGainOffset), 0x1B60);
        EXPECT_EQ(Board(Node().rwKeyOpacity), 0x400);
    }
}

TEST_F(KeyAlignmentTest, TheCursorMovesOnlyWhileShownAndStaysInThePicture)
{
    SetWord(Kw::KeyOpacity, 1024);
    SetWord(Kw::AutoCurPosH, 500);
    EXPECT_EQ(State().autoCurPosH, 0);

    SetByte(Kw::AutoAlign, AA_CURSOR);
    // The cursor is shown at full opacity whatever the setting says. Leaving the chroma mode at
    // the end brings back 0x100, a quarter of the 1024 that was set.
    EXPECT_EQ(Board(Node().rwKeyOpacity), 0x400);
    EXPECT_EQ(Board(Node().rwDisplayYOffset), 152);
    SetWord(Kw::AutoCurSize, 4000);
    EXPECT_EQ(State().autoCurSize, 262);
    EXPECT_EQ(Pixel(360 + 22, 25 - 22), 3);
    EXPECT_EQ(Pixel(360, 21), 2);
    SetWord(Kw::AutoCurSize, 0);
    EXPECT_EQ(Pixel(360 + 22, 25 - 22), 0);
    EXPECT_EQ(Pixel(360 + 6, 25), 0);

    SetWord(Kw::AutoCurPosH, -2048);
    EXPECT_EQ(State().autoCurPosH, -2048 + 31);
    EXPECT_EQ(Board(Node().rwBitmapXOffset), 358 - 5);

    SetByte(Kw::KeyMode, MODE_LUMINANCE);
    EXPECT_EQ(panel->Feedback({kKeyer, Kw::AutoAlign}), AA_OFF);
    EXPECT_EQ(Board(Node().rwKeyOpacity), 0x100);
}

// A state image is checked on arrival; a record that some other way brings an oversized cursor is not.
TEST_F(KeyAlignmentTest, AnOversizedCursorInTheRecordIsDrawnAtTheLargestSize)
{
    auto* record = static_cast<_TKey*>(CVideoState::GetInstance()->GetDataPointer(kKeyer));
    record->autoCurSize = 32767;
    SetByte(Kw::AutoCurCenter, 0);
    EXPECT_EQ(Pixel(360 - 23, 25 - 23), 3);
    EXPECT_EQ(Pixel(360 - 24, 25 - 23), 0);
}

// The positions of a state image are checked before its size, and must not be pushed out of the picture by
// it.
TEST_F(KeyAlignmentTest, AStateImageWithAnOversizedCursorKeepsItsPositionsInThePicture)
{
    for (const int size : {32767, 4000, -32768}) {
        _TKey image = State();
        image.autoCurSize = static_cast<std::int16_t>(size);
        image.autoCurPosH = 100;
        image.autoCurPosV = -100;
        panel->Set({kKeyer, Kw::Null}, test::U32(sizeof(_TKey)), test::Pack(image));
        EXPECT_EQ(State().autoCurPosH, 100) << size;
        EXPECT_EQ(State().autoCurPosV, -100) << size;
        // A second check over the corrected record must find nothing more to change, so one pass
        // has to be enough.
        const _TKey checked = State();
        Locked([] { Keyer().CheckStateDataRange(Setting::Operational); });
        EXPECT_EQ(test::Pack(State()), test::Pack(checked)) << size;
    }
}

TEST_F(KeyAlignmentTest, ABankShowsOnePreviewAtATime)
{
    SetByte(Kw::KeyPreview, 2);
    EXPECT_EQ(panel->Feedback({kKeyer, Kw::KeyPreview}), 2);
    panel->Set({kNeighbour, Kw::MaskPreview}, 1);
    EXPECT_EQ(panel->Feedback({kNeighbour, Kw::MaskPreview}), 1);
    EXPECT_EQ(State().keyPreview, 0);
    panel->Increment({kNeighbour, Kw::MaskPreview}, 1);
    EXPECT_EQ(State(kNeighbour).maskPreview, 0);
}

}  // namespace
}  // namespace mixer
