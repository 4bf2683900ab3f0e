// Lets a video object act as the file driver of its own section in "appli.ini". The object derives from this
// as well, and supplies its keys, the lines to write, and what to do with the values that were parsed. The
// application file driver calls it as a device calls a driver, then Drive under semMVideoObject.
#pragma once

#include <array>
#include <span>

#include "mixer/base/parsing/parser.h"
#include "mixer/storage/files/file_driver.h"
#include "mixer/storage/files/line_interface.h"

namespace mixer {

class CAppSettingsDriver : public CBasicFileDriver, public CParser, public AppDataSource
{
public:
    // The section id for the rows of the key table.
    static constexpr int kSection = 1;
    static constexpr int kLineSize = 160;

    // This driver, for "appli.ini". Its section is headed by the name of the object that it is part of.
    CBasicFileDriver* CreateAppDataFD(std::string_view fileName) override;

    int Open(const FileOpenRequest& request) override;
    int Read(std::span<std::uint8_t> buffer) override;

    // Parses whole lines; a last line without a line end is never parsed.
    int Write(ByteSpan bytes) override;

    // Applies nothing: that is left to Drive.
    int Close(bool fileOk, int objNr) override;
    int Check(std::uint8_t) override { return 0; }
    int Drive(int callNr) override;

protected:
    explicit CAppSettingsDriver(std::span<const EntryKey> keys);

    // Writes the next line of the section, the header first, and gives its length: 0 for no line this time,
    // CLineInterface::kNoMoreLines at the end. PrintLine does the writing.
    virtual int GenerateLine(std::span<char> line) = 0;

    // Forgets what the last parse left, before a new one.
    virtual void InitSettingsBuffer() = 0;
    virtual void DriveMySettings(int appNr) = 0;

    void GenerateLineInit() { m_currentLine = 0; }

    // Formats into `line`, cutting what does not fit, and gives the length.
    [[gnu::format(printf, 2, 3)]] static int PrintLine(std::span<char> line, const char* format, ...);

    int m_currentLine = 0;  // for GenerateLine to count with

private:
    CLineInterface m_lines{kLineSize};
    std::array<SectionKey, 1> m_ownSection{};
};

}  // namespace mixer
