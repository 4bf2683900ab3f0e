// The table that says which source file goes into which device file. It starts from an optional text file
// and is completed by the device manager, its only user. The device path is the key; entries keep their
// order.
#pragma once

#include "mixer/core/objects/object.h"
#include "mixer/hardware/firmware/device_load_status.h"

#include <array>
#include <list>
#include <string>

namespace mixer {

class CDeviceFile;

class CDeviceConfig : public CObject
{
public:
    static constexpr const char* m_sDefaultFileName = "/flash/device.cfg";
    static constexpr int kPrimary = 0;
    static constexpr int kAlternative = 1;

    // An empty text stands for a source that is absent.
    class Entry
    {
    public:
        Entry(std::string source, std::string devicePath);

        // Also ends an ignore mark. Any other slot than the two changes nothing.
        void SetSrcFileName(const std::string& name, int slot);
        void SetSrcFileNameIgnore() { m_ignored = true; }

        // The first of primary, alternative and initial source that exists; empty if none does.
        std::string GetExistingSrcFileName() const;

        const std::string& GetSrcFileName(int slot) const { return m_sources.at(slot); }
        const std::string& GetInitialSrcFileName() const { return m_initialSource; }
        const std::string& GetDevicePath() const { return m_devicePath; }

        bool IsIgnored() const { return m_ignored; }
        bool IsValid() const { return m_dstValid; }
        void SetDstValid(bool valid) { m_dstValid = valid; }

        // Whether the primary source has ever been replaced.
        bool IsUpdated() const { return m_updated; }

        EDeviceLoadStatus GetLoadStatus() const { return m_ignored ? EDeviceLoadStatus::Ignored : m_status; }
        void SetLoadStatus(EDeviceLoadStatus status) { m_status = status; }

        CDeviceFile* GetDevice() const { return m_device; }
        void SetDevice(CDeviceFile* device) { m_device = device; }
        bool DeviceExists() const;

        std::array<int, 3> parameters{};  // from the configuration file; they only appear in reports

    private:
        std::array<std::string, 2> m_sources;
        std::string m_initialSource;
        std::string m_devicePath;
        CDeviceFile* m_device = nullptr;
        EDeviceLoadStatus m_status = EDeviceLoadStatus::Ignored;
        bool m_dstValid = true;
        bool m_ignored = false;
        bool m_updated = false;
    };

    explicit CDeviceConfig(const char* objectName) : m_objectName(objectName) {}

    const char* GetName() const override { return m_objectName.c_str(); }
    bool OnShowState() override;

    // Reads lines of "source device-path [p1 [p2 [p3]]]"; '#' starts a comment. Without a name it reads the
    // file that DEVICE_CONFIG_FILE names; a file that cannot be opened falls back to the default one.
    bool Load(const char* fileName);

    // Each finds or appends the entry of a device path. A new entry takes the source as its primary one.
    Entry& AddEntry(const std::string& source, const std::string& devicePath, int slot);
    Entry& AddEntryIgnore(const std::string& devicePath);

    // A list, because a load lets other tasks run and they may register further devices meanwhile.
    std::list<Entry>& Entries() { return m_entries; }

private:
    Entry* Find(const std::string& devicePath);
    void AddLine(char* line);

    std::string m_objectName;
    std::list<Entry> m_entries;
};

}  // namespace mixer
