#include "framework/base/msg_trace.h"

#include "framework/base/tasks.h"

#include <algorithm>
#include <utility>

namespace rse {

namespace {

constexpr std::size_t kMaxText = 9;

std::string ShortText(const char* text, const char* fallback)
{
    return std::string(std::string_view(text != nullptr ? text : fallback).substr(0, kMaxText));
}

}  // namespace

CMsgTrace::CMsgTrace(int entries, int dataBytes, int maxPerEntry)
    : m_data(dataBytes), m_entries(entries), m_maxPerEntry(maxPerEntry)
{
    InfoFormat(0, nullptr, nullptr);
}

void CMsgTrace::InfoFormat(int column, const char* name, const char* format)
{
    if (column >= 0 && column < kColumns) {
        m_columns[column] = {true, ShortText(name, " info "), ShortText(format, "  %02X  ")};
    }
}

void CMsgTrace::Clear()
{
    for (Entry& entry : m_entries) {
        entry.used = false;
    }
}

RetVal CMsgTrace::Write(const char* label, const Values& values, ByteSpan data)
{
    if (!m_enabled) {
        return kFailed;
    }
    const int tick = Now();
    const ByteSpan kept = data.first(std::min(data.size(), m_maxPerEntry));
    m_entries[m_writeIndex] = {true, m_dataPosition, kept.size(), ShortText(label, ""), values, tick};
    m_writeIndex = (m_writeIndex + 1) % m_entries.size();
    for (const std::uint8_t byte : kept) {
        m_data[m_dataPosition] = byte;
        m_dataPosition = (m_dataPosition + 1) % m_data.size();
    }
    return kOk;
}

RetVal CMsgTrace::Show()
{
    const bool wasEnabled = std::exchange(m_enabled, false);
    if (!wasEnabled) {
        os::printf("\n Trace is disabled !!!");
    }
    ShowHeading();
    const std::size_t count = m_entries.size();
    for (std::size_t age = 0; age < count; ++age) {
        const Entry& entry = m_entries[(m_writeIndex + count - 1 - age) % count];
        if (!entry.used || !ShowEntry(entry, static_cast<int>(age))) {
            break;
        }
    }
    m_enabled = wasEnabled;
    os::printf("\n **** end of trace **** \n");
    return kOk;
}

void CMsgTrace::ShowHeading() const
{
    os::printf("\n\n no  tick             ");
    for (const Column& column : m_columns) {
        if (column.on) {
            os::printf("%s", column.name.c_str());
        }
    }
    os::printf(" message");
}

// False once the data of this entry, and so of all older ones, has been overwritten.
bool CMsgTrace::ShowEntry(const Entry& entry, int age) const
{
    os::printf("\n%3d  %5d  %-9s", age, entry.tick, entry.label.c_str());
    for (int i = 0; i < kColumns; ++i) {
        if (m_columns[i].on) {
            os::printf(m_columns[i].format.c_str(), entry.values[i]);
        }
    }
    for (std::size_t i = 0; i < entry.dataLength; ++i) {
        const std::size_t position = (entry.dataOffset + i) % m_data.size();
        os::printf("%02X", m_data[position]);
        if (position == m_dataPosition) {
            return false;
        }
    }
    return true;
}

}  // namespace rse
