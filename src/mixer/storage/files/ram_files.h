// The object devices that make up the frame's file interface, and the names under which TFTP offers them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace mixer {

class OBJ_DEV;

inline constexpr std::string_view kDevicesFileName = "devices.ini";
inline constexpr std::string_view kAppliFileName = "appli.ini";
inline constexpr std::string_view kStateFileName = "state.bin";
inline constexpr std::string_view kKeyMemoryFileName = "keymem.bin";

// Creates and publishes the files of the three state areas, the archives and the recorders' metadata.
// Start-up calls it once all objects have reserved their records.
void InstallRamFiles();

// The four files of one application, in "/appli/<name>/". The application's settings object owns this and
// calls it under semMVideoObject.
class ApplicationRamFiles
{
public:
    ApplicationRamFiles() = default;
    ApplicationRamFiles(const ApplicationRamFiles&) = delete;
    ApplicationRamFiles& operator=(const ApplicationRamFiles&) = delete;
    ~ApplicationRamFiles() { Delete(); }

    static std::string PathOf(std::string_view applicationName, std::string_view fileName);

    // Creates the files that do not exist yet. There is no key-memory file without a key-memory frame, and no
    // file at all unless the name has 1 to 31 characters.
    void Create(std::string_view applicationName, int appNr, std::span<std::uint8_t> keyMemoryFrame);
    void Delete();

private:
    OBJ_DEV* m_devicesFile = nullptr;
    OBJ_DEV* m_appliFile = nullptr;
    OBJ_DEV* m_stateFile = nullptr;
    OBJ_DEV* m_keyMemoryFile = nullptr;
};

}  // namespace mixer
