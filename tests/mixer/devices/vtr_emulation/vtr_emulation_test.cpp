#include "mixer/devices/vtr_emulation/vtr_emulation.h"

#include <algorithm>
#include <functional>

#include "mixer/application/settings/app_settings.h"
#include "mixer/base/time/binary_time.h"
#include "mixer/core/feedback/warning_target.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/devices/ram_recorder/channel/ram_rec_channel.h"
#include "mixer/recall/memories/memo_keywords.h"
#include "mixer/system/environment/environment_keywords.h"
#include "mixer/transport/vtr_ctl_operational.h"
#include "mixer/transport/vtr_ifc.h"
#include "mixer/transport/vtr_keywords.h"
#include "mixer/transport/wuv_vtr_dev.h"
#include "mixer/video/transform/master/te_master.h"
#include "platform/net/inet.h"
#include "support/mixer/framework_frame_test.h"
#include "support/mixer/ini_sections.h"
#include "support/tftp_peer.h"

namespace mixer {
namespace {

using test::Bytes;
using test::Target;
using testing::HasSubstr;

constexpr Target Emu(VtrEmuKeyword keyword)
{
    return {kVtrEmulationCd, 1, keyword};
}

constexpr int kRamRec1 = 22;

class VtrEmulationTest : public test::WithFramework<>
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        ConnectFramework();
    }

    test::FrameworkPeer::Session* Open(int port)
    {
        panel->Set(Emu(VtrEmuKeyword::Type), std::uint8_t{0}, std::uint8_t{1}, "sample");
        panel->Set(Emu(VtrEmuKeyword::Port), port);
        return framework->AwaitSession("/vtremu/sample");
    }

    static bool Holds(const test::FrameworkPeer::Session& session, const Bytes& message)
    {
        return std::ranges::find(session.data, message) != session.data.end();
    }
};

TEST_F(VtrEmulationTest, ASessionAnnouncesItselfAndAttachesTheChosenDevice)
{
    panel->Set(Emu(VtrEmuKeyword::Enable), 1);
    panel->Set(Emu(VtrEmuKeyword::Attach), kRamRec1);
    test::FrameworkPeer::Session* session = Open(3);
    ASSERT_NE(session, nullptr);
    RunFields(4);
    framework->Settle();
    EXPECT_TRUE(Holds(*session, Bytes{3, 2, 0x21, 1}));
    EXPECT_EQ(panel->Read(Emu(VtrEmuKeyword::Attach)), kRamRec1);
    Locked([] {
        const auto* emulation = FindObject<CVtrEmulation>({kVtrEmulationCd, 1});
        ASSERT_NE(emulation, nullptr);
        EXPECT_TRUE(emulation->IsAttached());
        EXPECT_STREQ(emulation->Device().name.data(), "RamRec1");
    });
}

// The editor hears the machine disabled while its commands would go nowhere: while the emulation is off, and
// while no device is attached.
TEST_F(VtrEmulationTest, TheEditorHearsTheMachineDisabledWhileItIsOffOrHasNoDevice)
{
    panel->Set(Emu(VtrEmuKeyword::Enable), 1);
    test::FrameworkPeer::Session* session = Open(3);
    ASSERT_NE(session, nullptr);
    const auto disabled = [&] {
        RunFields(4);
        framework->Settle();
        std::optional<bool> last;
        for (const Bytes& message : session->data) {
            if (message.size() >= 7 && message[0] == 3 && message[1] == 3 && message[2] == 3) {
                last = (message[3] & 1) != 0;
            }
        }
        return last;
    };
    EXPECT_EQ(disabled(), true) << "no device is attached";
    panel->Set(Emu(VtrEmuKeyword::Attach), kRamRec1);
    EXPECT_EQ(disabled(), false);
    panel->Set(Emu(VtrEmuKeyword::Enable), 0);
    EXPECT_EQ(disabled(), true);
    panel->Set(Emu(VtrEmuKeyword::Enable), 1);
    EXPECT_EQ(disabled(), false);
    panel->Set(Emu(VtrEmuKeyword::Attach), 0);
    EXPECT_EQ(disabled(), true) << "the device is detached";
}

// After the editor's play the device's feedback is heard, and the editor is told the machine plays.
TEST_F(VtrEmulationTest, AfterAPlayTheEditorHearsTheMotionStatePlay)
{
    panel->Set(Emu(VtrEmuKeyword::Enable), 1);
    panel->Set(Emu(VtrEmuKeyword::Attach), kRamRec1);
    test::FrameworkPeer::Session* session = Open(3);
    ASSERT_NE(session, nullptr);
    RunFields(4);
    framework->Settle();
    enableVEDebug(1);
    framework->SendData(session->number, Bytes{3, 1, 1});
    RunFields(6);
    framework->Settle();
    EXPECT_TRUE(Holds(*session, Bytes{3, 3, 4, 2, 0, 0, 0}));
    const std::string printed = Capture([] { printVEBuf(); });
    disableVEDebug(255);
    EXPECT_THAT(printed, HasSubstr("\nVEMsg: 03 01 01 \n"));
    // The play goes to the device on the field it plays from, and the trace says when.
    EXPECT_THAT(printed,
                testing::ContainsRegex(
                    "\nVEMsg: 03 01 01 \n  tick [0-9]+, field: [01](, exec time [0-9]+ \\([01]\\))?\n"));
}

