/*
 * Turns times and counted strings into the bytes of a memory file and back, and keeps the
 * in-memory streams that hold those bytes. The typed reads and writes here all end in the virtual
 * byte call of the stream at hand, so a failure or a short count from it comes back through them
 * to the record's code.
 */
#include "mixer/base/time/binary_time.h"
#include "mixer/recall/memories/files/byte_streams.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string_view>

namespace mixer {
namespace {

constexpr std::size_t kLongestCountedString = 255;

}  // namespace

int CInputStream::Read(TBinaryTime& value)
{
    std::uint32_t word = 0;
    const int count = Read(word);
    // A time cut short by the end of the data leaves the caller's value as it was; the count tells
    // the two apart.
    if (count == sizeof(word)) {
        value = TBinaryTime(std::bit_cast<BcdTime>(word));
    }
    return count;
}

int CInputStream::Read(TBinaryTimeSpeed& value)
{
    std::uint32_t word = 0;
    const int count = Read(word);
    if (count == sizeof(word)) {
        value = TBinaryTimeSpeed(std::bit_cast<BcdTime>(word));
    }
    return count;
}

// Gives the bytes taken from the stream, length byte included, not the characters kept. With size
// 4 and a stored length of 6, four bytes are copied, two skipped, the terminator replaces the
// fourth, and the result is 7.
int CInputStream::Read(char* destination, int size)
{
    std::uint8_t length = 0;
    if (Read(length) != 1) {
        if (size > 0) {
            destination[0] = '\0';
        }
        return 0;
    }
    const int consumed = Read(destination, size, length);
    if (size > 0) {
        destination[std::min<int>(length, size - 1)] = '\0';
    }
    return 1 + consumed;
}

int CInputStream::Read(char* destination, int size, int count)
{
    const int kept = std::max(0, std::min(size, count));
    const int read = Read(reinterpret_cast<std::uint8_t*>(destination), kept);
    if (read < kept || count <= kept) {
        return read;
    }
    // The characters that did not fit are read into nowhere, so that the next field starts at its
    // own first byte.
    return read + Read(static_cast<std::uint8_t*>(nullptr), count - kept);
}

int COutputStream::Write(const TBinaryTime& value)
{
    return Write(std::bit_cast<std::uint32_t>(value.ToBcd()));
}

int COutputStream::Write(const TBinaryTimeSpeed& value)
{
    return Write(std::bit_cast<std::uint32_t>(value.ToBcd()));
}

int COutputStream::Write(const char* text)
{
    const std::string_view view = text == nullptr ? std::string_view() : std::string_view(text);
    // The cut comes before the cast: 256 characters would otherwise wrap to a length of 0.
    const auto length = static_cast<std::uint8_t>(std::min(view.size(), kLongestCountedString));
    const int head = Write(length);
    if (head < 0 || length == 0) {
        return head;
    }
    const int body = Write(view.data(), length);
    return body < 0 ? body : head + body;
}

CInputStreamBytes::CInputStreamBytes(std::span<const std::uint8_t> bytes, int versionIndex, int fileType)
    : m_bytes(bytes.begin(), bytes.end()), m_versionIndex(versionIndex), m_fileType(fileType)
{
}

int CInputStreamBytes::Read(std::uint8_t* destination, int count)
{
    // The end mark tells of the last read alone, while a failure stays and makes later reads give
    // 0.
    m_endOfData = false;
    if (count < 0) {
        m_fail = true;
        return 0;
    }
    if (m_fail || count == 0) {
        return 0;
    }
    const std::size_t available = std::min(static_cast<std::size_t>(count), Remaining());
    // A null destination still moves the cursor, which is how callers skip bytes.
    if (destination != nullptr && available > 0) {
        std::memcpy(destination, m_bytes.data() + m_cursor, available);
    }
    m_cursor += available;
    m_endOfData = available < static_cast<std::size_t>(count);
    return static_cast<int>(available);
}

int CInputStreamBytes::Putback(int count)
{
    // Stops at the first byte: putting back 10 after reading 4 gives 4.
    const std::size_t back = std::min(static_cast<std::size_t>(std::max(count, 0)), m_cursor);
    m_cursor -= back;
    return static_cast<int>(back);
}

int COutputStreamBytes::Write(const std::uint8_t* bytes, int count)
{
    if (count < 0) {
        return 0;
    }
    m_bytes.insert(m_bytes.end(), bytes, bytes + count);
    return count;
}

}  // namespace mixer
