// What the drivers of an application's two text files share. Reading delivers a snapshot that is rendered at
// the open; writing hands each line to the derived driver, which collects it for later. Runs in the task of
// the transfer.
#pragma once

#include "mixer/storage/files/file_driver.h"
#include "mixer/storage/files/line_interface.h"

#include <string>

namespace mixer {

class CAppSettings;

class CApplicationTextFile : public CFileDriver
{
public:
    int Open(const FileOpenRequest& request) override;
    int Read(std::span<std::uint8_t> buffer) override;
    int Write(ByteSpan bytes) override;
    // -1 for a file that ends inside a line, which applies nothing.
    int Close(bool fileOk, int objNr) override;

    static constexpr const char* kCutFileText = "the file ends inside a line: it was cut short";

protected:
    static constexpr std::uint32_t kDebugFile = 0x10;

    // `className` heads the driver's messages; `fileName` names the file in the error log.
    CApplicationTextFile(const char* className, std::string_view fileName);

    virtual std::string Render() = 0;
    // The line comes with its line end.
    virtual void TakeLine(const std::string& line) = 0;

    CAppSettings* m_pcAppSettings = nullptr;

private:
    // The longest line is that of a full aux-bus map.
    static constexpr int kLineSize = 256;

    const char* m_className = "";
    std::string m_fileName;
    CLineInterface m_lines{kLineSize};
    std::string m_text;
    std::size_t m_position = 0;
};

}  // namespace mixer