TEST_F(VtrEmulationTest, AnIndexOutsideTheTableDetachesAndTheListNamesEveryRow)
{
    panel->Set(Emu(VtrEmuKeyword::Attach), kRamRec1);
    EXPECT_EQ(panel->Read(Emu(VtrEmuKeyword::Attach)), kRamRec1);
    panel->Set(Emu(VtrEmuKeyword::Attach), 28);
    EXPECT_EQ(panel->Read(Emu(VtrEmuKeyword::Attach)), 0);
    panel->Set(Emu(VtrEmuKeyword::DeviceList));
    const Bytes list = panel->Feedback<Bytes>(Emu(VtrEmuKeyword::DeviceList));
    ASSERT_GE(list.size(), 6u);
    EXPECT_EQ(list[0], kVtrDeviceCount);
    EXPECT_EQ(Bytes(list.begin() + 1, list.begin() + 6), (Bytes{4, 'n', 'o', 'n', 'e'}));
    const std::string names(list.begin(), list.end());
    for (const char* name : {"\x0a"
                             "DPMPPChan1",
                             "\x0b"
                             "VOVMe3Chan4",
                             "\x07"
                             "RamRec6"}) {
        EXPECT_THAT(names, HasSubstr(name));
    }
}

TEST_F(VtrEmulationTest, ARefusedTypeIsReportedOnALineOfItsOwnAndTheOldOneStays)
{
    TakeConsole();
    panel->Set(Emu(VtrEmuKeyword::Type), std::uint8_t{0}, std::uint8_t{1}, std::string(31, 'x'));
    EXPECT_THAT(TakeConsole(),
                HasSubstr("VtrEmulation: wrong type setting 1f " + std::string(31, 'x') + "\n"));
    EXPECT_EQ(panel->Feedback<Bytes>(Emu(VtrEmuKeyword::Type)),
              test::Pack(std::uint8_t{0}, std::uint8_t{1}, "None"));
}

TEST_F(VtrEmulationTest, TheShellSetsTimingOfAnObjectThatExistsAndTheBufferGoesWithItsSemaphore)
{
    EXPECT_EQ(setVEFldCorr(1, -2), 0);
    EXPECT_EQ(setVEFldCorr(6, -2), -1);
    enableVEDebug(1);
    EXPECT_TRUE(VETraces(1));
    EXPECT_FALSE(VETraces(2));
    EXPECT_TRUE(VEBufCat("line\n"));
    disableVEDebug(255);
    EXPECT_FALSE(VETraces(1));
    EXPECT_FALSE(VEBufCat("line\n"));  // the buffer is gone
    clearVEBuf();
}

// Records a clip on RAM recorder channel 1, attaches emulation 1 to it and lets the editor play it: what the
// channel played and what the editor heard, in fields.
struct PlayedAndHeard
{
    std::vector<std::uint32_t> played;
    std::vector<std::uint32_t> heard;

    // The time that the editor last heard, less the field correction: the delay line holds each timecode to
    // the second field of a frame (the clock's reading 0), so the last one leaves after the test's last look
    // at the channel and carries the channel's time one look later.
    std::uint32_t LastHeardLess(std::uint32_t correction) const { return heard.back() - correction; }
    std::uint32_t OneLookAfterTheLast() const
    {
        return played.size() < 2 ? played.back() : 2 * played.back() - played[played.size() - 2];
    }
};

constexpr Target kChannelTmc{kRamRecCd, kRamRecFirstChannelCo, VtrKeyword::Tmc};

// Emulation 1 on the framework's session, attached to the channel.
test::FrameworkPeer::Session* OpenOnTheChannel(test::TestPanel& panel, test::FrameworkPeer& framework)
{
    panel.Set(Emu(VtrEmuKeyword::Enable), 1);
    panel.Set(Emu(VtrEmuKeyword::Attach), kRamRec1);
    panel.Set(Emu(VtrEmuKeyword::Type), std::uint8_t{0}, std::uint8_t{1}, "sample");
    panel.Set(Emu(VtrEmuKeyword::Port), 3);
    return framework.AwaitSession("/vtremu/sample");
}

