// The reading side of every record in a memory file: snapshots, sequences, their elements, advanced timelines
// and the mix-description trees inside them. Numbers are little-endian and unaligned. A read that runs past
// the data delivers what is left, leaves the rest of its target as it was and marks the stream, so a record
// reader takes its fields and asks Good() once. Used by one task at a time, under the video lock.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

namespace mixer {

class TBinaryTime;
class TBinaryTimeSpeed;

class CInputStream
{
public:
    virtual ~CInputStream() = default;

    // `count` bytes into `destination`, or skipped when it is null. A negative count reads nothing and fails
    // the stream for good: that is how a record reader refuses what it has read. Gives the bytes delivered.
    virtual int Read(std::uint8_t* destination, int count) = 0;
    // Moves back by up to `count` bytes, never before the start. Gives how far it moved.
    virtual int Putback(int count) = 0;

    virtual bool Good() const = 0;
    // Failed, or the last read ran past the end.
    virtual bool Fail() const = 0;
    // Failed for good.
    virtual bool Bad() const = 0;
    // 0 for a file of version 1.0 up to 4 for 1.4; -1 before a header was read.
    virtual int FileVersionIndex() const = 0;
    // The object type of the information block: 1 snapshot, 2 sequence, 3 advanced timeline.
    virtual int FileType() const = 0;
    virtual int FileSize() const = 0;

    int Read(char& value) { return ReadValue(value); }
    int Read(std::uint8_t& value) { return ReadValue(value); }
    int Read(std::uint16_t& value) { return ReadValue(value); }
    int Read(std::int16_t& value) { return ReadValue(value); }
    int Read(std::uint32_t& value) { return ReadValue(value); }
    int Read(std::int32_t& value) { return ReadValue(value); }
    int Read(TBinaryTime& value);
    int Read(TBinaryTimeSpeed& value);

    // A counted string into a buffer of `size`: the length byte and its characters, of which size - 1 are
    // kept and the rest skipped. Always terminated. Gives the bytes consumed.
    int Read(char* destination, int size);
    // `count` characters, of which `size` are kept; no terminator. Gives the bytes consumed.
    int Read(char* destination, int size, int count);

private:
    template <typename T>
    int ReadValue(T& value)
    {
        std::array<std::uint8_t, sizeof(T)> bytes{};
        const int count = Read(bytes.data(), static_cast<int>(bytes.size()));
        // What ran past the end stays as it was.
        std::memcpy(&value, bytes.data(), static_cast<std::size_t>(count));
        return count;
    }
};

}  // namespace mixer
