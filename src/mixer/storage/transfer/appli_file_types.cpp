/*
 * Builds the folder and archive names of an application's file types from one constant table. The
 * getters find their row through getFileData, which answers an out-of-range type with an empty
 * row, so they need no check of their own. The device name that getDevDir forms ends a panel-side
 * archive name and begins a panel-side folder. Nothing here keeps state or touches the file
 * system.
 */
#include "mixer/storage/transfer/appli_file_types.h"

#include <array>

#include "mixer/base/logging/error_box.h"
#include "platform/io/console.h"

namespace mixer {
namespace {

using Types = AppliFileTypeData;

constexpr int kMaxDeviceNumber = 999;
// Indexed by DeviceKind, so the order must follow that enum.
constexpr const char* devName[] = {"sp", "mf", "cp"};

// Indexed by FileType, so the rows must stand in the enum's order.
constexpr std::array<Types::TypeData, Types::FILE_FUTURE> typeData{{
    {"appli", "", "/appli/%s", "*.*", Types::Frame},
    {"pattmemo", "pattmemo", "/appdisk/app%d/pattmemo", "pattern.*", Types::Frame},
    {"usrwipes", "usrwipes", "/appdisk/app%d/usrwipes", "*.u??", Types::Frame},
    {"tmem_app", "tmem_app", "/flash3/app%d/tmem", "*.*", Types::Frame},
    {"tmem_me0", "tmem_me0", "/flash3/tmem_me0", "*.*", Types::Frame},
    {"tmem_me1", "tmem_me1", "/flash3/tmem_me1", "*.*", Types::Frame},
    {"tmem_me2", "tmem_me2", "/flash3/tmem_me2", "*.*", Types::Frame},
    {"tmem_me3", "tmem_me3", "/flash3/tmem_me3", "*.*", Types::Frame},
    {"tmem_me4", "tmem_me4", "/flash3/tmem_me4", "*.*", Types::Frame},
    {"dvx", "dvx", "/appdisk/app%d/dvx", "*.dvx", Types::Frame},
    {"dvh", "dvh", "/appdisk/app%d/dvh", "*.dvh", Types::Frame},
    {"te_eff0", "te_eff0", "/flash3/TE_EFF0", "*.qte", Types::Frame},
    {"te_eff1", "te_eff1", "/flash3/TE_EFF1", "*.qte", Types::Frame},
    {"te_eff2", "te_eff2", "/flash3/TE_EFF2", "*.qte", Types::Frame},
    {"te_eff3", "te_eff3", "/flash3/TE_EFF3", "*.qte", Types::Frame},
    {"upk", "upk", "/appdisk/upk", "*.upk", Types::ControlPanel},
    {"qvrpanel", "qvrpanel", "/appdisk/qvrpanel", "*.qvr", Types::ControlPanel},
    {"appli_cp_ini", "", "/appli/current", "*.ini", Types::ControlPanel},
    {"state_cp_bin", "state", "/appli/current", "*.bin", Types::ControlPanel},
}};

constexpr Types::TypeData kNoType;

}  // namespace

const Types::TypeData& AppliFileTypeData::getFileData(FileType type)
{
    return ASSERT(type >= 0 && type < FILE_FUTURE) ? typeData[type] : kNoType;
}

std::string AppliFileTypeData::getDevDir(FileType type, int deviceNumber)
{
    const char* const prefix = devName[getFileData(type).device];
    if (!ASSERT(deviceNumber >= 1 && deviceNumber <= kMaxDeviceNumber)) {
        // The padded form still yields a name: number 0 on the frame gives four spaces, mf, two
        // spaces and 0.
        return os::format("%6s%3d", prefix, deviceNumber);
    }
    return os::format("%s%d", prefix, deviceNumber);
}

std::string AppliFileTypeData::getSpArchive(FileType type, int deviceNumber)
{
    return os::format("%s.%s", getFileData(type).name, getDevDir(type, deviceNumber).c_str());
}

std::string AppliFileTypeData::getMfArchive(FileType type)
{
    return std::string("/appfiles/") + getFileData(type).name;
}

std::string AppliFileTypeData::getSpDir(FileType type, int deviceNumber)
{
    const std::string folder = getFileData(type).dirSP;
    // A type without a panel folder ends at the device: FILE_APPLI with number 1 gives "mf1", with
    // no slash behind it.
    return getDevDir(type, deviceNumber) + (folder.empty() ? "" : "/") + folder;
}

std::string AppliFileTypeData::getMfDir(FileType type, int appNr, std::string_view applicationName)
{
    constexpr std::size_t kMarkLength = 2;
    std::string folder = getFileData(type).dirMF;
    // One mark at most is filled in: FILE_DVX with application 3 gives "/appdisk/app3/dvx". A
    // folder without a mark, such as "/flash3/tmem_me0", is the same for all applications.
    if (const std::size_t name = folder.find("%s"); name != std::string::npos) {
        folder.replace(name, kMarkLength, applicationName);
    } else if (const std::size_t number = folder.find("%d"); number != std::string::npos) {
        folder.replace(number, kMarkLength, std::to_string(appNr));
    }
    return folder;
}

}  // namespace mixer
