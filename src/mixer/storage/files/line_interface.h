// Stands between a text file driver, which thinks in lines, and its device, which moves blocks of any size.
//
//     reading:  lines.Read(buffer);                      writing:  lines.Write(bytes);
//               while (lines.Loop()) {                             while (lines.Loop()) {
//                   lines.Fill(GenerateLine(lines.GetBuffer()));       ParseLine(lines.GetLine());
//               }                                                  }
//               return lines.GetFillSize();
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "mixer/base/bytes.h"
#include "mixer/storage/files/file_driver.h"

namespace mixer {

class CLineInterface
{
public:
    static constexpr int kNoMoreLines = -1;

    // `size` is that of the line buffer, terminator included.
    explicit CLineInterface(int size);

    int Open(FileMode mode);
    int Close();

    // Reading: whether there is room and the producer may have more. Writing: whether a whole line is ready.
    bool Loop();

    // Starts filling `buffer`, first with what did not fit into the last one.
    int Read(std::span<std::uint8_t> buffer);
    std::span<char> GetBuffer();

    // Takes the `length` characters just written to GetBuffer(); 0 for none, or kNoMoreLines.
    void Fill(int length);
    int GetFillSize() const { return static_cast<int>(m_ebCount); }

    // Starts cutting `bytes` into lines.
    int Write(ByteSpan bytes);

    // The line with its line end. One that is too long for the line buffer keeps its beginning and its end
    // character.
    const std::string& GetLine() const;

    // At the end of the file: the last line, if it had no line end.
    bool IsNotEmpty() const { return !m_carry.empty(); }
    const std::string& GetLastLine() const;

private:
    void DeliverCarry();
    bool CutLine();

    FileMode m_mode = FileMode::Closed;
    std::vector<char> m_internBuffer;
    std::string m_carry;  // the rest of a line that did not fit, or the beginning of an unfinished one

    std::span<std::uint8_t> m_output;
    std::size_t m_ebCount = 0;
    bool m_direct = false;  // GetBuffer() pointed into the output itself
    bool m_more = true;

    ByteSpan m_input;
    std::string m_line;
};

}  // namespace mixer
