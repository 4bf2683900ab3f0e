// The user wipes and pattern memories of an application travel with its files in a step of their own. Their
// manager stands on the video floor above the application's loader, which reaches it through this and the
// hook that start-up plugs in. Used in the loader's task.
#pragma once

#include <cstdint>
#include <functional>

namespace mixer {

class CUserWipeFilesIfc
{
public:
    // `path` is the frame's folder on the TFTP server; 0 when all went well. A load replaces both folders,
    // even if it fails.
    virtual int SaveApplicationFiles(std::uint8_t app, const char* server, const char* path) = 0;
    virtual int LoadApplicationFiles(std::uint8_t app, const char* server, const char* path, bool check,
                                     bool correct) = 0;

protected:
    ~CUserWipeFilesIfc() = default;
};

// What the application's loader needs from the floors above it. Start-up plugs it in once the objects
// exist, and empties it before it deletes them.
struct ApplicationHooks
{
    // Null for an application without user wipes.
    std::function<CUserWipeFilesIfc*(std::uint8_t app)> userWipeFiles;

    CUserWipeFilesIfc* UserWipeFiles(std::uint8_t app) const
    {
        return userWipeFiles ? userWipeFiles(app) : nullptr;
    }
};

extern ApplicationHooks applicationHooks;

}  // namespace mixer
