// An operator drives the bank's transition, keys and wipe by hand while its memory recalls into it. After
// each short run of steps the board holds what a full drive of the bank writes, the program bus reads what
// the board shows, and the operator's settings stand.
#include "mixer/core/objects/data_base.h"
#include "mixer/recall/memories/memo_keywords.h"
#include "mixer/recall/memories/memo_state.h"
#include "mixer/recall/memories/object/memo.h"
#include "mixer/video/keyer/key_keywords.h"
#include "mixer/video/keyer/key_state.h"
#include "mixer/video/transition/modes/mode_test.h"
#include "mixer/video/wipe/object/wipe_keywords.h"
#include "platform/sim/video_frame.h"

#include <sstream>

namespace test {
namespace {

using namespace mixer;

// On a frame of the product family and on one outside it, whose transition cores differ.
class TransiOperatorSeamsTest : public ModeTest, public ::testing::WithParamInterface<bool>
{
protected:
    static constexpr _TCmdDestObj kMemo{kBank, kMemoCo};
    static constexpr std::uint8_t kRegister = 5;
    static constexpr Target kPattern{kBank, BankCo::Wipe1, WipeKeyword::PatternNo};
    static constexpr Target kBorderWidth{kBank, BankCo::Wipe1, WipeKeyword::BorderWidth};
    static constexpr Target kKeyMode{kBank, BankCo::Key1, KeyKeyword::KeyMode};
    static constexpr Target kClip{kBank, BankCo::Key1, KeyKeyword::ClipLumKey};

    void SetUp() override
    {
        ModeTest::SetUp();
        if (GetParam()) {
            constexpr int kPlainSdFrame = 0x40;
            Locked([] { CSysConfig::GetInstance()->AssumeMainframeType(kPlainSdFrame); });
        }
        DriveTheWholeBank();
        Settle();
    }

    void Store() { panel->Event(Target{kMemo, MemoKeyword::StoreSnapshot}, kRegister, 0xFE, 0xFF); }
    void Recall() { panel->Event(Target{kMemo, MemoKeyword::RecallSnapshot}, kRegister, 0xFE, 0xFF); }

    void Dissolve(int frames)
    {
        panel->Set(Target{kMemo, MemoKeyword::Select}, CMemo::MEMO_PRESET, kRegister);
        panel->Set(Target{kMemo, MemoKeyword::AutoTime}, U16(frames));
        panel->Set(Target{kMemo, MemoKeyword::Operation}, OP_MODE_AUTO);
    }

    static void DriveTheWholeBank()
    {
        Locked([] {
            const CDataBase* base = CDataBase::FindInstance();
            for (int index = 0; index < base->GetVideoObjectCount(); ++index) {
                const PDataBaseEntry entry = base->GetEntryWithIndex(index);
                if (!entry || entry->GetCmdDestObj().cd != kBank) {
                    continue;
                }
                if (PVideoObject object = base->GetVideoObject(entry->GetCmdDestObj(), true)) {
                    object->DriveState();
                }
            }
        });
    }

    static std::vector<std::uint16_t> BankImage()
    {
        std::vector<std::uint16_t> image;
        const os::sim::BankBoard& board = os::sim::Bank(kBank);
        for (std::uint32_t address = 0; address < 0x10000; address += 2) {
            image.push_back(board.Read16(address));
        }
        return image;
    }

    // The travelling phase of a wipe's modulation, which each drive moves on, and the raster start of the
    // field that a drive lands in.
    static bool Moves(std::size_t address)
    {
        TLogWipe& wipe = Bank().logWipe;
        for (const TLogWipe::PerGenerator* each : {&wipe.rwModXInit, &wipe.rwModYInit, &wipe.rwYInit}) {
            for (std::uint16_t* reg : *each) {
                if (RegisterAddress(reg) == address) {
                    return true;
                }
            }
        }
        return false;
    }

    // Empty when every change has reached the board and the program bus reads what is on air.
    std::string WhatIsOutOfStep()
    {
        RunFields(4);
        const std::vector<std::uint16_t> before = BankImage();
        RunFields(2);
        const std::vector<std::uint16_t> idle = BankImage();
        DriveTheWholeBank();
        RunFields(4);
        const std::vector<std::uint16_t> after = BankImage();
        std::ostringstream out;
        for (std::size_t i = 0; i < before.size(); ++i) {
            if (before[i] == idle[i] && before[i] != after[i] && !Moves(2 * i)) {
                out << std::hex << " 0x" << 2 * i << " 0x" << before[i] << " -> 0x" << after[i];
            }
        }
        const Bytes program = panel->ReadAll(Target{kBank, BankCo::Crossbar, CrossbarKeyword::Program}).at(0);
        const int onAir = HasSwapped() ? kSecondSource : kFirstSource;
        if (program.empty() || program[0] != onAir) {
            out << " program reads " << (program.empty() ? -1 : program[0]) << ", shows " << onAir;
        }
        return out.str();
    }

