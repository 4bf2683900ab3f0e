// The driver of "devices.ini": the panels that work with an application. Only the loader applies a written
// list, as its last step; one that is written directly is parsed and forgotten.
#pragma once

#include "mixer/application/files/application_text_file.h"
#include "mixer/application/settings/app_set.h"
#include "mixer/base/parsing/parser.h"

#include <vector>

namespace mixer {

class CDeviceFileDriver : public CApplicationTextFile, private CParser
{
public:
    CDeviceFileDriver();

    int Drive(int callNr) override;

private:
    std::string Render() override;
    void TakeLine(const std::string& line) override { ParseLine(line); }
    void OnEntryStringNumberedKey(int section, int keyNumber, int entry, int parameter,
                                  const char* text) override;
    int DriveDevices();

    std::vector<TAppPanel> m_panels;
};

}  // namespace mixer
