/*
 * Codes a whole raw picture into a file frame, and a file frame back into a raw picture, in one
 * call each. Both directions look up the standard's geometry, go field by field and line by line,
 * and start each line from the same black predictors, so the decoder can repeat the encoder's
 * predictions without extra data. Coding stops at the first write that finds no room; decoding
 * checks the header against the standard before it touches the output. No state outlives a call:
 * input, output and a buffer provided here all hang on the caller's info structure.
 */
#include "mixer/devices/ram_recorder/pictures/sintrel_ram_rec_converter.h"

#include "mixer/devices/ram_recorder/pictures/bit_stream.h"
#include "mixer/devices/ram_recorder/pictures/sintrel_standard.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace mixer {
namespace {

// Two samples per pixel: 720 pixels in the order Cb, Y, Cr, Y make 1440 values a line.
constexpr std::uint32_t kActiveSamples = 1440;
constexpr std::uint32_t kWidth = 720;
constexpr std::uint32_t kSampleBits = 10;
constexpr std::uint32_t kSampleMask = 0x3FF;
constexpr std::uint32_t kCodeBits = 6;
constexpr std::uint32_t kEscape = 63;
constexpr int kCodeBias = 32;
// 30 + 32 gives code 62, the highest one below the escape. A difference of 31 would become 63 and
// be read back as an escape.
constexpr int kLargestDifference = 30;
constexpr std::uint32_t kHeaderSize = 32;
constexpr std::uint32_t kSync = 0xFFFFFFFF;
constexpr std::uint32_t kFrameMarker = 0x00ABFFBA;
constexpr std::uint32_t kFormat = 3;
constexpr std::uint32_t kFormatScrambled = 0x10000;
constexpr std::uint32_t kFlagValid = 0x1;
constexpr std::uint32_t kFlagSecondMeaning = 0x100;  // scrambled output, or overlay
constexpr std::uint8_t kCodingDpcm = 1;
constexpr std::uint8_t kCodingPlain = 0;
constexpr std::uint32_t kBlackChroma = 512;
constexpr std::uint32_t kBlackLuma = 64;

// Copied byte for byte to and from the file, so the order and width of the members are the format:
// 12 + 4 + 4 + 1 + 1 + 2 + 2 + 2 + 4 = 32 bytes, with no padding between them.
struct Header
{
    std::array<std::uint32_t, 3> sync{kSync, kSync, kSync};
    std::uint32_t marker = kFrameMarker;
    std::uint32_t format = kFormat;
    std::uint8_t coding = kCodingDpcm;
    std::uint8_t zero = 0;
    std::uint16_t width = kWidth;
    std::uint16_t lines1 = 0;
    std::uint16_t lines2 = 0;
    std::uint32_t seed = 0;
};
static_assert(sizeof(Header) == kHeaderSize);

// Cb, Y, Cr, Y: the two luma positions share a predictor.
constexpr std::array<int, 4> kPredictorOf{0, 1, 2, 1};

// The last sample of each component, indexed through kPredictorOf. Coder and decoder must start
// from the same values, or the first difference of every line decodes wrongly.
struct Predictors
{
    std::array<std::uint32_t, 3> value{kBlackChroma, kBlackLuma, kBlackChroma};
};

// Counts in samples, not pixels: even ones get the chroma value, odd ones the luma value. Ends at
// the first write that fails.
bool WriteBlanking(tagBITWRITER& writer, std::uint32_t count)
{
    for (std::uint32_t n = 0; n < count; ++n) {
        if (!BitWriter_WriteBits(&writer, n % 2 == 0 ? kBlackChroma : kBlackLuma, kSampleBits)) {
            return false;
        }
    }
    return true;
}

// Only the low two bits of the format are compared, so a scrambled frame passes too: 0x10003 & 3
// is still 3. The line counts tie the frame to the standard the caller chose.
bool HeaderFits(const Header& header, const SintrelStandard& standard)
{
    return (header.format & 3U) == kFormat &&
           (header.coding == kCodingDpcm || header.coding == kCodingPlain) && header.zero == 0 &&
           header.width == kWidth && header.lines1 == standard.activeLines[0] &&
           header.lines2 == standard.activeLines[1];
}

}  // namespace

