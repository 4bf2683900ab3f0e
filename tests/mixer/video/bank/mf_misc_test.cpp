/*
 * Copies and exchanges banks, keyers and single colours through the transfer object, and checks
 * that undo brings the former state back. A test sets up places that differ, saves an image of
 * each object concerned, asks for the transfer and compares new images with the old ones. The
 * answer to a request tells success from refusal: a transfer that was done is echoed, a refused
 * one gets no answer and logs an error.
 */
#include "mixer/video/bank/transfer/mf_misc.h"

#include "bank_test.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/objects/source_numbers.h"
#include "mixer/video/keyer/matte/color_block.h"
#include "mixer/video/transform/master/te_master.h"
#include "mixer/video/transition/state/transi_state.h"
#include "support/mixer/registers.h"

#include <map>

namespace mixer {
namespace {

using Kw = MfMiscKeyword;
using enum ETransferType;

constexpr std::uint8_t kFillFloat = ColorKeyword(kFillColorKeywords, ColorItem::Float);
constexpr std::uint8_t kFillHue1 = ColorKeyword(kFillColorKeywords, ColorItem::Hue1);
constexpr std::uint8_t kBankBackgroundCo = 0x50;
constexpr std::uint8_t kBackgroundChroma1 = ColorKeyword(kFillColorKeywords, ColorItem::Chroma1);
constexpr std::uint8_t kBorderHue2 = ColorKeyword(kBorderColorKeywords, ColorItem::Hue2);

// What objects would save, by co.
using Images = std::map<int, Bytes>;

// Gives offsets instead of a yes or no, so that a failed comparison names the bytes that differ.
// Bytes past the end of the shorter image count as different: {1, 2, 3} against {1, 5} gives 1 and
// 2.
std::vector<std::size_t> Differences(const Bytes& first, const Bytes& second)
{
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < std::max(first.size(), second.size()); ++i) {
        if (i >= first.size() || i >= second.size() || first[i] != second[i]) {
            offsets.push_back(i);
        }
    }
    return offsets;
}

class TransferTest : public BankTest
{
protected:
    static Bytes Image(int cd, int co)
    {
        Bytes image(8192);
        Locked([&] {
            auto* object = FindObject<CVideoObject>({std::uint8_t(cd), std::uint8_t(co)});
            image.resize(object != nullptr ? object->SaveExtra(image) : 0);
        });
        // No recall brings a transition's limit back, nor the transform master's automatic run.
        if (co == BankCo::Transi) {
            std::fill_n(image.begin() + offsetof(_TTransi, limit), sizeof(Amount), 0);
        }
        // The size test also covers a bank without this object, whose image is empty.
        if (co == CTEMaster::kCo && image.size() > offsetof(TTEMasterOper, AutoRun)) {
            image[offsetof(TTEMasterOper, AutoRun)] = 0;
        }
        return image;
    }

    // Without the objects that only some banks have, if asked.
    static Images BankImage(int bank, bool common = false)
    {
        Images images;
        // The counter is an int because an 8-bit one could never pass UINT8_MAX and the loop would
        // not end.
        for (int co = 0; co <= UINT8_MAX; ++co) {
            // With common set, an object counts only if both PP and ME1 have it, whichever bank is
            // asked for, so the images of both banks have the same keys. Without it, a missing
            // object is kept as an empty image.
            if (!common || (!Image(Cd::PP, co).empty() && !Image(Cd::ME1, co).empty())) {
                images[co] = Image(bank, co);
            }
        }
        return images;
    }

    static void ExpectBank(int bank, const Images& wanted, bool common = false)
    {
        // The bank's present objects decide what is looked up, and at() throws for a co that
        // wanted lacks. A full wanted map therefore serves both kinds of comparison, a common one
        // only the common kind.
        for (const auto& [co, image] : BankImage(bank, common)) {
            EXPECT_THAT(Differences(image, wanted.at(co)), testing::IsEmpty())
                << "bank " << bank << " co " << co;
        }
    }

    // The answer, or nothing.
    template <typename... Values>
    Bytes Request(Kw keyword, Kw answer, const Values&... values)
    {
        const auto answers =
            panel->Ask({test::ArgClass::Event, {kMfMiscObject, keyword}, test::Pack(values...)},
                       {kMfMiscObject, answer});
        Settle();
        return answers.empty() ? Bytes{} : answers.front();
    }

