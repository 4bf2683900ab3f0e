/*
 * Panel keywords select a still or clip, "/pix/ramrec" is read or written as a file through a TFTP
 * client or plain file calls, and the simulated recorder memory and catalogue are then compared
 * with what went in. A raw frame goes into recorder memory and comes out coded behind text
 * headers; putting that file back must restore the same raw bytes. A transfer works on what was
 * selected before it, so most tests select, transfer, run some fields and then look. Store state
 * is read inside Locked, and slots or addresses that a put will use are mostly noted before the
 * put.
 */
#include "mixer/core/objects/data_base.h"
#include "mixer/devices/ram_recorder/channel/ram_rec_channel.h"
#include "mixer/devices/ram_recorder/pictures/bit_stream.h"
#include "mixer/devices/ram_recorder/pictures/picture_device_ram_rec_qsd.h"
#include "mixer/devices/ram_recorder/pictures/sintrel_ram_rec_converter.h"
#include "mixer/devices/ram_recorder/store/ram_rec_common.h"
#include "platform/board/calendar.h"
#include "platform/board/dma.h"
#include "platform/io/io.h"
#include "platform/sim/video_frame.h"
#include "support/mixer/frame_test.h"
#include "support/tftp_peer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace mixer {
namespace {

using Kw = RamRecChannelKeyword;
using CommonKw = RamRecCommonKeyword;
using test::Target;

// A picture file starts with 50 bytes of identification that end in a 0, then four 0xFF bytes,
// then header text padded with spaces up to a 0 in byte 511. The picture data start at byte 512,
// so the text has 512 - 50 - 4 = 458 bytes including its 0.
constexpr std::size_t kFileHeader = 50;
constexpr std::size_t kSeparator = 4;
constexpr std::size_t kStreamHeaders = 512;
// Size of one entry in the StillInfos answer; the name starts two bytes into it.
constexpr std::size_t kStillEntry = 42;

// Channel numbers count from 1, so Channel(1, ...) addresses kRamRecFirstChannelCo itself.
Target Channel(int number, auto keyword)
{
    return {kRamRecCd, kRamRecFirstChannelCo + number - 1, keyword};
}

Target Common(CommonKw keyword)
{
    return {kRamRecCd, kRamRecCommonCo, keyword};
}

// Builds the fixed-size name field that the keywords take. Shorter text is padded with zeros and
// longer text is cut; a name that fills the field has no 0 after it.
std::array<char, kRamRecNameSize> Name(std::string_view text)
{
    std::array<char, kRamRecNameSize> name{};
    std::copy_n(text.begin(), std::min(text.size(), name.size()), name.begin());
    return name;
}

// Sizes of one stored frame; in the arrays, index 0 is the field that comes first in memory.
// `blanking` counts the 10-bit words ahead of each line's picture, `fieldWords` the 32-bit words a
// field occupies, `active` the lines with picture and `total` all its lines.
struct Raster
{
    std::uint32_t blanking;
    std::array<std::uint32_t, 2> fieldWords;
    std::array<std::uint32_t, 2> active;
    std::array<std::uint32_t, 2> total;
};

// The field sizes follow from the other numbers. For field 0 of 625 lines, 288 lines of 280 + 1440
// words and 25 lines of 280 words, at 10 bits each, make 5,023,600 bits or 156,987.5 words of 32
// bits. Rounded up to a multiple of 64 words (256 bytes) that is 156,992. Change one number and
// the rest must be worked out again.
constexpr Raster k625Raster{280, {156992, 156928}, {288, 288}, {313, 312}};
constexpr Raster k525Raster{268, {131840, 131328}, {244, 243}, {263, 262}};

// A raw frame as the recorder keeps it: black blanking, smooth lines that differ with `seed`.
std::string RawFrame(std::uint32_t standard, std::uint32_t seed)
{
    // Only standard 1 takes the 625-line raster; any other value, such as the 0x102 of the
    // 525-line test, takes the 525-line one.
    const Raster& raster = standard == 1 ? k625Raster : k525Raster;
    // Zeroed at the start, so the words between a field's last line and its rounded-up end stay 0
    // and the whole buffer can be compared byte for byte.
    std::vector<std::uint32_t> words(raster.fieldWords[0] + raster.fieldWords[1], 0);
    std::uint32_t* field = words.data();
    for (std::size_t f = 0; f < 2; ++f) {
        tagBITWRITER writer;
        BitWriter_Initialize(&writer, field, raster.fieldWords[f], 0, 0);
        for (std::uint32_t line = 0; line < raster.total[f]; ++line) {
            // Alternating 512 and 64 is black in 10-bit 4:2:2 video: neutral colour, then black
            // luma. The blanking counts are even, so each line's picture starts on a colour word
            // again.
            for (std::uint32_t n = 0; n < raster.blanking; ++n) {
                BitWriter_WriteBits(&writer, n % 2 == 0 ? 512 : 64, 10);
            }
            // The test on `line` is part of the loop condition, so lines past the active ones get
            // their blanking and nothing else. 1440 words are 720 luma and 720 colour samples.
            for (std::uint32_t i = 0; line < raster.active[f] && i < 1440; ++i) {
                BitWriter_WriteBits(&writer, (i * 3 + line * 13 + seed * 101) % 1024, 10);
            }
        }
        // A field need not end on a whole 32-bit word, so the last bits have to be written out
        // before the writer is set up anew for the next field.
        BitWriter_Flush(&writer);
        field += raster.fieldWords[f];
    }
    // Both fields in one string: for 625 lines (156,992 + 156,928) * 4 = 1,255,680 bytes.
    return {reinterpret_cast<const char*>(words.data()), words.size() * 4};
}

// The frame as a file carries it.
std::string PictureFrame(std::uint32_t standard, const std::string& raw)
{
    // `source` only points into `raw`. The converter is called directly here, so tests can compare
    // a transferred file with coded data that did not pass through the transfer.
    ConvertInfo_FromRamRec from{.standard = standard,
                                .flags = 1,
                                .source = raw.data(),
                                .sourceSize = static_cast<std::uint32_t>(raw.size())};
    EXPECT_EQ(CSintrelRamRecConverter::Convert_FromRamRec(&from), 0U);
    // Only the first `produced` bytes are the frame, and they are copied because `from` and its
    // buffer end with this function.
    return {reinterpret_cast<const char*>(from.producedBuffer.data()), from.produced};
}

// Gives the tests two views of the same picture: the file as a client sees it and the raw bytes in
// recorder memory. FrameByte links them, and its answer depends on the latest selection, so a test
// has to select before it asks for an address.
class PictureTransferTest : public test::FrameTest
{
protected:
    static CRamRecCommon& Store() { return *FindObject<CRamRecCommon>({kRamRecCd, kRamRecCommonCo}); }

