// The writing side of every record in a memory file; see CInputStream for the encodings. Each write gives the
// number of bytes it wrote, so a record's writer can add them up to its own size.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

namespace mixer {

class TBinaryTime;
class TBinaryTimeSpeed;

class COutputStream
{
public:
    virtual ~COutputStream() = default;

    // Gives `count`, or -1 when the stream has failed. A negative count writes nothing.
    virtual int Write(const std::uint8_t* bytes, int count) = 0;
    virtual int Close() { return 0; }
    virtual bool Good() const = 0;
    virtual bool Fail() const = 0;
    virtual bool Bad() const = 0;

    int Write(char value) { return WriteValue(value); }
    int Write(std::uint8_t value) { return WriteValue(value); }
    int Write(std::uint16_t value) { return WriteValue(value); }
    int Write(std::int16_t value) { return WriteValue(value); }
    int Write(std::uint32_t value) { return WriteValue(value); }
    int Write(std::int32_t value) { return WriteValue(value); }
    int Write(const TBinaryTime& value);
    int Write(const TBinaryTimeSpeed& value);
    // A counted string: one length byte, cut to 255 characters, and no terminator. Null writes the length 0.
    int Write(const char* text);
    int Write(const char* bytes, int count)
    {
        return Write(reinterpret_cast<const std::uint8_t*>(bytes), count);
    }

private:
    template <typename T>
    int WriteValue(T value)
    {
        std::array<std::uint8_t, sizeof(T)> bytes{};
        std::memcpy(bytes.data(), &value, sizeof(T));
        return Write(bytes.data(), static_cast<int>(bytes.size()));
    }
};

}  // namespace mixer
