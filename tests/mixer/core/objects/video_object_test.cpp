// The handler frame, the state checks and the database, seen through a small object in the running frame.
#include "mixer/core/actuation/keyword_values.h"
#include "mixer/core/messaging/x_video_object_msg.h"
#include "mixer/core/objects/data_base.h"

#include "support/mixer/frame_test.h"

namespace mixer {
namespace {

using test::ArgClass;
using test::Bytes;
using test::I16;
using test::Target;
using testing::ElementsAre;

constexpr _TCmdDestObj kLamp{0x70, 1};
constexpr Range kPercent{0, 100};

// No enumerator has the number 3, so the keyword table has a gap between Level and Trims, and 5
// lies past its end. The frame treats the two differently: a Set to 3 passes in silence, a Set to
// 5 is logged.
enum class LampKeyword : std::uint8_t
{
    Null,
    On,
    Level,
    Trims = 4
};

// Stored blocks are checked byte by byte against this layout: on is byte 0, level starts at byte 1
// and trims follow. The block tests build their data by hand in this order, so moving a field
// means changing them too.
struct TLamp
{
    std::uint8_t on = 0;
    Le<std::int16_t> level;
    std::array<Le<std::int16_t>, 2> trims{};
};

// A small object with one keyword for each kind of value: a flag, a word with a range and an
// array. Its handlers leave decoding, range checks and feedback to Handle, and only Level has an
// action of its own, which writes the new value to driven.
class CLamp : public CVideoObject
{
public:
    CLamp() { UseKeywords(kwFuncLamp); }

    bool Init(_TCmdDestObj cdCo, CVideoState*) override { return CVideoObject::Init(cdCo); }
    int CheckExtra(Block stored, bool init) override { return CheckBlock(stored, m_state, init, 0); }

    // Public so that a test can plant bad values here without sending a message, and look at the
    // result.
    TLamp live;
    std::vector<int> driven;

private:
    // Answers a read with the size of the state as 32 bits and then its bytes.
    void KwNull(CVideoObjectMsg& msg) { CVideoObject::KwNull(msg, BytesOf(*m_state)); }
    void KwOn(CVideoObjectMsg& msg)
    {
        // The default is true, so a cleared lamp is on although a new TLamp starts with 0. Marking
        // Level makes a change of On send the feedback of Level too, even when level itself stays
        // as it was.
        Handle(msg, Flag{m_state->on, true}, {.alsoMarks = {LampKeyword::Level}});
    }
    void KwTrims(CVideoObjectMsg& msg) { Handle(msg, AnalogArray{m_state->trims, kBipolar}); }

    void KwLevel(CVideoObjectMsg& msg)
    {
        // The range is 0 to 100 and the default 30. The action runs after the value is stored, so
        // driven receives the new level, and an interpolated change adds one entry for each field.
        Handle(msg, Analog{m_state->level, kPercent, 30}, [this] { driven.push_back(m_state->level); });
    }

    static const KeywordTable<CLamp> kwFuncLamp;

    // The handlers reach the state through this pointer, not through live. CheckExtra hands the
    // pointer to CheckBlock together with the stored block, and live must come out of that check
    // unchanged. A handler that used live directly would miss the stored block.
    TLamp* m_state = &live;
};

// The definition stands after the class because the table needs the complete type. With constinit
// it is ready before any constructor passes it to UseKeywords.
constinit const KeywordTable<CLamp> CLamp::kwFuncLamp{
    {LampKeyword::Null, Setting::None, &CLamp::KwNull},
    {LampKeyword::On, Setting::Operational, &CLamp::KwOn},
    {LampKeyword::Level, Setting::Operational, &CLamp::KwLevel},
    {LampKeyword::Trims, Setting::Operational, &CLamp::KwTrims},
};

constexpr Target kOn{kLamp, LampKeyword::On};
constexpr Target kLevel{kLamp, LampKeyword::Level};
constexpr Target kTrims{kLamp, LampKeyword::Trims};

// Each test starts with one registered lamp. The database owns it, and the tests reach it either
// through messages from panel or directly through the plain pointer lamp.
class VideoObjectTest : public test::FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        Locked([this] {
            auto object = std::make_unique<CLamp>();
            // The pointer must be taken before the move below, which leaves object empty.
            lamp = object.get();
            lamp->Init(kLamp, nullptr);
            CDataBase::GetInstance()->Register(kLamp, "A_LAMP_WITH_A_LONG_NAME", std::move(object),
                                               kDefaultApplication);
            CDataBase::GetInstance()->EndRegister();
        });
    }

    CLamp* lamp = nullptr;
};

