// From a panel's keyword down to the registers on the board.
#include "keyer_fixture.h"

#include "mixer/video/buses/bus_keywords.h"
#include "mixer/video/sources/input_keywords.h"
#include "mixer/video/tally/tally_keywords.h"
#include "mixer/video/tally/tally_table.h"
#include "mixer/video/transition/state/transi_keywords.h"
#include "platform/sim/video_frame.h"

#include <set>

namespace mixer {
namespace {

using test::CrossbarCode;

// Compares register contents on the simulated board, not just the keyer's record, so a setting
// that is stored but never driven makes a test fail.
class KeyDriveTest : public KeyerFixture
{
protected:
    // Every register that belongs to one keyer alone, but for the stores, which change with each field.
    static std::vector<std::uint16_t> Snapshot(int bank, int keyer)
    {
        // The registers come from two places: the keyer's own node, and the bank's wipe, whose
        // arrays are indexed by keyer. Leaving out the second group would miss a mask or wash
        // setting written to the wrong keyer of the same bank.
        const TLogKey& k = test::Map().logME[bank].logKey[keyer];
        const TLogWipe& wipe = test::Map().logME[bank].logWipe;
        std::vector<const void*> registers{k.fillSrc->src,
                                           k.keySrc->src,
                                           k.ctrl_02,
                                           k.psCtrl_02,
                                           k.psCtrl_04,
                                           k.psCtrl_20,
                                           k.rwKeyOpacity,
                                           k.rwKeyClipGainOffset,
                                           k.rwKeyClipGainGain,
                                           k.rwKeyClipGainForce,
                                           k.rwPriOnCosCb,
                                           k.rwPriOnSinCr,
                                           k.rwPriOffCosCr,
                                           k.rwPriLumaSuppCoeff,
                                           k.rwPriChromaSuppCoeffCb,
                                           k.rwSecOnCosCb,
                                           k.rwSecOnSinCr,
                                           k.rwFlareControlCb,
                                           k.rwFringeOffset,
                                           k.rwLumaCoringLevel,
                                           k.rwShadowOpacity,
                                           k.rwShadowClipGainOffset,
                                           k.rwShadowClipGainGain,
                                           k.rwForceMaskLevel,
                                           k.rwInhibitLevel,
                                           k.fillMatte.matte[0].y,
                                           k.fillMatte.matte[1].y,
                                           k.borderMatte.matte[0].y,
                                           wipe.rwBoxLeftSide[keyer],
                                           wipe.rwBoxTopSide[keyer]};
        // Force mask, inhibit mask, fill wash and border wash have the same three registers per
        // keyer, so one loop adds twelve entries to the list.
        for (const auto unit :
             {TLogWipe::kForce, TLogWipe::kInhibit, TLogWipe::kFillWash, TLogWipe::kBorderWash}) {
            const TLogWipe::WashUnit& wash = wipe.wash[unit];
            registers.insert(registers.end(), {wash.offset[keyer], wash.gain[keyer], wash.control[keyer]});
        }
        std::vector<std::uint16_t> words;
        for (const void* reg : registers) {
            words.push_back(test::OnBoard(reg));
        }
        return words;
    }

