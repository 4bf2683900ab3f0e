// Stills travel through the picture transfer file: read out, put back, and kept to the slot and the operator
// that chose them.
#include "picture_transfer.h"
#include "platform/board/calendar.h"
#include "platform/io/io.h"
#include "platform/sim/video_frame.h"

namespace mixer::picture_transfer {

TEST_F(PictureTransferTest, AStillTravelsAsAPixStreamAndLoadsIntoTheSlotThatKeywordThreeChose)
{
    const std::string raw = StillWithPicture(5, 1, 0);
    const std::optional<std::string> file = client.Get("/pix/ramrec");
    ASSERT_TRUE(file.has_value());
    ASSERT_GT(file->size(), kStreamHeaders);

    EXPECT_EQ(file->substr(0, kFileHeader),
              std::string("device:JX48\r\nPIXSTREAM_MF\r\nBIN_PIX\r\nVersion 1.0\r\n\0", 50));
    EXPECT_EQ(file->substr(kFileHeader, kSeparator), std::string(4, '\xFF'));
    const std::string header =
        file->substr(kFileHeader + kSeparator, kStreamHeaders - kFileHeader - kSeparator);
    EXPECT_EQ(header.back(), '\0') << "the headers end at byte 512";
    EXPECT_EQ(header.find('\0'), header.size() - 1);
    int year = 0;
    int month = 0;
    int day = 0;
    os::sysDateGet(&year, &month, &day);
    const std::string date =
        "date=" + std::to_string(day) + " " + std::to_string(month) + " " + std::to_string(year);
    EXPECT_TRUE(header.starts_with("creator=QSD\r\nnumframes=1\r\n" + date)) << header;
    EXPECT_NE(header.find("\r\nstandard=720x625_50i\r\nversion=1\r\nmode="), std::string::npos) << header;
    const std::size_t remark = header.find("\r\nloop=1\r\nremark=");
    ASSERT_NE(remark, std::string::npos) << header;
    EXPECT_EQ(header.find_first_not_of(' ', remark + 17), header.size() - 1) << "an empty remark, padded";
    EXPECT_EQ(file->substr(kStreamHeaders), PictureFrame(1, raw)) << "the picture data is the coded frame";

    // Keyword 3 names the still and picks its slot; the file's picture and date go there.
    panel->Set(Common(CommonKw::PixTransferWriteStill), Name("Back"), test::U16(7));
    const std::uint16_t slot = WriteStillSlot();
    ASSERT_LE(slot, kRamRecLastStill);
    ASSERT_NE(slot, 5);
    ASSERT_TRUE(client.Put("/pix/ramrec", *file));
    RunFields(4);
    EXPECT_EQ(InRecorder(FrameByte(0, false), raw.size()), raw) << "the raw frame is back, in slot " << slot;
    EXPECT_EQ(StillName(slot), "Back");

    panel->Set(Channel(1, Kw::LoadStill), test::U16(7));
    RunFields(2);
    Locked([&] {
        const auto* channel = FindObject<CRamRecChannel>({kRamRecCd, kRamRecFirstChannelCo});
        EXPECT_EQ(channel->State().activeStillId, 7) << "the loaded picture plays";
    });
    EXPECT_EQ(
        os::sim::Main().ReadRecorderMemory(os::sim::MainBoard::kMetadataAddress + 38704 + slot * 156u, 5),
        (std::vector<std::uint8_t>{'B', 'a', 'c', 'k', 0}))
        << "and the recorder's own catalogue has it";
    const std::string meta = client.Get("rr_meta.bin").value_or("");
    EXPECT_NE(meta.find(std::string("Back\0", 5)), std::string::npos) << "as has the metadata file";
    EXPECT_NE(meta.find(std::string("ramStill5\0", 10)), std::string::npos);
}

// A client that fetches the picture file while it has nothing to give, or puts one with nowhere to go or that
// holds no picture, hears why.
TEST_F(PictureTransferTest, ATransferWithoutAPictureIsRefusedWithTheReason)
{
    EXPECT_FALSE(client.Put("/pix/ramrec", "no picture at all"));
    EXPECT_EQ(client.errorText, "no clip or still selected for writing");
    panel->Set(Common(CommonKw::PixTransferWriteStill), Name("Any"), test::U16(2));
    for (const auto& [file, reason] : {std::pair{"", "file ends before the picture data"},
                                       std::pair{"no picture at all", "invalid file format"}}) {
        EXPECT_FALSE(client.Put("/pix/ramrec", file));
        EXPECT_EQ(client.errorText, reason);
    }

    EXPECT_FALSE(client.Get("/pix/ramrec").has_value());
    EXPECT_EQ(client.errorText, "no clip or still selected for transfer");
    panel->Set(Common(CommonKw::PixTransferReadClip), test::U16(9));
    EXPECT_FALSE(client.Get("/pix/ramrec").has_value());
    EXPECT_EQ(client.errorText, "the clip selected for transfer is empty");
    panel->Set(Common(CommonKw::PixTransferReadStill), test::U16(7), std::uint8_t{1});
    EXPECT_FALSE(client.Get("/pix/ramrec").has_value());
    EXPECT_EQ(client.errorText, "the still selected for transfer is empty");

    StillWithPicture(5, 1, 0);
    EXPECT_TRUE(client.Get("/pix/ramrec").has_value()) << client.errorText;
}

// A still selected for reading is the still of that number when the read starts: once it is deleted, a read
// is refused, though another still has moved into its slot.
TEST_F(PictureTransferTest, AReadOfADeletedStillGivesNoOtherStillsPicture)
{
    StillWithPicture(5, 1, 2);
    panel->Set(Channel(1, Kw::StillDelete), test::U16(5));
    RunFields(4);
    Locked([] {
        for (const std::uint16_t slot : {0, 1, 2, 3, 4, 9}) {
            Store().GetMetaData()->stills[slot].SetName("Taken" + std::to_string(slot));
        }
    });
    panel->Set(Channel(1, Kw::RecordStill), test::U16(9));
    RunFields(10);
    Locked([] { ASSERT_EQ(Store().GetRelatedHWStill(9), 5) << "still 9 has taken slot 5"; });

    EXPECT_FALSE(client.Get("/pix/ramrec").has_value());
    EXPECT_EQ(client.errorText, "the still selected for transfer is empty");
}

// A selection for writing takes its slot only with the put that uses it, and ends there: of two selections
// before one put only the second gets the picture, the first number stays empty, and a put without a
// selection is refused before it starts.
TEST_F(PictureTransferTest, OnlyTheSelectionThatIsPutTakesASlot)
{
    const std::string raw = StillWithPicture(5, 1, 6);
    const std::string file = client.Get("/pix/ramrec").value_or("");
    ASSERT_GT(file.size(), kStreamHeaders);
    panel->Set(Common(CommonKw::PixTransferWriteStill), Name("First"), test::U16(3));
    panel->Set(Common(CommonKw::PixTransferWriteStill), Name("Second"), test::U16(4));
    ASSERT_TRUE(client.Put("/pix/ramrec", file));
    RunFields(4);

    panel->Set(Common(CommonKw::PixTransferReadStill), test::U16(4), std::uint8_t{1});
    const std::optional<std::string> second = client.Get("/pix/ramrec");
    ASSERT_TRUE(second.has_value());
    EXPECT_TRUE(second->substr(kStreamHeaders) == PictureFrame(1, raw));
    panel->Set(Common(CommonKw::PixTransferReadStill), test::U16(3), std::uint8_t{1});
    EXPECT_FALSE(client.Get("/pix/ramrec").has_value()) << "still 3 was never put";
    EXPECT_EQ(client.errorText, "the still selected for transfer is empty");
    Locked([] { EXPECT_EQ(Store().GetRelatedHWStill(3), kRamRecNone); });

    EXPECT_FALSE(client.Put("/pix/ramrec", file)) << "the put ended the selection";
    EXPECT_EQ(client.errorText, "no clip or still selected for writing");
    panel->Set(Common(CommonKw::PixTransferWriteStill), Name("Second"), test::U16(4));
    EXPECT_TRUE(client.Put("/pix/ramrec", file)) << "a new selection puts again";
}

// Two operators select a still each; each one's put goes where that operator selected, whoever selected
// last. A put from a station that selected nothing, while two selections stand, goes nowhere.
TEST_F(PictureTransferTest, EachOperatorsPutGoesWhereThatOperatorSelected)
{
    StillWithPicture(5, 1, 6);
    const std::string file = client.Get("/pix/ramrec").value_or("");
    ASSERT_GT(file.size(), kStreamHeaders);
    test::TestPanel other("127.0.0.21");
    test::TftpPeer ownStation("127.0.0.20");
    test::TftpPeer otherStation("127.0.0.21");
    panel->Set(Common(CommonKw::PixTransferWriteStill), Name("Mine"), test::U16(3));
    other.Set(Common(CommonKw::PixTransferWriteStill), Name("Theirs"), test::U16(4));

    EXPECT_FALSE(client.Put("/pix/ramrec", file)) << "a third station has no selection of its own";
    EXPECT_EQ(client.errorText,
              "several stations have selected for writing: put from the station that selected");
    ASSERT_TRUE(ownStation.Put("/pix/ramrec", file)) << ownStation.errorText;
    RunFields(4);
    ASSERT_TRUE(otherStation.Put("/pix/ramrec", file)) << otherStation.errorText;
    RunFields(4);
    Locked([&] {
        const std::uint16_t mine = Store().GetRelatedHWStill(3);
        const std::uint16_t theirs = Store().GetRelatedHWStill(4);
        ASSERT_LE(mine, kRamRecLastStill);
        ASSERT_LE(theirs, kRamRecLastStill);
        EXPECT_EQ(Store().GetMetaData()->stills[mine].Name(), "Mine");
        EXPECT_EQ(Store().GetMetaData()->stills[theirs].Name(), "Theirs");
    });
}

// A key put beside its fill keeps to it when the pair is recorded again: slot 0, which reads as no key, is
// never given to a key.
TEST_F(PictureTransferTest, APutKeyStaysTheKeyOfItsFill)
{
    StillWithPicture(5, 1, 0);
    const std::string file = client.Get("/pix/ramrec").value_or("");
    ASSERT_GT(file.size(), kStreamHeaders);
    panel->Set(Common(CommonKw::PixTransferWriteStill), Name("ramStill5__k"), test::U16(5));
    const std::uint16_t slot = WriteStillSlot();
    EXPECT_NE(slot, 0);
    ASSERT_TRUE(client.Put("/pix/ramrec", file));
    RunFields(4);
    Locked([&] { EXPECT_EQ(Store().GetKeyHWStill(5), slot); });

    panel->Set(Common(CommonKw::SetVideoKeyMode1), std::uint8_t{1});
    panel->Set(Channel(1, Kw::RecordStill), test::U16(5));
    RunFields(10);
    Locked([&] {
        EXPECT_EQ(Store().GetKeyHWStill(5), slot) << "the key is recorded again into its own slot";
        EXPECT_EQ(Store().GetMetaData()->stills[5].relation, slot);
    });
}

// A key that is recorded for a renamed fill is named after the fill, as a rename names it, so that the
// relations rebuilt after the next picture put keep the two paired.
TEST_F(PictureTransferTest, AKeyRecordedForARenamedStillStaysItsKeyAfterAPut)
{
    StillWithPicture(5, 1, 0);
    const std::string file = client.Get("/pix/ramrec").value_or("");
    ASSERT_GT(file.size(), kStreamHeaders);
    panel->Set(Common(CommonKw::RenameStill), test::U16(5), std::string("Mine"));
    panel->Set(Common(CommonKw::SetVideoKeyMode1), std::uint8_t{1});
    panel->Set(Channel(1, Kw::RecordStill), test::U16(5));
    RunFields(60);
    std::uint16_t key = kRamRecNone;
    Locked([&] { key = Store().GetKeyHWStill(5); });
    ASSERT_LE(key, kRamRecLastStill);
    EXPECT_EQ(StillName(key), "Mine__k");

    panel->Set(Common(CommonKw::PixTransferWriteStill), Name("Other"), test::U16(7));
    ASSERT_TRUE(client.Put("/pix/ramrec", file));
    RunFields(4);
    Locked([&] { EXPECT_EQ(Store().GetKeyHWStill(5), key) << "still 5 keeps its key"; });
}

// A picture put over a still changes the catalogue only once it has arrived whole: a put that breaks off,
// or whose header ends on a line that refuses it, leaves the still's name and its key as they were.
TEST_F(PictureTransferTest, APutThatFailsHalfWayKeepsTheStillAndItsKey)
{
    panel->Set(Common(CommonKw::SetVideoKeyMode1), std::uint8_t{1});
    const std::string raw = StillWithPicture(5, 1, 7);
    const std::string file = client.Get("/pix/ramrec").value_or("");
    ASSERT_GT(file.size(), kStreamHeaders);
    std::uint16_t key = kRamRecNone;
    Locked([&] { key = Store().GetKeyHWStill(5); });
    ASSERT_LE(key, kRamRecLastStill);
    ASSERT_EQ(StillName(key), "ramStill5__k");
    const auto expectUntouched = [&] {
        EXPECT_EQ(StillName(5), "ramStill5");
        EXPECT_EQ(StillName(key), "ramStill5__k");
        Locked([&] { EXPECT_EQ(Store().GetKeyHWStill(5), key); });
    };

    panel->Set(Common(CommonKw::PixTransferWriteStill), Name("New"), test::U16(5));
    client.BreakAfterBlocks(100);
    EXPECT_FALSE(client.Put("/pix/ramrec", file)) << "broken off inside the picture";
    TakeErrors();
    expectUntouched();

    const std::string foreign = file.substr(0, kFileHeader + kSeparator) +
                                "creator=QSD\r\nstandard=720x525_59i" + '\0' + file.substr(kStreamHeaders);
    EXPECT_FALSE(client.Put("/pix/ramrec", foreign)) << "the last line names another standard";
    TakeErrors();
    expectUntouched();

    ASSERT_TRUE(client.Put("/pix/ramrec", file)) << "the same selection, put whole";
    RunFields(4);
    EXPECT_EQ(StillName(5), "New");
    EXPECT_EQ(StillName(key), "") << "the new fill has no key";
    Locked([&] { EXPECT_EQ(Store().GetKeyHWStill(5), kRamRecNone); });
}

// A put keeps to the slot that it found when its header came: a still selected meanwhile waits for a put of
// its own.
TEST_F(PictureTransferTest, ASelectionDuringAPutWaitsForTheNextPut)
{
    const std::string raw = StillWithPicture(2, 1, 8);
    const std::string file = client.Get("/pix/ramrec").value_or("");
    ASSERT_GT(file.size(), kStreamHeaders);
    panel->Set(Common(CommonKw::PixTransferWriteStill), Name("First"), test::U16(8));
    const int fd = os::open("/pix/ramrec", O_WRONLY);
    ASSERT_GE(fd, 0);
    const std::size_t half = kStreamHeaders + 4000;
    ASSERT_EQ(os::write(fd, file.data(), half), static_cast<int>(half));
    std::uint16_t slot = kRamRecNone;
    Locked([&] { slot = Store().Put().slot; });
    ASSERT_LE(slot, kRamRecLastStill);
    panel->Set(Common(CommonKw::PixTransferWriteStill), Name("Second"), test::U16(9));
    RunFields(2);
    ASSERT_EQ(os::write(fd, file.data() + half, file.size() - half), static_cast<int>(file.size() - half));
    EXPECT_EQ(os::close(fd), os::OK);
    RunFields(4);

    EXPECT_EQ(StillName(slot), "First");
    Locked([&] {
        EXPECT_EQ(Store().GetRelatedHWStill(8), slot);
        EXPECT_EQ(Store().GetRelatedHWStill(9), kRamRecNone);
    });
    panel->Set(Common(CommonKw::PixTransferReadStill), test::U16(8), std::uint8_t{1});
    EXPECT_TRUE(InRecorder(FrameByte(0, true), raw.size()) == raw) << "the picture went with its name";
    ASSERT_TRUE(client.Put("/pix/ramrec", file)) << "still 9's selection stands";
    Locked([&] { EXPECT_NE(Store().GetRelatedHWStill(9), kRamRecNone); });
}

}  // namespace mixer::picture_transfer
