// The effect as it is edited and kept: inserts on a keyframe, copies that keep their waits and their length,
// the default effect and a file that keeps no trace of runs or copies.
#include "platform/io/stream.h"
#include "te_effect_play_fixture.h"

#include <functional>
#include <optional>
#include <string>

namespace mixer::test_te {
namespace {

// With the cursor on a keyframe, an insert before puts the new keyframe in the old one's place and moves that
// one a keyframe duration (a second) on; an insert after puts the new one a second behind, the cursor with
// it.
TEST_F(TEEffectPlayTest, InsertBeforeAndAfterOnAKeyframeTakeTheirSides)
{
    constexpr float kSecond = 300.0F;
    struct Case
    {
        Kw insert;
        float newKeyframe;
        float oldKeyframe;
    };
    for (const Case& c : {Case{Kw::InsertBefore, 0, kSecond}, Case{Kw::InsertAfter, kSecond, 0}}) {
        SCOPED_TRACE(static_cast<int>(c.insert));
        panel->Set({Cd::ME1, kChannel1, kSetDefaults}, std::uint8_t{1});
        panel->Set(Master(Kw::Enable), std::uint16_t{0x0001});
        panel->Set(Master(Kw::Store), kEffect);
        SetSize(kEndSize);
        panel->Set(Master(c.insert));
        EXPECT_EQ(Cursor(), c.newKeyframe);
        EXPECT_EQ(panel->Read<float>(Master(Kw::EffectDuration)), kSecond);
        panel->Set(Master(Kw::EditCursorTime), c.oldKeyframe);
        RunFields(2);
        EXPECT_EQ(Size(), kStartSize);
        panel->Set(Master(Kw::EditCursorTime), c.newKeyframe);
        RunFields(2);
        EXPECT_EQ(Size(), kEndSize);
    }
}

// A copy of an effect is that effect: a wait in it halts the copy's run, as it halts the original's.
TEST_F(TEEffectPlayTest, AWaitInACopiedEffectHaltsTheCopy)
{
    constexpr std::uint8_t kCopy = 7;
    MakeEffect();
    panel->Set(Master(Kw::AutoRun), std::uint8_t{0});
    panel->Set(Master(Kw::EditCursorTime), 300.0F);
    RunFields(2);
    panel->Set(Master(Kw::InsertUserWait), std::uint8_t{1});
    panel->Set(Master(Kw::EditMode), std::uint8_t{0});
    panel->Set(Master(Kw::EffectCutCopyPasteSwap), 5, Cd::ME1, kEffect, Cd::ME1, kCopy);
    panel->Set(Master(Kw::RecallRegister), kCopy);
    panel->Set(Master(Kw::EditCursorTime), 0.0F);
    RunFields(2);

    panel->Set(Master(Kw::Run), std::uint8_t{0});
    RunSeconds(2);
    EXPECT_NEAR(Size(), 1.5F, 1e-3F);
    EXPECT_EQ(panel->Read<std::uint8_t>(Master(Kw::TapeMotion)), kTMPause) << "the master heard its wait";
    panel->Set(Master(Kw::Run), std::uint8_t{0});
    RunSeconds(2);
    EXPECT_EQ(Size(), kEndSize);
}

// An effect of two channels, one of them enabled alone for a while and not saved so, is whole again at its
// next recall, and so is a copy made meanwhile: each lasts as long as its longer channel, which plays to its
// end.
TEST_F(TEEffectPlayTest, AnEnableMaskLeftUnsavedDoesNotShortenTheEffect)
{
    constexpr std::uint8_t kCopy = 7;
    constexpr float kLonger = 900.0F;
    panel->Set({Cd::ME1, kChannel2, kSetDefaults}, std::uint8_t{1});
    MakeEffect(0x0003);
    panel->Set(Master(Kw::AutoRun), std::uint8_t{0});
    panel->Set(Master(Kw::Delegate), std::uint16_t{0x0002});
    panel->Set(Master(Kw::EditCursorTime), kLonger);
    panel->Set({Cd::ME1, kChannel2, kSourceView}, std::uint8_t{1}, kEndSize);
    panel->Set(Master(Kw::InsertAfter));
    panel->Set(Master(Kw::EditMode), std::uint8_t{0});
    ASSERT_EQ(panel->Read<float>(Master(Kw::EffectDuration)), kLonger);

    panel->Set(Master(Kw::Enable), std::uint16_t{0x0001});
    EXPECT_EQ(panel->Read<float>(Master(Kw::EffectDuration)), kEnd) << "channel 1 alone";
    panel->Set(Master(Kw::EffectCutCopyPasteSwap), 5, Cd::ME1, kEffect, Cd::ME1, kCopy);
    for (const std::uint8_t effect : {kEffect, kCopy}) {
        panel->Set(Master(Kw::RecallRegister), effect);
        EXPECT_EQ(panel->Read<std::uint16_t>(Master(Kw::Enable)), 0x0003) << int{effect};
        EXPECT_EQ(panel->Read<float>(Master(Kw::EffectDuration)), kLonger) << int{effect};
        panel->Set(Master(Kw::EditCursorTime), 0.0F);
        RunFields(2);
        panel->Set(Master(Kw::Run), std::uint8_t{0});
        RunSeconds(4);
        EXPECT_EQ(Size(kChannel2), kEndSize) << int{effect};
        EXPECT_EQ(Cursor(), kLonger) << int{effect};
    }
}

// A locked effect of two channels, one of them enabled alone for a while, keeps the master level of that one
// channel until it is recalled, and so does a fetch of its file.
class TEStaleMasterLevelTest : public TEEffectPlayTest
{
protected:
    static constexpr std::uint8_t kOther = 7;
    static constexpr float kLonger = 900.0F;

