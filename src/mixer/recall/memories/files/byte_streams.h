// Memory streams over bytes in memory: what a record reader reads when its bytes did not come from a register
// file (a tree copied between timelines, a record checked before it is stored), and what collects a record
// before it goes somewhere else.
#pragma once

#include "mixer/recall/memories/files/input_stream.h"
#include "mixer/recall/memories/files/output_stream.h"

#include <cstdint>
#include <span>
#include <vector>

namespace mixer {

class CInputStreamBytes : public CInputStream
{
public:
    // The bytes are copied. `versionIndex` and `fileType` are what the records ask of their file.
    explicit CInputStreamBytes(std::span<const std::uint8_t> bytes, int versionIndex = 4, int fileType = 0);

    int Read(std::uint8_t* destination, int count) override;
    using CInputStream::Read;
    int Putback(int count) override;
    bool Good() const override { return !m_fail && !m_endOfData; }
    bool Fail() const override { return m_fail || m_endOfData; }
    bool Bad() const override { return m_fail; }
    int FileVersionIndex() const override { return m_versionIndex; }
    int FileType() const override { return m_fileType; }
    int FileSize() const override { return static_cast<int>(m_bytes.size()); }

    // Bytes not read yet.
    std::size_t Remaining() const { return m_bytes.size() - m_cursor; }

protected:
    CInputStreamBytes() = default;

    std::vector<std::uint8_t> m_bytes;
    std::size_t m_cursor = 0;
    bool m_fail = false;
    bool m_endOfData = false;
    int m_versionIndex = 4;
    int m_fileType = 0;
};

class COutputStreamBytes : public COutputStream
{
public:
    int Write(const std::uint8_t* bytes, int count) override;
    using COutputStream::Write;
    bool Good() const override { return true; }
    bool Fail() const override { return false; }
    bool Bad() const override { return false; }

    const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }

private:
    std::vector<std::uint8_t> m_bytes;
};

}  // namespace mixer
