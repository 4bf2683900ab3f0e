// Resets banks to one of two default states, and undoes that. The defaults and the states before the last
// resets lie in reserved registers of the memories, which do the work. Each operation fails when its memory
// is missing. Used under the video-object lock.
#pragma once

#include "mixer/video/bank/transfer/mf_misc_keywords.h"

#include <array>

namespace mixer {

class CResetMemory
{
public:
    // One bank, or kAny for all.
    bool Reset(EResetType type, std::uint8_t destination, std::uint8_t application);
    // With nothing to undo it succeeds.
    bool UndoReset();
    // Makes the present state of all banks the installation's default.
    static bool DefineDefault();

private:
    static constexpr int kUndoRegisters = 2;

    void StoreResetUndoState(_TCmdDestObj memory);

    // A ring, whose place for the next state is never a valid one.
    std::array<_TCmdDestObj, kUndoRegisters> m_resetUndoMemo{};
    int m_resetUndoWrite = 0;
    int m_resetUndoOldest = 0;
};

}  // namespace mixer
