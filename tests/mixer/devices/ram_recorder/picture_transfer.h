// The fixture of the picture transfer tests: a frame whose RAM recorder holds stills and clips, a file client
// that fetches and puts them as pictures, and the raw frames and coded files that those tests compare.
#pragma once

#include "mixer/core/objects/data_base.h"
#include "mixer/devices/ram_recorder/channel/ram_rec_channel.h"
#include "mixer/devices/ram_recorder/pictures/bit_stream.h"
#include "mixer/devices/ram_recorder/pictures/sintrel_ram_rec_converter.h"
#include "mixer/devices/ram_recorder/store/ram_rec_common.h"
#include "platform/sim/video_frame.h"
#include "support/mixer/frame_test.h"
#include "support/tftp_peer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace mixer::picture_transfer {

using Kw = RamRecChannelKeyword;
using CommonKw = RamRecCommonKeyword;
using test::Target;

constexpr std::size_t kFileHeader = 50;
constexpr std::size_t kSeparator = 4;
// The first frame of a fetched file starts at this byte, whatever the lengths of the texts before
// it.
constexpr std::size_t kStreamHeaders = 512;
constexpr std::size_t kStillEntry = 42;

// Channels count from 1, so channel 1 is the first channel object itself. The keyword's type is
// left open because channels take recorder keywords and VtrKeyword alike.
inline Target Channel(int number, auto keyword)
{
    return {kRamRecCd, kRamRecFirstChannelCo + number - 1, keyword};
}

inline Target Common(CommonKw keyword)
{
    return {kRamRecCd, kRamRecCommonCo, keyword};
}

// Pads with zeros and cuts off longer text. A name that fills the array has no terminating zero,
// so readers must bound its length.
inline std::array<char, kRamRecNameSize> Name(std::string_view text)
{
    std::array<char, kRamRecNameSize> name{};
    std::copy_n(text.begin(), std::min(text.size(), name.size()), name.begin());
    return name;
}

// The layout of one standard's raw frame: `blanking` counts ten-bit samples in a line,
// `fieldWords` 32-bit words with padding, `active` and `total` lines. Index 0 is the field that
// comes first in memory.
struct Raster
{
    std::uint32_t blanking;
    std::array<std::uint32_t, 2> fieldWords;
    std::array<std::uint32_t, 2> active;
    std::array<std::uint32_t, 2> total;
};

// `fieldWords` must fit the other numbers, rounded up to 64 words. For the first 625-line field,
// 313 * 280 + 288 * 1440 = 502360 samples fill 156988 words, which gives 156992. A change to one
// number needs the sum done again.
constexpr Raster k625Raster{280, {156992, 156928}, {288, 288}, {313, 312}};
constexpr Raster k525Raster{268, {131840, 131328}, {244, 243}, {263, 262}};

// A raw frame as the recorder keeps it: black blanking, smooth lines that differ with `seed`.
inline std::string RawFrame(std::uint32_t standard, std::uint32_t seed)
{
    // 1 selects 625 lines; any other number falls to 525.
    const Raster& raster = standard == 1 ? k625Raster : k525Raster;
    std::vector<std::uint32_t> words(raster.fieldWords[0] + raster.fieldWords[1], 0);
    std::uint32_t* field = words.data();
    for (std::size_t f = 0; f < 2; ++f) {
        tagBITWRITER writer;
        BitWriter_Initialize(&writer, field, raster.fieldWords[f], 0, 0);
        for (std::uint32_t line = 0; line < raster.total[f]; ++line) {
            for (std::uint32_t n = 0; n < raster.blanking; ++n) {
                BitWriter_WriteBits(&writer, n % 2 == 0 ? 512 : 64, 10);
            }
            for (std::uint32_t i = 0; line < raster.active[f] && i < 1440; ++i) {
                // Each step of the seed moves the samples by 101: the first one is 101 for seed 1
                // and 202 for seed 2, so frames that change places are noticed.
                BitWriter_WriteBits(&writer, (i * 3 + line * 13 + seed * 101) % 1024, 10);
            }
        }
        BitWriter_Flush(&writer);
        field += raster.fieldWords[f];
    }
    return {reinterpret_cast<const char*>(words.data()), words.size() * 4};
}

