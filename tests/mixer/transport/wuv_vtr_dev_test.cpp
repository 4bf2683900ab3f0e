/*
 * Drives a tape transport through panel messages, timeline calls and memory recalls, and checks
 * which driver calls, states and answers come out. TapeDevice passes its device keywords to
 * CWuvVtrDev::ParseMessage, and its driver overrides append one line of text per call to a list
 * that the tests compare in order. The field tick feeds JogTout, so a test that waits for a jog to
 * run out has to run fields. Direct timeline, save and recall calls are made inside Locked.
 */
#include "mixer/base/time/binary_time.h"
#include "mixer/core/actuation/actuate.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/objects/video_object.h"
#include "mixer/core/scheduling/field_slices.h"
#include "mixer/transport/wuv_vtr_dev.h"
#include "support/mixer/frame_test.h"

#include <gmock/gmock.h>

#include <string>
#include <tuple>
#include <vector>

namespace mixer {
namespace {

using test::ArgClass;
using test::Bytes;
using test::I16;
using test::Target;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A device that writes down what the part asks of it.
class TapeDevice : public CVideoObject, public CWuvVtrDev
{
public:
    // CVideoObject is the first base, so it is fully constructed by the time its reference goes to
    // CWuvVtrDev. Swapping the two bases would hand over an object that does not exist yet.
    TapeDevice() : CWuvVtrDev(static_cast<CVideoObject&>(*this), 0) { UseKeywords(kwFuncTape); }

    bool Init(_TCmdDestObj cdCo, CVideoState*) override
    {
        CMessageTarget::Init(cdCo);
        Listen<&TapeDevice::FieldTick>(SystemEvent::FieldTick, this);
        return CWuvVtrDev::Init(&block, cdCo);
    }

    std::uint8_t GetLastKeyword() const override { return kLastVtrKeyword; }
    const char* GetKeywordName(int) const override { return ""; }
    bool CheckStateDataConsistence(bool) override { return true; }
    int SaveExtra(Block dst) override { return CWuvVtrDev::SaveExtra(dst); }
    int RecallExtra(ByteSpan src, std::uint16_t options) override
    {
        return CWuvVtrDev::RecallExtra(src, options);
    }

    TVtrCtlOperational block;
    std::vector<std::string> calls;
    // Only a view, so the text assigned must outlive the device; the tests assign string literals.
    std::string_view protocol;
    bool ready = true;

private:
    static constexpr KeywordTable<TapeDevice> MakeTable();
    static const KeywordTable<TapeDevice> kwFuncTape;

    void KwDevice(CVideoObjectMsg& msg) { CWuvVtrDev::ParseMessage(msg); }
    void FieldTick() { JogTout(); }

    void Note(const std::string& call) { calls.push_back(call); }
    static std::string Time(const BcdTime& time)
    {
        // Eleven characters and the closing zero fit in 16. Hex output suits BCD: the byte 0x22
        // prints as 22, so {0x01, 0x22, 0x33, 0x04} becomes 01:22:33:04.
        char text[16];
        std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x", time[0], time[1], time[2], time[3]);
        return text;
    }

    std::string_view GetProtocolType() const override { return protocol; }
    void GetFileID() override { Note("GetFileID"); }
    void GetStartFile(std::string_view name) override { Note("GetStartFile " + std::string(name)); }
    bool SessionIsReady(std::uint8_t) override { return ready; }
    void DriveStop() override { Note("Stop"); }
    void DriveStopFromTimeline() override { Note("StopFromTimeline"); }
    void DrivePlay() override { Note("Play"); }
    void DriveRecord() override { Note("Record"); }
    void DriveVariable(std::int32_t speed) override { Note("Variable " + std::to_string(speed)); }
    void DriveShuttle(std::int32_t speed) override { Note("Shuttle " + std::to_string(speed)); }
    void DriveJog(std::int32_t speed) override { Note("Jog " + std::to_string(speed)); }
    void DriveReady(std::uint8_t standby) override { Note("Ready " + std::to_string(standby)); }
    void DriveTargetSearch(const BcdTime& time) override { Note("Search " + Time(time)); }
    void DriveStep(std::int32_t direction) override { Note("Step " + std::to_string(direction)); }
};

// Defined after the class and before the table, because a constexpr function can only be evaluated
// at compile time once its body has been seen, and a body inside the class counts as seen only
// after the closing brace.
constexpr KeywordTable<TapeDevice> TapeDevice::MakeTable()
{
    KeywordTable<TapeDevice> table{};
    AddDeviceKeywords(table, &TapeDevice::KwDevice);
    return table;
}

// constinit makes the build fail if the table cannot be filled at compile time, so no device can
// meet an empty table during static initialization.
constinit const KeywordTable<TapeDevice> TapeDevice::kwFuncTape = TapeDevice::MakeTable();

// An object whose one keyword is a long request, done in slices with a field between two of them.
class LongRequest : public CVideoObject
{
public:
    static constexpr int kSlices = 10;

