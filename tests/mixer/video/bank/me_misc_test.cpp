/*
 * Sends option values to a bank from the test panel and compares what the bank reports, announces
 * and stores with what was sent. Several tests then restart and read again, to see what outlives a
 * start. Two tests also save a bank's settings into a _TMeMisc and recall them later, to tell the
 * settings that a recall brings back from those that it must leave or drop.
 */
#include "mixer/video/bank/me_misc.h"

#include "bank_test.h"
#include "mixer/application/settings/app_settings_keywords.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/storage/ini/profile.h"

namespace mixer {
namespace {

using Kw = MeMiscKeyword;

class BankOptionsTest : public BankTest
{
public:
    // Public because each test is a class derived from this one: C++ does not let it form
    // &BankOptionsTest::Announced from a protected member.
    void Announced() { ++m_announcements; }

protected:
    int SetAndRead(int bank, Kw keyword, int value)
    {
        panel->Set(Options(bank, keyword), value);
        return panel->Read(Options(bank, keyword));
    }

    int Output(int output) { return FindMeMisc(1)->GetOutputConfig(output); }

    bool HeardDialog(std::string_view text) const
    {
        return std::ranges::any_of(panel->Heard(), [text](const test::Message& message) {
            return !std::ranges::search(message.value, text).empty();
        });
    }