    // Where the frame that is selected for reading, or the one that a write fills, lies: in bytes.
    static std::uint32_t FrameByte(std::uint32_t frame, bool read)
    {
        // The driver answers in units of 256 bytes, so unit 4 is byte 1024. Without a place for
        // the frame, `units` may still be 0, and the check below marks the test as failed.
        std::uint32_t units = 0;
        bool found = false;
        Locked([&] {
            const CRamRecCommonDriver* driver = Store().GetDriver();
            found =
                read ? driver->GetReadFrameAddress(frame, units) : driver->GetWriteFrameAddress(frame, units);
        });
        // EXPECT and not ASSERT, because googletest's ASSERT macros return without a value and do
        // not compile in a function that returns one.
        EXPECT_TRUE(found) << "frame " << frame;
        return units * 256;
    }

    static void PutIntoRecorder(std::uint32_t byte, const std::string& raw)
    {
        os::sim::Main().WriteRecorderMemory(
            byte, mixer::ByteSpan(reinterpret_cast<const std::uint8_t*>(raw.data()), raw.size()));
    }

    static std::string InRecorder(std::uint32_t byte, std::size_t size)
    {
        const std::vector<std::uint8_t> bytes = os::sim::Main().ReadRecorderMemory(byte, size);
        return {bytes.begin(), bytes.end()};
    }

    // The slot chosen by the latest write selection. Tests read it before the put, because a
    // finished put ends the selection.
    static std::uint16_t WriteStillSlot()
    {
        std::uint16_t slot = 0;
        Locked([&] { slot = Store().Volatile().writeStillSlot; });
        return slot;
    }

    // The panel's answer comes in several parts, each starting with a whole entry, so `index` runs
    // on across the parts while `at` starts again at 0. `slot` is the position in the recorder,
    // which can differ from the still's number. The result is empty if the slot has no name or is
    // not listed.
    std::string StillName(std::uint16_t slot)
    {
        std::string name;
        std::size_t index = 0;
        for (const test::Bytes& part : panel->ReadAll(Common(CommonKw::StillInfos))) {
            for (std::size_t at = 0; at + kStillEntry <= part.size(); at += kStillEntry, ++index) {
                if (index == slot) {
                    const char* text = reinterpret_cast<const char*>(&part[at + 2]);
                    // Bounded by the field size, since a name that fills its field has no 0 to
                    // stop at.
                    name.assign(text, ::strnlen(text, kRamRecNameSize));
                }
            }
        }
        return name;
    }

    // Works as StillName does, but with entries of 44 bytes and the clip's number as the index:
    // ClipName(2) reads the third entry.
    std::string ClipName(std::uint16_t clip)
    {
        constexpr std::size_t kClipEntry = 44;
        std::string name;
        std::size_t index = 0;
        for (const test::Bytes& part : panel->ReadAll(Common(CommonKw::ClipInfos))) {
            for (std::size_t at = 0; at + kClipEntry <= part.size(); at += kClipEntry, ++index) {
                if (index == clip) {
                    const char* text = reinterpret_cast<const char*>(&part[at + 2]);
                    name.assign(text, ::strnlen(text, kRamRecNameSize));
                }
            }
        }
        return name;
    }

