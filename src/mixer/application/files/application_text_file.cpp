/*
 * Carries one transfer between the file calls and a text made of lines. Open finds the
 * application's settings and then either renders the text that Read hands out piece by piece, or
 * readies the line buffer that Write fills. Write passes every completed line to the derived
 * driver, and Close settles in m_fileOk whether the file counts as whole, which a later Drive can
 * consult.
 */
#include "mixer/application/files/application_text_file.h"

#include "mixer/application/settings/app_settings.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/storage/files/file_header.h"
#include "platform/io/console.h"
#include "platform/kernel/task.h"

namespace mixer {

CApplicationTextFile::CApplicationTextFile(const char* className, std::string_view fileName)
    : m_className(className), m_fileName(fileName)
{
    SetDebug(kDefaultDebugMask);
}

int CApplicationTextFile::Open(const FileOpenRequest& request)
{
    const std::string format(request.fileFormat);
    if (Debugs(kDebugFile)) {
        os::printf("%s :: Open is called\n", m_className);
        os::printf("   fromLoader = %i\n   mode       = %i\n   FileFormate= %s\n   appNr      = %i\n\n",
                   request.fromLoader, static_cast<int>(request.mode), format.c_str(), request.appNr);
    }
    if (format != kFormatAscii) {
        ERROR_LOG("%s::Open  Error: file format not supported '%s'\n", m_className, format.c_str());
        return -1;
    }
    m_pcAppSettings = FindObject<CAppSettings>({kAppSettingsCd, static_cast<std::uint8_t>(request.appNr)});
    if (m_pcAppSettings == nullptr) {
        ERROR_LOG("Error: Illegal appNr = %i\n", request.appNr);
        return -1;
    }
    // The checks above use the request itself; the code below reads m_mode and m_fromLoader, so
    // the request has to be kept first.
    KeepOpenRequest(request);
    m_lines.Open(m_mode);
    if (m_mode == FileMode::Read) {
        m_text = Render();
    } else if (m_mode != FileMode::Write) {
        ERROR_LOG("%s :: Open: illegal access mode 0x%x\n", m_className, static_cast<int>(m_mode));
        return -1;
    } else if (m_fromLoader && !RegisterWithLoader()) {
        SYSTEM_ERROR("%s :: Open\n    m_pcAppLoad->AddFileDriver failed !!\n", m_className);
        return -1;
    }
    return 0;
}

int CApplicationTextFile::Read(std::span<std::uint8_t> buffer)
{
    // m_text is not rendered again after Open, so settings that change between two reads cannot
    // mix into one file.
    return DeliverBytes({reinterpret_cast<const std::uint8_t*>(m_text.data()), m_text.size()}, m_position,
                        buffer);
}

int CApplicationTextFile::Write(ByteSpan bytes)
{
    m_lines.Write(bytes);
    // One block may complete several lines or none. An unfinished line stays in m_lines for the
    // next block, and Close finds it there if none follows.
    while (m_lines.Loop()) {
        TakeLine(m_lines.GetLine());
    }
    return 0;
}

int CApplicationTextFile::Close(bool fileOk, int objNr)
{
    if (Debugs(kDebugFile)) {
        os::printf("%s :: Close\n   fileOk = %i\n   objNr  = %i\n\n", m_className, fileOk, objNr);
    }
    m_objNr = objNr;
    // The frame writes every line with its line end: a file whose last line has none was cut off, and the
    // keys behind the cut would take their defaults.
    if (m_mode == FileMode::Write && fileOk && m_lines.IsNotEmpty()) {
        // The loader names its own files.
        if (!m_fromLoader) {
            SYSTEM_ERROR("%s of application %i not taken: %s\n", m_fileName.c_str(), m_appNr, kCutFileText);
        }
        // The file server passes this on to its client.
        os::taskFailureTextSet(kCutFileText);
        // The flag is needed besides the return value: a Drive that comes later checks it, as
        // CDeviceFileDriver's does, and then applies nothing.
        m_fileOk = false;
        return -1;
    }
    m_fileOk = fileOk;
    return 0;
}

}  // namespace mixer