// The editor plays the channel's clip for some fields.
PlayedAndHeard ListenToThePlay(test::TestPanel& panel, test::FrameworkPeer& framework,
                               test::FrameworkPeer::Session& session, int fields)
{
    PlayedAndHeard result;
    test::PlatformTest::RunFields(4);
    session.data.clear();
    framework.SendData(session.number, Bytes{3, 1, 1});
    for (int field = 0; field < fields; ++field) {
        test::PlatformTest::RunFields(1);
        const Bytes state = panel.Read<Bytes>({kRamRecCd, kRamRecFirstChannelCo, VtrKeyword::VtrState});
        result.played.push_back(TBinaryTime(BcdTime{state[4], state[5], state[6], state[7]}).Fields());
    }
    framework.Settle();
    for (const Bytes& message : session.data) {
        if (message.size() == 7 && message[0] == 3 && message[1] == 3 && message[2] == 1) {
            const BcdTime hoursFirst{message[6], message[5], message[4], message[3]};
            result.heard.push_back(TBinaryTime(hoursFirst).Fields());
        }
    }
    framework.SendData(session.number, Bytes{3, 1, 0});
    test::PlatformTest::RunFields(4);
    return result;
}

PlayedAndHeard PlayForTheEditor(test::TestPanel& panel, test::FrameworkPeer& framework, int fields)
{
    panel.Set(kChannelTmc, VTRCTL_RECORD_NEW_CLIP);
    test::PlatformTest::RunFields(80);
    panel.Set(kChannelTmc, VTRCTL_STOP);
    test::PlatformTest::RunFields(4);
    panel.Set({kRamRecCd, kRamRecFirstChannelCo, RamRecChannelKeyword::LoadClip}, std::uint16_t{1});
    test::FrameworkPeer::Session* session = OpenOnTheChannel(panel, framework);
    if (session == nullptr) {
        ADD_FAILURE() << "no session";
        return {};
    }
    return ListenToThePlay(panel, framework, *session, fields);
}

// The editor's play, stop and cue drive RAM recorder channel 1, and while it plays the editor hears the
// channel's timecode two fields ahead: the field correction of a RAM recorder.
TEST_F(VtrEmulationTest, AnEditorDrivesTheRecorderChannelAndHearsItsTimecodeTwoFieldsAhead)
{
    const PlayedAndHeard run = PlayForTheEditor(*panel, *framework, 20);
    ASSERT_FALSE(run.heard.empty());
    EXPECT_GT(run.played.back(), run.played.front()) << "the channel plays its clip";
    EXPECT_EQ(run.LastHeardLess(2), run.OneLookAfterTheLast()) << testing::PrintToString(run.heard);
    EXPECT_EQ(panel->Read(kChannelTmc), VTRCTL_STOP) << "after the editor's stop";

    test::FrameworkPeer::Session* session = framework->AwaitSession("/vtremu/sample");
    ASSERT_NE(session, nullptr);
    framework->SendData(session->number, Bytes{3, 2, 1, 0x04, 0x00, 0x00, 0x00});
    RunFields(6);
    const Bytes cue = panel->Read<Bytes>({kRamRecCd, kRamRecFirstChannelCo, VtrKeyword::Goto});
    EXPECT_EQ(Bytes(cue.begin() + 1, cue.end()), (Bytes{0x00, 0x00, 0x00, 0x04})) << "a cue to frame 4";

    // A cue to a time that is no time moves nothing, also before midnight, where it would set up a preroll.
    for (const Bytes& bad :
         {Bytes{3, 2, 1, 0xff, 0xff, 0xff, 0xff}, Bytes{3, 2, 1, 0x00, 0x75, 0x59, 0x23}}) {
        framework->SendData(session->number, bad);
        RunFields(6);
        const Bytes kept = panel->Read<Bytes>({kRamRecCd, kRamRecFirstChannelCo, VtrKeyword::Goto});
        EXPECT_EQ(Bytes(kept.begin() + 1, kept.end()), (Bytes{0x00, 0x00, 0x00, 0x04}))
            << testing::PrintToString(bad);
    }
}

// The editor's mark requests reach the channel as its mark keywords: a mark with a timecode sets it, one
// without takes the current time, and an in-point request of 0 clears it.
TEST_F(VtrEmulationTest, TheEditorsMarkRequestsSetTakeAndClearTheChannelsMarks)
{
    test::FrameworkPeer::Session* session = OpenOnTheChannel(*panel, *framework);
    ASSERT_NE(session, nullptr);
    RunFields(4);
    const auto send = [&](const Bytes& request) {
        framework->SendData(session->number, request);
        RunFields(6);
        return panel->Read<Bytes>({kRamRecCd, kRamRecFirstChannelCo, VtrKeyword::InMark});
    };
    // On the line a timecode runs frames first; the channel answers its validity and the time hours first.
    EXPECT_EQ(send(Bytes{3, 2, 4, 0x05, 0x04, 0x03, 0x02}), (Bytes{1, 0x02, 0x03, 0x04, 0x05}));
    EXPECT_EQ(send(Bytes{3, 2, 13, 0}).front(), 0) << "an in-point request of 0 clears the mark";
    EXPECT_EQ(send(Bytes{3, 2, 4}).front(), 1) << "a mark without a timecode takes the current time";
    EXPECT_EQ(send(Bytes{3, 2, 5, 0x01, 0x00, 0x00, 0x00}).front(), 1) << "the out mark leaves the in mark";
}

