// What the memories need from the outside devices, which stand on a floor above them. Start-up plugs the
// hooks in once the objects exist, and empties them before it deletes them. Used under the video-object lock.
#pragma once

#include "mixer/core/objects/cmd_dest_obj.h"

#include <functional>

namespace mixer {

struct MemoHooks
{
    // Whether an enabled VTR emulation drives this memory like a tape machine, so that its lever is the
    // machine's and no longer the fader's.
    std::function<bool(_TCmdDestObj memory)> drivenByVtrEmulation;

    bool DrivenByVtrEmulation(_TCmdDestObj memory) const
    {
        return drivenByVtrEmulation && drivenByVtrEmulation(memory);
    }
};

extern MemoHooks memoHooks;

}  // namespace mixer