    LongRequest() { UseKeywords(kwFuncLong); }

    bool Init(_TCmdDestObj cdCo, CVideoState*) override { return CVideoObject::Init(cdCo); }

private:
    void KwRun(CVideoObjectMsg& msg)
    {
        if (!msg.bfd.actuate) {
            return;
        }
        CFieldSlices slices(1, this);
        for (int slice = 0; slice < kSlices; ++slice) {
            slices.Step();
        }
    }

    static const KeywordTable<LongRequest> kwFuncLong;
};

constinit const KeywordTable<LongRequest> LongRequest::kwFuncLong{
    {1, Setting::Operational, &LongRequest::KwRun},
};

constexpr _TCmdDestObj kTape{0x7D, 1};
constexpr _TCmdDestObj kLongRequest{0x7D, 2};
constexpr Target kTmc{kTape, VtrKeyword::Tmc};
constexpr Target kStandBy{kTape, VtrKeyword::StandBy};
constexpr Target kTrackBall{kTape, VtrKeyword::TrackBall};
constexpr Target kTBar{kTape, VtrKeyword::TBar};
constexpr Target kGoto{kTape, VtrKeyword::Goto};
constexpr Target kInMark{kTape, VtrKeyword::InMark};
constexpr Target kVtrState{kTape, VtrKeyword::VtrState};
constexpr Target kGetAllFileID{kTape, VtrKeyword::GetAllFileID};
constexpr Target kStartFile{kTape, VtrKeyword::StartFile};
constexpr Target kDuration{kTape, VtrKeyword::Duration};
constexpr Target kActiveFilename{kTape, VtrKeyword::ActiveFilename};
constexpr Target kIsFileHandling{kTape, VtrKeyword::IsFileHandling};

class TapeDeviceTest : public test::FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // The data base takes ownership at Register below; the plain pointer stays for the tests
        // to look at calls and block and must not be deleted.
        device = new TapeDevice;
        device->Init(kTape, nullptr);
        CDataBase& dataBase = *CDataBase::GetInstance();
        dataBase.Register(kTape, "TAPE", std::unique_ptr<TapeDevice>(device), kSharedApplication);
        auto longRequest = std::make_unique<LongRequest>();
        longRequest->Init(kLongRequest, nullptr);
        dataBase.Register(kLongRequest, "LONG", std::move(longRequest), kSharedApplication);
        dataBase.EndRegister();
    }

    // The answer to the sender of a clip request.
    Bytes Request(Target target, const Bytes& value = {})
    {
        // With no answer the result is an empty Bytes, which differs from each one-byte code the
        // tests expect, so silence shows up as a failed comparison.
        const std::vector<Bytes> answers = panel->Ask({ArgClass::Absolute, target, value}, target);
        return answers.empty() ? Bytes{} : answers.front();
    }

    TapeDevice* device = nullptr;
};

TEST(VtrSpeed, LeversAndTheTrackBallGiveTheirSpeeds)
{
    // Each row is mode, lever or ball value, and expected speed, where 65536 is normal play. In
    // mode 6 the rest position is around 16384 and full travel gives 8192 * 256 = 2097152, 32
    // times normal. Mode 8 is lopsided: it runs from -65536 up to 196608, three times normal. In
    // mode 7 sixteen units make normal play, one unit gives 4096, and larger values are held at
    // normal. Mode 9 gives 0 even at full value.
    const std::vector<std::tuple<int, int, std::int32_t>> cases{
        {6, 16384, 0},       {6, 16384 + 399, 0},     {6, 16384 - 399, 0},    {6, 32767, 8192 * 256},
        {6, 0, -8192 * 256}, {8, 8192 - 199, 0},      {8, 8192 + 599, 0},     {8, 32767, 768 * 256},
        {8, 0, -256 * 256},  {8, 0x1000, -124 * 256}, {8, 0x4000, 243 * 256}, {7, 16, 0x10000},
        {7, 100, 0x10000},   {7, -100, -0x10000},     {7, 1, 16 * 256},       {9, 32767, 0},
    };
    for (const auto& [mode, value, speed] : cases) {
        EXPECT_EQ(CWuvVtrDev::ConvSpeed(static_cast<std::int16_t>(value), mode), speed)
            << "mode " << mode << " value " << value;
    }
}

