/*
 * Collected lines wait in one list until they are copied as a block onto a grid of 79-column rows.
 * The grid grows only as far down as a block reaches, and a later block overwrites an earlier one
 * where they overlap.
 */
#include "mixer/base/logging/debug_out.h"

#include "platform/io/console.h"

#include <algorithm>

namespace mixer {
namespace {

constexpr std::size_t kMaxLines = 10;
constexpr int kScreenRows = 30;
constexpr int kScreenColumns = 79;

}  // namespace

void CDebugOut::Line(const char* format, ...)
{
    if (m_lines.size() == kMaxLines) {
        return;
    }
    std::va_list arguments;
    va_start(arguments, format);
    m_lines.push_back(os::vformat(format, arguments));
    va_end(arguments);
}

void CDebugOut::WriteLinesAt(int column, int row)
{
    column = std::clamp(column, 0, kScreenColumns);
    row = std::clamp(row, 0, kScreenRows);
    // At row 28, five lines give an end of 30: two are placed, three dropped.
    const std::size_t end = std::min<std::size_t>(row + m_lines.size(), kScreenRows);
    m_screen.resize(std::max(m_screen.size(), end), std::string(kScreenColumns, ' '));

    for (std::size_t target = row; target < end; ++target) {
        m_lines[target - row].copy(m_screen[target].data() + column, kScreenColumns - column);
    }
    m_lines.clear();
}

void CDebugOut::PrintScreen()
{
    for (const std::string& row : m_screen) {
        os::printf("%s\n\r", row.c_str());
    }
    m_screen.clear();
}

}  // namespace mixer