    void CutKeyerOn()
    {
        // The transition counts its components with the keyers starting at 3, so the second keyer,
        // index 1, is component 4.
        constexpr int kFirstKeyComponent = 3;
        panel->Set({kTallyCd, 1, TallyKeyword::TallyInIndex}, 0, 0, 1);
        panel->Event({kKeyer.cd, BankCo::Transi, TransiKeyword::Cut}, kFirstKeyComponent + kIndex);
    }
};

TEST_F(KeyDriveTest, ANewFillMovesTheCoupledKeyTheCrosspointsAndTheTally)
{
    CutKeyerOn();
    SetSource(Kw::FillSource, 5);
    EXPECT_EQ(panel->Feedback<_TVideoInputNumber>({kKeyer, Kw::KeySource}).input, 5);
    EXPECT_EQ(Board(Node().fillSrc), CrossbarCode(5));
    EXPECT_EQ(Board(Node().keySrc), CrossbarCode(5));
    EXPECT_EQ(InputsOnAir(), std::set{5});

    // The table entry has to exist before the fill is chosen, because the key is looked up when
    // the new fill arrives: fill 7 then brings key 8 with it.
    panel->Set({Cd::Input, 7, InputKeyword::KeyCoupled}, 8);
    SetByte(Kw::CoupledMode, COUPLED_MODE_TABLE);
    SetSource(Kw::FillSource, 7);
    EXPECT_EQ(Board(Node().fillSrc), CrossbarCode(7));
    EXPECT_EQ(Board(Node().keySrc), CrossbarCode(8));
    EXPECT_EQ(InputsOnAir(), (std::set{7, 8}));

    // Choosing a key directly ends the coupling and turns the mode to split. The next fill, 10,
    // therefore leaves key 9 on its crosspoint, and both inputs carry tally.
    SetSource(Kw::KeySource, 9);
    EXPECT_EQ(panel->Feedback({kKeyer, Kw::CoupledMode}), COUPLED_MODE_SPLIT);
    SetSource(Kw::FillSource, 10);
    EXPECT_EQ(Board(Node().keySrc), CrossbarCode(9));
    EXPECT_EQ(InputsOnAir(), (std::set{9, 10}));
}

TEST_F(KeyDriveTest, OnlySourcesThatCanBeSeenHaveTally)
{
    constexpr int kFill = 3;
    constexpr int kKey = 4;
    constexpr int kUtility = 12;
    SetSource(Kw::FillSource, kFill);
    SetSource(Kw::KeySource, kKey);
    panel->Set({kKeyer.cd, kSpecBus1Co, SpecBusKeyword::Input}, _TVideoInputNumber{kUtility});
    CutKeyerOn();

    // The steps build on each other and cannot be reordered. Noise reduction ignores its value and
    // moves on with each command, so the same line appears twice with different results. A mask or
    // border source gets tally once its switch is on, not when it is selected, and an opacity of 0
    // removes even the border's input.
    const struct
    {
        Kw keyword;
        int value;
        std::set<int> onAir;
    } steps[]{
        {Kw::ColorCancel1, 1, {kKey}},
        {Kw::NoiseReductionOn, 0, {}},
        {Kw::NoiseReductionOn, 0, {kFill, kKey}},
        {Kw::MaskType, KeyGenSource::SpecialBus2, {kFill, kKey}},
        {Kw::MaskOn, 1, {kFill, kKey, kUtility}},
        {Kw::MaskOn, 0, {kFill, kKey}},
        {Kw::KeyMode, MODE_PATTERN_PRESET, {kFill}},
        {Kw::FillMatte, 1, {}},
        {Kw::ColBorderFloat, KeyGenSource::SpecialBus1, {}},
        {Kw::BorderOn, 1, {kUtility}},
        {Kw::KeyOpacity, 0, {}},
    };
    for (const auto& step : steps) {
        SetWord(step.keyword, step.value);
        EXPECT_EQ(InputsOnAir(), step.onAir) << "keyword " << static_cast<int>(step.keyword);
    }
}

TEST_F(KeyDriveTest, EachSettingReachesItsKeyerAndNoOther)
{
    // The order matters: a setting has to change some register at its place in the list, so the
    // mode or switch that gives it an effect comes first. Key invert, for instance, is switched
    // off again after the chroma mode is chosen, and the pattern size waits for the pattern mode.
    const std::pair<Kw, int> settings[]{
        {Kw::ClipLumKey, 1000},
        {Kw::GainLumKey, 500},
        {Kw::KeyInvert, 1},
        {Kw::KeyOpacity, 2000},
        {Kw::PSSOn, 1},
        {Kw::PSSSize, 900},
        {Kw::KeyMode, MODE_ADDITIVE},
        {Kw::ClipAddKey, 1500},
        {Kw::KeyMode, MODE_CHROMA},
        {Kw::KeyInvert, 0},
        {Kw::Hue, 700},
        {Kw::Chroma, 3000},
        {Kw::VexaLuminance, 800},
        {Kw::SelChroma, 900},
        {Kw::DensityChrKey, 2500},
        {Kw::SelDuoOn, 1},
        {Kw::SecondaryHue, -300},
        {Kw::FlareSuppressionOn, 1},
        {Kw::CoringOn, 1},
        {Kw::FringeOn, 1},
        {Kw::ChromakeyShadowOn, 1},
        {Kw::ChromakeyShadowClip, 300},
        {Kw::ChromakeyShadowGain, 300},
        {Kw::ChromakeyShadowDensity, 300},
        {Kw::MaskOn, 1},
        {Kw::ForceMaskSize, 1500},
        {Kw::ForceMaskOpacity, 1000},
        {Kw::MaskInvert, 1},
        {Kw::InhibitMaskOn, 1},
        {Kw::InhibitMaskSize, 900},
        {Kw::InhibitMaskOpacity, 100},
        {Kw::MaskLeft, -900},
        {Kw::MaskTop, 1200},
        {Kw::FillMatte, 1},
        {Kw::ColFill1Lum, 3000},
        {Kw::ColFillFloat, KeyGenSource::KeyerWipe},
        {Kw::ColFillPosition, 1000},
        {Kw::KeyMode, MODE_PATTERN_PRESET},
        {Kw::PresetPatternSize, 700},
        {Kw::BorderOn, 1},
        {Kw::BorderWidth, 300},
        {Kw::BorderOpacity, 1000},
        {Kw::ColBorder1Lum, 500},
        {Kw::KeyReset, 0},
    };
    // The other three keyers of the same bank, and the keyer with the same index in the other
    // bank. Together they show a write that used a wrong keyer index or a wrong bank.
    const auto others = [] {
        return std::array{Snapshot(0, 0), Snapshot(0, 2), Snapshot(0, 3), Snapshot(1, kIndex)};
    };
    // Gives the later PSSOn a shift to switch in. Two fields are run before the reference is
    // taken, so that changes still on their way are not blamed on the first setting.
    SetWord(Kw::PSSPos, 900);
    RunFields(2);
    const auto untouched = others();
    for (const auto& [keyword, value] : settings) {
        SCOPED_TRACE("keyword " + std::to_string(static_cast<int>(keyword)));
        const auto before = Snapshot(kKeyer.cd, kIndex);
        SetWord(keyword, value);
        RunFields(2);
        const auto after = Snapshot(kKeyer.cd, kIndex);
        // Requires a visible change for each entry, so a new entry that has no effect in the mode
        // reached at that point fails here, even if its keyword works.
        EXPECT_NE(after, before);
        EXPECT_EQ(others(), untouched);

        // Nothing that depends on the setting is left for a later drive.
        Locked([] { Keyer().DriveState(); });
        RunFields(2);
        EXPECT_EQ(Snapshot(kKeyer.cd, kIndex), after);
    }
}

TEST_F(KeyDriveTest, KeyModesSetTheControlWords)
{
    using Control = BFD_CHROMA_KEY_control_02;
    // The keyer still has the coupled sources of a new keyer, so the chroma row expects the
    // additive bit. The sources are separated only after the loop.
    const struct
    {
        EKeyMode mode;
        int display;
        bool chroma, linearOutput, additive, shadow;
        int output, shadowOpacity;
    } modes[]{
        {MODE_CHROMA, 0x11, true, true, true, false, Control::kNormal, 0x200},
        {MODE_LUMINANCE, 0x23, false, false, false, false, Control::kNormal, 0x200},
        {MODE_ADDITIVE, 0x30, false, true, true, false, Control::kNormal, 0x200},
        {MODE_PATTERN_PRESET, 0x60, false, true, false, true, Control::kForced, 0x400},
    };
    for (const auto& each : modes) {
        SCOPED_TRACE(each.mode);
        SetByte(Kw::KeyMode, each.mode);
        EXPECT_EQ(panel->Feedback({kKeyer, Kw::KeyModeDisplay}), each.display);
        const Control control = BoardBits(Node().ctrl_02);
        // The register bit has the opposite sense of the table's column: it is set when the mode
        // is not a chroma key.
        EXPECT_EQ(control.notChromaKey, !each.chroma);
        EXPECT_EQ(control.rwKeyLinearOutput, each.linearOutput);
        EXPECT_EQ(control.shadowOn, each.shadow);
        EXPECT_EQ(control.keyOutputSelect, each.output);
        EXPECT_EQ(BoardBits(Node().psCtrl_02).additiveKey, each.additive);
        EXPECT_EQ(Board(Node().rwShadowOpacity), each.shadowOpacity);
        EXPECT_EQ(Board(Node().rwPriLowNoiseLimit), each.chroma ? 0 : 0x800);
    }
    // The loop ends in the pattern mode, so these are the clip and gain words of the preset
    // pattern and not those of the luminance key.
    EXPECT_EQ(Board(Node().rwKeyClipGainOffset), 0x06DC);
    EXPECT_EQ(Board(Node().rwKeyClipGainGain), 0x34AD);

    SetByte(Kw::KeyMode, MODE_CHROMA);
    SetSource(Kw::KeySource, 4);
    // The mode is still chroma. Giving the key a source of its own is enough to clear the bit, so
    // the register must be driven on a source change as well as on a mode change.
    EXPECT_EQ(BoardBits(Node().psCtrl_02).additiveKey, 0) << "no longer a self key";
}

TEST_F(KeyDriveTest, ClipAndGainBecomeOffsetMantissaAndExponent)
{
    // The top hexadecimal digit of the gain word is the exponent. From 0x34AE to 0x24AE the
    // mantissa 0x4AE stays the same and the slope is halved, which is what the largest gain
    // setting, 4095, stands for. A small setting means a steep slope, so 5 gives the high exponent
    // 0xB.
    const struct
    {
        int clip, gain, offset, gainWord;
    } cases[]{
        {2730, 2047, 0x36C0, 0x34AE},
        {2048, 2047, 0x1B60, 0x34AE},  // snaps to the linear key
        {1365, 5, 0, 0xB74F},          // the steepest slope
        {0, 4095, 0xC941, 0x24AE},
    };
    for (const auto& each : cases) {
        SetWord(Kw::ClipLumKey, each.clip);
        // The registers are read after both settings are in. In between, the new clip is still
        // combined with the gain of the row before.
        SetWord(Kw::GainLumKey, each.gain);
        EXPECT_EQ(Board(Node().rwKeyClipGainOffset), each.offset) << each.clip;
        EXPECT_EQ(Board(Node().rwKeyClipGainGain), each.gainWord) << each.clip;
    }
}

TEST_F(KeyDriveTest, ALinearKeyTakesTheLevelsAndTheShapingOfItsInput)
{
    UseAmericanizedLayout();
    const auto input = [](InputKeyword keyword) { return test::Target{Cd::Input, 6, keyword}; };
    panel->Set(input(InputKeyword::EnvKeyKnown), 1);
    panel->Set(input(InputKeyword::EnvKeyCoupled), 7);
    panel->Set(input(InputKeyword::EnvShapedVideo), 0);
    panel->Set(input(InputKeyword::EnvClipHi), test::I16(1792));  // 0.75
    panel->Set(input(InputKeyword::EnvClipLo), test::I16(2304));  // 0.25
    SetByte(Kw::KeyMode, 0x13);
    SetByte(Kw::CoupledMode, COUPLED_MODE_TABLE);
    SetSource(Kw::FillSource, 6);

    EXPECT_EQ(State().keyModeDisplay, EKeyModes::LinearAdditive);
    EXPECT_EQ(Board(Node().keySrc), CrossbarCode(7));
    // Levels of 0.75 and 0.25 lie evenly around the middle, so the offset stays close to the 7008
    // (0x1B60) of the plain linear key. The span is half as wide, so the gain doubles and the
    // exponent goes from 3 to 4.
    EXPECT_EQ(Board(Node().rwKeyClipGainOffset), 7015);
    EXPECT_EQ(Board(Node().rwKeyClipGainGain), 0x44AE);
    EXPECT_EQ(BoardBits(Node().psCtrl_02).additiveKey, 0);

    // A change of the input's property alone has to reach the keyer. No keyer setting or source is
    // sent again before the check.
    panel->Set(input(InputKeyword::EnvShapedVideo), 1);
    EXPECT_EQ(BoardBits(Node().psCtrl_02).additiveKey, 1);
}

TEST_F(KeyDriveTest, ChromaKeyCoefficientsAndLevels)
{
    // The registers hold two's complement in sixteen bits. Without the cast, -1023 would be read
    // as 64513.
    const auto signedBoard = [](const auto* reg) { return static_cast<std::int16_t>(Board(reg)); };
    SetByte(Kw::KeyMode, MODE_CHROMA);
    SetWord(Kw::Hue, 1365);  // 120 degrees
    SetWord(Kw::Chroma, 4095);
    SetWord(Kw::VexaLuminance, 2048);
    SetWord(Kw::SelChroma, 4095);
    SetByte(Kw::FlareSuppressionOn, 1);
    SetWord(Kw::FlareSuppression, 4095);
    // A full turn of hue is 4096 steps, so 1365 gives a cosine of -0.5 and a sine of 0.866. Scaled
    // by about 2047 they become -1023 and 1772. Suppression uses the same pair scaled by about
    // 512, and flare control uses it with opposite signs, 102 and -177.
    EXPECT_EQ(signedBoard(Node().rwPriOnCosCb), -1023);
    EXPECT_EQ(signedBoard(Node().rwPriOnSinCr), 1772);
    EXPECT_EQ(signedBoard(Node().rwPriOffCosCr), -1023);
    EXPECT_EQ(signedBoard(Node().rwPriChromaSuppCoeffCb), -255);
    EXPECT_EQ(signedBoard(Node().rwPriChromaSuppCoeffCr), 443);
    EXPECT_EQ(signedBoard(Node().rwPriLumaSuppCoeff), 512);
    EXPECT_EQ(signedBoard(Node().rwFlareControlCb), 102);
    EXPECT_EQ(signedBoard(Node().rwFlareControlCr), -177);

    SetByte(Kw::KeyInvert, 1);
    EXPECT_EQ(signedBoard(Node().rwPriChromaSuppCoeffCr), 0);

    SetByte(Kw::FringeOn, 1);
    // The setting is divided by 4 for opacity and by 16 for fringe, and a result at the top step
    // is raised to the full power of two. 0xFFC gives 0x3FF and 0xFF, which become 0x400 and
    // 0x100, while 0xFEF stays at 0x3FB and 0xFE.
    for (const auto [setting, opacity, fringe] : {std::array{0xFFC, 0x400, 0x100}, {0xFEF, 0x3FB, 0xFE}}) {
        SetWord(Kw::KeyOpacity, setting);
        SetWord(Kw::Fringe, setting);
        EXPECT_EQ(Board(Node().rwKeyOpacity), opacity);
        EXPECT_EQ(Board(Node().rwFringeOffset), fringe);
    }
}

TEST_F(KeyDriveTest, PositionAndSizeBecomeDelays)
{
    EXPECT_EQ(Board(Node().psCtrl_04), 16 << 8);
    SetByte(Kw::PSSOn, 1);
    SetWord(Kw::PSSPos, 400);    // 1.37 pixels
    SetWord(Kw::PSSSize, 1300);  // 1.28 pixels narrower
    // The value 16 in the second byte is the middle, so a shift by one whole pixel to one side
    // makes it 17. The quarter pixels are held in psCtrl_02, which is why one setting needs both
    // registers.
    EXPECT_EQ(Board(Node().psCtrl_04), 3 << 14 | 17 << 8 | 2 << 4 | 1);
    EXPECT_EQ(BoardBits(Node().psCtrl_02).shiftQuarterPixels, 1);
    panel->Event({kKeyer, Kw::PSSReset});
    EXPECT_EQ(Board(Node().psCtrl_04), 16 << 8);
}

TEST_F(KeyDriveTest, AStoreFreezesAtTheStartOfAFrameAndThenShowsTheChosenField)
{
    // Collects the field bit that the readout selects over four fields. Both values mean that the
    // store follows the running picture, and a single value means that it stays on one field.
    const auto readFields = [] {
        std::set<int> fields;
        for (int field = 0; field < 4; ++field) {
            RunFields(1);
            fields.insert(test::OnBoard(Node().chanSelectCtrl_20_26_key) & 1);
        }
        return fields;
    };
    SetByte(Kw::DynColorCancel, StoreReadout::Field2);
    EXPECT_EQ(readFields(), (std::set{0, 1}));

    SetByte(Kw::ColorCancel2, 1);
    Locked([] {
        // The freeze is not carried out by the keyword itself. The call with 0 leaves writing
        // enabled and the call with 1 stops it, so a frozen picture holds a whole frame.
        Keyer().SynchronizeStoreWriteMode(0);
        EXPECT_EQ(Node().chanSelectCtrl_28_2E_key->writeEnable, 1);
        Keyer().SynchronizeStoreWriteMode(1);
        EXPECT_EQ(Node().chanSelectCtrl_28_2E_key->writeEnable, 0);
    });
    EXPECT_EQ(BoardBits(Node().chanSelectCtrl_28_2E_key).writeEnable, 0);
    // The second colour cancel concerns the key's store alone, so the fill's store must go on
    // writing.
    EXPECT_EQ(BoardBits(Node().chanSelectCtrl_28_2E_fill).writeEnable, 1);
    EXPECT_EQ(readFields(), std::set{1});
}

}  // namespace
}  // namespace mixer
