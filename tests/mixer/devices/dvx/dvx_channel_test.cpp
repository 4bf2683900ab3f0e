// The DVx channels as a panel and the store see them: the effect that the store selects, play and edit mode,
// the sources and what memories do to them, the play fader, the transport state, frame feedback, and the
// group calls that the store hands on.
#include "mixer/core/objects/data_base.h"
#include "mixer/devices/dvx/dvx_channel.h"
#include "mixer/devices/dvx/dvx_common.h"
#include "platform/io/directory.h"
#include "platform/io/stream.h"
#include "support/mixer/frame_test.h"

#include <gmock/gmock.h>

namespace mixer {
namespace {

using Kw = DVxChannelKeyword;
using StoreKw = DVxCommonKeyword;
using test::Bytes;
using test::I16;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

constexpr std::uint8_t kChannel1 = 0x10;
constexpr std::uint8_t kChannel2 = 0x11;
constexpr std::uint8_t kChannel3 = 0x12;
constexpr std::uint8_t kGlobal = 0x18;
constexpr std::size_t kFrameFeedbackSize = 4 + sizeof(_TDVxFrame);
const std::string kFolder = "/appdisk/app0/dvx/";

test::Target At(std::uint8_t co, auto keyword)
{
    return {kDVxCd, co, keyword};
}

test::Target Store(StoreKw keyword)
{
    return {kDVxCd, kDVxCommonCo, keyword};
}

CDVxChannel* Channel(std::uint8_t co)
{
    return FindObject<CDVxChannel>({kDVxCd, co});
}

CDVxCommon* TheStore()
{
    return FindObject<CDVxCommon>({kDVxCd, kDVxCommonCo});
}

class DVxChannelTest : public test::FrameTest
{
protected:
    // An effect on channels 1 and 2 as one pair, saved under `effect`.
    void SavePair(std::uint8_t effect)
    {
        panel->Set(Store(StoreKw::ArchitectureGroup), 3, 3, 0, 0);
        panel->Set(Store(StoreKw::DVxEffectIdent), std::uint8_t{kDVxWorkBuffer}, "Tumble");
        panel->Set(Store(StoreKw::SaveDVxEffect), effect);
        RunFields(5);
    }

