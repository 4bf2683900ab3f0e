// A small text screen. State printers collect a few lines, the owner places them as a block, and the finished
// screen is printed in one go. Whatever does not fit is cut.
#pragma once

#include <string>
#include <vector>

namespace mixer {

class CDebugOut
{
public:
    [[gnu::format(printf, 2, 3)]] void Line(const char* format, ...);

    // Places the collected lines and starts the next collection.
    void WriteLinesAt(int column, int row);

    // Prints the rows in use and blanks the screen.
    void PrintScreen();

private:
    std::vector<std::string> m_lines;
    std::vector<std::string> m_screen;
};

}  // namespace mixer
