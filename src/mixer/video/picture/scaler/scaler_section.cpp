/*
 * Gives a scaler and the store of sets the common part of their file section, and tracing that can
 * be switched off. Writing goes line by line: the first call has the derived class copy its state
 * to the buffer and prints the header, and later calls fetch one line each until an empty one ends
 * the section. Parsed values go the other way, from the buffer to the state, in DriveMySettings.
 */
#include "mixer/video/picture/scaler/scaler_section.h"

#include "mixer/base/logging/debug_output.h"

#include <cstdarg>
#include <cstdio>

namespace mixer {
namespace {

constexpr std::uint32_t kDebugEnvironment = 0x1000;
constexpr std::uint32_t kTraceCalls = 2;

}  // namespace

CScalerSection::CScalerSection(const char* className, std::span<const EntryKey> keys)
    : CAppSettingsDriver(keys), m_className(className)
{
    CVideoObject::SetDebug(kDefaultDebugMask);
}

void CScalerSection::Trace(const char* format, ...) const
{
    // Tested first, so that a disabled trace costs no formatting.
    if (!CVideoObject::Traces(kTraceCalls)) {
        return;
    }
    char text[kLineSize];
    std::va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    // The finished text goes through "%s" because it may hold percent signs from the file, which
    // must not be read as formats.
    DebugPrint("%s", text);
}

void CScalerSection::InitEnvironmentSettings()
{
    if (CVideoObject::Debugs(kDebugEnvironment)) {
        DebugPrint("void %s::InitEnvironmentSettings ()\n", m_className);
    }
}

int CScalerSection::SaveEnvironmentSettings(FILE*)
{
    if (CVideoObject::Debugs(kDebugEnvironment)) {
        DebugPrint("int %s::SaveEnvironmentSettings (FILE *)\n", m_className);
    }
    return 1;
}

int CScalerSection::GenerateLine(std::span<char> line)
{
    Trace("%s :: GenerateLine (currentLine = %i)\n", m_className, m_currentLine);
    const int number = m_currentLine++;
    if (number == 0) {
        FillSettingsBuffer();
        return PrintLine(line, "[%s]\r\n", GetName());
    }
    const std::string text = SettingsLine(number - 1);
    return text.empty() ? CLineInterface::kNoMoreLines : PrintLine(line, "%s\r\n", text.c_str());
}

void CScalerSection::DriveMySettings(int appNr)
{
    Trace("%s: DriveMySettings: appNr: %d, currAppNr: %d\n", GetName(), appNr, GetApplication());
    // The buffer is taken over only for the application now current; for another number the state
    // stays as it is.
    if (appNr == GetApplication()) {
        TakeSettingsBuffer();
    }
}

void CScalerSection::TraceEntry(int entry, int value) const
{
    Trace("%s.%s = %i\n", GetName(), m_entryKeyTab[entry].name, value);
}

void CScalerSection::OnEntryString(int, int entry, int, const char* text)
{
    Trace("%s.%s = %s\n", GetName(), m_entryKeyTab[entry].name, text);
}

void CScalerSection::OnEntryIntNumberedKey(int, int keyNumber, int entry, int, int value)
{
    Trace("%s.%s[%i] = %i\n", GetName(), m_entryKeyTab[entry].name, keyNumber, value);
}

void CScalerSection::OnEntryStringNumberedKey(int, int keyNumber, int entry, int, const char* text)
{
    Trace("%s.%s[%i] = %s\n", GetName(), m_entryKeyTab[entry].name, keyNumber, text);
}

}  // namespace mixer