    // Effect 5 of channels 1 and 2, locked with channel 1 alone enabled, its channel 2 the longer; effect 7
    // of the same two channels, as long as channel 1, the current one.
    void MakeTheLockedEffectAndRecallTheOther()
    {
        MakeOtherEffect(kOther, 0x0003);
        panel->Set({Cd::ME1, kChannel2, kSetDefaults}, std::uint8_t{1});
        MakeEffect(0x0003);
        panel->Set(Master(Kw::AutoRun), std::uint8_t{0});
        panel->Set(Master(Kw::Delegate), std::uint16_t{0x0002});
        panel->Set(Master(Kw::EditCursorTime), kLonger);
        panel->Set({Cd::ME1, kChannel2, kSourceView}, std::uint8_t{1}, kEndSize);
        panel->Set(Master(Kw::InsertAfter));
        panel->Set(Master(Kw::EditMode), std::uint8_t{0});
        ASSERT_EQ(panel->Read<float>(Master(Kw::EffectDuration)), kLonger);
        panel->Set(Master(Kw::Lock), kEffect, std::uint8_t{1});
        panel->Set(Master(Kw::Enable), std::uint16_t{0x0001});
        ASSERT_EQ(panel->Read<float>(Master(Kw::EffectDuration)), kEnd) << "channel 1 alone";
        panel->Set(Master(Kw::RecallRegister), kOther);
        ASSERT_EQ(panel->Read<std::uint16_t>(Master(Kw::Enable)), 0x0003);
        ASSERT_EQ(panel->Read<float>(Master(Kw::EffectDuration)), kEnd);
    }

    // The current effect, replaced by effect 5, lasts as long as its longer channel, which plays to its end,
    // as after its recall.
    void ExpectItLastsAsItsChannels()
    {
        EXPECT_EQ(panel->Read<std::uint16_t>(Master(Kw::Enable)), 0x0003);
        EXPECT_EQ(panel->Read<float>(Master(Kw::EffectDuration)), kLonger);
        panel->Set(Master(Kw::EditCursorTime), 0.0F);
        RunFields(2);
        panel->Set(Master(Kw::Run), std::uint8_t{0});
        RunSeconds(4);
        EXPECT_EQ(Size(kChannel2), kEndSize);
        EXPECT_EQ(Cursor(), kLonger);
    }

    void ReplaceTheOtherWhileItPlays(const std::function<void()>& replace)
    {
        panel->Set(Master(Kw::EditCursorTime), 0.0F);
        RunFields(2);
        panel->Set(Master(Kw::Run), std::uint8_t{0});
        RunFields(20);
        ASSERT_GT(Cursor(), 0.0F);
        replace();
        EXPECT_EQ(panel->Read<std::uint8_t>(Master(Kw::TapeMotion)), kTMPause);
        ExpectItLastsAsItsChannels();
    }