    Bytes ReadMode(std::uint8_t co) { return panel->Read<Bytes>(At(co, Kw::ChannelMode)); }
    int ReadEffect(std::uint8_t co) { return panel->Read(At(co, Kw::EffectNo)); }
};

TEST_F(DVxChannelTest, AnEffectSavedAsSevenPlaysOnItsChannelsAndEditingItSwitchesThemToTheWorkBuffer)
{
    SavePair(7);
    panel->Set(Store(StoreKw::LoadPlayDVxEffect), 7);
    RunFields(2);
    EXPECT_EQ(ReadMode(kChannel1), (Bytes{DVX_CHANNEL_PLAY, 7}));
    EXPECT_EQ(ReadEffect(kChannel2), 7);
    EXPECT_EQ(ReadEffect(kChannel3), 0) << "the effect does not use the third channel";

    panel->Set(At(kChannel1, VtrKeyword::Tmc), VTRCTL_PLAY);
    RunFields(2);
    EXPECT_EQ(panel->Read(At(kChannel1, VtrKeyword::Tmc)), VTRCTL_PLAY);
    const Bytes status = panel->Read<Bytes>(At(kChannel1, VtrKeyword::VtrState));
    ASSERT_THAT(status, SizeIs(TVtrCtlOperational::kVtrStateSize));
    EXPECT_EQ(status[offsetof(TVtrCtlOperational, connected) - TVtrCtlOperational::kVtrStateOffset], 1)
        << "a channel is always there";

    // In play mode the frame editing is not there at all.
    EXPECT_THAT(panel->ReadAll(At(kChannel1, Kw::EditNumDVxFramesFree)), IsEmpty());
    panel->Set(Store(StoreKw::LoadEditDVxEffect), 7);
    RunFields(2);
    EXPECT_EQ(ReadMode(kChannel1), (Bytes{DVX_CHANNEL_EDIT, kDVxWorkBuffer}));
    EXPECT_EQ(ReadMode(kChannel3), (Bytes{DVX_CHANNEL_PLAY, 0}));
    EXPECT_EQ(panel->Read<Bytes>(At(kChannel1, Kw::EditNumDVxFramesFree)), (Bytes{0, 0}));
    EXPECT_THAT(panel->ReadAll(At(kChannel3, Kw::EditNumDVxFramesFree)), IsEmpty());

    // The selection outlives a restart: the store plays the last played effect again.
    Restart();
    EXPECT_EQ(ReadMode(kChannel2), (Bytes{DVX_CHANNEL_PLAY, 7}));
}

// The save reads the frames from the channels, which give none here, and a save that cannot write its file
// leaves the old file, the name and the play as they were.
TEST_F(DVxChannelTest, AFailedSaveFromTheChannelsKeepsTheOldFileAndTheChannelsPlayOn)
{
    Shell("DVxCommonSetSaveEffectMode 0");
    SavePair(7);
    panel->Set(Store(StoreKw::LoadPlayDVxEffect), 7);
    RunFields(2);
    const std::string before = ReadFile(kFolder + "effct007.dvx");
    ASSERT_EQ(before.substr(0, 2), "\x1f\x8b");

    // The next temporary name is taken by a folder.
    std::string last;
    Locked([&last] { last = CDVxEffect::GetTempFilename(*TheStore()); });
    const std::uint32_t n = std::stoul(last.substr(kFolder.size(), 8), nullptr, 16);
    os::mkdir(os::format("%s%08x.tmp", kFolder.c_str(), n + 1).c_str());
    panel->Set(Store(StoreKw::DVxEffectIdent), std::uint8_t{kDVxWorkBuffer}, "Other");
    panel->Set(Store(StoreKw::SaveDVxEffect), 7);
    RunFields(5);
    ExpectError("DVx effect 7 not saved: the file could not be written");
    EXPECT_EQ(ReadFile(kFolder + "effct007.dvx"), before);
    const Bytes name = panel->Read<Bytes>(Store(StoreKw::DVxEffectIdent), 7);
    EXPECT_EQ(std::string(name.begin() + 2, name.end()), "Tumble");
    EXPECT_EQ(ReadMode(kChannel1), (Bytes{DVX_CHANNEL_PLAY, 7}));
}

TEST_F(DVxChannelTest, ThePanelHearsTheFixedAnswersAndNothingForTheIdent)
{
    EXPECT_EQ(panel->Read(At(kChannel1, Kw::NumEffects)), 120);
    EXPECT_THAT(panel->ReadAll(At(kChannel1, Kw::EffectIdent)), IsEmpty());
    EXPECT_EQ(panel->Read(At(kGlobal, Kw::EffectReverse)), 0);
    EXPECT_EQ(panel->Read(At(kGlobal, Kw::KeyBusCoupled)), 1) << "coupled by default";
    panel->Set(At(kGlobal, Kw::KeyBusCoupled), 0);
    EXPECT_EQ(panel->Read(At(kGlobal, Kw::KeyBusCoupled)), 0);
    EXPECT_EQ(panel->Read(At(kChannel1, Kw::SourceInhibit)), 3);

    // The current effect as feedback to all panels, and a mode that is none corrected without a verdict.
    panel->Forget();
    Locked([] {
        CVideoObjectMsg read;
        read.tCdCo = {kDVxCd, kChannel2};
        read.keyword = static_cast<std::uint8_t>(Kw::EffectNo);
        read.argumentClass = AC_READ;
        read.bfd.actuate = true;
        read.bfd.feedbackMulticast = true;
        Channel(kChannel2)->ParseMessage(read);

        Channel(kChannel2)->SetChannelMode(7);
        CVideoObjectMsg check;
        check.keyword = static_cast<std::uint8_t>(Kw::ChannelMode);
        check.bfd.check = true;
        Channel(kChannel2)->ParseMessage(check);
        EXPECT_EQ(check.result, CHK_NONE);
        EXPECT_EQ(Channel(kChannel2)->GetChannelMode(), DVX_CHANNEL_PLAY);
    });
    RunFields(2);
    // The read answers at once and marks the feedback, which answers again.
    const std::vector<test::Message> heard = panel->Heard(At(kChannel2, Kw::EffectNo));
    ASSERT_THAT(heard, SizeIs(2));
    for (const test::Message& message : heard) {
        EXPECT_TRUE(message.multicast);
        EXPECT_EQ(message.As(), 0);
    }
}

TEST_F(DVxChannelTest, TheStatePrintShowsTheRecordsAndTheDriverOfTheChannel)
{
    panel->Set(At(kGlobal, Kw::Source), test::U32(5));
    const std::string state = Shell("ShowState \"DVXCHANNELG\"");
    for (const char* line : {"sizeof(TDVxFrame)=0x0120\n",
                             "channelMode=2  currentFrame=0  numFrames=1  framesFree=0  effectNo=0\n",
                             "source=00000005  sourceFar=00000000  sourceNum=1  sourceInhibit=3 \n",
                             "transi : loopMode=0 loopInput=0xff\n", "m_indexInTAppset=4  m_ptDVxApp=",
                             "reverse=0  keyBusCoupled=1\n", "channelIdx=4\n"}) {
        EXPECT_THAT(state, testing::HasSubstr(line));
    }
}

TEST_F(DVxChannelTest, ASourceListOfAPlainInputKeepsOneAndABadCountChangesNothing)
{
    panel->Set(At(kChannel1, Kw::Source), test::U32(5));
    panel->Set(At(kChannel1, Kw::SourceFar), test::U32(6));
    EXPECT_EQ(panel->Read<Bytes>(At(kChannel1, Kw::Source)), (Bytes{5, 0, 0, 0}));
    EXPECT_EQ(panel->Read<Bytes>(At(kChannel1, Kw::SourceFar)), (Bytes{6, 0, 0, 0}));
    EXPECT_EQ(panel->Read<Bytes>(At(kChannel1, Kw::SourceExt)), (Bytes{1, 5, 0, 0, 0}));

    for (const int count : {0, 8}) {
        panel->Forget();
        panel->Set(At(kChannel1, Kw::SourceExt), count, test::U32(9), test::U32(10));
        RunFields(2);
        EXPECT_FALSE(panel->HasHeard(At(kChannel1, Kw::SourceExt))) << count;
        EXPECT_EQ(panel->Read<Bytes>(At(kChannel1, Kw::SourceExt)), (Bytes{1, 5, 0, 0, 0})) << count;
    }
    panel->Set(At(kChannel1, Kw::SourceExt), 3, test::U32(9), test::U32(10), test::U32(11));
    EXPECT_EQ(panel->Read<Bytes>(At(kChannel1, Kw::SourceExt)), (Bytes{1, 9, 0, 0, 0}));

    // Bank outputs are offered to the bank's transition, which loops its effects through its own transform
    // engine in this frame and takes none of them.
    const Bytes keyOfMe1{0xFF, 1, 0x20, 1};
    panel->Set(At(kChannel1, Kw::SourceExt), 2, keyOfMe1, keyOfMe1);
    EXPECT_EQ(panel->Read<Bytes>(At(kChannel1, Kw::SourceExt)), (Bytes{1, 9, 0, 0, 0}));
    EXPECT_EQ(panel->Read<Bytes>(At(kChannel1, Kw::Source)), (Bytes{9, 0, 0, 0}));

    // The channel is a bus: what it shows is the main source.
    Locked([] { EXPECT_EQ(Channel(kChannel1)->GetBusMaster()->GetVideoSource(0).input, 9); });
}

TEST_F(DVxChannelTest, AMemoryBringsTheSourcesBackOnlyWhileTheOperatorAsksForIt)
{
    for (const std::uint8_t inhibit : {0, 1, 2, 3}) {
        panel->Set(At(kChannel2, Kw::SourceInhibit), inhibit);
        panel->Set(At(kChannel2, Kw::Source), test::U32(5));
        panel->Set(At(kChannel2, Kw::Control), I16(1000));
        std::array<std::uint8_t, sizeof(_TDVxChannelOperational)> saved{};
        Locked([&] { EXPECT_EQ(Channel(kChannel2)->SaveExtra(saved), 152); });
        panel->Set(At(kChannel2, Kw::Source), test::U32(9));
        panel->Set(At(kChannel2, Kw::Control), I16(2000));
        // The inhibit in the memory is never taken.
        saved[offsetof(_TDVxChannelOperational, sourceInhibit)] = inhibit == 1 ? 0 : 1;
        Locked([&] { Channel(kChannel2)->RecallExtra(saved, 0); });
        EXPECT_EQ(panel->Read<Bytes>(At(kChannel2, Kw::Source))[0], inhibit == 1 ? 5 : 9) << int{inhibit};
        EXPECT_EQ(panel->Read<std::int16_t>(At(kChannel2, Kw::Control)), 1000) << int{inhibit};
        EXPECT_EQ(panel->Read(At(kChannel2, Kw::SourceInhibit)), inhibit);
    }
    std::array<std::uint8_t, sizeof(_TDVxChannelOperational) - 1> tooSmall{};
    Locked([&] { EXPECT_EQ(Channel(kChannel2)->SaveExtra(tooSmall), 0); });
}

TEST_F(DVxChannelTest, APanelStepMovesOnlyTheHardwareFaderAndARampReachesItsEnd)
{
    const test::Target control = At(kChannel1, Kw::Control);
    panel->Set(control, I16(1000));
    EXPECT_EQ(panel->Read<std::int16_t>(control), 1000);
    panel->Increment(control, I16(500));
    EXPECT_EQ(panel->Read<std::int16_t>(control), 1000);
    panel->Set(control, I16(-5));
    EXPECT_EQ(panel->Read<std::int16_t>(control), 0);

    panel->Send(test::ArgClass::AbsoluteInterpolated, control, I16(32767));
    RunFields(60);
    EXPECT_EQ(panel->Read<std::int16_t>(control), 32767) << "every step of the ramp reaches the amount";
    panel->Increment(control, I16(-500));
    EXPECT_EQ(panel->Read<std::int16_t>(control), 32767)
        << "the ramp is over; a step is the hardware's again";

    Shell("kwcontrolabs = 1");
    panel->Send(test::ArgClass::AbsoluteInterpolated, control, I16(100));
    EXPECT_EQ(panel->Read<std::int16_t>(control), 100) << "no ramp: the amount is there at once";
    Shell("kwcontrolabs = 0");
}

TEST_F(DVxChannelTest, TheHardwareFrameReachesThePanelsInEditModeOnly)
{
    SavePair(7);
    panel->Set(Store(StoreKw::LoadEditDVxEffect), 7);
    RunFields(2);
    panel->Forget();
    Locked([] { Channel(kChannel1)->TakeHardwareChanges(kDVxChangeCurrentFrame | kDVxChangeFramesFree); });
    RunFields(2);
    const std::vector<test::Message> frames = panel->Heard(At(kChannel1, Kw::EditSetDVxFrame));
    ASSERT_THAT(frames, SizeIs(1));
    EXPECT_TRUE(frames[0].multicast);
    ASSERT_THAT(frames[0].value, SizeIs(kFrameFeedbackSize));
    EXPECT_EQ(frames[0].value[4 + 4 + 6], 1) << "a new frame counts one frame in its line";
    EXPECT_TRUE(panel->HasHeard(At(kChannel1, Kw::EditNumDVxFramesFree)));

    // A read of the frame is answered with the frame, to the reader alone.
    EXPECT_THAT(panel->Read<Bytes>(At(kChannel1, Kw::EditSetDVxFrame)), SizeIs(kFrameFeedbackSize));

    panel->Set(Store(StoreKw::LoadPlayDVxEffect), 7);
    RunFields(2);
    panel->Forget();
    Locked([] { Channel(kChannel1)->TakeHardwareChanges(kDVxChangeCurrentFrame); });
    RunFields(2);
    EXPECT_FALSE(panel->HasHeard(At(kChannel1, Kw::EditSetDVxFrame)));

    // In play mode the edit keywords are not heard at all, not even a read.
    EXPECT_THAT(panel->ReadAll(At(kChannel1, Kw::EditSetDVxFrame)), IsEmpty());
    EXPECT_THAT(panel->ReadAll(At(kChannel1, Kw::EditNumDVxFramesFree)), IsEmpty());
    EXPECT_THAT(panel->ReadAll(At(kChannel1, Kw::ChannelMode)), SizeIs(1)) << "the mode itself answers";
}

TEST_F(DVxChannelTest, TheStoreHandsGroupCallsToTheChannelsOfTheGroupOnly)
{
    SavePair(7);
    panel->Set(Store(StoreKw::LoadPlayDVxEffect), 7);
    RunFields(2);
    Locked([] {
        CDVxCommon& store = *TheStore();
        // The pair's second channel has input architecture 2, so only the asking channel loops.
        store.SetDveLoop(0, 1);
        EXPECT_EQ(Channel(kChannel1)->Volatile().loopMode, 1);
        EXPECT_EQ(Channel(kChannel2)->Volatile().loopMode, 0);

        std::array<CFxStream, 3> streams{};
        streams[0].SetInput(_TVideoInputNumber{kExtendedInput, {1, 0x20}, 1});
        streams[0].SetValid(true);
        streams[1].SetInput(_TVideoInputNumber{kExtendedInput, {1, 0x21}, 1});
        streams[2].SetInput(_TVideoInputNumber{kExtendedInput, {1, 0x22}, 1});
        streams[2].SetValid(true);
        store.SetDveInput(0, streams, true);
        const _TDVxChannelOperational& state = Channel(kChannel1)->State();
        EXPECT_EQ(state.sourceNum, 2) << "the valid streams only";
        EXPECT_EQ(state.source[1].tCdCo.co, 0x22);

        // A keyword for the group: each channel of the pair once, the third not.
        std::uint8_t two = 2;
        CVideoObjectMsg msg;
        msg.tCdCo = {kDVxCd, kChannel1};
        msg.keyword = static_cast<std::uint8_t>(Kw::SourceInhibit);
        msg.argumentClass = AC_ABSOLUTE;
        msg.bfd.actuate = true;
        msg.data = ByteSpan(&two, 1);
        store.ParseMessageClients(Channel(kChannel1), msg);
        EXPECT_EQ(Channel(kChannel1)->State().sourceInhibit, 2);
        EXPECT_EQ(Channel(kChannel2)->State().sourceInhibit, 2);
        EXPECT_EQ(Channel(kChannel3)->State().sourceInhibit, 3);
        // The third channel plays no effect, so it has no group.
        store.ParseMessageClients(Channel(kChannel3), msg);
        EXPECT_EQ(Channel(kChannel3)->State().sourceInhibit, 3);
    });
    // A source from a panel ends the list of looped outputs.
    panel->Set(At(kChannel1, Kw::Source), test::U32(5));
    Locked([] {
        EXPECT_EQ(Channel(kChannel1)->State().sourceNum, 1);
        EXPECT_EQ(Channel(kChannel1)->State().source[0].input, 5);
        EXPECT_EQ(Channel(kChannel1)->Volatile().loopInput, 0xFF);
    });
    // Selecting an effect ends every loop.
    panel->Set(Store(StoreKw::LoadPlayDVxEffect), 7);
    Locked([] { EXPECT_EQ(Channel(kChannel1)->Volatile().loopMode, 0); });
}

}  // namespace
}  // namespace mixer
