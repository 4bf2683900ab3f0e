#include "mixer/base/time/binary_time.h"
#include "mixer/core/feedback/warning_target.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/objects/source_numbers.h"
#include "mixer/devices/ram_recorder/channel/ram_rec_channel.h"
#include "mixer/devices/ram_recorder/store/ram_rec_common.h"
#include "mixer/hardware/registers/log_in_out_map.h"
#include "mixer/hardware/registers/main_board/log_ram_rec_channel.h"
#include "mixer/recall/memories/memo_keywords.h"
#include "mixer/recall/memories/object/memo.h"
#include "mixer/system/environment/environment_keywords.h"
#include "mixer/video/buses/bus_keywords.h"
#include "mixer/video/tally/tally_keywords.h"
#include "mixer/video/tally/tally_table.h"
#include "mixer/video/tally/tally_walk.h"
#include "mixer/video/transition/state/transi_components.h"
#include "mixer/video/transition/state/transi_keywords.h"
#include "platform/board/calendar.h"
#include "platform/kernel/clock.h"
#include "platform/sim/video_frame.h"
#include "support/mixer/frame_test.h"
#include "support/tftp_peer.h"

#include <array>
#include <cstring>
#include <functional>
#include <string>

namespace mixer {
namespace {

using test::Bytes;
using test::Target;
using Kw = RamRecChannelKeyword;
using CommonKw = RamRecCommonKeyword;

constexpr std::size_t kStillEntry = 42;
constexpr std::size_t kClipEntry = 44;

Target Channel(int number, auto keyword)
{
    return {kRamRecCd, kRamRecFirstChannelCo + number - 1, keyword};
}

Target Common(CommonKw keyword)
{
    return {kRamRecCd, kRamRecCommonCo, keyword};
}

struct Entry
{
    std::uint16_t number = 0;
    std::string name;
    std::uint8_t version = 0;
    std::uint8_t day = 0;
    std::uint8_t month = 0;
    std::uint16_t year = 0;
    std::uint16_t frames = 0;
};

Entry Decode(const Bytes& bytes, std::size_t at, bool clip)
{
    Entry entry;
    std::memcpy(&entry.number, &bytes[at], 2);
    const char* name = reinterpret_cast<const char*>(&bytes[at + 2]);
    entry.name.assign(name, ::strnlen(name, 32));
    entry.version = bytes[at + 34];
    entry.day = bytes[at + 35];
    entry.month = bytes[at + 36];
    std::memcpy(&entry.year, &bytes[at + 37], 2);
    if (clip) {
        std::memcpy(&entry.frames, &bytes[at + 42], 2);
    }
    return entry;
}

class RamRecorderTest : public test::FrameTest
{
protected:
    // The whole still list, in slot order.
    std::vector<Entry> Stills()
    {
        std::vector<Entry> stills;
        for (const Bytes& part : panel->ReadAll(Common(CommonKw::StillInfos))) {
            for (std::size_t at = 0; at + kStillEntry <= part.size(); at += kStillEntry) {
                stills.push_back(Decode(part, at, false));
            }
        }
        return stills;
    }

    std::vector<Entry> Clips()
    {
        std::vector<Entry> clips;
        for (const Bytes& part : panel->ReadAll(Common(CommonKw::ClipInfos))) {
            for (std::size_t at = 0; at + kClipEntry <= part.size(); at += kClipEntry) {
                clips.push_back(Decode(part, at, true));
            }
        }
        return clips;
    }

    static TRamRecChannelOperational State(int number)
    {
        TRamRecChannelOperational state;
        Locked([&] {
            state =
                FindObject<CRamRecChannel>({kRamRecCd, static_cast<std::uint8_t>(0x0F + number)})->State();
        });
        return state;
    }

    // A set with an answer to all panels, as the feedback demon sends one; the channel's answer comes at
    // once.
    static void SetWithAnswer(int number, auto keyword, const Bytes& value)
    {
        Locked([&] {
            CVideoObjectMsg msg;
            msg.tCdCo = {kRamRecCd, static_cast<std::uint8_t>(0x0F + number)};
            msg.keyword = static_cast<std::uint8_t>(keyword);
            msg.argumentClass = AC_ABSOLUTE;
            msg.data = ByteSpan(value);
            msg.bfd.actuate = true;
            msg.bfd.drive = true;
            msg.bfd.feedbackMulticast = true;
            FindObject<CVideoObject>(msg.tCdCo)->ParseMessage(msg);
        });
    }

    static TLogRamRecOutQSD::Channel& CommandArea(int number)
    {
        return *CLogInOutMap::FindInstance()
                    ->GetNode<TLogRamRecChannel>({kRamRecCd, static_cast<std::uint8_t>(0x0F + number)})
                    ->chOut;
    }

    static TLogRamRecInQSD::Channel& StatusArea(int number)
    {
        return *CLogInOutMap::FindInstance()
                    ->GetNode<TLogRamRecChannel>({kRamRecCd, static_cast<std::uint8_t>(0x0F + number)})
                    ->chIn;
    }

    // The channel's state image, as a memory stores it.
    static Bytes StateImage(int number)
    {
        Bytes image(sizeof(TRamRecChannelOperational));
        Locked([&] {
            auto* channel = FindObject<CRamRecChannel>({kRamRecCd, static_cast<std::uint8_t>(0x0F + number)});
            image.resize(static_cast<std::size_t>(channel->SaveExtra(CVideoObject::Block(image))));
        });
        return image;
    }

    // What a memory recall does with a channel: its state image back, and the channel driven.
    static void Recall(int number, const Bytes& image)
    {
        const _TCmdDestObj at{kRamRecCd, static_cast<std::uint8_t>(0x0F + number)};
        auto* channel = FindObject<CRamRecChannel>(at);
        channel->RecallExtraFrom(ByteSpan(image), 0, at);
        channel->DriveState();
    }

    // A still record on channel 1 and, in the same field, before the recorder can take it, the recall of
    // each channel given.
    static void RecordStillDisplaced(std::uint16_t still, const std::vector<std::pair<int, Bytes>>& recalls)
    {
        const Bytes value = test::Pack(test::U16(still));
        Locked([&] {
            CVideoObjectMsg msg;
            msg.tCdCo = {kRamRecCd, kRamRecFirstChannelCo};
            msg.keyword = static_cast<std::uint8_t>(Kw::RecordStill);
            msg.argumentClass = AC_ABSOLUTE;
            msg.data = ByteSpan(value);
            msg.bfd.actuate = true;
            msg.bfd.drive = true;
            FindObject<CVideoObject>(msg.tCdCo)->ParseMessage(msg);
            for (const auto& [number, image] : recalls) {
                Recall(number, image);
            }
        });
    }