    static void PutTheLockedEffectsFileOverTheOther()
    {
        const std::optional<std::string> file = os::readFile("/TE_EFF1/eff005.qte");
        ASSERT_TRUE(file);
        ASSERT_EQ(os::writeFile("/TE_EFF1/eff007.qte", *file), os::OK);
    }
};

TEST_F(TEStaleMasterLevelTest,
       AFileFetchedWhileItsMaskWasLeftUnsavedLastsAsItsChannelsWhenPutOverTheCurrentEffect)
{
    MakeTheLockedEffectAndRecallTheOther();
    PutTheLockedEffectsFileOverTheOther();
    ExpectItLastsAsItsChannels();
}

// The same put, or a copy of the locked effect over the current one, while the current one plays: the play
// stops where it stands, and the effect takes its ends from its own channels as one that stood does.
TEST_F(TEStaleMasterLevelTest, TheLockedEffectsFilePutOverTheCurrentOneWhileItPlaysLastsAsItsChannels)
{
    MakeTheLockedEffectAndRecallTheOther();
    ReplaceTheOtherWhileItPlays([] { PutTheLockedEffectsFileOverTheOther(); });
}

TEST_F(TEStaleMasterLevelTest, TheLockedEffectCopiedOverTheCurrentOneWhileItPlaysLastsAsItsChannels)
{
    MakeTheLockedEffectAndRecallTheOther();
    ReplaceTheOtherWhileItPlays(
        [this] { panel->Set(Master(Kw::EffectCutCopyPasteSwap), 5, Cd::ME1, kEffect, Cd::ME1, kOther); });
}

// The current effect replaced by the clipboard or by a put of its file takes the channels of what replaced
// it: the save that follows (keyword 11, or leaving edit mode) keeps them, and the next recall plays them
// all.
TEST_F(TEEffectPlayTest, TheCurrentEffectReplacedKeepsItsChannelsThroughTheNextSave)
{
    constexpr std::uint8_t kOther = 7;
    // Effect 7 of channels 1 and 2; effect 5 of channel 1 alone is made after it, and is current.
    const auto makeEffects = [&] {
        MakeOtherEffect(kOther, 0x0003);
        MakeEffect();
    };
    const Target clipboard = Master(Kw::EffectCutCopyPasteSwap);
    const auto act = [&](std::uint8_t action, std::uint8_t source, std::uint8_t destination) {
        panel->Set(clipboard, action, Cd::ME1, source, Cd::ME1, destination);
    };
    struct Case
    {
        const char* name;
        std::function<void()> replace;
        std::uint16_t channels;
        bool inEdit;
    };
    const Case cases[] = {
        {"copy straight", [&] { act(5, kOther, kEffect); }, 0x0003, false},
        {"paste",
         [&] {
             act(1, kOther, 0);
             act(4, 0, kEffect);
         },
         0x0003, false},
        {"move", [&] { act(6, kOther, kEffect); }, 0x0003, false},
        {"swap onto it", [&] { act(8, kOther, kEffect); }, 0x0003, false},
        {"swap from it", [&] { act(8, kEffect, kOther); }, 0x0003, false},
        {"undo of a copy, the copy recalled meanwhile",
         [&] {
             act(5, kOther, kEffect);
             panel->Set(Master(Kw::RecallRegister), kEffect);
             act(16, 0, 0);
         },
         0x0001, false},
        {"put of a file",
         [&] {
             const std::optional<std::string> file = os::readFile("/TE_EFF1/eff007.qte");
             ASSERT_TRUE(file);
             ASSERT_EQ(os::writeFile("/TE_EFF1/eff005.qte", *file), os::OK);
         },
         0x0003, false},
        {"copy straight in edit mode", [&] { act(5, kOther, kEffect); }, 0x0003, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeEffects();
        panel->Set(Master(Kw::AutoRun), std::uint8_t{0});
        if (c.inEdit) {
            panel->Set(Master(Kw::EditMode), std::uint8_t{1});
        }
        c.replace();
        EXPECT_EQ(panel->Read<std::uint16_t>(Master(Kw::Enable)), c.channels);
        panel->Set(c.inEdit ? Master(Kw::EditMode) : Master(Kw::Save), std::uint8_t{0});
        RunFields(5);
        Locked([&] { EXPECT_EQ(CTEMaster::Find(Cd::ME1)->EffectInfo(kEffect).Enables, c.channels); });

        panel->Set(Master(Kw::RestoreToDefault), std::uint8_t{0});
        panel->Set(Master(Kw::RecallRegister), kEffect);
        EXPECT_EQ(panel->Read<std::uint16_t>(Master(Kw::Enable)), c.channels);
        panel->Set(Master(Kw::Run), std::uint8_t{0});
        RunSeconds(3);
        EXPECT_EQ(Size(kChannel1), kEndSize);
        EXPECT_EQ(Size(kChannel2), (c.channels & 0x0002) != 0 ? kEndSize : kStartSize);
    }
}

// The default effect comes from its start, whatever the effect before had run to. It has no length until its
// second keyframe, and a duration asked before then changes nothing; the keyframes then come where the
// cursor says.
TEST_F(TEEffectPlayTest, TheDefaultEffectComesFromItsStartAndHasALengthFromItsSecondKeyframe)
{
    constexpr float kSecond = 300.0F;
    MakeEffect();
    panel->Set(Master(Kw::AutoRun), std::uint8_t{0});
    panel->Set(Master(Kw::Run), std::uint8_t{0});
    RunSeconds(3);
    ASSERT_EQ(Cursor(), kEnd);

    panel->Set(Master(Kw::RestoreToDefault), std::uint8_t{0});
    EXPECT_EQ(panel->Read<std::uint8_t>(Master(Kw::RecallRegister)), kTEDefaultEffect);
    EXPECT_EQ(Cursor(), 0.0F);
    EXPECT_EQ(panel->Read<float>(Master(Kw::EffectDuration)), 0.0F);
    panel->Set(Master(Kw::InsertAfter));
    panel->Set(Master(Kw::EffectDuration), 900.0F);
    EXPECT_EQ(panel->Read<float>(Master(Kw::EffectDuration)), 0.0F)
        << "one keyframe has no length to stretch";
    EXPECT_EQ(Cursor(), 0.0F);

    panel->Set(Master(Kw::InsertAfter));
    EXPECT_EQ(Cursor(), kSecond);
    EXPECT_EQ(panel->Read<float>(Master(Kw::EffectDuration)), kSecond);
    panel->Set(Master(Kw::EffectDuration), 900.0F);
    EXPECT_EQ(panel->Read<float>(Master(Kw::EffectDuration)), 900.0F);
}

// What an effect's file holds is the effect, not how it was last played: a save after a run, after a bank
// transition through it and after a copy there and back gives the file it had.
TEST_F(TEEffectPlayTest, AnEffectsFileKeepsNoTraceOfItsRunsOrCopies)
{
    const char* file = "/flash3/TE_EFF1/eff005.qte";
    const auto save = [&] {
        panel->Set(Master(Kw::Save), std::uint8_t{0});
        RunFields(5);
        return ReadFile(file);
    };
    MakeEffect();
    const std::string made = save();
    ASSERT_FALSE(made.empty());

    panel->Set(Master(Kw::AutoRun), std::uint8_t{0});
    panel->Set(Master(Kw::Run), std::uint8_t{0});
    RunSeconds(3);
    EXPECT_EQ(save(), made) << "after a run";

    panel->Set(Master(Kw::EditCursorTime), 0.0F);
    PrepareVovTransition(20);
    panel->Event(Transition(TransiKeyword::StartAuto), Comp::Master);
    RunFields(60);
    ASSERT_EQ(Size(), kEndSize);
    EXPECT_EQ(save(), made) << "after a transition";

    const Target clipboard = Master(Kw::EffectCutCopyPasteSwap);
    panel->Set(clipboard, 5, Cd::ME1, kEffect, Cd::ME1, 7);
    panel->Set(clipboard, 5, Cd::ME1, 7, Cd::ME1, kEffect);
    RunFields(5);
    EXPECT_EQ(ReadFile(file), made) << "after a copy and back";
}

// The current effect lasts nothing once its keyframes are gone, all deleted, with the effect itself or all
// but the one of a new store, and nothing does once a memory that holds no effect leaves none current: the
// panels read no length and the cursor at the start, and a memory stored then keeps the effect there. Another
// effect keeps its length.
TEST_F(TEEffectPlayTest, TheCurrentEffectLastsNothingOnceItsKeyframesAreGone)
{
    constexpr std::uint8_t kOther = 7;
    const auto recallNoEffect = [] {
        TTEMasterOper record;
        record.mEffectNumber = kTEDefaultEffect;
        std::array<std::uint8_t, sizeof record> image{};
        std::memcpy(image.data(), &record, sizeof record);
        CTEMaster::Find(Cd::ME1)->RecallExtra(image, 0);
    };
    const std::vector<std::pair<const char*, std::function<void()>>> ways{
        {"all keyframes deleted", [&] { panel->Set(Master(Kw::DeleteKeyframe), std::uint8_t{3}); }},
        {"effect deleted", [&] { panel->Set(Master(Kw::DeleteEffect), kEffect); }},
        {"a memory without an effect", [&] { Locked(recallNoEffect); }},
        {"stored anew, with one keyframe", [&] { panel->Set(Master(Kw::Store), kEffect); }},
    };
    for (const auto& [way, remove] : ways) {
        SCOPED_TRACE(way);
        MakeOtherEffect(kOther, 0x0001);
        MakeEffect();
        panel->Set(Master(Kw::EditCursorTime), kEnd / 2);
        RunFields(2);
        ASSERT_EQ(panel->Read<float>(Master(Kw::EffectDuration)), kEnd);
        remove();
        RunFields(2);
        EXPECT_EQ(panel->Read<float>(Master(Kw::EffectDuration)), 0.0F);
        EXPECT_EQ(Cursor(), 0.0F);
        std::array<std::uint8_t, sizeof(TTEMasterOper)> stored{};
        Locked([&] { CTEMaster::Find(Cd::ME1)->SaveExtra(stored); });
        std::int16_t position = -1;
        std::memcpy(&position, stored.data() + offsetof(TTEMasterOper, mEffectPosHist), sizeof position);
        EXPECT_EQ(position, 0);
        panel->Set(Master(Kw::RecallRegister), kOther);
        RunFields(2);
        EXPECT_EQ(panel->Read<float>(Master(Kw::EffectDuration)), kEnd) << "the other effect";
    }
}

// An effect stored anew while the effect before it runs keeps the picture of that moment as its one keyframe
// and stands there, with no length, also in a memory stored then; once its keyframes are all deleted,
// keyframes inserted again give it its length back.
TEST_F(TEEffectPlayTest, AnEffectStoredWhileRunningOrEmptiedAndFilledAgainReadsWhatItHolds)
{
    MakeEffect();
    panel->Set(Master(Kw::Run), std::uint8_t{0});
    RunFields(20);
    ASSERT_GT(Cursor(), 0.0F) << "the effect runs";
    panel->Set(Master(Kw::Store), kEffect);
    RunFields(5);
    EXPECT_EQ(panel->Read<float>(Master(Kw::EffectDuration)), 0.0F);
    EXPECT_EQ(Cursor(), 0.0F);
    const float storedSize = Size();
    std::array<std::uint8_t, sizeof(TTEMasterOper)> stored{};
    Locked([&] { CTEMaster::Find(Cd::ME1)->SaveExtra(stored); });
    std::int16_t position = -1;
    std::memcpy(&position, stored.data() + offsetof(TTEMasterOper, mEffectPosHist), sizeof position);
    EXPECT_EQ(position, 0);

    panel->Set(Master(Kw::DeleteKeyframe), std::uint8_t{3});
    RunFields(2);
    ASSERT_EQ(panel->Read<float>(Master(Kw::EffectDuration)), 0.0F);
    panel->Set(Master(Kw::InsertAfter));
    panel->Set(Master(Kw::EditCursorTime), kEnd);
    SetSize(kEndSize);
    panel->Set(Master(Kw::InsertAfter));
    RunFields(2);
    EXPECT_EQ(panel->Read<float>(Master(Kw::EffectDuration)), kEnd);
    panel->Set(Master(Kw::EditCursorTime), 0.0F);
    RunFields(2);
    EXPECT_EQ(Size(), storedSize) << "the picture stored while it ran";
}

}  // namespace
}  // namespace mixer::test_te