    template <typename... Values>
    void Transfer(Kw keyword, const Values&... values)
    {
        EXPECT_EQ(Request(keyword, keyword, values...), test::Pack(values...));
    }

    // The answer comes under the keyword of the transfer that is undone, not under UndoTransfer.
    // After a copy it names the destination twice, as in {0, 1, 1} for bank 0 copied to bank 1;
    // after an exchange it names both places.
    Bytes Undo(Kw answer) { return Request(Kw::UndoTransfer, answer); }

    void SetUpKeyer(int bank, int keyer, int variant)
    {
        Switch(Keyer(bank, keyer, KeyKeyword::FillSource), 5 + variant);
        panel->Set(Keyer(bank, keyer, KeyKeyword::KeyOpacity), I16(1000 + 500 * variant));
        panel->Set(Keyer(bank, keyer, kFillHue1), I16(100 + 100 * variant));
    }

    void SetUpBank(int bank, int variant)
    {
        // The variant keeps two banks apart: 0 gives sources 1 and 2 with keyer 0 cut, 1 gives
        // sources 3 and 4 with keyer 1 cut. The crossbar codes expected after a copy and its undo,
        // 1 and 3, come from here.
        SetBackgrounds(bank, 1 + 2 * variant, 2 + 2 * variant);
        SetUpKeyer(bank, variant, variant);
        // The generator's first default colour is outside the legal range. A recall puts a colour through the
        // destination's limiter, so only a legal one arrives unchanged.
        panel->Set({std::uint8_t(bank), kBankBackgroundCo, kBackgroundChroma1}, I16(1800 + 100 * variant));
        panel->Set(Transi(bank, TransiKeyword::AutoTime), Comp::Master, U16(30 + variant));
        Cut(bank, Comp::OfKeyer(variant));
    }
};

TEST_F(TransferTest, ACopiedBankIsOnAirAndUndoToggles)
{
    SetUpBank(0, 0);
    SetUpBank(1, 1);
    const Images source = BankImage(0, true);
    const Images replaced = BankImage(1);

    Transfer(Kw::TransferME, Copy, 0, 1);
    EXPECT_TRUE(panel->HasHeard({kMfMiscObject, Kw::TransferDone}));
    ExpectBank(1, source, true);
    // The registers are read as well, because equal images alone would not show that the copied
    // state was driven to the hardware.
    const TLogME& hardware = test::Map().logME[1];
    EXPECT_EQ(test::OnBoard(hardware.logCrossbar.programSrc), test::CrossbarCode(1));
    EXPECT_EQ(test::OnBoard(hardware.logTransi.timeslice[0].ctrl_02),
              test::OnBoard(test::Map().logME[0].logTransi.timeslice[0].ctrl_02));

    EXPECT_EQ(Undo(Kw::TransferME), (Bytes{0, 1, 1}));
    ExpectBank(1, replaced);
    EXPECT_EQ(test::OnBoard(hardware.logCrossbar.programSrc), test::CrossbarCode(3));
    Undo(Kw::TransferME);
    ExpectBank(1, source, true);
}

TEST_F(TransferTest, ExchangedBanksGoBackExactly)
{
    SetUpBank(0, 0);
    SetUpBank(1, 1);
    const Images pp = BankImage(0);
    const Images me1 = BankImage(1);

    Transfer(Kw::TransferME, Exchange, 1, 0);
    // After the exchange only the objects that both banks have can be compared; after the undo
    // each bank must match its own full image.
    ExpectBank(0, me1, true);
    ExpectBank(1, pp, true);
    EXPECT_EQ(Undo(Kw::TransferME), (Bytes{1, 1, 0}));
    ExpectBank(0, pp);
    ExpectBank(1, me1);
}

TEST_F(TransferTest, KeyersAreCopiedExchangedAndUndone)
{
    SetUpKeyer(1, 0, 0);
    SetUpKeyer(0, 2, 1);
    const auto both = [] { return std::pair(Image(1, 0x20), Image(0, 0x22)); };
    const auto [first, second] = both();
    // With equal keyers an exchange could not be told from no change at all.
    ASSERT_NE(first, second);

    Transfer(Kw::TransferObject, Exchange, 1, 0x20, 0, 0x22);
    EXPECT_EQ(both(), std::pair(second, first));
    EXPECT_EQ(Undo(Kw::TransferObject), (Bytes{1, 1, 0x20, 0, 0x22}));
    EXPECT_EQ(both(), std::pair(first, second));
    Undo(Kw::TransferObject);
    EXPECT_EQ(both(), std::pair(second, first));

    Transfer(Kw::TransferObject, Copy, 1, 0x20, 0, 0x22);
    EXPECT_EQ(both(), std::pair(second, second));
    // UndoCopy names the same places as the copy and gives the destination its earlier content
    // back, while the source stays as it is.
    Transfer(Kw::TransferObject, UndoCopy, 1, 0x20, 0, 0x22);
    EXPECT_EQ(both(), std::pair(second, first));
}

TEST_F(TransferTest, AColourGoesToAnotherKindOfObjectAndFailuresLeaveItsUndo)
{
    const Target border{1, TransiCo::Wipe1, kBorderHue2};
    SetUpKeyer(0, 0, 2);
    const auto before = panel->Read<std::int16_t>(border);
    Transfer(Kw::TransferPartOfObject, Copy, 0, 0x20, kFillHue1, 1, TransiCo::Wipe1, kBorderHue2);
    EXPECT_EQ(panel->Read<std::int16_t>(border), 300);

    // The parse errors belong to requests that cannot be read, such as a bank 4 or a missing last
    // byte. The others are well formed but cannot be carried out, such as a bank copied onto
    // itself.
    const struct
    {
        Kw keyword;
        Bytes value;
        const char* error;
    } refused[] = {
        {Kw::TransferME, {0, 1, 1}, "- transfer M/E error"},
        {Kw::TransferME, {0, 1, 4}, "parse transfer M/E msg"},
        {Kw::TransferME, {4, 1, 2}, "parse transfer M/E msg"},
        {Kw::TransferObject, {0, 1, 0x20, 2}, "parse transfer object msg"},
        {Kw::TransferObject, {0, 1, 0x20, 2, 0x10}, "- transfer object error"},
        {Kw::TransferObject, {0, 1, 0x01, 2, 0x01}, "- transfer object error"},
        // One colour into a whole block; and a source that a wipe does not have, after the other has been
        // saved.
        {Kw::TransferPartOfObject,
         {0, 0, 0x20, kFillHue1, 0, 0x21, kFillFloat},
         "- transfer part of object error"},
        {Kw::TransferPartOfObject,
         {1, 0, 0x10, kFillHue1, 0, 0x21, kFillHue1},
         "- transfer part of object error"},
        {Kw::Reset, {0, 5, 0}, "parse reset msg"},
        {Kw::Reset, {0, 1, 1}, "parse reset msg"},
        {Kw::DefineDefault, {4}, "parse define default msg"},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(Request(c.keyword, c.keyword, c.value), Bytes{}) << c.error;
        ExpectError(c.error);
    }
    // The undo still belongs to the colour copied at the start, whose hue of 300 came from variant
    // 2 (100 + 100 * 2).
    EXPECT_EQ(Undo(Kw::TransferPartOfObject), (Bytes{0, 1, 0x10, kBorderHue2, 1, 0x10, kBorderHue2}));
    EXPECT_EQ(panel->Read<std::int16_t>(border), before);
}

TEST_F(TransferTest, NothingToUndoIsAnErrorForATransferButNotForAReset)
{
    EXPECT_EQ(Undo(Kw::TransferME), Bytes{});
    ExpectError("undo transfer error");
    panel->Event({kMfMiscObject, Kw::UndoReset});
    Settle();
    EXPECT_TRUE(panel->HasHeard({kMfMiscObject, Kw::UndoReset}));
    EXPECT_TRUE(panel->HasHeard({kMfMiscObject, Kw::InvalidateUndoReset}));
}

TEST_F(TransferTest, ABankThatDoesNotFitIsNotSavedInPart)
{
    std::size_t needed = 0;
    for (const auto& [co, image] : BankImage(1)) {
        // An object with data takes 6 bytes more than its image in the saved state; an absent one
        // takes nothing.
        needed += image.empty() ? 0 : image.size() + 6;
    }
    Locked([&] {
        const TransferPlace bank{.cdco = {1, 0}};
        TTransferState state;
        state.Allocate(needed);
        EXPECT_TRUE(state.Save(bank));
        state.Allocate(needed - 1);
        EXPECT_FALSE(state.Save(bank));
        // The failed save must leave nothing to restore, not even the objects that would have
        // fitted.
        EXPECT_FALSE(state.Restore(bank));
    });
}

}  // namespace
}  // namespace mixer
