// One pooled block of a message's contents. Longer contents go on in the blocks chained to it.
// Only CsmMsg and the pool use it.
#pragma once

#include "framework/base/types.h"

#include <array>

namespace rse {

class CsmDataHdrBlk
{
public:
    static constexpr std::size_t kCapacity = 1024;

    // Frees this block alone.
    void Init();

    bool Acquire();

    // Frees this block and the rest of its chain.
    RetVal Release();

    // Stores `data` from this block on. When the pool runs dry, the blocks already taken stay in the chain.
    RetVal PutData(ByteSpan data);

    // Appends to this block, and never begins another.
    RetVal PutNextDataByte(std::uint8_t byte);

    // Copies the chain from its start; gives the number of bytes copied.
    std::size_t GetData(ByteBuffer buffer) const;

    // The next byte not yet read this way; 0 at the end.
    std::uint8_t GetNextDataByte();

    std::size_t GetTotalSize() const;

private:
    void PutDataInBlk(ByteSpan data);
    std::size_t GetDataFromBlock(ByteBuffer buffer) const;

    bool m_inUse = false;
    CsmDataHdrBlk* m_next = nullptr;
    std::size_t m_cursor = 0;  // of byte-wise reading
    std::size_t m_used = 0;
    std::array<std::uint8_t, kCapacity> m_data{};
};

}  // namespace rse