// The frame as a file carries it.
inline std::string PictureFrame(std::uint32_t standard, const std::string& raw)
{
    ConvertInfo_FromRamRec from{.standard = standard,
                                .flags = 1,
                                .source = raw.data(),
                                .sourceSize = static_cast<std::uint32_t>(raw.size())};
    EXPECT_EQ(CSintrelRamRecConverter::Convert_FromRamRec(&from), 0U);
    // Cut to `produced`, the length of header and coded data, not to the size of the buffer.
    return {reinterpret_cast<const char*>(from.producedBuffer.data()), from.produced};
}

class PictureTransferTest : public test::FrameTest
{
protected:
    static CRamRecCommon& Store() { return *FindObject<CRamRecCommon>({kRamRecCd, kRamRecCommonCo}); }

    // Where the frame that is selected for reading, or the one that a write fills, lies: in bytes.
    static std::uint32_t FrameByte(std::uint32_t frame, bool read)
    {
        // The driver counts in units of 256 bytes, so unit 3 is byte 768. The address depends on
        // the current selection, which must be made first; without one the test fails but goes on
        // with address 0.
        std::uint32_t units = 0;
        bool found = false;
        Locked([&] {
            const CRamRecCommonDriver* driver = Store().GetDriver();
            found =
                read ? driver->GetReadFrameAddress(frame, units) : driver->GetWriteFrameAddress(frame, units);
        });
        EXPECT_TRUE(found) << "frame " << frame;
        return units * 256;
    }

    // Writes straight into the simulated recorder's memory, past the panel and the commands, so no
    // fields have to run before the picture can be read.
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

    static std::uint16_t WriteStillSlot()
    {
        std::uint16_t slot = 0;
        Locked([&] { slot = Store().Volatile().writeStillSlot; });
        return slot;
    }

    // The list comes in several parts, and `index` counts on from one part to the next. Slot 1 of
    // the first part takes bytes 42 to 83, with its name from byte 44. A slot beyond the list
    // gives an empty string, the same as an unnamed one.
    std::string StillName(std::uint16_t slot)
    {
        std::string name;
        std::size_t index = 0;
        for (const test::Bytes& part : panel->ReadAll(Common(CommonKw::StillInfos))) {
            for (std::size_t at = 0; at + kStillEntry <= part.size(); at += kStillEntry, ++index) {
                if (index == slot) {
                    const char* text = reinterpret_cast<const char*>(&part[at + 2]);
                    name.assign(text, ::strnlen(text, kRamRecNameSize));
                }
            }
        }
        return name;
    }

    // Works like StillName with entries of 44 bytes. The clip number is the index itself, entry 0
    // included: clip 2 starts at byte 88 if the first part reaches that far.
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
        panel->Set(Channel(1, Kw::RecordStill), still);
        RunFields(10);
        // Must come before FrameByte, which asks for the frame selected for reading, and after the
        // fields above, in which the recording takes place.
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
        // A failed fetch gives an empty string, so callers check that the size exceeds
        // kStreamHeaders before they use the file.
        return client.Get("/pix/ramrec").value_or("");
    }

    static std::uint16_t ClipFrames(const std::string& file)
    {
        // Skips the ten characters of the key and reads digits up to the line end:
        // "numframes=6\r\n" gives 6. Without the key the count is 0.
        const std::size_t at = file.find("numframes=");
        return at == std::string::npos ? 0 : static_cast<std::uint16_t>(std::stoi(file.substr(at + 10)));
    }

    test::TftpPeer client;
};

}  // namespace mixer::picture_transfer