TEST_F(VideoObjectTest, ASetReachesAllPanelsAndAReadOnlyTheAsker)
{
    test::TestPanel other("127.0.0.21");
    panel->Set(kLevel, I16(70));
    EXPECT_EQ(other.Feedback<std::int16_t>(kLevel), 70);
    EXPECT_THAT(lamp->driven, ElementsAre(70));

    other.Forget();
    // The 5 that goes along with the read must not be stored: the answer is still the 70 set
    // before.
    EXPECT_EQ(panel->Read<std::int16_t>(kLevel, I16(5)), 70);
    // Gives a stray feedback five fields to arrive before the other panel is asked whether it
    // heard one.
    RunFields(5);
    EXPECT_FALSE(other.HasHeard(kLevel));

    panel->Increment(kOn);
    EXPECT_EQ(other.Feedback(kOn), 1);
    // Level was not touched, and the other panel had forgotten its earlier feedback, so this one
    // comes from the mark that KwOn sets.
    EXPECT_EQ(other.Feedback<std::int16_t>(kLevel), 70);
}

// Another object's byte serves a keyword of one byte and one of two alike; a value that does not fit the
// message's buffer is refused.
TEST_F(VideoObjectTest, AnotherObjectsByteFitsAByteAndAWordKeyword)
{
    // Sets on to 1 first, so that the 0 sent below is a visible change.
    panel->Set(kOn, 1);
    Locked([] {
        CXVideoObjectMsg message(kActuateAndDrive);
        message.SendByteToObject(kLamp, LampKeyword::Level, AC_ABSOLUTE, 55);
        message.SendByteToObject(kLamp, LampKeyword::On, AC_ABSOLUTE, 0);
    });
    EXPECT_EQ(lamp->live.level, 55);
    EXPECT_EQ(lamp->live.on, 0);
    EXPECT_THAT(lamp->driven, ElementsAre(55));

    Locked([] {
        CXVideoObjectMsg message(kActuateAndDrive);
        message.Clear();
        // One append more than the buffer holds: the last is refused and the size stays at
        // bufferSize.
        for (std::size_t i = 0; i <= CXVideoObjectMsg::bufferSize; ++i) {
            message.AppendByte(1);
        }
        EXPECT_EQ(message.GetDataSize(), CXVideoObjectMsg::bufferSize);
    });
    ExpectError("in AppendByte():\n   buffer overflow");

    // A word needs two free bytes.
    Locked([] {
        CXVideoObjectMsg message(kActuateAndDrive);
        for (std::size_t i = 1; i < CXVideoObjectMsg::bufferSize; ++i) {
            message.AppendByte(1);
        }
        message.AppendWord(-1);
        EXPECT_EQ(message.GetDataSize(), CXVideoObjectMsg::bufferSize - 1);
        // The refused word left no half behind, so the one free byte can still be filled.
        message.AppendByte(2);
        EXPECT_EQ(message.data.back(), 2);
    });
    ExpectError("in AppendWord():\n   buffer overflow");
}

// Level gets one byte where it needs two, On gets none, and Trims gets its index and half a value.
// The last message is long enough but is an answer, not a command. The state must still equal a
// fresh TLamp.
TEST_F(VideoObjectTest, ShortValuesAndAnswersChangeNothing)
{
    panel->Set(kLevel, 70);
    panel->Set(kOn);
    panel->Set(kTrims, 1, 70);
    panel->Send(ArgClass::Answer, kLevel, I16(70));
    EXPECT_EQ(panel->Read<Bytes>({kLamp, LampKeyword::Null}), test::Pack(test::U32(sizeof(TLamp)), TLamp{}));
}

TEST_F(VideoObjectTest, AnInterpolatedChangeArrivesOverFourFields)
{
    panel->Send(ArgClass::IncrementInterpolated, kLevel, I16(10));
    EXPECT_THAT(lamp->driven, ElementsAre());
    RunFields(6);
    // Each field moves by the remaining distance divided by the fields left, rounded away from
    // zero: 10/4 gives 3, 7/3 gives 3, 4/2 gives 2, and the last 2 reaches 10.
    EXPECT_THAT(lamp->driven, ElementsAre(3, 6, 8, 10));

    lamp->driven.clear();
    panel->Send(ArgClass::AbsoluteInterpolated, kLevel, I16(70));
    RunFields(2);
    // The new goal starts from the value reached, 40, and gets four fields of its own. The way of
    // -30 is split into steps of -8, -8, -7 and -7: 32, 24, 17, 10.
    panel->Send(ArgClass::AbsoluteInterpolated, kLevel, I16(10));
    RunFields(6);
    EXPECT_THAT(lamp->driven, ElementsAre(25, 40, 32, 24, 17, 10));

    panel->Send(ArgClass::AbsoluteInterpolated, kTrims, 1, I16(-9));
    RunFields(4);
    EXPECT_THAT(panel->ReadAll(kTrims), ElementsAre(test::Pack(0, I16(0)), test::Pack(1, I16(-9))));
}