    static void ExpectToday(const Entry& entry)
    {
        int year = 0;
        int month = 0;
        int day = 0;
        os::sysDateGet(&year, &month, &day);
        EXPECT_EQ(entry.year, year);
        EXPECT_EQ(entry.month, month);
        EXPECT_EQ(entry.day, day);
    }
};

TEST_F(RamRecorderTest, RecordingAStillNamesItInTheListWithTodaysDate)
{
    panel->Set(Channel(1, Kw::RecordStill), std::uint16_t{5});
    RunFields(10);

    const std::vector<Entry> stills = Stills();
    ASSERT_EQ(stills.size(), 100u);
    EXPECT_EQ(stills[5].number, 5);
    EXPECT_EQ(stills[5].name, "ramStill5");
    EXPECT_EQ(stills[5].version, 1);
    ExpectToday(stills[5]);
    EXPECT_EQ(stills[4].name, "");

    const TRamRecChannelOperational state = State(1);
    EXPECT_EQ(state.activeClipId, kRamRecStillClip);
    EXPECT_EQ(state.activeStillId, 5);
    EXPECT_EQ(panel->Read<std::uint16_t>(Channel(1, Kw::LoadStill)), 5);
    EXPECT_EQ(os::sim::Main().Recorder().Position(0), 10u)
        << "still 5 lies at field 10: after its two fields the recorder stands cued on it again";
}

TEST_F(RamRecorderTest, ARecordedClipIsNamedAndPlaysOnTheRecorder)
{
    panel->Set(Channel(1, VtrKeyword::Tmc), std::uint8_t{17});
    RunFields(20);
    EXPECT_EQ(State(1).vtrCtl.tmcState, 9) << "the recorder reports the recording";
    panel->Set(Channel(1, VtrKeyword::Tmc), std::uint8_t{0});
    RunFields(4);

    const std::vector<Entry> clips = Clips();
    ASSERT_EQ(clips.size(), 251u);
    EXPECT_EQ(clips[1].name, "ramChan1Clip1");
    ExpectToday(clips[1]);
    EXPECT_GE(clips[1].frames, 9);
    EXPECT_EQ(State(1).activeClipId, 1);
    EXPECT_EQ(State(1).vtrCtl.tmcState, 0);

    panel->Set(Channel(1, Kw::LoadClip), std::uint16_t{1});
    panel->Set(Channel(1, VtrKeyword::Tmc), std::uint8_t{1});
    RunFields(6);
    EXPECT_EQ(panel->Read<std::uint8_t>(Channel(1, VtrKeyword::Tmc)), 1);
    EXPECT_EQ(State(1).vtrCtl.tmcState, 1);
    const std::uint32_t position = os::sim::Main().Recorder().Position(0);
    EXPECT_GT(position, 0u);
    const Bytes status = panel->Read<Bytes>(Channel(1, VtrKeyword::VtrState));
    ASSERT_GE(status.size(), 8u);
    const std::uint32_t reported = TBinaryTime(BcdTime{status[4], status[5], status[6], status[7]}).Fields();
    EXPECT_GT(reported, 0u) << "keyword 79 follows the position, a field or two behind the recorder";
    EXPECT_LE(position - reported, 2u);

    panel->Set(Channel(1, Kw::LoadClip), std::uint16_t{7});
    EXPECT_EQ(State(1).activeClipId, 1) << "a clip that the recorder lacks is not loaded";
}

// A recording that finds the memory full makes no clip: the catalogue lists nothing new, and the channel
// holds no clip.
TEST_F(RamRecorderTest, ARecordingIntoAFullMemoryMakesNoClip)
{
    panel->Set(Channel(1, VtrKeyword::Tmc), std::uint8_t{17});
    RunFields(600);
    panel->Set(Channel(1, VtrKeyword::Tmc), std::uint8_t{0});
    RunFields(4);
    const std::vector<Entry> full = Clips();
    ASSERT_EQ(full.size(), 251u);
    ASSERT_EQ(full[1].name, "ramChan1Clip1");
    ASSERT_GT(full[1].frames, 0) << "the first recording took what the memory had";

    panel->Set(Channel(2, VtrKeyword::Tmc), std::uint8_t{17});
    RunFields(10);
    panel->Set(Channel(2, VtrKeyword::Tmc), std::uint8_t{0});
    RunFields(4);
    const std::vector<Entry> after = Clips();
    ASSERT_EQ(after.size(), 251u);
    for (std::size_t clip = 2; clip < after.size(); ++clip) {
        EXPECT_EQ(after[clip].name, "") << "clip " << clip;
    }
    EXPECT_EQ(State(2).activeClipId, 0);
    EXPECT_EQ(panel->Read<std::uint16_t>(Channel(2, Kw::LoadClip)), 0);
}

// A goto ends a recording as a stop does (a panel's goto, a memory recall, the transition's scrub), and the
// panels then hear the clip's final length.
TEST_F(RamRecorderTest, ARecordingEndedByAGotoReportsTheClipsLength)
{
    panel->Set(Channel(1, VtrKeyword::Tmc), std::uint8_t{17});
    RunFields(20);
    ASSERT_EQ(State(1).vtrCtl.tmcState, 9);
    panel->Forget();
    panel->Set(Channel(1, VtrKeyword::Goto), GotoTarget::Timecode, TBinaryTime(0, 0, 0, 2).ToBcd());
    RunFields(6);

    // Keyword 10 answers one clip with its remark, its length in the last two bytes.
    std::uint16_t reported = 0;
    for (const test::Message& message : panel->Heard(Common(CommonKw::ClipInfo))) {
        const Bytes& value = message.value;
        if (value.size() >= 4 && value[0] == 1 && value[1] == 0) {
            reported = static_cast<std::uint16_t>(value[value.size() - 2] | value[value.size() - 1] << 8);
        }
    }
    EXPECT_GE(reported, 9) << "the clip's length goes out when the goto has ended the recording";
    EXPECT_NE(State(1).vtrCtl.tmcState, 9);
}

// The length of the clip that the panels last heard in a keyword 10 answer, -1 when none named it.
int HeardClipLength(test::TestPanel& panel, int clip)
{
    int reported = -1;
    for (const test::Message& message : panel.Heard(Common(CommonKw::ClipInfo))) {
        const Bytes& value = message.value;
        if (value.size() >= 4 && (value[0] | value[1] << 8) == clip) {
            reported = value[value.size() - 2] | value[value.size() - 1] << 8;
        }
    }
    return reported;
}

// Whatever transport command ends a recording, the panels hear the clip's final length, and a recording
// into a clip that the recorder already holds is reported as one into a new clip is.
TEST_F(RamRecorderTest, ARecordingEndedByAnyTransportCommandReportsTheClipsLength)
{
    struct Case
    {
        const char* name;
        bool into;
        std::uint8_t end;
    };
    for (const Case c : {Case{"new clip, stop", false, 0}, Case{"new clip, play", false, 1},
                         Case{"new clip, pause", false, 10}, Case{"new clip, step", false, 14},
                         Case{"into a clip, stop", true, 0}, Case{"into a clip, play", true, 1}}) {
        SCOPED_TRACE(c.name);
        if (c.into) {
            panel->Set(Channel(1, VtrKeyword::Tmc), std::uint8_t{17});
            RunFields(12);
            panel->Set(Channel(1, VtrKeyword::Tmc), std::uint8_t{0});
            RunFields(4);
            const std::uint16_t made = State(1).activeClipId;
            ASSERT_GT(Clips()[made].frames, 0);
            // A second of recording, so that the end command meets it still running.
            panel->Set(Channel(1, Kw::RecordLen), Bytes{0, 0, 1, 0});
            RunFields(2);
            panel->Forget();
            panel->Set(Channel(1, Kw::RecordClip), test::U16(made));
        } else {
            panel->Forget();
            panel->Set(Channel(1, VtrKeyword::Tmc), std::uint8_t{17});
        }
        RunFields(20);
        ASSERT_EQ(State(1).vtrCtl.tmcState, 9);
        const int clip = State(1).activeClipId;
        panel->Forget();
        panel->Set(Channel(1, VtrKeyword::Tmc), c.end);
        RunFields(6);
        ASSERT_NE(State(1).vtrCtl.tmcState, 9);
        const int frames = Clips()[static_cast<std::size_t>(clip)].frames;
        EXPECT_GE(frames, 6);
        EXPECT_EQ(HeardClipLength(*panel, clip), frames) << "clip " << clip;
    }
}

// A clip deleted while a channel records it: the recording stops first and the clip is then freed, so the
// memory is not filled in the clip's name, the clip is not listed again unnamed, and the next recording
// makes a clip as any other does.
TEST_F(RamRecorderTest, AClipDeletedWhileItIsRecordedStopsTheRecording)
{
    panel->Set(Channel(1, VtrKeyword::Tmc), std::uint8_t{17});
    RunFields(20);
    ASSERT_EQ(State(1).vtrCtl.tmcState, 9);
    const std::uint16_t clip = State(1).activeClipId;
    ASSERT_EQ(clip, 1);
    panel->Set(Common(CommonKw::ClipDelete), std::uint16_t{clip});
    RunFields(200);
    EXPECT_NE(State(1).vtrCtl.tmcState, 9) << "the recording ends with its clip";
    EXPECT_EQ(State(1).activeClipId, 0);
    std::vector<Entry> clips = Clips();
    ASSERT_EQ(clips.size(), 251u);
    for (std::size_t number = 1; number < clips.size(); ++number) {
        EXPECT_EQ(clips[number].name, "") << "clip " << number;
        EXPECT_EQ(clips[number].frames, 0) << "clip " << number;
    }

    panel->Set(Channel(1, VtrKeyword::Tmc), std::uint8_t{17});
    RunFields(20);
    ASSERT_EQ(State(1).vtrCtl.tmcState, 9);
    panel->Set(Channel(1, VtrKeyword::Tmc), std::uint8_t{0});
    RunFields(4);
    clips = Clips();
    const std::uint16_t made = State(1).activeClipId;
    ASSERT_TRUE(IsRamRecClip(made));
    EXPECT_EQ(clips[made].name, "ramChan1Clip" + std::to_string(made));
    EXPECT_GE(clips[made].frames, 9) << "the next recording is kept";
}

// A goto to a time that is no time is not taken: the channel keeps its target and its position, as a mark
// that is no time is not taken.
TEST_F(RamRecorderTest, AGotoToATimeThatIsNoTimeKeepsTheOldTarget)
{
    panel->Set(Channel(1, VtrKeyword::Tmc), std::uint8_t{17});
    RunFields(20);
    panel->Set(Channel(1, VtrKeyword::Tmc), std::uint8_t{0});
    RunFields(4);
    const Bytes target{0, 0, 0, 4};
    panel->Set(Channel(1, VtrKeyword::Goto), GotoTarget::Timecode, target);
    RunFields(4);
    const Bytes cued = panel->Read<Bytes>(Channel(1, VtrKeyword::Goto));
    ASSERT_EQ(Bytes(cued.begin() + 1, cued.end()), target);
    const std::uint32_t position = CommandArea(1).position;
    for (const Bytes& bad : {Bytes{0xff, 0xff, 0xff, 0xff}, Bytes{0x24, 0, 0, 0}, Bytes{0, 0x60, 0, 0},
                             Bytes{0, 0, 0x60, 0}, Bytes{0, 0, 0, 0x30}}) {
        SCOPED_TRACE(testing::PrintToString(bad));
        panel->Set(Channel(1, VtrKeyword::Goto), GotoTarget::Timecode, bad);
        RunFields(4);
        const Bytes kept = panel->Read<Bytes>(Channel(1, VtrKeyword::Goto));
        EXPECT_EQ(Bytes(kept.begin() + 1, kept.end()), target);
        EXPECT_EQ(CommandArea(1).position, position);
    }
}

// The free time of the memory, of the store and of each channel, is a timecode of the frame's standard: on
// a new 625-line frame 25 frames to the second, on a 525-line one 30.
TEST_F(RamRecorderTest, TheFreeTimeIsATimecodeOfTheFramesStandard)
{
    // The room in frames, from the store's answer; each answer's frames lie within the standard's second.
    const auto check = [&](int framesPerSecond) -> int {
        const auto digits = [](std::uint8_t byte, std::uint8_t tens) {
            return (byte >> 4 & tens) * 10 + (byte & 0xF);
        };
        // The store answers every panel.
        panel->Forget();
        panel->Send(test::ArgClass::Read, Common(CommonKw::FreeMemory));
        RunFields(2);
        const std::vector<test::Message> heard = panel->Heard(Common(CommonKw::FreeMemory));
        const Bytes store = heard.empty() ? Bytes{} : heard.back().value;
        const Bytes channel = panel->Read<Bytes>(Channel(1, Kw::FreeNumOfFields));
        for (const Bytes& time : {store, channel}) {
            if (time.size() != 4) {
                ADD_FAILURE() << "a free time of four bytes";
                return -1;
            }
            EXPECT_LT(digits(time[3], 3), framesPerSecond) << testing::PrintToString(time);
            EXPECT_GT(digits(time[2], 7) + digits(time[3], 3), 0) << "the empty memory has room";
        }
        const int seconds = digits(store[2], 7) + 60 * digits(store[1], 7) + 3600 * digits(store[0], 3);
        return seconds * framesPerSecond + digits(store[3], 3);
    };
    ASSERT_EQ(TBinaryTime::FieldsPerSecond(), 50);
    const int frames625 = check(25);
    os::sim::Main().SetReference(os::sim::Reference::Lines525);
    panel->Set({kEnvironmentObject, EnvironmentKeyword::Standard}, test::U16(0));
    RunSeconds(2);
    ASSERT_EQ(TBinaryTime::FieldsPerSecond(), 60);
    EXPECT_EQ(check(30), frames625) << "the same room, told in the other standard";
}

// A step of the clip selection goes on from the clip that is loaded, to a clip that the recorder holds.
TEST_F(RamRecorderTest, AStepOfTheLoadedClipGoesOnFromTheClipThatStands)
{
    for (int clip = 1; clip <= 2; ++clip) {
        panel->Set(Channel(1, VtrKeyword::Tmc), std::uint8_t{17});
        RunFields(12);
        panel->Set(Channel(1, VtrKeyword::Tmc), std::uint8_t{0});
        RunFields(4);
    }
    panel->Set(Channel(1, Kw::LoadClip), test::U16(1));
    RunFields(2);
    ASSERT_EQ(State(1).activeClipId, 1);
    panel->Increment(Channel(1, Kw::LoadClip), test::U16(1));
    RunFields(2);
    EXPECT_EQ(State(1).activeClipId, 2);
    panel->Increment(Channel(1, Kw::LoadClip), test::U16(1));
    RunFields(2);
    EXPECT_EQ(State(1).activeClipId, 2) << "clip 3 is not there";
}

// A clip store cues a recording that has ended to its first field, so that play shows it from the start.
TEST_F(RamRecorderTest, AFinishedRecordingPlaysFromItsStart)
{
    panel->Set(Channel(1, VtrKeyword::Tmc), std::uint8_t{17});
    RunFields(20);
    panel->Set(Channel(1, VtrKeyword::Tmc), std::uint8_t{0});
    RunFields(4);
    EXPECT_EQ(os::sim::Main().Recorder().Position(0), 0u) << "the new clip stands at its first field";

    panel->Set(Channel(1, VtrKeyword::Tmc), std::uint8_t{1});
    RunFields(6);
    EXPECT_EQ(State(1).vtrCtl.tmcState, 1) << "the play runs, with no load of the clip first";
    EXPECT_GE(os::sim::Main().Recorder().Position(0), 4u);
}

// Numbers past the end of the still or clip table are refused. Limited to the table they would rename,
// annotate, delete or record over still 99 and clip 250.
TEST_F(RamRecorderTest, NumbersBeyondTheTablesChangeNothing)
{
    panel->Set(Channel(1, Kw::RecordStill), test::U16(99));
    RunFields(10);
    Locked([] {
        _TRamRecCommonMeta& meta = *FindObject<CRamRecCommon>({kRamRecCd, kRamRecCommonCo})->GetMetaData();
        meta.clips[250].SetName("Last");
        meta.clipLength[250] = 5;
    });
    ASSERT_EQ(Stills()[99].name, "ramStill99");

    panel->Set(Common(CommonKw::RenameStill), test::U16(500), "Renamed");
    panel->Set(Common(CommonKw::RenameClip), test::U16(300), "Renamed");
    panel->Set(Common(CommonKw::SetRemarkStill), test::U16(500), "Remark");
    panel->Set(Common(CommonKw::SetRemarkClip), test::U16(300), "Remark");
    panel->Set(Common(CommonKw::ClipDelete), test::U16(300));
    panel->Set(Channel(1, Kw::StillDelete), test::U16(1000));
    panel->Set(Channel(2, Kw::RecordStill), test::U16(500));
    panel->Set(Channel(3, Kw::RecordClip), test::U16(300));
    std::array<char, kRamRecNameSize> name{'O', 'v', 'e', 'r'};
    panel->Set(Common(CommonKw::PixTransferWriteStill), name, test::U16(500));
    RunFields(10);

    EXPECT_EQ(Stills()[99].name, "ramStill99");
    const std::vector<Entry> clips = Clips();
    ASSERT_EQ(clips.size(), 251u);
    EXPECT_EQ(clips[250].name, "Last");
    EXPECT_EQ(clips[250].frames, 5);
    Locked([] {
        const _TRamRecCommonMeta& meta =
            *FindObject<CRamRecCommon>({kRamRecCd, kRamRecCommonCo})->GetMetaData();
        EXPECT_EQ(meta.stills[99].Remark(), "") << "no remark on still 99";
        EXPECT_EQ(meta.clips[250].Remark(), "") << "nor on clip 250";
    });
    EXPECT_NE(State(2).activeClipId, kRamRecStillClip) << "channel 2 recorded no still";
    EXPECT_NE(State(3).activeClipId, 250) << "channel 3 records nothing into clip 250";
    const Bytes selection = panel->Read<Bytes>(Common(CommonKw::PixTransferWriteStill));
    ASSERT_GE(selection.size(), 34u);
    EXPECT_EQ(selection[32] | selection[33] << 8, 0xFFFF) << "the write selection is refused";
}

// A step of the store's numbers goes on from the number that the keyword holds (a panel browses the
// catalogue with +1 and -1); a set of the read still is limited to the table, and its step wraps.
TEST_F(RamRecorderTest, StepsOfTheStoresNumbersGoOnFromTheNumberThatStands)
{
    const auto first = [&](CommonKw keyword) {
        const Bytes value = panel->Read<Bytes>(Common(keyword));
        return value.size() >= 2 ? value[0] | value[1] << 8 : -1;
    };
    const auto minusOne = test::U16(0xFFFF);
    struct Case
    {
        CommonKw keyword;
        std::uint16_t set;
        std::uint16_t step;
        int expected;
    };
    for (const Case& c : {Case{CommonKw::ClipInfo, 1, 1, 2}, Case{CommonKw::ClipInfo, 7, 0xFFFF, 6},
                          Case{CommonKw::StillInfo, 5, 1, 6}, Case{CommonKw::SetRemarkStill, 3, 1, 4},
                          Case{CommonKw::SetRemarkClip, 9, 0xFFFF, 8}}) {
        SCOPED_TRACE(static_cast<int>(c.keyword));
        const bool remark = c.keyword == CommonKw::SetRemarkStill || c.keyword == CommonKw::SetRemarkClip;
        if (remark) {
            panel->Set(Common(c.keyword), test::U16(c.set), std::uint8_t{0});
            panel->Increment(Common(c.keyword), test::U16(c.step), std::uint8_t{0});
        } else {
            panel->Set(Common(c.keyword), test::U16(c.set));
            panel->Increment(Common(c.keyword), test::U16(c.step));
        }
        // A clip's remark answers only for a clip that is there; the clip info number follows it.
        EXPECT_EQ(first(c.keyword == CommonKw::SetRemarkClip ? CommonKw::ClipInfo : c.keyword), c.expected);
    }

    panel->Set(Common(CommonKw::PixTransferReadStill), test::U16(105), std::uint8_t{1});
    EXPECT_EQ(first(CommonKw::PixTransferReadStill), 99) << "a set is limited to the last still";
    panel->Increment(Common(CommonKw::PixTransferReadStill), test::U16(1), std::uint8_t{1});
    EXPECT_EQ(first(CommonKw::PixTransferReadStill), 0) << "a step wraps";
    panel->Increment(Common(CommonKw::PixTransferReadStill), minusOne, std::uint8_t{1});
    EXPECT_EQ(first(CommonKw::PixTransferReadStill), 99);

    panel->Set(Common(CommonKw::MoveImage), test::U16(3), test::U16(40), std::uint8_t{1});
    panel->Increment(Common(CommonKw::MoveImage), test::U16(1), test::U16(2), std::uint8_t{0});
    EXPECT_EQ(panel->Read<Bytes>(Common(CommonKw::MoveImage)), (Bytes{4, 0, 42, 0, 0}));

    panel->Set(Common(CommonKw::JoinSplitKey), std::uint8_t{1}, test::U16(7), test::U16(8), std::uint8_t{0});
    EXPECT_EQ(panel->Feedback<Bytes>(Common(CommonKw::JoinSplitKey)), (Bytes{0xFF, 7, 0, 8, 0, 0}))
        << "the other panels hear of a join or split";
}

// A rename answers the number it names, then the name as a length byte and its characters.
TEST_F(RamRecorderTest, RenamesAnswerTheNumberAndTheName)
{
    panel->Set(Channel(1, Kw::RecordStill), test::U16(4));
    RunFields(10);
    Locked([] {
        _TRamRecCommonMeta& meta = *FindObject<CRamRecCommon>({kRamRecCd, kRamRecCommonCo})->GetMetaData();
        meta.clips[250].SetName("Last");
        meta.clipLength[250] = 5;
    });
    panel->Set(Common(CommonKw::RenameClip), test::U16(250), "Final");
    panel->Set(Common(CommonKw::RenameStill), test::U16(4), "Opener");
    EXPECT_EQ(panel->Read<Bytes>(Common(CommonKw::RenameClip)), (Bytes{250, 0, 5, 'F', 'i', 'n', 'a', 'l'}));
    EXPECT_EQ(panel->Read<Bytes>(Common(CommonKw::RenameStill)),
              (Bytes{4, 0, 6, 'O', 'p', 'e', 'n', 'e', 'r'}));
}

// "__k" marks a key: a fill renamed to carry it would turn into a key at the next rebuild of the relations.
TEST_F(RamRecorderTest, AStillIsNotRenamedLikeAKey)
{
    panel->Set(Channel(1, Kw::RecordStill), test::U16(4));
    RunFields(10);
    panel->Set(Common(CommonKw::RenameStill), test::U16(4), "Logo__k");
    RunFields(2);
    EXPECT_EQ(Stills()[4].name, "ramStill4");
    Locked([] {
        CRamRecCommon& store = *FindObject<CRamRecCommon>({kRamRecCd, kRamRecCommonCo});
        store.GetDriver()->ReconstructRelationTabel();
        EXPECT_EQ(store.GetMetaData()->stills[4].isKey, 0) << "still 4 stays a fill";
    });
}

// A key pairs with the fill that it is named after, also where another fill's name lies inside its name.
TEST_F(RamRecorderTest, RebuiltRelationsPairEachKeyWithTheFillItIsNamedAfter)
{
    const std::string longFill(31, 'L');
    Locked([&] {
        CRamRecCommon& store = *FindObject<CRamRecCommon>({kRamRecCd, kRamRecCommonCo});
        _TRamRecCommonMeta& meta = *store.GetMetaData();
        const auto still = [&](std::uint16_t slot, const std::string& name, std::uint16_t number) {
            meta.stills[slot].SetName(name);
            meta.stills[slot].virtualStill = number;
        };
        still(1, "A", 1);
        still(2, "AB__k", 0);
        still(3, "AB", 3);
        still(4, "A__k", 0);
        still(5, longFill, 5);
        still(6, longFill.substr(0, 28) + "__K", 0);
        store.GetDriver()->ReconstructRelationTabel();
        struct Case
        {
            std::uint16_t still;
            std::uint16_t fill;
            std::uint16_t key;
        };
        for (const Case c : {Case{1, 1, 4}, Case{3, 3, 2}, Case{5, 5, 6}}) {
            EXPECT_EQ(store.GetRelatedHWStill(c.still), c.fill) << "still " << c.still;
            EXPECT_EQ(store.GetKeyHWStill(c.still), c.key) << "still " << c.still;
            EXPECT_EQ(meta.stills[c.key].relation, c.fill) << "still " << c.still;
        }
    });
}

// A move keeps its source and destination; a join or split keeps its two images, and only the message that
// carries the join or split answers it (a read answers ff).
TEST_F(RamRecorderTest, MoveAndJoinRequestsKeepAndAnswerTheirImages)
{
    panel->Set(Common(CommonKw::MoveImage), test::U16(3), test::U16(40), 1);
    EXPECT_EQ(panel->Read<Bytes>(Common(CommonKw::MoveImage)), (Bytes{3, 0, 40, 0, 0}));
    panel->Set(Common(CommonKw::JoinSplitKey), 1, test::U16(7), test::U16(300), 0);
    EXPECT_EQ(panel->Read<Bytes>(Common(CommonKw::JoinSplitKey)), (Bytes{0xFF, 7, 0, 0x2C, 1, 0}));
    EXPECT_EQ(panel->Read<Bytes>(Common(CommonKw::MoveImage)), (Bytes{7, 0, 0x2C, 1, 0}))
        << "the same two words";
}

// A recording gives its still number a slot at once, and names the slot only when the recorder confirms it:
// until then no other still number gets that slot.
TEST_F(RamRecorderTest, ASlotGivenToARecordingIsNotGivenTwice)
{
    Locked([] {
        CRamRecCommon& store = *FindObject<CRamRecCommon>({kRamRecCd, kRamRecCommonCo});
        store.GetMetaData()->stills[5].SetName("Taken");
        const std::uint16_t slot = store.GetHWStill(5);
        EXPECT_EQ(slot, 0) << "slot 5 holds a picture: the first free one";
        store.SetHWStill(5, slot);
        EXPECT_EQ(store.GetHWStill(0), 1) << "slot 0 waits for still 5's picture";
        EXPECT_EQ(store.GetHWStill(5), 0);
        store.SetHWStill(6, 1);
        std::uint16_t key = 0;
        EXPECT_TRUE(store.SearchForFreeStill(0, key));
        EXPECT_EQ(key, 2) << "nor does a key slot go to one that a recording waits for";
    });
}

TEST_F(RamRecorderTest, InKeyModeOneAStillRecordsItsKeyOnTheSecondChannel)
{
    panel->Set(Common(CommonKw::SetVideoKeyMode1), std::uint8_t{1});
    panel->Set(Channel(1, Kw::RecordStill), std::uint16_t{3});
    RunFields(12);

    const std::vector<Entry> stills = Stills();
    ASSERT_EQ(stills.size(), 100u);
    EXPECT_EQ(stills[3].name, "ramStill3");
    EXPECT_EQ(stills[1].name, "ramStill3__k") << "the first free slot but 0 holds the key";
    EXPECT_EQ(State(2).activeClipId, kRamRecStillClip);
    EXPECT_EQ(State(2).activeStillId, 3);
}

// A still that the store refuses (no picture to load, no slot to record into) leaves the still that stands,
// and every answer, the direct one as well as the feedback, names that one.
TEST_F(RamRecorderTest, ARefusedStillAnswersTheStillThatStands)
{
    panel->Set(Channel(1, Kw::RecordStill), test::U16(5));
    RunFields(10);
    ASSERT_EQ(State(1).activeStillId, 5);
    struct Case
    {
        const char* what;
        Kw keyword;
        std::uint16_t still;
    };
    for (const Case& c : {Case{"an empty still to load", Kw::LoadStill, 7},
                          Case{"a still to record with every slot in use", Kw::RecordStill, 50}}) {
        SCOPED_TRACE(c.what);
        if (c.keyword == Kw::RecordStill) {
            Locked([] {
                _TRamRecCommonMeta& meta =
                    *FindObject<CRamRecCommon>({kRamRecCd, kRamRecCommonCo})->GetMetaData();
                for (TRamRecStillRecord& still : meta.stills) {
                    if (!still.IsUsed()) {
                        still.SetName("Full");
                    }
                }
            });
        }
        panel->Forget();
        SetWithAnswer(1, c.keyword, test::Pack(test::U16(c.still)));
        RunFields(3);
        const std::vector<test::Message> heard = panel->Heard(Channel(1, c.keyword));
        ASSERT_FALSE(heard.empty());
        for (const test::Message& message : heard) {
            EXPECT_EQ(message.As<std::uint16_t>(), 5);
        }
        EXPECT_EQ(State(1).activeStillId, 5);
        EXPECT_EQ(State(1).activeClipId, kRamRecStillClip);
    }
}

// The key channel of a pair holds off tape motion while the store records a still into it, and no longer:
// when the recorder never takes the still, the channel takes commands again after a second. Meanwhile a
// command is answered with the state that stands.
TEST_F(RamRecorderTest, AStillThatTheRecorderNeverTakesHoldsTheTransportOnlyAWhile)
{
    constexpr auto kPlay = static_cast<std::uint32_t>(RamRecCommand::Play);
    panel->Set(Common(CommonKw::SetVideoKeyMode1), std::uint8_t{1});
    RunFields(2);
    Locked([] {
        TLogRamRecOutQSD::Channel& area = CommandArea(2);
        const std::uint32_t counter = area.TMCCounter;
        FindObject<CRamRecChannel>({kRamRecCd, kRamRecFirstChannelCo + 1})->RecordStill(3);
        area.TMCCounter = counter;  // the recorder never sees the still's commands
    });
    panel->Forget();
    SetWithAnswer(2, VtrKeyword::Tmc, Bytes{1});
    RunFields(2);
    const std::vector<test::Message> heard = panel->Heard(Channel(2, VtrKeyword::Tmc));
    ASSERT_FALSE(heard.empty()) << "the command is answered";
    EXPECT_EQ(heard.front().As<std::uint8_t>(), State(2).vtrCtl.tmcState);
    EXPECT_NE(CommandArea(2).TMC, kPlay) << "and held off";

    RunSeconds(2);
    panel->Set(Channel(2, VtrKeyword::Tmc), std::uint8_t{1});
    RunFields(2);
    EXPECT_EQ(CommandArea(2).TMC, kPlay) << "the transport takes commands again";
}

TEST_F(RamRecorderTest, DeletingAStillEmptiesItsSlot)
{
    panel->Set(Channel(1, Kw::RecordStill), std::uint16_t{2});
    RunFields(10);
    panel->Set(Channel(1, Kw::StillDelete), std::uint16_t{2});
    RunFields(4);
    EXPECT_EQ(Stills()[2].name, "");
    EXPECT_EQ(panel->Read<std::uint16_t>(Channel(1, Kw::StillDelete)), 2);
}

// A channel that shows a still that is deleted shows it no longer, as with a deleted clip; a channel that
// shows another still keeps it.
TEST_F(RamRecorderTest, AChannelLetsGoOfAStillThatIsDeleted)
{
    panel->Set(Channel(1, Kw::RecordStill), std::uint16_t{2});
    RunFields(10);
    panel->Set(Channel(3, Kw::RecordStill), std::uint16_t{4});
    RunFields(10);
    panel->Set(Channel(2, Kw::LoadStill), std::uint16_t{2});
    RunFields(2);
    ASSERT_EQ(State(2).activeClipId, kRamRecStillClip);
    panel->Forget();
    panel->Set(Channel(1, Kw::StillDelete), std::uint16_t{2});
    RunFields(4);
    for (const int channel : {1, 2}) {
        SCOPED_TRACE(channel);
        EXPECT_NE(State(channel).activeClipId, kRamRecStillClip) << "the channel is out of still mode";
        EXPECT_EQ(CommandArea(channel).clipId, State(channel).activeClipId) << "and so is the recorder";
        const std::optional<test::Message> heard = panel->Await(Channel(channel, Kw::LoadClip), 4);
        ASSERT_TRUE(heard.has_value()) << "the panels hear of it";
        EXPECT_EQ(heard->As<std::uint16_t>(), State(channel).activeClipId);
    }
    EXPECT_EQ(State(3).activeClipId, kRamRecStillClip);
    EXPECT_EQ(State(3).activeStillId, 4);
}

// A still deleted before the recorder has confirmed its recording stays deleted: the confirmation names no
// slot that no still number points at.
TEST_F(RamRecorderTest, AStillDeletedWhileItIsRecordedStaysDeleted)
{
    panel->SendRun({{test::ArgClass::Absolute, Channel(1, Kw::RecordStill), test::Pack(test::U16(5))},
                    {test::ArgClass::Absolute, Channel(1, Kw::StillDelete), test::Pack(test::U16(5))}});
    RunFields(10);
    for (const Entry& still : Stills()) {
        EXPECT_EQ(still.name, "") << "slot " << still.number;
    }
    Locked([] {
        const CRamRecCommon& store = *FindObject<CRamRecCommon>({kRamRecCd, kRamRecCommonCo});
        EXPECT_EQ(store.GetRelatedHWStill(5), kRamRecNone);
        EXPECT_EQ(store.GetHWStill(5), 5) << "the slot is free again";
    });
}

// A memory that gives channel 1 its clip back while a still is being recorded changes nothing of that clip,
// whether the recorder has taken the record (it records the still, and the still is named) or has not (it
// records nothing, and the still number, which never had a picture, has no slot again, as the panels hear).
TEST_F(RamRecorderTest, AClipThatARecallLoadsDuringAStillRecordIsLeftAsItWas)
{
    panel->Set(Channel(1, VtrKeyword::Tmc), std::uint8_t{17});
    RunFields(12);
    panel->Set(Channel(1, VtrKeyword::Tmc), std::uint8_t{0});
    RunFields(4);
    panel->Set(Channel(1, Kw::LoadClip), std::uint16_t{1});
    RunFields(2);
    CRamRecChannel* channel = nullptr;
    std::vector<std::uint8_t> stored(sizeof(TRamRecChannelOperational));
    // When the clip was recorded, to the second.
    const auto clipDate = [] {
        std::vector<std::uint8_t> date;
        Locked([&] {
            const ByteSpan bytes =
                FindObject<CRamRecCommon>({kRamRecCd, kRamRecCommonCo})->GetMetaData()->clips[1].Date();
            date.assign(bytes.begin(), bytes.end());
        });
        return date;
    };
    Locked([&] {
        channel = FindObject<CRamRecChannel>({kRamRecCd, kRamRecFirstChannelCo});
        stored.resize(static_cast<std::size_t>(channel->SaveExtra(CVideoObject::Block(stored))));
    });
    ASSERT_EQ(stored.size(), sizeof(TRamRecChannelOperational));
    const std::vector<std::uint8_t> dateBefore = clipDate();
    const std::uint16_t framesBefore = Clips()[1].frames;
    RunSeconds(2);  // a clip dated again shows another time

    // What a memory recall does with the channel's state image.
    const auto recallClip = [&] {
        channel->RecallExtraFrom(ByteSpan(stored), 0, {kRamRecCd, kRamRecFirstChannelCo});
        channel->DriveState();
    };
    const Bytes still{5, 0};
    struct Case
    {
        const char* when;
        int fieldsBetween;
        const char* name;
        std::uint16_t slot;
    };
    for (const Case& c :
         {Case{"in the field of the record", 0, "", kRamRecNone}, Case{"a field later", 1, "ramStill5", 5}}) {
        SCOPED_TRACE(c.when);
        panel->Forget();
        if (c.fieldsBetween == 0) {
            Locked([&] {
                CVideoObjectMsg msg;
                msg.tCdCo = {kRamRecCd, kRamRecFirstChannelCo};
                msg.keyword = static_cast<std::uint8_t>(Kw::RecordStill);
                msg.argumentClass = AC_ABSOLUTE;
                msg.data = ByteSpan(still);
                msg.bfd.actuate = true;
                msg.bfd.drive = true;
                channel->ParseMessage(msg);
                recallClip();
            });
        } else {
            SetWithAnswer(1, Kw::RecordStill, still);
            RunFields(c.fieldsBetween);
            Locked(recallClip);
        }
        RunFields(10);
        EXPECT_EQ(State(1).activeClipId, 1) << "the channel holds the recalled clip";
        EXPECT_EQ(Stills()[5].name, c.name);
        Locked([&] {
            EXPECT_EQ(FindObject<CRamRecCommon>({kRamRecCd, kRamRecCommonCo})->GetRelatedHWStill(5), c.slot);
        });
        EXPECT_FALSE(panel->Heard(Common(CommonKw::RelatedStillTable)).empty())
            << "the panels hear of the still";
        EXPECT_EQ(clipDate(), dateBefore) << "the clip is not dated again";
        EXPECT_EQ(Clips()[1].frames, framesBefore);
        panel->Set(Channel(1, Kw::StillDelete), test::U16(5));
        RunFields(4);
    }
}

// In key mode 1 a still is its fill with its key beside it, and only the fill makes it a still: a load or a
// delete goes by the fill's slot. When a memory recall displaces the fill's record, the still is not made and
// its key goes with it, whether the key was recorded before the fill's loss was seen or comes after; when
// only the key's record is displaced, the fill stands as a still without a key. No slot stays claimed
// without a picture.
TEST_F(RamRecorderTest, APairWhoseRecordIsDisplacedKeepsOnlyAStillWithItsFill)
{
    panel->Set(Common(CommonKw::SetVideoKeyMode1), std::uint8_t{1});
    RunFields(2);
    const Bytes fillImage = StateImage(1);
    const Bytes keyImage = StateImage(2);
    constexpr std::uint16_t kStill = 3;
    constexpr std::uint16_t kKeySlot = 1;  // the first free slot but 0
    const auto store = [] { return FindObject<CRamRecCommon>({kRamRecCd, kRamRecCommonCo}); };
    struct Case
    {
        const char* what;
        std::vector<std::pair<int, Bytes>> recalls;
        bool keyFirst;  // the key is recorded before the fill's loss is seen
        std::uint16_t fill;
        const char* fillName;
    };
    for (const Case& c : {Case{"the fill's record", {{1, fillImage}}, false, kRamRecNone, ""},
                          Case{"both records", {{1, fillImage}, {2, keyImage}}, false, kRamRecNone, ""},
                          Case{"the fill's record, the key recorded first", {}, true, kRamRecNone, ""},
                          Case{"the key's record", {{2, keyImage}}, false, kStill, "ramStill3"}}) {
        SCOPED_TRACE(c.what);
        panel->Forget();
        RecordStillDisplaced(kStill, c.recalls);
        RunFields(12);
        if (c.keyFirst) {
            // Both pictures came; the fill's record is then seen as never taken.
            panel->Forget();
            Locked([&] {
                ASSERT_TRUE(store()->GetMetaData()->stills[kKeySlot].IsUsed());
                store()->GetMetaData()->stills[kStill].Clear();
                store()->ForgetUnrecordedStill(kStill);
            });
            RunFields(4);
        }
        Locked([&] {
            EXPECT_EQ(store()->GetRelatedHWStill(kStill), c.fill);
            EXPECT_EQ(store()->GetKeyHWStill(kStill), kRamRecNone);
            const TRamRecStillRecord& key = store()->GetMetaData()->stills[kKeySlot];
            EXPECT_EQ(key.isKey, 0) << "the key's slot is free";
            EXPECT_EQ(key.virtualStill.Get(), kRamRecNone);
            EXPECT_EQ(store()->GetMetaData()->stills[kStill].relation.Get(), kRamRecNone);
        });
        const std::vector<Entry> stills = Stills();
        ASSERT_EQ(stills.size(), 100u);
        EXPECT_EQ(stills[kStill].name, c.fillName);
        EXPECT_EQ(stills[kKeySlot].name, "");
        EXPECT_FALSE(panel->Heard(Common(CommonKw::RelatedStillTable)).empty()) << "the panels hear of it";
        panel->Set(Channel(1, Kw::StillDelete), test::U16(kStill));
        RunFields(4);
        Locked([&] { EXPECT_EQ(store()->GetRelatedHWStill(kStill), kRamRecNone); });
    }
}

// A still recorded with its key when no still is free for the key records its fill alone, and the panel that
// asked hears that the key has no place; the log says it too.
TEST_F(RamRecorderTest, AStillWhoseKeyFindsNoFreeStillIsHeardByThePanelThatAsked)
{
    panel->Set(Common(CommonKw::SetVideoKeyMode1), std::uint8_t{1});
    RunFields(2);
    constexpr std::uint16_t kStill = 3;
    const auto store = [] { return FindObject<CRamRecCommon>({kRamRecCd, kRamRecCommonCo}); };
    Locked([&] {
        for (std::uint16_t slot = 1; slot < kRamRecStillSlots; ++slot) {
            if (slot != kStill) {
                store()->GetMetaData()->stills[slot].SetName("taken");
            }
        }
    });
    panel->Forget();
    panel->Set(Channel(1, Kw::RecordStill), test::U16(kStill));
    RunFields(12);
    std::string dialog;
    for (const test::Message& message : panel->Heard({kWarningTarget, WarningKeyword::WarningDialog})) {
        dialog.assign(message.value.begin(), message.value.end());
    }
    EXPECT_THAT(dialog,
                testing::HasSubstr("Still 3 was recorded without its key: no still is free for the key"));
    ExpectError("still 3 recorded without its key");
    Locked([&] { EXPECT_EQ(store()->GetKeyHWStill(kStill), kRamRecNone); });
}

// The single-still answer names the slot that a record changed: the still recorded, though a memory recall
// loaded the channel with another still before the recorder confirmed it, or the slot that a displaced record
// leaves empty.
TEST_F(RamRecorderTest, TheStillAnswerNamesTheStillThatTheRecordChanged)
{
    panel->Set(Channel(1, Kw::RecordStill), test::U16(2));
    RunFields(10);
    const Bytes showingStill2 = StateImage(1);
    ASSERT_EQ(State(1).activeStillId, 2);
    struct Case
    {
        const char* when;
        int fieldsBetween;
        const char* name;
    };
    for (const Case& c : {Case{"in the field of the record", 0, ""}, Case{"a field later", 1, "ramStill5"}}) {
        SCOPED_TRACE(c.when);
        if (c.fieldsBetween == 0) {
            RecordStillDisplaced(5, {{1, showingStill2}});
        } else {
            panel->Set(Channel(1, Kw::RecordStill), test::U16(5));
            RunFields(c.fieldsBetween);
            Locked([&] { Recall(1, showingStill2); });
        }
        RunFields(10);
        ASSERT_EQ(State(1).activeStillId, 2) << "the channel shows the recalled still";
        const Bytes answer = panel->Read<Bytes>(Common(CommonKw::StillInfo));
        ASSERT_GE(answer.size(), 2u + 32u);
        EXPECT_EQ(answer[0] | answer[1] << 8, 5);
        EXPECT_EQ(Decode(answer, 0, false).name, c.name);
        panel->Set(Channel(1, Kw::StillDelete), test::U16(5));
        RunFields(4);
    }
}

// A clip recording that a memory recall meets, loading another clip on the channel, reports the clip that was
// recorded: the clip answer names it, and a new clip that got no frame (the memory was full) is not made,
// while the recalled clip stands on the channel as it was.
TEST_F(RamRecorderTest, ARecallDuringAClipRecordingLeavesTheRecordedClipReported)
{
    const auto recordNewClip = [&](int channel, int fields) {
        panel->Set(Channel(channel, VtrKeyword::Tmc), std::uint8_t{17});
        RunFields(fields);
        panel->Set(Channel(channel, VtrKeyword::Tmc), std::uint8_t{0});
        RunFields(4);
    };
    const auto clipInfo = [&] {
        const Bytes answer = panel->Read<Bytes>(Common(CommonKw::ClipInfo));
        return answer.size() >= 2 ? answer[0] | answer[1] << 8 : -1;
    };
    recordNewClip(1, 12);
    recordNewClip(1, 12);
    ASSERT_EQ(State(1).activeClipId, 2);
    panel->Set(Channel(1, Kw::LoadClip), std::uint16_t{1});
    RunFields(2);
    const Bytes showingClip1 = StateImage(1);

    {
        SCOPED_TRACE("clip 2 recorded again");
        panel->Set(Channel(1, Kw::LoadClip), std::uint16_t{2});
        RunFields(2);
        panel->Set(Channel(1, VtrKeyword::Tmc), std::uint8_t{9});
        RunFields(1);
        Locked([&] { Recall(1, showingClip1); });
        RunFields(10);
        ASSERT_EQ(State(1).activeClipId, 1);
        EXPECT_EQ(clipInfo(), 2);
    }
    {
        SCOPED_TRACE("a new clip into a full memory");
        recordNewClip(1, 600);
        const int fullClip = State(1).activeClipId;
        ASSERT_GT(fullClip, 2);
        ASSERT_GT(Clips()[static_cast<std::size_t>(fullClip)].frames, 0);
        panel->Set(Channel(2, VtrKeyword::Tmc), std::uint8_t{17});
        RunFields(2);  // the recorder takes the recording, and finds no room a field later
        ASSERT_EQ(State(2).vtrCtl.tmcState, 9);
        const int unmade = State(2).activeClipId;
        ASSERT_GT(unmade, fullClip) << "the recorder took the recording";
        Locked([&] {
            ASSERT_TRUE(FindObject<CRamRecCommon>({kRamRecCd, kRamRecCommonCo})
                            ->GetMetaData()
                            ->clips[unmade]
                            .IsUsed());
            Recall(2, showingClip1);
        });
        RunFields(10);
        EXPECT_EQ(Clips()[static_cast<std::size_t>(unmade)].name, "")
            << "the clip without a frame is not made";
        EXPECT_EQ(Clips()[1].name, "ramChan1Clip1");
        EXPECT_EQ(State(2).activeClipId, 1);
        EXPECT_EQ(CommandArea(2).clipId, 1u);
    }
}

// A slot that has never held a key names no key: deleting the still in it leaves slot 0 alone.
// A memory gives a channel back the clip it stored only while the recorder still holds it: a clip deleted
// since, also one that the recorder still lists until it has taken the delete, or lost with the recorder's
// memory at a start, leaves the channel with no clip, as a delete does; nor does a panel load it.
TEST_F(RamRecorderTest, ARecallLoadsAStoredClipOnlyWhileTheRecorderHoldsIt)
{
    const auto recordClip = [this] {
        panel->Set(Channel(1, VtrKeyword::Tmc), std::uint8_t{17});
        RunFields(12);
        panel->Set(Channel(1, VtrKeyword::Tmc), std::uint8_t{0});
        RunFields(4);
    };
    const auto deleteClip = [this] { panel->Set(Common(CommonKw::ClipDelete), test::U16(1)); };
    struct Case
    {
        const char* what;
        std::function<void()> lose;
        int fieldsBeforeRecall;
    };
    const Case cases[] = {
        {"deleted", deleteClip, 4},
        {"deleted, the recorder not having taken it", deleteClip, 0},
        {"lost at a start", [this] { Restart(By::PowerCycle); }, 4},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        recordClip();
        ASSERT_EQ(State(1).activeClipId, 1);
        const Bytes showingClip1 = StateImage(1);
        recordClip();
        ASSERT_EQ(State(1).activeClipId, 2);
        Locked([&] { Recall(1, showingClip1); });
        EXPECT_EQ(State(1).activeClipId, 1) << "a clip that the recorder holds comes back";

        each.lose();
        RunFields(each.fieldsBeforeRecall);
        Locked([&] { Recall(1, showingClip1); });
        panel->Set(Channel(1, Kw::LoadClip), std::uint16_t{1});
        RunFields(4);
        ASSERT_EQ(Clips()[1].frames, 0) << "clip 1 is gone";
        EXPECT_EQ(State(1).activeClipId, 0);
        EXPECT_EQ(CommandArea(1).clipId, 0u) << "the recorder is told";
        EXPECT_EQ(panel->Read<std::uint16_t>(Channel(1, Kw::LoadClip)), 0);
        for (const std::uint16_t clip : {1, 2}) {
            panel->Set(Common(CommonKw::ClipDelete), test::U16(clip));
        }
        RunFields(4);
    }
}

// The recorder loses its memory with a start, while the channels come back with the clips of the state
// files: once the recorder's map stands, a channel on a clip that it no longer holds holds no clip, as a
// delete leaves it. A channel in still mode stays in it.
TEST_F(RamRecorderTest, AfterAStartAChannelHoldsNoClipThatTheRecorderLost)
{
    for (const By how : {By::Reset, By::PowerCycle}) {
        SCOPED_TRACE(how == By::Reset ? "reset" : "power cut");
        panel->Set(Channel(1, VtrKeyword::Tmc), std::uint8_t{17});
        RunFields(12);
        panel->Set(Channel(1, VtrKeyword::Tmc), std::uint8_t{0});
        panel->Set(Channel(2, Kw::RecordStill), std::uint16_t{3});
        RunFields(10);
        ASSERT_EQ(State(1).activeClipId, 1);
        ASSERT_EQ(State(2).activeClipId, kRamRecStillClip);

        Restart(how);
        RunSeconds(1);
        ASSERT_EQ(Clips()[1].frames, 0) << "the recorder's memory is gone";
        EXPECT_EQ(State(1).activeClipId, 0);
        EXPECT_EQ(CommandArea(1).clipId, 0u) << "the recorder is told";
        EXPECT_EQ(panel->Read<std::uint16_t>(Channel(1, Kw::LoadClip)), 0);
        EXPECT_EQ(State(2).activeClipId, kRamRecStillClip);
    }
}

// A play that comes once the recorder has begun a new clip, but before the poll has read the recorder's word
// that it records, ends that recording: the clip that it made is named and loaded all the same.
TEST_F(RamRecorderTest, APlayBeforeTheRecordingIsSeenLeavesTheNewClipNamed)
{
    TRamRecChannelOperational state;
    std::string name;
    Locked([&] {
        auto* channel = FindObject<CRamRecChannel>({kRamRecCd, kRamRecFirstChannelCo});
        CRamRecChannelBaseDriver& driver = *channel->GetDriver();
        driver.DrivePlay(17);
        // What the recorder reports once it has taken the command: it records, into clip 5.
        TLogRamRecInQSD::Channel& status = StatusArea(1);
        status.currentNewClipID = 5;
        status.currentState = 0x01;
        ++status.updateCounter;
        driver.DrivePlay(1);
        channel->CheckFeedback();  // the poll comes after the play
        state = channel->State();
        const auto* meta = FindObject<CRamRecCommon>({kRamRecCd, kRamRecCommonCo})->GetMetaData();
        name = meta->clips[5].Name();
    });
    EXPECT_EQ(name, "ramChan1Clip5");
    EXPECT_EQ(state.activeClipId, 5);
    EXPECT_EQ(CommandArea(1).clipId, 5u);
    EXPECT_EQ(CommandArea(1).TMC, 1u) << "the play went out";
}

TEST_F(RamRecorderTest, DeletingAStillKeepsTheStillInSlotZero)
{
    panel->Set(Channel(1, Kw::RecordStill), std::uint16_t{0});
    RunFields(10);
    panel->Set(Channel(1, Kw::RecordStill), std::uint16_t{5});
    RunFields(10);
    panel->Set(Channel(1, Kw::StillDelete), std::uint16_t{5});
    RunFields(4);
    const std::vector<Entry> stills = Stills();
    ASSERT_EQ(stills.size(), 100u);
    EXPECT_EQ(stills[5].name, "");
    EXPECT_EQ(stills[0].name, "ramStill0");
    panel->Set(Channel(2, Kw::LoadStill), std::uint16_t{0});
    RunFields(4);
    EXPECT_EQ(State(2).activeStillId, 0) << "still 0 still has its picture";
}

TEST_F(RamRecorderTest, TheTransitionScrubsBetweenTheMarksOnTheRightField)
{
    struct Case
    {
        std::uint16_t amount;
        std::uint32_t outSeconds;
        std::uint32_t firstField;  // the target on the first field; the second lies one on
    };
    for (const Case& c : {Case{32767, 1, 50}, Case{0, 1, 0}, Case{32767, 3600, 180000}}) {
        Locked([&] {
            auto* channel = FindObject<CRamRecChannel>({kRamRecCd, kRamRecFirstChannelCo});
            TVtrCtlOperational& vtr = channel->GetOperational()->vtrCtl;
            vtr.inMarkValid = 1;
            vtr.inMark = TBinaryTime(0, 0, 0, 0).ToBcd();
            vtr.outMarkValid = 1;
            vtr.outMark = TBinaryTime(std::uint32_t{c.outSeconds * 50}).ToBcd();
            channel->SetTransitionAmount(c.amount);
        });
        const std::uint32_t expected = c.firstField + (os::sysClkField() != 0 ? 1 : 0);
        RunFields(1);
        EXPECT_EQ(os::sim::Main().Recorder().Position(0), expected) << "amount " << c.amount;
    }
}

// The bank's first misc function is RAM recorder 1: the fader's stroke is the channel's way from in to out.
TEST_F(RamRecorderTest, WithTheRecorderAsEffectReceiverTheBanksFaderScrubsTheChannel)
{
    constexpr std::uint8_t kMarkTimecode = 1;
    panel->Set(Channel(1, VtrKeyword::InMark), kMarkTimecode, TBinaryTime(0, 0, 2, 0).ToBcd());
    panel->Set(Channel(1, VtrKeyword::OutMark), kMarkTimecode, TBinaryTime(0, 0, 4, 0).ToBcd());
    const auto bank = [](TransiKeyword keyword) { return Target{Cd::ME1, BankCo::Transi, keyword}; };
    constexpr std::uint8_t kRamRecorder1 = 10;
    panel->Set(bank(TransiKeyword::CompMiscFunc), 0, kRamRecorder1);
    panel->Set(bank(TransiKeyword::NextTransBits), test::U16(Comp::kBackgroundBits | Comp::Bit(Comp::Misc1)));
    RunFields(3);

    const std::uint32_t in = 2 * 50;
    const std::uint32_t range = 2 * 50;
    constexpr int kFull = VC_AMOUNT_MAX;
    for (const int fader : {kFull / 4, kFull / 2, kFull * 3 / 4, kFull}) {
        panel->Set(bank(TransiKeyword::Fader), test::I16(fader));
        RunFields(3);
        const std::uint32_t position = os::sim::Main().Recorder().Position(0);
        const std::uint32_t expected = in + static_cast<std::uint32_t>(std::int64_t{fader} * range / kFull);
        EXPECT_LE(position > expected ? position - expected : expected - position, 1u)
            << "fader " << fader << ": on the field of the right parity, within one of " << expected;
    }
}

TEST_F(RamRecorderTest, TheActiveAreaKeepsThePlayAreaInsideTheRecordArea)
{
    const auto area = [&](Kw keyword) { return panel->Read<std::int16_t>(Channel(1, keyword)); };
    panel->Set(Channel(1, Kw::ActiveAreaRecEndY), std::int16_t{600});
    EXPECT_EQ(area(Kw::ActiveAreaRecEndY), 576) << "a 625-line picture ends below its last whole line";
    panel->Set(Channel(1, Kw::ActiveAreaRecordPosY), std::int16_t{600});
    EXPECT_EQ(area(Kw::ActiveAreaRecordPosY), 574);

    panel->Set(Channel(1, Kw::ActiveAreaRecordPosX), std::int16_t{150});
    panel->Set(Channel(1, Kw::ActiveAreaPlayEndX), std::int16_t{400});
    panel->Set(Channel(1, Kw::ActiveAreaRecEndX), std::int16_t{100});
    EXPECT_EQ(area(Kw::ActiveAreaRecordPosX), 99);
    EXPECT_EQ(area(Kw::ActiveAreaPlayEndX), 100);
    EXPECT_LT(area(Kw::ActiveAreaPlayOutPosX), 100);

    panel->Set(Channel(1, Kw::PlayOutPositionX), std::int16_t{-300});
    Restart();
    EXPECT_EQ(area(Kw::PlayOutPositionX), -300) << "a negative position passes the start-up check";
}

TEST_F(RamRecorderTest, AFrameHasAnAddressOnlyInABlockOfTheMemoryMap)
{
    panel->Set(Channel(1, Kw::RecordStill), std::uint16_t{5});
    RunFields(10);
    panel->Set(Common(CommonKw::PixTransferReadStill), std::uint16_t{5}, std::uint8_t{1});
    std::uint32_t standard = 0;
    std::uint32_t still = 0;
    bool stillFound = false;
    bool clipFound = true;
    std::uint32_t clipAddress = 1;
    Locked([&] {
        const CRamRecCommonDriver* driver =
            FindObject<CRamRecCommon>({kRamRecCd, kRamRecCommonCo})->GetDriver();
        standard = driver->GetReadStandard();
        stillFound = driver->GetReadFrameAddress(0, still);
    });
    EXPECT_EQ(standard, 1u) << "625 lines";
    ASSERT_TRUE(stillFound);
    EXPECT_EQ(still, 5u * 4905) << "the stills lie in the first blocks, a raw frame apart";

    panel->Set(Common(CommonKw::PixTransferReadClip), std::uint16_t{9});
    Locked([&] {
        const CRamRecCommonDriver* driver =
            FindObject<CRamRecCommon>({kRamRecCd, kRamRecCommonCo})->GetDriver();
        clipFound = driver->GetReadFrameAddress(0, clipAddress);
    });
    EXPECT_FALSE(clipFound) << "a clip without blocks has no frame at address 0";
}

TEST_F(RamRecorderTest, TheMetadataFileCarriesTheCatalogueAndOnlyASoundOneIsTakenBack)
{
    panel->Set(Channel(1, Kw::RecordStill), std::uint16_t{5});
    RunFields(10);

    test::TftpPeer client;
    const std::optional<std::string> file = client.Get("rr_meta.bin");
    ASSERT_TRUE(file.has_value());
    constexpr std::size_t kBody = 53824;
    ASSERT_GE(file->size(), kBody);
    const std::size_t body = file->size() - kBody;
    const std::size_t still5 = body + 38224 + 5 * 156;
    EXPECT_EQ(file->substr(still5, 10), std::string("ramStill5\0", 10));
    std::uint32_t firstCount = 0;
    std::memcpy(&firstCount, file->data() + body, 4);
    EXPECT_EQ(firstCount, 400u);

    std::string edited = *file;
    edited.replace(still5, 7, std::string("Edited\0", 7));
    ASSERT_TRUE(client.Put("rr_meta.bin", edited));
    RunFields(2);
    EXPECT_EQ(Stills()[5].name, "Edited");

    std::string damaged = edited;
    damaged.replace(still5, 6, "Broken");
    const std::uint32_t tooLong = 401;
    std::memcpy(damaged.data() + body, &tooLong, 4);
    EXPECT_FALSE(client.Put("rr_meta.bin", damaged));
    TakeErrors();
    EXPECT_EQ(Stills()[5].name, "Edited") << "a damaged file changes nothing";
    EXPECT_FALSE(client.Put("rr_meta.bin", edited.substr(0, edited.size() - 100))) << "nor does a cut one";
    TakeErrors();
    EXPECT_EQ(Stills()[5].name, "Edited");
}

// A time that only the 525-line standard holds (28 frames) is kept by a restart, though the start checks it
// before any standard is driven: whether the standard is selected or followed from the reference.
TEST_F(RamRecorderTest, AnOffsetOfThe525StandardSurvivesARestart)
{
    struct Case
    {
        const char* what;
        os::sim::Reference reference;
        std::uint16_t standard;
    };
    const Case cases[] = {
        {"followed from the reference", os::sim::Reference::Lines525, 0},
        {"selected against a 625-line reference", os::sim::Reference::Lines625, 0x102},
    };
    const Bytes offset{0x00, 0x00, 0x05, 0x28};
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        os::sim::Main().SetReference(each.reference);
        panel->Set({kEnvironmentObject, EnvironmentKeyword::Standard}, test::U16(each.standard));
        RunSeconds(2);
        ASSERT_EQ(TBinaryTime::FieldsPerSecond(), 60);
        panel->Set(Channel(1, Kw::PlayOffset), offset);
        RunFields(2);
        EXPECT_EQ(panel->Read<Bytes>(Channel(1, Kw::PlayOffset)), offset);
        Restart();
        EXPECT_EQ(panel->Read<Bytes>(Channel(1, Kw::PlayOffset)), offset);
        panel->Set(Channel(1, Kw::PlayOffset), Bytes(4, 0));
    }
}

// The marks hold frames of the standard in which they were set. Once the 625-line standard runs, an out mark
// of 27 frames is no time at 25 frames a second: the start's check clears it and logs it, and since one of
// the channel's operational settings was bad, the start puts all of them back to their defaults, the sound
// in mark with them. At 525 lines the same marks survive a restart.
TEST_F(RamRecorderTest, AMarkThatTheNewStandardCannotHoldResetsTheChannelAtTheNextStart)
{
    constexpr std::uint8_t kMarkTimecode = 1;
    const Bytes inMark{0x00, 0x00, 0x03, 0x12};
    const Bytes outMarkOf525{0x00, 0x00, 0x03, 0x27};
    os::sim::Main().SetReference(os::sim::Reference::Lines625);
    panel->Set({kEnvironmentObject, EnvironmentKeyword::Standard}, test::U16(0x102));
    RunSeconds(2);
    ASSERT_EQ(TBinaryTime::FieldsPerSecond(), 60);
    panel->Set(Channel(2, VtrKeyword::InMark), kMarkTimecode, inMark);
    panel->Set(Channel(2, VtrKeyword::OutMark), kMarkTimecode, outMarkOf525);
    RunFields(2);
    Restart();
    EXPECT_EQ(State(2).vtrCtl.inMarkValid, 1);
    EXPECT_EQ(State(2).vtrCtl.outMarkValid, 1);
    EXPECT_EQ(State(2).vtrCtl.outMark[3], 0x27);
    TakeErrors();

    panel->Set({kEnvironmentObject, EnvironmentKeyword::Standard}, test::U16(1));
    RunSeconds(2);
    ASSERT_EQ(TBinaryTime::FieldsPerSecond(), 50);
    EXPECT_EQ(State(2).vtrCtl.outMarkValid, 1) << "the standard alone changes no stored time";
    Restart();
    EXPECT_EQ(State(2).vtrCtl.outMarkValid, 0);
    EXPECT_EQ(State(2).vtrCtl.outMark[3], 0);
    EXPECT_EQ(State(2).vtrCtl.inMarkValid, 0);
    std::string log;
    for (const std::string& entry : TakeErrors()) {
        log += entry;
    }
    EXPECT_NE(log.find("Object RAMRECCHANNEL2 : 28 good, 1 bad"), std::string::npos) << log;
    EXPECT_NE(log.find("Clearing Object RAMRECCHANNEL2"), std::string::npos) << log;
}

// A stopped channel on air passes the tally on to its input: a memory's cut that brings another input takes
// the tally with it.
TEST_F(RamRecorderTest, TheTallyFollowsTheSourceThatAMemoryBrings)
{
    constexpr _TCmdDestObj kAppMemo{CD_APP_MEMO, 0};
    const auto isRed = [&](std::uint8_t input) {
        RunFields(5);
        const Bytes red = panel->Read<Bytes>({kTallyOverAll, TallyKeyword::TallyOut});
        const int bit = TallyPlaces()[FindTallyPlace({Cd::Input, input}, kTallyWholeObject)].bit;
        return red.size() > static_cast<std::size_t>(1 + bit / 8) && (red[1 + bit / 8] >> bit % 8 & 1) != 0;
    };
    // The calculation runs in a task of its own: give it some fields to come round to the wanted lamps.
    const auto sources = [&](std::array<bool, 2> wanted) {
        std::array<bool, 2> lit{};
        for (int tries = 0; tries < 5 && lit != wanted; ++tries) {
            lit = {isRed(5), isRed(7)};
        }
        return lit;
    };
    panel->Set({Cd::PP, BankCo::Crossbar, CrossbarKeyword::Program}, _TVideoInputNumber{IN_RAM_RECORDER_1});
    panel->Set(Channel(1, Kw::Source), _TVideoInputNumber{5});
    RunFields(2);
    ASSERT_EQ(State(1).vtrCtl.tmcState, 0);
    panel->Event({kAppMemo, MemoKeyword::StoreSnapshot}, 6, kRamRecCd, kRamRecFirstChannelCo);
    RunFields(2);
    panel->Set(Channel(1, Kw::Source), _TVideoInputNumber{7});
    ASSERT_THAT(sources({false, true}), testing::ElementsAre(false, true));

    panel->Event({kAppMemo, MemoKeyword::RecallSnapshot}, 6, kRamRecCd, kRamRecFirstChannelCo);
    RunFields(2);
    ASSERT_EQ(State(1).source.input, 5);
    EXPECT_THAT(sources({true, false}), testing::ElementsAre(true, false));
}

}  // namespace
}  // namespace mixer
