/*
 * Builds the specs of the frame's files and turns them into devices of CObjectFile.
 * InstallRamFiles makes the files that belong to the whole frame and keeps no pointer to them.
 * ApplicationRamFiles makes those of one application and holds their pointers, where null means
 * that the file has yet to be created. FileOf and AreaFileOf fill the specs for both. Creating a
 * device does not publish it: TFTP offers a name only through tftpdDirectoryAdd.
 */
#include "mixer/storage/files/ram_files.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/storage/files/object_file.h"
#include "mixer/storage/files/video_store_file_driver.h"
#include "mixer/storage/state/state_area_file_driver.h"
#include "mixer/storage/state/state_areas.h"
#include "mixer/storage/state/state_recall.h"
#include "mixer/storage/transfer/appli_file_types.h"
#include "platform/io/console.h"
#include "platform/net/tftp.h"

namespace mixer {
namespace {

// Inclusive: a name of 31 characters gets its files, one of 32 gets none.
constexpr std::size_t kMaxApplicationNameLength = 31;

// Each admits every name that begins with it.
constexpr const char* kPublishedPrefixes[] = {"/appli",    "/appli_mf", "/envir_mf", "/state_mf",
                                              "/montproc", "/rr_meta",  "/fr_meta"};

// Members not named here keep their defaults: no memory area, no lock, application 0, header
// included.
ObjectDeviceSpec FileOf(std::string name, std::string_view fileType, std::string_view fileFormat)
{
    return {
        .name = std::move(name), .fileType = std::string(fileType), .fileFormat = std::string(fileFormat)};
}

ObjectDeviceSpec AreaFileOf(std::string name, const CStateArea& area, std::string_view fileType)
{
    // The area and the object count are taken once, when the spec is built, so records reserved
    // later do not enter an existing device.
    ObjectDeviceSpec spec = FileOf(std::move(name), fileType, kFormatBinObject);
    spec.area = area.Occupied();
    spec.objNr = area.GetObjectCount();
    return spec;
}

bool Install(ObjectDeviceSpec spec)
{
    const OBJ_DEV* const device = CObjectFile::GetInstance()->ObjDeviceCreate(std::move(spec));
    return ASSERT(device != nullptr);
}

void InstallArchives()
{
    // An archive is published only if its device was created; a failed one leaves the loop running
    // for the others.
    for (int index = 0; index < AppliFileTypeData::kFirstPanelType; ++index) {
        const auto type = static_cast<AppliFileTypeData::FileType>(index);
        const std::string name = AppliFileTypeData::getMfArchive(type);
        if (Install(FileOf(name, AppliFileTypeData::getFileData(type).name, kFormatBinByte))) {
            os::tftpdDirectoryAdd(name.c_str());
        }
    }
}

// The pointer is the caller's own member. A failed creation leaves it null, so the next Create
// tries again.
void CreateIfMissing(OBJ_DEV*& device, int appNr, ObjectDeviceSpec spec)
{
    if (device != nullptr) {
        return;
    }
    spec.appNr = appNr;
    // The spec is passed as a copy, not moved, because the message below still needs its name.
    device = CObjectFile::GetInstance()->ObjDeviceCreate(spec);
    if (device == nullptr) {
        SYSTEM_ERROR("   SYSTEM_ERROR");
        os::printf("Install ram file: %s\n\r", spec.name.c_str());
    }
}

}  // namespace

void InstallRamFiles()
{
    Install(AreaFileOf("/appli_mf.bin", *CApplicationState::GetInstance(), kAppliAreaFileType));
    Install(AreaFileOf("/envir_mf.bin", *CEnvironmentState::GetInstance(), kEnvirAreaFileType));
    Install(AreaFileOf("/state_mf.bin", *CVideoState::GetInstance(), kVideoAreaFileType));
    InstallArchives();

    ObjectDeviceSpec recorderMetadata = FileOf("/rr_meta.bin", "RAM_REC_BIN", kFormatBinObject);
    recorderMetadata.hwVersion = kQsdHwVersion;
    Install(recorderMetadata);
    Install(FileOf("/fr_meta", kVideoStore1FileType, kFormatBinObject));

    // The files of an application need no entry of their own: "/appli/show/state.bin" begins with
    // "/appli".
    for (const char* prefix : kPublishedPrefixes) {
        os::tftpdDirectoryAdd(prefix);
    }
}

// For "show" and "state.bin" this gives "/appli/show/state.bin".
std::string ApplicationRamFiles::PathOf(std::string_view applicationName, std::string_view fileName)
{
    return std::string("/appli/").append(applicationName).append("/").append(fileName);
}

void ApplicationRamFiles::Create(std::string_view applicationName, int appNr,
                                 std::span<std::uint8_t> keyMemoryFrame)
{
    if (applicationName.empty() || applicationName.size() > kMaxApplicationNameLength) {
        return;
    }
    const auto path = [applicationName](std::string_view fileName) {
        return PathOf(applicationName, fileName);
    };
    CreateIfMissing(m_devicesFile, appNr, FileOf(path(kDevicesFileName), "DEVICES_MF", kFormatAscii));
    CreateIfMissing(m_appliFile, appNr, FileOf(path(kAppliFileName), "APPLI_MF", kFormatAscii));
    // Each application's state file covers the same CVideoState area; the path and the application
    // number tell them apart.
    CreateIfMissing(m_stateFile, appNr,
                    AreaFileOf(path(kStateFileName), *CVideoState::GetInstance(), kStateFileType));

    // A later call that brings a frame adds just this file, as the devices that exist are skipped.
    // It is the one file here with a lock.
    if (!keyMemoryFrame.empty()) {
        ObjectDeviceSpec keyMemory = FileOf(path(kKeyMemoryFileName), "KEYMEMORY_MF", "BIN_KEY_MEMORY");
        keyMemory.area = keyMemoryFrame;
        keyMemory.sema = semMVideoObject;
        CreateIfMissing(m_keyMemoryFile, appNr, keyMemory);
    }
}

// At shutdown the object-file device may have gone first, and taken its devices with it.
void ApplicationRamFiles::Delete()
{
    CObjectFile* const objectFile = CObjectFile::FindInstance();
    // Each pointer ends as null on either path, so a later Create makes the files again.
    for (OBJ_DEV** device : {&m_keyMemoryFile, &m_devicesFile, &m_stateFile, &m_appliFile}) {
        *device = objectFile != nullptr ? objectFile->ObjDeviceDelete(*device) : nullptr;
    }
}

}  // namespace mixer
