// The keywords of the frame-wide misc object. All requests are events, and are answered when they succeed.
#pragma once

#include "mixer/core/objects/cmd_dest_obj.h"

namespace mixer {

inline constexpr _TCmdDestObj kMfMiscObject{0x22, 0x10};

enum class MfMiscKeyword : std::uint8_t
{
    Null = 0,
    TransferME = 1,            // type, source bank, destination bank
    TransferObject = 2,        // type, then cd and co of source and destination
    TransferPartOfObject = 3,  // type, then cd, co and keyword of source and destination
    UndoTransfer = 4,          // answered as the transfer that it has undone
    TransferDone = 5,          // from the frame to all panels
    Reset = 6,                 // type, bank or kAny, application
    UndoReset = 7,
    InvalidateUndoReset = 8,  // from the frame to all panels
    DefineDefault = 9,        // bank
};

enum class ETransferType : std::uint8_t
{
    Copy = 0,
    Exchange = 1,
    UndoCopy = 2,  // both undo the last transfer, whatever it was
    UndoExchange = 3,
};

enum class EResetType : std::uint8_t
{
    Factory = 0,
    Installation = 1  // what DefineDefault has stored
};

}  // namespace mixer