    Bytes Read(const Target& target) { return panel->ReadAll(target).at(0); }
};

// Pattern, border, key mode and clip set while the memory dissolves or the bank wipes are still there after.
TEST_P(TransiOperatorSeamsTest, SettingsMadeDuringADissolveOrAWipeStayAndReachTheBoard)
{
    Store();
    Settle();
    const struct
    {
        bool dissolve;
        int pattern, width, clip;
        EKeyMode mode;
    } runs[]{{true, 3, 1500, 3000, MODE_CHROMA}, {false, 4, 2000, 1000, MODE_LUMINANCE}};
    Set(Kw::TransitionType, 0, TransType::Wipe1);
    for (const auto& run : runs) {
        SCOPED_TRACE(run.dissolve);
        if (run.dissolve) {
            Dissolve(20);
        } else {
            SetAutoTime(25);
            Auto();
        }
        RunFields(15);
        panel->Set(kPattern, I16(run.pattern));
        panel->Set(kBorderWidth, I16(run.width));
        panel->Set(kKeyMode, static_cast<std::uint8_t>(run.mode));
        panel->Set(kClip, I16(run.clip));
        RunFields(60);
        EXPECT_FALSE(Param().GetAutoRun());
        EXPECT_EQ(WhatIsOutOfStep(), "");
        EXPECT_EQ(Read(kPattern), Pack(I16(run.pattern)));
        EXPECT_EQ(Read(kBorderWidth), Pack(I16(run.width)));
        EXPECT_EQ(Read(kKeyMode), Pack(static_cast<std::uint8_t>(run.mode)));
        EXPECT_EQ(Read(kClip), Pack(I16(run.clip)));
    }
}

// A recall that lands a few fields before, on or after the field where an auto ends.
TEST_P(TransiOperatorSeamsTest, ARecallAroundTheEndOfAnAutoLeavesTheBankInStep)
{
    Store();
    SetAutoTime(10);
    Settle();
    for (int offset = -4; offset <= 4; ++offset) {
        SCOPED_TRACE(offset);
        Auto();
        RunFields(20 + offset);
        Recall();
        RunFields(40);
        EXPECT_FALSE(Param().GetAutoRun());
        EXPECT_EQ(MixLevel(), 0);
        EXPECT_EQ(WhatIsOutOfStep(), "");
    }
}

// The undo of a recall made during a wipe of the bank or the key's own auto.
TEST_P(TransiOperatorSeamsTest, AnUndoOfARecallMadeMidTransitionLeavesTheBankInStep)
{
    panel->Set(Target{kMemo, MemoKeyword::UndoEnable}, 1);
    Store();
    Set(Kw::TransitionType, 0, TransType::Wipe1);
    for (const int comp : {0, int{Comp::Key1}}) {
        SCOPED_TRACE(comp);
        SetAutoTime(25, comp);
        Settle();
        Auto(comp);
        RunFields(20);
        Recall();
        RunFields(5);
        panel->Event(Target{kMemo, MemoKeyword::Undo});
        RunFields(60);
        EXPECT_FALSE(Param().GetAutoRun());
        EXPECT_EQ(WhatIsOutOfStep(), "");
        Cut(comp);
        EXPECT_EQ(WhatIsOutOfStep(), "");
    }
}

TEST_P(TransiOperatorSeamsTest, ACutAfterTheFaderWentBackToItsStartSwapsTheBuses)
{
    MoveFader({kFull / 2, 0});
    const bool before = HasSwapped();
    Cut();
    EXPECT_NE(HasSwapped(), before);
    EXPECT_EQ(MixLevel(), 0);
    EXPECT_EQ(WhatIsOutOfStep(), "");
    MoveFader({kFull / 2});
    EXPECT_NEAR(MixLevel(), kFullLevel / 2, 2);
    MoveFader({kFull});
    EXPECT_EQ(HasSwapped(), before);
    EXPECT_EQ(WhatIsOutOfStep(), "");
}

// A memory stopped part way through its dissolve leaves the mix where it stopped; the program mix shows it
// while the memory dissolves, after the stop and after a key's own auto, as a full drive of the bank does.
TEST_P(TransiOperatorSeamsTest, AMixThatAStoppedMemoryLeftStaysOnProgramThroughAKeyAuto)
{
    constexpr int kStored = 30000;
    Locked([] {
        Param().SetCompAmount(kStored, Comp::Whole);
        Transi().DriveState();
    });
    Settle();
    Store();
    Settle();
    Cut();
    ASSERT_EQ(Param().GetCompAmount(Comp::Whole), 0);
    Dissolve(20);
    RunFields(23);
    const int moving = Param().GetCompAmount(Comp::Whole);
    ASSERT_GT(moving, 0);
    ASSERT_LT(moving, kStored);
    EXPECT_GT(MixLevel(), 0) << "the board follows the dissolve, a field behind";
    panel->Set(Target{kMemo, MemoKeyword::Operation}, OP_MODE_STOP);
    Settle();
    const int left = Param().GetCompAmount(Comp::Whole);
    ASSERT_GT(left, 0);
    ASSERT_LT(left, kStored);
    EXPECT_EQ(Param().GetTransition(), 0);
    EXPECT_NEAR(MixLevel(), left * kFullLevel / kFull, 2) << "after the stop";

    SetAutoTime(11, Comp::Key1);
    Auto(Comp::Key1);
    RunFields(40);
    EXPECT_EQ(Param().GetDskAutoRun(), 0);
    EXPECT_EQ(Param().GetCompAmount(Comp::Whole), left);
    EXPECT_NEAR(MixLevel(), left * kFullLevel / kFull, 2) << "after the key's auto";
    EXPECT_EQ(WhatIsOutOfStep(), "");
}

INSTANTIATE_TEST_SUITE_P(Frames, TransiOperatorSeamsTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Plain" : "Family"; });

}  // namespace
}  // namespace test
