/*
 * Moves bit fields through a 32-bit staging buffer: the reader loads a word when its buffer runs
 * short, the writer stores one when its buffer fills. Words come in through Load and go out
 * through Store, which apply the scrambler when it is on. The generator takes one step per word,
 * so both sides must start from the same seed and pass the same sequence of words. Bits of a
 * part-filled word reach the array only through a flush, so one has to follow the last write.
 */
#include "mixer/devices/ram_recorder/pictures/bit_stream.h"

namespace mixer {
namespace {

constexpr std::uint32_t kWordBits = 32;

// One step of the scrambler's generator (xorshift), taken before each word is combined with it.
std::uint32_t NextScramble(std::uint32_t& state)
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

constexpr std::uint32_t LowBits(std::uint32_t value, std::uint32_t n)
{
    // Shifting a 32-bit value by 32 is undefined, so a full width returns the value whole.
    return n >= kWordBits ? value : value & ((1U << n) - 1);
}

std::uint32_t Load(tagBITREADER* reader)
{
    const std::uint32_t word = *reader->current++;
    return reader->scramble != 0 ? BitReader_Decrypt(reader, word) : word;
}

// Leaves current where it is, unlike Load, because BitWriter_Flush stores a word that is still
// being filled.
void Store(tagBITWRITER* writer, std::uint32_t word)
{
    *writer->current = writer->scramble != 0 ? BitWriter_Encrypt(writer, word) : word;
}

}  // namespace

void BitReader_Initialize(tagBITREADER* reader, const std::uint32_t* words, std::uint32_t count,
                          std::uint32_t seed, std::uint8_t scramble)
{
    *reader = {words, words + count, 0, 0, seed, scramble};
}

void BitReader_SetNewBuffer(tagBITREADER* reader, const std::uint32_t* words, std::uint32_t count)
{
    reader->current = words;
    reader->end = words + count;
}

std::uint32_t BitReader_ReadBits(tagBITREADER* reader, std::uint32_t n)
{
    if (reader->bitCount >= n) {
        const std::uint32_t value = LowBits(reader->bitBuffer, n);
        reader->bitBuffer = n >= kWordBits ? 0 : reader->bitBuffer >> n;
        reader->bitCount -= n;
        return value;
    }
    // Checked before anything changes, so a caller can set a new buffer and repeat the read. A
    // field has at most 31 bits, so no value equals kBitReaderEmpty.
    if (reader->current >= reader->end) {
        return kBitReaderEmpty;
    }
    const std::uint32_t old = reader->bitCount;
    const std::uint32_t word = Load(reader);
    // With 4 bits buffered and n = 10, the word gives the upper 6 bits of the value and 26 stay
    // buffered.
    const std::uint32_t value = LowBits(reader->bitBuffer | (word << old), n);
    reader->bitBuffer = word >> (n - old);
    reader->bitCount = old + kWordBits - n;
    return value;
}

bool BitReader_Skip(tagBITREADER* reader, std::uint32_t n)
{
    if (n < reader->bitCount) {
        reader->bitBuffer >>= n;
        reader->bitCount -= n;
        return true;
    }
    std::uint32_t rest = n - reader->bitCount;
    reader->bitBuffer = 0;
    reader->bitCount = 0;
    while (rest >= kWordBits) {
        if (reader->current >= reader->end) {
            return false;
        }
        // Words passed over are still loaded, to keep the scrambler in step.
        Load(reader);
        rest -= kWordBits;
    }
    if (reader->current >= reader->end) {
        return false;
    }
    const std::uint32_t word = Load(reader);
    // Skipping 40 bits with 5 buffered leaves 35: one word is dropped, the next loses 3 bits and
    // 29 remain.
    reader->bitBuffer = rest == 0 ? word : word >> rest;
    reader->bitCount = kWordBits - rest;
    return true;
}

std::uint32_t BitReader_GetAvailBits(const tagBITREADER* reader)
{
    return static_cast<std::uint32_t>(reader->end - reader->current) * kWordBits + reader->bitCount;
}

std::uint32_t BitReader_Decrypt(tagBITREADER* reader, std::uint32_t word)
{
    return word ^ NextScramble(reader->scramblerState);
}

void BitWriter_Initialize(tagBITWRITER* writer, std::uint32_t* words, std::uint32_t count, std::uint32_t seed,
                          std::uint8_t scramble)
{
    *writer = {words, words + count, 0, 0, seed, scramble};
}

void BitWriter_SetNewBuffer(tagBITWRITER* writer, std::uint32_t* words, std::uint32_t count)
{
    writer->current = words;
    writer->end = words + count;
}

bool BitWriter_WriteBits(tagBITWRITER* writer, std::uint32_t value, std::uint32_t n)
{
    if (writer->bitCount + n < kWordBits) {
        writer->bitBuffer |= LowBits(value, n) << writer->bitCount;
        writer->bitCount += n;
        return true;
    }
    if (writer->current >= writer->end) {
        return false;
    }
    const std::uint32_t used = writer->bitCount;
    // Bits of value above n need no mask here, as they shift out of the word. With 28 bits used
    // and n = 10, 4 bits complete this word and 6 start the next.
    Store(writer, writer->bitBuffer | (value << used));
    ++writer->current;
    const std::uint32_t taken = kWordBits - used;
    writer->bitBuffer = taken >= kWordBits ? 0 : LowBits(value, n) >> taken;
    writer->bitCount = used + n - kWordBits;
    return true;
}

bool BitWriter_Flush(tagBITWRITER* writer)
{
    if (writer->bitCount == 0) {
        return true;
    }
    if (writer->current >= writer->end) {
        return false;
    }
    // With 6 bits pending, keep is 0xFFFFFFC0, so the upper 26 bits come from the array.
    const std::uint32_t keep = ~LowBits(0xFFFFFFFF, writer->bitCount);
    Store(writer, (*writer->current & keep) | writer->bitBuffer);
    return true;
}

bool BitWriter_Skip(tagBITWRITER* writer, std::uint32_t n)
{
    if (!BitWriter_Flush(writer)) {
        return false;
    }
    const std::uint32_t position = writer->bitCount + n;
    std::uint32_t* target = writer->current + position / kWordBits;
    if (target >= writer->end) {
        return false;
    }
    writer->current = target;
    writer->bitCount = position % kWordBits;
    // The low bits of the target word are taken into the buffer, or the next store would clear
    // them. From bit 20, skipping 50 gives position 70: two words on, 6 bits taken.
    writer->bitBuffer = LowBits(*target, writer->bitCount);
    return true;
}

std::uint32_t BitWriter_GetAvailBits(const tagBITWRITER* writer)
{
    return static_cast<std::uint32_t>(writer->end - writer->current) * kWordBits + kWordBits -
           writer->bitCount;
}

std::uint32_t BitWriter_Encrypt(tagBITWRITER* writer, std::uint32_t word)
{
    return word ^ NextScramble(writer->scramblerState);
}

}  // namespace mixer
