// Serves a whole state area as a file: "/state_mf.bin", "/appli_mf.bin" and "/envir_mf.bin". The objects hold
// pointers into the area, so a written file is taken only when it is complete and has the very same records.
#pragma once

#include <cstdint>
#include <vector>

#include "mixer/storage/files/default_file_driver.h"

namespace mixer {

class CStateArea;

inline constexpr std::string_view kAppliAreaFileType = "APPLI_MF_BIN";
inline constexpr std::string_view kEnvirAreaFileType = "ENVIR_MF_BIN";
inline constexpr std::string_view kVideoAreaFileType = "STATE_MF_BIN";

class CStateAreaFileDriver : public CDefaultFiledriver
{
public:
    explicit CStateAreaFileDriver(CStateArea& area);

    int Close(bool fileOk, int objNr) override;

private:
    bool HasTheAreasRecords();

    CStateArea& m_area;
    std::vector<std::uint8_t> m_copy;
};

}  // namespace mixer
