// Clips travel through the picture transfer file frame by frame, each into the clip that its operator chose.
#include "picture_transfer.h"
#include "platform/io/io.h"

namespace mixer::picture_transfer {

TEST_F(PictureTransferTest, AClipReadsFrameByFrameAndWritesIntoTheClipThatKeywordFiveStarts)
{
    panel->Set(Channel(1, VtrKeyword::Tmc), std::uint8_t{17});
    RunFields(12);
    panel->Set(Channel(1, VtrKeyword::Tmc), std::uint8_t{0});
    RunFields(4);
    panel->Set(Common(CommonKw::PixTransferReadClip), test::U16(1));
    std::string expected;
    std::vector<std::string> raws;
    for (std::uint32_t frame = 0; frame < 3; ++frame) {
        raws.push_back(RawFrame(1, frame + 1));
        PutIntoRecorder(FrameByte(frame, true), raws.back());
        expected += PictureFrame(1, raws.back());
    }
    std::uint32_t frames = 0;
    Locked([&] { frames = Store().GetDriver()->GetReadPixNumFrames(); });
    ASSERT_GE(frames, 3u);
    for (std::uint32_t frame = 3; frame < frames; ++frame) {
        expected += PictureFrame(1, InRecorder(FrameByte(frame, true), raws[0].size()));
    }

    // TFTP blocks straddle the frames, so requests run on into the next frame.
    const std::optional<std::string> file = client.Get("/pix/ramrec");
    ASSERT_TRUE(file.has_value());
    EXPECT_NE(file->find("numframes=" + std::to_string(frames) + "\r\n"), std::string::npos);
    EXPECT_EQ(file->size(), kStreamHeaders + expected.size());
    EXPECT_TRUE(file->substr(kStreamHeaders) == expected) << "every frame of the clip, in order";

    panel->Set(Common(CommonKw::PixTransferWriteClip), Name("Again"), test::U16(frames));
    RunFields(4);
    ASSERT_TRUE(client.Put("/pix/ramrec", *file)) << "a file that ends at a frame's end";
    RunFields(4);
    for (std::uint32_t frame = 0; frame < 3; ++frame) {
        EXPECT_TRUE(InRecorder(FrameByte(frame, false), raws[frame].size()) == raws[frame])
            << "frame " << frame;
    }
    EXPECT_EQ(ClipName(2), "Again");

    // A clip larger than the free memory is not made, and the put has nowhere to go.
    panel->Set(Common(CommonKw::PixTransferWriteClip), Name("Huge"), test::U16(5000));
    RunFields(4);
    EXPECT_FALSE(client.Put("/pix/ramrec", *file));
    EXPECT_EQ(client.errorText, "the recorder made no clip for writing");
    EXPECT_EQ(ClipName(2), "Again") << "the clip written last stays as it was";
}

// Two operators ask for a new clip each; each one's put goes into the clip the recorder made for that
// operator, whoever asked last.
TEST_F(PictureTransferTest, EachOperatorsClipPutGoesIntoTheClipMadeForThatOperator)
{
    const std::string file = RecordedClipFile();
    ASSERT_GT(file.size(), kStreamHeaders);
    test::TestPanel other("127.0.0.21");
    test::TftpPeer ownStation("127.0.0.20");
    test::TftpPeer otherStation("127.0.0.21");
    const std::uint16_t frames = ClipFrames(file);
    panel->Set(Common(CommonKw::PixTransferWriteClip), Name("Mine"), frames);
    RunFields(4);
    other.Set(Common(CommonKw::PixTransferWriteClip), Name("Theirs"), frames);
    RunFields(4);

    EXPECT_FALSE(client.Put("/pix/ramrec", file)) << "a third station has no selection of its own";
    EXPECT_EQ(client.errorText,
              "several stations have selected for writing: put from the station that selected");
    ASSERT_TRUE(ownStation.Put("/pix/ramrec", file)) << ownStation.errorText;
    RunFields(4);
    ASSERT_TRUE(otherStation.Put("/pix/ramrec", file)) << otherStation.errorText;
    RunFields(4);
    EXPECT_EQ(ClipName(2), "Mine");
    EXPECT_EQ(ClipName(3), "Theirs");
}

// The recorder takes one command at a time: clip requests of two operators in the same field, and a delete
// in that field too, each reach it in turn, and each operator's put goes into the clip made for it.
TEST_F(PictureTransferTest, ClipRequestsInOneFieldEachReachTheRecorder)
{
    const std::string file = RecordedClipFile();
    ASSERT_GT(file.size(), kStreamHeaders);
    test::TestPanel other("127.0.0.21");
    test::TftpPeer ownStation("127.0.0.20");
    test::TftpPeer otherStation("127.0.0.21");
    const std::uint16_t frames = ClipFrames(file);
    panel->Set(Common(CommonKw::PixTransferWriteClip), Name("Mine"), frames);
    other.Set(Common(CommonKw::PixTransferWriteClip), Name("Theirs"), frames);
    panel->Set(Common(CommonKw::ClipDelete), test::U16(1));
    RunFields(8);

    ASSERT_TRUE(otherStation.Put("/pix/ramrec", file)) << otherStation.errorText;
    RunFields(4);
    ASSERT_TRUE(ownStation.Put("/pix/ramrec", file)) << ownStation.errorText;
    RunFields(4);
    EXPECT_EQ(ClipName(2), "Mine");
    EXPECT_EQ(ClipName(3), "Theirs");
    Locked([] { EXPECT_FALSE(Store().CheckInList(1)) << "the delete reached the recorder too"; });
}

// A put rebuilds the still relations at the next poll, which reports the whole lists. A clip that the
// recorder makes for another operator in that poll still goes to that operator, whenever it asks.
TEST_F(PictureTransferTest, AClipMadeWhileThePictureListsAreRebuiltGoesToItsOperator)
{
    const std::string file = RecordedClipFile();
    ASSERT_GT(file.size(), kStreamHeaders);
    const std::uint16_t frames = ClipFrames(file);
    test::TestPanel other("127.0.0.21");
    test::TftpPeer ownStation("127.0.0.20");
    test::TftpPeer otherStation("127.0.0.21");
    std::uint16_t clip = 2;
    for (int wait = 0; wait < 4; ++wait, clip += 2) {
        SCOPED_TRACE(wait);
        panel->Set(Common(CommonKw::PixTransferWriteClip), Name("Mine"), frames);
        RunFields(4);
        other.Set(Common(CommonKw::PixTransferWriteClip), Name("Theirs"), frames);
        RunFields(wait);
        ASSERT_TRUE(ownStation.Put("/pix/ramrec", file)) << ownStation.errorText;
        RunFields(8);
        EXPECT_TRUE(otherStation.Put("/pix/ramrec", file)) << otherStation.errorText;
        RunFields(4);
        EXPECT_EQ(ClipName(clip), "Mine");
        EXPECT_EQ(ClipName(clip + 1), "Theirs");
    }
}

// A clip deleted before its put frees its number, which the recorder may give to the next operator's clip:
// the first operator's put is then refused and leaves the other's clip alone.
TEST_F(PictureTransferTest, AClipPutWhoseClipWasDeletedTakesNoOtherOperatorsClip)
{
    const std::string file = RecordedClipFile();
    ASSERT_GT(file.size(), kStreamHeaders);
    test::TestPanel other("127.0.0.21");
    test::TftpPeer ownStation("127.0.0.20");
    test::TftpPeer otherStation("127.0.0.21");
    const std::uint16_t frames = ClipFrames(file);
    panel->Set(Common(CommonKw::PixTransferWriteClip), Name("Mine"), frames);
    RunFields(4);
    panel->Set(Common(CommonKw::ClipDelete), test::U16(2));
    RunFields(4);
    other.Set(Common(CommonKw::PixTransferWriteClip), Name("Theirs"), frames);
    RunFields(4);

    EXPECT_FALSE(ownStation.Put("/pix/ramrec", file));
    EXPECT_EQ(ownStation.errorText, "the recorder made no clip for writing");
    ASSERT_TRUE(otherStation.Put("/pix/ramrec", file)) << otherStation.errorText;
    RunFields(4);
    EXPECT_EQ(ClipName(2), "Theirs");
}

// A read keeps to the clip that was selected when it started: a clip selected meanwhile waits for the next.
TEST_F(PictureTransferTest, ASelectionDuringAReadWaitsForTheNextRead)
{
    for (int clip = 1; clip <= 2; ++clip) {
        panel->Set(Channel(1, VtrKeyword::Tmc), std::uint8_t{17});
        RunFields(8);
        panel->Set(Channel(1, VtrKeyword::Tmc), std::uint8_t{0});
        RunFields(4);
        panel->Set(Common(CommonKw::PixTransferReadClip), test::U16(clip));
        for (std::uint32_t frame = 0; frame < 3; ++frame) {
            PutIntoRecorder(FrameByte(frame, true), RawFrame(1, 10 * clip + frame));
        }
    }
    panel->Set(Common(CommonKw::PixTransferReadClip), test::U16(1));
    const std::optional<std::string> first = client.Get("/pix/ramrec");
    ASSERT_TRUE(first.has_value());

    const int fd = os::open("/pix/ramrec", O_RDONLY);
    ASSERT_GE(fd, 0);
    std::string read(kStreamHeaders + 1000, '\0');
    ASSERT_EQ(os::read(fd, read.data(), read.size()), static_cast<int>(read.size()));
    panel->Set(Common(CommonKw::PixTransferReadClip), test::U16(2));
    RunFields(2);
    std::vector<char> portion(100000);
    int count = 0;
    while ((count = os::read(fd, portion.data(), portion.size())) > 0) {
        read.append(portion.data(), static_cast<std::size_t>(count));
    }
    EXPECT_EQ(os::close(fd), os::OK);
    EXPECT_TRUE(read == *first) << "clip 1 whole";
    const std::optional<std::string> second = client.Get("/pix/ramrec");
    ASSERT_TRUE(second.has_value());
    EXPECT_FALSE(second == first) << "then clip 2";
}

}  // namespace mixer::picture_transfer