// Leaves *size untouched for an unknown standard, so the result must be looked at before the size
// is used.
std::uint32_t CSintrelRamRecConverter::GetRawDataFrameSize(std::uint32_t standard, std::uint32_t* size)
{
    const SintrelStandard* parameters = SintrelStandardOf(standard);
    if (parameters == nullptr) {
        return kUnknownStandard;
    }
    *size = parameters->rawBytes;
    return kOk;
}

std::uint32_t CSintrelRamRecConverter::Convert_FromRamRec(ConvertInfo_FromRamRec* info)
{
    const SintrelStandard* standard = SintrelStandardOf(info->standard);
    if (standard == nullptr) {
        return kUnknownStandard;
    }
    if ((info->flags & kFlagValid) == 0 || info->source == nullptr || info->sourceSize < standard->rawBytes) {
        return kBadRequest;
    }
    const std::uint32_t lines = standard->activeLines[0] + standard->activeLines[1];
    // The provided buffer belongs to info and lives as long as producedBuffer does. Its size
    // allows 8 bits per sample on average, which is one 16-bit escape to four 6-bit codes: (16 + 4
    // * 6) / 5 = 8. Since output is then set, a second call with the same info writes into the
    // same buffer.
    if (info->output == nullptr) {
        info->producedBuffer.assign(lines * 11520 / 8 + kHeaderSize, 0);
        info->output = info->producedBuffer.data();
        info->outputSize = static_cast<std::uint32_t>(info->producedBuffer.size());
    } else if (info->outputSize < lines * 5040 / 8 + kHeaderSize) {
        return kOutputTooSmall;
    }
    Header header;
    header.format = kFormat | ((info->flags & kFlagSecondMeaning) != 0 ? kFormatScrambled : 0);
    header.lines1 = static_cast<std::uint16_t>(standard->activeLines[0]);
    header.lines2 = static_cast<std::uint16_t>(standard->activeLines[1]);
    header.seed = info->seed;
    auto* out = static_cast<std::uint8_t*>(info->output);
    std::memcpy(out, &header, kHeaderSize);

    auto* data = reinterpret_cast<std::uint32_t*>(out + kHeaderSize);
    const std::uint32_t dataWords = (info->outputSize - kHeaderSize) / 4;
    tagBITWRITER writer;
    BitWriter_Initialize(&writer, data, dataWords, info->seed, 0);
    const auto* field = static_cast<const std::uint32_t*>(info->source);
    bool room = true;
    for (int f = 0; f < 2 && room; ++f) {
        tagBITREADER reader;
        // The reader restarts for each field because the fields lie at fixed word offsets.
        // Whatever follows the active lines is passed over when the field pointer moves on by
        // fieldWords.
        BitReader_Initialize(&reader, field, standard->fieldWords[f], 0, 0);
        for (std::uint32_t line = 0; line < standard->activeLines[f] && room; ++line) {
            BitReader_Skip(&reader, standard->blanking * kSampleBits);
            Predictors predictors;
            for (std::uint32_t i = 0; i < kActiveSamples && room; ++i) {
                const std::uint32_t sample = BitReader_ReadBits(&reader, kSampleBits) & kSampleMask;
                std::uint32_t& predictor = predictors.value[kPredictorOf[i % 4]];
                const int difference = static_cast<int>(sample) - static_cast<int>(predictor);
                // From predictor 64, sample 70 differs by 6 and becomes code 38. Sample 512
                // differs by 448, so it goes out as 63 followed by its ten bits, 16 bits in all.
                if (difference >= -kCodeBias && difference <= kLargestDifference) {
                    room = BitWriter_WriteBits(&writer, static_cast<std::uint32_t>(difference + kCodeBias),
                                               kCodeBits);
                } else {
                    room = BitWriter_WriteBits(&writer, kEscape, kCodeBits) &&
                           BitWriter_WriteBits(&writer, sample, kSampleBits);
                }
                // The coding loses nothing, so the sample itself is the value the decoder will
                // hold at this point.
                predictor = sample;
            }
        }
        field += standard->fieldWords[f];
    }
    // The data is whole words; the last is padded with zero bits.
    if (room && writer.bitCount != 0) {
        BitWriter_WriteBits(&writer, 0, 32 - writer.bitCount);
    }
    const auto written = static_cast<std::uint32_t>(writer.current - data) * 4;
    // The count includes the header and is capped at the words the buffer can hold, also when the
    // picture was cut.
    info->produced = std::min(written, dataWords * 4) + kHeaderSize;
    // A picture too busy for the buffer is cut where the buffer ends, and says so.
    return room ? kOk : kOutputTooSmall;
}

