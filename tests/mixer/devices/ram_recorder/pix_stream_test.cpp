// The picture file as a stream: its header, its standard, reads and writes that are cut or fail, and the
// transfer lock and buffers that a failed frame gives back.
#include "mixer/devices/ram_recorder/pictures/picture_device_ram_rec_qsd.h"
#include "picture_transfer.h"
#include "platform/board/dma.h"
#include "platform/io/io.h"
#include "platform/sim/video_frame.h"

namespace mixer::picture_transfer {

// These tests drive the picture file `/pix/ramrec` from both ends: a client gets and puts the
// stream, while the helpers look straight into the recorder's memory. `StillWithPicture` prepares
// a still for reading and returns its raw bytes, `Get` then yields the matching file, and a panel
// keyword selects where the next `Put` goes. That selection has to come before `FrameByte`, which
// tells the address of the selected frame, and before the write itself. Tests that provoke a
// failure call `TakeErrors` afterwards and then mostly check that the next transfer works.
TEST_F(PictureTransferTest, AFileCutInsideAFrameIsFinishedWithZeros)
{
    const std::string raw = StillWithPicture(2, 1, 3);
    const std::string file = client.Get("/pix/ramrec").value_or("");
    ASSERT_GT(file.size(), kStreamHeaders);
    panel->Set(Common(CommonKw::PixTransferWriteStill), Name("Half"), test::U16(8));
    const std::uint32_t target = FrameByte(0, false);
    // The target is filled with 0x55 first, so the zeros expected at the end of the frame can only
    // come from the write, not from memory that was empty before.
    PutIntoRecorder(target, std::string(raw.size(), '\x55'));

    // The cut keeps the whole header and half of the picture data, rounded down to a multiple of
    // four: 1,000,006 bytes of data would give 500,003 and then 500,000.
    const std::size_t half = kStreamHeaders + (file.size() - kStreamHeaders) / 2 / 4 * 4;
    ASSERT_TRUE(client.Put("/pix/ramrec", file.substr(0, half)));
    const std::string written = InRecorder(target, raw.size());
    EXPECT_EQ(written.substr(0, 1000), raw.substr(0, 1000)) << "the frame begins as the file does";
    EXPECT_EQ(written.substr(raw.size() - 1000), std::string(1000, '\0')) << "and ends in zeros";
}

// The picture data begin wherever the text header ends, not only on a word of the blocks that bring them.
TEST_F(PictureTransferTest, APixHeaderOfAnyLengthLoads)
{
    const std::string raw = StillWithPicture(2, 1, 3);
    const std::string file = client.Get("/pix/ramrec").value_or("");
    ASSERT_GT(file.size(), kStreamHeaders);
    // Taking out 1, 2 or 3 bytes puts the start of the picture off a four-byte boundary; 4 brings
    // it back onto one.
    for (const std::size_t shorter : {1U, 2U, 3U, 4U}) {
        SCOPED_TRACE(shorter);
        std::string put = file;
        // The last header byte, at `kStreamHeaders - 1`, is the 0 that ends the text. The bytes
        // erased are the ones just before it, so the 0 stays and the picture follows it that much
        // earlier.
        put.erase(kStreamHeaders - 1 - shorter, shorter);
        panel->Set(Common(CommonKw::PixTransferWriteStill), Name("Short"), test::U16(8));
        const std::uint32_t target = FrameByte(0, false);
        PutIntoRecorder(target, std::string(raw.size(), '\x55'));
        ASSERT_TRUE(client.Put("/pix/ramrec", put)) << client.errorText;
        EXPECT_TRUE(InRecorder(target, raw.size()) == raw);
    }
}

// A transfer that breaks off is treated differently from a file that merely ends early: the short
// file is filled up with zeros, the broken one must leave the old frame untouched.
TEST_F(PictureTransferTest, AWriteThatBreaksOffLeavesTheFrameInTheRecorderAsItWas)
{
    const std::string raw = StillWithPicture(2, 1, 4);
    const std::string file = client.Get("/pix/ramrec").value_or("");
    ASSERT_GT(file.size(), kStreamHeaders);
    panel->Set(Common(CommonKw::PixTransferWriteStill), Name("Broken"), test::U16(8));
    const std::uint32_t target = FrameByte(0, false);
    const std::string before(raw.size(), '\x55');
    PutIntoRecorder(target, before);

    client.BreakAfterBlocks(100);
    EXPECT_FALSE(client.Put("/pix/ramrec", file));
    TakeErrors();
    EXPECT_TRUE(InRecorder(target, raw.size()) == before) << "no half frame finished with zeros";
    // Nothing is selected again before this write, so the selection must outlive the broken
    // transfer; the same `target` is then expected to hold the picture.
    ASSERT_TRUE(client.Put("/pix/ramrec", file)) << "and the next write goes through";
    EXPECT_TRUE(InRecorder(target, raw.size()) == raw);
}

// A frame that fails in any way gives the board's transfer lock back, so the next picture and the
// recorder's catalogue still get through.
TEST_F(PictureTransferTest, AFailedFrameLeavesTheRecorderFreeForTheNext)
{
    const std::string raw = StillWithPicture(4, 1, 5);
    const std::string file = client.Get("/pix/ramrec").value_or("");
    ASSERT_GT(file.size(), kStreamHeaders);
    // The first two faults are raised in the simulated DMA, at the start of a transfer and during
    // it. The third needs no DMA fault, since the frame has no address to go to.
    enum class Fault
    {
        RefusedStart,
        NeverEnds,
        NoPlace
    };
    for (const Fault fault : {Fault::RefusedStart, Fault::NeverEnds, Fault::NoPlace}) {
        SCOPED_TRACE(static_cast<int>(fault));
        // This is a reference to the simulation's own flags, so a value set here acts at once and
        // stays until it is cleared.
        os::sim::DmaFaults& faults = os::sim::Frame().dmaFaults;
        std::string put = file;
        if (fault == Fault::NoPlace) {
            // A clip of two frames has one block of eight: the ninth frame has no place.
            panel->Set(Common(CommonKw::PixTransferWriteClip), Name("Nowhere"), test::U16(2));
            RunFields(4);
            // The file already holds one frame, and the loop adds eight more without their
            // headers, which makes nine.
            for (int frame = 1; frame < 9; ++frame) {
                put += file.substr(kStreamHeaders);
            }
        } else {
            panel->Set(Common(CommonKw::PixTransferWriteStill), Name("Fail"), test::U16(9));
        }
        faults.refuseStart = fault == Fault::RefusedStart;
        faults.stall = fault == Fault::NeverEnds;
        EXPECT_FALSE(client.Put("/pix/ramrec", put));
        // The faults are cleared before the driver is serviced and before the good write below,
        // which would otherwise meet them too.
        faults = {};
        os::DmaDriverGet(0)->Service();
        RunFields(4);
        TakeErrors();

        panel->Set(Common(CommonKw::PixTransferWriteStill), Name("Next"), test::U16(6));
        const std::uint16_t slot = WriteStillSlot();
        ASSERT_TRUE(client.Put("/pix/ramrec", file));
        EXPECT_TRUE(InRecorder(FrameByte(0, false), raw.size()) == raw);
        RunFields(4);
        // The catalogue has one entry of 156 bytes for each slot, so the name for slot 6 lies 936
        // bytes after that of slot 0. Five bytes are compared to include the 0 that ends the name.
        EXPECT_EQ(
            os::sim::Main().ReadRecorderMemory(os::sim::MainBoard::kMetadataAddress + 38704 + slot * 156u, 5),
            (std::vector<std::uint8_t>{'N', 'e', 'x', 't', 0}))
            << "the catalogue is written back";
        ASSERT_TRUE(client.Get("/pix/ramrec").has_value()) << "and a read still runs";
    }
}

// A clip whose length runs past its blocks fails at the first frame without a place; the buffer taken for
// that frame goes back with the others, so failed reads never use the transfer up.
TEST_F(PictureTransferTest, AClipReadThatMeetsAFrameWithoutAPlaceGivesEveryBufferBack)
{
    // Transport command 17 records into a new clip and 0 stops it, so the channel has a short clip
    // of its own to read.
    panel->Set(Channel(1, VtrKeyword::Tmc), std::uint8_t{17});
    RunFields(12);
    panel->Set(Channel(1, VtrKeyword::Tmc), std::uint8_t{0});
    RunFields(4);
    panel->Set(Common(CommonKw::PixTransferReadClip), test::U16(1));
    const std::optional<std::string> whole = client.Get("/pix/ramrec");
    ASSERT_TRUE(whole.has_value());
    std::uint16_t length = 0;
    Locked([&] {
        Le<std::uint16_t>& stored = Store().GetMetaData()->clipLength[1];
        // The whole stored word is kept, not only the length bits, so that the end of the test can
        // put it back exactly.
        length = stored;
        // Only the bits under the mask become 2000; the others in the word keep their values.
        stored = static_cast<std::uint16_t>((length & ~_TRamRecCommonMeta::kClipLengthMask) | 2000);
    });
    ASSERT_NE(length & _TRamRecCommonMeta::kClipLengthMask, 0) << "the clip was recorded";
    // One failure would hide a lost buffer. Repeating it lets such losses add up until a later
    // attempt can no longer deliver its frames.
    for (int attempt = 0; attempt < 6; ++attempt) {
        SCOPED_TRACE(attempt);
        // The file is opened directly because the client's `Get` gives no result for a failed
        // read, while this test needs the bytes that came before the failure.
        const int fd = os::open("/pix/ramrec", O_RDONLY);
        ASSERT_GE(fd, 0);
        std::vector<char> portion(100000);
        std::size_t delivered = 0;
        int count = 0;
        // The loop ends on 0 as well as on -1; the check after it tells a failed read from a
        // normal end.
        while ((count = os::read(fd, portion.data(), portion.size())) > 0) {
            delivered += static_cast<std::size_t>(count);
        }
        EXPECT_EQ(count, -1) << "the frame without a place fails the read";
        // More than the whole clip may arrive: blocks hold eight frames, so a clip that ends
        // inside a block has places behind its last frame, and the false length makes those
        // readable too.
        EXPECT_GE(delivered, whole->size()) << "after every frame that has one";
        os::close(fd);
        TakeErrors();
    }

    Locked([&] { Store().GetMetaData()->clipLength[1] = length; });
    EXPECT_TRUE(client.Get("/pix/ramrec") == whole) << "the clip reads whole again";
}

// A stream is accepted by the start of its file header and by its standard. A standard without the
// `LB` ending still counts as the same one, while another line count is refused.
TEST_F(PictureTransferTest, OnlyAPixStreamOfTheFramesStandardLoads)
{
    os::sim::Main().SetReference(os::sim::Reference::Lines525);
    RunSeconds(2);
    const std::string raw = StillWithPicture(3, 0x102, 9);
    const std::string file = client.Get("/pix/ramrec").value_or("");
    ASSERT_GT(file.size(), kStreamHeaders);
    // The helper below searches for this name and replaces it; if it were absent, `replace` would
    // throw on the position `npos`.
    ASSERT_NE(file.find("standard=720x525_59iLB\r\n"), std::string::npos);

    // The header keeps its 512 bytes: what a shorter standard name frees goes into the padding.
    const auto withStandard = [&](const std::string& standard) {
        std::string changed = file;
        // `720x525_59i` has 11 characters, so 2 are made up with spaces. A name longer than 13
        // would make this unsigned difference wrap.
        const std::size_t shorter = 13 - standard.size();
        changed.replace(changed.find("720x525_59iLB"), 13, standard);
        // After the replacement the closing 0 has moved forward by `shorter`, so the spaces go in
        // right before it and push it back to its place.
        changed.insert(kStreamHeaders - 1 - shorter, shorter, ' ');
        return changed;
    };
    struct Case
    {
        std::string standard;
        bool loads;
    };
    // The refused standard stands between two that load, so the last case also shows that a
    // refusal does not block the next write.
    for (const Case& c :
         {Case{"720x525_59i", true}, Case{"720x625_50i", false}, Case{"720x525_59iLB", true}}) {
        panel->Set(Common(CommonKw::PixTransferWriteStill), Name("Std"), test::U16(11));
        EXPECT_EQ(client.Put("/pix/ramrec", withStandard(c.standard)), c.loads) << c.standard;
        TakeErrors();
    }

    std::string foreign = file;
    foreign.replace(44, 3, "2.0");
    panel->Set(Common(CommonKw::PixTransferWriteStill), Name("Std"), test::U16(11));
    EXPECT_TRUE(client.Put("/pix/ramrec", foreign)) << "only the first 36 characters are compared";
    // The changed version text stays in place, but it has just been accepted, so the refusal must
    // come from the first six characters.
    foreign.replace(0, 6, "DEVICE");
    panel->Set(Common(CommonKw::PixTransferWriteStill), Name("Std"), test::U16(11));
    EXPECT_FALSE(client.Put("/pix/ramrec", foreign));
    TakeErrors();
}

TEST_F(PictureTransferTest, TheStreamComesOutAByteAtATimeAndEndsInZeroReads)
{
    // This has to run before `StillWithPicture`, which makes a still readable.
    EXPECT_FALSE(client.Get("/pix/ramrec").has_value()) << "nothing is selected for reading";
    TakeErrors();
    const std::string raw = StillWithPicture(1, 1, 2);
    // `raw` is the frame as it lies in the recorder; `PictureFrame` turns it into the form in
    // which the file carries it.
    const std::string picture = PictureFrame(1, raw);

    const int fd = os::open("/pix/ramrec", O_RDONLY);
    ASSERT_GE(fd, 0);
    std::string bytes;
    char byte = 0;
    // Single-byte reads go ten bytes past the header, across the change from text to picture data.
    // The size is tested first, so no byte is read and then dropped when the limit is reached.
    while (bytes.size() < kStreamHeaders + 10 && os::read(fd, &byte, 1) == 1) {
        bytes.push_back(byte);
    }
    std::vector<char> rest(picture.size());
    int count = 0;
    while ((count = os::read(fd, rest.data(), rest.size())) > 0) {
        bytes.append(rest.data(), static_cast<std::size_t>(count));
    }
    EXPECT_EQ(count, 0);
    EXPECT_EQ(os::read(fd, rest.data(), rest.size()), 0) << "a read after the data are done";
    EXPECT_EQ(os::close(fd), os::OK);
    ASSERT_EQ(bytes.size(), kStreamHeaders + picture.size());
    EXPECT_EQ(bytes.substr(kFileHeader, kSeparator), std::string(4, '\xFF'));
    EXPECT_EQ(bytes[kStreamHeaders - 1], '\0');
    EXPECT_TRUE(bytes.substr(kStreamHeaders) == picture);

    // One reader at a time: the transfer refuses a second start while one runs.
    Locked([] {
        // The refused second open must not disturb the first: one close still succeeds, and since
        // opens are not counted, the next close fails.
        CRamRecCommonDriver& driver = *Store().GetDriver();
        EXPECT_EQ(driver.DrivePixOpenRead(), 0);
        EXPECT_EQ(driver.DrivePixOpenRead(), -1);
        EXPECT_EQ(driver.DrivePixCloseRead(), 0);
        EXPECT_EQ(driver.DrivePixCloseRead(), -1) << "nothing left to end";
    });
}

// Header lines are matched by name, and each value is fitted to its field: 258 is 0x102 and leaves
// 2 in a byte, and -1 becomes all ones. The line without an equals sign is passed over, as the
// remark after it still arrives.
TEST_F(PictureTransferTest, AWrittenHeaderFillsItsFieldsWithinTheirBounds)
{
    CPictureDeviceRamRecQsd device("TEST_PIX", nullptr);
    const std::string remark(90, 'r');
    const std::string header = std::string(CPictureDevice::s_fileHeader) + std::string(4, '\xFF') +
                               "creator=QSDX\r\nnumframes=3\r\ndate=24 12 2026 23 59 58\r\nversion=258\r\n"
                               "mode=-1\r\nmarkin=100\r\nloop=7\r\nno equals sign\r\nremark=abc\r\n\0";
    ASSERT_EQ(device.Open(CPictureDevice::kWriteMode), 0);
    EXPECT_EQ(device.Write(header.data(), static_cast<int>(header.size())), static_cast<int>(header.size()));
    const CPixHeader& fields = device.PixHeader();
    EXPECT_EQ(std::string(fields.creator.data(), 4), "QSDX");
    EXPECT_EQ(fields.numFrames, 3u);
    EXPECT_EQ(fields.day, 24);
    EXPECT_EQ(fields.year, 2026);
    EXPECT_EQ(fields.second, 58);
    EXPECT_EQ(fields.version, 2) << "the low byte";
    EXPECT_EQ(fields.mode, 0xFFFFFFFFu);
    EXPECT_EQ(fields.markIn, 100u);
    EXPECT_EQ(fields.loopCount, 7u);
    EXPECT_EQ(std::string(fields.remark.data(), 4), std::string("abc\0", 4));
    EXPECT_TRUE(std::all_of(fields.remark.begin() + 3, fields.remark.end(), [](char c) { return c == 0; }));
    EXPECT_EQ(device.Close(), -1) << "a header without a picture loads nothing";

    ASSERT_EQ(device.Open(CPictureDevice::kWriteMode), 0);
    const std::string longRemark =
        std::string(CPictureDevice::s_fileHeader) + std::string(4, '\xFF') + "remark=" + remark + "\r\n\0";
    device.Write(longRemark.data(), static_cast<int>(longRemark.size()));
    // A remark that fills its field has no 0 behind it, so the string is built with an explicit
    // length.
    EXPECT_EQ(std::string(device.PixHeader().remark.data(), kRamRecRemarkSize),
              remark.substr(0, kRamRecRemarkSize));
    device.Close();
    EXPECT_EQ(device.Open(2), -1) << "only reading and writing";

    // The device with the base header tells frames and standard only.
    StillWithPicture(1, 1, 0);
    CPictureDeviceRamRec base("TEST_BASE", Store().GetDriver());
    ASSERT_EQ(base.Open(CPictureDevice::kReadMode), 0);
    // The text is 46 characters long, so 60 bytes cover it and the 0 after it. The 0x55 fill shows
    // that this 0 was written by the device.
    std::string start(kFileHeader + kSeparator + 60, '\x55');
    EXPECT_EQ(base.Read(start.data(), static_cast<int>(start.size())), static_cast<int>(start.size()));
    const std::string text = "numframes=1\r\nthumbnail=0\r\nstandard=720x625_50i";
    EXPECT_EQ(start.substr(kFileHeader + kSeparator, text.size() + 1), text + '\0');
    // A read may be closed after the header alone, whereas closing a write that brought only a
    // header fails.
    EXPECT_EQ(base.Close(), 0);

    // A name from the recorder that fills its field has no 0 after it, and is read no further.
    Locked([] {
        TRamRecStillRecord& still = Store().GetMetaData()->stills.at(Store().Volatile().pixTransferReadStill);
        // This is a copy, not a reference, so the old name survives the `fill` and can be put
        // back.
        const auto name = still.name;
        still.name.fill('n');
        EXPECT_EQ(Store().GetDriver()->GetClipname(), std::string(kRamRecNameSize, 'n'));
        still.name = name;
    });
}

}  // namespace mixer::picture_transfer