// The emulation hears the channel's marks: the editor is told each mark set, frames first, with its status
// bit, and a point request with an argument puts back the mark the emulation heard, not 00:00:00:00.
TEST_F(VtrEmulationTest, AnEditorsPointRequestRestoresTheMarkItHeardFromTheChannel)
{
    struct Case
    {
        std::uint8_t markCode;
        std::uint8_t pointCode;
        VtrKeyword keyword;
        std::uint32_t statusBit;
    };
    test::FrameworkPeer::Session* session = OpenOnTheChannel(*panel, *framework);
    ASSERT_NE(session, nullptr);
    RunFields(4);
    for (const Case& c : {Case{4, 13, VtrKeyword::InMark, 0x200}, Case{5, 14, VtrKeyword::OutMark, 0x400}}) {
        SCOPED_TRACE(c.markCode);
        framework->Settle();
        session->data.clear();
        const auto send = [&](const Bytes& request) {
            framework->SendData(session->number, request);
            RunFields(6);
            framework->Settle();
            return panel->Read<Bytes>({kRamRecCd, kRamRecFirstChannelCo, c.keyword});
        };
        ASSERT_EQ(send(Bytes{3, 2, c.markCode, 0x05, 0x04, 0x03, 0x02}), (Bytes{1, 0x02, 0x03, 0x04, 0x05}));
        EXPECT_TRUE(Holds(*session, Bytes{3, 2, c.markCode, 0x05, 0x04, 0x03, 0x02}))
            << "the editor hears the mark";
        const auto statusWithBit = [&] {
            return std::ranges::any_of(session->data, [&](const Bytes& m) {
                return m.size() == 7 && m[0] == 3 && m[1] == 3 && m[2] == 3 &&
                       (m[3] | m[4] << 8) & c.statusBit;
            });
        };
        EXPECT_TRUE(statusWithBit()) << "the status tells the mark is set";
        EXPECT_EQ(send(Bytes{3, 2, c.pointCode, 0}).front(), 0) << "a point request of 0 clears the mark";
        EXPECT_EQ(send(Bytes{3, 2, c.pointCode, 1}), (Bytes{1, 0x02, 0x03, 0x04, 0x05}))
            << "a point request of 1 puts back the mark heard";
    }
}

// A cue to a time before midnight starts the preroll: the device waits at its start while the editor hears
// the tape run, and plays from the moment the tape stands its play delay before midnight.
TEST_F(VtrEmulationTest, APrerollFromBeforeMidnightStartsTheChannelItsPlayDelayBeforeMidnight)
{
    panel->Set(kChannelTmc, VTRCTL_RECORD_NEW_CLIP);
    RunFields(20);
    panel->Set(kChannelTmc, VTRCTL_STOP);
    RunFields(4);
    panel->Set(Emu(VtrEmuKeyword::Enable), 1);
    panel->Set(Emu(VtrEmuKeyword::Attach), kRamRec1);
    test::FrameworkPeer::Session* session = Open(3);
    ASSERT_NE(session, nullptr);
    RunFields(4);
    framework->SendData(session->number, Bytes{3, 2, 1, 0x00, 0x55, 0x59, 0x23});
    RunFields(4);
    const Bytes cue = panel->Read<Bytes>({kRamRecCd, kRamRecFirstChannelCo, VtrKeyword::Goto});
    EXPECT_EQ(Bytes(cue.begin() + 1, cue.end()), (Bytes{0, 0, 0, 0})) << "the device waits at its start";
    session->data.clear();
    framework->SendData(session->number, Bytes{3, 1, 1});
    // The last time the editor heard before the channel moved off.
    BcdTime lastHeard{};
    bool playing = false;
    for (int field = 0; field < 300 && !playing; ++field) {
        RunFields(1);
        playing = panel->Read(kChannelTmc) == VTRCTL_PLAY;
        framework->Settle();
        for (const Bytes& message : session->data) {
            if (!playing && message.size() == 7 && message[0] == 3 && message[1] == 3 && message[2] == 1) {
                lastHeard = BcdTime{message[6], message[5], message[4], message[3]};
            }
        }
        session->data.clear();
    }
    ASSERT_TRUE(playing) << "the channel never played";
    EXPECT_EQ(lastHeard, (BcdTime{0x23, 0x59, 0x59, 0x24})) << "two fields, the play delay, before midnight";
}

