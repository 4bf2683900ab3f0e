// The driver of "appli.ini": the application's own sections, then those that video objects keep for
// themselves. A written file changes nothing until it is complete: a direct write is applied at its close,
// one by the loader when the loader calls Drive.
#pragma once

#include "mixer/application/files/app_file_format.h"
#include "mixer/application/files/application_text_file.h"

#include <vector>

namespace mixer {

class CApplicationFileDriver : public CApplicationTextFile, private CParser
{
public:
    CApplicationFileDriver();

    int Close(bool fileOk, int objNr) override;
    // Called under the video-object lock.
    int Drive(int callNr) override;

private:
    std::string Render() override;
    std::string RenderObjectSection(CBasicFileDriver& driver);
    void TakeLine(const std::string& line) override;
    void SelectObjectSection(const char* name);
    int OpenExternal(CBasicFileDriver& driver);
    int DriveResources();
    int DriveSettings();

    void DetectSectionKey(const char* name) override;
    void OnEntryInt(int section, int entry, int parameter, int value) override;
    void OnEntryString(int section, int entry, int parameter, const char* text) override;
    void OnEntryIntNumberedKey(int section, int keyNumber, int entry, int parameter, int value) override;
    void OnEntryStringNumberedKey(int section, int keyNumber, int entry, int parameter,
                                  const char* text) override;
    bool TracesEntries() const { return m_debugLevel >= 3 && Debugs(kDebugFile); }

    AppFileContent m_content;
    CBasicFileDriver* m_external = nullptr;      // the object whose section is being written
    std::vector<CBasicFileDriver*> m_externals;  // all that this file has addressed
};

}  // namespace mixer
