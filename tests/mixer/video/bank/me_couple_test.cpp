/*
 * Couples banks as leader and follower and checks what the follower takes over: program and preset
 * sources, key sources, the transition selection and cuts. A change on a leader runs down the
 * chain, and a follower that has a substitution table chosen translates the source before its own
 * followers see it. The last tests try to close the chain into a circle, once by a panel setting
 * and once straight in the stored settings.
 */
#include "bank_test.h"
#include "mixer/application/settings/app_set.h"
#include "mixer/application/settings/app_settings_keywords.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/video/sources/input_keywords.h"

namespace mixer {
namespace {

using Kw = MeMiscKeyword;
using std::pair;

class CouplingTest : public BankTest
{
public:
    void Swapped() { ++m_swaps; }

protected:
    void Couple(int follower, int leader) { panel->Set(Options(follower, Kw::MeCoupleTo), leader); }
    int Leader(int bank) { return panel->Read(Options(bank, Kw::MeCoupleTo)); }

    void AddRule(int table, std::uint8_t source, std::uint8_t substitute)
    {
        panel->Set({Cd::Substitution, table, SubstitutionKeyword::SrcSubst}, _TVideoInputNumber{source},
                   _TVideoInputNumber{substitute});
    }

    void FollowAndCountSwaps()
    {
        // The backgrounds come before the coupling, so bank 1 keeps 3 and 4 of its own; the
        // listener comes last, so setting up adds nothing to the count.
        SetBackgrounds(0, 1, 2);
        SetBackgrounds(1, 3, 4);
        Couple(1, 0);
        Listen<&CouplingTest::Swapped>(1, BankEvent::SwapProgramPreset, this);
    }

    int m_swaps = 0;
};

TEST_F(CouplingTest, ASourceTravelsAlongTheChainThroughEachBanksTable)
{
    // Source 5 becomes 6 in bank 1 and then 7 in bank 2; 3 has no rule and passes unchanged. The
    // rule for 1 is there for the increment below: translated as a source, a step of 1 would
    // become 9.
    AddRule(1, 5, 6);
    AddRule(1, 1, 9);
    AddRule(2, 6, 7);
    Couple(1, 0);
    Couple(2, 1);
    panel->Set(Options(1, Kw::MeCoupleSubstPgmPst), 1);
    panel->Set(Options(2, Kw::MeCoupleSubstPgmPst), 2);

    SetBackgrounds(0, 5, 3);
    EXPECT_EQ(Backgrounds(0), pair(5, 3));
    EXPECT_EQ(Backgrounds(1), pair(6, 3));
    EXPECT_EQ(Backgrounds(2), pair(7, 3));
    EXPECT_EQ(Backgrounds(3), pair(0, 0));

    // A step of one is not source 1, and a follower does not lead its leader.
    panel->Increment(PresetBus(0), _TVideoInputNumber{1});
    Switch(ProgramBus(1), 8);
    EXPECT_EQ(Backgrounds(0), pair(5, 4));
    EXPECT_EQ(Backgrounds(2), pair(8, 4));
}

TEST_F(CouplingTest, KeySourcesAndSelectionsAreFollowedOnlyWhenEnabled)
{
    const auto selection = [this](int bank) {
        return panel->Read<std::uint16_t>(Transi(bank, TransiKeyword::NextTransBits));
    };
    const auto select = [this](int comp, std::uint8_t fill) {
        panel->Set(Transi(0, TransiKeyword::NextTransBits), Comp::Bit(comp));
        Switch(Keyer(0, 2, KeyKeyword::FillSource), fill);
    };
    const std::uint16_t untouched = selection(1);
    Couple(1, 0);
    select(Comp::Key1, 4);
    EXPECT_EQ(selection(1), untouched);
    EXPECT_NE(panel->Read(Keyer(1, 2, KeyKeyword::FillSource)), 4);

    panel->Set(Options(1, Kw::MeCoupleKeyEnable), 1);
    panel->Set(Options(1, Kw::MeCoupleTransEnable), 1);
    // The coupling and both options must outlast a restart.
    Restart();
    select(Comp::Key2, 5);
    EXPECT_EQ(selection(1), selection(0));
    EXPECT_NE(selection(1), untouched);
    EXPECT_EQ(panel->Read(Keyer(1, 2, KeyKeyword::FillSource)), 5);
}

TEST_F(CouplingTest, EachCutIsFollowedOnceWhicheverFieldItComesIn)
{
    panel->Set({kDefaultAppSettings, AppSettingsKeyword::FieldDominance}, 1);
    FollowAndCountSwaps();
    // Three fields lie between the cuts, so every other one has to wait.
    for (int cuts = 1; cuts <= 4; ++cuts) {
        Cut(0);
        EXPECT_EQ(m_swaps, cuts);
        EXPECT_EQ(Backgrounds(1), cuts % 2 != 0 ? pair(4, 3) : pair(3, 4));
    }
}

TEST_F(CouplingTest, ACutAndAnAutoThatWaitForAPreRollAreFollowedOnce)
{
    FollowAndCountSwaps();
    for (const int input : {1, 2}) {
        panel->Set({Cd::Input, input, InputKeyword::PrerollDuration}, test::U32(10));
        panel->Set({Cd::Input, input, InputKeyword::TriggerCommand},
                   test::Encode({test::ArgClass::Absolute, Options(3, Kw::AttachedGPOEnable), {1}}));
    }
    panel->Set(Options(0, Kw::EnableBusEvent), 0, 1);
    panel->Set(Options(0, Kw::EnableCutBusEvent), 0, 1);

    // Cut runs only three fields, too few for the pre-roll, so the backgrounds still stand; twenty
    // more let it through, and the follower must swap then, and once.
    Cut(0);
    ASSERT_EQ(Backgrounds(0), pair(1, 2)) << "the cut was not held";
    RunFields(20);
    EXPECT_EQ(Backgrounds(0), pair(2, 1));
    EXPECT_EQ(m_swaps, 1);

    panel->Event(Transi(0, TransiKeyword::StartAuto), Comp::Master);
    RunSeconds(3);
    EXPECT_EQ(Backgrounds(0), pair(1, 2));
    EXPECT_EQ(Backgrounds(1), pair(3, 4));
    EXPECT_EQ(m_swaps, 2);
}

TEST_F(CouplingTest, ACircleIsRefusedAndThePreviousLeaderStays)
{
    Couple(1, 0);
    Couple(2, 1);
    Couple(0, 3);
    // Bank 0 following 2 would close the circle 0, 2, 1, 0, so it is refused and 3 remains.
    Couple(0, 2);
    EXPECT_EQ(panel->Feedback(Options(0, Kw::MeCoupleTo)), 3);
    EXPECT_THAT(TakeConsole(), HasSubstr(": LOOP detected"));
    Couple(3, 3);
    EXPECT_EQ(Leader(3), kNoBank);
    EXPECT_THAT(Shell("ShowMeCouple"), HasSubstr("me2=  1 "));
}

TEST_F(CouplingTest, ACircleInTheStoredSettingsDoesNoHarmAndIsCut)
{
    Couple(1, 0);
    // Written past the panel's check, so that 0 and 1 follow each other. The switch must still
    // come to an end, and the restart cuts only bank 0's side.
    FindAppSet(kDefaultApplication)->meMisc[0].couple.meCoupleTo = 1;
    Switch(ProgramBus(0), 5);
    EXPECT_EQ(panel->Read(ProgramBus(1)), 5);
    Restart();
    EXPECT_EQ(Leader(0), kNoBank);
    EXPECT_EQ(Leader(1), 0);
}

}  // namespace
}  // namespace mixer
