// The module manager: which protocol modules are installed. It reads the descriptors of the files in two
// directories into two lists, and loads nothing; CModMgrIc does that.
//
// A scan first reads a whole directory and then changes the lists without a platform call, so readers need no
// lock, but they must not keep an entry across a platform call of their own.
#pragma once

#include "framework/modules/descriptor_parser.h"

#include <list>
#include <optional>

namespace rse {

constexpr const char* kApplicationDirectory = "/flash/appli";
constexpr const char* kDriverDirectory = "/flash/drv";

struct sFileInfo
{
    bool operator==(const sFileInfo&) const = default;

    std::string fileName;
    std::string copyDate;
};

struct sHeaderInfo
{
    sFileInfo file;
    sProtocolInfo protocol;
    bool found = true;  // by the latest scan
    bool active = false;
};

// One for each descriptor in the application directory.
struct sApplicationProtocol : sHeaderInfo
{
    std::string appliDrvCepPro;  // the driver module it needs, if any
    bool holdsRelation = false;
};

// One for each file in the driver directory, with or without a descriptor.
struct sDriverProtocol : sHeaderInfo
{
    int relationCount = 0;  // application entries that need it
};

class CModMgr
{
public:
    // The first scan. Refused unless the object has been set ready; it is not ready meanwhile.
    bool ModMgrInit();

    // Scans again: enters what is new or has changed, and removes what is gone.
    void ProcessFlashAndProtocol();
    [[noreturn]] void FlashControlLoop();

    // Enters what was copied into the directories since the last scan, and removes nothing: a directory that
    // cannot be read just now must not take the running modules' entries with it.
    void AddNewModules();

    // Of several files that offer the configuration, the one with the highest number after its dot.
    sApplicationProtocol* SearchForConfigName(std::string_view configName);
    sDriverProtocol* SearchForDrvProCep(std::string_view cepName);

    // A mark for the listings. Nothing, or false, for an unknown configuration.
    std::optional<bool> IsActive(std::string_view configName);
    bool SetActive(std::string_view configName) { return MarkActive(configName, true); }
    bool SetInActive(std::string_view configName) { return MarkActive(configName, false); }

    bool IsReady() const { return m_ready; }
    void SetObjReady() { m_ready = true; }
    void SetObjNotReady() { m_ready = false; }

    void ShowApplications() const;
    void ShowDrivers() const;
    void ShowRelations();

protected:
    std::list<sApplicationProtocol> m_applications;
    std::list<sDriverProtocol> m_drivers;

private:
    struct ModuleFile
    {
        sFileInfo info;
        std::vector<ModuleDescriptor> descriptors;
    };

    struct Directory
    {
        std::vector<ModuleFile> files;
        bool complete = true;  // false if it, or a file in it, could not be read
    };

    bool FillAppStruct();
    bool FillDrvStruct();
    void ReportFillFailure(const char* list) const;

    Directory ProcessParseDir(const char* directory);
    std::optional<std::vector<std::string>> ScanDir(const char* directory);
    std::optional<std::string> ScanFile(const std::string& path);
    std::optional<std::vector<ModuleDescriptor>> ParseFile(const std::string& path);

    void EnterApplications(const Directory& directory);
    void EnterDrivers(const Directory& directory);
    void AddApplications(const Directory& directory);
    void AddDrivers(const Directory& directory);
    void SetRelationDrvApp();
    void ScanProtocol();
    void ReleaseDriver(std::string_view cepName);
    bool MarkActive(std::string_view configName, bool active);

    std::string m_errorText;  // of the last failure
    bool m_ready = false;
};

}  // namespace rse