    // Records still `still` on channel 1, gives its frame a picture and selects it for reading.
    std::string StillWithPicture(std::uint16_t still, std::uint32_t standard, std::uint32_t seed)
    {
        // The order matters: recording makes the still exist, and the selection is what lets
        // FrameByte(0, true) find its frame. The known picture then replaces whatever the
        // recording left there. The selection stays, so a test can fetch the file at once.
        panel->Set(Channel(1, Kw::RecordStill), still);
        RunFields(10);
        panel->Set(Common(CommonKw::PixTransferReadStill), still, 1);
        const std::string raw = RawFrame(standard, seed);
        PutIntoRecorder(FrameByte(0, true), raw);
        return raw;
    }

    // Records clip 1 on channel 1 and fetches it as a file.
    std::string RecordedClipFile()
    {
        panel->Set(Channel(1, VtrKeyword::Tmc), std::uint8_t{17});
        RunFields(12);
        panel->Set(Channel(1, VtrKeyword::Tmc), std::uint8_t{0});
        RunFields(4);
        panel->Set(Common(CommonKw::PixTransferReadClip), test::U16(1));
        // A failed fetch gives an empty string, which the callers catch by asking for more than
        // kStreamHeaders bytes.
        return client.Get("/pix/ramrec").value_or("");
    }

    static std::uint16_t ClipFrames(const std::string& file)
    {
        // "numframes=" has 10 characters, and std::stoi stops at the line end, so
        // "numframes=6\r\n" gives 6. Without that text the result is 0.
        const std::size_t at = file.find("numframes=");
        return at == std::string::npos ? 0 : static_cast<std::uint16_t>(std::stoi(file.substr(at + 10)));
    }

