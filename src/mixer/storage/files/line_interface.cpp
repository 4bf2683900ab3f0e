#include "mixer/storage/files/line_interface.h"

#include <algorithm>

#include "mixer/base/logging/error_box.h"

namespace mixer {

CLineInterface::CLineInterface(int size) : m_internBuffer(static_cast<std::size_t>(size)) {}

int CLineInterface::Open(FileMode mode)
{
    m_mode = mode;
    m_carry.clear();
    return 0;
}

int CLineInterface::Close()
{
    m_mode = FileMode::Closed;
    return 0;
}

bool CLineInterface::Loop()
{
    if (m_mode == FileMode::Write) {
        return CutLine();
    }
    return m_mode == FileMode::Read && m_more && m_ebCount < m_output.size();
}

int CLineInterface::Read(std::span<std::uint8_t> buffer)
{
    ASSERT(m_mode == FileMode::Read);
    m_output = buffer;
    m_ebCount = 0;
    m_more = true;
    DeliverCarry();
    return 0;
}

// While there is room for any line, the producer writes straight into the reader's buffer.
std::span<char> CLineInterface::GetBuffer()
{
    ASSERT(m_mode == FileMode::Read);
    m_direct = m_output.size() - m_ebCount > m_internBuffer.size();
    if (m_direct) {
        return {reinterpret_cast<char*>(&m_output[m_ebCount]), m_internBuffer.size()};
    }
    return m_internBuffer;
}

void CLineInterface::Fill(int length)
{
    if (length < 0) {
        m_more = false;
        return;
    }
    auto count = static_cast<std::size_t>(length);
    if (!ASSERT(count < m_internBuffer.size())) {
        count = m_internBuffer.size() - 1;
    }
    if (m_direct) {
        m_ebCount += count;
    } else {
        m_carry.append(m_internBuffer.data(), count);
        DeliverCarry();
    }
}

void CLineInterface::DeliverCarry()
{
    const std::span<std::uint8_t> room = m_output.subspan(m_ebCount);
    const std::size_t count = std::min(room.size(), m_carry.size());
    std::copy_n(m_carry.begin(), count, room.begin());
    m_carry.erase(0, count);
    m_ebCount += count;
}

int CLineInterface::Write(ByteSpan bytes)
{
    ASSERT(m_mode == FileMode::Write);
    m_input = bytes;
    return 0;
}

bool CLineInterface::CutLine()
{
    // The line end and a terminator always find room.
    const std::size_t maxCharacters = m_internBuffer.size() - 2;
    while (!m_input.empty()) {
        const char character = static_cast<char>(m_input.front());
        m_input = m_input.subspan(1);
        if (character == '\n' || character == '\0') {
            m_line = m_carry + character;
            m_carry.clear();
            return true;
        }
        if (m_carry.size() < maxCharacters) {
            m_carry += character;
        }
    }
    return false;
}

const std::string& CLineInterface::GetLine() const
{
    ASSERT(m_mode == FileMode::Write);
    return m_line;
}

const std::string& CLineInterface::GetLastLine() const
{
    ASSERT(m_mode == FileMode::Write);
    return m_carry;
}

}  // namespace mixer