std::uint32_t CSintrelRamRecConverter::Convert_ToRamRec(ConvertInfo_ToRamRec* info)
{
    const SintrelStandard* standard = SintrelStandardOf(info->standard);
    if (standard == nullptr) {
        return kUnknownStandard;
    }
    const bool overlay = (info->flags & kFlagSecondMeaning) != 0;
    // Overlay needs the caller's own buffer, because it keeps what is already there. Sizes are
    // checked just for a caller's buffer; without one, expectedSize is ignored.
    if ((info->flags & kFlagValid) == 0 || info->header == nullptr || info->data == nullptr ||
        (overlay && info->output == nullptr) ||
        (info->output != nullptr &&
         (info->outputSize < info->expectedSize || info->expectedSize != standard->rawBytes))) {
        return kBadRequest;
    }
    Header header;
    // Copied into a local, so the header needs no alignment, but 32 bytes must be readable there.
    std::memcpy(&header, info->header, kHeaderSize);
    if (!HeaderFits(header, *standard)) {
        return kBadHeader;
    }
    if (info->output == nullptr) {
        info->producedBuffer.assign(standard->rawBytes, 0);
        info->output = info->producedBuffer.data();
        info->outputSize = standard->rawBytes;
    }
    tagBITREADER reader;
    BitReader_Initialize(&reader, static_cast<const std::uint32_t*>(info->data), info->dataSize / 4,
                         header.seed, (header.format & kFormatScrambled) != 0 ? 1 : 0);
    auto* field = static_cast<std::uint32_t*>(info->output);
    for (int f = 0; f < 2; ++f) {
        tagBITWRITER writer;
        BitWriter_Initialize(&writer, field, standard->fieldWords[f], 0, 0);
        for (std::uint32_t line = 0; line < standard->totalLines[f]; ++line) {
            if (overlay) {
                BitWriter_Skip(&writer, standard->blanking * kSampleBits);
            } else {
                WriteBlanking(writer, standard->blanking);
            }
            // Lines beyond the active ones have no data in the file; they get their blanking and
            // nothing is read for them.
            if (line >= standard->activeLines[f]) {
                continue;
            }
            Predictors predictors;
            for (std::uint32_t i = 0; i < kActiveSamples; ++i) {
                std::uint32_t sample = 0;
                std::uint32_t& predictor = predictors.value[kPredictorOf[i % 4]];
                if (header.coding == kCodingPlain) {
                    sample = BitReader_ReadBits(&reader, kSampleBits);
                } else {
                    // The sum is unsigned and may wrap; the mask below brings it back into ten
                    // bits. Predictor 64 with code 38 gives 70, while predictor 5 with code 0
                    // gives -27, which is masked to 997.
                    const std::uint32_t code = BitReader_ReadBits(&reader, kCodeBits);
                    sample = code == kEscape ? BitReader_ReadBits(&reader, kSampleBits)
                                             : predictor + code - static_cast<std::uint32_t>(kCodeBias);
                }
                // Damaged data must not reach into the neighbouring samples.
                sample &= kSampleMask;
                predictor = sample;
                BitWriter_WriteBits(&writer, sample, kSampleBits);
            }
        }
        // Overlay keeps the rest of the field as it was. Otherwise the word begun is completed
        // with zero bits first, as the fill below works on whole words.
        if (overlay) {
            BitWriter_Flush(&writer);
        } else {
            if (writer.bitCount != 0) {
                BitWriter_WriteBits(&writer, 0, 32 - writer.bitCount);
            }
            std::fill(writer.current, field + standard->fieldWords[f], 0U);
        }
        field += standard->fieldWords[f];
    }
    info->produced = standard->rawBytes;
    return kOk;
}

}  // namespace mixer