TEST_F(TapeDeviceTest, TransportCommandsDriveTheDeviceAndReportTheirStatus)
{
    panel->Set(kTmc, VTRCTL_PLAY);
    EXPECT_THAT(device->calls, ElementsAre("Play"));
    EXPECT_EQ(device->GetCurrentTMCStatus(), TMC_STATUS_PLAY);
    EXPECT_EQ(panel->Read(kTmc), VTRCTL_PLAY);

    device->calls.clear();
    panel->Set(kTmc, 21);
    EXPECT_EQ(device->block.tmcState, VTRCTL_LAST);
    EXPECT_THAT(device->calls, IsEmpty());
    EXPECT_EQ(device->GetCurrentTMCStatus(), TMC_STATUS_UNKNOWN);

    // While no shuttle is active the bar moves nothing, but its position is kept and sets the
    // speed as soon as the shuttle starts.
    panel->Set(kTBar, I16(32767));
    panel->Set(kTmc, VTRCTL_SHUTTLE);
    EXPECT_THAT(device->calls, ElementsAre("Shuttle 2097152"));
    EXPECT_EQ(device->GetCurrentTMCStatus(), TMC_STATUS_SHUTTLE + 1);
    // During a shuttle the bar drives at once, and the status tells the direction: +1 forwards, +2
    // in reverse.
    panel->Set(kTBar, I16(0));
    EXPECT_EQ(device->calls.back(), "Shuttle -2097152");
    EXPECT_EQ(device->GetCurrentTMCStatus(), TMC_STATUS_SHUTTLE + 2);

    device->calls.clear();
    device->ready = false;
    panel->Set(kTmc, VTRCTL_PLAY);
    EXPECT_EQ(device->block.tmcState, VTRCTL_STOP);
    EXPECT_THAT(device->calls, IsEmpty());
}

TEST_F(TapeDeviceTest, AJogFollowsTheTrackBallAndStopsFourFieldsAfterItsLastMove)
{
    panel->Set(kTmc, VTRCTL_JOG);
    panel->Set(kTrackBall, I16(16));
    EXPECT_THAT(device->calls, ElementsAre("Jog 0", "Jog 65536"));
    panel->Set(kTrackBall, I16(100));
    EXPECT_EQ(device->calls.size(), 2U) << "the same speed, limited to normal play, is not driven again";

    test::FrameTest::RunFields(3);
    EXPECT_EQ(device->calls.size(), 2U);
    // Three fields lie within the time-out of four; with five more the jog must have stopped, and
    // by a single Jog 0.
    test::FrameTest::RunFields(5);
    EXPECT_THAT(device->calls, ElementsAre("Jog 0", "Jog 65536", "Jog 0"));
}

// The panel's next move waits behind a request in slices, so the fields that the request takes do not run
// the jog out: it stops four fields after the request's end, as it would after the move.
TEST_F(TapeDeviceTest, AJogDoesNotRunOutWhileARequestGoesInSlices)
{
    panel->Set(kTmc, VTRCTL_JOG);
    panel->Set(kTrackBall, I16(16));
    ASSERT_THAT(device->calls, ElementsAre("Jog 0", "Jog 65536"));
    panel->Event({kLongRequest, 1}, std::uint8_t{1});
    test::FrameTest::RunFields(1);
    ASSERT_TRUE(CFieldSlices::Busy());
    // Starts at 1 for the field already run. The bound of 100 ends the loop if the request never
    // finishes.
    int fields = 1;
    for (; CFieldSlices::Busy() && fields < 100; ++fields) {
        test::FrameTest::RunFields(1);
    }
    EXPECT_GE(fields, LongRequest::kSlices);
    EXPECT_EQ(device->calls.size(), 2U) << "the jog runs on through the request";
    // Two fields after the request are still within the time-out, although far more than four have
    // passed since the ball moved.
    test::FrameTest::RunFields(2);
    EXPECT_EQ(device->calls.size(), 2U);
    test::FrameTest::RunFields(5);
    EXPECT_THAT(device->calls, ElementsAre("Jog 0", "Jog 65536", "Jog 0"));
}