TEST_F(VideoObjectTest, PassingTheMiddleTellsTheSender)
{
    const Target mark{0x21, 0x01, 2};
    // The way from 0 to 40 stays below 50, the middle of the range, so no event may come. The step
    // of 20 then goes to 60 and passes it.
    panel->Set(kLevel, I16(40));
    RunFields(3);
    EXPECT_FALSE(panel->HasHeard(mark));
    panel->Increment(kLevel, I16(20));
    const auto event = panel->Await(mark);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->As<std::uint32_t>(), panel->Address());
}

// The log shows the first 15 characters of the registered name.
TEST_F(VideoObjectTest, AGapIsSilentAndAKeywordPastTheTableIsLogged)
{
    panel->Set({kLamp, 3}, 1);
    EXPECT_THAT(TakeErrors(), ElementsAre());
    panel->Set({kLamp, 5}, 1);
    ExpectError("Keyword not supported A_LAMP_WITH_A_L \n  ...CD=0x70 CO=0x1 KW=0x5");
}

// Null has Setting::None and is not counted, which leaves three keywords. With one bad and two
// good, even the good values go back to their defaults: on from 0 to 1, trims from 7 to 0. With
// all three bad, each is corrected by itself, so the valid first trim keeps its 7.
TEST_F(VideoObjectTest, OneBadValueClearsTheObjectButAllBadAreOnlyCorrected)
{
    lamp->live = {0, 101, {7, 7}};
    EXPECT_EQ(lamp->CheckStateData(Setting::Operational), 0);
    EXPECT_EQ(test::Pack(lamp->live), test::Pack(TLamp{1, 30, {0, 0}}));
    ExpectError("2 good, 1 bad");
    AllowError("Clearing Object");

    lamp->live = {2, 101, {7, 5000}};
    EXPECT_EQ(lamp->CheckStateData(Setting::Operational), 1);
    EXPECT_EQ(test::Pack(lamp->live), test::Pack(TLamp{1, 30, {7, 0}}));
    ExpectError("0 good, 3 bad");
    // None of the lamp's keywords has this setting, so there is nothing to check.
    EXPECT_EQ(lamp->CheckStateData(Setting::Application), -1);
}

TEST_F(VideoObjectTest, StoredBlocksOfAnySizeAreCheckedWithoutTouchingTheLiveState)
{
    // This block ends after level. The 999 is out of range and becomes the default 30, while the
    // missing trims only add BLOCK_SHORT and the block does not grow.
    Bytes older = test::Pack(0, I16(999));
    EXPECT_EQ(lamp->CheckExtra(older, false), BLOCK_INVALID | BLOCK_CHANGED | BLOCK_SHORT);
    EXPECT_EQ(older, test::Pack(0, I16(30)));

    // Zeros are valid for each field, and the bytes past the end of TLamp are neither checked nor
    // changed.
    Bytes newer(1000, 0);
    newer.back() = 0xEE;
    EXPECT_EQ(lamp->CheckExtra(newer, false), 0);
    EXPECT_EQ(newer.back(), 0xEE);
    EXPECT_EQ(test::Pack(lamp->live), test::Pack(TLamp{}));
}

// A state long enough for the byte dump of a corrected block to need more than one line.
class CSwitchRow : public CVideoObject
{
public:
    CSwitchRow() { UseKeywords(kwFuncSwitchRow); }

    bool Init(_TCmdDestObj cdCo, CVideoState*) override { return CVideoObject::Init(cdCo); }
    int CheckExtra(Block stored, bool init) override { return CheckBlock(stored, m_state, init, 0); }

private:
    struct TSwitchRow
    {
        std::array<std::uint8_t, 10> switches{};
    };

    void KwSwitches(CVideoObjectMsg& msg) { Handle(msg, FlagArray{m_state->switches}); }

    static const KeywordTable<CSwitchRow> kwFuncSwitchRow;

    TSwitchRow m_live;
    TSwitchRow* m_state = &m_live;
};

constinit const KeywordTable<CSwitchRow> CSwitchRow::kwFuncSwitchRow{
    {1, Setting::Operational, &CSwitchRow::KwSwitches},
};

TEST_F(VideoObjectTest, TheDumpOfACorrectedBlockStartsALineEveryEightBytes)
{
    CSwitchRow row;
    row.Init({0x70, 2}, nullptr);
    Bytes stored{5, 5, 5, 5, 5, 5, 5, 5, 5, 5};
    Shell("CheckRegDbg 5");
    const std::string dump =
        Capture([&] { EXPECT_EQ(row.CheckExtra(stored, false), BLOCK_INVALID | BLOCK_CHANGED); });
    // Each pair shows the corrected byte and, in brackets, the stored one: 5 is no valid flag and
    // becomes 0. Ten bytes give a line of eight and a line of two, each led by its offset.
    EXPECT_THAT(dump, testing::HasSubstr("cd 70 co 02 changed\n"
                                         "0000: 00(05) 00(05) 00(05) 00(05) 00(05) 00(05) 00(05) 00(05)\n"
                                         "0008: 00(05) 00(05)\n"));
    EXPECT_EQ(stored, Bytes(10, 0));
}

