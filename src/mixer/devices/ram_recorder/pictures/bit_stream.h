// Bit fields of 1 to 31 bits in arrays of 32-bit little-endian words, packed from the least significant bit
// up, with an optional word scrambler. The recorder's frame converters read 10-bit samples and the 6-bit
// codes of compressed pictures through these. Plain functions over a caller-owned record: no lock, no state
// beyond the record.
#pragma once

#include <cstdint>

namespace mixer {

struct tagBITREADER
{
    const std::uint32_t* current = nullptr;  // the next word to load
    const std::uint32_t* end = nullptr;
    std::uint32_t bitBuffer = 0;  // loaded bits not yet returned, at the low end
    std::uint32_t bitCount = 0;
    std::uint32_t scramblerState = 0;
    std::uint8_t scramble = 0;  // descramble each word as it is loaded
};

struct tagBITWRITER
{
    std::uint32_t* current = nullptr;  // the word being assembled
    std::uint32_t* end = nullptr;
    std::uint32_t bitBuffer = 0;  // written bits not yet stored, at the low end
    std::uint32_t bitCount = 0;
    std::uint32_t scramblerState = 0;
    std::uint8_t scramble = 0;  // scramble each word as it is stored
};

inline constexpr std::uint32_t kBitReaderEmpty = 0xFFFFFFFF;

void BitReader_Initialize(tagBITREADER* reader, const std::uint32_t* words, std::uint32_t count,
                          std::uint32_t seed, std::uint8_t scramble);
// Goes on over another array; what was buffered and the scrambler carry over.
void BitReader_SetNewBuffer(tagBITREADER* reader, const std::uint32_t* words, std::uint32_t count);
// kBitReaderEmpty, with the reader unchanged, when the words run out.
std::uint32_t BitReader_ReadBits(tagBITREADER* reader, std::uint32_t n);
bool BitReader_Skip(tagBITREADER* reader, std::uint32_t n);
std::uint32_t BitReader_GetAvailBits(const tagBITREADER* reader);
std::uint32_t BitReader_Decrypt(tagBITREADER* reader, std::uint32_t word);

void BitWriter_Initialize(tagBITWRITER* writer, std::uint32_t* words, std::uint32_t count, std::uint32_t seed,
                          std::uint8_t scramble);
void BitWriter_SetNewBuffer(tagBITWRITER* writer, std::uint32_t* words, std::uint32_t count);
bool BitWriter_WriteBits(tagBITWRITER* writer, std::uint32_t value, std::uint32_t n);
// Stores the pending bits into the current word without leaving it.
bool BitWriter_Flush(tagBITWRITER* writer);
// Moves on n bits; the bits passed over keep what they held.
bool BitWriter_Skip(tagBITWRITER* writer, std::uint32_t n);
std::uint32_t BitWriter_GetAvailBits(const tagBITWRITER* writer);
std::uint32_t BitWriter_Encrypt(tagBITWRITER* writer, std::uint32_t word);

}  // namespace mixer
