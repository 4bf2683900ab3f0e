// The record of what the frame exports. No NFS is spoken: an installation master on this host copies straight
// into the exported drive's folder.
#pragma once

#include "platform/kernel/status.h"

namespace os {

inline constexpr char kNfsServerTask[] = "tNfsd";

// Starts the server's task, which has nothing to do.
STATUS nfsdInit(int maxExports, int priority);

// The drive on which the server may keep its tables.
STATUS nfsdHashTableParamsSet(const char* drive);

STATUS nfsExport(const char* drive);
STATUS nfsUnexport(const char* drive);
bool nfsIsExported(const char* drive);

}  // namespace os