TEST_F(VideoObjectTest, ABankChangesApplicationAsAWholeAndSharedObjectsStay)
{
    CDataBase& dataBase = *CDataBase::GetInstance();
    const _TCmdDestObj addresses[] = {{Cd::ME2, 0xF0}, {Cd::ME2, 0xF1}, {Cd::ME2, 0xF2}, {kLamp.cd, 2}};
    for (const _TCmdDestObj cdCo : addresses) {
        dataBase.Register(cdCo, "LAMP", std::make_unique<CLamp>(), cdCo.co == 0xF2 ? kSharedApplication : 0);
    }
    dataBase.EndRegister();

    // Naming 0xF0 moves 0xF1 along with it, but not the shared 0xF2. The lamp's change to 2, in
    // contrast, leaves its neighbour with the same cd at 0.
    dataBase.SetApplication(addresses[0], 1);
    dataBase.SetApplication(kLamp, 2);
    std::vector<int> applications;
    for (const _TCmdDestObj cdCo : addresses) {
        applications.push_back(dataBase.GetEntry(cdCo)->GetApplication());
    }
    EXPECT_THAT(applications, ElementsAre(1, 1, kSharedApplication, 0));
    EXPECT_FALSE(dataBase.BelongToSameAppli(addresses[0], kLamp));
    EXPECT_TRUE(dataBase.BelongToSameAppli(addresses[2], kLamp));
}

// The entries that a filter names, with their applications, as the allocation feedback lists them.
std::vector<std::pair<int, int>> EntriesOf(_TCmdDestObj filter)
{
    std::vector<std::pair<int, int>> found;
    _TCmdDestObj cdCo{};
    std::uint16_t application = 0;
    // The loop has no step of its own: GetEntryData moves position on and returns false when no
    // further entry matches.
    for (int position = 0; CDataBase::GetInstance()->GetEntryData(position, filter, cdCo, application);) {
        found.emplace_back(cdCo.co, application);
    }
    return found;
}

TEST_F(VideoObjectTest, AFilterFindsEachUnsharedObjectOnceWhetherTheTableKnowsItOrNot)
{
    CDataBase& dataBase = *CDataBase::GetInstance();
    for (const std::uint8_t co : {0xF0, 0xF1, 0xF2}) {
        dataBase.Register({Cd::ME2, co}, "LAMP", std::make_unique<CLamp>(),
                          co == 0xF2 ? kSharedApplication : 1);
    }
    dataBase.EndRegister();
    using Found = std::vector<std::pair<int, int>>;
    EXPECT_EQ(EntriesOf({Cd::ME2, 0xF1}), (Found{{0xF1, 1}}));
    EXPECT_EQ(EntriesOf({Cd::ME2, 0xF2}), Found{}) << "a shared object belongs to no application";
    EXPECT_EQ(EntriesOf({Cd::ME2, 0xF3}), Found{});
    const Found bank = EntriesOf({Cd::ME2, kAny});
    // A superset is enough, since the bank may hold other objects than the three registered here.
    EXPECT_THAT(bank, testing::IsSupersetOf(Found{{0xF0, 1}, {0xF1, 1}}));
    EXPECT_THAT(bank, testing::Not(testing::Contains(testing::Pair(0xF2, testing::_))));
    // Registered after the table was made, and a number that two objects share.
    dataBase.Register({Cd::ME2, 0xF3}, "LAMP", std::make_unique<CLamp>(), 2);
    EXPECT_EQ(EntriesOf({Cd::ME2, 0xF3}), (Found{{0xF3, 2}}));
    dataBase.Register({Cd::ME2, 0xF0}, "LAMP", std::make_unique<CLamp>(), 3);
    dataBase.EndRegister();
    EXPECT_EQ(EntriesOf({Cd::ME2, 0xF0}), (Found{{0xF0, 1}, {0xF0, 3}}));
}

TEST_F(VideoObjectTest, OnlyALookupOfTheWrongClassIsAFault)
{
    EXPECT_EQ(FindObject<CLamp>(kLamp), lamp);
    // An address without an object gives null and no log entry; an object of another class gives
    // null and a logged fault.
    EXPECT_EQ(FindObject<CLamp>({kLamp.cd, 9}), nullptr);
    EXPECT_THAT(TakeErrors(), ElementsAre());
    EXPECT_EQ(FindObject<CVirtualInputIfc>(kLamp), nullptr);
    ExpectError("FALSE");
}

}  // namespace
}  // namespace mixer
