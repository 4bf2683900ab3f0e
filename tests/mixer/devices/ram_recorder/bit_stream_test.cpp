/*
 * Checks how bit fields are packed into 32-bit words, lowest bits first. The reader cases cover
 * fields that span two words and reads that run out of data; the writer cases cover unfinished
 * words and skips over words that already hold something. The last case writes with a seed and
 * reads back with the same one, straight through and after a skip.
 */
#include "mixer/devices/ram_recorder/pictures/bit_stream.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace mixer {
namespace {

TEST(BitStreamTest, TenBitFieldsCrossWordBoundariesLowBitsFirst)
{
    const std::array<std::uint32_t, 2> words{0xC0000000U | (0x155U << 20) | 0x3FFU, 0x2AU};
    tagBITREADER reader;
    BitReader_Initialize(&reader, words.data(), 2, 0, 0);
    EXPECT_EQ(BitReader_ReadBits(&reader, 10), 0x3FFU);
    EXPECT_EQ(BitReader_ReadBits(&reader, 10), 0U);
    EXPECT_EQ(BitReader_ReadBits(&reader, 10), 0x155U);
    // Two bits from the first word, eight from the second.
    EXPECT_EQ(BitReader_ReadBits(&reader, 10), 0x3U | (0x2AU << 2));
    // The four reads took 40 of the 64 bits.
    EXPECT_EQ(BitReader_GetAvailBits(&reader), 24U);
}

TEST(BitStreamTest, AReadThatRunsOutChangesNothingAndGoesOnWithTheNextPortion)
{
    const std::array<std::uint32_t, 1> first{0xABCD1234U};
    const std::array<std::uint32_t, 1> second{0x5U};
    tagBITREADER reader;
    BitReader_Initialize(&reader, first.data(), 1, 0, 0);
    // Leaves the top four bits, 0xA, in the reader. The failed read of eight must not use them up,
    // since they become the low half of the field that the next portion completes: 0xA | 0x5 << 4
    // = 0x5A.
    EXPECT_EQ(BitReader_ReadBits(&reader, 28), 0xBCD1234U);
    EXPECT_EQ(BitReader_ReadBits(&reader, 8), kBitReaderEmpty);
    EXPECT_EQ(BitReader_GetAvailBits(&reader), 4U);
    BitReader_SetNewBuffer(&reader, second.data(), 1);
    EXPECT_EQ(BitReader_ReadBits(&reader, 8), 0xAU | (0x5U << 4));

    tagBITREADER skipper;
    BitReader_Initialize(&skipper, first.data(), 1, 0, 0);
    EXPECT_EQ(BitReader_ReadBits(&skipper, 4), 0x4U);
    EXPECT_FALSE(BitReader_Skip(&skipper, 28)) << "skipping exactly what is buffered needs the next word";
}

TEST(BitStreamTest, AFlushedWordIsCompletedByTheNextWritesAndASkipKeepsWhatItPasses)
{
    std::array<std::uint32_t, 3> words{0, 0xFFFFFFFFU, 0x12345678U};
    tagBITWRITER writer;
    BitWriter_Initialize(&writer, words.data(), 3, 0, 0);
    ASSERT_TRUE(BitWriter_WriteBits(&writer, 0x3, 4));
    ASSERT_TRUE(BitWriter_Flush(&writer));
    EXPECT_EQ(words[0], 0x3U);
    ASSERT_TRUE(BitWriter_WriteBits(&writer, 0xFFFFFFF, 28));
    EXPECT_EQ(words[0], 0xFFFFFFF3U);
    // Word 0 is full here, so 40 bits pass over word 1 and the low byte of word 2. The eight zero
    // bits then replace the 0x56 in bits 8 to 15, and the 16 bits that remain are too few for the
    // last skip.
    ASSERT_TRUE(BitWriter_Skip(&writer, 40));
    ASSERT_TRUE(BitWriter_WriteBits(&writer, 0, 8));
    ASSERT_TRUE(BitWriter_Flush(&writer));
    EXPECT_EQ(words[1], 0xFFFFFFFFU);
    EXPECT_EQ(words[2], 0x12340078U) << "the eight bits after the skip are cleared, the rest kept";
    EXPECT_FALSE(BitWriter_Skip(&writer, 64));
}

TEST(BitStreamTest, WhatAWriterScramblesAReaderWithTheSameSeedRestoresAlsoAcrossASkip)
{
    std::vector<std::uint32_t> words(4, 0);
    tagBITWRITER writer;
    BitWriter_Initialize(&writer, words.data(), 4, 0x1234567U, 1);
    for (std::uint32_t n = 0; n < 12; ++n) {
        ASSERT_TRUE(BitWriter_WriteBits(&writer, n * 37 % 1024, 10));
    }
    // Twelve fields make 120 bits: three full words and 24 bits of a fourth, which the flush puts
    // out.
    ASSERT_TRUE(BitWriter_Flush(&writer));
    EXPECT_NE(words[0], 0U | 37U << 10);

    tagBITREADER reader;
    BitReader_Initialize(&reader, words.data(), 4, 0x1234567U, 1);
    for (std::uint32_t n = 0; n < 12; ++n) {
        EXPECT_EQ(BitReader_ReadBits(&reader, 10), n * 37 % 1024) << n;
    }
    tagBITREADER skipper;
    BitReader_Initialize(&skipper, words.data(), 4, 0x1234567U, 1);
    // 100 bits are ten fields, three whole words and four bits more, so the next field is the one
    // of n = 10, which is 370.
    ASSERT_TRUE(BitReader_Skip(&skipper, 100));
    EXPECT_EQ(BitReader_ReadBits(&skipper, 10), 10U * 37 % 1024)
        << "the skipped words kept the scrambler in step";
}

}  // namespace
}  // namespace mixer