    // A station that made no selection itself. Its put still succeeds while one operator's
    // selection stands alone, which most tests rely on, but is refused when two operators have
    // selected.
    test::TftpPeer client;
};

// The full round trip: still 5 is read, each part of its file is checked, and the file is put as
// still 7. The new still is then looked up in recorder memory, in the panel's list, on the
// channel, in the recorder's catalogue and in the metadata file.
TEST_F(PictureTransferTest, AStillTravelsAsAPixStreamAndLoadsIntoTheSlotThatKeywordThreeChose)
{
    const std::string raw = StillWithPicture(5, 1, 0);
    const std::optional<std::string> file = client.Get("/pix/ramrec");
    ASSERT_TRUE(file.has_value());
    ASSERT_GT(file->size(), kStreamHeaders);

    // The explicit length of 50 keeps the final 0, at which a string made from the bare literal
    // would end.
    EXPECT_EQ(file->substr(0, kFileHeader),
              std::string("device:JX48\r\nPIXSTREAM_MF\r\nBIN_PIX\r\nVersion 1.0\r\n\0", 50));
    EXPECT_EQ(file->substr(kFileHeader, kSeparator), std::string(4, '\xFF'));
    const std::string header =
        file->substr(kFileHeader + kSeparator, kStreamHeaders - kFileHeader - kSeparator);
    EXPECT_EQ(header.back(), '\0') << "the headers end at byte 512";
    // The first 0 of the text is also its last byte, so the space before it is filled with
    // something other than zeros.
    EXPECT_EQ(header.find('\0'), header.size() - 1);
    int year = 0;
    int month = 0;
    int day = 0;
    os::sysDateGet(&year, &month, &day);
    // Day, month and year without leading zeros. The comparison below stops after the year, so the
    // time that may follow is left open.
    const std::string date =
        "date=" + std::to_string(day) + " " + std::to_string(month) + " " + std::to_string(year);
    EXPECT_TRUE(header.starts_with("creator=QSD\r\nnumframes=1\r\n" + date)) << header;
    EXPECT_NE(header.find("\r\nstandard=720x625_50i\r\nversion=1\r\nmode="), std::string::npos) << header;
    const std::size_t remark = header.find("\r\nloop=1\r\nremark=");
    ASSERT_NE(remark, std::string::npos) << header;
    // 17 is the length of the text searched for above. After it only spaces may come, up to the
    // closing 0 in the last byte.
    EXPECT_EQ(header.find_first_not_of(' ', remark + 17), header.size() - 1) << "an empty remark, padded";
    EXPECT_EQ(file->substr(kStreamHeaders), PictureFrame(1, raw)) << "the picture data is the coded frame";

    // Keyword 3 names the still and picks its slot; the file's picture and date go there.
    panel->Set(Common(CommonKw::PixTransferWriteStill), Name("Back"), test::U16(7));
    // The still's number is 7, but the slot is the recorder's choice. It must not be 5: the source
    // picture already lies there, and the comparison after the put would then prove nothing.
    const std::uint16_t slot = WriteStillSlot();
    ASSERT_LE(slot, kRamRecLastStill);
    ASSERT_NE(slot, 5);
    ASSERT_TRUE(client.Put("/pix/ramrec", *file));
    RunFields(4);
    EXPECT_EQ(InRecorder(FrameByte(0, false), raw.size()), raw) << "the raw frame is back, in slot " << slot;
    EXPECT_EQ(StillName(slot), "Back");

    // The channel is given the still's number, 7, and not its slot, so this also checks that the
    // number leads to the slot.
    panel->Set(Channel(1, Kw::LoadStill), test::U16(7));
    RunFields(2);
    Locked([&] {
        const auto* channel = FindObject<CRamRecChannel>({kRamRecCd, kRamRecFirstChannelCo});
        EXPECT_EQ(channel->State().activeStillId, 7) << "the loaded picture plays";
    });
    // The catalogue keeps the stills in records of 156 bytes from offset 38704 on, each starting
    // with its name. Slot 3, for example, lies at 38704 + 468 = 39172. The fifth byte compared is
    // the 0 that ends "Back".
    EXPECT_EQ(
        os::sim::Main().ReadRecorderMemory(os::sim::MainBoard::kMetadataAddress + 38704 + slot * 156u, 5),
        (std::vector<std::uint8_t>{'B', 'a', 'c', 'k', 0}))
        << "and the recorder's own catalogue has it";
    const std::string meta = client.Get("rr_meta.bin").value_or("");
    EXPECT_NE(meta.find(std::string("Back\0", 5)), std::string::npos) << "as has the metadata file";
    // Both names are searched with their closing 0, so that a longer one such as "ramStill5__k"
    // does not count as "ramStill5".
    EXPECT_NE(meta.find(std::string("ramStill5\0", 10)), std::string::npos);
}

// A client that fetches the picture file while it has nothing to give, or puts one with nowhere to go or that
// holds no picture, hears why.
TEST_F(PictureTransferTest, ATransferWithoutAPictureIsRefusedWithTheReason)
{
    // The content is as wrong as in the loop below, yet the reason given is the missing selection:
    // that is checked before the file's format.
    EXPECT_FALSE(client.Put("/pix/ramrec", "no picture at all"));
    EXPECT_EQ(client.errorText, "no clip or still selected for writing");
    panel->Set(Common(CommonKw::PixTransferWriteStill), Name("Any"), test::U16(2));
    // One selection serves both rounds. A refused put does not use it up, or the second round
    // would hear that nothing is selected.
    for (const auto& [file, reason] : {std::pair{"", "file ends before the picture data"},
                                       std::pair{"no picture at all", "invalid file format"}}) {
        EXPECT_FALSE(client.Put("/pix/ramrec", file));
        EXPECT_EQ(client.errorText, reason);
    }

    EXPECT_FALSE(client.Get("/pix/ramrec").has_value());
    EXPECT_EQ(client.errorText, "no clip or still selected for transfer");
    // Selecting an empty clip or still is accepted by itself; the refusal comes when the file is
    // fetched.
    panel->Set(Common(CommonKw::PixTransferReadClip), test::U16(9));
    EXPECT_FALSE(client.Get("/pix/ramrec").has_value());
    EXPECT_EQ(client.errorText, "the clip selected for transfer is empty");
    panel->Set(Common(CommonKw::PixTransferReadStill), test::U16(7), std::uint8_t{1});
    EXPECT_FALSE(client.Get("/pix/ramrec").has_value());
    EXPECT_EQ(client.errorText, "the still selected for transfer is empty");

    // After all these refusals a normal read must still start, so none of them may leave a
    // transfer open.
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
        // A name makes a slot count as taken. With 0 to 4 and 9 named, the recording of still 9
        // below lands in slot 5, which the deletion has just freed.
        for (const std::uint16_t slot : {0, 1, 2, 3, 4, 9}) {
            Store().GetMetaData()->stills[slot].SetName("Taken" + std::to_string(slot));
        }
    });
    panel->Set(Channel(1, Kw::RecordStill), test::U16(9));
    RunFields(10);
    // An ASSERT inside a lambda leaves only the lambda: the failure is recorded, but the test goes
    // on.
    Locked([] { ASSERT_EQ(Store().GetRelatedHWStill(9), 5) << "still 9 has taken slot 5"; });

    // The selection made for still 5 was never renewed. Had it been kept as slot 5, this would
    // deliver still 9's picture.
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
    // Both selections came from the same panel, so the second replaced the first.
    ASSERT_TRUE(client.Put("/pix/ramrec", file));
    RunFields(4);

    panel->Set(Common(CommonKw::PixTransferReadStill), test::U16(4), std::uint8_t{1});
    const std::optional<std::string> second = client.Get("/pix/ramrec");
    ASSERT_TRUE(second.has_value());
    // EXPECT_TRUE on a comparison reports only the result; a failing EXPECT_EQ would print two
    // whole pictures.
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

