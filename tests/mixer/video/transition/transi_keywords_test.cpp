// The transition object's settings, answers, checks and stored state.
#include "mixer/application/settings/app_settings_keywords.h"
#include "mixer/core/feedback/warning_target.h"
#include "mixer/core/objects/source_numbers.h"
#include "mixer/video/bank/me_misc_keywords.h"
#include "mixer/video/transition/modes/mode_test.h"
#include "mixer/video/transition/object/umd_transi_status.h"
#include "mixer/video/transition/state/transi_color_keywords.h"

#include <random>

namespace test {
namespace {

using namespace mixer;
using testing::ElementsAre;
using testing::HasSubstr;

class TransiKeywordsTest : public ModeTest
{
protected:
    // The live record of the bank, not a copy: what a keyword changes shows through it at once.
    // Image takes the bytes as they are now, for a comparison later.
    static _TTransi& State() { return *Transi().GetVideoState(); }
    static Bytes Image() { return Pack(State()); }

    // Runs the check of a stored record under the lock and returns its findings as bits. The bytes
    // are corrected in place, so a caller that needs the original has to keep a copy.
    static int Check(Bytes& stored)
    {
        int findings = 0;
        Locked([&] { findings = Transi().CheckExtra(stored, false); });
        return findings;
    }
};

TEST_F(TransiKeywordsTest, ValuesThatAreTooShortChangeNothing)
{
    // Each value has to differ from what the bank holds when its turn comes, since the full value
    // must be seen to change the record. The rows share one bank and run in this order.
    const std::pair<Kw, Bytes> whole[] = {
        {Kw::NextTrans, Pack(Comp::Key1, 1)},
        {Kw::NextTransBits, Pack(U16(0x18))},
        {Kw::TransitionType, Pack(0, TransType::Wipe1)},
        {Kw::AutoTime, Pack(0, U16(7))},
        {Kw::VCAmount, Pack(Comp::FadeToBlack, I16(100))},
        {Kw::KeyPriority, Pack(0, 2)},
        {Kw::CompMiscFuncExt, Pack(0, 1, 2, 3, 4, 5, 6)},
        {Kw::CompMiscForward, Pack(1, 1)},
        {Kw::CombinedFxComponent, Bytes(16, 1)},
        {Kw::TransOffsetOffline, Pack(2, Comp::Key1, I16(10), I16(20), Comp::Key2, I16(30), I16(40))},
        {Kw::ColorBorderWidth, Pack(I16(5))},
        {Kw::Fader, Pack(I16(9000))},
    };
    for (const auto& [keyword, value] : whole) {
        const Bytes before = Image();
        // Tries each proper prefix, from no bytes at all to one byte short. A handler that stored
        // the first fields before it found the rest absent would be caught here.
        for (std::size_t size = 0; size < value.size(); ++size) {
            panel->Set(To(keyword), Bytes(value.begin(), value.begin() + size));
        }
        EXPECT_EQ(Image(), before) << To(keyword);
        // The whole value must have an effect; otherwise the unchanged record above would prove
        // nothing.
        panel->Set(To(keyword), value);
        EXPECT_NE(Image(), before) << To(keyword);
    }
}

// The amount that completes a background transition is followed by its pair, which must not take the bank
// back; another bank's amount is no such pair.
TEST_F(TransiKeywordsTest, TheAmountAfterASwapIsSwallowedOnlyOnItsOwnBank)
{
    CTransiCoreParam& other = *FindObject<CTransi>({Cd::PP, BankCo::Transi})->GetTransiCoreParam();
    const Target otherAmount{Cd::PP, BankCo::Transi, Kw::VCAmount};

    // BgndB reaching full completes the transition and exchanges the two backgrounds, so BgndA is
    // the full one again afterwards.
    Set(Kw::VCAmount, Comp::BgndB, I16(kFull));
    EXPECT_NE(Param().GetPgmPstSwap(), 0);
    // Sent between the swap and its pair on purpose: it must reach the other bank, and it must not
    // use up the swallowing that this bank still has pending.
    panel->Set(otherAmount, Comp::BgndB, I16(1000));
    Settle();
    EXPECT_EQ(other.GetCompAmount(Comp::BgndB), 1000);

    Set(Kw::VCAmount, Comp::BgndA, I16(5000));
    EXPECT_EQ(Param().GetCompAmount(Comp::BgndA), kFull) << "the pair is swallowed";
    // One amount is swallowed, no more; the next one is applied as usual.
    Set(Kw::VCAmount, Comp::BgndB, I16(2000));
    EXPECT_EQ(Param().GetCompAmount(Comp::BgndB), 2000);
}

TEST_F(TransiKeywordsTest, AnswersHaveTheirOwnLayouts)
{
    Set(Kw::NextTrans, Comp::Key3, 1);
    // The question under NextTrans is answered under NextTransBits, with a single 16-bit word:
    // 0x20 for the third key and 0x06 for the two backgrounds, which were selected already. Asked
    // for by its own keyword, the word is followed by one more byte.
    EXPECT_THAT(panel->Ask({ArgClass::Read, To(Kw::NextTrans)}, To(Kw::NextTransBits)),
                ElementsAre(Pack(U16(0x26))));
    EXPECT_EQ(panel->Read<Bytes>(To(Kw::NextTransBits)), Pack(U16(0x26), 0));

    // The first byte picks the set, the next is its function and the last five are extensions. Set
    // 1 now holds extension 5, so the third message is refused as a whole: set 0 keeps function 4
    // and does not change to 10.
    Set(Kw::CompMiscFuncExt, 1, 1, 2, 3, 4, 5, 6);
    Set(Kw::CompMiscFunc, 0, 4);
    Set(Kw::CompMiscFuncExt, 0, 10, 0, 0, 0, 0, 5);
    EXPECT_EQ(panel->Read<Bytes>(To(Kw::CompMiscFuncExt)), Pack(4, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6))
        << "an extension cannot be in both sets";

    // The start of -5 is raised to 0. The answer covers more than the component that was set: the
    // 16 is followed by entries of five bytes, component, start and end, and component 0 still has
    // the full range.
    Set(Kw::TransOffsetOffline, 1, Comp::BgndA, I16(-5), I16(900));
    const Bytes offsets = panel->Read<Bytes>(To(Kw::TransOffsetOffline));
    ASSERT_EQ(offsets.size(), 85u);
    EXPECT_EQ(Bytes(offsets.begin(), offsets.begin() + 11),
              Pack(16, 0, I16(0), I16(kFull), 1, I16(0), I16(900)));

    // While the transition preview is on, the amounts are answered under the preview keyword, in
    // 16 messages.
    Set(Kw::TransPVW, 1);
    EXPECT_EQ(panel->Ask({ArgClass::Read, To(Kw::VCAmount)}, To(Kw::SetPrev)).size(), 16u);
}

// With the automatic aux preview set for the bank, its preview goes to that aux bus as the preview comes on.
TEST_F(TransiKeywordsTest, TheAutomaticAuxPreviewSwitchesItsAuxBusToTheBanksPreview)
{
    constexpr std::uint8_t kAux = 3;
    const Target aux{kAuxBusCd, kAux, AuxKeyword::SetAux};
    // The bus starts on another source, and the check further down shows that choosing bus and
    // mode has not moved it yet. The switch can then come from the preview alone.
    panel->Set(aux, _TVideoInputNumber{5});
    panel->Set(Target{kBank, kMeMiscCo, MeMiscKeyword::AuxPvwBus}, kAux);
    panel->Set(Target{kBank, kMeMiscCo, MeMiscKeyword::AuxPvwMode}, 1);
    Settle();
    ASSERT_EQ(panel->Read(aux), 5);

    Set(Kw::TransPVW, 1);
    Settle();
    EXPECT_EQ(panel->Read<Bytes>(aux), Pack(IN_PREVIEW_PP + kBank, 0, 0, 0));
}

TEST_F(TransiKeywordsTest, TheLookAheadLeavesTheFadeToBlackAsItIs)
{
    Set(Kw::PVWMode, PVW_AUTOMATIC);
    Select({Comp::BgndA, Comp::FadeToBlack});
    // The answers themselves are not looked at; the test goes on to what the preview amounts are
    // afterwards.
    panel->Ask({ArgClass::Read, To(Kw::SetPrev)}, To(Kw::SetPrev));
    EXPECT_EQ(State().videoComponentPrev[Comp::FadeToBlack].Get(),
              State().videoComponentAmount[Comp::FadeToBlack].Get());
    // The look-ahead shows the state after the next transition, in which BgndA has faded out.
    EXPECT_EQ(State().videoComponentPrev[Comp::BgndA].Get(), 0);
    bool consistent = false;
    Locked([&] { consistent = Transi().CheckStateDataConsistence(false); });
    EXPECT_TRUE(consistent);
}

TEST_F(TransiKeywordsTest, PanelsGetOnlyChangedPositionsUntilANewPanelComes)
{
    // Key1's amount is told and then forgotten. When Key2 is cut, a single message may come; a
    // second one would mean that Key1's unchanged position was repeated.
    Cut(Comp::Key1);
    panel->Forget();
    Cut(Comp::Key2);
    EXPECT_EQ(panel->Heard(To(Kw::VCAmount)).size(), 1u);

    panel->Connect();
    // Forgotten after connecting, so the amount found below was sent after this point, although
    // Key1 has not moved since its cut.
    panel->Forget();
    panel->GoToNormalOperation();
    RunFields(10);
    EXPECT_EQ(Told(Kw::VCAmount, Comp::Key1), kFull);
}

TEST_F(TransiKeywordsTest, KeyersKeepTheirFixedPlacesAndAnImpossibleMoveIsRefused)
{
    // The index is the keyer and the value its place: the first keyer goes to place 3 and the
    // others move down by one.
    Set(Kw::KeyPriority, 0, 3);
    EXPECT_THAT(State().keyPriority, ElementsAre(3, 0, 1, 2));
    // One step beyond place 3 wraps round to place 0, and the others move up again.
    panel->Increment(To(Kw::KeyPriority), 0, 1);
    EXPECT_THAT(State().keyPriority, ElementsAre(0, 1, 2, 3));

    Set(Kw::Key4NonReturn, 0);
    // Place 3 belongs to keyer 4, so the second keyer cannot have it and ends at place 0 instead,
    // in exchange with the first.
    Set(Kw::KeyPriority, 1, 3);
    EXPECT_THAT(State().keyPriority, ElementsAre(1, 0, 2, 3)) << "keyer 4 stays on top";

    // Keyer 4 gives up the top, and the layered keyer 3 takes it; the next start keeps the lists.
    Set(Kw::NonLayeredKey3, 0);
    Set(Kw::Key4NonReturn, 1);
    EXPECT_THAT(State().keyPriority, ElementsAre(1, 0, 3, 2));
    EXPECT_THAT(State().keyPriorityPrev, ElementsAre(0, 1, 3, 2));
    Set(Kw::KeyPriority, 0, 0);
    EXPECT_THAT(State().keyPriority, ElementsAre(0, 1, 3, 2));
    Set(Kw::KeyPriority, 2, 0);
    EXPECT_THAT(State().keyPriority, ElementsAre(0, 1, 3, 2)) << "keyer 3 stays on top";
    Restart();
    EXPECT_THAT(State().keyPriority, ElementsAre(0, 1, 3, 2));
}

TEST_F(TransiKeywordsTest, PreviewPriorityIsSwappedInByTheTransition)
{
    // The preview list becomes 1, 0, 2, 3. The cut exchanges it with the list on air instead of
    // copying it, so the preview is left with the old order.
    Set(Kw::KeyPreviewPriority, 0, 1);
    Set(Kw::KeyPriorityActive, 1);
    Cut();
    EXPECT_THAT(State().keyPriority, ElementsAre(1, 0, 2, 3));
    EXPECT_THAT(State().keyPriorityPrev, ElementsAre(0, 1, 2, 3));
    EXPECT_EQ(Told(Kw::KeyPriority, 0), 1);
}

TEST_F(TransiKeywordsTest, StateImageSetsOnlyValidColours)
{
    // The image starts as a copy of the live record, so the four fields set here are its only
    // differences. The automatic time is there to show that fields other than colours are ignored.
    _TTransi image = State();
    image.autoTime[0] = 3;
    image.chroma1 = 1000;
    image.lum2 = -7;
    image.patternSource = 99;
    Bytes value = Pack(U32(sizeof image), image);

    const Bytes before = Image();
    // The length word at the front announces more than the 450 bytes that follow it here, so
    // nothing is taken, not even a colour that has arrived complete.
    panel->Set(To(Kw::Null), Bytes(value.begin(), value.begin() + 450));
    EXPECT_EQ(Image(), before);

    panel->Set(To(Kw::Null), value);
    EXPECT_EQ(State().chroma1, 1000);
    // Values out of range do not cause a refusal; they are replaced one by one: -7 rises to 0 and
    // the unknown pattern source becomes Wipe1.
    EXPECT_EQ(State().lum2, 0);
    EXPECT_EQ(State().patternSource, ColorPattern::Wipe1);
    EXPECT_NE(State().autoTime[0], 3);
}

TEST_F(TransiKeywordsTest, CheckOfAMemoryLeavesTheBankAlone)
{
    _TTransi memory = State();
    memory.transitionPvw = 1;
    // The direction from before the preview has to be copied before Key1 is turned to fade out.
    // The two then differ, and the check can tell that Key1 was off until the preview put it on.
    memory.transPrevDir = memory.transitionDirection;
    memory.transitionDirection[Comp::Key1] = TransDir::FadeOut;
    memory.videoComponentAmount[Comp::Key1] = kFull;
    memory.videoComponentAmount[Comp::BgndB] = 500;
    memory.Key4NonReturn = 0;
    memory.MerloMultiMixMode = 7;
    Bytes stored = Pack(memory);

    // The live bank is given values unlike those in the memory, with a transition half way. A
    // check that worked on the bank instead of the stored bytes would change some of them.
    Cut(Comp::Key2);
    Set(Kw::Key4NonReturn, 0);
    Set(Kw::VCAmount, Comp::BgndB, I16(9000));
    MoveFader({kFull / 2});
    const Bytes live = Image();
    panel->Forget();
    EXPECT_NE(Check(stored) & BLOCK_INVALID, 0);
    Settle();
    EXPECT_EQ(Image(), live);
    // Ending the preview inside the memory must not be announced as if the bank had left its own.
    EXPECT_FALSE(panel->HasHeard(To(Kw::TransPVW)));

    const auto checked = Unpack<_TTransi>(stored);
    // The corrections are in the bytes handed in: the preview is ended, Key1 is back off, and the
    // mode of 7 has become 0.
    EXPECT_EQ(checked.transitionPvw, 0);
    EXPECT_EQ(checked.videoComponentAmount[Comp::Key1], 0) << "it was on in the preview only";
    EXPECT_EQ(checked.Key4NonReturn, 1);
    EXPECT_EQ(checked.MerloMultiMixMode, 0);
}

TEST_F(TransiKeywordsTest, RecordsOfEverySizeAreCheckedAndRecalledWithinTheirBytes)
{
    Cut(Comp::Key1);
    Set(Kw::KeyPriority, 0, 2);
    Bytes old = Image();
    // Makes a shorter layout: without the byte at offset 202 the later fields move down by one,
    // and the record ends after 404 bytes.
    old.erase(old.begin() + 202);
    old.resize(404);
    // Undoes what was captured, so the values found after the recall must come from the record and
    // not from the bank.
    Cut(Comp::Key1);
    Set(Kw::KeyPriority, 0, 0);

    EXPECT_EQ(Check(old) & BLOCK_INVALID, BLOCK_INVALID) << "it has no pattern source";
    Locked([&] {
        // The recall reports how many bytes it used, here the full 404.
        EXPECT_EQ(Transi().RecallExtra(old, 0), 404);
        Transi().DriveState();
    });
    Settle();
    EXPECT_THAT(State().keyPriority, ElementsAre(2, 0, 1, 3));
    EXPECT_EQ(State().nonLayeredKey3, 1);
    EXPECT_TRUE(HasKey(kFrom, 1 + 1));

    // The sizes lie around the layout boundaries: none at all, either side of the byte at 202, one
    // more than the short record, and more than the structure holds.
    for (const std::size_t size : {0, 100, 202, 203, 405, 600}) {
        Bytes stored = Image();
        stored.resize(size, 0xEE);
        Check(stored);
        // The padding behind the structure must be as it was, so the check has not written past
        // the part it knows.
        EXPECT_TRUE(size < 600 || stored.back() == 0xEE);
        Locked([&] { EXPECT_EQ(Transi().RecallExtra(stored, 0), int(std::min(size, sizeof(_TTransi)))); });
    }
}

TEST_F(TransiKeywordsTest, MultiMixAsksFirstAndEndsWithItsSetting)
{
    const Target permitted{kDefaultAppSettings, AppSettingsKeyword::MerloMultiMixMode};
    panel->Set(permitted, 1);
    const auto dialogs = [&](bool on) {
        panel->Set(Target{kWarningTarget, WarningKeyword::WarningDialogOn}, on);
    };
    dialogs(false);
    // The mode is permitted, yet the request changes nothing at first: it brings up the question.
    // With the dialog setting on, the same request below takes effect.
    Set(Kw::EnableMerloMultiMix, 1);
    EXPECT_EQ(State().MerloMultiMixMode, 0);
    // The text is searched for in the raw bytes of all messages heard, whatever their keyword or
    // layout.
    EXPECT_TRUE(std::ranges::any_of(panel->Heard(), [](const Message& message) {
        return std::string(message.value.begin(), message.value.end()).find("Change Multimix") !=
               std::string::npos;
    }));

    dialogs(true);
    Set(Kw::EnableMerloMultiMix, 1);
    EXPECT_EQ(State().MerloMultiMixMode, 1);
    // Withdrawing the permission ends a mode that is already running, and the panel is told.
    panel->Set(permitted, 0);
    EXPECT_EQ(panel->Feedback(To(Kw::EnableMerloMultiMix)), 0);
}

TEST_F(TransiKeywordsTest, DisplayStatusAndStatePrintShowTheBank)
{
    Cut(Comp::Key1);
    Select({Comp::Key2});
    MoveFader({kFull / 2});
    _TUmdTransiStatus status;
    status.reserved3.fill(0x55);
    // The entries start with the first background, so the third is Key1 and the fourth Key2. Key1
    // is fully on with 0xFF; Key2 is under way and shows 1, with 0xFF as its next state.
    Transi().GetUmdStatusData(&status);
    EXPECT_THAT(status.componentState, ElementsAre(0xFF, 0, 0xFF, 1, 0, 0, 0, 0, 0));
    EXPECT_THAT(status.componentNext, ElementsAre(0xFF, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0));
    EXPECT_THAT(status.nextTransition, ElementsAre(0, 0, 0, 0x10, 0, 0));
    EXPECT_EQ(status.reserved3[0], 0x55);

    // Empties the console, so the text checked below comes from OnShowState; 0x3fff is the half
    // way position, 32767 / 2 = 16383.
    TakeConsole();
    Transi().OnShowState();
    EXPECT_THAT(TakeConsole(), HasSubstr("ME = 0x1, nTB = 0x10, transition = 0x3fff"));

    // In transition preview the display sees the program as it was, and what the next transition leads to.
    MoveFader({0});
    Set(Kw::TransPVW, 1);
    MoveFader({kFull / 2});
    // Shows that the preview transition really is half way; without that the status below would
    // look the same with nothing moving.
    ASSERT_EQ(Param().GetCompAmount(Comp::Whole), kFull / 2);
    Transi().GetUmdStatusData(&status);
    EXPECT_THAT(status.componentState, ElementsAre(0xFF, 0, 0xFF, 0, 0, 0, 0, 0, 0));
    EXPECT_THAT(status.componentNext, ElementsAre(0xFF, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0));
    EXPECT_EQ(status.transitionOn, 1) << "a keyer at rest and off counts";

    // Until the bank may be driven, the record stays as the caller had it.
    status = {};
    status.transitionOn = 0x55;
    // Taking the permission away and giving it back happens under one lock, so nothing else that
    // takes the lock sees the bank without it.
    Locked([&] {
        Param().SetDriveAllowed(false);
        Transi().GetUmdStatusData(&status);
        Param().SetDriveAllowed(true);
    });
    EXPECT_EQ(status.transitionOn, 0x55);
    EXPECT_THAT(status.componentState, testing::Each(0));
}

TEST_F(TransiKeywordsTest, KeywordBeyondTheTableIsReported)
{
    panel->Set(Target{kBank, BankCo::Transi, 128}, 1);
    ExpectError("Keyword not supported");
}

// Whatever an operator does, amounts stay on their scale, and the state passes the checks of the next start.
TEST_F(TransiKeywordsTest, RandomOperationLeavesAValidState)
{
    // With a fixed seed the generator gives the same numbers on each run, so a step and action
    // named in a failure can be reached again.
    std::mt19937 random(7);
    const auto pick = [&](int count) { return static_cast<int>(random() % count); };
    // Half of the picks are one of the two ends, where most state changes happen and which a plain
    // random amount would rarely hit.
    const auto amount = [&] { return I16(std::array{0, kFull, pick(kFull), pick(kFull)}[pick(4)]); };
    // The errors are checked after each action, so an action added here may send only values that
    // its keyword accepts without a report.
    const std::vector<std::function<void()>> actions{
        [&] { panel->Event(To(Kw::Cut), pick(2) * pick(11)); },
        [&] { Auto(pick(2) * pick(11)); },
        [&] { panel->Set(To(Kw::Fader), amount()); },
        [&] { panel->Increment(To(Kw::Fader), I16(pick(20000) - 10000)); },
        [&] { panel->Set(To(Kw::Transition), amount()); },
        [&] { panel->Set(To(Kw::VCAmount), pick(16), amount()); },
        [&] { panel->Set(To(Kw::NextTransBits), U16(pick(128) & ~1), pick(2)); },
        [&] { panel->Set(To(Kw::TransitionType), 0, pick(6)); },
        [&] { panel->Set(To(Kw::TransMethod), 0, pick(2) * pick(5)); },
        [&] { panel->Set(To(Kw::TransPVW), pick(3) == 0); },
        [&] { panel->Set(To(Kw::Limit), amount()); },
        [&] { panel->Set(To(Kw::LimitOn), pick(2)); },
        [&] { panel->Event(To(Kw::SetLimit)); },
        [&] { panel->Set(To(Kw::FaderActive), pick(5)); },
        [&] { panel->Set(To(Kw::OffsetActivate), pick(2)); },
        [&] { panel->Set(To(Kw::OffsetReverse), pick(2)); },
        [&] { panel->Set(To(Kw::TransOffsetOnline), 1, pick(7), amount(), amount()); },
        [&] { panel->Set(To(Kw::KeyPriority), pick(4), pick(4)); },
        [&] { panel->Set(To(Kw::EnableMerloMultiMix), pick(2)); },
        [&] { panel->Set(To(Kw::AllStop), pick(2) * kAllStopKeep); },
        [&] { SetAutoTime(pick(6), pick(11)); },
        [&] { RunFields(pick(6)); },
    };
    // Both settings are needed for the multimix action to do anything: without them the request is
    // not carried out.
    panel->Set(Target{kDefaultAppSettings, AppSettingsKeyword::MerloMultiMixMode}, 1);
    panel->Set(Target{kWarningTarget, WarningKeyword::WarningDialogOn}, 1);
    for (int step = 0; step < 20000; ++step) {
        const int action = pick(static_cast<int>(actions.size()));
        actions[action]();
        ASSERT_THAT(TakeErrors(), testing::IsEmpty()) << "step " << step << ", action " << action;
        // The check corrects the bytes it gets, so it works on a copy. Corrections to the live
        // record would hide a bad state from the steps that follow.
        Bytes stored = Image();
        ASSERT_EQ(Check(stored) & BLOCK_INVALID, 0) << "step " << step << ", action " << action;
        // Drops the messages heard in this step, which would otherwise pile up over 20000 of them.
        panel->Forget();
    }
}

}  // namespace
}  // namespace test