TEST_F(TapeDeviceTest, AGotoCuesToAValidMarkOnlyAndAnyTransportCommandEndsIt)
{
    // Goto 0 cues to the in mark; with none set there is nothing to search for and the answer
    // stays all zero.
    panel->Set(kGoto, 0);
    EXPECT_THAT(device->calls, IsEmpty());
    EXPECT_EQ(panel->Read<Bytes>(kGoto), (Bytes{0, 0, 0, 0, 0}));

    // 0x81 loses bit 7 and 0x44 loses bit 6, which leaves the BCD digits 01 and 04.
    panel->Set(kInMark, 1, Bytes{0x81, 0x22, 0x33, 0x44});
    EXPECT_EQ(panel->Read<Bytes>(kInMark), (Bytes{1, 0x01, 0x22, 0x33, 0x04})) << "the flag bits are dropped";
    // Hour 25 is no time of day, so the set is ignored and the earlier mark survives.
    panel->Set(kInMark, 1, Bytes{0x25, 0x00, 0x00, 0x00});
    EXPECT_EQ(panel->Read<Bytes>(kInMark), (Bytes{1, 0x01, 0x22, 0x33, 0x04})) << "no time, no mark";
    panel->Set(kGoto, 0);
    EXPECT_THAT(device->calls, ElementsAre("Search 01:22:33:04"));
    EXPECT_EQ(panel->Read<Bytes>(kGoto), (Bytes{1, 0x01, 0x22, 0x33, 0x04}));

    panel->Set(kGoto, 2, Bytes{0x10, 0x00, 0x00, 0x00});
    EXPECT_EQ(device->calls.back(), "Search 10:00:00:00");
    panel->Set(kTmc, VTRCTL_STOP);
    EXPECT_EQ(panel->Read<Bytes>(kGoto).front(), 0);
}

TEST_F(TapeDeviceTest, TheStandByTogglesWhateverItsValue)
{
    panel->Set(kStandBy, 0);
    panel->Set(kStandBy, 0);
    panel->Set(kStandBy, 7);
    EXPECT_THAT(device->calls, ElementsAre("Ready 1", "Ready 0", "Ready 1"));
    EXPECT_EQ(panel->Read(kStandBy), 1);
}

TEST_F(TapeDeviceTest, TheStatusAnswersFortyBytesWithTheCommandedSpeed)
{
    device->block.tc = {0x01, 0x02, 0x03, 0x04};
    device->block.connected = 1;
    panel->Set(kTmc, VTRCTL_REV_PLAY);
    const Bytes state = panel->Read<Bytes>(kVtrState);
    ASSERT_EQ(state.size(), TVtrCtlOperational::kVtrStateSize);
    EXPECT_EQ((Bytes{state.begin() + 4, state.begin() + 8}), (Bytes{1, 2, 3, 4}));
    // The answer is a cut from the block that begins at offset 30, so 51 - 30 = 21 is the
    // connected flag. The speed lies at 59 - 30 = 29, low byte first: 00 00 FF FF is -65536,
    // reverse at normal speed.
    EXPECT_EQ(state[51 - 30], 1);
    EXPECT_EQ((Bytes{state.begin() + 29, state.begin() + 33}), (Bytes{0x00, 0x00, 0xFF, 0xFF}));

    // Called with true, the check also puts the state back, so both the connection flag and the
    // time are zero afterwards.
    EXPECT_EQ(CheckKeyword(*device, static_cast<std::uint8_t>(VtrKeyword::VtrState), true), CHK_OK);
    EXPECT_EQ(device->block.connected, 0);
    EXPECT_EQ(device->block.tc, (BcdTime{}));
}

TEST_F(TapeDeviceTest, TheCheckClearsAMarkThatIsNoTime)
{
    device->block.inMarkValid = 1;
    device->block.inMark = {0x25, 0x00, 0x00, 0x00};
    device->block.outMarkValid = 1;
    device->block.outMark = {0x23, 0x59, 0x59, 0x00};
    // Only the in mark with hour 25 is reported and cleared, flag and time both; 23:59:59:00 is a
    // valid time and its flag must come through untouched.
    for (const VtrKeyword mark : {VtrKeyword::InMark, VtrKeyword::OutMark}) {
        EXPECT_EQ(CheckKeyword(*device, static_cast<std::uint8_t>(mark)),
                  mark == VtrKeyword::InMark ? CHK_NOK : CHK_OK);
    }
    EXPECT_EQ(device->block.inMarkValid, 0);
    EXPECT_EQ(device->block.inMark, (BcdTime{}));
    EXPECT_EQ(device->block.outMarkValid, 1);
}

