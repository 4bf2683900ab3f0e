// A keyer's pattern generator, driven from its wipe object and from the keyer.
#include "wipe_test.h"

#include "mixer/video/keyer/key_keywords.h"

namespace mixer {
namespace {

using test::OnBoard;

constexpr int kSlot = 2;
// Registers that count all generators are indexed by this number, those for the keyers alone by
// kSlot itself.
constexpr int kGenerator = kFirstKeyGenerator + kSlot;

constexpr int kPatternKey = 6;
constexpr int kFromKeyerWipe = 4;
constexpr int kFromSpecialBus = 5;
constexpr int kFromBox = 15;

// The modes of a unit.
constexpr int kNormal = 0;
constexpr int kInverted = 1;
constexpr int kFixed = 2;

// SetKey and SetWipe reach the same slot through two objects, so a test can set the pattern on one
// and the masks that use it on the other.
class KeyerWipeTest : public WipeTest
{
protected:
    void SetKey(KeyKeyword keyword, auto value)
    {
        panel->Set({Cd::ME1, BankCo::Key1 + kSlot, keyword}, value);
    }
    void SetWipe(WipeKeyword keyword, auto value)
    {
        panel->Set({Cd::ME1, BankCo::KeyWipe1 + kSlot, keyword}, value);
    }

    // Source, mode and offset.
    static std::array<int, 3> Unit(TLogWipe::Wash type)
    {
        RunFields(2);
        const TLogWipe::WashUnit& unit = Registers().wash[type];
        // The slots share one select word, so the slot's code is taken out of it; control and
        // offset have a word for each slot.
        return {static_cast<int>(BFD_WIPE_3Bit4KeyWipes{OnBoard(unit.select)}.codes.Get(kSlot)),
                BFD_WIPE_WashControl{OnBoard(unit.control[kSlot])}.mode, Signed(unit.offset[kSlot])};
    }

    static std::vector<int> Snapshot(int bank, int slot)
    {
        RunFields(2);
        // The circle word is shared too: only the generator's own bit is kept, or a circle on the
        // slot under test would look like a change of its neighbours.
        const TLogWipe& wipe = Registers(bank);
        const int generator = kFirstKeyGenerator + slot;
        std::vector<int> words{OnBoard(wipe.rwXIncr[generator]),
                               OnBoard(wipe.wipeRotation.xOffsetC[generator]),
                               OnBoard(wipe.solid1.rotCoeffA[generator]), OnBoard(wipe.rwBoxLeftSide[slot]),
                               OnBoard(wipe.rwCircleSel) >> generator & 1};
        for (const TLogWipe::WashUnit& unit : wipe.wash) {
            // A slot has four bits of the select word, with the code in the lower three: slot 3 is
            // shifted down by 12.
            words.insert(words.end(), {OnBoard(unit.offset[slot]), OnBoard(unit.gain[slot]),
                                       OnBoard(unit.control[slot]), OnBoard(unit.select) >> 4 * slot & 7});
        }
        return words;
    }

    // The other slots of the bank, and the same slot on another bank, which a write to the wrong
    // bank would hit.
    static std::vector<std::vector<int>> OtherSlots()
    {
        return {Snapshot(Cd::ME1, 0), Snapshot(Cd::ME1, 1), Snapshot(Cd::ME1, 3), Snapshot(Cd::PP, kSlot)};
    }
};

TEST_F(KeyerWipeTest, PatternAndMasksReachOnlyTheirOwnSlot)
{
    const auto others = OtherSlots();
    SetWipe(WipeKeyword::PatternNo, kCircle);
    SetWipe(WipeKeyword::PositionOn, 1);
    SetWipe(WipeKeyword::PositionH, I16(-1023));
    SetKey(KeyKeyword::MaskType, kFromKeyerWipe);
    SetKey(KeyKeyword::ForceMaskSoftOn, 0);
    SetKey(KeyKeyword::ForceMaskSize, I16(2047));
    SetKey(KeyKeyword::MaskOn, 1);
    SetKey(KeyKeyword::InhibitMaskType, kFromBox);
    SetKey(KeyKeyword::InhibitMaskSoftOn, 0);
    SetKey(KeyKeyword::InhibitMaskOn, 1);
    SetKey(KeyKeyword::MaskRight, I16(1023));

    // The least softness widens the range of 0 to 8192 by 40, on top of its margin of 256.
    EXPECT_EQ(Unit(TLogWipe::kForce), (std::array{2, kInverted, 8192 + 296}));
    EXPECT_EQ(Unit(TLogWipe::kInhibit), (std::array{3, kNormal, 2}));
    EXPECT_EQ(OnBoard(Registers().rwCircleSel), 1 << kGenerator);
    EXPECT_EQ(Signed(Registers().wipeRotation.xOffsetC[kGenerator]), 16383);
    EXPECT_EQ(Signed(Registers().rwBoxRightSide[kSlot]), -4093);
    EXPECT_EQ(OtherSlots(), others);

    SetKey(KeyKeyword::InhibitMaskType, kFromSpecialBus);
    SetKey(KeyKeyword::MaskOn, 0);
    EXPECT_THAT(Unit(TLogWipe::kInhibit), testing::ElementsAre(4, kInverted, testing::_));
    EXPECT_EQ(Unit(TLogWipe::kForce)[1], kFixed);
}

// Without a border only the inhibit unit follows the pattern. With one, the force unit follows it
// too and the inhibit offset grows by the width.
TEST_F(KeyerWipeTest, APatternKeyIsMadeOfBothMasks)
{
    SetKey(KeyKeyword::KeyMode, kPatternKey);
    SetKey(KeyKeyword::PresetPatternType, kFromKeyerWipe);
    SetKey(KeyKeyword::MaskBoxSoftOn, 0);
    SetKey(KeyKeyword::PresetPatternSize, I16(2047));
    EXPECT_EQ(Unit(TLogWipe::kInhibit), (std::array{2, kNormal, 8488}));
    EXPECT_EQ(OnBoard(Registers().wash[TLogWipe::kForce].control[kSlot]), 0x2400) << "no border: full level";

    SetKey(KeyKeyword::BorderOn, 1);
    SetKey(KeyKeyword::BorderWidth, I16(2047));
    // A force mask size of 5 has no effect in this mode: the force offset is still 8488, which is
    // 8192 + 296 for the pattern size of 2047.
    SetKey(KeyKeyword::ForceMaskSize, I16(5));
    EXPECT_EQ(Unit(TLogWipe::kForce), (std::array{2, kInverted, 8488}));
    // The width of 2047 adds 2 * 4096 = 8192, which makes 16680.
    EXPECT_EQ(Unit(TLogWipe::kInhibit), (std::array{2, kNormal, 8488 + 2 * 4096}));
}

}  // namespace
}  // namespace mixer
