#include "platform/net/nfs.h"

#include "platform/io/console.h"
#include "platform/io/directory.h"
#include "platform/kernel/lifecycle.h"
#include "platform/kernel/task.h"
#include "platform/kernel/wait_queue.h"
#include "platform/shell/command.h"

#include <cerrno>
#include <set>

namespace os {

namespace {

constexpr int kStackSize = 10000;

struct Server
{
    int maxExports = 0;
    std::string tableDrive;
    std::set<std::string> exports;
};

Server g_server;

void StartServer()
{
    g_server = {};
}

const Service kService{Stage::Servers, StartServer, nullptr};

void IdleTask()
{
    WaitQueue requests;
    requests.Wait(WAIT_FOREVER);
}

void nfsExportShow()
{
    os::printf("tables on \"%s\"; exported:\n", g_server.tableDrive.c_str());
    for (const std::string& drive : std::set(g_server.exports)) {
        os::printf("  %s  (copy into %s)\n", drive.c_str(), rootPath(drive.substr(1)).c_str());
    }
}

SHELL_COMMAND(nfsExportShow, "list the drives that are open to an installation master");

}  // namespace

STATUS nfsdInit(int maxExports, int priority)
{
    g_server.maxExports = maxExports;
    return taskSpawn(kNfsServerTask, priority, 0, kStackSize, IdleTask) == ERROR ? ERROR : OK;
}

STATUS nfsdHashTableParamsSet(const char* drive)
{
    if (!driveExists(drive)) {
        return failWith(ENODEV);
    }
    g_server.tableDrive = drive;
    return OK;
}

STATUS nfsExport(const char* drive)
{
    if (!driveExists(drive)) {
        return failWith(ENODEV);
    }
    if (std::ssize(g_server.exports) >= g_server.maxExports) {
        return failWith(ENOSPC);
    }
    return g_server.exports.insert(drive).second ? OK : failWith(EEXIST);
}

STATUS nfsUnexport(const char* drive)
{
    return g_server.exports.erase(drive) > 0 ? OK : failWith(ENOENT);
}

bool nfsIsExported(const char* drive)
{
    return g_server.exports.contains(drive);
}

}  // namespace os