TEST_F(TapeDeviceTest, ClipRequestsAnswerTheSenderAndANotReadySessionIsNotLeftBusy)
{
    // The answer codes: 0 is accepted or available, 1 not available, 2 busy with an earlier
    // request.
    EXPECT_EQ(Request(kIsFileHandling), Bytes{1});
    EXPECT_EQ(Request(kGetAllFileID), Bytes{1});

    device->protocol = "bvw75";
    EXPECT_EQ(Request(kGetAllFileID), Bytes{1});

    // A session that is not ready could not take the request: the panel hears "not available" at once, where
    // it waited for an answer that never came, or heard a start that never reached the device.
    device->protocol = "odetics";
    device->ready = false;
    EXPECT_EQ(Request(kGetAllFileID), Bytes{1});
    EXPECT_EQ(Request(kDuration, test::Pack(0, "clip 7")), Bytes{1});
    EXPECT_EQ(Request(kStartFile, test::Pack(0, "clip 7")), Bytes{1});
    EXPECT_EQ(Request(kActiveFilename), Bytes{1});
    EXPECT_THAT(device->calls, testing::IsEmpty());
    device->ready = true;
    EXPECT_EQ(Request(kIsFileHandling), Bytes{0});
    // The first request after the refusals is accepted, which shows that none of them left the
    // busy state set. It then stays pending, because this device sends no reply, so the next two
    // get 2 and only one call reaches the driver.
    EXPECT_EQ(Request(kGetAllFileID), Bytes{0});
    EXPECT_EQ(Request(kGetAllFileID), Bytes{2});
    EXPECT_EQ(Request(kStartFile, test::Pack(0, "clip 7")), Bytes{2});
    EXPECT_THAT(device->calls, ElementsAre("GetFileID"));
}

TEST_F(TapeDeviceTest, AStartFileEchoesTheName)
{
    device->protocol = "odetics";
    EXPECT_EQ(Request(kStartFile, test::Pack(0, "clip 7")), test::Pack(0, "clip 7"));
    EXPECT_THAT(device->calls, ElementsAre("GetStartFile clip 7"));
}

TEST_F(TapeDeviceTest, TheMarksTravelAsTenBytesAndARecallCuesToTheInPoint)
{
    panel->Set(kInMark, 1, Bytes{0x01, 0x00, 0x00, 0x00});
    std::array<std::uint8_t, 16> saved{};
    // SaveExtra returns the bytes it wrote, here a valid flag and four time bytes for the in mark
    // and zeros where no out mark was set.
    Locked([&] { EXPECT_EQ(device->SaveExtra(saved), CWuvVtrDev::kMarkRecordSize); });
    EXPECT_EQ((Bytes{saved.begin(), saved.begin() + 10}), (Bytes{1, 1, 0, 0, 0, 0, 0, 0, 0, 0}));

    device->block.inMarkValid = 0;
    // Nine bytes are one short of a record: nothing is consumed, an error is raised and the in
    // mark stays as it is.
    Locked([&] { EXPECT_EQ(device->RecallExtra(ByteSpan(saved).first(9), 0), 0); });
    ExpectError("FALSE");
    EXPECT_EQ(device->block.inMarkValid, 0);

    Locked([&] { EXPECT_EQ(device->RecallExtra(ByteSpan(saved).first(10), 0), 10); });
    EXPECT_EQ(device->block.inMarkValid, 1);
    EXPECT_THAT(device->calls, ElementsAre("Search 01:00:00:00"));
}

TEST_F(TapeDeviceTest, TimelinesMoveTheDeviceByCommand)
{
    const TBinaryTimeSpeed normal(BcdTime{0x50, 0x01, 0x00, 0x00});
    // Five commands give three driver calls, so not each code moves the device. The normal speed
    // arrives as 65536 or, for a backward command, -65536.
    Locked([&] {
        device->TimelineTMC(0, normal);
        device->TimelineTMC(2, normal);
        device->TimelineTMC(7, normal);
        device->TimelineTMC(10, normal);
        device->TimelineTMC(11, normal);
    });
    EXPECT_THAT(device->calls, ElementsAre("StopFromTimeline", "Variable 65536", "Variable -65536"));
}