// A key put beside its fill keeps to it when the pair is recorded again: slot 0, which reads as no key, is
// never given to a key.
// Two operators select a still each; each one's put goes where that operator selected, whoever selected
// last. A put from a station that selected nothing, while two selections stand, goes nowhere.
TEST_F(PictureTransferTest, EachOperatorsPutGoesWhereThatOperatorSelected)
{
    StillWithPicture(5, 1, 6);
    const std::string file = client.Get("/pix/ramrec").value_or("");
    ASSERT_GT(file.size(), kStreamHeaders);
    test::TestPanel other("127.0.0.21");
    // A put is matched to the operator by the station's address. `ownStation` therefore belongs to
    // `panel`, and `otherStation` to `other`.
    test::TftpPeer ownStation("127.0.0.20");
    test::TftpPeer otherStation("127.0.0.21");
    panel->Set(Common(CommonKw::PixTransferWriteStill), Name("Mine"), test::U16(3));
    other.Set(Common(CommonKw::PixTransferWriteStill), Name("Theirs"), test::U16(4));

    EXPECT_FALSE(client.Put("/pix/ramrec", file)) << "a third station has no selection of its own";
    EXPECT_EQ(client.errorText, "no clip or still selected for writing");
    // "Mine" goes first although "Theirs" was selected last, so a transfer that simply took the
    // latest selection would fail the names checked below.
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

// A still's key carries the fill's name with "__k" added. Putting such a name for still 5 must
// make the picture the key of still 5 and not a new fill, and a later recording with its key must
// find that same slot again.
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

    // With this mode set, recording a still also records its key, so the recording below has to
    // decide where the key goes.
    panel->Set(Common(CommonKw::SetVideoKeyMode1), std::uint8_t{1});
    panel->Set(Channel(1, Kw::RecordStill), test::U16(5));
    RunFields(10);
    Locked([&] {
        EXPECT_EQ(Store().GetKeyHWStill(5), slot) << "the key is recorded again into its own slot";
        // The fill's own record holds the link: `relation` is the slot of its key. Still 5 lies in
        // slot 5 here, hence the index.
        EXPECT_EQ(Store().GetMetaData()->stills[5].relation, slot);
    });
}

// A picture put over a still changes the catalogue only once it has arrived whole: a put that breaks off,
// or whose header ends on a line that refuses it, leaves the still's name and its key as they were.
TEST_F(PictureTransferTest, APutThatFailsHalfWayKeepsTheStillAndItsKey)
{
    // Set before the still is recorded, so that StillWithPicture leaves a fill and a key behind.
    // Without the pair there would be no key that a failed put could disturb.
    panel->Set(Common(CommonKw::SetVideoKeyMode1), std::uint8_t{1});
    const std::string raw = StillWithPicture(5, 1, 7);
    const std::string file = client.Get("/pix/ramrec").value_or("");
    ASSERT_GT(file.size(), kStreamHeaders);
    std::uint16_t key = kRamRecNone;
    Locked([&] { key = Store().GetKeyHWStill(5); });
    ASSERT_LE(key, kRamRecLastStill);
    ASSERT_EQ(StillName(key), "ramStill5__k");
    // Run after each failed put. It looks at both names and at the link between fill and key,
    // since a put over still 5 would change all three.
    const auto expectUntouched = [&] {
        EXPECT_EQ(StillName(5), "ramStill5");
        EXPECT_EQ(StillName(key), "ramStill5__k");
        Locked([&] { EXPECT_EQ(Store().GetKeyHWStill(5), key); });
    };

    panel->Set(Common(CommonKw::PixTransferWriteStill), Name("New"), test::U16(5));
    // A hundred blocks go well past the 512 bytes of headers, so the header has already been
    // accepted when the transfer stops.
    client.BreakAfterBlocks(100);
    EXPECT_FALSE(client.Put("/pix/ramrec", file)) << "broken off inside the picture";
    TakeErrors();
    expectUntouched();

    // The standard is the last line and ends in the 0 itself, with no line break. The refusal can
    // therefore come only at the very end of the header, after the lines before it were taken.
    const std::string foreign = file.substr(0, kFileHeader + kSeparator) +
                                "creator=QSD\r\nstandard=720x525_59i" + '\0' + file.substr(kStreamHeaders);
    EXPECT_FALSE(client.Put("/pix/ramrec", foreign)) << "the last line names another standard";
    TakeErrors();
    expectUntouched();

    // Neither failure used up the selection, so no new one is made here.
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
    // The first write holds the whole header and 4000 bytes of picture, so the put has chosen its
    // slot but is far from complete when the second selection arrives.
    const std::size_t half = kStreamHeaders + 4000;
    ASSERT_EQ(os::write(fd, file.data(), half), static_cast<int>(half));
    std::uint16_t slot = kRamRecNone;
    // Put() describes the transfer in progress, and its slot is noted now because the next
    // selection must not change it.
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
    // Selecting still 8 for reading makes FrameByte(0, true) the address of its frame. Name and
    // picture are checked apart, as each could have gone elsewhere.
    panel->Set(Common(CommonKw::PixTransferReadStill), test::U16(8), std::uint8_t{1});
    EXPECT_TRUE(InRecorder(FrameByte(0, true), raw.size()) == raw) << "the picture went with its name";
    ASSERT_TRUE(client.Put("/pix/ramrec", file)) << "still 9's selection stands";
    Locked([&] { EXPECT_NE(Store().GetRelatedHWStill(9), kRamRecNone); });
}

