#include "mixer/hardware/firmware/device_manager.h"

#include "mixer/base/logging/debug_output.h"
#include "mixer/hardware/firmware/device_file.h"
#include "mixer/hardware/frame/mainframe_hardware.h"
#include "mixer/storage/files/firmware_directory.h"
#include "platform/io/console.h"

#include <algorithm>

namespace mixer {
namespace {

using Entry = CDeviceConfig::Entry;

constexpr const char* kFirmwareFolder = "/flash/firmware";
constexpr std::string_view kMulticastMark = "-X-";

const char* OrNone(const std::string& name)
{
    return name.empty() ? "(none)" : name.c_str();
}

std::string FirmwarePath(int partNumber, const char* variant, int version)
{
    return os::format("%s/rb%-4.4d%s.%-3.3d", kFirmwareFolder, partNumber, variant, version);
}

CFirmwareDirectory::LineRate LineRateOf(const CMainframeHardware& hardware)
{
    using LineRate = CFirmwareDirectory::LineRate;
    if (hardware.CurrentFPGALineRateIsHD()) {
        return LineRate::HD;
    }
    return hardware.CurrentFPGALineRateIsSD() ? LineRate::SD : LineRate::Unknown;
}

void Report(const Entry& entry, const char* source, const char* outcome)
{
    os::printf("  %-28s ==> %-20s (%-2.2x %-2.2x %-2.2x) %s\n", source, entry.GetDevicePath().c_str(),
               entry.parameters[0], entry.parameters[1], entry.parameters[2], outcome);
}

// `position` is that of the 'X' in the group's path.
bool IsMember(const Entry& entry, const Entry& group, std::size_t position)
{
    std::string path = entry.GetDevicePath();
    if (position >= path.size()) {
        return false;
    }
    path[position] = 'X';
    return path == group.GetDevicePath() && entry.DeviceExists();
}

}  // namespace

struct CDeviceManager::Request
{
    const char* devicePath = nullptr;
    bool lcaForce = false;
    bool dspForce = false;
    bool onlyChanged = false;
};

CDeviceManager::CDeviceManager(CMainframeHardware* hardware)
    : m_hardware(hardware),
      m_firmware(std::make_unique<CFirmwareDirectory>("FIRMWARE_DIR", kFirmwareFolder,
                                                      [hardware] { return LineRateOf(*hardware); }))
{
    m_debugMask = kDefaultDebugMask;
    m_config.Load(nullptr);
    ScanFirmwareDir();
}

CDeviceManager::~CDeviceManager() = default;

void CDeviceManager::ScanFirmwareDir()
{
    m_firmware->Scan();
}

void CDeviceManager::AddDeviceFile(int partNumber, const char* deviceName, EDeviceFileType type,
                                   int versionHint, const char* variant)
{
    const bool knownType = type == EDeviceFileType::Lca || type == EDeviceFileType::Dsp;
    if (!knownType || partNumber < 1 || partNumber > kNoFirmwarePart) {
        return;
    }

    const std::string path = os::format("/%s/%s", type == EDeviceFileType::Lca ? "lca" : "dsp", deviceName);
    if (partNumber == kNoFirmwarePart) {
        if (Traces()) {
            DebugPrint("CDeviceManager : NONE ==> %s\n", path.c_str());
        }
        m_config.AddEntryIgnore(path);
        return;
    }

    // Without any file this names version 0, so that the download can say what it missed.
    const int version = std::max(m_firmware->GetClosestVersion(partNumber, versionHint), 0);
    const std::string source = FirmwarePath(partNumber, variant != nullptr ? variant : "", version);
    if (Traces()) {
        DebugPrint("CDeviceManager : %s [%-3.3d] ==> %s\n", source.c_str(), versionHint, path.c_str());
    }
    m_config.AddEntry(source, path, CDeviceConfig::kPrimary);
    if (variant != nullptr) {
        m_config.AddEntry(FirmwarePath(partNumber, "", version), path, CDeviceConfig::kAlternative);
    }
}

void CDeviceManager::CheckDevices()
{
    for (Entry& entry : m_config.Entries()) {
        entry.SetDevice(m_hardware->GetDeviceFile(entry.GetDevicePath().c_str()));
    }
    CheckMulticastDevices();
}

void CDeviceManager::CheckMulticastDevices()
{
    std::list<Entry>& entries = m_config.Entries();
    for (auto group = entries.begin(); group != entries.end(); ++group) {
        const std::size_t mark = group->GetDevicePath().find(kMulticastMark);
        if (mark == std::string::npos) {
            continue;
        }

        std::string reference;
        for (auto entry = std::next(group); entry != entries.end(); ++entry) {
            if (!IsMember(*entry, *group, mark + 1)) {
                continue;
            }
            if (reference.empty()) {
                reference = entry->GetExistingSrcFileName();
            } else if (entry->GetExistingSrcFileName() != reference) {
                group->SetDstValid(false);
                break;
            }
        }
        if (!reference.empty()) {
            group->SetSrcFileName(reference, CDeviceConfig::kPrimary);
        }
    }
}

void CDeviceManager::DownloadDeviceFiles(const char* devicePath, bool lcaForce, bool dspForce)
{
    os::printf("\nDownload of device files started\n");
    LoadEntries({devicePath, lcaForce, dspForce, false});
    os::printf("Download of device files finished\n");
}

void CDeviceManager::UpdateDeviceFiles(const char* devicePath, bool lcaForce, bool dspForce)
{
    os::printf("\nUpdate of device files started\n");
    LoadEntries({devicePath, lcaForce, dspForce, true});
    os::printf("Update of device files finished\n");
}

void CDeviceManager::LoadEntries(const Request& request)
{
    const bool all = request.devicePath == nullptr;
    for (Entry& entry : m_config.Entries()) {
        CDeviceFile* device = entry.GetDevice();
        if (device == nullptr) {
            device = m_hardware->GetDeviceFile(entry.GetDevicePath().c_str());
        }
        if (device == nullptr) {
            continue;
        }

        const bool named = !all && entry.GetDevicePath() == request.devicePath;
        if (named) {
            entry.SetDevice(device);
        }
        if (entry.IsIgnored()) {
            device->SetIgnored(true);
            Report(entry, "<ignore>", "IGNORED");
        } else if ((all || named) && entry.IsValid() && entry.DeviceExists()) {
            LoadEntry(entry, request);
            if (named) {
                return;
            }
        }
    }
}

void CDeviceManager::LoadEntry(Entry& entry, const Request& request)
{
    entry.GetDevice()->SetIgnored(false);
    const std::string source = entry.GetExistingSrcFileName();
    const EDeviceLoadStatus status = Copy(entry, source, request);
    entry.SetLoadStatus(status);

    if (status == EDeviceLoadStatus::Loaded) {
        Report(entry, OrNone(source), request.onlyChanged ? "UPDATED" : "LOADED");
    } else if (status != EDeviceLoadStatus::Ignored) {
        Report(entry, OrNone(source), status == EDeviceLoadStatus::AlreadyDone ? "DONE" : "ERROR");
    }
}

EDeviceLoadStatus CDeviceManager::Copy(const Entry& entry, const std::string& source, const Request& request)
{
    if (source.empty()) {
        os::printf("Found neither of these files : %s  %s %s\n", OrNone(entry.GetInitialSrcFileName()),
                   OrNone(entry.GetSrcFileName(CDeviceConfig::kPrimary)),
                   OrNone(entry.GetSrcFileName(CDeviceConfig::kAlternative)));
        return EDeviceLoadStatus::Error;
    }

    const char* loadedFrom = entry.GetDevice()->GetSourceFileName();
    if (request.onlyChanged && loadedFrom != nullptr && source == loadedFrom) {
        return EDeviceLoadStatus::AlreadyDone;
    }

    const std::string& path = entry.GetDevicePath();
    if (path.starts_with("/lca")) {
        return m_hardware->LcaCopy(source.c_str(), path.c_str(), request.lcaForce);
    }
    if (path.starts_with("/dsp")) {
        return m_hardware->DspCopy(source.c_str(), path.c_str(), request.dspForce);
    }
    return EDeviceLoadStatus::Error;
}

}  // namespace mixer