// The device's play that a preroll has queued for midnight is taken back when the preroll ends before it is
// due: by the editor's stop, or by the device being detached. The channel stays where it waits.
TEST_F(VtrEmulationTest, APrerollEndedAfterItQueuedThePlayLeavesTheChannelStanding)
{
    panel->Set(kChannelTmc, VTRCTL_RECORD_NEW_CLIP);
    RunFields(20);
    panel->Set(kChannelTmc, VTRCTL_STOP);
    RunFields(4);
    panel->Set(Emu(VtrEmuKeyword::Enable), 1);
    test::FrameworkPeer::Session* session = Open(3);
    ASSERT_NE(session, nullptr);
    const auto endings = {
        std::function<void()>([&] {
            framework->SendData(session->number, Bytes{3, 1, 0});
        }),
        std::function<void()>([&] { panel->Set(Emu(VtrEmuKeyword::Attach), 0); }),
    };
    int ending = 0;
    for (const auto& end : endings) {
        SCOPED_TRACE(ending++);
        panel->Set(kChannelTmc, VTRCTL_STOP);
        panel->Set(Emu(VtrEmuKeyword::Attach), kRamRec1);
        RunFields(4);
        // No correction, and the play queued six fields ahead of its tick.
        Locked([] {
            auto* emulation = FindObject<CVtrEmulation>({kVtrEmulationCd, 1});
            emulation->SetFldCorr(0);
            emulation->SetPlayDelay(0);
        });
        framework->SendData(session->number, Bytes{3, 2, 1, 0x00, 0x57, 0x59, 0x23});
        RunFields(4);
        session->data.clear();
        framework->SendData(session->number, Bytes{3, 1, 1});
        // The play is queued once the tape stands six fields before midnight: at 23:59:59:22.
        bool queued = false;
        for (int field = 0; field < 200 && !queued; ++field) {
            RunFields(1);
            framework->Settle();
            queued = std::ranges::any_of(session->data, [](const Bytes& message) {
                return message.size() == 7 && message[2] == 1 && message[6] == 0x23 && message[5] == 0x59 &&
                       message[4] == 0x59 && message[3] >= 0x22;
            });
        }
        ASSERT_TRUE(queued) << "the tape never came near midnight";
        ASSERT_NE(panel->Read(kChannelTmc), VTRCTL_PLAY) << "played before its tick";
        end();
        RunFields(20);
        EXPECT_NE(panel->Read(kChannelTmc), VTRCTL_PLAY) << "the queued play still ran";
    }
}

// A panel that changes an application setting while an editor's preroll runs leaves the emulation attached to
// the device it drives, and the preroll goes on to start the channel at midnight.
TEST_F(VtrEmulationTest, AnApplicationSettingChangedDuringAPrerollLetsItRunOn)
{
    panel->Set(kChannelTmc, VTRCTL_RECORD_NEW_CLIP);
    RunFields(20);
    panel->Set(kChannelTmc, VTRCTL_STOP);
    RunFields(4);
    panel->Set({kDefaultAppSettings, AppSettingsKeyword::VtrEnable}, 1);
    panel->Set(Emu(VtrEmuKeyword::Attach), kRamRec1);
    test::FrameworkPeer::Session* session = Open(3);
    ASSERT_NE(session, nullptr);
    RunFields(4);
    framework->SendData(session->number, Bytes{3, 2, 1, 0x00, 0x58, 0x59, 0x23});
    RunFields(4);
    framework->SendData(session->number, Bytes{3, 1, 1});
    RunFields(20);
    panel->Set({kDefaultAppSettings, AppSettingsKeyword::VtrEnable}, 1);
    EXPECT_TRUE(RunUntil([&] { return panel->Read(kChannelTmc) == VTRCTL_PLAY; }, 200))
        << "the preroll ended with the setting";
}

// The timing section, edited and loaded into the running frame, retimes the emulation once the load's reset
// is over: a field correction of 4 in place of 2.
TEST_F(VtrEmulationTest, ALoadedTimingSectionRetimesTheEmulation)
{
    PlayedAndHeard run = PlayForTheEditor(*panel, *framework, 10);
    ASSERT_FALSE(run.heard.empty());
    EXPECT_EQ(run.LastHeardLess(2), run.OneLookAfterTheLast());

    // The environment file reaches the flash with a restart.
    RunSeconds(3);
    framework.reset();
    Restart();
    ConnectFramework();
    test::TftpPeer server;
    const auto transfer = [this](EnvironmentKeyword keyword) {
        panel->Event({kEnvironmentObject, keyword}, os::inet_addr("127.0.0.1"), "C:\\show");
    };
    transfer(EnvironmentKeyword::StoreEnvironment);
    RunSeconds(1);
    std::string& file = server.files["C:\\show\\environ.ini"];
    const test::IniFile stored(file);
    ASSERT_EQ(stored.Keys().at({"VTREMUSETS", "Set3"}), "Set3=4,-1,2,2,4,3\r\n") << file;
    file = stored.With({"VTREMUSETS", "Set3"}, "Set3=4,-1,4,2,4,3\r\n");
    panel->Set({kWarningTarget, WarningKeyword::WarningDialogOn}, 1);
    transfer(EnvironmentKeyword::LoadEnvironment);
    ASSERT_TRUE(RunUntil(ResetRequested, 5000));
    framework.reset();
    Restart();
    ConnectFramework();

    test::FrameworkPeer::Session* session = framework->AwaitSession("/vtremu/sample");
    ASSERT_NE(session, nullptr) << "port and type survive the load";
    run = ListenToThePlay(*panel, *framework, *session, 10);
    ASSERT_FALSE(run.heard.empty());
    EXPECT_EQ(run.LastHeardLess(4), run.OneLookAfterTheLast());
}