TEST_F(PictureTransferTest, AClipReadsFrameByFrameAndWritesIntoTheClipThatKeywordFiveStarts)
{
    panel->Set(Channel(1, VtrKeyword::Tmc), std::uint8_t{17});
    RunFields(12);
    panel->Set(Channel(1, VtrKeyword::Tmc), std::uint8_t{0});
    RunFields(4);
    panel->Set(Common(CommonKw::PixTransferReadClip), test::U16(1));
    std::string expected;
    std::vector<std::string> raws;
    // Three frames with different seeds, so that swapped or repeated frames show up. The clip has
    // to be selected for reading first, or FrameByte would not find its frames.
    for (std::uint32_t frame = 0; frame < 3; ++frame) {
        raws.push_back(RawFrame(1, frame + 1));
        PutIntoRecorder(FrameByte(frame, true), raws.back());
        expected += PictureFrame(1, raws.back());
    }
    std::uint32_t frames = 0;
    Locked([&] { frames = Store().GetDriver()->GetReadPixNumFrames(); });
    ASSERT_GE(frames, 3u);
    // The frames after the third keep what the recording left there, so their expected data are
    // coded from recorder memory.
    for (std::uint32_t frame = 3; frame < frames; ++frame) {
        expected += PictureFrame(1, InRecorder(FrameByte(frame, true), raws[0].size()));
    }

    // TFTP blocks straddle the frames, so requests run on into the next frame.
    const std::optional<std::string> file = client.Get("/pix/ramrec");
    ASSERT_TRUE(file.has_value());
    EXPECT_NE(file->find("numframes=" + std::to_string(frames) + "\r\n"), std::string::npos);
    EXPECT_EQ(file->size(), kStreamHeaders + expected.size());
    EXPECT_TRUE(file->substr(kStreamHeaders) == expected) << "every frame of the clip, in order";

    // The clip is made with as many frames as the file holds. The recorder needs some fields to do
    // that, so the put has to wait.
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
    // The request itself reports nothing here; the put is where the operator learns that no clip
    // was made.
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
    // Running fields between the two requests lets the recorder finish the first clip before the
    // second is asked for. Clip 1 is the recording, so the new clips become 2 and 3.
    RunFields(4);
    other.Set(Common(CommonKw::PixTransferWriteClip), Name("Theirs"), frames);
    RunFields(4);

    EXPECT_FALSE(client.Put("/pix/ramrec", file)) << "a third station has no selection of its own";
    ASSERT_TRUE(ownStation.Put("/pix/ramrec", file)) << ownStation.errorText;
    RunFields(4);
    ASSERT_TRUE(otherStation.Put("/pix/ramrec", file)) << otherStation.errorText;
    RunFields(4);
    EXPECT_EQ(ClipName(2), "Mine");
    EXPECT_EQ(ClipName(3), "Theirs");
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
    // Clip 2 is the one just made for "Mine". With it gone, the next request gets number 2 again,
    // and the number alone no longer tells whose clip it is.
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
        // Seeds 10 to 12 go into clip 1 and 20 to 22 into clip 2, so no frame filled here is the
        // same in both.
        for (std::uint32_t frame = 0; frame < 3; ++frame) {
            PutIntoRecorder(FrameByte(frame, true), RawFrame(1, 10 * clip + frame));
        }
    }
    panel->Set(Common(CommonKw::PixTransferReadClip), test::U16(1));
    // An undisturbed read of clip 1, as the reference for the read that is interrupted below.
    const std::optional<std::string> first = client.Get("/pix/ramrec");
    ASSERT_TRUE(first.has_value());

    const int fd = os::open("/pix/ramrec", O_RDONLY);
    ASSERT_GE(fd, 0);
    // The headers and 1000 bytes of the first frame, so the read is well under way when clip 2 is
    // selected.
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

// The file ends early, but the transfer itself ends properly. The put therefore succeeds, and the
// recorder gets a full-sized frame whose missing part is zero.
TEST_F(PictureTransferTest, AFileCutInsideAFrameIsFinishedWithZeros)
{
    const std::string raw = StillWithPicture(2, 1, 3);
    const std::string file = client.Get("/pix/ramrec").value_or("");
    ASSERT_GT(file.size(), kStreamHeaders);
    panel->Set(Common(CommonKw::PixTransferWriteStill), Name("Half"), test::U16(8));
    const std::uint32_t target = FrameByte(0, false);
    // 0x55 in all bytes beforehand, so zeros found later were written by the put and were not
    // there already.
    PutIntoRecorder(target, std::string(raw.size(), '\x55'));

    // Half of the picture data, rounded down to a multiple of 4: with 1006 bytes of data, 503
    // becomes 500.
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
    for (const std::size_t shorter : {1U, 2U, 3U, 4U}) {
        SCOPED_TRACE(shorter);
        std::string put = file;
        // Takes padding away just before the closing 0. With `shorter` 3, bytes 508 to 510 go, the
        // 0 moves to 508 and the picture starts at 509. The four rounds cover each possible offset
        // within a 32-bit word.
        put.erase(kStreamHeaders - 1 - shorter, shorter);
        panel->Set(Common(CommonKw::PixTransferWriteStill), Name("Short"), test::U16(8));
        // Asked for again in each round, since each round makes a new selection. The 0x55 fill
        // wipes out the picture of the round before, which would otherwise pass for this one's.
        const std::uint32_t target = FrameByte(0, false);
        PutIntoRecorder(target, std::string(raw.size(), '\x55'));
        ASSERT_TRUE(client.Put("/pix/ramrec", put)) << client.errorText;
        EXPECT_TRUE(InRecorder(target, raw.size()) == raw);
    }
}

