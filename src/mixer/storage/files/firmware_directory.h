// Knows which firmware versions lie in a folder, so that the device manager can name the file to load. Files
// are called "rb", part number, an optional line-rate letter, "." and the version. No lock: the device
// manager is the only user.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "mixer/core/objects/object.h"

namespace mixer {

class CFirmwareDirectory : public CObject
{
public:
    // The line rate at which the FPGAs run. An image for the other rate is passed over.
    enum class LineRate
    {
        Unknown,
        SD,
        HD
    };

    static constexpr int kNoVersion = -1;

    // `currentLineRate` is asked during each scan; without it the rate is unknown.
    CFirmwareDirectory(std::string name, std::string folder, std::function<LineRate()> currentLineRate = {});

    void Scan();
    void Insert(std::string_view fileName);
    void Insert(int partNumber, int version);
    void Clear() { m_versions.clear(); }

    // The highest version on file, whichever was asked for, or kNoVersion.
    int GetClosestVersion(int partNumber, int requestedVersion) const;

    const char* GetName() const override { return m_name.c_str(); }
    bool OnShowState() override;

private:
    bool SuitsLineRate(char variant) const;

    std::string m_name;
    std::string m_folder;
    std::function<LineRate()> m_currentLineRate;
    std::map<int, std::set<int, std::greater<>>> m_versions;  // by part number, highest first
};

}  // namespace mixer
