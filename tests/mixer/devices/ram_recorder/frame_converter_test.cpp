/*
 * Takes synthetic 525-line frames through the picture coding and back, and compares the result
 * with the raw words. One path converts a whole frame in a single call; the other feeds the stream
 * converter in portions until it reports the frame complete. Both need the 32-byte header that the
 * coding step puts before the data. Further cases feed differences that run out of range, and
 * coded data that end at different bits of their last word.
 */
#include "mixer/devices/ram_recorder/pictures/bit_stream.h"
#include "mixer/devices/ram_recorder/pictures/sintrel_ram_rec_converter.h"
#include "mixer/devices/ram_recorder/pictures/sintrel_ram_rec_stream_converter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace mixer {
namespace {

constexpr std::uint32_t k525 = 2;
constexpr std::uint32_t kBlanking525 = 268;
// A field's ten-bit samples, rounded up to a multiple of 64 words. Field 1 has 263 * 268 blanking
// and 244 * 1440 picture samples, 421844 in all, which fill 131827 words; the next multiple of 64
// is 131840.
constexpr std::uint32_t kField1Words525 = 131840;

// A raw 525-line frame: smooth lines, as pictures are, whose starts need the escape.
std::vector<std::uint32_t> RawFrame()
{
    std::uint32_t size = 0;
    EXPECT_EQ(CSintrelRamRecConverter::GetRawDataFrameSize(k525, &size), 0U);
    std::vector<std::uint32_t> frame(size / 4, 0);
    const std::uint32_t fieldWords[] = {131840, 131328};
    const std::uint32_t active[] = {244, 243};
    const std::uint32_t total[] = {263, 262};
    std::uint32_t* field = frame.data();
    for (int f = 0; f < 2; ++f) {
        tagBITWRITER writer;
        BitWriter_Initialize(&writer, field, fieldWords[f], 0, 0);
        for (std::uint32_t line = 0; line < total[f]; ++line) {
            for (std::uint32_t n = 0; n < kBlanking525; ++n) {
                BitWriter_WriteBits(&writer, n % 2 == 0 ? 512 : 64, 10);
            }
            // Blanking is written for each line of the field, but picture samples just for the
            // first active[f] lines, so the last 19 lines of either field are 268 samples long.
            for (std::uint32_t i = 0; line < active[f] && i < 1440; ++i) {
                BitWriter_WriteBits(&writer, (i * 3 + line * 13) % 1024, 10);
            }
        }
        // Field 1 ends 8 bits into a word, which the flush puts out. The words behind it stay zero
        // from the vector, and the comparisons of whole frames cover them as well.
        BitWriter_Flush(&writer);
        field += fieldWords[f];
    }
    return frame;
}

TEST(FrameConverterTest, ARawFrameComesBackFromItsPictureFrame)
{
    const std::vector<std::uint32_t> raw = RawFrame();
    ConvertInfo_FromRamRec from{.standard = k525,
                                .flags = 1,
                                .source = raw.data(),
                                .sourceSize = static_cast<std::uint32_t>(raw.size() * 4),
                                .seed = 77};
    ASSERT_EQ(CSintrelRamRecConverter::Convert_FromRamRec(&from), 0U);
    ASSERT_GT(from.produced, 32U);
    std::uint32_t marker = 0;
    std::memcpy(&marker, from.producedBuffer.data() + 12, 4);
    EXPECT_EQ(marker, 0x00ABFFBAU);

    // The way back gets the header and the coded data as separate pointers, and is given no seed.
    // 258 is 0x102, so its low byte is the 2 of the 525-line standard.
    ConvertInfo_ToRamRec to{.standard = 258,
                            .flags = 1,
                            .header = from.producedBuffer.data(),
                            .data = from.producedBuffer.data() + 32,
                            .dataSize = from.produced - 32};
    ASSERT_EQ(CSintrelRamRecConverter::Convert_ToRamRec(&to), 0U) << "258 converts like 2";
    ASSERT_EQ(to.producedBuffer.size(), raw.size() * 4);
    const auto* back = reinterpret_cast<const std::uint32_t*>(to.producedBuffer.data());
    const auto mismatch = std::mismatch(raw.begin(), raw.end(), back);
    EXPECT_EQ(mismatch.first, raw.end()) << "first difference at word " << (mismatch.first - raw.begin())
                                         << ": " << std::hex << *mismatch.first << " " << *mismatch.second;

    // The copy also takes over the buffer and output pointer of the finished conversion. Both are
    // reset so that it starts like a new request, still with the 525-line header and data.
    ConvertInfo_ToRamRec other = to;
    other.standard = 1;
    other.producedBuffer.clear();
    other.output = nullptr;
    EXPECT_EQ(CSintrelRamRecConverter::Convert_ToRamRec(&other), 4U)
        << "the line counts of the other standard";
    // An unknown standard is refused although no source is given, with a result other than that
    // for a header that does not match.
    ConvertInfo_FromRamRec unknown{.standard = 3, .flags = 1};
    EXPECT_EQ(CSintrelRamRecConverter::Convert_FromRamRec(&unknown), 1U);
}

TEST(FrameConverterTest, CorruptDifferencesStayInsideTheirSample)
{
    // Every code 0 takes 32 off its predictor: luma runs below zero within a few samples.
    const std::vector<std::uint8_t> header = [] {
        // The zeros need a header that the converter accepts for this standard, so it comes from a
        // real conversion. Its 32 bytes are copied out because `from` ends with the lambda.
        ConvertInfo_FromRamRec from{.standard = k525, .flags = 1};
        std::vector<std::uint32_t> raw = RawFrame();
        from.source = raw.data();
        from.sourceSize = static_cast<std::uint32_t>(raw.size() * 4);
        CSintrelRamRecConverter::Convert_FromRamRec(&from);
        return std::vector<std::uint8_t>(from.producedBuffer.begin(), from.producedBuffer.begin() + 32);
    }();
    // More than enough data: 701280 picture samples at 6 bits take 131490 words, so the conversion
    // cannot fail for want of input.
    const std::vector<std::uint32_t> zeros(300000, 0);
    ConvertInfo_ToRamRec to{.standard = k525,
                            .flags = 1,
                            .header = header.data(),
                            .data = zeros.data(),
                            .dataSize = static_cast<std::uint32_t>(zeros.size() * 4)};
    ASSERT_EQ(CSintrelRamRecConverter::Convert_ToRamRec(&to), 0U);

    tagBITREADER reader;
    BitReader_Initialize(&reader, reinterpret_cast<const std::uint32_t*>(to.producedBuffer.data()),
                         kField1Words525, 0, 0);
    ASSERT_TRUE(BitReader_Skip(&reader, (kBlanking525 + 1440) * 10));
    EXPECT_EQ(BitReader_ReadBits(&reader, 10), 512U) << "the next line's blanking is untouched";
    EXPECT_EQ(BitReader_ReadBits(&reader, 10), 64U);
}

TEST(FrameConverterTest, AStreamInPortionsOfAnySizeGivesTheRawFrame)
{
    const std::vector<std::uint32_t> raw = RawFrame();
    ConvertInfo_FromRamRec from{.standard = k525,
                                .flags = 1,
                                .source = raw.data(),
                                .sourceSize = static_cast<std::uint32_t>(raw.size() * 4)};
    ASSERT_EQ(CSintrelRamRecConverter::Convert_FromRamRec(&from), 0U);
    // Some noise before the frame, which the header search passes over.
    std::vector<std::uint32_t> stream{0x12345678U, 0xFFFFFFFFU, 7U};
    const auto* picture = reinterpret_cast<const std::uint32_t*>(from.producedBuffer.data());
    stream.insert(stream.end(), picture, picture + from.produced / 4);

    // Portions in bytes. With 20, no single portion can hold the header: after the 12 bytes of
    // noise it lies in bytes 12 to 43 of the stream and so is spread over three portions.
    for (const std::uint32_t portion : {1000U, 20U}) {
        CSintrelRamRecStreamConverter_ToRamRec converter;
        ASSERT_EQ(converter.Initialize(k525, 1), 0U);
        EXPECT_EQ(converter.Initialize(k525, 1), 3U);
        // Filled with a pattern so that a word which the converter leaves unwritten shows up in
        // the comparison, even one that should be zero.
        std::vector<std::uint32_t> out(raw.size(), 0xDEADBEEFU);
        ASSERT_EQ(converter.SetRawDataBuffer(out.data(), static_cast<std::uint32_t>(out.size() * 4)), 0U);
        std::size_t offset = 0;
        std::uint32_t result = 0;
        while (offset < stream.size() && result == 0) {
            std::uint32_t length =
                static_cast<std::uint32_t>(std::min<std::size_t>(portion / 4, stream.size() - offset) * 4);
            result = converter.ProcessData(stream.data() + offset, &length);
            // Goes on by what `length` holds after the call, in bytes, which need not be what was
            // offered.
            offset += length / 4;
        }
        // Result 0 asks for more and 1 reports the frame complete. When the input has run out
        // without a 1, a call with no bytes lets the converter finish from what it has buffered.
        if (result == 0) {
            std::uint32_t none = 0;
            result = converter.ProcessData(stream.data(), &none);
        }
        ASSERT_EQ(result, 1U) << portion;
        const auto mismatch = std::mismatch(raw.begin(), raw.end(), out.begin());
        EXPECT_EQ(mismatch.first, raw.end())
            << "portions of " << portion << ", first difference at word " << (mismatch.first - raw.begin());
    }
}

// A black 525-line frame whose first `escapes` lines end in a Cb sample that needs the escape. Every other
// sample codes in 6 bits, so the escapes alone set how many bits of padding the coded frame's last word has.
std::vector<std::uint32_t> BlackFrameWithEscapes(std::uint32_t escapes)
{
    std::uint32_t size = 0;
    EXPECT_EQ(CSintrelRamRecConverter::GetRawDataFrameSize(k525, &size), 0U);
    std::vector<std::uint32_t> frame(size / 4, 0);
    const std::uint32_t fieldWords[] = {131840, 131328};
    const std::uint32_t active[] = {244, 243};
    const std::uint32_t total[] = {263, 262};
    // The samples run Cb, Y, Cr, Y, so 1436 starts the last group of a line. No later Cb in that
    // line has to come back from 612 to 512, which would cost a second escape.
    constexpr std::uint32_t kLastCb = 1436;
    std::uint32_t* field = frame.data();
    for (std::uint32_t f = 0; f < 2; ++f) {
        tagBITWRITER writer;
        BitWriter_Initialize(&writer, field, fieldWords[f], 0, 0);
        for (std::uint32_t line = 0; line < total[f]; ++line) {
            for (std::uint32_t n = 0; n < kBlanking525; ++n) {
                BitWriter_WriteBits(&writer, n % 2 == 0 ? 512 : 64, 10);
            }
            for (std::uint32_t i = 0; line < active[f] && i < 1440; ++i) {
                const bool escaped = f == 0 && line < escapes && i == kLastCb;
                BitWriter_WriteBits(&writer, escaped ? 612 : i % 2 == 0 ? 512 : 64, 10);
            }
        }
        BitWriter_Flush(&writer);
        field += fieldWords[f];
    }
    return frame;
}

// The coded data of a frame end anywhere in its last word: the samples up to that end all decode.
TEST(FrameConverterTest, TheStreamDecodesTheLastSamplesWhateverPaddingTheLastWordHas)
{
    constexpr std::uint32_t kSamples = 1440 * (244 + 243);
    for (const std::uint32_t escapes : {0U, 2U, 3U, 5U, 6U, 9U, 12U, 15U}) {
        // An escaped sample takes 16 bits instead of 6. The 6-bit part fills exactly 131490 words,
        // so the escapes alone decide the padding: 3 of them add 30 bits and leave 2, 5 add 50 and
        // leave 14. From 6 bits on, the padding is long enough to look like another sample.
        const std::uint32_t bits = 6 * kSamples + 10 * escapes;
        // The outer remainder turns 32 into 0 when the data end exactly at a word's end, as with
        // no escapes.
        const std::uint32_t padding = (32 - bits % 32) % 32;
        SCOPED_TRACE(testing::Message() << escapes << " escapes, " << padding << " bits of padding");
        const std::vector<std::uint32_t> raw = BlackFrameWithEscapes(escapes);
        ConvertInfo_FromRamRec from{.standard = k525,
                                    .flags = 1,
                                    .source = raw.data(),
                                    .sourceSize = static_cast<std::uint32_t>(raw.size() * 4)};
        ASSERT_EQ(CSintrelRamRecConverter::Convert_FromRamRec(&from), 0U);
        ASSERT_EQ(from.produced, 32 + (bits + padding) / 8);

        CSintrelRamRecStreamConverter_ToRamRec converter;
        ASSERT_EQ(converter.Initialize(k525, 1), 0U);
        std::vector<std::uint32_t> out(raw.size(), 0xDEADBEEFU);
        ASSERT_EQ(converter.SetRawDataBuffer(out.data(), static_cast<std::uint32_t>(out.size() * 4)), 0U);
        const auto* words = reinterpret_cast<const std::uint32_t*>(from.producedBuffer.data());
        std::uint32_t length = 32;
        ASSERT_EQ(converter.ProcessData(words, &length), 0U) << "the header";
        // The rest goes in as one portion, from word 8 on, so the end of the data is met inside a
        // single call.
        length = from.produced - 32;
        std::uint32_t result = converter.ProcessData(words + 8, &length);
        if (result == 0) {
            std::uint32_t none = 0;
            result = converter.ProcessData(words, &none);
        }
        ASSERT_EQ(result, 1U);
        const auto mismatch = std::mismatch(raw.begin(), raw.end(), out.begin());
        EXPECT_EQ(mismatch.first, raw.end()) << "first difference at word " << (mismatch.first - raw.begin());
    }
}

}  // namespace
}  // namespace mixer
