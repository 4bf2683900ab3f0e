// Converts one picture between the recorder's raw frame (every line of both fields as 10-bit 4:2:2 samples,
// blanking included) and the compact picture frame of files: a 32-byte header and the active lines, coded by
// a per-line DPCM of 6-bit differences with 10-bit escapes, or as plain 10-bit samples. Works on the caller's
// buffers; no lock.
#pragma once

#include <cstdint>
#include <vector>

namespace mixer {

struct ConvertInfo_FromRamRec
{
    std::uint32_t standard = 0;
    std::uint32_t flags = 0;  // bit 0 must be set; bit 8 marks the produced data as scrambled
    const void* source = nullptr;
    std::uint32_t sourceSize = 0;
    std::uint32_t seed = 0;
    void* output = nullptr;  // null: the converter provides the buffer
    std::uint32_t outputSize = 0;
    std::uint32_t produced = 0;
    std::vector<std::uint8_t> producedBuffer;  // the converter's buffer, when it provided one
};

struct ConvertInfo_ToRamRec
{
    std::uint32_t standard = 0;
    std::uint32_t flags = 0;  // bit 0 must be set; bit 8: overlay, blanking kept and nothing zero-filled
    const void* header = nullptr;
    const void* data = nullptr;
    std::uint32_t dataSize = 0;
    void* output = nullptr;  // null: the converter provides the buffer (not with overlay)
    std::uint32_t outputSize = 0;
    std::uint32_t expectedSize = 0;
    std::uint32_t produced = 0;
    std::vector<std::uint8_t> producedBuffer;
};

class CSintrelRamRecConverter
{
public:
    enum Result : std::uint32_t
    {
        kOk = 0,
        kUnknownStandard = 1,
        kBadRequest = 2,
        kOutputTooSmall = 3,
        kBadHeader = 4,
    };

    static std::uint32_t GetRawDataFrameSize(std::uint32_t standard, std::uint32_t* size);
    static std::uint32_t Convert_FromRamRec(ConvertInfo_FromRamRec* info);
    static std::uint32_t Convert_ToRamRec(ConvertInfo_ToRamRec* info);
};

}  // namespace mixer
