// How the bank's transfer object resets banks to a default state. The memories keep the defaults and the
// states before the last resets in registers of their own, so they do the work; they stand on a floor
// above the banks, and start-up plugs them in. Used under the video-object lock.
#pragma once

#include "mixer/video/bank/transfer/mf_misc_keywords.h"

#include <cstdint>

namespace mixer {

class CBankResetIfc
{
public:
    // One bank, or kAny for all. False when the memory that does it is missing.
    virtual bool Reset(EResetType type, std::uint8_t destination, std::uint8_t application) = 0;
    // With nothing to undo it succeeds.
    virtual bool UndoReset() = 0;
    // Makes the present state of all banks the installation's default.
    virtual bool DefineDefault() = 0;

protected:
    ~CBankResetIfc() = default;
};

// What the banks need from the floors above them. Start-up plugs it in once the objects exist, and
// empties it before it deletes them; while it is empty a reset fails.
struct VideoHooks
{
    CBankResetIfc* bankReset = nullptr;
};

extern VideoHooks videoHooks;

}  // namespace mixer
