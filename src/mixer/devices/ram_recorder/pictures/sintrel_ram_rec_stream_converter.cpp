/*
 * Decodes a file's picture stream into raw frames as it arrives, in portions that may end anywhere
 * between two words. ProcessData hunts for a frame header, then decodes the words after it into
 * the caller's buffer until both fields are full, the next header turns up or an empty portion
 * ends the frame. The place in the frame (field, line, sample, predictors, a waiting escape) is
 * kept in members, so decoding resumes where the last portion stopped. Initialize must come first,
 * then SetRawDataBuffer, then the data.
 */
#include "mixer/devices/ram_recorder/pictures/sintrel_ram_rec_stream_converter.h"

#include <algorithm>

namespace mixer {
namespace {

// These values describe the same frame format as those in sintrel_ram_rec_converter.cpp, and have
// to change together with them.
constexpr std::uint32_t kSync = 0xFFFFFFFF;
constexpr std::uint32_t kFrameMarker = 0x00ABFFBA;
constexpr std::uint32_t kActiveSamples = 1440;
constexpr std::uint32_t kSampleBits = 10;
constexpr std::uint32_t kSampleMask = 0x3FF;
constexpr std::uint32_t kCodeBits = 6;
constexpr std::uint32_t kEscape = 63;
constexpr std::uint32_t kCodeBias = 32;
constexpr std::uint32_t kFormatScrambled = 0x10000;
constexpr std::uint32_t kBlackChroma = 512;
constexpr std::uint32_t kBlackLuma = 64;
constexpr std::array<int, 4> kPredictorOf{0, 1, 2, 1};

// The header's words: 4 the format, 5 coding, zero byte and width, 6 the line counts, 7 the seed.
constexpr std::size_t kFormatWord = 4;
constexpr std::size_t kCodingWord = 5;
constexpr std::size_t kLinesWord = 6;
constexpr std::size_t kSeedWord = 7;

}  // namespace

// Forgets the words gathered so far but leaves the header last found in `words`, which the caller
// still reads after a match.
void CFrameHeader::Clear()
{
    m_ring.fill(0);
    m_position = 0;
    m_filled = 0;
}

// The ring outlives the call, so a header split over two portions is still found. `words` can be
// trusted just after a true result, as a failed match may have overwritten it.
bool CFrameHeader::Push(std::uint32_t word)
{
    m_ring[m_position] = word;
    m_position = (m_position + 1) % kWords;
    m_filled = std::min(m_filled + 1, kWords);
    // After the step forward, m_position points at the oldest word. Testing that one first avoids
    // unrolling the ring for nearly every word of picture data.
    if (m_filled < kWords || m_ring[m_position] != kSync) {
        return false;
    }
    for (std::size_t n = 0; n < kWords; ++n) {
        words[n] = m_ring[(m_position + n) % kWords];
    }
    if (words[0] != kSync || words[1] != kSync || words[2] != kSync || words[3] != kFrameMarker) {
        return false;
    }
    // Starting empty keeps the words of this header from being counted towards the next one.
    Clear();
    return true;
}

CSintrelRamRecStreamConverter_ToRamRec::CSintrelRamRecStreamConverter_ToRamRec()
{
    m_header.Clear();
    BitReader_Initialize(&m_reader, nullptr, 0, 0, 0);
    BitWriter_Initialize(&m_writer, nullptr, 0, 0, 0);
}

std::uint32_t CSintrelRamRecStreamConverter_ToRamRec::Initialize(std::uint32_t standard, std::uint32_t flags)
{
    // A standard other than 0 doubles as the mark of an initialised converter. It can be set once;
    // a refused call leaves it at 0 and may be repeated. kNeedData is the success result here and
    // in the other set-up calls.
    if (m_standard != 0) {
        return kAlreadyInitialised;
    }
    if ((flags & 1U) == 0) {
        return kBadArgument;
    }
    const SintrelStandard* geometry = SintrelStandardOf(standard);
    if (geometry == nullptr) {
        return kUnknownStandard;
    }
    m_geometry = *geometry;
    m_standard = standard;
    m_flags = flags;
    return kNeedData;
}

std::uint32_t CSintrelRamRecStreamConverter_ToRamRec::GetRawDataFrameSize(std::uint32_t* size) const
{
    if (m_standard == 0) {
        return kNotInitialised;
    }
    *size = m_geometry.rawBytes;
    return kNeedData;
}

std::uint32_t CSintrelRamRecStreamConverter_ToRamRec::SetRawDataBuffer(void* buffer, std::uint32_t size)
{
    if (m_standard == 0) {
        return kNotInitialised;
    }
    // The writer points into the current buffer while a frame is being decoded, so a change has to
    // wait until the frame is done.
    if (m_inProgress) {
        return kFrameInProgress;
    }
    if (size < m_geometry.rawBytes) {
        return kNoBuffer;
    }
    if (reinterpret_cast<std::uintptr_t>(buffer) % 4 != 0) {
        return kUnaligned;
    }
    // The buffer stays the caller's and is kept for later frames as well. Whoever wants to keep a
    // finished frame must copy it or set another buffer before sending more data.
    m_raw = static_cast<std::uint32_t*>(buffer);
    return kNeedData;
}

// Stops behind the first header and gives the number of words up to its end. If three words of an
// eight-word header came with the previous portion, the position is 5.
bool CSintrelRamRecStreamConverter_ToRamRec::ParseFrameHeader(const std::uint32_t* words, std::uint32_t count,
                                                              std::uint32_t* position)
{
    for (std::uint32_t n = 0; n < count; ++n) {
        if (m_header.Push(words[n])) {
            *position = n + 1;
            return true;
        }
    }
    return false;
}

bool CSintrelRamRecStreamConverter_ToRamRec::HeaderIsValid(
    const std::array<std::uint32_t, CFrameHeader::kWords>& words) const
{
    // The word holds coding in its low byte, then the zero byte, then the width: 0x02D00001 is
    // DPCM with 720 pixels.
    const std::uint32_t coding = words[kCodingWord] & 0xFF;
    const std::uint32_t zero = (words[kCodingWord] >> 8) & 0xFF;
    const std::uint32_t width = words[kCodingWord] >> 16;
    return (words[kFormatWord] & 3U) == 3U && coding <= 1 && zero == 0 && width == 720 &&
           (words[kLinesWord] & 0xFFFF) == m_geometry.activeLines[0] &&
           (words[kLinesWord] >> 16) == m_geometry.activeLines[1];
}

void CSintrelRamRecStreamConverter_ToRamRec::StartField(int field)
{
    m_field = field;
    m_line = 0;
    // The second field starts at a fixed place, right after the first field's words, however much
    // of the first was filled.
    std::uint32_t* start = m_raw + (field == 0 ? 0 : m_geometry.fieldWords[0]);
    BitWriter_Initialize(&m_writer, start, m_geometry.fieldWords[static_cast<std::size_t>(field)], 0, 0);
    StartLine();
}

// Each line begins with black blanking, which needs no data, and new predictors.
void CSintrelRamRecStreamConverter_ToRamRec::StartLine()
{
    for (std::uint32_t n = 0; n < m_geometry.blanking; ++n) {
        BitWriter_WriteBits(&m_writer, n % 2 == 0 ? kBlackChroma : kBlackLuma, kSampleBits);
    }
    m_sample = 0;
    m_predictors = {kBlackChroma, kBlackLuma, kBlackChroma};
}

void CSintrelRamRecStreamConverter_ToRamRec::StartFrame()
{
    m_headerPending = false;
    m_inProgress = true;
    // The previous frame may have been cut between an escape and its literal; left set, the flag
    // would make the first code of this frame be read as ten literal bits.
    m_escapePending = false;
    StartField(0);
}

// The rest of the field is zero, whatever the buffer held.
void CSintrelRamRecStreamConverter_ToRamRec::EndField()
{
    // The fill starts at a whole word, so a word already begun is finished first: with 20 bits in
    // it, 12 zero bits follow.
    if (m_writer.bitCount != 0) {
        BitWriter_WriteBits(&m_writer, 0, 32 - m_writer.bitCount);
    }
    std::fill(m_writer.current, m_writer.end, 0U);
}

// Closes a frame whose data ended early. Lines not reached become zero, not black, and a second
// field that was never started is cleared here, as EndField covers just the current one.
void CSintrelRamRecStreamConverter_ToRamRec::CompleteFrame()
{
    EndField();
    if (m_field == 0) {
        std::fill(m_raw + m_geometry.fieldWords[0],
                  m_raw + m_geometry.fieldWords[0] + m_geometry.fieldWords[1], 0U);
    }
    m_inProgress = false;
}

// A code is taken as soon as the data holds it whole, so the last codes of a frame, which may end anywhere
// in its last word, are decoded too. An escape whose literal lies in the next portion waits for it.
bool CSintrelRamRecStreamConverter_ToRamRec::DecodeDifference(std::uint32_t predictor, std::uint32_t& sample)
{
    if (!m_escapePending) {
        const std::uint32_t code = BitReader_ReadBits(&m_reader, kCodeBits);
        if (code == kBitReaderEmpty) {
            return false;
        }
        if (code != kEscape) {
            sample = predictor + code - kCodeBias;
            return true;
        }
        // Remembered before the literal is read: if the data ends here, the next call goes
        // straight to the literal instead of taking its first bits for a new code.
        m_escapePending = true;
    }
    sample = BitReader_ReadBits(&m_reader, kSampleBits);
    if (sample == kBitReaderEmpty) {
        return false;
    }
    m_escapePending = false;
    return true;
}

// Returns false when the data runs out and true once both fields are full. m_sample moves on only
// after a sample is written, so the next call retries the one that was missing.
bool CSintrelRamRecStreamConverter_ToRamRec::Decode()
{
    const bool plain = (m_pending[kCodingWord] & 0xFF) == 0;
    while (m_field < 2) {
        const auto field = static_cast<std::size_t>(m_field);
        // Lines past the active ones need no data, so a frame completes in the same call that
        // brings its last active sample.
        if (m_line < m_geometry.activeLines[field]) {
            while (m_sample < kActiveSamples) {
                std::uint32_t sample = 0;
                std::uint32_t& predictor = m_predictors[static_cast<std::size_t>(kPredictorOf[m_sample % 4])];
                if (plain) {
                    sample = BitReader_ReadBits(&m_reader, kSampleBits);
                    if (sample == kBitReaderEmpty) {
                        return false;
                    }
                } else if (!DecodeDifference(predictor, sample)) {
                    return false;
                }
                // Damaged data must not reach into the neighbouring samples.
                sample &= kSampleMask;
                predictor = sample;
                BitWriter_WriteBits(&m_writer, sample, kSampleBits);
                ++m_sample;
            }
        }
        if (++m_line < m_geometry.totalLines[field]) {
            StartLine();
            continue;
        }
        EndField();
        if (m_field == 0) {
            StartField(1);
        } else {
            // Field 2 does not exist; the value ends the loop.
            m_field = 2;
        }
    }
    m_inProgress = false;
    return true;
}

// On entry *length is the bytes offered, on return the bytes used. The caller must offer the
// remainder again, since a call stops at a header or at the end of a frame. When *length is
// unchanged, everything was taken.
std::uint32_t CSintrelRamRecStreamConverter_ToRamRec::ProcessData(const void* data, std::uint32_t* length)
{
    if (m_standard == 0) {
        return kNotInitialised;
    }
    if (data == nullptr || length == nullptr || *length % 4 != 0) {
        return kBadArgument;
    }
    if (reinterpret_cast<std::uintptr_t>(data) % 4 != 0) {
        return kUnaligned;
    }
    if (m_raw == nullptr) {
        return kNoBuffer;
    }
    const auto* words = static_cast<const std::uint32_t*>(data);
    const std::uint32_t count = *length / 4;
    // An empty portion marks the end of the stream and closes a frame still open. The data pointer
    // must be valid even then, as it is checked above.
    if (count == 0) {
        *length = 0;
        if (!m_inProgress) {
            return kNeedData;
        }
        CompleteFrame();
        return kFrameDone;
    }
    std::uint32_t headerEnd = 0;
    // The header carries no data length, so the portion is searched for the next header before
    // anything is decoded. With an eight-word header ending at word 108, the data is the 100 words
    // before it.
    const bool found = ParseFrameHeader(words, count, &headerEnd);
    const bool valid = found && HeaderIsValid(m_header.words);
    // Between frames words are dropped until a fitting header comes. The call stops right behind
    // it, so the next portion begins with the frame's first data word.
    if (!m_inProgress && !m_headerPending) {
        if (valid) {
            m_pending = m_header.words;
            m_headerPending = true;
            *length = headerEnd * 4;
        }
        return kNeedData;
    }
    // The frame's data ends where the next header begins.
    const std::uint32_t dataWords =
        found ? headerEnd - std::min<std::uint32_t>(headerEnd, CFrameHeader::kWords) : count;
    // Only a frame's first portion sets up the reader with the header's seed; doing so again would
    // start over from the seed in the middle of the frame.
    if (m_headerPending && !m_inProgress) {
        BitReader_Initialize(&m_reader, words, dataWords, m_pending[kSeedWord],
                             (m_pending[kFormatWord] & kFormatScrambled) != 0 ? 1 : 0);
        StartFrame();
    } else {
        BitReader_SetNewBuffer(&m_reader, words, dataWords);
    }
    // m_pending is replaced only after decoding, because Decode reads the current frame's coding
    // from it.
    if (Decode()) {
        if (valid) {
            m_pending = m_header.words;
            m_headerPending = true;
            *length = headerEnd * 4;
        } else {
            *length = static_cast<std::uint32_t>(m_reader.current - words) * 4;
        }
        return kFrameDone;
    }
    if (!found) {
        return kNeedData;
    }
    // The next header came before the frame was full. A header that does not fit the standard ends
    // the frame too, but is not kept, and the search for a header starts again.
    CompleteFrame();
    if (valid) {
        m_pending = m_header.words;
        m_headerPending = true;
    }
    *length = headerEnd * 4;
    return kFrameDone;
}

}  // namespace mixer