    int m_announcements = 0;
};

// The setting takes any byte; the bank shows the keyers that it has.
TEST_F(BankOptionsTest, APermanentPreviewOfMoreKeyersThanABankHasIsShownForItsOwn)
{
    panel->Set(Options(0, Kw::PermDSK_PVW), 255);
    RunFields(5);
    Cut(0);
    EXPECT_THAT(TakeErrors(), testing::IsEmpty());
    Restart();
    EXPECT_EQ(panel->Read(Options(0, Kw::PermDSK_PVW)), 255);
}

TEST_F(BankOptionsTest, SetsAreLimitedAndSurviveARestart)
{
    // Not every row is a plain clamp. KeyDrop 200 stops at 127, but OperationMode depends on the
    // bank (0 becomes 1 on bank 0, 1 becomes 0 on bank 1) and LoopOver 7 ends as 0. The loop after
    // the restart reads the same rows, so a bank and keyword pair may stand here only once.
    const struct
    {
        int bank;
        Kw keyword;
        int sent;
        int kept;
    } cases[] = {
        {0, Kw::OperationMode, 0, 1}, {1, Kw::OperationMode, 1, 0},        {1, Kw::ReEntryFeed, 9, 4},
        {1, Kw::KeyDrop, 200, 127},   {1, Kw::MeCoupleSubstKey, 16, 15},   {1, Kw::LoopOver, 7, 0},
        {2, Kw::LookAheadPVW, 2, 2},  {2, Kw::MeCoupleTransEnable, 1, 1},  {2, Kw::MeCoupleTo, 3, 3},
        {3, Kw::PGM_Connector, 5, 1}, {3, Kw::SelectedDveControl, 200, 2}, {3, Kw::OutputRound8PST, 1, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SetAndRead(c.bank, c.keyword, c.sent), c.kept) << Options(c.bank, c.keyword);
    }
    RunSeconds(2);
    EXPECT_THAT(ReadFile(kRamEnvironmentFile),
                HasSubstr("[MEMISC_3]\r\nRound8PGM=0\r\nRound8PST=1\r\nFxSend=0\r\nPGMConnector=Clean\r\n"));
    Restart();
    for (const auto& c : cases) {
        EXPECT_EQ(panel->Read(Options(c.bank, c.keyword)), c.kept) << Options(c.bank, c.keyword);
    }
}

// A step moves an index by its signed value, and a switch toggles whatever the value.
TEST_F(BankOptionsTest, StepsStopAtTheEndsWrapWhereMarkedAndToggleSwitches)
{
    // KeyDrop wraps both ways: 127 + 1 gives 0 and 0 - 1 gives 127. AuxPvwBus stops: 46 + 3 would
    // be 49 and ends at 48. PermDSK_PVW 250 + 10 must give 255, not the 4 that a sum cut to one
    // byte would leave. ReplaceAsync toggles, so a step of 5 turns 1 into 0.
    const struct
    {
        Kw keyword;
        int start;
        int step;
        int kept;
    } cases[] = {
        {Kw::KeyDrop, 127, 1, 0},        {Kw::KeyDrop, 0, -1, 127},           {Kw::DefaultPreview, 1, 1, 0},
        {Kw::LookAheadPVW, 1, 5, 2},     {Kw::AuxPvwBus, 0, -1, 0},           {Kw::AuxPvwBus, 46, 3, 48},
        {Kw::PermDSK_PVW, 250, 10, 255}, {Kw::MeCoupleSubstPgmPst, 3, -2, 1}, {Kw::ReplaceAsync, 0, 1, 1},
        {Kw::ReplaceAsync, 1, 5, 0},     {Kw::OutputRound8PGM, 1, 1, 0},      {Kw::FieldDominance, 2, 1, 2},
    };
    for (const auto& c : cases) {
        panel->Set(Options(2, c.keyword), c.start);
        panel->Increment(Options(2, c.keyword), c.step);
        EXPECT_EQ(panel->Read(Options(2, c.keyword)), c.kept)
            << Options(2, c.keyword) << " from " << c.start << " by " << c.step;
    }
}

TEST_F(BankOptionsTest, TheBankHearsOfAChangeButNotOfARepeat)
{
    Listen<&BankOptionsTest::Announced>(1, BankEvent::SettingsAnnounced, this);
    panel->Set(Options(1, Kw::Clean2Out), 2);
    panel->Set(Options(1, Kw::Clean2Out), 2);
    panel->Set(Options(2, Kw::Clean2Out), 3);
    panel->Set(Options(1, Kw::FtbCancel), 1);
    EXPECT_EQ(m_announcements, 1);
}

TEST_F(BankOptionsTest, OutputsTakeOnlyWhatTheyCanCarry)
{
    const Target config = Options(1, Kw::SetMeOutputConfig);
    const int clean = Output(ME_OUT_CLEAN);
    // Each message is an output and a value. Output 9 lies past the last one listed below, and the
    // lone 3 has no value. Output 2 refuses 23 although output 8 holds it, so the permitted values
    // depend on the output.
    for (const Bytes& refused :
         {Bytes{0, 5}, Bytes{1, 5}, Bytes{2, 4}, Bytes{2, 23}, Bytes{9, 5}, Bytes{3}}) {
        panel->Set(config, refused);
    }
    EXPECT_EQ(
        panel->ReadAll(config),
        (std::vector<Bytes>{
            {0, 0}, {1, 2}, {2, std::uint8_t(clean)}, {3, 0}, {4, 0}, {5, 24}, {6, 0}, {7, 0}, {8, 23}}));

    panel->Set(config, ME_OUT_KEY, 25);
    EXPECT_EQ(Output(ME_OUT_KEY), 24);
    panel->Increment(config, ME_OUT_KEY, 1);
    EXPECT_EQ(Output(ME_OUT_KEY), 0);
}

TEST_F(BankOptionsTest, BusEventsAreSwitchedBitByBit)
{
    const Target events = Options(1, Kw::EnableCutBusEvent);
    // Each pair is an index and a state. {5, 7} is kept as 1, {3, 0} takes back {3, 1}, index 6 is
    // past the six that are read, and the lone {1} has no state and leaves index 1 on.
    for (const Bytes& set : {Bytes{1, 1}, Bytes{5, 7}, Bytes{3, 1}, Bytes{3, 0}, Bytes{6, 1}, Bytes{1}}) {
        panel->Set(events, set);
    }
    EXPECT_EQ(panel->Read<Bytes>(events), (Bytes{0, 1, 0, 0, 0, 1}));
}

TEST_F(BankOptionsTest, TheEffectSendAndADeviceSelectionExcludeEachOther)
{
    EXPECT_EQ(SetAndRead(1, Kw::SelectedDve, 2), 2);
    EXPECT_EQ(SetAndRead(1, Kw::FxSend, 3), 0);

    EXPECT_EQ(SetAndRead(2, Kw::FxSend, 3), 3);
    EXPECT_EQ(SetAndRead(2, Kw::SelectedDve, 2), 0);
    EXPECT_EQ(SetAndRead(2, Kw::SelectedDveControl, 1), 0);
    EXPECT_TRUE(HeardDialog("DVE-Selection"));
    EXPECT_EQ(SetAndRead(2, Kw::LoopOver, 16), 0);
    EXPECT_TRUE(HeardDialog("Loop-Selection"));
}

// A recall made while the effect send is on brings back a device and a loop stored before it: the recall
// drops both at once, and the next start finds nothing to take back.
TEST_F(BankOptionsTest, ARecallDropsADeviceAndALoopThatTheEffectSendBlocksTogether)
{
    _TMeMisc saved;
    EXPECT_EQ(SetAndRead(1, Kw::SelectedDve, 2), 2);
    EXPECT_EQ(SetAndRead(1, Kw::LoopOver, 1), 1);
    Locked([&] { ASSERT_EQ(FindMeMisc(1)->SaveExtra(WritableBytesOf(saved)), 24); });
    ASSERT_EQ(saved.selectedDve, 2);
    ASSERT_EQ(saved.loopOver, 1);
    // The device has to go first: while one is selected, the bank refuses the effect send and the
    // check below would fail.
    panel->Set(Options(1, Kw::SelectedDve), 0);
    panel->Set(Options(1, Kw::LoopOver), 0);
    ASSERT_EQ(SetAndRead(1, Kw::FxSend, 3), 3);

    Locked([&] { FindMeMisc(1)->RecallExtra(BytesOf(saved), 0); });
    EXPECT_EQ(panel->Read(Options(1, Kw::SelectedDve)), 0);
    EXPECT_EQ(panel->Read(Options(1, Kw::LoopOver)), 0);
    RunSeconds(2);
    Restart();
    EXPECT_THAT(TakeErrors(), testing::IsEmpty());
    EXPECT_EQ(panel->Read(Options(1, Kw::FxSend)), 3);
    EXPECT_EQ(panel->Read(Options(1, Kw::LoopOver)), 0);
}

// The transition makes the selected device the controlled one.
TEST_F(BankOptionsTest, AControlledDvxChannelSurvivesARestartAndGoesWithItsChannel)
{
    panel->Set(Options(1, Kw::SelectedDve), 3);
    Restart();
    EXPECT_EQ(panel->Read(Options(1, Kw::SelectedDve)), 3);
    EXPECT_EQ(panel->Read(Options(1, Kw::SelectedDveControl)), 3);

    // No message clears the controlled device; it falls to 0 together with the selected one when
    // the channel goes.
    Locked([] { FindMeMisc(1)->SetDvxDevices(0b1100); });
    EXPECT_EQ(panel->Feedback(Options(1, Kw::SelectedDve)), 0);
    EXPECT_EQ(panel->Read(Options(1, Kw::SelectedDveControl)), 0);
}

TEST_F(BankOptionsTest, GlobalSettingsReachEveryBankAndOutlastARecall)
{
    _TMeMisc saved;
    // The image is saved with AttachedGPOEnable at 1 and before FieldDominance becomes 2. After
    // the recall, the 1 shows that the image was applied, and the 2 that the global setting was
    // not overwritten.
    panel->Set(Options(3, Kw::AttachedGPOEnable), 1);
    Locked([&] { ASSERT_EQ(FindMeMisc(3)->SaveExtra(WritableBytesOf(saved)), 24); });
    panel->Set(Options(3, Kw::AttachedGPOEnable), 0);

    panel->Set({kDefaultAppSettings, AppSettingsKeyword::FieldDominance}, 2);
    EXPECT_EQ(panel->Feedback(Options(3, Kw::FieldDominance)), 2);
    panel->Set({kDefaultAppSettings, AppSettingsKeyword::DskOptionEnable}, 1);
    EXPECT_TRUE(FindMeMisc(0)->GetDskOptionEnable());
    EXPECT_FALSE(FindMeMisc(1)->GetDskOptionEnable());

    Locked([&] { FindMeMisc(3)->RecallExtra(BytesOf(saved), 0); });
    EXPECT_EQ(panel->Read(Options(3, Kw::AttachedGPOEnable)), 1);
    EXPECT_EQ(panel->Read(Options(3, Kw::FieldDominance)), 2);
    EXPECT_THAT(Shell("ShowState \"MEMISC_3\""), HasSubstr("fieldDominance=2"));
}

}  // namespace
}  // namespace mixer
