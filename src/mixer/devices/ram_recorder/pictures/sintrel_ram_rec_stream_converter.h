// Turns the byte stream of a picture file, arriving in portions of any size, into the recorder's raw frames
// one after the other. It finds each frame's header in the stream, decodes the coded lines into a raw frame
// (black blanking, zero after the last line) and keeps its place between portions. Used by the task that
// writes a file into the recorder; no lock.
#pragma once

#include "mixer/devices/ram_recorder/pictures/bit_stream.h"
#include "mixer/devices/ram_recorder/pictures/sintrel_standard.h"

#include <array>
#include <cstdint>

namespace mixer {

class CFrameHeader
{
public:
    static constexpr std::size_t kWords = 8;

    void Clear();
    // Pushes one word into the ring; true once the ring holds a header, which is then in `words`.
    bool Push(std::uint32_t word);

    std::array<std::uint32_t, kWords> words{};

private:
    std::array<std::uint32_t, kWords> m_ring{};
    std::size_t m_position = 0;
    std::size_t m_filled = 0;
};

class CSintrelRamRecStreamConverter_ToRamRec
{
public:
    enum Result : std::uint32_t
    {
        kNeedData = 0,
        kFrameDone = 1,
        kNotInitialised = 2,
        kAlreadyInitialised = 3,
        kUnknownStandard = 4,
        kBadArgument = 5,
        kNoBuffer = 6,
        kUnaligned = 8,
        kFrameInProgress = 9,
    };

    CSintrelRamRecStreamConverter_ToRamRec();

    std::uint32_t Initialize(std::uint32_t standard, std::uint32_t flags);
    std::uint32_t GetRawDataFrameSize(std::uint32_t* size) const;
    std::uint32_t SetRawDataBuffer(void* buffer, std::uint32_t size);
    // `length` gives the portion's bytes and takes back those consumed. A portion of 0 ends a frame.
    std::uint32_t ProcessData(const void* data, std::uint32_t* length);
    bool ParseFrameHeader(const std::uint32_t* words, std::uint32_t count, std::uint32_t* position);

private:
    bool HeaderIsValid(const std::array<std::uint32_t, CFrameHeader::kWords>& words) const;
    void StartFrame();
    void StartField(int field);
    void StartLine();
    // False when the data ran out in the middle of the frame.
    bool Decode();
    // One coded sample against its predictor; false when the data ran out before the code's end.
    bool DecodeDifference(std::uint32_t predictor, std::uint32_t& sample);
    void EndField();
    void CompleteFrame();

    CFrameHeader m_header;
    tagBITREADER m_reader;
    tagBITWRITER m_writer;
    std::uint32_t m_standard = 0;
    std::uint32_t m_flags = 0;
    std::uint32_t* m_raw = nullptr;
    SintrelStandard m_geometry;

    int m_field = 0;
    std::uint32_t m_line = 0;
    std::uint32_t m_sample = 0;
    std::array<std::uint32_t, 3> m_predictors{};
    bool m_escapePending = false;  // an escape code was read, its 10-bit sample not yet
    bool m_inProgress = false;
    bool m_headerPending = false;
    std::array<std::uint32_t, CFrameHeader::kWords> m_pending{};
};

}  // namespace mixer
