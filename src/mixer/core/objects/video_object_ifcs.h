// What the base of all video objects needs from the floors above it.
#pragma once

#include "mixer/core/objects/cmd_dest_obj.h"

#include <cstdint>

namespace mixer {

// Every hardware driver: binds itself to its registers once the register map exists.
class CDriverInitIfc
{
public:
    virtual void InitDriver() = 0;

protected:
    ~CDriverInitIfc() = default;
};

// The tally calculation, to which objects report that they are on air.
class CTallySinkIfc
{
public:
    // As a keyword: the object as a whole, not one of its outputs.
    static constexpr std::uint8_t kWholeObject = 0xFF;

    virtual void ReportOnAir(_TCmdDestObj object, std::uint8_t keyword) = 0;

protected:
    ~CTallySinkIfc() = default;
};

// The objects at Cd::Input.
class CVirtualInputIfc
{
public:
    virtual bool IsVirtualInput() const = 0;
    virtual std::uint8_t GetRealInput() const = 0;

protected:
    ~CVirtualInputIfc() = default;
};

}  // namespace mixer