// The counterpart of the cut file: there the client ended the transfer normally, here it stops in
// the middle. What has arrived must then be dropped and not filled up with zeros.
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
    // The selection is still in place after the broken put, and the break applied to that one
    // transfer only.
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
    // Two faults of the simulated DMA, which refuses to start or never finishes, and one of
    // addressing, where the clip has no memory for a frame.
    enum class Fault
    {
        RefusedStart,
        NeverEnds,
        NoPlace
    };
    for (const Fault fault : {Fault::RefusedStart, Fault::NeverEnds, Fault::NoPlace}) {
        SCOPED_TRACE(static_cast<int>(fault));
        os::sim::DmaFaults& faults = os::sim::Frame().dmaFaults;
        std::string put = file;
        if (fault == Fault::NoPlace) {
            // A clip of two frames has one block of eight: the ninth frame has no place.
            panel->Set(Common(CommonKw::PixTransferWriteClip), Name("Nowhere"), test::U16(2));
            RunFields(4);
            // Adds the picture eight times to the one already in the file, which makes nine
            // frames.
            for (int frame = 1; frame < 9; ++frame) {
                put += file.substr(kStreamHeaders);
            }
        } else {
            panel->Set(Common(CommonKw::PixTransferWriteStill), Name("Fail"), test::U16(9));
        }
        faults.refuseStart = fault == Fault::RefusedStart;
        faults.stall = fault == Fault::NeverEnds;
        EXPECT_FALSE(client.Put("/pix/ramrec", put));
        // The faults must be cleared before the next put, which has to succeed and would otherwise
        // meet them again.
        faults = {};
        os::DmaDriverGet(0)->Service();
        RunFields(4);
        TakeErrors();

        panel->Set(Common(CommonKw::PixTransferWriteStill), Name("Next"), test::U16(6));
        // Noted before the put, for the catalogue check below.
        const std::uint16_t slot = WriteStillSlot();
        ASSERT_TRUE(client.Put("/pix/ramrec", file));
        EXPECT_TRUE(InRecorder(FrameByte(0, false), raw.size()) == raw);
        RunFields(4);
        EXPECT_EQ(
            os::sim::Main().ReadRecorderMemory(os::sim::MainBoard::kMetadataAddress + 38704 + slot * 156u, 5),
            (std::vector<std::uint8_t>{'N', 'e', 'x', 't', 0}))
            << "the catalogue is written back";
        // Reads still 4, whose selection from the start of the test is still in place.
        ASSERT_TRUE(client.Get("/pix/ramrec").has_value()) << "and a read still runs";
    }
}

// A clip whose length runs past its blocks fails at the first frame without a place; the buffer taken for
// that frame goes back with the others, so failed reads never use the transfer up.
TEST_F(PictureTransferTest, AClipReadThatMeetsAFrameWithoutAPlaceGivesEveryBufferBack)
{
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
        length = stored;
        // The field holds more than the length, so the bits outside the mask are kept. A length of
        // 2000 frames is far more than the clip has memory for, so a read must come to a frame
        // without an address.
        stored = static_cast<std::uint16_t>((length & ~_TRamRecCommonMeta::kClipLengthMask) | 2000);
    });
    ASSERT_NE(length & _TRamRecCommonMeta::kClipLengthMask, 0) << "the clip was recorded";
    // Six failed reads in a row: a buffer lost in each would add up until a later read could no
    // longer deliver its frames.
    for (int attempt = 0; attempt < 6; ++attempt) {
        SCOPED_TRACE(attempt);
        const int fd = os::open("/pix/ramrec", O_RDONLY);
        ASSERT_GE(fd, 0);
        std::vector<char> portion(100000);
        std::size_t delivered = 0;
        int count = 0;
        while ((count = os::read(fd, portion.data(), portion.size())) > 0) {
            delivered += static_cast<std::size_t>(count);
        }
        EXPECT_EQ(count, -1) << "the frame without a place fails the read";
        // At least the whole clip, and possibly more: memory is given out in blocks of several
        // frames, so frames past the recorded length can still have a place.
        EXPECT_GE(delivered, whole->size()) << "after every frame that has one";
        os::close(fd);
        TakeErrors();
    }

    // Puts the complete old value back, with the bits outside the length, so that the last read
    // compares with the first.
    Locked([&] { Store().GetMetaData()->clipLength[1] = length; });
    EXPECT_TRUE(client.Get("/pix/ramrec") == whole) << "the clip reads whole again";
}

