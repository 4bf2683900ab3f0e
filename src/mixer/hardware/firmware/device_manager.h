// Decides which firmware file goes into which device and loads it. The boards register their devices with
// the part numbers from their EEPROMs, CheckDevices binds the entries to device files, and a download copies
// the files. It takes no lock; start-up, the hardware check and a reconfiguration call it.
#pragma once

#include "mixer/core/objects/object.h"
#include "mixer/hardware/firmware/device_config.h"

#include <memory>

namespace mixer {

class CFirmwareDirectory;
class CMainframeHardware;

class CDeviceManager : public CObject
{
public:
    explicit CDeviceManager(CMainframeHardware* hardware);
    ~CDeviceManager() override;

    const char* GetName() const override { return "DEVMANAGER"; }

    // Finds firmware files that have been added since the last look.
    void ScanFirmwareDir();

    // Chooses the highest version on file. With a variant, the file without it is the alternative source.
    void AddDeviceFile(int partNumber, const char* deviceName, EDeviceFileType type, int versionHint = 0,
                       const char* variant = nullptr);

    void CheckDevices();

    // A path with "-X-" writes several boards at once. It takes the firmware of its members, and is left out
    // of every download if they disagree.
    virtual void CheckMulticastDevices();

    // Loads every valid entry, or only that of `devicePath` if it is not null.
    void DownloadDeviceFiles(const char* devicePath, bool lcaForce, bool dspForce);

    // The same, but leaves a device alone that was last loaded from the chosen file.
    void UpdateDeviceFiles(const char* devicePath, bool lcaForce, bool dspForce);

    CDeviceConfig& GetDeviceConfig() { return m_config; }

private:
    struct Request;

    void LoadEntries(const Request& request);
    void LoadEntry(CDeviceConfig::Entry& entry, const Request& request);
    EDeviceLoadStatus Copy(const CDeviceConfig::Entry& entry, const std::string& source,
                           const Request& request);

    CMainframeHardware* m_hardware = nullptr;
    CDeviceConfig m_config{"DEVICE_CONFIG"};
    std::unique_ptr<CFirmwareDirectory> m_firmware;
};

}  // namespace mixer
