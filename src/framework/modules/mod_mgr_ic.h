// The module manager as the configuration manager and the shell use it: it lists the configurations on offer,
// and loads and starts the module of one the first time it is asked for. A start routine runs in the task
// that asked. Nothing unloads a module.
#pragma once

#include "framework/base/types.h"
#include "framework/modules/mod_mgr.h"
#include "wire/host_message.h"

namespace rse {

enum class LoadResult
{
    Ok = 0,
    AlreadyLoaded = -5,
    NoStartRoutine = -6,
    LoadFailed = -8
};

class CModMgrIc : public CModMgr
{
public:
    static CModMgrIc* GetInstance();

    // Makes sure that the configuration's module runs, and chooses its entry for GetCepName.
    // Gives Created if it does, and otherwise what the host is to be told.
    wire::HapSessionResult FindConfigName(std::string_view configName);

    // The end point at which the application of the chosen entry listens.
    const std::string& GetCepName() const { return m_chosenCepName; }

    // The names with their terminators; the list has a count byte before them.
    std::size_t GetConfigListLenght() const;

    // Writes the list and gives its `length`. The buffer needs a byte to spare; -1 if names were left out,
    // and -7, with nothing written, if there are none.
    RetVal FormulateConfigList(ByteBuffer buffer, std::size_t& length) const;

    // Loads and starts each application module, after the driver module that it needs. Unknown names are
    // passed over. Gives the last result that was not Ok.
    LoadResult LoadProtocol(const std::vector<std::string>& fileNames);
    LoadResult LoadProtocolDrv(const std::string& cepName);

    // Loads the named module, or with null all of them.
    RetVal StartLoader(const char* fileName);

private:
    CModMgrIc() = default;

    static CModMgrIc* m_pTheInstance;

    std::string m_chosenCepName;
};

// Scans the directories and starts the task "tModMgr".
bool ModMgrStart();

void ModMgrDebug(int level);

}  // namespace rse