// The standard in the file's header is checked against the recorder's own. "720x525_59iLB" and
// "720x525_59i" both load here, while "720x625_50i" is refused.
TEST_F(PictureTransferTest, OnlyAPixStreamOfTheFramesStandardLoads)
{
    os::sim::Main().SetReference(os::sim::Reference::Lines525);
    RunSeconds(2);
    const std::string raw = StillWithPicture(3, 0x102, 9);
    const std::string file = client.Get("/pix/ramrec").value_or("");
    ASSERT_GT(file.size(), kStreamHeaders);
    ASSERT_NE(file.find("standard=720x525_59iLB\r\n"), std::string::npos);

    // The header keeps its 512 bytes: what a shorter standard name frees goes into the padding.
    const auto withStandard = [&](const std::string& standard) {
        std::string changed = file;
        // 13 is the length of "720x525_59iLB". "720x525_59i" is 2 shorter, which moves the closing
        // 0 to byte 509; two spaces inserted there bring it back to 511.
        const std::size_t shorter = 13 - standard.size();
        changed.replace(changed.find("720x525_59iLB"), 13, standard);
        changed.insert(kStreamHeaders - 1 - shorter, shorter, ' ');
        return changed;
    };
    struct Case
    {
        std::string standard;
        bool loads;
    };
    for (const Case& c :
         {Case{"720x525_59i", true}, Case{"720x625_50i", false}, Case{"720x525_59iLB", true}}) {
        panel->Set(Common(CommonKw::PixTransferWriteStill), Name("Std"), test::U16(11));
        EXPECT_EQ(client.Put("/pix/ramrec", withStandard(c.standard)), c.loads) << c.standard;
        TakeErrors();
    }

    std::string foreign = file;
    // Byte 44 is where "1.0" stands. The compared part ends at byte 36, just before "Version", so
    // another version number passes, while the change to the first word below does not.
    foreign.replace(44, 3, "2.0");
    panel->Set(Common(CommonKw::PixTransferWriteStill), Name("Std"), test::U16(11));
    EXPECT_TRUE(client.Put("/pix/ramrec", foreign)) << "only the first 36 characters are compared";
    foreign.replace(0, 6, "DEVICE");
    // The put before succeeded and ended its selection. Without a new one this put would be
    // refused for that reason and not for its first word.
    panel->Set(Common(CommonKw::PixTransferWriteStill), Name("Std"), test::U16(11));
    EXPECT_FALSE(client.Put("/pix/ramrec", foreign));
    TakeErrors();
}

// Reads of one byte and of a whole picture's size must give the same stream, and the end must come
// as 0 and not as an error.
TEST_F(PictureTransferTest, TheStreamComesOutAByteAtATimeAndEndsInZeroReads)
{
    EXPECT_FALSE(client.Get("/pix/ramrec").has_value()) << "nothing is selected for reading";
    TakeErrors();
    const std::string raw = StillWithPicture(1, 1, 2);
    const std::string picture = PictureFrame(1, raw);

    const int fd = os::open("/pix/ramrec", O_RDONLY);
    ASSERT_GE(fd, 0);
    std::string bytes;
    char byte = 0;
    // Goes 10 bytes past the headers, so the change from header to picture data happens between
    // single-byte reads.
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
        // Calls the driver directly: the second open and the second close must each fail, and the
        // failed open must not end the read that is running.
        CRamRecCommonDriver& driver = *Store().GetDriver();
        EXPECT_EQ(driver.DrivePixOpenRead(), 0);
        EXPECT_EQ(driver.DrivePixOpenRead(), -1);
        EXPECT_EQ(driver.DrivePixCloseRead(), 0);
        EXPECT_EQ(driver.DrivePixCloseRead(), -1) << "nothing left to end";
    });
}

// Works on the device classes themselves and looks at the parsed fields. The first device has no
// driver, so only its handling of the header is tested.
TEST_F(PictureTransferTest, AWrittenHeaderFillsItsFieldsWithinTheirBounds)
{
    CPictureDeviceRamRecQsd device("TEST_PIX", nullptr);
    const std::string remark(90, 'r');
    // Values go through the limits of their fields: 258 is 0x102 and leaves 2 in a byte, and -1
    // becomes 0xFFFFFFFF without a sign. The line without "=" is passed over, and the remark after
    // it is still read.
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
    // The 90 characters are cut to the size of the field. All of it is then text, so the field has
    // to be read by its length and not up to a 0.
    EXPECT_EQ(std::string(device.PixHeader().remark.data(), kRamRecRemarkSize),
              remark.substr(0, kRamRecRemarkSize));
    device.Close();
    EXPECT_EQ(device.Open(2), -1) << "only reading and writing";

    // The device with the base header tells frames and standard only.
    StillWithPicture(1, 1, 0);
    CPictureDeviceRamRec base("TEST_BASE", Store().GetDriver());
    ASSERT_EQ(base.Open(CPictureDevice::kReadMode), 0);
    // Filled with 0x55, so the 0 expected after the text must come from the device. The text and
    // its 0 take 47 of the 60 bytes; the rest of the read runs into the picture data.
    std::string start(kFileHeader + kSeparator + 60, '\x55');
    EXPECT_EQ(base.Read(start.data(), static_cast<int>(start.size())), static_cast<int>(start.size()));
    const std::string text = "numframes=1\r\nthumbnail=0\r\nstandard=720x625_50i";
    EXPECT_EQ(start.substr(kFileHeader + kSeparator, text.size() + 1), text + '\0');
    EXPECT_EQ(base.Close(), 0);

    // A name from the recorder that fills its field has no 0 after it, and is read no further.
    Locked([] {
        TRamRecStillRecord& still = Store().GetMetaData()->stills.at(Store().Volatile().pixTransferReadStill);
        // The real name is put back before the lock is released, so code that waits for the lock
        // does not see the changed one.
        const auto name = still.name;
        still.name.fill('n');
        EXPECT_EQ(Store().GetDriver()->GetClipname(), std::string(kRamRecNameSize, 'n'));
        still.name = name;
    });
}

}  // namespace
}  // namespace mixer