// A memory or timeline takes the device over from a panel that was jogging it a moment before.
TEST_F(TapeDeviceTest, TapeMotionFromAMemoryIsNotStoppedByThePanelsJogRunningOut)
{
    const TBinaryTimeSpeed normal(BcdTime{0x50, 0x01, 0x00, 0x00});
    panel->Set(kTmc, VTRCTL_JOG);
    panel->Set(kTrackBall, I16(16));
    Locked([&] { device->TimelineTMC(static_cast<std::uint32_t>(TimelineTmc::Play), normal); });
    // Eight fields are twice the jog's time-out, so a count left over from the panel's jog would
    // add a Jog 0 after Play.
    test::FrameTest::RunFields(8);
    EXPECT_THAT(device->calls, ElementsAre("Jog 0", "Jog 65536", "Play"));

    device->calls.clear();
    panel->Set(kInMark, 1, Bytes{0x01, 0x00, 0x00, 0x00});
    panel->Set({kTape, VtrKeyword::AutoCue}, 1);
    std::array<std::uint8_t, CWuvVtrDev::kMarkRecordSize> marks{};
    Locked([&] { device->SaveExtra(marks); });
    // -16 units give normal speed backwards and start a new time-out, which the recall then has to
    // cancel.
    panel->Set(kTrackBall, I16(-16));
    Locked([&] { device->RecallExtra(marks, 0); });
    test::FrameTest::RunFields(8);
    EXPECT_THAT(device->calls, ElementsAre("Jog -65536", "Search 01:00:00:00")) << "the recall's cue runs on";

    device->calls.clear();
    panel->Set(kTrackBall, I16(16));
    test::FrameTest::RunFields(8);
    EXPECT_THAT(device->calls, ElementsAre("Jog 65536", "Jog 0")) << "the panel's own jog still runs out";
}

TEST_F(TapeDeviceTest, KeywordsWithoutAHandlerAnswerACheckWithNoCheck)
{
    constexpr std::uint8_t kWithoutHandler = 72;
    EXPECT_EQ(CheckKeyword(*device, kWithoutHandler), CHK_NONE);
}

// Every device class gets the part's field and panel hooks from the part itself, also those that register
// neither: a RAM recorder channel, whose jog stops, and a transform channel. (The transform channel takes its
// tape-motion command back from its timeline, which without an effect stands still, so it never jogs here.)
class DeviceHooksTest : public test::FrameTest
{
};

TEST_F(DeviceHooksTest, EveryDeviceStopsAnIdleJogAndShowsANewPanelItsGotoAndMarks)
{
    constexpr _TCmdDestObj kRecorder{0x1D, 0x10};
    constexpr std::array<_TCmdDestObj, 2> kDevices{kRecorder, _TCmdDestObj{0x00, 0xA1}};
    constexpr std::size_t kSetSpeed = 59 - TVtrCtlOperational::kVtrStateOffset;
    // Puts four bytes together, low byte first: 00 00 01 00 gives 0x10000. A short answer yields
    // -1, which matches neither expected speed.
    const auto setSpeed = [this] {
        const Bytes state = panel->Read<Bytes>({kRecorder, VtrKeyword::VtrState});
        return state.size() < kSetSpeed + 4 ? -1
                                            : state[kSetSpeed] | state[kSetSpeed + 1] << 8 |
                                                  state[kSetSpeed + 2] << 16 | state[kSetSpeed + 3] << 24;
    };
    panel->Set({kRecorder, VtrKeyword::Tmc}, VTRCTL_JOG);
    panel->Set({kRecorder, VtrKeyword::TrackBall}, I16(16));
    EXPECT_EQ(setSpeed(), 0x10000);
    RunFields(8);
    EXPECT_EQ(setSpeed(), 0) << "the jog stops after its time-out";

    test::TestPanel newcomer("127.0.0.31");
    newcomer.Connect();
    newcomer.GoToNormalOperation();
    // The newcomer asks for nothing; within these fields the three keywords of both devices have
    // to reach it unasked.
    RunFields(10);
    for (const _TCmdDestObj device : kDevices) {
        for (const VtrKeyword keyword : {VtrKeyword::Goto, VtrKeyword::InMark, VtrKeyword::OutMark}) {
            EXPECT_TRUE(newcomer.HasHeard({device, keyword}))
                << std::hex << int{device.cd} << "/" << int{device.co} << " keyword " << std::dec
                << static_cast<int>(keyword);
        }
    }
}

}  // namespace
}  // namespace mixer
