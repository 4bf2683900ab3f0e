/*
 * Reads and writes an application's settings as ASCII text, one line at a time. Open selects the
 * direction, then Read fills blocks from GenerateLine, or Write hands each line to ParseLine.
 * Close ends the transfer and records whether the file was good. Drive is a separate, later step
 * that calls DriveMySettings, and it refuses unless that record says so.
 */
#include "mixer/storage/ini/app_settings_driver.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/storage/files/file_header.h"
#include "mixer/storage/files/ram_files.h"
#include "platform/board/status.h"
#include "platform/io/console.h"
#include "platform/kernel/task.h"

namespace mixer {
namespace {

// Values of the system debug level.
constexpr int kTraceCalls = 1;
// The levels add up, because each test is "at least": level 3 traces opens as well as the calls of
// level 1, and level 5 adds construction.
constexpr int kTraceOpens = 3;
constexpr int kTraceConstruction = 5;
constexpr int kTracePauseTicks = 30;

void TraceOpen(const FileOpenRequest& request)
{
    os::printf("CAppSettingsDriver :: Open is called\n");
    os::printf("   fromLoader = %i\n", request.fromLoader);
    os::printf("   mode       = %i\n", static_cast<int>(request.mode));
    // The copy into a std::string gives %s the terminated text that it needs.
    os::printf("   FileFormate= %s\n", std::string(request.fileFormat).c_str());
    os::printf("   appNr      = %i\n\n", request.appNr);
}

void TraceWrite(ByteSpan bytes)
{
    os::printf("\nCAppSettingsDriver :: Write\n");
    os::printf("   Buffer (size = %i):\n>>", static_cast<int>(bytes.size()));
    os::print(std::string(bytes.begin(), bytes.end()));
    os::printf("<<\n\n");
}

}  // namespace

CAppSettingsDriver::CAppSettingsDriver(std::span<const EntryKey> keys) : CParser({}, keys)
{
    if (os::sysDebugLevel >= kTraceConstruction) {
        os::printf("\nCAppSettingsDriver::CAppSettingsDriver ()\n");
        os::taskDelay(kTracePauseTicks);
    }
}

// Gives this driver for the application's settings file and null for another name, which is no
// error and raises no assertion. The section is named after the object that this driver is part
// of. The cast to CObject cannot move into the constructor, where the derived object does not
// exist yet.
CBasicFileDriver* CAppSettingsDriver::CreateAppDataFD(std::string_view fileName)
{
    const auto* const object = dynamic_cast<const CObject*>(this);
    if (fileName != kAppliFileName || !ASSERT(object != nullptr)) {
        return nullptr;
    }
    m_ownSection = {{{kSection, object->GetName(), 1}}};
    m_sectionKeyTab = m_ownSection;
    return this;
}

int CAppSettingsDriver::Open(const FileOpenRequest& request)
{
    if (os::sysDebugLevel >= kTraceOpens) {
        TraceOpen(request);
    }
    if (request.fileFormat != kFormatAscii) {
        ERROR_LOG("CAppSettingsDriver::Open  Error: file format not supported '%s'\n",
                  std::string(request.fileFormat).c_str());
        return -1;
    }
    // This comes first because the steps below go by m_mode, not by the request.
    KeepOpenRequest(request);
    m_lines.Open(m_mode);
    // Until Close reports a good file, Drive must find nothing to apply.
    m_fileOk = false;

    if (m_mode == FileMode::Read) {
        GenerateLineInit();
    } else if (m_mode == FileMode::Write) {
        InitSettingsBuffer();
    } else {
        ERROR_LOG("CAppSettingsDriver :: Open: illegal access mode 0x%x\n", static_cast<int>(m_mode));
        return -1;
    }
    // Set only once the mode is accepted, as Read and Write rely on it.
    m_open = true;
    return 0;
}

int CAppSettingsDriver::Read(std::span<std::uint8_t> buffer)
{
    if (os::sysDebugLevel >= kTraceCalls) {
        os::printf("CAppSettingsDriver :: Read\n");
    }
    if (!ASSERT(m_open && m_mode == FileMode::Read)) {
        return -1;
    }
    // The line buffer works on the caller's block. Each round generates one line and passes the
    // result to Fill; the return value is the size filled, which may differ from the size asked
    // for.
    m_lines.Read(buffer);
    while (m_lines.Loop()) {
        m_lines.Fill(GenerateLine(m_lines.GetBuffer()));
    }
    return m_lines.GetFillSize();
}

int CAppSettingsDriver::Write(ByteSpan bytes)
{
    if (os::sysDebugLevel >= kTraceCalls) {
        TraceWrite(bytes);
    }
    if (!ASSERT(m_open && m_mode == FileMode::Write)) {
        return -1;
    }
    m_lines.Write(bytes);
    while (m_lines.Loop()) {
        ParseLine(m_lines.GetLine());
    }
    // Zero means success here, not a byte count: ObjectTransfer tests for -1 and reports the
    // block's size itself.
    return 0;
}

int CAppSettingsDriver::Close(bool fileOk, int objNr)
{
    if (os::sysDebugLevel >= kTraceCalls) {
        os::printf("\nCAppSettingsDriver :: Close\n");
        os::printf("   fileOk = %i\n", fileOk);
        os::printf("   objNr  = %i\n\n", objNr);
    }
    ASSERT(m_open);
    m_objNr = objNr;
    m_fileOk = fileOk;
    // A bad file from the loader is not logged here. Close returns 0 even then; the refusal comes
    // from Drive.
    if (m_mode == FileMode::Write && !m_fromLoader && !fileOk) {
        ERROR_LOG("%s: fileOk=%x\n", "int CAppSettingsDriver::Close (int, int)", fileOk);
    } else if (m_mode != FileMode::Read && m_mode != FileMode::Write) {
        ERROR_LOG("CApplicationFileDriver :: Close: illegal access mode 0x%x!\n", static_cast<int>(m_mode));
    }
    m_lines.Close();
    m_open = false;
    return 0;
}

int CAppSettingsDriver::Drive(int callNr)
{
    if (os::sysDebugLevel >= kTraceCalls) {
        os::printf("CAppSettingsDriver :: Drive()\n");
        os::printf("   callNr = %i\n", callNr);
    }
    if (!m_fileOk) {
        return -1;
    }
    DriveMySettings(m_appNr);
    return 0;
}

int CAppSettingsDriver::PrintLine(std::span<char> line, const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    const std::string text = os::vformat(format, arguments);
    va_end(arguments);
    // Copies at most one character less than the line holds and returns the number copied: 100
    // characters into a line of 80 give 79. The line must have room for at least one character,
    // since its size is reduced by one.
    return static_cast<int>(text.copy(line.data(), line.size() - 1));
}

}  // namespace mixer