// A change of the application checks the application's settings, of which the emulation has none: an
// operational record whose row and device disagree (as a memory may bring one back) is not cleared there,
// and the device that the record names is taken.
TEST_F(VtrEmulationTest, AnApplicationChangeLeavesTheOperationalRecordUnchecked)
{
    constexpr std::uint8_t kRamRec2 = kRamRec1 + 1;
    constexpr std::array<std::uint8_t, 4> kRowOfOneDeviceOfAnother{1, kRamRec1, 4, 2};
    Locked([&] {
        FindObject<CVtrEmulation>({kVtrEmulationCd, 1})->RecallExtra(ByteSpan(kRowOfOneDeviceOfAnother), 0);
    });
    panel->Set({kDefaultAppSettings, AppSettingsKeyword::VtrEnable}, 1);
    RunFields(2);
    EXPECT_EQ(panel->Read(Emu(VtrEmuKeyword::Attach)), kRamRec2);
    EXPECT_EQ(panel->Read(Emu(VtrEmuKeyword::Enable)), 1);
}

// While an edit controller drives the preset memory, its lever is the machine's and starts no fade.
TEST_F(VtrEmulationTest, TheFaderOfAMemoryDrivenByAnEditorGoesToItsMachinePart)
{
    constexpr int kPresetMemoRow = 2;
    constexpr _TCmdDestObj kPresetMemo{0x00, 0x0E};
    const auto machineLever = [&] {
        std::int16_t lever = -1;
        Locked([&] { lever = FindObject<CVideoObject>(kPresetMemo)->GetVtrInterface()->GetState()->tbar; });
        return lever;
    };
    panel->Set(Emu(VtrEmuKeyword::Enable), 1);
    panel->Set(Emu(VtrEmuKeyword::Attach), kPresetMemoRow);
    panel->Set({kDefaultAppSettings, AppSettingsKeyword::VtrEnable}, 1);
    ASSERT_NE(Open(3), nullptr);
    RunFields(4);
    for (const MemoKeyword lever : {MemoKeyword::TBar, MemoKeyword::DeviceTBar}) {
        panel->Set({kPresetMemo, lever}, test::I16(0x300));
        EXPECT_EQ(machineLever(), 0x300);
        EXPECT_EQ(panel->Read({kPresetMemo, MemoKeyword::TBarDirection}), 0)
            << "the memory's own fader rests";
        panel->Set({kPresetMemo, lever}, test::I16(0));
    }

    // Without the application's VTR flag the lever is the memory's again.
    panel->Set({kDefaultAppSettings, AppSettingsKeyword::VtrEnable}, 0);
    RunFields(2);
    panel->Set({kPresetMemo, MemoKeyword::TBar}, test::I16(0x200));
    EXPECT_EQ(machineLever(), 0);
    EXPECT_EQ(panel->Read<std::int16_t>({kPresetMemo, MemoKeyword::TBar}), 0x200);
    EXPECT_EQ(panel->Read({kPresetMemo, MemoKeyword::TBarDirection}), 1) << "leaving its end turns it";
}

// An emulation whose port another session takes has lost its editor: the memory that it drove has its fader
// back, as after a stop by the emulation's own Port keyword.
TEST_F(VtrEmulationTest, AnEmulationThatLosesItsPortGivesTheMemoryItsFaderBack)
{
    constexpr int kPresetMemoRow = 2;
    constexpr _TCmdDestObj kPresetMemo{0x00, 0x0E};
    panel->Set(Emu(VtrEmuKeyword::Enable), 1);
    panel->Set(Emu(VtrEmuKeyword::Attach), kPresetMemoRow);
    panel->Set({kDefaultAppSettings, AppSettingsKeyword::VtrEnable}, 1);
    ASSERT_NE(Open(3), nullptr);
    RunFields(4);
    Locked([&] { ASSERT_TRUE(CVtrEmulation::VtrObjectConnected(kPresetMemo)); });

    constexpr Target kSecondType{kVtrEmulationCd, 2, VtrEmuKeyword::Type};
    constexpr Target kSecondPort{kVtrEmulationCd, 2, VtrEmuKeyword::Port};
    panel->Set({kWarningTarget, WarningKeyword::WarningDialogOn}, true);
    panel->Set(kSecondType, std::uint8_t{0}, std::uint8_t{1}, "other");
    panel->Set(kSecondPort, 3);
    ASSERT_NE(framework->AwaitSession("/vtremu/other"), nullptr);
    RunFields(4);
    EXPECT_EQ(panel->Read(Emu(VtrEmuKeyword::Port)), 0);
    Locked([&] {
        EXPECT_FALSE(FindObject<CVtrEmulation>({kVtrEmulationCd, 1})->IsAttached());
        EXPECT_FALSE(CVtrEmulation::VtrObjectConnected(kPresetMemo));
    });
    panel->Set({kPresetMemo, MemoKeyword::TBar}, test::I16(0x200));
    Locked([&] {
        EXPECT_EQ(FindObject<CVideoObject>(kPresetMemo)->GetVtrInterface()->GetState()->tbar, 0)
            << "the lever is the memory's";
    });
    EXPECT_EQ(panel->Read({kPresetMemo, MemoKeyword::TBarDirection}), 1);
    EXPECT_EQ(panel->Read(Emu(VtrEmuKeyword::Attach)), kPresetMemoRow) << "the choice of device stays";
}

