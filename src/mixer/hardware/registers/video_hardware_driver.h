// The base of the drivers. A video object never writes hardware: it owns drivers, whose Drive operations
// turn its state into register values and store them through the register map. Drivers have no lock of
// their own; they run in the task that called the object, which holds semMVideoObject.
#pragma once

#include "mixer/core/objects/cmd_dest_obj.h"
#include "mixer/core/objects/object.h"
#include "mixer/core/objects/video_object_ifcs.h"

#include <string>

namespace mixer {

class CVideoHardwareDriver : public CObject, public CDriverInitIfc
{
public:
    CVideoHardwareDriver() : m_name("VIDEOHWDRV") {}
    explicit CVideoHardwareDriver(const _TCmdDestObj& cmdDest, std::string name = {})
        : m_cmdDest(cmdDest), m_name(std::move(name))
    {
    }

    const char* GetName() const override { return m_name.c_str(); }

    // Runs once at start-up, when every object exists.
    void InitDriver() override {}

protected:
    _TCmdDestObj m_cmdDest = kAllObjects;
    std::string m_name;
};

}  // namespace mixer
