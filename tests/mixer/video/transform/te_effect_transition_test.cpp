// A bank transition that runs the effect: the effect moves with it every field, even while effects are saved
// and loaded, its keys' tally and order follow the channels, and the cursor ends where the picture stands.
#include "te_effect_play_fixture.h"

namespace mixer::test_te {
namespace {

std::array<int, 2> KeyPriorities()
{
    std::array<int, 2> priorities{};
    test::FrameTest::Locked([&] {
        const CTransiCoreParam& transition =
            *FindObject<CTransi>({Cd::ME1, BankCo::Transi})->GetTransiCoreParam();
        priorities = {transition.GetKeyerPri(0), transition.GetKeyerPri(1)};
    });
    return priorities;
}

// A transition of the whole bank through the effect: key 1 comes in through channel 1 while the effect runs
// along the transition. Its fill is on air while the channel's picture is on the screen, and the order of the
// channels becomes the order of the keys.
TEST_F(TEEffectPlayTest, ABankTransitionThroughTheEffectDrivesItAndItsTallyAndOrder)
{
    constexpr std::uint8_t kChannelPriority = 45;
    MakeEffect(0x0003);
    PrepareVovTransition(50);
    panel->Set({Cd::PP, BankCo::Crossbar, CrossbarKeyword::Program},
               _TVideoInputNumber{static_cast<std::uint8_t>(IN_PROGRAM_PP + Cd::ME1)});
    EXPECT_THAT(InputsOnAir(), testing::IsEmpty());

    panel->Event(Transition(TransiKeyword::StartAuto), Comp::Master);
    RunFields(50);
    EXPECT_NEAR(Size(), (kStartSize + kEndSize) / 2, 0.2F) << "half-way through the transition";
    EXPECT_EQ(InputsOnAir(), std::set<int>{7});
    RunFields(60);
    EXPECT_EQ(Size(), kEndSize);
    EXPECT_EQ(InputsOnAir(), std::set<int>{7});

    // Out of the picture, off air.
    panel->Set({Cd::ME1, kChannel1, kSourceView}, std::uint8_t{2}, 100.0F);
    EXPECT_THAT(InputsOnAir(), testing::IsEmpty());
    panel->Set({Cd::ME1, kChannel1, kSourceView}, std::uint8_t{2}, 0.0F);
    EXPECT_EQ(InputsOnAir(), std::set<int>{7});

    // Channel 2 in front: key 2 goes before key 1, and back.
    const std::array<int, 2> before = KeyPriorities();
    panel->Set({Cd::ME1, kChannel2, kChannelPriority}, std::uint16_t{3});
    panel->Set({Cd::ME1, kChannel1, kChannelPriority}, std::uint16_t{0});
    RunFields(4);
    EXPECT_EQ(KeyPriorities(), (std::array<int, 2>{before[1], before[0]}));
    panel->Set({Cd::ME1, kChannel1, kChannelPriority}, std::uint16_t{3});
    panel->Set({Cd::ME1, kChannel2, kChannelPriority}, std::uint16_t{0});
    RunFields(4);
    EXPECT_EQ(KeyPriorities(), before);
}

// Effects saved to flash, swapped, renamed and loaded while a transition runs through the current effect: the
// transition moves the effect on in every field, for no field waits for a flash file.
TEST_F(TEEffectPlayTest, ATransitionMovesEveryFieldWhileEffectsAreSavedSwappedAndLoaded)
{
    constexpr int kFields = 60;
    for (const std::uint8_t effect : {1, 2}) {
        panel->Set(Master(Kw::Store), effect);
    }
    MakeEffect();
    PrepareVovTransition(kFields);
    const Target clipboard = Master(Kw::EffectCutCopyPasteSwap);
    const std::vector<test::Message> work = {
        {test::ArgClass::Absolute, Master(Kw::StartUpLoad), {}},
        {test::ArgClass::Absolute, Master(Kw::Save), test::Pack(0)},
        {test::ArgClass::Absolute, clipboard, test::Pack(8, 1, 1, 1, 2)},
        {test::ArgClass::Absolute, Master(Kw::EffectName), test::Pack(2, "two")},
        {test::ArgClass::Absolute, Master(Kw::Load), test::Pack(1)},
    };
    const auto position = [] {
        double time = 0;
        Locked([&] { time = CTEMaster::Find(Cd::ME1)->masterLocalTime().get(); });
        return time;
    };

    panel->Event(Transition(TransiKeyword::StartAuto), Comp::Master);
    // Key 1 stands parked at the effect's end until the transition takes it to the start.
    ASSERT_TRUE(RunUntil([&] { return position() > 0 && position() < kEnd; }));
    const double start = position();
    const std::uint32_t startTick = os::tickGet();
    RunFields(1);
    const double step = (position() - start) / (os::tickGet() - startTick);
    ASSERT_GT(step, 0.0);
    for (int field = 0; field < kFields / 2; ++field) {
        panel->SendRun({work[static_cast<std::size_t>(field) % work.size()]});
        RunFields(1);
        // The field of every tick has moved the effect on by one step.
        EXPECT_NEAR(position(), start + step * (os::tickGet() - startTick), step / 4) << "in field " << field;
    }
    RunFields(4 * kFields);
    EXPECT_EQ(Size(), kEndSize);
    for (const char* file : {"/flash3/TE_EFF1/eff001.qte", "/flash3/TE_EFF1/eff002.qte"}) {
        EXPECT_TRUE(os::fileExists(file)) << file;
    }
}

// An effect of more channels copied over the current one while a transition runs through it, the first load
// of the current effect since the start: the transition runs on, moving the picture every field to its end,
// and the master takes the channels of the copy.
TEST_F(TEEffectPlayTest, AnEffectCopiedOverTheCurrentOneLeavesTheTransitionThroughItRunning)
{
    constexpr int kFields = 60;
    constexpr std::uint8_t kOther = 7;
    MakeOtherEffect(kOther, 0x0003);
    MakeEffect();
    PrepareVovTransition(kFields);
    panel->Event(Transition(TransiKeyword::StartAuto), Comp::Master);
    ASSERT_TRUE(RunUntil([&] { return Size() > kStartSize; }));
    RunFields(kFields / 4);
    const float before = Size();
    ASSERT_LT(before, kEndSize);

    panel->Set(Master(Kw::EffectCutCopyPasteSwap), 5, Cd::ME1, kOther, Cd::ME1, kEffect);
    EXPECT_EQ(panel->Read<std::uint16_t>(Master(Kw::Enable)), 0x0003);
    for (int field = 0; field < 4; ++field) {
        const float was = Size();
        RunFields(1);
        EXPECT_GT(Size(), was) << "in field " << field;
    }
    EXPECT_GT(Size(), before);
    RunFields(2 * kFields);
    EXPECT_EQ(Size(), kEndSize);
    EXPECT_EQ(Cursor(), kEnd);
}

// After a transition has run the effect, the master's cursor stands where the picture stands, and so does
// the position that a memory stored then keeps; during the run it follows the picture.
TEST_F(TEEffectPlayTest, ABankTransitionLeavesTheCursorWhereItLeftThePicture)
{
    constexpr int kFields = 50;
    MakeEffect();
    PrepareVovTransition(kFields);
    panel->Event(Transition(TransiKeyword::StartAuto), Comp::Master);
    RunFields(kFields / 2);
    const float halfway = Cursor();
    EXPECT_GT(halfway, 0.0F);
    EXPECT_LT(halfway, kEnd);
    RunFields(2 * kFields);
    ASSERT_EQ(Size(), kEndSize);
    EXPECT_EQ(Cursor(), kEnd);
    RunFields(10);
    EXPECT_EQ(Cursor(), kEnd) << "the fields after the transition keep it";

    std::array<std::uint8_t, sizeof(TTEMasterOper)> stored{};
    Locked([&] { CTEMaster::Find(Cd::ME1)->SaveExtra(stored); });
    std::int16_t position = 0;
    std::memcpy(&position, stored.data() + offsetof(TTEMasterOper, mEffectPosHist), sizeof position);
    EXPECT_EQ(position, TTEMasterOper::kFullPosition) << "a memory stored now keeps the effect at its end";
}

}  // namespace
}  // namespace mixer::test_te