// Transform channel 1 of the first bank, row 10 of the device table, with effect 5 on it alone: the picture
// grows for two seconds.
constexpr int kVovMe1Chan1 = 10;
constexpr std::uint8_t kChannel1 = 0xA1;
constexpr Target kTransformTmc{0x01, kChannel1, VtrKeyword::Tmc};
constexpr Target kTransformState{0x01, kChannel1, VtrKeyword::VtrState};

void MakeTransformEffect(test::TestPanel& panel)
{
    constexpr std::uint8_t kSetDefaults = 16;
    constexpr std::uint8_t kSourceView = 2;
    const auto master = [](TEMasterKeyword keyword) {
        return Target{0x01, CTEMaster::kCo, static_cast<std::uint8_t>(keyword)};
    };
    panel.Set({0x01, kChannel1, kSetDefaults}, std::uint8_t{1});
    panel.Set(master(TEMasterKeyword::Enable), std::uint16_t{1});
    panel.Set(master(TEMasterKeyword::Store), 5);
    panel.Set(master(TEMasterKeyword::EditCursorTime), 600.0F);
    panel.Set({0x01, kChannel1, kSourceView}, std::uint8_t{1}, 2.0F);
    panel.Set(master(TEMasterKeyword::InsertAfter));
    panel.Set(master(TEMasterKeyword::EditMode), std::uint8_t{0});
    panel.Set(master(TEMasterKeyword::EditCursorTime), 0.0F);
    panel.Set(master(TEMasterKeyword::AutoRun), std::uint8_t{0});
    test::PlatformTest::RunFields(10);
}

std::uint32_t TransformTime(test::TestPanel& panel)
{
    const Bytes state = panel.Read<Bytes>(kTransformState);
    return TBinaryTime(CWuvVtrDev::MaskTimecode(BcdTime{state[4], state[5], state[6], state[7]})).Fields();
}

// The timecodes that the editor heard, in fields.
std::vector<std::uint32_t> HeardTimes(const test::FrameworkPeer::Session& session)
{
    std::vector<std::uint32_t> times;
    for (const Bytes& message : session.data) {
        if (message.size() == 7 && message[0] == 3 && message[1] == 3 && message[2] == 1) {
            times.push_back(TBinaryTime(BcdTime{message[6], message[5], message[4], message[3]}).Fields());
        }
    }
    return times;
}

// A transform channel has a tape-machine part but lends no interface to sequences: the editor drives it all
// the same. Play runs its timeline and the channel's state follows; stop halts it; a cue moves it.
TEST_F(VtrEmulationTest, AnEditorsPlayStopAndCueDriveTransformChannelOneAsTheyDriveTheRecorder)
{
    MakeTransformEffect(*panel);
    panel->Set(Emu(VtrEmuKeyword::Enable), 1);
    panel->Set(Emu(VtrEmuKeyword::Attach), kVovMe1Chan1);
    test::FrameworkPeer::Session* session = Open(3);
    ASSERT_NE(session, nullptr);
    RunFields(4);
    framework->Settle();
    session->data.clear();
    const std::uint32_t start = TransformTime(*panel);

    framework->SendData(session->number, Bytes{3, 1, 1});
    RunFields(20);
    EXPECT_EQ(panel->Read(kTransformTmc), VTRCTL_PLAY);
    const std::uint32_t played = TransformTime(*panel);
    EXPECT_GE(played, start + 15) << "the channel's timeline runs";
    EXPECT_LE(played, start + 20) << "its timecode moves one field for each field played";
    framework->Settle();
    const std::vector<std::uint32_t> heard = HeardTimes(*session);
    ASSERT_GE(heard.size(), 10u) << "the channel's state reaches the editor as timecode";
    EXPECT_TRUE(std::ranges::is_sorted(heard));
    EXPECT_GT(heard.back(), heard.front());

    framework->SendData(session->number, Bytes{3, 1, 0});
    RunFields(4);
    EXPECT_EQ(panel->Read(kTransformTmc), VTRCTL_STOP);
    const std::uint32_t stopped = TransformTime(*panel);
    RunFields(10);
    EXPECT_EQ(TransformTime(*panel), stopped) << "the timeline stands";
    framework->Settle();
    EXPECT_THAT(session->data, testing::Contains(Bytes{3, 3, 4, 1, 0, 0, 0})) << "the editor hears stop";

    framework->SendData(session->number, Bytes{3, 2, 1, 0x00, 0x01, 0x00, 0x00});
    RunFields(4);
    EXPECT_EQ(panel->Read<Bytes>({0x01, kChannel1, VtrKeyword::Goto}), (Bytes{1, 0x00, 0x00, 0x01, 0x00}));
    EXPECT_EQ(TransformTime(*panel), TBinaryTime(BcdTime{0x00, 0x00, 0x01, 0x00}).Fields())
        << "a cue to one second";
}

