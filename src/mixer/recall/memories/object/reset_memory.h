// Resets banks to one of two default states, and undoes that, for the bank's transfer object. The defaults
// and the states before the last resets lie in reserved registers of the memories, which do the work. Each
// operation fails when its memory is missing. Start-up makes the one instance and plugs it into the banks.
// Used under the video-object lock.
#pragma once

#include "mixer/video/bank/transfer/bank_reset_ifc.h"

#include <array>

namespace mixer {

class CResetMemory : public CBankResetIfc
{
public:
    bool Reset(EResetType type, std::uint8_t destination, std::uint8_t application) override;
    bool UndoReset() override;
    bool DefineDefault() override;

private:
    static constexpr int kUndoRegisters = 2;

    void StoreResetUndoState(_TCmdDestObj memory);

    // A ring, whose place for the next state is never a valid one.
    std::array<_TCmdDestObj, kUndoRegisters> m_resetUndoMemo{};
    int m_resetUndoWrite = 0;
    int m_resetUndoOldest = 0;
};

}  // namespace mixer
