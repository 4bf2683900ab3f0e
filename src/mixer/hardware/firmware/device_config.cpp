#include "mixer/hardware/firmware/device_config.h"

#include "mixer/hardware/firmware/device_file.h"
#include "platform/io/console.h"
#include "platform/io/directory.h"
#include "platform/io/stream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace mixer {
namespace {

constexpr int kLineSize = 200;

char YesNo(bool yes)
{
    return yes ? 'Y' : 'N';
}

char Letter(EDeviceLoadStatus status)
{
    switch (status) {
    case EDeviceLoadStatus::Error:
        return 'E';
    case EDeviceLoadStatus::Loaded:
        return 'L';
    case EDeviceLoadStatus::AlreadyDone:
        return 'D';
    case EDeviceLoadStatus::Ignored:
        return 'I';
    }
    return '?';
}

}  // namespace

CDeviceConfig::Entry::Entry(std::string source, std::string devicePath)
    : m_sources{source}, m_initialSource(std::move(source)), m_devicePath(std::move(devicePath))
{
}

void CDeviceConfig::Entry::SetSrcFileName(const std::string& name, int slot)
{
    if (slot != kPrimary && slot != kAlternative) {
        return;
    }
    m_ignored = false;
    if (m_sources[slot] != name) {
        m_sources[slot] = name;
        m_updated |= slot == kPrimary;
    }
}

std::string CDeviceConfig::Entry::GetExistingSrcFileName() const
{
    if (m_ignored) {
        return {};
    }
    for (const std::string& name : {m_sources[kPrimary], m_sources[kAlternative], m_initialSource}) {
        os::FileStatus status{};
        if (!name.empty() && os::stat(name.c_str(), &status) == os::OK) {
            return name;
        }
    }
    return {};
}

bool CDeviceConfig::Entry::DeviceExists() const
{
    return m_device != nullptr && m_device->Exists();
}

bool CDeviceConfig::Load(const char* fileName)
{
    const char* name = fileName != nullptr ? fileName : std::getenv("DEVICE_CONFIG_FILE");
    os::UniqueFile file(name != nullptr ? os::fopen(name, "r") : nullptr);
    if (!file) {
        file.reset(os::fopen(m_sDefaultFileName, "r"));
    }
    if (!file) {
        os::printf("CDeviceConfig::Load() : cannot open file \"%s\" !\n", m_sDefaultFileName);
        return false;
    }

    char line[kLineSize];
    while (std::fgets(line, sizeof(line), file.get()) != nullptr) {
        AddLine(line);
    }
    return true;
}

void CDeviceConfig::AddLine(char* line)
{
    line[std::strcspn(line, "#\n")] = '\0';

    // As long as the line, so no name can overrun them.
    char source[kLineSize] = {};
    char devicePath[kLineSize] = {};
    std::array<int, 3> numbers{};
    if (std::sscanf(line, "%s%s%d%d%d", source, devicePath, &numbers[0], &numbers[1], &numbers[2]) >= 2) {
        AddEntry(source, devicePath, kPrimary).parameters = numbers;
    }
}

CDeviceConfig::Entry* CDeviceConfig::Find(const std::string& devicePath)
{
    const auto entry = std::ranges::find(m_entries, devicePath, &Entry::GetDevicePath);
    return entry != m_entries.end() ? &*entry : nullptr;
}

CDeviceConfig::Entry& CDeviceConfig::AddEntry(const std::string& source, const std::string& devicePath,
                                              int slot)
{
    if (Entry* entry = Find(devicePath)) {
        entry->SetSrcFileName(source, slot);
        return *entry;
    }
    return m_entries.emplace_back(source, devicePath);
}

CDeviceConfig::Entry& CDeviceConfig::AddEntryIgnore(const std::string& devicePath)
{
    Entry* found = Find(devicePath);
    Entry& entry = found != nullptr ? *found : m_entries.emplace_back("", devicePath);
    entry.SetSrcFileNameIgnore();
    return entry;
}

bool CDeviceConfig::OnShowState()
{
    os::printf("******* CDeviceConfig *******\n");
    os::printf("Entries :  UVDL = U)pdatedSourceFile  V)alidFiles  D)DeviceExists\n");
    os::printf("                  L)oad status : E=error L=OK/Loaded D=alreadyDone I=Ignored\n");
    os::printf("## Source                                        Device                    UVDL\n");
    os::printf("%s\n", std::string(80, '-').c_str());

    int counter = 0;
    for (const Entry& entry : m_entries) {
        os::printf("%-2.2d orig=%-40s %-25s %c%c%c%c\n", counter++, entry.GetInitialSrcFileName().c_str(),
                   entry.GetDevicePath().c_str(), YesNo(entry.IsUpdated()), YesNo(entry.IsValid()),
                   YesNo(entry.DeviceExists()), Letter(entry.GetLoadStatus()));
        for (const int slot : {kPrimary, kAlternative}) {
            if (!entry.GetSrcFileName(slot).empty()) {
                os::printf("   [%-2.2d]=%-40s\n", slot, entry.GetSrcFileName(slot).c_str());
            }
        }
    }
    os::printf("*****************************\n");
    return true;
}

}  // namespace mixer