// A mark only marks: a panel's or an editor's in or out point on a transform channel leaves its effect where
// it stands on air.
TEST_F(VtrEmulationTest, AMarkOnATransformChannelMovesNothing)
{
    MakeTransformEffect(*panel);
    const std::uint32_t start = TransformTime(*panel);
    constexpr std::uint8_t kMarkTimecode = 1;
    const BcdTime mark{0x00, 0x00, 0x01, 0x00};
    for (const VtrKeyword keyword : {VtrKeyword::InMark, VtrKeyword::OutMark}) {
        panel->Set({0x01, kChannel1, keyword}, kMarkTimecode, mark);
        RunFields(4);
        EXPECT_EQ(panel->Read<Bytes>({0x01, kChannel1, keyword}), (Bytes{1, 0x00, 0x00, 0x01, 0x00}));
        EXPECT_EQ(TransformTime(*panel), start) << static_cast<int>(keyword);
    }
    EXPECT_EQ(panel->Read(kTransformTmc), VTRCTL_STOP);
}

// Every device of the table that the frame has is reached the same way: the editor's cue arrives at it.
// The table's last two recorders are not built, and an emulation stays unattached to them.
TEST_F(VtrEmulationTest, TheEditorsCueReachesEveryDeviceOfTheTableThatExists)
{
    panel->Set(Emu(VtrEmuKeyword::Enable), 1);
    test::FrameworkPeer::Session* session = Open(3);
    ASSERT_NE(session, nullptr);
    RunFields(4);
    for (int row = 1; row < kVtrDeviceCount; ++row) {
        const TVtrDeviceInfo& device = *GetDeviceByIndex(row);
        SCOPED_TRACE(device.name.data());
        panel->Set(Emu(VtrEmuKeyword::Attach), row);
        RunFields(2);
        bool attached = false;
        Locked([&] { attached = FindObject<CVtrEmulation>({kVtrEmulationCd, 1})->IsAttached(); });
        const bool built = row <= kRamRec1 + 3;
        ASSERT_EQ(attached, built);
        if (!built) {
            continue;
        }
        // The row in the seconds, where every row is a time in every standard.
        const BcdTime target{0x01, 0x02, static_cast<std::uint8_t>(row / 10 << 4 | row % 10), 0x03};
        framework->SendData(session->number, Bytes{3, 2, 1, target[3], target[2], target[1], target[0]});
        RunFields(4);
        const Bytes cue = panel->Read<Bytes>({device.cd, device.co, VtrKeyword::Goto});
        ASSERT_EQ(cue.size(), 5u);
        EXPECT_EQ(Bytes(cue.begin() + 1, cue.end()), (Bytes{target.begin(), target.end()}));
    }
}

// A record that names no device of the table, as a memory stored while nothing was attached brings back, lets
// the emulation go at the next application change, where it stayed subscribed to the old device and kept it
// counted as driven by an editor, while the editor's commands went to the address 0/0.
TEST_F(VtrEmulationTest, ARecordThatNamesNoDeviceDetachesAtTheNextApplicationChange)
{
    panel->Set({kDefaultAppSettings, AppSettingsKeyword::VtrEnable}, 1);
    panel->Set(Emu(VtrEmuKeyword::Attach), kRamRec1);
    test::FrameworkPeer::Session* session = Open(3);
    ASSERT_NE(session, nullptr);
    RunFields(4);
    constexpr std::array<std::uint8_t, 4> kEnabledWithoutDevice{1, 0, 0, 0};
    Locked([&] {
        FindObject<CVtrEmulation>({kVtrEmulationCd, 1})->RecallExtra(ByteSpan(kEnabledWithoutDevice), 0);
    });
    panel->Set({kDefaultAppSettings, AppSettingsKeyword::VtrEnable}, 1);
    RunFields(2);
    Locked([] {
        EXPECT_FALSE(FindObject<CVtrEmulation>({kVtrEmulationCd, 1})->IsAttached());
        EXPECT_FALSE(CVtrEmulation::VtrObjectConnected({kRamRecCd, kRamRecFirstChannelCo}))
            << "the recorder counts as driven by an editor";
    });
    EXPECT_EQ(panel->Read(Emu(VtrEmuKeyword::Attach)), 0);
}

TEST_F(VtrEmulationTest, PortAndTypeSurviveARestart)
{
    ASSERT_NE(Open(4), nullptr);
    framework.reset();
    RunSeconds(3);
    EXPECT_THAT(ReadFile("/ramdisk/environ.ini"),
                HasSubstr("[VTREMU1]\r\nType=sample\r\nPort=4\r\nParity=1\r\nBaudrate=38400\r\nStopbit=1\r\n"
                          "Trib=0\r\n"));
    Restart(By::Stop);
    EXPECT_EQ(panel->Read(Emu(VtrEmuKeyword::Port)), 4);
}

}  // namespace
}  // namespace mixer
