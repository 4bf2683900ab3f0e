// The last messages that passed one point, with a label, five numbers and their first bytes, in two fixed
// rings. The host port and the serial port driver each keep one. There is no lock: Show and Clear switch
// writing off while they work.
#pragma once

#include "framework/base/types.h"

#include <array>
#include <string>
#include <vector>

namespace rse {

class CMsgTrace
{
public:
    static constexpr int kColumns = 5;
    using Values = std::array<int, kColumns>;

    // A new trace is disabled and shows column 0 only.
    CMsgTrace(int entries, int dataBytes, int maxPerEntry);

    // Switches a column on. `format` prints one int. Null gives the default; both are cut to 9 characters.
    void InfoFormat(int column, const char* name, const char* format);

    bool IsEnabled() const { return m_enabled; }
    void Enable() { m_enabled = true; }
    void Disable() { m_enabled = false; }
    void Clear();

    // Overwrites the oldest entry. Gives -1 while disabled.
    RetVal Write(const char* label, const Values& values, ByteSpan data);

    // Prints the entries, newest first.
    RetVal Show();

private:
    struct Column
    {
        bool on = false;
        std::string name;
        std::string format;
    };

    struct Entry
    {
        bool used = false;
        std::size_t dataOffset = 0;
        std::size_t dataLength = 0;
        std::string label;
        Values values{};
        int tick = 0;
    };

    void ShowHeading() const;
    bool ShowEntry(const Entry& entry, int age) const;

    std::vector<std::uint8_t> m_data;
    std::vector<Entry> m_entries;
    std::array<Column, kColumns> m_columns;
    std::size_t m_writeIndex = 0;
    std::size_t m_dataPosition = 0;
    std::size_t m_maxPerEntry;
    bool m_enabled = false;
};

}  // namespace rse
